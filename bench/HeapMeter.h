#pragma once
// The live heap of the benchmark program, counted by standing in for malloc and
// its kin (glibc's own functions do the work): the bytes held now and the most
// held since the last Reset. Include it in one source file of one program only.

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

namespace HeapMeter {

inline std::atomic<long long> Live{0};
inline std::atomic<long long> Peak{0};

inline void Add(void* pointer)
{
    if (!pointer)
        return;
    const auto size = static_cast<long long>(malloc_usable_size(pointer));
    const long long now = Live.fetch_add(size) + size;
    long long peak = Peak.load();
    while (now > peak && !Peak.compare_exchange_weak(peak, now)) {
    }
}

inline void Remove(void* pointer)
{
    if (pointer)
        Live.fetch_sub(static_cast<long long>(malloc_usable_size(pointer)));
}

// The peak starts again from what is held now.
inline void Reset() { Peak.store(Live.load()); }
inline double MB(long long bytes) { return double(bytes) / (1024.0 * 1024.0); }

} // namespace HeapMeter

extern "C" {

void* malloc(size_t size)
{
    void* p = __libc_malloc(size);
    HeapMeter::Add(p);
    return p;
}

void free(void* pointer)
{
    HeapMeter::Remove(pointer);
    __libc_free(pointer);
}

void* calloc(size_t count, size_t size)
{
    void* p = __libc_calloc(count, size);
    HeapMeter::Add(p);
    return p;
}

void* realloc(void* pointer, size_t size)
{
    HeapMeter::Remove(pointer);
    void* p = __libc_realloc(pointer, size);
    if (p)
        HeapMeter::Add(p);
    else if (pointer && size != 0)
        HeapMeter::Add(pointer);   // the old block stays
    return p;
}

void* memalign(size_t alignment, size_t size)
{
    void* p = __libc_memalign(alignment, size);
    HeapMeter::Add(p);
    return p;
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size)
{
    void* p = memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

} // extern "C"

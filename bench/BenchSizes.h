#pragma once
// The sizes a benchmark over all lines or rows runs at: 10,000 and 100,000 for
// as long as the library's timing asks, 500,000 once (its set-up and each run
// take seconds). The size is the benchmark's first argument.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace BenchSizes {

constexpr std::int64_t Small = 10000;
constexpr std::int64_t Medium = 100000;
constexpr std::int64_t Large = 500000;

// Registers fn at the three sizes, in milliseconds; with second, each size
// with each of its values as the second argument.
inline int Register(const char* name, void (*fn)(benchmark::State&), const std::vector<std::int64_t>& second = {})
{
    const auto add = [&](const std::vector<std::int64_t>& sizes) {
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name, fn);
        if (second.empty())
            b->ArgsProduct({sizes});
        else
            b->ArgsProduct({sizes, second});
        return b->Unit(benchmark::kMillisecond);
    };
    add({Small, Medium});
    add({Large})->Iterations(1);
    return 0;
}

// What a benchmark works on, made for the size it asks and kept while the
// benchmarks ask for that size; the old one goes before the next is made
// (making it may refill the server's rows the old one was read from).
template <class T>
class TKeptAtSize
{
public:
    using TMake = std::function<std::shared_ptr<T>(int size)>;
    explicit TKeptAtSize(TMake make) : FMake(std::move(make)) {}

    T* Get(int size)
    {
        if (!FObject || FSize != size) {
            FObject.reset();
            FObject = FMake(size);
            FSize = size;
        }
        return FObject.get();
    }
    void Reset() { FObject.reset(); }

private:
    TMake FMake;
    std::shared_ptr<T> FObject;
    int FSize = 0;
};

} // namespace BenchSizes

// BENCHMARK_AT_SIZES(BM_Load) or, with a second argument, BENCHMARK_AT_SIZES(BM_Load, {0, 1}).
#define BENCHMARK_AT_SIZES(fn, ...) \
    [[maybe_unused]] static const int fn##AtSizes = BenchSizes::Register(#fn, fn __VA_OPT__(, ) __VA_ARGS__)

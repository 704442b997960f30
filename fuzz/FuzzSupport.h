#pragma once
// What every fuzz target shares: the input as text, the check that stops the
// run with a report when a reader breaks its own round trip, and the
// offscreen application the widget readers need.

#include "rtl/Exceptions.h"

#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>

class TNDataStore;

namespace Fuzz {

inline QByteArrayView Bytes(const uint8_t* data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input read as UTF-8 (invalid sequences become U+FFFD, as any reader of
// outside text gets them from the transport).
inline QString Text(const uint8_t* data, size_t size) { return QString::fromUtf8(Bytes(data, size)); }

// Aborts with the failed condition and the values at hand: libFuzzer keeps the input.
[[noreturn]] void Fail(const char* condition, const char* file, int line, const QString& detail);

// A QApplication on the offscreen platform, made once.
void EnsureApplication();

// The store's rows as one XML text, to compare before and after.
QString StoreRows(TNDataStore* store);

// Runs a paste on the test host answering every question with yes; false
// when it was refused.
template <class Host, class Paste>
bool TakenAnsweringYes(Host& host, Paste paste)
{
    constexpr int IDYES = 6;
    for (int i = 0; i < 64; ++i)
        host.MessageBox().QueueAnswer(IDYES);
    bool taken = true;
    try {
        paste();
    } catch (const Exception&) {
        taken = false;
    }
    host.MessageBox().Clear();
    return taken;
}

} // namespace Fuzz

#define FUZZ_CHECK(condition, detail)                                  \
    do {                                                               \
        if (!(condition))                                              \
            ::Fuzz::Fail(#condition, __FILE__, __LINE__, (detail));    \
    } while (false)

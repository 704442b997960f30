// Integer and floating-point texts: an integer read is written and read back
// to itself, and a 32-bit read agrees with it inside the 32-bit range; a text
// that is an amount is also a number, near the amount.
#include "FuzzSupport.h"

#include "rtl/Currency.h"
#include "rtl/SysUtils.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = Fuzz::Text(data, size);

    qint64 integer = 0;
    if (TryStrToInt64(text, integer)) {
        qint64 again = 0;
        FUZZ_CHECK(TryStrToInt64(IntToStr(integer), again) && again == integer, text);
    }
    // A 32-bit target takes a decimal integer only inside its range.
    int small = 0;
    const bool fits = TryStrToInt(text, small);
    if (!text.contains(u'$'))
        FUZZ_CHECK(fits == (TryStrToInt64(text, integer) && integer == small), text);

    double number = 0;
    const bool isNumber = TryStrToFloat(text, number);
    if (isNumber)
        FUZZ_CHECK(std::isfinite(number), text);
    Currency amount;
    if (TryStrToCurr(text, amount)) {
        FUZZ_CHECK(isNumber, text);
        FUZZ_CHECK(std::fabs(number - amount.ToDouble()) <= 1e-4 + std::fabs(number) * 1e-12, text);
    }
    return 0;
}

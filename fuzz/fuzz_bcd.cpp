// BCD texts: a decimal read is written in the canonical text and read back to
// the same value; an amount the currency reader takes is the same decimal.
#include "FuzzSupport.h"

#include "rtl/Bcd.h"
#include "rtl/Currency.h"
#include "rtl/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = Fuzz::Text(data, size);
    TBcd value;
    const bool isDecimal = TryStrToBcd(text, value);
    if (isDecimal) {
        const QString canonical = BcdToStr(value);
        TBcd again;
        FUZZ_CHECK(TryStrToBcd(canonical, again) && again == value, text + QStringLiteral(" -> ") + canonical);
        FormatBcd(QStringLiteral(",0.00"), value);
    }
    Currency amount;
    if (TryStrToCurr(text, amount) && isDecimal && value.Scale() <= 4)
        FUZZ_CHECK(CurrToBcd(amount) == value, text);
    return 0;
}

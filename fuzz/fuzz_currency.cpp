// Currency texts: an amount read is written in the canonical text and read
// back to itself; its display text formats without failing.
#include "FuzzSupport.h"

#include "rtl/Currency.h"
#include "rtl/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = Fuzz::Text(data, size);
    Currency amount;
    if (!TryStrToCurr(text, amount))
        return 0;
    const QString canonical = CurrToStr(amount);
    Currency again;
    FUZZ_CHECK(TryStrToCurr(canonical, again) && again == amount, text + QStringLiteral(" -> ") + canonical);
    FormatCurr(QStringLiteral(",0.00;-,0.00;"), amount);
    return 0;
}

// Date texts: a date typed in the short date format, or read from a store or
// XML text, is written and read back to the same date.
#include "FuzzSupport.h"

#include "rtl/DateTime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = Fuzz::Text(data, size);
    TDateTime date;
    if (TryStrToDate(text, date) && !DateOf(date).IsEmpty()) {   // day 0 is the empty date, shown as ""
        TDateTime again;
        FUZZ_CHECK(TryStrToDate(DateToStr(date), again) && again == DateOf(date), text + QStringLiteral(" -> ") + DateToStr(date));
    }
    TDateTime stored;
    if (TryStoreStrToDateTime(text, stored)) {
        const QString written = DateTimeToStoreStr(stored);
        TDateTime again;
        FUZZ_CHECK(TryStoreStrToDateTime(written, again) && DateTimeToStoreStr(again) == written,
                   text + QStringLiteral(" -> ") + written);
    }
    return 0;
}

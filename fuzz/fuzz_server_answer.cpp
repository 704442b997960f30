// Server answers: any answer text is parsed, or refused with the server's
// error; what parses is read for its warnings, information and errors, and
// only the data-access layer's error ever leaves.
#include "FuzzSupport.h"

#include "Brondal/Nerror.h"
#include "Brondal/Servintf.h"
#include "Quarn2Veskar/Expbudget_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString answer = Fuzz::Text(data, size);
    IXMLDOMDocument doc;
    try {
        doc = Servintf::ParseResult(answer);
    } catch (const ENError& e) {
        FUZZ_CHECK(!e.Message().isEmpty(), answer);
        return 0;
    }
    QString message;
    FUZZ_CHECK(!Servintf::IsErrorAnswer(doc, &message), answer);   // ParseResult raises for those
    try {
        Expbudget_utils::ProcessResult(doc.documentElement(), nullptr, smDefault);
    } catch (const ENError& e) {
        FUZZ_CHECK(!e.Message().isEmpty(), answer);
    }
    return 0;
}

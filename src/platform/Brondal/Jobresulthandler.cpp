/*
 * Runs a job to its end inside the call and gives the handler either the answer or the captured
 * exception.
 */
#include "Brondal/Jobresulthandler.h"

#include "Brondal/Servintf.h"

namespace {

class TExecXMLResult : public IExecXMLResult
{
public:
    explicit TExecXMLResult(QString text) : FText(std::move(text)) {}
    QString GetText() const override { return FText; }

private:
    QString FText;
};

} // namespace

namespace Jobresulthandler {

void ExecJobXMLEx(const IXMLDOMElement& element, const TExecXMLResultHandler& handler,
                  TComponent* /*form*/, bool /*flag1*/, bool /*flag2*/)
{
    QString answer;
    try {
        answer = Servintf::ExecXML(element);
        Servintf::ParseResult(answer);   // raises for an error answer
    } catch (...) {
        if (handler)
            handler(nullptr, std::current_exception());
        return;
    }
    // Lives on the stack, so the handler must not keep the pointer. It is passed on outside the
    // try block: an exception from the handler goes to the caller instead of calling the handler
    // again.
    TExecXMLResult result(answer);
    if (handler)
        handler(&result, nullptr);
}

} // namespace Jobresulthandler

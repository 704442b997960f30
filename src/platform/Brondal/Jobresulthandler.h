#pragma once
// Server jobs (reports and other long requests). Here a job runs synchronously:
// ExecJobXMLEx sends the element through Servintf::ExecXML and calls the
// handler before it returns, with either the result or the exception (an error
// answer of the server is an ENError). An exception the handler raises, for
// example by rethrowing the one it was given, leaves ExecJobXMLEx.

#include "xml/XmlDom.h"

#include <QString>
#include <exception>
#include <functional>

class TComponent;

class IExecXMLResult
{
public:
    virtual ~IExecXMLResult() = default;
    // The job's answer text.
    virtual QString GetText() const = 0;
};

// (Result, E): result is null when error is set, and the other way round.
using TExecXMLResultHandler = std::function<void(IExecXMLResult* result, std::exception_ptr error)>;

namespace Jobresulthandler {

// Form is the job's owner window, kept for the host's progress display; the two
// flags are the host's job options and do not change the synchronous run.
void ExecJobXMLEx(const IXMLDOMElement& element, const TExecXMLResultHandler& handler,
                  TComponent* form, bool flag1, bool flag2);

} // namespace Jobresulthandler

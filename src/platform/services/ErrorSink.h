#pragma once
// The host's error display: every exception the platform guard catches, apart
// from EAbort, ends here.

#include <QString>

struct TErrorInfo
{
    QString ClassName;   // "ENError", "Exception", "std::exception", ...
    QString Message;
};

class IErrorSink
{
public:
    virtual ~IErrorSink() = default;
    virtual void report(const TErrorInfo& error) = 0;
};

namespace Services {
// Headless default: the error goes to the Qt warning log.
IErrorSink* ErrorSink();
void SetErrorSink(IErrorSink* sink);
}

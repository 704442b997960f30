#pragma once
// The run-time library's exception family. Module code raises these with the
// system's own (Russian) texts; the platform guard shows them through the host.

#include <QString>
#include <exception>
#include <string>

class Exception : public std::exception
{
public:
    explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toStdString()) {}
    ~Exception() override = default;

    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FUtf8.c_str(); }
    virtual QString ClassName() const { return QStringLiteral("Exception"); }

private:
    QString FMessage;
    std::string FUtf8;
};

#define QUARN2_DECLARE_EXCEPTION(Name, Base)                                     \
    class Name : public Base                                                     \
    {                                                                            \
    public:                                                                      \
        using Base::Base;                                                        \
        QString ClassName() const override { return QStringLiteral(#Name); }     \
    };

// The silent stop: the guard swallows it.
class EAbort : public Exception
{
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
    explicit EAbort(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EAbort"); }
};

QUARN2_DECLARE_EXCEPTION(EInvalidArgument, Exception)
QUARN2_DECLARE_EXCEPTION(EConvertError, Exception)
QUARN2_DECLARE_EXCEPTION(EStringListError, Exception)
QUARN2_DECLARE_EXCEPTION(EAssertionFailed, Exception)
QUARN2_DECLARE_EXCEPTION(EBcdException, Exception)
QUARN2_DECLARE_EXCEPTION(EOverflow, Exception)

// Raised by calls into the host's object model; ErrorCode is the HRESULT.
class EOleException : public Exception
{
public:
    EOleException(QString message, int errorCode) : Exception(std::move(message)), FErrorCode(errorCode) {}
    int ErrorCode() const { return FErrorCode; }
    QString ClassName() const override { return QStringLiteral("EOleException"); }

private:
    int FErrorCode;
};

// Delphi's Abort: ends the current operation silently.
[[noreturn]] inline void Abort() { throw EAbort(); }

// Runs a clean-up step while a failure is on its way: an error of the step is
// dropped, so that the failure is what goes on.
template <class Fn>
void CleanUp(Fn step)
{
    try {
        step();
    } catch (...) {
    }
}

/*
 * Turns an exception escaping a handler into a false return plus a report to the installed error
 * sink; an EAbort gives false without a report.
 */
#include "services/Guard.h"

#include "rtl/Exceptions.h"
#include "services/ErrorSink.h"

void reportCurrentException()
{
    TErrorInfo info;
    try {
        // Rethrowing recovers the exception's type; with no exception being handled, this calls
        // std::terminate.
        throw;
    } catch (const EAbort&) {
        return;
    } catch (const Exception& e) {
        info = {e.ClassName(), e.Message()};
    } catch (const std::exception& e) {
        info = {QStringLiteral("std::exception"), QString::fromUtf8(e.what())};
    } catch (...) {
        info = {QStringLiteral("Exception"), QStringLiteral("Неизвестная ошибка")};
    }
    // A sink that fails must not take the event loop down with it.
    try {
        Services::ErrorSink()->report(info);
    } catch (...) {
    }
}

bool runGuarded(const std::function<void()>& fn)
{
    try {
        fn();
        return true;
    } catch (...) {
        reportCurrentException();
        return false;
    }
}

#pragma once
// The data-access layer's error: a message and a code (-1 throughout the module).

#include "rtl/Exceptions.h"

class ENError : public Exception
{
public:
    explicit ENError(QString message, int code = -1) : Exception(std::move(message)), FCode(code) {}
    int Code() const { return FCode; }
    QString ClassName() const override { return QStringLiteral("ENError"); }

private:
    int FCode;
};

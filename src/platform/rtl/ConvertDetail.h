#pragma once
// Internal to the rtl layer: the raising and the defaulting forms of a
// TryStrToX conversion, so that every StrToX words its error the same way.

#include "rtl/Exceptions.h"

#include <QString>
#include <type_traits>

namespace rtl_detail {

// StrToX: the converted text, or E with "«text» не является <what>".
template <class E = EConvertError, class T>
T ConvertOrRaise(bool (*tryConvert)(const QString&, T&), const QString& text, const char* what)
{
    T value;
    if (!tryConvert(text, value))
        throw E(QStringLiteral("«%1» не является %2").arg(text, QString::fromUtf8(what)));
    return value;
}

// StrToXDef: the converted text, or defaultValue.
template <class T>
T ConvertOrDefault(bool (*tryConvert)(const QString&, T&), const QString& text,
                   const std::type_identity_t<T>& defaultValue)
{
    T value;
    return tryConvert(text, value) ? value : defaultValue;
}

}

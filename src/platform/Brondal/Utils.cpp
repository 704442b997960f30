/*
 * Offers small helpers for message boxes, local IDs and XML attributes; the attribute readers go
 * through GetStrAttr, which treats a null element like an absent attribute, so callers get the
 * default without testing the element first.
 */
#include "Brondal/Utils.h"

#include "rtl/SysUtils.h"
#include "services/Settings.h"

#include <limits>

namespace {
qint64& LastLocalID()
{
    static qint64 last = 0;
    return last;
}
}

namespace Utils {

int ShowMessage(const QString& Text, int Flags)
{
    return Services::MessageBox()->show(Text, Flags);
}

qint64 Gen_ID()
{
    qint64& last = LastLocalID();
    // Tested before the step down, so -2147483648 is still given out and the call after it raises,
    // leaving the counter where it was.
    if (last <= std::numeric_limits<qint32>::min())
        throw EOverflow(QStringLiteral("Исчерпан запас локальных идентификаторов"));
    return --last;
}

void ResetGen_ID() { LastLocalID() = 0; }

QString GetStrAttr(const IXMLDOMElement& El, const QString& Name)
{
    if (!El)
        return QString();
    const QString value = El.attribute(Name);
    return value.isNull() ? QString() : value;
}

qint64 GetIntAttr(const IXMLDOMElement& El, const QString& Name)
{
    return StrToInt64Def(GetStrAttr(El, Name), 0);
}

Currency GetCurAttr(const IXMLDOMElement& El, const QString& Name)
{
    return StrToCurrDef(GetStrAttr(El, Name).trimmed(), Currency());
}

bool GetBoolAttr(const IXMLDOMElement& El, const QString& Name)
{
    const QString text = GetStrAttr(El, Name).trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    Currency number;
    // "2" and "-1" read as true, "0" and text that is no number as false.
    return TryStrToCurr(text, number) && !number.IsZero();
}

QString GetAttrValue(const IXMLDOMElement& El, const QString& Name) { return GetStrAttr(El, Name); }

QString BoolTo01Str(bool B) { return B ? QStringLiteral("1") : QStringLiteral("0"); }

QString DeleteDash(const QString& Text) { return QString(Text).remove(QLatin1Char('-')); }

qint64* AlocateInt64(qint64 V) { return new qint64(V); }

QString RegFormsPath() { return Services::FormsKey(); }

} // namespace Utils

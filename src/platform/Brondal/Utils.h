#pragma once
// The data-access layer's utility unit: message boxes, local IDs and the
// attribute readers of XML elements.

#include "rtl/Currency.h"
#include "services/MessageBox.h"
#include "xml/XmlDom.h"

#include <QString>

namespace Utils {

// A message box with Windows flags through the host; returns IDOK, IDCANCEL, IDYES, IDNO, ...
int ShowMessage(const QString& Text, int Flags);

// A new local ID: negative and decreasing (-1, -2, ...), unique in the process,
// within the 32-bit range; raises EOverflow when that range is used up.
qint64 Gen_ID();
// The next Gen_ID gives -1 again (tests).
void ResetGen_ID();

// Attribute readers: an absent, empty or non-numeric attribute reads "", 0, 0, false.
QString GetStrAttr(const IXMLDOMElement& El, const QString& Name);
qint64 GetIntAttr(const IXMLDOMElement& El, const QString& Name);
Currency GetCurAttr(const IXMLDOMElement& El, const QString& Name);
// True for a non-zero number or "true" in any case.
bool GetBoolAttr(const IXMLDOMElement& El, const QString& Name);
// The attribute's text, "" when absent.
QString GetAttrValue(const IXMLDOMElement& El, const QString& Name);

QString BoolTo01Str(bool B);
// Removes every "-" (the descending marks of an index-field list).
QString DeleteDash(const QString& Text);
// A new heap Int64 that the caller owns (the object of a string-list item).
qint64* AlocateInt64(qint64 V);
// The registry key of window settings below HKCU; ends with "\".
QString RegFormsPath();
// '0'..'9'.
inline bool IsDigit(QChar C) { return C >= QLatin1Char('0') && C <= QLatin1Char('9'); }

} // namespace Utils

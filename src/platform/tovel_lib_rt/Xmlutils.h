#pragma once
// The component library's XML loading and variant-array helpers.

#include "rtl/Variant.h"
#include "xml/XmlDom.h"

#include <QStringList>

namespace Xmlutils {
// A new document holding Text; malformed or empty text gives a document
// without a root, never an exception. PreserveWhiteSpace is kept for callers.
IXMLDOMDocument LoadFromXML(const QString& Text, bool PreserveWhiteSpace);
} // namespace Xmlutils

namespace Strutil {
// The items of a variant array as texts (VarToStr); a single value gives one
// item, Null or Empty none.
QStringList VarArrayToArrayOfString(const Variant& Value);
} // namespace Strutil

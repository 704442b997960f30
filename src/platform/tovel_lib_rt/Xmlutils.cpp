/*
 * Turns XML text into a document and a Variant into a list of strings; the two helpers share no
 * state.
 */
#include "tovel_lib_rt/Xmlutils.h"

namespace Xmlutils {
// The flag is ignored: whitespace-only text is dropped either way.
IXMLDOMDocument LoadFromXML(const QString& Text, bool)
{
    IXMLDOMDocument doc = NewDocument();
    if (!doc.loadXML(Text))
        doc = NewDocument();
    return doc;
}
} // namespace Xmlutils

namespace Strutil {
QStringList VarArrayToArrayOfString(const Variant& Value)
{
    QStringList items;
    if (Value.IsArray()) {
        for (int i = 0; i < Value.ArrayCount(); ++i)
            items << Value[i].ToString();
    } else if (!Value.IsNull() && !Value.IsEmpty()) {
        items << Value.ToString();
    }
    return items;
}
} // namespace Strutil

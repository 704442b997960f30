/*
 * Turns a value into a key part that marks its own kind and extent, so parts of several values can
 * follow one another in one string without running together.
 */
#include "Brondal/NLookupIndex.h"

#include "rtl/SysUtils.h"

namespace {
// Four 16-bit units, lowest first, follow the mark: 65537 gives 1, 1, 0, 0. The fixed length needs
// no terminator.
void AppendInt64(QString& key, qint64 value)
{
    key += QLatin1Char('i');
    const quint64 bits = quint64(value);
    for (int shift = 0; shift < 64; shift += 16)
        key += QChar(char16_t((bits >> shift) & 0xFFFF));
}
} // namespace

bool TNLookupIndex::AppendKey(const Variant& value, QString& key)
{
    switch (value.kind()) {
    case Variant::Kind::Empty:
    case Variant::Kind::Null:
        key += QLatin1Char('b');
        return true;
    case Variant::Kind::Int32:
        AppendInt64(key, value.AsInt32());
        return true;
    case Variant::Kind::Int64:
        AppendInt64(key, value.AsInt64());
        return true;
    case Variant::Kind::String: {
        const QString& text = value.AsString();
        if (text.isEmpty()) {
            key += QLatin1Char('b');
            return true;
        }
        qint64 number;
        // Tried before the general number test, so the text "7" gets the same key as the integer
        // 7.
        if (TryStrToInt64(text, number)) {
            AppendInt64(key, number);
            return true;
        }
        // A number's text equals a number of another kind ("7.0" = 7): no one key.
        double real;
        if (value.TryToDouble(real))
            return false;
        // The length goes ahead of the characters: without it "a" then "tb" could read like one
        // longer text.
        key += QLatin1Char('t');
        key += QChar(char16_t(text.size() & 0xFFFF));
        key += QChar(char16_t((quint64(text.size()) >> 16) & 0xFFFF));
        key += text;
        return true;
    }
    default:
        return false;
    }
}

/*
 * Converts between numbers and their text by Val and Delphi rules, compares and edits strings, and
 * runs the two formatting engines. Each Try function holds the parsing rules, and its raising and
 * default forms wrap it. Number formatting turns the value into decimal digits with an exponent,
 * rounds those digits as text, then lays them out by a parsed section. Format reuses that path for
 * %f and %n. Separators come from the one settings object behind FormatSettings, read at the
 * moment of each call, so changing it affects later output at once.
 */
#include "rtl/SysUtils.h"

#include "rtl/ConvertDetail.h"
#include "rtl/DecimalMath.h"
#include "rtl/Exceptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

// ---- settings ---------------------------------------------------------------

TFormatSettings TFormatSettings::RussianDefaults()
{
    // The defaults are the member initialisers of the struct, so a plain new object is already the
    // Russian set.
    return TFormatSettings();
}

TFormatSettings& FormatSettings()
{
    // Built on first call, so code that runs during static initialisation can already format.
    static TFormatSettings settings = TFormatSettings::RussianDefaults();
    return settings;
}

void ResetFormatSettings()
{
    // Assigns into the existing object, so references obtained earlier from FormatSettings stay
    // valid and see the reset values.
    FormatSettings() = TFormatSettings::RussianDefaults();
}

// ---- integers ---------------------------------------------------------------

bool TryStrToInt64(QStringView text, qint64& value)
{
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && p[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (p[i] == u'-' || p[i] == u'+')) {
        negative = p[i] == u'-';
        ++i;
    }
    if (i < n && p[i] == u'$') {
        ++i;
        // A lone "$" has no digits and is refused.
        if (i == n)
            return false;
        quint64 u = 0;
        for (; i < n; ++i) {
            const char16_t c = p[i];
            const int digit = (c >= u'0' && c <= u'9') ? c - '0'
                            : (c >= u'a' && c <= u'f') ? c - 'a' + 10
                            : (c >= u'A' && c <= u'F') ? c - 'A' + 10 : -1;
            // If the top four bits are already in use, another shift would push them out. Leading
            // zeros cost nothing, so the limit is 16 significant digits and not 16 characters.
            if (digit < 0 || (u >> 60) != 0)
                return false;
            u = u << 4 | quint64(digit);
        }
        // Hex gives the bit pattern, as Val does.
        value = negative ? qint64(0 - u) : qint64(u);
        return true;
    }
    if (i == n)
        return false;
    // Leading zeros are digits like any other; the range is checked per digit.
    const quint64 max = quint64(std::numeric_limits<qint64>::max());
    // The negative range reaches one further, so "-9223372036854775808" is accepted while the same
    // digits without the sign are refused.
    const quint64 limit = negative ? max + 1 : max;
    quint64 magnitude = 0;
    for (; i < n; ++i) {
        // Characters below "0" wrap to a huge unsigned number, so the single test digit > 9
        // rejects them along with those above "9".
        const unsigned digit = unsigned(p[i]) - unsigned('0');
        // Tests magnitude * 10 + digit <= limit without computing a product that could overflow.
        // At 922337203685477580 with the positive limit, a next digit 7 passes, but 8 lowers the
        // quotient to 922337203685477579 and is refused.
        if (digit > 9 || magnitude > (limit - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    // Negating while unsigned keeps the lowest value defined: its magnitude, 2^63, does not fit in
    // qint64 as a positive number.
    value = negative ? qint64(0 - magnitude) : qint64(magnitude);
    return true;
}

bool TryStrToInt64(const QString& text, qint64& value) { return TryStrToInt64(QStringView(text), value); }

bool TryStrToInt(const QString& text, int& value)
{
    // Parses at 64 bits and narrows afterwards; value is written only after the range test has
    // passed.
    qint64 v;
    if (!TryStrToInt64(text, v))
        return false;
    const bool hex = text.contains(u'$');   // only a number with its "$" prefix gets here
    // Folds the upper half of the 32-bit patterns onto the negatives, so "$80000000" gives
    // -2147483648. A signed "-$1" is already -1 here and skips this step.
    if (hex && v >= 0 && v <= 0xFFFFFFFFLL)
        v = qint32(quint32(v));   // "$FFFFFFFF" is -1, as for 32-bit Val
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    value = int(v);
    return true;
}

qint64 StrToInt64(const QString& text)
{
    // The parser itself is passed in, so this form accepts exactly what TryStrToInt64 accepts.
    // StrToInt and the Def forms work the same way with their own parsers.
    return rtl_detail::ConvertOrRaise(TryStrToInt64, text, "целым числом");
}

int StrToInt(const QString& text)
{
    return rtl_detail::ConvertOrRaise(TryStrToInt, text, "целым числом");
}

qint64 StrToInt64Def(const QString& text, qint64 defaultValue)
{
    return rtl_detail::ConvertOrDefault(TryStrToInt64, text, defaultValue);
}

int StrToIntDef(const QString& text, int defaultValue)
{
    return rtl_detail::ConvertOrDefault(TryStrToInt, text, defaultValue);
}

QString IntToStr(qint64 value)
{
    return rtl_detail::ScaledInt64ToText(value, 0);
}

QStringView IntToText(qint64 value, TNumberText& buffer)
{
    // The result is a view of the characters in buffer, so it must not outlive buffer or be used
    // after buffer is written again.
    return rtl_detail::ScaledInt64ToChars(value, 0, buffer);
}

// ---- floating point ---------------------------------------------------------

bool TryStrToFloat(const QString& text, double& value)
{
    rtl_detail::DecimalText d;
    if (!rtl_detail::ParseDecimal(text, d))
        return false;
    // The value is digits times ten to the exponent: a negative number with digits "125" and
    // exponent -2 becomes "-125e-2". Zero has no digits at all, hence the "0" put in for it.
    const std::string canonical = (d.negative ? std::string("-") : std::string())
                                + (d.digits.isEmpty() ? std::string("0") : d.digits.toStdString()) + 'e'
                                + std::to_string(d.exponent);
    // strtod rounds text below the smallest double to 0 (or a denormal), as
    // the currency and BCD readers do; only an overflow is refused. The text
    // has no decimal point, so the locale plays no part.
    const double read = std::strtod(canonical.c_str(), nullptr);
    // strtod reports overflow as an infinity; value is left untouched in that case.
    if (!std::isfinite(read))
        return false;
    value = read;
    return true;
}

double StrToFloat(const QString& text)
{
    return rtl_detail::ConvertOrRaise(TryStrToFloat, text, "числом");
}

double StrToFloatDef(const QString& text, double defaultValue)
{
    return rtl_detail::ConvertOrDefault(TryStrToFloat, text, defaultValue);
}

// ---- texts ------------------------------------------------------------------

QString TrimLeft(const QString& text)
{
    qsizetype i = 0;
    // The test takes in tabs, line breaks and other control characters, but not the no-break space
    // U+00A0, which is the default thousand separator.
    while (i < text.size() && text[i].unicode() <= ' ')
        ++i;
    return text.mid(i);
}

QString TrimRight(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1].unicode() <= ' ')
        --n;
    return text.left(n);
}

QString Trim(const QString& text)
{
    return TrimLeft(TrimRight(text));
}

QString UpperCase(const QString& text)
{
    // ASCII only, as the host's UpperCase.
    QString out = text;
    // Upper and lower case ASCII letters are 32 apart. Cyrillic passes through unchanged, so
    // SameText treats "Я" and "я" as different while AnsiSameText treats them as equal.
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return out;
}

QString LowerCase(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

QString AnsiUpperCase(const QString& text)
{
    // Uses Qt's Unicode mapping, so Cyrillic is converted too, unlike in UpperCase.
    return text.toUpper();
}

namespace {

// Case-folded code point, doubled so that "ё" can sit between "е" and "ж".
inline uint CollationWeight(QChar c)
{
    const char16_t folded = QChar::toCaseFolded(c.unicode());
    // "ё" is U+0451, past "я", and would sort last by code point. Doubling leaves the odd weights
    // free: "е" is 2154, "ё" 2155 and "ж" 2156, so no two different folded characters share a
    // weight.
    if (folded == u'ё')
        return uint(u'е') * 2 + 1;
    return uint(folded) * 2;
}

// Reduces the length difference to -1, 0 or 1, since narrowing a large qsizetype to int could
// change its sign.
inline int Sign(qsizetype v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

}

int AnsiCompareText(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const uint wa = CollationWeight(a[i]), wb = CollationWeight(b[i]);
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    // When one text is the beginning of the other, the shorter sorts first.
    return Sign(a.size() - b.size());
}

int AnsiCompareStr(const QString& a, const QString& b)
{
    if (const int r = AnsiCompareText(a, b))
        return r;
    // A zero from AnsiCompareText means equal lengths, so b[i] stays in range. The first position
    // that differs can differ only in case there, and "аб" sorts before "Аб".
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return a[i].isLower() ? -1 : 1;
    return 0;
}

bool AnsiSameText(const QString& a, const QString& b) { return AnsiCompareText(a, b) == 0; }

bool SameText(const QString& a, const QString& b) { return CompareText(a, b) == 0; }

int CompareStr(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseSensitive);
}

int CompareText(const QString& a, const QString& b)
{
    // Copies and upper-cases both texts in full before comparing them.
    return UpperCase(a).compare(UpperCase(b), Qt::CaseSensitive);
}

int Pos(const QString& sub, const QString& text)
{
    // indexOf finds an empty text at 0, which would come out as position 1; an empty sub counts as
    // absent instead.
    if (sub.isEmpty())
        return 0;
    // The + 1 makes the position 1-based and also turns the -1 for "not found" into 0.
    return int(text.indexOf(sub)) + 1;
}

QString Copy(const QString& text, int start, int count)
{
    if (count <= 0 || start > text.size())
        return QString();
    if (start < 1) {
        // Positions before the text use up part of count. Copy("abcdef", -1, 5) covers positions
        // -1 to 3, so count becomes 3 and the result is "abc".
        count += start - 1;
        start = 1;
        if (count <= 0)
            return QString();
    }
    return text.mid(start - 1, count);
}

QString StringReplace(const QString& text, const QString& from, const QString& to, int flags)
{
    // Qt would match an empty pattern between all characters, so this case is answered before any
    // search.
    if (from.isEmpty())
        return text;
    const Qt::CaseSensitivity cs = (flags & rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (flags & rfReplaceAll) {
        QString out = text;
        return out.replace(from, to, cs);
    }
    // Without rfReplaceAll only the first match is replaced.
    const qsizetype at = text.indexOf(from, 0, cs);
    if (at < 0)
        return text;
    QString out = text;
    return out.replace(at, from.size(), to);
}

// ---- decimal formatting -----------------------------------------------------

namespace {

using rtl_detail::DecimalText;

DecimalText FromDouble(double value)
{
    char buffer[64];
    // Writes the shortest text that reads back as the same double, so rounding later sees the
    // decimal digits a person would write. 1.005 is stored slightly below that value, yet with two
    // places it gives 1.01.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    DecimalText d;
    rtl_detail::ParseDecimal(QString::fromLatin1(buffer, int(r.ptr - buffer)), d);
    return d;
}

DecimalText FromText(const QString& canonical)
{
    // The result of ParseDecimal is not looked at, so pass text made by a number conversion and
    // not user input; ArgumentDecimal checks strings itself.
    DecimalText d;
    rtl_detail::ParseDecimal(canonical, d);
    return d;
}

// A magnitude rounded to a number of decimals, half away from zero as the
// host's display formatting does.
struct Rounded
{
    QString integer;    // no leading zeros; "" for zero
    QString fraction;   // exactly `places` digits
    bool IsZero() const
    {
        // Looks at the digits left after rounding, so 0.004 at two places counts as zero.
        for (QChar c : integer)
            if (c != u'0')
                return false;
        for (QChar c : fraction)
            if (c != u'0')
                return false;
        return true;
    }
};

Rounded RoundTo(const DecimalText& d, int places)
{
    QString integer, fraction;
    const qsizetype len = d.digits.size();
    // Digits "12345" with exponent -2 give point 3, hence "123" and "45". The point can also fall
    // outside the digits, and the branches below fill the gap with zeros: "5" with exponent -3
    // gives the fraction "005", "12" with exponent 3 the integer "12000".
    const qsizetype point = len + d.exponent;   // digits left of the point
    if (d.digits.isEmpty()) {
    } else if (point <= 0) {
        fraction = QString(-point, u'0') + d.digits;
    } else if (point >= len) {
        integer = d.digits + QString(point - len, u'0');
    } else {
        integer = d.digits.left(point);
        fraction = d.digits.mid(point);
    }
    bool roundUp = false;
    if (fraction.size() > places) {
        // The first dropped digit settles rounding half away from zero, so the digits after it
        // need not be read. The sign plays no part, as this works on the magnitude.
        roundUp = fraction[places] >= u'5';
        fraction.truncate(places);
    }
    fraction += QString(places - fraction.size(), u'0');
    if (roundUp) {
        // The parts are joined so that a carry can cross the point. 9.996 at two places is cut to
        // "999", carries through to "000", gains a leading "1" and splits into "10" and "00".
        QString all = integer + fraction;
        qsizetype i = all.size() - 1;
        for (; i >= 0; --i) {
            if (all[i] == u'9') {
                all[i] = u'0';
            } else {
                all[i] = QChar(all[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            all.prepend(u'1');
        integer = all.left(all.size() - places);
        fraction = all.right(places);
    }
    // Keeps the rule that integer has no leading zeros; ApplySection adds back those the format
    // asks for.
    qsizetype lead = 0;
    while (lead < integer.size() && integer[lead] == u'0')
        ++lead;
    return Rounded{integer.mid(lead), fraction};
}

QString Group(const QString& integer, QChar separator)
{
    QString out;
    const qsizetype n = integer.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Counts the digits still to come, so groups are measured from the right: "1234567" gets a
        // separator before the "2" and the "5".
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += integer[i];
    }
    return out;
}

// One section of a Delphi number format.
struct Section
{
    QString prefix, suffix;
    // The integer digits shown at least, padded with zeros. Further digits of the number are not
    // cut off.
    int minIntegerDigits = 0;
    // requiredDecimals never exceeds maxDecimals: the number is rounded to maxDecimals, then
    // trailing zeros are dropped down to requiredDecimals.
    int requiredDecimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
    // When false, the section is plain text and the number is not shown.
    bool hasPlaceholders = false;
};

Section ParseSection(const QString& text)
{
    Section s;
    bool inFraction = false, seenDigit = false, seenZeroInInteger = false;
    int integerPlaceholdersFromFirstZero = 0;
    // Literals go to the prefix until the first digit placeholder or point, and to the suffix from
    // then on.
    QString* literal = &s.prefix;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype close = text.indexOf(c, i + 1);
            // An unclosed quote runs to the end of the section. Setting i to the closing quote
            // lets the loop's own step move past it.
            const qsizetype end = close < 0 ? text.size() : close;
            *literal += text.mid(i + 1, end - i - 1);
            i = end;
            continue;
        }
        if (c == u'0' || c == u'#') {
            seenDigit = true;
            s.hasPlaceholders = true;
            literal = &s.suffix;
            if (inFraction) {
                ++s.maxDecimals;
                if (c == u'0')
                    s.requiredDecimals = s.maxDecimals;
            } else {
                if (c == u'0')
                    seenZeroInInteger = true;
                // Placeholders after the first "0" count whatever they are, so "#,##0" needs one
                // digit and "#0##" needs three.
                if (seenZeroInInteger)
                    ++integerPlaceholdersFromFirstZero;
            }
        } else if (c == u'.') {
            if (!inFraction) {
                inFraction = true;
                s.hasPlaceholders = true;
                literal = &s.suffix;
            }
        } else if (c == u',') {
            // A comma anywhere before the point turns on grouping by threes; its position does not
            // matter.
            if (!inFraction)
                s.grouping = true;
            s.hasPlaceholders = true;
        } else {
            // Literal text between placeholders goes with the suffix.
            *literal += c;
        }
    }
    Q_UNUSED(seenDigit);
    s.minIntegerDigits = integerPlaceholdersFromFirstZero;
    return s;
}

QString ApplySection(const Section& s, const Rounded& r, bool withSign)
{
    const TFormatSettings& settings = FormatSettings();
    if (!s.hasPlaceholders)
        return s.prefix + s.suffix;
    QString integer = r.integer;
    // Padding comes before grouping so that added zeros are grouped too: "0,000" shows 5 as "0005"
    // with a separator after the first digit.
    if (integer.size() < s.minIntegerDigits)
        integer.prepend(QString(s.minIntegerDigits - integer.size(), u'0'));
    if (s.grouping)
        integer = Group(integer, settings.ThousandSeparator);
    QString fraction = r.fraction;
    // With "0.0##", 1.5 arrives with the fraction "500" and is cut back to "5".
    while (fraction.size() > s.requiredDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    QString out = s.prefix;
    // The sign follows the literal prefix and stands directly before the digits.
    if (withSign)
        out += u'-';
    out += integer;
    // The separator is left out when no decimals remain, so "0.##" shows 2 as "2".
    if (!fraction.isEmpty())
        out += settings.DecimalSeparator + fraction;
    return out + s.suffix;
}

QStringList SplitSections(const QString& format)
{
    QStringList sections;
    QString current;
    // Holds the quote character that is open, or null outside quotes. Quotes are copied into the
    // section because ParseSection has to see them again.
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            current += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            current += c;
        } else if (c == u';' && sections.size() < 2) {
            // A semicolon inside quotes does not split. After two splits, further ones stay in the
            // third section as text.
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

QString FormatDecimal(const QString& format, const DecimalText& value)
{
    const QStringList sections = SplitSections(format);
    const Section positive = ParseSection(sections.at(0));
    const bool hasNegative = sections.size() > 1 && !sections.at(1).isEmpty();
    const bool hasZero = sections.size() > 2 && !sections.at(2).isEmpty();

    const bool negative = value.negative && !value.digits.isEmpty();
    // The section must be chosen before rounding because it sets the number of decimals, and the
    // zero test must come after. With "0.00;(0.00);'none'", -0.004 picks the second section,
    // rounds to zero and prints "none".
    const Section chosen = negative && hasNegative ? ParseSection(sections.at(1)) : positive;
    const Rounded rounded = RoundTo(value, chosen.maxDecimals);
    if (rounded.IsZero()) {
        if (hasZero) {
            const Section zero = ParseSection(sections.at(2));
            // Zero is rounded afresh to this section's own decimals, since the fraction at hand
            // has the length the other section asked for.
            return ApplySection(zero, RoundTo(DecimalText(), zero.maxDecimals), false);
        }
        // Without a zero section, a rounded-away negative uses the positive section and loses its
        // sign.
        return ApplySection(positive, RoundTo(DecimalText(), positive.maxDecimals), false);
    }
    // The negative section writes its own sign; the positive one gets "-".
    return ApplySection(chosen, rounded, negative && !hasNegative);
}

QString FixedText(const DecimalText& value, int places, bool grouping)
{
    Section s;
    s.hasPlaceholders = true;
    s.minIntegerDigits = 1;
    // Equal limits keep trailing zeros, so the number of decimals is fixed.
    s.requiredDecimals = s.maxDecimals = places;
    s.grouping = grouping;
    const Rounded r = RoundTo(value, places);
    // The sign is tested after rounding, so -0.004 at two places gives "0,00" with no minus.
    return ApplySection(s, r, value.negative && !r.IsZero());
}

}

QString FormatFloat(const QString& format, double value)
{
    // Infinities and NaN have no decimal digits to lay out, so they are answered before the format
    // is looked at.
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NAN") : value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (format.isEmpty())
        return FloatToStr(value);
    return FormatDecimal(format, FromDouble(value));
}

QString FormatCurr(const QString& format, Currency value)
{
    if (format.isEmpty())
        return CurrToStr(value).replace(u'.', FormatSettings().DecimalSeparator);
    // Goes through the currency's text and not through double, which could not hold each amount
    // exactly. FormatBcd does the same.
    return FormatDecimal(format, FromText(CurrToStr(value)));
}

QString FormatBcd(const QString& format, const TBcd& value)
{
    if (format.isEmpty())
        return BcdToStr(value).replace(u'.', FormatSettings().DecimalSeparator);
    return FormatDecimal(format, FromText(BcdToStr(value)));
}

QString FloatToStr(double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NAN") : value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Fifteen significant digits, as the host shows a double.
    QString text = QString::number(value, 'g', 15);
    return text.replace(u'.', FormatSettings().DecimalSeparator);
}

// ---- Format -----------------------------------------------------------------

namespace {

// Being noreturn, it can end a branch without a return value, as in the default case of
// ArgumentDecimal.
[[noreturn]] void RaiseFormatError(const QString& format)
{
    throw EConvertError(QStringLiteral("Формат «%1» неверен или несовместим с аргументом").arg(format));
}

DecimalText ArgumentDecimal(const Variant& arg, const QString& format)
{
    switch (arg.kind()) {
    case Variant::Kind::Double: return FromDouble(arg.AsDouble());
    case Variant::Kind::Currency: return FromText(CurrToStr(arg.AsCurrency()));
    case Variant::Kind::Bcd: return FromText(BcdToStr(arg.AsBcd()));
    case Variant::Kind::Int32:
    case Variant::Kind::Int64: return FromText(arg.ToString());
    case Variant::Kind::String: {
        DecimalText d;
        // A string argument may come from a user, so a failed parse raises here, unlike in
        // FromText.
        if (!rtl_detail::ParseDecimal(arg.AsString(), d))
            RaiseFormatError(format);
        return d;
    }
    default: RaiseFormatError(format);
    }
}

QString Pad(const QString& text, int width, bool leftAlign)
{
    // Width is a minimum: longer text is returned whole.
    if (text.size() >= width)
        return text;
    const QString fill(width - text.size(), u' ');
    return leftAlign ? text + fill : fill + text;
}

}

QString Format(const QString& format, const std::vector<Variant>& args)
{
    QString out;
    out.reserve(format.size());
    // The argument the next specifier takes. An explicit index moves it and later specifiers go on
    // from there, so "%1:s %s" takes arguments 1 and 2.
    size_t next = 0;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        ++i;
        if (i < n && format[i] == u'%') {
            out += u'%';
            continue;
        }
        // %[index:][-][width][.precision]type
        auto readNumber = [&](int& value) {
            bool any = false;
            value = 0;
            // isDigit also accepts digits of other scripts, for which subtracting "0" would give a
            // wrong value; the limit of 128 keeps them out.
            while (i < n && format[i].isDigit() && format[i].unicode() < 128) {
                // The cap keeps the next multiplication by ten within int, however many digits the
                // format holds.
                value = std::min(value * 10 + (format[i].unicode() - '0'), 100000);
                ++i;
                any = true;
            }
            return any;
        };
        int number = 0;
        const qsizetype specStart = i;
        // A leading number is an index only if ":" follows. In "%5d" it is not, so i goes back and
        // the 5 is read again as the width.
        if (readNumber(number) && i < n && format[i] == u':') {
            next = size_t(number);
            ++i;
        } else {
            i = specStart;
        }
        bool leftAlign = false;
        if (i < n && format[i] == u'-') {
            leftAlign = true;
            ++i;
        }
        // A precision of -1 means none was given. readNumber sets it to 0 once a point is seen, so
        // "%.f" asks for no decimals.
        int width = 0, precision = -1;
        readNumber(width);
        if (i < n && format[i] == u'.') {
            ++i;
            readNumber(precision);
        }
        // The format ended inside a specifier, as in "50%"; a literal percent sign must be
        // doubled.
        if (i >= n)
            RaiseFormatError(format);
        const QChar type = format[i].toLower();
        if (next >= args.size())
            RaiseFormatError(format);
        const Variant& arg = args[next++];
        QString text;
        if (type == u's') {
            text = VarToStr(arg);
            if (precision >= 0)
                text.truncate(precision);
        } else if (type == u'd' || type == u'u' || type == u'x') {
            qint64 v;
            // TryToInt64 rounds fractions, so the kind is checked first: a Double, or a string
            // such as "1.5", raises instead of being rounded silently.
            const bool integral = arg.kind() == Variant::Kind::Int32 || arg.kind() == Variant::Kind::Int64
                               || (arg.kind() == Variant::Kind::String && TryStrToInt64(arg.AsString(), v));
            if (!integral || !arg.TryToInt64(v))
                RaiseFormatError(format);
            if (type == u'x') {
                // The cast shows a negative number as its 64-bit pattern: -1 gives sixteen "F",
                // for an Int32 argument too.
                text = QString::number(quint64(v), 16).toUpper();
            } else {
                // The magnitude is taken as unsigned because the lowest qint64 has no positive
                // counterpart.
                text = QString::number(v < 0 ? -(quint64(v)) : quint64(v));
                // Precision is a minimum number of digits, and the zeros go in before the sign:
                // "%.3d" shows -5 as "-005".
                if (precision > text.size())
                    text.prepend(QString(precision - text.size(), u'0'));
                if (v < 0)
                    text.prepend(u'-');
            }
            if (type == u'x' && precision > text.size())
                text.prepend(QString(precision - text.size(), u'0'));
        } else if (type == u'f' || type == u'n') {
            // Two decimals when no precision is given and 18 at most; "n" differs from "f" only in
            // grouping.
            text = FixedText(ArgumentDecimal(arg, format), precision < 0 ? 2 : std::min(precision, 18), type == u'n');
        } else if (type == u'e' || type == u'g') {
            double d;
            // TryToDouble reads Empty as 0, so Empty is refused separately.
            if (!arg.TryToDouble(d) || arg.IsEmpty())
                RaiseFormatError(format);
            text = QString::number(d, type == u'e' ? 'E' : 'g', precision < 0 ? 15 : precision)
                       .replace(u'.', FormatSettings().DecimalSeparator);
        } else {
            RaiseFormatError(format);
        }
        out += Pad(text, width, leftAlign);
    }
    return out;
}

QString Format(const QString& format, std::initializer_list<Variant> args)
{
    // Copies the braced list into a vector, so both call forms run through the same loop.
    return Format(format, std::vector<Variant>(args));
}

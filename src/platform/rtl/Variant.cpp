/*
 * Converts, compares, adds and subtracts values whose type is known only at run time. Numeric
 * conversions and mixed comparisons first bring a value to an intermediate number, exact decimal
 * or double, and the Try members then narrow it to the wanted type, reporting failure by returning
 * false; the Def members turn that failure into a default. Addition, subtraction and negation
 * share one routine that normalises both operands and picks the result kind from the stronger of
 * the two. Array values share one vector between copies until a non-const element access detaches
 * it. The As accessors fit only the stored kind, so code here checks kind() before using them.
 */
#include "rtl/Variant.h"

#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <charconv>
#include <cmath>

namespace {

using K = Variant::Kind;

// A number in one of two forms: exact decimal or binary floating point.
struct Number
{
    // Selects the valid member: real when true, exact when false. The other one carries no meaning
    // and must not be read.
    bool isDouble = false;
    TBcd exact;
    double real = 0.0;
    double AsDouble() const { return isDouble ? real : exact.ToDouble(); }
};

// Tries the exact form first, so decimal text keeps its digits and falls back to binary floating
// point only when the Bcd parser refuses it. Returns false when neither parser accepts the text.
bool TextToNumber(const QString& text, Number& out)
{
    if (TryStrToBcd(text, out.exact)) {
        out.isDouble = false;
        return true;
    }
    double d;
    if (TryStrToFloat(text, d)) {
        out.isDouble = true;
        out.real = d;
        return true;
    }
    return false;
}

// Empty succeeds as zero, while Null, arrays and unparsable text fail. Dates become a double count
// of days, so they convert and compare with plain numbers on that scale.
bool ToNumber(const Variant& v, Number& out)
{
    switch (v.kind()) {
    case K::Empty: out = Number(); return true;
    case K::Boolean: out = Number{false, TBcd(v.AsBool() ? 1 : 0), 0}; return true;
    case K::Int32: out = Number{false, TBcd(v.AsInt32()), 0}; return true;
    case K::Int64: out = Number{false, TBcd(v.AsInt64()), 0}; return true;
    case K::Currency: out = Number{false, CurrToBcd(v.AsCurrency()), 0}; return true;
    case K::Bcd: out = Number{false, v.AsBcd(), 0}; return true;
    case K::Double: out = Number{true, TBcd(), v.AsDouble()}; return true;
    case K::DateTime: out = Number{true, TBcd(), v.AsDateTime().Days()}; return true;
    case K::String: return TextToNumber(v.AsString(), out);
    case K::Null:
    case K::Array: return false;
    }
    return false;
}

QString DoubleToText(double value)
{
    // Also catches negative zero, which would otherwise print as "-0".
    if (value == 0.0)
        return QStringLiteral("0");
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NAN") : value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Fixed notation writes out every place: the largest double has 309 integer digits and the
    // smallest ones need over 320 decimals, so 400 characters hold any finite value. Without a
    // precision, to_chars gives the shortest digits that read back to the same double, and it
    // ignores the locale.
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, int(r.ptr - buffer));
}

[[noreturn]] void RaiseNotANumber(const Variant& v)
{
    // The array case is tested first because VarToStr itself raises for an array, which would
    // replace this message with another.
    throw EConvertError(QStringLiteral("«%1» не является числом").arg(v.IsArray() ? QStringLiteral("массив") : VarToStr(v)));
}

// Accepts the two words in any case, or a number where non-zero means true: "TRUE" and "2" give
// true, "0" gives false. On failure value is left unchanged.
bool TextToBool(const QString& text, bool& value)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        value = true;
        return true;
    }
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        value = false;
        return true;
    }
    Number n;
    if (!TextToNumber(t, n))
        return false;
    value = n.isDouble ? n.real != 0.0 : !n.exact.IsZero();
    return true;
}

// The operand of arithmetic: Empty and Boolean as integers, strings parsed.
Variant Operand(const Variant& v)
{
    switch (v.kind()) {
    case K::Empty: return Variant(0);
    case K::Boolean: return Variant(v.AsBool() ? 1 : 0);
    case K::String: {
        qint64 i;
        // Integers are tried before decimals so that "5" + 1 stays an integer sum (Int64 6)
        // instead of becoming Bcd. This parser also takes "$" hex, so "$10" counts as 16.
        if (TryStrToInt64(v.AsString(), i))
            return Variant(i);
        Number n;
        if (!TextToNumber(v.AsString(), n))
            RaiseNotANumber(v);
        return n.isDouble ? Variant(n.real) : Variant(n.exact);
    }
    case K::Array: RaiseNotANumber(v);
    default: return v;
    }
}

// The result kind follows a fixed ladder: DateTime, Double, Bcd, Currency, then integers. The
// order of the tests is the rule: Currency plus Double gives Double, Currency plus Bcd gives Bcd.
Variant Arithmetic(const Variant& a, const Variant& b, bool subtract)
{
    // Must precede Operand: Null wins even against text that is not a number, which would raise
    // there.
    if (a.IsNull() || b.IsNull())
        return Variant::Null();
    // Concatenation applies to addition alone: "7" + "5" is "75", but "7" - "5" is the Int64 2.
    if (!subtract && a.IsString() && b.IsString())
        return Variant(a.AsString() + b.AsString());
    const Variant x = Operand(a), y = Operand(b);
    const K kx = x.kind(), ky = y.kind();

    if (kx == K::DateTime || ky == K::DateTime) {
        const double dx = kx == K::DateTime ? x.AsDateTime().Days() : x.ToDoubleDef(0);
        const double dy = ky == K::DateTime ? y.AsDateTime().Days() : y.ToDoubleDef(0);
        const double r = subtract ? dx - dy : dx + dy;
        // The distance between two dates is a plain number of days; every other combination with a
        // date, including number minus date, yields a date.
        if (subtract && kx == K::DateTime && ky == K::DateTime)
            return Variant(r);
        return Variant(TDateTime(r));
    }
    if (kx == K::Double || ky == K::Double) {
        const double dx = x.ToDoubleDef(0), dy = y.ToDoubleDef(0);
        return Variant(subtract ? dx - dy : dx + dy);
    }
    if (kx == K::Bcd || ky == K::Bcd) {
        const TBcd bx = x.ToBcdDef(TBcd()), by = y.ToBcdDef(TBcd());
        return Variant(subtract ? BcdSubtract(bx, by) : BcdAdd(bx, by));
    }
    if (kx == K::Currency || ky == K::Currency) {
        const Currency cx = x.ToCurrencyDef(Currency()), cy = y.ToCurrencyDef(Currency());
        return Variant(subtract ? cx - cy : cx + cy);
    }
    // Only Int32 and Int64 can arrive here: Operand replaced Empty, Boolean and String and raised
    // for arrays, and the other kinds returned above.
    const qint64 ix = kx == K::Int32 ? x.AsInt32() : x.AsInt64();
    const qint64 iy = ky == K::Int32 ? y.AsInt32() : y.AsInt64();
    qint64 r;
    const bool overflow = subtract ? __builtin_sub_overflow(ix, iy, &r) : __builtin_add_overflow(ix, iy, &r);
    if (overflow) {   // widen rather than wrap
        return Variant(subtract ? BcdSubtract(TBcd(ix), TBcd(iy)) : BcdAdd(TBcd(ix), TBcd(iy)));
    }
    // Int32 survives only if both operands had it and the result fits: 2147483647 + 1 becomes the
    // Int64 2147483648. A small result with an Int64 operand stays Int64.
    if (kx == K::Int32 && ky == K::Int32 && r >= std::numeric_limits<int>::min() && r <= std::numeric_limits<int>::max())
        return Variant(int(r));
    return Variant(r);
}

}

Variant Variant::Null()
{
    Variant v;
    v.FData = NullTag{};
    return v;
}

Variant Variant::Array(int count)
{
    // A negative count gives an empty array.
    return Array(std::vector<Variant>(size_t(std::max(count, 0))));
}

Variant Variant::Array(std::vector<Variant> items)
{
    Variant v;
    v.FData = std::make_shared<std::vector<Variant>>(std::move(items));
    return v;
}

// Looks at the stored kind alone: a string such as "12", a date and Empty are not numeric,
// although they may convert to a number.
bool Variant::IsNumeric() const
{
    const K k = kind();
    return k == K::Boolean || k == K::Int32 || k == K::Int64 || k == K::Currency || k == K::Double || k == K::Bcd;
}

QString Variant::ToString() const
{
    switch (kind()) {
    case K::Empty:
    case K::Null: return QString();
    case K::Boolean: return AsBool() ? QStringLiteral("True") : QStringLiteral("False");
    case K::Int32: return QString::number(AsInt32());
    case K::Int64: return QString::number(AsInt64());
    case K::Currency: return CurrToStr(AsCurrency());
    case K::Double: return DoubleToText(AsDouble());
    case K::Bcd: return BcdToStr(AsBcd());
    case K::String: return AsString();
    case K::DateTime: return DateTimeToStoreStr(AsDateTime());
    case K::Array: throw EConvertError(QStringLiteral("Массив нельзя преобразовать в строку"));
    }
    return QString();
}

bool Variant::TryToInt64(qint64& value) const
{
    switch (kind()) {
    case K::Int32: value = AsInt32(); return true;
    case K::Int64: value = AsInt64(); return true;
    case K::Empty: value = 0; return true;
    case K::Boolean: value = AsBool() ? 1 : 0; return true;
    case K::String:
        // Text that is not an integer is not yet a failure: "2.5" goes on to the number path below
        // and rounds to 2.
        if (::TryStrToInt64(AsString(), value))
            return true;
        break;
    default: break;
    }
    Number n;
    if (!ToNumber(*this, n))
        return false;
    if (n.isDouble) {
        if (!std::isfinite(n.real))
            return false;
        // Rounds by the current floating-point mode, by default half to even: 2.5 gives 2 and 3.5
        // gives 4.
        const double r = std::nearbyint(n.real);
        // The upper bound is exclusive because 2^63 is a valid double but one more than the
        // largest qint64; casting it would be undefined. The lower bound, -2^63, does fit.
        if (r < -9223372036854775808.0 || r >= 9223372036854775808.0)
            return false;
        value = qint64(r);
        return true;
    }
    try {
        return n.exact.Rescaled(0).TryToInt64(value);
    } catch (const EBcdException&) {
        return false;
    }
}

bool Variant::TryToDouble(double& value) const
{
    Number n;
    if (!ToNumber(*this, n))
        return false;
    value = n.AsDouble();
    return true;
}

bool Variant::TryToCurrency(Currency& value) const
{
    // A stored Currency is returned as it is, without a trip through Bcd.
    if (kind() == K::Currency) {
        value = AsCurrency();
        return true;
    }
    Number n;
    if (!ToNumber(*this, n))
        return false;
    try {
        value = n.isDouble ? Currency::FromDouble(n.real) : BcdToCurr(n.exact);
        // Reached only when the conversion did not raise; a raised Exception is reported as false
        // below.
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool Variant::TryToBcd(TBcd& value) const
{
    Number n;
    if (!ToNumber(*this, n))
        return false;
    try {
        value = n.isDouble ? DoubleToBcd(n.real) : n.exact;
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// Empty succeeds with false, since it counts as zero; a date is true unless its day count is zero.
bool Variant::TryToBool(bool& value) const
{
    switch (kind()) {
    case K::Boolean: value = AsBool(); return true;
    case K::String: return TextToBool(AsString(), value);
    case K::Null:
    case K::Array: return false;
    default: break;
    }
    Number n;
    if (!ToNumber(*this, n))
        return false;
    value = n.isDouble ? n.real != 0.0 : !n.exact.IsZero();
    return true;
}

bool Variant::TryToDateTime(TDateTime& value) const
{
    switch (kind()) {
    case K::DateTime: value = AsDateTime(); return true;
    case K::String:
        // The store format is tried first and the short date second; text is not read as a day
        // count here.
        return TryStoreStrToDateTime(AsString(), value) || TryStrToDate(AsString(), value);
    case K::Null:
    case K::Array: return false;
    default: break;
    }
    double d;
    if (!TryToDouble(d))
        return false;
    value = TDateTime(d);
    return true;
}

qint64 Variant::ToInt64Def(qint64 defaultValue) const
{
    qint64 v;
    return TryToInt64(v) ? v : defaultValue;
}

int Variant::ToIntDef(int defaultValue) const
{
    qint64 v;
    // Checks the range before narrowing, so 3000000000 gives the default and not a truncated
    // number.
    if (!TryToInt64(v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return defaultValue;
    return int(v);
}

double Variant::ToDoubleDef(double defaultValue) const
{
    double v;
    return TryToDouble(v) ? v : defaultValue;
}

Currency Variant::ToCurrencyDef(Currency defaultValue) const
{
    Currency v;
    return TryToCurrency(v) ? v : defaultValue;
}

TBcd Variant::ToBcdDef(const TBcd& defaultValue) const
{
    TBcd v;
    return TryToBcd(v) ? v : defaultValue;
}

bool Variant::ToBoolDef(bool defaultValue) const
{
    bool v;
    return TryToBool(v) ? v : defaultValue;
}

TDateTime Variant::ToDateTimeDef(TDateTime defaultValue) const
{
    TDateTime v;
    return TryToDateTime(v) ? v : defaultValue;
}

int Variant::ArrayCount() const
{
    return IsArray() ? int(std::get<ArrayPtr>(FData)->size()) : 0;
}

const Variant& Variant::At(int index) const
{
    if (!IsArray())
        throw EInvalidArgument(QStringLiteral("Значение не является массивом"));
    const auto& items = *std::get<ArrayPtr>(FData);
    if (index < 0 || size_t(index) >= items.size())
        throw EInvalidArgument(QStringLiteral("Индекс %1 вне границ массива").arg(index));
    return items[size_t(index)];
}

// Even a read through this overload detaches a shared array; use a const Variant to avoid the
// copy. Nested arrays stay shared after the copy and detach when they are indexed in turn. Do not
// keep the reference across a copy of this Variant: the copy shares the same vector, so a write
// through the reference would show in both.
Variant& Variant::At(int index)
{
    // Validating before the detach means a bad index raises without copying the array.
    static_cast<const Variant&>(*this).At(index);   // checks
    ArrayPtr& items = std::get<ArrayPtr>(FData);
    if (items.use_count() > 1)
        items = std::make_shared<std::vector<Variant>>(*items);
    return (*items)[size_t(index)];
}

// Special kinds are settled first, and what remains is compared as numbers. The relation is not
// transitive: the text "2" equals True because it reads as non-zero, but the integer 2 does not,
// as True counts as 1.
bool operator==(const Variant& a, const Variant& b)
{
    const K ka = a.kind(), kb = b.kind();
    if (ka == K::Null || kb == K::Null)
        return ka == kb;
    if (ka == K::Array || kb == K::Array) {
        if (ka != kb || a.ArrayCount() != b.ArrayCount())
            return false;
        for (int i = 0; i < a.ArrayCount(); ++i)
            if (!(a.At(i) == b.At(i)))
                return false;
        return true;
    }
    if (ka == K::String && kb == K::String)
        return a.AsString() == b.AsString();
    if (ka == K::Empty && kb == K::Empty)
        return true;
    if (ka == K::String || kb == K::String) {
        const Variant& text = ka == K::String ? a : b;
        const Variant& other = ka == K::String ? b : a;
        // Empty matches only empty text here, so it differs from "0" although it equals the number
        // 0.
        if (other.kind() == K::Empty)
            return text.AsString().isEmpty();
        if (other.kind() == K::Boolean) {
            bool flag;
            return TextToBool(text.AsString(), flag) ? flag == other.AsBool() : text.AsString() == other.ToString();
        }
        if (other.kind() == K::DateTime) {
            TDateTime dt;
            return text.TryToDateTime(dt) ? dt == other.AsDateTime() : text.AsString() == other.ToString();
        }
        Number n;
        // Numeric text falls through to the number comparison, so "1.50" equals Currency 1.5
        // although the texts differ.
        if (!TextToNumber(text.AsString(), n))
            return text.AsString() == other.ToString();
    }
    if (ka == K::Boolean && kb == K::Boolean)
        return a.AsBool() == b.AsBool();
    Number na, nb;
    if (!ToNumber(a, na) || !ToNumber(b, nb))
        return false;
    // One double operand moves the whole comparison to binary floating point; two exact values
    // compare as decimals. A NaN equals nothing, itself included.
    if (na.isDouble || nb.isDouble)
        return na.AsDouble() == nb.AsDouble();
    return na.exact == nb.exact;
}

Variant operator+(const Variant& a, const Variant& b) { return Arithmetic(a, b, false); }
Variant operator-(const Variant& a, const Variant& b) { return Arithmetic(a, b, true); }

Variant Variant::operator-() const
{
    if (IsNull())
        return *this;
    // Subtracting from zero reuses the arithmetic rules: "5" gives the Int64 -5, Empty gives 0,
    // and negating the smallest Int32 widens to Int64.
    return Arithmetic(Variant(0), *this, true);
}

bool VarIsNull(const Variant& value) { return value.IsNull(); }
bool VarIsEmpty(const Variant& value) { return value.IsEmpty(); }
bool VarIsClear(const Variant& value) { return value.IsNull() || value.IsEmpty(); }
bool VarIsArray(const Variant& value) { return value.IsArray(); }
bool VarIsNumeric(const Variant& value) { return value.IsNumeric(); }
QString VarToStr(const Variant& value) { return value.ToString(); }
qint64 VarToInt64Def(const Variant& value, qint64 defaultValue) { return value.ToInt64Def(defaultValue); }
int VarToIntDef(const Variant& value, int defaultValue) { return value.ToIntDef(defaultValue); }
Currency VarToCurrDef(const Variant& value, Currency defaultValue) { return value.ToCurrencyDef(defaultValue); }

Variant VarArrayOf(std::initializer_list<Variant> items) { return Variant::Array(std::vector<Variant>(items)); }
Variant VarArrayOf(std::vector<Variant> items) { return Variant::Array(std::move(items)); }

int VarArrayLowBound(const Variant& value, int dim)
{
    if (!value.IsArray() || dim != 1)
        throw EInvalidArgument(QStringLiteral("Значение не является массивом"));
    return 0;
}

int VarArrayHighBound(const Variant& value, int dim)
{
    if (!value.IsArray() || dim != 1)
        throw EInvalidArgument(QStringLiteral("Значение не является массивом"));
    // An empty array gives -1, so a loop from the low to the high bound runs zero times.
    return value.ArrayCount() - 1;
}

// Stricter than == for numbers: "007" matches 7 because both read as integers, but "1.0" does not
// match 1, since "1.0" is not an integer and the texts differ. Empty matches "" but not 0.
bool VarIdEquals(const Variant& a, const Variant& b)
{
    // Needed before the text step, where Null and Empty both become "" and would match.
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    // Arrays have to leave here because ToString raises for them.
    if (a.IsArray() || b.IsArray())
        return a == b;
    const QString ta = a.ToString(), tb = b.ToString();
    qint64 ia, ib;
    if (TryStrToInt64(ta, ia) && TryStrToInt64(tb, ib))
        return ia == ib;
    return ta == tb;
}

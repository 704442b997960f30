/*
 * Does exact decimal arithmetic on a 128-bit mantissa kept as two 64-bit words. ToInt widens the
 * words to an Int256, the calculation happens there, and FromInt checks the digit limit and packs
 * the result back. Operands of different scales go through Align first. Addition, subtraction and
 * text conversion take a shorter 64-bit route when the mantissas allow it, and doubles are
 * converted in both directions by way of text.
 */
#include "rtl/Bcd.h"

#include "rtl/ConvertDetail.h"
#include "rtl/DecimalMath.h"
#include "rtl/Exceptions.h"

#include <charconv>
#include <cmath>

using rtl_detail::Int256;
using rtl_detail::PowerOfTen;

namespace {

const Int256& TwoTo128()
{
    static const Int256 value = Int256(1) << 128;
    return value;
}

Int256 ToInt(const TBcd& b)
{
    // Joins the words as an unsigned number, then subtracts 2^128 if the sign bit is set: two
    // words of all ones give 2^128 - 1, which becomes -1.
    Int256 u = (Int256(b.RawHi()) << 64) | Int256(b.RawLo());
    if (b.IsNegative())
        u -= TwoTo128();
    return u;
}

[[noreturn]] void RaiseBcdOverflow()
{
    throw EBcdException(QStringLiteral("Переполнение значения BCD"));
}

TBcd FromInt(const Int256& mantissa, int scale)
{
    // The limit also protects the sign bit: 10^38 is below 2^127, so an accepted mantissa cannot
    // be read back with the wrong sign.
    if (mantissa >= PowerOfTen(TBcd::MaxDigits) || mantissa <= -PowerOfTen(TBcd::MaxDigits))
        RaiseBcdOverflow();
    // The reverse of ToInt: -1 becomes 2^128 - 1, so both words are all ones.
    const Int256 u = mantissa < 0 ? Int256(mantissa + TwoTo128()) : mantissa;
    const Int256 mask = (Int256(1) << 64) - 1;
    return TBcd::FromRaw(Int256((u >> 64) & mask).convert_to<quint64>(), Int256(u & mask).convert_to<quint64>(), scale);
}

void CheckScale(int scale)
{
    if (scale < 0 || scale > TBcd::MaxScale)
        throw EBcdException(QStringLiteral("Недопустимый масштаб BCD: %1").arg(scale));
}

// Both mantissas at the larger scale.
int Align(const TBcd& a, const TBcd& b, Int256& ma, Int256& mb)
{
    // 1.5 and 1.25 become 150 and 125 at scale 2. The widest case, 38 digits times 10^18, has 56
    // digits and still fits in 256 bits.
    const int scale = std::max(a.Scale(), b.Scale());
    ma = ToInt(a) * PowerOfTen(scale - a.Scale());
    mb = ToInt(b) * PowerOfTen(scale - b.Scale());
    return scale;
}

}

TBcd::TBcd(qint64 value)
{
    FLo = quint64(value);
    // Extends the sign into the high word, as two's complement requires.
    FHi = value < 0 ? ~quint64(0) : 0;
}

TBcd TBcd::FromMantissa(qint64 mantissa, int scale)
{
    CheckScale(scale);
    TBcd b(mantissa);
    b.FScale = scale;
    return b;
}

TBcd TBcd::FromRaw(quint64 hi, quint64 lo, int scale)
{
    // Only the scale is checked here; the digit limit is enforced by FromInt.
    CheckScale(scale);
    TBcd b;
    b.FHi = hi;
    b.FLo = lo;
    b.FScale = scale;
    return b;
}

int TBcd::Precision() const
{
    const Int256 m = ToInt(*this);
    const Int256 magnitude = m < 0 ? Int256(-m) : m;
    // Starts at 1 so that zero counts as one digit; 150 reaches 10 and 100 but not 1000, giving 3.
    int digits = 1;
    while (digits < 77 && magnitude >= PowerOfTen(digits))
        ++digits;
    return digits;
}

TBcd TBcd::Rescaled(int scale) const
{
    CheckScale(scale);
    if (scale == FScale)
        return *this;
    const Int256 m = ToInt(*this);
    if (scale > FScale)
        return FromInt(m * PowerOfTen(scale - FScale), scale);
    // Ties go to the even digit: at scale 1, 1.25 becomes 1.2 and 1.35 becomes 1.4.
    return FromInt(rtl_detail::DivPow10HalfEven(m, FScale - scale), scale);
}

TBcd TBcd::Normalized() const
{
    Int256 m = ToInt(*this);
    int scale = FScale;
    if (m == 0)
        return TBcd();
    // Stops at scale 0, so zeros of the integer part stay: 1500 at scale 3 becomes 15 at scale 1,
    // while 100 at scale 0 is unchanged.
    while (scale > 0 && m % 10 == 0) {
        m /= 10;
        --scale;
    }
    return FromInt(m, scale);
}

bool TBcd::TryMantissa64(qint64& mantissa) const
{
    // Fits when the high word is the sign extension of the low one.
    const quint64 extension = qint64(FLo) < 0 ? ~quint64(0) : 0;
    // A high word of 0 is not enough: with the low word at 2^63 the extension is all ones, so the
    // value is refused instead of turning negative.
    if (FHi != extension)
        return false;
    mantissa = qint64(FLo);
    return true;
}

double TBcd::ToDouble() const
{
    // Through the canonical text: strtod rounds correctly, a division would not.
    return BcdToStr(*this).toDouble();
}

bool TBcd::TryToInt64(qint64& value, bool wholeOnly) const
{
    const Int256 m = ToInt(*this);
    const Int256& unit = PowerOfTen(FScale);
    if (wholeOnly && m % unit != 0)
        return false;
    // The division drops the fraction toward zero: -15 at scale 1 gives -1, or a false result if
    // wholeOnly is set.
    const Int256 whole = m / unit;
    if (whole > std::numeric_limits<qint64>::max() || whole < std::numeric_limits<qint64>::min())
        return false;
    value = whole.convert_to<qint64>();
    return true;
}

TBcd TBcd::operator-() const
{
    // The digit limit is the same on both sides of zero, so a mantissa within it can be negated
    // without overflow.
    return FromInt(-ToInt(*this), FScale);
}

TBcd operator+(const TBcd& a, const TBcd& b) { return BcdAdd(a, b); }
TBcd operator-(const TBcd& a, const TBcd& b) { return BcdSubtract(a, b); }

bool operator==(const TBcd& a, const TBcd& b)
{
    return BcdCompare(a, b) == 0;
}

std::strong_ordering operator<=>(const TBcd& a, const TBcd& b)
{
    const int c = BcdCompare(a, b);
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

int BcdCompare(const TBcd& a, const TBcd& b)
{
    // Identical representations need no wide arithmetic; 1.50 and 1.5 differ here and are found
    // equal after Align.
    if (a.Scale() == b.Scale() && a.RawHi() == b.RawHi() && a.RawLo() == b.RawLo())
        return 0;
    Int256 ma, mb;
    Align(a, b, ma, mb);
    return ma < mb ? -1 : ma > mb ? 1 : 0;
}

namespace {

// Sums over many rows mostly meet small mantissas at one scale.
bool TrySmallAddition(const TBcd& a, const TBcd& b, bool subtract, TBcd& result)
{
    qint64 ma, mb, r;
    if (a.Scale() != b.Scale() || !a.TryMantissa64(ma) || !b.TryMantissa64(mb))
        return false;
    // The builtins return true on overflow, and the caller then repeats the operation in 256 bits.
    if (subtract ? __builtin_sub_overflow(ma, mb, &r) : __builtin_add_overflow(ma, mb, &r))
        return false;
    result = TBcd::FromMantissa(r, a.Scale());
    return true;
}

TBcd AddOrSubtract(const TBcd& a, const TBcd& b, bool subtract)
{
    TBcd small;
    if (TrySmallAddition(a, b, subtract, small))
        return small;
    Int256 ma, mb;
    const int scale = Align(a, b, ma, mb);
    // FromInt can raise here even for small sums, because aligning to the larger scale lengthens
    // the mantissa: 10^37 plus a value at scale 18 is too long.
    return FromInt(subtract ? ma - mb : ma + mb, scale);
}

}

TBcd BcdAdd(const TBcd& a, const TBcd& b)
{
    return AddOrSubtract(a, b, false);
}

TBcd BcdSubtract(const TBcd& a, const TBcd& b)
{
    return AddOrSubtract(a, b, true);
}

QString BcdToStr(const TBcd& value)
{
    qint64 mantissa;
    if (value.TryMantissa64(mantissa))
        return rtl_detail::ScaledInt64ToText(mantissa, value.Scale());
    return rtl_detail::ScaledToText(ToInt(value), value.Scale());
}

bool TryStrToBcd(const QString& text, TBcd& value)
{
    qint64 mantissa;
    int smallScale;
    if (rtl_detail::ParseSmallDecimal(text, mantissa, smallScale)) {
        value = TBcd::FromMantissa(mantissa, smallScale);
        return true;
    }
    rtl_detail::DecimalText d;
    if (!rtl_detail::ParseDecimal(text, d))
        return false;
    // An exponent of -2 gives scale 2, -20 is capped at 18, and a positive one gives scale 0.
    const int scale = std::clamp(-d.exponent, 0, TBcd::MaxScale);
    Int256 m;
    if (!rtl_detail::ScaleDecimal(d, scale, TBcd::MaxDigits, m))
        return false;
    // Assigned only after every step has succeeded, so a failed parse on this route leaves value
    // untouched.
    value = FromInt(m, scale);
    return true;
}

TBcd StrToBcd(const QString& text)
{
    return rtl_detail::ConvertOrRaise<EBcdException>(TryStrToBcd, text, "допустимым значением BCD");
}

TBcd StrToBcdDef(const QString& text, const TBcd& defaultValue)
{
    return rtl_detail::ConvertOrDefault(TryStrToBcd, text, defaultValue);
}

TBcd CurrToBcd(Currency value)
{
    return TBcd::FromMantissa(value.Ticks(), 4);
}

Currency BcdToCurr(const TBcd& value)
{
    // Currency ticks are ten-thousandths: 1.5 is 15 times 1000, or 15000 ticks, and 1.23455 rounds
    // to 12346.
    const Int256 ticks = value.Scale() <= 4 ? Int256(ToInt(value) * PowerOfTen(4 - value.Scale()))
                                            : rtl_detail::DivPow10HalfEven(ToInt(value), value.Scale() - 4);
    // Checked while still wide, because a 38-digit mantissa can exceed the 64-bit tick count.
    if (ticks > std::numeric_limits<qint64>::max() || ticks < std::numeric_limits<qint64>::min())
        RaiseBcdOverflow();
    return Currency::FromTicks(ticks.convert_to<qint64>());
}

TBcd DoubleToBcd(double value)
{
    // Infinity and NaN have no decimal digits, so they are refused before any text is made.
    if (!std::isfinite(value))
        RaiseBcdOverflow();
    // The shortest text that reads back as the same double: 0.1 becomes 0.1.
    char buffer[64];
    // to_chars writes no terminating zero, so the length comes from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    TBcd bcd;
    if (!TryStrToBcd(QString::fromLatin1(buffer, int(result.ptr - buffer)), bcd))
        RaiseBcdOverflow();
    return bcd;
}

double BcdToDouble(const TBcd& value)
{
    return value.ToDouble();
}

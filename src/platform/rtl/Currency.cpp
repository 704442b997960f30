/*
 * Converts money between whole units, doubles, text and a 64-bit tick count, and raises EOverflow
 * where a conversion from a number or a sum leaves that range. Parsing tries three routes from the
 * cheapest to the most general: plain canonical digits, a small mantissa with a scale, then a
 * 256-bit integer that also handles rounding. Text that is malformed or out of range makes the Try
 * functions return false instead of raising.
 */
#include "rtl/Currency.h"

#include "rtl/ConvertDetail.h"
#include "rtl/DecimalMath.h"
#include "rtl/Exceptions.h"

#include <cmath>

using rtl_detail::Int256;

namespace {

[[noreturn]] void RaiseCurrencyOverflow()
{
    throw EOverflow(QStringLiteral("Переполнение денежного значения"));
}

}

Currency Currency::FromUnits(qint64 units)
{
    // The largest whole amount that fits is 922337203685477 units, since the tick limit is
    // 9223372036854775807.
    qint64 ticks;
    if (__builtin_mul_overflow(units, TicksPerUnit, &ticks))
        RaiseCurrencyOverflow();
    return FromTicks(ticks);
}

Currency Currency::FromDouble(double value)
{
    if (!std::isfinite(value))
        RaiseCurrencyOverflow();
    // The product of a double and 10^4 is exact in the 64-bit mantissa of long
    // double, so the rounding sees the true value, as the FPU does.
    const long double ticks = std::nearbyintl(static_cast<long double>(value) * 10000.0L);
    // The limits are 2^63 and -2^63. The upper test uses >= because 2^63 itself does not fit a
    // qint64, while -2^63 does; the cast below is defined only inside this range.
    if (ticks >= 9223372036854775808.0L || ticks < -9223372036854775808.0L)
        RaiseCurrencyOverflow();
    return FromTicks(static_cast<qint64>(ticks));
}

bool Currency::TryToInt64(qint64& value) const
{
    // 1.5 is 15000 ticks and leaves 5000, so it is refused and value stays untouched; -2 is -20000
    // ticks and gives -2.
    if (FTicks % TicksPerUnit != 0)
        return false;
    value = FTicks / TicksPerUnit;
    return true;
}

qint64 Currency::ToInt64Checked() const
{
    qint64 value;
    if (!TryToInt64(value))
        throw EConvertError(QStringLiteral("«%1» не является целым числом").arg(CurrToStr(*this)));
    return value;
}

Currency Currency::operator-() const
{
    // The lowest tick count has no positive counterpart in 64 bits, so negating it would overflow.
    if (FTicks == std::numeric_limits<qint64>::min())
        RaiseCurrencyOverflow();
    return FromTicks(-FTicks);
}

Currency& Currency::operator+=(Currency other)
{
    if (__builtin_add_overflow(FTicks, other.FTicks, &FTicks))
        RaiseCurrencyOverflow();
    return *this;
}

Currency& Currency::operator-=(Currency other)
{
    if (__builtin_sub_overflow(FTicks, other.FTicks, &FTicks))
        RaiseCurrencyOverflow();
    return *this;
}

bool TryStrToCurr(const QString& text, Currency& value) { return TryStrToCurr(QStringView(text), value); }

namespace {

// The canonical text of an amount (an optional "-", at most 14 whole digits,
// "." and at most four decimals): what stores and servers write, read in one
// pass; false sends anything else the general way.
bool CanonicalTicks(QStringView text, qint64& ticks)
{
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    // The longest accepted text is a sign, 14 digits, a point and 4 decimals: 20 characters.
    if (n == 0 || n > 20)
        return false;
    qsizetype i = p[0] == u'-' ? 1 : 0;
    quint64 whole = 0;
    const qsizetype wholeStart = i;
    for (; i < n && p[i] != u'.'; ++i) {
        // A character below '0' wraps to a huge unsigned value, so the single test against 9
        // rejects both sides.
        const unsigned digit = unsigned(p[i]) - unsigned('0');
        if (digit > 9)
            return false;
        whole = whole * 10 + digit;
    }
    const qsizetype wholeDigits = i - wholeStart;
    // Fourteen whole digits give at most 999999999999999999 ticks, which fits a qint64 without an
    // overflow check. A longer run may have wrapped whole, but is refused here before it is used.
    if (wholeDigits == 0 || wholeDigits > 14)
        return false;
    quint64 fraction = 0;
    int decimals = 0;
    if (i < n) {
        if (++i == n)
            return false;   // "5." goes the general way
        for (; i < n; ++i) {
            const unsigned digit = unsigned(p[i]) - unsigned('0');
            if (digit > 9 || ++decimals > 4)
                return false;
            fraction = fraction * 10 + digit;
        }
    }
    static constexpr quint64 Scale[] = {10000, 1000, 100, 10, 1};
    // For "-12.5", whole is 12, fraction 5 and decimals 1, so the magnitude is 120000 + 5 * 1000 =
    // 125000 and ticks becomes -125000.
    const quint64 magnitude = whole * 10000 + fraction * Scale[decimals];
    ticks = p[0] == u'-' ? -qint64(magnitude) : qint64(magnitude);
    return true;
}

} // namespace

bool TryStrToCurr(QStringView text, Currency& value)
{
    qint64 fast;
    if (CanonicalTicks(text, fast)) {
        value = Currency::FromTicks(fast);
        return true;
    }
    qint64 mantissa;
    int scale;
    if (rtl_detail::ParseSmallDecimal(text, mantissa, scale) && scale <= 4) {
        static constexpr qint64 Factor[] = {10000, 1000, 100, 10, 1};
        qint64 ticks;
        // A mantissa of 1250 with scale 2 gives 1250 * 100 = 125000 ticks. No digit is rounded
        // away at scale 4 or less, so an overflow here is final and the wide route is not tried.
        if (__builtin_mul_overflow(mantissa, Factor[scale], &ticks))
            return false;
        value = Currency::FromTicks(ticks);
        return true;
    }
    rtl_detail::DecimalText d;
    if (!rtl_detail::ParseDecimal(text, d))
        return false;
    Int256 ticks;
    if (!rtl_detail::ScaleDecimal(d, 4, 19, ticks))
        return false;
    // The range is tested while the value is still 256 bits wide, before it is narrowed.
    if (ticks > std::numeric_limits<qint64>::max() || ticks < std::numeric_limits<qint64>::min())
        return false;
    value = Currency::FromTicks(ticks.convert_to<qint64>());
    return true;
}

Currency StrToCurr(const QString& text)
{
    // The parameter type of ConvertOrRaise picks the QString overload of TryStrToCurr, and T
    // follows from it as Currency.
    return rtl_detail::ConvertOrRaise(TryStrToCurr, text, "денежным значением");
}

Currency StrToCurrDef(const QString& text, Currency defaultValue)
{
    return rtl_detail::ConvertOrDefault(TryStrToCurr, text, defaultValue);
}

QString CurrToStr(Currency value)
{
    return rtl_detail::ScaledInt64ToText(value.Ticks(), 4);
}

QStringView CurrToText(Currency value, TNumberText& buffer)
{
    return rtl_detail::ScaledInt64ToChars(value.Ticks(), 4, buffer);
}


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
    if (ticks >= 9223372036854775808.0L || ticks < -9223372036854775808.0L)
        RaiseCurrencyOverflow();
    return FromTicks(static_cast<qint64>(ticks));
}

bool Currency::TryToInt64(qint64& value) const
{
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

bool TryStrToCurr(const QString& text, Currency& value)
{
    qint64 mantissa;
    int scale;
    if (rtl_detail::ParseSmallDecimal(text, mantissa, scale) && scale <= 4) {
        static constexpr qint64 Factor[] = {10000, 1000, 100, 10, 1};
        qint64 ticks;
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
    if (ticks > std::numeric_limits<qint64>::max() || ticks < std::numeric_limits<qint64>::min())
        return false;
    value = Currency::FromTicks(ticks.convert_to<qint64>());
    return true;
}

Currency StrToCurr(const QString& text)
{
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


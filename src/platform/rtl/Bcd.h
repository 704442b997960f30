#pragma once
// TBcd: an exact signed decimal, an integer mantissa of at most 38 digits with a
// scale of 0..18 decimal places. The arithmetic lives in Bcd.cpp over
// Boost.Multiprecision; the header keeps the mantissa as two raw words so that
// users of Variant do not compile the big-number headers.

#include "rtl/Currency.h"

#include <QString>
#include <QtGlobal>
#include <compare>

class TBcd
{
public:
    static constexpr int MaxScale = 18;
    static constexpr int MaxDigits = 38;

    TBcd() = default;                        // 0 at scale 0
    explicit TBcd(qint64 value);             // scale 0
    explicit TBcd(int value) : TBcd(qint64(value)) {}
    // mantissa * 10^-scale; raises EBcdException for a scale outside 0..18.
    static TBcd FromMantissa(qint64 mantissa, int scale);

    int Scale() const { return FScale; }
    bool IsZero() const { return FHi == 0 && FLo == 0; }
    bool IsNegative() const { return qint64(FHi) < 0; }
    // Significant digits of the mantissa (1 for zero).
    int Precision() const;

    // The same value at another scale; fewer places round half-to-even.
    // Raises EBcdException when the mantissa would exceed 38 digits.
    TBcd Rescaled(int scale) const;
    // Trailing zeros of the fraction removed (scale as small as possible).
    TBcd Normalized() const;
    // The mantissa when it fits in 64 bits.
    bool TryMantissa64(qint64& mantissa) const;

    double ToDouble() const;
    // The integer part when it fits, toward zero; false otherwise or with a fraction
    // when wholeOnly is set.
    bool TryToInt64(qint64& value, bool wholeOnly = true) const;

    TBcd operator-() const;
    friend TBcd operator+(const TBcd& a, const TBcd& b);
    friend TBcd operator-(const TBcd& a, const TBcd& b);

    // By value: 1.50 equals 1.5.
    friend bool operator==(const TBcd& a, const TBcd& b);
    friend std::strong_ordering operator<=>(const TBcd& a, const TBcd& b);

    // Raw access for Bcd.cpp.
    quint64 RawHi() const { return FHi; }
    quint64 RawLo() const { return FLo; }
    static TBcd FromRaw(quint64 hi, quint64 lo, int scale);

private:
    quint64 FHi = 0;   // two's complement 128-bit mantissa
    quint64 FLo = 0;
    int FScale = 0;
};

// Canonical text as for Currency: "." separator, no grouping or exponent,
// trailing zeros trimmed, "0", never "-0".
QString BcdToStr(const TBcd& value);
// Accepts what TryStrToCurr accepts; the scale is the number of decimals written
// (capped at 18 with half-to-even rounding). Empty text is not a number.
bool TryStrToBcd(const QString& text, TBcd& value);
TBcd StrToBcd(const QString& text);                    // raises EBcdException
TBcd StrToBcdDef(const QString& text, const TBcd& defaultValue);

// Exact: the result has scale 4.
TBcd CurrToBcd(Currency value);
// Exact at scale <= 4, half-to-even above; raises EBcdException out of range.
Currency BcdToCurr(const TBcd& value);
// Half-to-even at 18 places; raises EBcdException for NaN/infinity/out of range.
TBcd DoubleToBcd(double value);
double BcdToDouble(const TBcd& value);

// The result has the larger scale of the two; raises EBcdException on overflow.
TBcd BcdAdd(const TBcd& a, const TBcd& b);
TBcd BcdSubtract(const TBcd& a, const TBcd& b);
// Negative, zero or positive.
int BcdCompare(const TBcd& a, const TBcd& b);

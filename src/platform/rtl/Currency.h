#pragma once
// Currency: a signed 64-bit count of ten-thousandths, as the host's money type.
// Arithmetic is exact; leaving the range raises EOverflow. Stores and XML carry
// amounts as one canonical text (CurrToStr), never in the display format.

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <array>
#include <compare>
#include <limits>

class Currency
{
public:
    static constexpr qint64 TicksPerUnit = 10000;

    constexpr Currency() = default;
    // A whole number of units; raises EOverflow outside the range.
    explicit Currency(int units) : FTicks(qint64(units) * TicksPerUnit) {}
    static Currency FromUnits(qint64 units);
    static constexpr Currency FromTicks(qint64 ticks) { Currency c; c.FTicks = ticks; return c; }
    // Rounds to four places half-to-even; raises EOverflow for NaN, infinity or out of range.
    static Currency FromDouble(double value);
    static Currency MaxValue() { return FromTicks(std::numeric_limits<qint64>::max()); }
    static Currency MinValue() { return FromTicks(std::numeric_limits<qint64>::min()); }

    constexpr qint64 Ticks() const { return FTicks; }
    constexpr bool IsZero() const { return FTicks == 0; }
    constexpr bool IsNegative() const { return FTicks < 0; }
    double ToDouble() const { return double(FTicks) / double(TicksPerUnit); }
    // The integer part, toward zero.
    constexpr qint64 Trunc() const { return FTicks / TicksPerUnit; }
    // Whole numbers only (IDs passed as currency): false when there is a fraction.
    bool TryToInt64(qint64& value) const;
    // As TryToInt64, raising EConvertError on a fraction.
    qint64 ToInt64Checked() const;

    Currency operator-() const;
    Currency& operator+=(Currency other);
    Currency& operator-=(Currency other);
    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }

    friend constexpr bool operator==(Currency a, Currency b) { return a.FTicks == b.FTicks; }
    friend constexpr std::strong_ordering operator<=>(Currency a, Currency b) { return a.FTicks <=> b.FTicks; }

private:
    qint64 FTicks = 0;
};

// Parsing accepts "." or "," as the separator, blanks around, a sign and an
// exponent; more than four decimals round half-to-even. Empty text is not a number.
bool TryStrToCurr(const QString& text, Currency& value);
bool TryStrToCurr(QStringView text, Currency& value);   // the same, over a view (no copy)
Currency StrToCurr(const QString& text);                  // raises EConvertError
Currency StrToCurrDef(const QString& text, Currency defaultValue);

// The canonical text: "." separator, no grouping, no exponent, trailing zeros
// trimmed, "0" for zero (never "-0").
QString CurrToStr(Currency value);

// Room for the text of any number (CurrToText, IntToText).
using TNumberText = std::array<char16_t, 48>;
// CurrToStr's text written into buffer, no string made: for a caller that may
// hold an equal string already.
QStringView CurrToText(Currency value, TNumberText& buffer);

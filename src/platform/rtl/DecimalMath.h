#pragma once
// Internal to the rtl layer: decimal text parsing and exact scaled integers,
// shared by Currency, TBcd and the number formatting. Not for other layers.

#include "rtl/Currency.h"

#include <QString>
#include <QStringView>
#include <boost/multiprecision/cpp_int.hpp>

namespace rtl_detail {

// Fixed width, no allocation; wide enough for a 38-digit mantissa times 10^38.
using Int256 = boost::multiprecision::number<boost::multiprecision::cpp_int_backend<
    256, 256, boost::multiprecision::signed_magnitude, boost::multiprecision::unchecked, void>>;

// value = (negative ? -1 : 1) * digits * 10^exponent, digits without leading zeros.
struct DecimalText
{
    bool negative = false;
    QString digits;      // "" for zero
    int exponent = 0;
};

// Blanks (<= ' ') around, an optional sign, digits with at most one "." or ",",
// an optional exponent "e[+-]digits". At least one digit.
bool ParseDecimal(QStringView text, DecimalText& out);

// The common case without allocation: blanks, sign, at most 18 digits with one
// "." or ",", no exponent. False means "use ParseDecimal", not "invalid".
bool ParseSmallDecimal(QStringView text, qint64& mantissa, int& scale);

// Canonical text of mantissa * 10^-scale for a 64-bit mantissa, scale 0..18.
QString ScaledInt64ToText(qint64 mantissa, int scale);
// The same text written into the end of buffer.
QStringView ScaledInt64ToChars(qint64 mantissa, int scale, TNumberText& buffer);

const Int256& PowerOfTen(int n);   // 0 <= n <= 76

// n / 10^places rounded half-to-even.
Int256 DivPow10HalfEven(const Int256& n, int places);

// The decimal scaled to the given number of places, half-to-even; false when the
// magnitude reaches 10^maxDigits.
bool ScaleDecimal(const DecimalText& d, int places, int maxDigits, Int256& out);

// Canonical text of mantissa * 10^-scale: "." separator, trailing zeros trimmed.
QString ScaledToText(const Int256& mantissa, int scale);

}

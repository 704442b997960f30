/*
 * Converts decimal text to exact integers and back without any floating point. Short text can go
 * straight to a 64-bit mantissa and scale; longer text or text with an exponent becomes a digit
 * string with an exponent, which is then rounded half-to-even to a fixed number of places in a
 * 256-bit integer. The way back peels off decimal digits, trims the fraction's trailing zeros and
 * adds point and sign. The functions share no state but constants built on first use.
 */
#include "rtl/DecimalMath.h"

#include <array>

namespace rtl_detail {

// A failed parse may leave the sign set in out, so out counts only on true. "-0.050e1" gives
// digits "50", three fraction digits and the exponent 1 - 3 = -2, which is -0.50.
bool ParseDecimal(QStringView text, DecimalText& out)
{
    qsizetype i = 0, n = text.size();
    while (i < n && text[i].unicode() <= ' ')
        ++i;
    while (n > i && text[n - 1].unicode() <= ' ')
        --n;
    out = DecimalText();
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        out.negative = text[i] == u'-';
        ++i;
    }
    QString digits;
    int fractionDigits = 0;
    bool seenSeparator = false, anyDigit = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            anyDigit = true;
            if (!(digits.isEmpty() && c == u'0'))
                digits.append(c);
            if (seenSeparator)
                ++fractionDigits;
        } else if ((c == u'.' || c == u',') && !seenSeparator) {
            seenSeparator = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return false;
    int exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negativeExp = false;
        if (i < n && (text[i] == u'-' || text[i] == u'+')) {
            negativeExp = text[i] == u'-';
            ++i;
        }
        if (i == n)
            return false;
        for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            // Growth stops once the value reaches 100000, so it never passes 999999 and cannot
            // overflow; further digits are still consumed.
            if (exponent < 100000)
                exponent = exponent * 10 + (text[i].unicode() - '0');
        }
        if (negativeExp)
            exponent = -exponent;
    }
    if (i != n)
        return false;
    // Leading zeros of the fraction were skipped above; count them back into the exponent.
    out.digits = digits;
    out.exponent = exponent - fractionDigits;
    if (digits.isEmpty())
        out.negative = false;   // the exponent stays: "0.000" has three decimals
    return true;
}

bool ParseSmallDecimal(QStringView text, qint64& mantissa, int& scale)
{
    qsizetype i = 0, n = text.size();
    while (i < n && text[i].unicode() <= ' ')
        ++i;
    while (n > i && text[n - 1].unicode() <= ' ')
        --n;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    qint64 m = 0;
    int digits = 0, fraction = 0;
    bool separator = false, any = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= '0' && c <= '9') {
            any = true;
            if (m != 0 || c != '0')
                ++digits;
            // Eighteen digits stay below 10^18 and fit a qint64. Leading zeros are not counted
            // here, though those after the separator still add to the scale.
            if (digits > 18)
                return false;
            m = m * 10 + (c - '0');
            if (separator)
                ++fraction;
        } else if ((c == '.' || c == ',') && !separator) {
            separator = true;
        } else {
            return false;
        }
    }
    if (!any || fraction > 18)
        return false;
    mantissa = negative ? -m : m;
    scale = fraction;
    return true;
}

QString ScaledInt64ToText(qint64 mantissa, int scale)
{
    if (mantissa == 0)
        return QStringLiteral("0");
    TNumberText buffer;
    return ScaledInt64ToChars(mantissa, scale, buffer).toString();
}

// Fills buffer backwards, so the returned view points into it and must not outlive it. For 1250
// and scale 3 the 0 is dropped, then 5, 2, the point and 1 are written: "1.25".
QStringView ScaledInt64ToChars(qint64 mantissa, int scale, TNumberText& buffer)
{
    char16_t* end = buffer.data() + buffer.size();
    char16_t* p = end;
    // Negating as unsigned also covers the lowest qint64, whose magnitude has no signed
    // counterpart.
    quint64 u = mantissa < 0 ? 0 - quint64(mantissa) : quint64(mantissa);
    // Fraction digits first, dropping trailing zeros.
    bool significant = false;
    for (int k = 0; k < scale; ++k) {
        const char16_t digit = char16_t('0' + u % 10);
        u /= 10;
        if (digit != '0' || significant) {
            significant = true;
            *--p = digit;
        }
    }
    if (significant)
        *--p = u'.';
    do {
        *--p = char16_t('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (mantissa < 0)
        *--p = u'-';
    return QStringView(p, end - p);
}

const Int256& PowerOfTen(int n)
{
    static const std::array<Int256, 77> table = [] {
        std::array<Int256, 77> t;
        t[0] = 1;
        for (size_t k = 1; k < t.size(); ++k)
            t[k] = t[k - 1] * 10;
        return t;
    }();
    // at() throws std::out_of_range above 76, and for a negative n too, which converts to a huge
    // index.
    return table.at(size_t(n));
}

// Rounds the magnitude so that both signs behave alike. By one place, 25 is a tie on the even 2
// and stays 2, 35 is a tie on 3 and becomes 4, and -25 becomes -2.
Int256 DivPow10HalfEven(const Int256& n, int places)
{
    if (places <= 0)
        return n;
    if (places > 76)
        return 0;
    const Int256& d = PowerOfTen(places);
    const bool negative = n < 0;
    const Int256 magnitude = negative ? Int256(-n) : n;
    Int256 q = magnitude / d;
    const Int256 r = magnitude % d;
    const Int256 twice = r * 2;
    if (twice > d || (twice == d && (q & 1) != 0))
        ++q;
    return negative ? Int256(-q) : q;
}

bool ScaleDecimal(const DecimalText& d, int places, int maxDigits, Int256& out)
{
    if (d.digits.isEmpty()) {
        out = 0;
        return true;
    }
    const int shift = d.exponent + places;   // out = digits * 10^shift
    const int digitCount = int(d.digits.size());
    // The sum is the count of digits before the point after scaling. Testing it first also keeps
    // the power used for a positive shift below 10^maxDigits.
    if (digitCount + shift > maxDigits)
        return false;
    if (digitCount + shift < -1) {
        out = 0;
        return true;
    }
    // Keep at most maxDigits + 2 significant digits before rounding: the rest
    // only decides a tie, which a sticky digit preserves.
    Int256 m = 0;
    const int keep = std::min(digitCount, maxDigits + 2);
    for (int k = 0; k < keep; ++k)
        m = m * 10 + (d.digits[k].unicode() - '0');
    int dropped = digitCount - keep;
    // With maxDigits 2, "250001" and shift -5 mean 2.50001. The kept 2500 alone would look like a
    // tie and round to 2; the sticky digit makes it 25001, which divided by 10^4 rounds to 3.
    if (dropped > 0) {
        bool sticky = false;
        for (int k = keep; k < digitCount; ++k)
            sticky = sticky || d.digits[k] != u'0';
        m = m * 10 + (sticky ? 1 : 0);
        --dropped;
    }
    const int effectiveShift = shift + dropped;
    if (effectiveShift >= 0)
        m *= PowerOfTen(effectiveShift);
    else
        m = DivPow10HalfEven(m, -effectiveShift);
    // Rounding can carry into one more digit: 99.96 to one place with maxDigits 3 passes the first
    // test, then becomes 1000 and is refused here.
    if (m >= PowerOfTen(maxDigits))
        return false;
    out = d.negative ? Int256(-m) : m;
    return true;
}

// The magnitude's decimal digits, eighteen at a time: boost's own str() trips
// GCC 12's -Wrestrict false positive once optimised.
static QString MagnitudeDigits(Int256 magnitude)
{
    static const Int256 chunk(1'000'000'000'000'000'000LL);
    QString digits;
    while (magnitude >= chunk) {
        const auto part = static_cast<qint64>(magnitude % chunk);
        // Inner groups need their leading zeros: 10^18 + 5 splits into 1 and 5, and the 5 must
        // fill eighteen places.
        digits.prepend(QString::number(part).rightJustified(18, u'0'));
        magnitude /= chunk;
    }
    return QString::number(static_cast<qint64>(magnitude)) + digits;
}

QString ScaledToText(const Int256& mantissa, int scale)
{
    if (mantissa == 0)
        return QStringLiteral("0");
    const bool negative = mantissa < 0;
    QString digits = MagnitudeDigits(negative ? Int256(-mantissa) : mantissa);
    if (scale > 0) {
        // Guarantees a digit before the point: 5 with scale 3 is padded to "0005", then split into
        // "0" and "005".
        if (digits.size() <= scale)
            digits.prepend(QString(scale - digits.size() + 1, u'0'));
        QString fraction = digits.right(scale);
        digits.chop(scale);
        while (!fraction.isEmpty() && fraction.endsWith(u'0'))
            fraction.chop(1);
        if (!fraction.isEmpty())
            digits += u'.' + fraction;
    }
    return negative ? u'-' + digits : digits;
}

}

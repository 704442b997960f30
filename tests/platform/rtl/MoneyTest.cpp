/*
 * Pins down the two exact decimal types: Currency, a 64-bit count of ticks of 1/10000, and TBcd,
 * which holds up to 38 digits with a scale of its own. Text goes in through the parsers and comes
 * back in canonical form, without trailing zeros or a negative zero. Where digits are dropped,
 * both types round ties to the even digit. A result that does not fit raises an exception instead
 * of wrapping or saturating.
 */
#include "rtl/Bcd.h"
#include "rtl/Currency.h"
#include "rtl/Exceptions.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Text in, canonical text out; nullptr = not a number.
struct ParseCase
{
    const char* text;
    const char* canonical;
};

// The dot and the comma are both accepted as decimal separator, and blanks only around the number,
// so "1 000" is refused.
TEST(CurrencyTest, ParseAndCanonicalText)
{
    const ParseCase cases[] = {
        {"0", "0"},
        {"-0", "0"},
        {"-0.0000", "0"},
        {"1.5", "1.5"},
        {"1,5", "1.5"},
        {" -12.3400 ", "-12.34"},
        {"+7", "7"},
        {".5", "0.5"},
        {"1e3", "1000"},
        {"1.23456", "1.2346"},
        {"0.00005", "0"},          // half-to-even at four places
        {"0.00015", "0.0002"},
        {"0.00025", "0.0002"},
        {"-0.00025", "-0.0002"},
        {"0.000250001", "0.0003"},
        {"922337203685477.5807", "922337203685477.5807"},
        {"-922337203685477.5808", "-922337203685477.5808"},
        {"922337203685477.5808", nullptr},   // overflow
        {"", nullptr},
        {"   ", nullptr},
        {"abc", nullptr},
        {"1.2.3", nullptr},
        {"1 000", nullptr},
        {"12-", nullptr},
        {"1e", nullptr},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A start value that no case produces, so a failed parse that wrote to its output would
        // show up.
        Currency value = Currency::FromTicks(42);
        const bool ok = TryStrToCurr(c.text, value);
        EXPECT_EQ(ok, c.canonical != nullptr);
        if (ok)
            EXPECT_EQ(CurrToStr(value), c.canonical);
        else
            EXPECT_EQ(value.Ticks(), 42);   // untouched
    }
    EXPECT_THROW(StrToCurr(""), EConvertError);
    EXPECT_EQ(StrToCurrDef("x", Currency()), Currency());
}

TEST(CurrencyTest, FromDoubleRoundsHalfToEven)
{
    // Binary fractions that are exact in a double give true ties: 0.03125 is 312.5 ticks and goes
    // to the even 312, while 0.09375 is 937.5 ticks and goes to 938.
    const struct
    {
        double value;
        const char* canonical;
    } cases[] = {
        {0.03125, "0.0312"},    // exactly 312.5 ticks
        {0.09375, "0.0938"},    // exactly 937.5 ticks
        {-0.03125, "-0.0312"},
        {0.1 + 0.2, "0.3"},
        {-1234.5, "-1234.5"},
        {922337203685477.0, "922337203685477"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.canonical);
        EXPECT_EQ(CurrToStr(Currency::FromDouble(c.value)), c.canonical);
    }
    EXPECT_THROW(Currency::FromDouble(1e20), EOverflow);
    // NaN compares false with every limit, so a plain range comparison can miss it; it has to be
    // reported as an overflow too.
    EXPECT_THROW(Currency::FromDouble(std::nan("")), EOverflow);
}

TEST(CurrencyTest, ExactArithmeticAndOverflow)
{
    // The sum is made on whole ticks, 1000 + 2000 = 3000, so it equals 0.3 exactly, which the same
    // sum in doubles does not.
    EXPECT_EQ(StrToCurr("0.1") + StrToCurr("0.2"), StrToCurr("0.3"));
    EXPECT_EQ(StrToCurr("0.1") - StrToCurr("0.3"), StrToCurr("-0.2"));
    EXPECT_TRUE((StrToCurr("1") - StrToCurr("1")).IsZero());
    EXPECT_LT(StrToCurr("-0.0001"), Currency());
    EXPECT_EQ(Currency::FromTicks(-15).Ticks(), -15);

    EXPECT_THROW(Currency::MaxValue() + Currency::FromTicks(1), EOverflow);
    EXPECT_THROW(Currency::MinValue() - Currency::FromTicks(1), EOverflow);
    // The lowest value is -2^63 ticks and the highest 2^63 - 1, so the lowest has no positive
    // counterpart.
    EXPECT_THROW(-Currency::MinValue(), EOverflow);
    // One unit more than the largest whole amount: times 10000 it gives 9223372036854780000, above
    // the 64-bit limit of 9223372036854775807.
    EXPECT_THROW(Currency::FromUnits(922337203685478), EOverflow);

    // IDs passed as currency, up to the documented limit.
    EXPECT_EQ(Currency::FromUnits(922337203685477).ToInt64Checked(), 922337203685477);
    EXPECT_EQ(Currency::FromUnits(-922337203685477).ToInt64Checked(), -922337203685477);
    // A fraction is refused rather than cut off, so an amount can't silently turn into a different
    // ID.
    EXPECT_THROW(StrToCurr("1.5").ToInt64Checked(), EConvertError);
}

TEST(BcdTest, ParseCanonicalTextAndScale)
{
    const struct
    {
        const char* text;
        const char* canonical;
        // The scale counts the decimal places as written, trailing zeros included, although the
        // canonical text drops them: "123.4500" has scale 4 but prints as 123.45.
        int scale;
    } cases[] = {
        {"123.4500", "123.45", 4},
        {"-0.000", "0", 3},
        {"42", "42", 0},
        {"-7,25", "-7.25", 2},
        {"0.1234567890123456789", "0.123456789012345679", 18},   // capped at 18, half-to-even
        {"99999999999999999999999999999999999999", "99999999999999999999999999999999999999", 0},
        {"-1234567890123456789012345678.1234567890", "-1234567890123456789012345678.123456789", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TBcd value = StrToBcd(c.text);
        EXPECT_EQ(BcdToStr(value), c.canonical);
        EXPECT_EQ(value.Scale(), c.scale);
    }
    // The last text has 39 nines, one digit more than the longest number accepted above.
    for (const char* bad : {"", "x", "1,2,3", "999999999999999999999999999999999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(StrToBcd(bad), EBcdException);
    }
}

TEST(BcdTest, CurrencyConversionAndArithmetic)
{
    EXPECT_EQ(BcdToStr(CurrToBcd(StrToCurr("-0.0001"))), "-0.0001");
    EXPECT_EQ(BcdToCurr(StrToBcd("12.34")), StrToCurr("12.34"));
    // In ticks this is 12345.5, which goes to the even 12346. The next line is 12346.5 and stays
    // at 12346, and the third lies just above that tie and goes up to 12347.
    EXPECT_EQ(CurrToStr(BcdToCurr(StrToBcd("1.23455"))), "1.2346");    // tie to even
    EXPECT_EQ(CurrToStr(BcdToCurr(StrToBcd("1.23465"))), "1.2346");
    EXPECT_EQ(CurrToStr(BcdToCurr(StrToBcd("1.234651"))), "1.2347");
    // The number is valid as a TBcd; it is the narrower Currency range that refuses it.
    EXPECT_THROW(BcdToCurr(StrToBcd("1e20")), EBcdException);
    // The double nearest to 0.1 is slightly larger, and its full expansion cut at 18 places would
    // end in a 6. The conversion has to give the short decimal instead.
    EXPECT_EQ(BcdToStr(DoubleToBcd(0.1)), "0.1");

    const TBcd sum = BcdAdd(StrToBcd("1.5"), StrToBcd("2.25"));
    EXPECT_EQ(BcdToStr(sum), "3.75");
    // The sum takes the larger scale of its two operands, here 1 and 2.
    EXPECT_EQ(sum.Scale(), 2);
    EXPECT_EQ(BcdToStr(BcdSubtract(StrToBcd("0.1"), StrToBcd("0.30"))), "-0.2");
    // Comparison goes by value, not by scale.
    EXPECT_EQ(StrToBcd("1.50"), StrToBcd("1.5"));
    EXPECT_GT(StrToBcd("2"), StrToBcd("1.99"));
    EXPECT_LT(StrToBcd("-1"), TBcd());

    const TBcd max = StrToBcd("99999999999999999999999999999999999999");
    EXPECT_THROW(BcdAdd(max, TBcd(1)), EBcdException);
    EXPECT_THROW(BcdSubtract(-max, TBcd(1)), EBcdException);
    // One decimal place would need a 39th digit, so even a change of scale can overflow.
    EXPECT_THROW(max.Rescaled(1), EBcdException);
    EXPECT_EQ(BcdToStr(StrToBcd("2.345").Rescaled(2)), "2.34");
    EXPECT_EQ(StrToBcd("2.500").Normalized().Scale(), 1);
}

}

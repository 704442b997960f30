/*
 * Fixes how Variant values compare, add and subtract, convert with a fallback, and behave as
 * arrays. The equality and arithmetic tests run tables of rows through one loop, with a trace
 * naming the row, so a new rule usually means one more row. The kind of a result is checked beside
 * its value because == looks across kinds: an Int64 5 equals an Int32 5, so a value check alone
 * would miss a changed result type.
 */
#include "rtl/Exceptions.h"
#include "rtl/Variant.h"

#include <gtest/gtest.h>

namespace {

// Amounts come from text because a double literal such as 0.1 cannot hold its decimal digits
// exactly.
Currency Curr(const char* text) { return StrToCurr(text); }
TBcd Bcd(const char* text) { return StrToBcd(text); }

struct EqualityCase
{
    const char* name;
    Variant a, b;
    bool equal;
};

TEST(VariantTest, Equality)
{
    // Null matches nothing but Null in these rows, while Empty takes the neutral value of the
    // other side, "" or 0. Two texts are compared by characters, but a text against a number is
    // compared as a number: "1.50" equals the currency 1.5, yet "1.0" is not equal to "1".
    const EqualityCase cases[] = {
        {"Null equals Null", Variant::Null(), Variant::Null(), true},
        {"Null is not Empty", Variant::Null(), Variant(), false},
        {"Null is not 0", Variant::Null(), 0, false},
        {"Null is not empty text", Variant::Null(), "", false},
        {"Empty equals Empty", Variant(), Variant(), true},
        {"Empty equals empty text", Variant(), "", true},
        {"Empty equals 0", Variant(), 0, true},
        {"numeric text equals number", "1", 1, true},
        {"numeric text with fraction equals currency", "1.50", Curr("1.5"), true},
        {"numeric text unequal", "2", 1, false},
        {"non-numeric text vs number, no throw", "abc", 1, false},
        {"non-numeric text equal to number text", "1x", "1x", true},
        {"texts are case-sensitive", "abc", "ABC", false},
        {"texts compare as texts", "1.0", "1", false},
        {"int equals double", 1, 1.0, true},
        {"int64 equals bcd at a scale", qint64(5), Bcd("5.00"), true},
        {"currency equals bcd", Curr("-0.0001"), Bcd("-0.00010"), true},
        {"boolean vs numeric text", true, "1", true},
        {"boolean vs word", false, "False", true},
        {"arrays by items", VarArrayOf({1, "a"}), VarArrayOf({"1", "a"}), true},
        {"arrays of other length", VarArrayOf({1}), VarArrayOf({1, 2}), false},
        {"array vs scalar", VarArrayOf({1}), 1, false},
    };
    for (const EqualityCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        // The operands often differ in kind, so the swapped comparison has to give the same answer
        // for each row.
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

struct ArithmeticCase
{
    const char* name;
    Variant a, b;
    // True picks a - b, false picks a + b.
    bool subtract;
    Variant::Kind kind;
    Variant result;
};

TEST(VariantTest, Arithmetic)
{
    // Widening keeps sums exact: 2147483647 + 1 no longer fits Int32 and becomes Int64, and the
    // Int64 maximum plus 1 becomes Bcd, not a rounded double. Null on either side makes the result
    // Null. Two texts joined by + concatenate, while - reads them as numbers, so "10" - "4" is 6.
    const ArithmeticCase cases[] = {
        {"Null + number", Variant::Null(), 1, false, Variant::Kind::Null, Variant::Null()},
        {"number + Null", Curr("2"), Variant::Null(), false, Variant::Kind::Null, Variant::Null()},
        {"Null - Null", Variant::Null(), Variant::Null(), true, Variant::Kind::Null, Variant::Null()},
        {"Empty counts 0", Variant(), 5, false, Variant::Kind::Int32, 5},
        {"Empty - Empty", Variant(), Variant(), true, Variant::Kind::Int32, 0},
        {"numeric text converts", "2", 3, false, Variant::Kind::Int64, 5},
        {"decimal text is exact", "1.5", Curr("1"), false, Variant::Kind::Bcd, Bcd("2.5")},
        {"texts concatenate", "a", "b", false, Variant::Kind::String, "ab"},
        {"texts subtract as numbers", "10", "4", true, Variant::Kind::Int64, 6},
        {"currency exact", Curr("0.1"), Curr("0.2"), false, Variant::Kind::Currency, Curr("0.3")},
        {"currency minus", Curr("0.1"), Curr("0.3"), true, Variant::Kind::Currency, Curr("-0.2")},
        {"int32 overflow widens", std::numeric_limits<int>::max(), 1, false, Variant::Kind::Int64, qint64(2147483648LL)},
        {"int64 overflow widens", std::numeric_limits<qint64>::max(), 1, false, Variant::Kind::Bcd, Bcd("9223372036854775808")},
        {"bcd with double is double", Bcd("1.5"), 0.25, false, Variant::Kind::Double, 1.75},
    };
    for (const ArithmeticCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Variant r = c.subtract ? c.a - c.b : c.a + c.b;
        EXPECT_EQ(r.kind(), c.kind);
        EXPECT_TRUE(r == c.result) << VarToStr(r).toStdString();
    }
    // Arithmetic raises on text that is no number, whereas comparing the same "abc" with 1 quietly
    // gave false.
    EXPECT_THROW(Variant("abc") + 1, EConvertError);
    EXPECT_TRUE((-Variant(Curr("1.25"))) == Curr("-1.25"));
    EXPECT_TRUE((-Variant::Null()).IsNull());
}

TEST(VariantTest, ConversionsWithDefaults)
{
    EXPECT_EQ(VarToStr(Variant::Null()), "");
    EXPECT_EQ(VarToStr(Variant()), "");
    EXPECT_EQ(VarToStr(Curr("-1.50")), "-1.5");
    EXPECT_EQ(VarToStr(0.1), "0.1");
    // 1e20 lies beyond the Int64 range but is still written in plain digits, without an exponent.
    EXPECT_EQ(VarToStr(1e20), "100000000000000000000");
    EXPECT_EQ(VarToStr(true), "True");
    EXPECT_EQ(VarToStr(EncodeDate(2024, 3, 5)), "2024-03-05T00:00:00");

    // Null, words, arrays and values out of range give the caller's default instead of an
    // exception.
    EXPECT_EQ(VarToInt64Def(Variant::Null(), -1), -1);
    EXPECT_EQ(VarToInt64Def("abc", -1), -1);
    EXPECT_EQ(VarToInt64Def("12 ", -1), 12);   // not an integer by Val, but a decimal number
    EXPECT_EQ(VarToInt64Def(" 12", -1), 12);
    // The Pascal "$" prefix marks hexadecimal, so $10 is 16.
    EXPECT_EQ(VarToInt64Def("$10", -1), 16);
    EXPECT_EQ(VarToInt64Def(12.0, -1), 12);
    EXPECT_EQ(VarToInt64Def(Curr("2.5"), -1), 2);   // half-to-even
    EXPECT_EQ(VarToInt64Def(VarArrayOf({1}), -1), -1);
    // 2 to the power 40 does not fit 32 bits; cutting it down to the low bits would give 0, so the
    // default is returned. The cast comes before the shift, which would overflow a plain int.
    EXPECT_EQ(VarToIntDef(qint64(1) << 40, -1), -1);

    // A comma is taken as the decimal separator here, as a dot is elsewhere.
    EXPECT_EQ(Variant("1,25").ToCurrencyDef(Currency()), Curr("1.25"));
    EXPECT_EQ(Variant(0.1).ToBcdDef(TBcd()), Bcd("0.1"));
    // Days are counted as a double, so noon adds exactly half a day.
    EXPECT_DOUBLE_EQ(Variant("2024-03-05T12:00:00").ToDateTimeDef(TDateTime()).Days(), EncodeDate(2024, 3, 5).Days() + 0.5);
}

TEST(VariantTest, ArraysFromZeroCopiedOnWrite)
{
    Variant a = VarArrayOf({1, "two", Variant::Null()});
    ASSERT_TRUE(VarIsArray(a));
    EXPECT_EQ(VarArrayLowBound(a), 0);
    // The high bound is the last valid index and not the count: three items give 2.
    EXPECT_EQ(VarArrayHighBound(a), 2);
    EXPECT_TRUE(VarIsNull(a[2]));

    Variant b = a;
    // Writing through the copy must not reach the array it was copied from.
    b[0] = 10;
    EXPECT_TRUE(a[0] == 1);
    EXPECT_TRUE(b[0] == 10);
    EXPECT_THROW(a.At(3), EInvalidArgument);
    EXPECT_THROW(VarArrayHighBound(Variant(1)), EInvalidArgument);
    EXPECT_THROW(VarToStr(a), EConvertError);
}

TEST(VariantTest, IdEquality)
{
    // Ids that are whole numbers match by value, so "05" equals "5" even though both are texts.
    // Other texts must match character by character, case included, which keeps "1.0" apart from
    // "1".
    struct Case
    {
        Variant a, b;
        bool equal;
    } cases[] = {
        {Variant::Null(), Variant::Null(), true},
        {Variant::Null(), "", false},
        {"5", qint64(5), true},
        {"05", "5", true},
        {"A1", "A1", true},
        {"a1", "A1", false},
        {"1.0", "1", false},
        {"", Variant(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(VarToStr(c.a).toStdString() + " / " + VarToStr(c.b).toStdString());
        EXPECT_EQ(VarIdEquals(c.a, c.b), c.equal);
    }
}

}

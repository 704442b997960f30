/*
 * Checks how the runtime layer turns text into integers, doubles, Currency, Bcd and dates, and how
 * it writes them back through format strings. Most tests run a table of cases through several
 * sibling functions at once, so that readers or formatters of different types cannot drift apart.
 * The format settings are one shared, changeable object, which is why the fixture resets them
 * around its tests. Expected texts are exact, down to the kind of space between digit groups.
 */
#include "rtl/Bcd.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The thousands separator expected under the ru-RU settings. It is built from its code because in
// a literal it would look like a plain space, which compares unequal.
const QString Nbsp = QString(QChar(0x00A0));

// Every formatting test runs under ru-RU settings.
class RuSettings : public ::testing::Test
{
protected:
    void SetUp() override { ResetFormatSettings(); }
    // The formatting test below switches the separators to "." and ","; without this reset they
    // would stay that way for whatever runs next in the same process.
    void TearDown() override { ResetFormatSettings(); }
};

using ValRulesTest = RuSettings;
using FormatFloatTest = RuSettings;
using FormatTest = RuSettings;
using DateTimeTest = RuSettings;

// 1e-400 lies below the smallest denormal double, about 4.9e-324, and far below the fourth decimal
// that Currency keeps. Such text is a valid zero, while 1e400 is an error.
TEST_F(ValRulesTest, DecimalReadersAgreeOnUnderflowAndOverflow)
{
    // Text below the smallest amount reads as 0 in every decimal reader.
    for (const char* text : {"1e-400", "-1e-400", "0,5e-330"}) {
        SCOPED_TRACE(text);
        // Starts away from 0, so the zero checked below can only come from the call.
        double number = 1;
        EXPECT_TRUE(TryStrToFloat(text, number));
        EXPECT_EQ(number, 0.0);
        EXPECT_EQ(StrToCurr(text), Currency());
        EXPECT_TRUE(StrToBcd(text).IsZero());
    }
    // The point is accepted here although the settings write a comma, and "0,5e-330" above shows
    // the comma is read too.
    EXPECT_GT(StrToFloat("4.9e-324"), 0.0);   // the smallest denormal
    double number = 7;
    EXPECT_FALSE(TryStrToFloat("1e400", number));
    // A refused read leaves the caller's variable as it was.
    EXPECT_EQ(number, 7);
    Currency amount;
    EXPECT_FALSE(TryStrToCurr("1e400", amount));
}

// Leading spaces, one sign and a "$" for hexadecimal are accepted; trailing spaces, a space after
// the sign, separators and exponents are not. Leading zeros do not count towards overflow, so a
// 24-digit text can still read as 42. Hexadecimal may fill all 64 bits, which is how sixteen F
// digits become -1.
TEST_F(ValRulesTest, IntegerParsing)
{
    const struct
    {
        const char* text;
        bool ok;
        // Only compared when ok is true; the 0 in refused rows is a filler.
        qint64 value;
    } cases[] = {
        {"12", true, 12},
        {"   12", true, 12},
        {"-12", true, -12},
        {"+7", true, 7},
        {"$1F", true, 31},
        {"-$10", true, -16},
        {"$FFFFFFFFFFFFFFFF", true, -1},
        {"9223372036854775807", true, 9223372036854775807LL},
        {"-9223372036854775808", true, std::numeric_limits<qint64>::min()},
        {"9223372036854775808", false, 0},
        {"12 ", false, 0},
        {"", false, 0},
        {" ", false, 0},
        {"-", false, 0},
        {"$", false, 0},
        {"1a", false, 0},
        {"1.0", false, 0},
        {"1,000", false, 0},
        {"$1G", false, 0},
        {"7", true, 7},
        {"7 ", false, 0},
        {" 7", true, 7},
        {"$A", true, 10},
        {"0x1A", false, 0},
        {"1e3", false, 0},
        {"-0", true, 0},
        {"- 7", false, 0},
        {"000000000000000000000042", true, 42},
        {"-0009223372036854775808", true, std::numeric_limits<qint64>::min()},
        {"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        qint64 value = -99;
        EXPECT_EQ(TryStrToInt64(c.text, value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
            // For the row of sixteen F digits the default equals the expected value, so there only
            // the TryStrToInt64 checks above tell a real read from the fallback.
            EXPECT_EQ(StrToInt64Def(c.text, -1), c.value);
        } else {
            EXPECT_EQ(StrToInt64Def(c.text, -1), -1);
            EXPECT_THROW(StrToInt64(c.text), EConvertError);
        }
    }
    EXPECT_EQ(StrToInt("-2147483648"), std::numeric_limits<int>::min());
    // One past the largest int raises instead of wrapping to the smallest.
    EXPECT_THROW(StrToInt("2147483648"), EConvertError);
    EXPECT_EQ(IntToStr(-5), "-5");
}

// The same number reads differently by notation: 4294967295 written as $FFFFFFFF is taken as a
// 32-bit pattern and gives -1, while decimal text must fit the signed range.
TEST_F(ValRulesTest, A32BitTargetReadsTheDefaultOutsideItsRange)
{
    const struct
    {
        const char* text;
        int value;   // -99 is the default
    } cases[] = {
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", -99},
        {"4294967297", -99},   // no wrap onto 1
        {"9223372036854775807", -99},
        {"$FFFFFFFF", -1},     // the 32-bit bit pattern, as Val gives it
        {"$100000001", -99},
        {"7 ", -99},
        {"$A", 10},
        {"x", -99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToIntDef(c.text, -99), c.value);
        int value = -99;
        // Success is derived from the expected value, so no row may hold text that really reads as
        // -99.
        EXPECT_EQ(TryStrToInt(c.text, value), c.value != -99);
    }
}

TEST_F(FormatFloatTest, DelphiFormatStringsUnderRussianSettings)
{
    // Makes the expected texts readable: "1_234,50" becomes the text with no-break spaces. A case
    // that should show a real underscore cannot be written this way.
    const auto g = [](const char* text) { return QString::fromUtf8(text).replace(u'_', Nbsp); };
    const struct
    {
        // Sections are split by ";" and serve positive, negative and zero values in that order.
        // The section is settled after rounding: -0.004 under ",0.00;-,0.00;" becomes 0.00, so the
        // minus of the second section does not appear. A section holding just a space is not empty
        // and shows that space.
        const char* format;
        const char* value;   // as exact decimal text
        const char* shown;   // "_" stands for the no-break space
    } cases[] = {
        {",0.00;-,0.00;", "1234567.891", "1_234_567,89"},
        {",0.00;-,0.00;", "-1234.5", "-1_234,50"},
        {",0.00;-,0.00;", "0", "0,00"},          // an empty zero section falls back to the first
        {",0.00;-,0.00;", "-0.004", "0,00"},     // rounds to zero: never "-0,00"
        {",0.00;-,0.00; ", "0", " "},
        {",0.00;-,0.00; ", "-0.001", " "},
        {",0.00;-,0.00; ", "5", "5,00"},
        {",0.00;-,0.00;0.00", "0", "0,00"},
        {",0.00;-,0.00;0.00", "-999.999", "-1_000,00"},
        {",0.00;-,0.00;0.00 ", "0", "0,00 "},
        {",0.00;-,0.00;0.00 ", "12", "12,00"},
        {",0.00", "-1234.5", "-1_234,50"},
        {",0.00", "999.995", "1_000,00"},        // half away from zero on display
        {",0.00", "0.125", "0,13"},
        {",0.00", "100", "100,00"},
        {"#,##0.00", "0", "0,00"},
        {"#,##0.00", "1000", "1_000,00"},
        {"#,##0.00", "-0.5", "-0,50"},
        {"#.##", "0.5", ",5"},
        {"0", "2.5", "3"},
        {"0.00;(0.00)", "-3", "(3,00)"},
        {"'Итого: '0.00", "7", "Итого: 7,00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.value);
        // The three types must give the same text. Each value has at most three decimals, so
        // Currency holds it exactly, whereas 999.995 has no exact double and must still round up
        // to 1 000,00.
        EXPECT_EQ(FormatCurr(c.format, StrToCurr(c.value)), g(c.shown));
        EXPECT_EQ(FormatBcd(c.format, StrToBcd(c.value)), g(c.shown));
        EXPECT_EQ(FormatFloat(c.format, StrToFloat(c.value)), g(c.shown));
    }
    // Exact beyond the range of a double.
    EXPECT_EQ(FormatBcd(",0.00", StrToBcd("12345678901234567890.125")), g("12_345_678_901_234_567_890,13"));

    // Only the output follows the settings: the comma in the format still asks for grouping and
    // its point still marks the decimals, whichever characters are written for them.
    FormatSettings().DecimalSeparator = '.';
    FormatSettings().ThousandSeparator = ',';
    EXPECT_EQ(FormatCurr(",0.00", StrToCurr("-1234.5")), "-1,234.50");
}

TEST_F(FormatTest, OnePassWithVariantArguments)
{
    EXPECT_EQ(Format("%s: %d", {"100%", 5}), "100%: 5");
    EXPECT_EQ(Format("%s и %s", {"%1", "%s"}), "%1 и %s");   // arguments are never expanded again
    EXPECT_EQ(Format("%s=%d", QString("A"), 3), "A=3");
    EXPECT_EQ(Format("%.2f", {1234.5}), "1234,50");
    // "%n" groups the digits and "%f" does not, hence 1 234,50 here against 1234,50 above.
    EXPECT_EQ(Format("%.2n", {StrToCurr("1234.5")}), "1" + Nbsp + "234,50");
    // A width pads on the left, or on the right after "-", and a precision on "%d" fills with
    // zeros: 3 takes five places, "ab" four, and 7 becomes 007.
    EXPECT_EQ(Format("%5d|%-4s|%.3d", {3, "ab", 7}), "    3|ab  |007");
    // The number before the colon picks the argument, counting from 0.
    EXPECT_EQ(Format("%1:s %0:s", {"a", "b"}), "b a");
    EXPECT_EQ(Format("100%%", std::vector<Variant>()), "100%");
    EXPECT_EQ(Format("%x", {255}), "FF");
    EXPECT_THROW(Format("%d", {"abc"}), EConvertError);
    // A fraction given to "%d" raises; it is not rounded or cut to 1.
    EXPECT_THROW(Format("%d", {1.5}), EConvertError);
    EXPECT_THROW(Format("%s %s", {"one"}), EConvertError);
}

TEST(TextTest, TrimCaseAndComparison)
{
    EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(UpperCase("abc Бюджет"), "ABC Бюджет");   // ASCII only
    EXPECT_EQ(AnsiUpperCase("бюджет"), "БЮДЖЕТ");
    EXPECT_EQ(AnsiCompareText("бюджет", "БЮДЖЕТ"), 0);
    EXPECT_LT(AnsiCompareText("9", "a"), 0);
    EXPECT_LT(AnsiCompareText("z", "а"), 0);       // Latin before Cyrillic
    // Plain code order would put "ё" after "я", so this pair and the next show that the comparison
    // follows the alphabet.
    EXPECT_LT(AnsiCompareText("е", "ё"), 0);
    EXPECT_LT(AnsiCompareText("ё", "ж"), 0);
    EXPECT_LT(AnsiCompareText("ab", "abc"), 0);
    EXPECT_GT(CompareStr("a", "B"), 0);            // ordinal
    EXPECT_LT(CompareStr("B", "a"), 0);
    // Positions count from 1, which leaves 0 free to mean "not found".
    EXPECT_EQ(Pos("=", "A=1"), 2);
    EXPECT_EQ(Pos("x", "A=1"), 0);
    EXPECT_EQ(Copy("abcdef", 2, 3), "bcd");
    // A count that runs past the end is cut to what is there.
    EXPECT_EQ(Copy("abc", 3, 10), "c");
    EXPECT_EQ(StringReplace("a-b-c", "-", "", rfReplaceAll), "abc");
    EXPECT_EQ(StringReplace("a-b-c", "-", "+", 0), "a+b-c");
}

// Day 0 is 30 December 1899, so 1 January 1900 is day 2. A default TDateTime is written as empty
// text, in both the display and the store form.
TEST_F(DateTimeTest, DaysTextsAndShortFormat)
{
    EXPECT_EQ(QDateToDateTime(QDate(1899, 12, 30)).Days(), 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1).Days(), 2.0);
    const TDateTime d = EncodeDate(2024, 3, 5);
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", d), "05.03.2024");
    EXPECT_EQ(DateToStr(d), "05.03.2024");
    EXPECT_EQ(DateToStr(TDateTime()), "");
    EXPECT_EQ(StrToDate("5.3.2024"), d);
    EXPECT_EQ(StrToDate(" 05.03.24 "), d);
    for (const char* bad : {"", "31.02.2024", "05.03.2024 10:00", "abc", "5..2024"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(StrToDate(bad), EConvertError);
    }

    // A year written with more than two digits is taken as written; one or
    // two digits fall within fifty years of today.
    for (int year = 1; year <= 9999; ++year) {
        // Day 20 cannot be a month, so a reader that swapped day and month would fail for each
        // year.
        const TDateTime written = EncodeDate(year, 12, 20);
        TDateTime read;
        // ASSERT rather than EXPECT, so a broken reader reports the first bad year and not
        // thousands of them.
        ASSERT_TRUE(TryStrToDate(DateToStr(written), read)) << year;
        ASSERT_EQ(read, written) << DateToStr(written).toStdString();
    }
    EXPECT_EQ(DateToStr(EncodeDate(55, 12, 20)), "20.12.0055");
    EXPECT_EQ(StrToDate("20.12.055"), EncodeDate(55, 12, 20));
    const int thisYear = QDate::currentDate().year();
    for (const char* shortYear : {"20.12.55", "20.12.5", "20.12.00", "20.12.99"}) {
        SCOPED_TRACE(shortYear);
        const int year = DateTimeToQDate(StrToDate(shortYear)).year();
        // The last two digits must survive whichever century is chosen; "5" and "00" compare as 5
        // and 0.
        EXPECT_EQ(year % 100, QString(shortYear).section('.', 2).toInt());
        EXPECT_LE(std::abs(year - thisYear), 50);
    }

    // A moment is the day number plus the elapsed part of the day: 13:45:10 is 49510 of 86400
    // seconds, about 0.573.
    const TDateTime dt = TDateTime(d.Days() + EncodeTime(13, 45, 10).Days());
    EXPECT_EQ(FormatDateTime("hh:nn", dt), "13:45");
    EXPECT_EQ(FormatDateTime("hh:mm", dt), "13:45");   // "m" after an hour is minutes
    EXPECT_EQ(DateTimeToStoreStr(dt), "2024-03-05T13:45:10");
    TDateTime back;
    ASSERT_TRUE(TryStoreStrToDateTime("2024-03-05T13:45:10", back));
    EXPECT_EQ(DateTimeToStoreStr(back), "2024-03-05T13:45:10");
    EXPECT_EQ(DateTimeToQDateTime(dt), QDateTime(QDate(2024, 3, 5), QTime(13, 45, 10)));
    EXPECT_EQ(DateTimeToStoreStr(TDateTime()), "");
    EXPECT_FALSE(TryStoreStrToDateTime("05.03.2024", back));
    // The store's text forms, read by hand.
    const std::pair<const char*, const char*> storeTexts[] = {
        {" 2024-03-05 ", "2024-03-05T00:00:00"}, {"2024-03-05T13:45:10.250", "2024-03-05T13:45:10"},
        {"2024-02-30", nullptr}, {"2024-03-05T25:00:00", nullptr}, {"2024-3-5", nullptr},
        {"+024-03-05", nullptr}, {"2024-03-05 13:45:10", nullptr}, {"2024-03-05T13:45:10.2", nullptr}};
    // A null expected text marks a refusal. A bare date reads as midnight, and a fraction of a
    // second needs three digits and is dropped when written back.
    for (const auto& [text, expected] : storeTexts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TryStoreStrToDateTime(text, back), expected != nullptr);
        if (expected) {
            EXPECT_EQ(DateTimeToStoreStr(back), expected);
        }
    }

    // Before the epoch the time of day stays a positive fraction.
    const TDateTime early = QDateTimeToDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    // The day is -1 and 6:00 is a quarter of a day, joined as -1.25. Plain addition would give
    // -0.75, which in this scheme means 18:00 on day 0.
    EXPECT_DOUBLE_EQ(early.Days(), -1.25);
    EXPECT_EQ(DateTimeToQDateTime(early), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
}

}

/*
 * Pins the small static helpers: the id generator, the readers of XML attributes, string
 * conversions, the forms path and the message box. Several of them work on state that outlives a
 * call, namely the id counter, the forms key and the host's queue of dialog answers. A test
 * therefore puts such state in place first and, for the counter and the key, resets it afterwards.
 */
#include "Brondal/Utils.h"
#include "host/testing/TestHost.h"
#include "services/Settings.h"

#include <gtest/gtest.h>
#include <memory>

TEST(Utils, GenIdIsNegativeDecreasingAndResettable)
{
    // The first value is -1 only if nothing in the process has drawn an id since the last reset.
    EXPECT_EQ(Utils::Gen_ID(), -1);
    EXPECT_EQ(Utils::Gen_ID(), -2);
    EXPECT_EQ(Utils::Gen_ID(), -3);
    Utils::ResetGen_ID();
    EXPECT_EQ(Utils::Gen_ID(), -1);
}

TEST(Utils, AttributeReaders)
{
    IXMLDOMDocument doc = CoDOMDocument::Create();
    ASSERT_TRUE(doc.loadXML(QStringLiteral(
        "<R EMPTY=\"\" TEXT=\"абв\" INT=\"42\" NEG=\"-7\" BIG=\"9000000000\" CUR=\"12.3456\" COMMA=\"1,5\" "
        "ONE=\"1\" ZERO=\"0\" TRUE=\"True\" BLANKS=\" 5 \"/>")));
    const IXMLDOMElement el = doc.documentElement();
    struct Case { const char* Name; QString Str; qint64 Int; qint64 CurTicks; bool Bool; };
    // The integer reader takes the whole text or gives 0, so "12.3456", "1,5" and " 5 " all read
    // as 0. The currency reader accepts a comma and blanks and counts in ten-thousandths: "1,5"
    // becomes 15000 ticks. In these rows the boolean is true for a nonzero currency value or the
    // word "True", hence " 5 " is true although its integer is 0.
    const Case cases[] = {
        {"ABSENT", "", 0, 0, false},
        {"EMPTY", "", 0, 0, false},
        {"TEXT", "абв", 0, 0, false},
        {"INT", "42", 42, 420000, true},
        {"NEG", "-7", -7, -70000, true},
        {"BIG", "9000000000", 9000000000LL, 90000000000000LL, true},
        {"CUR", "12.3456", 0, 123456, true},
        {"COMMA", "1,5", 0, 15000, true},
        {"ONE", "1", 1, 10000, true},
        {"ZERO", "0", 0, 0, false},
        {"TRUE", "True", 0, 0, true},
        {"BLANKS", " 5 ", 0, 50000, true},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.Name);
        EXPECT_EQ(Utils::GetStrAttr(el, name), c.Str) << c.Name;
        EXPECT_EQ(Utils::GetAttrValue(el, name), c.Str) << c.Name;
        EXPECT_EQ(Utils::GetIntAttr(el, name), c.Int) << c.Name;
        EXPECT_EQ(Utils::GetCurAttr(el, name).Ticks(), c.CurTicks) << c.Name;
        EXPECT_EQ(Utils::GetBoolAttr(el, name), c.Bool) << c.Name;
    }
    // A null element reads like a missing attribute.
    EXPECT_EQ(Utils::GetStrAttr(IXMLDOMElement(), QStringLiteral("X")), QString());
}

TEST(Utils, SmallHelpers)
{
    EXPECT_EQ(Utils::BoolTo01Str(true), QStringLiteral("1"));
    EXPECT_EQ(Utils::BoolTo01Str(false), QStringLiteral("0"));
    EXPECT_EQ(Utils::DeleteDash(QStringLiteral("-CODE;NAME;-ID")), QStringLiteral("CODE;NAME;ID"));
    EXPECT_TRUE(Utils::RegFormsPath().endsWith(QLatin1Char('\\')));
    Services::SetFormsKey(QStringLiteral("Software\\Host\\Forms"));   // the host's own key
    EXPECT_EQ(Utils::RegFormsPath(), QStringLiteral("Software\\Host\\Forms\\"));
    Services::SetFormsKey(QString());
    EXPECT_EQ(Utils::RegFormsPath(), QStringLiteral("Software\\Quarn2\\Forms\\"));
    // The caller owns the allocated number; unique_ptr frees it with delete.
    std::unique_ptr<qint64> owned(Utils::AlocateInt64(77));
    EXPECT_EQ(*owned, 77);
}

TEST(Utils, ShowMessageGoesThroughTheHost)
{
    TestHost().MessageBox().QueueAnswer(IDYES);
    EXPECT_EQ(Utils::ShowMessage(QStringLiteral("Удалить?"), MB_YESNO | MB_ICONWARNING), IDYES);
    ASSERT_EQ(TestHost().MessageBox().Calls().size(), 1u);
    EXPECT_EQ(TestHost().MessageBox().Calls()[0].Text, QStringLiteral("Удалить?"));
    // 0x34 is MB_YESNO (0x04) with MB_ICONWARNING (0x30), so the flags reach the host with nothing
    // added.
    EXPECT_EQ(TestHost().MessageBox().Calls()[0].Flags, 0x34);
}

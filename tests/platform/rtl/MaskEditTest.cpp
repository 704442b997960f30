#include "rtl/MaskEdit.h"

#include <gtest/gtest.h>

namespace {

// The masks the code editors use: a rule's mask (fixed positions as literals,
// the dotted form included), an unrestricted code editor ("9" and "*"), the
// KBK mask editor ("c" and "_"), and the VCL mask features beside them.
TEST(MaskEditModelTest, TextAndEditTextOfMasksInUse)
{
    enum Op { SetText, Type };
    const struct {
        const char* mask;
        Op op;
        QString input;
        QString text;
        QString editText;
    } cases[] = {
        {"\\0\\19;1;*", SetText, "015", "015", "015"},
        {"\\0\\19;1;*", SetText, "01", "01 ", "01*"},
        {"\\0\\19;1;*", Type, "7", "017", "017"},
        {"\\0\\19;1;*", Type, "78", "017", "017"}, // nothing free after the 7
        {"\\0\\19;1;*", Type, "x", "01 ", "01*"},  // a letter in a digit position
        {"\\0\\1\\.99;1;*", SetText, "01.23", "01.23", "01.23"},
        {"\\0\\1\\.99;1;*", Type, "4", "01.4 ", "01.4*"},
        {"\\0\\-9;1;*", SetText, "005", "0-5", "0-5"}, // a literal keeps its own character
        {"999;1;*", SetText, "042", "042", "042"},
        {"999;1;*", SetText, "", "   ", "***"},
        {"999;1;*", SetText, "4*2", "4 2", "4*2"}, // the blank character is an empty place
        {"999;1;*", Type, "12a3", "12 ", "12*"},   // typing stops at the refusal
        {"9999999;1;*", Type, "0100200", "0100200", "0100200"},
        {"cccc;1;_", Type, "0*-1", "0*-1", "0*-1"},
        {"cccc;1;_", SetText, "01", "01  ", "01__"},
        // Half of a surrogate pair is no character: the place stays empty, so
        // the mask still writes out and reads back as it was.
        {"cccc;1;_", SetText, QString::fromUtf8("9\xf2\x8f\xb3\x86T"), "9  T", "9__T"},
        {"99\\.99;0;_", SetText, "1234", "1234", "12.34"}, // literals dropped from Text
        {"99\\.99;0;_", Type, "123", "123 ", "12.3_"},
        {">LL<ll;1;_", Type, "abCD", "ABcd", "ABcd"},
        {"#99;1;_", Type, "-12", "-12", "-12"},
        {"aa;1;_", Type, "1.", "1 ", "1_"},
        {"", SetText, "free text", "free text", "free text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 / %2").arg(c.mask, c.input).toStdString());
        TMaskEditModel model;
        model.SetEditMask(c.mask);
        if (c.op == SetText)
            model.SetText(c.input);
        else
            model.TypeText(c.input);
        EXPECT_EQ(model.Text(), c.text);
        EXPECT_EQ(model.EditText(), c.editText);
        TMaskEditModel empty;
        empty.SetEditMask(c.mask);
        EXPECT_EQ(model.Modified(), c.op == Type && model.Text() != empty.Text());
    }
}

TEST(MaskEditModelTest, ParsesFieldsAndPositions)
{
    const TEditMask mask("\\;0\\.9;0;*");
    EXPECT_EQ(mask.Length(), 4);
    EXPECT_TRUE(mask.IsLiteral(0));
    EXPECT_EQ(mask.Position(0).Char, QChar(';'));
    EXPECT_FALSE(mask.IsLiteral(1));
    EXPECT_TRUE(mask.IsRequired(1));
    EXPECT_TRUE(mask.IsLiteral(2));
    EXPECT_FALSE(mask.IsRequired(3));
    EXPECT_FALSE(mask.SaveLiterals());
    EXPECT_EQ(mask.Blank(), QChar('*'));

    const TEditMask defaults("99");
    EXPECT_TRUE(defaults.SaveLiterals());
    EXPECT_EQ(defaults.Blank(), QChar('_'));
    EXPECT_FALSE(TEditMask("\\0\\1;1;*").HasFreePosition());
}

// Literal positions are never typed over, whatever the keys and the cursor.
TEST(MaskEditModelTest, KeysOnlyReachFreePositions)
{
    TMaskEditModel model;
    model.SetEditMask("\\0\\1\\.99;1;*");
    model.SetText("01.23");

    model.SetCursorPos(0);
    EXPECT_TRUE(model.TypeChar('9')); // steps over "01." to the first free place
    EXPECT_EQ(model.EditText(), "01.93");
    EXPECT_EQ(model.CursorPos(), 4);

    model.SetCursorPos(5);
    EXPECT_FALSE(model.TypeChar('1')); // past the last free place
    EXPECT_TRUE(model.Backspace());    // empties the last free place
    EXPECT_EQ(model.EditText(), "01.9*");
    EXPECT_TRUE(model.Backspace());
    EXPECT_EQ(model.EditText(), "01.**");
    EXPECT_FALSE(model.Backspace()); // only literals are left before the cursor
    EXPECT_EQ(model.EditText(), "01.**");

    model.SetText("01.23");
    model.SetCursorPos(1);
    EXPECT_TRUE(model.Delete()); // the next free place, not the literal
    EXPECT_EQ(model.EditText(), "01.*3");

    model.SetText("01.23");
    model.SetSelection(0, 5);
    EXPECT_FALSE(model.TypeChar('x')); // refused: the selection stays as it was
    EXPECT_EQ(model.EditText(), "01.23");
    EXPECT_TRUE(model.TypeChar('7'));
    EXPECT_EQ(model.EditText(), "01.7*");

    model.SetReadOnly(true);
    EXPECT_FALSE(model.TypeChar('1'));
    EXPECT_FALSE(model.Backspace());
    EXPECT_EQ(model.EditText(), "01.7*");
}

TEST(MaskEditModelTest, ChangingTheMaskKeepsTheText)
{
    TMaskEditModel model;
    model.SetText("0123");
    model.SetEditMask("9999;1;*");
    EXPECT_EQ(model.EditText(), "0123");
    model.SetEditMask("\\0\\199;1;*");
    EXPECT_EQ(model.Text(), "0123");
    model.SetEditMask("");
    EXPECT_EQ(model.Text(), "0123");
    EXPECT_FALSE(model.IsMasked());
}

TEST(MaskEditModelTest, RequiredPositions)
{
    TMaskEditModel model;
    model.SetEditMask("00\\-99;1;_");
    model.TypeText("1");
    EXPECT_FALSE(model.IsComplete());
    EXPECT_THROW(model.ValidateEdit(), EDBEditError);
    model.TypeText("2");
    EXPECT_TRUE(model.IsComplete());
    EXPECT_NO_THROW(model.ValidateEdit());
    EXPECT_EQ(model.Text(), "12-  ");
}

} // namespace

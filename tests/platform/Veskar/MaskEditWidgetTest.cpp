#include "Veskar/MaskEdit.h"
#include "Veskar/ReferenceEdit.h"
#include "services/Clipboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

void Press(QWidget& w, int key, const QString& text = QString(),
           Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(&w, &press);
}

void TypeKeys(QWidget& w, const QString& chars)
{
    for (QChar c : chars)
        Press(w, c.toUpper().unicode(), QString(c));
}

// The user's keys reach the model: fixed positions of a rule's mask stay as
// they are, whatever is typed and wherever the cursor stands.
TEST(MaskEditWidgetTest, TypedKeysFillOnlyFreePositions)
{
    TMaskEdit edit;
    edit.SetEditMask("\\0\\1\\.99;1;*");
    EXPECT_EQ(edit.text(), "01.**");
    edit.setCursorPosition(0);
    TypeKeys(edit, "5a6");
    EXPECT_EQ(edit.text(), "01.56");
    EXPECT_EQ(edit.Text(), "01.56");
    TypeKeys(edit, "7");
    EXPECT_EQ(edit.text(), "01.56");

    Press(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "01.5*");
    edit.setCursorPosition(1);
    Press(edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), "01.**");
    EXPECT_TRUE(edit.Model().Modified());
}

TEST(MaskEditWidgetTest, PasteSelectionAndReadOnly)
{
    TMemoryClipboard clipboard;
    IClipboard* saved = Services::Clipboard();
    Services::SetClipboard(&clipboard);
    clipboard.setAsText(" 12x ");

    TMaskEdit edit;
    edit.SetEditMask("9999;1;*");
    int changes = 0;
    edit.OnChange = [&](TMaskEdit*) { ++changes; };
    edit.setCursorPosition(0);
    Press(edit, Qt::Key_V, QString(), Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "12**"); // pasting stops at the letter
    EXPECT_EQ(changes, 1);

    edit.setSelection(0, 4);
    TypeKeys(edit, "3");
    EXPECT_EQ(edit.text(), "3***");

    edit.SetReadOnly(true);
    TypeKeys(edit, "4");
    Press(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "3***");
    EXPECT_EQ(changes, 2);
    Services::SetClipboard(saved);
}

// A code editor shows its reference editor's own model: what the user types is
// what the blank processor reads back as the editor's text.
TEST(MaskEditWidgetTest, ShowsTheReferenceEditorsText)
{
    TReferenceEdit reference;
    reference.SetEditMask("\\0\\19;1;*");
    reference.SetText("015");
    TMaskEdit edit(nullptr, &reference.MaskModel());
    EXPECT_EQ(edit.text(), "015");
    edit.setCursorPosition(0);
    TypeKeys(edit, "8");
    EXPECT_EQ(reference.Text(), "018");
    EXPECT_TRUE(reference.Modified());
    reference.SetReadOnly(true);
    edit.Refresh();
    EXPECT_TRUE(edit.isReadOnly());
}

} // namespace

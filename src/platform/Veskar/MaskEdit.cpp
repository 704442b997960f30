/*
 * Keeps the line edit a mere view of the mask model. A key that edits first passes the widget's
 * cursor and selection to the model, then changes the model, and then Edited copies the result
 * back and reports it. Code that changes the model directly has to call Refresh itself.
 */
#include "Veskar/MaskEdit.h"

#include "services/Clipboard.h"
#include "services/Guard.h"

#include <QKeyEvent>

// A model passed in is only pointed to and not deleted here, so it must outlive the editor or be
// replaced through SetModel.
TMaskEdit::TMaskEdit(QWidget* parent, TMaskEditModel* model)
    : QLineEdit(parent), FModel(model ? model : &FOwnModel)
{
    Refresh();
}

void TMaskEdit::SetModel(TMaskEditModel* model)
{
    FModel = model ? model : &FOwnModel;
    Refresh();
}

void TMaskEdit::SetEditMask(const QString& mask)
{
    FModel->SetEditMask(mask);
    Refresh();
}

void TMaskEdit::SetText(const QString& value)
{
    FModel->SetText(value);
    Refresh();
}

void TMaskEdit::SetReadOnly(bool value)
{
    FModel->SetReadOnly(value);
    Refresh();
}

void TMaskEdit::Refresh()
{
    const int cursor = FModel->CursorPos();
    // The limit is set before the text, because a smaller limit left from an earlier mask would
    // cut the new text short.
    setMaxLength(FModel->IsMasked() ? qMax(1, FModel->MaxLength()) : 32767);
    QLineEdit::setReadOnly(FModel->ReadOnly());
    QLineEdit::setText(FModel->EditText());
    // setText leaves the cursor at the end, so the model's position is applied last.
    setCursorPosition(cursor);
}

void TMaskEdit::SyncCursor()
{
    if (hasSelectedText())
        FModel->SetSelection(selectionStart(), int(selectedText().size()));
    else
        FModel->SetCursorPos(cursorPosition());
}

void TMaskEdit::Edited(const QString& before)
{
    Refresh();
    // A key the mask refuses leaves the text equal to before, and OnChange stays silent. The
    // caller must therefore take before ahead of changing the model.
    if (FModel->EditText() != before && OnChange)
        runGuarded([this] { OnChange(this); });
}

void TMaskEdit::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Paste) {
        SyncCursor();
        const QString before = FModel->EditText();
        IClipboard* clipboard = Services::Clipboard();
        FModel->TypeText(clipboard && clipboard->hasText() ? clipboard->asText().trimmed()
                                                           : QString());
        Edited(before);
        return;
    }
    if (event == QKeySequence::Cut || event == QKeySequence::Undo || event == QKeySequence::Redo) {
        // Cutting and undo would bypass the mask.
        event->accept();
        return;
    }
    const QString before = FModel->EditText();
    switch (event->key()) {
    case Qt::Key_Backspace:
        SyncCursor();
        FModel->Backspace();
        Edited(before);
        return;
    case Qt::Key_Delete:
        SyncCursor();
        FModel->Delete();
        Edited(before);
        return;
    default:
        break;
    }
    const QString text = event->text();
    // Enter and Escape carry a text too, but it is a control character, so they reach the line
    // edit, which still reports the end of editing on Enter.
    const bool printable = !text.isEmpty() && !text[0].isNull() &&
                           text[0].category() != QChar::Other_Control &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    if (!printable) {
        // Moving the cursor, selecting and copying stay the line edit's.
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    SyncCursor();
    // One key event can carry several characters; they go in one by one, yet OnChange runs at most
    // once.
    for (QChar c : text)
        FModel->TypeChar(c);
    Edited(before);
}

/*
 * Helpers that act on grids and data editors from outside: they switch editing, move between entry
 * columns, commit pending text, check required fields and match one grid's columns to another's.
 * They keep no state between calls, and a null grid, owner or editor makes them return without
 * doing anything.
 */
#include "Veskar/Client_utils.h"

#include "Veskar/ReferenceEdit.h"
#include "tovel_lib_rt/QvDBEdit.h"
#include "Brondal/DateEdit.h"
#include "Brondal/NDBGrid.h"
#include "rtl/Exceptions.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>

namespace Client_utils {

void SetEditingState(TNDBGrid* Grid, bool Editing)
{
    if (!Grid)
        return;
    TGridOptions options = Grid->Options();
    // With the option already as asked, nothing is touched, not even an open editor.
    if (Editing == options.testFlag(dgEditing))
        return;
    // An open editor must not outlive the editing state: its text is committed first.
    if (!Editing && Grid->EditorMode())
        Grid->SetEditorMode(false);
    options.setFlag(dgEditing, Editing);
    Grid->SetOptions(options);
}

void GoNextEditCol(TNDBGrid* Grid, const TColEnterAsTab& IsColEnterAsTab, QWidget*)
{
    if (!Grid || !IsColEnterAsTab)
        return;
    const TNColumns& columns = Grid->Columns();
    // A hidden column is passed over even when the predicate accepts its field.
    auto qualifies = [&](int index) {
        const TNColumn* column = columns.Items(index);
        return column->Visible() && IsColEnterAsTab(column->FieldName());
    };
    const int current = Grid->SelectedIndex();
    for (int i = current + 1; i < columns.Count(); ++i)
        if (qualifies(i)) {
            Grid->SetSelectedIndex(i);
            return;
        }
    // Past the last one: the first qualifying column of the next row.
    TNDataSet* dataSet = Grid->DataSet();
    // Stops on the last row: with 3 records and CurrentRow 2, 2 + 1 reaches the count and the
    // selection stays put.
    if (!dataSet || !dataSet->Active() || dataSet->CurrentRow() + 1 >= dataSet->RecordCount())
        return;
    // The column is looked for before Next is called, so the row does not change when no column
    // qualifies.
    for (int i = 0; i < columns.Count(); ++i)
        if (qualifies(i)) {
            dataSet->Next();
            Grid->SetSelectedIndex(i);
            return;
        }
}

// Walks the tree of component owners, not of widget parents: a control is reached only if its
// chain of owners leads up to Owner. The call on each component takes in editors owned by nested
// frames.
void ApplyAllDBControls(TComponent* Owner)
{
    if (!Owner)
        return;
    for (int i = 0; i < Owner->ComponentCount(); ++i) {
        TComponent* component = Owner->Components(i);
        if (auto* grid = dynamic_cast<TNDBGrid*>(component))
            grid->CommitEditor();
        else if (auto* date = dynamic_cast<TNDBDateEdit*>(component))
            date->EnterText(date->Text());
        else if (auto* reference = dynamic_cast<TCustomReferenceEdit*>(component))
            reference->Commit();
        else if (auto* edit = dynamic_cast<TQvDBEdit*>(component))
            edit->Commit();
        ApplyAllDBControls(component);
    }
}

namespace {

// Judges emptiness by editor type, and blanks count as empty. The project's own editors are tested
// before the plain Qt classes, so that their own notion of a value decides.
bool ShowsNothing(const QWidget* editor)
{
    if (const auto* date = qobject_cast<const TNDateEdit*>(editor))
        return date->IsEmpty();
    if (const auto* reference = qobject_cast<const TCustomReferenceEdit*>(editor))
        return VarToStr(reference->Value()).trimmed().isEmpty();
    if (const auto* line = qobject_cast<const QLineEdit*>(editor))
        return line->text().trimmed().isEmpty();
    if (const auto* combo = qobject_cast<const QComboBox*>(editor))
        return combo->currentText().trimmed().isEmpty();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(editor))
        return spin->text().trimmed().isEmpty();
    // An editor of another type without a "text" property counts as filled, so RequireField lets
    // it pass.
    const QVariant text = editor->property("text");
    return text.isValid() && text.toString().trimmed().isEmpty();
}

} // namespace

void RequireField(QWidget* Editor, bool Required)
{
    if (!Required || !Editor || !ShowsNothing(Editor))
        return;
    // Focus moves first because Abort leaves by an exception, which also skips the rest of the
    // caller's work unless it is caught.
    Editor->setFocus();
    Abort();
}

} // namespace Client_utils

namespace Client_utils {

void SyncGridsColumns(TNDBGrid* Src, TNDBGrid* Dst)
{
    if (!Src || !Dst || Src == Dst)
        return;
    // Dst ends with Src's columns, in Src's order, titles, widths and shown
    // state; a column Dst had for the same field keeps its own looks (colour,
    // footer, images, button), columns for other fields go.
    TNColumns& to = Dst->Columns();
    const TNColumns& from = Src->Columns();
    TNColumns::TUpdate update(to);
    for (int i = 0; i < from.Count(); ++i) {
        const TNColumn* source = from.Items(i);
        TNColumn* column = nullptr;
        // The search starts at i because the columns before it are already matched. With Src A, B
        // and Dst B, C, A, the first pass finds A at 2 and moves it to 0, giving A, B, C; the
        // second finds B at 1.
        for (int j = i; j < to.Count() && !column; ++j)
            if (to.Items(j)->FieldName().compare(source->FieldName(), Qt::CaseInsensitive) == 0)
                column = to.Items(j);
        if (!column) {
            column = to.Add();
            column->SetFieldName(source->FieldName());
            column->Footer() = source->Footer();
        }
        column->SetIndex(i);
        column->Title() = source->Title();
        column->SetWidth(source->Width());
        column->SetVisible(source->Visible());
        column->SetOwnShown(source->OwnShown());
        column->Changed(true);
    }
    // The matched columns now fill the first positions, so whatever is left over stands at the end
    // and can be cut from there.
    while (to.Count() > from.Count())
        to.Delete(to.Count() - 1);
}

} // namespace Client_utils

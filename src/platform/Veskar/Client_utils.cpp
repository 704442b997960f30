#include "Veskar/Client_utils.h"

#include "Brondal/NDBGrid.h"

namespace Client_utils {

void SetEditingState(TNDBGrid* Grid, bool Editing)
{
    if (!Grid)
        return;
    TGridOptions options = Grid->Options();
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
    if (!dataSet || !dataSet->Active() || dataSet->CurrentRow() + 1 >= dataSet->RecordCount())
        return;
    for (int i = 0; i < columns.Count(); ++i)
        if (qualifies(i)) {
            dataSet->Next();
            Grid->SetSelectedIndex(i);
            return;
        }
}

} // namespace Client_utils

// TLineFrame: the view settings: the budget profile, the frame parameters of
// the filter panel, the view set-up dialog and its actions, the saved column
// layout, and the filter of cdsB that hides deleted (and, when asked, zero) lines.
#include "budget_lines/ExpBudgetLine_Frame.h"

#include "Brondal/NColumn.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Veskar/ListSelect_Frame.h"
#include "Veskar/StdListForm.h"
#include "budget_lines/ExpBudgetSetup_Form.h"
#include "budget_lines/ExpFilter_Frame.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <QLabel>
#include <QSpinBox>

namespace {
// The store-field and data set calls in ApplyProfile take this name together with kExtra; the
// parameter and grid calls take the name alone.
const QString kProfile = QStringLiteral("EXPENSE_LINE");
const QString kExtra = QStringLiteral("PURPOSEFULGRANT_ID=20");
}

void TLineFrame::BindViewSettings()
{
    cdsB->OnFilterRecord = [this](TNDataSet* DataSet, bool& Accept) { cdsBFilterRecord(DataSet, Accept); };
    SetupColumnsAction->OnExecute = [this](TComponent* Sender) { miSetupColumnsClick(Sender); };
    SetupColumnsAction->OnUpdate = [this](TComponent* Sender) { SetupColumnsActionUpdate(Sender); };
    RestoreColumnsAction->OnExecute = [this](TComponent* Sender) { miRestoreColumnsClick(Sender); };
}

// Runs from the stores through the data sets to the grid, and drops the frame's cached field
// lookups last, once every step that can change the fields is done.
void TLineFrame::ApplyProfile()
{
    // 1.
    for (TNDataStore* store : {OriginStore, OriginStoreDoc, OriginStoreLimDoc, EditingStore})
        Budget_dm::ApplyProfileToDataStoreFields(store, kProfile, kExtra, QString(), QString(), 2, 0, QString());
    // 2.
    for (TNDataStore* store : {OriginStore, OriginStoreDoc, OriginStoreLimDoc, EditingStore}) {
        Budget_dm::ApplyProfileToDataStoreParams(store, kProfile, QString());
        Budget_dm::ApplyProfileToDataStoreParamsAsList(store, kProfile, QString());
    }
    // 3.
    Budget_dm::ApplyProfileToDataSet(cdsI, kProfile, true, kExtra, QString(), QString(), QString(), 2, true, QString(),
                                     false, QString());
    Budget_dm::ApplyProfileToDataSet(cdsB, kProfile, true, kExtra, QString(), QString(), QString(), 2, true, QString(),
                                     true, QString());
    // 4.
    Budget_dm::ApplyProfileToGrid(LineGrid, kProfile, QString(), QString(), QString());
    // 5.
    const QString keyFields = Budget_dm::GetProfileFields(QStringLiteral("#EXPENSE_LINE"), QStringLiteral(";"));
    OriginStoreDoc->SetIndexFields(keyFields);
    OriginStoreLimDoc->SetIndexFields(keyFields);
    // 6.
    Budget_dm::AddRowCount(QStringLiteral("RECIPIENT_ID_LU"), LineGrid);
    // Every title can be read whole: a cut caption shows in full as the title's hint.
    TNColumns& columns = LineGrid->Columns();
    for (int i = 0; i < columns.Count(); ++i)
        if (columns[i]->Title().Hint.isEmpty())
            columns[i]->Title().Hint = Tfr_GridSetup::ColumnCaption(columns[i]);
    // The set-up dialog learns the profile's columns.
    if (FEditorSetup)
        FEditorSetup->GridColumnsAdded();
    // The field definitions changed: cached indexes and fields are read again.
    FFieldIndexList->clear();
    // Makes cdsBFilterRecord collect FLineKeyFields and FValueFields anew at the next row it has
    // to check. Field pointers gathered before the profile was applied might no longer match the
    // fields of cdsB.
    FFilterFieldsResolved = false;
}

QString TLineFrame::getDataStoreParams() { return FilterFrame->GetFilterParams(nullptr); }

// Keys carry the frame's name, so several frames can share one parameter list. For a frame named
// fr1 the filter uses the prefix "fr1.Filter." and the panel state is "fr1.Filter_Show", 1 or 0.
// SetFrameParams relies on the same keys.
void TLineFrame::GetFrameParams(TStrings* Params)
{
    if (!Params)
        return;
    TStdListForm::GetFilterFromParams(*Params, FilterFrame, FilterFrame, nullptr, Name() + QStringLiteral(".Filter."));
    Params->SetValue(Name() + QStringLiteral(".Filter_Show"),
                     FilterAction->Checked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void TLineFrame::SetFrameParams(TStrings* Params)
{
    if (Params)
        TStdListForm::SetFilterFromParams(*Params, FilterFrame, FilterFrame, nullptr,
                                          Name() + QStringLiteral(".Filter."));
    // Without Params the filter keeps its values but the panel is closed. A missing or non-numeric
    // Filter_Show counts as 0 and closes it too.
    FilterAction->SetChecked(Params && StrToIntDef(Params->Values(Name() + QStringLiteral(".Filter_Show")), 0) != 0);
    FilterPanel->setVisible(FilterAction->Checked());
}

void TLineFrame::InitEditorSetup(const QString& RegKey)
{
    // 1.
    SetEditorSetup(Create<Tfrm_ExpBudgetSetup>(this));
    // 2.
    if (FEditMode == emNone)
        FEditorSetup->SetCaption(QStringLiteral("Настройка просмотра"));
    // 3.
    FAgregateFields.clear();
    // The value columns of cdsB become the dialog's aggregate fields, handed to Init as one list
    // joined with semicolons.
    for (int i = 0; i < cdsB->FieldCount(); ++i)
        if (IsValueColumn(cdsB->Fields(i)->FieldName()))
            FAgregateFields += cdsB->Fields(i)->FieldName();
    FEditorSetupRegKey = RegKey;
    // 4.
    FEditorSetup->lblAutoShowLevel->hide();
    FEditorSetup->edtAutoLoadLevel->hide();
    // 5.
    Tfr_GridSetup* columns = FEditorSetup->fr_GridSetupList;
    // The hooks must be set before Init. With smTerms the dialog keeps the first two and calls
    // them behind its own term checks; hooks set later would replace those checks.
    columns->CanBeVisibleHook = [this](TNColumn* Column) { return CanColumnBeVisible(Column); };
    columns->CanBeInvisibleHook = [this](TNColumn* Column) { return CanColumnBeInvisible(Column); };
    columns->CheckVisibleHook = [this](TNColumn* Column, bool& Visible) { CheckColumnVisible(Column, Visible); };
    // 6.
    FEditorSetup->Init(FEditMode, nullptr, LineGrid, RegKey, ExpenseDM->GetTerms(), FTermColumns,
                       FAgregateFields.join(QLatin1Char(';')), QString(), TSetupModes{smColumns, smTerms});
}

void TLineFrame::SetEditorSetup(Tfrm_ExpBudgetSetup* Value)
{
    // The test does not look at Value, so a dialog that is already set can be neither swapped nor
    // cleared through this method.
    if (FEditorSetup)
        throw Exception(QStringLiteral("Настройщик фрейма уже задан"));
    FEditorSetup = Value;
    if (Value)
        Value->fr_GridSetupList->IsFetchedHook = [this](TNColumn* Column) { return IsColumnFetched(Column); };
}

// Returns true only when the dialog was accepted and its settings were taken over. Unsaved line
// changes block it before the dialog opens.
bool TLineFrame::CallSetup()
{
    // 1. Without a dialog there is nothing to set up.
    if (IsBudgetLinesChanged() || !FEditorSetup)
        return false;
    // 2-3.
    if (!FEditorSetup->Execute())
        return false;
    // Apply copies the dialog's controls into its stored settings, so it must run before those
    // settings are read below.
    FEditorSetup->Apply();
    // 4.
    const bool hideBefore = FilterFrame->HideNullLines();
    // The old value was read just before this, so that the end of the method can tell whether the
    // row filter has to run again.
    FilterFrame->SetHideNullLines(FEditorSetup->HideNullLines());
    // 5.
    SetNegativeAmtColor(FEditorSetup->NegativeAmtColor());
    // 6-7.
    if (OnTermListChangedEvent)
        OnTermListChangedEvent(FTerms);
    if (OnAfterCallSetupEvent)
        OnAfterCallSetupEvent(this);
    // 8.
    SynchronizeStoresFields();
    // Zero lines go (or come back) at once, without a reload.
    if (hideBefore != FilterFrame->HideNullLines() && cdsB->Active())
        cdsB->SoftRefresh();
    return true;
}

void TLineFrame::miSetupColumnsClick(TComponent*) { CallSetup(); }

// Mirrors the first check in CallSetup, so the action is greyed out exactly while unsaved line
// changes would make the call return at once.
void TLineFrame::SetupColumnsActionUpdate(TComponent*) { SetupColumnsAction->SetEnabled(!IsBudgetLinesChanged()); }

void TLineFrame::miRestoreColumnsClick(TComponent*) { RestoreAll(); }

void TLineFrame::RestoreAll()
{
    LineGrid->GlRestore();
    if (FEditorSetup)
        FEditorSetup->Refresh();
}

// Keeps the visible columns in grid order, as pointers to the live columns. LoadColumns uses both
// the membership and the order of this list.
void TLineFrame::SaveColumns()
{
    FSavedColumns->clear();
    const TNColumns& columns = LineGrid->Columns();
    for (int i = 0; i < columns.Count(); ++i)
        if (columns[i]->Visible())
            FSavedColumns->append(columns[i]);
}

// Hides what SaveColumns did not record, then lines up the recorded columns from the left. With A,
// B, C, D in the grid and D, B saved, D moves to 0 (D, A, B, C), then B moves from 2 to 1 (D, B,
// A, C).
void TLineFrame::LoadColumns()
{
    TNColumns& columns = LineGrid->Columns();
    TNColumns::TUpdate update(columns);
    for (int i = 0; i < columns.Count(); ++i)
        if (!FSavedColumns->contains(columns[i]))
            columns[i]->SetVisible(false);
    int place = 0;
    // The index is looked up afresh for each column because every Move shifts the others. A
    // skipped column does not advance place, so no gap is left.
    for (TNColumn* column : *FSavedColumns) {
        // A column deleted since SaveColumns is passed over.
        const int index = columns.IndexOf(column);
        if (index < 0)
            continue;
        column->SetVisible(true);
        columns.Move(index, place++);
    }
}

void TLineFrame::SetNegativeAmtColor(TColor Value)
{
    FNegativeAmtColor = Value;
    LineGrid->Repaint();
}

// An unresolved field adds an empty text, so the positions stay fixed: "12", no field, "7" gives
// "12,,7". The fields are collected in cdsBFilterRecord, which must have resolved them first.
QString TLineFrame::CurrentLineKeyText()
{
    QStringList values;
    values.reserve(int(FLineKeyFields.size()));
    for (const TField* field : FLineKeyFields)
        values += field ? field->AsString() : QString();
    return values.join(QLatin1Char(','));
}

// Null and zero amounts count alike, and one non-zero amount keeps the line. With no value fields
// at all the answer is false, so such a grid is not emptied by the filter.
bool TLineFrame::IsNullLine()
{
    for (const TField* field : FValueFields)
        if (!field->IsNull() && !field->AsCurrency().IsZero())
            return false;
    return !FValueFields.empty();
}

void TLineFrame::cdsBFilterRecord(TNDataSet*, bool& Accept)
{
    Accept = true;
    const bool hideNull = FilterFrame->HideNullLines();
    // With nothing to hide, each row passes before any field is resolved or read.
    if (FDeletedRows->Count() == 0 && !hideNull)
        return;
    if (!FFilterFieldsResolved) {
        FLineKeyFields.clear();
        // A name without a field is stored as null on purpose, to keep its place in the key text.
        for (const QString& name : Budget_dm::ExpandFieldList(QStringLiteral("#EXPENSE_LINE")))
            FLineKeyFields.push_back(cdsB->FindField(name));
        FValueFields.clear();
        // Only data fields are judged; calculated and lookup fields do not decide whether a line
        // is zero.
        for (int i = 0; i < cdsB->FieldCount(); ++i)
            if (cdsB->Fields(i)->FieldKind() == fkData && IsValueColumn(cdsB->Fields(i)->FieldName()))
                FValueFields.push_back(cdsB->Fields(i));
        FFilterFieldsResolved = true;
    }
    const QString id = cdsBID->AsString();
    // Only a positive ID marks a saved line; an empty or non-numeric one converts to 0.
    const bool saved = StrToInt64Def(id, 0) > 0;
    // FDeletedRows holds two kinds of entry: a saved line is found by its ID, such as "57", an
    // unsaved one by its key text, such as "12,,7". Code that adds entries must use the same
    // forms.
    if (FDeletedRows->Count() > 0)
        Accept = FDeletedRows->IndexOf(saved ? id : CurrentLineKeyText()) < 0;
    // Zero lines hidden by the set-up: saved lines only, a new line stays while it is filled in.
    if (Accept && hideNull && saved)
        Accept = !IsNullLine();
}

Tfrm_ExpBudgetSetup* TLineFrame::EditorSetup() const { return FEditorSetup.data(); }

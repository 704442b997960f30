/*
 * Ties lower-estimate lines to one line of an upper estimate. SetFrameParams takes the upper line
 * from the parameter text, and FUpperBudgetLineID then feeds both new rows and the attributes
 * given to editors. After a load, SetupParentLines copies PARENT_ID from the tree store into the
 * local lines, matching rows by ID. The tree store is filled just for that copy and closed again,
 * so PARENT_ID in LinesDataStore is what remains to filter by.
 */
#include "budget_lines/adjustment/TreeBudgetLineEdit_Frame.h"

#include "rtl/SysUtils.h"

namespace {

const QString kUpperLineParam = QStringLiteral("BUDGETLINE_ID");

// The parameter pairs without the upper line, in order.
QStringList WithoutUpperLine(const QString& Text)
{
    // Names are matched without regard to case and the other pairs keep their order:
    // "A=1,BUDGETLINE_ID=5,B=2" becomes A=1 and B=2.
    TStringList list;
    list.SetCommaText(Text);
    QStringList pairs;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Names(i).compare(kUpperLineParam, Qt::CaseInsensitive) != 0)
            pairs += list.Strings(i);
    return pairs;
}

} // namespace

TfrTreeBudgetLineEdit::TfrTreeBudgetLineEdit(TComponent* owner, QWidget* parent) : TfrDeltaBudgetLineEdit(owner, parent)
{
    SetName(QStringLiteral("frTreeBudgetLineEdit"));
    Grid->OnMouseDown = [this](TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        GridMouseDown(Sender, Button, Shift, X, Y);
    };

    TNFieldDataItem& parentID = LinesDataStore->FieldData().Add(QStringLiteral("PARENT_ID"), dtLong);
    // PARENT_ID is filled on this side, by SetupParentLines after a load and by AfterInsertRow for
    // a new row.
    parentID.LocalOnly = true;
    LinesDataStore->FieldData().Add(QStringLiteral("BRING_LIM_ASS"), dtLong);
    LinesDataStore->FieldData().Add(QStringLiteral("DIRECTION_ID"), dtLong);
    cdsLinesBRING_LIM_ASS = cdsLines->AddField<TLargeintField>(QStringLiteral("BRING_LIM_ASS"), fkData, this);
    cdsLinesBRING_LIM_ASS->SetName(QStringLiteral("cdsLinesBRING_LIM_ASS"));
    cdsLinesDIRECTION_ID = cdsLines->AddField<TLargeintField>(QStringLiteral("DIRECTION_ID"), fkData, this);
    cdsLinesDIRECTION_ID->SetName(QStringLiteral("cdsLinesDIRECTION_ID"));
    ServerDataDataStore->FieldData().Add(QStringLiteral("BRING_LIM_ASS"), dtLong);

    UpperLinesDataStore = new TNDataStore(this);
    UpperLinesDataStore->SetName(QStringLiteral("UpperLinesDataStore"));
    UpperLinesDataStore->SetIndexFields(QStringLiteral("ID"));
    UpperLinesDataStore->SetPacketSize(-1);
    UpperLinesDataStore->SetHeadersUtilized(true);
    UpperLinesDataStore->FieldData().Add(QStringLiteral("ID"), dtLong).FetchRequired = true;
    UpperLinesDataStore->FieldData().Add(QStringLiteral("PARENT_ID"), dtLong);
    UpperLinesDataStore->Params().Add(QStringLiteral("ESTIMATE_ID"), dtLong).Utilized = true;
    UpperLinesDataStore->HeadData().Add(QStringLiteral("RECORD_COUNT"), dtLong);
}

bool TfrTreeBudgetLineEdit::ParamsTextChanged(const QString& Old, const QString& New) const
{
    // The lists are compared in order, so the same pairs in another order count as a change.
    return WithoutUpperLine(Old) != WithoutUpperLine(New);
}

void TfrTreeBudgetLineEdit::SetFrameParams(TStrings& Params, bool& Changed)
{
    TfrDeltaBudgetLineEdit::SetFrameParams(Params, Changed);
    // A missing or non-numeric BUDGETLINE_ID gives 0, which means no upper line and makes
    // NewActionUpdate disable its sender.
    SetUpperBudgetLineID(StrToInt64Def(Params.Values(kUpperLineParam), 0));
}

void TfrTreeBudgetLineEdit::SetUpperBudgetLineID(qint64 Value)
{
    if (Value != FUpperBudgetLineID) {
        // Open editors were given the old upper line through the attribute methods, so they must
        // go before the new ID is taken. The same ID again keeps them open.
        DestroyEditForms();
        FUpperBudgetLineID = Value;
    }
    if (cdsLines->Active())
        cdsLines->SoftRefresh();
}

void TfrTreeBudgetLineEdit::LoadData()
{
    TfrDeltaBudgetLineEdit::LoadData();
    // Without a provider there is no tree to fetch, and the lines keep the PARENT_ID they have.
    if (UpperLinesDataStore->ProviderName().isEmpty())
        return;
    UpperLinesDataStore->GetParam(QStringLiteral("ESTIMATE_ID")).SetAsString(QString::number(ParentEstimate()));
    // The estimate parameter must be set before the fetch, and the copy must run before Close
    // while the tree rows are still there.
    UpperLinesDataStore->Refetch();
    SetupParentLines();
    UpperLinesDataStore->Close();
}

void TfrTreeBudgetLineEdit::SetupParentLines()
{
    // This index exists because the constructor set ID as the store's index field.
    TNIndexDef* byID = UpperLinesDataStore->IndexDefs().FindKey(QStringLiteral("ID"));
    const int treeParent = UpperLinesDataStore->GetFieldIndex(QStringLiteral("PARENT_ID"));
    const int id = LinesDataStore->GetFieldIndex(QStringLiteral("ID"));
    const int parent = LinesDataStore->GetFieldIndex(QStringLiteral("PARENT_ID"));
    // The lock is held to the end of the method, so it covers the whole loop of cell writes.
    TNDataStore::TUpdateLock lock(LinesDataStore);
    for (int r = 0; r < LinesDataStore->GetRecordCount(); ++r) {
        // FindExact gives a position in the index, not a record number; Get turns it into the
        // record to read. A line whose ID is not in the tree gives a negative position and keeps
        // its PARENT_ID.
        const int position = byID->FindExact(LinesDataStore->GetItem(id, r));
        if (position >= 0)
            WriteCell(r, parent, UpperLinesDataStore->GetItem(treeParent, byID->Get(position)));
    }
}

void TfrTreeBudgetLineEdit::AfterInsertRow(int RecordIndex)
{
    // The owner's filter and handlers see the new line under its upper line.
    WriteCell(RecordIndex, LinesDataStore->GetFieldIndex(QStringLiteral("PARENT_ID")),
              QString::number(FUpperBudgetLineID));
    TfrDeltaBudgetLineEdit::AfterInsertRow(RecordIndex);
}

void TfrTreeBudgetLineEdit::GetEditLineAttributes(TStrings* Attributes)
{
    TfrDeltaBudgetLineEdit::GetEditLineAttributes(Attributes);
    Attributes->Add(kUpperLineParam + QLatin1Char('=') + QString::number(FUpperBudgetLineID));
}

void TfrTreeBudgetLineEdit::GetNewLineAttributes(TStrings* Attributes)
{
    TfrDeltaBudgetLineEdit::GetNewLineAttributes(Attributes);
    Attributes->Add(kUpperLineParam + QLatin1Char('=') + QString::number(FUpperBudgetLineID));
}

void TfrTreeBudgetLineEdit::NewActionUpdate(TComponent* Sender)
{
    // With no upper line the base is not asked at all, so its own conditions cannot enable the
    // action again.
    if (FUpperBudgetLineID <= 0) {
        EnableSender(Sender, false);
        return;
    }
    TfrDeltaBudgetLineEdit::NewActionUpdate(Sender);
}

void TfrTreeBudgetLineEdit::GridMouseDown(TComponent*, TMouseButton, TShiftState, int, int) {}

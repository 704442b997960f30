/*
 * Joins two line grids for adjusting a budget: the upper lines, and the lower lines that belong to
 * the current upper one. Changes entered below are summed per upper line through an index on
 * PARENT_ID and written to the change and total columns above. AddColumn registers each upper
 * triple together with its lower one, and the sums pair them by position. Scrolling, reloading or
 * picking another estimate leads to FollowUpperLine, which points the lower frame at the current
 * line. Save, Cancel and a confirmed close reset the sums.
 */
#include "budget_lines/adjustment/AdjustmentBase_Form.h"

#include "Brondal/Dbutils.h"
#include "Brondal/GridUtils.h"
#include "Brondal/Utils.h"
#include "Quarn2Veskar/Docutils.h"
#include "Veskar/StdListForm.h"
#include "Veskar/SysDM.h"
#include "controls/ImageList.h"
#include "reference/PlanDoc_Utils.h"
#include "rtl/SysUtils.h"

namespace {

const QString kParentID = QStringLiteral("PARENT_ID");
const QString kDirectionCaption = QStringLiteral("DIRECTION_CAPTION");
const QString kDirectionID = QStringLiteral("DIRECTION_ID");
constexpr TColor kNegativeColor = ColorFromRGB(255, 0, 0);

// Empty, blank or non-numeric text counts as zero, so a cleared change column adds nothing.
TBcd TextAmount(const QString& text)
{
    TBcd value;
    return !text.trimmed().isEmpty() && TryStrToBcd(text.trimmed(), value) ? value : TBcd();
}

} // namespace

// ---- construction ------------------------------------------------------------------------

TfrmAdjustmentBase::TfrmAdjustmentBase(TComponent* owner, QWidget* parent) : TStdCustomForm(owner, parent)
{
    Ui::TfrmAdjustmentBase::setupUi(this);
    SetName(QStringLiteral("frmAdjustmentBase"));
    edtEstimate->SetOwner(this);
    edtEstimate->SetName(QStringLiteral("edtEstimate"));
    edtEstimate->SetRefName(QStringLiteral("ESTIMATE"));
    edtEstimate->SetKeyField(QStringLiteral("ID"));
    edtEstimate->SetResultField(QStringLiteral("CAPTION"));
    edtEstimate->SetRefParams(QStringLiteral("ESTIMATES,ESTKIND_ID=2"));
    edtEstimate->SetSingleChoice(true);
    edtEstimate->SetRestoreWithFilter(false);
    // The platform's conversion hook runs before the pick's value is set, so the
    // pick is taken when the editor reports its new value.
    edtEstimate->OnChange = [this](TComponent*) {
        // Copied to a local because the handler takes the Variant by reference. The false argument
        // says the value comes from the reference; with true the handler returns at once.
        Variant value = edtEstimate->Value();
        edtEstimateRefToEdit(edtEstimate, value, false);
    };

    frUpperLines = Create<TfrExpBudgetLines>(this);
    frUpperLines->SetName(QStringLiteral("frUpperLines"));
    frUpperLines->setMinimumHeight(60);
    frUpperLines->LinesDataStore->SetPacketSize(-1);
    frUpperLines->LinesDataStore->SetAllowChangeData(true);
    frUpperLines->Grid->OnGetCellParams = [this](TComponent* Sender, TNColumn* Column, TFont& AFont,
                                                 TColor& Background, TGridDrawState State) {
        frUpperLinesGridGetCellParams(Sender, Column, AFont, Background, State);
    };
    // Both a scroll and a reload can change the current upper line, so both end in
    // FollowUpperLine.
    frUpperLines->cdsLines->AfterScroll = [this](TNDataSet* DataSet) { frUpperLinescdsLinesAfterScroll(DataSet); };
    frUpperLines->OnDataRefresh = [this](TComponent*) { FollowUpperLine(); };

    frTreeBudgetLineEdit = Create<TfrTreeBudgetLineEdit>(this);
    frTreeBudgetLineEdit->SetName(QStringLiteral("frTreeBudgetLineEdit"));
    frTreeBudgetLineEdit->setMinimumSize(650, 60);
    // The key, filter, save and cancel handlers assigned here call the frame's own method
    // themselves; a handler without that call would lose the frame's part of the work.
    frTreeBudgetLineEdit->Grid->OnKeyDown = [this](TComponent* Sender, int& Key, TShiftState Shift) {
        frTreeBudgetLineEditGridKeyDown(Sender, Key, Shift);
    };
    frTreeBudgetLineEdit->cdsLines->OnFilter = [this](TNDataStore* Store, const TNRowRef& Row, bool& Accept) {
        frTreeBudgetLineEditcdsLinesFilter(Store, Row, Accept);
    };
    frTreeBudgetLineEdit->cdsLines->OnCalcFields = [this](TNDataSet* DataSet) {
        frTreeBudgetLineEditcdsLinesCalcFields(DataSet);
    };
    frTreeBudgetLineEdit->SaveAction->OnExecute = [this](TComponent* Sender) {
        frTreeBudgetLineEditSaveActionExecute(Sender);
    };
    frTreeBudgetLineEdit->CancelAction->OnExecute = [this](TComponent* Sender) {
        frTreeBudgetLineEditCancelActionExecute(Sender);
    };
    frTreeBudgetLineEdit->UpperLinesDataStore->SetProviderName(QStringLiteral("EXPTREEPROVIDER"));

    DataSplitter->addWidget(frUpperLines);
    DataSplitter->addWidget(frTreeBudgetLineEdit);
    // Spare room is shared one part to the upper lines and two parts to the lower ones.
    DataSplitter->setStretchFactor(0, 1);
    DataSplitter->setStretchFactor(1, 2);
    CreateActions();
    OnCloseQuery = [this](TComponent* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
}

void TfrmAdjustmentBase::CreateActions()
{
    FormActions = new TActionList(this);
    FormActions->SetName(QStringLiteral("FormActions"));
    FormActions->SetImages(ResModule::Images());
    auto link = [this](QAction* qaction) { return LinkFormAction(this, FormActions, qaction, this); };
    RefreshAction = link(qaRefreshAction);
    ClearFilterAction = link(qaClearFilterAction);
    setDirection = link(qasetDirection);
    RefreshAction->OnExecute = [this](TComponent* Sender) { RefreshActionExecute(Sender); };
    RefreshAction->OnUpdate = [this](TComponent* Sender) { RefreshActionUpdate(Sender); };
    ClearFilterAction->OnExecute = [this](TComponent* Sender) { ClearFilterActionExecute(Sender); };
    setDirection->OnExecute = [this](TComponent* Sender) { setDirectionExecute(Sender); };
}

void TfrmAdjustmentBase::AfterConstruction()
{
    // The column lists exist from construction on, so a derived form's
    // FormCreate (run by the inherited construction) may add columns.
    FProviderColumns = ExpenseDM->GetProviderColumns(frUpperLines->LinesDataStore->ProviderName());
    FTermColumns = ExpenseDM->GetTermColumns(frUpperLines->LinesDataStore->ProviderName());
    TStdCustomForm::AfterConstruction();
}

void TfrmAdjustmentBase::FormCreate()
{
    TStdCustomForm::FormCreate();
    frTreeBudgetLineEdit->ApplyProfile();
    frUpperLines->ApplyProfile();
}

void TfrmAdjustmentBase::BeforeDestruction()
{
    // The map and the two column lists hold plain pointers. The columns belong to FScrap, so
    // clearing here deletes none of them.
    FUpperColumnsByLowerDelta.clear();
    FUpperColumns.clear();
    FLowerColumns.clear();
    FCheckColumns.clear();
    TStdCustomForm::BeforeDestruction();
}

// ---- Init and the frames' parameter texts -------------------------------------------------------

void TfrmAdjustmentBase::Init(IClientObject* Obj, const QString& Params)
{
    // Without SysDM both the budget and the organisation count as 0.
    const qint64 budget = SysDM ? SysDM->BudgetID() : 0;
    FOrgID = SysDM ? SysDM->OrgID() : 0;
    // Looked up once and kept. If the store has no PARENT_ID the index is negative, and the sums,
    // the row follow-up and the filter by parent are skipped.
    FParentIDFieldIndex = frTreeBudgetLineEdit->LinesDataStore->GetFieldIndex(kParentID);
    // Appends to the parameters set in the constructor: budget 7 gives
    // ESTIMATES,ESTKIND_ID=2,BUDGET_ID=7.
    edtEstimate->SetRefParams(edtEstimate->RefParams() + QStringLiteral(",BUDGET_ID=%1").arg(budget));
    FEstimateID = ExpenseDM->GetOrgEstimate(FOrgID, 2);
    TStdCustomForm::Init(Obj, Params);
    if (FEstimateID > 0) {
        // An estimate that belongs to another budget is not shown; the editor is cleared instead.
        if (ExpenseDM->GetEstimateBudget(FEstimateID) == budget) {
            edtEstimate->SetValue(Variant(FEstimateID));
            edtEstimate->SetText(ExpenseDM->GetEstimateCaption(FEstimateID));
        } else {
            edtEstimate->Clear();
        }
    }
    // The upper frame goes first: the parameter text of the lower one contains the ID of the
    // current upper line.
    frUpperLines->Init(this, Obj, GetRaspFrameParams());
    frTreeBudgetLineEdit->Init(this, Obj, GetTreeBudgetLineFrameParams());

    TfrTreeBudgetLineEdit* lower = frTreeBudgetLineEdit;
    lower->OnAfterFieldChange = [this](TField* Field) { frTreeBudgetLineDELTAChange(Field); };
    // Insert, update and delete share one handler because the sums are computed afresh from the
    // rows, not adjusted by a difference.
    lower->OnAfterInsertRow = [this](int RecordIndex) { AfterUpdateRow(RecordIndex); };
    lower->OnAfterUpdateRow = [this](int RecordIndex) { AfterUpdateRow(RecordIndex); };
    lower->OnAfterDeleteRow = [this](int RecordIndex) { AfterUpdateRow(RecordIndex); };
    lower->OnBeforeUpdateRow = [this](IXMLDOMElement& xml) { BeforeUpdateRow(xml); };
    lower->OnBeforeInsertRow = [this](IXMLDOMElement& xml) { BeforeInsertRow(xml); };
    lower->OnServerSave = [this](TComponent* Sender) { frTreeBudgetLineServerSave(Sender); };
    lower->OnGetEditLineAttributes = [this](TComponent* Sender, TStrings* Attributes) {
        GetEditLineAttributes(Sender, Attributes);
    };
    lower->OnGetNewLineAttributes = [this](TComponent* Sender, TStrings* Attributes) {
        GetNewLineAttributes(Sender, Attributes);
    };
    // Needs both frames initialised, since it adds up lower rows into upper ones.
    CalcAllRecordValues();
    // The estimate shown now is the one a later change is compared with.
    FOldEstimateID = FEstimateID;
    FOldEstimateText = edtEstimate->Text();
}

QString TfrmAdjustmentBase::GetRaspFrameParams() const
{
    // With no estimate chosen FEstimateID is -1, and the text becomes ESTIMATE_ID=0.
    return QStringLiteral("ESTIMATE_ID=%1").arg(FEstimateID > 0 ? FEstimateID : 0);
}

QString TfrmAdjustmentBase::GetTreeBudgetLineFrameParams() const
{
    TNDataSet* upper = frUpperLines->cdsLines;
    const QString line = upper->Active() && !upper->IsEmpty() ? frUpperLines->cdsLinesID->AsString() : QString();
    return QStringLiteral("PARENT_ESTIMATE_ID=%1,BUDGETLINE_ID=%2").arg(FEstimateID).arg(line);
}

void TfrmAdjustmentBase::FollowUpperLine()
{
    // 0 is passed when there is no current upper line. The lower filter compares against this ID,
    // so it must follow each move in the upper grid.
    TNDataSet* upper = frUpperLines->cdsLines;
    frTreeBudgetLineEdit->SetUpperBudgetLineID(
        upper->Active() && !upper->IsEmpty() ? frUpperLines->cdsLinesID->AsLargeInt() : 0);
}

void TfrmAdjustmentBase::frUpperLinescdsLinesAfterScroll(TNDataSet*) { FollowUpperLine(); }

void TfrmAdjustmentBase::FilterClick()
{
    // The upper parameters are set first because the lower text is built from the upper line that
    // is current after that.
    frUpperLines->SetParams(GetRaspFrameParams());
    frTreeBudgetLineEdit->SetParams(GetTreeBudgetLineFrameParams());
    CalcAllRecordValues();
}

void TfrmAdjustmentBase::FilterClear() { edtEstimate->Clear(); }

void TfrmAdjustmentBase::ClearFilterActionExecute(TComponent*)
{
    FilterClear();
    FilterClick();
}

void TfrmAdjustmentBase::edtEstimateRefToEdit(TCustomReferenceEdit*, Variant& LookupResult, bool ToReference)
{
    if (ToReference)
        return;
    // An empty or non-numeric pick becomes -1, meaning no estimate.
    FEstimateID = LookupResult.IsNull() ? -1 : LookupResult.ToInt64Def(-1);
    // Asks only when an estimate was set before, the new one differs and the lower lines hold
    // unsaved changes. An answer other than yes undoes the pick.
    if (FOldEstimateID > 0 && FOldEstimateID != FEstimateID && frTreeBudgetLineEdit->IsModified() &&
        Utils::ShowMessage(QStringLiteral("Все несохраненные изменения будут утеряны. Продолжить?"), 0x34) != IDYES) {
        // The choice is undone: the editor shows the estimate of before.
        FEstimateID = FOldEstimateID;
        // FEstimateID already holds the old value, so if setting the editor calls OnChange again
        // the two IDs are equal and the question is not repeated.
        edtEstimate->SetValue(Variant(FOldEstimateID));
        edtEstimate->SetText(FOldEstimateText);
        // Raises a silent exception: FilterClick is not reached and both frames keep their data.
        Abort();
    }
    FilterClick();
    // Remembered only after FilterClick has gone through, so that a failed switch is still
    // compared with the previous estimate.
    FOldEstimateID = FEstimateID;
    FOldEstimateText = edtEstimate->Text();
    FollowUpperLine();
}

void TfrmAdjustmentBase::RefreshActionExecute(TComponent*)
{
    // The lower frame is pointed at the new current line before it reloads, and the sums come last
    // because they read both stores.
    frUpperLines->Refresh();
    FollowUpperLine();
    frTreeBudgetLineEdit->Refresh();
    CalcAllRecordValues();
}

void TfrmAdjustmentBase::RefreshActionUpdate(TComponent* Sender)
{
    // Reloading is offered only while the lower lines hold no unsaved changes.
    EnableSender(Sender, !frTreeBudgetLineEdit->IsModified());
}

// ---- columns ---------------------------------------------------------------------------------------

TDeltaColumn* TfrmAdjustmentBase::NewColumn(const QString& AmtFieldName, const QString& DeltaFieldName,
                                            const QString& TotalFieldName, const QString& AmtFieldCaption,
                                            const QString& DeltaFieldCaption, const QString& TotalFieldCaption,
                                            bool LocalOnly)
{
    // FScrap owns the column. The returned pointer stays valid while the vector grows, because the
    // vector moves only the unique_ptr, and callers must not delete it.
    FScrap.push_back(std::make_unique<TDeltaColumn>(AmtFieldName, DeltaFieldName, TotalFieldName, AmtFieldCaption,
                                                    DeltaFieldCaption, TotalFieldCaption, LocalOnly));
    return FScrap.back().get();
}

void TfrmAdjustmentBase::BeginChangeColumn()
{
    frTreeBudgetLineEdit->BeginChangeColumns();
    // A repeated call keeps the columns collected so far.
    if (!FChangedColumns)
        FChangedColumns.emplace();
}

void TfrmAdjustmentBase::EndChangeColumn()
{
    // The lower frame's change is ended in each case; without an earlier BeginChangeColumn no
    // upper grid columns are added.
    frTreeBudgetLineEdit->EndChangeColumns();
    if (!FChangedColumns)
        return;
    {
        TNDBGrid* grid = frUpperLines->Grid;
        TNColumns::TUpdate update(grid->Columns());
        // The outer loop runs over the name members, so triples A and B give amount A, amount B,
        // change A, change B, total A, total B. Server columns have empty change and total names
        // and appear once.
        for (QString TDeltaColumn::*name :
             {&TDeltaColumn::AmtFieldName, &TDeltaColumn::DeltaFieldName, &TDeltaColumn::TotalFieldName})
            for (const TDeltaColumn* column : *FChangedColumns)
                if (TField* field = frUpperLines->cdsLines->FindField(column->*name); field && !(column->*name).isEmpty())
                    Dbutils::AddColumn(grid, field, fvtSum);
    }
    // Closes the collecting phase: columns added after this get fields but no upper grid column
    // until the next BeginChangeColumn.
    FChangedColumns.reset();
}

void TfrmAdjustmentBase::AddColumn(TDeltaColumn* Upper, TDeltaColumn* Lower, int Precision)
{
    // The upper list must stay in step with the lower frame's own delta columns, which grow by
    // AddDeltaColumn further down. CalcRecordValues matches the two by position.
    FUpperColumns.push_back(Upper);
    FLowerColumns.push_back(Lower);
    // Both the change and the total of the lower triple lead to the upper one, so an edit of
    // either can refresh the upper sums.
    FUpperColumnsByLowerDelta.insert(Lower->DeltaFieldName, Upper);
    FUpperColumnsByLowerDelta.insert(Lower->TotalFieldName, Upper);
    TNDataStore* store = frUpperLines->LinesDataStore;
    TNDataSet* lines = frUpperLines->cdsLines;
    // The change and the total are local only; the amount is not.
    const std::pair<QString, bool> defs[] = {
        {Upper->AmtFieldName, false}, {Upper->DeltaFieldName, true}, {Upper->TotalFieldName, true}};
    for (const auto& [name, localOnly] : defs) {
        // Currency holds four decimals, so a higher precision needs a BCD field.
        if (Precision <= 4)
            Dbutils::AddCurrencyFieldDef(store, name, localOnly);
        else
            Dbutils::AddBCDFieldDef(store, name, localOnly);
    }
    // The indexes can be looked up only after the field definitions have been added.
    Upper->AmtFieldIndex = store->GetFieldIndex(Upper->AmtFieldName);
    Upper->DeltaFieldIndex = store->GetFieldIndex(Upper->DeltaFieldName);
    Upper->TotalFieldIndex = store->GetFieldIndex(Upper->TotalFieldName);
    Upper->Precision = Precision;
    const std::pair<QString, QString> fields[] = {{Upper->AmtFieldName, Upper->AmtFieldCaption},
                                                  {Upper->DeltaFieldName, Upper->DeltaFieldCaption},
                                                  {Upper->TotalFieldName, Upper->TotalFieldCaption}};
    for (const auto& [name, caption] : fields) {
        if (Precision <= 4) {
            Dbutils::AddCurrencyField(lines, name, caption);
        } else {
            TField* field = lines->AddField<TFMTBCDField>(name);
            field->SetDisplayLabel(caption);
            // Precision 6 gives four # signs, so the format is ,0.00####;-,0.00####; which shows
            // two decimals at least and six at most.
            field->SetDisplayFormat(QStringLiteral(",0.00%1;-,0.00%1;").arg(QString(Precision - 2, u'#')));
        }
    }
    frTreeBudgetLineEdit->AddDeltaColumn(Lower->AmtFieldName, Lower->DeltaFieldName, Lower->TotalFieldName,
                                         Lower->AmtFieldCaption, Lower->DeltaFieldCaption, Lower->TotalFieldCaption,
                                         Precision);
    // Outside BeginChangeColumn and EndChangeColumn the fields are created, but the upper grid
    // gets no column here.
    if (FChangedColumns)
        FChangedColumns->push_back(Upper);
}

void TfrmAdjustmentBase::AddServerColumn(TDeltaColumn* Upper, TDeltaColumn* Lower)
{
    // Either side may be null and is then left out. The column is not entered in FUpperColumns, so
    // it takes no part in the sums.
    if (Upper) {
        TNDataStore* store = frUpperLines->LinesDataStore;
        Dbutils::AddCurrencyFieldDef(store, Upper->AmtFieldName, Upper->LocalOnly);
        Upper->AmtFieldIndex = store->GetFieldIndex(Upper->AmtFieldName);
        Dbutils::AddCurrencyField(frUpperLines->cdsLines, Upper->AmtFieldName, Upper->AmtFieldCaption);
        if (FChangedColumns)
            FChangedColumns->push_back(Upper);
    }
    if (Lower)
        frTreeBudgetLineEdit->AddServerColumn(Lower->AmtFieldName, Lower->AmtFieldCaption, Lower->LocalOnly);
}

void TfrmAdjustmentBase::AddServerProviderColumns(const QStringList& Names)
{
    BeginChangeColumn();
    for (const TProviderColumn& column : FProviderColumns)
        if (Names.contains(column.FieldName, Qt::CaseInsensitive)) {
            // Each side gets its own object, because AddServerColumn writes the index in the upper
            // store into the upper one.
            TDeltaColumn* first = NewColumn(column.FieldName, {}, {}, column.Caption, {}, {}, false);
            TDeltaColumn* second = NewColumn(column.FieldName, {}, {}, column.Caption, {}, {}, false);
            AddServerColumn(second, first);
        }
    EndChangeColumn();
}

void TfrmAdjustmentBase::AddTermColumns(const QStringList& Names)
{
    BeginChangeColumn();
    const TTerms terms = ExpenseDM->GetTerms();
    for (const TProviderColumn& column : FTermColumns) {
        if (!Names.contains(column.FieldName, Qt::CaseInsensitive))
            continue;
        for (const TTermRec& term : terms) {
            // A template is combined only with terms of its own kind: ASSIGN_AMT%d with term code
            // 21 gives the field ASSIGN_AMT21.
            if (term.Kind != column.TermKind)
                continue;
            const QString name = Expense_dm::FormatTermField(column.FieldName, term.Code);
            const QString caption = Expense_dm::FormatTermCaption(column.Caption, term.Caption);
            TDeltaColumn* first = NewColumn(name, {}, {}, caption, {}, {}, false);
            TDeltaColumn* second = NewColumn(name, {}, {}, caption, {}, {}, false);
            AddServerColumn(second, first);
        }
    }
    EndChangeColumn();
}

void TfrmAdjustmentBase::AddYearLimColumns()
{
    // With the system period at 0 no year-limit columns are added.
    if (ExpenseDM->GetSysYearLimPeriod() == 0)
        return;
    const std::pair<const char*, const char*> columns[] = {{"YEARLIM_AMT20", "Год. лимит 1кв."},
                                                           {"YEARLIM_AMT21", "Год. лимит 2кв."},
                                                           {"YEARLIM_AMT22", "Год. лимит 3кв."},
                                                           {"YEARLIM_AMT23", "Год. лимит 4кв."},
                                                           {"YEARLIM_AMT", "Годовой лимит"}};
    for (const auto& [name, caption] : columns) {
        const QString field = QString::fromLatin1(name);
        const QString title = QString::fromUtf8(caption);
        // No column change is opened here, unlike in AddTermColumns: the upper grid gets these
        // columns only when the caller has called BeginChangeColumn and later ends it.
        AddServerColumn(NewColumn(field, {}, {}, title, {}, {}, false), NewColumn(field, {}, {}, title, {}, {}, false));
    }
}

void TfrmAdjustmentBase::AddLineGroupColumns()
{
    frUpperLines->AddLineGroupColumns();
    frTreeBudgetLineEdit->AddLineGroupColumns();
}

TDeltaColumn* TfrmAdjustmentBase::GetUpperFieldByLowerDelta(const QString& FieldName) const
{
    // Gives nullptr for a field that is neither a change nor a total of a registered lower column;
    // callers must check.
    return FUpperColumnsByLowerDelta.value(FieldName, nullptr);
}

int TfrmAdjustmentBase::GetFinanceDeltaColumnIndex(TNDataStore* Store, const QString& FieldName) const
{
    return Store ? Store->GetFieldIndex(FieldName) : -1;
}

const TTerms& TfrmAdjustmentBase::GetTerms()
{
    // Loaded on the first call and kept, so later calls return the same list without asking
    // ExpenseDM again.
    if (!FTerms)
        FTerms = ExpenseDM->GetTerms(tkCurrentYear);
    return *FTerms;
}

// ---- upper sums --------------------------------------------------------------------------------------

TBcd TfrmAdjustmentBase::ChildSum(qint64 UpperID, int LowerFieldIndex)
{
    TNDataStore* lower = frTreeBudgetLineEdit->LinesDataStore;
    // A missing parent field or column gives zero rather than an error.
    if (FParentIDFieldIndex < 0 || LowerFieldIndex < 0)
        return TBcd();
    // Rows of one parent lie next to each other in this index, so one search and a walk forward
    // replace a scan of the whole store.
    TNIndexDef* byParent = lower->IndexDefs().FindKey(QStringLiteral("PARENT_ID;DELETED;ID"));
    const QString parent = QString::number(UpperID);
    // Searches by the first key field alone. The walk only goes forward, so it relies on getting
    // the first row of that parent.
    int position = byParent->FindExact(parent);
    TBcd sum;
    if (position < 0)
        return sum;
    for (; position < byParent->Count(); ++position) {
        const int record = byParent->Get(position);
        // With parents 5, 7, 7, 9 the sum for 7 starts at position 1, adds two rows and stops at
        // position 3.
        if (lower->CompareCellWithText(FParentIDFieldIndex, record, parent) != 0)
            break;
        sum = BcdAdd(sum, frTreeBudgetLineEdit->CellAmount(LowerFieldIndex, record));
    }
    return sum;
}

void TfrmAdjustmentBase::WriteUpperSums(TDataStoreRowAccessor& Accessor, const TDeltaColumn& Upper, const TBcd& Sum)
{
    // An amount of 100 with lower changes 30 and -50 gives change -20 and total 80. The row is not
    // saved here; that is left to the caller.
    Accessor.SetAsString(Upper.DeltaFieldName, BcdToStr(Sum));
    Accessor.SetAsString(Upper.TotalFieldName, BcdToStr(BcdAdd(TextAmount(Accessor.GetAsString(Upper.AmtFieldName)), Sum)));
}

void TfrmAdjustmentBase::CalcRecordValues(int RecordIndex)
{
    TNDataStore* upper = frUpperLines->LinesDataStore;
    const qint64 id = upper->GetAsLargeInt(upper->GetFieldIndex(QStringLiteral("ID")), RecordIndex);
    // Upper and lower columns are paired by position, and the loop stops at the shorter of the two
    // lists.
    const std::vector<TDeltaColumn*>& lowerColumns = frTreeBudgetLineEdit->DeltaColumns();
    TDataStoreRowAccessor accessor(upper, RecordIndex);
    for (size_t i = 0; i < FUpperColumns.size() && i < lowerColumns.size(); ++i)
        WriteUpperSums(accessor, *FUpperColumns[i], ChildSum(id, lowerColumns[i]->DeltaFieldIndex));
    // Runs between writing the sums and saving, so the calculated fields are worked out from the
    // new sums and saved with them.
    frUpperLines->CalcOneRow(&accessor, int(upper->GetRowID(RecordIndex)));
    accessor.Save();
}

void TfrmAdjustmentBase::CalcAllRecordValues()
{
    TNDataStore* upper = frUpperLines->LinesDataStore;
    {
        // The lock ends with this block, before the grid's data set is refreshed, so the refresh
        // comes after all the rows are written.
        TNDataStore::TUpdateLock lock(upper);
        for (int r = 0; r < upper->GetRecordCount(); ++r)
            CalcRecordValues(r);
    }
    if (frUpperLines->cdsLines->Active())
        frUpperLines->cdsLines->SoftRefresh();
}

void TfrmAdjustmentBase::frTreeBudgetLineDELTAChange(TField* Field)
{
    // A total maps to the change column of its own triple.
    const TDeltaColumn* lower = frTreeBudgetLineEdit->DeltaColumnOfField(Field->FieldName());
    // A field outside the registered triples, or no current upper line, leaves the sums alone.
    const TDeltaColumn* upper = GetUpperFieldByLowerDelta(Field->FieldName());
    const int record = frUpperLines->cdsLines->RecordIndex();
    if (!lower || !upper || record < 0)
        return;
    TNDataStore* store = frUpperLines->LinesDataStore;
    TDataStoreRowAccessor accessor(store, record);
    // Recomputes only the edited column, over the children of the line the lower frame follows.
    // The row written is the current upper one; FollowUpperLine keeps the two the same.
    WriteUpperSums(accessor, *upper, ChildSum(frTreeBudgetLineEdit->UpperBudgetLineID(), lower->DeltaFieldIndex));
    frUpperLines->CalcOneRow(&accessor, int(store->GetRowID(record)));
    accessor.Save();
}

void TfrmAdjustmentBase::AfterUpdateRow(int RecordIndex)
{
    // The upper line the lower row belongs to (also when the view shows
    // another one: a restored twin of another upper line).
    TNDataStore* lower = frTreeBudgetLineEdit->LinesDataStore;
    // Guards against an index that no longer fits the store.
    if (RecordIndex < 0 || RecordIndex >= lower->GetRecordCount() || FParentIDFieldIndex < 0)
        return;
    const QString parent = lower->GetItem(FParentIDFieldIndex, RecordIndex);
    TNDataStore* upper = frUpperLines->LinesDataStore;
    TNIndexDef* byID = upper->IndexDefs().FindKey(QStringLiteral("ID"));
    // A row without a parent, or with one that is not among the upper lines, changes no sums.
    const int position = parent.isEmpty() ? -1 : byID->FindExact(parent);
    if (position >= 0)
        CalcRecordValues(byID->Get(position));
}

void TfrmAdjustmentBase::ClearAmounts()
{
    TNDataStore* upper = frUpperLines->LinesDataStore;
    {
        TNDataStore::TUpdateLock lock(upper);
        for (int r = 0; r < upper->GetRecordCount(); ++r) {
            TDataStoreRowAccessor accessor(upper, r);
            for (const TDeltaColumn* column : FUpperColumns) {
                // The change becomes empty, not 0, and the total falls back to the amount: 100
                // with change -20 ends as an empty change and total 100.
                accessor.SetAsString(column->DeltaFieldName, QString());
                accessor.SetAsString(column->TotalFieldName,
                                     BcdToStr(TextAmount(accessor.GetAsString(column->AmtFieldName))));
            }
            accessor.Save();
        }
    }
    // The calculated fields are redone for the whole store in one pass, after the lock has been
    // released.
    frUpperLines->CalcAllFields();
}

// ---- save, cancel and closing -----------------------------------------------------------------------

void TfrmAdjustmentBase::frTreeBudgetLineServerSave(TComponent*)
{
    // The base form has no save of its own and raises, so that a save cannot pass as done without
    // a derived form's handler.
    throw Exception(QStringLiteral("Сохранение строк корректировки задаёт производная форма документа."));
}

void TfrmAdjustmentBase::frTreeBudgetLineEditSaveActionExecute(TComponent* Sender)
{
    // If the save raises, ClearAmounts is not reached and the upper sums still match the unsaved
    // lower changes.
    frTreeBudgetLineEdit->SaveActionExecute(Sender);
    ClearAmounts();
}

void TfrmAdjustmentBase::frTreeBudgetLineEditCancelActionExecute(TComponent* Sender)
{
    // The sums are reset after the frame has dropped its changes, as they would no longer match
    // the lower rows.
    frTreeBudgetLineEdit->CancelActionExecute(Sender);
    ClearAmounts();
}

void TfrmAdjustmentBase::FormCloseQuery(TComponent*, bool& CanClose)
{
    // With nothing unsaved CanClose keeps the value it came with and no question is asked.
    if (!frTreeBudgetLineEdit->IsModified())
        return;
    if (Utils::ShowMessage(QStringLiteral("Все несохраненные изменения будут утеряны. Закрыть?"), 0x31) != IDOK) {
        CanClose = false;
        return;
    }
    CanClose = true;
    // Once confirmed, the changes are dropped before the form closes, and the upper sums with
    // them.
    frTreeBudgetLineEdit->Cancel();
    ClearAmounts();
}

void TfrmAdjustmentBase::CloseActionExecute(TComponent*)
{
    TNDataSet* lower = frTreeBudgetLineEdit->cdsLines;
    // Posts the row still being edited, so that its values count among the changes FormCloseQuery
    // asks about.
    if (lower->State() == dsEdit || lower->State() == dsInsert)
        lower->Post();
    if (edtEstimate->isVisible())
        edtEstimate->setFocus();
    close();
}

// ---- lower grid: filter, obligations --------------------------------------------------------------------

void TfrmAdjustmentBase::frTreeBudgetLineEditcdsLinesFilter(TNDataStore* Store, const TNRowRef& Row, bool& Accept)
{
    // The frame's own filter decides first; the test by parent can only narrow its result.
    frTreeBudgetLineEdit->cdsLinesFilter(Store, Row, Accept);
    if (!Accept || FParentIDFieldIndex < 0)
        return;
    // The upper line's ID as text, once per upper line rather than per row.
    if (const qint64 upper = frTreeBudgetLineEdit->UpperBudgetLineID(); upper != FFilterUpperID) {
        // The ID is compared for each row, so a move to another upper line renews the text at the
        // next row filtered.
        FFilterUpperID = upper;
        FFilterUpperText = QString::number(upper);
    }
    Accept = Row[FParentIDFieldIndex] == FFilterUpperText;
}

void TfrmAdjustmentBase::frTreeBudgetLineEditcdsLinesCalcFields(TNDataSet* DataSet)
{
    // Does nothing until both fields exist; the caption field comes from addDirectionColumn.
    if (TField* caption = DataSet->FindField(kDirectionCaption))
        if (TField* direction = DataSet->FindField(kDirectionID))
            caption->SetAsString(PlanDoc_Utils::GetDirectionDescription(direction, true));
}

void TfrmAdjustmentBase::addDirectionColumn()
{
    TfrTreeBudgetLineEdit* lower = frTreeBudgetLineEdit;
    DirectionCaptionField = lower->cdsLines->AddField<TStringField>(kDirectionCaption, fkCalculated, this);
    DirectionCaptionField->SetSize(255);
    DirectionCaptionField->SetDisplayLabel(QStringLiteral("Расходное обязательство"));
    // Set only through the reference and the clearing keys.
    DirectionCaptionField->SetReadOnly(true);
    lower->SetEditableField(DirectionCaptionField, DirectionCaptionField);
    TNColumn* column = Dbutils::AddColumn(lower->Grid, DirectionCaptionField, fvtNon);
    // The field is read-only for typing, so the button is the way to a value: it opens the
    // reference through DirOnClick.
    column->SetButtonVisible(true);
    column->OnEditButtonClick = [this](TNColumn* Column, bool& Handled) { DirOnClick(Column, Handled); };
}

void TfrmAdjustmentBase::DirOnClick(TNColumn*, bool&)
{
    IClientObject* obj = GetObj();
    if (!obj)
        return;
    const QString name = DirectionChildName();
    // A reference already open under this name is shown again instead of opening a second one.
    // NotifyEvent recognises the result by the same name.
    IReference* reference = ClientObjects::FindReference(obj, name);
    if (!reference)
        reference = ClientObjects::OpenReference(
            obj, QStringLiteral("DIRECTION"), name,
            Docutils::getDirectionRefParams(frTreeBudgetLineEdit->cdsLines, 2, false) + QStringLiteral(",MULTISELECT=0"));
    if (reference)
        reference->Show();
}

void TfrmAdjustmentBase::frTreeBudgetLineEditGridKeyDown(TComponent* Sender, int& Key, TShiftState Shift)
{
    TNDataSet* lower = frTreeBudgetLineEdit->cdsLines;
    TField* selected = frTreeBudgetLineEdit->Grid->SelectedField();
    // Edit is called last in the condition, so the row enters editing only for the clearing keys
    // on this column.
    if (selected && selected->FieldName() == kDirectionCaption && (Key == 8 || Key == 46) && lower->Edit()) {
        // The caption is calculated from the obligation: clearing it clears both.
        lower->FieldByName(kDirectionID)->Clear();
        lower->Post();
    }
    // The key is passed on to the frame whether or not the obligation was cleared.
    frTreeBudgetLineEdit->GridKeyDown(Sender, Key, Shift);
}

void TfrmAdjustmentBase::NotifyEvent(IClientObject* Sender, uint32_t EventCode, const Variant& Data,
                                     uint16_t& Processed)
{
    // The inherited form and the lower frame see the event first, whatever its code; only the
    // result of the obligation reference is handled below.
    TStdCustomForm::NotifyEvent(Sender, EventCode, Data, Processed);
    frTreeBudgetLineEdit->HandleEvent(Sender, EventCode, Data, Processed);
    if (EventCode != NE_CHILD_RESULT || !Sender || Sender->GetName() != DirectionChildName())
        return;
    IReference* reference = Sender->QueryReference();
    TNDataSet* lower = frTreeBudgetLineEdit->cdsLines;
    // Without a reference, or when the row cannot be edited, the pick is dropped and Processed is
    // left alone.
    if (!reference || !lower->Edit())
        return;
    // The pick goes to the lower line current when it arrives.
    lower->FieldByName(kDirectionID)->SetAsLargeInt(reference->GetFieldValue(QStringLiteral("ID")).ToInt64Def(0));
    lower->Post();
    Processed = kProcessed;
}

void TfrmAdjustmentBase::setDirectionExecute(TComponent*)
{
    TNDataStore* lower = frTreeBudgetLineEdit->LinesDataStore;
    IXMLDOMDocument doc = NewDocument();
    // The root holds one child element for each changed lower line; with no changes it is handed
    // over without children.
    IXMLDOMElement root = doc.appendChild(doc.createElement(QStringLiteral("TASK")));
    // Every changed lower line, whatever upper line the view shows.
    for (int r = 0; r < lower->GetRecordCount(); ++r)
        if (!frTreeBudgetLineEdit->AllDeltaColumnsIsZero(r))
            lower->GetXMLRow(r, root.appendChild(doc.createElement(QStringLiteral("TASK"))));
    Docutils::setDirectionIDForEditors(root, frTreeBudgetLineEdit->cdsLines, 2, 0, false, false);
}

// ---- upper grid drawing ----------------------------------------------------------------------------------

void TfrmAdjustmentBase::frUpperLinesGridGetCellParams(TComponent*, TNColumn*, TFont& AFont, TColor&, TGridDrawState)
{
    TNDataStore* upper = frUpperLines->LinesDataStore;
    int record = -1;
    // The row is looked up by its row ID because the grid's order need not be the store's. If it
    // is not found, the font stays as it came.
    if (!upper->GetByRowID(frUpperLines->cdsLines->GetRowID(), record))
        return;
    bool bold = false;
    // One change other than zero is enough for bold, a negative one included.
    for (const TDeltaColumn* column : FUpperColumns)
        if (!TextAmount(upper->GetItem(column->DeltaFieldIndex, record)).IsZero()) {
            bold = true;
            break;
        }
    // Also takes bold away when no change is left, so an earlier bold does not remain.
    AFont.Style.setFlag(fsBold, bold);
    for (const QString& name : FCheckColumns) {
        const int field = upper->GetFieldIndex(name);
        // One negative check column turns the row's font red. Names the store does not know are
        // passed over.
        if (field >= 0 && TextAmount(upper->GetItem(field, record)).IsNegative()) {
            AFont.Color = kNegativeColor;
            break;
        }
    }
}

// ---- code filters and settings ---------------------------------------------------------------------------

void TfrmAdjustmentBase::GetCodeFilter(TNDataSet* DataSet, TStrings& List)
{
    // Writes one NAME=text entry for each field whose name contains _CODE, the form SetCodeFilter
    // reads back.
    for (int i = 0; i < DataSet->FieldCount(); ++i)
        if (TField* field = DataSet->Fields(i); field->FieldName().contains(QLatin1String("_CODE")))
            List.Add(field->FieldName() + QLatin1Char('=') + field->Text());
}

void TfrmAdjustmentBase::SetCodeFilter(TNDataSet* DataSet, const TStrings& List)
{
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        TField* field = DataSet->Fields(i);
        if (!field->FieldName().contains(QLatin1String("_CODE")))
            continue;
        // A code missing from the list gives an empty text and so empties the field. Text the
        // field refuses is replaced by an empty one, so one bad code does not stop the rest.
        try {
            field->SetText(List.Values(field->FieldName()));
        } catch (const Exception&) {
            field->SetText(QString());
        }
    }
}

void TfrmAdjustmentBase::ClearCodeFilter(TNDataSet* DataSet)
{
    // Goes over all the fields, not just the code fields as the two methods above do.
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        TField* field = DataSet->Fields(i);
        try {
            field->Clear();
        } catch (const Exception&) {
            field->SetText(QString());
        }
    }
}

void TfrmAdjustmentBase::SaveParams()
{
    TStdCustomForm::SaveParams();
    frTreeBudgetLineEdit->SaveParams();
    frUpperLines->SaveParams();
}

void TfrmAdjustmentBase::LoadParams()
{
    TStdCustomForm::LoadParams();
    frTreeBudgetLineEdit->LoadParams();
    frUpperLines->LoadParams();
}

void TfrmAdjustmentBase::GetFormParams(TStrings& Params)
{
    TStdCustomForm::GetFormParams(Params);
    // Entries carry the form's name as a prefix, such as frmAdjustmentBase., and cover the
    // controls IsStoredCtrl accepts. SetFormParams must use the same prefix and test to find them
    // again.
    TStdListForm::GetFilterFromParams(Params, this, this, [this](QWidget* Control) { return IsStoredCtrl(Control); },
                                      Name() + QLatin1Char('.'));
}

void TfrmAdjustmentBase::SetFormParams(const TStrings& Params)
{
    TStdCustomForm::SetFormParams(Params);
    TStdListForm::SetFilterFromParams(Params, this, this, [this](QWidget* Control) { return IsStoredCtrl(Control); },
                                      Name() + QLatin1Char('.'));
}

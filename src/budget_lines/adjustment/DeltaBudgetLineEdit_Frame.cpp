/*
 * Shows budget lines as triples of amount, change and total, and keeps total = amount + change
 * while either of the last two is edited. Rows are fetched into ServerDataDataStore, copied into
 * LinesDataStore and calculated there, so the change and the total exist only in the local store.
 * A typed cell goes through a change handler that writes the store row directly and then
 * recalculates it. Editors, paste, delete and undelete all settle the change first and let the
 * total follow from it. Triples are registered with AddDeltaColumn, and those added between
 * BeginChangeColumns and EndChangeColumns get their grid columns when the latter runs.
 */
#include "budget_lines/adjustment/DeltaBudgetLineEdit_Frame.h"

#include "Brondal/Dbutils.h"
#include "Brondal/GridUtils.h"
#include "Brondal/Nerror.h"
#include "Brondal/Utils.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "rtl/SysUtils.h"
#include "services/Cursor.h"

namespace {

// Blank or unparsable text counts as zero, so an empty cell or a missing attribute can go straight
// into a sum.
TBcd TextAmount(const QString& text)
{
    TBcd value;
    // When parsing fails a fresh zero is returned, not whatever the parser left in value.
    return !text.trimmed().isEmpty() && TryStrToBcd(text.trimmed(), value) ? value : TBcd();
}

TBcd AttrAmount(const IXMLDOMElement& xml, const QString& name) { return TextAmount(Utils::GetAttrValue(xml, name)); }

QString AmountFormat(int Precision)
{
    // Two decimal places are mandatory and the rest optional: a Precision of 6 gives
    // ",0.00####;-,0.00####;". The max keeps the count of optional places from going negative for
    // a Precision below 2.
    const QString places = QStringLiteral("0.00") + QString(std::max(0, Precision - 2), u'#');
    return QStringLiteral(",%1;-,%1;").arg(places);
}

// The typed text without blanks and the thousands separator.
QString TypedNumber(const QString& Text)
{
    QString text = Text.trimmed();
    text.remove(u' ');
    text.remove(QChar(0x00A0));
    const QChar thousands = FormatSettings().ThousandSeparator;
    // If both separators were the same character, removing it would take the decimal point too and
    // turn "1.50" into "150".
    if (thousands != FormatSettings().DecimalSeparator)
        text.remove(thousands);
    return text;
}

// Throws instead of returning null, so the handlers can use the result unchecked.
TfrDeltaBudgetLineEdit* DeltaFrame(TfrEditableExpBudgetLines* frame)
{
    auto* delta = dynamic_cast<TfrDeltaBudgetLineEdit*>(frame);
    if (!delta)
        throw EInvalidArgument(QStringLiteral("Обработчик изменений сумм работает только в рамке изменений"));
    return delta;
}

} // namespace

// ---- change handlers ---------------------------------------------------------------------

void TChangeHandler::Change(TfrEditableExpBudgetLines* Sender, TField* Field)
{
    // The order matters here: scrolling is locked in this frame and the linked one, BeforeChange
    // runs, the typed text goes to the store, Handle derives the dependent cells, and AfterChange
    // comes last. Without a current record nothing is written and AfterChange is not called,
    // though BeforeChange already was.
    TFieldChangeHandler::Change(Sender, Field);
    TfrDeltaBudgetLineEdit* frame = DeltaFrame(Frame());
    frame->LockScroll();
    frame->LockScrollLinked();
    // Releases the locks in the reverse order of taking them. It is called on both the normal and
    // the exception path, since a lock left behind would keep the frames from scrolling.
    auto unlock = [frame] {
        frame->UnlockScrollLinked();
        frame->UnlockScroll();
    };
    try {
        frame->BeforeChange(Field);
        TNDataSet* lines = frame->cdsLines;
        const int record = lines->RecordIndex();
        if (record >= 0) {
            // The text must be taken before the Cancel below, which discards the edit buffer and
            // the typed value with it.
            const QString text = Field->IsNull() ? QString() : Field->AsString();
            // The value goes to the store row itself, not through the data set.
            if (lines->State() == dsEdit || lines->State() == dsInsert)
                lines->Cancel();
            // One row changes: the data sets follow it without a rebuild.
            frame->WriteCell(record, frame->LinesDataStore->GetFieldIndex(Field->FieldName()), text);
            Handle(record, Field);
            frame->AfterChange(Field);
        }
    } catch (...) {
        unlock();
        throw;
    }
    unlock();
}

// A typed total is turned into a change. With an amount of 100 and a typed total of 130 the change
// becomes 30, and the recalculation gives 130 again. Change has already stored the typed total, so
// CellAmount reads the new value here.
void TTotalCalculator::Handle(int RecordIndex, TField* Field)
{
    TfrDeltaBudgetLineEdit* frame = DeltaFrame(Frame());
    const TDeltaColumn* column = frame->GetDeltaCoolumnByTotalColumnName(Field->FieldName());
    if (!column)
        throw ENError(QStringLiteral("Не найдена колонка изменений для колонки \"%1\"").arg(Field->FieldName()), -1);
    TBcd change;
    try {
        change = BcdSubtract(frame->CellAmount(column->TotalFieldIndex, RecordIndex),
                             frame->CellAmount(column->AmtFieldIndex, RecordIndex));
    } catch (const EBcdException&) {
        // If the subtraction fails the change falls back to zero, so the recalculated total
        // returns to the plain amount.
        change = TBcd();
    }
    frame->WriteCell(RecordIndex, column->DeltaFieldIndex, BcdToStr(change));
    frame->CalcOneRow(RecordIndex);
}

// The typed change is already in the store when this runs, so only the total has to be derived.
void TDeltaCalculator::Handle(int RecordIndex, TField*) { DeltaFrame(Frame())->CalcOneRow(RecordIndex); }

// ---- construction ------------------------------------------------------------------------------

TfrDeltaBudgetLineEdit::TfrDeltaBudgetLineEdit(TComponent* owner, QWidget* parent)
    : TfrEditableExpBudgetLines(owner, parent)
{
    Ui::TfrDeltaBudgetLineEdit::setupUi(this);
    SetName(QStringLiteral("frDeltaBudgetLineEdit"));
    LinesDataStore->SetProviderName(QString());
    LinesDataStore->SetPacketSize(-1);

    DeltaEditModeAction = LinkAction(qaDeltaEditModeAction);
    DeltaEditModeAction->SetVisible(false);
    DeltaEditModeAction->OnExecute = [this](TComponent* Sender) { DeltaEditModeActionExecute(Sender); };

    // Holds the rows as fetched, apart from LinesDataStore, which is the working copy the user
    // edits.
    ServerDataDataStore = NewLinesStore(QStringLiteral("ServerDataDataStore"), QStringLiteral("EXPBUDGETLINES"), -1);
    ServerDataDataStore->Params().Add(QStringLiteral("PARENT_ESTIMATE_ID"), dtLong).Utilized = true;
}

void TfrDeltaBudgetLineEdit::AfterConstruction()
{
    TfrEditableExpBudgetLines::AfterConstruction();
    FDeltaEditMode = false;
    FDeltaColumns.clear();
    FBoldChangedRow = true;
}

void TfrDeltaBudgetLineEdit::BeforeDestruction()
{
    FDeltaColumns.clear();
    TfrEditableExpBudgetLines::BeforeDestruction();
}

// ---- columns -----------------------------------------------------------------------------------

void TfrDeltaBudgetLineEdit::AddAmountDef(TNDataStore* Store, const QString& Name, int Precision, int& Index)
{
    // A currency value has four decimal places, so anything finer needs a BCD field.
    // AddAmountField splits at the same limit, and the two must agree for the store column and the
    // data set field to be of one kind.
    if (Precision <= 4)
        Dbutils::AddCurrencyFieldDef(Store, Name, false);
    else
        Dbutils::AddBCDFieldDef(Store, Name, false);
    Index = Store->GetFieldIndex(Name);
}

TField* TfrDeltaBudgetLineEdit::AddAmountField(const QString& Name, const QString& Caption, int Precision,
                                               bool WithTextHandler)
{
    TField* field = nullptr;
    if (Precision <= 4) {
        field = Dbutils::AddCurrencyField(cdsLines, Name, Caption);
    } else {
        // An existing field is reused, so adding the same name twice does not create a second
        // field.
        field = cdsLines->FindField(Name);
        if (!field)
            field = cdsLines->AddField<TFMTBCDField>(Name);
        field->SetDisplayLabel(Caption);
        field->SetDisplayFormat(AmountFormat(Precision));
    }
    // Only the change and the total get the text handler; the amount field is added without it.
    if (WithTextHandler)
        field->OnSetText = [this](TField* Sender, const QString& Text) { BCDFieldSetText(Sender, Text); };
    return field;
}

TDeltaColumn* TfrDeltaBudgetLineEdit::AddDeltaColumn(const QString& AmtFieldName, const QString& DeltaFieldName,
                                                     const QString& TotalFieldName, const QString& AmtFieldCaption,
                                                     const QString& DeltaFieldCaption,
                                                     const QString& TotalFieldCaption, int Precision)
{
    // The amount is defined in both stores because it comes from the server, while the change and
    // the total are defined only in LinesDataStore.
    auto* column = AddToScrap(new TDeltaColumn(AmtFieldName, DeltaFieldName, TotalFieldName, AmtFieldCaption,
                                               DeltaFieldCaption, TotalFieldCaption, true));
    column->Precision = Precision;
    // The position in the server store is thrown away: the indexes kept in the column belong to
    // LinesDataStore, and CellAmount and WriteCell are meant for that store only.
    int serverIndex = 0;
    AddAmountDef(ServerDataDataStore, AmtFieldName, Precision, serverIndex);
    AddAmountDef(LinesDataStore, AmtFieldName, Precision, column->AmtFieldIndex);
    AddAmountDef(LinesDataStore, DeltaFieldName, Precision, column->DeltaFieldIndex);
    AddAmountDef(LinesDataStore, TotalFieldName, Precision, column->TotalFieldIndex);
    AddAmountField(AmtFieldName, AmtFieldCaption, Precision, false);
    TField* delta = AddAmountField(DeltaFieldName, DeltaFieldCaption, Precision, true);
    TField* total = AddAmountField(TotalFieldName, TotalFieldCaption, Precision, true);
    AddEditableField(delta);
    AddEditableField(total);
    // The two handlers are mirror images: typing a total derives the change, typing a change
    // derives the total.
    SetFieldChangeHandler(total, AddToScrap(new TTotalCalculator(this)));
    SetFieldChangeHandler(delta, AddToScrap(new TDeltaCalculator(this)));
    FDeltaColumns.push_back(column);
    if (FChangedColumns)
        FChangedColumns->push_back(column);
    return column;
}

// Adds an amount with no change or total. It is not put into FDeltaColumns, so the calculation,
// paste, delete and bold marking pass it by. The last parameter is ignored.
TDeltaColumn* TfrDeltaBudgetLineEdit::AddServerColumn(const QString& FieldName, const QString& FieldCaption, bool)
{
    auto* column = AddToScrap(new TDeltaColumn(FieldName, QString(), QString(), FieldCaption, QString(), QString(), true));
    Dbutils::AddCurrencyFieldDef(ServerDataDataStore, FieldName, false);
    Dbutils::AddCurrencyFieldDef(LinesDataStore, FieldName, false);
    column->AmtFieldIndex = LinesDataStore->GetFieldIndex(FieldName);
    Dbutils::AddCurrencyField(cdsLines, FieldName, FieldCaption);
    if (FChangedColumns)
        FChangedColumns->push_back(column);
    return column;
}

void TfrDeltaBudgetLineEdit::BeginChangeColumns()
{
    // A repeated call keeps the list already begun, so columns collected so far are not lost.
    if (!FChangedColumns)
        FChangedColumns.emplace();
}

// Creates the grid columns in three passes, grouping them by kind: for triples A and B the order
// is both amounts, then both changes, then both totals. The empty names of an AddServerColumn
// entry are skipped. Without a preceding BeginChangeColumns nothing happens.
void TfrDeltaBudgetLineEdit::EndChangeColumns()
{
    if (!FChangedColumns)
        return;
    {
        TNColumns::TUpdate update(Grid->Columns());
        for (QString TDeltaColumn::*name :
             {&TDeltaColumn::AmtFieldName, &TDeltaColumn::DeltaFieldName, &TDeltaColumn::TotalFieldName})
            for (const TDeltaColumn* column : *FChangedColumns)
                if (TField* field = cdsLines->FindField(column->*name); field && !(column->*name).isEmpty())
                    Dbutils::AddColumn(Grid, field, fvtSum);
    }
    FChangedColumns.reset();
}

// Matches the exact letter case, unlike DeltaColumnOfField, and returns null when no triple has
// this total.
TDeltaColumn* TfrDeltaBudgetLineEdit::GetDeltaCoolumnByTotalColumnName(const QString& Name) const
{
    for (TDeltaColumn* column : FDeltaColumns)
        if (column->TotalFieldName == Name)
            return column;
    return nullptr;
}

// Finds the triple by any of its three field names, ignoring case. Null means the field belongs to
// no triple, as with columns from AddServerColumn.
TDeltaColumn* TfrDeltaBudgetLineEdit::DeltaColumnOfField(const QString& Name) const
{
    for (TDeltaColumn* column : FDeltaColumns)
        if (column->AmtFieldName.compare(Name, Qt::CaseInsensitive) == 0 ||
            column->DeltaFieldName.compare(Name, Qt::CaseInsensitive) == 0 ||
            column->TotalFieldName.compare(Name, Qt::CaseInsensitive) == 0)
            return column;
    return nullptr;
}

// A field that has no grid column is passed over silently.
void TfrDeltaBudgetLineEdit::SetColumnShown(const QString& FieldName, bool Shown)
{
    if (TNColumn* column = Grid->Columns().ColumnByName(FieldName)) {
        column->SetVisible(Shown);
        column->SetOwnShown(Shown);
    }
}

// Hiding also discards the data: in each row the change is set to 0 and the total to the amount,
// so 100 / 20 / 120 becomes 100 / 0 / 100. Otherwise a change the user can no longer see would
// still count. ShowDeltaColumn does not bring the old changes back.
void TfrDeltaBudgetLineEdit::HideDeltaColumn(const QString& AmtFieldName, bool HideAmtField)
{
    auto it = std::find_if(FDeltaColumns.begin(), FDeltaColumns.end(),
                           [&](const TDeltaColumn* c) { return c->AmtFieldName == AmtFieldName; });
    if (it == FDeltaColumns.end())
        return;
    const TDeltaColumn& column = **it;
    {
        // One lock covers the writes to all rows, and its block ends before the grid columns are
        // touched.
        TNDataStore::TUpdateLock lock(LinesDataStore);
        for (int r = 0; r < LinesDataStore->GetRecordCount(); ++r) {
            WriteCell(r, column.DeltaFieldIndex, QStringLiteral("0"));
            WriteCell(r, column.TotalFieldIndex, BcdToStr(CellAmount(column.AmtFieldIndex, r)));
        }
    }
    TNColumns::TUpdate update(Grid->Columns());
    SetColumnShown(column.TotalFieldName, false);
    SetColumnShown(column.DeltaFieldName, false);
    if (HideAmtField)
        SetColumnShown(column.AmtFieldName, false);
}

// Only makes columns visible. With ShowAmtField false the amount column stays as it was and is not
// hidden.
void TfrDeltaBudgetLineEdit::ShowDeltaColumn(const QString& AmtFieldName, bool ShowAmtField)
{
    for (const TDeltaColumn* column : FDeltaColumns)
        if (column->AmtFieldName == AmtFieldName) {
            TNColumns::TUpdate update(Grid->Columns());
            SetColumnShown(column->TotalFieldName, true);
            SetColumnShown(column->DeltaFieldName, true);
            if (ShowAmtField)
                SetColumnShown(column->AmtFieldName, true);
            return;
        }
}

// Switches the total and the change independently and leaves the stored values alone, unlike
// HideDeltaColumn.
void TfrDeltaBudgetLineEdit::ShowTotalDeltaColumn(const QString& AmtFieldName, bool ShowTotal, bool ShowDelta)
{
    for (const TDeltaColumn* column : FDeltaColumns)
        if (column->AmtFieldName == AmtFieldName) {
            TNColumns::TUpdate update(Grid->Columns());
            SetColumnShown(column->TotalFieldName, ShowTotal);
            SetColumnShown(column->DeltaFieldName, ShowDelta);
            return;
        }
}

// ---- values -------------------------------------------------------------------------------------

TBcd TfrDeltaBudgetLineEdit::CellAmount(int FieldIndex, int RecordIndex) const
{
    // A negative index means the field is not in the store and reads as zero.
    return FieldIndex < 0 ? TBcd() : TextAmount(LinesDataStore->GetItem(FieldIndex, RecordIndex));
}

// Empty changes count as zero too, and with no triples registered the answer is true.
bool TfrDeltaBudgetLineEdit::AllDeltaColumnsIsZero(int Row) const
{
    for (const TDeltaColumn* column : FDeltaColumns)
        if (!CellAmount(column->DeltaFieldIndex, Row).IsZero())
            return false;
    return true;
}

void TfrDeltaBudgetLineEdit::DoCalcOneRow(TAbstractValueAccessor* Accessor, int RowID)
{
    // The totals are written before the base calculation runs, so that anything it derives can
    // already rely on them.
    for (const TDeltaColumn* column : FDeltaColumns) {
        const TBcd total = BcdAdd(TextAmount(Accessor->GetAsString(column->AmtFieldName)),
                                  TextAmount(Accessor->GetAsString(column->DeltaFieldName)));
        Accessor->SetAsString(column->TotalFieldName, Dbutils::BCDToNString(total));
    }
    TfrEditableExpBudgetLines::DoCalcOneRow(Accessor, RowID);
}

void TfrDeltaBudgetLineEdit::BCDFieldSetText(TField* Sender, const QString& Text)
{
    // A lone "-" or blank text clears the field to Null, which is not the same as entering 0. The
    // text as typed is kept for the error message, while the version without separators is the one
    // parsed.
    const QString typed = Text.trimmed();
    const QString text = TypedNumber(Text);
    const bool clear = typed == QLatin1String("-") || text.isEmpty();
    // The precision only chose the field's kind: a BCD field keeps the places it
    // is given, a currency field rounds to four as every currency field does.
    Variant value;
    if (!clear) {
        TBcd bcd;
        Currency amount;
        // The parser follows the field's kind. Bad input throws here, before the data set is put
        // into edit mode, so a mistyped amount changes nothing.
        if (Sender->DataType() == ftFMTBcd ? !TryStrToBcd(text, bcd) : !TryStrToCurr(text, amount))
            throw EConvertError(QStringLiteral("«%1» не является суммой. Введите число, например 1500.00.").arg(typed));
        value = Sender->DataType() == ftFMTBcd ? Variant(bcd) : Variant(amount);
    }
    TNDataSet* dataSet = Sender->DataSet();
    // If the data set refuses to enter edit mode the typed value is dropped without an error.
    if (dataSet->State() == dsBrowse && !dataSet->Edit())
        return;
    if (clear)
        Sender->Clear();
    else
        Sender->SetValue(value);
}

void TfrDeltaBudgetLineEdit::DeltaEditModeActionExecute(TComponent*)
{
    SetDeltaEditMode(DeltaEditModeAction->Checked());
}

void TfrDeltaBudgetLineEdit::BeforeChange(TField* Field)
{
    if (OnBeforeFieldChange)
        OnBeforeFieldChange(Field);
}

void TfrDeltaBudgetLineEdit::AfterChange(TField* Field)
{
    if (OnAfterFieldChange)
        OnAfterFieldChange(Field);
}

// ---- parameters and loading ------------------------------------------------------------------------

void TfrDeltaBudgetLineEdit::SetFrameParams(TStrings& Params, bool& Changed)
{
    // A missing or non-numeric parent reads as -1. Changed is only ever raised here, so a true set
    // by the caller survives.
    const qint64 parent = StrToInt64Def(Params.Values(QStringLiteral("PARENT_ESTIMATE_ID")), -1);
    if (parent != FParentEstimate)
        Changed = true;
    FParentEstimate = parent;
    TfrEditableExpBudgetLines::SetFrameParams(Params, Changed);
}

void TfrDeltaBudgetLineEdit::SetServerDataStoreParams()
{
    // Copies the values of the utilized parameters from the lines store by name. Those the lines
    // store does not have stay cleared.
    QStringList utilized;
    TNParams& params = ServerDataDataStore->Params();
    for (int i = 0; i < params.Count(); ++i)
        if (params.Items(i).Utilized)
            utilized += params.Items(i).Name();
    params.ClearValues();
    for (const QString& name : utilized)
        if (const TNParam* own = LinesDataStore->Params().Find(name))
            params.GetParam(name).SetAsString(own->AsString());
    // Set last, so the frame's own parent wins over a value copied by the loop. Zero goes out as
    // an empty value, while -1 is sent as it is.
    params.GetParam(QStringLiteral("PARENT_ESTIMATE_ID"))
        .SetAsString(FParentEstimate == 0 ? QString() : QString::number(FParentEstimate));
}

void TfrDeltaBudgetLineEdit::LoadData()
{
    // The steps depend on each other: the server store takes its parameters from LinesDataStore,
    // the copy needs the fetched rows, and the totals can only be calculated once the copied rows
    // are open.
    TfrEditableExpBudgetLines::LoadData();
    WaitGuard wait;
    SetServerDataStoreParams();
    if (!ServerDataDataStore->ProviderName().isEmpty()) {
        ServerDataDataStore->Refetch();
    } else {
        // With no provider the server store is opened empty, so the copy below brings no rows.
        ServerDataDataStore->Clear();
        ServerDataDataStore->Open();
    }
    CopyLinesFromServer();
    LinesDataStore->Open();
    CalcAllFields();
}

void TfrDeltaBudgetLineEdit::CopyLinesFromServer()
{
    // The rows as an XML transfer of all of them would bring them, straight
    // from the server store's columns, with its checked line-key order.
    TNDataStore::TUpdateLock lock(LinesDataStore);
    LinesDataStore->PutRowsOf(*ServerDataDataStore);
}

void TfrDeltaBudgetLineEdit::ApplyProfile()
{
    TfrEditableExpBudgetLines::ApplyProfile();
    Budget_dm::ApplyProfileToDataStoreFields(QStringLiteral("EXPENSE_LINE"), ServerDataDataStore);
    const QString keyFields = Budget_dm::GetProfileFields(QStringLiteral("#EXPENSE_LINE"), QStringLiteral(";"));
    // The key index is added only when missing, so applying the profile again does not duplicate
    // it.
    if (!keyFields.isEmpty() && !ServerDataDataStore->IndexDefs().FindKey(keyFields, true, false))
        ServerDataDataStore->IndexDefs().Add(keyFields, true);
}

// ---- lines for editors and rows --------------------------------------------------------------------

void TfrDeltaBudgetLineEdit::GetNewLineAttributes(TStrings* Attributes)
{
    TfrEditableExpBudgetLines::GetNewLineAttributes(Attributes);
    Attributes->Add(QStringLiteral("PARENT_ESTIMATE_ID=%1").arg(FParentEstimate));
}

void TfrDeltaBudgetLineEdit::GetEditLineAttributes(TStrings* Attributes)
{
    // The editor gets the value the user edits under the amount's name.
    if (const int record = CurrentRecord(); record >= 0)
        for (const TDeltaColumn* column : FDeltaColumns) {
            // With an amount of 100 and a change of 20 the editor receives 20 in delta mode and
            // 120 otherwise. BeforeUpdateRow reads the answer by the same flag, so the mode must
            // not switch while the editor is open.
            const int source = FDeltaEditMode ? column->DeltaFieldIndex : column->TotalFieldIndex;
            Attributes->Add(column->AmtFieldName + QLatin1Char('=') + BcdToStr(CellAmount(source, record)));
        }
    TfrEditableExpBudgetLines::GetEditLineAttributes(Attributes);
}

void TfrDeltaBudgetLineEdit::BeforeInsertRow(IXMLDOMElement& xml)
{
    TfrEditableExpBudgetLines::BeforeInsertRow(xml);
    // A new line's entered amount is its change.
    for (const TDeltaColumn* column : FDeltaColumns) {
        // An entered 50 becomes a change of 50 with no amount, so the calculated total is 50 as
        // well.
        xml.setAttribute(column->DeltaFieldName, Utils::GetAttrValue(xml, column->AmtFieldName));
        xml.removeAttribute(column->AmtFieldName);
    }
}

void TfrDeltaBudgetLineEdit::AfterInsertRow(int RecordIndex)
{
    TfrEditableExpBudgetLines::AfterInsertRow(RecordIndex);
    CalcOneRow(RecordIndex);
}

// Turns the editor's answer, which arrives under the amount's name, into a change. For a line with
// amount 100 and change 20, an answer of 150 gives a change of 50; an adding paste gives 150 - 100
// + 20 = 70; in delta mode the change is 150 itself.
void TfrDeltaBudgetLineEdit::BeforeUpdateRow(IXMLDOMElement& xml, int RecordIndex)
{
    TfrEditableExpBudgetLines::BeforeUpdateRow(xml, RecordIndex);
    for (const TDeltaColumn* column : FDeltaColumns) {
        // A line that does not name the amount keeps its change.
        if (!xml.hasAttribute(column->AmtFieldName))
            continue;
        // In delta mode the answer is the change itself: no text leaves it Null.
        if (FDeltaEditMode && Utils::GetAttrValue(xml, column->AmtFieldName).trimmed().isEmpty()) {
            xml.setAttribute(column->DeltaFieldName, QString());
            xml.removeAttribute(column->AmtFieldName);
            continue;
        }
        // Outside delta mode a blank answer parses as a total of zero, so the change becomes the
        // negated amount.
        const TBcd typed = AttrAmount(xml, column->AmtFieldName);
        TBcd change = typed;
        if (!FDeltaEditMode) {
            // The value is the new total: change = total - amount (plus the old
            // change during an adding paste).
            const TBcd before = FIsPaste && OverExistedMode() == oemAdd
                                    ? CellAmount(column->DeltaFieldIndex, RecordIndex)
                                    : TBcd();
            change = BcdAdd(BcdSubtract(typed, CellAmount(column->AmtFieldIndex, RecordIndex)), before);
        }
        xml.setAttribute(column->DeltaFieldName, BcdToStr(change));
        // The amount attribute has to go, or the update would overwrite the server amount with the
        // typed value.
        xml.removeAttribute(column->AmtFieldName);
    }
}

void TfrDeltaBudgetLineEdit::AfterUpdateRow(int RecordIndex)
{
    TfrEditableExpBudgetLines::AfterUpdateRow(RecordIndex);
    CalcOneRow(RecordIndex);
}

// Writes the text as given, so an empty string leaves the change empty, not 0. The total is not
// touched; callers recalculate the row once after all its columns are set.
void TfrDeltaBudgetLineEdit::SetChangeOf(int RecordIndex, const TDeltaColumn& Column, const QString& Text)
{
    WriteCell(RecordIndex, Column.DeltaFieldIndex, Text);
}

// For a line of 100 / 20 / 120 the result is 100 / -100 / 0. The change entered earlier is
// overwritten and not saved anywhere here.
void TfrDeltaBudgetLineEdit::AfterDeleteRow(int RecordIndex)
{
    // The deleted line stays with a change that cancels its amount.
    for (const TDeltaColumn* column : FDeltaColumns)
        SetChangeOf(RecordIndex, *column, BcdToStr(-CellAmount(column->AmtFieldIndex, RecordIndex)));
    CalcOneRow(RecordIndex);
    TfrEditableExpBudgetLines::AfterDeleteRow(RecordIndex);
}

// Clears the change instead of restoring the one held before deletion: 100 / -100 / 0 becomes 100
// / empty / 100.
void TfrDeltaBudgetLineEdit::AfterUndeleteRow(int RecordIndex)
{
    for (const TDeltaColumn* column : FDeltaColumns)
        SetChangeOf(RecordIndex, *column, QString());
    CalcOneRow(RecordIndex);
    TfrEditableExpBudgetLines::AfterUndeleteRow(RecordIndex);
}

void TfrDeltaBudgetLineEdit::DeleteSelectedRows(bool WithConfirm)
{
    if (WithConfirm && Utils::ShowMessage(QStringLiteral("Удалить выбранные строки ?"), 4) != IDYES)
        return;
    // With nothing selected the current row is deleted.
    if (!Grid->HasSelection()) {
        DeleteRow();
    } else {
        const TBookmark bookmark = cdsLines->Bookmark();
        // The bookmarks are copied first, so the loop does not depend on the grid's selection
        // staying intact while rows are deleted.
        const std::vector<TBookmark> selected = Grid->SelectedRows().Bookmarks();
        cdsLines->DisableControls();
        try {
            // Goes from the last selected row to the first and checks each bookmark just before
            // use, because an earlier DeleteRow may have made it invalid.
            for (auto it = selected.rbegin(); it != selected.rend(); ++it)
                if (cdsLines->BookmarkValid(*it)) {
                    cdsLines->GotoBookmark(*it);
                    DeleteRow();
                }
        } catch (...) {
            cdsLines->EnableControls();
            throw;
        }
        cdsLines->EnableControls();
        // Returns to the row the user was on, if it is still there.
        if (cdsLines->BookmarkValid(bookmark))
            cdsLines->GotoBookmark(bookmark);
    }
    SetModified(true);
}

// ---- copy and paste ---------------------------------------------------------------------------------

IXMLDOMElement TfrDeltaBudgetLineEdit::InternalCopyLine(int RecordIndex)
{
    // A line of 100 / 20 / 120 is copied as a plain amount of 120. PasteAmounts relies on this
    // form and works out the change against the target line's own amount.
    IXMLDOMElement line = TfrEditableExpBudgetLines::InternalCopyLine(RecordIndex);
    // A copied line carries each total as its amount.
    for (const TDeltaColumn* column : FDeltaColumns) {
        line.setAttribute(column->AmtFieldName, BcdToStr(CellAmount(column->TotalFieldIndex, RecordIndex)));
        line.removeAttribute(column->DeltaFieldName);
        line.removeAttribute(column->TotalFieldName);
    }
    return line;
}

// With a copied 120 and a target of amount 100 and change 30, replacing gives a change of 20 and a
// total of 120, while adding gives a change of 150 and a total of 250. An amount missing from the
// pasted line leaves the target's change alone.
void TfrDeltaBudgetLineEdit::PasteAmounts(const IXMLDOMElement& Line, IXMLDOMElement& Stored, int RecordIndex)
{
    // The pasted amount is a copied total: it replaces the line's total, or is
    // added to its change. The change is written as it stands.
    for (const TDeltaColumn* column : FDeltaColumns) {
        if (!Line.hasAttribute(column->AmtFieldName))
            continue;
        const TBcd pasted = AttrAmount(Line, column->AmtFieldName);
        const TBcd change = OverExistedMode() == oemAdd
                                ? BcdAdd(CellAmount(column->DeltaFieldIndex, RecordIndex), pasted)
                                : BcdSubtract(pasted, CellAmount(column->AmtFieldIndex, RecordIndex));
        Stored.setAttribute(column->DeltaFieldName, BcdToStr(change));
        // Keeps the pasted figure from replacing the target line's own amount.
        Stored.removeAttribute(column->AmtFieldName);
    }
}

// ---- display ------------------------------------------------------------------------------------------

void TfrDeltaBudgetLineEdit::GridGetCellParams(TComponent* Sender, TNColumn* Column, TFont& AFont,
                                               TColor& Background, TGridDrawState State)
{
    // The base styling comes first because the bold flag is then set or cleared on top of it. If
    // the row is not found in the store, the base styling stands.
    TfrEditableExpBudgetLines::GridGetCellParams(Sender, Column, AFont, Background, State);
    int record = -1;
    if (!LinesDataStore->GetByRowID(cdsLines->GetRowID(), record))
        return;
    const TDeltaColumn* own = Column ? DeltaColumnOfField(Column->FieldName()) : nullptr;
    bool bold = false;
    // With FBoldChangedRow on, one non-zero change makes every cell of the row bold. With it off,
    // only the cells of the changed triple are bold, and a column outside the triples, where own
    // is null, stays plain.
    for (const TDeltaColumn* column : FDeltaColumns)
        if ((FBoldChangedRow || column == own) && !CellAmount(column->DeltaFieldIndex, record).IsZero()) {
            bold = true;
            break;
        }
    AFont.Style.setFlag(fsBold, bold);
}

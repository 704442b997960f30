// TLineFrame: what happens between entering an amount cell and posting the
// row to the local editing store: the grid's editing state, Enter and
// double-click, the buffers of values before editing with the EDIT_FLAG
// count, the sums of the row, the lines-changed flag and the host's row
// operations. Nothing here talks to the server.
#include "budget_lines/ExpBudgetLine_Frame.h"

#include "Brondal/Nerror.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Veskar/Client_utils.h"
#include "reference/PlanDoc_Utils.h"
#include "rtl/SysUtils.h"

#include <QCursor>
#include <array>

namespace {

// EDIT_FLAG counts the cells of a row that ValueInGridChange knows to differ from their saved
// values: it goes up by 1 when a cell first leaves its saved value and down by 1 when it comes
// back.
const QString kEditFlag = QStringLiteral("EDIT_FLAG");

// Text typed into an amount cell as an amount: blanks and the thousands
// separator are dropped (the change columns show grouped amounts), "" and "-" are 0.
bool ParseTypedAmount(const QString& Text, Currency& Value)
{
    QString text = Text;
    text.remove(u' ');
    // The no-break space is a usual grouping character in some locales, Russian among them, and
    // removing the plain blank does not touch it.
    text.remove(QChar(0x00A0));
    const QChar thousands = FormatSettings().ThousandSeparator;
    // When both separators are the same character it has to stay, as it may be the decimal one:
    // with "." for both, "1.50" would otherwise be read as 150.
    if (thousands != FormatSettings().DecimalSeparator)
        text.remove(thousands);
    if (text.isEmpty() || text == u"-") {
        Value = Currency();
        return true;
    }
    // Any other text must parse as a whole. On false the caller, SetTextValidZero, raises the
    // message for the user.
    return TryStrToCurr(text, Value);
}

// The saved text and the cell hold the same amount (or the same text).
bool SameAmount(const QString& Saved, const TField* Field)
{
    if (Saved == Field->Text())
        return true;
    // Texts that differ can still be one amount, such as "100" and "100.00", so the saved text is
    // parsed and compared as currency. A saved text that does not parse counts as different.
    Currency saved;
    return TryStrToCurr(Saved, saved) && saved == Field->AsCurrency();
}

// The saved text of a cell's value before its first change; empty is 0.
QString OldAmountText(const TField* Field)
{
    const QString text = VarToStr(Field->OldValue());
    return text.isEmpty() ? QStringLiteral("0") : text;
}

// Field names are made of the stem and the code, so DASSIGN_AMT with 20 and 21 reads DASSIGN_AMT20
// and DASSIGN_AMT21. A field the data set does not have is skipped, and with none found the result
// is 0.
Currency CurrencySum(TNDataSet* DataSet, const QString& Stem, std::initializer_list<int> Codes)
{
    Currency sum;
    for (int code : Codes)
        if (TField* field = DataSet->FindField(Stem + QString::number(code)))
            sum += field->AsCurrency();
    return sum;
}

// One sum of CalcSum: the target gets the sum of the parts, when cdsB has it.
struct TRowSum
{
    const char* Target;
    const char* Stem;
    // The list does not own its numbers. The static tables in CalcSum keep them alive; a copy of a
    // TRowSum that outlives its source would be left with a dangling list.
    std::initializer_list<int> Codes;
    bool AsCurrency;   // else a variant sum, where an empty part empties the sum
};

// A missing target means that the sum is not shown and nothing is done. For the parts the two
// kinds differ: a currency sum skips missing ones, while a variant sum fetches each by FieldByName
// and so expects them to be there.
void ApplySum(TNDataSet* DataSet, const TRowSum& Sum)
{
    TField* target = DataSet->FindField(QLatin1String(Sum.Target));
    if (!target)
        return;
    const QString stem = QLatin1String(Sum.Stem);
    if (Sum.AsCurrency) {
        target->SetValue(Variant(CurrencySum(DataSet, stem, Sum.Codes)));
        return;
    }
    Variant sum;
    bool first = true;
    for (int code : Sum.Codes) {
        const Variant value = DataSet->FieldByName(stem + QString::number(code))->Value();
        sum = first ? value : sum + value;
        first = false;
    }
    target->SetValue(sum);
}

} // namespace

// ---- bindings ---------------------------------------------------------------------------

void TLineFrame::BindEditingEvents()
{
    // The handlers capture this, so the grid and cdsB must not raise events once the frame is
    // gone; both are created with the frame as their owner.
    LineGrid->OnEnter = [this](TComponent* Sender) { LineGridEnter(Sender); };
    LineGrid->OnColEnter = [this](TComponent* Sender) { LineGridColEnter(Sender); };
    LineGrid->OnExit = [this](TComponent* Sender) { LineGridExit(Sender); };
    LineGrid->OnKeyDown = [this](TComponent* Sender, int& Key, TShiftState Shift) { LineGridKeyDown(Sender, Key, Shift); };
    LineGrid->OnDblClick = [this](TComponent* Sender) { LineGridDblClick(Sender); };
    LineGrid->OnMouseDown = [this](TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        LineGridMouseDown(Sender, Button, Shift, X, Y);
    };
    cdsB->OnDataStoreChange = [this](TNDataSet* Sender) { cdsBDataStoreChange(Sender); };
    // Every post of cdsB goes through this pair, whether it comes from a column change, from Enter
    // or from ValueInGridChange: first the totals are redone, then the lines are marked as
    // changed.
    cdsB->BeforePost = [this](TNDataSet* DataSet) { cdsBBeforePost(DataSet); };
    cdsB->AfterPost = [this](TNDataSet* DataSet) { cdsBAfterPost(DataSet); };
}

// ---- the editing state of the grid ------------------------------------------------------

void TLineFrame::LineGridEnter(TComponent* Sender)
{
    // Taking the focus need not change the column, so the column check is run by hand here to set
    // the editing state of the cell that is already selected.
    if (!FIsReference && FCanEdit)
        LineGridColEnter(Sender);
}

void TLineFrame::LineGridColEnter(TComponent*)
{
    if (FIsReference || !FCanEdit)
        return;
    if (cdsB->State() == dsEdit)
        cdsB->Post();   // every column change commits the row
    // Without a selected column the index is negative. The field name then stays empty, which
    // makes the cell not editable further down.
    const int index = LineGrid->SelectedIndex();
    const QString fieldName = index >= 0 ? LineGrid->Columns().Items(index)->FieldName() : QString();
    // Group codes change only through the group actions, never by typing.
    const bool groupField = fieldName == QLatin1String("LINEGROUP_CODE") || fieldName == QLatin1String("MEMGROUP_CODE")
        || fieldName == cdsBLineGroupCode_Caption->FieldName() || fieldName == cdsBMemGroupCode_Caption->FieldName();
    // The checks run from left to right and the data set is looked at last: RecordCount is read
    // only when cdsB is active.
    const bool editable = !fieldName.isEmpty() && IsCanColEdit(fieldName) && !groupField && cdsB->Active()
        && cdsB->RecordCount() > 0;
    Client_utils::SetEditingState(LineGrid, editable);
}

void TLineFrame::LineGridExit(TComponent*)
{
    Client_utils::SetEditingState(LineGrid, false);
}

void TLineFrame::LineGridKeyDown(TComponent*, int& Key, TShiftState)
{
    // With no rows, Enter is left to the grid's own handling.
    if (Key != 13 || !cdsB->Active() || cdsB->IsEmpty())
        return;
    // With the cell editor open, Enter commits the row and moves on. IsColEnterAsTab tells
    // GoNextEditCol at which columns to stop. The post comes first, so the totals are redone
    // before the selection moves.
    if (LineGrid->EditorMode()) {
        if (cdsB->State() == dsEdit)
            cdsB->Post();
        Client_utils::GoNextEditCol(
            LineGrid, [this](const QString& FieldName) { return IsColEnterAsTab(FieldName); }, this);
        return;
    }
    // With no cell editor open, Enter asks the host to edit the line, but not in a reference
    // frame. The key is set to 0 so that it is not handled a second time.
    if (!FIsReference && FOnEditLine) {
        FOnEditLine(nullptr);
        Key = 0;
    }
}

void TLineFrame::LineGridDblClick(TComponent*)
{
    // The event brings no coordinates, so the cell is worked out from the present position of the
    // cursor.
    const QPoint point = LineGrid->mapFromGlobal(QCursor::pos());
    const TGridCoord cell = LineGrid->MouseCoord(point.x(), point.y());
    // Double-clicks above the first data row, such as those on the titles, are ignored. Bof and
    // Eof true together mean that the data set is empty. Unlike Enter, a double-click reaches the
    // host from a reference frame too.
    if (cell.Y < LineGrid->GetTopDataOffset() || !cdsB->Active() || (cdsB->Bof() && cdsB->Eof()))
        return;
    if (FOnEditLine)
        FOnEditLine(nullptr);
}

void TLineFrame::LineGridMouseDown(TComponent*, TMouseButton, TShiftState, int, int)
{
    // The request flag belongs to the namespace and not to a frame, so the first grid clicked
    // takes it. It is cleared before the relayout, so one request leads to one relayout.
    if (!ExpBudgetLine_Frame::GridRelayoutRequested)
        return;
    ExpBudgetLine_Frame::GridRelayoutRequested = false;
    // After a reload that left the layout as it was: columns and rows read anew,
    // the editor hidden unless the grid always shows it, then a full repaint.
    LineGrid->relayout();
    if (!LineGrid->Options().testFlag(dgAlwaysShowEditor))
        LineGrid->SetEditorMode(false);
    LineGrid->Repaint();
}

// ---- buffers of values before editing ----------------------------------------------------

const TSavedCellValues::TField* TLineFrame::FindFieldBuffer(const QString& FieldName) const
{
    return FOrigValues ? FOrigValues->Find(FieldName) : nullptr;
}

TSavedCellValues::TField& TLineFrame::ob_GetFieldBuffer(const QString& FieldName)
{
    return FOrigValues->Get(FieldName);
}

void TLineFrame::ob_CheckChange(const QString& FieldName, const Variant& Value, int)
{
    TSavedCellValues::TField* buffer = FOrigValues->Find(FieldName);
    const qint64 rowID = cdsB->GetRowID();
    if (const QString* saved = buffer ? buffer->Find(rowID) : nullptr; saved && Variant(*saved) == Value)
        buffer->Remove(rowID);
}

void TLineFrame::SaveOriginalValue(const QString& FieldName, const Variant& Value, int ARecIdx)
{
    SaveOriginalValue(ob_GetFieldBuffer(FieldName), Value, ARecIdx);
}

void TLineFrame::SaveOriginalValue(TSavedCellValues::TField& Buffer, const Variant& Value, int ARecIdx)
{
    SaveOriginalText(Buffer, VarToStr(Value), ARecIdx);
}

void TLineFrame::SaveOriginalText(TSavedCellValues::TField& Buffer, const QString& Text, int ARecIdx)
{
    // The value before the first of a series of changes stays; an amount
    // already in its canonical text keeps its string.
    const Currency value = StrToCurrDef(Text, Currency());
    TNumberText chars;
    Buffer.Save(EditingStore->GetRowID(ARecIdx), CurrToText(value, chars) == Text ? Text : CurrToStr(value));
}

bool TLineFrame::IsFieldChange(const QString& FieldName, int RecIdx) const
{
    const TSavedCellValues::TField* buffer = FindFieldBuffer(FieldName);
    TNDataStore* store = cdsB->DataStore();
    if (!buffer || !store || RecIdx < 0 || RecIdx >= store->GetRecordCount())
        return false;
    const QString* saved = buffer->Find(store->GetRowID(RecIdx));
    return saved && !saved->isEmpty();
}

// ---- a cell is edited ------------------------------------------------------------------------

void TLineFrame::ValueInGridChange(TField* Sender)
{
    TSavedCellValues::TField& buffer = ob_GetFieldBuffer(Sender->FieldName());
    const qint64 rowID = cdsB->GetRowID();
    TField* editFlag = cdsB->FindField(kEditFlag);
    auto addToEditFlag = [editFlag](int delta) {
        if (editFlag)
            editFlag->SetValue(Variant(editFlag->AsLargeInt() + delta));
    };

    const QString* savedText = buffer.Find(rowID);
    const bool saved = savedText != nullptr;
    const QString text = saved ? *savedText : OldAmountText(Sender);
    if (saved && !SameAmount(text, Sender)) {
        CalcSum();   // a second change: the row stays in edit
        return;
    }
    if (!saved && Sender->OldValue() == Sender->Value()) {
        cdsB->Cancel();
        return;
    }
    // The sums first (on the way back too: in emExpAssignment no BeforePost
    // step would redo them), so an amount they cannot hold is refused before
    // the mark changes; a post refused afterwards puts the mark back.
    CalcSum();
    auto setMark = [&](bool on) {
        if (on)
            buffer.Save(rowID, text);
        else
            buffer.Remove(rowID);
    };
    const int delta = saved ? -1 : +1;
    addToEditFlag(delta);
    setMark(!saved);
    try {
        cdsB->Post();
    } catch (...) {
        setMark(saved);
        addToEditFlag(-delta);
        throw;
    }
}

// ---- sums of the current row -----------------------------------------------------------------

void TLineFrame::CalcSum()
{
    static const TRowSum kAss{"YEAR_AMT", "ASSIGN_AMT", {20, 21, 22, 23}, false};
    static const TRowSum kAssChange{"DYEAR_AMT", "DASSIGN_AMT", {20, 21, 22, 23}, true};
    static const TRowSum kDistrib{"DISTRIB_YEAR_AMT", "DISTRIB_AMT", {20, 21, 22, 23}, false};
    static const TRowSum kDistribChange{"DDISTRIB_YEAR_AMT", "DDISTRIB_AMT", {20, 21, 22, 23}, true};
    // These targets are looked up and skipped when absent, which matters for DASSIGN_AMT and
    // DDISTRIB_AMT: Init removes both from cdsB when the budget period is not 3.
    static const std::array<TRowSum, 4> kAssignment{{
        {"ASSIGN_AMT", "ASSIGN_AMT", {1, 2, 3}, true},
        {"DISTRIB_AMT", "DISTRIB_AMT", {1, 2, 3}, true},
        {"DASSIGN_AMT", "DASSIGN_AMT", {1, 2, 3}, true},
        {"DDISTRIB_AMT", "DDISTRIB_AMT", {1, 2, 3}, true},
    }};
    // In emAss the amounts 10, 20, 30 and 40 in ASSIGN_AMT20 to ASSIGN_AMT23 give 100 in YEAR_AMT.
    // The sums of the change columns follow only in change mode, and emLim and emExpCash have no
    // sums here.
    switch (FEditMode) {
    case emAss:
        ApplySum(cdsB, kAss);
        if (FChangeMode)
            ApplySum(cdsB, kAssChange);
        break;
    case emDistrib:
        ApplySum(cdsB, kDistrib);
        if (FChangeMode)
            ApplySum(cdsB, kDistribChange);
        break;
    case emExpAssignment:
        for (const TRowSum& sum : kAssignment)
            ApplySum(cdsB, sum);
        break;
    default:
        break;
    }
}

std::vector<TLineFrame::TPostSum> TLineFrame::PostSums() const
{
    struct TSumRule
    {
        const char* Target;
        std::initializer_list<const char*> Parts;
        bool AsCurrency;   // else a variant sum: the target and every part must exist
    };
    static const TSumRule kAss[] = {
        {"Q6MONTH_AMT", {"ASSIGN_AMT20", "ASSIGN_AMT21"}, false},
        {"Q9MONTH_AMT", {"Q6MONTH_AMT", "ASSIGN_AMT22"}, false},
        {"YEAR_AMT", {"Q9MONTH_AMT", "ASSIGN_AMT23"}, false},
    };
    static const TSumRule kAssChange{"DYEAR_AMT", {"DASSIGN_AMT20", "DASSIGN_AMT21", "DASSIGN_AMT22", "DASSIGN_AMT23"}, true};
    static const TSumRule kDistrib{"DISTRIB_YEAR_AMT", {"DISTRIB_AMT20", "DISTRIB_AMT21", "DISTRIB_AMT22", "DISTRIB_AMT23"},
                                false};
    static const TSumRule kDistribChange{
        "DDISTRIB_YEAR_AMT", {"DDISTRIB_AMT20", "DDISTRIB_AMT21", "DDISTRIB_AMT22", "DDISTRIB_AMT23"}, true};

    std::vector<const TSumRule*> rules;
    const TSumRule* change = nullptr;
    if (FEditMode == emAss) {
        for (const TSumRule& rule : kAss)
            rules.push_back(&rule);
        change = &kAssChange;
    } else if (FEditMode == emDistrib) {
        rules.push_back(&kDistrib);
        change = &kDistribChange;
    }
    if (change && FChangeMode && cdsB->FindField(QLatin1String(change->Target)))
        rules.push_back(change);

    auto column = [this](const TField* field) {
        return field ? EditingStore->GetFieldIndex(field->FieldName()) : -1;
    };
    // The mode's totals must exist: a missing one fails the post before anything is written.
    std::vector<TPostSum> sums;
    for (const TSumRule* rule : rules) {
        TPostSum sum;
        sum.Target = cdsB->FieldByName(QLatin1String(rule->Target));
        sum.TargetColumn = column(sum.Target);
        sum.AsCurrency = rule->AsCurrency;
        sums.push_back(std::move(sum));
    }
    for (size_t i = 0; i < rules.size(); ++i)
        for (const char* part : rules[i]->Parts) {
            TField* field = rules[i]->AsCurrency ? cdsB->FindField(QLatin1String(part))
                                                 : cdsB->FieldByName(QLatin1String(part));
            sums[i].Parts.push_back({field, column(field)});
        }
    return sums;
}

void TLineFrame::cdsBBeforePost(TNDataSet*)
{
    for (const TPostSum& sum : PostSums()) {
        if (sum.AsCurrency) {
            Currency total;
            for (const TPostSum::TPart& part : sum.Parts)
                if (part.Field)
                    total += part.Field->AsCurrency();
            sum.Target->SetValue(Variant(total));
            continue;
        }
        Variant total;
        for (size_t i = 0; i < sum.Parts.size(); ++i)
            total = i == 0 ? sum.Parts[i].Field->Value() : total + sum.Parts[i].Field->Value();
        sum.Target->SetValue(total);
    }
}

void TLineFrame::WritePostSums(int Record, const std::vector<TPostSum>& Sums)
{
    // A field of cdsB that the store does not hold has no cell to write or read.
    auto value = [this, Record](int column) { return column >= 0 ? EditingStore->GetValue(column, Record) : Variant::Null(); };
    for (const TPostSum& sum : Sums) {
        if (sum.TargetColumn < 0)
            continue;
        if (sum.AsCurrency) {
            Currency total;
            for (const TPostSum::TPart& part : sum.Parts)
                if (part.Column >= 0)
                    total += EditingStore->GetAsCurrency(part.Column, Record);
            EditingStore->SetValue(sum.TargetColumn, Record, Variant(total));
            continue;
        }
        Variant total;
        for (size_t i = 0; i < sum.Parts.size(); ++i)
            total = i == 0 ? value(sum.Parts[i].Column) : total + value(sum.Parts[i].Column);
        EditingStore->SetValue(sum.TargetColumn, Record, total);
    }
}

void TLineFrame::cdsBAfterPost(TNDataSet*)
{
    // Any completed post counts, even one that brings a cell back to its saved value, so the host
    // is notified then too.
    SetBudgetLinesChanged(true);
}

// ---- the store changed under cdsB ----------------------------------------------------------

void TLineFrame::cdsBDataStoreChange(TNDataSet*)
{
    QStringList fields;
    auto has = [this](const QString& name) { return cdsB->FindField(name) != nullptr; };
    auto years = [](const QString& stem) {
        return QStringList{stem + u'1', stem + u'2', stem + u'3'};
    };
    // Each mode lists the change fields that may have returned to their saved values. The lists
    // hold names only; the values are compared after the switch, against the current row.
    switch (FEditMode) {
    case emDistrib:
        if (has(QStringLiteral("DDISTRIB_AMT1")))
            fields = years(QStringLiteral("DDISTRIB_AMT"));
        break;
    case emAss:
        if (has(QStringLiteral("DASSIGN_AMT1")))
            fields = years(QStringLiteral("DASSIGN_AMT"));
        break;
    case emLim:
        // Limits are entered for one month at a time, so only the field of the current month term
        // is checked.
        if (const QString name = QStringLiteral("PLAN_AMT") + QString::number(FCurrentMonthTerm); has(name))
            fields += name;
        break;
    case emExpCash:
        // One field stands for the whole set of monthly fields. When the plan is kept by quarter,
        // just the codes 30, 33, 36 and 39 are taken from the month terms.
        if (has(QStringLiteral("DEXP_CASH_AMT30")))
            for (const TTermRec& term : FTerms)
                if (term.Kind == tkMonth
                    && (!FExpCashPlanByQuarter || term.Code == 30 || term.Code == 33 || term.Code == 36
                        || term.Code == 39))
                    fields += QStringLiteral("DEXP_CASH_AMT") + QString::number(term.Code);
        break;
    case emExpAssignment:
        for (int n = 1; n <= 3; ++n)
            for (const QString& stem : {QStringLiteral("DASSIGN_AMT"), QStringLiteral("DDISTRIB_AMT")})
                if (const QString name = stem + QString::number(n); has(name))
                    fields += name;
        break;
    default:
        break;
    }
    // Each field is looked up again, since for some modes only the first name of a set was tested
    // above.
    for (const QString& name : fields)
        if (TField* field = cdsB->FindField(name))
            ob_CheckChange(name, field->Value(), 0);
}

// ---- text of an amount -------------------------------------------------------------------

void TLineFrame::GetTextValidZero(TField* Sender, QString& Text, bool)
{
    const QString fieldName = Sender->FieldName();
    if (Sender->AsCurrency().IsZero()) {
        // A line not yet on the server (ID 0 or less, or not a number) shows its
        // editable zero amounts.
        const qint64 id = StrToInt64Def(cdsBID->AsString(), -1);
        if (id <= 0 && IsCanColEdit(fieldName)) {
            Text = QStringLiteral("0.00");
            return;
        }
    }
    // A zero that differs from the inverse store is written out as well. The comparison stands
    // last because it has to look the line up in that store. In the remaining cases Text is left
    // as it came.
    if (Sender->Value() == Variant("0") && FUseIvserse && HasReqLineDiff(fieldName, false))
        Text = QStringLiteral("0.00");
}

void TLineFrame::SetTextValidZero(TField* Sender, const QString& Text)
{
    Currency amount;
    // The text is checked before the data set enters edit state, so a wrong amount raises the
    // error and leaves the row untouched.
    if (!ParseTypedAmount(Text.trimmed(), amount))
        throw EConvertError(QStringLiteral("«%1» не является суммой. Введите число, например 1500.00.")
                                .arg(Text.trimmed()));
    TNDataSet* dataSet = Sender->DataSet();
    // A row in browse state is opened for editing first. If that is refused, the typed amount is
    // dropped without a message.
    if (dataSet->State() == dsBrowse && !dataSet->Edit())
        return;
    Sender->SetValue(Variant(amount));
}

// ---- the lines-changed flag and the host's row operations ---------------------------------

void TLineFrame::SetBudgetLinesChanged(bool Value)
{
    // Passing true notifies the host each time, even when the flag was already set; passing false
    // just resets the flag.
    FBudgetLinesChanged = Value;
    if (Value)
        ChangeData();
}

void TLineFrame::ChangeData()
{
    if (FOnDataChange)
        FOnDataChange(this);
}

namespace {
// The grid may insert and append while the host adds rows, and never by itself
// afterwards, also when the add fails.
class TAddingRows
{
public:
    explicit TAddingRows(TNDBGrid* Grid) : FGrid(Grid)
    {
        FGrid->SetAllowedOperations(FGrid->AllowedOperations() | alopInsertEh | alopAppendEh);
    }
    ~TAddingRows()
    {
        TAllowedOperations allowed = FGrid->AllowedOperations();
        allowed &= ~TAllowedOperations(alopInsertEh | alopAppendEh);
        FGrid->SetAllowedOperations(allowed);
    }
    TAddingRows(const TAddingRows&) = delete;
    TAddingRows& operator=(const TAddingRows&) = delete;

private:
    TNDBGrid* FGrid;
};
} // namespace

int TLineFrame::AddRow(const IXMLDOMElement& Element)
{
    if (cdsB->State() == dsEdit || cdsB->State() == dsInsert)
        cdsB->Post();
    const TAddingRows adding(LineGrid);
    const int index = EditingStore->AddXMLRow(Element, true);
    SetBudgetLinesChanged(true);
    return index;
}

std::vector<int> TLineFrame::AddRows(const std::vector<IXMLDOMElement>& Elements,
                                     const std::vector<TNDataStore::TNFixedCell>& Fixed)
{
    if (Elements.empty())
        return {};
    if (cdsB->State() == dsEdit || cdsB->State() == dsInsert)
        cdsB->Post();
    const TAddingRows adding(LineGrid);
    std::vector<int> records = EditingStore->AddXMLRows(Elements, Fixed);
    SetBudgetLinesChanged(true);
    return records;
}

void TLineFrame::UpdateRow(int RecordIndex, const IXMLDOMElement& Element)
{
    if (cdsB->State() == dsEdit)
        cdsB->Post();
    // The pending edit has gone into the store by now, so the values of the element are the later
    // ones and win.
    EditingStore->UpdateXMLRow(RecordIndex, Element, true);
    SetBudgetLinesChanged(true);
}

void TLineFrame::DeleteRow(int RecordIdx)
{
    EditingStore->DeleteRow(RecordIdx);
    SetBudgetLinesChanged(true);
}

// ---- difference from the inverse store ---------------------------------------------------

bool TLineFrame::HasReqLineDiff(const QString& FieldName, bool NewLinesOnly)
{
    if (!FUseIvserse)
        return false;
    // NewLinesOnly narrows the check to lines that HasNewRequestLine accepts; for the others the
    // answer is no difference.
    if (NewLinesOnly && !PlanDoc_Utils::HasNewRequestLine(cdsB))
        return false;
    TField* field = cdsB->FindField(FieldName);
    if (!field)
        return false;
    const Currency current = field->AsCurrency();
    const QString key = Budget_dm::GetProfileKey({QStringLiteral("#EXPENSE_LINE")}, cdsB, nullptr, QStringLiteral("0"));
    int recIdx = -1;
    // A line with no counterpart differs as soon as it has an amount: 500 gives true, 0 gives
    // false.
    if (!Budget_dm::LocateByKey(InverseStore, key, recIdx))
        return !current.IsZero();
    // A field the inverse store does not hold counts as 0 there.
    const int inverseField = GetCachedFiledIndex(InverseStore, FieldName);
    const Currency inverse = inverseField >= 0 ? InverseStore->GetAsCurrency(inverseField, recIdx) : Currency();
    return current != inverse;
}

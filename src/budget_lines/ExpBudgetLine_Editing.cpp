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

const QString kEditFlag = QStringLiteral("EDIT_FLAG");

// The pair of a row in a buffer: "RowID=saved text". A sorted buffer keeps the
// pairs of one row ID together, so a lower-bound search finds it.
QString PairName(qint64 RowID) { return QString::number(RowID) + u'='; }

bool FindPair(const TStringList* Buffer, qint64 RowID, int& Index)
{
    const QString name = PairName(RowID);
    Buffer->Find(name, Index);
    return Index < Buffer->Count() && Buffer->Strings(Index).startsWith(name);
}

QString SavedText(const TStringList* Buffer, int Index)
{
    const QString& line = Buffer->Strings(Index);
    return line.mid(line.indexOf(u'=') + 1);
}

// Text typed into an amount cell as an amount: blanks and the thousands
// separator are dropped (the change columns show grouped amounts), "" and "-" are 0.
bool ParseTypedAmount(const QString& Text, Currency& Value)
{
    QString text = Text;
    text.remove(u' ');
    text.remove(QChar(0x00A0));
    const QChar thousands = FormatSettings().ThousandSeparator;
    if (thousands != FormatSettings().DecimalSeparator)
        text.remove(thousands);
    if (text.isEmpty() || text == u"-") {
        Value = Currency();
        return true;
    }
    return TryStrToCurr(text, Value);
}

// The saved text and the cell hold the same amount (or the same text).
bool SameAmount(const QString& Saved, const TField* Field)
{
    if (Saved == Field->Text())
        return true;
    Currency saved;
    return TryStrToCurr(Saved, saved) && saved == Field->AsCurrency();
}

// The saved text of a cell's value before its first change; empty is 0.
QString OldAmountText(const TField* Field)
{
    const QString text = VarToStr(Field->OldValue());
    return text.isEmpty() ? QStringLiteral("0") : text;
}

Variant VariantSum(TNDataSet* DataSet, std::initializer_list<const char*> Names)
{
    Variant sum;
    bool first = true;
    for (const char* name : Names) {
        const Variant value = DataSet->FieldByName(QLatin1String(name))->Value();
        sum = first ? value : sum + value;
        first = false;
    }
    return sum;
}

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
    std::initializer_list<int> Codes;
    bool AsCurrency;   // else a variant sum, where an empty part empties the sum
};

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
    LineGrid->OnEnter = [this](TComponent* Sender) { LineGridEnter(Sender); };
    LineGrid->OnColEnter = [this](TComponent* Sender) { LineGridColEnter(Sender); };
    LineGrid->OnExit = [this](TComponent* Sender) { LineGridExit(Sender); };
    LineGrid->OnKeyDown = [this](TComponent* Sender, int& Key, TShiftState Shift) { LineGridKeyDown(Sender, Key, Shift); };
    LineGrid->OnDblClick = [this](TComponent* Sender) { LineGridDblClick(Sender); };
    LineGrid->OnMouseDown = [this](TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        LineGridMouseDown(Sender, Button, Shift, X, Y);
    };
    cdsB->OnDataStoreChange = [this](TNDataSet* Sender) { cdsBDataStoreChange(Sender); };
    cdsB->BeforePost = [this](TNDataSet* DataSet) { cdsBBeforePost(DataSet); };
    cdsB->AfterPost = [this](TNDataSet* DataSet) { cdsBAfterPost(DataSet); };
}

// ---- the editing state of the grid ------------------------------------------------------

void TLineFrame::LineGridEnter(TComponent* Sender)
{
    if (!FIsReference && FCanEdit)
        LineGridColEnter(Sender);
}

void TLineFrame::LineGridColEnter(TComponent*)
{
    if (FIsReference || !FCanEdit)
        return;
    if (cdsB->State() == dsEdit)
        cdsB->Post();   // every column change commits the row
    const int index = LineGrid->SelectedIndex();
    const QString fieldName = index >= 0 ? LineGrid->Columns().Items(index)->FieldName() : QString();
    // Group codes change only through the group actions, never by typing.
    const bool groupField = fieldName == QLatin1String("LINEGROUP_CODE") || fieldName == QLatin1String("MEMGROUP_CODE")
        || fieldName == cdsBLineGroupCode_Caption->FieldName() || fieldName == cdsBMemGroupCode_Caption->FieldName();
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
    if (Key != 13 || !cdsB->Active() || cdsB->IsEmpty())
        return;
    if (LineGrid->EditorMode()) {
        if (cdsB->State() == dsEdit)
            cdsB->Post();
        Client_utils::GoNextEditCol(
            LineGrid, [this](const QString& FieldName) { return IsColEnterAsTab(FieldName); }, this);
        return;
    }
    if (!FIsReference && FOnEditLine) {
        FOnEditLine(nullptr);
        Key = 0;
    }
}

void TLineFrame::LineGridDblClick(TComponent*)
{
    const QPoint point = LineGrid->mapFromGlobal(QCursor::pos());
    const TGridCoord cell = LineGrid->MouseCoord(point.x(), point.y());
    if (cell.Y < LineGrid->GetTopDataOffset() || !cdsB->Active() || (cdsB->Bof() && cdsB->Eof()))
        return;
    if (FOnEditLine)
        FOnEditLine(nullptr);
}

void TLineFrame::LineGridMouseDown(TComponent*, TMouseButton, TShiftState, int, int)
{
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

TStringList* TLineFrame::FindFieldBuffer(const QString& FieldName) const
{
    int index;
    if (!FOrigValues || !FOrigValues->Find(FieldName, index))
        return nullptr;
    return FOrigValues->Objects(index).As<TStringList>();
}

TStringList* TLineFrame::ob_GetFieldBuffer(const QString& FieldName)
{
    int index;
    if (!FOrigValues->Find(FieldName, index)) {
        auto* buffer = new TStringList();
        buffer->SetSorted(true);
        index = FOrigValues->AddObject(FieldName, TStringsObject::Of(buffer));
    }
    TStringList* buffer = FOrigValues->Objects(index).As<TStringList>();
    if (!buffer)
        throw Exception(Format(QStringLiteral("Ошибка при создании буфера для поля %s."), FieldName));
    return buffer;
}

void TLineFrame::ob_CheckChange(const QString& FieldName, const Variant& Value, int)
{
    TStringList* buffer = FindFieldBuffer(FieldName);
    int index;
    if (buffer && FindPair(buffer, cdsB->GetRowID(), index) && Variant(SavedText(buffer, index)) == Value)
        buffer->Delete(index);
}

void TLineFrame::SaveOriginalValue(const QString& FieldName, const Variant& Value, int ARecIdx)
{
    const qint64 rowID = EditingStore->GetRowID(ARecIdx);
    TStringList* buffer = ob_GetFieldBuffer(FieldName);
    int index;
    if (FindPair(buffer, rowID, index))
        return;   // the value before the first of a series of changes stays
    const Currency amount = StrToCurrDef(VarToStr(Value), Currency());
    buffer->Add(PairName(rowID) + CurrToStr(amount));
}

bool TLineFrame::IsFieldChange(const QString& FieldName, int RecIdx) const
{
    const TStringList* buffer = FindFieldBuffer(FieldName);
    TNDataStore* store = cdsB->DataStore();
    if (!buffer || !store || RecIdx < 0 || RecIdx >= store->GetRecordCount())
        return false;
    int index;
    return FindPair(buffer, store->GetRowID(RecIdx), index) && !SavedText(buffer, index).isEmpty();
}

// ---- a cell is edited ------------------------------------------------------------------------

void TLineFrame::ValueInGridChange(TField* Sender)
{
    TStringList* buffer = ob_GetFieldBuffer(Sender->FieldName());
    const qint64 rowID = cdsB->GetRowID();
    TField* editFlag = cdsB->FindField(kEditFlag);
    auto addToEditFlag = [editFlag](int delta) {
        if (editFlag)
            editFlag->SetValue(Variant(editFlag->AsLargeInt() + delta));
    };

    int index;
    const bool saved = FindPair(buffer, rowID, index);
    if (saved && !SameAmount(SavedText(buffer, index), Sender)) {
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
    const QString pair = saved ? buffer->Strings(index) : PairName(rowID) + OldAmountText(Sender);
    auto setMark = [&](bool on) {
        int at;
        if (on)
            buffer->Add(pair);
        else if (FindPair(buffer, rowID, at))
            buffer->Delete(at);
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
    static const std::array<TRowSum, 4> kAssignment{{
        {"ASSIGN_AMT", "ASSIGN_AMT", {1, 2, 3}, true},
        {"DISTRIB_AMT", "DISTRIB_AMT", {1, 2, 3}, true},
        {"DASSIGN_AMT", "DASSIGN_AMT", {1, 2, 3}, true},
        {"DDISTRIB_AMT", "DDISTRIB_AMT", {1, 2, 3}, true},
    }};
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

void TLineFrame::cdsBBeforePost(TNDataSet* DataSet)
{
    auto field = [DataSet](const char* name) { return DataSet->FieldByName(QLatin1String(name)); };
    const QString assign = QStringLiteral("DASSIGN_AMT"), distrib = QStringLiteral("DDISTRIB_AMT");
    if (FEditMode == emAss) {
        // The quarter totals must exist in this mode: a missing one fails the post.
        TField* q6 = field("Q6MONTH_AMT");
        TField* q9 = field("Q9MONTH_AMT");
        TField* year = field("YEAR_AMT");
        q6->SetValue(VariantSum(DataSet, {"ASSIGN_AMT20", "ASSIGN_AMT21"}));
        q9->SetValue(q6->Value() + field("ASSIGN_AMT22")->Value());
        year->SetValue(q9->Value() + field("ASSIGN_AMT23")->Value());
        if (TField* change = DataSet->FindField(QStringLiteral("DYEAR_AMT")); change && FChangeMode)
            change->SetValue(Variant(CurrencySum(DataSet, assign, {20, 21, 22, 23})));
    } else if (FEditMode == emDistrib) {
        field("DISTRIB_YEAR_AMT")
            ->SetValue(VariantSum(DataSet, {"DISTRIB_AMT20", "DISTRIB_AMT21", "DISTRIB_AMT22", "DISTRIB_AMT23"}));
        if (TField* change = DataSet->FindField(QStringLiteral("DDISTRIB_YEAR_AMT")); change && FChangeMode)
            change->SetValue(Variant(CurrencySum(DataSet, distrib, {20, 21, 22, 23})));
    }
}

void TLineFrame::cdsBAfterPost(TNDataSet*)
{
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
        if (const QString name = QStringLiteral("PLAN_AMT") + QString::number(FCurrentMonthTerm); has(name))
            fields += name;
        break;
    case emExpCash:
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
    if (Sender->Value() == Variant("0") && FUseIvserse && HasReqLineDiff(fieldName, false))
        Text = QStringLiteral("0.00");
}

void TLineFrame::SetTextValidZero(TField* Sender, const QString& Text)
{
    Currency amount;
    if (!ParseTypedAmount(Text.trimmed(), amount))
        throw EConvertError(QStringLiteral("«%1» не является суммой. Введите число, например 1500.00.")
                                .arg(Text.trimmed()));
    TNDataSet* dataSet = Sender->DataSet();
    if (dataSet->State() == dsBrowse && !dataSet->Edit())
        return;
    Sender->SetValue(Variant(amount));
}

// ---- the lines-changed flag and the host's row operations ---------------------------------

void TLineFrame::SetBudgetLinesChanged(bool Value)
{
    FBudgetLinesChanged = Value;
    if (Value)
        ChangeData();
}

void TLineFrame::ChangeData()
{
    if (FOnDataChange)
        FOnDataChange(this);
}

int TLineFrame::AddRow(const IXMLDOMElement& Element)
{
    if (cdsB->State() == dsEdit || cdsB->State() == dsInsert)
        cdsB->Post();
    // The grid never inserts or appends rows by itself, also when the add fails.
    struct TRestoreOperations
    {
        TNDBGrid* Grid;
        ~TRestoreOperations()
        {
            TAllowedOperations allowed = Grid->AllowedOperations();
            allowed &= ~TAllowedOperations(alopInsertEh | alopAppendEh);
            Grid->SetAllowedOperations(allowed);
        }
    } restore{LineGrid};
    LineGrid->SetAllowedOperations(LineGrid->AllowedOperations() | alopInsertEh | alopAppendEh);
    const int index = EditingStore->AddXMLRow(Element, true);
    SetBudgetLinesChanged(true);
    return index;
}

void TLineFrame::UpdateRow(int RecordIndex, const IXMLDOMElement& Element)
{
    if (cdsB->State() == dsEdit)
        cdsB->Post();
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
    if (NewLinesOnly && !PlanDoc_Utils::HasNewRequestLine(cdsB))
        return false;
    TField* field = cdsB->FindField(FieldName);
    if (!field)
        return false;
    const Currency current = field->AsCurrency();
    const QString key = Budget_dm::GetProfileKey({QStringLiteral("#EXPENSE_LINE")}, cdsB, nullptr, QStringLiteral("0"));
    int recIdx = -1;
    if (!Budget_dm::LocateByKey(InverseStore, key, recIdx))
        return !current.IsZero();
    // A field the inverse store does not hold counts as 0 there.
    const int inverseField = GetCachedFiledIndex(InverseStore, FieldName);
    const Currency inverse = inverseField >= 0 ? InverseStore->GetAsCurrency(inverseField, recIdx) : Currency();
    return current != inverse;
}

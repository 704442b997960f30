// TLineFrame: loading and origin caching. Every load rebuilds the local
// EditingStore from OriginStore and merges the document amounts of the edit
// mode into it, line by line through the line key.
#include "budget_lines/ExpBudgetLine_Frame.h"

#include "Brondal/Nerror.h"
#include "Brondal/Utils.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Expbudget_utils.h"
#include "Quarn2Veskar/LineKeyIndex.h"
#include "Veskar/SysDM.h"
#include "budget_lines/ExpFilter_Frame.h"
#include "rtl/Currency.h"
#include "services/MessageBox.h"
#include "services/StepTrace.h"
#include "xml/XmlDom.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace {

const QStringList LineKeyProfile{QStringLiteral("#EXPENSE_LINE")};
const QString KeyDefault = QStringLiteral("0");

// cdsB's controls stay disabled for the scope, however it is left. An error of
// the controls as they are told at the end goes on, unless the scope is left by
// an error already: then that one goes on.
class TControlsDisabled
{
public:
    explicit TControlsDisabled(TNDataSet* dataSet) : FDataSet(dataSet), FUncaught(std::uncaught_exceptions())
    {
        FDataSet->DisableControls();
    }
    ~TControlsDisabled() noexcept(false)
    {
        if (std::uncaught_exceptions() == FUncaught) {
            FDataSet->EnableControls();
            return;
        }
        try {
            FDataSet->EnableControls();
        } catch (...) {
        }
    }
    TControlsDisabled(const TControlsDisabled&) = delete;
    TControlsDisabled& operator=(const TControlsDisabled&) = delete;

private:
    TNDataSet* FDataSet;
    int FUncaught;
};

// One document amount merged into a line: the field and the sum field that
// receives the same amount (empty for none).
struct TDocAmount
{
    QString Field;
    QString Sum;
};

void AddQuarters(std::vector<TDocAmount>& list, const QString& prefix, const QString& sum)
{
    for (int code = 20; code <= 23; ++code)
        list.push_back({prefix + QString::number(code), sum});
}

// The amounts of a document row added into an existing line (table A); a line
// made from a document row gets the same list, replacing (table B), except in
// emExpCash, whose new lines carry the document's amounts already.
std::vector<TDocAmount> DocumentAmounts(TEditMode mode, bool threeYearBudget, bool byQuarter, bool changeMode)
{
    std::vector<TDocAmount> list;
    switch (mode) {
    case emAss:
        AddQuarters(list, QStringLiteral("ASSIGN_AMT"), QStringLiteral("YEAR_AMT"));
        break;
    case emDistrib:
        AddQuarters(list, QStringLiteral("DISTRIB_AMT"), QStringLiteral("DISTRIB_YEAR_AMT"));
        break;
    case emExpCash:
        if (byQuarter || !changeMode)
            for (int q = 1; q <= 4; ++q)
                list.push_back({QStringLiteral("EXP_CASH_AMT_Q%1").arg(q), QString()});
        if (!changeMode)
            list.push_back({QStringLiteral("EXP_CASH_AMT_Y"), QString()});
        if (!byQuarter)
            for (int code = 30; code <= 41; ++code)
                list.push_back({QStringLiteral("EXP_CASH_AMT%1").arg(code), QString()});
        break;
    case emExpAssignment: {
        const QString assignSum = threeYearBudget ? QStringLiteral("ASSIGN_AMT") : QString();
        const QString distribSum = threeYearBudget ? QStringLiteral("DISTRIB_AMT") : QString();
        list.push_back({QStringLiteral("ASSIGN_AMT1"), assignSum});
        if (threeYearBudget) {
            list.push_back({QStringLiteral("ASSIGN_AMT2"), assignSum});
            list.push_back({QStringLiteral("ASSIGN_AMT3"), assignSum});
            list.push_back({QStringLiteral("DISTRIB_AMT2"), distribSum});
            list.push_back({QStringLiteral("DISTRIB_AMT3"), distribSum});
        }
        list.push_back({QStringLiteral("DISTRIB_AMT1"), distribSum});
        break;
    }
    default:
        break;
    }
    return list;
}

bool NewLinesTakeAmounts(TEditMode mode)
{
    return mode == emAss || mode == emDistrib || mode == emExpAssignment;
}

// The line key of a store's rows: the "#EXPENSE_LINE" fields resolved once and
// each row looked up in the lines through the key index that
// Budget_dm::LocateByKey uses (the same normalised comparison, "0" for empty),
// from the row's typed cells: no NAME=VALUE text, no value text per row.
class TLineKeyReader
{
public:
    explicit TLineKeyReader(const TNDataStore* store)
        : FStore(store), FFields(Budget_dm::ExpandFieldList(LineKeyProfile.front()))
    {
        for (const QString& name : FFields) {
            const int index = store->GetFieldIndex(name);
            if (index < 0)
                throw ENError(QStringLiteral("Не найдено поле %1").arg(name));
            FIndexes.push_back(index);
        }
    }

    // Builds the key index of the lines now (else the first lookup does).
    void Prepare(TNDataStore* lines) { TLineKeyIndex::Instance().Prepare(lines, FFields); }

    // The first line of lines with the key of each row; -1 when none.
    void LocateAll(TNDataStore* lines, std::vector<int>& found)
    {
        TLineKeyIndex::Instance().FindRows(lines, FFields, FStore, FIndexes, found);
    }

    // The first line of lines with the key of the row; -1 when none.
    int Locate(int row, TNDataStore* lines)
    {
        return TLineKeyIndex::Instance().FindRow(lines, FFields, FStore, FIndexes, row);
    }

private:
    const TNDataStore* FStore;
    QStringList FFields;
    std::vector<int> FIndexes;
};

// A TEMP element holding the row of a document store, in a document of its own.
IXMLDOMElement TempRowElement(IXMLDOMDocument& doc, const TNDataStore* store, int row)
{
    doc = CoDOMDocument::Create();
    IXMLDOMElement element = doc.createElement(QStringLiteral("TEMP"));
    store->GetXMLRow(row, element);
    return element;
}

} // namespace

// ---- RefreshData ----------------------------------------------------------------------

void TLineFrame::RefreshData(qint64 EstimateID, bool DoCache)
{
    if (EstimateID == -1) {
        Expbudget_utils::CloseNDataSet(cdsB);
        return;
    }

    // A blank estimate set by an earlier load survives the clearing below.
    const QString blankParam = QStringLiteral("BLANK_ESTIMATE_ID");
    const TNParam* blank = OriginStore->Params().Find(blankParam);
    const bool keepBlank = blank != nullptr;
    const QString blankValue = blank ? blank->AsString() : QString();

    const QString filter = FilterFrame->GetFilterParams(nullptr);
    const bool oneBudget = !FilterFrame->BudgetFilter();
    const QString budget = QString::number(SysDM->BudgetID());
    const QString estimate = QString::number(EstimateID);

    OriginStore->Params().ClearValues();
    Expbudget_utils::SetDataStoreParams(OriginStore, filter, false, QString());
    if (oneBudget)
        OriginStore->GetParam(QStringLiteral("BUDGET_ID")).SetAsString(budget);
    // A list of estimates from the filter panel replaces the one estimate.
    const bool oneEstimate = OriginStore->Params().ParamValue(QStringLiteral("ESTIMATE_ID_LIST")).isEmpty();
    if (oneEstimate)
        OriginStore->GetParam(QStringLiteral("ESTIMATE_ID")).SetAsString(estimate);
    if (keepBlank)
        OriginStore->GetParam(blankParam).SetAsString(blankValue);

    OriginStoreDoc->Params().ClearValues();
    Expbudget_utils::SetDataStoreParams(OriginStoreDoc, filter, false, QString());
    if (oneBudget)
        OriginStoreDoc->GetParam(QStringLiteral("BUDGET_ID")).SetAsString(budget);
    if (oneEstimate)
        OriginStoreDoc->GetParam(QStringLiteral("ESTIMATE_ID")).SetAsString(estimate);
    const TLineFrameModeInfo& mode = ExpBudgetLine_Frame::ModeInfo(FEditMode);
    if (mode.SendsDocClasses)
        OriginStoreDoc->GetParam(QStringLiteral("EXDOCCLASS_ID_LIST")).SetAsString(QString::fromUtf8(mode.DocClasses));

    OriginStoreLimDoc->Params().ClearValues();
    Expbudget_utils::SetDataStoreParams(OriginStoreLimDoc, filter, false, QString());
    if (oneEstimate)
        OriginStoreLimDoc->GetParam(QStringLiteral("ESTIMATE_ID")).SetAsString(estimate);

    _RefetchData(DoCache, true);
}

void TLineFrame::RefreshData(const QString& AParams, bool DoCache, bool ClearStoreParams)
{
    if (!Expbudget_utils::SetDataStoreParams(OriginStore, AParams, ClearStoreParams, QString())) {
        Expbudget_utils::CloseNDataSet(cdsB);
        return;
    }
    Expbudget_utils::SetDataStoreParams(OriginStore, getDataStoreParams(), false, QString());
    _RefetchData(DoCache, true);
}

void TLineFrame::RefreshInverseData(const QString& AParams)
{
    const bool active = Expbudget_utils::SetDataStoreParams(InverseStore, AParams, true, QString());
    InverseStore->SetActive(active);
    if (!InverseStore->Active()) {
        Expbudget_utils::CloseNDataSet(cdsI);
        return;
    }
    InverseStore->GetParam(QStringLiteral("INVERSE_MODE")).SetAsString(QStringLiteral("1"));
    InverseStore->Refetch();
    if (!cdsI->Active())
        cdsI->Open();
}

// ---- the common reload ----------------------------------------------------------------

void TLineFrame::_RefetchData(bool KeepPosition, bool Rebuild)
{
    quint64 layoutBefore = 0;
    {
        TControlsDisabled controls(cdsB);
        LineGrid->GetSelection().Clear();
        layoutBefore = LineGrid->layoutState();

        // All or nothing: every store of the load is read before any of them
        // changes, so that a failed read leaves the origin, document and editing
        // stores as they were. Where a store reads the values it holds, it keeps
        // its lists, so the read costs little more memory than the answer.
        Services::MarkStep("refetch");
        TNFetchedRows lines = OriginStore->FetchRows();
        TNFetchedRows documents, cashForecasts;
        if (!OriginStoreDoc->ProviderName().isEmpty())
            documents = OriginStoreDoc->FetchRows();
        if (!OriginStoreLimDoc->ProviderName().isEmpty())
            cashForecasts = OriginStoreLimDoc->FetchRows();

        TStringList key;
        bool haveKey = false;
        if (!cdsB->Active()) {
            cdsB->Open();
        } else if (KeepPosition && !cdsB->IsEmpty()) {
            Budget_dm::GetProfileKey(LineKeyProfile, cdsB, &key, KeyDefault);
            haveKey = true;
        }

        Services::MarkStep("fill");
        OriginStore->PutFetchedRows(std::move(lines));
        if (documents)
            OriginStoreDoc->PutFetchedRows(std::move(documents));
        if (cashForecasts)
            OriginStoreLimDoc->PutFetchedRows(std::move(cashForecasts));

        FDeletedRows->Clear();
        // A rebuild replaces every row of cdsB: its view is rebuilt once, then.
        if (FEditMode != emNone && !Rebuild)
            cdsB->SoftRefresh();
        ob_ClearOrigValues();
        if (Rebuild)
            CacheOriginData();

        // The merge's key index serves the position: the lines' key fields
        // have not changed since it was built.
        if (!haveKey || !Budget_dm::LocateByKey(cdsB, key))
            cdsB->First();
        FSysYearLimPeriod = ReadSysYearLimPeriod();
    }
    Services::MarkStep("done");
    // Compared once the grid has seen the reload: a reload that left the grid's
    // layout as it was asks the next mouse press to lay it out again.
    if (LineGrid->layoutState() == layoutBefore)
        ExpBudgetLine_Frame::GridRelayoutRequested = true;
}

// ---- origin caching -------------------------------------------------------------------

void TLineFrame::CacheOriginData()
{
    try {
        BuildEditingStore();
    } catch (...) {
        // No half-merged lines may be shown, edited or saved. cdsB closes first,
        // so that its handlers do not run over the rows being dropped; the store
        // is empty even when a handler raises while it is told.
        CleanUp([this] { Expbudget_utils::CloseNDataSet(cdsB); });
        CleanUp([this] { EditingStore->Clear(); });
        SetBudgetLinesChanged(false);
        throw;
    }
}

void TLineFrame::BuildEditingStore()
{
    {
        // One bulk update from the clearing on: cdsB rebuilds its rows once,
        // when the update ends, instead of after each step.
        TNDataStore::TUpdateLock update(EditingStore);
        Services::MarkStep("copy");
        EditingStore->Clear();
        EditingStore->SetActive(false);
        EditingStore->SetIndexFields(OriginStore->IndexFields());
        EditingStore->SetActive(true);

        TNHeadData& heads = EditingStore->HeadData();
        const TNHeadData& originHeads = OriginStore->HeadData();
        for (int i = 0; i < originHeads.Count(); ++i)
            if (TNHeadItem* item = heads.Find(originHeads.Items(i).Name))
                item->Value = originHeads.Items(i).Value;

        // The copy shares the origin's columns until the merge writes them.
        OriginStore->CopyInTo(EditingStore);

        MergeDocumentRows();
        MergeCashForecastRows();
        Services::MarkStep("rebuild");
    }
    // An open cdsB rebuilt its rows as the update ended; a closed one opens on them.
    if (!cdsB->Active())
        cdsB->Open();
    SetBudgetLinesChanged(false);
}

void TLineFrame::MergeDocumentRows()
{
    const int rows = OriginStoreDoc->GetRecordCount();
    if (rows == 0)
        return;
    const bool threeYearBudget = BudgetDM->GetBudgetPeriod() == 3;
    const std::vector<TDocAmount> amounts =
        DocumentAmounts(FEditMode, threeYearBudget, FExpCashPlanByQuarter, FChangeMode);
    const bool newLinesTakeAmounts = NewLinesTakeAmounts(FEditMode);
    const QString budget = QString::number(SysDM->BudgetID());

    // The fields of the amounts, found at the first line that takes them.
    std::vector<TStoreAmount> fields;
    auto resolved = [&]() -> const std::vector<TStoreAmount>& {
        if (fields.empty())
            for (const TDocAmount& amount : amounts)
                fields.push_back(ResolveStoreAmount(OriginStoreDoc, EditingStore, amount.Field, amount.Sum));
        return fields;
    };

    TLineKeyReader key(OriginStoreDoc);
    Services::MarkStep("index");
    key.Prepare(EditingStore);
    Services::MarkStep("merge");
    // The lines of the rows first: the new lines they need are then made room
    // for at once, so that the first of them does not copy every column the
    // editing store shares with OriginStore, and no column grows row by row.
    // A row's first line with its key is a line of the origin whenever there
    // is one, so finding it before the new lines are added changes nothing.
    std::vector<int> lines;
    key.LocateAll(EditingStore, lines);
    const int missing = int(std::count(lines.begin(), lines.end(), -1));
    if (missing > 0)
        EditingStore->ReserveRows(EditingStore->GetRecordCount() + missing);
    for (int row = 0; row < rows; ++row) {
        int record = lines[size_t(row)];
        if (record < 0)
            record = key.Locate(row, EditingStore);   // a new line made for an earlier row
        if (record >= 0) {
            for (const TStoreAmount& amount : resolved())
                AddStoreAmount(OriginStoreDoc, EditingStore, amount, row, record, false);
            continue;
        }

        // A line the lines provider did not deliver: a new local line.
        IXMLDOMDocument doc;
        IXMLDOMElement element = TempRowElement(doc, OriginStoreDoc, row);
        if (FChangeMode)
            ChangeXMLRowChangeMode(element, true);
        element.setAttribute(QStringLiteral("ID"), QString::number(Utils::Gen_ID()));
        element.setAttribute(QStringLiteral("BUDGET_ID"), budget);
        EditingStore->AddXMLRow(element, false);
        if (newLinesTakeAmounts && (record = key.Locate(row, EditingStore)) >= 0)
            for (const TStoreAmount& amount : resolved())
                AddStoreAmount(OriginStoreDoc, EditingStore, amount, row, record, true);
    }
}

void TLineFrame::MergeCashForecastRows()
{
    const int rows = OriginStoreLimDoc->GetRecordCount();
    if (rows == 0)
        return;
    const QString budget = QString::number(SysDM->BudgetID());
    QStringList currentYearFields;
    for (const TTermRec& term : FTerms)
        if (term.Kind == tkCurrentYear)
            currentYearFields += QStringLiteral("PLAN_AMT") + QString::number(term.Code);
    std::vector<TStoreAmount> fields;
    auto resolved = [&]() -> const std::vector<TStoreAmount>& {
        if (fields.empty())
            for (const QString& field : currentYearFields)
                fields.push_back(ResolveStoreAmount(OriginStoreLimDoc, EditingStore, field, QString()));
        return fields;
    };

    TLineKeyReader key(OriginStoreLimDoc);
    for (int row = 0; row < rows; ++row) {
        const int record = key.Locate(row, EditingStore);
        if (record >= 0) {
            for (const TStoreAmount& amount : resolved())
                AddStoreAmount(OriginStoreLimDoc, EditingStore, amount, row, record, false);
            continue;
        }

        IXMLDOMDocument doc;
        IXMLDOMElement element = TempRowElement(doc, OriginStoreLimDoc, row);
        if (FChangeMode)
            for (const TTermRec& term : FTerms) {
                const QString code = QString::number(term.Code);
                const QString plain = QStringLiteral("PLAN_AMT") + code;
                element.setAttribute(QStringLiteral("DPLAN_AMT") + code, element.attribute(plain));
                element.removeAttribute(plain);
            }
        element.setAttribute(QStringLiteral("ID"), QString::number(Utils::Gen_ID()));
        element.setAttribute(QStringLiteral("BUDGET_ID"), budget);
        EditingStore->AddXMLRow(element, false);
    }
}

TLineFrame::TStoreAmount TLineFrame::ResolveStoreAmount(TNDataStore* Source, TNDataStore* Dest,
                                                        const QString& FieldName, const QString& SumFieldName)
{
    QString destName = FieldName;
    QString sumName = SumFieldName;
    if (FChangeMode) {
        destName.prepend(u'D');
        if (!sumName.isEmpty())
            sumName.prepend(u'D');
    }
    auto indexOf = [this](TNDataStore* store, const QString& name) {
        const int index = GetCachedFiledIndex(store, name);
        if (index < 0)
            throw ENError(QStringLiteral("Не найдено поле %1").arg(name));
        return index;
    };
    TStoreAmount amount;
    amount.Source = indexOf(Source, FieldName);
    amount.Dest = indexOf(Dest, destName);
    amount.Sum = sumName.isEmpty() ? -1 : indexOf(Dest, sumName);
    return amount;
}

// Inside the bulk update of the merge: typed cells, no notice per row.
void TLineFrame::AddStoreAmount(TNDataStore* Source, TNDataStore* Dest, const TStoreAmount& Amount, int SourceRow,
                                int DestRow, bool Replace)
{
    const Currency amount = Source->GetAsCurrency(Amount.Source, SourceRow);
    Dest->SetAsCurrency(Amount.Dest, DestRow, Replace ? amount : amount + Dest->GetAsCurrency(Amount.Dest, DestRow));
    if (Amount.Sum >= 0)
        Dest->SetAsCurrency(Amount.Sum, DestRow, Dest->GetAsCurrency(Amount.Sum, DestRow) + amount);
}

int TLineFrame::GetCachedFiledIndex(TNDataStore* Store, const QString& FieldName)
{
    const QString key = Store->Name() + u';' + FieldName;
    const auto cached = FFieldIndexList->constFind(key);
    if (cached != FFieldIndexList->constEnd())
        return cached.value();
    const int index = Store->GetFieldIndex(FieldName);
    FFieldIndexList->insert(key, index);
    return index;
}

// ---- values of the current line -------------------------------------------------------

Variant TLineFrame::GetFieldValue(const QString& FieldNames)
{
    if (FieldNames.contains(u';'))
        return cdsB->FieldValues(FieldNames);
    return cdsB->FieldByName(FieldNames)->Value();
}

Variant TLineFrame::GetCurrentKeyValues(const QString& AIndexFields)
{
    if (!AIndexFields.isEmpty())
        return GetFieldValue(Utils::DeleteDash(AIndexFields));
    return cdsB->FieldValues(Utils::DeleteDash(cdsB->IndexFieldNames()));
}

// ---- dropping the local changes -------------------------------------------------------

void TLineFrame::CancelEditing(bool NoConfirmation)
{
    if (!NoConfirmation
        && Utils::ShowMessage(
               QStringLiteral("Все изменения в бюджетной строке будут потеряны. Отменить редактирование?"), 0x34)
               != IDYES)
        return;

    // A value typed and not yet posted is a local change too: the rebuilt line
    // keeps its row ID, so the edit would otherwise be posted onto it.
    if (cdsB->State() == dsEdit || cdsB->State() == dsInsert)
        cdsB->Cancel();
    TControlsDisabled controls(cdsB);
    TStringList key;
    const bool haveKey = cdsB->Active() && !cdsB->IsEmpty();
    if (haveKey)
        Budget_dm::GetProfileKey(LineKeyProfile, cdsB, &key, KeyDefault);
    FDeletedRows->Clear();
    ob_ClearOrigValues();
    CacheOriginData();
    if (haveKey)
        Budget_dm::LocateByKey(cdsB, key);
}

// ---- headers and local marks ----------------------------------------------------------

void TLineFrame::CopyHeaders()
{
    if (EditingStore->Active())
        EditingStore->SetActive(false);
    EditingStore->HeadData().Clear();
    EditingStore->SetHeadersUtilized(false);
    EditingStore->HeadData().AppendCopies(OriginStore->HeadData());
    EditingStore->SetHeadersUtilized(OriginStore->HeadersUtilized());
}

void TLineFrame::SynchronizeStoresFields()
{
    std::vector<TNDataStore*> targets{OriginStore};
    if (FUseIvserse)
        targets.push_back(InverseStore);
    targets.push_back(OriginStoreDoc);
    targets.push_back(OriginStoreLimDoc);

    const TNFieldData& fields = EditingStore->FieldData();
    for (TNDataStore* target : targets)
        for (int i = 0; i < fields.Count(); ++i) {
            const TNFieldDataItem& field = fields.Items(i);
            if (FLocalOnlyFields.contains(u',' + field.Name() + u','))
                continue;
            if (field.Name().compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
                continue;
            if (TNFieldDataItem* own = target->FieldData().Find(field.Name()))
                own->LocalOnly = field.LocalOnly;
        }
}

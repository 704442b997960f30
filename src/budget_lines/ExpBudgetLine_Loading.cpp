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
#include "xml/XmlDom.h"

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

// The line key of a store's rows: the "#EXPENSE_LINE" fields resolved once, the
// values read per row and looked up in the lines through the key index that
// Budget_dm::LocateByKey uses (the same normalised comparison, "0" for empty),
// without building and parsing a NAME=VALUE text for every document row.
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
        FValues.resize(FFields.size());
    }

    // The first line of lines with the key of the row; -1 when none.
    int Locate(int row, TNDataStore* lines)
    {
        for (qsizetype i = 0; i < FFields.size(); ++i)
            FValues[i] = FStore->GetAsString(FIndexes[size_t(i)], row);
        return TLineKeyIndex::Instance().Find(lines, FFields, FValues);
    }

private:
    const TNDataStore* FStore;
    QStringList FFields;
    std::vector<int> FIndexes;
    QStringList FValues;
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

// ---- the line being merged ----------------------------------------------------------

// The amounts written into one line of the editing store while a document row
// is merged: kept per field and written back in one row update.
struct TLineFrame::TAmountRow
{
    TNDataStore* Store = nullptr;
    int Record = -1;
    std::vector<Variant> Values;
    std::vector<bool> Given;
    std::vector<Currency> Pending;
    std::vector<int> Touched;

    void Start(TNDataStore* store, int record)
    {
        Store = store;
        Record = record;
        const size_t fields = size_t(store->FieldCount());
        if (Values.size() != fields) {
            Values.assign(fields, Variant());
            Given.assign(fields, false);
            Pending.assign(fields, Currency());
        }
    }

    Currency Amount(int field) const
    {
        return Given[size_t(field)] ? Pending[size_t(field)] : Store->GetAsCurrency(field, Record);
    }

    void SetAmount(int field, Currency value)
    {
        if (!Given[size_t(field)]) {
            Given[size_t(field)] = true;
            Touched.push_back(field);
        }
        Pending[size_t(field)] = value;
    }

    void Write()
    {
        if (Touched.empty())
            return;
        for (int field : Touched)
            Values[size_t(field)] = Variant(Pending[size_t(field)]);
        Store->UpdateRowValues(Record, Values, Given, nullptr);
        for (int field : Touched) {
            Given[size_t(field)] = false;
            Values[size_t(field)] = Variant();
        }
        Touched.clear();
    }
};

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

        OriginStore->Refetch();
        if (!OriginStoreDoc->ProviderName().isEmpty())
            OriginStoreDoc->Refetch();
        if (!OriginStoreLimDoc->ProviderName().isEmpty())
            OriginStoreLimDoc->Refetch();

        TStringList key;
        bool haveKey = false;
        if (!cdsB->Active()) {
            cdsB->Open();
        } else if (KeepPosition && !cdsB->IsEmpty()) {
            Budget_dm::GetProfileKey(LineKeyProfile, cdsB, &key, KeyDefault);
            haveKey = true;
        }

        FDeletedRows->Clear();
        if (FEditMode != emNone)
            cdsB->SoftRefresh();
        ob_ClearOrigValues();
        if (Rebuild)
            CacheOriginData();

        if (!haveKey || !Budget_dm::LocateByKey(cdsB, key))
            cdsB->First();
        FSysYearLimPeriod = ReadSysYearLimPeriod();
    }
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
        EditingStore->Clear();
        EditingStore->SetActive(false);
        EditingStore->SetIndexFields(OriginStore->IndexFields());
        EditingStore->SetActive(true);

        TNHeadData& heads = EditingStore->HeadData();
        const TNHeadData& originHeads = OriginStore->HeadData();
        for (int i = 0; i < originHeads.Count(); ++i)
            if (TNHeadItem* item = heads.Find(originHeads.Items(i).Name))
                item->Value = originHeads.Items(i).Value;

        OriginStore->CopyInTo(EditingStore);
        // The copy is announced only when the update ends; the key index must not wait.
        Budget_dm::InvalidateKeyIndex(EditingStore);
        if (!cdsB->Active())
            cdsB->Open();

        TAmountRow line;
        MergeDocumentRows(line);
        MergeCashForecastRows(line);
    }

    cdsB->SoftRefresh();
    SetBudgetLinesChanged(false);
}

void TLineFrame::MergeDocumentRows(TAmountRow& Line)
{
    const int rows = OriginStoreDoc->GetRecordCount();
    if (rows == 0)
        return;
    const bool threeYearBudget = BudgetDM->GetBudgetPeriod() == 3;
    const std::vector<TDocAmount> amounts =
        DocumentAmounts(FEditMode, threeYearBudget, FExpCashPlanByQuarter, FChangeMode);
    const bool newLinesTakeAmounts = NewLinesTakeAmounts(FEditMode);
    const QString budget = QString::number(SysDM->BudgetID());

    TLineKeyReader key(OriginStoreDoc);
    for (int row = 0; row < rows; ++row) {
        int record = key.Locate(row, EditingStore);
        if (record >= 0) {
            Line.Start(EditingStore, record);
            for (const TDocAmount& amount : amounts)
                AddStoreAmount(OriginStoreDoc, EditingStore, amount.Field, row, Line, amount.Sum, false);
            Line.Write();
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
        if (newLinesTakeAmounts && (record = key.Locate(row, EditingStore)) >= 0) {
            Line.Start(EditingStore, record);
            for (const TDocAmount& amount : amounts)
                AddStoreAmount(OriginStoreDoc, EditingStore, amount.Field, row, Line, amount.Sum, true);
            Line.Write();
        }
    }
}

void TLineFrame::MergeCashForecastRows(TAmountRow& Line)
{
    const int rows = OriginStoreLimDoc->GetRecordCount();
    if (rows == 0)
        return;
    const QString budget = QString::number(SysDM->BudgetID());
    QStringList currentYearFields;
    for (const TTermRec& term : FTerms)
        if (term.Kind == tkCurrentYear)
            currentYearFields += QStringLiteral("PLAN_AMT") + QString::number(term.Code);

    TLineKeyReader key(OriginStoreLimDoc);
    for (int row = 0; row < rows; ++row) {
        const int record = key.Locate(row, EditingStore);
        if (record >= 0) {
            Line.Start(EditingStore, record);
            for (const QString& field : currentYearFields)
                AddStoreAmount(OriginStoreLimDoc, EditingStore, field, row, Line, QString(), false);
            Line.Write();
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

void TLineFrame::AddStoreAmount(TNDataStore* Source, TNDataStore* Dest, const QString& FieldName, int SourceRow,
                                TAmountRow& DestRow, const QString& SumFieldName, bool Replace)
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
    const int source = indexOf(Source, FieldName);
    const int dest = indexOf(Dest, destName);
    const int sum = sumName.isEmpty() ? -1 : indexOf(Dest, sumName);

    const Currency amount = Source->GetAsCurrency(source, SourceRow);
    DestRow.SetAmount(dest, Replace ? amount : amount + DestRow.Amount(dest));
    if (sum >= 0)
        DestRow.SetAmount(sum, DestRow.Amount(sum) + amount);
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

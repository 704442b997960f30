// The per-line control settings of the lines grid: disabled checks, contract
// controls, the year-limit period and expenditure-obligation control. Each
// change goes to the server at once as a BUDGETLINE request; the grid's row is
// written only after the answer was processed, so a refused request changes
// nothing locally.
#include "budget_lines/ExpBudgetLine_Frame.h"

#include "budget_lines/ContractControls_Form.h"
#include "budget_lines/DirectionControls_Form.h"
#include "budget_lines/DisabledChecks_Form.h"
#include "budget_lines/YearLimitPeriods_Form.h"

#include "Brondal/Nerror.h"
#include "Brondal/Servintf.h"
#include "Quarn2Veskar/Budgconstraint.h"
#include "Quarn2Veskar/Expbudget_utils.h"
#include "services/ModalRunner.h"
#include "xml/XmlDom.h"
#include "xml/XmlWriter.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace {

// A dialog of the frame, freed in every case.
template <class T>
using TDialogPtr = std::unique_ptr<T, void (*)(TComponent*)>;

template <class T>
TDialogPtr<T> NewDialog(TLineFrame* frame)
{
    return TDialogPtr<T>(Create<T>(frame, frame), &TComponent::Free);
}

// A request document holding the lone element Root.
IXMLDOMDocument NewRequest(const char* root)
{
    IXMLDOMDocument doc = CoDOMDocument::Create();
    doc.appendChild(doc.createElement(QString::fromLatin1(root)));
    return doc;
}

// The element a dialog is filled from: the fields' display texts as attributes.
QString DialogXml(std::initializer_list<std::pair<const char*, QString>> attributes)
{
    IXMLDOMDocument doc = NewRequest("BUDGETLINE");
    IXMLDOMElement root = doc.documentElement();
    for (const auto& [name, value] : attributes)
        root.setAttribute(QString::fromLatin1(name), value);
    return doc.xml();
}

// The all-lines loops walk cdsB in ID order with its controls disabled. The
// index fields, the current line and the controls come back in every case; a
// row edit left open by a failure is cancelled first.
class TLineWalk
{
public:
    explicit TLineWalk(TNDataSet* dataSet)
        : FDataSet(dataSet), FIndexFields(dataSet->IndexFields()), FRowID(dataSet->GetRowID()),
          FExceptions(std::uncaught_exceptions())
    {
        FDataSet->DisableControls();
        try {
            FDataSet->SetIndexFields(QStringLiteral("ID"));
        } catch (...) {
            FDataSet->EnableControls();
            throw;
        }
    }
    ~TLineWalk()
    {
        try {
            if (std::uncaught_exceptions() > FExceptions
                && (FDataSet->State() == dsEdit || FDataSet->State() == dsInsert))
                FDataSet->Cancel();
            FDataSet->SetIndexFields(FIndexFields);
            if (FRowID != 0)
                FDataSet->LocateByRowID(FRowID);
        } catch (...) {
            // Restoring must not hide the failure that is on its way to the host.
        }
        FDataSet->EnableControls();
    }
    TLineWalk(const TLineWalk&) = delete;
    TLineWalk& operator=(const TLineWalk&) = delete;

    template <class Fn>
    void ForEach(Fn visit)
    {
        for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next())
            visit();
    }

private:
    TNDataSet* FDataSet;
    QString FIndexFields;
    qint64 FRowID;
    int FExceptions;
};

// The "change_checks" request of one line.
void SetDisabledChecksRequest(IXMLDOMDocument& request, const QString& id, qint64 checks)
{
    IXMLDOMElement root = request.documentElement();
    root.setAttribute(QStringLiteral("action"), "change_checks");
    root.setAttribute(QStringLiteral("ID"), id);
    root.setAttribute(QStringLiteral("DISABLED_CHECKS"), checks);
}

} // namespace

void TLineFrame::BindControlRequests()
{
    actDisabledChecks->OnExecute = [this](TComponent* s) { actDisabledChecksExecute(s); };
    actAllDisabledChecks->OnExecute = [this](TComponent* s) { actAllDisabledChecksExecute(s); };
    actContractControls->OnExecute = [this](TComponent* s) { actContractControlsExecute(s); };
    actYearLimPeriod->OnExecute = [this](TComponent* s) { actYearLimPeriodExecute(s); };
    actDirectionControl->OnExecute = [this](TComponent* s) { actDirectionControlExecute(s); };
    actDirectionControlAll->OnExecute = [this](TComponent* s) { actDirectionControlAllExecute(s); };
    cdsBDISABLED_CHECKS->OnGetText = [this](TField* f, QString& text, bool display) {
        cdsBDISABLED_CHECKSGetText(f, text, display);
    };
}

// ---- the write sequence -------------------------------------------------------------

void TLineFrame::SendLineRequest(IXMLDOMDocument& Request)
{
    // The answer takes the request's place.
    Request = ExecLineRequest(Request);
}

IXMLDOMDocument TLineFrame::ExecLineRequest(const IXMLDOMDocument& Request)
{
    return ExecLineRequest(Request.xmlUtf8());
}

void TLineFrame::SendRowRequest(TNDataStore* Store, const QString& Action, const QString& Tag,
                                const std::vector<int>& Records, const QStringList& SetNames,
                                const std::vector<qint64>& Values)
{
    // Written straight from the store's columns: a tree of every row would
    // cost more than the text.
    TXmlWriter text;
    const TNXMLRowWriter rows(*Store, Tag, SetNames);
    text.Reserve(64 + rows.RowSizeHint() * qsizetype(Records.size()));
    text.StartElement("BUDGETLINE");
    text.Attribute("action", Action);
    std::vector<qint64> values(size_t(SetNames.size()));
    for (size_t i = 0; i < Records.size(); ++i) {
        std::fill(values.begin(), values.end(), Values[Values.size() == 1 ? 0 : i]);
        rows.Write(text, Records[i], values);
    }
    text.EndElement();
    ExecLineRequest(text.TakeUtf8());
}

IXMLDOMDocument TLineFrame::ExecLineRequest(const QByteArray& Request)
{
    const QString text = Servintf::ExecXMLUtf8(Request);
    // A document of its own for the answer. An answer that is not XML leaves
    // it empty: ProcessResult then raises for the missing root, as for a refusal.
    IXMLDOMDocument answer = CoDOMDocument::Create();
    answer.loadXML(text);
    Expbudget_utils::ProcessResult(answer.documentElement(), GetObj(), TShowMethods(smDefault));
    return answer;
}

void TLineFrame::WriteCurrentLine(std::initializer_list<std::pair<TField*, qint64>> Values)
{
    const qint64 rowID = cdsB->GetRowID();
    cdsB->Edit();
    try {
        for (const auto& [field, value] : Values)
            field->SetAsLargeInt(value);
        const bool linesChanged = IsBudgetLinesChanged();
        cdsB->Post();
        SetBudgetLinesChanged(linesChanged);
    } catch (...) {
        if (cdsB->State() == dsEdit)
            cdsB->Cancel();
        throw;
    }
    // The line by its row ID: a handler of the post may have moved the cursor.
    int record = -1;
    if (!EditingStore->GetByRowID(rowID, record))
        return;
    QStringList names;
    for (const auto& [field, value] : Values)
        names += field->FieldName();
    CopyFieldsToOrigin({record}, names);
}

std::vector<int> TLineFrame::WriteLinesBack(const QStringList& FieldNames, const std::vector<TLineValues>& Lines)
{
    cdsB->CheckBrowseMode();
    std::vector<int> columns;
    for (const QString& name : FieldNames) {
        const int column = GetCachedFiledIndex(EditingStore, name);
        if (column < 0)
            throw ENError(QStringLiteral("Не найдено поле %1").arg(name));
        columns.push_back(column);
    }
    std::vector<int> records;
    records.reserve(Lines.size());
    TNDataStore::TUpdateLock update(EditingStore);
    for (const TLineValues& line : Lines) {
        int record = -1;
        if (!EditingStore->GetByRowID(line.RowID, record))
            continue;
        for (size_t k = 0; k < columns.size() && k < line.Values.size(); ++k)
            EditingStore->SetValue(columns[k], record, line.Values[k]);
        records.push_back(record);
    }
    return records;
}

// OriginStore is what CancelEditing rebuilds the grid from: without the new
// values there, a cancel would show the old settings and a later all-lines
// write would send them back to the server.
void TLineFrame::CopyFieldsToOrigin(const std::vector<int>& Records, const QStringList& FieldNames)
{
    if (!OriginStore->Active() || !OriginStore->AllowChangeData() || Records.empty())
        return;
    const QStringList keyFields = EditingStore->IndexFields().split(u';', Qt::SkipEmptyParts);
    TNIndexDef* index = OriginStore->IndexDefs().FindKey(keyFields.join(u';'), true, true);
    if (!index)
        return;
    std::vector<int> keyColumns;
    for (const QString& key : keyFields) {
        const int column = GetCachedFiledIndex(EditingStore, key);
        if (column < 0)
            return;
        keyColumns.push_back(column);
    }
    std::vector<std::pair<int, int>> columns;   // editing, origin
    for (const QString& name : FieldNames) {
        const int editing = GetCachedFiledIndex(EditingStore, name);
        const int origin = GetCachedFiledIndex(OriginStore, name);
        if (editing >= 0 && origin >= 0)
            columns.emplace_back(editing, origin);
    }
    // The written fields are no key fields, so the index stays built throughout.
    TNDataStore::TUpdateLock update(OriginStore);
    for (int record : Records) {
        if (record < 0)
            continue;
        const int position = index->FindExact(EditingStore, keyColumns, record);
        if (position < 0)
            continue;
        const int originRecord = index->Get(position);
        for (const auto& [editing, origin] : columns)
            OriginStore->SetValue(origin, originRecord, EditingStore->GetValue(editing, record));
    }
}

void TLineFrame::WriteAcceptedLines(const QStringList& FieldNames, const std::vector<TLineValues>& Lines)
{
    const bool linesChanged = IsBudgetLinesChanged();
    try {
        const std::vector<int> records = WriteLinesBack(FieldNames, Lines);
        CopyFieldsToOrigin(records, FieldNames);
        if (!records.empty())
            ChangeData();
    } catch (...) {
        CleanUp([this] { _RefetchData(true, true); });
        throw;
    }
    SetBudgetLinesChanged(linesChanged);
}

// ---- the single-line writes ---------------------------------------------------------

void TLineFrame::SaveDisabledChecks(qint64 Value)
{
    if (cdsBID->AsLargeInt() <= 0)
        return;
    IXMLDOMDocument request = NewRequest("BUDGETLINE");
    SetDisabledChecksRequest(request, cdsBID->AsString(), Value);
    SendLineRequest(request);
    WriteCurrentLine({{cdsBDISABLED_CHECKS, Value}});
}

void TLineFrame::SaveContractControls(int ConGoods, int ConGoodsPrice, int ConStage)
{
    IXMLDOMDocument request = NewRequest("BUDGETLINE");
    IXMLDOMElement root = request.documentElement();
    root.setAttribute(QStringLiteral("action"), "change_contract_controls");
    root.setAttribute(QStringLiteral("ID"), cdsBID->AsString());
    root.setAttribute(QStringLiteral("CONGOODS"), ConGoods);
    root.setAttribute(QStringLiteral("CONGOODS_PRICE"), ConGoodsPrice);
    root.setAttribute(QStringLiteral("CONSTAGE"), ConStage);
    SendLineRequest(request);
    WriteCurrentLine({{cdsBCONGOODS, ConGoods}, {cdsBCONGOODS_PRICE, ConGoodsPrice}, {cdsBCONSTAGE, ConStage}});
}

void TLineFrame::SaveLimPeriod(int Value)
{
    IXMLDOMDocument request = NewRequest("BUDGETLINE");
    IXMLDOMElement root = request.documentElement();
    root.setAttribute(QStringLiteral("action"), "change_year_lim_period");
    root.setAttribute(QStringLiteral("ID"), cdsBID->AsString());
    root.setAttribute(QStringLiteral("YEAR_LIM_PERIOD"), Value);
    SendLineRequest(request);
    WriteCurrentLine({{cdsBYEAR_LIM_PERIOD, Value}});
}

void TLineFrame::SaveDirectionControlTask(IXMLDOMElement& Element, qint64 ID, int Value)
{
    Element.setAttribute(QStringLiteral("action"), "change_direction_control");
    Element.setAttribute(QStringLiteral("ID"), ID);
    Element.setAttribute(QStringLiteral("DIRECTION_CONTROL"), Value);
}

// ---- the actions ----------------------------------------------------------------------

void TLineFrame::actDisabledChecksExecute(TComponent*)
{
    auto dialog = NewDialog<TfrmDisabledChecks>(this);
    dialog->SetXMLData(DialogXml({{"ID", cdsBID->AsString()}, {"DISABLED_CHECKS", cdsBDISABLED_CHECKS->AsString()}}));
    if (dialog->ShowModal() == mrOk)
        SaveDisabledChecks(dialog->Checks());
}

void TLineFrame::actAllDisabledChecksExecute(TComponent*)
{
    auto dialog = NewDialog<TfrmDisabledChecks>(this);
    dialog->SetXMLData(DialogXml({{"ID", cdsBID->AsString()}, {"DISABLED_CHECKS", cdsBDISABLED_CHECKS->AsString()}}));
    if (dialog->ShowModal() != mrOk)
        return;
    // The listed checks take the dialog's value on every line; each line keeps
    // its own bits of the checks the dialog does not show.
    const qint64 listed = dialog->ListedChecks();
    const qint64 checks = dialog->Checks() & listed;
    // One request per line: a failure stops the walk, the lines before it keep
    // their new set (the server has it too). They are written back together.
    // The lines' requests differ in two values only: one document serves them all.
    std::vector<TLineValues> accepted;
    std::exception_ptr failure;
    IXMLDOMDocument request = NewRequest("BUDGETLINE");
    SetDisabledChecksRequest(request, QString(), checks);
    IXMLDOMElement root = request.documentElement();
    const QString idName = QStringLiteral("ID"), checksName = QStringLiteral("DISABLED_CHECKS");
    {
        TLineWalk walk(cdsB);
        try {
            walk.ForEach([&] {
                if (!DisabledChecksChangeAllowed() || cdsBID->AsLargeInt() <= 0)
                    return;
                const qint64 value = checks | (cdsBDISABLED_CHECKS->AsLargeInt() & ~listed);
                root.setAttribute(idName, cdsBID->AsString());
                root.setAttribute(checksName, value);
                ExecLineRequest(request);
                accepted.push_back({cdsB->GetRowID(), {Variant(value)}});
            });
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!failure) {
        WriteAcceptedLines({QStringLiteral("DISABLED_CHECKS")}, accepted);
        return;
    }
    CleanUp([&] { WriteAcceptedLines({QStringLiteral("DISABLED_CHECKS")}, accepted); });
    std::rethrow_exception(failure);
}

void TLineFrame::actContractControlsExecute(TComponent*)
{
    auto dialog = NewDialog<TfrmContractControls>(this);
    dialog->SetXMLData(DialogXml({{"ID", cdsBID->AsString()},
                                  {"CONGOODS", cdsBCONGOODS->AsString()},
                                  {"CONGOODS_PRICE", cdsBCONGOODS_PRICE->AsString()},
                                  {"CONSTAGE", cdsBCONSTAGE->AsString()}}));
    if (dialog->ShowModal() == mrOk)
        SaveContractControls(dialog->ConGoods(), dialog->ConGoodsPrice(), dialog->ConStage());
}

void TLineFrame::actYearLimPeriodExecute(TComponent*)
{
    auto dialog = NewDialog<TfrmYearLimitPeriods>(this);
    dialog->SetXMLData(DialogXml({{"ID", cdsBID->AsString()}, {"YEAR_LIM_PERIOD", cdsBYEAR_LIM_PERIOD->AsString()}}));
    if (dialog->ShowModal() == mrOk)
        SaveLimPeriod(dialog->YearLimPeriod());
}

void TLineFrame::actDirectionControlExecute(TComponent*)
{
    auto dialog = NewDialog<TfrmDirectionControls>(this);
    dialog->SetCaption(QStringLiteral("Контроль расходных обязательств"));
    dialog->SetXMLData(DialogXml({{"DIRECTION_CONTROL", cdsBDIRECTION_CONTROL->AsString()}}));
    if (dialog->ShowModal() != mrOk)
        return;
    const qint64 value = dialog->DirectionControl();
    IXMLDOMDocument request = NewRequest("BUDGETLINE");
    IXMLDOMElement root = request.documentElement();
    SaveDirectionControlTask(root, cdsBID->AsLargeInt(), static_cast<int>(static_cast<quint32>(value)));
    SendLineRequest(request);
    WriteCurrentLine({{cdsBDIRECTION_CONTROL, value}});
}

void TLineFrame::actDirectionControlAllExecute(TComponent*)
{
    qint64 andMask = 0x3FFFFFFFFFFFFFFF;
    qint64 orMask = 0;
    auto dialog = NewDialog<TfrmDirectionControls>(this);
    {
        TLineWalk walk(cdsB);
        walk.ForEach([&] {
            if (cdsBID->AsLargeInt() > 0) {
                andMask &= cdsBDIRECTION_CONTROL->AsLargeInt();
                orMask |= cdsBDIRECTION_CONTROL->AsLargeInt();
            }
        });
    }
    dialog->SetCaption(QStringLiteral("Контроль расходных обязательств по всем строкам"));
    dialog->CheckedMask = andMask;
    dialog->NotCheckedMask = orMask;
    dialog->isDirectionControlAll = true;
    dialog->SetXMLData(DialogXml({{"DIRECTION_CONTROL", QStringLiteral("0")}}));
    if (dialog->ShowModal() != mrOk)
        return;

    // A checked class is set on every line, an unchecked one cleared, a mixed
    // one keeps each line's own bit; bits beyond the classes are cleared.
    const qint64 checked = dialog->DirectionControl();
    const qint64 gray = dialog->GrayMask();
    std::vector<TLineValues> lines;
    {
        IXMLDOMDocument request = NewRequest("TASK");
        IXMLDOMElement task = request.documentElement();
        TLineWalk walk(cdsB);
        walk.ForEach([&] {
            const qint64 id = cdsBID->AsLargeInt();
            if (id <= 0)
                return;
            const qint64 value = checked | (gray & cdsBDIRECTION_CONTROL->AsLargeInt());
            IXMLDOMElement line = task.appendChild(request.createElement(QStringLiteral("BUDGETLINE")));
            SaveDirectionControlTask(line, id, static_cast<int>(static_cast<quint32>(value)));
            lines.push_back({cdsB->GetRowID(), {Variant(value)}});
        });
        SendLineRequest(request);
    }

    // The lines change only once the server took the batch: a failed or
    // refused request leaves them, and the lines-changed flag, as they were.
    WriteAcceptedLines({QStringLiteral("DIRECTION_CONTROL")}, lines);
}

// ---- grid and field hooks ---------------------------------------------------------------

bool TLineFrame::IsColEnterAsTab(const QString& FieldName) const
{
    const TField* field = cdsB->FindField(FieldName);
    return field && IsCanColEdit(FieldName) && field->DataType() == ftBCD;
}

void TLineFrame::cdsBDISABLED_CHECKSGetText(TField* Sender, QString& Text, bool DisplayText)
{
    Text = DisplayText ? Budgconstraint::DisabledChecksString(Sender->AsLargeInt(), Budgconstraint::BudgConstraints,
                                                              Budgconstraint::LimDocsConstraints, FLimDocsEnabled,
                                                              false, QStringLiteral(";"))
                       : QString();
}

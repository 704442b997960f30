// The budget group (LINEGROUP_CODE) and the accounting, memorial group
// (MEMGROUP_CODE) of lines. An action only opens the host's line-group
// reference, a child of the frame's client object named after the frame; the
// pick comes back later as event 0 from that child and is written then: to the
// server first, then into the grid's stores.
#include "budget_lines/ExpBudgetLine_Frame.h"

#include "Quarn2Veskar/Quarnutils.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"
#include "xml/XmlDom.h"

#include <numeric>

namespace {

const QString kLineGroupKind = QStringLiteral("LINEGROUP");

// What a pick of one reference child writes.
struct TGroupPick
{
    const char* Suffix;
    bool AllLines;
    bool LineGroup;   // LINEGROUP_CODE
    bool MemGroup;    // MEMGROUP_CODE
};

// In the order the senders are compared.
const TGroupPick kPicks[] = {
    {"/LineGroupRef", false, true, false},  {"/AllLineGroupRef", true, true, false},
    {"/MemGroupRef", false, false, true},   {"/AllMemGroupRef", true, false, true},
    {"/AllGroupRef", false, true, true},
};

// Lifts a field's read-only mark for a write by the frame itself.
class TFieldWrite
{
public:
    explicit TFieldWrite(TField* field) : FField(field), FReadOnly(field->ReadOnly()) { FField->SetReadOnly(false); }
    ~TFieldWrite() { FField->SetReadOnly(FReadOnly); }
    TFieldWrite(const TFieldWrite&) = delete;
    TFieldWrite& operator=(const TFieldWrite&) = delete;

private:
    TField* FField;
    bool FReadOnly;
};

// Writes Code into the column of every row of the store, in one update bracket.
void WriteColumn(TNDataStore* store, const QString& fieldName, qint64 code)
{
    const int column = store->GetFieldIndex(fieldName);
    if (column < 0)
        return;
    TNDataStore::TUpdateLock update(store);
    const Variant value(code);
    for (int record = 0; record < store->GetRecordCount(); ++record)
        store->SetValue(column, record, value);
}

} // namespace

void TLineFrame::BindLineGroups()
{
    actLineGroupChange->OnExecute = [this](TComponent* s) { actLineGroupChangeExecute(s); };
    actAllLineGroupChange->OnExecute = [this](TComponent* s) { actAllLineGroupChangeExecute(s); };
    actMemGroupChange->OnExecute = [this](TComponent* s) { actMemGroupChangeExecute(s); };
    actAllMemGroupChange->OnExecute = [this](TComponent* s) { actAllMemGroupChangeExecute(s); };
    actAllGroupChange->OnExecute = [this](TComponent* s) { actAllGroupChangeExecute(s); };
    for (TField* field : {static_cast<TField*>(LINEGROUP), static_cast<TField*>(cdsBMEMGROUP_CODE)})
        field->OnGetText = [this](TField* Sender, QString& Text, bool DisplayText) {
            LINEGROUPGetText(Sender, Text, DisplayText);
        };
}

void TLineFrame::LINEGROUPGetText(TField*, QString& Text, bool)
{
    if (Text == u"0")
        Text.clear();
}

// ---- opening the reference ------------------------------------------------------------

void TLineFrame::actLineGroupChangeExecute(TComponent*)
{
    OpenLineGroupReference(QStringLiteral("/LineGroupRef"), QStringLiteral("LINEGROUPS"), LINEGROUP);
}

void TLineFrame::actAllLineGroupChangeExecute(TComponent*)
{
    OpenLineGroupReference(QStringLiteral("/AllLineGroupRef"), QStringLiteral("LINEGROUPS"), LINEGROUP);
}

void TLineFrame::actMemGroupChangeExecute(TComponent*)
{
    OpenLineGroupReference(QStringLiteral("/MemGroupRef"), QStringLiteral("MEMGROUPS"), cdsBMEMGROUP_CODE);
}

void TLineFrame::actAllMemGroupChangeExecute(TComponent*)
{
    OpenLineGroupReference(QStringLiteral("/AllMemGroupRef"), QStringLiteral("MEMGROUPS"), cdsBMEMGROUP_CODE);
}

void TLineFrame::actAllGroupChangeExecute(TComponent*)
{
    // On a caption column the reference starts on the code the caption shows.
    const TField* selected = LineGrid->SelectedField();
    const TField* code = selected && selected->FieldKind() == fkLookup ? cdsB->FindField(selected->KeyFields())
                                                                       : nullptr;
    OpenLineGroupReference(QStringLiteral("/AllGroupRef"), QString(), code);
}

void TLineFrame::OpenLineGroupReference(const QString& Suffix, const QString& Selector, const TField* PositionOn)
{
    IClientObject* obj = GetObj();
    if (!obj)
        throw Exception(QStringLiteral("Справочник групп строк недоступен: окно не связано с объектом клиента"));
    const QString path = Name() + Suffix;
    // A reference opened before is found again by its path and reused.
    IClientObject* child = obj->FindChild(path);
    IReference* reference = child ? child->QueryReference()
                                  : ClientObjects::OpenReference(obj, kLineGroupKind, path, QString(), Selector);
    if (!reference)
        throw Exception(QStringLiteral("Объект \"%1\" не является справочником групп строк").arg(path));
    if (PositionOn)
        reference->Locate(QStringLiteral("CODE"), Variant(PositionOn->DisplayText()));
    reference->Show();
}

// ---- receiving the pick -----------------------------------------------------------------

void TLineFrame::NotifyEvent(IClientObject* Sender, uint32_t EventCode, const Variant& Data, uint16_t& Processed)
{
    TStdFrame::NotifyEvent(Sender, EventCode, Data, Processed);
    if (EventCode != NE_CHILD_RESULT || !Sender)
        return;
    IReference* reference = Sender->QueryReference();
    if (!reference)
        return;
    const QString path = Sender->GetPath();
    for (const TGroupPick& pick : kPicks) {
        if (path != Name() + QLatin1String(pick.Suffix))
            continue;
        // A pick without a readable code is "no group".
        const qint64 code = StrToInt64Def(VarToStr(reference->GetFieldValue(QStringLiteral("CODE"))), 0);
        QStringList names;
        if (pick.LineGroup)
            names += LINEGROUP->FieldName();
        if (pick.MemGroup)
            names += cdsBMEMGROUP_CODE->FieldName();
        if (pick.AllLines) {
            SaveBudgetLineGroupAll(names, code);
            ChangeLocalCodeValueAll(pick.LineGroup ? static_cast<TField*>(LINEGROUP) : cdsBMEMGROUP_CODE, code);
        } else {
            SaveBudgetLineGroup(names, code);
            if (pick.LineGroup)
                ChangeLocalCodeValue(LINEGROUP, code);
            if (pick.MemGroup)
                ChangeLocalCodeValue(cdsBMEMGROUP_CODE, code);
        }
        return;
    }
}

// ---- writing the group ------------------------------------------------------------------

void TLineFrame::SaveBudgetLineGroup(const QStringList& CodeNames, qint64 Code)
{
    SendLineGroupRequest(CodeNames, Code, false);
}

void TLineFrame::SaveBudgetLineGroupAll(const QStringList& CodeNames, qint64 Code)
{
    SendLineGroupRequest(CodeNames, Code, true);
}

void TLineFrame::SendLineGroupRequest(const QStringList& CodeNames, qint64 Code, bool AllRows)
{
    Quarnutils::TWaitGuard wait;
    if (!EditingStore->GetAllFetched()) {
        bool sortsByCode = false;
        for (const QString& name : CodeNames)
            sortsByCode = sortsByCode || cdsB->IndexFields().contains(name, Qt::CaseInsensitive);
        if (AllRows || sortsByCode)
            EditingStore->FetchAll(-1);
    }
    std::vector<int> records;
    if (AllRows) {
        // Every row, saved or not, shown or filtered out: the server decides.
        records.resize(size_t(EditingStore->GetRecordCount()));
        std::iota(records.begin(), records.end(), 0);
    } else {
        int record = -1;
        if (!EditingStore->GetByRowID(cdsB->GetRowID(), record))
            return;
        records.push_back(record);
    }
    SendRowRequest(EditingStore, QStringLiteral("change_linegroup"), QStringLiteral("EXDOC"), records, CodeNames,
                   {Code});
}

void TLineFrame::ChangeLocalCodeValue(TField* Field, qint64 Code)
{
    // The group fields are read-only to the user, not to the frame.
    TFieldWrite write(Field);
    WriteCurrentLine({{Field, Code}});
}

void TLineFrame::ChangeLocalCodeValueAll(TField* Field, qint64 Code)
{
    // Straight into the stores: neither the lines-changed flag nor the host's
    // data-changed callback hears of it.
    TNDataStore* store = Field->DataSet() ? Field->DataSet()->DataStore() : nullptr;
    if (store && store->GetRecordCount() > 0) {
        WriteColumn(store, Field->FieldName(), Code);
        LineGrid->Invalidate();
    }
    if (OriginStore->Active())
        WriteColumn(OriginStore, Field->FieldName(), Code);
}

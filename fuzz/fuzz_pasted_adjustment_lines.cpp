// Lines pasted into the editable adjustment lines frame: the LINE elements of
// a text of any content, pasted onto the shown lines (replacing or adding) or
// as new lines, are taken, or refused whole with the rows as they were (the
// paste is checked before its first change). The lines the frame then copies
// paste back over themselves, replacing, without a refusal and add no line.
#include "FuzzHost.h"
#include "FuzzSupport.h"

#include "Brondal/Dbutils.h"
#include "Brondal/GridUtils.h"
#include "budget_lines/adjustment/EditableExpBudgetLines_Frame.h"
#include "rtl/Exceptions.h"
#include "xml/XmlDom.h"

#include <memory>

namespace {

const QString Provider = QStringLiteral("EXPBUDGLINES");
const QString Amount = QStringLiteral("ASSIGN_AMT");
const QString Status = QStringLiteral("DISPSTATUS_ID");

// The test host with three adjustment lines on its emulated server, the third
// on a status that forbids editing.
TTestHost& Host()
{
    static std::unique_ptr<TTestHost> host = [] {
        std::unique_ptr<TTestHost> made = Fuzz::NewBudgetClientHost();
        EmulatedServer& server = made->Server();
        TEmulatedTable& lines = server.AddTable(Provider, {QStringLiteral("ID"), QStringLiteral("ESTIMATE_ID"),
                                                           QStringLiteral("RECIPIENT_ID"), QStringLiteral("KFSR_CODE"),
                                                           QStringLiteral("KVR_CODE"), QStringLiteral("LINEGROUP_CODE"),
                                                           Amount, Status});
        lines.AddRow({"1", "101", "11", "0102", "851", "", "100.50", "1"});
        lines.AddRow({"2", "101", "11", "0104", "244", "", "200", ""});
        lines.AddRow({"3", "101", "12", "0113", "244", "", "300", "2"});
        return made;
    }();
    return *host;
}

TfrEditableExpBudgetLines* Frame()
{
    static TfrEditableExpBudgetLines* frame = [] {
        auto* made = Create<TfrEditableExpBudgetLines>(nullptr);
        made->SetName(QStringLiteral("frEditable"));
        made->LinesDataStore->FieldData().Add(Status, dtLong);
        Dbutils::AddCurrencyFieldDef(made->LinesDataStore, Amount, false);
        TField* field = Dbutils::AddCurrencyField(made->cdsLines, Amount, QStringLiteral("Лимиты"));
        Dbutils::AddColumn(made->Grid, field, fvtSum);
        made->ApplyProfile();
        made->AddEditableField(field);
        made->SetEditClientObjectName(QStringLiteral("LINE"));
        made->Init(nullptr, nullptr, QStringLiteral("ESTIMATE_ID=101"));
        return made;
    }();
    return frame;
}

// Pastes the element answering every question with yes; false when it was refused.
bool Paste(TfrEditableExpBudgetLines* frame, const IXMLDOMElement& lines)
{
    return Fuzz::TakenAnsweringYes(Host(), [frame, &lines] { frame->InternalPaste(lines); });
}

// The shown lines that may be edited, copied as the frame copies a selection.
IXMLDOMElement CopyEditable(TfrEditableExpBudgetLines* frame, IXMLDOMDocument& doc)
{
    IXMLDOMElement root = doc.appendChild(doc.createElement(QStringLiteral("LINES")));
    TNDataSet* shown = frame->cdsLines;
    TNDataStore* store = frame->LinesDataStore;
    const int status = store->GetFieldIndex(Status);
    for (shown->First(); !shown->Eof(); shown->Next()) {
        int record = -1;
        if (store->GetByRowID(shown->GetRowID(), record) && store->GetAsString(status, record).toLongLong() <= 1)
            frame->Grid->SelectedRows().SetCurrentRowSelected(true);
    }
    if (frame->Grid->HasSelection())
        frame->InternalCopy(root);
    return root;
}

void Check(TfrEditableExpBudgetLines* frame, const IXMLDOMElement& lines, const QString& text)
{
    TNDataStore* store = frame->LinesDataStore;
    const QString before = Fuzz::StoreRows(store);
    const bool taken = Paste(frame, lines);
    FUZZ_CHECK(!frame->IsPaste() && !frame->cdsLines->ControlsDisabled(), text);
    if (!taken) {
        FUZZ_CHECK(Fuzz::StoreRows(store) == before, text + QStringLiteral("\n-- rows after --\n") + Fuzz::StoreRows(store));
        FUZZ_CHECK(!frame->IsModified(), text);
        return;
    }
    IXMLDOMDocument clip = NewDocument();
    const IXMLDOMElement copied = CopyEditable(frame, clip);
    if (!copied.firstChild())
        return;
    const int count = store->GetRecordCount();
    // Adding them would double every amount, which a currency may not hold.
    frame->SetOverExistedMode(oemReplace);
    FUZZ_CHECK(Paste(frame, copied), text + QStringLiteral("\n-- copied as --\n") + clip.xml());
    FUZZ_CHECK(store->GetRecordCount() == count, text + QStringLiteral("\n-- copied as --\n") + clip.xml());
}

} // namespace

// The host, the frame and one paste before the first input: what they cache
// once (fonts among it) is no leak of an input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::EnsureApplication();
    Host();
    TfrEditableExpBudgetLines* frame = Frame();
    IXMLDOMDocument clip = NewDocument();
    Paste(frame, CopyEditable(frame, clip));
    frame->Cancel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IXMLDOMDocument doc = NewDocument();
    if (!doc.loadXML(Fuzz::Bytes(data, size)))
        return 0;   // the DOM's own target covers what does not load
    const QString text = doc.xml();
    TfrEditableExpBudgetLines* frame = Frame();
    for (TOverExistedMode mode : {oemReplace, oemAdd}) {
        Host().Server().ClearLog();   // the server's log would grow with every input
        frame->Cancel();
        frame->SetOverExistedMode(mode);
        Check(frame, doc.documentElement().cloneNode(true), text);
    }
    frame->Cancel();
    return 0;
}

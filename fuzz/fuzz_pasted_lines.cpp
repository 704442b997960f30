// Lines pasted from the clipboard: a text of any content pasted into a loaded
// lines grid is taken, or refused whole with the rows as they were (the text
// is checked before the first change). A line the grid then copies pastes
// back into the same grid without a refusal and adds no line.
#include "FuzzHost.h"
#include "FuzzSupport.h"

#include "budget_lines/ExpBudgetLine_Frame.h"
#include "rtl/Exceptions.h"
#include "xml/XmlDom.h"

#include <memory>

namespace {

constexpr qint64 EstimateID = 101;

// The test host with three lines of limits on its emulated server.
TTestHost& Host()
{
    static std::unique_ptr<TTestHost> host = [] {
        std::unique_ptr<TTestHost> made = Fuzz::NewBudgetClientHost();
        EmulatedServer& server = made->Server();
        TEmulatedTable& lines = server.AddTable(BudgetClientSetup::LinesProvider,
                                                {QStringLiteral("ID"), QStringLiteral("ESTIMATE_ID"),
                                                 QStringLiteral("BUDGET_ID"), QStringLiteral("RECIPIENT_ID"),
                                                 QStringLiteral("KFSR_CODE"), QStringLiteral("KVR_CODE"),
                                                 QStringLiteral("ASSIGN_AMT20"), QStringLiteral("ASSIGN_AMT21")});
        lines.AddRow({"1", "101", "7", "11", "0101", "851", "100", "10"});
        lines.AddRow({"2", "101", "7", "11", "0102", "851", "200", ""});
        lines.AddRow({"3", "101", "7", "12", "0102", "244", "300", "30"});
        return made;
    }();
    return *host;
}

TLineFrame* Frame()
{
    static TLineFrame* frame = [] {
        TLineFrame* made = Create<TLineFrame>(nullptr);
        made->SetName(QStringLiteral("LineFrame"));
        made->Init(nullptr, emAss, nullptr, false, {}, {}, {}, {}, false, QStringLiteral("Lines"), {}, fvtNon, false,
                   nullptr, {}, {});
        made->ApplyProfile();
        made->SetCanEdit(true);
        return made;
    }();
    return frame;
}

// Pastes the text answering every question with yes; false when it was refused.
bool Paste(TLineFrame* frame, const QString& text)
{
    Host().Clipboard().setAsText(text);
    return Fuzz::TakenAnsweringYes(Host(), [frame] { frame->PasteActionExecute(nullptr); });
}

} // namespace

// The host, the frame and one paste before the first input: what they cache
// once (fonts among it) is no leak of an input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::EnsureApplication();
    Host();
    TLineFrame* frame = Frame();
    frame->RefreshData(EstimateID, false);
    Paste(frame, frame->GetXmlLinesData());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TLineFrame* frame = Frame();
    Host().Server().ClearLog();   // the server's log would grow with every input
    frame->RefreshData(EstimateID, false);
    TNDataStore* store = frame->EditingStore;
    const QString before = Fuzz::StoreRows(store);
    const QString text = Fuzz::Text(data, size);

    if (!Paste(frame, text)) {
        FUZZ_CHECK(Fuzz::StoreRows(store) == before, text);
        FUZZ_CHECK(!frame->IsBudgetLinesChanged(), text);
        return 0;
    }
    FUZZ_CHECK(frame->cdsB->RecordCount() == store->GetRecordCount(), text);
    if (store->GetRecordCount() == 0)
        return 0;
    const QString copied = frame->GetXmlLinesData();
    const int count = store->GetRecordCount();
    FUZZ_CHECK(Paste(frame, copied), text + QStringLiteral("\n-- copied as --\n") + copied);
    FUZZ_CHECK(store->GetRecordCount() == count, text + QStringLiteral("\n-- copied as --\n") + copied);
    return 0;
}

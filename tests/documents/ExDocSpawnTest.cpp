// Spawning from a notice: the requests of every spawn action of the editor and
// of the list, the answers gathered and announced, and the loop that an error
// answer stops.
#include "Brondal/NDBGrid.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Veskar/ClientParams.h"
#include "Veskar/Docprocessing.h"
#include "Veskar/List_Frame.h"
#include "Veskar/SysDM.h"
#include "documents/ExDocDoc_Form.h"
#include "documents/ExDocList_Form.h"
#include "documents/ExDocSpawn.h"
#include "host/testing/BudgetClientSetup.h"
#include "host/testing/TestClientTree.h"
#include "host/testing/TestHost.h"
#include "tests/documents/EstimateFixture.h"
#include "tests/documents/NoticeFixture.h"

#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// One EXCHANGE line is enough to let the editor's spawn actions run; the document without lines
// further down spawns nothing. The ID 40 and VERSION 1 come back in the requests expected from the
// editor, and DOC_NUMBER 12 shows that the host received the document.
const char* const kNotice =
    R"(<EXDOC ID="40" VERSION="1" DOC_NUMBER="12" DOC_DATE="2026-03-01" ESTIMATE_ID="101"><EXCHANGE>)"
    R"(<EXCHANGE LINE_NUMBER="1" RECIPIENT_ID="5" KFSR_CODE="0102" KVR_CODE="851" YEAR_AMT="100"/>)"
    R"(</EXCHANGE></EXDOC>)";

// Keeps what a window is told as "code:data" strings in order of arrival, so one comparison of
// Events checks the number, order and content of the notifications. It leaves the last argument as
// it came.
class TRecordingWindow : public INotifyHandler {
public:
    void NotifyEvent(IClientObject*, uint32_t EventCode, const Variant& Data, uint16_t&) override
    {
        Events << QStringLiteral("%1:%2").arg(EventCode).arg(VarToStr(Data));
    }
    QStringList Events;
};

class ExDocSpawnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallNoticeClient();
        // The estimate's ID 101 is the one that the notice and the EXDOC rows below name in
        // ESTIMATE_ID.
        AddEstimateRow(Host.Server(), {{"ID", "101"}, {"ESTKIND_ID", "2"}, {"ORG_ID", "5"}});
        // Three lines of two documents of class 14.
        TEmulatedTable& exdoc = Host.Server().AddTable(
            "EXDOC", {"ID", "VERSION", "DOCUMENTCLASS_ID", "DOC_DATE", "ESTIMATE_ID", "LINE_NUMBER",
                      "LINE_COUNT", "KFSR_CODE", "KVR_CODE"});
        // Store records 0 and 1 are both document 1, version 3, and record 2 is document 2,
        // version 1. Picking records 0, 2, 1 therefore yields documents 1, 2, 1, which tells
        // requests per row from requests per document.
        exdoc.AddRow({"1", "3", "14", "2026-03-01", "101", "1", "2", "0102", "851"});
        exdoc.AddRow({"1", "3", "14", "2026-03-01", "101", "2", "2", "0103", "851"});
        exdoc.AddRow({"2", "1", "14", "2026-03-02", "101", "1", "1", "0102", "851"});
        EditorWindow = Host.Tree().AddWindow("\\EXDOC\\Edit_40", "EXDOC");
        ListWindow = Host.Tree().AddWindow("\\EXDOC\\List", "EXDOC");
    }
    // The task log flag and the system parameter are set through globals, not through the fixture,
    // so they are put back here; otherwise a setting made by one test would reach the next.
    void TearDown() override
    {
        TComponent::Free(Editor);
        TComponent::Free(List);
        docProc->Clear();
        ClientParams::SetDocumentTaskLog(false);
        SysDM->RemoveSysParam("budgdistrib.spawn_upper_doc");
        ResetNoticeClient();
    }
    // Frees the editor of the previous call first, so a loop can open one per class. The pointer
    // returned earlier is dead after the next call.
    TExDocDocForm* OpenEditor(int classNum = 15, const QString& xml = QString::fromUtf8(kNotice))
    {
        TComponent::Free(Editor);
        Editor = Create<TExDocDocForm>(nullptr);
        Editor->Init("EXDOC", EditorWindow, classNum, QString(), "EDITOR=BUDGETLINE");
        Editor->SetXMLData(xml);
        return Editor;
    }
    // Call it once per test: List holds a single form, and TearDown frees only that one. The table
    // rows must be as wanted before the call, since RefreshList reads them here.
    TExDocListForm* OpenList()
    {
        List = Create<TExDocListForm>(nullptr);
        List->Init("EXDOC", ListWindow, "CLASS_ID=14", false);
        List->RefreshList(false);
        return List;
    }
    // Selects store records in this order.
    void Select(std::initializer_list<int> records)
    {
        // The old selection goes first, so that just the records asked for remain, in the order
        // given. The selection takes row IDs, hence the step through GetRowID.
        List->Grid->SelectedRows().Clear();
        for (int record : records)
            List->Grid->SelectedRows().SetSelected(List->ExDocStore->GetRowID(record), true);
    }
    // Take RequestCount just before the action and pass it as first; requests sent while the forms
    // were opened then stay out of the comparison.
    QStringList RequestsSince(int first)
    {
        const QStringList& log = Host.Server().RequestLog();
        return log.mid(first);
    }

    TTestHost Host;
    TTestClientObject* EditorWindow = nullptr;
    TTestClientObject* ListWindow = nullptr;
    TExDocDocForm* Editor = nullptr;
    TExDocListForm* List = nullptr;
};

// Writes the attributes in a fixed order, because requests are compared as whole strings. The
// class is always 14, the CLASS_ID that OpenList gives the list.
QString Doc(const char* tag, const char* id, const char* version, const char* action, const char* spawnClass)
{
    return QStringLiteral(R"(<%1 ID="%2" VERSION="%3" class="14" action="%4" spawn_class="%5"/>)")
        .arg(QString::fromLatin1(tag), QString::fromLatin1(id), QString::fromLatin1(version),
             QString::fromLatin1(action), QString::fromLatin1(spawnClass));
}

// Every spawn action, as the request(s) it sends: the editor's over its
// document, the list's over three selected lines of two documents (in the
// order picked: document 1, document 2, document 1 again).
TEST_F(ExDocSpawnTest, EveryActionSendsItsRequests)
{
    OpenEditor();
    OpenList();
    struct TCase {
        bool FromList;
        const char* Action;
        QStringList Requests;
    };
    // These actions send one request per selected row, not per document, so document 1 appears
    // twice, with document 2 between.
    const auto three = [](const char* tag, const char* action, const char* spawnClass) {
        return QStringList{Doc(tag, "1", "3", action, spawnClass), Doc(tag, "2", "1", action, spawnClass),
                           Doc(tag, "1", "3", action, spawnClass)};
    };
    // The two "upper" actions differ from the rest: they send one request that holds the documents
    // as EXDOCS children. In the list's version document 1, selected through two lines, is named
    // once. Class 15 in the editor's requests is OpenEditor's default.
    const TCase cases[] = {
        {false, "actSpawnLimDoc",
         {R"(<EXDOC ID="40" VERSION="1" action="spawn_limdoc" class="15" spawn_class="0"/>)"}},
        {false, "actSpawnUpperDoc",
         {R"(<EXDOC action="spawn_upper" class="15"><EXDOCS ID="40" VERSION="1"/></EXDOC>)"}},
        {true, "actSpawnUpper",
         {R"(<TASK><EXDOC action="spawn_upper" class="14"><EXDOCS ID="1"/><EXDOCS ID="2"/></EXDOC></TASK>)"}},
        {true, "actSpawn_BudgDistrib", three("EXDOC", "spawn_budgdistrib", "0")},
        {true, "actSpawn_BudgDistribAdv", three("EXDOC", "spawn_exdoc", "107")},
        {true, "actSpawn_Exdoc", three("BUDGDISTRIB", "spawn_exdoc", "14")},
        {true, "actSpawn_ExdocAdv", three("BUDGDISTRIB", "spawn_exdoc", "15")},
        {true, "actSpawnLimDoc", three("BUDGDISTRIB", "spawn_limdoc", "17")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Action);
        TStdCustomForm* window = c.FromList ? static_cast<TStdCustomForm*>(List) : Editor;
        auto* action = dynamic_cast<TAction*>(window->FindComponent(QString::fromLatin1(c.Action)));
        ASSERT_TRUE(action);
        // The selection is made anew for each list case, because a spawn that succeeds clears it,
        // as checked at the end of the loop.
        if (c.FromList)
            Select({0, 2, 1});
        const int before = int(Host.Server().RequestCount());
        EXPECT_TRUE(action->Execute());
        EXPECT_EQ(RequestsSince(before), c.Requests);
        if (c.FromList) {
            EXPECT_FALSE(List->Grid->SelectedRows().HasSelection());
        }
    }
    // The editor applied its document before each spawn: the host holds it.
    EXPECT_TRUE(EditorWindow->GetXML().contains("DOC_NUMBER=\"12\""));

    // Without a selection the current row goes alone.
    List->cds->First();
    // The loop left nothing selected and First put the cursor on document 1, so both actions fall
    // back to that row and send one request each.
    const int before = int(Host.Server().RequestCount());
    List->actSpawn_Exdoc->Execute();
    List->actSpawnUpper->Execute();
    EXPECT_EQ(RequestsSince(before),
              (QStringList{Doc("BUDGDISTRIB", "1", "3", "spawn_exdoc", "14"),
                           R"(<TASK><EXDOC action="spawn_upper" class="14"><EXDOCS ID="1"/></EXDOC></TASK>)"}));
}

TEST_F(ExDocSpawnTest, ButtonsAndEnablingFollowTheClassAndTheLines)
{
    struct TCase {
        int ClassNum;
        const char* SpawnUpperParam;
        bool LimDocShown;
        bool UpperShown;
    };
    const TCase cases[] = {
        {14, nullptr, true, true}, {15, nullptr, true, true}, {105, nullptr, true, false},
        {107, "0", true, false},   {107, "1", true, true},    {3, nullptr, false, false},
    };
    // A parameter once set stays in force for the cases after it. Class 107 hides the upper button
    // at "0" and shows it at "1", and class 3 then runs with "1" and still shows neither.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ClassNum);
        if (c.SpawnUpperParam)
            SysDM->SetSysParam("budgdistrib.spawn_upper_doc", c.SpawnUpperParam);
        TExDocDocForm* form = OpenEditor(c.ClassNum);
        EXPECT_EQ(form->actSpawnLimDoc->Visible(), c.LimDocShown);
        EXPECT_EQ(form->actSpawnUpperDoc->Visible(), c.UpperShown);
        // isVisibleTo asks whether the button would be seen if the form were, so the check does
        // not depend on the form being on screen.
        EXPECT_EQ(form->fr_Exchange->btn_User1->isVisibleTo(form), c.LimDocShown);
        EXPECT_EQ(form->fr_Exchange->btn_User2->isVisibleTo(form), c.UpperShown);
        EXPECT_TRUE(form->actSpawnLimDoc->Enabled());
    }
    // A document without lines spawns nothing.
    TExDocDocForm* empty = OpenEditor(14, R"(<EXDOC ID="41" VERSION="1" DOC_NUMBER="1" DOC_DATE="2026-03-01"/>)");
    // One count serves both halves of the check: the comparison at the end also spans OpenList, so
    // reading the list must not add to it either.
    const int before = int(Host.Server().RequestCount());
    EXPECT_FALSE(empty->actSpawnLimDoc->Execute());
    EXPECT_FALSE(empty->actSpawnUpperDoc->Execute());

    // Nor does an empty list; every list spawn is disabled.
    Host.Server().Table("EXDOC")->Clear();
    // The table is emptied before the list opens, so its refresh finds no current row to fall back
    // on.
    TExDocListForm* list = OpenList();
    for (TAction* action : {list->actSpawnUpper, list->actSpawn_BudgDistrib, list->actSpawn_BudgDistribAdv,
                            list->actSpawn_Exdoc, list->actSpawn_ExdocAdv, list->actSpawnLimDoc})
        EXPECT_FALSE(action->Execute()) << action->Name().toStdString();
    EXPECT_EQ(int(Host.Server().RequestCount()), before);
}

// The answers of a loop become one result, announced once; an error answer
// stops the loop: later rows are not sent and nothing is announced.
TEST_F(ExDocSpawnTest, AnswersJoinAndAnErrorStopsTheLoop)
{
    TRecordingWindow sink;
    TTestClientObject* other = Host.Tree().AddWindow("\\EXDOC\\Other", "EXDOC");
    other->SetNotifyHandler(&sink);
    // Class 105 is the CLASS_ID of the CHANGED entries answered below, so their announcements
    // reach this window.
    docProc->AddNotifySink(other, {0, 105});
    int calls = 0;
    QString failOn;
    // The handler holds calls and failOn by reference, so the second half changes its behaviour by
    // setting the variables. An empty failOn matches no row, as the rows all have an ID. The call
    // number ends up in the answered ID: the first call gives 901, the second 902.
    Host.Server().On("EXDOC", "spawn_budgdistrib", [&](const IXMLDOMElement& request) {
        ++calls;
        if (request.attribute("ID") == failOn)
            return EmulatedServer::ErrorAnswer("Документ не может быть создан");
        return QStringLiteral(R"(<RESULT><LOG><CHANGED CLASS_ID="105" ID="90%1"/></LOG></RESULT>)").arg(calls);
    });
    OpenList();
    Select({0, 2, 1});
    List->actSpawn_BudgDistrib->Execute();
    EXPECT_EQ(sink.Events, (QStringList{"5:901", "5:902", "5:903"}));

    sink.Events.clear();
    calls = 0;
    failOn = "2";
    Select({0, 2, 1});
    try {
        List->actSpawn_BudgDistrib->Execute();
        FAIL() << "the error answer was not raised";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Документ не может быть создан");
    }
    // Document 1 is answered, document 2 fails as the second call, and the third row is not sent.
    // The 901 already gathered is dropped without an announcement, and the selection stays.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(sink.Events.isEmpty());
    EXPECT_TRUE(List->Grid->SelectedRows().HasSelection());

    // With the task log the result is checked for errors instead.
    ClientParams::SetDocumentTaskLog(true);
    failOn.clear();
    // Here the error lies inside the log of an ordinary RESULT, not in an error answer, so the
    // exception has to come from checking the gathered result.
    Host.Server().On("EXDOC", "spawn_budgdistrib", [](const IXMLDOMElement&) {
        return QStringLiteral(R"(<RESULT><LOG><ERROR>Нет прав</ERROR></LOG></RESULT>)");
    });
    Select({0});
    EXPECT_THROW(List->actSpawn_BudgDistrib->Execute(), Exception);
}

TEST(ExDocSpawnMerge, AnswersWithoutEntriesAddNothing)
{
    // The result starts without a root. The answers supply R, then L, then A; the bare text adds
    // nothing, and B and C join A under the same L. Entries are thus merged at the third level, in
    // order of arrival, without a second R or L.
    IXMLDOMDocument result = NewDocument();
    for (const char* answer : {"<R/>", "<R><L/></R>", "<R><L><A/></L></R>", "<R>text</R>", "<R><L><B/><C/></L></R>"}) {
        IXMLDOMDocument doc = NewDocument();
        ASSERT_TRUE(doc.loadXML(answer));
        ExDocSpawn::MergeAnswer(result, doc.documentElement());
    }
    EXPECT_EQ(result.documentElement().xml(), "<R><L><A/><B/><C/></L></R>");
}

} // namespace

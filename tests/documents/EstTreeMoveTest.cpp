// Moving and copying estimates: the one ESTIMATEOPERATION request per drop,
// the answers (an ID, an error answer, none), refusals before any request, and
// the copy question per blank relation.
#include "documents/EstTreeFixture.h"

#include "xml/XmlCompare.h"

namespace {

// Each test starts with ESTKIND_ID=2, under which estimate 1, being of kind 1, is grey.
class EstTreeMoveTest : public EstTreeFixture {
protected:
    void SetUp() override
    {
        EstTreeFixture::SetUp();
        InitAndRefresh("ESTKIND_ID=2");
    }
    // What the last request sent, "" when none.
    QString Requests() { return Host.Server().RequestLog().filter("ESTIMATEOPERATION").join('\n'); }
    // Goes through the tree's own drop entry instead of calling the frame. The nodes are looked up
    // on each call because a successful drop reloads the tree and replaces them.
    bool Drop(TQvDragType type, qint64 drag, qint64 drop)
    {
        return Frame->Tree->DoNodeMove(type, Node(drag), Node(drop));
    }
};

TEST_F(EstTreeMoveTest, AMoveSendsOneRequestReloadsAndSelectsTheAnswer)
{
    // Queued before the drop, since the request is sent and answered within it. The ID in the
    // answer is the one expected to be selected afterwards.
    Host.Server().AnswerNext("ESTIMATEOPERATION", "<ESTIMATEOPERATION ID=\"3\"/>");
    CountEstimateChanges();
    // Taken after SetUp has loaded the tree, so the difference shows the drop's own fetches.
    const size_t fetches = Host.Server().FetchLog().size();
    EXPECT_FALSE(Drop(dtMove, 3, 6)); // the tree never moves the node itself
    EXPECT_TRUE(XmlEqual(Requests(),
                         "<ESTIMATEOPERATION action=\"move\" SOURCE_ID=\"3\" TARGET_ID=\"6\" "
                         "ESTIMATECOMPARERESULT=\"-1\"/>",
                         XmlAttributeOrder::Compare))
        << Requests().toStdString();
    EXPECT_EQ(Host.Server().FetchLog().size(), fetches + 1); // reloaded from the server
    EXPECT_EQ(Frame->CurrentEstimateID(), 3);
    EXPECT_TRUE(Node(6)->Expanded());
    // Reloading and then selecting 3 must notify the host once in total, not once for each step.
    EXPECT_EQ(Changes, 1);
    // The reload made new nodes, so the grey colour is there only if the restrictions were applied
    // to them again.
    EXPECT_EQ(Frame->Tree->NodeFontColor(Node(1)), clGrayText); // mended: restrictions again
}

TEST_F(EstTreeMoveTest, AnErrorAnswerRaisesAndAnAnswerWithoutIdSelectsNothingNew)
{
    // A selection that is neither the dragged node nor the target, so that keeping it can be told
    // from selecting something new.
    Frame->SelectItem(7);
    Host.Server().AnswerNext("ESTIMATEOPERATION", EmulatedServer::ErrorAnswer("Перенос запрещён"));
    const size_t fetches = Host.Server().FetchLog().size();
    try {
        Drop(dtMove, 3, 6);
        // FAIL records the failure and returns from the test; it is not caught by the handler
        // below.
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Перенос запрещён");
    }
    EXPECT_EQ(Host.Server().FetchLog().size(), fetches); // not reloaded
    EXPECT_EQ(Node(3)->Parent(), Node(2));

    // No ID, no XML and an ID that is no number all count as an answer without an ID. Drop stands
    // outside a try here, so an exception would fail the test.
    for (const char* answer :
         {"<ESTIMATEOPERATION/>", "не XML", "<ESTIMATEOPERATION ID=\"abc\"/>"}) {
        Host.Server().AnswerNext("ESTIMATEOPERATION", answer);
        Drop(dtMove, 3, 6);
        EXPECT_EQ(Frame->CurrentEstimateID(), 7) << answer; // the old selection stays
    }
}

TEST_F(EstTreeMoveTest, RefusedDropsSendNothing)
{
    const struct {
        qint64 drag, drop;
    } refused[] = {
        {3, 2}, // onto its own parent
        {2, 2}, // onto itself
        {2, 3}, // onto its own descendant
        {1, 6}, // a root estimate
        {4, 6}, // a read-only estimate
    };
    // visualRect gives a usable rectangle only for a row that is laid out and not hidden under a
    // collapsed parent, hence the size, the show and the full expansion.
    Frame->resize(400, 400);
    Frame->show();
    Frame->Tree->FullExpand();
    for (const auto& r : refused) {
        // TreeDragOver is handed only the tree and a position, so the dragged estimate is given by
        // the selection.
        Frame->Tree->SetSelected(Node(r.drag));
        const QRect target = Frame->Tree->visualRect(Frame->Tree->IndexOf(Node(r.drop)));
        // Starts as true so that the handler has to refuse by itself.
        bool accept = true;
        Frame->TreeDragOver(Frame->Tree, Frame->Tree, target.center().x(), target.center().y(),
                            dsDragMove, accept);
        EXPECT_FALSE(accept) << r.drag << ">" << r.drop;
        // The same pair is also tried without the hover check, as MoveEstimate must refuse on its
        // own.
        EXPECT_THROW(Frame->MoveEstimate(Node(r.drag), Node(r.drop)), Exception);
    }
    EXPECT_THROW(Frame->CopyEstimate(Node(2), Node(3)), Exception);
    // The log is not cleared in this test, so one check covers all the attempts above.
    EXPECT_EQ(Requests(), QString());
}

TEST_F(EstTreeMoveTest, ACopyAsksByBlankRelationAndSendsTheAnswer)
{
    // Set before the first copy, because a node reads its blank once and would not notice a later
    // change.
    Blanks[6] = "<ESTBLANK ID=\"60\" KFSR_MASK=\"01**\"/>";
    Blanks[7] = "<ESTBLANK ID=\"70\" KFSR_MASK=\"0102\"/><ESTBLANK ID=\"71\" KFSR_MASK=\"0701\"/>";
    const struct {
        // Example: 3 holds 0102, which lies within 6's 01**, so that copy goes out with -1 and no
        // question. 7 holds 0102 and 0701, and the latter does not cover 0102, so copying 2 or 3
        // there asks first.
        qint64 drag, drop;
        std::vector<int> answers;
        const char* result; // nullptr: nothing sent
    } cases[] = {
        {3, 6, {}, "-1"},     // 6 contains 3's rule: compatible
        {4, 6, {}, nullptr},  // read-only: refused
        {2, 7, {IDYES}, "2"}, // the second target rule does not contain 2's: asked
        {2, 7, {IDCANCEL}, nullptr},
        {3, 7, {IDNO}, nullptr},
    };
    for (const auto& c : cases) {
        Host.Server().ClearLog();
        for (int a : c.answers)
            Host.MessageBox().QueueAnswer(a);
        // Queued for the refused cases too, where it stays unused; ClearScripts at the end of the
        // round drops it before it could answer the next case.
        Host.Server().AnswerNext("ESTIMATEOPERATION", "<ESTIMATEOPERATION/>");
        // A refusal may raise; the case is judged by what was sent, so the exception itself is
        // ignored.
        try {
            Frame->Tree->DoNodeMove(dtCopy, Node(c.drag), Node(c.drop));
        } catch (const Exception&) {
        }
        if (c.result)
            EXPECT_TRUE(
                XmlEqual(Requests(),
                         QStringLiteral("<ESTIMATEOPERATION action=\"copy\" SOURCE_ID=\"%1\" "
                                        "TARGET_ID=\"%2\" ESTIMATECOMPARERESULT=\"%3\"/>")
                             .arg(c.drag)
                             .arg(c.drop)
                             .arg(c.result),
                         XmlAttributeOrder::Compare))
                << c.drag << ">" << c.drop << " " << Requests().toStdString();
        else
            EXPECT_EQ(Requests(), QString()) << c.drag << ">" << c.drop;
        // Nothing left over proves that the question was really asked wherever an answer was
        // queued.
        EXPECT_EQ(Host.MessageBox().PendingAnswers(), 0);
        Host.Server().ClearScripts();
    }
}

TEST_F(EstTreeMoveTest, ACopyOfAnEstimateWithoutBlankAsksToGiveItTheTargets)
{
    // Must come before 3's blank is first read; from then on the node keeps what it loaded.
    Blanks.erase(3);
    Host.MessageBox().QueueAnswer(IDYES);
    Host.Server().AnswerNext("ESTIMATEOPERATION", "<ESTIMATEOPERATION/>");
    Host.Keyboard().CtrlDown = true; // Ctrl held: a plain drag copies
    Frame->Tree->DoNodeMove(dtMove, Node(3), Node(1));
    EXPECT_TRUE(Requests().contains("ESTIMATECOMPARERESULT=\"1\"")) << Requests().toStdString();
    EXPECT_TRUE(Host.MessageBox().Calls().back().Text.startsWith(
        "Копируемая бланк расходов \"Школа №1\" не имеет бланка"));
    EXPECT_EQ(Host.MessageBox().Calls().back().Flags, 0x23);

    Blanks.erase(6);
    // Both sides now lack rules. The refresh replaces the nodes, so the blanks are read again and
    // not taken from the copy above.
    Frame->RefreshTree(1, true);
    try {
        Frame->CopyEstimate(Node(3), Node(6));
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("не имеют бланков")) << e.Message().toStdString();
    }
}

} // namespace

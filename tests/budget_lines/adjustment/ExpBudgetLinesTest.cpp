// The adjustment lines frame: the parameter text and the refresh, the profile's
// line key, calculated fields, the host's line windows, and the row and grid
// links between frames (several followers leaving in every order).
#include "AdjustmentFixture.h"

#include "Brondal/Nerror.h"
#include "Quarn2Veskar/Expbudget_utils.h"
#include "Quarn2Veskar/Quarn2client_params.h"
#include "Veskar/Client_utils.h"
#include "rtl/SysUtils.h"

#include <algorithm>
#include <numeric>

namespace {

using namespace LineFixture;
using namespace AdjustmentFixtureData;

// IDs 1, 2 and 3 in SetUp belong to these keys in this order; the tests below check the cursor by
// these IDs.
const TKey KeyA{11, "0102", "851"};
const TKey KeyB{11, "0104", "244"};
const TKey KeyC{12, "0113", "244"};

class ExpBudgetLinesTest : public AdjustmentFixture
{
protected:
    void SetUp() override
    {
        AdjustmentFixture::SetUp();
        AddAdjLine(1, KeyA, "100");
        AddAdjLine(2, KeyB, "200");
        AddAdjLine(3, KeyC, "300");
        // Has the same line key as row 1 but belongs to another estimate. It stays out of the
        // usual three rows and is the single row that ESTIMATE_ID=102 finds, so a load that
        // ignored the estimate would show up in the row counts.
        AddAdjLine(9, KeyA, "900", OtherEstimateID);
    }
    // Counts the reads of the whole test, whichever frame made them. With several frames loaded,
    // compare the difference and not the total.
    int Reads() const { return Server().FetchCount(AdjLinesProvider); }
};

// ---- parameter text and refresh -----------------------------------------------------

TEST_F(ExpBudgetLinesTest, ParameterTextDrivesTheStoreParamsAndTheReload)
{
    TfrExpBudgetLines* frame = NewLines();
    int refreshes = 0;
    // Attached before Init so that the first load is counted as well.
    frame->OnDataRefresh = [&](TComponent*) { ++refreshes; };
    frame->Init(nullptr, nullptr, QStringLiteral("ESTIMATE_ID=101,FOREIGN=5"));
    EXPECT_EQ(Reads(), 1);
    EXPECT_EQ(frame->cdsLines->RecordCount(), 3);
    EXPECT_EQ(LastFetch(AdjLinesProvider).Param("ESTIMATE_ID"), "101");
    EXPECT_TRUE(LastFetch(AdjLinesProvider).Param("FOREIGN").isNull()) << "a name that is no store param is ignored";
    EXPECT_EQ(frame->LinesDataStore->Params().Find("FOREIGN"), nullptr);

    struct TCase
    {
        const char* Text;
        bool CloseFirst;
        int Reads;
        int Rows;
    };
    // The order of the cases matters: each text is compared with the one left by the case before
    // it, and the first repeats the text given to Init. What decides on a reload is the text and
    // whether the lines are open, not the parsed values.
    const TCase cases[] = {
        {"ESTIMATE_ID=101,FOREIGN=5", false, 0, 3},   // the same text while open: no reload
        {"ESTIMATE_ID=101,FOREIGN=5", true, 1, 3},    // the same text while closed: loads
        {"ESTIMATE_ID=101", false, 1, 3},             // another text: reloads, though the values are the same
        {"ESTIMATE_ID=102", false, 1, 1},             // another estimate
        {"ESTIMATE_ID=0", false, 1, 0},               // estimate 0: no lines
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        if (c.CloseFirst)
            frame->cdsLines->Close();
        // Taken after the optional close, so that just the reads made by SetParams are counted.
        const int before = Reads();
        frame->SetParams(QString::fromLatin1(c.Text));
        EXPECT_EQ(Reads() - before, c.Reads);
        EXPECT_EQ(frame->cdsLines->RecordCount(), c.Rows);
    }
    // One refresh from Init and one from each of the four cases that reload; the first case adds
    // none.
    EXPECT_EQ(refreshes, 5);
}

// While the delay is on, Refresh just notes that a reload is due, and ending the delay does that
// reload once. Reads go from 1 to 2 for two requests, stay at 2 for a delay without a request, and
// reach 3 when the action goes round the delay.
TEST_F(ExpBudgetLinesTest, DelayedRefreshReloadsOnceWhenTheDelayEnds)
{
    TfrExpBudgetLines* frame = NewLines();
    InitFrame(frame);
    ASSERT_TRUE(Go(frame, KeyB));
    frame->SetDelayedRefresh(true);
    frame->Refresh();
    frame->Refresh();
    EXPECT_EQ(Reads(), 1);
    EXPECT_TRUE(frame->NeedRefresh());
    frame->SetDelayedRefresh(false);
    EXPECT_EQ(Reads(), 2) << "the requests of the delay end in one reload";
    // The reload replaces the rows, so the position is found again by the line's ID.
    EXPECT_EQ(frame->cdsLinesID->AsLargeInt(), 2) << "the cursor stays on the same line ID";

    frame->SetDelayedRefresh(true);
    frame->SetDelayedRefresh(false);
    EXPECT_EQ(Reads(), 2) << "no request, no reload";

    frame->SetDelayedRefresh(true);
    frame->RefreshAction->Execute();
    // The delay is still on at this point, so this read can come from nothing but the action
    // itself.
    EXPECT_EQ(Reads(), 3) << "the refresh action does not wait";
}

TEST_F(ExpBudgetLinesTest, FailedReloadKeepsTheRefreshDueAndTheFilterFlag)
{
    // An editable frame is used because it keeps a filter that hides deleted rows. If a failed
    // reload left that filter off, those rows would appear.
    TfrEditableExpBudgetLines* frame = NewEditable();
    InitFrame(frame);
    // Fails one read, so the second Refresh below succeeds without more preparation.
    Server().FailNext(AdjLinesProvider);
    EXPECT_THROW(frame->Refresh(), ENError);
    EXPECT_TRUE(frame->NeedRefresh());
    EXPECT_TRUE(frame->cdsLines->Filtered());
    // A failed reload must also release the controls, or the grid would stay frozen after the
    // error.
    EXPECT_FALSE(frame->cdsLines->ControlsDisabled());
    frame->Refresh();
    EXPECT_FALSE(frame->NeedRefresh());
    EXPECT_EQ(frame->cdsLines->RecordCount(), 3);
}

// ---- profile, calculated fields, windows --------------------------------------------

TEST_F(ExpBudgetLinesTest, ProfileGivesTheLineKeyAndADuplicateIsRefused)
{
    AddAdjLine(4, KeyA, "1");   // a second row of line A in the same estimate
    TfrExpBudgetLines* frame = NewLines();
    // The profile's columns exist before the first load.
    EXPECT_EQ(frame->Grid->Columns().ColumnByName("KFSR_CODE") != nullptr, true);
    // The store's own key is the ID, so it accepts rows 1 and 4 side by side. The duplicate is
    // found by a separate check on the line key after the rows arrive.
    EXPECT_EQ(frame->LinesDataStore->KeyFields(), "ID");
    try {
        InitFrame(frame);
        FAIL() << "a duplicate line key must be refused";
    } catch (const ENError& e) {
        EXPECT_EQ(e.Message(), "Обнаружено дублирование записей в списке строк.");
        EXPECT_EQ(e.Code(), -1);
    }
    // The refused load counts as not done, so the refresh stays due.
    EXPECT_TRUE(frame->NeedRefresh());
}

class TDoubleAmount : public TFieldValueExpression
{
public:
    using TFieldValueExpression::TFieldValueExpression;
    // Reads the source field as text; empty text or text that is no number counts as zero, so the
    // sum is zero and nothing is thrown.
    Variant Evaluate(TAbstractValueAccessor* Accessor, int) override
    {
        const Currency value = StrToCurrDef(Accessor->GetAsString(FieldName()), Currency());
        return Variant(value + value);
    }
};

TEST_F(ExpBudgetLinesTest, CalculatedFieldsAreEvaluatedPerRowInOneBracket)
{
    // Both fields are added before InitFrame, so the first read already shows whether their names
    // leak into the field list sent to the server.
    TfrExpBudgetLines* frame = NewLines();
    // Twice the amount, with a caption and a sum footer. The second field has no caption and so
    // gets no column, but is calculated from the same source.
    TField* doubled = frame->AddCalculatedField(new TCalcField("DOUBLE_AMT", "Двойная", new TDoubleAmount(AmountField)), fvtSum);
    frame->AddCalculatedField(new TCalcField("HIDDEN_AMT", "", new TDoubleAmount(AmountField)), fvtNon);
    EXPECT_TRUE(frame->LinesDataStore->FieldData().Find("DOUBLE_AMT")->LocalOnly);
    EXPECT_NE(frame->Grid->Columns().ColumnByName("DOUBLE_AMT"), nullptr);
    EXPECT_EQ(frame->Grid->Columns().ColumnByName("HIDDEN_AMT"), nullptr) << "no column without a caption";
    InitFrame(frame);
    EXPECT_FALSE(LastFetch(AdjLinesProvider).Fields.contains("DOUBLE_AMT")) << "local fields are not asked of the server";
    frame->CalcAllFields();
    EXPECT_EQ(CellOf(frame, KeyB, "DOUBLE_AMT"), "400");
    ASSERT_TRUE(Go(frame, KeyC));
    EXPECT_EQ(doubled->AsCurrency(), Currency(600));
    // The footer adds up the calculated values: 200 + 400 + 600 = 1200. The expected text goes
    // through the same kind of format call, so it does not depend on the separators of the
    // machine.
    EXPECT_EQ(CalcSumFooter(frame->Grid->Columns().ColumnByName("DOUBLE_AMT")),
              FormatCurr(",0.00;-,0.00;", Currency(1200)));
}

class TRecordingWindows : public IExpBudgetWindows
{
public:
    void ShowEditor(TExpBudgetEditor Editor, const QString& Params) override
    {
        // Written as the number of the editor, a colon and the parameter text, so one string list
        // checks which window was asked for, with what, and in which order.
        Calls += QStringLiteral("%1:%2").arg(int(Editor)).arg(Params);
    }
    void ShowLineInfo(qint64 ID) override { Calls += QStringLiteral("info:%1").arg(ID); }
    QStringList Calls;
};

TEST_F(ExpBudgetLinesTest, LaunchersHandTheLineToTheHostsWindows)
{
    TRecordingWindows windows;
    // The windows are registered for the whole program and by address, while this object lives on
    // the stack. They have to be taken out again before the test ends, or later code would call a
    // dead object.
    Expbudget_utils::SetExpBudgetWindows(&windows);
    TfrExpBudgetLines* frame = NewLines();
    for (TAction* editor : {frame->ShowAssEditor, frame->ShowLimEditor, frame->ShowDistribEditor}) {
        // Nothing is loaded yet, so there is no line to hand over and each editor action must turn
        // itself off.
        editor->Update();
        EXPECT_FALSE(editor->Enabled()) << "closed lines: no editor";
    }
    InitFrame(frame);
    ASSERT_TRUE(Go(frame, KeyB));
    for (TAction* editor : {frame->ShowAssEditor, frame->ShowLimEditor, frame->ShowDistribEditor})
        EXPECT_TRUE(editor->Execute());
    EXPECT_TRUE(frame->InfoAction->Execute());
    Expbudget_utils::SetExpBudgetWindows(nullptr);
    // The text starts with the line's ID and goes on with the fields of the line key, taken from
    // the current row, line B.
    const QString line = "ID=2,RECIPIENT_ID=11,KFSR_CODE=0104,KVR_CODE=244";
    EXPECT_EQ(windows.Calls, QStringList({"0:" + line, "1:" + line, "2:" + line, "info:2"}));
    // Hidden actions can still be executed, as the loop above did; being invisible just keeps them
    // off the screen.
    EXPECT_FALSE(frame->ShowAssEditor->Visible());
    EXPECT_FALSE(frame->ShowDistribEditor->Visible());
    EXPECT_EQ(frame->InfoAction->ShortCut(), Quarn2ShortCuts::GetDocShowBudgInfo());
}

// ---- row link -------------------------------------------------------------------------

class RowLinkTest : public ExpBudgetLinesTest
{
protected:
    TfrExpBudgetLines* Followed()
    {
        TfrExpBudgetLines* frame = NewLines("frFollowed");
        InitFrame(frame);
        return frame;
    }
    TfrExpBudgetLines* Follower(TfrExpBudgetLines* followed, const QString& name)
    {
        TfrExpBudgetLines* frame = NewLines(name);
        InitFrame(frame);
        // Both frames are loaded before they are linked, since linking looks up the matching row
        // at once. Rows are matched by the line key fields, not by ID.
        frame->LinkToFrame(followed, KeyFields);
        return frame;
    }
};

// The follower finds its row by key and caches the answer under the followed row's bookmark. The
// test covers a match, a row without one, and the selection, which follows through the same links.
TEST_F(RowLinkTest, FollowerMovesToTheLinkedRowAndFollowsTheSelection)
{
    AddAdjLine(5, {13, "0409", "129"}, "1");   // only in the follower: the followed lacks it after the reload below
    TfrExpBudgetLines* followed = Followed();
    // Placed on the third row before the link exists, so the follower's cursor can get there just
    // through the linking itself.
    ASSERT_TRUE(Go(followed, KeyC));
    TfrExpBudgetLines* follower = Follower(followed, "frFollower");
    EXPECT_EQ(follower->cdsLinesID->AsLargeInt(), 3) << "linking moves to the linked row at once";
    EXPECT_TRUE(follower->LinkedFound());

    ASSERT_TRUE(Go(followed, KeyA));
    EXPECT_EQ(follower->cdsLinesID->AsLargeInt(), 1);

    // A followed row without a linked row: the cursor stays, LinkedFound is off,
    // and the empty answer is cached until the links are cleared.
    follower->LinesDataStore->DeleteRow(Record(follower, {13, "0409", "129"}));
    // The line has just been removed from the follower's store alone, so this followed row has no
    // counterpart there.
    ASSERT_TRUE(Go(followed, {13, "0409", "129"}));
    EXPECT_EQ(follower->cdsLinesID->AsLargeInt(), 1);
    EXPECT_FALSE(follower->LinkedFound());
    const TBookmark orphan = followed->cdsLines->Bookmark();
    // A list that exists but is empty means "searched and not found", which differs from no entry
    // at all. ClearInvalidLinks drops such entries, so the next lookup searches again.
    ASSERT_NE(follower->GetLinkedRows(orphan), nullptr);
    EXPECT_TRUE(follower->GetLinkedRows(orphan)->empty());
    follower->ClearInvalidLinks();
    EXPECT_EQ(follower->LinkedBookmarkList().count(orphan), 0u);

    // Selection: the current row toggled, then a whole new selection.
    ASSERT_TRUE(Go(followed, KeyB));
    followed->Grid->SelectedRows().SetCurrentRowSelected(true);
    // The follower's cursor has already moved to line B with the followed frame, so its own
    // current bookmark is the one to expect.
    EXPECT_EQ(follower->Grid->SelectedRows().Bookmarks(), std::vector<TBookmark>{follower->cdsLines->Bookmark()});
    followed->Grid->SelectedRows().SelectAll();
    EXPECT_EQ(follower->Grid->SelectedRows().Count(), 3);
    followed->Grid->SelectedRows().Clear();
    EXPECT_EQ(follower->Grid->SelectedRows().Count(), 0);
}

// Every order in which one, two or three followers leave: the others keep
// following, a frame that left is never called again, and the followed frame's
// own handler runs last (newest follower first).
TEST_F(RowLinkTest, FollowersUnlinkingInEveryOrderLeaveTheOthersFollowing)
{
    // One, two and three followers give 1 + 2 + 6 = 9 leaving orders, each with a new followed
    // frame.
    for (int count = 1; count <= 3; ++count) {
        std::vector<int> order(static_cast<size_t>(count), 0);
        // The order must start sorted: next_permutation stops after the last arrangement in sorted
        // order and would skip the earlier ones.
        std::iota(order.begin(), order.end(), 0);
        do {
            SCOPED_TRACE(::testing::Message() << count << " followers, unlink order " << ::testing::PrintToString(order));
            TfrExpBudgetLines* followed = Followed();
            std::vector<QString> calls;
            // Set before a follower links itself, so this handler is the oldest, and the links
            // have to keep calling it. A null field means that the record changed, not a single
            // field; just those calls are counted.
            followed->DataSource->OnDataChange = [&](TDataSource*, TField* field) {
                if (!field)
                    calls.push_back("own");
            };
            std::vector<TfrExpBudgetLines*> followers;
            for (int i = 0; i < count; ++i)
                followers.push_back(Follower(followed, QStringLiteral("frFollower%1").arg(i)));
            std::vector<bool> linked(size_t(count), true);

            // Moves the followed frame and checks two things: its own handler ran exactly once,
            // and each follower still linked stands on the expected ID. A follower that dropped or
            // doubled the handler on leaving fails the first check.
            auto check = [&](const TKey& key, qint64 id) {
                calls.clear();
                ASSERT_TRUE(Go(followed, key));
                EXPECT_EQ(calls, std::vector<QString>{"own"});
                for (int i = 0; i < count; ++i) {
                    if (linked[size_t(i)]) {
                        EXPECT_EQ(followers[size_t(i)]->cdsLinesID->AsLargeInt(), id) << "follower " << i;
                    }
                }
            };
            check(KeyB, 2);
            for (int leaving : order) {
                TfrExpBudgetLines* frame = followers[size_t(leaving)];
                const qint64 before = frame->cdsLinesID->AsLargeInt();
                frame->UnlinkFrame();
                linked[size_t(leaving)] = false;
                EXPECT_EQ(frame->LinkedFrame(), nullptr);
                // The cursor has to move really, or no change would be reported. It goes to line C
                // unless it is there already, and then to A: from B the steps are C, A, C for
                // three leavers.
                const bool toC = followed->cdsLinesID->AsLargeInt() != 3;
                check(toC ? KeyC : KeyA, toC ? 3 : 1);
                EXPECT_EQ(frame->cdsLinesID->AsLargeInt(), before) << "a frame that left does not move";
            }
            EXPECT_TRUE(followed->FramesLinkedToMe().empty());
            for (TfrExpBudgetLines* frame : followers)
                Release(frame);
            // The followed frame works on after its former followers are gone.
            check(KeyB, 2);
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

TEST_F(RowLinkTest, DestroyingAFollowedFrameUnlinksEveryFollower)
{
    // Created without the fixture's helper, because the test frees this frame itself while its
    // followers are still linked.
    TfrExpBudgetLines* followed = Create<TfrExpBudgetLines>(nullptr);
    followed->SetName("frFollowed");
    followed->ApplyProfile();
    InitFrame(followed);
    TfrExpBudgetLines* first = Follower(followed, "frFirst");
    TfrExpBudgetLines* second = Follower(followed, "frSecond");
    // This follower holds both kinds of link at once, and the destroyed frame has to clear both; a
    // pointer left behind would refer to freed memory.
    second->LinkGrid(followed);
    TComponent::Free(followed);
    EXPECT_EQ(first->LinkedFrame(), nullptr);
    EXPECT_EQ(second->LinkedFrame(), nullptr);
    EXPECT_EQ(second->LinkGridFrame(), nullptr);
}

// ---- grid link ------------------------------------------------------------------------

TEST_F(RowLinkTest, GridLinkCopiesTheColumnsAndFollowsWidthsAndMovesWithoutPingPong)
{
    TfrExpBudgetLines* followed = Followed();
    TfrExpBudgetLines* follower = NewLines("frGridFollower");
    // Added before the link, so the comparison below shows that linking also removes a column that
    // the followed grid lacks and does not just add the others.
    follower->Grid->Columns().Add()->SetFieldName("LINEGROUP_CODE");   // a column the followed grid lacks
    InitFrame(follower);
    TfrExpBudgetLines* third = NewLines("frThird");
    InitFrame(third);

    int followedMoves = 0;
    // Also set before the link, so the link has to keep calling it. The counter shows an echo: if
    // a follower's move came back to the followed grid, it would rise above 1.
    followed->Grid->OnColumnMoved = [&](TComponent*, int, int) { ++followedMoves; };
    follower->LinkGrid(followed);
    // A chain and not a second follower of the same grid: changes reach the third frame just
    // through the second.
    third->LinkGrid(follower);
    auto fieldNames = [](TfrExpBudgetLines* frame) {
        QStringList names;
        for (int i = 0; i < frame->Grid->Columns().Count(); ++i)
            names += frame->Grid->Columns().Items(i)->FieldName();
        return names;
    };
    EXPECT_EQ(fieldNames(follower), fieldNames(followed)) << "the link gives the follower the followed column set";
    EXPECT_EQ(fieldNames(third), fieldNames(followed));

    TNColumn* amount = followed->Grid->Columns().ColumnByName(AmountField);
    amount->SetWidth(211);
    // Raised by hand after the width is set. The followers copy widths on this event, and the
    // visibility change below uses the same event.
    followed->Grid->OnColWidthsChanged(followed->Grid);
    EXPECT_EQ(follower->Grid->Columns().ColumnByName(AmountField)->Width(), 211);
    EXPECT_EQ(third->Grid->Columns().ColumnByName(AmountField)->Width(), 211) << "a third frame follows the second";

    amount->SetVisible(false);
    followed->Grid->OnColWidthsChanged(followed->Grid);
    EXPECT_FALSE(third->Grid->Columns().ColumnByName(AmountField)->Visible());

    followed->Grid->MoveColumn(amount->Index(), 0);
    EXPECT_EQ(followed->Grid->Columns().Items(0)->FieldName(), AmountField);
    EXPECT_EQ(follower->Grid->Columns().Items(0)->FieldName(), AmountField);
    EXPECT_EQ(third->Grid->Columns().Items(0)->FieldName(), AmountField);
    EXPECT_EQ(followedMoves, 1) << "the followed grid's own handler ran once";

    // Unlinked from the end of the chain towards its start.
    third->UnLinkGrid();
    follower->UnLinkGrid();
    EXPECT_EQ(follower->LinkGridFrame(), nullptr);
    EXPECT_EQ(followed->LinkToMyGrid(), nullptr);
    // Moves the amount column away from the first place. The follower keeps it first, while the
    // followed grid's own handler still runs and brings the count to 2.
    followed->Grid->MoveColumn(0, 1);
    EXPECT_EQ(follower->Grid->Columns().Items(0)->FieldName(), AmountField) << "unlinked: no more following";
    EXPECT_EQ(followedMoves, 2);
}

} // namespace

// The line flag actions: what each sends, what the grid and the origin store
// hold afterwards, and that a failed or refused request changes nothing.
#include "LineSettingsFixture.h"

#include "Brondal/Nerror.h"

#include <tuple>

namespace {

using namespace LineFixture;

// Runs the flag actions of the lines grid against the emulated server and compares three things:
// the request sent, the cells of the grid and of the origin store, and the mark of the action. A
// test loads lines, moves to the line it needs, executes an action and then reads the request log
// and both stores. Single-line actions work on the current line, so the move has to come before
// Execute. A test that checks a second action through OnlyRequest empties the log in between.
struct TFlagCase
{
    const char* Action;
    const char* Field;
    const char* Request;     // its action attribute
    // The unsaved line -4 has no entry in this list, since the all-lines flag actions send lines
    // with an ID above zero.
    const char* Children;    // "ID=value" of the VIEWDOC children
    const char* After;       // the field of lines 1, 2, 3, -4, then of the same lines in OriginStore
};

// Lines 1 (flag 1), 2 (0), 3 (Null) and the unsaved -4 (1); line 2 is current.
const TFlagCase kFlagCases[] = {
    {"actLineScope", "LINESCOPE", "change_linescope", "2=1", "1,1,,1|1,1,,1"},
    {"actAllLineScope", "LINESCOPE", "change_linescope", "1=1 2=1 3=1", "1,1,1,1|1,1,1,1"},
    {"actAllLineDescope", "LINESCOPE", "change_linescope", "1=0 2=0 3=0", "0,0,0,1|0,0,0,1"},
    {"actBlockExpense", "BLOCK_EXPENSE", "change_block_expense", "2=1", "1,1,,1|1,1,,1"},
    {"actAllBlockExpense", "BLOCK_EXPENSE", "change_block_expense", "1=1 2=1 3=1", "1,1,1,1|1,1,1,1"},
    {"actAllUnBlockExpense", "BLOCK_EXPENSE", "change_block_expense", "1=0 2=0 3=0", "0,0,0,1|0,0,0,1"},
    {"actBlockComplete", "COMPLETE_BLOCK", "change_complete_block", "2=1", "1,1,,1|1,1,,1"},
    {"actBlockCompleteAll", "COMPLETE_BLOCK", "change_complete_block", "1=1 2=1 3=1", "1,1,1,1|1,1,1,1"},
    {"actUnBlockCompleteAll", "COMPLETE_BLOCK", "change_complete_block", "1=0 2=0 3=0", "0,0,0,1|0,0,0,1"},
    {"actBlockEconomy", "BLOCK_ECONOMY", "change_block_economy", "2=1", "1,1,,1|1,1,,1"},
    {"actBlockEconomyAll", "BLOCK_ECONOMY", "change_block_economy", "1=1 2=1 3=1", "1,1,1,1|1,1,1,1"},
    {"actUnBlockEconomyAll", "BLOCK_ECONOMY", "change_block_economy", "1=0 2=0 3=0", "0,0,0,1|0,0,0,1"},
};

class LineFrameFlags : public LineSettingsFixture
{
protected:
    void LoadFlags(const char* field, TEditMode mode = emNone)
    {
        const QString name = QString::fromLatin1(field);
        Load({{1, {{name, "1"}}}, {2, {{name, "0"}}}, {3, {}}, {-4, {{name, "1"}}}}, mode);
        GoTo(2);
    }
    // The cast gives null for a missing component and also for one that is not an action; the
    // streamed name tells which case it was.
    TAction* ActionNamed(const char* name) const
    {
        auto* action = dynamic_cast<TAction*>(frame->FindComponent(QString::fromLatin1(name)));
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
};

TEST_F(LineFrameFlags, EachActionSendsOneRowRequestThenWritesGridAndOrigin)
{
    // Both starting values are needed: with one alone, an action that forced the changed mark to
    // that value would still pass.
    for (const bool changedBefore : {false, true}) {
        for (const TFlagCase& c : kFlagCases) {
            SCOPED_TRACE(std::string(c.Action) + (changedBefore ? ", lines changed before" : ""));
            // The server table outlives a case, so the old frames go first and the table is
            // emptied; otherwise the next load would meet the rows of the previous case under the
            // same IDs.
            FFrames.clear();
            Server().Table(LinesProvider)->Clear();
            LoadFlags(c.Field);
            frame->SetBudgetLinesChanged(changedBefore);
            ActionNamed(c.Action)->Execute();

            const IXMLDOMElement request = OnlyRequest();
            // A missing request ends the whole test here, because the checks below read its
            // attributes and children.
            ASSERT_FALSE(request.isNull());
            EXPECT_EQ(request.attribute("action"), c.Request);
            EXPECT_EQ(Children(request, "VIEWDOC", c.Field).join(u' '), c.Children);
            // Line -4 keeps its 1 even where the others are cleared: "0,0,0,1|0,0,0,1".
            EXPECT_EQ(Values({1, 2, 3, -4}, c.Field), c.After);
            EXPECT_EQ(frame->IsBudgetLinesChanged(), changedBefore);
            EXPECT_EQ(frame->cdsBID->AsLargeInt(), 2);
            EXPECT_EQ(frame->cdsB->State(), dsBrowse);
            EXPECT_FALSE(frame->cdsB->ControlsDisabled());
        }
    }
}

TEST_F(LineFrameFlags, TheLineGoesWholeWithTheNewFlag)
{
    LoadFlags("LINESCOPE");
    // Taken before the action runs, while the row still holds LINESCOPE 0; the replacement then
    // turns just that attribute into the value to be sent.
    QString expected = RowXml(2, "VIEWDOC");
    expected.replace(QStringLiteral("LINESCOPE=\"0\""), QStringLiteral("LINESCOPE=\"1\""));
    frame->actLineScope->Execute();
    ASSERT_EQ(Requests().size(), 1);
    EXPECT_XML_EQ(Requests()[0], QStringLiteral("<BUDGETLINE action=\"change_linescope\">%1</BUDGETLINE>").arg(expected));
}

TEST_F(LineFrameFlags, TheRequestIsTheDomTextOfTheRowsByteForByte)
{
    LoadFlags("LINESCOPE");
    PutAwkwardCells({1, 2, 3});
    const QString all = DomRowRequest("change_linescope", "VIEWDOC", {{1, 1}, {2, 1}, {3, 1}}, {"LINESCOPE"});
    frame->actAllLineScope->Execute();
    const QString one = DomRowRequest("change_block_expense", "VIEWDOC", {{2, 1}}, {"BLOCK_EXPENSE"});
    frame->actBlockExpense->Execute();
    ASSERT_EQ(Requests().size(), 2);
    // Compared as text and not as XML, so a change in attribute order or in escaping shows up too.
    EXPECT_EQ(Requests()[0].toStdString(), all.toStdString());
    EXPECT_EQ(Requests()[1].toStdString(), one.toStdString());
    // Proves that the awkward characters reached the expected text: tab, carriage return and line
    // feed go as numeric references, the apostrophe stays plain and the trailing blank is kept.
    EXPECT_TRUE(all.contains(QStringLiteral("KFSR_CODE=\"01&amp;&lt;&quot;1&quot;&gt;'&#9;Ё&#13;&#10; \"")));
}

TEST_F(LineFrameFlags, SingleLineReversesTheLineItselfAndSetsTheMark)
{
    // Savings on purchases: the mark means allowed (0); the line's own value is
    // reversed whatever mark the action was left with.
    LoadFlags("BLOCK_ECONOMY");
    frame->actBlockEconomy->SetChecked(false);
    frame->actBlockEconomy->Execute();
    EXPECT_EQ(Children(OnlyRequest(), "VIEWDOC", "BLOCK_ECONOMY"), QStringList{"2=1"});
    EXPECT_FALSE(frame->actBlockEconomy->Checked());
    Server().ClearLog();
    frame->actBlockEconomy->Execute();
    EXPECT_EQ(Children(OnlyRequest(), "VIEWDOC", "BLOCK_ECONOMY"), QStringList{"2=0"});
    // The second run turns 1 back into 0, and for this flag 0 means the mark is on.
    EXPECT_TRUE(frame->actBlockEconomy->Checked());

    // A Null flag reads as 0.
    Server().ClearLog();
    GoTo(3);
    frame->actBlockExpense->Execute();
    EXPECT_EQ(Children(OnlyRequest(), "VIEWDOC", "BLOCK_EXPENSE"), QStringList{"3=1"});
    // For BLOCK_EXPENSE the mark follows the flag directly, on at 1, the opposite of BLOCK_ECONOMY
    // above.
    EXPECT_TRUE(frame->actBlockExpense->Checked());
}

// A flag of another value (2) shows the mark off: the menu and the action read
// the line alike, so the action writes what the reversed mark says.
TEST_F(LineFrameFlags, AFlagOfAnotherValueGoesWhereTheReversedMarkSays)
{
    // The savings mark is on at 0 and the scope mark is on at 1, so a 2 shows both off. Reversing
    // the mark to on therefore writes 0 for the first and 1 for the second.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"actBlockEconomy", "BLOCK_ECONOMY", "2=0"},
        {"actLineScope", "LINESCOPE", "2=1"},
    };
    for (const auto& [name, field, sent] : cases) {
        SCOPED_TRACE(name);
        FFrames.clear();
        Server().Table(LinesProvider)->Clear();
        Load({{1, {}}, {2, {{field, "2"}}}});
        TestHost().SysDMFixture().SetSysRight("BudgetLine.MaySetControl", true);
        TestHost().SysDMFixture().SetSysRight("BudgetLine.MayChangeScope", true);
        GoTo(2);
        TAction* action = ActionNamed(name);
        // Sets the action's mark from the current line, as the menu would for this column, so it
        // has to follow GoTo.
        frame->SetLineControlCommands(frame->cdsB->FindField(QString::fromLatin1(field) + "_IMAGEINDEX"));
        ASSERT_TRUE(action->Visible());
        EXPECT_FALSE(action->Checked());
        action->Execute();
        EXPECT_EQ(Children(OnlyRequest(), "VIEWDOC", field), QStringList{sent});
        // Dropping the first two characters of "2=0" leaves the value, "0".
        EXPECT_EQ(Value(2, field), QString(sent).mid(2));
        EXPECT_TRUE(action->Checked());
    }
}

TEST_F(LineFrameFlags, AllLinesWriteTheColumnInOneNoticeAndTellTheHostOnce)
{
    int dataChanges = 0;
    TOptions options;
    options.OnDataChange = [&dataChanges](TComponent*) { ++dataChanges; };
    Load({{1, {}}, {2, {}}, {3, {}}}, emNone, options);
    frame->cdsB->SetIndexFields("-ID");   // sorted the other way: the request goes in ID order
    GoTo(2);
    // Attached after loading and sorting, so that it counts the action's notices alone; it
    // detaches at the end of the test, before TearDown frees the frame.
    TStoreNotices notices(frame->EditingStore);
    frame->actAllBlockExpense->Execute();
    EXPECT_EQ(Children(OnlyRequest(), "VIEWDOC", "BLOCK_EXPENSE").join(u' '), "1=1 2=1 3=1");
    // Three cells written one by one would give three row notices; a single bracket around them
    // gives one reset.
    EXPECT_EQ(notices.Resets, 1);
    EXPECT_EQ(notices.Rows, 0);
    EXPECT_EQ(dataChanges, 1);
    EXPECT_FALSE(frame->IsBudgetLinesChanged());
    EXPECT_EQ(frame->cdsBID->AsLargeInt(), 2);
    EXPECT_EQ(frame->cdsB->IndexFields(), "-ID");
}

TEST_F(LineFrameFlags, AllLinesTouchOnlyTheSavedLinesTheGridShows)
{
    Load({{1, {}}, {2, {}}, {-3, {}}});
    frame->cdsB->OnFilterRecord = [this](TNDataSet*, bool& accept) { accept = frame->cdsBID->AsLargeInt() != 1; };
    frame->cdsB->SetFiltered(false);
    frame->cdsB->SetFiltered(true);
    frame->actAllLineScope->Execute();
    EXPECT_EQ(Children(OnlyRequest(), "VIEWDOC", "LINESCOPE"), QStringList{"2=1"});
    EXPECT_EQ(Values({1, 2, -3}, "LINESCOPE"), ",1,|,1,");
}

TEST_F(LineFrameFlags, AGridWithoutSavedLinesSendsNothing)
{
    // An ID of 0 counts as unsaved just like a negative one.
    Load({{-1, {{"LINESCOPE", "0"}}}, {0, {{"LINESCOPE", "0"}}}});
    frame->actAllLineScope->Execute();
    frame->actAllLineDescope->Execute();
    EXPECT_TRUE(Requests().isEmpty());
    EXPECT_EQ(Values({-1, 0}, "LINESCOPE"), "0,0|0,0");
}

TEST_F(LineFrameFlags, ALineTheOriginLacksIsSentAndChangedInTheGridOnly)
{
    LoadFlags("LINESCOPE");
    IXMLDOMDocument doc = CoDOMDocument::Create();
    doc.loadXML(R"(<ROW ID="50" RECIPIENT_ID="12" KFSR_CODE="0150" KVR_CODE="851" BUDGET_ID="7" LINESCOPE="0"/>)");
    frame->AddRow(doc.documentElement());
    frame->SetBudgetLinesChanged(false);
    GoTo(50);
    frame->actLineScope->Execute();
    EXPECT_EQ(Children(OnlyRequest(), "VIEWDOC", "LINESCOPE"), QStringList{"50=1"});
    EXPECT_EQ(Value(50, "LINESCOPE"), "1");
    EXPECT_EQ(frame->OriginStore->GetRecordCount(), 4);
}

TEST_F(LineFrameFlags, AFailedOrRefusedRequestChangesNothing)
{
    for (const TRequestFailure& failure : RequestFailures()) {
        for (const char* action : {"actLineScope", "actAllLineScope", "actBlockEconomy", "actUnBlockEconomyAll"}) {
            SCOPED_TRACE(std::string(failure.Name) + ", " + action);
            FFrames.clear();
            Server().Table(LinesProvider)->Clear();
            const bool economy = QByteArray(action).contains("Economy");
            const QString field = economy ? "BLOCK_ECONOMY" : "LINESCOPE";
            LoadFlags(economy ? "BLOCK_ECONOMY" : "LINESCOPE");
            TAction* act = ActionNamed(action);
            act->SetChecked(economy);   // as the menu sets it from line 2
            // Scripted after loading, so that the failure hits the action's request and not the
            // reads that fill the grid.
            failure.Script();
            EXPECT_THROW(act->Execute(), Exception);
            EXPECT_EQ(Values({1, 2, 3, -4}, field), "1,0,,1|1,0,,1");
            // A mark left reversed would contradict the line, whose flag has not changed.
            EXPECT_EQ(act->Checked(), economy);
            EXPECT_FALSE(frame->IsBudgetLinesChanged());
            EXPECT_EQ(frame->cdsB->State(), dsBrowse);
        }
    }
}

} // namespace

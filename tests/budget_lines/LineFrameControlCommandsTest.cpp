// The per-line control commands the context menu offers for the focused
// column: which are shown, when they are enabled, and their check marks.
#include "LineSettingsFixture.h"

#include "Quarn2Veskar/Quarn2Sys_dm.h"

namespace {

using namespace LineFixture;

const char* const kControlActions[] = {
    "actLineScope", "actAllLineScope", "actAllLineDescope", "actDisabledChecks", "actAllDisabledChecks",
    "actLineGroupChange", "actAllLineGroupChange", "actMemGroupChange", "actAllMemGroupChange", "actAllGroupChange",
    "actContractControls", "actBlockExpense", "actAllBlockExpense", "actAllUnBlockExpense", "actBlockComplete",
    "actBlockCompleteAll", "actUnBlockCompleteAll", "actYearLimPeriod", "actDirectionControl",
    "actDirectionControlAll", "actBring_Ass", "actAllBring_Ass", "actAllDisableBring_Ass", "actBring_Lim",
    "actAllBring_Lim", "actAllDisableBring_Lim", "actBlockEconomy", "actBlockEconomyAll", "actUnBlockEconomyAll"};

// GrantAll switches these together, and the rights test grants or withholds one of them at a time.
// A right left out of the array would keep its state from one case to the next.
const char* const kRights[] = {"BudgetLine.MayChangeScope", "BudgetLine.MayChangeBringLimAss",
                               "BudgetLine.MayChangeBlockExpense", "BudgetLine.MaySetControl",
                               "BudgetLine.MayChangeDirectionControl"};

class LineFrameControlCommands : public LineSettingsFixture
{
protected:
    // The base set-up runs first because the host must be ready before it takes settings. All
    // rights and a period other than "0" make every command enabled by default, so each test only
    // takes away what it examines.
    void SetUp() override
    {
        LineSettingsFixture::SetUp();
        GrantAll(true);
        TestHost().SysDMFixture().SetSysParam("budget.year_lim_period", "2");
    }
    // Changes the host only. Actions already computed are looked at again after the next Set.
    static void GrantAll(bool granted)
    {
        for (const char* right : kRights)
            TestHost().SysDMFixture().SetSysRight(right, granted);
    }
    // Saved line 1, the unsaved -2 and line 3 of another budget.
    void LoadLines(TEditMode mode = emNone, const TOptions& options = {})
    {
        Load({{1, {{"LINESCOPE", "1"}, {"BRING_LIM_ASS", "1"}, {"BLOCK_EXPENSE", "0"}, {"COMPLETE_BLOCK", "1"},
                   {"BLOCK_ECONOMY", "0"}}},
              {-2, {{"BRING_LIM_ASS", "2"}, {"BLOCK_ECONOMY", "1"}}},
              {3, {}}},
             mode, options);
        // The third line is found by its key, because its place in the store is a record index and
        // not its ID.
        const int record = FindLine(frame->EditingStore, {11, "0103", "851"});
        // The budget is changed in the store after loading, so the line arrives like the others
        // and only then belongs to budget 8.
        frame->EditingStore->SetValue(frame->EditingStore->GetFieldIndex("BUDGET_ID"), record, Variant(qint64(8)));
        GoTo(1);
    }
    // A null column stands for no focused column and reaches the frame as a null field.
    void Set(const char* column) { frame->SetLineControlCommands(column ? frame->cdsB->FindField(column) : nullptr); }
    // The cast gives null for an unknown name or a component of another class, and callers use the
    // result unchecked. Every name in kControlActions must therefore be a TAction of the frame.
    TAction* Action(const char* name) const { return dynamic_cast<TAction*>(frame->FindComponent(name)); }
    QStringList Shown() const
    {
        QStringList shown;
        for (const char* name : kControlActions)
            if (Action(name)->Visible())
                shown += QString::fromLatin1(name);
        return shown;
    }
    // "+" enabled, "-" disabled, for each shown command.
    QString Enabled() const
    {
        // Hidden commands add no character, so a position counts shown commands only: "++-" on
        // LINEGROUP_CODE means that the third one shown, actAllGroupChange, is disabled.
        QString text;
        for (const char* name : kControlActions)
            if (Action(name)->Visible())
                text += Action(name)->Enabled() ? u'+' : u'-';
        return text;
    }
};

TEST_F(LineFrameControlCommands, EachColumnShowsExactlyItsCommands)
{
    // A code column and its caption column must offer the same commands. BUDGET_ID and the null
    // column show none.
    const std::pair<const char*, QStringList> cases[] = {
        {"LINESCOPE_IMAGEINDEX", {"actLineScope", "actAllLineScope", "actAllLineDescope"}},
        {"BRING_LIM_ASS_IMAGEINDEX",
         {"actBring_Ass", "actAllBring_Ass", "actAllDisableBring_Ass", "actBring_Lim", "actAllBring_Lim",
          "actAllDisableBring_Lim"}},
        {"BLOCK_EXPENSE_IMAGEINDEX",
         {"actBlockExpense", "actAllBlockExpense", "actAllUnBlockExpense", "actBlockComplete", "actBlockCompleteAll",
          "actUnBlockCompleteAll"}},
        {"BLOCK_ECONOMY_IMAGEINDEX", {"actBlockEconomy", "actBlockEconomyAll", "actUnBlockEconomyAll"}},
        {"DIRECTION_CONTROL_IMAGEINDEX", {"actDirectionControl", "actDirectionControlAll"}},
        {"YEAR_LIM_PERIOD_CAPTION", {"actYearLimPeriod"}},
        {"DISABLED_CHECKS", {"actDisabledChecks", "actAllDisabledChecks"}},
        {"CONTRACT_CONTROLS", {"actContractControls"}},
        {"LINEGROUP_CODE", {"actLineGroupChange", "actAllLineGroupChange", "actAllGroupChange"}},
        {"LineGroupCode_Caption", {"actLineGroupChange", "actAllLineGroupChange", "actAllGroupChange"}},
        {"MEMGROUP_CODE", {"actMemGroupChange", "actAllMemGroupChange", "actAllGroupChange"}},
        {"MemGroupCode_Caption", {"actMemGroupChange", "actAllMemGroupChange", "actAllGroupChange"}},
        {"BUDGET_ID", {}},
        {nullptr, {}},
    };
    LoadLines();
    // The frame is not reloaded between cases, so each Set must also hide what the previous column
    // had shown.
    for (const auto& [column, shown] : cases) {
        SCOPED_TRACE(column ? column : "no column");
        Set(column);
        EXPECT_EQ(Shown(), shown);
        // With all rights granted every shown command is enabled. For an empty list both sides are
        // empty strings.
        EXPECT_EQ(Enabled(), QString(shown.size(), u'+'));
    }
    // On a line with only assignments brought, scope can only be taken off.
    GoTo(-2);
    Set("LINESCOPE_IMAGEINDEX");
    EXPECT_EQ(Shown(), QStringList{"actAllLineDescope"});
}

TEST_F(LineFrameControlCommands, EachGroupNeedsItsRight)
{
    // Each right is tested both ways: with all the others granted its commands stay disabled, and
    // with it alone they are enabled. Two columns share BudgetLine.MaySetControl.
    const std::pair<const char*, const char*> cases[] = {
        {"LINESCOPE_IMAGEINDEX", "BudgetLine.MayChangeScope"},
        {"BRING_LIM_ASS_IMAGEINDEX", "BudgetLine.MayChangeBringLimAss"},
        {"BLOCK_EXPENSE_IMAGEINDEX", "BudgetLine.MayChangeBlockExpense"},
        {"BLOCK_ECONOMY_IMAGEINDEX", "BudgetLine.MaySetControl"},
        {"DISABLED_CHECKS", "BudgetLine.MaySetControl"},
        {"DIRECTION_CONTROL_IMAGEINDEX", "BudgetLine.MayChangeDirectionControl"},
    };
    LoadLines();
    for (const auto& [column, right] : cases) {
        SCOPED_TRACE(column);
        // qstrcmp returns 0 for equal names, so this grants every right except the one under test.
        for (const char* other : kRights)
            TestHost().SysDMFixture().SetSysRight(other, qstrcmp(other, right) != 0);
        Set(column);
        EXPECT_EQ(Enabled(), QString(Shown().size(), u'-'));
        GrantAll(false);
        TestHost().SysDMFixture().SetSysRight(right, true);
        Set(column);
        EXPECT_EQ(Enabled(), QString(Shown().size(), u'+'));
    }
    // Contract controls need no right.
    GrantAll(false);
    Set("CONTRACT_CONTROLS");
    EXPECT_EQ(Enabled(), "+");
}

TEST_F(LineFrameControlCommands, OnlyALineThatMayTakeSettingsHereEnablesThem)
{
    struct TCase
    {
        const char* Name;
        TEditMode Mode;
        bool IsReference;
        qint64 Line;
        bool Enabled;
    };
    // All rights are granted by SetUp, so the differences come from the edit mode, the reference
    // option and the line. A negative ID is refused in emAss and emLim but accepted in emNone and
    // emDistrib.
    const TCase cases[] = {
        {"saved line", emNone, false, 1, true},
        {"picking-only frame", emNone, true, 1, false},
        {"line of another budget", emNone, false, 3, false},
        {"new line outside the limit and cash-forecast editors", emNone, false, -2, true},
        {"new line of the allocation editor", emDistrib, false, -2, true},
        {"new line of the limit editor", emAss, false, -2, false},
        {"saved line of the limit editor", emAss, false, 1, true},
        {"new line of the cash-forecast editor", emLim, false, -2, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The frame and the table rows of the previous case are dropped before loading, since
        // every case loads the same IDs 1, -2 and 3.
        FFrames.clear();
        Server().Table(LinesProvider)->Clear();
        TOptions options;
        options.IsReference = c.IsReference;
        LoadLines(c.Mode, options);
        GoTo(c.Line);
        EXPECT_EQ(frame->CanChangeLine(), c.Enabled);
        Set("BLOCK_EXPENSE_IMAGEINDEX");
        // The blocking column shows six commands, and all of them must agree with CanChangeLine.
        EXPECT_EQ(Enabled(), QString(6, c.Enabled ? u'+' : u'-'));
    }
}

TEST_F(LineFrameControlCommands, SettingsOfTheHostEnableYearPeriodAndGroups)
{
    LoadLines();
    // The period: the parameter's text compared with "0" (missing reads as "0").
    const std::pair<const char*, const char*> periods[] = {{"0", "-"}, {"2", "+"}, {nullptr, "-"}, {"", "+"}};
    // A missing parameter and an empty one differ: missing reads as "0" and disables the command,
    // while "" is not equal to "0" and enables it.
    for (const auto& [value, enabled] : periods) {
        if (value)
            TestHost().SysDMFixture().SetSysParam("budget.year_lim_period", value);
        else
            TestHost().SysDMFixture().RemoveSysParam("budget.year_lim_period");
        Set("YEAR_LIM_PERIOD_CAPTION");
        EXPECT_EQ(Enabled(), enabled) << (value ? value : "missing");
    }

    // Groups: only full access to the reference opens them.
    TestHost().SysDMFixture().SetReferenceAccessMode("LINEGROUP", TReferenceAccessMode::ramReadOnly);
    Set("LINEGROUP_CODE");
    // Read-only access disables the three commands but leaves them shown, unlike the denial below,
    // which hides them.
    EXPECT_EQ(Enabled(), "---");
    TestHost().SysDMFixture().SetReferenceAccessMode("LINEGROUP", TReferenceAccessMode::ramFull);

    // Budget groups denied: never shown; the both-groups command only on the
    // accounting column, and disabled there.
    Quarn2SysDM->SetDenyGroupBudget(true);
    Set("LINEGROUP_CODE");
    EXPECT_EQ(Shown(), QStringList());
    Set("MEMGROUP_CODE");
    EXPECT_EQ(Shown(), QStringList({"actMemGroupChange", "actAllMemGroupChange", "actAllGroupChange"}));
    EXPECT_EQ(Enabled(), "++-");
    Quarn2SysDM->SetDenyGroupBudget(false);
    // The mirror case. The budget denial is lifted first so that only one is in force; now the
    // budget column keeps its own two commands and loses the one for both groups.
    Quarn2SysDM->SetDenyGroupMem(true);
    Set("LINEGROUP_CODE");
    EXPECT_EQ(Enabled(), "++-");
    Set("MemGroupCode_Caption");
    EXPECT_EQ(Shown(), QStringList());
}

TEST_F(LineFrameControlCommands, TheMarksFollowTheLine)
{
    LoadLines();
    // Gives one character per name in the order asked, so "x." for actBring_Lim and actBring_Ass
    // means that only the first is checked.
    auto marks = [this](const std::vector<const char*>& names) {
        QString text;
        for (const char* name : names)
            text += Action(name)->Checked() ? u'x' : u'.';
        return text;
    };
    const std::tuple<qint64, const char*, std::vector<const char*>, const char*> cases[] = {
        {1, "LINESCOPE_IMAGEINDEX", {"actLineScope"}, "x"},
        {-2, "LINESCOPE_IMAGEINDEX", {"actLineScope"}, "."},
        {1, "BRING_LIM_ASS_IMAGEINDEX", {"actBring_Lim", "actBring_Ass"}, "x."},
        {-2, "BRING_LIM_ASS_IMAGEINDEX", {"actBring_Lim", "actBring_Ass"}, ".x"},
        {1, "BLOCK_EXPENSE_IMAGEINDEX", {"actBlockExpense", "actBlockComplete"}, ".x"},
        {1, "BLOCK_ECONOMY_IMAGEINDEX", {"actBlockEconomy"}, "x"},    // savings allowed
        {-2, "BLOCK_ECONOMY_IMAGEINDEX", {"actBlockEconomy"}, "."},
        {3, "BLOCK_ECONOMY_IMAGEINDEX", {"actBlockEconomy"}, "x"},    // Null reads as 0
    };
    for (const auto& [line, column, names, expected] : cases) {
        SCOPED_TRACE(std::string(column) + " of " + std::to_string(line));
        // The line must be current before Set, because the marks are taken from its values.
        GoTo(line);
        Set(column);
        EXPECT_EQ(marks(names), expected);
    }
}

} // namespace

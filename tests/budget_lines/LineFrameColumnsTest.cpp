// The lines grid's amount columns: what Init builds from the terms and
// templates, which columns may be edited, colours, visibility hooks, sorting.
#include "LineFrameFixture.h"

#include "Brondal/NColumn.h"
#include "Quarn2Veskar/Quarn2Sys_dm.h"
#include "Quarn2Veskar/Quarn2client_params.h"

#include <gtest/gtest.h>

namespace {

QStringList ColumnNames(const TNDBGrid* grid)
{
    // Names come in grid order, so comparing the list checks the order of the columns too.
    QStringList names;
    for (int i = 0; i < grid->Columns().Count(); ++i)
        names += grid->Columns().Items(i)->FieldName();
    return names;
}

// Every grid here has these columns after the line key and before the amounts. They are compared
// as a list, so a column added or moved by Init has to be added or moved here.
const QStringList kFixedColumns = {
    "BUDGET_ID", "LineGroupCode_Caption", "MemGroupCode_Caption", "TERRITORY_ID", "ORG_ID", "DASSIGN_AMT",
    "DDISTRIB_AMT", "recipient_territory_caption", "LINESCOPE_IMAGEINDEX", "BRING_LIM_ASS_IMAGEINDEX",
    "BLOCK_EXPENSE_IMAGEINDEX", "BLOCK_ECONOMY_IMAGEINDEX", "DIRECTION_CONTROL_IMAGEINDEX", "DISABLED_CHECKS",
    "CONTRACT_CONTROLS", "YEAR_LIM_PERIOD_CAPTION"};

// Frames build their columns when they are created, so the tests set terms, templates and system
// parameters before calling NewFrame.
class LineFrameColumns : public LineFrameFixture
{
protected:
    // One year and one quarter; limits by quarter and by year; the year sums.
    void SmallBudget()
    {
        // The second value is the code that replaces %d in a template. The year gives ASSIGN_AMT1
        // and the quarter ASSIGN_AMT20.
        ExpenseDM->SetTerms({{"2025", 1, tkYear, 1}, {"I кв.", 20, tkCurrentYear, 20}});
        // A template applies to terms of its own kind, so two templates with one field pattern do
        // not collide here. The odd blanks are deliberate: those inside a caption stay, while
        // those at its end are trimmed.
        ExpenseDM->SetTermColumns(LineFixture::LinesProvider, {{"ASSIGN_AMT%d", "Лимиты %s", tkCurrentYear, false},
                                                               {"ASSIGN_AMT%d", "Лимиты  %s ", tkYear, false},
                                                               {"NOTE_AMT%d", "Прочее %s", tkYear, false}});
        // Columns with fixed names, which no term multiplies. DYEAR_AMT is listed by itself, while
        // the change column of the quarter is made by the frame.
        ExpenseDM->SetProviderColumns(LineFixture::LinesProvider,
                                      {{"YEAR_AMT", "Лимиты на год", 0, false},
                                       {"DYEAR_AMT", "Лимиты на год (Изменение)", 0, false},
                                       {"ASSIGN_AMT", "Лимиты всего", 0, false}});
    }

    static TOptions InverseOptions()
    {
        TOptions options;
        // Without this option the inverse store gets no amount fields, as the first test checks.
        options.UseInverseStore = true;
        return options;
    }
    static TOptions NoKeyOptions()
    {
        TOptions options;
        // With the key fields left out, a document store can be completely empty, which lets a
        // test expect a field count of 0.
        options.AddKeyFields = false;
        return options;
    }

    TNColumn* Column(TLineFrame* frame, const QString& name)
    {
        // Adds the column when the grid lacks it, so colour and visibility can be tested for a
        // name whether or not Init built it.
        TNColumn* column = frame->LineGrid->Columns().ColumnByName(name);
        if (!column) {
            column = frame->LineGrid->Columns().Add();
            column->SetFieldName(name);
        }
        return column;
    }
};

} // namespace

TEST_F(LineFrameColumns, InitBuildsTheAmountColumnsOfTermsAndTemplates)
{
    SmallBudget();
    TLineFrame* frame = NewFrame(emAss);
    // The profile's line-key columns come first.
    const QStringList expected = LineFixture::LineKeyFields() + kFixedColumns + QStringList{"YEAR_AMT", "DYEAR_AMT", "ASSIGN_AMT", "ASSIGN_AMT1",
                                                             "NOTE_AMT1", "ASSIGN_AMT20", "DASSIGN_AMT20"};
    // The order is key, fixed columns, provider columns, then the terms one after another with
    // their templates. In emAss just the quarter's limits get a change twin: neither ASSIGN_AMT1
    // nor NOTE_AMT1 has one.
    EXPECT_EQ(ColumnNames(frame->LineGrid), expected);

    struct TCase
    {
        const char* field;
        const char* caption;
        // Whether OriginStoreDoc has the field too; in emAss it takes the limits and leaves out
        // the year sums and the notes.
        bool inDocStore;
        // Whether OriginStore marks the field as local; of these columns that is true of the
        // change twin alone.
        bool originLocal;
    };
    // The captions show the trimming: "Лимиты  %s " with the year 2025 becomes "Лимиты  2025",
    // keeping its inner double blank. The twin takes the caption of its amount and adds the word
    // for a change.
    const TCase cases[] = {
        {"YEAR_AMT", "Лимиты на год", false, false},
        {"ASSIGN_AMT", "Лимиты всего", true, false},
        {"ASSIGN_AMT1", "Лимиты  2025", true, false},
        {"NOTE_AMT1", "Прочее 2025", false, false},
        {"ASSIGN_AMT20", "Лимиты I кв.", true, false},
        {"DASSIGN_AMT20", "Лимиты I кв. (Изменение)", true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.field);
        const TNColumn* column = frame->LineGrid->Columns().ColumnByName(c.field);
        // Stops here when the column is missing, because the lines below read through the pointer.
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->Title().Caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(column->Footer().ValueType, fvtSum);
        TField* field = frame->cdsB->FindField(c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->DisplayLabel(), QString::fromUtf8(c.caption));
        EXPECT_EQ(frame->EditingStore->FieldData().Find(c.field)->DataType(), dtCurrency);
        // The twin is an ordinary field for editing, though it is local in OriginStore.
        EXPECT_FALSE(frame->EditingStore->FieldData().Find(c.field)->LocalOnly);
        EXPECT_EQ(frame->OriginStore->FieldData().Find(c.field)->LocalOnly, c.originLocal);
        EXPECT_EQ(frame->OriginStoreDoc->FieldData().Find(c.field) != nullptr, c.inDocStore);
        EXPECT_EQ(frame->InverseStore->FieldData().Find(c.field), nullptr);
        // Every column here is one the lines provider delivers: its sum comes as a header item.
        EXPECT_TRUE(frame->OriginStore->HeadData().HasItem(c.field));
        EXPECT_TRUE(frame->OriginStoreDoc->HeadData().HasItem(c.field));
    }
    // The amount families show zeros; other amounts keep the plain format.
    EXPECT_EQ(frame->cdsB->FindField("ASSIGN_AMT20")->DisplayFormat(), ",0.00;-,0.00;0.00");
    EXPECT_EQ(frame->cdsB->FindField("YEAR_AMT")->DisplayFormat(), ",0.00;-,0.00;");
    // The totals have no change event; the terms have one.
    EXPECT_FALSE(frame->cdsB->FindField("ASSIGN_AMT")->OnChange);
    // Both are limits, so the presence of a change event depends on the term and not on the name
    // of the amount.
    EXPECT_TRUE(frame->cdsB->FindField("ASSIGN_AMT20")->OnChange);
    EXPECT_FALSE(frame->cdsB->FindField("NOTE_AMT1")->OnGetText);
}

TEST_F(LineFrameColumns, TheInverseStoreGetsEveryAmount)
{
    SmallBudget();
    TLineFrame* frame = NewFrame(emAss, InverseOptions());
    // One provider column, one yearly amount and one change twin. Each must be both in the store
    // and in the dataset over it.
    for (const char* name : {"YEAR_AMT", "ASSIGN_AMT1", "DASSIGN_AMT20"}) {
        EXPECT_NE(frame->InverseStore->FieldData().Find(name), nullptr) << name;
        EXPECT_NE(frame->cdsI->FindField(name), nullptr) << name;
    }
}

TEST_F(LineFrameColumns, ATemplateWhoseFieldExistsAddsNothing)
{
    SmallBudget();
    // Both templates give ASSIGN_AMT20 for the quarter. The first one makes the column and its
    // caption; the second is dropped without renaming it.
    ExpenseDM->SetTermColumns(LineFixture::LinesProvider, {{"ASSIGN_AMT%d", "Лимиты %s", tkCurrentYear, false},
                                                           {"ASSIGN_AMT%d", "Снова %s", tkCurrentYear, false}});
    TLineFrame* frame = NewFrame(emNone);
    EXPECT_EQ(ColumnNames(frame->LineGrid).count("ASSIGN_AMT20"), 1);
    EXPECT_EQ(frame->LineGrid->Columns().ColumnByName("ASSIGN_AMT20")->Title().Caption, "Лимиты I кв.");
}

TEST_F(LineFrameColumns, OneTermMayHideItsNameInCaptions)
{
    ExpenseDM->SetTerms({{"2025", 1, tkYear, 1}});
    // The leading blank checks trimming at the front. With the term hidden, the blank before %s
    // goes as well, leaving just "Лимиты".
    ExpenseDM->SetTermColumns(LineFixture::LinesProvider, {{"ASSIGN_AMT%d", " Лимиты %s", tkYear, false}});
    for (const char* param : {"0", "1"}) {
        SCOPED_TRACE(param);
        // Set before the frame is made, because captions are composed while the columns are built.
        TestHost().SysDMFixture().SetSysParam("budget.dont_show_term", param);
        TLineFrame* frame = NewFrame(emNone);
        EXPECT_EQ(frame->LineGrid->Columns().ColumnByName("ASSIGN_AMT1")->Title().Caption,
                  QString(param) == "1" ? "Лимиты" : "Лимиты 2025");
    }
    // The parameter belongs to the shared host, so it is removed to keep later tests on the
    // default captions.
    TestHost().SysDMFixture().RemoveSysParam("budget.dont_show_term");
}

TEST_F(LineFrameColumns, CashPlansByQuarterHaveNoMonthColumns)
{
    // Set before the frame exists, as it decides which columns Init builds.
    ExpenseDM->SetExpCashPlanByQuarter(true);
    TLineFrame* frame = NewFrame(emExpCash);
    const QStringList columns = ColumnNames(frame->LineGrid);
    // The twelve codes from 30 to 41 stand for the months.
    for (int code = 30; code <= 41; ++code)
        EXPECT_FALSE(columns.contains(QStringLiteral("EXP_CASH_AMT%1").arg(code))) << code;
    for (const char* name : {"EXP_CASH_AMT_Q1", "DEXP_CASH_AMT_Q1", "EXP_CASH_AMT_Y"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(columns.contains(name));
        EXPECT_TRUE(frame->cdsB->FindField(name)->OnChange);
        // The loop includes a change column, so in this mode DEXP_CASH_AMT_Q1 is in the document
        // store too.
        EXPECT_NE(frame->OriginStoreDoc->FieldData().Find(name), nullptr);
    }
}

TEST_F(LineFrameColumns, DocumentStoreOfTheModeGetsItsAmounts)
{
    // Limits in emLim have a document store of their own, while the cash plan below uses the
    // common one. Neither mode takes in ASSIGN_AMT20, which belongs to emAss.
    TLineFrame* lim = NewFrame(emLim);
    EXPECT_NE(lim->OriginStoreLimDoc->FieldData().Find("PLAN_AMT30"), nullptr);
    EXPECT_EQ(lim->OriginStoreLimDoc->FieldData().Find("DPLAN_AMT30"), nullptr);   // twins stay off the documents
    EXPECT_EQ(lim->OriginStoreDoc->FieldData().Find("ASSIGN_AMT20"), nullptr);
    TLineFrame* cash = NewFrame(emExpCash);
    EXPECT_NE(cash->OriginStoreDoc->FieldData().Find("EXP_CASH_AMT30"), nullptr);
    EXPECT_EQ(cash->OriginStoreDoc->FieldData().Find("ASSIGN_AMT20"), nullptr);
    // Built without key fields, so without a mode both document stores must have no fields at all.
    TLineFrame* none = NewFrame(emNone, NoKeyOptions());
    EXPECT_EQ(none->OriginStoreDoc->FieldData().Count(), 0);
    EXPECT_EQ(none->OriginStoreLimDoc->FieldData().Count(), 0);
}

TEST_F(LineFrameColumns, IsServerColumnKnowsProviderAndTermFields)
{
    TLineFrame* frame = NewFrame(emNone);
    struct TCase
    {
        const char* name;
        bool server;
    };
    // A term field needs a number after its stem: ASSIGN_AMT20 passes and ASSIGN_AMTX does not.
    // ASSIGN_AMT without a number passes as a provider column. The change twin is made by the
    // frame, so it is not a server column.
    for (const TCase& c : {TCase{"YEAR_AMT", true}, TCase{"ASSIGN_AMT20", true}, TCase{"PLAN_AMT31", true},
                           TCase{"ASSIGN_AMTX", false}, TCase{"ASSIGN_AMT", true}, TCase{"ORG_ID", false},
                           TCase{"DASSIGN_AMT20", false}})
        EXPECT_EQ(frame->IsServerColumn(c.name), c.server) << c.name;
    // Asks something wider: change amounts count as values, while an organisation reference does
    // not.
    EXPECT_TRUE(frame->IsValueColumn("DYEAR_AMT"));
    EXPECT_FALSE(frame->IsValueColumn("ORG_ID"));
}

TEST_F(LineFrameColumns, IsCanColEditOverModesChangeModeAndRights)
{
    struct TCase
    {
        TEditMode mode;
        bool changeMode;
        // Whether cash plans are kept by quarter; it moves editing from the month columns to the
        // quarter columns.
        bool byQuarter;
        bool canAssign;   // allocations (DISTRIB_AMT)
        bool canLimit;    // limits (ASSIGN_AMT)
        // Names that may be edited in this case, in addition to the common list; readOnly holds
        // near misses that must be refused.
        QStringList editable;
        QStringList readOnly;
    };
    // Flags and codes that may be edited in each mode tried below, with change mode on or off.
    const QStringList always = {"LINESCOPE_IMAGEINDEX", "CHECKS_IMAGEINDEX", "LINEGROUP_CODE", "MEMGROUP_CODE",
                                "BLOCK_EXPENSE_IMAGEINDEX", "DIRECTION_CONTROL_IMAGEINDEX", "CONTRACT_CONTROLS",
                                "LineGroupCode_Caption", "MemGroupCode_Caption"};
    // Outside change mode the amount itself is edited, and in change mode its D twin. The month
    // cash plan is the exception: DEXP_CASH_AMT30 is open without change mode too. Codes matter as
    // well: emAss opens 20 to 23 and refuses 1 and 24, and emLim opens the current month alone. In
    // emExpAssignment each right opens its own family, and the totals without a code stay closed.
    const TCase cases[] = {
        {emNone, false, false, true, true, always,
         {"ASSIGN_AMT20", "DISTRIB_AMT1", "PLAN_AMT31", "DIRECTION_CAPTION", "YEAR_LIM_PERIOD_CAPTION"}},
        {emAss, false, false, true, true, {"ASSIGN_AMT20", "ASSIGN_AMT23"},
         {"ASSIGN_AMT1", "ASSIGN_AMT24", "DASSIGN_AMT20", "DISTRIB_AMT20", "DIRECTION_CAPTION"}},
        {emAss, true, false, true, true, {"DASSIGN_AMT20", "DASSIGN_AMT23"}, {"ASSIGN_AMT20", "DASSIGN_AMT1"}},
        {emDistrib, false, false, true, true, {"DISTRIB_AMT21"}, {"DDISTRIB_AMT21", "ASSIGN_AMT21"}},
        {emDistrib, true, false, true, true, {"DDISTRIB_AMT22"}, {"DISTRIB_AMT22"}},
        {emLim, false, false, true, true, {"PLAN_AMT31", "DIRECTION_CAPTION_1"}, {"PLAN_AMT30", "DPLAN_AMT31"}},
        {emLim, true, false, true, true, {"DPLAN_AMT31", "DIRECTION_CAPTION"}, {"PLAN_AMT31"}},
        {emExpCash, false, true, true, true, {"EXP_CASH_AMT_Q1", "DIRECTION_CAPTION"},
         {"EXP_CASH_AMT30", "EXP_CASH_AMT_Y"}},
        {emExpCash, true, true, true, true, {"DEXP_CASH_AMT_Q2"}, {"EXP_CASH_AMT_Q2"}},
        {emExpCash, false, false, true, true, {"EXP_CASH_AMT30", "DEXP_CASH_AMT30"},
         {"EXP_CASH_AMT_Q1", "EXP_CASH_AMT_Y"}},
        {emExpCash, true, false, true, true, {"DEXP_CASH_AMT41", "DEXP_CASH_AMT_Q1"}, {"EXP_CASH_AMT41"}},
        {emExpAssignment, false, false, false, true, {"ASSIGN_AMT1", "DIRECTION_CAPTION"},
         {"ASSIGN_AMT", "DISTRIB_AMT1", "DISTRIB_AMT"}},
        {emExpAssignment, false, false, true, false, {"DISTRIB_AMT2"}, {"DISTRIB_AMT", "ASSIGN_AMT2"}},
        {emExpAssignment, true, false, true, true, {"DDISTRIB_AMT1", "DASSIGN_AMT3"},
         {"DDISTRIB_AMT", "DASSIGN_AMT", "ASSIGN_AMT1"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " change " << c.changeMode << " quarter "
                                        << c.byQuarter << " rights " << c.canAssign << c.canLimit);
        // The host's settings are written anew for each case, so nothing carries over from the one
        // before.
        ExpenseDM->SetExpCashPlanByQuarter(c.byQuarter);
        Quarn2SysDM->SetCanChangeAssign(c.canAssign);
        Quarn2SysDM->SetCanChangeLimit(c.canLimit);
        TLineFrame* frame = NewFrame(c.mode);
        // Makes 31 the current month, which is why PLAN_AMT31 is editable in emLim and PLAN_AMT30
        // is not.
        frame->SetCurrentMonthTerm(31);
        frame->SetChangeMode(c.changeMode);
        for (const QString& name : always + c.editable)
            EXPECT_TRUE(frame->IsCanColEdit(name)) << name.toStdString();
        for (const QString& name : c.readOnly)
            EXPECT_FALSE(frame->IsCanColEdit(name)) << name.toStdString();
    }
}

TEST_F(LineFrameColumns, YearLimPeriodCaptionIsEditableWithTheSystemPeriod)
{
    TLineFrame* frame = NewFrame(emNone);
    EXPECT_FALSE(frame->IsCanColEdit("YEAR_LIM_PERIOD_CAPTION"));
    // The parameter is changed under an existing frame, so the answer has to come from its present
    // value and not from one kept since creation. A value that is not a number counts as no
    // period.
    TestHost().SysDMFixture().SetSysParam("budget.year_lim_period", "3");
    EXPECT_TRUE(frame->IsCanColEdit("YEAR_LIM_PERIOD_CAPTION"));
    TestHost().SysDMFixture().SetSysParam("budget.year_lim_period", "x");
    EXPECT_FALSE(frame->IsCanColEdit("YEAR_LIM_PERIOD_CAPTION"));
    TestHost().SysDMFixture().RemoveSysParam("budget.year_lim_period");
}

TEST_F(LineFrameColumns, EditColoursNeedCanEdit)
{
    TLineFrame* frame = NewFrame(emAss);
    const TColor enabled = Quarn2ClientParams->GetEnabledForEditColumnColor();
    const TColor disabled = Quarn2ClientParams->GetDisabledForEditColumnColor();
    // With equal colours the comparisons below would prove nothing.
    ASSERT_NE(enabled, disabled);
    // The frame starts without the right to edit, so even a column of its own mode gets the
    // disabled colour.
    frame->SetEditColumnColor();
    EXPECT_EQ(Column(frame, "ASSIGN_AMT20")->Color(), disabled);
    frame->SetCanEdit(true);
    // Called again because the colours are set by this call; the right alone is not relied on to
    // repaint them.
    frame->SetEditColumnColor();
    EXPECT_EQ(Column(frame, "ASSIGN_AMT20")->Color(), enabled);
    EXPECT_EQ(Column(frame, "LINESCOPE_IMAGEINDEX")->Color(), enabled);
    // Having the right is not enough: the yearly amount is not editable in emAss.
    EXPECT_EQ(Column(frame, "ASSIGN_AMT1")->Color(), disabled);
    // The current month term recolours at once.
    TLineFrame* lim = NewFrame(emLim);
    lim->SetCanEdit(true);
    // No call of SetEditColumnColor follows, so choosing the month must repaint by itself. Going
    // from 30 to 31 has to close the old month as well as open the new one.
    lim->SetCurrentMonthTerm(30);
    EXPECT_EQ(Column(lim, "PLAN_AMT30")->Color(), enabled);
    lim->SetCurrentMonthTerm(31);
    EXPECT_EQ(Column(lim, "PLAN_AMT30")->Color(), disabled);
    EXPECT_EQ(Column(lim, "PLAN_AMT31")->Color(), enabled);
}

TEST_F(LineFrameColumns, VisibilityHooksOfTheViewSetup)
{
    TLineFrame* frame = NewFrame(emLim);
    // Three kinds of change column: one of the frame's own mode, one of another mode, and
    // DASSIGN_AMT20, which belongs to no mode and is therefore left to the user.
    TNColumn* planChange = Column(frame, "DPLAN_AMT10");
    TNColumn* assignmentChange = Column(frame, "DASSIGN_AMT1");
    TNColumn* free = Column(frame, "DASSIGN_AMT20");

    EXPECT_TRUE(frame->CanColumnBeVisible(planChange));
    EXPECT_TRUE(frame->CanColumnBeInvisible(planChange));
    // A column of another mode can be neither shown nor hidden by the user.
    EXPECT_FALSE(frame->CanColumnBeVisible(assignmentChange));
    EXPECT_FALSE(frame->CanColumnBeInvisible(assignmentChange));
    EXPECT_TRUE(frame->CanColumnBeVisible(free));

    bool visible = true;
    // The flag goes in as the wish and comes out as the result: a change column of the mode is
    // hidden while change mode is off, and the free one keeps what it had.
    frame->CheckColumnVisible(planChange, visible);
    EXPECT_FALSE(visible);
    visible = true;
    frame->CheckColumnVisible(free, visible);
    EXPECT_TRUE(visible);
    frame->SetChangeMode(true);
    visible = true;
    frame->CheckColumnVisible(planChange, visible);
    EXPECT_TRUE(visible);
    // Starting from false shows that the check leaves a free column alone in both directions and
    // does not switch it on.
    visible = false;
    frame->CheckColumnVisible(free, visible);
    EXPECT_FALSE(visible);

    // The host's hook has the last word, and learns which way the user goes.
    QList<bool> asked;
    // The column asked about is the one refused above, so the hook's canBe = true visibly
    // overrides the frame's own answer.
    frame->CustomCanColumnBeVisInvis = [&](TNColumn* column, bool aVisible, bool& canBe) {
        EXPECT_EQ(column, assignmentChange);
        asked += aVisible;
        canBe = true;
    };
    EXPECT_TRUE(frame->CanColumnBeVisible(assignmentChange));
    EXPECT_TRUE(frame->CanColumnBeInvisible(assignmentChange));
    // The hook is told true when the column is to be shown and false when it is to be hidden, one
    // call for each question.
    EXPECT_EQ(asked, QList<bool>({true, false}));

    free->SetVisible(false);
    // A hidden column is not fetched, while the visible one still is.
    EXPECT_FALSE(frame->IsColumnFetched(free));
    EXPECT_TRUE(frame->IsColumnFetched(planChange));
}

TEST_F(LineFrameColumns, SortFieldSubstitution)
{
    TLineFrame* frame = NewFrame(emNone);
    // byClient: the budget client's own substitution, which runs with the switch off too.
    struct TCase
    {
        TField* asked;
        // The field that must be used for sorting when asked is the column clicked; for an
        // ordinary field the two are the same.
        TField* sorted;
        bool byClient;
    };
    // Captions and image indexes are there for display, so each is sorted by the field that holds
    // its value. ORG_ID shows that a field without such a partner comes back unchanged.
    const TCase cases[] = {
        {frame->cdsBLINESCOPE_IMAGEINDEX, frame->cdsBLINESCOPE, false},
        {frame->cdsBBRING_LIM_ASS_IMAGEINDEX, frame->cdsBBRING_LIM_ASS, false},
        {frame->cdsBLineGroupCode_Caption, frame->LINEGROUP, true},
        {frame->cdsBMemGroupCode_Caption, frame->cdsBMEMGROUP_CODE, true},
        {frame->cdsBCONTRACT_CONTROLS, frame->cdsBCONGOODS, false},
        {frame->cdsBCHECKS_IMAGEINDEX, frame->cdsBDISABLED_CHECKS, false},
        {frame->cdsBBLOCK_EXPENSE_IMAGEINDEX, frame->cdsBBLOCK_EXPENSE, false},
        {frame->cdsBYEAR_LIM_PERIOD_CAPTION, frame->cdsBYEAR_LIM_PERIOD, false},
        {frame->cdsBDIRECTION_CONTROL_IMAGEINDEX, frame->cdsBDIRECTION_CONTROL, false},
        {frame->cdsBORG_ID, frame->cdsBORG_ID, false},
    };
    for (bool substitution : {false, true}) {
        frame->LineGrid->SetSortFieldSubstitution(substitution);
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.asked->FieldName().toStdString());
            // The handler replaces the pointer it is given, so it works on a copy and the table
            // stays valid for the second pass.
            TField* field = c.asked;
            ASSERT_TRUE(frame->LineGrid->OnGetSortField);
            frame->LineGrid->OnGetSortField(frame->LineGrid, field);
            // The condition is the whole of "substitution || c.byClient". With the switch off just
            // the two group captions are replaced; with it on, every pair in the table is.
            EXPECT_EQ(field, substitution || c.byClient ? c.sorted : c.asked);
        }
    }
}

// The editing store rebuilt from the origin stores: the merge of the document
// amounts, the failure that must not leave a half-merged grid, the kept and
// lost positions and the dropping of local changes.
#include "LineFrameFixture.h"

#include "Brondal/Nerror.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Expense_dm.h"
#include "budget_lines/ExpFilter_Frame.h"

#include <algorithm>
#include <utility>

namespace {

using namespace LineFixture;

// KeyA and KeyB differ only in KVR, so a merge or lookup that compared just the recipient and KFSR
// would mix up their lines. The tests below count on that: amounts put on one must not show up on
// the other.
const TKey KeyA{11, "0102", "851"};
const TKey KeyB{11, "0102", "129"};
const TKey KeyC{12, "0103", "244"};   // no line of the lines provider

// The helpers look a line up by its key on each call, so the tests need not know the record
// numbers or the IDs given to new local lines.
class LineFrameLoadingMerge : public LineFrameFixture
{
protected:
    // The line of the key in the editing store (fails the test when there is none).
    int Line(TLineFrame* frame, const TKey& key)
    {
        // EXPECT is used because ASSERT needs a void function. After a missing line the test
        // therefore runs on with -1, and callers must check the result before they use it as a
        // record number.
        const int record = FindLine(frame->EditingStore, key);
        EXPECT_GE(record, 0) << key.Kfsr.toStdString() << "/" << key.Kvr.toStdString();
        return record;
    }
    QString Amount(TLineFrame* frame, const TKey& key, const QString& field)
    {
        const int record = Line(frame, key);
        // A missing line reads as an empty string, which would equal an expected "". It still
        // cannot pass unnoticed, as Line has already recorded a failure.
        return record < 0 ? QString() : Cell(frame->EditingStore, record, field);
    }
    // Moves cdsB to the line of the key.
    static void GoTo(TLineFrame* frame, const TKey& key)
    {
        // For KeyB the condition is "RECIPIENT_ID=11,KFSR_CODE=0102,KVR_CODE=129". The two codes
        // go in with one arg call, so a percent sign in the first could not be taken for the
        // marker of the second. A failed ASSERT leaves only GoTo; the calling test goes on from
        // the old position.
        ASSERT_TRUE(Budget_dm::LocateByKey(
            frame->cdsB, QStringLiteral("RECIPIENT_ID=%1,KFSR_CODE=%2,KVR_CODE=%3").arg(key.Recipient).arg(key.Kfsr, key.Kvr)));
    }
    // Reads the ID through cdsB rather than the store, so it shows where the cursor stands after a
    // reload or a cancel.
    static QString CurrentID(TLineFrame* frame) { return frame->cdsB->FieldByName("ID")->AsString(); }
};

// ---- the merge -------------------------------------------------------------------------

struct TMergeCase
{
    const char* Name;
    TEditMode Mode;
    // When set, the document amounts are expected in the "D" twins of the fields, and the plain
    // fields keep what the server sent.
    bool ChangeMode;
    QString Provider;
    // Must not be empty: the test reads the first pair again from the origin store to show that
    // the merge did not write there.
    std::vector<std::pair<QString, QString>> LineCells;   // of the line with KeyA
    // One inner list is one document row. Several rows of one case share the key and must all end
    // up in the same line.
    std::vector<std::vector<std::pair<QString, QString>>> DocRows;   // document rows with KeyA
    // Only the fields named here are compared. An expected "" means that the field has to stay
    // empty, which is how a case shows that a column was not merged.
    std::vector<std::pair<QString, QString>> Expected;    // the line afterwards
    bool CashByQuarter = false;
    // The year templates before the current year's: the first "ASSIGN_AMT%d"
    // and "DISTRIB_AMT%d", whose twins Init makes, are then the years'.
    bool YearTemplatesFirst = false;
};

// Each case fills the server tables afresh, sets up the columns, loads a new frame in its mode and
// compares the line of KeyA. The line of KeyB and the origin store serve as controls that have to
// stay as they were.
TEST_F(LineFrameLoadingMerge, DocumentRowsAddUpInTheirLineWithTheSumField)
{
    // In "limits", ASSIGN_AMT20 is 100 + 10 + 20 = 130 and YEAR_AMT is 400 + 10 + 5.5 + 20 =
    // 435.5. The total grows by the merged amounts and is not recomputed from the columns, which
    // would give 185.5. "expense assignments" shows the same: DISTRIB_AMT starts empty and becomes
    // 3 + 4 = 7, though its years then add up to 8. In "cash plans by month" the quarter and the
    // year go from 1 to 3, so the month's 2 is not counted in them a second time.
    const TMergeCase cases[] = {
        {"limits", emAss, false, DocProvider,
         {{"ASSIGN_AMT20", "100"}, {"ASSIGN_AMT21", "50"}, {"YEAR_AMT", "400"}},
         {{{"ASSIGN_AMT20", "10"}, {"ASSIGN_AMT21", "5.5"}}, {{"ASSIGN_AMT20", "20"}}},
         {{"ASSIGN_AMT20", "130"}, {"ASSIGN_AMT21", "55.5"}, {"YEAR_AMT", "435.5"}}},
        {"allocations", emDistrib, false, DocProvider,
         {{"DISTRIB_AMT23", "1"}, {"DISTRIB_YEAR_AMT", "1"}},
         {{{"DISTRIB_AMT23", "2"}}, {{"DISTRIB_AMT23", "3"}, {"DISTRIB_AMT20", "4"}}},
         {{"DISTRIB_AMT23", "6"}, {"DISTRIB_AMT20", "4"}, {"DISTRIB_YEAR_AMT", "10"}}},
        {"limits as changes", emAss, true, DocProvider,
         {{"ASSIGN_AMT20", "100"}, {"YEAR_AMT", "400"}},
         {{{"ASSIGN_AMT20", "10"}}, {{"ASSIGN_AMT20", "20"}}},
         {{"ASSIGN_AMT20", "100"}, {"DASSIGN_AMT20", "30"}, {"YEAR_AMT", "400"}, {"DYEAR_AMT", "30"}}},
        {"cash plans by month", emExpCash, false, CashDocProvider,
         {{"EXP_CASH_AMT30", "1"}, {"EXP_CASH_AMT_Q1", "1"}, {"EXP_CASH_AMT_Y", "1"}},
         {{{"EXP_CASH_AMT30", "2"}, {"EXP_CASH_AMT_Q1", "2"}, {"EXP_CASH_AMT_Y", "2"}}},
         {{"EXP_CASH_AMT30", "3"}, {"EXP_CASH_AMT_Q1", "3"}, {"EXP_CASH_AMT_Y", "3"}}},
        // Only the months are merged, into their twins.
        {"cash plans by month as changes", emExpCash, true, CashDocProvider,
         {{"EXP_CASH_AMT30", "1"}, {"EXP_CASH_AMT_Q1", "1"}},
         {{{"EXP_CASH_AMT30", "2"}, {"EXP_CASH_AMT_Q1", "2"}, {"EXP_CASH_AMT_Y", "2"}}},
         {{"EXP_CASH_AMT30", "1"}, {"DEXP_CASH_AMT30", "2"}, {"EXP_CASH_AMT_Q1", "1"}, {"EXP_CASH_AMT_Y", ""}}},
        // A three-year budget: every year, with the totals.
        {"expense assignments", emExpAssignment, false, AssignmentDocProvider,
         {{"ASSIGN_AMT1", "10"}, {"ASSIGN_AMT", "10"}, {"DISTRIB_AMT3", "1"}},
         {{{"ASSIGN_AMT1", "1"}, {"ASSIGN_AMT3", "2"}, {"DISTRIB_AMT1", "3"}, {"DISTRIB_AMT3", "4"}}},
         {{"ASSIGN_AMT1", "11"}, {"ASSIGN_AMT3", "2"}, {"ASSIGN_AMT", "13"}, {"DISTRIB_AMT1", "3"},
          {"DISTRIB_AMT3", "5"}, {"DISTRIB_AMT", "7"}}},
        // The years into their twins, with the change totals; the amounts stay.
        {"expense assignments as changes", emExpAssignment, true, AssignmentDocProvider,
         {{"ASSIGN_AMT1", "10"}, {"ASSIGN_AMT", "10"}, {"DISTRIB_AMT3", "1"}},
         {{{"ASSIGN_AMT1", "1"}, {"ASSIGN_AMT3", "2"}, {"DISTRIB_AMT1", "3"}, {"DISTRIB_AMT3", "4"}}},
         {{"ASSIGN_AMT1", "10"}, {"ASSIGN_AMT", "10"}, {"DISTRIB_AMT3", "1"}, {"DASSIGN_AMT1", "1"},
          {"DASSIGN_AMT3", "2"}, {"DASSIGN_AMT", "3"}, {"DDISTRIB_AMT1", "3"}, {"DDISTRIB_AMT3", "4"},
          {"DDISTRIB_AMT", "7"}},
         false, true},
        // By quarter in change mode: the quarters into their twins, nor year nor months.
        {"cash plans by quarter as changes", emExpCash, true, CashDocProvider,
         {{"EXP_CASH_AMT_Q1", "1"}},
         {{{"EXP_CASH_AMT_Q1", "2"}, {"EXP_CASH_AMT_Q2", "3"}, {"EXP_CASH_AMT_Y", "5"}, {"EXP_CASH_AMT30", "4"}}},
         {{"EXP_CASH_AMT_Q1", "1"}, {"DEXP_CASH_AMT_Q1", "2"}, {"DEXP_CASH_AMT_Q2", "3"}, {"EXP_CASH_AMT_Y", ""}},
         true},
    };
    for (const TMergeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases run within one test, so the tables of the previous case have to go first.
        // Otherwise the lines would pile up and KeyA would no longer be row 0.
        Server().RemoveTable(LinesProvider);
        Server().RemoveTable(c.Provider);
        AddLine(1, KeyA);
        // Row 0 is the line of KeyA because it was added first to the emptied table; keep AddLine
        // for KeyB below this loop.
        for (const auto& [field, value] : c.LineCells)
            Server().Table(LinesProvider)->SetValue(0, field, value);
        // A bystander without document rows. Its 7 must come through the merge untouched, which
        // fails if amounts land in a line that matches only part of the key.
        AddLine(2, KeyB, {{"ASSIGN_AMT20", "7"}});
        for (const auto& cells : c.DocRows) {
            const int row = AddDocRow(c.Provider, KeyA);
            for (const auto& [field, value] : cells)
                Server().Table(c.Provider)->SetValue(row, field, value);
        }

        // Set in each case, also to false, so that no case depends on the order of the list. This
        // and the term columns come before NewFrame, because the templates decide which twin
        // fields the frame gets.
        ExpenseDM->SetExpCashPlanByQuarter(c.CashByQuarter);
        TTermColumns termColumns = TermColumns();
        // The partition is stable, so the templates keep their order within the years and within
        // the rest; only the years move to the front.
        if (c.YearTemplatesFirst)
            std::stable_partition(termColumns.begin(), termColumns.end(),
                                  [](const TProviderColumn& col) { return col.TermKind == tkYear; });
        ExpenseDM->SetTermColumns(LinesProvider, termColumns);
        TLineFrame* frame = NewFrame(c.Mode);
        frame->SetChangeMode(c.ChangeMode);
        // Raised by hand before the load, so that the check for false further down proves that the
        // load clears it and not merely that it was never set.
        frame->SetBudgetLinesChanged(true);
        frame->RefreshData(EstimateID, false);

        // The document rows of the cases all carry KeyA, so they must be absorbed by its line and
        // add no record.
        EXPECT_EQ(frame->EditingStore->GetRecordCount(), 2);
        for (const auto& [field, value] : c.Expected)
            EXPECT_EQ(Amount(frame, KeyA, field), value) << field.toStdString();
        EXPECT_EQ(Amount(frame, KeyB, "ASSIGN_AMT20"), "7");
        // The origin keeps the server's amounts.
        EXPECT_EQ(Cell(frame->OriginStore, FindLine(frame->OriginStore, KeyA), c.LineCells.front().first),
                  c.LineCells.front().second);
        EXPECT_FALSE(frame->IsBudgetLinesChanged());
        EXPECT_TRUE(frame->cdsB->Active());
        EXPECT_EQ(frame->cdsB->RecordCount(), 2);
    }
}

// Two passes, without and with change mode. The document's 7 and 3 must appear in a line that the
// server does not have, and the year total is made from them: 7 + 3 = 10.
TEST_F(LineFrameLoadingMerge, UnmatchedDocumentRowBecomesANewLocalLine)
{
    for (bool changeMode : {false, true}) {
        SCOPED_TRACE(changeMode);
        Server().RemoveTable(DocProvider);
        AddLine(1, KeyA, {{"ASSIGN_AMT20", "100"}});
        // The document row carries budget 99 while the new line is expected to have 7, so the line
        // must not take over the budget of the row.
        AddDocRow(DocProvider, KeyC, {{"ASSIGN_AMT20", "7"}, {"ASSIGN_AMT22", "3"}, {"BUDGET_ID", "99"}});

        TLineFrame* frame = NewFrame(emAss);
        frame->FilterFrame->SetBudgetFilter(true);   // across budgets: the document row's budget is read too
        frame->SetChangeMode(changeMode);
        frame->RefreshData(EstimateID, false);

        ASSERT_EQ(frame->EditingStore->GetRecordCount(), 2);
        const int line = Line(frame, KeyC);
        ASSERT_GE(line, 0);
        // A negative ID sets a line made here apart from those the server sent, which have
        // positive IDs in these tests.
        EXPECT_LT(Cell(frame->EditingStore, line, "ID").toLongLong(), 0);
        EXPECT_EQ(Cell(frame->EditingStore, line, "BUDGET_ID"), "7");
        // One set of checks covers both passes: the prefix turns ASSIGN_AMT20 into DASSIGN_AMT20
        // and YEAR_AMT into DYEAR_AMT.
        const QString d = changeMode ? "D" : "";
        EXPECT_EQ(Cell(frame->EditingStore, line, d + "ASSIGN_AMT20"), "7");
        EXPECT_EQ(Cell(frame->EditingStore, line, d + "ASSIGN_AMT22"), "3");
        EXPECT_EQ(Cell(frame->EditingStore, line, d + "YEAR_AMT"), "10");
        // The new line exists only in the editing store. The origin keeps just the server's line.
        EXPECT_EQ(frame->OriginStore->GetRecordCount(), 1);
        // The second pass adds the line of KeyA again; without this the table would hold it twice
        // and the record count would be off.
        Server().RemoveTable(LinesProvider);
    }
}

// The rows come in the order KeyC, KeyA, KeyC. The second KeyC row has to find the line that the
// first one made, although another line was merged in between: 7 + 2 = 9 in one line. A search
// limited to the lines that came from the server would make two.
TEST_F(LineFrameLoadingMerge, RowsOfOneMissingLineMakeOneNewLineBetweenTheOthers)
{
    AddLine(1, KeyA, {{"ASSIGN_AMT20", "100"}, {"YEAR_AMT", "100"}});
    AddDocRow(DocProvider, KeyC, {{"ASSIGN_AMT20", "7"}});
    AddDocRow(DocProvider, KeyA, {{"ASSIGN_AMT20", "5"}});
    AddDocRow(DocProvider, KeyC, {{"ASSIGN_AMT20", "2"}});
    TLineFrame* frame = NewFrame(emAss);
    frame->RefreshData(EstimateID, false);

    ASSERT_EQ(frame->EditingStore->GetRecordCount(), 2);
    const int a = Line(frame, KeyA), c = Line(frame, KeyC);
    // The server's line keeps its place and the new one follows it, although the document row of
    // KeyC was read first.
    ASSERT_EQ(a, 0);
    ASSERT_EQ(c, 1);
    EXPECT_EQ(Cell(frame->EditingStore, a, "ASSIGN_AMT20"), "105");
    EXPECT_EQ(Cell(frame->EditingStore, a, "YEAR_AMT"), "105");
    EXPECT_EQ(Cell(frame->EditingStore, c, "ASSIGN_AMT20"), "9");
    EXPECT_EQ(Cell(frame->EditingStore, c, "YEAR_AMT"), "9");
    EXPECT_EQ(frame->OriginStore->GetRecordCount(), 1);
}

TEST_F(LineFrameLoadingMerge, InChangeModeAnUnmatchedDocumentRowBecomesALineOfChanges)
{
    struct TCase
    {
        const char* Name;
        TEditMode Mode;
        QString Provider;
        std::vector<std::pair<QString, QString>> DocCells;
        std::vector<std::pair<QString, QString>> Expected;
    };
    // For allocations the change total is built from the quarters, 7 + 3 = 10. For cash plans the
    // months 4 and 2 move to their twins and the plain month is emptied; the quarter's 6 is
    // emptied as well, so that the line holds changes only.
    const TCase cases[] = {
        {"allocations", emDistrib, DocProvider, {{"DISTRIB_AMT20", "7"}, {"DISTRIB_AMT22", "3"}},
         {{"DDISTRIB_AMT20", "7"}, {"DDISTRIB_AMT22", "3"}, {"DDISTRIB_YEAR_AMT", "10"}}},
        // Cash plans come as the document has them, converted to changes.
        {"cash plans", emExpCash, CashDocProvider,
         {{"EXP_CASH_AMT30", "4"}, {"EXP_CASH_AMT31", "2"}, {"EXP_CASH_AMT_Q1", "6"}},
         {{"DEXP_CASH_AMT30", "4"}, {"DEXP_CASH_AMT31", "2"}, {"EXP_CASH_AMT30", ""}, {"EXP_CASH_AMT_Q1", ""}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Server().RemoveTable(LinesProvider);
        Server().RemoveTable(c.Provider);
        AddLine(1, KeyA);
        // KeyC has no line in these tables, so the row cannot be merged and has to become a line
        // of its own.
        const int row = AddDocRow(c.Provider, KeyC);
        for (const auto& [field, value] : c.DocCells)
            Server().Table(c.Provider)->SetValue(row, field, value);

        TLineFrame* frame = NewFrame(c.Mode);
        frame->SetChangeMode(true);
        frame->RefreshData(EstimateID, false);

        ASSERT_EQ(frame->EditingStore->GetRecordCount(), 2);
        EXPECT_LT(Amount(frame, KeyC, "ID").toLongLong(), 0);
        EXPECT_EQ(Amount(frame, KeyC, "BUDGET_ID"), "7");
        for (const auto& [field, value] : c.Expected)
            EXPECT_EQ(Amount(frame, KeyC, field), value) << field.toStdString();
        EXPECT_FALSE(frame->IsBudgetLinesChanged());
    }
}

// The two document rows take different paths. That of KeyA finds its line and adds only
// PLAN_AMT20, 100 + 5 = 105, so its month value 9 is left out. That of KeyC finds none and becomes
// a line, which keeps its months.
TEST_F(LineFrameLoadingMerge, CashForecastsMergeTheCurrentYearIntoLinesAndAddTheRest)
{
    AddLine(1, KeyA, {{"PLAN_AMT20", "100"}, {"PLAN_AMT30", "1"}});
    AddDocRow(LimDocProvider, KeyA, {{"PLAN_AMT20", "5"}, {"PLAN_AMT30", "9"}});
    AddDocRow(LimDocProvider, KeyC, {{"PLAN_AMT30", "4"}, {"PLAN_AMT31", "2"}});

    TLineFrame* frame = NewFrame(emLim);
    frame->RefreshData(EstimateID, false);
    EXPECT_EQ(Amount(frame, KeyA, "PLAN_AMT20"), "105");
    EXPECT_EQ(Amount(frame, KeyA, "PLAN_AMT30"), "1");   // months are not merged into lines
    EXPECT_EQ(Amount(frame, KeyC, "PLAN_AMT30"), "4");
    EXPECT_EQ(Amount(frame, KeyC, "BUDGET_ID"), "7");

    // In change mode a new line carries the forecasts as changes.
    frame->SetChangeMode(true);
    // The document table is rebuilt with KeyC alone, and the same frame is loaded again, so the
    // mode switch has to take effect on a reload too.
    Server().RemoveTable(LimDocProvider);
    AddDocRow(LimDocProvider, KeyC, {{"PLAN_AMT30", "4"}, {"PLAN_AMT31", "2"}});
    frame->RefreshData(EstimateID, false);
    EXPECT_EQ(Amount(frame, KeyC, "DPLAN_AMT30"), "4");
    EXPECT_EQ(Amount(frame, KeyC, "DPLAN_AMT31"), "2");
    // The plain field has to be empty: with 4 in both fields the forecast would count as an amount
    // and as a change at once.
    EXPECT_EQ(Amount(frame, KeyC, "PLAN_AMT30"), "");
}

TEST_F(LineFrameLoadingMerge, HeaderValuesOfTheOriginReachTheEditingStore)
{
    AddLine(1, KeyA);
    AddLine(2, KeyB);
    TLineFrame* frame = NewFrame(emNone);
    frame->RefreshData(EstimateID, false);
    EXPECT_EQ(frame->EditingStore->GetHeadValue("RECORD_COUNT"), "2");

    // The header is added to the origin alone, after the load, so only CopyHeaders can carry it
    // over to the editing store.
    frame->OriginStore->HeadData().Add("SUM_EXTRA", dtCurrency).Value = "5";
    frame->CopyHeaders();
    const TNHeadData& heads = frame->EditingStore->HeadData();
    // ASSERT, because the loop below reads both lists by the same index and compares the order as
    // well as the names.
    ASSERT_EQ(heads.Count(), frame->OriginStore->HeadData().Count());
    for (int i = 0; i < heads.Count(); ++i)
        EXPECT_EQ(heads.Items(i).Name, frame->OriginStore->HeadData().Items(i).Name);
    EXPECT_EQ(frame->EditingStore->GetHeadValue("SUM_EXTRA"), "5");
    EXPECT_EQ(frame->EditingStore->HeadersUtilized(), frame->OriginStore->HeadersUtilized());
}

// ---- a merge that fails ------------------------------------------------------------------

TEST_F(LineFrameLoadingMerge, MissingAmountFieldFailsTheLoadAndLeavesNoHalfMergedGrid)
{
    struct TCase
    {
        const char* Name;
        bool WithoutYearTwin;      // the provider lists no DYEAR_AMT
        bool WithoutQuarterTerms;  // no quarter template: the document store has no ASSIGN_AMT20
        bool ChangeMode;
        QString Missing;
    };
    // Each case takes away a field that the merge needs: the twin of the year total, into which
    // changes are summed, or the quarter column that the limits are read from. The expected error
    // names that field.
    const TCase cases[] = {
        {"change mode without DYEAR_AMT", true, false, true, "DYEAR_AMT"},
        {"document store without the quarter", false, true, false, "ASSIGN_AMT20"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Server().RemoveTable(LinesProvider);
        Server().RemoveTable(DocProvider);
        AddLine(1, KeyA);
        AddLine(2, KeyB);
        // The document row belongs to the second line, so the merge has a match to work on and an
        // amount to add when it finds the field missing.
        AddDocRow(DocProvider, KeyB, {{"ASSIGN_AMT20", "1"}});
        // Starts from the full list in each case, so the column removed for the first case is back
        // for the second.
        TProviderColumns providerColumns = ProviderColumns();
        if (c.WithoutYearTwin)
            providerColumns.removeIf([](const TProviderColumn& col) { return col.FieldName == "DYEAR_AMT"; });
        ExpenseDM->SetProviderColumns(LinesProvider, providerColumns);
        TTermColumns termColumns = TermColumns();
        if (c.WithoutQuarterTerms)
            termColumns.removeIf([](const TProviderColumn& col) { return col.TermKind == tkCurrentYear; });
        ExpenseDM->SetTermColumns(LinesProvider, termColumns);

        TLineFrame* frame = NewFrame(emAss);
        frame->SetChangeMode(c.ChangeMode);
        frame->SetBudgetLinesChanged(true);
        // A try block rather than EXPECT_THROW, since the message is checked too. ADD_FAILURE is
        // reached only if the load raises nothing.
        try {
            frame->RefreshData(EstimateID, false);
            ADD_FAILURE() << "no error";
        } catch (const ENError& e) {
            EXPECT_EQ(e.Message(), "Не найдено поле " + c.Missing);
        }
        // After the error the store is empty, cdsB is closed and the change flag is down. The
        // controls and the store's update state must also be released on the way out of the
        // exception, or the frame would stay blocked for the next load.
        EXPECT_EQ(frame->EditingStore->GetRecordCount(), 0);
        EXPECT_FALSE(frame->cdsB->Active());
        EXPECT_FALSE(frame->cdsB->ControlsDisabled());
        EXPECT_FALSE(frame->EditingStore->InUpdate());
        EXPECT_FALSE(frame->IsBudgetLinesChanged());
    }
}

TEST_F(LineFrameLoadingMerge, FailedRebuildOfCancelEditingLeavesNoHalfMergedGrid)
{
    // The first load passes without DYEAR_AMT because change mode is off and the total goes to
    // YEAR_AMT. Switching the mode on afterwards makes the rebuild inside CancelEditing the first
    // step to need the twin.
    TProviderColumns providerColumns = ProviderColumns();
    providerColumns.removeIf([](const TProviderColumn& col) { return col.FieldName == "DYEAR_AMT"; });
    ExpenseDM->SetProviderColumns(LinesProvider, providerColumns);
    AddLine(1, KeyA);
    AddDocRow(DocProvider, KeyA, {{"ASSIGN_AMT20", "1"}});
    TLineFrame* frame = NewFrame(emAss);
    frame->RefreshData(EstimateID, false);
    ASSERT_EQ(frame->EditingStore->GetRecordCount(), 1);

    frame->SetChangeMode(true);
    frame->SetBudgetLinesChanged(true);
    // Taken after the load. An equal count at the end shows that cancelling works from the origin
    // stores and does not turn to the server, even when the rebuild fails.
    const size_t fetches = Server().FetchLog().size();
    EXPECT_THROW(frame->CancelEditing(true), ENError);
    EXPECT_EQ(frame->EditingStore->GetRecordCount(), 0);
    EXPECT_FALSE(frame->cdsB->Active());
    EXPECT_FALSE(frame->cdsB->ControlsDisabled());
    EXPECT_FALSE(frame->IsBudgetLinesChanged());
    EXPECT_EQ(Server().FetchLog().size(), fetches);
}

// cdsB's handler raises when the half-built store is announced as the merge
// fails: the merge's error still reaches the host, with nothing half-merged left.
TEST_F(LineFrameLoadingMerge, AHandlerRaisingDuringAFailedRebuildDoesNotHideTheError)
{
    TProviderColumns providerColumns = ProviderColumns();
    providerColumns.removeIf([](const TProviderColumn& col) { return col.FieldName == "DYEAR_AMT"; });
    ExpenseDM->SetProviderColumns(LinesProvider, providerColumns);
    AddLine(1, KeyA);
    AddDocRow(DocProvider, KeyA, {{"ASSIGN_AMT20", "1"}});
    TLineFrame* frame = NewFrame(emAss);
    frame->RefreshData(EstimateID, false);

    frame->SetChangeMode(true);
    frame->SetBudgetLinesChanged(true);
    // Swaps in a handler that raises and keeps the frame's own one in bound. It is installed after
    // the successful load, so it can only act during the cancel.
    const auto bound = std::exchange(frame->cdsB->OnDataStoreChange,
                                     [](TNDataSet*) { throw ENError(QStringLiteral("Ошибка обработчика")); });
    try {
        frame->CancelEditing(true);
        ADD_FAILURE() << "no error";
    } catch (const ENError& e) {
        // Two errors compete here. The message has to be that of the merge; the handler's text
        // would mean that the cleanup had replaced the real cause.
        EXPECT_EQ(e.Message(), "Не найдено поле DYEAR_AMT");
    }
    // Puts the frame's own handler back, so that later store changes, such as those while the
    // frame is taken down, do not run into the raising one.
    frame->cdsB->OnDataStoreChange = bound;
    EXPECT_EQ(frame->EditingStore->GetRecordCount(), 0);
    EXPECT_FALSE(frame->EditingStore->InUpdate());
    EXPECT_FALSE(frame->cdsB->Active());
    EXPECT_FALSE(frame->cdsB->ControlsDisabled());
    EXPECT_FALSE(frame->IsBudgetLinesChanged());
}

// A reload whose document read fails changes none of the stores: the grid, the
// origin and the documents stay the first estimate's, so that a later cancel
// cannot mix the two.
TEST_F(LineFrameLoadingMerge, AReloadThatFailsHalfWayChangesNoStore)
{
    AddLine(1, KeyA, {{"ASSIGN_AMT20", "100"}});
    AddDocRow(DocProvider, KeyA, {{"ASSIGN_AMT20", "10"}, {"EXDOCCLASS_ID", "14"}});
    AddLine(2, KeyB, {{"ESTIMATE_ID", QString::number(OtherEstimateID)}});
    AddDocRow(DocProvider, KeyC,
              {{"ESTIMATE_ID", QString::number(OtherEstimateID)}, {"ASSIGN_AMT20", "7"}, {"EXDOCCLASS_ID", "14"}});
    TLineFrame* frame = NewFrame(emAss);
    frame->RefreshData(EstimateID, true);
    frame->cdsB->Edit();
    // An unsaved edit in a column that neither the line nor the document fills, so its 5 can come
    // only from the user.
    frame->cdsB->FieldByName("ASSIGN_AMT21")->SetAsString("5");
    frame->cdsB->Post();
    ASSERT_TRUE(frame->IsBudgetLinesChanged());

    // Only the next fetch of the document provider fails. The lines of the other estimate can
    // still be read, and they must not reach the origin store without their documents.
    Server().FailNext(DocProvider);
    EXPECT_THROW(frame->RefreshData(OtherEstimateID, true), ENError);
    ASSERT_EQ(frame->OriginStore->GetRecordCount(), 1);
    EXPECT_EQ(Cell(frame->OriginStore, 0, "ID"), "1");
    ASSERT_EQ(frame->OriginStoreDoc->GetRecordCount(), 1);
    EXPECT_EQ(Cell(frame->OriginStoreDoc, 0, "KVR_CODE"), "851");
    ASSERT_EQ(frame->EditingStore->GetRecordCount(), 1);
    EXPECT_EQ(Amount(frame, KeyA, "ASSIGN_AMT20"), "110");
    EXPECT_EQ(Amount(frame, KeyA, "ASSIGN_AMT21"), "5");   // the user's edit is still there
    EXPECT_TRUE(frame->IsBudgetLinesChanged());
    EXPECT_TRUE(frame->cdsB->Active());
    EXPECT_FALSE(frame->cdsB->ControlsDisabled());

    // Rebuilds from the stores kept above. The result is again 100 + 10 = 110, and no line of KeyC
    // appears, which it would if the other estimate's documents had been taken over.
    frame->CancelEditing(true);
    ASSERT_EQ(frame->EditingStore->GetRecordCount(), 1);
    EXPECT_EQ(Amount(frame, KeyA, "ASSIGN_AMT20"), "110");
    EXPECT_EQ(FindLine(frame->EditingStore, KeyC), -1);
    EXPECT_FALSE(frame->IsBudgetLinesChanged());
}

// ---- positions -----------------------------------------------------------------------------

TEST_F(LineFrameLoadingMerge, ReloadKeepsTheCurrentLineOnlyWhenAskedAndStillThere)
{
    AddLine(1, KeyA);
    AddLine(2, KeyB);
    AddLine(3, KeyC);
    TLineFrame* frame = NewFrame(emAss);
    frame->RefreshData(EstimateID, false);
    GoTo(frame, KeyB);

    frame->RefreshData(EstimateID, true);
    EXPECT_EQ(CurrentID(frame), "2");
    frame->RefreshData(EstimateID, false);
    EXPECT_EQ(frame->cdsB->RecNo(), 1);

    GoTo(frame, KeyC);
    // The table is made again without KeyC while the cursor stands on it. With nothing to return
    // to, the reload falls back to the first record and raises no error.
    Server().RemoveTable(LinesProvider);
    AddLine(1, KeyA);
    AddLine(2, KeyB);
    frame->RefreshData(EstimateID, true);
    EXPECT_EQ(frame->cdsB->RecNo(), 1);
    EXPECT_EQ(CurrentID(frame), "1");
}

TEST_F(LineFrameLoadingMerge, KeptPositionFindsANewLocalLineByItsKey)
{
    AddLine(1, KeyA);
    AddDocRow(DocProvider, KeyC, {{"ASSIGN_AMT20", "7"}});
    TLineFrame* frame = NewFrame(emAss);
    frame->RefreshData(EstimateID, false);
    // This line is not on the server; the reload makes it anew from the document row. The position
    // therefore has to be found by the key fields and cannot lean on an ID from the server.
    GoTo(frame, KeyC);
    frame->RefreshData(EstimateID, true);
    EXPECT_EQ(frame->cdsB->FieldByName("KFSR_CODE")->AsString(), "0103");
    EXPECT_LT(CurrentID(frame).toLongLong(), 0);
}

TEST_F(LineFrameLoadingMerge, AReloadThatLeavesTheLayoutAsItWasAsksForARelayout)
{
    AddLine(1, KeyA);
    TLineFrame* frame = NewFrame(emNone);
    frame->RefreshData(EstimateID, false);   // the first rows change the layout
    // The flag is static and outlives a single reload, so it is lowered before each load under
    // test; otherwise a request left from earlier would be taken for a new one.
    ExpBudgetLine_Frame::GridRelayoutRequested = false;
    frame->RefreshData(EstimateID, false);
    EXPECT_TRUE(ExpBudgetLine_Frame::GridRelayoutRequested);

    ExpBudgetLine_Frame::GridRelayoutRequested = false;
    AddLine(2, KeyB);
    frame->RefreshData(EstimateID, false);   // a row more: laid out by the reload itself
    EXPECT_FALSE(ExpBudgetLine_Frame::GridRelayoutRequested);
}

// ---- dropping the local changes ------------------------------------------------------------

class LineFrameCancelEditing : public LineFrameLoadingMerge
{
protected:
    // The base set-up has to run first, as the lines and the frame need it. The line of KeyB is
    // then loaded as 200 + 5 = 205 and edited to 1: a test that finds 1 knows the edit survived,
    // 205 means a full rebuild with the document merged, and 200 would mean that the document was
    // lost.
    void SetUp() override
    {
        LineFrameLoadingMerge::SetUp();
        AddLine(1, KeyA, {{"ASSIGN_AMT20", "100"}});
        AddLine(2, KeyB, {{"ASSIGN_AMT20", "200"}});
        AddDocRow(DocProvider, KeyB, {{"ASSIGN_AMT20", "5"}});
        FFrame = NewFrame(emAss);
        FFrame->RefreshData(EstimateID, false);
        GoTo(FFrame, KeyB);
        FFrame->cdsB->Edit();
        FFrame->cdsB->FieldByName("ASSIGN_AMT20")->SetAsString("1");
        FFrame->cdsB->Post();
        FFrame->SetBudgetLinesChanged(true);
        // Counted last, after the load and the edit, so that any further fetch belongs to the
        // cancel under test.
        FFetches = Server().FetchLog().size();
    }

    void ExpectQuestion()
    {
        const auto& calls = TestHost().MessageBox().Calls();
        // ASSERT guards the access to calls[0] and also fails when the question is asked twice.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].Text, "Все изменения в бюджетной строке будут потеряны. Отменить редактирование?");
        EXPECT_EQ(calls[0].Flags, 0x34);
    }

    TLineFrame* FFrame = nullptr;
    size_t FFetches = 0;
};

TEST_F(LineFrameCancelEditing, DeclinedQuestionChangesNothing)
{
    // The answer is queued beforehand because CancelEditing asks and goes on within the same call.
    TestHost().MessageBox().QueueAnswer(IDNO);
    FFrame->CancelEditing(false);
    ExpectQuestion();
    EXPECT_EQ(Amount(FFrame, KeyB, "ASSIGN_AMT20"), "1");
    EXPECT_TRUE(FFrame->IsBudgetLinesChanged());
    EXPECT_EQ(Server().FetchLog().size(), FFetches);
}

TEST_F(LineFrameCancelEditing, AcceptedQuestionRebuildsFromTheLastFetchAndKeepsTheLine)
{
    TestHost().MessageBox().QueueAnswer(IDYES);
    FFrame->CancelEditing(false);
    ExpectQuestion();
    EXPECT_EQ(Amount(FFrame, KeyB, "ASSIGN_AMT20"), "205");
    EXPECT_FALSE(FFrame->IsBudgetLinesChanged());
    EXPECT_EQ(Server().FetchLog().size(), FFetches);
    EXPECT_EQ(CurrentID(FFrame), "2");
    EXPECT_TRUE(FFrame->DeletedRows()->Count() == 0);
}

TEST_F(LineFrameCancelEditing, WithoutConfirmationNothingIsAsked)
{
    // No answer is queued: true skips the question, but the rebuild has to be the same as after a
    // yes, 200 + 5 = 205.
    FFrame->CancelEditing(true);
    EXPECT_TRUE(TestHost().MessageBox().Calls().empty());
    EXPECT_EQ(Amount(FFrame, KeyB, "ASSIGN_AMT20"), "205");
}

// ---- values of the current line and local marks ----------------------------------------------

TEST_F(LineFrameLoadingMerge, CurrentKeyValuesComeFromCdsB)
{
    AddLine(1, KeyA);
    TLineFrame* frame = NewFrame(emNone);
    frame->RefreshData(EstimateID, false);

    // Names separated by semicolons give an array in the order of the names, while a single name
    // gives the plain value, as with KVR_CODE below.
    const Variant pair = frame->GetFieldValue("ID;KFSR_CODE");
    ASSERT_TRUE(pair.IsArray());
    ASSERT_EQ(pair.ArrayCount(), 2);
    EXPECT_EQ(pair[0].ToInt64Def(0), 1);
    EXPECT_EQ(pair[1].ToString(), "0102");
    EXPECT_EQ(frame->GetFieldValue("KVR_CODE").ToString(), "851");
    EXPECT_EQ(frame->GetCurrentKeyValues(QString()).ToInt64Def(0), 1);   // the index fields, "ID"
    // A minus sign before a name does not drop the field: the array still has two values, with
    // KFSR_CODE second.
    const Variant marked = frame->GetCurrentKeyValues("-ID;KFSR_CODE");
    ASSERT_EQ(marked.ArrayCount(), 2);
    EXPECT_EQ(marked[1].ToString(), "0102");
}

TEST_F(LineFrameLoadingMerge, LocalMarksOfTheEditingStoreReachTheOtherStores)
{
    TLineFrame* frame = NewFrame(emAss);
    // Find is dereferenced without a check, so use this only with fields that the store has.
    auto local = [](TNDataStore* store, const char* name) { return store->FieldData().Find(name)->LocalOnly; };
    ASSERT_TRUE(local(frame->OriginStore, "VERSION"));
    frame->EditingStore->FieldData().Find("ASSIGN_AMT20")->LocalOnly = true;
    // ID is marked to show the exception: ASSIGN_AMT20 passes its mark on to the other stores, ID
    // does not, so the lines keep being fetched with their IDs.
    frame->EditingStore->FieldData().Find("ID")->LocalOnly = true;

    frame->SetLocalHiddenFields();
    EXPECT_TRUE(local(frame->OriginStore, "ASSIGN_AMT20"));
    EXPECT_TRUE(local(frame->OriginStoreDoc, "ASSIGN_AMT20"));
    EXPECT_FALSE(local(frame->OriginStore, "ID"));
    // The lines provider's own client-only fields stay so.
    EXPECT_TRUE(local(frame->OriginStore, "VERSION"));

    // Shows what the mark is for: the next fetch of the lines leaves out ASSIGN_AMT20 but still
    // asks for the unmarked ASSIGN_AMT21.
    frame->RefreshData(EstimateID, false);
    EXPECT_FALSE(LastFetch(LinesProvider).Fields.contains("ASSIGN_AMT20"));
    EXPECT_TRUE(LastFetch(LinesProvider).Fields.contains("ASSIGN_AMT21"));
}

} // namespace

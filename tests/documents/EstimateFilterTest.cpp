// The estimate filter: Visible and Enabled as tables over parameter texts and
// rows, the word keys against their NAME=VALUE forms, Merge resetting what it
// does not name, and the store columns the filter needs.
#include "documents/EstimateFixture.h"
#include "documents/EstimateParams.h"
#include "documents/EstimateTree_Filter.h"

#include "Brondal/NDataStore.h"
#include "Quarn2Veskar/Expense_dm.h"
#include "Quarn2Veskar/Quarn2Std_dm.h"
#include "host/testing/TestHost.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// Rows of the host's estimate store: 1 (budget 1) with child 2 and grandchild 3;
// 4 in budget 2. Columns not named are "0".
class EstimateFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both data modules are reached through globals rather than fixture members, so whatever
        // an earlier test put into them has to go before this one adds its accounts and rows.
        ExpenseDM->Reset();
        QUARN2StdDM->Reset();
        // Account 503, which row 4 uses, gets no entry here, so no account type can be found for
        // that row. Row 3 names no account at all and holds "0".
        QUARN2StdDM->AddOrgAccount(501, 1);
        QUARN2StdDM->AddOrgAccount(502, 5);
        Add({{"ID", "1"},
             {"PARENT_ID", "0"},
             {"BUDGET_ID", "1"},
             {"ESTKIND_ID", "10"},
             {"ORG_ID", "11"},
             {"ACCESS_MODE", "3"},
             {"ACTUAL_FLAG", "1"},
             {"FACE_ACC", "501"},
             {"UPPER70N", "1"}});
        Add({{"ID", "2"},
             {"PARENT_ID", "1"},
             {"BUDGET_ID", "1"},
             {"ESTKIND_ID", "20"},
             {"ORG_ID", "12"},
             {"ACCESS_MODE", "1"},
             {"FACE_ACC", "502"},
             {"ESTYPE", "1"},
             {"DIRECT_APPR_POF_FLAG", "1"}});
        Add({{"ID", "3"},
             {"PARENT_ID", "2"},
             {"BUDGET_ID", "1"},
             {"ESTKIND_ID", "20"},
             {"ORG_ID", "12"},
             {"ACCESS_MODE", "0"},
             {"INTER_BUDG_TRANS_FLAG", "1"},
             {"BUDGET_TYPE", "2"},
             {"USE_FIN_FLAG", "1"}});
        Add({{"ID", "4"},
             {"PARENT_ID", "0"},
             {"BUDGET_ID", "2"},
             {"ESTKIND_ID", "30"},
             {"ORG_ID", "13"},
             {"ACCESS_MODE", "2"},
             {"ACCEPT_FLAG", "1"},
             {"FACE_ACC", "503"}});
        // Opened once the rows are on the emulated server, so record order follows the Add calls:
        // record 0 is ID 1 and record 3 is ID 4.
        Store = ExpenseDM->Estimate();
        Store->Open();
    }
    void TearDown() override { ExpenseDM->Reset(); }

    // Only the table's own columns are looked up in the map, so a misspelled column name is
    // dropped silently and its column reads "0".
    void Add(const std::map<QString, QString>& values) { AddEstimateRow(Host.Server(), values); }
    // The IDs of the rows that pass.
    QString Passing(const TEstimateFilter& filter, bool visible) const
    {
        QStringList ids;
        for (int r = 0; r < Store->GetRecordCount(); ++r) {
            // Starts at true, so a row that no restriction touches counts as passing.
            bool accept = true;
            const TNRowRef row(Store, r);
            visible ? filter.Visible(Store, row, accept) : filter.Enabled(Store, row, accept);
            if (accept)
                ids << Store->GetAsString(Store->GetFieldIndex("ID"), r);
        }
        // IDs come out in record order, and the text is empty when no row passes.
        return ids.join(',');
    }

    TTestHost Host;
    // Borrowed from ExpenseDM and not freed here; null until SetUp has assigned it.
    TNDataStore* Store = nullptr;
};

TEST_F(EstimateFilterTest, EnabledFollowsTheHostsRestrictions)
{
    // Quotes keep a list with commas together as one item. With "PARENT_LIST=0,2", rows 1 and 4
    // match parent 0 and row 3 matches parent 2, but row 3 then drops out for its ACCESS_MODE 0,
    // leaving "1,4".
    const struct {
        const char* params;
        const char* enabled;
    } cases[] = {
        {"", "1,2,4"}, // ACCESS_MODE 0 is never chosen
        {"PARENT_LIST=1", "2"},
        {"\"PARENT_LIST=0,2\"", "1,4"},
        {"PARENT_LIST_OR_DIRECTAPPRFLAG_CHECKED=0", "1,2,4"}, // 2 has the direct-approval flag
        {"\"ESTIMATE_LIST=1,3,4\"", "1,4"},
        {"ESTKIND_ID=20", "2"},
        {"\"ESTKIND_ID_EXCLUDE=10,30\"", "2"},
        {"USEFIN_FLAG=0", "1,2,4"},
        {"ORG_ID=13", "4"},
        {"ORGACCTYPE_ID=5", "2"}, // through the account of the row
        {"ACCEPT_FLAG=1", "4"},
        {"DIRECT_APPR_POF_FLAG=1", "2"},
        {"ACTUAL_FLAG=1", "1"},
        {"LOWEST", "4"},       // 2 has a child row, even one not shown
        {"LOWEST=1", "1,2,4"}, // a word with a value is no word
        {", LOWEST", "4"},     // the blank after the comma is skipped
        {"UPPER70N", "1"},
        {"TRANSFERT_ENABLED", ""},
        {"USERFILTER_FACE_ACC_ID_LIST=502", "2"},
        {"PARENT_LIST=", "1,2,4"},              // an empty list restricts nothing
        {"PARENT_LIST=abc, UNKNOWN_KEY=5", ""}, // a non-numeric ID matches no row
    };
    for (const auto& c : cases) {
        // A budget of -1 stands for every budget, so the parameter text alone decides the result.
        const TEstimateFilter filter(QString::fromUtf8(c.params), -1, Store);
        EXPECT_EQ(Passing(filter, false), QString::fromLatin1(c.enabled)) << c.params;
    }
}

TEST_F(EstimateFilterTest, VisibleFollowsTheUserFilterAndTheInvisibleKinds)
{
    // ACCESS_MODE plays no part in visibility, so row 3 can appear here although it is never
    // enabled. Kind 20 selects rows 2 and 3, and reversing it gives 1 and 4; the reversal key is
    // spelled ESKINDREVERS in the constructor's text and ESTKINDREVERS in Merge's. "$A" reads as
    // 10, a valid number no row carries, so nothing passes, whereas malformed text lifts the
    // restriction.
    const struct {
        const char* init;
        qint64 budget;
        const char* user;
        const char* visible;
    } cases[] = {
        {"", -1, nullptr, "1,2,3,4"},
        {"", 1, nullptr, "1,2,3"},
        {"ESTKIND_ID_INVISIBLE=20", -1, nullptr, "1,4"},
        {"ACTUAL", -1, nullptr, "1"},
        {"ACTUAL=1", -1, nullptr, "1,2,3,4"},
        {"", -1, "USERFILTER_BUDGET_ID=2", "4"},
        {"", -1, "USERFILTER_BUDGET_ID=-1,ACTUAL=1", "1"},
        {"", -1, "\"USERFILTER_ORG_ID_LIST=11,13\"", "1,4"},
        {"", -1, "USERFILTER_FACE_ACC_ID_LIST=503", "4"},
        {"", -1, "USERFILTER_ESTYPE=1", "2"},
        {"", -1, "\"USERFILTER_ESTYPE=1 \"", "1,2,3,4"}, // a trailing blank: no number, so any
        {"", -1, "USERFILTER_ESTYPE=$1", "2"},
        {"", -1, "USERFILTER_ESTYPE=$A", ""},
        {"", -1, "USERFILTER_ESTYPE=4294967297", "1,2,3,4"}, // outside 32 bits: any, no wrap onto 1
        {"USERFILTER_ESTYPE=4294967297", -1, nullptr, "1,2,3,4"},
        {"USERFILTER_BUDGETTYPE=4294967298", -1, nullptr, "1,2,3,4"},
        {"", -1, "USERFILTER_ORGACCTYPE_ID_LIST=1", "1"}, // 3 has no account, 4 an untyped one
        {"", -1, "USERFILTER_ESTKIND_ID_LIST=20", "2,3"},
        {"", -1, "USERFILTER_ESTKIND_ID_LIST=20,USERFILTER_ESTKINDREVERS=1", "1,4"},
        {"USERFILTER_ESTKIND_ID_LIST=20 USERFILTER_ESKINDREVERS", -1, nullptr, "1,4"},
        {"", -1, "INTER_BUDG_TRANS_FLAG=1", "3"},
        {"", -1, "USERFILTER_BUDGETTYPE=2", "3"},
    };
    for (const auto& c : cases) {
        TEstimateFilter filter(QString::fromUtf8(c.init), c.budget, Store);
        // Null skips Merge altogether, which differs from passing an empty text: that would reset
        // the keys and the budget given to the constructor.
        if (c.user)
            filter.Merge(QString::fromUtf8(c.user));
        EXPECT_EQ(Passing(filter, true), QString::fromLatin1(c.visible))
            << c.init << " | " << (c.user ? c.user : "");
    }
}

TEST_F(EstimateFilterTest, MergeResetsEveryUserKeyItDoesNotName)
{
    TEstimateFilter filter("ACTUAL,USERFILTER_ESTYPE=1", 1, Store);
    EXPECT_TRUE(filter.ActualOnly());
    // Row 1 is the only actual one and row 2 the only one with ESTYPE 1, so both demands together
    // leave nothing.
    EXPECT_EQ(Passing(filter, true), "");
    filter.Merge("");
    EXPECT_FALSE(filter.ActualOnly());
    EXPECT_EQ(filter.BudgetID(), -1); // the picker emptied: every budget
    EXPECT_EQ(Passing(filter, true), "1,2,3,4");
}

TEST_F(EstimateFilterTest, FilterIsVisibleAndEnabled)
{
    // Kind 20 leaves rows 2 and 3, both in budget 1; Visible lets both through, and Enabled then
    // rejects row 3 for its access mode.
    TEstimateFilter filter("ESTKIND_ID=20", 1, Store);
    QStringList ids;
    for (int r = 0; r < Store->GetRecordCount(); ++r) {
        bool accept = false; // Filter starts from True
        filter.Filter(Store, TNRowRef(Store, r), accept);
        if (accept)
            ids << QString::number(r + 1);
    }
    EXPECT_EQ(ids.join(','), "2");
}

TEST_F(EstimateFilterTest, AStoreWithoutAFilterColumnIsRefused)
{
    TNDataStore store;
    store.FieldData().Add("ID", dtLong);
    try {
        // The columns are looked up during construction, before any row is tested, and the message
        // names the first one missing.
        TEstimateFilter filter("", -1, &store);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Не найдено поле \"PARENT_ID\"");
    }
}

TEST(TEstimateParams, ReadsListsWordsAndIntegersOfOneCommaText)
{
    // The blank after the first comma belongs to the separator, while the quoted item keeps its
    // inner comma and yields a list of two IDs.
    const TEstimateParams p(
        "ESTIMATES, UPPER70N,\"PARENT_LIST=1,2\",AccTypesReadOnly=x,USERFILTER_ESTYPE=2");
    EXPECT_TRUE(p.HasWord("ESTIMATES"));
    // Words match regardless of case; a key that carries a value, such as PARENT_LIST, does not
    // count as one.
    EXPECT_TRUE(p.HasWord("upper70n"));
    EXPECT_FALSE(p.HasWord("PARENT_LIST"));
    TIdList parents;
    p.ReadList("PARENT_LIST", parents);
    EXPECT_EQ(parents.CommaText(), "1,2");
    // A value that is no number yields the caller's default, just as an absent key does below.
    EXPECT_EQ(p.IntValue("AccTypesReadOnly", 0), 0);
    EXPECT_EQ(p.IntValue("USERFILTER_ESTYPE", -1), 2);
    EXPECT_EQ(p.IntValue("ABSENT", -1), -1);
}

} // namespace

// The code dictionaries data module.
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "host/testing/TestHost.h"
#include "reference/Service_DM.h"

#include <gtest/gtest.h>

namespace {

// Serves code-type rows from a test host and checks how the shared data module is created, finds
// its stores, resolves code masks and reloads one budget's types. EnsureServiceDM builds the
// module once and reads the code types at that moment, so the rows must be loaded first. The rows
// repeat KES across two budgets and add a lower-case kes, which makes both the budget and the
// letter case matter in a lookup.
const char* const CodeTypes = R"(<PROVIDERS><PROVIDER NAME="CODETYPE">
  <ROW ID="1" NAME="KFSR" BUDGET_ID="7" TREE_MASK="00.00"/>
  <ROW ID="2" NAME="KES" BUDGET_ID="7" TREE_MASK="0.0.0"/>
  <ROW ID="3" NAME="KES" BUDGET_ID="8" TREE_MASK="0.00"/>
  <ROW ID="4" NAME="KADM" BUDGET_ID="7" TREE_MASK="000"/>
  <ROW ID="5" NAME="kes" BUDGET_ID="7" TREE_MASK="00.0"/>
  <ROW ID="6" NAME="KVR" BUDGET_ID="7"/>
</PROVIDER></PROVIDERS>)";

class ServiceDMTest : public ::testing::Test
{
protected:
    void SetUp() override { TestHost().Server().LoadProviders(CodeTypes); }
    // The module is held in a global pointer. Without this reset the next test would find it
    // already made, and the check for nullptr before first use would fail.
    void TearDown() override { ResetServiceDM(); }
};

TEST_F(ServiceDMTest, MadeOnFirstUseByTheApplicationReadingTheCodeTypes)
{
    EXPECT_EQ(ServiceDM, nullptr);
    TServiceDM* module = EnsureServiceDM();
    EXPECT_EQ(module, ServiceDM);
    EXPECT_EQ(module->Owner(), Application());
    // A second call returns the same object, and the fetch count below shows that it does not read
    // again.
    EXPECT_EQ(EnsureServiceDM(), module);
    EXPECT_EQ(TestHost().Server().FetchCount("CODETYPE"), 2);   // both code-type data sets
    EXPECT_EQ(TestHost().Server().LastFetch("CODETYPE")->Param("BUDGET_ID"), "");
    EXPECT_TRUE(module->cds_CodeType_->Active() && module->cds_CodeTypeAll_->Active());
    EXPECT_EQ(module->cds_CodeTypeAll_->FieldByName("IS_COMMON")->DisplayLabel(), "Общий");
    // The dictionaries wait until a tree reads them.
    EXPECT_FALSE(module->FindStore("KFSR")->Active());
    EXPECT_EQ(module->FindStore("KD")->FieldData().Find("CODE")->Size(), 100);
    EXPECT_EQ(module->FindStore("KES")->GetFieldIndex("ANAL_KIND"), 4);
}

TEST_F(ServiceDMTest, FindStoreByComponentNameInAnyCase)
{
    TServiceDM* module = EnsureServiceDM();
    EXPECT_EQ(module->FindStore("kcsr"), module->FindStore("KCSR"));
    EXPECT_NE(module->FindStore("kcsr"), nullptr);
    EXPECT_EQ(module->FindStore("cds_CodeType_"), nullptr);   // a data set, not a store
    EXPECT_EQ(module->FindStore("KBK"), nullptr);
    EXPECT_EQ(module->FindStore("CodeTypeAll"), module->CodeTypeAll);
    EXPECT_EQ(module->GetCodeTypeDataStore(), module->CodeType);
}

TEST_F(ServiceDMTest, CodeMaskByFoldedNameAndBudget)
{
    TServiceDM* module = EnsureServiceDM();
    // A trailing I, R or D is folded away before the lookup, so KESI with budget 7 finds the row
    // KES and its mask "0.0.0". Budgets 7 and 8 are both answered without a reload in between.
    // When no mask is found the result is an empty text.
    struct { const char* type; qint64 budget; const char* mask; } cases[] = {
        {"KFSR", 7, "00.00"}, {"KESI", 7, "0.0.0"}, {"KESR", 8, "0.00"}, {"KESD", 7, "0.0.0"},
        {"KADMR", 7, "000"}, {"KADMI", 7, "000"}, {"KADMD", 7, "000"},
        {"kesi", 7, ""},        // folding is case-sensitive: looked up as "kesi"
        {"kes", 7, "00.0"},
        {"KFSR", 9, ""},        // no row for the budget
        {"KVR", 7, ""},         // a Null mask
        {"KCSR", 7, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(module->GetCodeMask(c.type, c.budget), c.mask) << c.type << " " << c.budget;
}

TEST_F(ServiceDMTest, ReloadCodeTypeReadsTheBudgetsTypes)
{
    TServiceDM* module = EnsureServiceDM();
    module->ReloadCodeType("8");
    EXPECT_EQ(TestHost().Server().LastFetch("CODETYPE")->Param("BUDGET_ID"), "8");
    EXPECT_EQ(module->cds_CodeType_->RecordCount(), 1);
    // On an inactive store it only sets the param and reads.
    module->CodeType->Close();
    // Clearing the log drops the earlier reads, so the count below covers only the reload of the
    // closed store.
    TestHost().Server().ClearLog();
    module->ReloadCodeType("7");
    EXPECT_EQ(TestHost().Server().FetchCount("CODETYPE"), 1);
    // Five of the six rows belong to budget 7. The sixth is the KES row of budget 8.
    EXPECT_EQ(module->cds_CodeType_->RecordCount(), 5);
}

} // namespace

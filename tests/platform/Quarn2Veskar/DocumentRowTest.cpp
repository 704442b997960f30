// What the document editors ask of the budget client: profile fields in a
// document's store and data set, values written into and read from its row,
// the estimate's kind and the defaults a new line gets.
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Brondal/Nerror.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Client_dm.h"
#include "Quarn2Veskar/Expense_dm.h"
#include "Veskar/SysDM.h"
#include "host/server/EmulatedServer.h"
#include "host/testing/BudgetClientSetup.h"
#include "host/testing/TestHost.h"
#include "tests/documents/EstimateFixture.h"
#include "rtl/StringList.h"
#include "xml/XmlDom.h"

#include <gtest/gtest.h>

namespace {

class DocumentRowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BudgetClientSetup::Reset();
        Budget_dm::SetProfile("EXPENSE_KBK", {"KFSR_CODE", "KVR_CODE", "PURPOSEFULGRANT_ID"});
        store.FieldData().Add("ID", dtLong);
        store.FieldData().Add("RECIPIENT_ID", dtLong);
        store.FieldData().Add("FSR_ID", dtLong);
        Budget_dm::ApplyProfileToDataStoreFields("#EXPENSE_KBK", &store);
        store.Open();
        store.AddRow(TNRow{"5", "11", "", "0102", "851", "7"});
        cds.AddField<TLargeintField>("ID");
        cds.AddField<TLargeintField>("RECIPIENT_ID");
        cds.AddField<TLargeintField>("FSR_ID");
        Budget_dm::ApplyProfileToDataSet("EXPENSE_KBK", &cds);
        cds.SetDataStore(&store);
        cds.Open();
    }
    void TearDown() override { BudgetClientSetup::Reset(); }

    TNDataStore store;
    TNDataSet cds;
};

TEST_F(DocumentRowTest, ValuesIntoAndOutOfTheRow)
{
    EXPECT_EQ(Budget_dm::GetProfileValues({"RECIPIENT_ID", "#EXPENSE_KBK"}, &cds), "11,0102,851,7");
    // Writing skips a name the data set does not have, whereas reading one raises, as the last
    // check shows.
    Budget_dm::SetValues("RECIPIENT_ID;#EXPENSE_KBK;NO_SUCH_FIELD", "0", &cds, ";");
    EXPECT_EQ(Budget_dm::GetProfileValues({"#EXPENSE_KBK", "RECIPIENT_ID"}, &cds), "0,0,0,0");

    TStringList pairs;
    // An empty right side clears the field, so KVR_CODE reads back as nothing after the last
    // comma. OTHER has no field and is ignored.
    pairs.SetCommaText("KFSR_CODE=0104,RECIPIENT_ID=12,KVR_CODE=,OTHER=1");
    Budget_dm::SetValues(pairs, &cds);
    cds.Post();
    EXPECT_EQ(Budget_dm::GetProfileValues({"KFSR_CODE", "RECIPIENT_ID", "KVR_CODE"}, &cds),
              "0104,12,");
    EXPECT_THROW(Budget_dm::GetProfileValues({"LINE_NUMBER"}, &cds), ENError);
}

TEST_F(DocumentRowTest, EstimateKindAndLineDefaults)
{
    AddEstimateRow(TestHost().Server(), {{"ID", "101"}, {"ESTKIND_ID", "2"}, {"FINSOURCE_ID", "30"}});
    AddEstimateRow(TestHost().Server(), {{"ID", "102"}, {"ESTKIND_ID", "0"}, {"FINSOURCE_ID", ""}});
    EXPECT_EQ(ExpenseDM->GetEstimateKind(101), "2");
    EXPECT_EQ(ExpenseDM->GetEstimateKind(102), "0");
    EXPECT_EQ(ExpenseDM->GetEstimateKind(999), "");

    SysDM->SetBudgetID(1);
    ClientDM->SetDefPurposefulGrant(1, 9);
    Expense_dm::SetDefaultExpPurposefulGrant(&cds);
    Expense_dm::SetDefaultFinSource(&cds, 102); // no source: the field stays empty
    EXPECT_TRUE(cds.FieldByName("FSR_ID")->IsNull());
    Expense_dm::SetDefaultFinSource(&cds, 101);
    cds.Post();
    EXPECT_EQ(cds.FieldByName("PURPOSEFULGRANT_ID")->AsString(), "9");
    EXPECT_EQ(cds.FieldByName("FSR_ID")->AsString(), "30");

    IXMLDOMDocument doc = CoDOMDocument::Create();
    IXMLDOMElement row = doc.appendChild(doc.createElement("ROW"));
    Expense_dm::SetDefaultFinSource(row, 101);
    EXPECT_EQ(row.attribute("FSR_ID"), "30");
    row.setAttribute("FSR_ID", "31");
    Expense_dm::SetDefaultFinSource(row, 101); // a source already there stays
    EXPECT_EQ(row.attribute("FSR_ID"), "31");
}

} // namespace

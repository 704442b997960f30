// Change rows of a store open for changes, and applying them.
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Brondal/Nerror.h"
#include "host/testing/TestHost.h"

#include <gtest/gtest.h>

namespace {

// Drives a store opened for changes both directly and through a bound data set, then reads back
// the change rows it kept. SetUp loads a provider with IDs 1 and 2 and opens the view, so the
// tests start with those two rows and an empty change list. Writes add to that list in call order;
// a refetch, a successful apply or an XML load empties it.
class StoreChangesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestHost().Server().LoadProviders(R"(<PROVIDERS><PROVIDER NAME="PL_PERMISSION">
            <ROW ID="1" VERSION="3" CAPTION="Первое"/><ROW ID="2" VERSION="4" CAPTION="Второе"/>
            </PROVIDER></PROVIDERS>)");
        Store.SetProviderName("PL_PERMISSION");
        Store.FieldData().Add("ID", dtLong);
        Store.FieldData().Add("VERSION", dtLong);
        Store.FieldData().Add("CAPTION", dtString, 100);
        // LOCAL_MARK belongs to the store alone: the task text expected below has no attribute for
        // it.
        Store.FieldData().Add("LOCAL_MARK", dtLong).LocalOnly = true;
        Store.SetAllowChangeData(true);
        View.AddField<TLargeintField>("ID");
        View.AddField<TLargeintField>("VERSION");
        View.AddField<TWideStringField>("CAPTION");
        View.SetDataStore(&Store);
        View.Open();
    }
    std::vector<int> Kinds() const
    {
        std::vector<int> kinds;
        for (const TNChangeRow& row : Store.ChangeData())
            kinds.push_back(row.Kind);
        return kinds;
    }

    TNDataStore Store;
    TNDataSet View;
};

TEST_F(StoreChangesTest, LocalWritesAreRecordedInOrderAndAFetchForgetsThem)
{
    EXPECT_TRUE(Store.ChangeData().empty());   // a fetch is no change
    View.Append();
    View.FieldByName("ID")->SetAsLargeInt(3);
    View.Post();
    View.Locate("ID", Variant(1));
    View.Edit();
    View.FieldByName("CAPTION")->SetAsString("Изменено");
    View.Post();
    View.Locate("ID", Variant(2));
    View.Delete();
    // This write bypasses the view and is recorded all the same. Row 0 is still ID 1, because ID 3
    // was appended at the end and ID 2 was deleted after it.
    Store.UpdateRow(0, TNRow{"1", "3", "Снова"});
    EXPECT_EQ(Kinds(), (std::vector<int>{ckInsert, ckModify, ckDelete, ckModify}));
    EXPECT_EQ(Store.ChangeData()[1].Row[2], "Изменено");
    EXPECT_EQ(Store.ChangeData()[2].Row[0], "2");   // the deleted row as it was

    Store.Refetch();
    EXPECT_TRUE(Store.ChangeData().empty());

    // A store that is not open for changes records nothing.
    Store.SetAllowChangeData(false);
    Store.AddRow(TNRow{"5"});
    EXPECT_TRUE(Store.ChangeData().empty());
}

TEST_F(StoreChangesTest, ApplySendsOneTaskAndForgetsOnlyWhatTheServerTook)
{
    Store.ApplyUpdates();   // nothing to send
    EXPECT_TRUE(TestHost().Server().RequestLog().isEmpty());

    Store.AddRow(TNRow{"3", "1", "Новое"});
    Store.DeleteRow(0);
    // The prepared refusal serves one TASK request. The first apply throws and keeps both changes;
    // the second sends them again and succeeds.
    TestHost().Server().AnswerNext("TASK", EmulatedServer::ErrorAnswer("Запрещено"));
    EXPECT_THROW(Store.ApplyUpdates(), ENError);
    EXPECT_EQ(Store.ChangeData().size(), 2u);

    Store.ApplyUpdates();
    // The elements follow the order of recording, insert before delete. The deleted row goes out
    // with its old cells, VERSION 3 included.
    EXPECT_EQ(TestHost().Server().LastRequest(),
              "<TASK><PL_PERMISSION action=\"insert\" ID=\"3\" VERSION=\"1\" CAPTION=\"Новое\"/>"
              "<PL_PERMISSION action=\"delete\" ID=\"1\" VERSION=\"3\" CAPTION=\"Первое\"/></TASK>");
    EXPECT_TRUE(Store.ChangeData().empty());
}

TEST_F(StoreChangesTest, PutXmlDataIsALoadNotAChange)
{
    // Leaves one change pending and three rows, so the empty list and the count of 2 show that the
    // load replaced both.
    Store.AddRow(TNRow{"3"});
    IXMLDOMDocument doc = NewDocument();
    doc.loadXML(R"(<DATA><ROW ID="8"/><ROW ID="9"/></DATA>)");
    Store.PutXMLData(doc.documentElement());
    EXPECT_TRUE(Store.ChangeData().empty());
    EXPECT_EQ(Store.GetRecordCount(), 2);
}

} // namespace

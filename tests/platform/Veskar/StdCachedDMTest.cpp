// The host's cache manager over a cached data module.
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Veskar/StdCachedDM.h"
#include "host/testing/TestHost.h"

#include <gtest/gtest.h>

namespace {

// A module with two stores read from the server, one local store, and a log of the calls the
// manager makes. Each server store has a data set of its own, which the test expects to be open
// after loading.
class TTwoStoreDM : public TStdCachedDM
{
public:
    TTwoStoreDM()
    {
        for (const char* name : {"Kinds", "Sorts"}) {
            auto* store = new TNDataStore(this);
            store->SetName(name);
            // The provider name is the store's name in capitals, so "Kinds" is read from KINDS.
            store->SetProviderName(QString::fromLatin1(name).toUpper());
            store->FieldData().Add("ID", dtLong);
            store->Params().Add("BUDGET_ID", dtLong);
            store->SetAllowChangeData(true);
            auto* view = new TNDataSet(this);
            view->SetName(QStringLiteral("cds") + name);
            view->AddField<TLargeintField>("ID");
            view->SetDataStore(store);
        }
        // This store gets no provider name. It counts as local, so Init sets no parameter on it
        // and loading leaves it closed.
        Local = new TNDataStore(this);
        Local->SetName("Local");
    }
    std::vector<QString> Calls;
    TNDataStore* Local;

protected:
    // Runs before anything is read, which is why the budget is put into the store parameters here:
    // the reads already depend on it.
    void Init(ICacheManager* Manager) override
    {
        TStdCachedDM::Init(Manager);
        Calls.push_back("Init");
        for (TNDataStore* store : DataStores())
            if (!store->IsLocal())
                store->GetParam("BUDGET_ID").SetAsString(QString::number(Manager->BudgetID()));
    }
    void CacheLoaded(ICacheManager* Manager) override
    {
        // The number of reads logged so far is part of the entry, so "after 2 reads" proves that
        // both stores were read before this call.
        Calls.push_back(QStringLiteral("CacheLoaded after %1 reads").arg(TestHost().Server().FetchLog().size()));
        TStdCachedDM::CacheLoaded(Manager);
    }
};

TEST(CacheManagerTest, InitThenEveryStoreReadThenCacheLoaded)
{
    TestHost().Server().LoadProviders(R"(<PROVIDERS>
        <PROVIDER NAME="KINDS"><ROW ID="1" BUDGET_ID="7"/><ROW ID="2" BUDGET_ID="8"/></PROVIDER>
        <PROVIDER NAME="SORTS"><ROW ID="5"/></PROVIDER></PROVIDERS>)");
    TTwoStoreDM module;
    TCacheManager& cache = TestHost().Cache();
    // The budget has to be known before Load, since Init copies it into the parameters.
    cache.SetBudgetID(7);
    cache.AddModule(&module);
    cache.AddModule(&module);   // once only
    cache.Load();
    EXPECT_EQ(module.Calls, (std::vector<QString>{"Init", "CacheLoaded after 2 reads"}));
    EXPECT_EQ(module.GetCacheManager(), &cache);
    // KINDS holds rows for budgets 7 and 8, and only the row with ID 1 matches.
    EXPECT_EQ(module.FindDataStore("kinds")->GetRecordCount(), 1);   // read for budget 7
    EXPECT_TRUE(dynamic_cast<TNDataSet*>(module.FindComponent("cdsKinds"))->Active());
    EXPECT_FALSE(module.Local->Active());

    // A refresh reads again, except a store with local changes.
    module.FindDataStore("Sorts")->AddRow(TNRow{"6"});
    // Clearing the log makes the counts below cover the refresh alone.
    TestHost().Server().ClearLog();
    // Refresh returns the stores it left unread. Sorts has the added row 6 and is kept with its 2
    // rows, while Kinds is read once more.
    const auto kept = cache.Refresh();
    EXPECT_EQ(kept, std::vector<TNDataStore*>{module.FindDataStore("Sorts")});
    EXPECT_EQ(TestHost().Server().FetchCount("KINDS"), 1);
    EXPECT_EQ(TestHost().Server().FetchCount("SORTS"), 0);
    EXPECT_EQ(module.FindDataStore("Sorts")->GetRecordCount(), 2);

    // Answering false declares the change unimportant, so the store is read again and row 6 is
    // lost: the count falls from 2 to 1.
    module.OnCheckForDataStoreChanged = [](TNDataStore*, const TNChangeData&) { return false; };
    cache.Refresh();
    EXPECT_EQ(module.FindDataStore("Sorts")->GetRecordCount(), 1);
    // The manager belongs to the host and outlives this local module, so the module is taken out
    // before it is destroyed.
    cache.RemoveModule(&module);
    EXPECT_EQ(cache.FindStore("Kinds"), nullptr);
}

} // namespace

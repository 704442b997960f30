// The planning reference data module: building its 110 stores and 93 views
// from the definition, and the host's cache manager reading every store from
// the emulated server (10,000, 100,000 and 500,000 rows in all, shared evenly).
#include "BenchSizes.h"
#include "Brondal/AppServerConnection.h"
#include "Brondal/NDataStore.h"
#include "Veskar/StdCachedDM.h"
#include "Veskar/SysDM.h"
#include "host/server/EmulatedServer.h"
#include "reference/Planning_DM.h"

#include <benchmark/benchmark.h>

namespace {

// The server with rowsPerStore rows in each store's table (filled again when the count changes).
EmulatedServer& Server(int rowsPerStore)
{
    static int filled = 0;
    // Created on the first call and never deleted, so the pointer given to SetConnection stays
    // valid until the process ends.
    static EmulatedServer* server = [] {
        auto* s = new EmulatedServer;
        s->On(QStringLiteral("PUBLIC"), QStringLiteral("is_full_planning"),
              [](const IXMLDOMElement&) { return QStringLiteral("<RESULT VALUE=\"1\"/>"); });
        Servintf::SetConnection(s);
        return s;
    }();
    if (filled != rowsPerStore) {
        // This module is built only for its store definitions: the tables take their provider
        // names and columns from it, in field order, so the server follows any change of the
        // definition.
        TPlanningDM shape;
        for (TNDataStore* store : shape.Stores()) {
            QStringList columns;
            for (int f = 0; f < store->FieldCount(); ++f)
                columns << store->FieldData().Items(f).Name();
            TEmulatedTable& table = server->AddTable(store->ProviderName(), columns);
            table.Reserve(rowsPerStore);
            const int budgetColumn = table.ColumnIndex(QStringLiteral("BUDGET_ID"));
            for (int r = 0; r < rowsPerStore; ++r) {
                QStringList values;
                for (int f = 0; f < store->FieldCount(); ++f) {
                    const TNFieldDataItem& item = store->FieldData().Items(f);
                    // The budget test comes before the type tests, so BUDGET_ID is 1 in all rows,
                    // the budget BM_BuildAndLoadPlanningDM sets on the cache. Comparing f with a
                    // table column index works because the columns were added in field order.
                    values << (f == budgetColumn ? QStringLiteral("1")
                               : item.DataType() == dtString ? QStringLiteral("Текст %1").arg(r)
                               : item.DataType() == dtDateTime ? QStringLiteral("2025-01-01T00:00:00")
                                                               : QString::number(r + 1));
                }
                table.AddRow(values);
            }
        }
        filled = rowsPerStore;
    }
    return *server;
}

void BM_BuildPlanningDM(benchmark::State& state)
{
    { TPlanningDM warm; }   // the definition is parsed once per process
    for (auto _ : state) {
        TPlanningDM module;
        benchmark::DoNotOptimize(module.Stores().data());
    }
}
BENCHMARK(BM_BuildPlanningDM)->Unit(benchmark::kMillisecond);

void BM_BuildAndLoadPlanningDM(benchmark::State& state)
{
    const int storeCount = int(TPlanningDM().Stores().size());
    // The division drops the remainder. With 110 stores, 10,000 rows give 90 per store, 9,900 in
    // all, and the item count below uses that real total rather than the argument.
    const int rowsPerStore = int(state.range(0)) / storeCount;
    // Called for its effect, before the timed loop: it fills the tables and, on the first call,
    // installs the connection.
    Server(rowsPerStore);
    for (auto _ : state) {
        TPlanningDM module;
        // The cache is given a pointer to the module, so it is declared after it and destroyed
        // first. Both destructions fall inside the timed loop.
        TCacheManager cache;
        cache.SetBudgetID(1);
        cache.AddModule(&module);
        cache.Load();
        benchmark::DoNotOptimize(module.ndsPlDirection->GetRecordCount());
    }
    state.SetItemsProcessed(state.iterations() * storeCount * rowsPerStore);
}
BENCHMARK_AT_SIZES(BM_BuildAndLoadPlanningDM);

} // namespace

BENCHMARK_MAIN();

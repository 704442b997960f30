// The estimates tree over 10,000, 100,000 and 500,000 estimates, twelve under
// each: RefreshTree (with and without the fetch), Visible and Enabled over
// every row, the nodes' protection, a filter change from the panel, and a
// check click (which touches one node of the model).
#include "BenchSizes.h"
#include "LineFrameBenchData.h"

#include "Brondal/NDataStore.h"
#include "Quarn2Veskar/Expense_dm.h"
#include "documents/EstimateTree_Filter.h"
#include "documents/EstimateTree_Frame.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int Fanout = 12; // 12 roots, 12 children each

// Gives the emulated server an ESTIMATE table of estimateCount rows with IDs from 1 up. It asks
// ExpenseDM for the field list, so the data module must exist before the first tree is made.
void FillServer(EmulatedServer& server, int estimateCount)
{
    QStringList columns;
    const TNDataStore* store = ExpenseDM->Estimate();
    // The table takes its columns from the store's own fields, in the store's order, so the two
    // can't drift apart.
    for (int f = 0; f < store->FieldCount(); ++f)
        columns << store->FieldData().Items(f).Name();
    TEmulatedTable& table = server.AddTable(QStringLiteral("ESTIMATE"), columns);
    table.Reserve(estimateCount);
    // IDs 1 to 12 are roots with parent 0. After them estimate p has the children 12p + 1 to 12p +
    // 12: ID 13 gives 12 / 12 = 1, ID 24 gives 23 / 12 = 1 and ID 25 gives 2. A parent's row thus
    // comes before its children's.
    for (int id = 1; id <= estimateCount; ++id) {
        QStringList row;
        // Cells are chosen by column name but appended in column order, so each column must add
        // exactly one cell. The final else does that with "0" for fields not named here.
        for (const QString& column : columns) {
            if (column == QLatin1String("ID"))
                row << QString::number(id);
            else if (column == QLatin1String("PARENT_ID"))
                row << QString::number(id <= Fanout ? 0 : (id - 1) / Fanout);
            else if (column == QLatin1String("CAPTION"))
                row << QStringLiteral("Бланк расходов №%1").arg((id * 7919) % estimateCount);
            else if (column == QLatin1String("BUDGET_ID") || column == QLatin1String("VERSION"))
                row << QStringLiteral("1");
            else if (column == QLatin1String("ESTKIND_ID"))
                row << QString::number(1 + id % 2);
            else if (column == QLatin1String("ACCESS_MODE"))
                row << QString::number(id % 50 == 0 ? 1 : 3);
            else if (column == QLatin1String("ACTUAL_FLAG"))
                row << QString::number(id % 3 == 0 ? 0 : 1);
            else
                row << QStringLiteral("0");
        }
        table.AddRow(row);
    }
}

// The tree over the estimates filled for a size, refreshed as made.
BenchSizes::TKeptAtSize<TEstTreeFrame> g_Frame([](int estimateCount) {
    // The rows must be on the server before RefreshTree below, which is called with the fetch on.
    FillServer(TTestHost::Current()->Server(), estimateCount);
    // The shared pointer frees the frame through TComponent::Free instead of a plain delete.
    std::shared_ptr<TEstTreeFrame> frame(Create<TEstTreeFrame>(nullptr), &TComponent::Free);
    frame->Init(nullptr, QStringLiteral("MULTISELECT=1"), 1);
    frame->RefreshTree(1, true);
    return frame;
});

TEstTreeFrame* Frame(int estimateCount) { return g_Frame.Get(estimateCount); }

void BM_RefreshTree(benchmark::State& state)
{
    TEstTreeFrame* frame = Frame(int(state.range(0)));
    // The second argument is 1 for a rebuild with the fetch and 0 for one without it.
    const bool refetch = state.range(1) != 0;
    for (auto _ : state)
        frame->RefreshTree(1, refetch);
    state.counters["nodes"] = frame->Tree->Items()->Count();
}
BENCHMARK_AT_SIZES(BM_RefreshTree, {1, 0});

void BM_VisibleEnabled(benchmark::State& state)
{
    // The returned frame is dropped. The call is there so that the estimates of this size are
    // filled in before the store is read.
    Frame(int(state.range(0)));
    TNDataStore* store = ExpenseDM->Estimate();
    // Built once outside the loop, so the timing covers the row tests and not the reading of the
    // filter text.
    const TEstimateFilter filter(
        QStringLiteral("ESTKIND_ID=2,LOWEST,ACTUAL,\"USERFILTER_ORG_ID_LIST=0,5\""), 1, store);
    int accepted = 0;
    for (auto _ : state) {
        accepted = 0;
        for (int r = 0; r < store->GetRecordCount(); ++r) {
            const TNRowRef row(store, r);
            // Both flags start as true and the filter may change them. Enabled is asked even for a
            // row that Visible turned down, so every row costs both calls.
            bool visible = true;
            filter.Visible(store, row, visible);
            bool enabled = true;
            filter.Enabled(store, row, enabled);
            accepted += (visible ? 1 : 0) + (enabled ? 1 : 0);
        }
    }
    benchmark::DoNotOptimize(accepted);
    state.counters["rows"] = store->GetRecordCount();
}
BENCHMARK_AT_SIZES(BM_VisibleEnabled);

void BM_SetNodeProtection(benchmark::State& state)
{
    TEstTreeFrame* frame = Frame(int(state.range(0)));
    for (auto _ : state)
        frame->SetNodeProtection();
}
BENCHMARK_AT_SIZES(BM_SetNodeProtection);

// The "Актуальные" box clicked: the user filter applied and the tree rebuilt.
void BM_FilterChange(benchmark::State& state)
{
    TEstTreeFrame* frame = Frame(int(state.range(0)));
    bool actual = false;
    for (auto _ : state) {
        // The value flips on each pass, so the box really changes every time.
        actual = !actual;
        frame->fltr_Actual->SetChecked(actual);
    }
    // The frame is kept between benchmarks, so the box is left unchecked for the next one.
    frame->fltr_Actual->SetChecked(false);
}
BENCHMARK_AT_SIZES(BM_FilterChange);

void BM_CheckClick(benchmark::State& state)
{
    TEstTreeFrame* frame = Frame(int(state.range(0)));
    frame->RefreshTree(1, false);
    // The node is taken after the rebuild above, since a pointer from before it might no longer
    // belong to the tree.
    TTreeNode* node = frame->Tree->Items()->Item(frame->Tree->Items()->Count() / 2);
    for (auto _ : state)
        frame->Tree->model()->setData(frame->Tree->IndexOf(node), Qt::Checked, Qt::CheckStateRole);
}
BENCHMARK(BM_CheckClick)->Arg(BenchSizes::Medium)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    return LineFrameBench::Run(
        argc, argv,
        [](TTestHost& host) {
            ExpenseDM->Reset();
            // Kinds 1 and 2 are the ones FillServer hands out with 1 + id % 2: even IDs get 1, odd
            // IDs get 2.
            ExpenseDM->AddEstKind(1, QStringLiteral("ГРБС"));
            ExpenseDM->AddEstKind(2, QStringLiteral("ПБС"));
            host.SysDMFixture().SetBudgetID(1);
        },
        [] {
            // The frame goes first, while the data module and the host it was made with still
            // stand.
            g_Frame.Reset();
            ExpenseDM->Reset();
        });
}

// The estimates tree over 20,000 estimates five levels deep: RefreshTree (with
// and without the fetch), Visible and Enabled over every row, a filter change
// from the panel, and a check click (which touches one node of the model).
#include "LineFrameBenchData.h"

#include "Brondal/NDataStore.h"
#include "Quarn2Veskar/Expense_dm.h"
#include "documents/EstimateTree_Filter.h"
#include "documents/EstimateTree_Frame.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int EstimateCount = 20000;
// Parent p above 0 has the children 12 * p + 1 to 12 * p + 12, as far as there are IDs: 13 to 24
// belong to 1, and 25 is the first child of 2. IDs 1 to 12 have parent 0.
constexpr int Fanout = 12; // 12 roots, 12 children each: five levels

// Created and filled in Run's setup callback and shared by the benchmarks, so each should leave it
// in a state the next can use.
TEstTreeFrame* Frame = nullptr;

void FillServer(EmulatedServer& server)
{
    // Rows refer to these two kinds: ESTKIND_ID is 1 for even IDs and 2 for odd ones.
    ExpenseDM->AddEstKind(1, QStringLiteral("ГРБС"));
    ExpenseDM->AddEstKind(2, QStringLiteral("ПБС"));
    // The columns are taken from the client's own store, so the server table has the same fields
    // in the same order, without a second list to maintain.
    QStringList columns;
    const TNDataStore* store = ExpenseDM->Estimate();
    for (int f = 0; f < store->FieldCount(); ++f)
        columns << store->FieldData().Items(f).Name();
    TEmulatedTable& table = server.AddTable(QStringLiteral("ESTIMATE"), columns);
    table.Reserve(EstimateCount);
    for (int id = 1; id <= EstimateCount; ++id) {
        QStringList row;
        // Cells are chosen by column name and added in column order. A field without a case of its
        // own gets 0, so a new field in the store still yields a full row.
        for (const QString& column : columns) {
            // 7919 shares no factor with 20000, so the caption numbers are all different and out
            // of ID order: IDs 1, 2 and 3 give 7919, 15838 and 3757. A sort by caption therefore
            // has real work to do.
            if (column == QLatin1String("ID"))
                row << QString::number(id);
            else if (column == QLatin1String("PARENT_ID"))
                row << QString::number(id <= Fanout ? 0 : (id - 1) / Fanout);
            else if (column == QLatin1String("CAPTION"))
                row << QStringLiteral("Бланк расходов №%1").arg((id * 7919) % EstimateCount);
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

void BM_RefreshTree(benchmark::State& state)
{
    const bool refetch = state.range(0) != 0;
    for (auto _ : state)
        Frame->RefreshTree(1, refetch);
    state.counters["nodes"] = Frame->Tree->Items()->Count();
}
// Argument 1 fetches the estimates again before the tree is built, argument 0 builds it from the
// rows already in the store.
BENCHMARK(BM_RefreshTree)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_VisibleEnabled(benchmark::State& state)
{
    TNDataStore* store = ExpenseDM->Estimate();
    // The filter text is parsed once, outside the timing. Its last item is quoted because it
    // contains a comma, which also separates the items.
    const TEstimateFilter filter(
        QStringLiteral("ESTKIND_ID=2,LOWEST,ACTUAL,\"USERFILTER_ORG_ID_LIST=0,5\""), 1, store);
    int accepted = 0;
    for (auto _ : state) {
        // Reset each round, so the result is that of one pass, in which a row adds 0, 1 or 2.
        accepted = 0;
        for (int r = 0; r < store->GetRecordCount(); ++r) {
            const TNRowRef row(store, r);
            // Visible and Enabled answer through a reference, so both flags start as true for each
            // row and no answer carries over from the row before.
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
BENCHMARK(BM_VisibleEnabled)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SetNodeProtection(benchmark::State& state)
{
    for (auto _ : state)
        Frame->SetNodeProtection();
}
BENCHMARK(BM_SetNodeProtection)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The "Актуальные" box clicked: the user filter applied and the tree rebuilt.
void BM_FilterChange(benchmark::State& state)
{
    bool actual = false;
    for (auto _ : state) {
        // Flipping the value makes every SetChecked a real change.
        actual = !actual;
        Frame->fltr_Actual->SetChecked(actual);
    }
    // After an odd number of rounds the box would stay checked, and later benchmarks would run on
    // the filtered tree.
    Frame->fltr_Actual->SetChecked(false);
}
BENCHMARK(BM_FilterChange)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_CheckClick(benchmark::State& state)
{
    // The node is taken after this rebuild, because a pointer from before it could belong to the
    // old tree. It comes from the middle of the items, not from an end.
    Frame->RefreshTree(1, false);
    TTreeNode* node = Frame->Tree->Items()->Item(Frame->Tree->Items()->Count() / 2);
    // The check goes through the model's setData with the check-state role, the way a view reports
    // a click on a box.
    for (auto _ : state)
        Frame->Tree->model()->setData(Frame->Tree->IndexOf(node), Qt::Checked, Qt::CheckStateRole);
}
BENCHMARK(BM_CheckClick)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    return LineFrameBench::Run(
        argc, argv,
        [](TTestHost& host) {
            // The expense data is cleared before FillServer adds the kinds and reads the store's
            // fields, and it is cleared again at the end, once the frame is gone.
            ExpenseDM->Reset();
            host.SysDMFixture().SetBudgetID(1);
            FillServer(host.Server());
            Frame = Create<TEstTreeFrame>(nullptr);
            Frame->Init(nullptr, QStringLiteral("MULTISELECT=1"), 1);
            // This first fetch fills the store that BM_VisibleEnabled and the runs without a fetch
            // rely on, even when a command-line filter selects only those.
            Frame->RefreshTree(1, true);
        },
        [] {
            TComponent::Free(Frame);
            ExpenseDM->Reset();
        });
}

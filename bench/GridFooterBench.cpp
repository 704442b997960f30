// Grid footers: the sum of a currency column and of a BCD column (exact, with
// its own places) over 10,000, 100,000 and 500,000 rows, recomputed after each
// change of a cell.
#include "Brondal/GridUtils.h"
#include "Brondal/Fields.h"
#include "Brondal/NDBGrid.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

struct TFooterBench
{
    explicit TFooterBench(int rows)
    {
        Store.FieldData().Add(QStringLiteral("AMT"), dtCurrency);
        Store.FieldData().Add(QStringLiteral("EXACT"), dtBCD, 0, 6, 20);
        Store.Open();
        Store.BeginUpdate();
        for (int n = 0; n < rows; ++n)
            Store.AddRow(TNRow{QString::number(n % 1000) + QStringLiteral(".25"),
                               QString::number(n % 997) + QStringLiteral(".123457")});
        Store.EndUpdate();
        TField* amount = DataSet.AddField<TCurrencyField>(QStringLiteral("AMT"));
        TField* exact = DataSet.AddField<TFMTBCDField>(QStringLiteral("EXACT"));
        exact->SetDisplayFormat(QStringLiteral(",0.00####;-,0.00####;"));
        DataSet.SetDataStore(&Store);
        DataSet.Open();
        Source.SetDataSet(&DataSet);
        Grid.SetDataSource(&Source);
        Dbutils::AddColumn(&Grid, amount, fvtSum);
        Dbutils::AddColumn(&Grid, exact, fvtSum);
        Grid.SetFooterRowCount(1);
    }
    TNDataStore Store;
    TNDataSet DataSet;
    TDataSource Source;
    TNDBGrid Grid{nullptr};
};

// arg 0: rows; arg 1: the column (0 currency, 1 BCD).
void BM_FooterSum(benchmark::State& state)
{
    TFooterBench bench(int(state.range(0)));
    const int column = int(state.range(1));
    QString text;
    for (auto _ : state) {
        // A written cell makes the sums stale, as an edit does.
        bench.DataSet.Edit();
        bench.DataSet.FieldByName(QStringLiteral("AMT"))->SetAsString(QStringLiteral("1"));
        bench.DataSet.Post();
        text = bench.Grid.FooterCell(column).Text;
        benchmark::DoNotOptimize(text);
    }
    state.SetLabel(text.toStdString());
}
BENCHMARK(BM_FooterSum)
    ->ArgsProduct({{10000, 100000, 500000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

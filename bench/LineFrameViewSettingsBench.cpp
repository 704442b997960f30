// The lines grid's view settings over 100,000 loaded lines: the budget profile
// and the frame parameters applied to a loaded frame, a change of the lines'
// filter (zero lines hidden, then shown: the data set is filtered again, the
// store is neither fetched nor rebuilt), and the filter of cdsB with 10,000
// lines deleted.
#include "LineFrameBenchData.h"

#include "budget_lines/ExpFilter_Frame.h"
#include "Veskar/ReferenceEdit.h"

using namespace LineFrameBench;

namespace {

void FillServer(EmulatedServer& server)
{
    TEmulatedTable& lines = AddLinesTable(server, Quarters + QStringList{QStringLiteral("YEAR_AMT")}, LineCount);
    for (int n = 0; n < LineCount; ++n) {
        QStringList row{QString::number(n + 1), QString::number(EstimateID), QStringLiteral("1"),
                        QString::number(1000 + n % 97), QStringLiteral("01%1").arg(n % 13, 2, 10, QLatin1Char('0')),
                        QString::number(100 + n % 700)};
        // One line in ten has no amounts.
        const QString quarter = n % 10 == 0 ? QStringLiteral("0") : QuarterAmount(n);
        row += {quarter, quarter, quarter, quarter};
        row += n % 10 == 0 ? QStringLiteral("0") : YearAmount(n);
        lines.AddRow(row);
    }
}

TFramePtr LoadedFrame()
{
    TFramePtr frame = NewFrame(emNone);
    frame->RefreshData(EstimateID, false);
    return frame;
}

void BM_ApplyProfileAndFrameParams(benchmark::State& state)
{
    TFramePtr frame = LoadedFrame();
    TStringList params;
    frame->FilterFrame->KFSR_CODE->SetValue(Variant(QStringLiteral("0102")));
    frame->FilterAction->SetChecked(true);
    frame->GetFrameParams(&params);
    for (auto _ : state) {
        frame->ApplyProfile();
        frame->SetFrameParams(&params);
        benchmark::DoNotOptimize(frame->cdsB->RecordCount());
    }
    state.counters["lines"] = frame->EditingStore->GetRecordCount();
}
BENCHMARK(BM_ApplyProfileAndFrameParams)->Unit(benchmark::kMillisecond);

void BM_ZeroLinesFilterChange(benchmark::State& state)
{
    TFramePtr frame = LoadedFrame();
    const int fetches = TTestHost::Current()->Server().FetchCount(LinesProvider);
    bool hide = false;
    for (auto _ : state) {
        hide = !hide;
        frame->FilterFrame->SetHideNullLines(hide);
        frame->cdsB->SoftRefresh();
        benchmark::DoNotOptimize(frame->cdsB->RecordCount());
    }
    if (TTestHost::Current()->Server().FetchCount(LinesProvider) != fetches)
        state.SkipWithError("the filter fetched the lines again");
    state.counters["lines"] = frame->EditingStore->GetRecordCount();
}
BENCHMARK(BM_ZeroLinesFilterChange)->Unit(benchmark::kMillisecond);

void BM_FilterRecordWithDeletedLines(benchmark::State& state)
{
    TFramePtr frame = LoadedFrame();
    // 9,000 saved lines by ID and 1,000 by their key text.
    for (int n = 0; n < 10000; ++n)
        frame->DeletedRows()->Add(n < 9000 ? QString::number(10 * n + 1)
                                           : QStringLiteral("%1,01%2,%3").arg(1000 + n % 97).arg(n % 13, 2, 10, QLatin1Char('0')).arg(100 + n % 700));
    for (auto _ : state) {
        frame->cdsB->SoftRefresh();
        benchmark::DoNotOptimize(frame->cdsB->RecordCount());
    }
    state.counters["shown"] = frame->cdsB->RecordCount();
}
BENCHMARK(BM_FilterRecordWithDeletedLines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return Run(argc, argv, [](TTestHost& host) {
        InstallLimitsClient(host);
        FillServer(host.Server());
    });
}

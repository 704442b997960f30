// The lines grid's view settings over 10,000, 100,000 and 500,000 loaded
// lines: the budget profile and the frame parameters applied to a loaded
// frame, a change of the lines' filter (zero lines hidden, then shown: the data
// set is filtered again, the store is neither fetched nor rebuilt), and the
// filter of cdsB with a tenth of the lines deleted.
#include "LineFrameBenchData.h"

#include "budget_lines/ExpFilter_Frame.h"
#include "Veskar/ReferenceEdit.h"

using namespace LineFrameBench;

namespace {

void FillServer(EmulatedServer& server, int lineCount)
{
    TEmulatedTable& lines = AddLinesTable(server, Quarters + QStringList{QStringLiteral("YEAR_AMT")}, lineCount);
    for (int n = 0; n < lineCount; ++n) {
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

// A frame of its own over lineCount lines (the server filled once for each size).
TFramePtr LoadedFrame(int lineCount)
{
    static int filled = 0;
    if (filled != lineCount) {
        FillServer(TTestHost::Current()->Server(), lineCount);
        filled = lineCount;
    }
    TFramePtr frame = NewFrame(emNone);
    frame->RefreshData(EstimateID, false);
    return frame;
}

void BM_ApplyProfileAndFrameParams(benchmark::State& state)
{
    TFramePtr frame = LoadedFrame(int(state.range(0)));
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
BENCHMARK_AT_SIZES(BM_ApplyProfileAndFrameParams);

void BM_ZeroLinesFilterChange(benchmark::State& state)
{
    TFramePtr frame = LoadedFrame(int(state.range(0)));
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
BENCHMARK_AT_SIZES(BM_ZeroLinesFilterChange);

void BM_FilterRecordWithDeletedLines(benchmark::State& state)
{
    TFramePtr frame = LoadedFrame(int(state.range(0)));
    // A tenth of the lines: nine in ten of them saved lines by ID, the rest by their key text.
    const int deleted = int(state.range(0) / 10);
    for (int n = 0; n < deleted; ++n)
        frame->DeletedRows()->Add(n < deleted / 10 * 9 ? QString::number(10 * n + 1)
                                           : QStringLiteral("%1,01%2,%3").arg(1000 + n % 97).arg(n % 13, 2, 10, QLatin1Char('0')).arg(100 + n % 700));
    for (auto _ : state) {
        frame->cdsB->SoftRefresh();
        benchmark::DoNotOptimize(frame->cdsB->RecordCount());
    }
    state.counters["shown"] = frame->cdsB->RecordCount();
}
BENCHMARK_AT_SIZES(BM_FilterRecordWithDeletedLines);

} // namespace

int main(int argc, char** argv)
{
    return Run(argc, argv, [](TTestHost& host) { InstallLimitsClient(host); });
}

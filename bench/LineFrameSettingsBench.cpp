// The all-lines settings written in row form over 10,000, 100,000 and 500,000
// saved lines in emNone: a line flag, the bringing of assignments and the budget group. Each
// builds one request holding every line's row, sends it, then writes the
// column into the editing and origin stores in one update bracket. The
// counters show the request's size and how often the editing store told its
// data sets (once per action, not once per line).
#include "LineFrameBenchData.h"

using namespace LineFrameBench;

namespace {

void FillServer(EmulatedServer& server, int lineCount)
{
    TEmulatedTable& lines = AddLinesTable(server, QStringList{QStringLiteral("LINESCOPE"), QStringLiteral("BRING_LIM_ASS"), QStringLiteral("LINEGROUP_CODE"), QStringLiteral("MEMGROUP_CODE"), QStringLiteral("YEAR_AMT")}, lineCount);
    for (int n = 0; n < lineCount; ++n)
        lines.AddRow(LineCells(n, EstimateID) + QStringList{QString::number(n % 2), QStringLiteral("3"),
                                                            QString::number(1 + n % 2), QStringLiteral("3"),
                                                            YearAmount(n)});
}

// Counts the notices the editing store sends its data sets.
class TNoticeCount final : public INDataStoreListener
{
public:
    void DataStoreChanged(TNDataStore*, TNStoreChange, int, const void*) override { ++Count; }
    void DataStoreDestroyed(TNDataStore*) override {}
    int Count = 0;
};

TTestHost* g_Host = nullptr;

TFramePtr g_Frame;
int g_FrameLines = 0;

// The frame over lineCount lines, kept while the benchmarks ask for that many.
TLineFrame* Frame(int lineCount)
{
    if (!g_Frame || g_FrameLines != lineCount) {
        g_Frame.reset();
        FillServer(g_Host->Server(), lineCount);
        g_Frame = NewFrame(emNone);
        g_Frame->RefreshData(EstimateID, true);
        g_FrameLines = lineCount;
    }
    return g_Frame.get();
}

// Runs one all-lines write per iteration (alternately the two given ones).
void RunAllLines(benchmark::State& state, TLineFrame* frame, const std::function<void(bool flip)>& write)
{
    TNoticeCount notices;
    frame->EditingStore->AddListener(&notices);
    bool flip = false;
    qint64 requestBytes = 0;
    int actions = 0;
    for (auto _ : state) {
        write(flip = !flip);
        ++actions;
        state.PauseTiming();
        requestBytes = g_Host->Server().LastRequestBytes();
        g_Host->Server().ClearLog();
        state.ResumeTiming();
    }
    frame->EditingStore->RemoveListener(&notices);
    state.counters["lines"] = frame->EditingStore->GetRecordCount();
    state.counters["request_MB_utf8"] = double(requestBytes) / (1024.0 * 1024.0);
    state.counters["notices_per_action"] = actions ? double(notices.Count) / actions : 0.0;
}

void BM_AllLinesFlag(benchmark::State& state)
{
    TLineFrame* frame = Frame(int(state.range(0)));
    RunAllLines(state, frame, [frame](bool flip) {
        (flip ? frame->actAllLineScope : frame->actAllLineDescope)->Execute();
    });
}
BENCHMARK(BM_AllLinesFlag)->Arg(10000)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_AllLinesBringing(benchmark::State& state)
{
    TLineFrame* frame = Frame(int(state.range(0)));
    // 3 -> 1 and back: the check that no line loses both permissions runs each time.
    RunAllLines(state, frame, [frame](bool flip) {
        (flip ? frame->actAllDisableBring_Ass : frame->actAllBring_Ass)->Execute();
    });
}
BENCHMARK(BM_AllLinesBringing)->Arg(10000)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_AllLinesGroup(benchmark::State& state)
{
    TLineFrame* frame = Frame(int(state.range(0)));
    // What the pick of "Группа по бюджету для всех строк" does.
    RunAllLines(state, frame, [frame](bool flip) {
        const qint64 code = flip ? 1 : 2;
        frame->SaveBudgetLineGroupAll({QStringLiteral("LINEGROUP_CODE")}, code);
        frame->ChangeLocalCodeValueAll(frame->LINEGROUP, code);
    });
}
BENCHMARK(BM_AllLinesGroup)->Arg(10000)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    return Run(
        argc, argv,
        [](TTestHost& host) {
            g_Host = &host;
            InstallLimitsClient(host);
            host.Server().SetUnknownProvidersEmpty(true);   // no document rows, no estimates
        },
        [] { g_Frame.reset(); });
}

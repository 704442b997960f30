// The all-lines control actions of the lines grid over 10,000, 100,000 and
// 500,000 saved lines in emNone: the expenditure-obligation control (one TASK batch, then every line
// written back into the editing and origin stores) and the disabled checks
// (one request per line, then the lines written back). The dialogs are worked
// by the test host's modal runner, as a user leaves them with OK.
#include "LineFrameBenchData.h"

#include "budget_lines/DirectionControls_Form.h"
#include "budget_lines/DisabledChecks_Form.h"
#include "services/ModalRunner.h"

using namespace LineFrameBench;

namespace {

void FillServer(EmulatedServer& server, int lineCount)
{
    TEmulatedTable& lines = AddLinesTable(server, QStringList{QStringLiteral("DISABLED_CHECKS"), QStringLiteral("DIRECTION_CONTROL"), QStringLiteral("YEAR_AMT")}, lineCount);
    for (int n = 0; n < lineCount; ++n)
        lines.AddRow(LineCells(n, EstimateID) + QStringList{QString::number(n % 4), QString::number(n % 8), YearAmount(n)});
}

// Leaves the next dialog of type T with OK after work.
template <class T>
void QueueOk(TTestHost& host, std::function<void(T&)> work)
{
    host.ModalRunner().QueueHandler([work](QWidget* form) {
        T& dialog = dynamic_cast<T&>(*form);
        work(dialog);
        dialog.OkAction()->Execute();
        return dialog.ModalResult();
    });
}

TTestHost* g_Host = nullptr;

BenchSizes::TKeptAtSize<TLineFrame> g_Frame = LoadedFrames(FillServer);

void BM_AllLinesDirectionControl(benchmark::State& state)
{
    TLineFrame* frame = g_Frame.Get(int(state.range(0)));
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        QueueOk<TfrmDirectionControls>(*g_Host, [flip](TfrmDirectionControls& d) {
            d.clbDirectionClasses->SetChecked(5, flip);
        });
        frame->actDirectionControlAll->Execute();
        state.PauseTiming();
        g_Host->Server().ClearLog();
        state.ResumeTiming();
    }
    state.counters["lines"] = frame->EditingStore->GetRecordCount();
}
BENCHMARK_AT_SIZES(BM_AllLinesDirectionControl);

void BM_AllLinesDisabledChecks(benchmark::State& state)
{
    TLineFrame* frame = g_Frame.Get(int(state.range(0)));
    qint64 checks = 0;
    for (auto _ : state) {
        checks = (checks + 1) % 16;
        QueueOk<TfrmDisabledChecks>(*g_Host, [checks](TfrmDisabledChecks& d) { d.SetChecks(checks); });
        frame->actAllDisabledChecks->Execute();
        state.PauseTiming();
        g_Host->Server().ClearLog();
        state.ResumeTiming();
    }
    state.counters["lines"] = frame->EditingStore->GetRecordCount();
}
BENCHMARK_AT_SIZES(BM_AllLinesDisabledChecks);

} // namespace

int main(int argc, char** argv)
{
    return Run(
        argc, argv,
        [](TTestHost& host) {
            g_Host = &host;
            InstallLimitsClient(host);
            host.Server().SetUnknownProvidersEmpty(true);   // no document rows
        },
        [] { g_Frame.Reset(); });
}

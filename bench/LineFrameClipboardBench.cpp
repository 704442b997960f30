// Lines through the clipboard in emAss at 10,000, 100,000 and 500,000 lines:
// the copy of every line to XML, the paste of those lines back onto their grid
// (each found by its key through the hash index, the replacement agreed to),
// and the paste of as many lines of another estimate onto it (each a new
// line). The replacement questions are answered by the test host's message
// box. --steps prints where a paste's time goes: parse, read, ask, write,
// display.
#include "BenchSizes.h"
#include "LineFrameBenchData.h"
#include "StepClock.h"

#include <optional>
#include <string>

using namespace LineFrameBench;

namespace {

// Each size has an estimate of its own, and a second one whose keys differ by the KVR code.
qint64 EstimateOf(int lineCount) { return 1000 + lineCount; }
qint64 OtherEstimateOf(int lineCount) { return 2000 + lineCount; }
constexpr int Sizes[] = {int(BenchSizes::Small), int(BenchSizes::Medium), int(BenchSizes::Large)};

void FillServer(EmulatedServer& server)
{
    int rows = 0;
    for (const int size : Sizes)
        rows += 2 * size;
    TEmulatedTable& lines = AddLinesTable(server, Quarters + QStringList{QStringLiteral("YEAR_AMT")}, rows);
    int n = 0;
    for (const int size : Sizes)
        for (int i = 0; i < 2 * size; ++i, ++n) {
            QStringList row = LineCells(n, i >= size ? OtherEstimateOf(size) : EstimateOf(size));
            const QString quarter = QuarterAmount(n);
            row += {quarter, quarter, quarter, quarter, YearAmount(n)};
            lines.AddRow(row);
        }
}

TTestHost* g_Host = nullptr;
bool g_PrintSteps = false;

TFramePtr LoadedFrame(qint64 estimate)
{
    TFramePtr frame = NewFrame(emAss);
    frame->RefreshData(estimate, false);
    frame->SetCanEdit(true);
    return frame;
}

// Every line of the frame selected and copied.
QString CopiedLines(TLineFrame* frame)
{
    frame->LineGrid->SelectedRows().SelectAll();
    const QString xml = frame->GetXmlLinesData();
    frame->LineGrid->SelectedRows().Clear();
    return xml;
}

void BM_CopyLines(benchmark::State& state)
{
    TFramePtr frame = LoadedFrame(EstimateOf(int(state.range(0))));
    frame->LineGrid->SelectedRows().SelectAll();
    qint64 size = 0;
    for (auto _ : state) {
        const QString xml = frame->GetXmlLinesData();
        size = xml.size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["lines"] = frame->LineGrid->SelectedRows().Count();
    state.counters["text_MB"] = double(size) * sizeof(QChar) / (1024.0 * 1024.0);
}

void BM_PasteMatchedLines(benchmark::State& state)
{
    const int lineCount = int(state.range(0));
    TFramePtr frame = LoadedFrame(EstimateOf(lineCount));
    const QString xml = CopiedLines(frame.get());
    std::optional<BenchSteps::TStepClock> steps;
    if (g_PrintSteps)
        steps.emplace();
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < lineCount; ++i)
            g_Host->MessageBox().QueueAnswer(6);
        g_Host->Clipboard().setAsText(xml);
        state.ResumeTiming();
        frame->PasteAction->Execute();
        ++runs;
        state.PauseTiming();
        g_Host->MessageBox().Clear();
        state.ResumeTiming();
    }
    state.counters["lines"] = frame->EditingStore->GetRecordCount();
    if (steps)
        steps->Print("paste onto matched lines " + std::to_string(lineCount), runs);
}

void BM_PasteNewLines(benchmark::State& state)
{
    const int lineCount = int(state.range(0));
    const QString xml = CopiedLines(LoadedFrame(OtherEstimateOf(lineCount)).get());
    std::optional<BenchSteps::TStepClock> steps;
    if (g_PrintSteps)
        steps.emplace();
    int lines = 0, runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TFramePtr frame = LoadedFrame(EstimateOf(lineCount));
        g_Host->Clipboard().setAsText(xml);
        state.ResumeTiming();
        frame->PasteAction->Execute();
        ++runs;
        state.PauseTiming();
        lines = frame->EditingStore->GetRecordCount();
        frame.reset();
        state.ResumeTiming();
    }
    state.counters["lines_after"] = lines;
    if (steps)
        steps->Print("paste of new lines " + std::to_string(lineCount), runs);
}

BENCHMARK_AT_SIZES(BM_CopyLines);
BENCHMARK_AT_SIZES(BM_PasteMatchedLines);
BENCHMARK_AT_SIZES(BM_PasteNewLines);

} // namespace

int main(int argc, char** argv)
{
    g_PrintSteps = BenchSteps::TakeFlag(argc, argv, "--steps");
    return Run(argc, argv, [](TTestHost& host) {
        g_Host = &host;
        InstallLimitsClient(host);
        host.Server().SetUnknownProvidersEmpty(true);   // no document rows
        FillServer(host.Server());
    });
}

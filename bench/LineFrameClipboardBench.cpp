// Lines through the clipboard with 100,000 lines in emAss: the copy of every
// line to XML, the paste of those 100,000 lines back onto their grid (each
// found by its key through the hash index, the replacement agreed to), and the
// paste of 100,000 lines of another estimate onto it (each a new line). The
// replacement questions are answered by the test host's message box.
#include "LineFrameBenchData.h"

using namespace LineFrameBench;

namespace {

constexpr qint64 OtherEstimateID = 102;

// Two estimates of LineCount lines each; their keys differ by the KVR code.
void FillServer(EmulatedServer& server)
{
    TEmulatedTable& lines = AddLinesTable(server, Quarters + QStringList{QStringLiteral("YEAR_AMT")}, 2 * LineCount);
    for (int n = 0; n < 2 * LineCount; ++n) {
        QStringList row = LineCells(n, n >= LineCount ? OtherEstimateID : EstimateID);
        const QString quarter = QuarterAmount(n);
        row += {quarter, quarter, quarter, quarter, YearAmount(n)};
        lines.AddRow(row);
    }
}

TTestHost* g_Host = nullptr;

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
    TFramePtr frame = LoadedFrame(EstimateID);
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
BENCHMARK(BM_CopyLines)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PasteMatchedLines(benchmark::State& state)
{
    TFramePtr frame = LoadedFrame(EstimateID);
    const QString xml = CopiedLines(frame.get());
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < LineCount; ++i)
            g_Host->MessageBox().QueueAnswer(6);
        g_Host->Clipboard().setAsText(xml);
        state.ResumeTiming();
        frame->PasteAction->Execute();
        state.PauseTiming();
        g_Host->MessageBox().Clear();
        state.ResumeTiming();
    }
    state.counters["lines"] = frame->EditingStore->GetRecordCount();
}
BENCHMARK(BM_PasteMatchedLines)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PasteNewLines(benchmark::State& state)
{
    const QString xml = CopiedLines(LoadedFrame(OtherEstimateID).get());
    int lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TFramePtr frame = LoadedFrame(EstimateID);
        g_Host->Clipboard().setAsText(xml);
        state.ResumeTiming();
        frame->PasteAction->Execute();
        state.PauseTiming();
        lines = frame->EditingStore->GetRecordCount();
        frame.reset();
        state.ResumeTiming();
    }
    state.counters["lines_after"] = lines;
}
BENCHMARK(BM_PasteNewLines)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    return Run(argc, argv, [](TTestHost& host) {
        g_Host = &host;
        InstallLimitsClient(host);
        host.Server().SetUnknownProvidersEmpty(true);   // no document rows
        FillServer(host.Server());
    });
}

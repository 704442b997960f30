// The lines grid's load: RefreshData of an estimate with 10,000, 100,000 and
// 500,000 lines, in emNone (the copy of the origin) and in emAss (plus half as
// many document rows merged by the line key), and the rebuild alone
// (CancelEditing: no fetch). Each size reports the heap held at the peak of the
// first load and of the reloads, above what was held before the first load
// (the server's data and the empty frame). --steps prints where a load's time
// goes: refetch, fill, copy, index, merge, rebuild.
#include "HeapMeter.h"
#include "LineFrameBenchData.h"

#include "services/StepTrace.h"

#include <chrono>
#include <cstring>
#include <map>
#include <string>

using namespace LineFrameBench;

namespace {

const QString DocProvider = QStringLiteral("EXPBUDGETLINESDOC");

const QStringList KeyFields{QStringLiteral("RECIPIENT_ID"), QStringLiteral("KFSR_CODE"), QStringLiteral("KCSR_CODE"),
                            QStringLiteral("KVR_CODE"),     QStringLiteral("KESR_CODE"), QStringLiteral("KADMR_CODE"),
                            QStringLiteral("KDF_CODE"),     QStringLiteral("KDE_CODE"),  QStringLiteral("KDR_CODE"),
                            QStringLiteral("PURPOSEFULGRANT_ID")};

void SetUpBudgetClient(TTestHost& host)
{
    LineFrameBench::InstallBudgetClient(
        host,
        {{QStringLiteral("ASSIGN_AMT%d"), QStringLiteral("Лимиты %s"), tkCurrentYear, false},
         {QStringLiteral("DISTRIB_AMT%d"), QStringLiteral("Ассигнования %s"), tkCurrentYear, false},
         {QStringLiteral("ASSIGN_AMT%d"), QStringLiteral("Лимиты %s"), tkYear, false},
         {QStringLiteral("PLAN_AMT%d"), QStringLiteral("Кассовый прогноз %s"), tkMonth, false}},
        {{QStringLiteral("YEAR_AMT"), QStringLiteral("Лимиты на год"), 0, false},
         {QStringLiteral("DYEAR_AMT"), QStringLiteral("Лимиты на год (Изменение)"), 0, false},
         {QStringLiteral("ASSIGN_AMT"), QStringLiteral("Лимиты всего"), 0, false}},
        KeyFields);
}

// The key cells of line n.
QStringList KeyOf(int n)
{
    return {QString::number(1000 + n % 97),
            QStringLiteral("01%1").arg(n % 13, 2, 10, QLatin1Char('0')),
            QString::number(9000000000LL + n),
            QStringLiteral("244"),
            QString::number(200 + n % 40),
            QStringLiteral("901"),
            QStringLiteral("00"),
            QStringLiteral("000"),
            QStringLiteral("000"),
            (n % 3) ? QString() : QStringLiteral("7")};
}

// The server's lines and document rows of an estimate with lineCount lines.
void FillServer(EmulatedServer& server, int lineCount)
{
    QStringList lineColumns{QStringLiteral("ID"), QStringLiteral("ESTIMATE_ID"), QStringLiteral("BUDGET_ID"),
                            QStringLiteral("LINEGROUP_CODE"), QStringLiteral("TERRITORY_ID"), QStringLiteral("ORG_ID")};
    lineColumns += KeyFields;
    lineColumns += Quarters;
    lineColumns += {QStringLiteral("YEAR_AMT"), QStringLiteral("ASSIGN_AMT1"), QStringLiteral("ASSIGN_AMT")};
    TEmulatedTable& lines = server.AddTable(LinesProvider, lineColumns);
    lines.Reserve(lineCount);
    for (int n = 0; n < lineCount; ++n) {
        QStringList row{QString::number(n + 1), QString::number(EstimateID), QStringLiteral("1"),
                        QString::number(1 + n % 2), QStringLiteral("21"), QString::number(11 + n % 5)};
        row += KeyOf(n);
        const QString quarter = QuarterAmount(n);
        row += {quarter, quarter, quarter, quarter};
        const QString year = YearAmount(n);
        row += {year, year, year};
        lines.AddRow(row);
    }

    const int documentRowCount = lineCount / 2;
    QStringList docColumns{QStringLiteral("ESTIMATE_ID"), QStringLiteral("BUDGET_ID"), QStringLiteral("EXDOCCLASS_ID")};
    docColumns += KeyFields;
    docColumns += Quarters;
    TEmulatedTable& documents = server.AddTable(DocProvider, docColumns);
    documents.Reserve(documentRowCount);
    for (int i = 0; i < documentRowCount; ++i) {
        // Every other line has a document; one row in a hundred is on a line
        // the lines provider does not deliver (a new local line).
        const int line = (i % 100 == 99) ? lineCount + i : 2 * i;
        QStringList row{QString::number(EstimateID), QStringLiteral("1"), QString::number(14 + i % 2)};
        row += KeyOf(line);
        row += {QStringLiteral("10.5"), QStringLiteral("20"), QString(), QStringLiteral("1")};
        documents.AddRow(row);
    }
}

TTestHost* g_Host = nullptr;
int g_FilledLines = 0;

void EnsureServer(int lineCount)
{
    if (g_FilledLines == lineCount)
        return;
    FillServer(g_Host->Server(), lineCount);
    g_FilledLines = lineCount;
}

// Sums the time of each named step of the loads while installed.
class TStepClock final : public Services::IStepSink
{
public:
    using TClock = std::chrono::steady_clock;

    void step(const char* name) override
    {
        const TClock::time_point now = TClock::now();
        if (!FCurrent.empty())
            FTotals[FCurrent] += now - FStart;
        FCurrent = std::strcmp(name, "done") == 0 ? std::string() : std::string(name);
        FStart = now;
    }
    void Print(const std::string& label, int loads) const
    {
        std::fprintf(stderr, "%s, per load:", label.c_str());
        for (const char* name : {"refetch", "fill", "copy", "index", "merge", "rebuild"}) {
            const auto found = FTotals.find(name);
            const double ms = found == FTotals.end()
                ? 0.0
                : std::chrono::duration<double, std::milli>(found->second).count() / std::max(loads, 1);
            std::fprintf(stderr, " %s %.1f ms", name, ms);
        }
        std::fprintf(stderr, "\n");
    }

private:
    std::map<std::string, TClock::duration> FTotals;
    std::string FCurrent;
    TClock::time_point FStart;
};

bool g_PrintSteps = false;

const char* ModeName(TEditMode mode) { return mode == emAss ? "emAss" : "emNone"; }

// args: lines, mode.
void BM_RefreshData(benchmark::State& state)
{
    const int lineCount = int(state.range(0));
    const TEditMode mode = TEditMode(state.range(1));
    EnsureServer(lineCount);
    TFramePtr frame = NewFrame(mode);
    TStepClock steps;
    if (g_PrintSteps)
        Services::SetStepSink(&steps);
    g_Host->Server().ClearLog();
    const long long before = HeapMeter::Live.load();
    long long firstPeak = 0, reloadPeak = 0;
    double firstMs = 0;
    int loads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g_Host->Server().ClearLog();   // the server's log of reads is no part of the load
        HeapMeter::Reset();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        frame->RefreshData(EstimateID, true);
        benchmark::DoNotOptimize(frame->EditingStore->GetRecordCount());
        const long long peak = HeapMeter::Peak.load() - before;
        if (loads++ == 0) {
            firstPeak = peak;
            firstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        } else {
            reloadPeak = std::max(reloadPeak, peak);
        }
    }
    Services::SetStepSink(nullptr);
    state.counters["lines"] = frame->EditingStore->GetRecordCount();
    state.counters["document rows"] = frame->OriginStoreDoc->GetRecordCount();
    state.counters["first load ms"] = firstMs;
    state.counters["first load MB"] = HeapMeter::MB(firstPeak);
    state.counters["reload MB"] = HeapMeter::MB(reloadPeak);
    const std::string label = std::string(ModeName(mode)) + " " + std::to_string(lineCount);
    state.SetLabel(label);
    if (g_PrintSteps)
        steps.Print(label, loads);
}
BENCHMARK(BM_RefreshData)
    ->ArgsProduct({{10000, 100000, 500000}, {emNone, emAss}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The rebuild of the editing store from the stores as last fetched.
void BM_CancelEditing(benchmark::State& state)
{
    const TEditMode mode = TEditMode(state.range(1));
    EnsureServer(int(state.range(0)));
    TFramePtr frame = NewFrame(mode);
    frame->RefreshData(EstimateID, false);
    for (auto _ : state) {
        frame->CancelEditing(true);
        benchmark::DoNotOptimize(frame->EditingStore->GetRecordCount());
    }
    state.SetLabel(std::string(ModeName(mode)) + " " + std::to_string(state.range(0)));
}
BENCHMARK_AT_SIZES(BM_CancelEditing, {emNone, emAss});

} // namespace

int main(int argc, char** argv)
{
    // --steps: our own flag, taken out before the benchmark library sees the rest.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--steps") == 0)
            g_PrintSteps = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return Run(argc, argv, [](TTestHost& host) {
        g_Host = &host;
        SetUpBudgetClient(host);
    });
}

// The editable adjustment lines at 10,000, 100,000 and 500,000 lines: as many
// lines inserted through InsertRow into an empty frame, a paste of as many
// lines onto a frame of that size (each matched by its key through the
// line-key index, or half of them new), and one cell edit through a chain of
// five change handlers. --steps prints where a paste's time goes: check,
// write, display.
#include "BenchSizes.h"
#include "LineFrameBenchData.h"
#include "StepClock.h"

#include <optional>

#include "Brondal/Dbutils.h"
#include "Brondal/GridUtils.h"
#include "budget_lines/adjustment/EditableExpBudgetLines_Frame.h"

using namespace LineFrameBench;

namespace {

const QString Provider = QStringLiteral("EXPBUDGLINES");
const QString Amount = QStringLiteral("ASSIGN_AMT");
constexpr qint64 EmptyEstimateID = 999;
bool g_PrintSteps = false;

struct TLinesDeleter
{
    void operator()(TfrEditableExpBudgetLines* frame) const { TComponent::Free(frame); }
};
using TLinesPtr = std::unique_ptr<TfrEditableExpBudgetLines, TLinesDeleter>;

// Line n's key: unique over the lines and the new ones.
QStringList Key(int n)
{
    return {QString::number(1000 + n % 97), QStringLiteral("01%1").arg(n % 13, 2, 10, QLatin1Char('0')),
            QString::number(10000000 + n)};
}

// The server holds lines 0 .. count - 1 of the estimate (filled again when a
// benchmark asks for another size).
void FillServer(int count)
{
    TEmulatedTable* lines = TTestHost::Current()->Server().Table(Provider);
    if (lines->RowCount() == count)
        return;
    lines->Clear();
    lines->Reserve(count);
    for (int n = 0; n < count; ++n)
        lines->AddRow(QStringList{QString::number(n + 1), QString::number(EstimateID)} + Key(n)
                      + QStringList{QuarterAmount(n)});
}

// Builds a frame with one editable amount column and loads the lines of the given estimate. Each
// benchmark gets its own frame, so edits and pastes do not carry over to the next run.
TLinesPtr NewFrame(qint64 estimate)
{
    TLinesPtr frame(Create<TfrEditableExpBudgetLines>(nullptr));
    // The amount is defined in the store first, then as a dataset field, then as a grid column
    // made from that field.
    Dbutils::AddCurrencyFieldDef(frame->LinesDataStore, Amount, false);
    TField* field = Dbutils::AddCurrencyField(frame->cdsLines, Amount, QStringLiteral("Лимиты"));
    Dbutils::AddColumn(frame->Grid, field, fvtSum);
    frame->ApplyProfile();
    frame->AddEditableField(field);
    // This is the element name that Line() gives its XML lines; change both together.
    frame->SetEditClientObjectName(QStringLiteral("LINE"));
    // Init comes last, once the columns, the profile and the editable field are in place. Its
    // filter decides which server lines the frame gets.
    frame->Init(nullptr, nullptr, QStringLiteral("ESTIMATE_ID=%1").arg(estimate));
    return frame;
}

// Makes one XML line whose attributes are named after the fields. A line built with an n below
// LineCount repeats an existing line's key, and one from LineCount upwards has a new key.
IXMLDOMElement Line(IXMLDOMDocument& doc, int n, const QString& amount)
{
    IXMLDOMElement line = doc.createElement(QStringLiteral("LINE"));
    const QStringList key = Key(n);
    for (int k = 0; k < KeyFields.size(); ++k)
        line.setAttribute(KeyFields[k], key[k]);
    line.setAttribute(Amount, amount);
    return line;
}

void BM_InsertRow(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TLinesPtr frame = NewFrame(EmptyEstimateID);
        IXMLDOMDocument doc = NewDocument();
        std::vector<IXMLDOMElement> lines;
        lines.reserve(size_t(count));
        for (int n = 0; n < count; ++n)
            lines.push_back(Line(doc, n, QStringLiteral("10.5")));
        state.ResumeTiming();
        for (IXMLDOMElement& line : lines)
            frame->InsertRow(line);
        benchmark::DoNotOptimize(frame->LinesDataStore->GetRecordCount());
        state.PauseTiming();
        frame.reset();
        state.ResumeTiming();
    }
    state.counters["lines"] = count;
}
BENCHMARK_AT_SIZES(BM_InsertRow);

// args: the lines (and as many pasted); 0: every pasted line onto an existing
// one (added), 1: half of them new.
void BM_Paste(benchmark::State& state)
{
    const int count = int(state.range(0));
    const bool halfNew = state.range(1) != 0;
    FillServer(count);
    std::optional<BenchSteps::TStepClock> steps;
    if (g_PrintSteps)
        steps.emplace();
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TLinesPtr frame = NewFrame(EstimateID);
        frame->SetOverExistedMode(oemAdd);
        IXMLDOMDocument doc = NewDocument();
        IXMLDOMElement root = doc.appendChild(doc.createElement(QStringLiteral("LINES")));
        for (int i = 0; i < count; ++i)
            root.appendChild(Line(doc, halfNew && i % 2 ? count + i : i, QStringLiteral("1.25")));
        state.ResumeTiming();
        frame->InternalPaste(root);
        ++runs;
        benchmark::DoNotOptimize(frame->LinesDataStore->GetRecordCount());
        state.PauseTiming();
        frame.reset();
        state.ResumeTiming();
    }
    state.counters["lines"] = count;
    state.counters["pasted"] = count;
    if (steps)
        steps->Print(std::string(halfNew ? "paste, half new, " : "paste onto matched lines, ") + std::to_string(count),
                     runs);
}
BENCHMARK_AT_SIZES(BM_Paste, {0, 1});

class TCountingHandler : public TFieldChangeHandler
{
public:
    using TFieldChangeHandler::TFieldChangeHandler;
    void Change(TfrEditableExpBudgetLines* Sender, TField* Field) override
    {
        // The inherited Change runs first, so a handler counts itself only after that call has
        // returned.
        TFieldChangeHandler::Change(Sender, Field);
        ++Count;
    }
    int Count = 0;
};

// One typed amount through the field's chain of five handlers.
void BM_CellEditThroughFiveHandlers(benchmark::State& state)
{
    FillServer(int(state.range(0)));
    TLinesPtr frame = NewFrame(EstimateID);
    TField* field = frame->cdsLines->FieldByName(Amount);
    std::vector<std::unique_ptr<TCountingHandler>> handlers;
    for (int i = 0; i < 5; ++i) {
        handlers.push_back(std::make_unique<TCountingHandler>(frame.get()));
        frame->SetFieldChangeHandler(field, handlers.back().get());
    }
    frame->cdsLines->First();
    for (int i = 0; i < state.range(0) / 2; ++i)
        frame->cdsLines->Next();
    int value = 0;
    for (auto _ : state) {
        frame->cdsLines->Edit();
        field->SetAsString(QString::number(++value));
        frame->cdsLines->Post();
    }
    state.counters["handlers run"] = benchmark::Counter(handlers.front()->Count, benchmark::Counter::kAvgIterations);
    state.counters["lines"] = frame->LinesDataStore->GetRecordCount();
}
BENCHMARK(BM_CellEditThroughFiveHandlers)
    ->Arg(BenchSizes::Small)
    ->Arg(BenchSizes::Medium)
    ->Arg(BenchSizes::Large)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    g_PrintSteps = BenchSteps::TakeFlag(argc, argv, "--steps");
    return Run(argc, argv, [](TTestHost& host) {
        InstallBudgetClient(host, {}, {}, KeyFields);
        host.Server().SetUnknownProvidersEmpty(true);
        QStringList columns{QStringLiteral("ID"), QStringLiteral("ESTIMATE_ID")};
        columns += KeyFields;
        columns += Amount;
        host.Server().AddTable(Provider, columns);
    });
}

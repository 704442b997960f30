// The editable adjustment lines: 10,000 lines inserted through InsertRow, a
// paste of 10,000 lines onto 100,000 (each matched by its key through the
// line-key index), and one cell edit through a chain of five change handlers.
#include "LineFrameBenchData.h"

#include "Brondal/Dbutils.h"
#include "Brondal/GridUtils.h"
#include "budget_lines/adjustment/EditableExpBudgetLines_Frame.h"

using namespace LineFrameBench;

namespace {

const QString Provider = QStringLiteral("EXPBUDGLINES");
const QString Amount = QStringLiteral("ASSIGN_AMT");
// FillServer puts every row under EstimateID, so a frame opened on this estimate starts empty. It
// must stay different from EstimateID.
constexpr qint64 EmptyEstimateID = 999;
constexpr int InsertCount = 10000;
constexpr int PasteCount = 10000;

struct TLinesDeleter
{
    void operator()(TfrEditableExpBudgetLines* frame) const { TComponent::Free(frame); }
};
using TLinesPtr = std::unique_ptr<TfrEditableExpBudgetLines, TLinesDeleter>;

// Line n's key: unique over the 100,000 lines and the new ones.
QStringList Key(int n)
{
    // Only the third segment is unique; the others repeat every 97 and 13 lines. For n = 100000
    // the key is 1090, 0104, 9100000.
    return {QString::number(1000 + n % 97), QStringLiteral("01%1").arg(n % 13, 2, 10, QLatin1Char('0')),
            QString::number(9000000 + n)};
}

void FillServer(EmulatedServer& server)
{
    // AddRow takes its cells by position, so this column order must match the row built below: ID,
    // estimate, key segments, amount.
    QStringList columns{QStringLiteral("ID"), QStringLiteral("ESTIMATE_ID")};
    columns += KeyFields;
    columns += Amount;
    TEmulatedTable& lines = server.AddTable(Provider, columns);
    lines.Reserve(LineCount);
    for (int n = 0; n < LineCount; ++n)
        lines.AddRow(QStringList{QString::number(n + 1), QString::number(EstimateID)} + Key(n)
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
    for (auto _ : state) {
        state.PauseTiming();
        TLinesPtr frame = NewFrame(EmptyEstimateID);
        IXMLDOMDocument doc = NewDocument();
        std::vector<IXMLDOMElement> lines;
        lines.reserve(InsertCount);
        // Numbers start at LineCount, so these keys lie outside the server's lines. All the XML is
        // built before the clock starts, which leaves only the InsertRow calls and the final count
        // in the timing.
        for (int n = 0; n < InsertCount; ++n)
            lines.push_back(Line(doc, LineCount + n, QStringLiteral("10.5")));
        state.ResumeTiming();
        for (IXMLDOMElement& line : lines)
            frame->InsertRow(line);
        benchmark::DoNotOptimize(frame->LinesDataStore->GetRecordCount());
        state.PauseTiming();
        // Freed by hand inside the pause; left to the end of the loop body, the destructor would
        // run after ResumeTiming and be measured.
        frame.reset();
        state.ResumeTiming();
    }
    state.counters["lines"] = InsertCount;
}
BENCHMARK(BM_InsertRow)->Unit(benchmark::kMillisecond)->Iterations(3);

// arg 0: every pasted line onto an existing one (added); 1: half of them new.
void BM_PasteOnto100k(benchmark::State& state)
{
    // With argument 1 the odd lines of the paste are new, which makes 5,000 of the 10,000; with
    // argument 0 none are.
    const bool halfNew = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        TLinesPtr frame = NewFrame(EstimateID);
        frame->SetOverExistedMode(oemAdd);
        IXMLDOMDocument doc = NewDocument();
        IXMLDOMElement root = doc.appendChild(doc.createElement(QStringLiteral("LINES")));
        for (int i = 0; i < PasteCount; ++i) {
            const int n = halfNew && i % 2 ? LineCount + i : i * (LineCount / PasteCount);
            root.appendChild(Line(doc, n, QStringLiteral("1.25")));
        }
        state.ResumeTiming();
        frame->InternalPaste(root);
        benchmark::DoNotOptimize(frame->LinesDataStore->GetRecordCount());
        state.PauseTiming();
        frame.reset();
        state.ResumeTiming();
    }
    state.counters["lines"] = LineCount;
    state.counters["pasted"] = PasteCount;
}
BENCHMARK(BM_PasteOnto100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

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

// One typed amount through the field's chain of five handlers, on 100,000 lines.
void BM_CellEditThroughFiveHandlers(benchmark::State& state)
{
    TLinesPtr frame = NewFrame(EstimateID);
    TField* field = frame->cdsLines->FieldByName(Amount);
    // Declared after the frame, so the handlers are destroyed first, while the frame whose pointer
    // they were given still exists.
    std::vector<std::unique_ptr<TCountingHandler>> handlers;
    for (int i = 0; i < 5; ++i) {
        handlers.push_back(std::make_unique<TCountingHandler>(frame.get()));
        // All five are set on the same field, one after another; none is taken off in between.
        frame->SetFieldChangeHandler(field, handlers.back().get());
    }
    frame->cdsLines->First();
    // Moves the cursor to the middle of the lines, so the edited row is not the first one. This
    // walk is outside the timing.
    for (int i = 0; i < LineCount / 2; ++i)
        frame->cdsLines->Next();
    int value = 0;
    for (auto _ : state) {
        // Each round is a full edit, from Edit to Post, and the growing value makes every amount
        // differ from the one before.
        frame->cdsLines->Edit();
        field->SetAsString(QString::number(++value));
        frame->cdsLines->Post();
    }
    // Reads the first handler only, the one set before the other four, and divides by the
    // iterations. The figure is that handler's calls per edit, not the sum over five.
    state.counters["handlers run"] = benchmark::Counter(handlers.front()->Count, benchmark::Counter::kAvgIterations);
    state.counters["lines"] = frame->LinesDataStore->GetRecordCount();
}
BENCHMARK(BM_CellEditThroughFiveHandlers)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // No closing callback is needed here, as each benchmark owns its frames and frees them before
    // it returns.
    return Run(argc, argv, [](TTestHost& host) {
        InstallBudgetClient(host, {}, {}, KeyFields);
        host.Server().SetUnknownProvidersEmpty(true);
        FillServer(host.Server());
    });
}

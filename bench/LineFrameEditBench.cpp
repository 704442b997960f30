// In-grid editing of the lines grid with 100,000 lines loaded in emAss: the
// sums of the current row (CalcSum), the footer sums (all rows, a selection),
// and one typed amount (set text, change tracking, sums, post), which must
// cost the same with 1,000 lines as with 100,000.
#include "LineFrameBenchData.h"

using namespace LineFrameBench;

namespace {

constexpr int SmallLineCount = 1000;
constexpr qint64 SmallEstimateID = 102;

void SetUpBudgetClient(TTestHost& host)
{
    LineFrameBench::InstallBudgetClient(
        host,
        {{QStringLiteral("ASSIGN_AMT%d"), QStringLiteral("Лимиты %s"), tkCurrentYear, false},
         {QStringLiteral("ASSIGN_AMT%d"), QStringLiteral("Лимиты %s"), tkYear, false}},
        {{QStringLiteral("Q6MONTH_AMT"), QStringLiteral("Лимиты на полугодие"), 0, false},
         {QStringLiteral("Q9MONTH_AMT"), QStringLiteral("Лимиты на 9 месяцев"), 0, false},
         {QStringLiteral("YEAR_AMT"), QStringLiteral("Лимиты на год"), 0, false}},
        KeyFields);
}

void FillServer(EmulatedServer& server)
{
    TEmulatedTable& lines = AddLinesTable(server, Quarters + QStringList{QStringLiteral("YEAR_AMT")}, LineCount + SmallLineCount);
    for (int n = 0; n < LineCount + SmallLineCount; ++n) {
        const qint64 estimate = n < LineCount ? EstimateID : SmallEstimateID;
        QStringList row{QString::number(n + 1), QString::number(estimate), QStringLiteral("1"),
                        QString::number(1000 + n % 97), QStringLiteral("01%1").arg(n % 13, 2, 10, QLatin1Char('0')),
                        QString::number(9000000 + n)};
        const QString quarter = QuarterAmount(n);
        row += {quarter, quarter, quarter, quarter, YearAmount(n)};
        lines.AddRow(row);
    }
}

TFramePtr LoadedFrame(qint64 estimate)
{
    TFramePtr frame = NewFrame(emAss);
    frame->RefreshData(estimate, false);
    frame->cdsB->First();
    for (int i = 0; i < frame->cdsB->RecordCount() / 2; ++i)
        frame->cdsB->Next();   // a line in the middle
    return frame;
}

TFramePtr& Frame(qint64 estimate)
{
    static TFramePtr big, small;
    TFramePtr& frame = estimate == EstimateID ? big : small;
    if (!frame)
        frame = LoadedFrame(estimate);
    return frame;
}

void BM_CalcSum(benchmark::State& state)
{
    TLineFrame* frame = Frame(EstimateID).get();
    frame->cdsB->Edit();
    for (auto _ : state) {
        frame->CalcSum();
        benchmark::DoNotOptimize(frame->cdsB->FieldByName(QStringLiteral("YEAR_AMT"))->Value());
    }
    frame->cdsB->Cancel();
    state.counters["lines"] = frame->EditingStore->GetRecordCount();
}
BENCHMARK(BM_CalcSum)->Unit(benchmark::kMicrosecond);

// The footer of one amount column: arg 0 = no selection (all rows), else that many selected rows.
void BM_FooterSum(benchmark::State& state)
{
    TLineFrame* frame = Frame(EstimateID).get();
    TBMListEh& selection = frame->LineGrid->SelectedRows();
    selection.Clear();
    for (int i = 0; i < state.range(0); ++i)
        selection.SetSelected(frame->EditingStore->GetRowID(i * 7), true);
    TNColumn* column = frame->LineGrid->Columns().ColumnByName(QStringLiteral("ASSIGN_AMT20"));
    QString text;
    for (auto _ : state) {
        TFont font;
        TColor background = clWindow;
        TAlignment alignment = taRightJustify;
        text.clear();
        frame->LineGridGetFooterParams(frame->LineGrid, 0, 0, column, font, background, alignment, {}, text);
        benchmark::DoNotOptimize(text);
    }
    selection.Clear();
    state.SetLabel(text.toStdString());
}
BENCHMARK(BM_FooterSum)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One typed amount of the current line (alternately a new value and the saved one
// back, so every keystroke posts), with 100,000 or 1,000 lines loaded.
void BM_KeystrokeEdit(benchmark::State& state)
{
    TLineFrame* frame = Frame(state.range(0) == LineCount ? EstimateID : SmallEstimateID).get();
    TField* field = frame->cdsB->FieldByName(QStringLiteral("ASSIGN_AMT20"));
    const QString saved = field->AsString();
    const QString typed = QStringLiteral("777.5");
    bool flip = false;
    for (auto _ : state) {
        field->SetText((flip = !flip) ? typed : saved);
        benchmark::DoNotOptimize(frame->cdsB->State());
    }
    state.counters["lines"] = frame->EditingStore->GetRecordCount();
}
BENCHMARK(BM_KeystrokeEdit)->Arg(LineCount)->Arg(SmallLineCount)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return Run(
        argc, argv,
        [](TTestHost& host) {
            SetUpBudgetClient(host);
            host.Server().SetUnknownProvidersEmpty(true);   // no document rows
            FillServer(host.Server());
        },
        [] {
            Frame(EstimateID).reset();
            Frame(SmallEstimateID).reset();
        });
}

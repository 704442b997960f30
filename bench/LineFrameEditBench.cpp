// In-grid editing of the lines grid with 100,000 lines loaded in emAss: the
// sums of the current row (CalcSum), the footer sums (all rows, a selection),
// and one typed amount (set text, change tracking, sums, post), which must
// cost the same with 1,000 lines as with 100,000.
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Expense_dm.h"
#include "Quarn2Veskar/Quarn2Sys_dm.h"
#include "budget_lines/ExpBudgetLine_Frame.h"
#include "host/testing/TestHost.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int LineCount = 100000;
constexpr int SmallLineCount = 1000;
constexpr qint64 EstimateID = 101;
constexpr qint64 SmallEstimateID = 102;

const QString LinesProvider = QStringLiteral("EXPBUDGETLINES");
const QStringList KeyFields{QStringLiteral("RECIPIENT_ID"), QStringLiteral("KFSR_CODE"), QStringLiteral("KVR_CODE")};
const QStringList Quarters{QStringLiteral("ASSIGN_AMT20"), QStringLiteral("ASSIGN_AMT21"),
                           QStringLiteral("ASSIGN_AMT22"), QStringLiteral("ASSIGN_AMT23")};

void InstallBudgetClient(TTestHost& host)
{
    TTerms terms;
    for (int year = 1; year <= 3; ++year)
        terms.append({QStringLiteral("%1 год").arg(2024 + year), year, tkYear, year});
    for (int q = 0; q < 4; ++q)
        terms.append({QStringLiteral("%1 квартал").arg(q + 1), 20 + q, tkCurrentYear, 20 + q});
    ExpenseDM->SetTerms(terms);
    ExpenseDM->SetTermColumns(LinesProvider,
                              {{QStringLiteral("ASSIGN_AMT%d"), QStringLiteral("Лимиты %s"), tkCurrentYear, false},
                               {QStringLiteral("ASSIGN_AMT%d"), QStringLiteral("Лимиты %s"), tkYear, false}});
    ExpenseDM->SetProviderColumns(LinesProvider,
                                  {{QStringLiteral("Q6MONTH_AMT"), QStringLiteral("Лимиты на полугодие"), 0, false},
                                   {QStringLiteral("Q9MONTH_AMT"), QStringLiteral("Лимиты на 9 месяцев"), 0, false},
                                   {QStringLiteral("YEAR_AMT"), QStringLiteral("Лимиты на год"), 0, false}});
    BudgetDM->SetBudgetPeriod(3);
    Budget_dm::SetProfile(QStringLiteral("EXPENSE_LINE"), KeyFields);
    host.SysDMFixture().SetBudgetID(1);
}

void FillServer(EmulatedServer& server)
{
    QStringList columns{QStringLiteral("ID"), QStringLiteral("ESTIMATE_ID"), QStringLiteral("BUDGET_ID")};
    columns += KeyFields;
    columns += Quarters;
    columns += QStringLiteral("YEAR_AMT");
    TEmulatedTable& lines = server.AddTable(LinesProvider, columns);
    lines.Reserve(LineCount + SmallLineCount);
    for (int n = 0; n < LineCount + SmallLineCount; ++n) {
        const qint64 estimate = n < LineCount ? EstimateID : SmallEstimateID;
        QStringList row{QString::number(n + 1), QString::number(estimate), QStringLiteral("1"),
                        QString::number(1000 + n % 97), QStringLiteral("01%1").arg(n % 13, 2, 10, QLatin1Char('0')),
                        QString::number(9000000 + n)};
        const QString quarter = QString::number(100 + n % 1000) + QStringLiteral(".25");
        row += {quarter, quarter, quarter, quarter, QString::number(4 * (100 + n % 1000) + 1)};
        lines.AddRow(row);
    }
}

struct TFrameDeleter
{
    void operator()(TLineFrame* frame) const { TComponent::Free(frame); }
};
using TFramePtr = std::unique_ptr<TLineFrame, TFrameDeleter>;

TFramePtr LoadedFrame(qint64 estimate)
{
    TFramePtr frame(Create<TLineFrame>(nullptr));
    frame->Init(nullptr, emAss, nullptr, false, {}, {}, {}, {}, false, QString(), {}, fvtNon, false, nullptr, {}, {});
    for (TNDataStore* store : {frame->EditingStore, frame->OriginStore, frame->OriginStoreDoc, frame->OriginStoreLimDoc})
        for (const QString& name : KeyFields)
            if (!store->FieldData().Find(name))
                store->FieldData().Add(name, name.endsWith(QLatin1String("_ID")) ? dtLong : dtString, 20);
    for (const QString& name : KeyFields)
        if (name.endsWith(QLatin1String("_ID")))
            frame->cdsB->AddField<TLargeintField>(name);
        else
            frame->cdsB->AddField<TStringField>(name);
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TTestHost host;
    host.OnFailure = [](const QString& message) { std::fprintf(stderr, "host: %s\n", qPrintable(message)); };
    InstallBudgetClient(host);
    host.Server().SetUnknownProvidersEmpty(true);   // no document rows
    FillServer(host.Server());

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Frame(EstimateID).reset();
    Frame(SmallEstimateID).reset();
    return 0;
}

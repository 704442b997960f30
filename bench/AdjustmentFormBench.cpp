// The adjustment form: one typed total of a lower line with 50,000 lower lines
// under 1,000 upper lines (only that line's upper line is summed again, through
// the lower store's parent index), and loading 10,000, 100,000 and 500,000
// lower lines into the tree frame (server copy, parent lines from the tree of
// budget lines, totals).
#include "BenchSizes.h"
#include "LineFrameBenchData.h"

#include "budget_lines/adjustment/AdjustmentBase_Form.h"

using namespace LineFrameBench;

namespace {

// Two estimates share the emulated server's tables: 100 holds the upper lines and the lower lines
// the form edits, 300 the lower lines whose loading is timed. FillServer creates the tables during
// main's set-up, and FillLowerLines refills the lower ones when a benchmark needs another load
// size. BM_LowerLineEdit keeps one form in g_Form between calls, while BM_LoadLowerLines makes and
// frees a frame in each iteration.
constexpr qint64 UpperEstimate = 100;
constexpr qint64 BigUpperEstimate = 300;
constexpr int UpperCount = 1000;
constexpr int FormLowerCount = 50000;
constexpr qint64 OrgID = 7;

// The last part alone makes a key unique. Lower lines start at Key(UpperCount), so they share no
// key with an upper line: Key(1000) is 1030, 0112, 9001000.
QStringList Key(int n)
{
    return {QString::number(1000 + n % 97), QStringLiteral("01%1").arg(n % 13, 2, 10, QLatin1Char('0')),
            QString::number(9000000 + n)};
}

// Upper lines 1..UpperCount of estimate 100.
void FillServer(EmulatedServer& server)
{
    TEmulatedTable& upper = server.AddTable(QStringLiteral("EXPBUDGLINES"),
                                            QStringList{"ID", "ESTIMATE_ID"} + KeyFields + QStringList{"ASSIGN_AMT"});
    for (int i = 0; i < UpperCount; ++i)
        upper.AddRow(QStringList{QString::number(i + 1), QString::number(UpperEstimate)} + Key(i)
                     + QStringList{QStringLiteral("1000000")});
    // This table and the next stay empty here. FillLowerLines looks them up by name and
    // dereferences the result, so both must exist before a benchmark runs.
    server.AddTable(QStringLiteral("EXPBUDGETLINES"),
                    QStringList{"ID", "PARENT_ESTIMATE_ID"} + KeyFields + QStringList{"ASSIGN_AMT"});
    server.AddTable(QStringLiteral("EXPTREEPROVIDER"), {"ID", "PARENT_ID", "ESTIMATE_ID"});
}

// Lower lines (IDs from 100001) under the upper ones: FormLowerCount of
// estimate 100 and loadCount of estimate 300 (filled again for another count).
void FillLowerLines(int loadCount)
{
    EmulatedServer& server = TTestHost::Current()->Server();
    TEmulatedTable& lower = *server.Table(QStringLiteral("EXPBUDGETLINES"));
    TEmulatedTable& tree = *server.Table(QStringLiteral("EXPTREEPROVIDER"));
    // The form's share is constant, so the row count alone tells which load size the tables were
    // filled for.
    if (lower.RowCount() == FormLowerCount + loadCount)
        return;
    lower.Clear();
    tree.Clear();
    lower.Reserve(FormLowerCount + loadCount);
    tree.Reserve(FormLowerCount + loadCount);
    for (int n = 0; n < FormLowerCount + loadCount; ++n) {
        const bool form = n < FormLowerCount;
        const QString id = QString::number(100001 + n);
        const QString estimate = QString::number(form ? UpperEstimate : BigUpperEstimate);
        lower.AddRow(QStringList{id, estimate} + Key(UpperCount + n) + QStringList{QuarterAmount(n)});
        tree.AddRow({id, QString::number(1 + n % UpperCount), estimate});
    }
}

class TBenchForm : public TfrmAdjustmentBase
{
public:
    using TfrmAdjustmentBase::TfrmAdjustmentBase;
    void FormCreate() override
    {
        TfrmAdjustmentBase::FormCreate();
        BeginChangeColumn();
        // BM_LowerLineEdit finds the field it types into by the name TASSIGN_AMT given here.
        AddColumn(NewColumn("ASSIGN_AMT", "DASSIGN_AMT", "TASSIGN_AMT", "Лимиты", "Изменение", "Итого", true),
                  NewColumn("ASSIGN_AMT", "DASSIGN_AMT", "TASSIGN_AMT", "Лимиты", "Изменение", "Итого", true));
        EndChangeColumn();
    }
};

struct TFormDeleter
{
    void operator()(TfrmAdjustmentBase* form) const { TComponent::Free(form); }
};
// The library may call a benchmark function several times while it settles the iteration count, so
// the form outlives the call. The callback at the end of main empties the pointer, so the form is
// not left to static destruction.
std::unique_ptr<TBenchForm, TFormDeleter> g_Form;

void BM_LowerLineEdit(benchmark::State& state)
{
    if (!g_Form) {
        FillLowerLines(0);
        g_Form.reset(Create<TBenchForm>(nullptr));
        g_Form->Init(nullptr, QString());
    }
    TfrTreeBudgetLineEdit* lower = g_Form->frTreeBudgetLineEdit;
    g_Form->frUpperLines->cdsLines->Locate(QStringLiteral("ID"), Variant(QStringLiteral("500")));
    lower->cdsLines->First();
    TField* total = lower->cdsLines->FieldByName(QStringLiteral("TASSIGN_AMT"));
    int value = 0;
    // The total runs through 2001 .. 2099, then 2000, and round again, so two edits in a row never
    // type the same value.
    for (auto _ : state)
        total->SetText(QString::number(2000 + ++value % 100));
    state.counters["lower lines"] = lower->LinesDataStore->GetRecordCount();
    state.counters["upper lines"] = g_Form->frUpperLines->LinesDataStore->GetRecordCount();
    state.counters["shown children"] = lower->cdsLines->RecordCount();
}
BENCHMARK(BM_LowerLineEdit)->Unit(benchmark::kMicrosecond);

void BM_LoadLowerLines(benchmark::State& state)
{
    FillLowerLines(int(state.range(0)));
    for (auto _ : state) {
        // Making, setting up and freeing the frame stay off the clock; Init and the record count
        // after it are what is timed.
        state.PauseTiming();
        auto* frame = Create<TfrTreeBudgetLineEdit>(nullptr);
        frame->AddDeltaColumn("ASSIGN_AMT", "DASSIGN_AMT", "TASSIGN_AMT", "Лимиты", "Изменение", "Итого", 4);
        frame->ApplyProfile();
        frame->UpperLinesDataStore->SetProviderName(QStringLiteral("EXPTREEPROVIDER"));
        state.ResumeTiming();
        // Estimate 300 has just the range(0) lines added for this size; the form's lines lie in
        // the same table under estimate 100.
        frame->Init(nullptr, nullptr, QStringLiteral("PARENT_ESTIMATE_ID=%1,BUDGETLINE_ID=1").arg(BigUpperEstimate));
        benchmark::DoNotOptimize(frame->LinesDataStore->GetRecordCount());
        state.PauseTiming();
        // Read before the frame is freed; each iteration overwrites the counter.
        state.counters["lines"] = frame->LinesDataStore->GetRecordCount();
        TComponent::Free(frame);
        state.ResumeTiming();
    }
}
BENCHMARK_AT_SIZES(BM_LoadLowerLines);

} // namespace

int main(int argc, char** argv)
{
    return Run(
        argc, argv,
        [](TTestHost& host) {
            InstallBudgetClient(host, {}, {}, KeyFields);
            host.SysDMFixture().SetOrgID(OrgID);
            ExpenseDM->SetOrgEstimate(OrgID, 2, UpperEstimate);
            ExpenseDM->SetEstimate(UpperEstimate, 1, QStringLiteral("Свод"));
            FillServer(host.Server());
        },
        [] { g_Form.reset(); });
}

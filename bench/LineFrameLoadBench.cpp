// The lines grid's load: RefreshData of an estimate with 100,000 lines, in
// emNone (the copy of the origin) and in emAss (plus 50,000 document rows
// merged by the line key), and the rebuild alone (CancelEditing: no fetch).
#include "LineFrameBenchData.h"

using namespace LineFrameBench;

namespace {

constexpr int DocumentRowCount = 50000;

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

void FillServer(EmulatedServer& server)
{
    QStringList lineColumns{QStringLiteral("ID"), QStringLiteral("ESTIMATE_ID"), QStringLiteral("BUDGET_ID"),
                            QStringLiteral("LINEGROUP_CODE"), QStringLiteral("TERRITORY_ID"), QStringLiteral("ORG_ID")};
    lineColumns += KeyFields;
    lineColumns += Quarters;
    lineColumns += {QStringLiteral("YEAR_AMT"), QStringLiteral("ASSIGN_AMT1"), QStringLiteral("ASSIGN_AMT")};
    TEmulatedTable& lines = server.AddTable(LinesProvider, lineColumns);
    lines.Reserve(LineCount);
    for (int n = 0; n < LineCount; ++n) {
        QStringList row{QString::number(n + 1), QString::number(EstimateID), QStringLiteral("1"),
                        QString::number(1 + n % 2), QStringLiteral("21"), QString::number(11 + n % 5)};
        row += KeyOf(n);
        const QString quarter = QuarterAmount(n);
        row += {quarter, quarter, quarter, quarter};
        const QString year = YearAmount(n);
        row += {year, year, year};
        lines.AddRow(row);
    }

    QStringList docColumns{QStringLiteral("ESTIMATE_ID"), QStringLiteral("BUDGET_ID"), QStringLiteral("EXDOCCLASS_ID")};
    docColumns += KeyFields;
    docColumns += Quarters;
    TEmulatedTable& documents = server.AddTable(DocProvider, docColumns);
    documents.Reserve(DocumentRowCount);
    for (int i = 0; i < DocumentRowCount; ++i) {
        // Every other line has a document; one row in a hundred is on a line
        // the lines provider does not deliver (a new local line).
        const int line = (i % 100 == 99) ? LineCount + i : 2 * i;
        QStringList row{QString::number(EstimateID), QStringLiteral("1"), QString::number(14 + i % 2)};
        row += KeyOf(line);
        row += {QStringLiteral("10.5"), QStringLiteral("20"), QString(), QStringLiteral("1")};
        documents.AddRow(row);
    }
}

void BM_RefreshData(benchmark::State& state)
{
    const TEditMode mode = TEditMode(state.range(0));
    TFramePtr frame = NewFrame(mode);
    for (auto _ : state) {
        frame->RefreshData(EstimateID, true);
        benchmark::DoNotOptimize(frame->EditingStore->GetRecordCount());
    }
    state.counters["lines"] = frame->EditingStore->GetRecordCount();
    state.counters["document rows"] = frame->OriginStoreDoc->GetRecordCount();
    state.SetLabel(mode == emAss ? "emAss" : "emNone");
}
BENCHMARK(BM_RefreshData)->Arg(emNone)->Arg(emAss)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The rebuild of the editing store from the stores as last fetched.
void BM_CancelEditing(benchmark::State& state)
{
    const TEditMode mode = TEditMode(state.range(0));
    TFramePtr frame = NewFrame(mode);
    frame->RefreshData(EstimateID, false);
    for (auto _ : state) {
        frame->CancelEditing(true);
        benchmark::DoNotOptimize(frame->EditingStore->GetRecordCount());
    }
    state.SetLabel(mode == emAss ? "emAss" : "emNone");
}
BENCHMARK(BM_CancelEditing)->Arg(emNone)->Arg(emAss)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    return Run(argc, argv, [](TTestHost& host) {
        SetUpBudgetClient(host);
        FillServer(host.Server());
    });
}

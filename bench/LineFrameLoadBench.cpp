// The lines grid's load: RefreshData of an estimate with 100,000 lines, in
// emNone (the copy of the origin) and in emAss (plus 50,000 document rows
// merged by the line key), and the rebuild alone (CancelEditing: no fetch).
#include "Brondal/Utils.h"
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
constexpr int DocumentRowCount = 50000;
constexpr qint64 EstimateID = 101;

const QString LinesProvider = QStringLiteral("EXPBUDGETLINES");
const QString DocProvider = QStringLiteral("EXPBUDGETLINESDOC");

const QStringList KeyFields{QStringLiteral("RECIPIENT_ID"), QStringLiteral("KFSR_CODE"), QStringLiteral("KCSR_CODE"),
                            QStringLiteral("KVR_CODE"),     QStringLiteral("KESR_CODE"), QStringLiteral("KADMR_CODE"),
                            QStringLiteral("KDF_CODE"),     QStringLiteral("KDE_CODE"),  QStringLiteral("KDR_CODE"),
                            QStringLiteral("PURPOSEFULGRANT_ID")};
const QStringList Quarters{QStringLiteral("ASSIGN_AMT20"), QStringLiteral("ASSIGN_AMT21"), QStringLiteral("ASSIGN_AMT22"),
                           QStringLiteral("ASSIGN_AMT23")};

void InstallBudgetClient(TTestHost& host)
{
    TTerms terms;
    for (int year = 1; year <= 3; ++year)
        terms.append({QStringLiteral("%1 год").arg(2024 + year), year, tkYear, year});
    for (int q = 0; q < 4; ++q)
        terms.append({QStringLiteral("%1 квартал").arg(q + 1), 20 + q, tkCurrentYear, 20 + q});
    for (int m = 0; m < 12; ++m)
        terms.append({QStringLiteral("Месяц %1").arg(m + 1), 30 + m, tkMonth, 30 + m});
    ExpenseDM->SetTerms(terms);
    ExpenseDM->SetTermColumns(LinesProvider,
                              {{QStringLiteral("ASSIGN_AMT%d"), QStringLiteral("Лимиты %s"), tkCurrentYear, false},
                               {QStringLiteral("DISTRIB_AMT%d"), QStringLiteral("Ассигнования %s"), tkCurrentYear, false},
                               {QStringLiteral("ASSIGN_AMT%d"), QStringLiteral("Лимиты %s"), tkYear, false},
                               {QStringLiteral("PLAN_AMT%d"), QStringLiteral("Кассовый прогноз %s"), tkMonth, false}});
    ExpenseDM->SetProviderColumns(LinesProvider,
                                  {{QStringLiteral("YEAR_AMT"), QStringLiteral("Лимиты на год"), 0, false},
                                   {QStringLiteral("DYEAR_AMT"), QStringLiteral("Лимиты на год (Изменение)"), 0, false},
                                   {QStringLiteral("ASSIGN_AMT"), QStringLiteral("Лимиты всего"), 0, false}});
    BudgetDM->SetBudgetPeriod(3);
    Quarn2SysDM->SetCanChangeLimit(true);
    Budget_dm::SetProfile(QStringLiteral("EXPENSE_LINE"), KeyFields);
    host.SysDMFixture().SetBudgetID(1);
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
        const QString quarter = QString::number(100 + n % 1000) + QStringLiteral(".25");
        row += {quarter, quarter, quarter, quarter};
        const QString year = QString::number(4 * (100 + n % 1000) + 1);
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

struct TFrameDeleter
{
    void operator()(TLineFrame* frame) const { TComponent::Free(frame); }
};
using TFramePtr = std::unique_ptr<TLineFrame, TFrameDeleter>;

// A frame set up as the host does it: Init, then the line-key fields of the profile.
TFramePtr NewFrame(TEditMode mode)
{
    TFramePtr frame(Create<TLineFrame>(nullptr));
    frame->Init(nullptr, mode, nullptr, false, {}, {}, {}, {}, false, QString(), {}, fvtNon, false, nullptr, {}, {});
    for (TNDataStore* store : {frame->EditingStore, frame->OriginStore, frame->OriginStoreDoc, frame->OriginStoreLimDoc})
        for (const QString& name : KeyFields)
            if (!store->FieldData().Find(name))
                store->FieldData().Add(name, name.endsWith(QLatin1String("_ID")) ? dtLong : dtString, 20);
    for (const QString& name : KeyFields)
        if (name.endsWith(QLatin1String("_ID")))
            frame->cdsB->AddField<TLargeintField>(name);
        else
            frame->cdsB->AddField<TStringField>(name);
    return frame;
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TTestHost host;
    host.OnFailure = [](const QString& message) { std::fprintf(stderr, "host: %s\n", qPrintable(message)); };
    InstallBudgetClient(host);
    FillServer(host.Server());

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

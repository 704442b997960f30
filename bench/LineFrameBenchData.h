#pragma once
// What the lines-grid benchmarks share: a budget client with only the amount
// templates a benchmark measures, the amounts of generated line n, frames set
// up as the host does it, and the program's run on a test host.

#include "BenchSizes.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Expense_dm.h"
#include "budget_lines/ExpBudgetLine_Frame.h"
#include "host/testing/BudgetClientSetup.h"
#include "host/testing/TestHost.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>

namespace LineFrameBench {

constexpr int LineCount = 100000;
constexpr qint64 EstimateID = 101;

inline const QString LinesProvider = BudgetClientSetup::LinesProvider;
inline const QStringList Quarters{QStringLiteral("ASSIGN_AMT20"), QStringLiteral("ASSIGN_AMT21"),
                                  QStringLiteral("ASSIGN_AMT22"), QStringLiteral("ASSIGN_AMT23")};

// The shared terms, a three-year budget of budget 1, keyFields as "EXPENSE_LINE",
// and of the lines provider's templates only the given ones: the columns a
// frame builds, and so the work measured, are the benchmark's own.
inline void InstallBudgetClient(TTestHost& host, const TTermColumns& termColumns,
                                const TProviderColumns& providerColumns, const QStringList& keyFields)
{
    ExpenseDM->SetTerms(BudgetClientSetup::Terms(2025));
    ExpenseDM->SetTermColumns(LinesProvider, termColumns);
    ExpenseDM->SetProviderColumns(LinesProvider, providerColumns);
    BudgetDM->SetBudgetPeriod(3);
    Budget_dm::SetProfile(QStringLiteral("EXPENSE_LINE"), keyFields);
    host.SysDMFixture().SetBudgetID(1);
}

// The line key of the benchmarks' lines, and the cells of line n under it:
// ID n + 1, the estimate, budget 1 and a key of its own.
inline const QStringList KeyFields{QStringLiteral("RECIPIENT_ID"), QStringLiteral("KFSR_CODE"),
                                   QStringLiteral("KVR_CODE")};
inline QStringList LineCells(int n, qint64 estimate)
{
    return {QString::number(n + 1), QString::number(estimate), QStringLiteral("1"), QString::number(1000 + n % 97),
            QStringLiteral("01%1").arg(n % 13, 2, 10, QLatin1Char('0')), QString::number(9000000 + n)};
}
// The lines provider's table: ID, the estimate, the budget and the key, then
// the given amount and flag columns, with room for rows lines.
inline TEmulatedTable& AddLinesTable(EmulatedServer& server, const QStringList& more, int rows)
{
    QStringList columns{QStringLiteral("ID"), QStringLiteral("ESTIMATE_ID"), QStringLiteral("BUDGET_ID")};
    columns += KeyFields;
    columns += more;
    TEmulatedTable& lines = server.AddTable(LinesProvider, columns);
    lines.Reserve(rows);
    return lines;
}
// The same client with the limits by quarter and their sums as its only amounts
// (a posted limits line writes the half-year, nine-month and year sums).
inline void InstallLimitsClient(TTestHost& host)
{
    InstallBudgetClient(host, {{QStringLiteral("ASSIGN_AMT%d"), QStringLiteral("Лимиты %s"), tkCurrentYear, false}},
                        {{QStringLiteral("Q6MONTH_AMT"), QStringLiteral("Лимиты на полугодие"), 0, false},
                         {QStringLiteral("Q9MONTH_AMT"), QStringLiteral("Лимиты на 9 месяцев"), 0, false},
                         {QStringLiteral("YEAR_AMT"), QStringLiteral("Лимиты на год"), 0, false}},
                        KeyFields);
}

// Line n's amount in each quarter, and its year amount (the four quarters and a unit).
inline QString QuarterAmount(int n) { return QString::number(100 + n % 1000) + QStringLiteral(".25"); }
inline QString YearAmount(int n) { return QString::number(4 * (100 + n % 1000) + 1); }

struct TFrameDeleter
{
    void operator()(TLineFrame* frame) const { TComponent::Free(frame); }
};
using TFramePtr = std::unique_ptr<TLineFrame, TFrameDeleter>;

// A frame set up as the host does it: Init, then the budget profile.
inline TFramePtr NewFrame(TEditMode mode)
{
    TFramePtr frame(Create<TLineFrame>(nullptr));
    frame->Init(nullptr, mode, nullptr, false, {}, {}, {}, {}, false, QString(), {}, fvtNon, false, nullptr, {}, {});
    frame->ApplyProfile();
    return frame;
}

// Frames over the server's lines as fill makes them for the size a benchmark
// asks, each loaded as made.
inline BenchSizes::TKeptAtSize<TLineFrame> LoadedFrames(std::function<void(EmulatedServer&, int lineCount)> fill,
                                                        TEditMode mode = emNone)
{
    return BenchSizes::TKeptAtSize<TLineFrame>([fill = std::move(fill), mode](int lineCount) {
        fill(TTestHost::Current()->Server(), lineCount);
        TFramePtr frame = NewFrame(mode);
        frame->RefreshData(EstimateID, true);
        return std::shared_ptr<TLineFrame>(frame.release(), TFrameDeleter());
    });
}

// The program's main: a test host that setUp fills, the benchmarks, then
// tearDown (frames kept between benchmarks go before the host).
inline int Run(int argc, char** argv, const std::function<void(TTestHost&)>& setUp,
               const std::function<void()>& tearDown = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TTestHost host;
    host.OnFailure = [](const QString& message) { std::fprintf(stderr, "host: %s\n", qPrintable(message)); };
    setUp(host);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (tearDown)
        tearDown();
    return 0;
}

} // namespace LineFrameBench

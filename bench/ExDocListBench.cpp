// The notice list over 10,000, 100,000 and 500,000 document lines: a change of the budget-code
// filter reads the list again (the store's parameters, the read, the record
// count).
#include "BenchSizes.h"
#include "LineFrameBenchData.h"

#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Expense_dm.h"
#include "documents/ExDocList_Form.h"

#include <QLineEdit>
#include <benchmark/benchmark.h>

namespace {

void FillServer(EmulatedServer& server, int lineCount)
{
    // AddRow below passes bare cells, so their order must follow this column list; a column added
    // here needs a cell at the same place there.
    TEmulatedTable& exdoc = server.AddTable(
        QStringLiteral("EXDOC"),
        {"ID", "VERSION", "DOCUMENTCLASS_ID", "DISPSTATUS_ID", "DOC_NUMBER", "DOC_DATE", "ESTIMATE_ID", "AMOUNT",
         "LINE_NUMBER", "LINE_COUNT", "DIRECTION_NUMBER", "DIRECTION_DATE", "DIRECTION_CAPTION", "KFSR_CODE",
         "KVR_CODE"});
    exdoc.Reserve(lineCount);
    for (int i = 0; i < lineCount; ++i) {
        const int document = i / 2 + 1;
        // The KFSR code runs through 0101, 0102 and 0103. For i = 4 the row has amount 1004 and
        // code 0102.
        exdoc.AddRow({QString::number(document), QStringLiteral("1"), QStringLiteral("14"), QStringLiteral("2"),
                      QString::number(document), QStringLiteral("2026-03-01"), QStringLiteral("101"),
                      QString::number(1000 + i % 97), QString::number(i % 2 + 1), QStringLiteral("2"),
                      QStringLiteral("РО-%1").arg(i % 50), QStringLiteral("2026-01-15"),
                      QStringLiteral("Обязательство"), QStringLiteral("01%1").arg(i % 3 + 1, 2, 10, QLatin1Char('0')),
                      QStringLiteral("851")});
    }
}

// The list over the lines filled for a size, read as opened.
BenchSizes::TKeptAtSize<TExDocListForm> g_Form([](int lineCount) {
    FillServer(TTestHost::Current()->Server(), lineCount);
    std::shared_ptr<TExDocListForm> form(Create<TExDocListForm>(nullptr), &TComponent::Free);
    // CLASS_ID here is the DOCUMENTCLASS_ID that FillServer writes into every row; change both
    // together.
    form->Init(QStringLiteral("EXDOC"), nullptr, QStringLiteral("CLASS_ID=14"), false);
    form->RefreshList(false);
    return form;
});

void BM_NoticeListFilterChange(benchmark::State& state)
{
    TExDocListForm* form = g_Form.Get(int(state.range(0)));
    // Looked up once, outside the timing. The field is one of those main puts into the EXPENSE_KBK
    // profile.
    QLineEdit* kfsr = form->KBKFilterEdit(QStringLiteral("KFSR_CODE"));
    bool narrow = false;
    for (auto _ : state) {
        narrow = !narrow;
        // Every other read keeps the lines of one code in three.
        kfsr->setText(narrow ? QStringLiteral("0101") : QString());
        // The handler is called directly once the text is in place, so the new filter value is
        // what this read uses.
        form->FilterControlClick(form);
        benchmark::DoNotOptimize(form->cds->RecordCount());
    }
    // This is the number of lines filled, not the number left by the last filter.
    state.counters["lines"] = double(state.range(0));
}
BENCHMARK_AT_SIZES(BM_NoticeListFilterChange);

} // namespace

int main(int argc, char** argv)
{
    return LineFrameBench::Run(
        argc, argv,
        [](TTestHost& host) {
            host.SysDMFixture().SetBudgetID(1);
            // The profile is set before Run starts the benchmarks, so it is in place when the
            // first form is made.
            Budget_dm::SetProfile(QStringLiteral("EXPENSE_KBK"), {QStringLiteral("KFSR_CODE"), QStringLiteral("KVR_CODE")});
            QStringList estimateColumns;
            for (int f = 0; f < ExpenseDM->Estimate()->FieldCount(); ++f)
                estimateColumns << ExpenseDM->Estimate()->FieldData().Items(f).Name();
            // ID 101 is the ESTIMATE_ID of every generated line, so each of them refers to this
            // single estimate.
            host.Server().AddTable(QStringLiteral("ESTIMATE"), estimateColumns).AddRecord({{"ID", "101"}, {"CAPTION", "Бланк"}});
        },
        [] { g_Form.Reset(); });
}

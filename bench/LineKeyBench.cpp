// The line-key merge path: the key of every document row looked up in a store
// of lines, the unmatched ones appended, inside one bulk update.
#include "Brondal/NDataStore.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "rtl/StringList.h"

#include "bench/BenchSizes.h"

#include <benchmark/benchmark.h>

namespace {

// The order matters twice: Define lays the columns out in it, and Fill writes the cells by
// position, so a field added or moved here needs the same change in Fill.
const QStringList KeyFields{QStringLiteral("RECIPIENT_ID"), QStringLiteral("KFSR_CODE"), QStringLiteral("KCSR_CODE"),
                            QStringLiteral("KVR_CODE"),     QStringLiteral("KESR_CODE"), QStringLiteral("KADMR_CODE"),
                            QStringLiteral("KDF_CODE"),     QStringLiteral("KDE_CODE"),  QStringLiteral("KDR_CODE"),
                            QStringLiteral("PURPOSEFULGRANT_ID")};

void Define(TNDataStore& store)
{
    store.FieldData().Add(QStringLiteral("ID"), dtLong);
    for (const QString& field : KeyFields)
        store.FieldData().Add(field, field.endsWith(QLatin1String("_ID")) ? dtLong : dtString, 20);
    store.Open();
}

// Row i stands for line n = i * step, and its key depends on n alone, so stores filled with
// different steps share the keys of the n they have in common. Cell 3, 100000 + n, keeps the keys
// within one store distinct. For n = 5 the cells 1 to 3 are 5, 0105 and 100005, and cell 10 is
// empty because 5 is not a multiple of 3.
void Fill(TNDataStore& store, int rows, int step)
{
    TNRow row(size_t(store.FieldCount()));
    for (int i = 0; i < rows; ++i) {
        const int n = i * step;
        row[0] = QString::number(i + 1);
        row[1] = QString::number(n % 97);
        row[2] = QStringLiteral("01%1").arg(n % 13, 2, 10, QLatin1Char('0'));
        row[3] = QString::number(100000 + n);
        row[4] = QStringLiteral("244");
        row[5] = QString::number(200 + n % 40);
        row[6] = QStringLiteral("901");
        for (int f = 7; f <= 9; ++f)
            row[size_t(f)] = QStringLiteral("000");
        row[10] = (n % 3) ? QString() : QStringLiteral("7");
        store.AddRow(row);
    }
}

// The lines; half as many document rows, every other one on a line the store lacks.
void BM_MergeByLineKey(benchmark::State& state)
{
    Budget_dm::SetProfile(QStringLiteral("EXPENSE_LINE"), KeyFields);
    const int count = int(state.range(0));
    TNDataStore documents;
    Define(documents);
    Fill(documents, count / 2, 4);   // keys 0, 4, 8, ...: half of them beyond the lines
    for (auto _ : state) {
        state.PauseTiming();
        // The merge appends to the lines, so they are rebuilt untimed for each pass; with a kept
        // store the second pass would find all the keys. With 10,000 lines there are 5,000
        // document rows: the first 2,500 (n up to 9996) match, the other 2,500 are appended.
        TNDataStore lines;
        Define(lines);
        Fill(lines, count, 1);
        state.ResumeTiming();
        // Declared after lines, so it is released, inside the timed part, while the store still
        // exists.
        TNDataStore::TUpdateLock lock(&lines);
        int found = 0;
        TStringList key;
        for (int row = 0; row < documents.GetRecordCount(); ++row) {
            Budget_dm::GetProfileKey({QStringLiteral("#EXPENSE_LINE")}, &documents, row, &key);
            int record = -1;
            if (Budget_dm::LocateByKey(&lines, key, record))
                ++found;
            else
                lines.AddRow(documents.GetRow(row));
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK_AT_SIZES(BM_MergeByLineKey);

} // namespace

BENCHMARK_MAIN();

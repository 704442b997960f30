// A lookup field read on every row of 10,000, 100,000 and 500,000 rows, onto a
// dictionary of 10,000 rows: by an integer key (a code's ID) and by a text key
// (a code). The first read of a size builds the dictionary's index.
#include "BenchSizes.h"

#include "Brondal/Fields.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"

#include <benchmark/benchmark.h>

namespace {

// Joins a lines data set to a dictionary data set through two lookup fields with the same result,
// one keyed by ID and one by code, and times reading one of them over all rows. TLookupBench
// builds both stores and sets, and g_Bench keeps it while the row count asked for stays the same.
// Each line's kind exists in the dictionary, so a null value means a failed lookup.
constexpr int DictionaryRows = 10000;

struct TLookupBench
{
    explicit TLookupBench(int rows)
    {
        Dictionary.FieldData().Add(QStringLiteral("ID"), dtLong);
        Dictionary.FieldData().Add(QStringLiteral("CODE"), dtString, 20);
        Dictionary.FieldData().Add(QStringLiteral("CAPTION"), dtString, 100);
        Dictionary.Open();
        Dictionary.BeginUpdate();
        for (int id = 1; id <= DictionaryRows; ++id)
            Dictionary.AddRow(TNRow{QString::number(id), QStringLiteral("К-%1").arg(id),
                                    QStringLiteral("Вид расходов %1").arg(id)});
        Dictionary.EndUpdate();
        DictionarySet.AddField<TLargeintField>(QStringLiteral("ID"));
        DictionarySet.AddField<TWideStringField>(QStringLiteral("CODE"));
        DictionarySet.AddField<TWideStringField>(QStringLiteral("CAPTION"));
        DictionarySet.SetDataStore(&Dictionary);
        DictionarySet.SetIndexFieldNames(QStringLiteral("ID"));
        DictionarySet.Open();

        Lines.FieldData().Add(QStringLiteral("ID"), dtLong);
        Lines.FieldData().Add(QStringLiteral("KIND_ID"), dtLong);
        Lines.FieldData().Add(QStringLiteral("KIND_CODE"), dtString, 20);
        Lines.Open();
        Lines.BeginUpdate();
        for (int n = 0; n < rows; ++n) {
            // 7919 shares no factor with 10,000, so neighbouring lines hit distant dictionary rows
            // (n = 0, 1, 2 give 1, 7920, 5839) and each run of 10,000 lines uses every row once.
            // The product passes the int range near n = 271,000, hence qint64.
            const int kind = 1 + int((qint64(n) * 7919) % DictionaryRows);
            // The code is spelled exactly as in the dictionary, so both keys of a line lead to the
            // same row.
            Lines.AddRow(TNRow{QString::number(n + 1), QString::number(kind), QStringLiteral("К-%1").arg(kind)});
        }
        Lines.EndUpdate();
        LineSet.AddField<TLargeintField>(QStringLiteral("ID"));
        LineSet.AddField<TLargeintField>(QStringLiteral("KIND_ID"));
        LineSet.AddField<TWideStringField>(QStringLiteral("KIND_CODE"));
        // The lookup fields are added while LineSet is still closed, with DictionarySet already
        // open.
        ByID = AddLookup(QStringLiteral("KIND_BY_ID"), QStringLiteral("KIND_ID"), QStringLiteral("ID"));
        ByCode = AddLookup(QStringLiteral("KIND_BY_CODE"), QStringLiteral("KIND_CODE"), QStringLiteral("CODE"));
        LineSet.SetDataStore(&Lines);
        LineSet.Open();
    }
    // key names the field in the lines, lookupKey its counterpart in the dictionary; the field's
    // value is the matching row's CAPTION.
    TField* AddLookup(const QString& name, const QString& key, const QString& lookupKey)
    {
        TField* f = LineSet.AddField<TWideStringField>(name, fkLookup);
        f->SetLookupDataSet(&DictionarySet);
        f->SetKeyFields(key);
        f->SetLookupKeyFields(lookupKey);
        f->SetLookupResultField(QStringLiteral("CAPTION"));
        return f;
    }
    // Each store is declared before the set that reads it, and the dictionary pair before the
    // lines, so LineSet is destroyed first and nothing it refers to goes before it.
    TNDataStore Dictionary;
    TNDataSet DictionarySet;
    TNDataStore Lines;
    TNDataSet LineSet;
    TField* ByID = nullptr;
    TField* ByCode = nullptr;
};

BenchSizes::TKeptAtSize<TLookupBench> g_Bench([](int rows) { return std::make_shared<TLookupBench>(rows); });

// arg 0: rows; arg 1: the key (0 the integer ID, 1 the text code).
void BM_LookupFieldAllRows(benchmark::State& state)
{
    TLookupBench* bench = g_Bench.Get(int(state.range(0)));
    TField* field = state.range(1) == 0 ? bench->ByID : bench->ByCode;
    const int rows = bench->LineSet.RecordCount();
    qint64 found = 0;
    for (auto _ : state) {
        // Counted afresh in every pass, so the check after the loop compares the last pass alone
        // with the row count.
        found = 0;
        for (int row = 0; row < rows; ++row)
            found += bench->LineSet.RowValue(row, field).IsNull() ? 0 : 1;
        benchmark::DoNotOptimize(found);
    }
    if (found != rows)
        state.SkipWithError("a row's kind was not found");
}
BENCHMARK_AT_SIZES(BM_LookupFieldAllRows, {0, 1});

} // namespace

BENCHMARK_MAIN();

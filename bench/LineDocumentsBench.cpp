// The documents list of a line: the client date filter over 100,000 document
// rows, and the summary notice's request built from 10,000 selected rows.
#include "LineFrameBenchData.h"

#include "Brondal/DateEdit.h"
#include "Brondal/NDBGrid.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "documents/LineDocumentStdList_Form.h"
#include "documents/SumPayDetailSpawn_Action.h"
#include "rtl/DateTime.h"
#include "xml/XmlDom.h"

#include <benchmark/benchmark.h>

namespace {

// Used by the date filter benchmark alone; the summary request benchmark builds its own store and
// grid.
TfrmLineDocumentStdList* Form = nullptr;

void BM_DateFilter100k(benchmark::State& state)
{
    const TDateTime from = EncodeDate(2024, 3, 1);
    const TDateTime to = EncodeDate(2024, 6, 30);
    for (auto _ : state) {
        Form->edtDateFrom->SetDate(from);
        Form->edtDateTo->SetDate(to);
        // Switched off and on again so that each pass goes through the change to filtered, instead
        // of setting a flag that already holds.
        Form->cds->SetFiltered(false);
        Form->cds->SetFiltered(true);
        // With both end dates counted in, the range spans 122 days of 274 rows each, which makes
        // 33,428 rows.
        benchmark::DoNotOptimize(Form->cds->RecordCount());
    }
}
BENCHMARK(BM_DateFilter100k)->Unit(benchmark::kMillisecond);

void BM_SummaryRequest10k(benchmark::State& state)
{
    TNDataStore store;
    for (const char* name : {"ID", "DOCUMENT_ID", "DOCUMENTCLASS_ID", "DISPSTATUS_ID"})
        store.FieldData().Add(QString::fromLatin1(name), dtLong);
    store.Open();
    // Each document stands on two neighbouring rows: i = 6 and i = 7 both give DOCUMENT_ID 4, so
    // the 10,000 rows name 5,000 documents.
    for (int i = 0; i < 10000; ++i)
        store.AddRow(TNRow{QString::number(i + 1), QString::number(i / 2 + 1), QStringLiteral("31"), QStringLiteral("10")});
    TNDataSet dataSet;
    dataSet.SetDataStore(&store);
    dataSet.Open();
    TDataSource source;
    source.SetDataSet(&dataSet);
    TNDBGrid grid(nullptr);
    grid.SetDataSource(&source);
    // The selection is kept by the store's row IDs, not by the ID column, so each one is asked of
    // the store.
    for (int i = 0; i < store.GetRecordCount(); ++i)
        grid.SelectedRows().SetSelected(store.GetRowID(i), true);
    // The tree window comes from the current test host, so this benchmark has to run inside
    // LineFrameBench::Run.
    Tact_SumPayDetailSpawn action(nullptr, &grid, TTestHost::Current()->Tree().AddWindow(QStringLiteral("\\HOSTLIST")));
    // Store, grid and selection are built before the loop; only the building of the request and
    // the reading of its attribute are timed.
    for (auto _ : state)
        benchmark::DoNotOptimize(action.BuildRequest().attribute(QStringLiteral("parentalIDs")).size());
}
BENCHMARK(BM_SummaryRequest10k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return LineFrameBench::Run(
        argc, argv,
        [](TTestHost& host) {
            QString rows;
            // Room for 120 characters a row is taken at once, to spare the string repeated growth
            // while it is filled.
            rows.reserve(100000 * 120);
            const TDateTime start = EncodeDate(2024, 1, 1);
            // The dates run through 365 days and start over: i = 400 gives ID 401, day offset 35,
            // which is 5 February 2024, and amount 400.
            for (int i = 0; i < 100000; ++i)
                rows += QStringLiteral("<ROW ID=\"%1\" DOCUMENT_ID=\"%1\" DOCUMENTCLASS_ID=\"14\" DISPSTATUS_ID=\"10\" "
                                       "DOC_DATE=\"%2\" AMOUNT=\"%3\" LINES_AMOUNT=\"%3\"/>")
                            .arg(QString::number(i + 1), DateTimeToStoreStr(TDateTime(start.Days() + i % 365)),
                                 QString::number(i % 1000));
            host.Server().LoadProviders(QStringLiteral("<PROVIDERS><PROVIDER NAME=\"EXPBLINESDOCS\">") + rows
                                        + QStringLiteral("</PROVIDER></PROVIDERS>"));
            Form = Create<TfrmLineDocumentStdList>(nullptr);
            // The PROVIDER named here must be the one loaded into the server above, since the
            // refresh below reads through it.
            Form->Init(QStringLiteral("LINEDOCS"), nullptr, QStringLiteral("PROVIDER=EXPBLINESDOCS,PARENT_DOC=1"), false);
            Form->RefreshList(false);
        },
        [] { TComponent::Free(Form); });
}

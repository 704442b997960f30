// The documents list of a line: the client date filter over 10,000, 100,000
// and 500,000 document rows, and the summary notice's request built from as
// many selected rows.
#include "BenchSizes.h"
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

// The list over rowCount document rows a day apart, read as opened.
BenchSizes::TKeptAtSize<TfrmLineDocumentStdList> g_Form([](int rowCount) {
    QString rows;
    // Room is taken in advance so that the text isn't moved again and again as it grows: 500,000
    // rows reserve 60 million characters.
    rows.reserve(qsizetype(rowCount) * 120);
    const TDateTime start = EncodeDate(2024, 1, 1);
    // Dates repeat after 365 rows, from 1 January to 30 December 2024, as that year has 366 days.
    // Row i = 365 is back on 1 January.
    for (int i = 0; i < rowCount; ++i)
        rows += QStringLiteral("<ROW ID=\"%1\" DOCUMENT_ID=\"%1\" DOCUMENTCLASS_ID=\"14\" DISPSTATUS_ID=\"10\" "
                               "DOC_DATE=\"%2\" AMOUNT=\"%3\" LINES_AMOUNT=\"%3\"/>")
                    .arg(QString::number(i + 1), DateTimeToStoreStr(TDateTime(start.Days() + i % 365)),
                         QString::number(i % 1000));
    TTestHost::Current()->Server().LoadProviders(QStringLiteral("<PROVIDERS><PROVIDER NAME=\"EXPBLINESDOCS\">") + rows
                                                 + QStringLiteral("</PROVIDER></PROVIDERS>"));
    std::shared_ptr<TfrmLineDocumentStdList> form(Create<TfrmLineDocumentStdList>(nullptr), &TComponent::Free);
    // PROVIDER must name the provider loaded just above, and the rows must be there before
    // RefreshList reads them.
    form->Init(QStringLiteral("LINEDOCS"), nullptr, QStringLiteral("PROVIDER=EXPBLINESDOCS,PARENT_DOC=1"), false);
    form->RefreshList(false);
    return form;
});

void BM_DateFilter(benchmark::State& state)
{
    TfrmLineDocumentStdList* form = g_Form.Get(int(state.range(0)));
    // From 1 March to 30 June is 122 days counting both ends, out of the 365 dates the rows run
    // through, so about a third of the rows fall in the span.
    const TDateTime from = EncodeDate(2024, 3, 1);
    const TDateTime to = EncodeDate(2024, 6, 30);
    for (auto _ : state) {
        form->edtDateFrom->SetDate(from);
        form->edtDateTo->SetDate(to);
        // The dates are the same on every pass, so the filter is switched off and on to have the
        // rows filtered again.
        form->cds->SetFiltered(false);
        form->cds->SetFiltered(true);
        benchmark::DoNotOptimize(form->cds->RecordCount());
    }
    state.counters["shown"] = form->cds->RecordCount();
}
BENCHMARK_AT_SIZES(BM_DateFilter);

void BM_SummaryRequest(benchmark::State& state)
{
    // Store, data set, source, grid and action are locals declared in order of use. They are
    // destroyed in reverse, so nothing outlives what it points to.
    TNDataStore store;
    for (const char* name : {"ID", "DOCUMENT_ID", "DOCUMENTCLASS_ID", "DISPSTATUS_ID"})
        store.FieldData().Add(QString::fromLatin1(name), dtLong);
    store.Open();
    // Two rows share a document: i = 0 and 1 give document 1, so 10,000 rows name 5,000 documents.
    for (int i = 0; i < state.range(0); ++i)
        store.AddRow(TNRow{QString::number(i + 1), QString::number(i / 2 + 1), QStringLiteral("31"), QStringLiteral("10")});
    TNDataSet dataSet;
    dataSet.SetDataStore(&store);
    dataSet.Open();
    TDataSource source;
    source.SetDataSet(&dataSet);
    TNDBGrid grid(nullptr);
    grid.SetDataSource(&source);
    // Rows are selected by the store's row ID, not by their position, and before the timed loop.
    for (int i = 0; i < store.GetRecordCount(); ++i)
        grid.SelectedRows().SetSelected(store.GetRowID(i), true);
    Tact_SumPayDetailSpawn action(nullptr, &grid, TTestHost::Current()->Tree().AddWindow(QStringLiteral("\\HOSTLIST")));
    // Only the building of the request is timed; reading the attribute's size gives the loop a
    // result to keep.
    for (auto _ : state)
        benchmark::DoNotOptimize(action.BuildRequest().attribute(QStringLiteral("parentalIDs")).size());
}
BENCHMARK_AT_SIZES(BM_SummaryRequest);

} // namespace

// The setup is empty because the form's maker loads its own provider. The kept form is released in
// the teardown, before the host goes.
int main(int argc, char** argv)
{
    return LineFrameBench::Run(
        argc, argv,
        [](TTestHost&) {},
        [] { g_Form.Reset(); });
}

// The emulated server's provider read and the DOM's row transfer over 10,000,
// 100,000 and 500,000 lines of 60 fields.
#include "BenchSizes.h"
#include "host/server/EmulatedServer.h"
#include "xml/XmlDom.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int Fields = 60;

QStringList FieldNames()
{
    QStringList names;
    for (int f = 0; f < Fields; ++f)
        names << QStringLiteral("FIELD_%1").arg(f);
    return names;
}

// The server with rows lines (filled again when the size changes).
EmulatedServer& Server(int rows)
{
    // Both provider benchmarks share this one server. The benchmark library may call a function
    // several times for one size while it settles the iteration count, and the filled check spares
    // those calls a refill.
    static EmulatedServer server;
    static int filled = 0;
    if (filled != rows) {
        TEmulatedTable& table = server.AddTable("EXPBUDGETLINES", FieldNames());
        table.Reserve(rows);
        QStringList values;
        for (int f = 0; f < Fields; ++f)
            values << QString();
        for (int r = 0; r < rows; ++r) {
            // The list already has its 60 entries and is reused, each row overwriting all of them.
            // Row r, field f holds r * 60 + f, so no value occurs twice in the table: row 2 starts
            // at 120 and ends at 179.
            for (int f = 0; f < Fields; ++f)
                values[f] = QString::number(qint64(r) * Fields + f);
            table.AddRow(values);
        }
        filled = rows;
    }
    return server;
}

void BM_ProviderReadAll(benchmark::State& state)
{
    const int rows = int(state.range(0));
    EmulatedServer& server = Server(rows);
    TProviderRequest request;
    request.ProviderName = "EXPBUDGETLINES";
    request.Fields = FieldNames();
    for (auto _ : state) {
        TProviderPacket packet = server.ReadProvider(request);
        benchmark::DoNotOptimize(packet.Columns.data());
    }
    // The iteration count comes first so that the whole product is computed in 64 bits: 500,000
    // lines of 60 fields are 30 million cells a pass, which would overflow an int after 71 passes.
    state.SetItemsProcessed(state.iterations() * rows * Fields);
}
BENCHMARK_AT_SIZES(BM_ProviderReadAll);

void BM_ProviderReadFiltered(benchmark::State& state)
{
    const int rows = int(state.range(0));
    EmulatedServer& server = Server(rows);
    TProviderRequest request;
    request.ProviderName = "EXPBUDGETLINES";
    // FIELD_1 holds r * 60 + 1, so 1, 61 and 121 are rows 0, 1 and 2, and 6000001 is row 100,000.
    // That last row exists only in the 500,000 size; with 100,000 lines the highest value is
    // 5999941.
    request.Params = {{"FIELD_1_LIST", "1,61,121,6000001"}};
    for (auto _ : state) {
        TProviderPacket packet = server.ReadProvider(request);
        benchmark::DoNotOptimize(packet.Columns.data());
    }
    // Counts the table's lines, not the few that match and not their cells, so this rate does not
    // compare directly with that of BM_ProviderReadAll.
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK_AT_SIZES(BM_ProviderReadFiltered);

// rows elements of Fields attributes, each "12345.67".
IXMLDOMDocument RowsDocument(int rows)
{
    const QStringList names = FieldNames();
    IXMLDOMDocument doc = CoDOMDocument::Create();
    IXMLDOMElement root = doc.appendChild(doc.createElement("DATA"));
    for (int r = 0; r < rows; ++r) {
        IXMLDOMElement row = root.appendChild(doc.createElement("ROW"));
        for (int f = 0; f < Fields; ++f)
            row.appendAttribute(names[f], u"12345.67");
    }
    return doc;
}

// Rows written as elements of one attribute per field, serialised, and parsed
// back (the written document gone before the parse, as a request's is).
void BM_XmlRowsWriteSerialiseLoad(benchmark::State& state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        // The document is a temporary that dies at the end of this statement. Giving it a name
        // would keep both trees in memory during the parse.
        const QString text = RowsDocument(rows).xml();
        IXMLDOMDocument back = CoDOMDocument::Create();
        benchmark::DoNotOptimize(back.loadXML(text));
    }
    state.SetItemsProcessed(state.iterations() * rows * Fields);
}
BENCHMARK_AT_SIZES(BM_XmlRowsWriteSerialiseLoad);

void BM_XmlRowsWrite(benchmark::State& state)
{
    // The returned document is destroyed within the iteration, so the time covers freeing the tree
    // as well as building it.
    for (auto _ : state)
        benchmark::DoNotOptimize(RowsDocument(int(state.range(0))));
    state.SetItemsProcessed(state.iterations() * state.range(0) * Fields);
}
BENCHMARK_AT_SIZES(BM_XmlRowsWrite);

void BM_XmlSerialise(benchmark::State& state)
{
    // Built once outside the loop, so that only the serialising is timed.
    IXMLDOMDocument doc = RowsDocument(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.xml());
    state.SetItemsProcessed(state.iterations() * state.range(0) * Fields);
}
BENCHMARK_AT_SIZES(BM_XmlSerialise);

void BM_XmlLoad(benchmark::State& state)
{
    const QString text = RowsDocument(int(state.range(0))).xml();
    for (auto _ : state) {
        // A fresh document for each pass, so no parse starts from an already loaded tree; its
        // creation and destruction are part of the time.
        IXMLDOMDocument doc = CoDOMDocument::Create();
        benchmark::DoNotOptimize(doc.loadXML(text));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * Fields);
}
BENCHMARK_AT_SIZES(BM_XmlLoad);

// Reading every attribute of every row back as text.
void BM_XmlReadAttributes(benchmark::State& state)
{
    IXMLDOMDocument doc = RowsDocument(int(state.range(0)));
    for (auto _ : state) {
        // Summing the lengths makes the result depend on all the values read. At 8 bytes a value,
        // 10,000 rows of 60 attributes give 4,800,000.
        qsizetype total = 0;
        for (IXMLDOMElement row : doc.documentElement().childElements())
            for (XmlAttribute a : row.attributes())
                total += a.valueUtf8().size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * Fields);
}
BENCHMARK_AT_SIZES(BM_XmlReadAttributes);

} // namespace

BENCHMARK_MAIN();

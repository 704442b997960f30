// Store hot paths over 10,000, 100,000 and 500,000 rows of 60 fields (40
// amounts, 10 codes, 10 integers): provider fetch, CopyInTo, XML rows out and
// back, index key lookups, and the heap a fetched cell takes.
#include "BenchSizes.h"
#include "Brondal/AppServerConnection.h"
#include "Brondal/NDataStore.h"
#include "xml/XmlDom.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

// Measures a store against an in-memory connection that answers any provider request with the same
// generated packet. Define fixes the field layout, Packet writes matching text columns, Connection
// keeps one packet per size and installs itself, and Fetched reads it into a new store for the
// benchmarks to work on. BM_BytesPerCell instead swaps in a short-lived connection, so that its
// packet is gone when the heap is read.
class PacketConnection : public IAppServerConnection
{
public:
    QString ExecXML(const QString&) override { return {}; }
    TProviderPacket ReadProvider(const TProviderRequest&) override { return Packet; }
    TProviderPacket Packet;
};

// The order is a contract with Packet, which fills columns by number: 0 is ID, 1-9 the integers,
// 10-19 the codes, 20-59 the amounts. BM_BytesPerCell also relies on there being 60 fields.
void Define(TNDataStore& store)
{
    store.FieldData().Add(QStringLiteral("ID"), dtLong);
    for (int i = 1; i < 10; ++i)
        store.FieldData().Add(QStringLiteral("INT%1").arg(i), dtLong);
    for (int i = 0; i < 10; ++i)
        store.FieldData().Add(QStringLiteral("CODE%1").arg(i), dtString, 20);
    for (int i = 0; i < 40; ++i)
        store.FieldData().Add(QStringLiteral("AMT%1").arg(i), dtCurrency);
}

// The packet of rows rows, written column by column (a larger size's packet
// takes gigabytes as row-major cells).
TProviderPacket Packet(int rows)
{
    // This store never gets rows; it lends its field names, so the packet's names cannot drift
    // from Define.
    TNDataStore shape;
    Define(shape);
    TProviderPacket packet;
    for (int f = 0; f < shape.FieldCount(); ++f)
        packet.Fields << shape.FieldData().Items(f).Name();
    packet.Rows = rows;
    packet.Columns.resize(size_t(shape.FieldCount()));
    for (QList<QString>& column : packet.Columns)
        column.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        packet.Columns[0].append(QString::number(r + 1));
        for (int i = 1; i < 10; ++i)
            packet.Columns[size_t(i)].append(QString::number((r * 7 + i) % 1000));
        // Row 901 with i = 1 gives 101.16: 901 % 900 + 100, then 11 + 901 % 7. BM_IndexLocate
        // rebuilds the CODE0 texts with this formula, so the two must change together.
        for (int i = 0; i < 10; ++i)
            packet.Columns[size_t(10 + i)].append(QStringLiteral("%1.%2").arg(r % 900 + 100).arg(i * 11 + r % 7));
        // Row 105 with i = 2 gives 3257.05; the second part is padded to two digits.
        for (int i = 0; i < 40; ++i)
            packet.Columns[size_t(20 + i)].append(
                QStringLiteral("%1.%2").arg((r * 31 + i) % 100000).arg(r % 100, 2, 10, QLatin1Char('0')));
    }
    return packet;
}

// The installed connection, its packet of rows rows (made again when the size changes).
PacketConnection& Connection(int rows)
{
    static PacketConnection connection;
    if (connection.Packet.Rows != rows) {
        // Drops the old packet first, so that two large ones are never held at once.
        connection.Packet = {};
        connection.Packet = Packet(rows);
        Servintf::SetConnection(&connection);
    }
    return connection;
}

std::unique_ptr<TNDataStore> Fetched(int rows)
{
    // The packet has to be installed before Refetch asks for it. Callers that time the fetch call
    // Connection beforehand, which makes this call a mere size check.
    Connection(rows);
    auto store = std::make_unique<TNDataStore>();
    Define(*store);
    store->SetProviderName(QStringLiteral("BIG"));
    store->Refetch();
    return store;
}

void BM_Fetch(benchmark::State& state)
{
    const int rows = int(state.range(0));
    Connection(rows);
    for (auto _ : state) {
        // The store dies at the end of the pass, so its destruction is timed along with the fetch.
        auto store = Fetched(rows);
        benchmark::DoNotOptimize(store->GetRecordCount());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK_AT_SIZES(BM_Fetch);

void BM_FetchAndCopy(benchmark::State& state)
{
    const int rows = int(state.range(0));
    Connection(rows);
    for (auto _ : state) {
        // The fetch is inside the timing here too; the cost of the copy shows against BM_Fetch at
        // the same size.
        auto store = Fetched(rows);
        TNDataStore copy;
        Define(copy);
        store->CopyInTo(&copy);
        benchmark::DoNotOptimize(copy.GetRecordCount());
    }
}
BENCHMARK_AT_SIZES(BM_FetchAndCopy);

void BM_XmlOutAndBack(benchmark::State& state)
{
    auto store = Fetched(int(state.range(0)));
    for (auto _ : state) {
        IXMLDOMDocument doc = CoDOMDocument::Create();
        IXMLDOMElement root = doc.appendChild(doc.createElement(QStringLiteral("DATA")));
        store->GetXMLData(root, QStringLiteral("ROW"));
        // The rows go back into the store they came from, so one store serves all passes, while
        // the document is built and freed in each.
        store->PutXMLData(root);
        benchmark::DoNotOptimize(store->GetRecordCount());
    }
}
BENCHMARK_AT_SIZES(BM_XmlOutAndBack);

void BM_IndexLocate(benchmark::State& state)
{
    const int rows = int(state.range(0));
    auto store = Fetched(rows);
    TNIndexDef* index = store->IndexDefs().FindKey(QStringLiteral("CODE0;ID"), true, true);
    QStringList keys;
    // Keys lie in one flat list, code at 2 * r and ID at 2 * r + 1. Row 901 has 101.5 and 902.
    for (int r = 0; r < rows; ++r)
        keys << QStringLiteral("%1.%2").arg(r % 900 + 100).arg(r % 7) << QString::number(r + 1);
    index->FindByKey(QStringList{keys[0], keys[1]});   // built once, outside the timing
    for (auto _ : state) {
        int found = 0;
        for (int r = 0; r < rows; ++r)
            found += index->FindByKey(QStringList{keys[2 * r], keys[2 * r + 1]}) >= 0;
        if (found != rows)
            state.SkipWithError("a key was not found");
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK_AT_SIZES(BM_IndexLocate);

// Heap growth of a fetched store once the packet is gone, per cell.
void BM_BytesPerCell(benchmark::State& state)
{
    const int rows = int(state.range(0));
    // Makes the shared packet before the first heap reading, so that its memory is not counted as
    // the store's.
    Connection(rows);
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        std::unique_ptr<TNDataStore> store;
        {
            auto conn = std::make_unique<PacketConnection>();
            // Writing the cells through non-const references detaches these lists from the shared
            // packet, which keeps its own texts.
            conn->Packet = Connection(rows).Packet;
            // Own copies of the code texts, so the store's strings are its own.
            for (QList<QString>& column : conn->Packet.Columns)
                for (QString& cell : column)
                    cell = QString(cell.constData(), cell.size());
            IAppServerConnection* old = Servintf::Connection();
            Servintf::SetConnection(conn.get());
            store = std::make_unique<TNDataStore>();
            Define(*store);
            store->SetProviderName(QStringLiteral("BIG"));
            store->Refetch();
            // Must come before the block ends: conn is destroyed there, and the global connection
            // would be left pointing at it.
            Servintf::SetConnection(old);
        }
        const size_t after = mallinfo2().uordblks;
        // Heap growth over rows times fields: 6,000,000 bytes at 10,000 rows would give 10.
        state.counters["bytes_per_cell"] = double(after - before) / (double(rows) * 60.0);
    }
}
BENCHMARK(BM_BytesPerCell)
    ->Arg(BenchSizes::Small)
    ->Arg(BenchSizes::Medium)
    ->Arg(BenchSizes::Large)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// Store hot paths over 100,000 rows of 60 fields (40 amounts, 10 codes, 10 integers):
// provider fetch, CopyInTo, XML rows out and back, index key lookups.
#include "Brondal/AppServerConnection.h"
#include "Brondal/NDataStore.h"
#include "xml/XmlDom.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

constexpr int Rows = 100000;

// Answers every request with the same ready packet, whatever provider is asked for, so a fetch
// measures the store's work and no server's.
class PacketConnection : public IAppServerConnection
{
public:
    QString ExecXML(const QString&) override { return {}; }
    TProviderPacket ReadProvider(const TProviderRequest&) override { return Packet; }
    TProviderPacket Packet;
};

// One ID, nine integers, ten codes and 40 amounts make the 60 fields that the literal 60 elsewhere
// counts on. The order matters as well: Connection() writes its cells in the same sequence.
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

PacketConnection& Connection()
{
    // Built on the first call and never deleted, so the pointer handed to Servintf stays valid
    // until the program ends.
    static PacketConnection* c = [] {
        auto* conn = new PacketConnection;
        // This store only supplies the field names, which keeps the packet's columns in step with
        // Define.
        TNDataStore shape;
        Define(shape);
        QStringList fields;
        for (int f = 0; f < shape.FieldCount(); ++f)
            fields << shape.FieldData().Items(f).Name();
        std::vector<QString> cells;
        // The cells lie row after row in one flat list, so field f of row r is at r * 60 + f.
        cells.reserve(size_t(Rows) * 60);
        for (int r = 0; r < Rows; ++r) {
            cells.push_back(QString::number(r + 1));
            for (int i = 1; i < 10; ++i)
                cells.push_back(QString::number((r * 7 + i) % 1000));
            // For r = 905 and i = 0 this gives 105.2. BM_IndexLocate repeats the formula for CODE0
            // to make its keys, so the two must change together.
            for (int i = 0; i < 10; ++i)
                cells.push_back(QStringLiteral("%1.%2").arg(r % 900 + 100).arg(i * 11 + r % 7));
            // The fraction is padded to two digits: row 5 starts with 155.05, where unpadded it
            // would read 155.5.
            for (int i = 0; i < 40; ++i)
                cells.push_back(QStringLiteral("%1.%2").arg((r * 31 + i) % 100000).arg(r % 100, 2, 10, QLatin1Char('0')));
        }
        conn->Packet = TProviderPacket::FromRows(fields, cells);
        Servintf::SetConnection(conn);
        return conn;
    }();
    return *c;
}

std::unique_ptr<TNDataStore> Fetched()
{
    // Called for its side effect: it makes sure the connection is installed before Refetch needs
    // it.
    Connection();
    auto store = std::make_unique<TNDataStore>();
    Define(*store);
    store->SetProviderName(QStringLiteral("BIG"));
    store->Refetch();
    return store;
}

void BM_Fetch(benchmark::State& state)
{
    // Builds the big packet before the loop starts, so that the first timed fetch does not include
    // it.
    Connection();
    for (auto _ : state) {
        auto store = Fetched();
        benchmark::DoNotOptimize(store->GetRecordCount());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_Fetch)->Unit(benchmark::kMillisecond);

void BM_FetchAndCopy(benchmark::State& state)
{
    for (auto _ : state) {
        auto store = Fetched();
        TNDataStore copy;
        // The target gets the same fields before the copy is made.
        Define(copy);
        store->CopyInTo(&copy);
        benchmark::DoNotOptimize(copy.GetRecordCount());
    }
}
BENCHMARK(BM_FetchAndCopy)->Unit(benchmark::kMillisecond);

void BM_XmlOutAndBack(benchmark::State& state)
{
    auto store = Fetched();
    for (auto _ : state) {
        // A new document each round, so root holds the rows of one export only.
        IXMLDOMDocument doc = CoDOMDocument::Create();
        IXMLDOMElement root = doc.appendChild(doc.createElement(QStringLiteral("DATA")));
        store->GetXMLData(root, QStringLiteral("ROW"));
        store->PutXMLData(root);
        benchmark::DoNotOptimize(store->GetRecordCount());
    }
}
BENCHMARK(BM_XmlOutAndBack)->Unit(benchmark::kMillisecond);

void BM_IndexLocate(benchmark::State& state)
{
    auto store = Fetched();
    // CODE0 repeats across rows, so ID is the second part that makes each key belong to one row.
    TNIndexDef* index = store->IndexDefs().FindKey(QStringLiteral("CODE0;ID"), true, true);
    QStringList keys;
    // Two entries per row in one flat list: row 905 has its code at 1810 and its ID, 906, at 1811.
    for (int r = 0; r < Rows; ++r)
        keys << QStringLiteral("%1.%2").arg(r % 900 + 100).arg(r % 7) << QString::number(r + 1);
    index->FindByKey(QStringList{keys[0], keys[1]});   // built once, outside the timing
    for (auto _ : state) {
        int found = 0;
        for (int r = 0; r < Rows; ++r)
            found += index->FindByKey(QStringList{keys[2 * r], keys[2 * r + 1]}) >= 0;
        // Every key was made from an existing row, so a smaller count means that the lookup failed
        // and the timing is worthless.
        if (found != Rows)
            state.SkipWithError("a key was not found");
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_IndexLocate)->Unit(benchmark::kMillisecond);

// Heap growth of a fetched store once the packet is gone, per cell.
void BM_BytesPerCell(benchmark::State& state)
{
    // The shared packet has to exist before the first heap reading, or its memory would be counted
    // as the store's.
    Connection();
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        std::unique_ptr<TNDataStore> store;
        {
            // This connection and its packet live only in the inner block. They are freed before
            // the second reading, which leaves the store as what has grown.
            auto conn = std::make_unique<PacketConnection>();
            conn->Packet = Connection().Packet;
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
            // The old connection is put back before conn is destroyed at the end of the block;
            // otherwise Servintf would keep a pointer to a deleted object.
            Servintf::SetConnection(old);
        }
        const size_t after = mallinfo2().uordblks;
        state.counters["bytes_per_cell"] = double(after - before) / (double(Rows) * 60.0);
    }
}
BENCHMARK(BM_BytesPerCell)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

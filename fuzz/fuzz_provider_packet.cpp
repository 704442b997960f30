// Provider packets: a server answer of any field names, cells and header
// values fills a store of every field type (or is refused with the store as
// it was); what went in reads back the same through the store's XML rows.
//
// Input: the first line holds the answer's field names, each later line one
// row of cells, all split at tabs; a line starting with "#" is a header
// "#NAME=VALUE"; a cell "\N" is Null.
#include "FuzzSupport.h"
#include "StoreSchema.h"

#include "Brondal/AppServerConnection.h"
#include "rtl/Exceptions.h"

namespace {

class TPacketConnection final : public IAppServerConnection
{
public:
    QString ExecXML(const QString&) override { return QString(); }
    TProviderPacket ReadProvider(const TProviderRequest&) override { return Packet; }
    TProviderPacket Packet;
};

TProviderPacket PacketOf(const QString& text)
{
    QStringList fields;
    std::vector<QString> cells;
    std::vector<std::pair<QString, QString>> headers;
    bool haveFields = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('#'))) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            headers.emplace_back(line.mid(1, equals < 0 ? -1 : equals - 1), equals < 0 ? QString() : line.mid(equals + 1));
            continue;
        }
        const QStringList row = line.split(QLatin1Char('\t'));
        if (!haveFields) {
            fields = row;
            haveFields = true;
            continue;
        }
        for (qsizetype i = 0; i < fields.size(); ++i)
            cells.push_back(i < row.size() && row[i] != QLatin1String("\\N") ? row[i] : QString());
    }
    return TProviderPacket::FromRows(fields, cells, headers);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TPacketConnection connection;
    connection.Packet = PacketOf(Fuzz::Text(data, size));
    Servintf::SetConnection(&connection);
    TNDataStore store;
    Fuzz::DefineStore(store);
    store.SetProviderName(QStringLiteral("FUZZ"));
    try {
        store.Open();
    } catch (const Exception&) {
        FUZZ_CHECK(store.GetRecordCount() == 0, QString());
    }
    Servintf::SetConnection(nullptr);

    Fuzz::CheckRowsRoundTrip(store);
    store.GetHeadValue(QStringLiteral("RECORD_COUNT"));
    return 0;
}

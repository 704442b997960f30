#pragma once
// The wire between the client's data-access layer and the application server.
// A provider read sends the provider name, every param as text and the fields
// that are not local; the answer carries the rows and the header values.

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

struct TProviderRequest
{
    QString ProviderName;
    std::vector<std::pair<QString, QString>> Params;   // name, value as text, in declaration order
    QStringList Fields;                                 // requested fields; empty = every field
    int PacketSize = -1;                                // -1 = all rows
};

// One provider answer. Cells are row-major text (Fields.size() per row); a null
// QString is a Null value. Cells are implicitly shared with the server's table,
// so a packet of many rows costs no per-cell allocation.
struct TProviderPacket
{
    QStringList Fields;
    std::vector<QString> Cells;
    std::vector<std::pair<QString, QString>> Headers;   // name, value as text

    int FieldCount() const { return int(Fields.size()); }
    int RowCount() const { return Fields.isEmpty() ? 0 : int(Cells.size() / size_t(Fields.size())); }
    const QString& Cell(int row, int field) const { return Cells[size_t(row) * size_t(Fields.size()) + size_t(field)]; }
};

// Installed by the host (the emulated server in tests and in the demo).
// Both calls are synchronous; a transport failure raises.
class IAppServerConnection
{
public:
    virtual ~IAppServerConnection() = default;
    virtual QString ExecXML(const QString& request) = 0;
    virtual TProviderPacket ReadProvider(const TProviderRequest& request) = 0;
};

namespace Servintf {
// The connection every request and provider read goes through; nullptr until installed.
IAppServerConnection* Connection();
void SetConnection(IAppServerConnection* connection);
}

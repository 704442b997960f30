#pragma once
// The wire between the client's data-access layer and the application server.
// A provider read sends the provider name, every param as text and the fields
// that are not local; the answer carries the rows and the header values.

#include <QByteArray>
#include <QList>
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

// One provider answer, by column: Columns[i] holds the cells of Fields[i], one
// per row, a null QString for Null; an empty column is Null in every row. The
// columns are implicitly shared lists: a server hands its own columns over
// without copying a cell, and a store keeps its text columns shared with them.
struct TProviderPacket
{
    QStringList Fields;
    std::vector<QList<QString>> Columns;
    int Rows = 0;
    std::vector<std::pair<QString, QString>> Headers;   // name, value as text

    int FieldCount() const { return int(Fields.size()); }
    int RowCount() const { return Rows; }
    // The cell; a null QString in an empty column.
    const QString& Cell(int row, int field) const;
    // One column per field, each with Rows cells or none.
    bool WellFormed() const;
    // A packet from row-major cells (Fields.size() per row); a count that is not
    // a whole number of rows gives a packet that is not well formed.
    static TProviderPacket FromRows(QStringList fields, const std::vector<QString>& cells,
                                    std::vector<std::pair<QString, QString>> headers = {});
};

// Installed by the host (the emulated server in tests and in the demo).
// Both calls are synchronous; a transport failure raises.
class IAppServerConnection
{
public:
    virtual ~IAppServerConnection() = default;
    virtual QString ExecXML(const QString& request) = 0;
    // A request already in UTF-8 (rows written straight into text); by
    // default the text form above.
    virtual QString ExecXMLUtf8(const QByteArray& request) { return ExecXML(QString::fromUtf8(request)); }
    virtual TProviderPacket ReadProvider(const TProviderRequest& request) = 0;
};

namespace Servintf {
// The connection every request and provider read goes through; nullptr until installed.
IAppServerConnection* Connection();
void SetConnection(IAppServerConnection* connection);
}

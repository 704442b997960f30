/*
 * Sends requests through one process-wide connection and turns the answers into documents, message
 * lists or exceptions. An answer text goes through ParseResult, which raises for a refused request
 * by way of IsErrorAnswer, while CollectMessages gathers messages from a parsed tree without
 * raising. The provider packet part is separate: it keeps a table by columns, built from cells
 * that arrive row by row.
 */
#include "Brondal/Servintf.h"

#include <algorithm>

namespace {
// Null until SetConnection is called. The pointer is only stored here and is not deleted when
// replaced, so the installed object must outlive its use.
IAppServerConnection* GConnection = nullptr;
}

namespace Servintf {

IAppServerConnection* Connection() { return GConnection; }
void SetConnection(IAppServerConnection* connection) { GConnection = connection; }

QString ExecXML(const QString& request)
{
    if (!GConnection)
        throw ENError(QStringLiteral("Нет соединения с сервером приложений"), -1);
    return GConnection->ExecXML(request);
}

QString ExecXMLUtf8(const QByteArray& request)
{
    if (!GConnection)
        throw ENError(QStringLiteral("Нет соединения с сервером приложений"), -1);
    return GConnection->ExecXMLUtf8(request);
}

QString ExecXML(const IXMLDOMNode& request) { return ExecXMLUtf8(request.xmlUtf8()); }

// The message is written only when the result is true; otherwise the caller's string keeps its old
// value. The root's name must match in exact case.
bool IsErrorAnswer(const IXMLDOMDocument& answer, QString* message)
{
    const IXMLDOMElement root = answer.documentElement();
    if (!root || root.tagName() != QLatin1String("ERROR"))
        return false;
    if (message) {
        QString text = root.text().trimmed();
        if (text.isEmpty())
            text = root.attribute(QStringLiteral("MESSAGE"));
        *message = text.isEmpty() ? QStringLiteral("Ошибка сервера приложений") : text;
    }
    return true;
}

IXMLDOMDocument ParseResult(const QString& answer)
{
    IXMLDOMDocument doc = NewDocument();
    // Parsing comes first, since the error test needs a root element to look at.
    if (!doc.loadXML(answer))
        throw ENError(QStringLiteral("Некорректный ответ сервера"), -1);
    QString message;
    if (IsErrorAnswer(doc, &message))
        throw ENError(message, -1);
    return doc;
}

} // namespace Servintf

namespace Servintf {

namespace {

// One message element: its whole text, a message nested in it included.
bool Collect(const IXMLDOMElement& element, TServerMessages& messages)
{
    // Upper-cased, so the tag matches in any case.
    const QString tag = element.tagName().toUpper();
    if (tag == u"ERROR") {
        const QString text = element.text().trimmed();
        messages.Errors += text.isEmpty() ? QStringLiteral("Сервер сообщил об ошибке") : text;
    } else if (tag == u"WARNING") {
        messages.Warnings += element.text().trimmed();
    } else if (tag == u"INFO") {
        messages.Infos += element.text().trimmed();
    } else {
        // Other elements are searched further. A message element returns false, because its text
        // already includes what is nested in it and would otherwise be listed twice.
        return true;
    }
    return false;
}

} // namespace

TServerMessages CollectMessages(const IXMLDOMElement& Root)
{
    TServerMessages messages;
    // A null root gives three empty lists.
    if (Root)
        Root.forEachElement([&messages](const IXMLDOMElement& e) { return Collect(e, messages); });
    return messages;
}

} // namespace Servintf

// ---- provider packets --------------------------------------------------------

const QString& TProviderPacket::Cell(int row, int field) const
{
    // Static because a reference is returned: it must stay valid after the call.
    static const QString Null;
    const QList<QString>& column = Columns.at(size_t(field));
    // An empty column stands for a field without values in any row, and then row is not looked at.
    return column.isEmpty() ? Null : column.at(row);
}

bool TProviderPacket::WellFormed() const
{
    if (Rows < 0 || Columns.size() != size_t(Fields.size()))
        return false;
    return std::all_of(Columns.begin(), Columns.end(),
                       [this](const QList<QString>& column) { return column.isEmpty() || column.size() == Rows; });
}

TProviderPacket TProviderPacket::FromRows(QStringList fields, const std::vector<QString>& cells,
                                          std::vector<std::pair<QString, QString>> headers)
{
    TProviderPacket packet;
    packet.Fields = std::move(fields);
    packet.Headers = std::move(headers);
    const size_t width = size_t(packet.Fields.size());
    packet.Columns.resize(width);
    if (width == 0) {
        // Cells without fields cannot form rows; -1 makes WellFormed return false.
        packet.Rows = cells.empty() ? 0 : -1;
        return packet;
    }
    // Rounds down, so an incomplete last row shows up in WellFormed: 7 cells over 3 fields give
    // Rows = 2, but the first column receives 3 cells. The spare place reserved below holds that
    // extra cell.
    packet.Rows = int(cells.size() / width);
    for (QList<QString>& column : packet.Columns)
        column.reserve(packet.Rows + 1);
    // Cell 4 of a three-field packet goes to column 1 as its second entry, which is row 1.
    for (size_t i = 0; i < cells.size(); ++i)
        packet.Columns[i % width].append(cells[i]);
    return packet;
}

#include "host/server/EmulatedServer.h"

#include "Brondal/Nerror.h"
#include "rtl/Currency.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <string>
#include <string_view>

// ------------------------------------------------------------- TEmulatedTable

TEmulatedTable::TEmulatedTable(QString name, QStringList columns) : FName(std::move(name))
{
    // A repeated name adds nothing: A, B, A gives two columns.
    for (const QString& column : columns)
        AddColumn(column);
}

int TEmulatedTable::AddColumn(const QString& column)
{
    if (const int existing = ColumnIndex(column); existing >= 0)
        return existing;
    const int index = ColumnCount();
    FColumns.append(column);
    FIndex.insert(column, index);
    FCells.emplace_back(FRowCount);   // Null in every row
    FDistinct.emplace_back();
    return index;
}

QString TEmulatedTable::Shared(int column, const QString& value)
{
    // Past this many distinct values the column is taken as unique (IDs).
    constexpr qsizetype MaxDistinct = 4096;
    TDistinct& distinct = FDistinct[size_t(column)];
    if (!distinct.Few || value.isNull())
        return value;
    if (const auto found = distinct.Texts.constFind(value); found != distinct.Texts.constEnd())
        return *found;
    if (distinct.Texts.size() >= MaxDistinct) {
        distinct.Few = false;
        distinct.Texts = QSet<QString>();
        return value;
    }
    distinct.Texts.insert(value);
    return value;
}

int TEmulatedTable::AddRow(const QStringList& values)
{
    const int count = ColumnCount();
    for (int c = 0; c < count; ++c)
        FCells[size_t(c)].append(c < values.size() ? Shared(c, values[c]) : QString());
    return FRowCount++;
}

int TEmulatedTable::AddRecord(std::initializer_list<std::pair<QString, QString>> values)
{
    // Columns are created before the row, so the row has a cell in each of them; older rows hold
    // Null there. If a name is given twice, the later value stays.
    for (const auto& [column, value] : values)
        AddColumn(column);
    const int row = AddRow({});
    for (const auto& [column, value] : values)
        SetCell(row, ColumnIndex(column), value);
    return row;
}

void TEmulatedTable::Reserve(int rows)
{
    for (QList<QString>& column : FCells)
        column.reserve(rows);
}

void TEmulatedTable::Clear()
{
    for (QList<QString>& column : FCells)
        column.clear();
    for (TDistinct& distinct : FDistinct)
        distinct = TDistinct();
    FRowCount = 0;
}

// An unknown column reads as Null, so the result does not tell it from a Null cell.
QString TEmulatedTable::Value(int row, const QString& column) const
{
    const int index = ColumnIndex(column);
    return index < 0 ? QString() : Cell(row, index);
}

// Unlike reading, writing to an unknown column creates it.
void TEmulatedTable::SetValue(int row, const QString& column, QString value)
{
    SetCell(row, AddColumn(column), std::move(value));
}

// Compares by text alone, unlike the row filter below: "5" does not find "5.0". Qt treats a null
// and an empty string as equal, so an empty value also finds a Null cell. Gives the first match,
// or -1.
int TEmulatedTable::FindRow(const QString& column, const QString& value) const
{
    const int index = ColumnIndex(column);
    if (index < 0)
        return -1;
    for (int row = 0; row < FRowCount; ++row)
        if (Cell(row, index) == value)
            return row;
    return -1;
}

// ------------------------------------------------------------------ filtering

namespace {

// One param's condition on one column: the cell equals one of the values, by
// text or as a number.
class TRowFilter
{
public:
    TRowFilter(int column, const QStringList& values)
        : FColumn(column), FOnly(values.size() == 1 ? values.front() : QString())
    {
        for (const QString& value : values) {
            FTexts.insert(value);
            bool ok = false;
            if (const qint64 i = value.toLongLong(&ok); ok)
                FIntegers.insert(i);
            else if (const double d = value.toDouble(&ok); ok)
                FDoubles.push_back(d);
        }
    }

    bool Accepts(const TEmulatedTable& table, int row) const
    {
        const QString& cell = table.Cell(row, FColumn);
        if (cell.isNull())
            return false;
        if (FOnly.isNull() ? FTexts.contains(cell) : cell == FOnly)
            return true;
        bool ok = false;
        if (const qint64 i = cell.toLongLong(&ok); ok) {
            if (FIntegers.contains(i))
                return true;
            return std::find(FDoubles.begin(), FDoubles.end(), double(i)) != FDoubles.end();
        }
        if (const double d = cell.toDouble(&ok); ok) {
            if (std::find(FDoubles.begin(), FDoubles.end(), d) != FDoubles.end())
                return true;
            // An integer value written with a fraction of zero ("5.0").
            return d == double(qint64(d)) && FIntegers.contains(qint64(d));
        }
        return false;
    }

private:
    int FColumn;
    QString FOnly;   // the one value, when there is one
    QSet<QString> FTexts;
    QSet<qint64> FIntegers;
    std::vector<double> FDoubles;
};

// Turns request params into conditions that a row must meet together. A param that fits no column
// is ignored, not refused.
std::vector<TRowFilter> FiltersFor(const TEmulatedTable& table, const std::vector<std::pair<QString, QString>>& params)
{
    static const QLatin1String ListSuffix("_LIST");
    std::vector<TRowFilter> filters;
    for (const auto& [name, value] : params) {
        // An empty value means no condition, not a search for empty cells.
        if (value.isEmpty())
            continue;
        // A column with the param's exact name wins over the list reading, and the value is then
        // compared whole, commas included.
        if (const int column = table.ColumnIndex(name); column >= 0) {
            filters.emplace_back(column, QStringList{value});
            continue;
        }
        // A name that is nothing but the suffix is skipped, since no column name would be left.
        if (!name.endsWith(ListSuffix) || name.size() == ListSuffix.size())
            continue;
        const int column = table.ColumnIndex(name.left(name.size() - ListSuffix.size()));
        if (column < 0)
            continue;
        QStringList items;
        // KVR_CODE_LIST with "851, 244," filters KVR_CODE by 851 and 244; blanks and the empty
        // last item are dropped.
        for (const QString& item : value.split(QLatin1Char(',')))
            if (QString trimmed = item.trimmed(); !trimmed.isEmpty())
                items.append(trimmed);
        // A value of commas alone leaves no items, and the resulting filter accepts no row.
        filters.emplace_back(column, items);
    }
    return filters;
}

} // namespace

// ------------------------------------------------------------ EmulatedServer

QString EmulatedServer::TFetch::Param(const QString& name) const
{
    // A param sent as Null comes back empty but not null, so a null result means the param was not
    // sent. The first of two equal names is taken.
    for (const auto& [key, value] : Params)
        if (key == name)
            return value.isNull() ? QStringLiteral("") : value;
    return {};
}

EmulatedServer::EmulatedServer() = default;
EmulatedServer::~EmulatedServer() = default;

// Replaces a table already held under this provider, so references to the old one become invalid.
TEmulatedTable& EmulatedServer::AddTable(const QString& provider, const QStringList& columns)
{
    auto& slot = FTables[provider];
    slot = std::make_unique<TEmulatedTable>(provider, columns);
    return *slot;
}

TEmulatedTable* EmulatedServer::Table(const QString& provider)
{
    auto it = FTables.find(provider);
    return it == FTables.end() ? nullptr : it->second.get();
}

const TEmulatedTable* EmulatedServer::Table(const QString& provider) const
{
    auto it = FTables.find(provider);
    return it == FTables.end() ? nullptr : it->second.get();
}

void EmulatedServer::RemoveTable(const QString& provider) { FTables.erase(provider); }

namespace {

// Column lookup by the attribute's UTF-8 name; rows usually list their
// attributes in column order, so the position is tried first.
class TColumnMap
{
public:
    int Find(int position, QByteArrayView name) const
    {
        const std::string_view key(name.data(), size_t(name.size()));
        if (position < int(FNames.size()) && FNames[size_t(position)] == key)
            return position;
        auto it = FIndex.find(key);
        return it == FIndex.end() ? -1 : it->second;
    }
    // Columns are numbered in the order their names first appear; a known name returns its old
    // number.
    int Add(QByteArrayView name)
    {
        const std::string_view key(name.data(), size_t(name.size()));
        if (auto it = FIndex.find(key); it != FIndex.end())
            return it->second;
        FNames.emplace_back(key);
        FIndex.emplace(std::string(key), int(FNames.size()) - 1);
        return int(FNames.size()) - 1;
    }
    QStringList Columns() const
    {
        QStringList columns;
        for (const std::string& name : FNames)
            columns.append(QString::fromUtf8(name.data(), qsizetype(name.size())));
        return columns;
    }

private:
    std::vector<std::string> FNames;
    // The transparent std::less<> allows lookup by string_view, without building a std::string for
    // each attribute.
    std::map<std::string, int, std::less<>> FIndex;
};

// Needs two passes, because rows may carry different attributes and the columns must be known
// before cells are filled. Rows with A, B and then B, C give columns A, B, C. In the second row
// the position guess fails for both attributes, the index yields 1 and 2, and A stays Null.
std::unique_ptr<TEmulatedTable> TableFromXml(const IXMLDOMElement& provider, const QString& name)
{
    TColumnMap map;
    int rows = 0;
    for (IXMLDOMElement row : provider.childElements()) {
        ++rows;
        for (XmlAttribute a : row.attributes())
            map.Add(a.nameUtf8());
    }
    auto table = std::make_unique<TEmulatedTable>(name, map.Columns());
    table->Reserve(rows);
    for (IXMLDOMElement row : provider.childElements()) {
        const int index = table->AddRow({});
        int position = 0;
        for (XmlAttribute a : row.attributes()) {
            const QByteArrayView value = a.valueUtf8();
            table->SetCell(index, map.Find(position++, a.nameUtf8()), QString::fromUtf8(value.data(), value.size()));
        }
    }
    // SUM holds field names separated by commas; ReadProvider reports a total for each of them.
    const QString sums = provider.attribute(QStringLiteral("SUM"));
    for (const QString& field : sums.split(QLatin1Char(','), Qt::SkipEmptyParts))
        table->SumFields.append(field.trimmed());
    return table;
}

} // namespace

// Works in two stages: all providers are read first and installed afterwards. An error in the
// third one therefore leaves the server's present tables as they were.
void EmulatedServer::LoadProviders(const QString& xmlText)
{
    IXMLDOMDocument doc = NewDocument();
    if (!doc.loadXML(xmlText))
        throw ENError(QStringLiteral("Некорректные данные сервера: текст не является XML"), -1);
    std::vector<IXMLDOMElement> providers;
    // The search below covers descendants only, so a document whose root is itself a PROVIDER is
    // added by hand.
    if (doc.documentElement().tagName() == QLatin1String("PROVIDER"))
        providers.push_back(doc.documentElement());
    for (IXMLDOMNode node : doc.documentElement().getElementsByTagName(QStringLiteral("PROVIDER")))
        providers.push_back(IXMLDOMElement(node));

    std::vector<std::unique_ptr<TEmulatedTable>> loaded;
    for (const IXMLDOMElement& provider : providers) {
        const QString name = provider.attribute(QStringLiteral("NAME"));
        if (name.isEmpty())
            throw ENError(QStringLiteral("Некорректные данные сервера: у элемента PROVIDER нет имени (NAME)"), -1);
        loaded.push_back(TableFromXml(provider, name));
    }
    // Replaces tables of the same name; if the text names a provider twice, the later one stays.
    for (auto& table : loaded) {
        const QString name = table->Name();
        FTables[name] = std::move(table);
    }
}

void EmulatedServer::LoadProvidersFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ENError(QStringLiteral("Не удалось прочитать файл данных сервера \"%1\"").arg(path), -1);
    // The bytes are decoded as UTF-8, whatever encoding the XML declaration names.
    LoadProviders(QString::fromUtf8(file.readAll()));
}

// A second handler for the same pair replaces the first. An empty action makes it the fallback for
// that element, as Dispatch tries it when no exact pair is found.
void EmulatedServer::On(const QString& rootElement, const QString& action, TRequestHandler handler)
{
    FHandlers[{rootElement, action}] = std::move(handler);
}

QString EmulatedServer::ErrorAnswer(const QString& message)
{
    IXMLDOMDocument doc = NewDocument();
    IXMLDOMElement root = doc.appendChild(doc.createElement(QStringLiteral("ERROR")));
    root.setText(message);
    return doc.xml();
}

// Queues one failure for a provider name or a request's root element; an empty target fits
// whichever comes next.
void EmulatedServer::FailNext(const QString& target, const QString& message)
{
    FFailures.push_back({target, message});
}

void EmulatedServer::AnswerNext(const QString& rootElement, const QString& answer)
{
    FAnswers.push_back({rootElement, answer});
}

// Removes pending failures and answers only; handlers and tables stay.
void EmulatedServer::ClearScripts()
{
    FFailures.clear();
    FAnswers.clear();
}

const EmulatedServer::TFetch* EmulatedServer::LastFetch(const QString& provider) const
{
    // Searches from the newest entry back. The pointer leads into the log, so it must not be used
    // after ClearLog.
    for (auto it = FFetchLog.rbegin(); it != FFetchLog.rend(); ++it)
        if (it->Provider == provider)
            return &*it;
    return nullptr;
}

void EmulatedServer::ClearLog()
{
    FFetchLog.clear();
    FRequestLog.clear();
    FFetchCounts.clear();
}

void EmulatedServer::RaiseScriptedFailure(const QString& target)
{
    // Takes the oldest script that fits, not simply the first in the queue: with scripts for "B"
    // and for an empty target, a request for "A" skips the first and uses the second.
    auto it = std::find_if(FFailures.begin(), FFailures.end(),
                           [&](const TScript& s) { return s.Target.isEmpty() || s.Target == target; });
    if (it == FFailures.end())
        return;
    // Copied before the erase, which invalidates the iterator.
    const QString message = it->Text;
    FFailures.erase(it);
    throw ENError(message, -1);
}

QStringList EmulatedServer::RequestLog() const
{
    QStringList log;
    log.reserve(qsizetype(FRequestLog.size()));
    for (const TLoggedRequest& request : FRequestLog)
        log.append(request.ToText());
    return log;
}

QString EmulatedServer::LastRequest() const
{
    return FRequestLog.empty() ? QString() : FRequestLog.back().ToText();
}

qsizetype EmulatedServer::LastRequestBytes() const
{
    if (FRequestLog.empty())
        return 0;
    const TLoggedRequest& last = FRequestLog.back();
    return last.IsUtf8 ? last.Utf8.size() : last.Text.toUtf8().size();
}

QString EmulatedServer::ExecXML(const QString& request)
{
    FRequestLog.push_back({request, {}, false});
    IXMLDOMDocument doc = NewDocument();
    const bool parsed = doc.loadXML(request);
    return Answer(doc, parsed);
}

QString EmulatedServer::ExecXMLUtf8(const QByteArray& request)
{
    // Logged and read as it came: no text of the whole request is made.
    FRequestLog.push_back({{}, request, true});
    IXMLDOMDocument doc = NewDocument();
    const bool parsed = doc.loadXML(QByteArrayView(request));
    return Answer(doc, parsed);
}

QString EmulatedServer::Answer(const IXMLDOMDocument& doc, bool parsed)
{
    const QString root = parsed ? doc.documentElement().tagName() : QString();
    RaiseScriptedFailure(root);

    auto scripted = std::find_if(FAnswers.begin(), FAnswers.end(),
                                 [&](const TScript& s) { return s.Target.isEmpty() || s.Target == root; });
    if (scripted != FAnswers.end()) {
        const QString answer = scripted->Text;
        FAnswers.erase(scripted);
        return answer;
    }
    if (!parsed)
        return ErrorAnswer(QStringLiteral("Некорректный запрос: текст не является XML"));
    return Dispatch(doc.documentElement());
}

QString EmulatedServer::Dispatch(const IXMLDOMElement& request)
{
    const QString tag = request.tagName();
    // The exact element and action pair comes first, then the element's handler with no action.
    // Since handlers are tried before the TASK branch, one registered for TASK replaces the
    // splitting.
    auto it = FHandlers.find({tag, request.attribute(QStringLiteral("action"))});
    if (it == FHandlers.end())
        it = FHandlers.find({tag, QString()});
    if (it != FHandlers.end())
        return it->second(request);
    if (tag == QLatin1String("TASK"))
        return DispatchTask(request);
    return FDefaultAnswer;
}

// Runs the children in order and gathers their root elements under one RESULT. The first ERROR
// becomes the answer for the whole batch, and so does an answer that is not XML; what handlers of
// earlier children did is not undone. A nested TASK comes back here through Dispatch.
QString EmulatedServer::DispatchTask(const IXMLDOMElement& task)
{
    IXMLDOMDocument result = NewDocument();
    IXMLDOMElement root = result.appendChild(result.createElement(QStringLiteral("RESULT")));
    for (IXMLDOMElement child : task.childElements()) {
        const QString answer = Dispatch(child);
        IXMLDOMDocument parsed = NewDocument();
        if (!parsed.loadXML(answer))
            return ErrorAnswer(QStringLiteral("Некорректный ответ на элемент %1 пакета TASK").arg(child.tagName()));
        if (parsed.documentElement().tagName() == QLatin1String("ERROR"))
            return answer;
        root.appendChild(parsed.documentElement());
    }
    return result.xml();
}

TProviderPacket EmulatedServer::ReadProvider(const TProviderRequest& request)
{
    // Logged and counted before the scripted failure, so failed reads show up as well. PacketSize
    // is recorded but does not split the result: all rows go in one packet.
    FFetchLog.push_back({request.ProviderName, request.Params, request.Fields, request.PacketSize});
    ++FFetchCounts[request.ProviderName];
    RaiseScriptedFailure(request.ProviderName);

    TProviderPacket packet;
    const TEmulatedTable* table = Table(request.ProviderName);
    if (!table) {
        if (!FUnknownProvidersEmpty)
            throw ENError(QStringLiteral("Неизвестный провайдер данных \"%1\"").arg(request.ProviderName), -1);
        // The caller still gets the fields it asked for, each with an empty column, so the packet
        // has its usual shape.
        packet.Fields = request.Fields;
        packet.Columns.resize(size_t(packet.Fields.size()));
        packet.Headers.emplace_back(QStringLiteral("RECORD_COUNT"), QStringLiteral("0"));
        return packet;
    }

    // Requested fields keep the request's order. One that the table lacks gets index -1 and
    // travels as a column without cells, to be read as Null.
    packet.Fields = request.Fields.isEmpty() ? table->Columns() : request.Fields;
    std::vector<int> columns;
    columns.reserve(size_t(packet.Fields.size()));
    for (const QString& field : packet.Fields)
        columns.push_back(table->ColumnIndex(field));

    const std::vector<TRowFilter> filters = FiltersFor(*table, request.Params);
    // The rows the filters take; none listed while every row so far went.
    const int tableRows = table->RowCount();
    // With no filters all_of is true, so an unfiltered read takes each row.
    auto accepts = [&](int row) {
        return std::all_of(filters.begin(), filters.end(), [&](const TRowFilter& f) { return f.Accepts(*table, row); });
    };
    std::vector<int> rows;
    int row = 0;
    // Counts accepted rows from the top without listing them. If row 2 of five is the first
    // refused, rows 0 and 1 are added to the list afterwards and the scan goes on from row 3.
    while (row < tableRows && accepts(row))
        ++row;
    const bool allRows = row == tableRows;
    if (!allRows) {
        rows.reserve(size_t(tableRows));
        for (int kept = 0; kept < row; ++kept)
            rows.push_back(kept);
        for (++row; row < tableRows; ++row)
            if (accepts(row))
                rows.push_back(row);
    }
    // The row list stays empty when all rows are taken, so its size cannot be used in that case.
    const int rowCount = allRows ? tableRows : int(rows.size());
    auto forEachRow = [&](auto visit) {
        if (allRows)
            for (int r = 0; r < tableRows; ++r)
                visit(r);
        else
            for (int r : rows)
                visit(r);
    };

    // Every row goes: the columns themselves, not a cell copied.
    packet.Rows = rowCount;
    packet.Columns.resize(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] < 0)
            continue;   // Null in every row
        const QList<QString>& cells = table->ColumnCells(columns[i]);
        if (allRows) {
            // QList is implicitly shared, so this costs no copying; a later write to the table
            // detaches its own data and leaves the packet as it was.
            packet.Columns[i] = cells;
            continue;
        }
        QList<QString>& out = packet.Columns[i];
        out.reserve(rowCount);
        for (int r : rows)
            out.append(cells.at(r));
    }

    packet.Headers.emplace_back(QStringLiteral("RECORD_COUNT"), QString::number(rowCount));
    // Totals cover the filtered rows, whether or not the field was requested. Cells that do not
    // parse as an amount are passed over, and a field the table lacks gives a zero sum.
    for (const QString& field : table->SumFields) {
        const int column = table->ColumnIndex(field);
        Currency sum;
        if (column >= 0)
            forEachRow([&](int r) {
                Currency value;
                if (TryStrToCurr(table->Cell(r, column), value))
                    sum += value;
            });
        packet.Headers.emplace_back(QStringLiteral("SUM_") + field, CurrToStr(sum));
    }
    return packet;
}

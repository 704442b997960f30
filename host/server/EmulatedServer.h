#pragma once
// The emulated application server: answers provider reads from in-memory
// tables and XML requests through registered handlers; logs every call and can
// be told to fail or to answer with a given text. Tests and the demo install it
// with Servintf::SetConnection.
//
// Provider data (LoadProviders / LoadProvidersFile), any root element:
//   <PROVIDERS>
//     <PROVIDER NAME="EXPBUDGETLINES" SUM="PLAN_AMT1,PLAN_AMT2">
//       <ROW ID="1" ESTIMATE_ID="10" PLAN_AMT1="100.50"/>
//       <ROW ID="2" ESTIMATE_ID="11"/>
//     </PROVIDER>
//   </PROVIDERS>
// The columns are the row attributes in first-seen order; an attribute a row
// lacks is Null. SUM names the fields whose sums go out as SUM_<field> headers.
//
// Provider reads:
//  - a param filters the rows when the table has a column of its name: the
//    cell equals the value as text, or both read as numbers and are equal;
//  - a param NAME_LIST (comma separated) filters by membership of the column
//    NAME when the table has no column NAME_LIST itself;
//  - a param with an empty value filters nothing (the store sends unset params
//    as empty text); every other param is only logged;
//  - only the requested fields come back, all columns when none are asked; a
//    requested field the table lacks comes back Null;
//  - headers: RECORD_COUNT (rows returned) and SUM_<field> for the table's sum
//    fields, summed as Currency over the rows returned;
//  - the whole result comes back at once (PacketSize is logged, not applied);
//  - an unknown provider raises ENError, unless unknown providers are allowed
//    (SetUnknownProvidersEmpty), then it gives no rows.
// Cells are implicitly shared QStrings: a read copies references, not text; a
// read that every row passes hands over the table's columns themselves.
//
// XML requests:
//  - a handler is found by the root element and its action attribute, then by
//    the root element alone (registered with an empty action);
//  - a TASK root without a handler of its own is dispatched child element by
//    child element; the answer is <RESULT> holding each child's answer root in
//    order, or the first child answer that is an ERROR;
//  - a request without a handler gets the default answer, <RESULT/>;
//  - the error answer form is <ERROR>message</ERROR> (ErrorAnswer());
//  - a request handed over in UTF-8 (ExecXMLUtf8) is parsed and logged as it
//    came; RequestLog() and LastRequest() give its text when asked.
//
// Scripting (each script is used once, in the order given):
//  - FailNext(target): the next call whose target matches raises ENError, a
//    transport failure; the target is a request's root element or a provider
//    name, empty for any call;
//  - AnswerNext(root, text): the next request with that root element (any
//    when empty) is answered with the text, without calling a handler.

#include "Brondal/AppServerConnection.h"
#include "xml/XmlDom.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// One provider's rows, column by column (implicitly shared lists, handed to a
// read as they are when every row goes); a null QString is Null.
class TEmulatedTable
{
public:
    TEmulatedTable(QString name, QStringList columns);

    const QString& Name() const { return FName; }
    const QStringList& Columns() const { return FColumns; }
    int ColumnCount() const { return int(FColumns.size()); }
    int RowCount() const { return FRowCount; }
    int ColumnIndex(const QString& column) const { return FIndex.value(column, -1); }
    // Adds a column (Null in every row) and returns its index; an existing one's index.
    int AddColumn(const QString& column);

    // Values in column order; missing trailing values are Null. Returns the row.
    int AddRow(const QStringList& values);
    // By column name; an unknown column is added.
    int AddRecord(std::initializer_list<std::pair<QString, QString>> values);
    void Reserve(int rows);
    void Clear();

    const QString& Cell(int row, int column) const { return FCells[size_t(column)].at(row); }
    const QList<QString>& ColumnCells(int column) const { return FCells[size_t(column)]; }
    QString Value(int row, const QString& column) const;   // Null when the column is absent
    void SetCell(int row, int column, const QString& value) { FCells[size_t(column)][row] = Shared(column, value); }
    void SetValue(int row, const QString& column, QString value);
    // The first row whose column has this text; -1 when none.
    int FindRow(const QString& column, const QString& value) const;

    // Fields summed into SUM_<field> headers.
    QStringList SumFields;

private:
    QString FName;
    QStringList FColumns;
    QHash<QString, int> FIndex;
    // The text a cell of the column holds for value: a value the column has
    // already is held once, however many rows carry it (codes, estimates,
    // flags), while the column has few distinct values.
    QString Shared(int column, const QString& value);

    std::vector<QList<QString>> FCells;   // per column
    struct TDistinct
    {
        QSet<QString> Texts;
        bool Few = true;   // false once the column has too many to keep
    };
    std::vector<TDistinct> FDistinct;     // per column
    int FRowCount = 0;
};

class EmulatedServer : public IAppServerConnection
{
public:
    // Answers a request element (the root, or one child of a TASK) with text.
    using TRequestHandler = std::function<QString(const IXMLDOMElement& request)>;

    struct TFetch
    {
        QString Provider;
        std::vector<std::pair<QString, QString>> Params;
        QStringList Fields;
        int PacketSize = -1;
        // The param's value, a null QString when it was not sent.
        QString Param(const QString& name) const;
    };

    EmulatedServer();
    ~EmulatedServer() override;
    EmulatedServer(const EmulatedServer&) = delete;
    EmulatedServer& operator=(const EmulatedServer&) = delete;

    // ---- provider tables
    // Adds the tables of the data text (format above), replacing tables of the
    // same names; malformed data raises ENError and changes nothing.
    void LoadProviders(const QString& xmlText);
    void LoadProvidersFile(const QString& path);
    // A new empty table under this provider name, replacing an old one.
    TEmulatedTable& AddTable(const QString& provider, const QStringList& columns);
    TEmulatedTable* Table(const QString& provider);
    const TEmulatedTable* Table(const QString& provider) const;
    void RemoveTable(const QString& provider);
    void SetUnknownProvidersEmpty(bool empty) { FUnknownProvidersEmpty = empty; }

    // ---- requests
    void On(const QString& rootElement, const QString& action, TRequestHandler handler);
    void SetDefaultAnswer(const QString& answer) { FDefaultAnswer = answer; }
    static QString ErrorAnswer(const QString& message);

    // ---- scripting
    void FailNext(const QString& target = QString(),
                  const QString& message = QStringLiteral("Нет связи с сервером приложений"));
    void AnswerNext(const QString& rootElement, const QString& answer);
    void ClearScripts();

    // ---- logs
    const std::vector<TFetch>& FetchLog() const { return FFetchLog; }
    QStringList RequestLog() const;
    QString LastRequest() const;
    int RequestCount() const { return int(FRequestLog.size()); }
    // The last request's size in UTF-8, without turning it into text.
    qsizetype LastRequestBytes() const;
    int FetchCount(const QString& provider) const { return FFetchCounts.value(provider, 0); }
    // The last read of the provider; nullptr when none.
    const TFetch* LastFetch(const QString& provider) const;
    void ClearLog();

    // ---- IAppServerConnection
    QString ExecXML(const QString& request) override;
    QString ExecXMLUtf8(const QByteArray& request) override;
    TProviderPacket ReadProvider(const TProviderRequest& request) override;

private:
    struct TScript { QString Target; QString Text; };
    // A request as it came: text, or UTF-8 kept as it is until asked for.
    struct TLoggedRequest
    {
        QString Text;
        QByteArray Utf8;
        bool IsUtf8 = false;
        QString ToText() const { return IsUtf8 ? QString::fromUtf8(Utf8) : Text; }
    };

    void RaiseScriptedFailure(const QString& target);
    // The answer to a request parsed into doc (false: not XML).
    QString Answer(const IXMLDOMDocument& doc, bool parsed);
    QString Dispatch(const IXMLDOMElement& request);
    QString DispatchTask(const IXMLDOMElement& task);

    std::map<QString, std::unique_ptr<TEmulatedTable>> FTables;
    std::map<std::pair<QString, QString>, TRequestHandler> FHandlers;
    std::deque<TScript> FFailures;
    std::deque<TScript> FAnswers;
    std::vector<TFetch> FFetchLog;
    std::vector<TLoggedRequest> FRequestLog;
    QHash<QString, int> FFetchCounts;
    QString FDefaultAnswer = QStringLiteral("<RESULT/>");
    bool FUnknownProvidersEmpty = false;
};

/*
 * Drives the document list window of a budget line against the emulated server. Run loads the
 * sample providers, installs the environment and a report runner that writes CSV, creates the form
 * by its exported class and initialises it with a list of name=value items. It then changes that
 * list's parameters, filters by dates, prints the register and lets RunSpawnActions send two
 * requests from a small document list of its own. The objects registered with Services and the
 * client tree are static, because they are still referred to after Run returns.
 */
#include "host/demo/LineDocumentsDemo.h"

#include "Brondal/DateEdit.h"
#include "Brondal/NDBGrid.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Quarn2Veskar/Client_dm.h"
#include "Quarn2Veskar/Docutils.h"
#include "Veskar/SysDM.h"
#include "documents/LimDocAdvSpawn_Action.h"
#include "documents/LineDocumentStdList_Form.h"
#include "documents/SumPayDetailSpawn_Action.h"
#include "host/demo/GridText.h"
#include "host/demo/PluginLoader.h"
#include "host/server/EmulatedServer.h"
#include "host/testing/TestClientTree.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/StringList.h"
#include "services/Environment.h"
#include "services/ReportRunner.h"
#include "xml/XmlDom.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Writes the register's rows as a CSV file a spreadsheet opens.
class TCsvReportRunner final : public IReportRunner
{
public:
    explicit TCsvReportRunner(QString dir) : FDir(std::move(dir)) {}
    bool runReportFile(const QString&, const QString&, int) override { return false; }
    // Expects XML whose COLUMN elements give field and title and whose ROW elements hold the
    // values as attributes. The columns set both the heading line and the order of the cells, so a
    // ROW attribute that no COLUMN names is not written.
    void runReport(const TReportRun& run) override
    {
        IXMLDOMDocument doc = CoDOMDocument::Create();
        if (!doc.loadXML(run.Text) || !doc.documentElement())
            throw Exception(QStringLiteral("Отчет не получен"));
        const IXMLDOMElement root = doc.documentElement();
        QStringList fields, titles;
        const IXMLDOMNodeList columns = root.getElementsByTagName(QStringLiteral("COLUMN"));
        for (int i = 0; i < columns.length(); ++i) {
            const IXMLDOMElement column(columns.item(i));
            fields << column.attribute(QStringLiteral("FIELD"));
            titles << column.attribute(QStringLiteral("TITLE"));
        }
        QStringList lines{titles.join(QLatin1Char(';'))};
        const IXMLDOMNodeList rows = root.getElementsByTagName(QStringLiteral("ROW"));
        for (int i = 0; i < rows.length(); ++i) {
            const IXMLDOMElement row(rows.item(i));
            QStringList cells;
            // Each value is quoted and its own quotes are doubled: a "b" becomes "a ""b""". A
            // semicolon inside a value therefore does not split the cell.
            for (const QString& field : fields)
                cells << QLatin1Char('"') + row.attribute(field).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
            lines << cells.join(QLatin1Char(';'));
        }
        // completeBaseName drops the folder and the last suffix: Reports/ARMDocsReestr.xlt becomes
        // ARMDocsReestr.csv in FDir. Opening with Truncate replaces the file of an earlier run.
        FPath = QDir(FDir).filePath(QFileInfo(run.TemplateName).completeBaseName() + QStringLiteral(".csv"));
        QFile file(FPath);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    }
    const QString& Path() const { return FPath; }

private:
    QString FDir;
    QString FPath;
};

// The program folder with the register's template in its reports folder.
class TDemoEnvironment final : public IEnvironment
{
public:
    explicit TDemoEnvironment(QString folder) : FFolder(std::move(folder)) {}
    QString programFolder() const override { return FFolder; }
    bool themesEnabled() const override { return true; }
    int osMajorVersion() const override { return 6; }

private:
    QString FFolder;
};

struct TSelectedKeys final : IDocumentKeysProvider
{
    std::vector<qint64> GetSelectedDocKeys() override { return Keys; }
    std::vector<qint64> Keys;
};

struct TFormDeleter
{
    // Crosses from the widget to its TComponent side, because forms made through the class table
    // are released by TComponent::Free.
    void operator()(QWidget* form) const { TComponent::Free(dynamic_cast<TComponent*>(form)); }
};

// The register job answers with the rows it was given, as a report server would fill its template.
QString EchoReport(const IXMLDOMElement& request) { return request.xml(); }

void RunSpawnActions(EmulatedServer& server, IClientObject* obj, QTextStream& out)
{
    // A host's document list: rows of three documents, two of them finished.
    TNDataStore store;
    // Field order matters: the row values below are given by position, so 901 lands in ID and 81
    // in DOCUMENT_ID.
    for (const char* name : {"ID", "DOCUMENT_ID", "DOCUMENTCLASS_ID", "DISPSTATUS_ID"})
        store.FieldData().Add(QString::fromLatin1(name), dtLong);
    store.Open();
    const QStringList rows[] = {{"901", "81", "31", "10"}, {"902", "81", "31", "10"}, {"903", "82", "31", "10"}};
    for (const QStringList& row : rows)
        store.AddRow(TNRow(row.begin(), row.end()));
    // Store, data set, source and grid are declared in the order they depend on each other;
    // destruction runs in reverse, so the grid goes before the objects it reads.
    TNDataSet dataSet;
    dataSet.SetDataStore(&store);
    dataSet.Open();
    TDataSource source;
    source.SetDataSet(&dataSet);
    TNDBGrid grid(nullptr);
    grid.SetDataSource(&source);
    for (int i = 0; i < store.GetRecordCount(); ++i)
        grid.SelectedRows().SetSelected(store.GetRowID(i), true);

    TSelectedKeys keys;
    // Rows 901 and 902 share DOCUMENT_ID 81, so the three rows come to two keys. The first action
    // is given these keys, the second the grid with its selected rows.
    keys.Keys = {81, 82};
    Tact_LimDocAdviceSpawn forecast(nullptr, &keys, obj);
    Tact_SumPayDetailSpawn summary(nullptr, &grid, obj);
    for (TCustomAction* action : std::initializer_list<TCustomAction*>{&forecast, &summary}) {
        action->Execute();
        out << action->Caption() << ": " << server.LastRequest() << Qt::endl;
    }
}

} // namespace

namespace LineDocumentsDemo {

std::unique_ptr<QWidget> Run(const PluginLoader& plugin, EmulatedServer& server, const QString& reportDir,
                             QTextStream& out, QString* error)
{
    const TExportedClass* exported = plugin.Find("TfrmLineDocumentStdList");
    if (!exported) {
        *error = QStringLiteral("в модуле нет класса TfrmLineDocumentStdList");
        return nullptr;
    }
    QFile sample(QStringLiteral(QUARN2_SAMPLE_DIR "/line_documents.xml"));
    if (!sample.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("нет данных документов строки");
        return nullptr;
    }
    server.LoadProviders(QString::fromUtf8(sample.readAll()));
    server.On(QStringLiteral("REP_ARMDOCSREESTR"), QStringLiteral("run"), EchoReport);
    SysDM->AddDocumentStatus({14, 10, QStringLiteral("Обработка завершена")});
    SysDM->AddDocumentStatus({15, 10, QStringLiteral("Обработка завершена")});
    SysDM->AddDocumentStatus({14, 9, QStringLiteral("Черновик")});
    ClientDM->AddAccount(1, QStringLiteral("40201810000000000001"));
    ClientDM->AddAccount(2, QStringLiteral("40101810000000000002"));

    static QTemporaryDir programFolder;
    QDir(programFolder.path()).mkpath(QStringLiteral("Reports"));
    // An empty file is enough for the CSV runner, which takes only the name from the template. The
    // temporary QFile closes at the end of the statement.
    QFile(QDir(programFolder.path()).filePath(QStringLiteral("Reports/ARMDocsReestr.xlt"))).open(QIODevice::WriteOnly);
    static TDemoEnvironment environment(programFolder.path() + QLatin1Char('/'));
    static TCsvReportRunner reports(reportDir);
    Services::SetEnvironment(&environment);
    Services::SetReportRunner(&reports);
    // obj is a node of this tree and the returned form was initialised with it, so the tree has to
    // outlive the call.
    static TTestClientTree tree;
    IClientObject* obj = tree.AddWindow(QStringLiteral("\\LINEDOCS"));

    std::unique_ptr<QWidget, TFormDeleter> holder(dynamic_cast<QWidget*>(exported->Create(nullptr)));
    auto* form = dynamic_cast<TfrmLineDocumentStdList*>(holder.get());
    // The list the lines grid hands its host for the line's limits cell, as comma text.
    TStringList list;
    // The caption contains spaces, so the items go through TStringList and its CommaText rather
    // than being joined by hand.
    for (const char* item : {"PROVIDER=EXPBLINESDOCS", "CAPTION=лимиты строки 1", "PARENT_DOC=1", "BUDGETLINE_ID=1",
                             "FIELDNAME=ASSIGN_AMT", "ORIGIN_PROVIDER=EXPBUDGETLINES"})
        list.Add(QString::fromUtf8(item));
    try {
        form->Init(QStringLiteral("LINEDOCS"), obj, list.CommaText(), false);
        form->RefreshList(false);
        out << form->Caption() << Qt::endl << GridText::Render(*form->Grid) << Qt::endl;

        // Only PARENT_DOC changes, from 1 to 0. The open form gets the whole list again as new
        // parameters and is then refreshed, which takes it from documents to postings.
        list.SetValue(QStringLiteral("PARENT_DOC"), QStringLiteral("0"));
        uint16_t processed = 0;
        form->NotifyEvent(obj, NE_NEW_PARAMS, Variant(list.CommaText()), processed);
        form->RefreshList(false);
        form->edtDateFrom->Pick(EncodeDate(2024, 3, 1));
        form->edtDateTo->Pick(EncodeDate(2024, 3, 31));
        form->FilterPnlAction->SetChecked(true);
        form->pnl_StdListFilter->setVisible(true);
        out << form->Caption() << " с 01.03.2024 по 31.03.2024" << Qt::endl << GridText::Render(*form->Grid) << Qt::endl;

        form->RefreshList(false);
        form->Grid->SelectedRows().SelectAll();
        // The handler is called directly, with all rows selected. Path() is read after it, since
        // the runner sets the path during the run.
        form->actUniReportListExecute(nullptr);
        out << "реестр документов: " << reports.Path() << Qt::endl;

        RunSpawnActions(server, obj, out);
    } catch (const Exception& e) {
        *error = e.Message();
        return nullptr;
    }
    // release() takes the form out of TFormDeleter's hands on success; a failure after its
    // creation leaves the freeing to that deleter.
    return std::unique_ptr<QWidget>(holder.release());
}

} // namespace LineDocumentsDemo

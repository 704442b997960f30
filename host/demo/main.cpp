// Demo host: loads the plug-in through its export table and opens the list of
// its classes as the main window; choosing a class opens that class's demo
// window on the sample budget, and closing the list ends the demo. With
// --snapshot DIR (the default without a display) it makes every demo window
// and renders each to DIR as PNG instead.
#include "host/demo/AdjustmentFormDemo.h"
#include "host/demo/AdjustmentLinesWindow.h"
#include "host/demo/BlankDemo.h"
#include "host/demo/BudgetCodeDemo.h"
#include "host/demo/ClassListWindow.h"
#include "host/demo/EstimateTreeWindow.h"
#include "Veskar/SysDM.h"
#include "host/demo/LineControlsDemo.h"
#include "host/demo/LineDocumentsDemo.h"
#include "host/demo/LineSettingsDemo.h"
#include "host/demo/LinesPasteDemo.h"
#include "host/demo/LinesGridWindow.h"
#include "host/demo/CodeTreeDemo.h"
#include "host/demo/NoticeDemo.h"
#include "host/demo/PlanningDemo.h"
#include "host/demo/PluginLoader.h"
#include "host/demo/SampleBudget.h"
#include "host/demo/Snapshot.h"
#include "host/demo/ViewSettingsDemo.h"
#include "host/server/EmulatedServer.h"
#include "host/testing/TestClientTree.h"
#include "services/QtServices.h"
#include "services/Guard.h"
#include "Veskar/StdCachedDM.h"
#include "budget_lines/ExpBudgetLine_Frame.h"
#include "documents/ExDocDoc_Form.h"
#include "reference/Planning_DM.h"
#include "reference/Service_DM.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <QTextStream>
#include <functional>
#include <memory>
#include <vector>

namespace {

// An empty variable counts as unset. With neither set, main goes offscreen and makes a snapshot
// run.
bool HasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The host edits an amount of the first line in emAss, as a user types it:
// the cell is marked changed, the row's sums follow and the footer shows the total.
void EditAmountInLimits(TLineFrame& frame, QTextStream& out)
{
    TField* field = frame.cdsB->FindField(QStringLiteral("ASSIGN_AMT20"));
    if (!field || !frame.cdsB->Active() || frame.cdsB->IsEmpty())
        return;
    frame.SetCanEdit(true);
    frame.cdsB->First();
    const Currency before = field->AsCurrency();
    runGuarded([&] { field->SetText(CurrToStr(before + Currency(1000))); });
    frame.LineGrid->SetSelectedField(field);   // the edited cell stays the current one
    out << "Изменена сумма " << field->DisplayLabel() << " первой строки: " << CurrToStr(before) << " -> "
        << CurrToStr(field->AsCurrency()) << "; изменённая ячейка: "
        << (frame.IsFieldChange(field->FieldName(), frame.cdsB->RecordIndex()) ? "да" : "нет")
        << "; строки изменены: " << (frame.IsBudgetLinesChanged() ? "да" : "нет") << Qt::endl;
    if (TField* year = frame.cdsB->FindField(QStringLiteral("YEAR_AMT")))
        out << "Сумма строки " << year->DisplayLabel() << ": " << year->DisplayText() << Qt::endl;
    const int section = frame.LineGrid->Columns().VisibleIndexOf(frame.LineGrid->Columns().ColumnByName(field->FieldName()));
    if (section >= 0)
        out << "Итог колонки: " << frame.LineGrid->FooterCell(section).Text << Qt::endl;
}

// The demo windows of the module's classes on the sample budget, each made
// when it is first wanted: from the class list, or all for the snapshots.
struct TDemoEntry
{
    QStringList Classes;   // the exported classes the windows show
    std::function<std::vector<std::unique_ptr<QWidget>>()> Open;
    bool Snapshot = true;  // made by the snapshot run with the others
};

struct TDemoContext
{
    const PluginLoader* Plugin;
    EmulatedServer* Server;
    TTestClientTree* ClientTree;
    QString ReportDir;
    QTextStream* Out;
};

using TWindows = std::vector<std::unique_ptr<QWidget>>;

std::vector<TDemoEntry> DemoEntries(TDemoContext c)
{
    const QString sampleDir = QStringLiteral(QUARN2_SAMPLE_DIR);
    std::vector<TDemoEntry> entries;
    entries.push_back({{QStringLiteral("TLineFrame")}, [c] {
        TWindows windows;
        for (TEditMode mode : {emNone, emAss}) {
            QString error;
            IClientObject* obj = c.ClientTree->AddWindow(QStringLiteral("\\EXPBUDGETEDITOR\\Lines%1").arg(int(mode)));
            if (auto lines = TLinesGridWindow::Create(*c.Plugin, mode, SampleBudget::EstimateID, &error, obj)) {
                if (mode == emAss)
                    EditAmountInLimits(*lines->Frame(), *c.Out);
                windows.push_back(std::move(lines));
            } else {
                *c.Out << "Строки бланка расходов не показаны: " << error << Qt::endl;
            }
        }
        return windows;
    }});
    entries.push_back({{QStringLiteral("TfrExpBudgetLines"), QStringLiteral("TfrEditableExpBudgetLines")}, [c] {
        TWindows windows;
        QString error;
        if (auto adjustment = TAdjustmentLinesWindow::Create(*c.Plugin, &error)) {
            adjustment->RunEdits(*c.Out);
            windows.push_back(std::move(adjustment));
        } else {
            *c.Out << "Строки корректировки не показаны: " << error << Qt::endl;
        }
        return windows;
    }});
    entries.push_back({{QStringLiteral("TfrmAdjustmentBase")}, [c] {
        TWindows windows;
        QString error;
        if (auto form = AdjustmentFormDemo::Run(*c.Plugin, *c.Out, &error))
            windows.push_back(std::move(form));
        else
            *c.Out << "Форма корректировки не показана: " << error << Qt::endl;
        return windows;
    }});
    entries.push_back({{QStringLiteral("TEstTreeFrame")}, [c, sampleDir] {
        TWindows windows;
        QString error;
        if (auto tree = TEstimateTreeWindow::Create(*c.Plugin, *c.Server, sampleDir, &error)) {
            *c.Out << tree->windowTitle() << Qt::endl << tree->Text() << Qt::endl;
            tree->RunOperations(*c.Out);
            windows.push_back(std::move(tree));
        } else {
            *c.Out << "Дерево бланков расходов не показано: " << error << Qt::endl;
        }
        return windows;
    }});
    entries.push_back({{QStringLiteral("TBudgetCodeDocumentForm"), QStringLiteral("TBudgetCodeAssDocumentForm")},
                       [c, sampleDir] {
                           BlankDemo::PrintSampleBlank(sampleDir, *c.Out);
                           return BudgetCodeDemo::Run(*c.Plugin, *c.Server, sampleDir, *c.Out);
                       }});
    entries.push_back({{QStringLiteral("TExDocDocForm")}, [c, sampleDir] {
        TWindows windows = BudgetCodeDemo::RunNotice(*c.Plugin, *c.Server, sampleDir, *c.Out);
        // The first notice is the one open for editing: it spawns.
        if (auto* notice = windows.empty() ? nullptr : dynamic_cast<TExDocDocForm*>(windows.front().get()))
            NoticeDemo::SpawnFromEditor(*notice, *c.Server, *c.Out);
        return windows;
    }});
    entries.push_back({{QStringLiteral("TExDocListForm")}, [c, sampleDir] {
        TWindows windows;
        QString error;
        if (auto list = NoticeDemo::RunList(*c.Plugin, *c.Server, sampleDir, *c.Out, &error))
            windows.push_back(std::move(list));
        else
            *c.Out << "Список уведомлений не показан: " << error << Qt::endl;
        return windows;
    }});
    entries.push_back({{QStringLiteral("TfrmLineDocumentStdList")}, [c] {
        TWindows windows;
        QString error;
        QDir().mkpath(c.ReportDir);
        if (auto documents = LineDocumentsDemo::Run(*c.Plugin, *c.Server, c.ReportDir, *c.Out, &error))
            windows.push_back(std::move(documents));
        else
            *c.Out << "Документы строки не показаны: " << error << Qt::endl;
        return windows;
    }});
    // The code dictionaries and the mask editor, as a user opens them (the
    // snapshot run renders them with what it does to them).
    for (const char* name : {"TfrmStdStringCodeTree", "TfrmStdLongCodeTree", "TfrmStdKBKMaskEdit"})
        entries.push_back({{QString::fromLatin1(name)}, [c, name] {
                               TWindows windows;
                               if (auto window = CodeTreeDemo::Open(*c.Plugin, *c.Server, QString::fromLatin1(name)))
                                   windows.push_back(std::move(window));
                               return windows;
                           },
                           false});
    return entries;
}

// Opens a class's demo windows from the class list: made the first time,
// shown again after the user closed them.
class TDemoOpener
{
public:
    explicit TDemoOpener(std::vector<TDemoEntry> entries) : FEntries(std::move(entries)), FOpened(FEntries.size()) {}

    QString Open(const QString& className)
    {
        for (size_t i = 0; i < FEntries.size(); ++i) {
            if (!FEntries[i].Classes.contains(className))
                continue;
            if (FOpened[i].empty())
                FOpened[i] = FEntries[i].Open();
            if (FOpened[i].empty())
                return QStringLiteral("Окно класса %1 не открылось").arg(className);
            for (const auto& window : FOpened[i]) {
                window->show();
                window->raise();
                window->activateWindow();
            }
            return {};
        }
        return QStringLiteral("У класса %1 нет своего окна в примере: он открывается из других окон или не имеет окна")
            .arg(className);
    }

    // Frees the windows while the module is still loaded.
    void Close() { FOpened.clear(); }

private:
    std::vector<TDemoEntry> FEntries;
    std::vector<TWindows> FOpened;
};

} // namespace

int main(int argc, char** argv)
{
    const bool display = HasDisplay();
    if (!display)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quarn2-demo"));
    // The shared images take the desktop's icons, the set-up's theme where it has none.
    QIcon::setFallbackThemeName(QStringLiteral("Tango"));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption snapshotOption(QStringLiteral("snapshot"),
        QStringLiteral("Render every window to PNG files in <dir> and exit."), QStringLiteral("dir"));
    parser.addOption(snapshotOption);
    parser.process(app);

    const bool snapshot = parser.isSet(snapshotOption) || !display;
    // Interactive runs get real message boxes, dialogs and settings; a snapshot
    // run keeps the headless defaults so nothing waits for a user.
    std::unique_ptr<TQtServices> qtServices;
    if (!snapshot)
        qtServices = std::make_unique<TQtServices>(QDir::home().filePath(QStringLiteral(".quarn2-demo.ini")));

    QTextStream out(stdout);
    PluginLoader plugin(QStringLiteral(QUARN2_PLUGIN_PATH));
    if (!plugin.Load()) {
        out << "Не удалось загрузить модуль: " << plugin.Error() << Qt::endl;
        return 1;
    }

    // The emulated application server with the sample budget.
    EmulatedServer server;
    TSysDM sysDM;
    Servintf::SetConnection(&server);
    SetSysDM(&sysDM);
    SampleBudget::Load(server, sysDM, QStringLiteral(QUARN2_SAMPLE_DIR));

    // The host's tree of client objects: one node per lines window.
    TTestClientTree clientTree;

    // The host's cache of reference data: the planning data module, read once.
    TCacheManager cache;
    cache.SetBudgetID(SampleBudget::BudgetID);
    SetCacheManager(&cache);
    // A user sees the windows; what the demos do is told only by the snapshot run.
    QString narrative;
    QTextStream quiet(&narrative);
    QTextStream& told = snapshot ? out : quiet;
    TComponent dataModules;
    if (TPlanningDM* planning = PlanningDemo::LoadPlanningDM(plugin, &dataModules, cache, told))
        PlanningDemo::PrintLookups(*planning, told);

    NoticeDemo::AnswerSpawns(server);
    // The report of the line documents' register goes beside the snapshots.
    const QString reportDir = parser.isSet(snapshotOption) ? parser.value(snapshotOption) : QDir::tempPath();
    std::vector<TDemoEntry> entries = DemoEntries({&plugin, &server, &clientTree, reportDir, &told});
    QStringList classes;
    for (const TExportedClass* c : plugin.Classes())
        classes += QString::fromUtf8(c->Name);

    int rc = 0;
    if (snapshot) {
        std::vector<std::unique_ptr<QWidget>> windows;
        windows.push_back(std::make_unique<TClassListWindow>(classes, nullptr, nullptr));
        for (TDemoEntry& entry : entries)
            for (auto& window : entry.Snapshot ? entry.Open() : TWindows())
                windows.push_back(std::move(window));
        const QString dir = parser.isSet(snapshotOption) ? parser.value(snapshotOption) : QStringLiteral("snapshots");
        QDir().mkpath(dir);
        for (const auto& w : windows) {
            const QString file = Snapshot::Render(*w, dir);
            out << "snapshot: " << file << Qt::endl;
            if (auto* lines = dynamic_cast<TLinesGridWindow*>(w.get()))
                out << lines->windowTitle() << Qt::endl << lines->Text() << Qt::endl;
            if (auto* adjustment = dynamic_cast<TAdjustmentLinesWindow*>(w.get()))
                out << adjustment->windowTitle() << Qt::endl << adjustment->Text() << Qt::endl;
            if (auto* tree = dynamic_cast<TEstimateTreeWindow*>(w.get()))
                out << tree->windowTitle() << Qt::endl << tree->Text() << Qt::endl;
            if (w->objectName() == QLatin1String("AdjustmentForm"))
                out << w->windowTitle() << Qt::endl << AdjustmentFormDemo::Text(*w) << Qt::endl;
        }
        // A code dictionary as a tree, a group deleted, and the KBK mask editor.
        for (const QString& file : CodeTreeDemo::Run(plugin, server, dir, out))
            out << "snapshot: " << file << Qt::endl;
        // The view settings: filter panel, set-up dialog, the grid after it, saved settings.
        for (const QString& file : ViewSettingsDemo::Run(plugin, dir, out))
            out << "snapshot: " << file << Qt::endl;
        // The disabled-checks dialog of a sample line, and the grid after its OK.
        for (const auto& w : windows)
            if (auto* lines = dynamic_cast<TLinesGridWindow*>(w.get())) {
                for (const QString& file : LineControlsDemo::Run(*lines, dir, out))
                    out << "snapshot: " << file << Qt::endl;
                for (const QString& file : LineControlsDemo::RunOtherDialogs(*lines, dir, out))
                    out << "snapshot: " << file << Qt::endl;
                out << "snapshot: " << LineControlsDemo::RenderSetupTerms(plugin, dir) << Qt::endl;
                for (const QString& file : LineSettingsDemo::Run(*lines, clientTree, dir, out))
                    out << "snapshot: " << file << Qt::endl;
                for (const QString& file : LinesPasteDemo::Run(plugin, dir, out))
                    out << "snapshot: " << file << Qt::endl;
                break;
            }
        windows.clear();
    } else {
        TDemoOpener opener(std::move(entries));
        auto classList = std::make_unique<TClassListWindow>(
            classes, [&opener](const QString& name) { return opener.Open(name); }, [] { QCoreApplication::quit(); });
        classList->show();
        rc = app.exec();
        classList.reset();
        opener.Close();
    }
    ResetServiceDM();   // owned by the application object, freed while the module is loaded
    InstallPlanningDM(nullptr);
    SetCacheManager(nullptr);
    cache.Clear();
    Servintf::SetConnection(nullptr);
    SetSysDM(nullptr);
    plugin.Unload();
    return rc;
}

// Demo host: loads the plug-in through its export table, creates the windows it
// can and shows them; with --snapshot DIR (the default without a display) it
// renders each window to DIR as PNG instead.
#include "host/demo/AdjustmentFormDemo.h"
#include "host/demo/AdjustmentLinesWindow.h"
#include "host/demo/BlankDemo.h"
#include "host/demo/BudgetCodeDemo.h"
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
#include <QLabel>
#include <QListWidget>
#include <QTextStream>
#include <QVBoxLayout>
#include <memory>

namespace {

bool HasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The host's own window: the list of what the module exports.
std::unique_ptr<QWidget> MakeClassListWindow(const PluginLoader& plugin)
{
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("ExportedClasses"));
    window->setWindowTitle(QStringLiteral("Экспортируемые классы"));
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(new QLabel(QStringLiteral("Классы модуля: %1").arg(plugin.Classes().size())));
    auto* list = new QListWidget;
    for (const TExportedClass* c : plugin.Classes())
        list->addItem(QStringLiteral("%1 (%2)%3")
                          .arg(QString::fromUtf8(c->Name), QString::fromUtf8(c->BaseName),
                               c->Create ? QString() : QStringLiteral(": только сведения о типе")));
    layout->addWidget(list);
    window->resize(360, 420);
    return window;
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
    frame.LineGrid->SetSelectedField(field);   // the snapshot shows the edited column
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
    TComponent dataModules;
    if (TPlanningDM* planning = PlanningDemo::LoadPlanningDM(plugin, &dataModules, cache, out))
        PlanningDemo::PrintLookups(*planning, out);

    std::vector<std::unique_ptr<QWidget>> windows;
    windows.push_back(MakeClassListWindow(plugin));
    for (TEditMode mode : {emNone, emAss}) {
        QString error;
        IClientObject* obj = clientTree.AddWindow(QStringLiteral("\\EXPBUDGETEDITOR\\Lines%1").arg(int(mode)));
        if (auto lines = TLinesGridWindow::Create(plugin, mode, SampleBudget::EstimateID, &error, obj))
            windows.push_back(std::move(lines));
        else
            out << "Строки бланка расходов не показаны: " << error << Qt::endl;
    }
    for (const auto& w : windows)
        if (auto* lines = dynamic_cast<TLinesGridWindow*>(w.get()); lines && lines->Frame()->EditMode() == emAss)
            EditAmountInLimits(*lines->Frame(), out);
    {
        QString error;
        if (auto adjustment = TAdjustmentLinesWindow::Create(plugin, &error)) {
            adjustment->RunEdits(out);
            windows.push_back(std::move(adjustment));
        } else {
            out << "Строки корректировки не показаны: " << error << Qt::endl;
        }
        if (auto form = AdjustmentFormDemo::Run(plugin, out, &error))
            windows.push_back(std::move(form));
        else
            out << "Форма корректировки не показана: " << error << Qt::endl;
    }
    {
        QString error;
        if (auto tree = TEstimateTreeWindow::Create(plugin, server, QStringLiteral(QUARN2_SAMPLE_DIR), &error)) {
            out << tree->windowTitle() << Qt::endl << tree->Text() << Qt::endl;
            tree->RunOperations(out);
            windows.push_back(std::move(tree));
        } else {
            out << "Дерево бланков расходов не показано: " << error << Qt::endl;
        }
    }
    BlankDemo::PrintSampleBlank(QStringLiteral(QUARN2_SAMPLE_DIR), out);
    for (auto& editor : BudgetCodeDemo::Run(plugin, server, QStringLiteral(QUARN2_SAMPLE_DIR), out))
        windows.push_back(std::move(editor));
    NoticeDemo::AnswerSpawns(server);
    // The first notice is the one open for editing: it spawns.
    bool firstNotice = true;
    for (auto& editor : BudgetCodeDemo::RunNotice(plugin, server, QStringLiteral(QUARN2_SAMPLE_DIR), out)) {
        if (auto* notice = dynamic_cast<TExDocDocForm*>(editor.get()); notice && firstNotice)
            NoticeDemo::SpawnFromEditor(*notice, server, out);
        firstNotice = false;
        windows.push_back(std::move(editor));
    }
    {
        QString error;
        if (auto list = NoticeDemo::RunList(plugin, server, QStringLiteral(QUARN2_SAMPLE_DIR), out, &error))
            windows.push_back(std::move(list));
        else
            out << "Список уведомлений не показан: " << error << Qt::endl;
    }

    {
        QString error;
        const QString reportDir = parser.isSet(snapshotOption) ? parser.value(snapshotOption) : QDir::tempPath();
        QDir().mkpath(reportDir);
        if (auto documents = LineDocumentsDemo::Run(plugin, server, reportDir, out, &error))
            windows.push_back(std::move(documents));
        else
            out << "Документы строки не показаны: " << error << Qt::endl;
    }

    int rc = 0;
    if (snapshot) {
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
    } else {
        for (const auto& w : windows)
            w->show();
        rc = app.exec();
    }
    windows.clear();
    ResetServiceDM();   // owned by the application object, freed while the module is loaded
    InstallPlanningDM(nullptr);
    SetCacheManager(nullptr);
    cache.Clear();
    Servintf::SetConnection(nullptr);
    SetSysDM(nullptr);
    plugin.Unload();
    return rc;
}

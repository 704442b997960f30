// Demo host: loads the plug-in through its export table, creates the windows it
// can and shows them; with --snapshot DIR (the default without a display) it
// renders each window to DIR as PNG instead.
#include "host/demo/PluginLoader.h"
#include "host/demo/Snapshot.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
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
        list->addItem(QString::fromUtf8(c->Name));
    layout->addWidget(list);
    window->resize(360, 420);
    return window;
}

} // namespace

int main(int argc, char** argv)
{
    const bool display = HasDisplay();
    if (!display)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quarn2-demo"));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption snapshotOption(QStringLiteral("snapshot"),
        QStringLiteral("Render every window to PNG files in <dir> and exit."), QStringLiteral("dir"));
    parser.addOption(snapshotOption);
    parser.process(app);

    QTextStream out(stdout);
    PluginLoader plugin(QStringLiteral(QUARN2_PLUGIN_PATH));
    if (!plugin.Load()) {
        out << "Не удалось загрузить модуль: " << plugin.Error() << Qt::endl;
        return 1;
    }

    std::vector<std::unique_ptr<QWidget>> windows;
    windows.push_back(MakeClassListWindow(plugin));

    const bool snapshot = parser.isSet(snapshotOption) || !display;
    int rc = 0;
    if (snapshot) {
        const QString dir = parser.isSet(snapshotOption) ? parser.value(snapshotOption) : QStringLiteral("snapshots");
        QDir().mkpath(dir);
        for (const auto& w : windows) {
            const QString file = Snapshot::Render(*w, dir);
            out << "snapshot: " << file << Qt::endl;
        }
    } else {
        for (const auto& w : windows)
            w->show();
        rc = app.exec();
    }
    windows.clear();
    plugin.Unload();
    return rc;
}

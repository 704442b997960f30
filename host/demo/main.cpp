// Demo host: loads the plug-in through its export table and lists its classes.
#include "module/ClassTable.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>
#include <dlfcn.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);

    void* handle = dlopen(QUARN2_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        out << "cannot load the module: " << dlerror() << Qt::endl;
        return 1;
    }
    auto initialize = reinterpret_cast<ClassTable::InitializeProc>(dlsym(handle, "Initialize"));
    auto classes = reinterpret_cast<ClassTable::ExportedClassesProc>(dlsym(handle, "ExportedClasses"));
    auto finalize = reinterpret_cast<ClassTable::FinalizeProc>(dlsym(handle, "Finalize"));
    initialize();
    int count = 0;
    const TExportedClass* table = classes(&count);
    out << "Exported classes: " << count << Qt::endl;
    for (int i = 0; i < count; ++i)
        out << "  " << table[i].Name << Qt::endl;
    finalize();
    return 0;
}

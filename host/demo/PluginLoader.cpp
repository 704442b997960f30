/*
 * Opens the library, resolves its four exports, initializes it and collects pointers to its
 * classes; unloading undoes this in reverse.
 */
#include "host/demo/PluginLoader.h"

#include <dlfcn.h>

bool PluginLoader::Load()
{
    // RTLD_NOW makes an unresolved symbol fail here and not at a later call; RTLD_LOCAL keeps the
    // module's symbols from libraries loaded afterwards.
    FHandle = dlopen(FPath.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!FHandle) {
        FError = QString::fromLocal8Bit(dlerror());
        return false;
    }
    auto initialize = reinterpret_cast<ClassTable::InitializeProc>(dlsym(FHandle, "Initialize"));
    auto classes = reinterpret_cast<ClassTable::ExportedClassesProc>(dlsym(FHandle, "ExportedClasses"));
    FFinalize = reinterpret_cast<ClassTable::FinalizeProc>(dlsym(FHandle, "Finalize"));
    FFind = reinterpret_cast<ClassTable::FindExportedClassProc>(dlsym(FHandle, "FindExportedClass"));
    if (!initialize || !classes || !FFinalize || !FFind) {
        FError = QStringLiteral("в модуле нет нужных экспортов");
        Unload();
        return false;
    }
    initialize();
    int count = 0;
    const TExportedClass* table = classes(&count);
    for (int i = 0; i < count; ++i)
        FClasses.push_back(&table[i]);
    return true;
}

void PluginLoader::Unload()
{
    if (!FHandle)
        return;
    // Has to run while the library is still mapped, so it precedes dlclose.
    if (FFinalize)
        FFinalize();
    FClasses.clear();
    FFinalize = nullptr;
    FFind = nullptr;
    dlclose(FHandle);
    FHandle = nullptr;
}

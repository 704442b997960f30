/*
 * Keeps a plug-in library open for the lifetime of one object and gives access to its class table.
 */
#pragma once
// Loads the module's shared library and resolves its exports, as a host does.

#include "module/ClassTable.h"

#include <QString>
#include <vector>

class PluginLoader
{
public:
    explicit PluginLoader(QString path) : FPath(std::move(path)) {}
    ~PluginLoader() { Unload(); }

    bool Load();
    void Unload();
    const QString& Error() const { return FError; }

    const std::vector<const TExportedClass*>& Classes() const { return FClasses; }
    // Gives null before a successful Load and after Unload, as well as when the module's own
    // search finds nothing.
    const TExportedClass* Find(const char* name) const { return FFind ? FFind(name) : nullptr; }

private:
    QString FPath;
    QString FError;
    void* FHandle = nullptr;
    ClassTable::FinalizeProc FFinalize = nullptr;
    ClassTable::FindExportedClassProc FFind = nullptr;
    // Points into the module's table, so entries must not be used after Unload.
    std::vector<const TExportedClass*> FClasses;
};

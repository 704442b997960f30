#pragma once
// The demo's code dictionaries: the sample budget's target articles (KCSR) as
// a code tree made through the exported class table, a group deleted with
// everything below it (the emulated server removes the records), and the KBK
// mask editor opened on a rule of the sample blank.

#include <QString>
#include <QStringList>

class EmulatedServer;
class PluginLoader;
class QTextStream;

namespace CodeTreeDemo {

// Renders each window to Dir (snapshot) and prints its text; returns the files.
QStringList Run(const PluginLoader& Plugin, EmulatedServer& Server, const QString& Dir, QTextStream& Out);

}

#pragma once
// The demo's code dictionaries: the sample budget's target articles (KCSR) as
// a code tree made through the exported class table, a group deleted with
// everything below it (the emulated server removes the records), and the KBK
// mask editor opened on a rule of the sample blank.

#include <QString>
#include <QStringList>
#include <memory>

class EmulatedServer;
class PluginLoader;
class QTextStream;
class QWidget;

namespace CodeTreeDemo {

// Renders each window to Dir (snapshot) and prints its text; returns the files.
QStringList Run(const PluginLoader& Plugin, EmulatedServer& Server, const QString& Dir, QTextStream& Out);

// The window of TfrmStdStringCodeTree (the target articles), TfrmStdLongCodeTree
// (the expense kinds) or TfrmStdKBKMaskEdit (the sample rule), as a user opens
// it; nullptr for any other class.
std::unique_ptr<QWidget> Open(const PluginLoader& Plugin, EmulatedServer& Server, const QString& ClassName);

}

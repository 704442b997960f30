#pragma once
// The view settings of the lines grid in the demo: the filter panel with two
// filters set, each tab of the view set-up dialog (the term tab first), a
// set-up that hides a year and a column, the grid after it, and a second
// window that reads the saved settings back.

#include <QString>
#include <QStringList>

class PluginLoader;
class QTextStream;

namespace ViewSettingsDemo {
// Renders every step to dir; returns the files.
QStringList Run(const PluginLoader& plugin, const QString& dir, QTextStream& out);
}

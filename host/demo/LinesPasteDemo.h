#pragma once
// The clipboard and the context menu of the lines grid, in the demo: two lines
// of one estimate's grid copied and pasted into another estimate's grid (both
// in one window), the context menu opened on an amount column and on the title
// row, and the show-documents list the host receives for a line's limits.

#include <QString>
#include <QStringList>

class PluginLoader;
class QTextStream;

namespace LinesPasteDemo {
// Renders the window and both menus to dir and prints what happened; returns
// the files (none, with the reason printed, when the module has no lines grid).
QStringList Run(const PluginLoader& plugin, const QString& dir, QTextStream& out);
}

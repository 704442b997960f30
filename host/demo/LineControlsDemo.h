#pragma once
// The line-control requests in the demo: the disabled-checks dialog of a sample
// line, worked as a user would, and the grid with the line's new checks; the
// other line dialogs and the period dialog as they open.

#include <QString>
#include <QStringList>

class PluginLoader;
class QTextStream;
class TLinesGridWindow;

namespace LineControlsDemo {
// Opens the dialog on the grid's current line, renders it to dir, switches two
// checks off and presses OK; then renders the grid again. Returns the files.
QStringList Run(TLinesGridWindow& window, const QString& dir, QTextStream& out);
// Opens the contract-controls, year-limit-period and direction-control dialogs
// of the current line, renders each and cancels it. Returns the files.
QStringList RunOtherDialogs(TLinesGridWindow& window, const QString& dir, QTextStream& out);
// The plain period dialog as the host fills it, rendered to dir.
QString RenderSetupTerms(const PluginLoader& plugin, const QString& dir);
}

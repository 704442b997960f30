#pragma once
// The line-control requests in the demo: the disabled-checks dialog of a sample
// line, worked as a user would, and the grid with the line's new checks.

#include <QString>
#include <QStringList>

class QTextStream;
class TLinesGridWindow;

namespace LineControlsDemo {
// Opens the dialog on the grid's current line, renders it to dir, switches two
// checks off and presses OK; then renders the grid again. Returns the files.
QStringList Run(TLinesGridWindow& window, const QString& dir, QTextStream& out);
}

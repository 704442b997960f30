#pragma once
// The per-line settings written in row form, in the demo: one line's scope flag
// switched from its column's command, and the budget group of every line set
// through the host's line-group reference, as a user picks it.

#include <QString>
#include <QStringList>

class QTextStream;
class TLinesGridWindow;
class TTestClientTree;

namespace LineSettingsDemo {
// Works the grid of window, whose client object is a node of tree; renders the
// grid to dir with the flag icons and group captions in view. Returns the files.
QStringList Run(TLinesGridWindow& window, TTestClientTree& tree, const QString& dir, QTextStream& out);
}

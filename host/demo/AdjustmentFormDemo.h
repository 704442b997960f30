#pragma once
// The adjustment form in the demo: created through the exported class table on
// the sample budget's upper estimate 100, with two paired money columns (limits
// as currency, allocations as a BCD column of precision 6, as a derived form
// adds them); two lower lines are changed, one by total and one by change, and
// one is deleted, so the upper sums follow.

#include <QString>
#include <memory>

class PluginLoader;
class QTextStream;
class QWidget;

namespace AdjustmentFormDemo {
// The form, loaded and edited, with what was done told on out; nullptr with
// *error when the module has no such form or the load fails.
std::unique_ptr<QWidget> Run(const PluginLoader& plugin, QTextStream& out, QString* error);
// The upper and lower grids as text.
QString Text(QWidget& form);
}

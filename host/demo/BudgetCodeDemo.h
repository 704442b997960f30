#pragma once
// The demo of the budget-code line editors: a line of the sample budget opened
// in each editor (created through the class table), its rule tree with the
// selected rule, typing into a code editor whose fixed positions stay, and the
// element the host gets back on OK.

#include <QString>
#include <memory>
#include <vector>

class EmulatedServer;
class PluginLoader;
class QTextStream;
class QWidget;

namespace BudgetCodeDemo {

// Prints each step to Out; returns the editors for snapshots. A failure is
// printed, not raised.
std::vector<std::unique_ptr<QWidget>> Run(const PluginLoader& Plugin, EmulatedServer& Server,
                                          const QString& SampleDir, QTextStream& Out);

// A limit notice with three lines opened in the notice editor: its estimate
// changed, the question answered with the blank control, the lines shown
// before and after; then the same notice read-only (view mode) and under
// limited edit (only the remark), each with what may still change. Returns
// the editors for snapshots, the editable one first.
std::vector<std::unique_ptr<QWidget>> RunNotice(const PluginLoader& Plugin, EmulatedServer& Server,
                                                const QString& SampleDir, QTextStream& Out);

} // namespace BudgetCodeDemo

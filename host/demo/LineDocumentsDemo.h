#pragma once
// The documents and postings of a budget line in the demo: the list window is
// created through the exported class table and given the list the lines grid
// hands its host for an amount cell; it switches to postings, filters by a
// date range and prints the register (written as a CSV file beside the
// snapshots); then both spawn actions run on rows of a host's document list.

#include <QString>
#include <memory>

class EmulatedServer;
class PluginLoader;
class QTextStream;
class QWidget;

namespace LineDocumentsDemo {
// The list window; nullptr with *error when the module has no such class.
std::unique_ptr<QWidget> Run(const PluginLoader& plugin, EmulatedServer& server, const QString& reportDir,
                             QTextStream& out, QString* error);
}

#pragma once
// Spawning from the notices in the demo: the server answers every spawn
// request; the open notice spawns what its editor offers (a cash plan and the
// notice for the upper estimate), the notice list is shown over the sample
// notices and an allocation notice is spawned from two of its rows; the
// requests the server received are printed.
#include <QString>
#include <memory>

class EmulatedServer;
class PluginLoader;
class QTextStream;
class QWidget;
class TExDocDocForm;

namespace NoticeDemo {

// The server's answers to the spawn requests: each makes a document and says so.
void AnswerSpawns(EmulatedServer& server);
void SpawnFromEditor(TExDocDocForm& form, EmulatedServer& server, QTextStream& out);
// The list window; nullptr with *error when it cannot be shown.
std::unique_ptr<QWidget> RunList(const PluginLoader& plugin, EmulatedServer& server, const QString& sampleDir,
                                 QTextStream& out, QString* error);

} // namespace NoticeDemo

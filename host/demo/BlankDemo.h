#pragma once
// The demo's text view of an estimate blank: the sample estimate is read
// through the emulated server (its REFERENCE "read" request answered from
// sample/estimate_blank.xml) and its rules printed as the rule tree.

#include <QString>

class EmulatedServer;
class QTextStream;

namespace BlankDemo {

// The sample budget's segment masks, for the codes the host has not registered.
void RegisterCodeMasks();

// Answers the estimate reads on Server from the sample estimates with their blanks.
void AnswerEstimateReads(EmulatedServer& Server, const QString& SampleDir);

// Registers the codes' masks the blank needs, answers the estimate read on
// Server and prints the blank of the sample estimate to Out, one rule a line,
// indented by its depth. A failure is printed, not raised.
void PrintSampleBlank(EmulatedServer& Server, const QString& SampleDir, QTextStream& Out);
// The same over a server of its own.
void PrintSampleBlank(const QString& SampleDir, QTextStream& Out);

} // namespace BlankDemo

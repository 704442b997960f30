#pragma once
// The demo's planning reference data: the planning data module created through
// the exported class table, handed to the host's cache manager, read from the
// sample budget, installed as PlanningDM, and every lookup printed.

class PluginLoader;
class QTextStream;
class TCacheManager;
class TComponent;
class TPlanningDM;

namespace PlanningDemo {

// The module, owned by owner; nullptr (printed) when the module has no such
// class or the cache does not load.
TPlanningDM* LoadPlanningDM(const PluginLoader& Plugin, TComponent* Owner, TCacheManager& Cache, QTextStream& Out);
// Every lookup of the module on the sample data.
void PrintLookups(TPlanningDM& Module, QTextStream& Out);

}

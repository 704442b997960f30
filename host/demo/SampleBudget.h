#pragma once
// The sample budget of the demo: a three-year budget with one estimate of 32
// expense lines (and a second estimate of 4), terms for three years, four
// quarters and twelve months, and the documents of every edit mode that merge
// into the lines by the line key (sample/budget.xml).

#include <QString>

class EmulatedServer;
class TSysDM;

namespace SampleBudget {

constexpr qint64 BudgetID = 1;
constexpr qint64 FinYear = 2025;
constexpr qint64 EstimateID = 101;
constexpr qint64 OtherEstimateID = 102;

// Fills the installed budget-client modules (ExpenseDM terms and column
// templates, line groups, BudgetDM, ClientDM territories, Quarn2SysDM rights,
// the budget profiles), the system module's current budget, and loads the
// provider tables of sampleDir/budget.xml and of adjustment.xml (the
// adjustment editors' lines of estimate 100 and the tree of budget lines) into
// the server.
void Load(EmulatedServer& server, TSysDM& sysDM, const QString& sampleDir);

// Only the budget-client part (no server, no system module).
void LoadExpenseModules();

}

#pragma once
// The sample budget of the demo: a three-year budget with one estimate of 32
// expense lines (and a second estimate of 4), terms for three years, four
// quarters and twelve months, and the documents of every edit mode that merge
// into the lines by the line key (sample/budget.xml); the planning reference
// stores (sample/planning.xml, every provider of the planning data module) and
// the code dictionaries with their code types (sample/codes.xml). The budget
// is planned in full.

#include <QString>

class EmulatedServer;
class TSysDM;

namespace SampleBudget {

constexpr qint64 BudgetID = 1;
constexpr qint64 FinYear = 2025;
constexpr qint64 EstimateID = 101;
constexpr qint64 OtherEstimateID = 102;
constexpr qint64 SysUserID = 1;

// Fills the installed budget-client modules (ExpenseDM terms and column
// templates, line groups, BudgetDM, ClientDM territories, Quarn2SysDM rights,
// the budget profiles), the system module's current budget and user, loads the
// provider tables of the sample files into the server (adjustment.xml: the
// adjustment editors' lines of estimate 100 and the tree of budget lines) and
// answers its full-planning question.
void Load(EmulatedServer& server, TSysDM& sysDM, const QString& sampleDir);

// Only the budget-client part (no server, no system module).
void LoadExpenseModules();

}

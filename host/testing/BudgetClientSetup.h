#pragma once
// The budget client that the demo, the tests and the benchmarks install in the
// budget-client modules: a three-year budget's terms, the amount templates of
// the lines provider, every right granted, and the budget profiles a lines
// grid applies (ApplyProfile) before its first load.

#include "Quarn2Veskar/Expense_dm.h"

#include <QString>
#include <QStringList>
#include <initializer_list>

class EmulatedServer;
class TNDataSet;
class TNDataStore;

namespace BudgetClientSetup {

inline const QString LinesProvider = QStringLiteral("EXPBUDGETLINES");

// Years 1..3 (kind 1) from firstYear on, quarters 20..23 (kind 5), months 30..41 (kind 4).
TTerms Terms(qint64 firstYear);
// Per-term templates: limits and allocations by quarter and by year, cash
// forecasts by month and by quarter, cash plans by month. The first template
// of a format is the one an edit mode twins.
TTermColumns TermColumns();
// Non-term amounts, the half-year, nine-month and year sums and their change
// twins included (a post in emAss needs Q6MONTH_AMT and Q9MONTH_AMT; change
// mode of emAss and emDistrib needs DYEAR_AMT and DDISTRIB_YEAR_AMT).
TProviderColumns ProviderColumns();

// Every budget-client module back to empty: ExpenseDM, BudgetDM, ClientDM,
// Quarn2SysDM, Quarn2ClientParams, the profiles and the line-key index.
void Reset();
// Reset, then the terms from firstYear on and the lines provider's templates,
// a three-year budget period, territory 21, every right
// granted, and lineKeyFields as the profile "EXPENSE_LINE".
void Install(qint64 firstYear, const QStringList& lineKeyFields);
// Every classification coordinate a filter panel can show: the eight codes,
// the purposeful grant and the financing source (a profile "EXPENSE_KBK").
QStringList KbkFields();

// The server's line-group dictionary (budget groups 1 and 2, memorial groups
// 3 and 4), read into ExpenseDM through its provider.
void LoadLineGroups(EmulatedServer& server);

} // namespace BudgetClientSetup

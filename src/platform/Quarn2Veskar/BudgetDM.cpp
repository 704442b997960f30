// The budget data module instance (declared in Budget_dm.h).
#include "Quarn2Veskar/Budget_dm.h"

namespace {
TBudgetDM* BuiltIn()
{
    static TBudgetDM* module = new TBudgetDM;   // lives as long as the process
    return module;
}
}

void TBudgetDM::SetBudgetCommited(qint64 BudgetID, bool Commited)
{
    if (Commited)
        FCommitedBudgets.insert(BudgetID);
    else
        FCommitedBudgets.remove(BudgetID);
}

TBudgetDM* BudgetDM = BuiltIn();

void InstallBudgetDM(TBudgetDM* Module)
{
    BudgetDM = Module ? Module : BuiltIn();
}

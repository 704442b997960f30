#pragma once
// The budget client of the notice tests: recipient and two code segments
// (KFSR of two groups of two, KVR of three digits) as the line key and as the
// "EXPENSE_KBK" profile.

#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "host/testing/BudgetClientSetup.h"

inline void InstallNoticeClient()
{
    BudgetClientSetup::Install(2026, {"RECIPIENT_ID", "KFSR_CODE", "KVR_CODE"});
    Budgetcodeutils::SetCodeType("KFSR", "22", "КФСР");
    Budgetcodeutils::SetCodeType("KVR", "3", "КВР");
    Budget_dm::SetProfile("EXPENSE_KBK_ONLY", {"KFSR_CODE", "KVR_CODE"});
    Budget_dm::SetProfile("EXPENSE_KBK", {"KFSR_CODE", "KVR_CODE"});
}

inline void ResetNoticeClient()
{
    BudgetClientSetup::Reset();
    Budgetcodeutils::ClearCodeTypes();
}

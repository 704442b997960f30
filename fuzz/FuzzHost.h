#pragma once
// The test host the paste targets share: the budget client with the line key
// recipient, KFSR and KVR, budget 7 in 2025, the line groups loaded and every
// provider the target does not fill answered empty.

#include "host/testing/BudgetClientSetup.h"
#include "host/testing/TestHost.h"

#include <memory>

namespace Fuzz {

inline std::unique_ptr<TTestHost> NewBudgetClientHost()
{
    auto host = std::make_unique<TTestHost>();
    BudgetClientSetup::Install(2025, {QStringLiteral("RECIPIENT_ID"), QStringLiteral("KFSR_CODE"),
                                      QStringLiteral("KVR_CODE")});
    host->SysDMFixture().SetBudgetID(7);
    host->SysDMFixture().SetFinYear(2025);
    host->Server().SetUnknownProvidersEmpty(true);
    BudgetClientSetup::LoadLineGroups(host->Server());
    return host;
}

} // namespace Fuzz

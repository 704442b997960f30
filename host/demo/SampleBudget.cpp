#include "host/demo/SampleBudget.h"

#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Client_dm.h"
#include "Quarn2Veskar/Expense_dm.h"
#include "Quarn2Veskar/Quarn2Sys_dm.h"
#include "Veskar/SysDM.h"
#include "host/server/EmulatedServer.h"

namespace SampleBudget {

namespace {

const QString LinesProvider = QStringLiteral("EXPBUDGETLINES");

TTerms Terms()
{
    TTerms terms;
    for (int year = 1; year <= 3; ++year)
        terms.append({QStringLiteral("%1 год").arg(FinYear + year - 1), year, tkYear, year});
    const char* quarters[] = {"I квартал", "II квартал", "III квартал", "IV квартал"};
    for (int q = 0; q < 4; ++q)
        terms.append({QString::fromUtf8(quarters[q]), 20 + q, tkCurrentYear, 20 + q});
    const char* months[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                            "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    for (int m = 0; m < 12; ++m)
        terms.append({QString::fromUtf8(months[m]), 30 + m, tkMonth, 30 + m});
    return terms;
}

// The first template of a format is the one an edit mode twins: the quarters
// for limits and allocations, the months for cash forecasts.
TTermColumns TermColumns()
{
    return {
        {QStringLiteral("ASSIGN_AMT%d"), QStringLiteral("Лимиты %s"), tkCurrentYear, false},
        {QStringLiteral("DISTRIB_AMT%d"), QStringLiteral("Ассигнования %s"), tkCurrentYear, false},
        {QStringLiteral("ASSIGN_AMT%d"), QStringLiteral("Лимиты %s"), tkYear, false},
        {QStringLiteral("DISTRIB_AMT%d"), QStringLiteral("Ассигнования %s"), tkYear, false},
        {QStringLiteral("PLAN_AMT%d"), QStringLiteral("Кассовый прогноз %s"), tkMonth, false},
        {QStringLiteral("PLAN_AMT%d"), QStringLiteral("Кассовый прогноз %s"), tkCurrentYear, false},
        {QStringLiteral("EXP_CASH_AMT%d"), QStringLiteral("Кассовый план %s"), tkMonth, false},
    };
}

TProviderColumns ProviderColumns()
{
    return {
        {QStringLiteral("Q6MONTH_AMT"), QStringLiteral("Лимиты на полугодие"), 0, false},
        {QStringLiteral("Q9MONTH_AMT"), QStringLiteral("Лимиты на 9 месяцев"), 0, false},
        {QStringLiteral("YEAR_AMT"), QStringLiteral("Лимиты на год"), 0, false},
        {QStringLiteral("DYEAR_AMT"), QStringLiteral("Лимиты на год (Изменение)"), 0, false},
        {QStringLiteral("DISTRIB_YEAR_AMT"), QStringLiteral("Ассигнования на год"), 0, false},
        {QStringLiteral("DDISTRIB_YEAR_AMT"), QStringLiteral("Ассигнования на год (Изменение)"), 0, false},
        {QStringLiteral("ASSIGN_AMT"), QStringLiteral("Лимиты всего"), 0, false},
        {QStringLiteral("DISTRIB_AMT"), QStringLiteral("Ассигнования всего"), 0, false},
        {QStringLiteral("EXP_CASH_AMT_Q1"), QStringLiteral("Кассовый план I кв."), 0, false},
        {QStringLiteral("EXP_CASH_AMT_Q2"), QStringLiteral("Кассовый план II кв."), 0, false},
        {QStringLiteral("EXP_CASH_AMT_Q3"), QStringLiteral("Кассовый план III кв."), 0, false},
        {QStringLiteral("EXP_CASH_AMT_Q4"), QStringLiteral("Кассовый план IV кв."), 0, false},
        {QStringLiteral("EXP_CASH_AMT_Y"), QStringLiteral("Кассовый план на год"), 0, false},
    };
}

const QStringList CodeFields{QStringLiteral("KFSR_CODE"),  QStringLiteral("KCSR_CODE"), QStringLiteral("KVR_CODE"),
                             QStringLiteral("KESR_CODE"),  QStringLiteral("KADMR_CODE"), QStringLiteral("KDF_CODE"),
                             QStringLiteral("KDE_CODE"),   QStringLiteral("KDR_CODE")};

} // namespace

void LoadExpenseModules()
{
    ExpenseDM->Reset();
    ExpenseDM->SetTerms(Terms());
    ExpenseDM->SetTermColumns(LinesProvider, TermColumns());
    ExpenseDM->SetProviderColumns(LinesProvider, ProviderColumns());
    ExpenseDM->SetExpCashPlanByQuarter(false);
    // Budget groups (1, 2) and memorial groups (3, 4) share one dictionary.
    ExpenseDM->AddLineGroup(1, QStringLiteral("Оплата труда"));
    ExpenseDM->AddLineGroup(2, QStringLiteral("Прочие расходы"));
    ExpenseDM->AddLineGroup(3, QStringLiteral("Закупки"));
    ExpenseDM->AddLineGroup(4, QStringLiteral("Текущие расходы"));

    BudgetDM->Reset();
    BudgetDM->SetBudgetPeriod(3);

    ClientDM->Reset();
    ClientDM->AddTerritory(21, QStringLiteral("Центральный район"));
    ClientDM->AddTerritory(22, QStringLiteral("Северный район"));
    ClientDM->AddTerritory(23, QStringLiteral("Южный район"));

    Quarn2SysDM->Reset();
    Quarn2SysDM->SetLimDocModuleEnabled(true);
    Quarn2SysDM->SetCanChangeAssign(true);
    Quarn2SysDM->SetCanChangeLimit(true);

    Budget_dm::SetProfile(QStringLiteral("EXPENSE_LINE"),
                          QStringList{QStringLiteral("RECIPIENT_ID")} + CodeFields
                              + QStringList{QStringLiteral("PURPOSEFULGRANT_ID")});
    Budget_dm::SetProfile(QStringLiteral("EXPENSE_KBK"), CodeFields + QStringList{QStringLiteral("PURPOSEFULGRANT_ID")});
    Budget_dm::SetProfile(QStringLiteral("EXPENSE_KBK_ONLY"), CodeFields);
}

void Load(EmulatedServer& server, TSysDM& sysDM, const QString& sampleDir)
{
    LoadExpenseModules();
    sysDM.SetBudgetID(BudgetID);
    sysDM.SetFinYear(FinYear);
    sysDM.SetSysParam(QStringLiteral("budget.year_lim_period"), QStringLiteral("0"));
    server.LoadProvidersFile(sampleDir + QStringLiteral("/budget.xml"));
}

} // namespace SampleBudget

/*
 * Puts the global client modules into a known three-year budget state and can fill a server table
 * with line groups. Install clears the modules through Reset, then feeds them the lists built by
 * Terms, TermColumns and ProviderColumns, and registers the caller's key fields as a profile.
 * LoadLineGroups is a separate step and belongs after Install, because Install resets ExpenseDM,
 * which holds the groups.
 */
#include "host/testing/BudgetClientSetup.h"

#include "Brondal/Fields.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Client_dm.h"
#include "Quarn2Veskar/LineKeyIndex.h"
#include "Quarn2Veskar/Quarn2Std_dm.h"
#include "Quarn2Veskar/Quarn2Sys_dm.h"
#include "Quarn2Veskar/Quarn2client_params.h"
#include "host/server/EmulatedServer.h"

namespace BudgetClientSetup {

TTerms Terms(qint64 firstYear)
{
    TTerms terms;
    // The caption shows the calendar year while the term number stays 1 to 3: with firstYear 2024,
    // year 3 gives the caption "2026 год" and the number 3.
    for (int year = 1; year <= 3; ++year)
        terms.append({QStringLiteral("%1 год").arg(firstYear + year - 1), year, tkYear, year});
    const char* quarters[] = {"I квартал", "II квартал", "III квартал", "IV квартал"};
    // Quarter numbers start at 20, clear of the years: q = 2 gives "III квартал" with 22.
    for (int q = 0; q < 4; ++q)
        terms.append({QString::fromUtf8(quarters[q]), 20 + q, tkCurrentYear, 20 + q});
    const char* months[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                            "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    // Months follow from 30, so m = 0 is January with 30 and m = 11 is December with 41. The names
    // are narrow literals and need fromUtf8 to come out as Cyrillic.
    for (int m = 0; m < 12; ++m)
        terms.append({QString::fromUtf8(months[m]), 30 + m, tkMonth, 30 + m});
    return terms;
}

TTermColumns TermColumns()
{
    // Order matters where a format occurs twice, as the first row is the one twinned. For
    // ASSIGN_AMT%d and DISTRIB_AMT%d the quarter row precedes the year row; for PLAN_AMT%d the
    // month row precedes the quarter row.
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
    // These are complete field names without a %d. Cash plans by quarter and for the year are
    // listed here because TermColumns has a cash plan template for months only.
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

void Reset()
{
    ExpenseDM->Reset();
    BudgetDM->Reset();
    ClientDM->Reset();
    Quarn2SysDM->Reset();
    Quarn2ClientParams->Reset();
    QUARN2StdDM->Reset();
    // The profiles and the line-key index are held outside the modules above, so they need their
    // own clearing.
    Budget_dm::ClearProfiles();
    TLineKeyIndex::Instance().Clear();
}

void Install(qint64 firstYear, const QStringList& lineKeyFields)
{
    // Starting from empty makes a repeated Install independent of what an earlier one, or the code
    // run since, left behind.
    Reset();
    ExpenseDM->SetTerms(Terms(firstYear));
    ExpenseDM->SetTermColumns(LinesProvider, TermColumns());
    ExpenseDM->SetProviderColumns(LinesProvider, ProviderColumns());
    // Must agree with the number of year terms that Terms builds; change both together.
    BudgetDM->SetBudgetPeriod(3);
    ClientDM->AddTerritory(21, QStringLiteral("Центральный район"));
    Quarn2SysDM->SetLimDocModuleEnabled(true);
    Quarn2SysDM->SetCanChangeAssign(true);
    Quarn2SysDM->SetCanChangeLimit(true);
    Budget_dm::SetProfile(QStringLiteral("EXPENSE_LINE"), lineKeyFields);
}

QStringList KbkFields()
{
    // Only returns the names. Install registers just "EXPENSE_LINE", so a caller that wants these
    // fields as a profile has to set it.
    return {QStringLiteral("KFSR_CODE"), QStringLiteral("KCSR_CODE"), QStringLiteral("KVR_CODE"),
            QStringLiteral("KESR_CODE"), QStringLiteral("KADMR_CODE"), QStringLiteral("KDF_CODE"),
            QStringLiteral("KDE_CODE"), QStringLiteral("KDR_CODE"), QStringLiteral("PURPOSEFULGRANT_ID"),
            QStringLiteral("FSR_ID")};
}

void LoadLineGroups(EmulatedServer& server)
{
    // AddTable replaces a table of the same name, so calling this twice does not double the rows.
    // The values below follow the column order, CODE then CAPTION.
    TEmulatedTable& groups = server.AddTable(QString::fromLatin1(TExpenseDM::LineGroupProvider),
                                             {QStringLiteral("CODE"), QStringLiteral("CAPTION")});
    groups.AddRow({QStringLiteral("1"), QStringLiteral("Оплата труда")});
    groups.AddRow({QStringLiteral("2"), QStringLiteral("Прочие расходы")});
    groups.AddRow({QStringLiteral("3"), QStringLiteral("Закупки")});
    groups.AddRow({QStringLiteral("4"), QStringLiteral("Текущие расходы")});
    // Comes last because the read returns the rows the table holds at that moment.
    ExpenseDM->LoadLineGroups();
}

} // namespace BudgetClientSetup

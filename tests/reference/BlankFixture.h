#pragma once
// A budget client with three classification segments for the rule tests:
// KFSR (mask "22", 4 positions), KCSR ("$34", 7) and KVR ("3", 3), the
// default purposeful grant 44 of budget 7, grant 9 coded "001" and
// organisation 5 "Школа №1".

#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Quarn2Veskar/Client_dm.h"
#include "Veskar/Std_dm.h"
#include "Veskar/SysDM.h"
#include "reference/PlanDoc_Utils.h"

#include <gtest/gtest.h>
#include <memory>

class BlankFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Budgetcodeutils::ClearCodeTypes();
        Budgetcodeutils::SetCodeType("KFSR", "22", "КФСР");
        Budgetcodeutils::SetCodeType("KCSR", "$34", "КЦСР");
        Budgetcodeutils::SetCodeType("KVR", "3", "КВР");
        Budget_dm::ClearProfiles();
        Budget_dm::SetProfile("EXPENSE_KBK_ONLY", {"KFSR_CODE", "KCSR_CODE", "KVR_CODE"});
        FPreviousSysDM = SysDM;
        FSysDM.SetBudgetID(7);
        SetSysDM(&FSysDM);
        FClientDM.SetDefPurposefulGrant(7, 44);
        FClientDM.SetPurposefulgrantCode(9, "001");
        InstallClientDM(&FClientDM);
        FStdDM.SetOrgCaption(5, "Школа №1");
        InstallStdDM(&FStdDM);
    }

    void TearDown() override
    {
        InstallStdDM(nullptr);
        InstallClientDM(nullptr);
        SetSysDM(FPreviousSysDM);
        Budget_dm::ClearProfiles();
        Budgetcodeutils::ClearCodeTypes();
    }

    // A rule over KFSR and KVR (KCSR left free), any recipient and grant.
    static TRule* NewRule(qint64 ID, const QString& KFSR, const QString& KVR = "***")
    {
        auto* rule = new TRule(ID);
        rule->Coords.SetValue("KFSR_CODE", KFSR);
        rule->Coords.SetValue("KVR_CODE", KVR);
        return rule;
    }
    static std::unique_ptr<TRule> Rule(qint64 ID, const QString& KFSR, const QString& KVR = "***")
    {
        return std::unique_ptr<TRule>(NewRule(ID, KFSR, KVR));
    }
    // The rule of one budget line.
    static std::unique_ptr<TRule> LineRule(const QString& Attributes)
    {
        IXMLDOMDocument doc = NewDocument();
        EXPECT_TRUE(doc.loadXML("<LINE " + Attributes + "/>"));
        auto rule = std::make_unique<TRule>(-1);
        rule->AssignFromBudgetLineXML(doc.documentElement());
        return rule;
    }

    TSysDM FSysDM;
    TSysDM* FPreviousSysDM = nullptr;
    TClientDM FClientDM;
    TStdDM FStdDM;
};

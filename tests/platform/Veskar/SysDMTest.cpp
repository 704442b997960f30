#include "Veskar/SysDM.h"
#include "host/testing/TestHost.h"

#include <gtest/gtest.h>

TEST(SysDM, FixtureTables)
{
    ASSERT_EQ(SysDM, &TestHost().SysDMFixture());
    SysDM->SetBudgetID(2024);
    SysDM->SetSysParam(QStringLiteral("planning.full"), QStringLiteral("1"));
    SysDM->SetSysParam(QStringLiteral("budget.year_lim_period"), QStringLiteral("00"));
    SysDM->SetSysRight(QStringLiteral("BudgetLine.MayChangeScope"), true);
    SysDM->SetReferenceAccessMode(QStringLiteral("ESTIMATE"), TReferenceAccessMode::ramEdit);
    SysDM->AddDocumentClass({11, QStringLiteral("Заявка"), QStringLiteral("LIMDOC")});

    EXPECT_EQ(SysDM->BudgetID(), 2024);
    EXPECT_EQ(SysDM->GetSysParamValue(QStringLiteral("Planning.Full"), false, QStringLiteral("0")), QStringLiteral("1"));
    EXPECT_EQ(SysDM->GetSysParamValue(QStringLiteral("budget.year_lim_period"), true, QStringLiteral("0")), QStringLiteral("00"));
    EXPECT_EQ(SysDM->GetSysParamValue(QStringLiteral("estimate.actual"), false, QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_TRUE(SysDM->HasSysRight(QStringLiteral("budgetline.maychangescope")));
    EXPECT_FALSE(SysDM->HasSysRight(QStringLiteral("BudgetLine.MaySetControl")));
    EXPECT_EQ(SysDM->GetReferenceAccessMode(QStringLiteral("LINEGROUP")), TReferenceAccessMode::ramFull);
    EXPECT_EQ(SysDM->GetReferenceAccessMode(QStringLiteral("ESTIMATE")), TReferenceAccessMode::ramEdit);
    EXPECT_EQ(SysDM->GetClientDocumentNameFromDocClassID(11), QStringLiteral("LIMDOC"));
    EXPECT_EQ(SysDM->GetClientDocumentNameFromDocClassID(12), QString());
}

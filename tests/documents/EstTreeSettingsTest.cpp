// The filter panel and its registry settings: the round trip under the host's
// forms key with both spellings of the kind-reversal key, missing and malformed
// values, a filter change the host refuses, clearing, and Init's forced states.
#include "documents/EstTreeFixture.h"

#include "controls/Actions.h"
#include "documents/EstimateTree_Filter.h"
#include "services/Settings.h"

#include <QComboBox>

namespace {

const QString kKey = QStringLiteral("Software\\Quarn2\\Forms\\frmEstimates_EstimateTree");

TEST_F(EstTreeFixture, SettingsGoUnderTheFormsKeyAndComeBack)
{
    InitAndRefresh("");
    EXPECT_EQ(Frame->RegistryKey(), kKey);
    Frame->fltr_EstKind->SetValue(Variant(QStringLiteral("1,2")));
    Frame->fltr_EstKindRevers->SetChecked(true);
    Frame->fltr_Estype->setCurrentIndex(2);
    Frame->ShowFilterPanel->SetChecked(true);
    Frame->resize(333, 200);
    Frame->SaveParams();
    TRegistry registry(&Host.Settings());
    ASSERT_TRUE(registry.OpenKey(kKey, false));
    EXPECT_EQ(registry.ReadInteger("Width"), 333);
    EXPECT_EQ(registry.ReadString("USERFILTER_ESKINDREVERS"), "1"); // the registry's spelling
    EXPECT_EQ(registry.ReadString("USERFILTER_ESTKIND_ID_LIST"), "1,2");
    EXPECT_EQ(registry.ReadString("USERFILTER_ESTYPE"), "2");

    auto* other = Create<TEstTreeFrame>(&Owner);
    other->Init(nullptr, "", 1);
    other->LoadParams();
    EXPECT_EQ(other->width(), 333);
    EXPECT_EQ(other->fltr_EstKind->Value().ToString(), "1,2");
    EXPECT_TRUE(other->fltr_EstKindRevers->Checked());
    EXPECT_EQ(other->fltr_Estype->currentIndex(), 2);
    EXPECT_FALSE(other->FilterPanel->isHidden());
    // Applied, the reversal reaches the filter through Merge's spelling.
    other->ApplyUserFilter();
    other->RefreshTree(1, true);
    EXPECT_EQ(other->GetEstimateNodeByID(1),
              nullptr); // kinds 1 and 2 reversed, ESTYPE 1 wanted: none
    TComponent::Free(other);
}

TEST_F(EstTreeFixture, MissingOrMalformedSettingsChangeNothing)
{
    InitAndRefresh("");
    Frame->LoadParams(); // no key: nothing happens
    Frame->resize(200, 100);
    TRegistry registry(&Host.Settings());
    registry.OpenKey(kKey, true);
    registry.WriteString("ACTUAL", "1");
    EXPECT_THROW(Frame->LoadParams(), ERegistryException); // no Width
    registry.WriteString("Width", "широко");
    EXPECT_THROW(Frame->LoadParams(), ERegistryException);
    EXPECT_FALSE(Frame->fltr_Actual->Checked());
    EXPECT_EQ(Frame->width(), 200);
    registry.WriteString("Width", "250 "); // a trailing blank is no number
    EXPECT_THROW(Frame->LoadParams(), ERegistryException);
    registry.WriteInteger("Width", 250);
    registry.WriteString("USERFILTER_ESTYPE", "x");
    registry.WriteString("USERFILTER_BUDGETTYPE", "2 ");
    Frame->LoadParams();
    EXPECT_EQ(Frame->fltr_Estype->currentIndex(), 0);
    EXPECT_EQ(Frame->fltr_BudgetType->currentIndex(), 0);
    EXPECT_TRUE(Frame->fltr_Actual->Checked());
    EXPECT_EQ(Shape().size(), 6); // loading does not apply the filter
}

TEST_F(EstTreeFixture, AFilterChangeRebuildsTheTreeUnlessTheHostRefuses)
{
    InitAndRefresh("");
    bool allow = false;
    Frame->Tree->OnChanging = [&](QObject* sender, TTreeNode*, bool& a) {
        a = allow || sender != Frame;
    };
    Frame->fltr_Org->SetValue(Variant(QStringLiteral("12")));
    EXPECT_THROW(Frame->ChangeUserFilter(false), EAbort);
    EXPECT_EQ(Shape().size(), 6); // the old tree
    allow = true;
    Frame->ChangeUserFilter(false);
    EXPECT_EQ(Shape(), QStringList()); // every sample estimate belongs to 11

    Frame->ClearFilterActionExecute();
    EXPECT_TRUE(Frame->fltr_Org->Value().IsNull());
    EXPECT_EQ(Shape().size(), 6);

    Frame->fltr_Budget->Clear(); // an emptied budget: every budget
    Frame->ApplyUserFilter();
    EXPECT_EQ(Frame->Filter()->BudgetID(), -1);
}

TEST_F(EstTreeFixture, InitForcesTheActualBoxWithoutRefreshingAndSetsTheEditCaption)
{
    Host.SysDMFixture().SetSysParam("estimate.actual", "1");
    Frame->Init(nullptr,
                "ACTUAL_FORCE=0,INTER_BUDG_TRANS_FLAG=1,\"USERFILTER_ORGACCTYPE_ID_LIST=1,5\","
                "AccTypesReadOnly=1",
                1);
    EXPECT_FALSE(Frame->fltr_Actual->isEnabled());
    EXPECT_FALSE(Frame->fltr_Actual->Checked()); // forced off
    EXPECT_TRUE(Frame->IsTreeEmpty());           // decided: no refresh before the data set opened
    EXPECT_TRUE(Frame->fltr_cbInterBudgTrans->Checked());
    EXPECT_FALSE(Frame->fltr_cbInterBudgTrans->isEnabled());
    EXPECT_EQ(Frame->fltr_OrgAccType->Value().ToString(), "1,5");
    EXPECT_TRUE(Frame->fltr_OrgAccType->ReadOnly());
    EXPECT_EQ(Frame->EditAction->Caption(), "&Просмотреть");
    EXPECT_FALSE(Frame->MultiSelect());
}

TEST_F(EstTreeFixture, AccTypesReadOnlyOutsideA32BitIntegerReadsTheDefault)
{
    // The host creates a frame and calls Init once.
    const auto initFresh = [this](const QString& params) {
        TComponent::Free(Frame);
        Frame = Create<TEstTreeFrame>(&Owner);
        InitAndRefresh(params);
    };
    initFresh("AccTypesReadOnly=1");
    EXPECT_TRUE(Frame->fltr_OrgAccType->ReadOnly());
    initFresh("AccTypesReadOnly=4294967297"); // no wrap onto 1
    EXPECT_FALSE(Frame->fltr_OrgAccType->ReadOnly());
    initFresh("AccTypesReadOnly=9223372036854775807");
    EXPECT_EQ(Frame->Filter()->AccTypesReadOnly(), 0);
    initFresh("\"AccTypesReadOnly=1 \"");
    EXPECT_FALSE(Frame->fltr_OrgAccType->ReadOnly());
}

} // namespace

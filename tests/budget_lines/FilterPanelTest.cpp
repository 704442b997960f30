// The filter panel of the lines grid: the profile-driven layout, the parameter
// text per control, the multi-budget variants, clearing and the estimate-type hook.
#include "budget_lines/ExpFilter_Frame.h"
#include "host/testing/BudgetClientSetup.h"
#include "host/testing/TestHost.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Veskar/ReferenceEdit.h"
#include "Veskar/StdCtrls.h"
#include "rtl/Exceptions.h"
#include "rtl/StringList.h"

#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

namespace {

// SetUp puts the profile, budget 7 and two code masks into shared state before a test builds its
// panel. A test that needs another profile sets it and then builds a new panel.
class FilterPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BudgetClientSetup::Install(2024, {QStringLiteral("RECIPIENT_ID"), QStringLiteral("KFSR_CODE")});
        Budget_dm::SetProfile(QStringLiteral("EXPENSE_KBK"), BudgetClientSetup::KbkFields());
        TestHost().SysDMFixture().SetBudgetID(7);
        Budgetcodeutils::SetCodeType(QStringLiteral("KFSR"), QStringLiteral("22"), QStringLiteral("КФСР"));
        // The digits are group lengths: 2+1+2+5 digits with three dots make a code 13 characters
        // wide. "22" above gives 2+2 digits and one dot, so 5 characters. The width checks below
        // rest on these two numbers.
        Budgetcodeutils::SetCodeType(QStringLiteral("KCSR"), QStringLiteral("2125"), QStringLiteral("КЦСР"));
    }
    // The code types are held apart from the client setup, so both need clearing, or the masks
    // would carry over into the next test.
    void TearDown() override
    {
        BudgetClientSetup::Reset();
        Budgetcodeutils::ClearCodeTypes();
    }

    // The budget mode is set before Init, so the panel is initialised as a single-budget or
    // multi-budget one. The callback captures the fixture and counts change notifications.
    std::unique_ptr<TExpFilterFrame> Panel(bool multiBudget = false)
    {
        auto panel = std::make_unique<TExpFilterFrame>(nullptr);
        panel->SetBudgetFilter(multiBudget);
        panel->Init(nullptr, [this](TComponent*) { ++changes; }, nullptr);
        return panel;
    }

    // A running count since the panel was built. A test that measures one action sets it to zero
    // just before that action.
    int changes = 0;
};

TEST_F(FilterPanelTest, AnUnusedCoordinateTakesNoRoom)
{
    auto full = Panel();
    // The panel is never shown, so isVisible would be false for its controls in either case.
    // isHidden tells which ones were hidden on purpose.
    EXPECT_FALSE(full->KDF_CODE->isHidden());
    EXPECT_EQ(full->LabelF->text(), QStringLiteral("КФСР:"));
    EXPECT_EQ(full->KFSR_CODE->x(), 6);
    EXPECT_EQ(full->chbKFSR->x(), 6);
    // The check box and the editor share the left edge at 6. The label starts 19 pixels further
    // right to leave room for the box.
    EXPECT_EQ(full->LabelF->x(), 6 + 19);
    EXPECT_EQ(full->KCSR_CODE->x(), 6 + full->KFSR_CODE->width() + 6);
    // Wide enough for the code laid out by its mask ("00.0.00.00000" at 7 pixels a character) and for the label.
    EXPECT_EQ(full->KCSR_CODE->width(), 13 * 7 + 30);
    // The wider of two needs wins: 5 code characters give 65 pixels, the 5-character label gives
    // 58, so 65 is expected.
    EXPECT_EQ(full->KFSR_CODE->width(), std::max(5 * 7 + 30, 5 * 7 + 23));
    // Remembered from the full layout: once KDF is gone, the next editor, KDE, must start at
    // exactly this position.
    const int kdfLeft = full->KDF_CODE->x();

    QStringList withoutKdf = BudgetClientSetup::KbkFields();
    withoutKdf.removeAll(QStringLiteral("KDF_CODE"));
    Budget_dm::SetProfile(QStringLiteral("EXPENSE_KBK"), withoutKdf);
    auto narrow = Panel();
    EXPECT_TRUE(narrow->KDF_CODE->isHidden());
    EXPECT_TRUE(narrow->Label2->isHidden());
    EXPECT_TRUE(narrow->chbKDF->isHidden());
    EXPECT_EQ(narrow->KDE_CODE->x(), kdfLeft);
    // The territory follows the financing source on the codes' row.
    EXPECT_EQ(narrow->reTerritory->x(), narrow->FSR_ID->x() + narrow->FSR_ID->width() + 5);
    // The territory editor takes the rest of the row and stops 5 pixels short of the panel's right
    // edge.
    EXPECT_EQ(narrow->reTerritory->width(), narrow->width() - narrow->reTerritory->x() - 5);
    EXPECT_TRUE(narrow->reBudget->isHidden());
    EXPECT_EQ(narrow->Label8->text(), QStringLiteral("Бюджетополучатель:"));
}

TEST_F(FilterPanelTest, ParameterTextPerControl)
{
    // One value goes under the plain name and several under the _LIST name: "5" gives
    // RECIPIENT_ID, "5,6" gives RECIPIENT_ID_LIST. The estimate type is the combo index less one,
    // so index 3 gives "2", while index 0 and no selection both give an empty value.
    struct Case { const char* what; std::function<void(TExpFilterFrame&)> set; const char* key; const char* value; };
    const Case cases[] = {
        {"recipient", [](TExpFilterFrame& p) { p.reRecipient->SetValue(Variant("5")); }, "RECIPIENT_ID", "5"},
        {"recipients", [](TExpFilterFrame& p) { p.reRecipient->SetValue(Variant("5,6")); }, "RECIPIENT_ID_LIST", "5,6"},
        {"except", [](TExpFilterFrame& p) { p.reRecipient->SetValue(Variant("5")); p.chbRecipient->SetChecked(true); }, "RECIPIENT_ID_EXCEPT", "1"},
        {"kfsr", [](TExpFilterFrame& p) { p.KFSR_CODE->SetValue(Variant("0102")); }, "KFSR_CODE", "0102"},
        {"kdr", [](TExpFilterFrame& p) { p.KDR_CODE->SetValue(Variant("7")); }, "KDR_CODE", "7"},
        {"grant", [](TExpFilterFrame& p) { p.PURPOSEFULGRANT_ID->SetValue(Variant("12")); }, "PURPOSEFULGRANT_ID", "12"},
        {"financing", [](TExpFilterFrame& p) { p.FSR_ID->SetValue(Variant("2")); }, "FSR_ID", "2"},
        {"territory", [](TExpFilterFrame& p) { p.reTerritory->SetValue(Variant("21")); }, "TERRITORY_ID", "21"},
        {"organisation", [](TExpFilterFrame& p) { p.reOrg->SetValue(Variant("3,4")); }, "ORG_ID_LIST", "3,4"},
        {"recipient's territory", [](TExpFilterFrame& p) { p.reTerritoryRecipient->SetValue(Variant("8")); }, "TERRITORY_RECIPIENT_ID", "8"},
        {"estimate kind", [](TExpFilterFrame& p) { p.ESTKIND_ID->SetValue(Variant("2")); }, "ESTKIND_ID", "2"},
        {"all estimates", [](TExpFilterFrame& p) { p.cbxEstype->setCurrentIndex(0); }, "ESTYPE", ""},
        {"budget expenses", [](TExpFilterFrame& p) { p.cbxEstype->setCurrentIndex(1); }, "ESTYPE", "0"},
        {"СМС", [](TExpFilterFrame& p) { p.cbxEstype->setCurrentIndex(3); }, "ESTYPE", "2"},
        {"no estimate type", [](TExpFilterFrame& p) { p.cbxEstype->setCurrentIndex(-1); }, "ESTYPE", ""},
        {"zero lines hidden", [](TExpFilterFrame& p) { p.SetHideNullLines(true); }, "NOT_NULL", "1"},
        {"current budget", [](TExpFilterFrame&) {}, "BUDGET_ID", "7"},
    };
    for (const Case& c : cases) {
        // A new panel for each case keeps the value set by one case out of the parameters of the
        // next.
        auto panel = Panel();
        c.set(*panel);
        TStringList list;
        // Parsing as comma text undoes the quoting, so a value that itself holds a comma, such as
        // "3,4", comes back whole.
        list.SetCommaText(panel->GetFilterParams(nullptr));
        // The name is looked up first because Values returns an empty text for a missing name too.
        // Without this the cases that expect an empty ESTYPE would pass even if it were not
        // written.
        EXPECT_GE(list.IndexOfName(QString::fromUtf8(c.key)), 0) << c.what;
        EXPECT_EQ(list.Values(QString::fromUtf8(c.key)), QString::fromUtf8(c.value)) << c.what;
        // When zero lines are shown the parameter must be absent altogether, not present with
        // another value.
        EXPECT_EQ(list.IndexOfName(QStringLiteral("NOT_NULL")) >= 0, panel->HideNullLines()) << c.what;
    }
}

TEST_F(FilterPanelTest, TheCallersListKeepsTheParamsAndNoneIsLeftBehindWithout)
{
    auto panel = Panel();
    panel->KFSR_CODE->SetValue(Variant("0102"));
    TStringList list;
    list.Add(QStringLiteral("OLD=1"));
    // The list is replaced, not extended: OLD=1 is gone afterwards and the list holds the same
    // text that is returned.
    const QString text = panel->GetFilterParams(&list);
    EXPECT_EQ(text, QStringLiteral("KFSR_CODE=0102,ESTYPE=,BUDGET_ID=7"));
    EXPECT_EQ(list.CommaText(), text);
    EXPECT_EQ(panel->GetFilterParams(nullptr), text);
    EXPECT_EQ(panel->GetFilterParamsForCategories(), QStringLiteral("KFSR_CODE=0102,ESTYPE=,BUDGET_ID=7"));
    panel->SetHideNullLines(true);
    // NOT_NULL stands between the codes and ESTYPE. The comparison is of whole text, so a change
    // of order fails here as well.
    EXPECT_EQ(panel->GetFilterParamsForCategories(), QStringLiteral("KFSR_CODE=0102,NOT_NULL=1,ESTYPE=,BUDGET_ID=7"));
}

TEST_F(FilterPanelTest, AcrossBudgetsTheBudgetComesFromItsEditorAndGrantsByCode)
{
    auto panel = Panel(true);
    EXPECT_FALSE(panel->reBudget->isHidden());
    EXPECT_EQ(panel->PURPOSEFULGRANT_ID->KeyField(), QStringLiteral("CODE"));
    EXPECT_FALSE(panel->PURPOSEFULGRANT_ID->ReferenceOnly());
    panel->reBudget->SetValue(Variant("3,4"));
    // "A1" is no number. It can be entered because the grant editor is keyed by CODE here and
    // accepts typed text, and it travels as PURPOSEFULGRANT_CODE.
    panel->PURPOSEFULGRANT_ID->SetValue(Variant("A1"));
    TStringList list;
    list.SetCommaText(panel->GetFilterParams(nullptr));
    EXPECT_EQ(list.Values(QStringLiteral("BUDGET_ID_LIST")), QStringLiteral("3,4"));
    // The fixture's current budget 7 must not be sent beside the chosen budgets.
    EXPECT_EQ(list.IndexOfName(QStringLiteral("BUDGET_ID")), -1);
    EXPECT_EQ(list.Values(QStringLiteral("PURPOSEFULGRANT_CODE")), QStringLiteral("A1"));
    EXPECT_EQ(list.IndexOfName(QStringLiteral("PURPOSEFULGRANT_ID")), -1);
}

TEST_F(FilterPanelTest, ClearFilterResetsTheEstimateTypeAndTheDemandedSwitch)
{
    auto panel = Panel();
    panel->cbxEstype->setCurrentIndex(2);
    panel->chbDemandedHide->SetChecked(true);
    panel->reOrg->SetValue(Variant("5"));
    EXPECT_FALSE(panel->GetIsEmpty());
    // Setting the controls above may already have raised notifications, so the count starts again
    // here.
    changes = 0;
    panel->ClearFilter();
    EXPECT_EQ(panel->cbxEstype->currentIndex(), 0);
    EXPECT_FALSE(panel->chbDemandedHide->Checked());
    EXPECT_TRUE(panel->GetIsEmpty());
    // Three controls are reset, yet the owner hears of it once.
    EXPECT_EQ(changes, 1);
    panel->cbxEstype->setCurrentIndex(1);
    // Index 0 counts as an empty filter although ESTYPE is still written for it. Index 1 is a real
    // choice.
    EXPECT_FALSE(panel->GetIsEmpty());
}

TEST_F(FilterPanelTest, MultiSelectReplacesTheEditorsParameters)
{
    auto panel = Panel();
    panel->KESR_CODE->SetRefParams(QStringLiteral("ANAL_KIND=2"));
    panel->SetMultiSelectKBK(true);
    // The earlier ANAL_KIND=2 is overwritten, not merged with the new parameter.
    EXPECT_EQ(panel->KESR_CODE->RefParams(), QStringLiteral("MULTISELECT=1"));
    EXPECT_EQ(panel->FSR_ID->RefParams(), QStringLiteral("MULTISELECT=1"));
    panel->SetMultiSelectKBK(false);
    EXPECT_TRUE(panel->PURPOSEFULGRANT_ID->RefParams().isEmpty());
    // The organisation editor has its own multi-select parameters, which remain when the switch is
    // turned off.
    EXPECT_EQ(panel->reOrg->RefParams(), QStringLiteral("MULTISELECT=1,CAPTION=Организация-владелец бланка расходов"));
}

TEST_F(FilterPanelTest, EstimateKindsTakeDigitsCommasAndBlanksAndShowTheCaptionsAsHint)
{
    auto panel = Panel();
    panel->ESTKIND_ID->TypeText(QStringLiteral("1, 2"));
    panel->ESTKIND_ID->Commit();
    EXPECT_EQ(panel->ESTKIND_ID->Value().ToString(), QStringLiteral("1, 2"));
    // The semicolon is rejected at Commit, not while typing. The exception leaves the last
    // accepted value "1, 2" in place, as checked after the catch.
    panel->ESTKIND_ID->TypeText(QStringLiteral("1;2"));
    try {
        panel->ESTKIND_ID->Commit();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Неверный формат Типа бланков расходов"));
    }
    EXPECT_EQ(panel->ESTKIND_ID->Value().ToString(), QStringLiteral("1, 2"));

    TTestClientObject* window = TestHost().Tree().AddWindow(QStringLiteral("\\LINES\\Frame"));
    panel->SetObj(window);
    // The window now holds a plain pointer to the panel. It is cleared at the end of the test,
    // before the panel is destroyed.
    window->SetNotifyHandler(panel.get());
    // The click opens a reference as a child of the window, named by the editor's path. The host
    // then plays the user's choice: ID becomes the value and CAPTION the hint.
    panel->ESTKIND_ID->Click();
    auto* ref = static_cast<TTestClientObject*>(window->FindChild(QStringLiteral("FilterFrame.ESTKIND_ID")));
    ASSERT_NE(ref, nullptr);
    ref->SetChosenField(QStringLiteral("ID"), Variant("2,3"));
    ref->SetChosenField(QStringLiteral("CAPTION"), Variant("Казённые,Бюджетные"));
    TestHost().Tree().deliverResult(ref, NE_CHILD_RESULT);
    EXPECT_EQ(panel->ESTKIND_ID->Value().ToString(), QStringLiteral("2,3"));
    EXPECT_EQ(panel->ESTKIND_ID->Hint(), QStringLiteral("Казённые,Бюджетные"));
    window->SetNotifyHandler(nullptr);
}

TEST_F(FilterPanelTest, FinancingSourceTakesDigitsAndCommas)
{
    auto panel = Panel();
    // Backspace has to pass along with digits and the comma, or typed text could not be corrected.
    for (const auto& [typed, kept] : {std::pair{u'7', true}, std::pair{u',', true}, std::pair{u'x', false}, std::pair{u'\b', true}}) {
        QChar key(typed);
        // The key is passed by reference, and the handler rejects it by setting it to null.
        panel->FSR_IDKeyPress(panel->FSR_ID, key);
        EXPECT_EQ(!key.isNull(), kept) << char(typed);
    }
}

} // namespace

/*
 * Runs TEstimateBlankProcessor against real controls: blank rules arrive as XML through its load
 * event, a one-row data set supplies the budget line, and the outcome shows in the tree selection,
 * the editors' masks and locks, the label and the row itself. Line() fills the row, opens the data
 * set and then calls SetNewEstimate(), the step that applies the blank. Settings that should
 * influence that step, such as read-only mode, must therefore be made before Line().
 */
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Quarn2Veskar/Client_dm.h"
#include "Quarn2Veskar/CoordinateForm.h"
#include "Quarn2Veskar/Expense_dm.h"
#include "Veskar/ReferenceEdit.h"
#include "Veskar/SysDM.h"
#include "host/server/EmulatedServer.h"
#include "host/testing/TestHost.h"
#include "reference/EstBlankProcessor.h"
#include "tests/documents/EstimateFixture.h"
#include "tests/reference/BlankFixture.h"
#include "tovel_lib_rt/QvTreeView.h"

#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The blank: rules nested two and three deep, with each recipient and grant kind.
const char* const kBlank = R"(<ESTIMATE ID="101"><ESTBLANK>
  <ESTBLANK ID="3" CAPTION="Налоги" KFSR_MASK="0102" KVR_MASK="85*"/>
  <ESTBLANK ID="2" CAPTION="Органы власти" KFSR_MASK="0102"/>
  <ESTBLANK ID="1" CAPTION="Общие вопросы" KFSR_MASK="01**"/>
  <ESTBLANK ID="4" CAPTION="Оплата труда" KFSR_MASK="0102" KVR_MASK="12*" RECIPIENT_KIND="2" RECIPIENT_ID="11"/>
  <ESTBLANK ID="5" CAPTION="Образование" KFSR_MASK="07**"/>
  <ESTBLANK ID="6" CAPTION="Дошкольное" KFSR_MASK="0701" KCSR_MASK="02*****" PURPOSEFULGRANT_KIND="2" PURPOSEFULGRANT_ID="7"/>
  <ESTBLANK ID="7" CAPTION="Без целевых" KFSR_MASK="1001" RECIPIENT_KIND="1" PURPOSEFULGRANT_KIND="1"/>
</ESTBLANK></ESTIMATE>)";

class BlankProcessorTest : public BlankFixture
{
protected:
    void SetUp() override
    {
        // The base set-up must come first: it clears the profiles, so an EXPENSE_KBK profile
        // registered earlier would be lost.
        BlankFixture::SetUp();
        Budget_dm::SetProfile("EXPENSE_KBK", {"KFSR_CODE", "KCSR_CODE", "KVR_CODE", "PURPOSEFULGRANT_ID"});
        // The host's estimates: 101 and 102 of kind 2.
        ExpenseDM->Reset();
        ExpenseDM->AddEstKind(2, "Бюджетная смета");
        AddEstimateRow(TestHost().Server(), {{"ID", "101"}, {"ESTKIND_ID", "2"}});
        AddEstimateRow(TestHost().Server(), {{"ID", "102"}, {"ESTKIND_ID", "2"}});

        // Column order matters. These five fields come first and the four profile fields follow
        // (KFSR, KCSR, KVR, grant), and the tests fill TNRow by position in that order.
        for (const char* name : {"ID", "ESTIMATE_ID", "BUDGET_ID", "RECIPIENT_ID", "FSR_ID"})
            store.FieldData().Add(name, dtLong);
        Budget_dm::ApplyProfileToDataStoreFields("EXPENSE_KBK", &store);
        store.Open();
        for (const char* name : {"ID", "ESTIMATE_ID", "BUDGET_ID", "RECIPIENT_ID", "FSR_ID"})
            cds.AddField<TLargeintField>(name);
        Budget_dm::ApplyProfileToDataSet("EXPENSE_KBK", &cds);
        cds.SetDataStore(&store);
        ds.SetDataSet(&cds);

        panel = std::make_unique<TCoordinateForm>(static_cast<TComponent*>(nullptr));
        panel->SetName("CodesPanel");
        panel->SetProfile("EXPENSE_KBK");
        panel->SetDataSource(&ds);
        recipient = std::make_unique<TDBReferenceEdit>(static_cast<TComponent*>(nullptr));
        recipient->SetDataSource(&ds);
        recipient->SetDataField("RECIPIENT_ID");
        processor = std::make_unique<TEstimateBlankProcessor>();
        // Parses BlankXml anew on each call, so a test can swap the text between loads, and Loads
        // shows whether the processor asked again or used what it had.
        processor->OnLoadEstimateBlankEvent = [this] {
            ++Loads;
            IXMLDOMDocument doc = NewDocument();
            EXPECT_TRUE(doc.loadXML(BlankXml));
            return doc.documentElement();
        };
        processor->Init(recipient.get(), panel.get(), &label, &tree, &cds, "");
    }
    void TearDown() override
    {
        // The processor was handed plain pointers to the panel and the recipient editor, so it
        // goes before them.
        processor.reset();
        panel.reset();
        recipient.reset();
        ExpenseDM->Reset();
        BlankFixture::TearDown();
    }

    // One document row: "KFSR,KCSR,KVR,RECIPIENT,GRANT" ("" leaves a field empty).
    void Line(const QString& values, qint64 estimate = 101)
    {
        // split() keeps empty parts, so "1001,0000000,111,,44" still gives five values with an
        // empty recipient. All four commas are required, since v[4] is read unconditionally.
        const QStringList v = values.split(',');
        store.Clear();
        store.AddRow(TNRow{"1", QString::number(estimate), "7", v[3], "", v[0], v[1], v[2], v[4]});
        cds.Open();
        cds.First();
        processor->SetNewEstimate(false);
    }
    QString F(const char* name) const { return cds.FieldByName(name)->AsString(); }
    TDBReferenceEdit* Editor(const char* field) const { return panel->FinRefEditComponent(field); }
    // Zero means that there is no blank or no selected node; the rules in kBlank are numbered from
    // 1, so the two cannot be confused.
    qint64 Selected() const
    {
        return processor->Blank() && tree.Selected()
                   ? static_cast<TRule*>(tree.Selected()->Data())->RowID()
                   : 0;
    }

    TNDataStore store;
    TNDataSet cds;
    TDataSource ds;
    TQvTreeView tree;
    QLabel label;
    std::unique_ptr<TCoordinateForm> panel;
    std::unique_ptr<TDBReferenceEdit> recipient;
    std::unique_ptr<TEstimateBlankProcessor> processor;
    QString BlankXml = kBlank;
    int Loads = 0;
};

// The deepest rule that accepts the line is selected; the editors get its
// masks (fixed positions as literals) and its fixed values land in the row.
TEST_F(BlankProcessorTest, RuleSelectionAndMasksUnderNestedRules)
{
    // In an edit mask a backslash makes the next character a literal and 9 is a digit slot: KVR
    // 85* becomes \8\59, with one free digit, while KFSR 0102 has none left and its editor is
    // read-only. For the last line, 0900 fits no rule, so root rule 1 (01**) is taken; its fixed
    // 01 overwrites the first two digits, the free 00 stays, and the row ends up as 0100.
    const struct {
        const char* line;
        qint64 rule;
        const char* kfsrMask;
        bool kfsrReadOnly;
        const char* kvrMask;
        const char* forced; // KFSR,KVR after the rule was forced
    } cases[] = {
        {"0102,0000000,851,5,44", 3, "\\0\\1\\.\\0\\2;1;*", true, "\\8\\59;1;*", "0102,851"},
        {"0102,0000000,129,11,44", 4, "\\0\\1\\.\\0\\2;1;*", true, "\\1\\29;1;*", "0102,129"},
        {"0102,0000000,129,5,44", 2, "\\0\\1\\.\\0\\2;1;*", true, "999;1;*",
         "0102,129"}, // another recipient
        {"0105,0000000,244,5,44", 1, "\\0\\1\\.99;1;*", false, "999;1;*", "0105,244"},
        {"0701,0200001,111,5,7", 6, "\\0\\7\\.\\0\\1;1;*", true, "999;1;*", "0701,111"},
        {"0701,0200001,111,5,44", 5, "\\0\\7\\.99;1;*", false, "999;1;*",
         "0701,111"}, // the default grant is no grant
        {"1001,0000000,111,,44", 7, "\\1\\0\\.\\0\\1;1;*", true, "999;1;*", "1001,111"},
        {"0900,0000000,111,5,44", 1, "\\0\\1\\.99;1;*", false, "999;1;*",
         "0100,111"}, // outside: the first root rule
    };
    // One processor serves all the lines, so each pass also checks that masks and locks of the
    // previous rule are undone, as when KFSR turns editable again for 0105.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Line(c.line);
        EXPECT_EQ(Selected(), c.rule);
        EXPECT_EQ(processor->SelectedRule()->RowID(), c.rule);
        EXPECT_EQ(Editor("KFSR_CODE")->EditMask(), c.kfsrMask);
        EXPECT_EQ(Editor("KFSR_CODE")->ReadOnly(), c.kfsrReadOnly);
        EXPECT_EQ(Editor("KVR_CODE")->EditMask(), c.kvrMask);
        EXPECT_FALSE(Editor("KVR_CODE")->ReadOnly());
        EXPECT_EQ(F("KFSR_CODE") + "," + F("KVR_CODE"), c.forced);
        EXPECT_TRUE(processor->IsBudgetLineAllowed());
    }
    EXPECT_EQ(Loads, 1); // one estimate: its element is read once
    EXPECT_EQ(label.text(), "Тип: Бюджетная смета");
    EXPECT_EQ(tree.Items()->Count(), 7);
}

// Typing reaches only the free positions of the rule's mask, and the typed
// code goes back to the row through the rule's conversion.
TEST_F(BlankProcessorTest, TypingIntoAMaskedCodeEditor)
{
    Line("0102,0000000,851,5,44");
    TDBReferenceEdit* kvr = Editor("KVR_CODE");
    EXPECT_EQ(kvr->EditText(), "851");
    // Rule 3 masks KVR as 85*, so the typed digit lands in the third position: 851 becomes 853.
    kvr->TypeText("3");
    EXPECT_EQ(kvr->EditText(), "853");
    kvr->TypeText("x"); // refused: the code stays
    EXPECT_EQ(kvr->EditText(), "853");
    kvr->TypeText("7");
    kvr->Exit();
    // The row is compared after Exit(), so the test does not fix the moment at which the typed
    // code is written.
    EXPECT_EQ(F("KVR_CODE"), "857");
    TDBReferenceEdit* kfsr = Editor("KFSR_CODE");
    EXPECT_TRUE(kfsr->ReadOnly());
    kfsr->TypeText("99");
    EXPECT_EQ(kfsr->EditText(), "01.02");
}

// In these cases a recipient set by the rule (kind 1 or 2) makes the editor read-only and the
// field not required, while kind 0 does the opposite, even though an empty recipient has by then
// become 0.
TEST_F(BlankProcessorTest, RecipientAndGrantLockingPerRuleKind)
{
    const struct {
        const char* line;
        bool recipientReadOnly;
        bool recipientRequired;
        const char* recipient;
        bool grantReadOnly;
        const char* grant;
    } cases[] = {
        {"0105,0000000,244,5,", false, true, "5", false,
         "44"}, // kind 0: kept; an empty grant gets the default
        {"0105,0000000,244,,9", false, true, "0", false, "9"}, // kind 0: an empty recipient gets 0
        {"0102,0000000,129,11,9", true, false, "11", false, "9"}, // recipient kind 2
        {"1001,0000000,111,,44", true, false, "0", true,
         "44"}, // kind 1: no recipient, the rule's default grant
        {"0701,0200001,111,5,7", false, true, "5", true, "7"}, // grant kind 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Line(c.line);
        EXPECT_EQ(recipient->ReadOnly(), c.recipientReadOnly);
        EXPECT_EQ(cds.FieldByName("RECIPIENT_ID")->Required(), c.recipientRequired);
        EXPECT_EQ(F("RECIPIENT_ID"), c.recipient);
        EXPECT_EQ(Editor("PURPOSEFULGRANT_ID")->ReadOnly(), c.grantReadOnly);
        EXPECT_EQ(F("PURPOSEFULGRANT_ID"), c.grant);
    }
}

TEST_F(BlankProcessorTest, ReadOnlyDocumentOutsideTheBlankKeepsItsRow)
{
    // Set before Line(), because Line() already applies the blank. In an editable document the
    // same 0900 would be forced to 0100; here it must survive with no rule selected.
    processor->SetIsReadOnly(true);
    Line("0900,0000000,111,5,9");
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(F("KFSR_CODE"), "0900");
    EXPECT_EQ(Editor("KVR_CODE")->EditMask(), "999;1;*");
    EXPECT_TRUE(Editor("KVR_CODE")->ReadOnly());
    EXPECT_FALSE(processor->IsBudgetLineAllowed());
}

// With no estimate there is no blank to limit the line: the codes, recipient and FSR_ID are reset
// to 0 and the grant 9 gives way to the default 44.
TEST_F(BlankProcessorTest, DocumentWithoutEstimate)
{
    processor->OnLoadEstimateBlankEvent = nullptr;
    label.setText("Тип: старый");
    // Written by hand because Line() can't leave the estimate empty and doesn't fill FSR_ID.
    store.AddRow(TNRow{"1", "", "7", "5", "3", "0102", "0000000", "851", "9"});
    cds.Open();
    processor->SetNewEstimate(false);
    EXPECT_EQ(label.text(), "");
    EXPECT_EQ(tree.Items()->Count(), 0);
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(Editor("KFSR_CODE")->EditMask(), "9999;1;*");
    EXPECT_TRUE(Editor("KFSR_CODE")->ReadOnly());
    for (const char* name : {"RECIPIENT_ID", "FSR_ID", "KFSR_CODE", "KCSR_CODE", "KVR_CODE"})
        EXPECT_EQ(F(name), "0") << name;
    EXPECT_EQ(F("PURPOSEFULGRANT_ID"), "44");
    EXPECT_TRUE(processor->IsBudgetLineAllowed());
}

TEST_F(BlankProcessorTest, SelectingARuleOutsideTheTreeRaisesAndLowersTheCounter)
{
    Line("0102,0000000,851,5,44");
    TRule stranger(99);
    try {
        // The rule is in no tree node, so the call must raise and leave both the old selection and
        // the change counter as they were.
        processor->set_SelectedRule(&stranger);
        FAIL() << "no node carries the rule";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Не найдено правило с RowID=99");
    }
    EXPECT_EQ(processor->RuleChanging(), 0);
    EXPECT_EQ(Selected(), 3);

    // The processor still follows the user's choice in the tree.
    TTreeNode* first = tree.Items()->GetFirstNode();
    EXPECT_TRUE(tree.SetSelected(first));
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(Editor("KFSR_CODE")->EditMask(), "\\0\\1\\.99;1;*");

    // A null rule is a valid argument: it clears the selection and returns the editor to the plain
    // four-digit mask without the dot.
    processor->set_SelectedRule(nullptr);
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(Editor("KFSR_CODE")->EditMask(), "9999;1;*");
}

TEST_F(BlankProcessorTest, TreeRefusesToLeaveTheBlankWhenItMayNotChange)
{
    Line("0102,0000000,851,5,44");
    processor->SetCanChangeBlank(false);
    // The answer is queued first, since the refused selection opens the message box inside
    // SetSelected(). Even moving from rule 3 up to rule 1, which contains it, counts as leaving.
    TestHost().MessageBox().QueueAnswer(1);
    EXPECT_FALSE(tree.SetSelected(tree.Items()->GetFirstNode()));
    ASSERT_EQ(TestHost().MessageBox().Calls().size(), 1u);
    EXPECT_EQ(TestHost().MessageBox().Calls()[0].Text, "Нельзя выходить за пределы бланка.");
    EXPECT_EQ(TestHost().MessageBox().Calls()[0].Flags, 0x10);
    EXPECT_EQ(Selected(), 3);
    // The recorded calls belong to the test host rather than to this fixture, so they are dropped
    // here.
    TestHost().MessageBox().Clear();
}

TEST_F(BlankProcessorTest, EstimateChangeDropsTheCachedElement)
{
    Line("0102,0000000,851,5,44", 101);
    processor->SetNewEstimate(false);
    EXPECT_EQ(Loads, 1);
    // The loader returns the same XML as before, so the second load can come only from the new
    // estimate number in the row.
    Line("0102,0000000,851,5,44", 102);
    EXPECT_EQ(Loads, 2);
}

TEST_F(BlankProcessorTest, MalformedBlankKeepsTheRulesItHad)
{
    Line("0102,0000000,851,5,44", 101);
    BlankXml =
        R"(<ESTIMATE ID="102"><ESTBLANK><ESTBLANK ID="x" KFSR_MASK="01**"/></ESTBLANK></ESTIMATE>)";
    // The row is replaced without Line(), which would itself make the throwing call outside the
    // expectation below.
    store.Clear();
    store.AddRow(TNRow{"1", "102", "7", "5", "", "0102", "0000000", "851", "44"});
    cds.Refresh();
    EXPECT_ANY_THROW(processor->SetNewEstimate(false));
    // The seven nodes are those of estimate 101: a rule ID that is not a number must not leave the
    // tree half replaced.
    EXPECT_EQ(tree.Items()->Count(), 7);
    EXPECT_EQ(processor->RuleChanging(), 0);
}

} // namespace

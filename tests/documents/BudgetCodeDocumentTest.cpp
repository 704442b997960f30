/*
 * Drives the budget-line editor and its assignment variant through a test host: each test opens a
 * form on the XML of a line, changes it, and reads back the fields, the selected rule, the XML or
 * the error. The line's estimate decides which blank applies; the test server returns that blank
 * as a set of rules, and the rule that fits the line's codes is selected and limits what may be
 * entered. Edits live in the form's dataset until Apply or OK puts them into its XML, which OK
 * hands to the host window. Code types, profiles and estimates are shared global state, so they
 * are filled before a form opens and cleared after it is freed.
 */
#include "Brondal/NDataSet.h"
#include "Brondal/Nerror.h"
#include "Brondal/Utils.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Quarn2Veskar/Client_dm.h"
#include "Quarn2Veskar/CoordinateForm.h"
#include "Veskar/MaskEdit.h"
#include "Veskar/ReferenceEdit.h"
#include "Veskar/SysDM.h"
#include "documents/BudgetCodeAssDocument_Form.h"
#include "host/testing/BudgetClientSetup.h"
#include "host/testing/TestClientTree.h"
#include "host/testing/TestHost.h"
#include "reference/EstBlankProcessor.h"
#include "tests/documents/EstimateFixture.h"
#include "tovel_lib_rt/QvDBEdit.h"
#include "tovel_lib_rt/QvTreeView.h"

#include <gtest/gtest.h>

namespace {

// The rules come as a flat list, but the tree nests them by mask: 0102 lies within 01**, so rule 2
// is a child of rule 1. A star stands for any digit. A line with 0102 and 851 fits rules 1, 2 and
// 3, and the narrowest, 3, is selected; 0109 with 244 fits rule 1 only. Rule 4 also asks for
// recipient 11.
const char* const kBlank = R"(<ESTIMATE ID="101" CAPTION="Администрация"><ESTBLANK>
  <ESTBLANK ID="1" CAPTION="Общие вопросы" KFSR_MASK="01**"/>
  <ESTBLANK ID="2" CAPTION="Органы власти" KFSR_MASK="0102"/>
  <ESTBLANK ID="3" CAPTION="Налоги" KFSR_MASK="0102" KVR_MASK="85*"/>
  <ESTBLANK ID="4" CAPTION="Оплата труда" KFSR_MASK="0102" KVR_MASK="12*" RECIPIENT_KIND="2" RECIPIENT_ID="11"/>
</ESTBLANK></ESTIMATE>)";

// A line of estimate 101 under rule 3, as the host hands it over.
QString LineXml(const QString& extra = QString(),
                const QString& codes = "KFSR_CODE=\"0102\" KVR_CODE=\"851\"")
{
    // The extra text is added to the same element, so it must not repeat an attribute that is
    // already written here: XML allows each name once. Other codes go in through the second
    // parameter instead.
    return "<BUDGETLINE ESTIMATE_ID=\"101\" BUDGET_ID=\"7\" RECIPIENT_ID=\"5\" " + codes +
           " KCSR_CODE=\"0000000\" PURPOSEFULGRANT_ID=\"44\" " + extra + "/>";
}

class BudgetCodeEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BudgetClientSetup::Install(
            2026, {"ESTIMATE_ID", "RECIPIENT_ID", "KFSR_CODE", "KCSR_CODE", "KVR_CODE"});
        // Code types are global, so they are emptied before being set, and again in TearDown.
        Budgetcodeutils::ClearCodeTypes();
        Budgetcodeutils::SetCodeType("KFSR", "22", "КФСР");
        Budgetcodeutils::SetCodeType("KCSR", "$34", "КЦСР");
        Budgetcodeutils::SetCodeType("KVR", "3", "КВР");
        Budget_dm::SetProfile("EXPENSE_KBK_ONLY", {"KFSR_CODE", "KCSR_CODE", "KVR_CODE"});
        Budget_dm::SetProfile("EXPENSE_KBK",
                              {"KFSR_CODE", "KCSR_CODE", "KVR_CODE", "PURPOSEFULGRANT_ID"});
        SysDM->SetBudgetID(7);
        // Budget 7 and grant 44 are the same values that LineXml writes, so a standard line agrees
        // with the defaults.
        ClientDM->SetDefPurposefulGrant(7, 44);
        AddEstimateRow(Host.Server(), {{"ID", "101"}, {"ESTKIND_ID", "2"}});
        // Kind 0 means that the estimate has no blank, so lines of 102 are not checked against any
        // rule.
        AddEstimateRow(Host.Server(), {{"ID", "102"}, {"ESTKIND_ID", "0"}});
        ExpenseDM->AddEstKind(2, "Бюджетная смета");
        // The request is ignored, so any estimate whose blank is read gets these four rules. The
        // handler must be in place before a form opens, because opening a line already reads the
        // blank.
        Host.Server().On("REFERENCE", "read",
                         [](const IXMLDOMElement&) { return QString::fromUtf8(kBlank); });
        Window = Host.Tree().AddWindow("\\EXDOC\\Line_Edit", "BUDGETLINE");
    }
    void TearDown() override
    {
        // The form goes first, while the setup it was opened with is still installed. A test that
        // frees a form itself must open another or set Form to null, or the same pointer would be
        // freed here again.
        TComponent::Free(Form);
        BudgetClientSetup::Reset();
        Budgetcodeutils::ClearCodeTypes();
    }
    template <class TForm = TBudgetCodeDocumentForm> TForm* Open(const QString& xml)
    {
        auto* form = Create<TForm>(nullptr);
        // Stored before Init and SetXMLData, so TearDown still frees the form if loading the line
        // throws.
        Form = form;
        form->Init("BUDGETLINE", Window);
        form->SetXMLData(xml);
        return form;
    }
    // Attr reads the form's XML and F the dataset behind the editors. A change made in the form is
    // therefore checked with F, and the outcome of Apply or OK with Attr.
    QString Attr(const char* name) const { return Utils::GetStrAttr(Form->Element(), name); }
    QString F(const char* name) const { return Form->cds_Doc_->FieldByName(name)->AsString(); }
    qint64 SelectedRule() const
    {
        TRule* rule = Form->EstimateBlankProcessor()->SelectedRule();
        // Zero stands for no selection, which can't be confused with a rule, as the blank numbers
        // its rules from 1 to 4.
        return rule ? rule->RowID() : 0;
    }

    TTestHost Host;
    TTestClientObject* Window = nullptr;
    TBudgetCodeDocumentForm* Form = nullptr;
};

TEST_F(BudgetCodeEditorTest, NewLineRoundTripUnderTheBlank)
{
    TBudgetCodeDocumentForm* form = Open(LineXml("DocAction=\"Insert\" CAN_CHANGE_BLANK=\"1\""));
    EXPECT_TRUE(form->IsNew());
    EXPECT_EQ(SelectedRule(), 3);
    EXPECT_EQ(form->tvRules->Items()->Count(), 4);
    EXPECT_EQ(form->EstKindLabel->text(), "Тип: Бюджетная смета");
    TDBReferenceEdit* kvr = form->CodesPanel->FinRefEditComponent("KVR_CODE");
    // Rule 3's mask 85* turned into an edit mask: the backslashes make 8 and 5 fixed characters
    // and the 9 leaves one digit open. Typing 3 therefore gives 853.
    EXPECT_EQ(kvr->EditMask(), "\\8\\59;1;*");
    kvr->TypeText("3");
    kvr->Exit();
    form->ApplyAction()->Execute();
    // Apply gives the new line the ID -1. OK runs the same path again and must not hand out
    // another.
    EXPECT_EQ(Attr("ID"), "-1");
    form->OkAction()->Execute();
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_EQ(Attr("ID"), "-1"); // the new ID kept after Apply
    EXPECT_EQ(Attr("KVR_CODE"), "853");
    EXPECT_EQ(Attr("KFSR_CODE"), "0102");
    EXPECT_EQ(Attr("CAN_CHANGE_BLANK"), "1"); // control attributes go back as they came
    // The host window must receive exactly the XML that the form returns.
    EXPECT_EQ(Window->GetXML(), form->GetXMLData());
}

// Covers the two directions between codes and rules: on loading, the codes pick the rule, and on a
// click in the tree, the rule writes its codes. The second half shows that the click is refused
// without CAN_CHANGE_BLANK.
TEST_F(BudgetCodeEditorTest, ExistingLineKeepsItsIdAndRuleForcesItsCodes)
{
    TBudgetCodeDocumentForm* form =
        Open(LineXml("ID=\"1005\" CAN_CHANGE_BLANK=\"1\"", "KFSR_CODE=\"0109\" KVR_CODE=\"244\""));
    EXPECT_FALSE(form->IsNew());
    EXPECT_EQ(SelectedRule(), 1);
    form->OkAction()->Execute();
    EXPECT_EQ(Attr("ID"), "1005");
    EXPECT_EQ(Attr("KFSR_CODE"), "0109");
    // Choosing rule 2 in the tree writes its fixed codes.
    TTreeNode* rule2 = form->tvRules->Items()->GetFirstNode()->getFirstChild();
    // Rule 2's mask 0102 has no star, so the code is fully determined and replaces the 0109 that
    // was loaded.
    ASSERT_TRUE(form->tvRules->SetSelected(rule2));
    EXPECT_EQ(F("KFSR_CODE"), "0102");
    TComponent::Free(form);

    // A line that may not leave its blank keeps its rule, with the message.
    form = Open(LineXml("ID=\"1005\""));
    Host.MessageBox().QueueAnswer(IDOK);
    // The line sits under rule 3 and the click goes to rule 1. The refusal shows in the return
    // value, and the selection returns to rule 3.
    EXPECT_FALSE(form->tvRules->SetSelected(form->tvRules->Items()->GetFirstNode()));
    EXPECT_EQ(Host.MessageBox().Calls().back().Text, "Нельзя выходить за пределы бланка.");
    EXPECT_EQ(SelectedRule(), 3);
}

TEST_F(BudgetCodeEditorTest, ValidateRefusals)
{
    const struct {
        QString xml;
        QString message;
    } cases[] = {
        // No blank (an estimate of kind 0), so nothing fills the recipient.
        {"<BUDGETLINE ID=\"3\" ESTIMATE_ID=\"102\" BUDGET_ID=\"7\" KFSR_CODE=\"0102\" "
         "KVR_CODE=\"851\"/>",
         "Поле \"Бюджетополучатель\" должно быть заполнено"},
        // Under a rule for any recipient, a line without one lies outside the blank.
        {"<BUDGETLINE ID=\"3\" ESTIMATE_ID=\"101\" BUDGET_ID=\"7\" KFSR_CODE=\"0102\" "
         "KVR_CODE=\"851\"/>",
         "Не найден шаблон бланка расходов для бюджетной строки. \r\n"
         "Проверьте правильность заполнения полей бюджетной классификации"},
        {"<BUDGETLINE ID=\"3\" BUDGET_ID=\"7\" RECIPIENT_ID=\"5\"/>",
         "Поле \"Бланк расходов\" должно быть заполнено"},
        {LineXml("ID=\"3\" READONLY=\"0\"", "KFSR_CODE=\"0900\" KVR_CODE=\"851\""),
         "Не найден шаблон бланка расходов для бюджетной строки. \r\n"
         "Проверьте правильность заполнения полей бюджетной классификации"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml.toStdString());
        TBudgetCodeDocumentForm* form = Open(c.xml);
        // Taken from the form after loading instead of from the input text, so differences in how
        // the XML is written out don't count as changes.
        const QString before = form->GetXMLData();
        try {
            form->OkAction()->Execute();
            ADD_FAILURE() << "the line was accepted";
        } catch (const ENError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // A refused line must leave no trace: the dialog isn't closed, the form's XML is the same
        // and the window has received nothing.
        EXPECT_EQ(form->ModalResult(), mrNone);
        EXPECT_EQ(form->GetXMLData(), before);
        EXPECT_EQ(Window->GetXML(), "");
        TComponent::Free(form);
        // The form has just been freed, so TearDown must not find the old pointer if a later case
        // fails to open.
        Form = nullptr;
    }
    // An estimate of kind 0 keeps no blank: any codes pass.
    TBudgetCodeDocumentForm* form =
        Open("<BUDGETLINE ID=\"3\" ESTIMATE_ID=\"102\" BUDGET_ID=\"7\" RECIPIENT_ID=\"5\" "
             "KFSR_CODE=\"0900\"/>");
    // KFSR 0900 fits none of the four rules and was refused under estimate 101 above. Here it
    // passes because no blank is required.
    EXPECT_FALSE(form->NeedEstimate());
    EXPECT_NO_THROW(form->OkAction()->Execute());
}

TEST_F(BudgetCodeEditorTest, ControlAttributes)
{
    TBudgetCodeDocumentForm* form = Open(LineXml("ID=\"3\" READONLY=\"0\" PARENT_ID=\"55\""));
    // The attribute's presence is what locks the line: READONLY="0" makes the form read-only too.
    EXPECT_TRUE(form->IsReadOnly());
    EXPECT_FALSE(form->LineRefAction->Enabled());
    EXPECT_FALSE(form->PasteAction->Enabled());
    EXPECT_TRUE(form->cmb_Estimate->ReadOnly());
    EXPECT_TRUE(form->CodesPanel->FinRefEditComponent("KVR_CODE")->ReadOnly());
    // The parent from the line narrows the list of estimates to choose from. Without one, as in
    // the second form, the parameters are the bare "ESTIMATES" and ParentID is -1.
    EXPECT_EQ(form->cmb_Estimate->RefParams(), "ESTIMATES,PARENT_LIST=55");
    EXPECT_EQ(form->ParentID(), 55);
    form->FormShow();
    // Looking at the line's information remains possible in a read-only form.
    EXPECT_TRUE(form->LineInfoAction->Enabled());
    TComponent::Free(form);

    form = Open(LineXml("ID=\"3\" ESTIMATE_EDIT=\"1\" DO_NOT_USE_REFERENCE=\"1\""));
    EXPECT_FALSE(form->IsReadOnly());
    // DO_NOT_USE_REFERENCE turns off this action alone; the form stays editable.
    EXPECT_FALSE(form->LineRefAction->Enabled());
    EXPECT_FALSE(form->cmb_Estimate->ReadOnly());
    EXPECT_EQ(form->cmb_Estimate->RefParams(), "ESTIMATES");
    EXPECT_EQ(form->ParentID(), -1);
}

// Estimate 103 has financing source 8 and estimate 101's rules; 104's blank is
// refused (a rule without an ID).
TEST_F(BudgetCodeEditorTest, ChangingTheEstimate)
{
    // FSR_ID is added to the profile before the form opens, so that the document has a field to
    // receive the estimate's financing source.
    Budget_dm::SetProfile("EXPENSE_KBK", {"KFSR_CODE", "KCSR_CODE", "KVR_CODE",
                                          "PURPOSEFULGRANT_ID", "FSR_ID"});
    AddEstimateRow(Host.Server(), {{"ID", "103"}, {"ESTKIND_ID", "2"}, {"FINSOURCE_ID", "8"}});
    AddEstimateRow(Host.Server(), {{"ID", "104"}, {"ESTKIND_ID", "2"}});
    Host.Server().On("REFERENCE", "read", [](const IXMLDOMElement& request) {
        return request.attribute("ID") == "104"
                   ? QStringLiteral(R"(<ESTIMATE ID="104"><ESTBLANK>)"
                                    R"(<ESTBLANK CAPTION="Без номера" KFSR_MASK="01**"/>)"
                                    R"(</ESTBLANK></ESTIMATE>)")
                   : QString::fromUtf8(kBlank);
    });
    TBudgetCodeDocumentForm* form = Open(LineXml("ID=\"3\" ESTIMATE_EDIT=\"1\""));
    TField* estimate = form->cds_Doc_->FieldByName("ESTIMATE_ID");
    form->cds_Doc_->Edit();
    estimate->SetAsString("103");
    // Choosing the estimate copies its FINSOURCE_ID into the line's FSR_ID.
    EXPECT_EQ(F("FSR_ID"), "8");

    // The blank is read as soon as the field changes, so the refusal comes out of the assignment
    // itself.
    EXPECT_THROW(estimate->SetAsString("104"), Exception);
    // Back on an estimate with a good blank: its own blank, not 104's refusal.
    EXPECT_NO_THROW(estimate->SetAsString("103"));
    // Four rules with rule 3 selected show that 103's blank was really loaded again, and not just
    // that no exception came.
    EXPECT_EQ(form->tvRules->Items()->Count(), 4);
    EXPECT_EQ(SelectedRule(), 3);
}

TEST_F(BudgetCodeEditorTest, TabSkipsTheEstimateEditor)
{
    TBudgetCodeDocumentForm* form = Open(LineXml("ID=\"3\" ESTIMATE_EDIT=\"1\""));
    // Widgets count as visible only once the window is shown, and without this the list below
    // would be empty.
    form->show();
    // The widgets Tab stops at, in the window's focus chain.
    QList<QWidget*> tabbed;
    // The focus chain is a ring, so the walk ends when it is back at the form.
    for (QWidget* w = form->nextInFocusChain(); w != form; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())
            tabbed << w;
    EXPECT_FALSE(tabbed.contains(form->cmb_Estimate->LineEdit()));
    // Also guards the check before it, which an empty list would pass.
    EXPECT_TRUE(tabbed.contains(form->cmb_Recipient->LineEdit()));
    form->hide();
}

// The budget-line reference is opened once for an unchanged text and replaced
// when the text changes; its pick brings the line's recipient and codes.
TEST_F(BudgetCodeEditorTest, BudgetLineReferenceReuseAndPick)
{
    TBudgetCodeDocumentForm* form = Open(LineXml("ID=\"3\" CAN_CHANGE_BLANK=\"1\""));
    // Drops what opening the form has logged, so that the events counted below come from the
    // reference alone.
    Host.Tree().ClearEvents();
    form->LineRefAction->Execute();
    const QString params =
        "ESTIMATE_ID=101,RECIPIENT_ID=5,KFSR_CODE=0102,KCSR_CODE=0000000,KVR_CODE=851,"
        "PURPOSEFULGRANT_ID=44";
    EXPECT_EQ(form->BudgetRefParams(), params);
    form->LineRefAction->Execute();
    QStringList creates;
    for (const TClientObjectEvent& e : Host.Tree().Events())
        if (e.Op == "create")
            creates << e.Params;
    // Two executions with the same parameters give one create event.
    EXPECT_EQ(creates, QStringList{params});

    form->cds_Doc_->Edit();
    form->cds_Doc_->FieldByName("RECIPIENT_ID")->SetAsString("6");
    // The recipient is now 6, so the parameter text differs and the open reference no longer fits.
    form->LineRefAction->Execute();
    creates.clear();
    bool removed = false;
    for (const TClientObjectEvent& e : Host.Tree().Events()) {
        if (e.Op == "create")
            creates << e.Params;
        removed = removed || e.Op == "remove";
    }
    EXPECT_TRUE(removed);
    // The log wasn't cleared in between, so it holds the first create as well, and the replacement
    // is at index 1.
    ASSERT_EQ(creates.size(), 2);
    EXPECT_TRUE(creates[1].contains("RECIPIENT_ID=6"));

    // The replacement has the same child name as the reference that was removed.
    auto* reference = static_cast<TTestClientObject*>(Window->FindChild("budget_line_ref"));
    ASSERT_TRUE(reference);
    reference->SetChosenField("ESTIMATE_ID", Variant("101"));
    reference->SetChosenField("RECIPIENT_ID", Variant("11"));
    reference->SetChosenField("KFSR_CODE", Variant("0102"));
    reference->SetChosenField("KCSR_CODE", Variant("0000000"));
    reference->SetChosenField("KVR_CODE", Variant("853"));
    reference->SetChosenField("PURPOSEFULGRANT_ID", Variant("44"));
    // The pick differs from the line in two fields, recipient 6 to 11 and KVR 851 to 853, and
    // those are checked below.
    Host.Tree().deliverResult(reference, NE_CHILD_RESULT);
    EXPECT_EQ(F("RECIPIENT_ID"), "11");
    EXPECT_EQ(F("KVR_CODE"), "853");
    EXPECT_TRUE(form->Modified());
}

// ---- the assignment line editor ----

TEST_F(BudgetCodeEditorTest, QuarterSumsAndCaptions)
{
    // DocAction separates new lines from edited ones, and CAN_EDIT_GROUP separates limits from
    // changes to limits. RP_CLASS 60 and 62 have captions of their own and 61 gives an empty one,
    // while a value that isn't a number counts as no class at all.
    const struct {
        QString extra;
        QString caption;
    } captions[] = {
        {"DocAction=\"Insert\"", "Новая строка изменений в лимитах"},
        {"DocAction=\"Insert\" CAN_EDIT_GROUP=\"1\"", "Новая строка лимитов"},
        {"ID=\"9\" CAN_EDIT_GROUP=\"1\"", "Редактирование строки лимитов"},
        {"ID=\"9\" RP_CLASS=\"60\"",
         "Редактирование строки уведомления о взаимных расчетах (передача)"},
        {"DocAction=\"Insert\" RP_CLASS=\"62\"",
         "Новая строка уведомления о взаимных расчетах (получение)"},
        {"ID=\"9\" RP_CLASS=\"61\"", ""},
        {"ID=\"9\" RP_CLASS=\"abc\"", "Редактирование строки изменений в лимитах"},
    };
    for (const auto& c : captions) {
        SCOPED_TRACE(c.extra.toStdString());
        auto* form = Open<TBudgetCodeAssDocumentForm>(LineXml(c.extra));
        EXPECT_EQ(form->windowTitle(), c.caption);
        TComponent::Free(form);
        Form = nullptr;
    }

    auto* form =
        Open<TBudgetCodeAssDocumentForm>(LineXml("ID=\"9\" Q1_AMT=\"100.1\" Q3_AMT=\"0.0001\""));
    // 100.1 and 0.0001 add up to 100.1001; the two empty quarters count as zero.
    EXPECT_EQ(F("YEAR_AMT"), "100.1001");
    form->q2_edit->TypeText("999999999999.9999");
    form->q2_edit->Commit();
    // 999999999999.9999 + 100.1 + 0.0001 is exactly 1000000000100.1. At this size a double moves
    // in steps of about 0.0001, so the sum needs decimal arithmetic to keep its last digits.
    EXPECT_EQ(F("YEAR_AMT"), "1000000000100.1");
    form->q4_edit->TypeText("abc");
    EXPECT_THROW(form->q4_edit->Commit(), Exception);
    form->q4_edit->TypeText("1234567890123"); // 13 digits: more than the editor takes
    EXPECT_THROW(form->q4_edit->Commit(), Exception);
    // Refused text is cleared from the editor and the yearly sum keeps its value, so OK can still
    // go through.
    EXPECT_EQ(form->q4_edit->text(), "");
    EXPECT_EQ(F("YEAR_AMT"), "1000000000100.1");
    form->OkAction()->Execute();
    // A quarter left empty is saved as "0".
    EXPECT_EQ(Attr("Q4_AMT"), "0");
    EXPECT_EQ(Attr("Q2_AMT"), "999999999999.9999");
}

// Shows that the assignment editor has locks of its own on top of the blank's: they depend on
// whether the line is new and on the control attributes.
TEST_F(BudgetCodeEditorTest, GroupsAndLocksOfTheAssignmentEditor)
{
    auto* form =
        Open<TBudgetCodeAssDocumentForm>(LineXml("DocAction=\"Insert\" CAN_EDIT_GROUP=\"1\""));
    EXPECT_TRUE(form->LINEGROUP->ReadOnly()); // a new line never edits its groups
    EXPECT_FALSE(form->cmb_Recipient->ReadOnly());
    TComponent::Free(form);

    form = Open<TBudgetCodeAssDocumentForm>(
        LineXml("ID=\"9\" CAN_EDIT_GROUP=\"1\" CAN_CHANGE_BLANK=\"1\""));
    EXPECT_FALSE(form->LINEGROUP->ReadOnly());
    EXPECT_FALSE(form->MEMGROUP->ReadOnly());
    // An existing line: classification locked, whatever rule is chosen.
    TTreeNode* general = form->tvRules->Items()->GetFirstNode(); // 01**, any recipient
    // The null entry checks the state right after loading, before any click. Rule 1 would leave
    // part of KFSR and all of KVR open, so it is the one most likely to unlock the editors by
    // mistake.
    for (TTreeNode* rule : {static_cast<TTreeNode*>(nullptr), general, general->getFirstChild()}) {
        if (rule) {
            ASSERT_TRUE(form->tvRules->SetSelected(rule));
        }
        EXPECT_TRUE(form->cmb_Recipient->ReadOnly());
        EXPECT_TRUE(form->CodesPanel->FinRefEditComponent("KFSR_CODE")->ReadOnly());
        EXPECT_TRUE(form->CodesPanel->FinRefEditComponent("KVR_CODE")->ReadOnly());
    }
    EXPECT_TRUE(form->cmb_Estimate->ReadOnly());
    TComponent::Free(form);

    form = Open<TBudgetCodeAssDocumentForm>("<BUDGETLINE DocAction=\"Insert\" BUDGET_ID=\"7\" "
                                            "PARENT_ESTIMATE_ID=\"55\" PARENT_ID=\"40\"/>");
    EXPECT_EQ(form->cmb_Estimate->RefParams(), "ESTIMATES,PARENT_LIST=55");
    // PARENT_ESTIMATE_ID takes precedence: the parent is 55, not the 40 given in PARENT_ID.
    EXPECT_EQ(form->ParentID(), 55);
    EXPECT_FALSE(form->cmb_Estimate->ReadOnly());
}

} // namespace

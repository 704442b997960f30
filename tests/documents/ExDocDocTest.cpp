#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Brondal/Nerror.h"
#include "Brondal/Utils.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Quarn2Veskar/Client_dm.h"
#include "Veskar/List_Frame.h"
#include "Veskar/SysDM.h"
#include "documents/ExDocDoc_Form.h"
#include "host/testing/BudgetClientSetup.h"
#include "host/testing/TestClientTree.h"
#include "host/testing/TestHost.h"
#include "tests/documents/EstimateFixture.h"
#include "tests/documents/NoticeFixture.h"

#include "controls/Menus.h"
#include "rtl/Exceptions.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// A limit notice of estimate 101 with three lines; estimate 102's blank forces
// KFSR 0105 onto lines no rule accepts and keeps 07** lines where they are.
QString Notice(int classNum = 15, const QString& rows = QString())
{
    Q_UNUSED(classNum);
    const QString lines =
        rows.isEmpty()
            ? R"(<EXCHANGE LINE_NUMBER="1" RECIPIENT_ID="5" KFSR_CODE="0102" KVR_CODE="851" Q1_AMT="100" YEAR_AMT="100"/>)"
              R"(<EXCHANGE LINE_NUMBER="2" RECIPIENT_ID="5" KFSR_CODE="0103" KVR_CODE="851" Q1_AMT="50" YEAR_AMT="50"/>)"
              R"(<EXCHANGE LINE_NUMBER="3" RECIPIENT_ID="6" KFSR_CODE="0701" KVR_CODE="111" Q1_AMT="7" YEAR_AMT="7"/>)"
            : rows;
    return R"(<EXDOC ID="40" VERSION="1" DOC_NUMBER="12" DOC_DATE="2026-03-01" ESTIMATE_ID="101" AMOUNT="157">)"
           "<EXCHANGE>" +
           lines + "</EXCHANGE></EXDOC>";
}

// Rules that overlap: 1 and 2 both accept 0103/851 (1 comes first), 5 lies
// inside 4, 6 holds recipient 9 only, 7 leaves KFSR free and crosses 1 and 4.
// The digits after a free position are forced unchecked, so each line's codes
// show the rule it went onto.
const char* const OverlappingBlank =
    R"(<ESTIMATE ID="104"><ESTBLANK>)"
    R"(<ESTBLANK ID="1" KFSR_MASK="01*1"/>)"
    R"(<ESTBLANK ID="2" KFSR_MASK="01*2" KVR_MASK="85*"/>)"
    R"(<ESTBLANK ID="4" KFSR_MASK="07**"/>)"
    R"(<ESTBLANK ID="5" KFSR_MASK="070*" KVR_MASK="1*9"/>)"
    R"(<ESTBLANK ID="6" RECIPIENT_KIND="2" RECIPIENT_ID="9" KFSR_MASK="09**" KVR_MASK="**7"/>)"
    R"(<ESTBLANK ID="7" KFSR_MASK="**3*" KVR_MASK="2*4"/>)"
    R"(</ESTBLANK></ESTIMATE>)";

class ExDocDocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallNoticeClient();
        AddEstimateRow(Host.Server(),
                       {{"ID", "101"}, {"ESTKIND_ID", "2"}, {"ORG_ID", "5"}, {"FINSOURCE_ID", "8"}});
        AddEstimateRow(Host.Server(), {{"ID", "102"}, {"ESTKIND_ID", "2"}, {"ORG_ID", "6"}});
        AddEstimateRow(Host.Server(), {{"ID", "103"}, {"ESTKIND_ID", "3"}});
        ExpenseDM->AddEstKind(2, "Бланк учреждения");
        ExpenseDM->AddEstKind(3, "Бланк распорядителя");
        Host.Server().On("REFERENCE", "read", [](const IXMLDOMElement& request) {
            if (request.attribute("ID") == "102")
                return QStringLiteral(
                    R"(<ESTIMATE ID="102"><ESTBLANK><ESTBLANK ID="1" KFSR_MASK="0105"/>)"
                    R"(<ESTBLANK ID="2" KFSR_MASK="07**"/></ESTBLANK></ESTIMATE>)");
            if (request.attribute("ID") == "104")
                return QString::fromUtf8(OverlappingBlank);
            return QStringLiteral(R"(<ESTIMATE ID="103"/>)");
        });
        Window = Host.Tree().AddWindow("\\EXDOC\\Edit_40", "EXDOC");
    }
    void TearDown() override
    {
        TComponent::Free(Form);
        ResetNoticeClient();
    }
    // As the host does: Init, the element, then the window is shown.
    TExDocDocForm* Open(const QString& xml, int classNum = 15)
    {
        Form = Create<TExDocDocForm>(nullptr);
        Form->Init("EXDOC", Window, classNum, QString(), "EDITOR=BUDGETLINE");
        Form->SetXMLData(xml);
        Form->show();
        return Form;
    }
    QWidget* Control(const char* name) const { return Form->findChild<QWidget*>(name); }
    // The header controls the user can change.
    QStringList EnabledHeader() const
    {
        QStringList names;
        for (const char* name : {"dbe_DocNumber", "dbe_DocDate", "cmb_OperType", "cmb_Estimate",
                                 "ed_Sum", "m_Description", "m_Remark"}) {
            const QWidget* control = Control(name);
            const auto* edit = qobject_cast<const QLineEdit*>(control);
            if (control && control->isEnabled() && !(edit && edit->isReadOnly()))
                names << name;
        }
        return names;
    }
    QString CurrentLine() const
    {
        return Form->cdsExchange->FieldByName("LINE_NUMBER")->AsString();
    }
    // The lines as "recipient/KFSR=year" in store order.
    QStringList Lines() const
    {
        QStringList lines;
        TNDataStore* store = Form->ExchangeStore;
        for (int i = 0; i < store->GetRecordCount(); ++i)
            lines << store->GetAsString(store->GetFieldIndex("RECIPIENT_ID"), i) + "/" +
                         store->GetAsString(store->GetFieldIndex("KFSR_CODE"), i) + "=" +
                         store->GetAsString(store->GetFieldIndex("YEAR_AMT"), i);
        return lines;
    }
    QString Amount() const { return Form->cds_Doc_->FieldByName("AMOUNT")->AsString(); }
    void ChangeEstimate(const QString& estimate)
    {
        Form->cds_Doc_->Edit();
        Form->cds_Doc_->FieldByName("ESTIMATE_ID")->SetAsString(estimate);
    }

    TTestHost Host;
    TTestClientObject* Window = nullptr;
    TExDocDocForm* Form = nullptr;
};

TEST_F(ExDocDocTest, ExchangeRoundTripKeepsOneChild)
{
    TExDocDocForm* form = Open(Notice());
    EXPECT_EQ(Lines(), (QStringList{"5/0102=100", "5/0103=50", "6/0701=7"}));
    form->OkAction()->Execute();
    const IXMLDOMElement element = form->Element();
    EXPECT_EQ(element.getElementsByTagName("EXCHANGE").length(),
              4); // the child and its three lines
    int children = 0;
    for (const IXMLDOMElement& child : element.childElements())
        children += child.tagName() == "EXCHANGE";
    EXPECT_EQ(children, 1);

    // With two children the first holds the lines; the answer has one.
    TComponent::Free(form);
    form = Open(
        R"(<EXDOC ID="40" ESTIMATE_ID="101" DOC_NUMBER="1" DOC_DATE="2026-03-01">)"
        R"(<EXCHANGE><EXCHANGE LINE_NUMBER="1" RECIPIENT_ID="5" KFSR_CODE="0102" KVR_CODE="851" YEAR_AMT="1"/></EXCHANGE>)"
        R"(<EXCHANGE><EXCHANGE LINE_NUMBER="9" RECIPIENT_ID="9" KFSR_CODE="0909" KVR_CODE="999" YEAR_AMT="9"/></EXCHANGE></EXDOC>)");
    EXPECT_EQ(Lines(), QStringList{"5/0102=1"});
}

TEST_F(ExDocDocTest, RefusedLinesLeaveTheDocument)
{
    TExDocDocForm* form = Open(Notice());
    const QStringList before = Lines();
    const QString duplicate =
        R"(<EXCHANGE LINE_NUMBER="1" RECIPIENT_ID="5" KFSR_CODE="0102" KVR_CODE="851" YEAR_AMT="1"/>)"
        R"(<EXCHANGE LINE_NUMBER="2" RECIPIENT_ID="5" KFSR_CODE="0102" KVR_CODE="851" YEAR_AMT="2"/>)";
    try {
        form->SetXMLData(Notice(15, duplicate));
        FAIL() << "a duplicate line was taken";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Введенная комбинация кодов уже присутствует в списке");
    }
    EXPECT_EQ(Lines(), before);
    EXPECT_ANY_THROW(form->SetXMLData(
        Notice(15, R"(<EXCHANGE LINE_NUMBER="1" RECIPIENT_ID="5" YEAR_AMT="abc"/>)")));
    EXPECT_EQ(Lines(), before);
}

TEST_F(ExDocDocTest, LinesComeFromTheLineEditorAndTheTotalFollows)
{
    TExDocDocForm* form = Open(Notice());
    form->fr_Exchange->NewAction->Execute();
    auto* editor = static_cast<TTestClientObject*>(Window->FindChild("fr_Exchange_New"));
    ASSERT_TRUE(editor);
    IXMLDOMDocument doc = NewDocument();
    ASSERT_TRUE(doc.loadXML(editor->GetXML()));
    const IXMLDOMElement sent = doc.documentElement();
    EXPECT_EQ(sent.attribute("ClassNum"), "15");
    EXPECT_EQ(sent.attribute("ESTIMATE_ID"), "101");
    EXPECT_EQ(sent.attribute("RECIPIENT_ID"), "5");
    EXPECT_EQ(sent.attribute("FSR_ID"), "8"); // the estimate's financing source
    EXPECT_EQ(sent.attribute("LINE_NUMBER"), "-1");
    editor->SetXML(
        R"(<LINE LINE_NUMBER="-1" RECIPIENT_ID="7" KFSR_CODE="0102" KVR_CODE="851" YEAR_AMT="43"/>)");
    Host.Tree().deliverResult(editor, NE_CHILD_RESULT);
    EXPECT_EQ(Amount(), "200");
    form->fr_Exchange->DeleteAction->Execute();
    Currency sum;
    for (int i = 0; i < form->ExchangeStore->GetRecordCount(); ++i)
        sum +=
            form->ExchangeStore->GetAsCurrency(form->ExchangeStore->GetFieldIndex("YEAR_AMT"), i);
    EXPECT_EQ(Amount(), CurrToStr(sum));
}

// The estimate change, result by result, with the mends: the old estimate
// follows every accepted change, no amount is lost, the total equals the
// lines, and each line goes onto the rule that accepts it.
TEST_F(ExDocDocTest, EstimateChangeResults)
{
    TExDocDocForm* form = Open(Notice());

    // Cancel: the estimate comes back and nothing else changes.
    Host.MessageDialog().QueueAnswer(2);
    EXPECT_THROW(ChangeEstimate("102"), EAbort);
    EXPECT_EQ(form->cds_Doc_->FieldByName("ESTIMATE_ID")->AsString(), "101");
    EXPECT_EQ(form->OldEstimateID(), "101");
    EXPECT_EQ(Lines().size(), 3);

    // Control by the blank: lines no rule accepts go onto the first rule and
    // merge; the 07** line stays where its rule keeps it.
    Host.MessageDialog().QueueAnswer(6);
    ChangeEstimate("102");
    EXPECT_EQ(Lines(), (QStringList{"5/0105=150", "6/0701=7"}));
    EXPECT_EQ(Amount(), "157");
    EXPECT_EQ(form->OldEstimateID(), "102");

    // A blank without rules keeps the lines.
    Host.MessageDialog().QueueAnswer(6);
    ChangeEstimate("103");
    EXPECT_EQ(Lines(), (QStringList{"5/0105=150", "6/0701=7"}));

    // Clear: no lines and a total of 0.
    Host.MessageDialog().QueueAnswer(1);
    ChangeEstimate("101");
    EXPECT_TRUE(Lines().isEmpty());
    EXPECT_EQ(Amount(), "0");

    // Without lines there is no question, and the old estimate still follows.
    ChangeEstimate("102");
    EXPECT_EQ(form->OldEstimateID(), "102");
    EXPECT_EQ(Host.MessageDialog().Calls().size(), 4u);
    EXPECT_EQ(Host.MessageDialog().Calls()[0].Caption, "Изменение бланка расходов");
}

// Which rule a line goes onto: the first, children before their parent, that
// accepts it, and the first top-level rule for a line none accepts.
TEST_F(ExDocDocTest, EachLineGoesOntoTheFirstAcceptingRule)
{
    Open(Notice(
        15,
        R"(<EXCHANGE LINE_NUMBER="1" RECIPIENT_ID="5" KFSR_CODE="0103" KVR_CODE="851" YEAR_AMT="100"/>)"
        R"(<EXCHANGE LINE_NUMBER="2" RECIPIENT_ID="6" KFSR_CODE="0701" KVR_CODE="111" YEAR_AMT="7"/>)"
        R"(<EXCHANGE LINE_NUMBER="3" RECIPIENT_ID="9" KFSR_CODE="0905" KVR_CODE="111" YEAR_AMT="3"/>)"
        R"(<EXCHANGE LINE_NUMBER="4" RECIPIENT_ID="5" KFSR_CODE="0905" KVR_CODE="111" YEAR_AMT="4"/>)"
        R"(<EXCHANGE LINE_NUMBER="5" RECIPIENT_ID="5" KFSR_CODE="0501" KVR_CODE="251" YEAR_AMT="2"/>)"
        R"(<EXCHANGE LINE_NUMBER="6" RECIPIENT_ID="5" KFSR_CODE="0104" KVR_CODE="851" YEAR_AMT="10"/>)"
        R"(<EXCHANGE LINE_NUMBER="7" RECIPIENT_ID="5" KFSR_CODE="0102" KVR_CODE="251" YEAR_AMT="1"/>)"));
    Host.MessageDialog().QueueAnswer(6);
    ChangeEstimate("104");
    QStringList lines;
    TNDataStore* store = Form->ExchangeStore;
    for (int i = 0; i < store->GetRecordCount(); ++i)
        lines << store->GetAsString(store->GetFieldIndex("RECIPIENT_ID"), i) + "/" +
                     store->GetAsString(store->GetFieldIndex("KFSR_CODE"), i) + "/" +
                     store->GetAsString(store->GetFieldIndex("KVR_CODE"), i) + "=" +
                     store->GetAsString(store->GetFieldIndex("YEAR_AMT"), i);
    EXPECT_EQ(lines, (QStringList{"5/0101/851=110", "6/0701/119=7", "9/0905/117=3",
                                  "5/0101/111=4", "5/0531/254=2", "5/0101/251=1"}));
}

TEST_F(ExDocDocTest, AFailedMergeRestoresEveryLineAndTheEstimate)
{
    TExDocDocForm* form = Open(Notice());
    // The server cannot read the new estimate: nothing changes.
    Host.Server().FailNext();
    Host.MessageDialog().QueueAnswer(6);
    EXPECT_ANY_THROW(ChangeEstimate("102"));
    EXPECT_EQ(Lines(), (QStringList{"5/0102=100", "5/0103=50", "6/0701=7"}));
    EXPECT_EQ(form->cds_Doc_->FieldByName("ESTIMATE_ID")->AsString(), "101");
    EXPECT_EQ(form->OldEstimateID(), "101");

    // Two lines that meet on one key overflow their sum: nothing changes either.
    const QString huge =
        R"(<EXCHANGE LINE_NUMBER="1" RECIPIENT_ID="5" KFSR_CODE="0102" KVR_CODE="851" Q1_AMT="1" YEAR_AMT="900000000000000"/>)"
        R"(<EXCHANGE LINE_NUMBER="2" RECIPIENT_ID="5" KFSR_CODE="0103" KVR_CODE="851" Q1_AMT="2" YEAR_AMT="900000000000000"/>)";
    form->SetXMLData(Notice(15, huge));
    const QStringList before = Lines();
    Host.MessageDialog().QueueAnswer(6);
    EXPECT_ANY_THROW(ChangeEstimate("102"));
    EXPECT_EQ(Lines(), before);
    EXPECT_EQ(form->ExchangeStore->GetAsString(form->ExchangeStore->GetFieldIndex("Q1_AMT"), 1), "2");
    EXPECT_EQ(form->cds_Doc_->FieldByName("ESTIMATE_ID")->AsString(), "101");
}

// A READONLY document shows in the view mode from its first show: nothing of
// the header or the lines can change, and a line opens for viewing only.
TEST_F(ExDocDocTest, AReadOnlyDocumentChangesNothing)
{
    QString xml = Notice();
    xml.replace("<EXDOC ID=\"40\"", "<EXDOC READONLY=\"1\" ID=\"40\"");
    TExDocDocForm* form = Open(xml);
    EXPECT_EQ(form->CurMode(), dmView);
    EXPECT_TRUE(EnabledHeader().isEmpty()) << EnabledHeader().join(',').toStdString();
    for (TAction* action : {form->fr_Exchange->NewAction, form->fr_Exchange->NewCopyAction,
                            form->GenNumberAction, form->PasteAction})
        EXPECT_FALSE(action->Enabled()) << action->Name().toStdString();
    form->fr_Exchange->DeleteAction->Update();
    EXPECT_FALSE(form->fr_Exchange->DeleteAction->Enabled());
    form->fr_Exchange->DeleteAction->Execute();
    EXPECT_EQ(Lines().size(), 3);
    // A line can still be looked at, and so can its information.
    form->fr_Exchange->PopupMenu->PreparePopup();
    EXPECT_TRUE(form->fr_Exchange->EditAction->Enabled());
    EXPECT_TRUE(form->LineInfoAction->Enabled());

    form->fr_Exchange->EditActionExecute();
    auto* editor = static_cast<TTestClientObject*>(Window->FindChild("fr_Exchange_Edit"));
    ASSERT_TRUE(editor);
    IXMLDOMDocument doc = NewDocument();
    ASSERT_TRUE(doc.loadXML(editor->GetXML()));
    EXPECT_EQ(doc.documentElement().attribute("DocAction"), "View");
    EXPECT_TRUE(doc.documentElement().hasAttribute("READONLY"));
    editor->SetXML(R"(<LINE LINE_NUMBER="1" RECIPIENT_ID="5" KFSR_CODE="0102" KVR_CODE="851" YEAR_AMT="1"/>)");
    Host.Tree().deliverResult(editor, NE_CHILD_RESULT);
    EXPECT_EQ(Lines(), (QStringList{"5/0102=100", "5/0103=50", "6/0701=7"}));

    // The host asking for the edit mode does not lift it.
    form->SetCurMode(dmEdit);
    EXPECT_EQ(form->CurMode(), dmView);
    EXPECT_TRUE(EnabledHeader().isEmpty());
}

// The caption is taken on the first show and carries the estimate's kind,
// from the estimate data set's kind caption.
TEST_F(ExDocDocTest, TheCaptionCarriesTheEstimateKind)
{
    TExDocDocForm* form =
        Open(R"(<EXDOC ID="40" ESTIMATE_ID="101" DOC_NUMBER="1" DOC_DATE="2026-03-01"><EXCHANGE/></EXDOC>)");
    EXPECT_EQ(form->windowTitle(), "Документы по лимитам (тип бланков расходов - Бланк учреждения)");
    ChangeEstimate("103");
    form->cmb_EstimateChange();
    EXPECT_EQ(form->windowTitle(), "Документы по лимитам (тип бланков расходов - Бланк распорядителя)");
    ChangeEstimate("999");
    form->cmb_EstimateChange();
    EXPECT_EQ(form->windowTitle(), "Документы по лимитам");
}

// A new document takes the estimate when the reference offers only one; with
// two, or for a stored document, it stays as it came.
TEST_F(ExDocDocTest, ANewDocumentTakesTheOnlyEstimate)
{
    const QString fresh = R"(<EXDOC DOC_NUMBER="1" DOC_DATE="2026-03-01"><EXCHANGE/></EXDOC>)";
    const struct { QString xml; int records; QString estimate; } cases[] = {
        {fresh, 1, "102"},
        {fresh, 2, ""},
        {R"(<EXDOC ID="41" DOC_NUMBER="1" DOC_DATE="2026-03-01"><EXCHANGE/></EXDOC>)", 1, ""},
    };
    for (const auto& c : cases) {
        Host.Tree().OnCreateObject = [&c](TTestClientObject* object) {
            if (object->GetKind() != "ESTIMATE")
                return;
            object->SetRecordCount(c.records);
            object->SetChosenField("ID", Variant(qint64(102)));
            object->SetChosenField("CAPTION", Variant(QStringLiteral("Бланк 102")));
        };
        TComponent::Free(Form);
        TExDocDocForm* form = Open(c.xml);
        SCOPED_TRACE(c.xml.toStdString());
        EXPECT_EQ(form->cds_Doc_->FieldByName("ESTIMATE_ID")->AsString(), c.estimate);
        EXPECT_EQ(form->OldEstimateID(), c.estimate);
        EXPECT_EQ(form->windowTitle(), c.estimate.isEmpty()
                                           ? QString("Документы по лимитам")
                                           : QString("Документы по лимитам (тип бланков расходов - Бланк учреждения)"));
    }
}

// Limited edit: only the remark may change; the header's other controls, the
// number generation and the lines are locked until the mode is lifted.
TEST_F(ExDocDocTest, LimitedEditLeavesOnlyTheRemark)
{
    TExDocDocForm* form = Open(Notice());
    EXPECT_EQ(EnabledHeader(), (QStringList{"dbe_DocNumber", "dbe_DocDate", "cmb_OperType",
                                            "cmb_Estimate", "m_Description", "m_Remark"}));
    form->SetLimitedEdit(true);
    form->SetCurMode(dmEdit);
    EXPECT_EQ(EnabledHeader(), QStringList{"m_Remark"});
    EXPECT_FALSE(form->GenNumberAction->Enabled());
    form->fr_Exchange->NewAction->Update();
    EXPECT_FALSE(form->fr_Exchange->NewAction->Enabled());
    form->fr_Exchange->DeleteAction->Execute();
    EXPECT_EQ(Lines().size(), 3);

    form->SetLimitedEdit(false);
    form->SetCurMode(dmEdit);
    EXPECT_EQ(EnabledHeader().size(), 6);
    EXPECT_TRUE(form->GenNumberAction->Enabled());
}

TEST_F(ExDocDocTest, AReloadReturnsToTheRememberedLine)
{
    TExDocDocForm* form = Open(Notice());
    ASSERT_TRUE(form->cdsExchange->Locate("LINE_NUMBER", Variant(qint64(3))));
    form->SetXMLData(Notice());
    EXPECT_EQ(CurrentLine(), "3");
    // A reload without that line starts at the first.
    form->SetXMLData(Notice(15, R"(<EXCHANGE LINE_NUMBER="1" RECIPIENT_ID="5" KFSR_CODE="0102" KVR_CODE="851"/>)"
                                R"(<EXCHANGE LINE_NUMBER="2" RECIPIENT_ID="5" KFSR_CODE="0103" KVR_CODE="851"/>)"));
    EXPECT_EQ(CurrentLine(), "1");
}

// The line popup offers the line's information only where a line can be edited.
TEST_F(ExDocDocTest, ThePopupFollowsTheEditAction)
{
    TExDocDocForm* form = Open(R"(<EXDOC ID="40" ESTIMATE_ID="101" DOC_NUMBER="1" DOC_DATE="2026-03-01"><EXCHANGE/></EXDOC>)");
    form->fr_Exchange->PopupMenu->PreparePopup();
    EXPECT_FALSE(form->LineInfoAction->Enabled());
    form->SetXMLData(Notice());
    form->fr_Exchange->PopupMenu->PreparePopup();
    EXPECT_TRUE(form->LineInfoAction->Enabled());
}

// Without an estimate a line action stops at the estimate editor, which gets
// the focus; no line editor opens.
TEST_F(ExDocDocTest, LineActionsRequireTheEstimate)
{
    TExDocDocForm* form = Open(R"(<EXDOC ID="40" DOC_NUMBER="1" DOC_DATE="2026-03-01"><EXCHANGE/></EXDOC>)");
    form->activateWindow();
    EXPECT_THROW(form->fr_Exchange->NewAction->Execute(), EAbort);
    QWidget* focused = form->focusWidget();
    EXPECT_TRUE(focused && (focused == form->cmb_Estimate || form->cmb_Estimate->isAncestorOf(focused)));
    EXPECT_FALSE(Window->FindChild("fr_Exchange_New"));
}

TEST_F(ExDocDocTest, CodeTextIsLaidOutByTheMask)
{
    TExDocDocForm* form = Open(Notice());
    TField* kfsr = form->cdsExchange->FieldByName("KFSR_CODE");
    QString text;
    form->GetCodeText(kfsr, text, true);
    EXPECT_EQ(text, "01.02");
    form->GetCodeText(kfsr, text, false);
    EXPECT_EQ(text, "0102");
}

} // namespace

/*
 * Checks how an editor form moves a document between an XML element and a single data row. Loading
 * fills the row from the attributes; Apply and OK check the row and write it back, and OK also
 * sets the modal result and hands the element to the window's client object. Until then edits live
 * in the row only, so a refusal can leave the element as it was. Pasting goes into the row as
 * well, but touches just the attributes it is given.
 */
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Brondal/Nerror.h"
#include "Brondal/Utils.h"
#include "Veskar/StdDocDBForms.h"
#include "host/testing/TestClientTree.h"
#include "host/testing/TestHost.h"

#include <gtest/gtest.h>

namespace {

// A line editor as the module writes one: fields declared, a new ID on write.
class TLineEditor : public TStdSimpleDocDBForm {
public:
    using TStdSimpleDocDBForm::TStdSimpleDocDBForm;
    QString ClassName() const override { return QStringLiteral("TLineEditor"); }

    // The base runs first, then each field is declared twice: in the store that holds the data and
    // in the data set through which the form reads it.
    void FormCreate() override
    {
        TStdSimpleDocDBForm::FormCreate();
        str_Doc->FieldData().Add(QStringLiteral("ID"), dtLong);
        str_Doc->FieldData().Add(QStringLiteral("RECIPIENT_ID"), dtLong);
        str_Doc->FieldData().Add(QStringLiteral("NOTE"), dtString, 40);
        str_Doc->FieldData().Add(QStringLiteral("LINE_NUMBER"), dtLong);
        cds_Doc_->AddField<TLargeintField>(QStringLiteral("ID"));
        auto* recipient = cds_Doc_->AddField<TLargeintField>(QStringLiteral("RECIPIENT_ID"));
        // The label is what the user sees in the refusal for an empty required field.
        recipient->SetDisplayLabel(QStringLiteral("Бюджетополучатель"));
        recipient->SetRequired(true);
        cds_Doc_->AddField<TStringField>(QStringLiteral("NOTE"))->SetSize(40);
        cds_Doc_->AddField<TLargeintField>(QStringLiteral("LINE_NUMBER"));
    }
    // The base writes the fields first, and the ID is set afterwards, so for a new line the
    // generated number replaces the empty field.
    void FormToXML(IXMLDOMElement& Element) override
    {
        TStdSimpleDocDBForm::FormToXML(Element);
        if (IsNew())
            Element.setAttribute(QStringLiteral("ID"), Utils::Gen_ID());
    }
};

class StdSimpleDocDBFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The generator is shared between tests. Resetting it makes the first ID of each test
        // "-1".
        Utils::ResetGen_ID();
        form = Create<TLineEditor>(nullptr);
        form->Init(QStringLiteral("LINE"), nullptr);
    }
    void TearDown() override { TComponent::Free(form); }
    // Reads the row, not the element, so a test can tell the two apart before Apply.
    QString Field(const char* name) const { return form->cds_Doc_->FieldByName(name)->AsString(); }

    TLineEditor* form = nullptr;
};

TEST_F(StdSimpleDocDBFormTest, AttributesIntoTheRowAndBack)
{
    // CAN_CHANGE_BLANK has no field in the row. It stays on the element and has to survive the
    // write below.
    form->SetXMLData(R"(<LINE ID="12" RECIPIENT_ID="7" NOTE="a b" CAN_CHANGE_BLANK="1"/>)");
    EXPECT_EQ(Field("ID"), "12");
    EXPECT_EQ(Field("RECIPIENT_ID"), "7");
    EXPECT_FALSE(form->IsNew());
    EXPECT_EQ(form->ObjectID(), 12);
    // Filling the row from XML must not count as an edit by the user.
    EXPECT_FALSE(form->Modified());

    form->cds_Doc_->Edit();
    form->cds_Doc_->FieldByName("NOTE")->SetAsString("c");
    EXPECT_TRUE(form->Modified());
    form->ApplyAction()->Execute();
    // Control attributes stay; every field is written, an empty one as "".
    EXPECT_EQ(form->GetXMLData(),
              R"(<LINE ID="12" RECIPIENT_ID="7" NOTE="c" CAN_CHANGE_BLANK="1" LINE_NUMBER=""/>)");
}

TEST_F(StdSimpleDocDBFormTest, NewLineKeepsItsFirstIdAfterApply)
{
    // DocAction="Insert" is what marks the line as new here.
    form->SetXMLData(R"(<LINE RECIPIENT_ID="7" DocAction="Insert"/>)");
    EXPECT_TRUE(form->IsNew());
    form->ApplyAction()->Execute();
    // Apply ends the new state. The write done by OK therefore skips the generator, and the line
    // keeps "-1" and does not get a second number.
    EXPECT_FALSE(form->IsNew());
    EXPECT_EQ(Utils::GetStrAttr(form->Element(), "ID"), "-1");
    form->OkAction()->Execute();
    EXPECT_EQ(Utils::GetStrAttr(form->Element(), "ID"), "-1");
    EXPECT_EQ(form->ModalResult(), mrOk);
}

TEST_F(StdSimpleDocDBFormTest, RefusalsLeaveTheRowAndElement)
{
    // RECIPIENT_ID is missing. The check comes before any writing, so the element does not even
    // gain the empty attributes a successful Apply would add.
    form->SetXMLData(R"(<LINE ID="3" NOTE="kept"/>)");
    try {
        form->OkAction()->Execute();
        FAIL() << "a required field was empty";
    } catch (const ENError& e) {
        EXPECT_EQ(e.Message(), "Поле \"Бюджетополучатель\" должно быть заполнено");
    }
    EXPECT_EQ(form->ModalResult(), mrNone);
    EXPECT_EQ(form->GetXMLData(), R"(<LINE ID="3" NOTE="kept"/>)");

    // "x7" is not a number, and the load is refused as a whole: the valid ID 4 is not taken
    // either.
    EXPECT_ANY_THROW(form->SetXMLData(R"(<LINE ID="4" RECIPIENT_ID="x7"/>)"));
    EXPECT_EQ(Field("ID"), "3");
    EXPECT_EQ(Field("NOTE"), "kept");
}

TEST_F(StdSimpleDocDBFormTest, PasteChangesOnlyTheGivenAttributes)
{
    form->SetXMLData(R"(<LINE ID="3" RECIPIENT_ID="5" NOTE="kept" LINE_NUMBER="2"/>)");
    TMemoryClipboard clipboard;
    // The clipboard is a global service, so the previous one is kept and put back at the end.
    IClipboard* saved = Services::Clipboard();
    Services::SetClipboard(&clipboard);
    clipboard.setAsText(R"(<LINE RECIPIENT_ID="9"/>)");
    form->PasteAction->Execute();
    EXPECT_EQ(Field("RECIPIENT_ID"), "9");
    EXPECT_EQ(Field("NOTE"), "kept");
    // The pasted element has no ID, so the document keeps its identity, 3, and the paste counts as
    // a modification.
    EXPECT_EQ(form->ObjectID(), 3);
    EXPECT_TRUE(form->Modified());
    EXPECT_FALSE(form->IsPasting());

    // Text that cannot be parsed is refused before it reaches the row, so the earlier paste stays.
    clipboard.setAsText("not xml");
    EXPECT_THROW(form->PasteAction->Execute(), ENError);
    EXPECT_EQ(Field("RECIPIENT_ID"), "9");
    Services::SetClipboard(saved);
}

// The host's side of a child editor: the opener reads the confirmed element
// from the child object's document.
TEST(StdSimpleDocDBForm, ConfirmedElementGoesToTheClientObject)
{
    TTestClientTree tree;
    TTestClientObject* child = tree.AddWindow("\\DOC\\Line_Edit", "LINE");
    auto* form = Create<TLineEditor>(nullptr);
    // The child object given to Init is where OK puts the finished element for the opener to read.
    form->Init(QStringLiteral("LINE"), child);
    form->SetXMLData(R"(<LINE ID="8" RECIPIENT_ID="1"/>)");
    form->OkAction()->Execute();
    EXPECT_EQ(child->GetXML(), form->GetXMLData());
    EXPECT_TRUE(child->GetXML().contains("RECIPIENT_ID=\"1\""));
    // The form was given a child of the local tree, so it is freed before that tree goes out of
    // scope.
    TComponent::Free(form);
}

} // namespace

/*
 * Drives a list frame through a complete editing round without any real editor window. An action
 * on the frame opens a child of the document window and hands it the line as XML; the test
 * replaces that XML and delivers a child result, upon which the frame changes the row in the data
 * set. The row callbacks write to Log, so the tests see both the data and which changes were
 * reported. The window must have the frame as its notify handler before any result is delivered.
 */
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Veskar/List_Frame.h"
#include "controls/Actions.h"
#include "host/testing/TestClientTree.h"
#include "host/testing/TestHost.h"

#include <gtest/gtest.h>

namespace {

// The lines frame of a document window driven as the host drives it: each
// line goes to a child editor and comes back as its result.
class ListFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"ID", "LINE_NUMBER", "RECIPIENT_ID"})
            store.FieldData().Add(name, dtLong);
        store.FieldData().Add("YEAR_AMT", dtCurrency);
        // This index on RECIPIENT_ID is what refuses a second line for the same recipient in the
        // refusal test.
        store.IndexDefs().Add("RECIPIENT_ID", true);
        store.Open();
        for (const char* name : {"ID", "LINE_NUMBER", "RECIPIENT_ID"})
            cds.AddField<TLargeintField>(name);
        cds.AddField<TCurrencyField>("YEAR_AMT");
        cds.SetDataStore(&store);
        cds.Open();
        frame = Create<Tfr_List>(nullptr);
        frame->SetName("fr_Exchange");
        frame->DataSource->SetDataSet(&cds);
        window = Host.Tree().AddWindow("\\EXDOC\\Doc", "EXDOC");
        window->SetNotifyHandler(frame);
        // EDITOR gives the kind of the child window, and the rest, "RP_CLASS=60", is passed to the
        // child as its parameters.
        frame->Init("EDITOR=BUDGETLINE,RP_CLASS=60", window);
        // Runs after the frame has written its own attributes, which is why ClassNum comes last in
        // the XML the tests compare.
        frame->OnPrepareEditorXml = [](Tfr_List*, IXMLDOMElement& e) {
            e.setAttribute("ClassNum", "14");
        };
        frame->OnAfterAddRow = [this](Tfr_List*) { Log << "add"; };
        frame->OnAfterUpdateRow = [this](Tfr_List*) { Log << "update"; };
        frame->OnAfterDeleteRow = [this](Tfr_List*) { Log << "delete"; };
    }
    // The frame works on cds and store, which are members, so it is freed here before they are
    // destroyed.
    void TearDown() override { TComponent::Free(frame); }
    // A child is named after the frame plus "_New" or "_Edit", so the frame's name in SetUp is
    // part of what the tests look up.
    TTestClientObject* Editor(const char* name)
    {
        return static_cast<TTestClientObject*>(window->FindChild(name));
    }

    TTestHost Host;
    TNDataStore store;
    TNDataSet cds;
    Tfr_List* frame = nullptr;
    TTestClientObject* window = nullptr;
    QStringList Log;
};

TEST_F(ListFrameTest, LinesGoToTheChildEditorAndComeBack)
{
    frame->NewAction->Execute();
    TTestClientObject* editor = Editor("fr_Exchange_New");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->GetKind(), "BUDGETLINE");
    EXPECT_EQ(editor->Params(), "RP_CLASS=60");
    EXPECT_EQ(editor->GetXML(), R"(<LINE DocAction="Insert" ClassNum="14"/>)");
    EXPECT_EQ(editor->ShowCount(), 1);
    // Setting the XML alone changes nothing in the list; the frame takes the line when the result
    // is delivered.
    editor->SetXML(R"(<LINE ID="-1" LINE_NUMBER="1" RECIPIENT_ID="7" YEAR_AMT="100.5"/>)");
    Host.Tree().deliverResult(editor, NE_CHILD_RESULT);
    ASSERT_EQ(cds.RecordCount(), 1);
    EXPECT_EQ(cds.FieldByName("YEAR_AMT")->AsString(), "100.5");

    frame->EditAction->Execute();
    editor = Editor("fr_Exchange_Edit");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->GetXML(),
              R"(<LINE ID="-1" LINE_NUMBER="1" RECIPIENT_ID="7" YEAR_AMT="100.5" ClassNum="14"/>)");
    // The same ID comes back with another amount, so the row is updated in place and the count
    // stays at 1.
    editor->SetXML(R"(<LINE ID="-1" LINE_NUMBER="1" RECIPIENT_ID="7" YEAR_AMT="200"/>)");
    Host.Tree().deliverResult(editor, NE_CHILD_RESULT);
    EXPECT_EQ(cds.RecordCount(), 1);
    EXPECT_EQ(cds.FieldByName("YEAR_AMT")->AsString(), "200");

    // The copy's editor never delivers a result, so no second "add" is logged and the deletion
    // leaves the list empty.
    frame->NewCopyAction->Execute();
    EXPECT_TRUE(Editor("fr_Exchange_New")->GetXML().contains(R"(DocAction="InsertCopy")"));
    frame->DeleteAction->Execute();
    EXPECT_EQ(cds.RecordCount(), 0);
    EXPECT_EQ(Log, (QStringList{"add", "update", "delete"}));
}

TEST_F(ListFrameTest, ARefusedOrMalformedResultTakesNothing)
{
    // The row goes straight into the store, past the frame, so it logs no "add"; Refresh brings it
    // into the data set.
    store.AddRow(TNRow{"1", "1", "7", "10"});
    cds.Refresh();
    frame->NewAction->Execute();
    TTestClientObject* editor = Editor("fr_Exchange_New");
    editor->SetXML(
        R"(<LINE ID="-2" LINE_NUMBER="2" RECIPIENT_ID="7" YEAR_AMT="5"/>)"); // the same recipient
    // The exception must not leave a half-added row behind, so the count is checked after it.
    EXPECT_ANY_THROW(Host.Tree().deliverResult(editor, NE_CHILD_RESULT));
    EXPECT_EQ(cds.RecordCount(), 1);

    frame->EditAction->Execute();
    editor = Editor("fr_Exchange_Edit");
    editor->SetXML("not xml");
    EXPECT_ANY_THROW(Host.Tree().deliverResult(editor, NE_CHILD_RESULT));
    EXPECT_EQ(cds.FieldByName("YEAR_AMT")->AsString(), "10");
    EXPECT_TRUE(Log.isEmpty());
}

} // namespace

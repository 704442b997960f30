/*
 * Sends document requests to an emulated server and checks what comes back through a form, through
 * a client object and through a document form's own state. Each test first sets up the server's
 * answer, and the message box answer where one is needed, then sends an element built by Request
 * and reads what the recording form, the recording window or the host's tree took in. The docProc
 * registry outlives a single test, so the fixture empties it after each one.
 */
#include "Veskar/Docprocessing.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Brondal/Nerror.h"
#include "Veskar/StdDocDBForms.h"
#include "host/testing/TestClientTree.h"
#include "host/testing/TestHost.h"

#include <gtest/gtest.h>

namespace {

IXMLDOMElement Request(const QString& xml)
{
    // The static keeps the document alive after the return, while the caller works with its
    // element. A later call puts a new document in its place, so use one element before asking for
    // the next.
    static IXMLDOMDocument doc;
    doc = NewDocument();
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and do not
    // compile in a function that returns one.
    EXPECT_TRUE(doc.loadXML(xml));
    return doc.documentElement();
}

// A window that records what it is told.
class TRecordingWindow : public INotifyHandler {
public:
    void NotifyEvent(IClientObject*, uint32_t EventCode, const Variant& Data, uint16_t&) override
    {
        // Code 5 with data 40 is kept as "5:40", the form the tests compare against.
        Events << QStringLiteral("%1:%2").arg(EventCode).arg(VarToStr(Data));
    }
    QStringList Events;
};

class TRecordingForm : public TStdDocDBForm {
public:
    using TStdDocDBForm::TStdDocDBForm;
    // E comes by reference, so clearing it here changes what the caller goes on with: an empty
    // answer instead of a throw. The count is taken before that, so a swallowed failure is counted
    // too.
    void AfterExecDocXML(const IXMLDOMElement&, std::exception_ptr& E) override
    {
        Failures += E ? 1 : 0;
        if (Swallow)
            E = nullptr;
    }
    int Failures = 0;
    bool Swallow = false;
};

class DocprocessingTest : public ::testing::Test {
protected:
    // Runs before the Host member is destroyed, so no sink is left registered for a list object of
    // a tree that is gone.
    void TearDown() override { docProc->Clear(); }
    TTestHost Host;
};

TEST_F(DocprocessingTest, DocumentActionAnswerAndFailureThroughTheForm)
{
    Host.Server().On("EXDOC", "spawn_upper",
                     [](const IXMLDOMElement&) { return QStringLiteral("<EXDOC ID=\"7\"/>"); });
    auto* form = Create<TRecordingForm>(nullptr);
    EXPECT_EQ(Docprocessing::ExecDocumentXML(
                  form, Request(R"(<EXDOC action="spawn_upper" ID="5"/>)"), nullptr, 0),
              "<EXDOC ID=\"7\"/>");
    EXPECT_EQ(form->Failures, 0);

    Host.Server().FailNext();
    EXPECT_THROW(Docprocessing::ExecDocumentXML(form, Request(R"(<EXDOC action="spawn_upper"/>)"),
                                                nullptr, 0),
                 Exception);
    EXPECT_EQ(form->Failures, 1);
    // From here the form clears the failure, so the same request returns an empty string, yet the
    // count still goes from 1 to 2.
    form->Swallow = true;
    Host.Server().FailNext();
    EXPECT_EQ(Docprocessing::ExecDocumentXML(form, Request(R"(<EXDOC action="spawn_upper"/>)"),
                                             nullptr, 0),
              "");
    EXPECT_EQ(form->Failures, 2);
    // An error answer is a failure too.
    form->Swallow = false;
    // The server does answer this time, but with an error, and that must surface as ENError after
    // passing through the form's hook like the failures above.
    Host.Server().AnswerNext("EXDOC", EmulatedServer::ErrorAnswer("Спуск запрещён"));
    EXPECT_THROW(Docprocessing::ExecDocumentXML(form, Request(R"(<EXDOC action="spawn_upper"/>)"),
                                                nullptr, 0),
                 ENError);
    EXPECT_EQ(form->Failures, 3);
    TComponent::Free(form);
}

TEST_F(DocprocessingTest, ResultPresentedThroughTheClientObject)
{
    TTestClientObject* list = Host.Tree().AddWindow("\\EXDOC\\List", "EXDOC");
    TRecordingWindow window;
    list->SetNotifyHandler(&window);
    // The sink covers class 15 but not 99, so of the two CHANGED elements below only ID 40 may
    // reach the window.
    docProc->AddNotifySink(list, {0, 15});
    Host.Server().On("LIMDOC", "spawn", [](const IXMLDOMElement&) {
        return QStringLiteral(
            R"(<RESULT><WARNING>Сумма округлена</WARNING><CHANGED CLASS_ID="15" ID="40"/>)"
            R"(<CHANGED CLASS_ID="99" ID="41"/><DOCUMENT ID="40" CLASS_ID="15"/></RESULT>)");
    });
    // The box opens inside the call below, so its answer has to be waiting beforehand.
    Host.MessageBox().QueueAnswer(IDOK);
    // Drops what the setup logged, so the show line checked below can come only from the request.
    Host.Tree().ClearEvents();
    Docprocessing::ExecXMLProcessDocResult(Request(R"(<LIMDOC action="spawn"/>)"), list,
                                           dpShowMessages);
    ASSERT_EQ(Host.MessageBox().Calls().size(), 1u);
    EXPECT_EQ(Host.MessageBox().Calls()[0].Text, "Сумма округлена");
    EXPECT_EQ(window.Events, QStringList{"5:40"});
    // The path is the list's own path, then the DOCUMENT element's name and its ID.
    EXPECT_TRUE(Host.Tree().EventLines().contains("show \\EXDOC\\List\\DOCUMENT\\40"))
        << Host.Tree().EventLines().join('\n').toStdString();

    docProc->DeleteNotifySink(list);
    Host.Server().On("LIMDOC", "spawn", [](const IXMLDOMElement&) {
        return QStringLiteral(
            R"(<RESULT><ERROR>Документ не создан</ERROR><CHANGED CLASS_ID="15" ID="42"/></RESULT>)");
    });
    // A try block instead of EXPECT_THROW, so that the message can be compared with the ERROR
    // text.
    try {
        Docprocessing::ExecXMLProcessDocResult(Request(R"(<LIMDOC action="spawn"/>)"), list, 0);
        FAIL() << "the error answer passed";
    } catch (const ENError& e) {
        EXPECT_EQ(e.Message(), "Документ не создан");
    }
    // Still the one event from the first answer: the sink is gone and the second answer is an
    // error, so 42 adds nothing.
    EXPECT_EQ(window.Events.size(), 1);
}

TEST_F(DocprocessingTest, ADeeplyNestedAnswerIsReadWhole)
{
    // A server answer nesting far deeper than any stack would take a walk down.
    TTestClientObject* list = Host.Tree().AddWindow("\\EXDOC\\List", "EXDOC");
    TRecordingWindow window;
    list->SetNotifyHandler(&window);
    docProc->AddNotifySink(list, {0, 15});
    // Recursion with one stack frame per level would need 200,000 frames here, so the answer has
    // to be walked without it.
    const int depth = 200'000;
    QString answer = QStringLiteral("<RESULT>");
    for (int i = 0; i < depth; ++i)
        answer += QStringLiteral("<G>");
    // The warning's text is split by a child element, and the box must show both pieces joined.
    answer += QStringLiteral(R"(<WARNING>Сумма <B>округлена</B></WARNING><CHANGED CLASS_ID="15" ID="40"/>)");
    for (int i = 0; i < depth; ++i)
        answer += QStringLiteral("</G>");
    answer += QStringLiteral("</RESULT>");
    // The handler holds the string by reference, so answer must live until the request has run.
    Host.Server().On("LIMDOC", "spawn", [&answer](const IXMLDOMElement&) { return answer; });
    Host.MessageBox().QueueAnswer(IDOK);
    Docprocessing::ExecXMLProcessDocResult(Request(R"(<LIMDOC action="spawn"/>)"), list, dpShowMessages);
    ASSERT_EQ(Host.MessageBox().Calls().size(), 1u);
    EXPECT_EQ(Host.MessageBox().Calls()[0].Text, "Сумма округлена");
    EXPECT_EQ(window.Events, QStringList{"5:40"});
}

TEST_F(DocprocessingTest, DocumentFormClassModeAndNumber)
{
    auto* form = Create<TStdDocDBForm>(nullptr);
    form->str_Doc->FieldData().Add("ID", dtLong);
    form->str_Doc->FieldData().Add("DOC_NUMBER", dtString, 20);
    form->cds_Doc_->AddField<TLargeintField>("ID");
    form->cds_Doc_->AddField<TStringField>("DOC_NUMBER");
    // The class number 14 comes from here, while the ID and version checked below come from the
    // XML attributes.
    form->Init("EXDOC", nullptr, 14, "ESTIMATE_ID=101");
    form->SetXMLData(R"(<EXDOC ID="8" VERSION="3" DOC_NUMBER=""/>)");
    EXPECT_EQ(form->ClassNum(), 14);
    EXPECT_EQ(form->DocElementName(), "EXDOC");
    EXPECT_EQ(form->DocumentID(), 8);
    EXPECT_EQ(form->DocumentVersion(), 3);
    // The generator is given the form's class number, so 14 becomes "У-14" in the DOC_NUMBER
    // field, which the XML left empty.
    form->OnGenerateNumber = [](int classNum) { return QStringLiteral("У-%1").arg(classNum); };
    form->GenNumberAction->Execute();
    EXPECT_EQ(form->cds_Doc_->FieldByName("DOC_NUMBER")->AsString(), "У-14");
    form->SetLimitedEdit(true);
    EXPECT_FALSE(form->GenNumberAction->Enabled());
    // Limited editing is lifted first, so that view mode alone accounts for the disabled actions
    // below.
    form->SetLimitedEdit(false);
    form->SetCurMode(dmView);
    EXPECT_FALSE(form->GenNumberAction->Enabled());
    EXPECT_FALSE(form->PasteAction->Enabled());
    TComponent::Free(form);
}

} // namespace

/*
 * Checks how requests reach the application server and how its answers come back: parsing of the
 * reply text, sending of a DOM node as text, and delivery of a job's outcome to a handler. The
 * connection is a static pointer in Servintf, so each test that changes it keeps the former value
 * and puts it back. An EmulatedServer takes the requests, records the last one and can be told
 * beforehand to answer or fail. Failures arrive as ENError and are compared by their message.
 */
#include "Brondal/Jobresulthandler.h"
#include "Brondal/Servintf.h"
#include "host/server/EmulatedServer.h"

#include <gtest/gtest.h>

namespace {

// Only ENError is caught here; an exception of another type passes through and fails the test. The
// closing marker keeps "nothing was raised" apart from an ENError with an empty message.
QString messageOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const ENError& e) {
        EXPECT_EQ(e.Code(), -1);
        return e.Message();
    }
    return "<no ENError>";
}

class ServintfTest : public ::testing::Test
{
protected:
    // The former connection is restored in TearDown, before the member server is destroyed, so
    // Servintf never keeps a pointer to a dead server.
    void SetUp() override
    {
        saved = Servintf::Connection();
        Servintf::SetConnection(&server);
    }
    void TearDown() override { Servintf::SetConnection(saved); }

    EmulatedServer server;
    IAppServerConnection* saved = nullptr;
};

TEST(Servintf, ParseResultRaisesForErrorAnswersAndNonXml)
{
    struct Case { const char* answer; const char* message; };
    // An ERROR root gives its text, its MESSAGE attribute or, having neither, a general message.
    // Text that does not parse, including the unclosed <RESULT>, gives the malformed-answer
    // message instead.
    const Case cases[] = {
        {"<ERROR>Строка заблокирована</ERROR>", "Строка заблокирована"},
        {"<ERROR MESSAGE=\"Нет прав\"/>", "Нет прав"},
        {"<ERROR/>", "Ошибка сервера приложений"},
        {"", "Некорректный ответ сервера"},
        {"Internal Server Error", "Некорректный ответ сервера"},
        {"<RESULT>", "Некорректный ответ сервера"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(messageOf([&] { Servintf::ParseResult(QString::fromUtf8(c.answer)); }), QString::fromUtf8(c.message))
            << c.answer;

    // Only the root decides: an ERROR nested in a RESULT does not raise here, whereas
    // ProcessResult does collect nested errors.
    const IXMLDOMDocument ok = Servintf::ParseResult(R"(<RESULT VALUE="1"><ERROR/></RESULT>)");
    EXPECT_EQ(ok.documentElement().attribute("VALUE"), "1");
}

TEST(Servintf, ExecXmlWithoutConnectionRaises)
{
    IAppServerConnection* saved = Servintf::Connection();
    Servintf::SetConnection(nullptr);
    EXPECT_EQ(messageOf([] { Servintf::ExecXML("<PUBLIC/>"); }), "Нет соединения с сервером приложений");
    Servintf::SetConnection(saved);
}

TEST_F(ServintfTest, ExecXmlSendsAnElementAsItsTextAndLeavesItInPlace)
{
    IXMLDOMDocument doc = CoDOMDocument::Create();
    IXMLDOMElement root = doc.appendChild(doc.createElement("TASK"));
    IXMLDOMElement line = root.appendChild(doc.createElement("BUDGETLINE"));
    line.setAttribute("action", "change_linescope");
    line.setAttribute("ID", 5);
    EXPECT_EQ(Servintf::ExecXML(line), "<RESULT/>");
    EXPECT_EQ(server.LastRequest(), R"(<BUDGETLINE action="change_linescope" ID="5"/>)");
    // Sending must not detach the element, because the caller goes on using it inside TASK.
    EXPECT_EQ(line.parentNode(), root);
    Servintf::ExecXML(doc);
    EXPECT_EQ(server.LastRequest(), doc.xml());

    server.FailNext();
    EXPECT_EQ(messageOf([&] { Servintf::ExecXML(line); }), "Нет связи с сервером приложений");
}

TEST_F(ServintfTest, JobHandlerGetsTheResultOrTheException)
{
    IXMLDOMDocument doc = CoDOMDocument::Create();
    ASSERT_TRUE(doc.loadXML(R"(<REP_ARMDOCSREESTR action="run" XLT_FILENAME="ARMDocsReestr.xlt" class="0"/>)"));
    server.On("REP_ARMDOCSREESTR", "run", [](const IXMLDOMElement&) { return QString("<REPORT ROWS=\"2\"/>"); });

    QString text;
    bool failed = false;
    // The result is read only when there is no error. The flag is set before the rethrow, since
    // nothing after it runs.
    const TExecXMLResultHandler handler = [&](IExecXMLResult* result, std::exception_ptr error) {
        if (error) {
            failed = true;
            std::rethrow_exception(error);
        }
        text = result->GetText();
    };
    Jobresulthandler::ExecJobXMLEx(doc.documentElement(), handler, nullptr, true, true);
    EXPECT_EQ(text, R"(<REPORT ROWS="2"/>)");
    EXPECT_FALSE(failed);

    server.AnswerNext("REP_ARMDOCSREESTR", "<ERROR>Шаблон не найден</ERROR>");
    EXPECT_EQ(messageOf([&] { Jobresulthandler::ExecJobXMLEx(doc.documentElement(), handler, nullptr, true, true); }),
              "Шаблон не найден");
    EXPECT_TRUE(failed);

    // Without this reset the flag left by the previous failure would satisfy the last check even
    // if the handler were not called.
    failed = false;
    server.FailNext("REP_ARMDOCSREESTR");
    EXPECT_THROW(Jobresulthandler::ExecJobXMLEx(doc.documentElement(), handler, nullptr, true, true), ENError);
    EXPECT_TRUE(failed);
}

} // namespace

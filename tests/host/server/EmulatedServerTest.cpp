/*
 * Checks an emulated server from its two sides: provider reads, which filter table rows into
 * packets, and XML requests, which go to handlers chosen by element name and action. The fixture
 * loads the same two tables from text before each test, and a test adds its own tables, handlers
 * or scripted failures. Reads and requests are logged separately, and several tests count those
 * logs.
 */
#include "host/server/EmulatedServer.h"

#include "Brondal/Nerror.h"
#include "xml/XmlCompare.h"

#include <gtest/gtest.h>
#include <ostream>

// QString is a global type, so this has to stand outside the anonymous namespace for GoogleTest to
// find it by argument-dependent lookup. Failure messages then show the text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Row 3 lacks PLAN_AMT1, and row 4 swaps its first attributes, adds EXTRA and holds Cyrillic text,
// so one table covers missing cells, column order and decoding.
const char* const Lines = R"(
<PROVIDERS>
  <PROVIDER NAME="EXPBUDGETLINES" SUM="PLAN_AMT1">
    <ROW ID="1" ESTIMATE_ID="10" CODE="0101" PLAN_AMT1="100.50"/>
    <ROW ID="2" ESTIMATE_ID="11" CODE="0102" PLAN_AMT1="1.25"/>
    <ROW ID="3" ESTIMATE_ID="10" CODE="0103"/>
    <ROW ESTIMATE_ID="12" ID="4" CODE="кот" PLAN_AMT1="7" EXTRA="x"/>
  </PROVIDER>
  <PROVIDER NAME="CODETYPE"><ROW ID="1"/></PROVIDER>
</PROVIDERS>)";

class EmulatedServerTest : public ::testing::Test
{
protected:
    void SetUp() override { server.LoadProviders(QString::fromUtf8(Lines)); }

    // An empty field list asks for all columns. Each call also adds an entry to the fetch log,
    // which matters to the tests that count fetches.
    TProviderPacket Read(std::vector<std::pair<QString, QString>> params, QStringList fields = {})
    {
        TProviderRequest request;
        request.ProviderName = "EXPBUDGETLINES";
        request.Params = std::move(params);
        request.Fields = std::move(fields);
        return server.ReadProvider(request);
    }
    // The packet must contain ID: otherwise indexOf gives -1 and that goes to Cell as the column.
    static QStringList Ids(const TProviderPacket& packet)
    {
        const int id = int(packet.Fields.indexOf("ID"));
        QStringList ids;
        for (int row = 0; row < packet.RowCount(); ++row)
            ids << packet.Cell(row, id);
        return ids;
    }
    static QString Header(const TProviderPacket& packet, const QString& name)
    {
        for (const auto& [key, value] : packet.Headers)
            if (key == name)
                return value;
        // Tells a missing header from one that is present but empty.
        return "<none>";
    }

    EmulatedServer server;
};

TEST_F(EmulatedServerTest, LoadsTablesWithColumnsInFirstSeenOrder)
{
    const TEmulatedTable* table = server.Table("EXPBUDGETLINES");
    ASSERT_NE(table, nullptr);
    // EXTRA occurs in the last row alone and is appended; the swapped attributes of that row do
    // not disturb the order set by the first.
    EXPECT_EQ(table->Columns(), QStringList({"ID", "ESTIMATE_ID", "CODE", "PLAN_AMT1", "EXTRA"}));
    EXPECT_EQ(table->RowCount(), 4);
    EXPECT_TRUE(table->Value(2, "PLAN_AMT1").isNull());
    EXPECT_EQ(table->Value(3, "ID"), "4");
    EXPECT_EQ(table->Value(3, "CODE"), "кот");
    EXPECT_EQ(table->SumFields, QStringList({"PLAN_AMT1"}));
}

TEST_F(EmulatedServerTest, FiltersByParamsAndLists)
{
    struct Case { std::vector<std::pair<QString, QString>> params; QStringList ids; };
    // Conditions narrow each other: the list "10" leaves rows 1 and 3, and CODE 0103 then leaves
    // 3. A _LIST name tests the column before the suffix against comma-separated values, and a
    // list that matches nothing gives no rows.
    const Case cases[] = {
        {{}, {"1", "2", "3", "4"}},
        {{{"ESTIMATE_ID", "10"}}, {"1", "3"}},
        {{{"ESTIMATE_ID", "10.0"}}, {"1", "3"}},                       // numeric text by value
        {{{"ESTIMATE_ID", ""}}, {"1", "2", "3", "4"}},                 // an unset param filters nothing
        {{{"BUDGET_ID", "5"}}, {"1", "2", "3", "4"}},                  // no such column: only logged
        {{{"ESTIMATE_ID_LIST", "11, 12"}}, {"2", "4"}},
        {{{"ESTIMATE_ID_LIST", "10"}, {"CODE", "0103"}}, {"3"}},
        {{{"CODE", "0101"}}, {"1"}},
        {{{"CODE", "101"}}, {"1"}},                                    // both numbers
        {{{"ID_LIST", "99"}}, {}},
        {{{"PLAN_AMT1", "100.5"}}, {"1"}},
    };
    for (const Case& c : cases) {
        QStringList names;
        for (const auto& p : c.params)
            names << p.first + "=" + p.second;
        EXPECT_EQ(Ids(Read(c.params)), c.ids) << names.join(",").toStdString();
    }
}

TEST_F(EmulatedServerTest, ReturnsRequestedFieldsAndHeaders)
{
    const TProviderPacket packet = Read({{"ESTIMATE_ID_LIST", "10,11"}}, {"CODE", "ID", "MISSING"});
    // The packet keeps the order of the request, and a column the table lacks stays in its place
    // with null cells.
    EXPECT_EQ(packet.Fields, QStringList({"CODE", "ID", "MISSING"}));
    ASSERT_EQ(packet.RowCount(), 3);
    EXPECT_EQ(packet.Cell(1, 0), "0102");
    EXPECT_EQ(packet.Cell(1, 1), "2");
    EXPECT_TRUE(packet.Cell(1, 2).isNull());
    EXPECT_EQ(Header(packet, "RECORD_COUNT"), "3");
    // 100.50 + 1.25, the missing amount of row 3 adding nothing. PLAN_AMT1 was not requested, so
    // the total does not depend on the returned fields.
    EXPECT_EQ(Header(packet, "SUM_PLAN_AMT1"), "101.75");

    const TProviderPacket all = Read({});
    EXPECT_EQ(all.Fields, server.Table("EXPBUDGETLINES")->Columns());
    EXPECT_EQ(Header(all, "SUM_PLAN_AMT1"), "108.75");
}

TEST_F(EmulatedServerTest, LogsAndCountsFetches)
{
    // GROUP_FIELDS filters nothing here, but the log keeps it so that a test can see what was
    // asked.
    Read({{"ESTIMATE_ID", "10"}, {"GROUP_FIELDS", "A;B"}}, {"ID"});
    Read({});
    EXPECT_EQ(server.FetchCount("EXPBUDGETLINES"), 2);
    EXPECT_EQ(server.FetchCount("CODETYPE"), 0);
    ASSERT_EQ(server.FetchLog().size(), 2u);
    const EmulatedServer::TFetch& first = server.FetchLog()[0];
    EXPECT_EQ(first.Provider, "EXPBUDGETLINES");
    EXPECT_EQ(first.Param("GROUP_FIELDS"), "A;B");
    EXPECT_TRUE(first.Param("ABSENT").isNull());
    EXPECT_EQ(first.Fields, QStringList({"ID"}));
    // Compares addresses: LastFetch points into the log itself, so its result must not be used
    // after ClearLog.
    EXPECT_EQ(server.LastFetch("EXPBUDGETLINES"), &server.FetchLog()[1]);
    server.ClearLog();
    EXPECT_EQ(server.FetchCount("EXPBUDGETLINES"), 0);
    EXPECT_TRUE(server.FetchLog().empty());
}

TEST_F(EmulatedServerTest, UnknownProviderRaisesUnlessAllowed)
{
    TProviderRequest request;
    request.ProviderName = "NOSUCH";
    EXPECT_THROW(server.ReadProvider(request), ENError);
    server.SetUnknownProvidersEmpty(true);
    EXPECT_EQ(server.ReadProvider(request).RowCount(), 0);
}

TEST_F(EmulatedServerTest, MalformedDataRaisesAndKeepsTables)
{
    EXPECT_THROW(server.LoadProviders("<PROVIDERS><PROVIDER NAME=\"X\">"), ENError);
    // The well-formed CODETYPE entry comes before the one without a NAME. The loaded table keeping
    // its row shows that nothing of a rejected document is applied, not even the part before the
    // error.
    EXPECT_THROW(server.LoadProviders("<PROVIDERS><PROVIDER NAME=\"CODETYPE\"/><PROVIDER/></PROVIDERS>"), ENError);
    EXPECT_EQ(server.Table("CODETYPE")->RowCount(), 1);
    EXPECT_THROW(server.LoadProvidersFile("/nonexistent/data.xml"), ENError);
}

TEST_F(EmulatedServerTest, TablesFromCodeShareCellsWithPackets)
{
    TEmulatedTable& table = server.AddTable("EXDOC", {"ID", "AMOUNT"});
    table.AddRow({"1", "10"});
    // AddRow fills cells by position, AddRecord by name. STATUS is new, so it becomes a third
    // column and the earlier row reads null there.
    table.AddRecord({{"ID", "2"}, {"STATUS", "3"}});
    EXPECT_EQ(table.Columns(), QStringList({"ID", "AMOUNT", "STATUS"}));
    EXPECT_TRUE(table.Value(0, "STATUS").isNull());
    EXPECT_EQ(table.FindRow("ID", "2"), 1);
    TProviderRequest request;
    request.ProviderName = "EXDOC";
    const TProviderPacket packet = server.ReadProvider(request);
    // isSharedWith compares the string buffers, so the packet holds the table's own text and not a
    // copy of its characters.
    EXPECT_TRUE(packet.Cell(0, 0).isSharedWith(table.Cell(0, 0)));
}

TEST_F(EmulatedServerTest, ARepeatedValueOfAColumnIsHeldOnce)
{
    TEmulatedTable& table = server.AddTable("EXDOC", {"ID", "ESTIMATE_ID"});
    // IDs are all distinct: past a few thousand the column stops looking for repeats.
    for (int row = 0; row < 5000; ++row)
        table.AddRow({QString::number(row), QString::number(10 + row % 2)});
    EXPECT_TRUE(table.Cell(2, 1).isSharedWith(table.Cell(0, 1)));
    EXPECT_FALSE(table.Cell(1, 1).isSharedWith(table.Cell(0, 1)));
    for (int row : {0, 4095, 4096, 4999})
        EXPECT_EQ(table.Cell(row, 0), QString::number(row));
    // Sharing must not tie cells together: writing row 0 leaves rows 2 and 4998 with their common
    // "10".
    table.SetCell(0, 1, "12");
    EXPECT_EQ(table.Cell(0, 1), "12");
    EXPECT_EQ(table.Cell(2, 1), "10");
    EXPECT_TRUE(table.Cell(4998, 1).isSharedWith(table.Cell(2, 1)));
}

TEST_F(EmulatedServerTest, RequestsGoToHandlersByRootAndAction)
{
    server.On("BUDGETLINE", "change_checks", [](const IXMLDOMElement& e) {
        return QString("<RESULT ID=\"%1\"/>").arg(e.attribute("ID"));
    });
    // An empty action takes the requests of this element whose action has no handler of its own.
    server.On("BUDGETLINE", "", [](const IXMLDOMElement&) { return QString("<RESULT ANY=\"1\"/>"); });
    EXPECT_EQ(server.ExecXML(R"(<BUDGETLINE action="change_checks" ID="7"/>)"), R"(<RESULT ID="7"/>)");
    EXPECT_EQ(server.ExecXML(R"(<BUDGETLINE action="other"/>)"), R"(<RESULT ANY="1"/>)");
    EXPECT_EQ(server.ExecXML(R"(<PUBLIC action="is_full_planning"/>)"), "<RESULT/>");
    server.SetDefaultAnswer(R"(<RESULT VALUE="1"/>)");
    EXPECT_EQ(server.ExecXML(R"(<PUBLIC action="is_full_planning"/>)"), R"(<RESULT VALUE="1"/>)");
    // Requests are counted whether a handler or the default answer served them.
    EXPECT_EQ(server.RequestCount(), 4);
    EXPECT_EQ(server.RequestLog()[0], R"(<BUDGETLINE action="change_checks" ID="7"/>)");
    // Malformed text is answered with an error element, where LoadProviders throws.
    EXPECT_TRUE(server.ExecXML("not xml").startsWith("<ERROR>"));
}

TEST_F(EmulatedServerTest, TaskIsDispatchedElementByElement)
{
    int deleted = 0;
    server.On("REFERENCE", "delete", [&](const IXMLDOMElement& e) {
        ++deleted;
        if (e.attribute("ID") == "13")
            return EmulatedServer::ErrorAnswer("Код используется");
        return QString("<OK ID=\"%1\"/>").arg(e.attribute("ID"));
    });
    // Each child element is dispatched by itself and the answers are gathered under one RESULT.
    // The text between is skipped, and LIMDOC, which has no handler, adds the default answer.
    EXPECT_TRUE(XmlEqual(server.ExecXML(R"(<TASK><REFERENCE action="delete" ID="1"/>text<REFERENCE action="delete" ID="2"/><LIMDOC/></TASK>)"),
                         QString(R"(<RESULT><OK ID="1"/><OK ID="2"/><RESULT/></RESULT>)")));
    EXPECT_EQ(server.ExecXML("<TASK/>"), "<RESULT/>");
    EXPECT_EQ(server.ExecXML(R"(<TASK><REFERENCE action="delete" ID="13"/><REFERENCE action="delete" ID="14"/></TASK>)"),
              "<ERROR>Код используется</ERROR>");
    // Two deletions from the first task and one from the last: the error for ID 13 replaces the
    // whole answer and stops the task before ID 14.
    EXPECT_EQ(deleted, 3);
    // A task counts as one request, however many children it has.
    EXPECT_EQ(server.RequestCount(), 3);

    // A handler for TASK itself takes the whole element, and its children are no longer
    // dispatched.
    server.On("TASK", "", [](const IXMLDOMElement&) { return QString("<WHOLE/>"); });
    EXPECT_EQ(server.ExecXML("<TASK><REFERENCE/></TASK>"), "<WHOLE/>");
}

TEST_F(EmulatedServerTest, ScriptedFailuresAndAnswersAreUsedOnceByTarget)
{
    server.FailNext("EXDOC", "Сбой");
    server.AnswerNext("BUDGETLINE", "<ERROR>Нельзя</ERROR>");
    EXPECT_EQ(server.ExecXML("<BUDGETLINE/>"), "<ERROR>Нельзя</ERROR>");
    EXPECT_EQ(server.ExecXML("<BUDGETLINE/>"), "<RESULT/>");
    EXPECT_EQ(Ids(Read({})).size(), 4);   // a provider is not the failing target
    try {
        server.ExecXML("<EXDOC/>");
        FAIL() << "no failure";
    } catch (const ENError& e) {
        EXPECT_EQ(e.Message(), "Сбой");
    }
    EXPECT_EQ(server.ExecXML("<EXDOC/>"), "<RESULT/>");

    // Without a target the failure hits whatever comes next, here a provider read.
    server.FailNext();
    EXPECT_THROW(Read({}), ENError);
    EXPECT_EQ(server.FetchCount("EXPBUDGETLINES"), 2);   // the failed read is counted and logged
    EXPECT_EQ(Ids(Read({})).size(), 4);

    // The failure waits for its provider, so the request in between does not use it up and gets
    // the scripted answer meant for any target.
    server.FailNext("EXPBUDGETLINES");
    server.AnswerNext("", "<ANY/>");
    EXPECT_EQ(server.ExecXML("<X/>"), "<ANY/>");
    EXPECT_THROW(Read({}), ENError);
    EXPECT_EQ(server.RequestCount(), 5);   // a failed request is logged as sent
}

} // namespace

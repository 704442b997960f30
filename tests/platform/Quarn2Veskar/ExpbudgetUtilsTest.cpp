// Store params from NAME=VALUE text, and the presentation of server answers.
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Brondal/Nerror.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Expbudget_utils.h"
#include "host/testing/TestHost.h"
#include "xml/XmlDom.h"

#include <gtest/gtest.h>

namespace {

TEST(SetDataStoreParamsTest, AppliesPairsAndCreatesUndeclaredParams)
{
    // Each case gives the input text, the clear flag, the additional pairs, the expected return
    // value and the parameters left in the store.
    struct Case {
        const char* text;
        bool clearFirst;
        const char* extra;
        bool result;
        const char* params;   // the store's params afterwards, "NAME=VALUE" lines
    };
    // The store declares BUDGET_ID = "7" and ESTYPE = "1" before each call.
    const Case cases[] = {
        {"", false, "", false, "BUDGET_ID=7\r\nESTYPE=1"},
        {"  ", true, "", false, "BUDGET_ID=7\r\nESTYPE=1"},
        {"FLAG", true, "", false, "BUDGET_ID=7\r\nESTYPE=1"},
        {"ESTYPE=", false, "", true, "BUDGET_ID=7\r\nESTYPE="},
        {"ESTIMATE_ID=12", false, "", true, "BUDGET_ID=7\r\nESTYPE=1\r\nESTIMATE_ID=12"},
        {"ESTIMATE_ID=12", true, "", true, "BUDGET_ID=\r\nESTYPE=\r\nESTIMATE_ID=12"},
        {"\"ORG_ID_LIST=3,4\",budget_id=9,LOWEST", false, "", true, "BUDGET_ID=9\r\nESTYPE=1\r\nORG_ID_LIST=3,4"},
        {"ESTYPE=2", false, "NOT_NULL=1", true, "BUDGET_ID=7\r\nESTYPE=2\r\nNOT_NULL=1"},
    };
    for (const Case& c : cases) {
        // Every case gets its own store, because parameters created by one would show up in the
        // next.
        TNDataStore store;
        store.Params().Add(QStringLiteral("BUDGET_ID"), dtLong).SetAsString(QStringLiteral("7"));
        store.Params().Add(QStringLiteral("ESTYPE"), dtLong).SetAsString(QStringLiteral("1"));
        const bool result = Expbudget_utils::SetDataStoreParams(&store, QString::fromUtf8(c.text), c.clearFirst,
                                                               QString::fromUtf8(c.extra));
        EXPECT_EQ(result, c.result) << c.text;
        // The text is trimmed so that a line break after the last parameter does not count.
        EXPECT_EQ(store.Params().Text().trimmed(), QString::fromUtf8(c.params)) << c.text;
    }
    EXPECT_FALSE(Expbudget_utils::SetDataStoreParams(nullptr, QStringLiteral("A=1"), false));
}

TEST(CloseNDataSetTest, ClosesOpenSetAndToleratesOthers)
{
    // The store is declared before the data set bound to it, so it is destroyed after it.
    TNDataStore store;
    store.FieldData().Add(QStringLiteral("ID"), dtLong);
    store.Open();
    TNDataSet dataSet;
    dataSet.SetDataStore(&store);
    dataSet.Open();
    Expbudget_utils::CloseNDataSet(&dataSet);
    EXPECT_FALSE(dataSet.Active());
    // A second close and a null pointer must both pass without an exception.
    Expbudget_utils::CloseNDataSet(&dataSet);
    Expbudget_utils::CloseNDataSet(nullptr);
}

TEST(IsBudgetCommitedTest, ReadsTheBudgetModule)
{
    TBudgetDM budget;
    InstallBudgetDM(&budget);
    budget.SetBudgetCommited(12, true);
    EXPECT_TRUE(Expbudget_utils::IsBudgetCommited(12));
    EXPECT_FALSE(Expbudget_utils::IsBudgetCommited(13));
    // The module is a local object, so it is uninstalled before it goes out of scope. With no
    // module installed the answer is false, even for the budget just marked.
    InstallBudgetDM(nullptr);
    EXPECT_FALSE(Expbudget_utils::IsBudgetCommited(12));
}

class ProcessResultTest : public ::testing::Test
{
protected:
    // Parses the text into the member document, so the tree stays with the fixture while the
    // returned root is in use. EXPECT is used because ASSERT cannot return from a function with a
    // result.
    IXMLDOMElement Root(const char* text)
    {
        doc = NewDocument();
        EXPECT_TRUE(doc.loadXML(QString::fromUtf8(text))) << text;
        return doc.documentElement();
    }
    // Returns the message of the raised ENError, or a marker when ProcessResult comes back
    // normally.
    QString ErrorOf(const IXMLDOMElement& root, TShowMethods show = smDefault)
    {
        try {
            Expbudget_utils::ProcessResult(root, nullptr, show);
        } catch (const ENError& e) {
            EXPECT_EQ(e.Code(), -1);
            return e.Message();
        }
        return QStringLiteral("<no error>");
    }

    TTestHost& host = *TTestHost::Current();
    IXMLDOMDocument doc;
};

TEST_F(ProcessResultTest, PlainAnswerShowsNothing)
{
    Expbudget_utils::ProcessResult(Root("<BUDGETLINE ID=\"5\" action=\"change_scope\"/>"), nullptr, smDefault);
    EXPECT_TRUE(host.MessageBox().Calls().empty());
}

TEST_F(ProcessResultTest, WarningsAndInformationAreShown)
{
    // One answer is queued for each dialog expected: all warnings share the first and the
    // information gets the second. Warnings are gathered at any depth in document order, so the
    // one inside BUDGETLINE comes first.
    host.MessageBox().QueueAnswers({IDOK, IDOK});
    Expbudget_utils::ProcessResult(
        Root("<TASK><BUDGETLINE ID=\"1\"><WARNING>Строка заблокирована</WARNING></BUDGETLINE>"
             "<WARNING>Превышен лимит</WARNING><INFO>Изменено строк: 2</INFO></TASK>"),
        nullptr, smDefault);
    const auto& calls = host.MessageBox().Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Text, QStringLiteral("Строка заблокирована\r\nПревышен лимит"));
    // 0x30 is the warning icon and, further down, 0x40 the information icon; neither carries
    // button bits, which means a plain OK box.
    EXPECT_EQ(calls[0].Flags, 0x30);
    EXPECT_EQ(calls[1].Text, QStringLiteral("Изменено строк: 2"));
    EXPECT_EQ(calls[1].Flags, 0x40);
}

TEST_F(ProcessResultTest, WithoutDefaultShowMethodNothingIsShown)
{
    // An empty set of show methods suppresses the dialog, so no answer needs to be queued.
    Expbudget_utils::ProcessResult(Root("<R><WARNING>w</WARNING></R>"), nullptr, TShowMethods());
    EXPECT_TRUE(host.MessageBox().Calls().empty());
}

TEST_F(ProcessResultTest, ErrorsRaiseWithTheServerText)
{
    EXPECT_EQ(ErrorOf(Root("<ERROR>Нет прав на изменение строки</ERROR>")),
              QStringLiteral("Нет прав на изменение строки"));
    EXPECT_EQ(ErrorOf(Root("<ERROR/>")), QStringLiteral("Сервер сообщил об ошибке"));
    // Errors raise even with an empty show set. Nested ones are joined in document order, one per
    // line.
    EXPECT_EQ(ErrorOf(Root("<TASK><ERROR>a</ERROR><BUDGETLINE><ERROR>b</ERROR></BUDGETLINE></TASK>"), TShowMethods()),
              QStringLiteral("a\r\nb"));
    // The warnings of a refused request are still shown, before the error.
    host.MessageBox().QueueAnswer(IDOK);
    EXPECT_EQ(ErrorOf(Root("<R><WARNING>w</WARNING><ERROR>e</ERROR></R>")), QStringLiteral("e"));
    EXPECT_EQ(host.MessageBox().Calls().size(), 1u);
}

TEST_F(ProcessResultTest, NullRootRaises)
{
    // After a failed parse the document has no root element, and ProcessResult reports that null
    // root as a malformed answer.
    doc = NewDocument();
    EXPECT_FALSE(doc.loadXML(QStringLiteral("<BUDGETLINE")));
    EXPECT_EQ(ErrorOf(doc.documentElement()), QStringLiteral("Сервер вернул некорректный ответ"));
}

} // namespace

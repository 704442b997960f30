// The spawn actions of host lists: the requests built from a selection, what
// stops them before anything is sent, and when they join a menu.
#include "documents/LimDocAdvSpawn_Action.h"
#include "documents/SumPayDetailSpawn_Action.h"

#include "Brondal/NDBGrid.h"
#include "Quarn2Veskar/Docutils.h"
#include "Quarn2Veskar/Quarn2Sys_dm.h"
#include "controls/Menus.h"
#include "host/testing/TestHost.h"
#include "rtl/Exceptions.h"
#include "xml/XmlCompare.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Hands out whatever the test last put into Keys. The action keeps the provider and asks it when
// it is executed, so keys set after the action was built still count.
struct TKeys : IDocumentKeysProvider
{
    std::vector<qint64> GetSelectedDocKeys() override { return Keys; }
    std::vector<qint64> Keys;
};

QString MessageOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

QStringList MenuCaptions(const TPopupMenu& menu)
{
    QStringList captions;
    for (int i = 0; i < menu.Items()->Count(); ++i)
        captions << menu.Items()->Items(i)->Caption();
    return captions;
}

// Four fields and five rows reach the grid through store, data set and source. The members are
// declared in that order, so the grid is destroyed before the objects it reads from. Tests pick
// rows by record number, 0 to 4, and compare the outcome with the server's requests, the messages
// or the menu.
class SpawnActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = TestHost().Tree().AddWindow(QStringLiteral("\\DOCLIST"));
        for (const char* name : {"ID", "DOCUMENT_ID", "DOCUMENTCLASS_ID", "DISPSTATUS_ID"})
            store.FieldData().Add(QString::fromLatin1(name), dtLong);
        store.Open();
        // ID, DOCUMENT_ID, class, status: four rows of two documents, a row in status 9.
        const QStringList rows[] = {{"101", "1", "31", "10"}, {"102", "1", "31", "10"}, {"201", "2", "32", "10"},
                                    {"202", "2", "32", "10"}, {"301", "3", "31", "9"}};
        for (const QStringList& row : rows)
            store.AddRow(TNRow(row.begin(), row.end()));
        dataSet.SetDataStore(&store);
        dataSet.Open();
        source.SetDataSet(&dataSet);
        grid = std::make_unique<TNDBGrid>(nullptr);
        grid->SetDataSource(&source);
    }
    // Undoes the module switch that the menu test turns on, which would otherwise reach the tests
    // after it.
    void TearDown() override { Quarn2SysDM->Reset(); }

    void Select(std::initializer_list<int> records)
    {
        grid->SelectedRows().Clear();
        for (int record : records)
            grid->SelectedRows().SetSelected(store.GetRowID(record), true);
    }

    IClientObject* window = nullptr;
    TNDataStore store;
    TNDataSet dataSet;
    TDataSource source;
    std::unique_ptr<TNDBGrid> grid;
    TKeys keys;
    TPopupMenu menu{nullptr};
};

TEST_F(SpawnActionsTest, CashForecastSendsOneTaskWithALimDocPerSelectedDocument)
{
    Tact_LimDocAdviceSpawn action(nullptr, &keys, window);
    EXPECT_EQ(action.Caption(), QStringLiteral("Создать кассовый прогноз"));
    EXPECT_EQ(action.Hint(), action.Caption());

    // No keys: Execute reports false and sends nothing, without an error.
    EXPECT_FALSE(action.Execute());
    EXPECT_TRUE(TestHost().Server().RequestLog().isEmpty());

    // The keys go out in the given order, not sorted, and 9000000000 does not fit 32 bits, so it
    // shows that a key is carried in full.
    keys.Keys = {5, 9000000000LL, 3};
    EXPECT_TRUE(action.Execute());
    EXPECT_TRUE(XmlEqual(TestHost().Server().LastRequest(),
                         QStringLiteral("<TASK><LIMDOC action=\"spawn_from_expensedoc\" DOCUMENT_ID=\"5\"/>"
                                        "<LIMDOC action=\"spawn_from_expensedoc\" DOCUMENT_ID=\"9000000000\"/>"
                                        "<LIMDOC action=\"spawn_from_expensedoc\" DOCUMENT_ID=\"3\"/></TASK>"),
                         XmlAttributeOrder::Compare));
}

TEST_F(SpawnActionsTest, SummaryNoticeTakesTheFirstRowOfEachDocumentAndTheLastClass)
{
    Tact_SumPayDetailSpawn action(nullptr, grid.get(), window);
    EXPECT_EQ(action.Caption(), QStringLiteral("Создать сводное Уведомление об уточнении платежа"));
    // In picking order the rows are 201, 101, 202 and 102. 201 and 101 are the first of documents
    // 2 and 1 and become parentalIDs; 202 and 102 are dropped as repeats. The class is that of the
    // last row picked, 102, hence 31 and not the 32 of the first.
    Select({2, 0, 3, 1});
    EXPECT_TRUE(action.Execute());
    EXPECT_TRUE(XmlEqual(TestHost().Server().LastRequest(),
                         QStringLiteral("<PAYDETAIL action=\"spawn_summary\" class=\"31\" parentalIDs=\"201,101\"/>"),
                         XmlAttributeOrder::Compare));
}

TEST_F(SpawnActionsTest, SummaryNoticeRefusalsSendNothing)
{
    Tact_SumPayDetailSpawn action(nullptr, grid.get(), window);
    const QString oneDocument = QStringLiteral("Выделенные строки относятся к одному документу");
    // Two rows of one document and no rows at all get the same message. In the third case three
    // documents are picked, which is enough for a summary, but row 4 is in status 9 and that stops
    // it.
    const struct { std::initializer_list<int> rows; QString message; } cases[] = {
        {{0, 1}, oneDocument},
        {{}, oneDocument},
        {{0, 4, 2}, QStringLiteral("Включать в Сводное уведомление об уточнении принадлежности платежа можно только "
                                   "документы на статусе \"Обработка завершена\"")},
    };
    for (const auto& c : cases) {
        Select(c.rows);
        EXPECT_EQ(MessageOf([&] { action.Execute(); }), c.message);
    }
    EXPECT_TRUE(TestHost().Server().RequestLog().isEmpty());
}

TEST_F(SpawnActionsTest, MenuThresholdsAndMissingArguments)
{
    Tact_SumPayDetailSpawn summary(nullptr, grid.get(), window);
    // One selected row adds nothing, not even the separator; rows 0 and 2, of two documents, bring
    // both.
    Select({0});
    summary.AttachToMenu(&menu);
    EXPECT_TRUE(MenuCaptions(menu).isEmpty());
    Select({0, 2});
    summary.AttachToMenu(&menu);
    EXPECT_EQ(MenuCaptions(menu), QStringList({"-", summary.Caption()}));

    menu.Items()->Clear();
    EXPECT_EQ(attachToMenu(nullptr, &keys, window), nullptr);   // module disabled: even a nil menu is fine
    Quarn2SysDM->SetLimDocModuleEnabled(true);
    // The provider has no keys in this test, so the forecast joins the menu without a selection,
    // unlike the summary notice.
    std::unique_ptr<Tact_LimDocAdviceSpawn> forecast(attachToMenu(&menu, &keys, window));
    ASSERT_TRUE(forecast);
    EXPECT_EQ(MenuCaptions(menu), QStringList({"-", "Создать кассовый прогноз"}));
    menu.Items()->Clear();

    // The same call with a nil menu returned nullptr while the module was off; now that it is on,
    // the menu is checked and refused.
    EXPECT_EQ(MessageOf([&] { attachToMenu(nullptr, &keys, window); }), QStringLiteral("Не задано меню"));
    EXPECT_EQ(MessageOf([&] { summary.AttachToMenu(nullptr); }), QStringLiteral("Не задано меню"));
    EXPECT_EQ(MessageOf([&] { Tact_LimDocAdviceSpawn(nullptr, nullptr, window); }),
              QStringLiteral("Не задан поставщик ключей выбранных документов"));
    EXPECT_EQ(MessageOf([&] { Tact_LimDocAdviceSpawn(nullptr, &keys, nullptr); }),
              QStringLiteral("Не задан клиентский объект"));
    EXPECT_EQ(MessageOf([&] { Tact_SumPayDetailSpawn(nullptr, nullptr, window); }),
              QStringLiteral("Не задан список порождающих документов"));
    EXPECT_EQ(MessageOf([&] { Tact_SumPayDetailSpawn(nullptr, grid.get(), nullptr); }),
              QStringLiteral("Не задан клиентский объект"));
}

} // namespace

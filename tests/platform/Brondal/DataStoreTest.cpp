// TNDataStore: params, provider reads, row IDs, indexes, XML rows, CopyInTo.
#include "Brondal/AppServerConnection.h"
#include "Brondal/Dbutils.h"
#include "Brondal/NDataStore.h"
#include "Brondal/Nerror.h"
#include "xml/XmlDom.h"
#include "xml/XmlWriter.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Answers provider reads with a prepared packet and records the requests.
class FakeConnection : public IAppServerConnection
{
public:
    QString ExecXML(const QString&) override { return {}; }
    TProviderPacket ReadProvider(const TProviderRequest& request) override
    {
        // The request is recorded before Fail is looked at, so a read that ends in an error still
        // counts in Requests.
        Requests.push_back(request);
        if (Fail)
            throw ENError(QStringLiteral("Сервер недоступен"));
        // Packet is returned by copy, so one prepared answer serves repeated reads until a test
        // sets another.
        return Packet;
    }
    TProviderPacket Packet;
    std::vector<TProviderRequest> Requests;
    bool Fail = false;
};

// Fixture for one store bound to the fake server. SetUp points the shared connection at Server and
// TearDown puts the old one back while Server still exists, so no later test is left with a
// pointer into a destroyed fixture.
class StoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FOld = Servintf::Connection();
        Servintf::SetConnection(&Server);
        Store.SetProviderName(QStringLiteral("LINES"));
        // The order of these Add calls gives the field numbers used throughout the tests: ID 0,
        // CODE 1, AMT 2, VERSION 3, DOC_DATE 4. A field put in between would shift the numbers
        // passed to GetAsString, IsNull and SetValue.
        Store.FieldData().Add(QStringLiteral("ID"), dtLong).FetchRequired = true;
        Store.FieldData().Add(QStringLiteral("CODE"), dtString, 20);
        Store.FieldData().Add(QStringLiteral("AMT"), dtCurrency);
        auto& version = Store.FieldData().Add(QStringLiteral("VERSION"), dtLong);
        version.FetchRequired = true;
        version.LocalOnly = true;
        Store.FieldData().Add(QStringLiteral("DOC_DATE"), dtDateTime);
    }
    void TearDown() override { Servintf::SetConnection(FOld); }

    // Prepares the next read. The cells are one flat list, row after row: with three names, nine
    // cells make three rows. A null QString stands for Null. A count that does not fill whole rows
    // is accepted here and refused only when the store reads it.
    void Answer(QStringList fields, std::vector<QString> cells)
    {
        Server.Packet = TProviderPacket::FromRows(std::move(fields), cells);
    }
    // Loads the rows deliberately out of ID order, so that row index and ID differ: row 0 has ID
    // 3, row 1 has ID 1, row 2 has ID 2. VERSION and DOC_DATE are not in the answer and are left
    // Null. SetActive does the read.
    void Fill()   // ID;CODE;AMT rows 3,1,2
    {
        Answer({"ID", "CODE", "AMT"}, {"3", "c", "30.5", "1", "a", "10", "2", "b", "-2.25"});
        Store.SetActive(true);
    }

    // Declared before Store, so it is destroyed after it: members go in reverse order, and the
    // store never outlives its connection.
    FakeConnection Server;
    TNDataStore Store;
    IAppServerConnection* FOld = nullptr;
};

// Reading a value through ParamValue leaves the list as it was, while GetParam creates the
// parameter it does not find.
TEST_F(StoreTest, ParamsUndeclaredAreCreatedAsTextAndAbsentReadEmpty)
{
    Store.Params().Add(QStringLiteral("BUDGET_ID"), dtLong);
    EXPECT_EQ(Store.Params().ParamValue(QStringLiteral("ESTIMATE_ID")), QString(""));
    EXPECT_EQ(Store.Params().Find(QStringLiteral("ESTIMATE_ID")), nullptr);   // reading created nothing
    Store.GetParam(QStringLiteral("BLANK_ESTIMATE_ID")).SetAsString(QStringLiteral("7"));
    // Names are matched without regard to case: this reaches the declared BUDGET_ID, which is why
    // the count below is 2 and not 3.
    Store.GetParam(QStringLiteral("budget_id")).SetAsString(QStringLiteral("12"));
    EXPECT_EQ(Store.Params().Count(), 2);
    EXPECT_TRUE(Store.Params().Text().contains(QStringLiteral("BLANK_ESTIMATE_ID=7")));
    // Setting a value marks the parameter as utilized. ClearValues takes back both the value and
    // the mark but keeps the parameter itself.
    EXPECT_TRUE(Store.GetParam(QStringLiteral("BUDGET_ID")).Utilized);
    Store.Params().ClearValues();
    EXPECT_EQ(Store.Params().ParamValue(QStringLiteral("BUDGET_ID")), QString(""));
    EXPECT_FALSE(Store.GetParam(QStringLiteral("BUDGET_ID")).Utilized);
}

TEST_F(StoreTest, ReadSendsParamsAndOnlyNonLocalFields)
{
    Store.GetParam(QStringLiteral("ESTIMATE_ID")).SetAsString(QStringLiteral("5"));
    // One field name and no cells make a valid answer of zero rows, so only the request matters in
    // this test.
    Answer({"ID"}, {});
    Store.Refetch();
    // ASSERT rather than EXPECT, because the next line takes element 0 and must not run on an
    // empty list.
    ASSERT_EQ(Server.Requests.size(), 1u);
    const TProviderRequest& r = Server.Requests[0];
    EXPECT_EQ(r.ProviderName, QStringLiteral("LINES"));
    EXPECT_EQ(r.Fields, (QStringList{"ID", "CODE", "AMT", "DOC_DATE"}));   // VERSION: local wins over fetch-required
    ASSERT_EQ(r.Params.size(), 1u);
    EXPECT_EQ(r.Params[0], std::make_pair(QStringLiteral("ESTIMATE_ID"), QStringLiteral("5")));
}

TEST_F(StoreTest, ReadFillsRowsByNameIgnoringUnknownFieldsAndHeaders)
{
    // The columns come in another order than the store's fields, with one it does not have. Row 0
    // is AMT 1.5, ID 7 and row 1 is AMT Null, ID 8; a read that went by position would put 1.5
    // into ID. The last argument holds head values, kept apart from the rows.
    Server.Packet = TProviderPacket::FromRows({"AMT", "NOPE", "ID"}, {"1.5", "x", "7", QString(), "y", "8"},
                                              {{"RECORD_COUNT", "2"}});
    Store.SetActive(true);
    ASSERT_EQ(Store.GetRecordCount(), 2);
    EXPECT_EQ(Store.GetRow(0), (TNRow{"7", QString(), "1.5", QString(), QString()}));
    // The field number comes first and the row second, as in GetAsCurrency, GetAsString and
    // SetValue: this is AMT of row 1.
    EXPECT_TRUE(Store.IsNull(2, 1));
    // A Null amount reads as zero currency, so only IsNull tells it from a stored 0.
    EXPECT_EQ(Store.GetAsCurrency(2, 1), Currency());
    EXPECT_EQ(Store.GetHeadValue(QStringLiteral("RECORD_COUNT")), QStringLiteral("2"));
    EXPECT_EQ(Store.GetFieldIndex(QStringLiteral("NOPE")), -1);
}

// Three ways for a read to fail: the server raises, the packet does not make whole rows, a cell
// does not convert. After each of them the store must still hold the three rows from Fill, which
// requires the new rows to be complete before they replace the old ones.
TEST_F(StoreTest, FailedOrMalformedOrBadReadLeavesRows)
{
    Fill();
    const TNRow before = Store.GetRow(0);
    Server.Fail = true;
    EXPECT_THROW(Store.Refetch(), ENError);
    Server.Fail = false;
    Answer({"ID", "AMT"}, {"1", "2", "3"});   // not a whole row
    EXPECT_THROW(Store.Refetch(), ENError);
    // Row 0 converts and only AMT of row 1 does not. The good first row must not get into the
    // store either.
    Answer({"ID", "AMT"}, {"1", "2", "2", "много"});
    try {
        Store.Refetch();
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("AMT")));
    }
    EXPECT_EQ(Store.GetRecordCount(), 3);
    EXPECT_EQ(Store.GetRow(0), before);
}

TEST_F(StoreTest, ABadTextOfAReadIsNamedInFieldOrder)
{
    // ID, CODE, AMT, DOC_DATE: the first field in that order with a bad text
    // is named, whichever row it is in.
    struct Case { std::vector<QString> Cells; const char* Named; };
    // In the first case AMT is bad in row 0 and ID in row 1, yet ID is named, since it comes first
    // among the fields. In the second, DOC_DATE of row 0 gives way to AMT of row 1. The check
    // therefore goes field by field down the rows, not row by row.
    const Case cases[] = {
        {{"1", "a", "много", "", "x", "b", "2", ""}, "ID"},
        {{"1", "a", "2", "не дата", "2", "b", "много", ""}, "AMT"},
        {{"1", "a", "2", "не дата", "2", "b", "3", ""}, "DOC_DATE"},
    };
    Fill();
    for (const Case& c : cases) {
        Answer({"ID", "CODE", "AMT", "DOC_DATE"}, c.Cells);
        try {
            Store.Refetch();
            // ADD_FAILURE records the miss and lets the loop go on to the other cases, where FAIL
            // would leave the test.
            ADD_FAILURE() << c.Named;
        } catch (const EConvertError& e) {
            // The name is looked for together with its quotes, so a short name such as ID cannot
            // match inside some other word of the message.
            EXPECT_TRUE(e.Message().contains(QStringLiteral("\"%1\"").arg(QString::fromUtf8(c.Named))))
                << e.Message().toStdString();
        }
    }
}

TEST_F(StoreTest, ARereadOfManyRowsTakesEachChangedNumber)
{
    // More rows than the read converts at once, changed in the middle and at the end.
    const int rows = 700;
    // Builds the whole answer: IDs from 1 to 700 and amounts such as 300.5 for row 300. With
    // changedRow -1 no row is changed; with 300, the amounts of rows 300 and 699 become Null.
    auto answer = [&](int changedRow) {
        std::vector<QString> cells;
        for (int row = 0; row < rows; ++row) {
            const bool changed = row == changedRow || (changedRow >= 0 && row == rows - 1);
            cells.push_back(QString::number(row + 1));
            cells.push_back(changed ? QString() : QStringLiteral("%1.5").arg(row));
        }
        Answer({"ID", "AMT"}, cells);
    };
    answer(-1);
    Store.SetActive(true);
    answer(300);
    Store.Refetch();
    ASSERT_EQ(Store.GetRecordCount(), rows);
    // The rows checked lie at both sides of 256 and 512, beside the changed row and just before
    // the last one. Ticks are ten-thousandths: row 255 holds 255.5, which is 255 * 10000 + 5000 =
    // 2555000.
    for (int row : {0, 255, 256, 299, 301, 511, 512, 698})
        EXPECT_EQ(Store.GetAsCurrency(2, row), Currency::FromTicks(row * 10000LL + 5000)) << row;
    EXPECT_TRUE(Store.IsNull(2, 300));
    EXPECT_TRUE(Store.IsNull(2, rows - 1));
    // The ID column had the same texts in both answers and must come through the second read
    // whole: row 699 has ID 700.
    EXPECT_EQ(Store.GetItem(0, rows - 1), QString::number(rows));
}

TEST_F(StoreTest, RowIDsAreStableAndCopiesShareThem)
{
    Fill();
    const qint64 id0 = Store.GetRowID(0), id2 = Store.GetRowID(2);
    // Fewer cells than fields are allowed, and the rest of the row is Null. The new row gets index
    // 3.
    const int added = Store.AddRow({"4", "d"});
    const qint64 idNew = Store.GetRowID(added);
    // Deleting row 1 moves the later rows up by one: the row of id2 goes from index 2 to 1 and the
    // added one from 3 to 2. Their row IDs stay, which is what makes an ID a lasting handle where
    // an index is not.
    Store.DeleteRow(1);
    int index = -1;
    ASSERT_TRUE(Store.GetByRowID(id2, index));
    EXPECT_EQ(index, 1);
    ASSERT_TRUE(Store.GetByRowID(idNew, index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(Store.GetByRowID(987654321, index));
    EXPECT_EQ(Store.GetRowID(0), id0);

    TNDataStore copy;
    copy.FieldData().Add(QStringLiteral("CODE"), dtString);
    copy.FieldData().Add(QStringLiteral("ID"), dtString);   // converted by name
    copy.FieldData().Add(QStringLiteral("EXTRA"), dtLong);
    // The copy has its fields in another order, ID as text, and a field the source lacks. CopyInTo
    // matches by name, so the row {4, d} arrives as {d, 4, Null}, and each copied row keeps the
    // row ID of its source.
    Store.CopyInTo(&copy);
    ASSERT_EQ(copy.GetRecordCount(), 3);
    EXPECT_EQ(copy.GetRow(2), (TNRow{"d", "4", QString()}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(copy.GetRowID(i), Store.GetRowID(i));
    // A row added to the copy must get an ID the source does not know. Numbering each store by
    // itself would break this, because both hold rows with the same IDs.
    const int local = copy.AddRow({"e", "5"});
    EXPECT_FALSE(Store.GetByRowID(copy.GetRowID(local), index));   // new rows never share an ID
}

TEST_F(StoreTest, IndexSearchTypedOrderPartialLowerBoundAndFullExact)
{
    // Sorted by the key, the rows are (Null,1), (9,90), (9,91), (10,100) at positions 0 to 3.
    // Comparing the keys as text would put 10 before 9.
    TNDataStore tree;
    tree.FieldData().Add(QStringLiteral("PARENT_ID"), dtLong);
    tree.FieldData().Add(QStringLiteral("ID"), dtLong);
    // Numeric order: "10" after "9".
    for (auto [p, i] : std::vector<std::pair<QString, QString>>{{"10", "100"}, {"9", "91"}, {"", "1"}, {"9", "90"}})
        tree.AddRow({p, i});
    // The store has no such index yet, so this call makes it; the shorter call below has to return
    // the same object.
    TNIndexDef* ix = tree.IndexDefs().FindKey(QStringLiteral("PARENT_ID;ID"), true, true);
    ASSERT_NE(ix, nullptr);
    EXPECT_EQ(tree.IndexDefs().FindKey(QStringLiteral("PARENT_ID;ID")), ix);   // found, not made again
    struct Case { QStringList key; int position; };
    // A partial key gives the lower bound, the first position whose key is not less: 9 gives 1,
    // and 11 gives 4, which equals the number of rows and is no row's position. A full key must
    // match exactly, so (9,92) gives -1, as does a text that is not a number.
    for (const Case& c : std::vector<Case>{{{"9"}, 1}, {{"10"}, 3}, {{"11"}, 4}, {{""}, 0}, {{"9", "91"}, 2},
                                          {{"9", "92"}, -1}, {{"x"}, -1}}) {
        EXPECT_EQ(ix->FindByKey(c.key), c.position) << c.key.join(';').toStdString();
    }
    // FindByKey answers with a position in the sorted order, and Get turns a position into a row
    // index. Position 1 leads to row 3, the last one added, with ID 90.
    EXPECT_EQ(tree.GetAsString(1, ix->Get(1)), QStringLiteral("90"));
    // The key (9,89) sorts before (9,90), so the new row takes over as the lower bound of 9.
    tree.AddRow({"9", "89"});   // indexes follow new rows
    EXPECT_EQ(tree.GetAsString(1, ix->Get(ix->FindByKey(QStringList{"9"}))), QStringLiteral("89"));
}

// Sets FindExact beside FindByKey on the same keys. They differ only for a partial key that no row
// has: FindByKey still gives the place where it would go, FindExact gives -1.
TEST_F(StoreTest, ExactFindAnswersMinusOneWhenNoRowHasTheValues)
{
    TNDataStore tree;
    tree.FieldData().Add(QStringLiteral("PARENT_ID"), dtLong);
    tree.FieldData().Add(QStringLiteral("CODE"), dtString);
    for (auto [p, c] : std::vector<std::pair<QString, QString>>{{"10", "b"}, {"9", "a"}, {"", ""}, {"9", QString()},
                                                                {"12", "c"}})
        tree.AddRow({p, c});
    TNIndexDef* ix = tree.IndexDefs().FindKey(QStringLiteral("PARENT_ID;CODE"), true, true);
    struct Case { QStringList key; int exact; int byKey; };
    // Positions: (Null,"") 0, (9,Null) 1, (9,a) 2, (10,b) 3, (12,c) 4.
    for (const Case& c : std::vector<Case>{
             {{"9"}, 1, 1}, {{"11"}, -1, 4}, {{"13"}, -1, 5},   // partial: the lower bound is no match
             {{"9", "a"}, 2, 2}, {{"9", "z"}, -1, -1}, {{"10", "a"}, -1, -1},
             {{"9", ""}, 1, 1}, {{"9", QString()}, 1, 1},   // Null and "" are one value
             {{""}, 0, 0}, {{QString(), QString()}, 0, 0}, {{"x"}, -1, -1}}) {
        EXPECT_EQ(ix->FindExact(c.key), c.exact) << c.key.join(';').toStdString();
        EXPECT_EQ(ix->FindByKey(c.key), c.byKey) << c.key.join(';').toStdString();
    }
}

TEST_F(StoreTest, IndexesFollowWritesDeletesAndRefusedKeys)
{
    TNDataStore store;
    store.FieldData().Add(QStringLiteral("ID"), dtLong);
    store.FieldData().Add(QStringLiteral("GROUP"), dtLong);
    store.FieldData().Add(QStringLiteral("FLAG"), dtLong);
    // GROUP is ID modulo 3, so group 0 holds IDs 3 and 6, group 1 holds 1 and 4, and group 2 holds
    // 2 and 5.
    for (int i = 1; i <= 6; ++i)
        store.AddRow({QString::number(i), QString::number(i % 3), "0"});
    // This pointer is used after the next Add, so an index definition must keep its address when
    // another one is made.
    TNIndexDef* byID = &store.IndexDefs().Add(QStringLiteral("ID"), true);
    TNIndexDef* byGroup = &store.IndexDefs().Add(QStringLiteral("GROUP;ID"));
    // Lists the IDs in index order by going from position to row to ID. A stale row index inside
    // the index would show up as a wrong ID.
    auto order = [&](TNIndexDef* ix) {
        QStringList ids;
        for (int p = 0; p < ix->Count(); ++p)
            ids << store.GetAsString(0, ix->Get(p));
        return ids.join(',');
    };
    EXPECT_EQ(order(byGroup), "3,6,1,4,2,5");
    store.SetValue(2, 0, Variant(qint64(1)));                  // no key field
    store.SetValue(1, 4, Variant(qint64(0)));                  // ID 5 into group 0
    EXPECT_EQ(order(byGroup), "3,5,6,1,4,2");
    // A partial key again: group 2 now holds only ID 2, since ID 5 has moved to group 0.
    EXPECT_EQ(store.GetAsString(0, byGroup->Get(byGroup->FindExact(QStringList{"2"}))), "2");
    // The rows behind ID 3 move up by one, so the indexes must lose one entry and also renumber
    // others: ID 6 goes from row 5 to row 4.
    store.DeleteRow(2);                                        // ID 3
    EXPECT_EQ(order(byGroup), "5,6,1,4,2");
    EXPECT_EQ(order(byID), "1,2,4,5,6");
    EXPECT_EQ(store.GetAsString(0, byID->Get(byID->FindExact(QStringList{"6"}))), "6");
    // The refused write must leave the cell and both indexes alone. ID is part of the second index
    // too, so a half-done change could show in either order.
    EXPECT_THROW(store.SetValue(0, 0, Variant(qint64(6))), ENError);   // a second ID 6
    EXPECT_EQ(store.GetAsString(0, 0), "1");
    EXPECT_EQ(order(byID), "1,2,4,5,6");
    EXPECT_EQ(order(byGroup), "5,6,1,4,2");
    // ID 7 is free, so the row moves from the front of the ID order to its end, and the old key 1
    // is no longer found.
    store.SetValue(0, 0, Variant(qint64(7)));
    EXPECT_EQ(order(byID), "2,4,5,6,7");
    EXPECT_EQ(byID->FindExact(QStringList{"1"}), -1);
}

// Rows appended one after another under a unique index are found by their key
// and refuse a second key before the index's positions are read again; the
// positions then hold every row in key order, also after a write and a delete.
TEST_F(StoreTest, AppendedRowsAreKeyedBeforeTheirPositionsAreRead)
{
    TNDataStore store;
    store.FieldData().Add(QStringLiteral("ID"), dtLong);
    store.FieldData().Add(QStringLiteral("CODE"), dtString, 20);
    // ID is the second part of the key, so rows may share a CODE as long as their IDs differ.
    TNIndexDef* byCode = &store.IndexDefs().Add(QStringLiteral("CODE;ID"), true);
    store.AddRow({"1", "m"});
    auto order = [&] {
        QStringList ids;
        for (int p = 0; p < byCode->Count(); ++p)
            ids << store.GetAsString(0, byCode->Get(p));
        return ids.join(',');
    };
    // Reading the positions here brings the index up to date. The nine rows added next are then
    // appended without any position being read in between.
    EXPECT_EQ(order(), "1");
    for (const auto& [id, code] : {std::pair{"2", "z"}, {"3", "a"}, {"4", "q"}, {"5", "b"}, {"6", "y"}, {"7", "c"},
                                   {"8", "x"}, {"9", "d"}, {"10", "w"}})
        store.AddRow({id, code});
    // FindRecord answers with the row index, not a position in the key order: ID 4 was the fourth
    // row added, hence 3.
    EXPECT_EQ(byCode->FindRecord({"q", "4"}), 3);
    EXPECT_EQ(byCode->FindRecord({"m", "1"}), 0);
    EXPECT_EQ(byCode->FindRecord({"q", "5"}), -1);
    EXPECT_EQ(byCode->FindRecord({"q", "x"}), -1);   // no number: nothing
    // One duplicate is of a row appended since the positions were last read, the other of a row
    // from before that. Both must be refused.
    EXPECT_THROW(store.AddRow({"4", "q"}), ENError);   // set aside and not yet in the order
    EXPECT_THROW(store.AddRow({"1", "m"}), ENError);
    EXPECT_EQ(store.GetRecordCount(), 10);
    // The key goes from (q,4) to (e,4), so in the order below ID 4 stands after d and before m,
    // not where q would be.
    store.SetValue(1, 3, Variant(QStringLiteral("e")));   // ID 4 moves while aside
    store.AddRow({"11", "n"});
    store.DeleteRow(1);                                   // ID 2
    EXPECT_EQ(order(), "3,5,7,9,4,1,11,10,8,6");
    // ID 4 was row 3 and is row 2 now, because row 1 was deleted before it.
    EXPECT_EQ(byCode->FindRecord({"e", "4"}), 2);
    store.AddRow({"12", "a0"});
    // Ten rows were left after the delete, so the new one has index 10, although its key a0 comes
    // second in the order, right after a.
    EXPECT_EQ(byCode->Get(byCode->FindExact(QStringList{"a0"})), 10);
}

TEST_F(StoreTest, UniqueIndexViolationGoesThroughHandlerAndKeepsRows)
{
    Fill();
    Store.IndexDefs().Add(QStringLiteral("CODE"), true);
    // With no handler set, a duplicate key raises the store's own error and no row is added.
    EXPECT_THROW(Store.AddRow({"9", "a"}), ENError);
    EXPECT_EQ(Store.GetRecordCount(), 3);

    // A handler that raises puts its own message in place of the store's.
    Store.OnIndexViolation = [](TNIndexDef*, TNIndexViolationAction&) {
        throw ENError(QStringLiteral("Обнаружено дублирование записей в списке строк."));
    };
    try {
        // Row 0 would take CODE b, which row 2 already has. An update is checked like an added
        // row, and a refused one leaves the old cells.
        Store.UpdateRow(0, {"3", "b", "30.5"});
        FAIL();
    } catch (const ENError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Обнаружено дублирование записей в списке строк."));
    }
    EXPECT_EQ(Store.GetAsString(1, 0), QStringLiteral("c"));   // row unchanged
    // With ivaIgnore nothing is raised: the row is dropped and AddRow returns -1, so callers have
    // to look at the result before using it as an index.
    Store.OnIndexViolation = [](TNIndexDef*, TNIndexViolationAction& action) { action = ivaIgnore; };
    EXPECT_EQ(Store.AddRow({"9", "b"}), -1);
    EXPECT_EQ(Store.GetRecordCount(), 3);
    Store.UpdateRow(0, {"3", "z"});   // its own key may change freely
    // Adding c succeeds only if the update before it really moved row 0 from c to z. With the
    // handler still ignoring violations, a refused update would raise nothing, but c would stay
    // taken and this would return -1.
    EXPECT_EQ(Store.AddRow({"9", "c"}), 3);
}

// A bulk load (a read, PutXMLData) is checked against the unique indexes once
// at its end and, on two equal keys, leaves the rows of before; updates of
// cells outside a key keep the indexes valid.
TEST_F(StoreTest, BulkLoadsAreCheckedAgainstUniqueIndexes)
{
    Fill();
    Store.IndexDefs().Add(QStringLiteral("CODE"), true);
    const TNRow before = Store.GetRow(0);
    // The two rows clash with each other, not with the rows they are to replace. A read puts in a
    // new set of rows, so the check is among the new ones.
    Answer({"ID", "CODE"}, {"1", "a", "2", "a"});
    EXPECT_THROW(Store.Refetch(), ENError);
    EXPECT_EQ(Store.GetRecordCount(), 3);
    EXPECT_EQ(Store.GetRow(0), before);

    IXMLDOMDocument doc = NewDocument();
    IXMLDOMElement data = doc.appendChild(doc.createElement(QStringLiteral("DATA")));
    // The codes are x, y, x. Taking off the last element below leaves x and y, which then replace
    // the three rows instead of joining them.
    for (const char* code : {"x", "y", "x"})
        data.appendChild(doc.createElement(QStringLiteral("ROW"))).setAttribute(QStringLiteral("CODE"), code);
    EXPECT_THROW(Store.PutXMLData(data), ENError);
    EXPECT_EQ(Store.GetRecordCount(), 3);
    data.removeChild(data.lastChild());
    Store.PutXMLData(data);
    EXPECT_EQ(Store.GetRecordCount(), 2);

    TNIndexDef* code = Store.IndexDefs().FindKey(QStringLiteral("CODE"), true, false);
    ASSERT_NE(code, nullptr);
    // Writes outside the key must keep the index in step as well: y is still found at row 1
    // afterwards.
    Store.SetAsString(2, 1, QStringLiteral("12.5"));   // AMT, outside the key
    EXPECT_EQ(code->Get(code->FindByKey(QStringLiteral("y"))), 1);
    EXPECT_THROW(Store.SetAsString(1, 1, QStringLiteral("x")), ENError);
    // The new key is found and the old one is gone, so the entry was moved and not added a second
    // time.
    Store.SetAsString(1, 1, QStringLiteral("z"));
    EXPECT_EQ(code->Get(code->FindByKey(QStringLiteral("z"))), 1);
    EXPECT_EQ(code->FindByKey(QStringLiteral("y")), -1);
}

// PutRowsOf puts what an XML transfer of every row puts: fields by name, a
// Null text as "", other kinds converted by their text, fields the source
// lacks Null, new row IDs; a unique index takes the source's order of the
// same fields and still refuses two equal keys, leaving the rows of before.
TEST_F(StoreTest, RowsPutFromAnotherStoreAreAnXmlTransfersRows)
{
    Store.FieldData().Add(QStringLiteral("NOTE"), dtString, 20);   // not read: Null
    // The index is made before the read, so the first load already goes through the check of
    // unique keys.
    Store.IndexDefs().Add(QStringLiteral("CODE;ID"), true);
    Answer({"ID", "CODE", "AMT", "DOC_DATE"},
           {"3", "c", "30.5", "2024-03-01T10:00:00", "1", "", "", "", "2", "b", "-2.25", "2024-12-31T00:00:00"});
    Store.SetActive(true);
    TNIndexDef* read = Store.IndexDefs().FindKey(QStringLiteral("CODE;ID"), true, false);
    // The key (c,3) is last in the order but belongs to row 0, so Get must give 0 and not the
    // position.
    EXPECT_EQ(read->Get(read->FindExact(QStringList{"c", "3"})), 0);   // the read's checked order

    // Makes a fresh store each time, so both routes start alike. It differs from the source in
    // field order, in the case of one name and in the kind of AMT; it has EXTRA, which the source
    // lacks, and not VERSION, which the source has.
    auto target = [] {
        auto store = std::make_unique<TNDataStore>();
        store->FieldData().Add(QStringLiteral("code"), dtString, 20);
        store->FieldData().Add(QStringLiteral("ID"), dtLong);
        store->FieldData().Add(QStringLiteral("AMT"), dtBCD);
        store->FieldData().Add(QStringLiteral("DOC_DATE"), dtDateTime);
        store->FieldData().Add(QStringLiteral("NOTE"), dtString, 20);
        store->FieldData().Add(QStringLiteral("EXTRA"), dtLong);
        store->IndexDefs().Add(QStringLiteral("CODE;ID"), true);
        return store;
    };
    auto byXml = target();
    IXMLDOMDocument doc = NewDocument();
    IXMLDOMElement root = doc.appendChild(doc.createElement(QStringLiteral("DATA")));
    // The route through XML serves as the yardstick: what it leaves in byXml is what PutRowsOf has
    // to leave in direct.
    Store.GetXMLData(root, QStringLiteral("DATA"));
    byXml->PutXMLData(root);
    auto direct = target();
    direct->PutRowsOf(Store);

    ASSERT_EQ(direct->GetRecordCount(), 3);
    for (int r = 0; r < 3; ++r)
        for (int f = 0; f < direct->FieldData().Count(); ++f) {
            SCOPED_TRACE(QStringLiteral("row %1 field %2").arg(r).arg(f).toStdString());
            EXPECT_EQ(direct->IsNull(f, r), byXml->IsNull(f, r));
            EXPECT_EQ(direct->GetItem(f, r), byXml->GetItem(f, r));
            // isNull is compared separately, because QString counts a null and an empty string as
            // equal, and the line above cannot tell them apart.
            EXPECT_EQ(direct->GetItem(f, r).isNull(), byXml->GetItem(f, r).isNull());
        }
    EXPECT_FALSE(direct->IsNull(4, 0));   // NOTE: "" as the XML row carries it
    // Unlike CopyInTo, this gives new row IDs, so an ID from the source does not find a row here.
    EXPECT_NE(direct->GetRowID(0), Store.GetRowID(0));
    TNIndexDef* key = direct->IndexDefs().FindKey(QStringLiteral("CODE;ID"), true, false);
    EXPECT_EQ(key->Get(key->FindExact(QStringList{"b", "2"})), 2);
    EXPECT_EQ(key->Get(0), 1);   // "" sorts first

    // This store has no index and may hold b twice. The clash comes up only when its rows go into
    // a store with a unique CODE, and there the old row a has to survive.
    TNDataStore twice;
    twice.FieldData().Add(QStringLiteral("CODE"), dtString, 20);
    twice.AddRow({"b"});
    twice.AddRow({"b"});
    auto unique = std::make_unique<TNDataStore>();
    unique->FieldData().Add(QStringLiteral("CODE"), dtString, 20);
    unique->IndexDefs().Add(QStringLiteral("CODE"), true);
    unique->AddRow({"a"});
    EXPECT_THROW(unique->PutRowsOf(twice), ENError);
    EXPECT_EQ(unique->GetRecordCount(), 1);
    EXPECT_EQ(unique->GetAsString(0, 0), QStringLiteral("a"));
}

// Many rows go in one pass: the rest keep their order, their row IDs and
// their places in the indexes.
TEST_F(StoreTest, ManyRowsAreDeletedAtOnce)
{
    TNDataStore store;
    store.FieldData().Add(QStringLiteral("ID"), dtLong);
    store.FieldData().Add(QStringLiteral("CODE"), dtString);
    for (int i = 0; i < 6; ++i)
        store.AddRow({QString::number(i), QString(QChar(u'a' + i))});
    TNIndexDef& byCode = store.IndexDefs().Add(QStringLiteral("CODE"), true);
    const qint64 kept = store.GetRowID(4);
    // The indexes come unsorted and with 3 given twice. Rows 0, 3 and 5 go, once each, and b, c
    // and e are left. Deleting one by one in the given order would hit wrong rows, since each
    // delete moves the later ones.
    store.DeleteRows({3, 0, 3, 5});
    ASSERT_EQ(store.GetRecordCount(), 3);
    EXPECT_EQ(RowToStrings(store.GetRow(0)), (QStringList{"1", "b"}));
    EXPECT_EQ(RowToStrings(store.GetRow(2)), (QStringList{"4", "e"}));
    int index = -1;
    ASSERT_TRUE(store.GetByRowID(kept, index));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(byCode.Get(byCode.FindByKey(QStringLiteral("c"))), 1);
    EXPECT_EQ(byCode.FindByKey(QStringLiteral("d")), -1);
    // The key e of a row that stayed is still held by the index after the renumbering.
    EXPECT_THROW(store.AddRow({"9", "e"}), ENError);
    store.DeleteRows({});
    EXPECT_EQ(store.GetRecordCount(), 3);
    // Three rows are left, so 3 is one past the last index. The call raises and deletes nothing,
    // while the empty list above is simply no work.
    EXPECT_ANY_THROW(store.DeleteRows({3}));
    EXPECT_EQ(store.GetRecordCount(), 3);
}

TEST_F(StoreTest, RowsWrittenAsTextAreTheDomsRowsByteForByte)
{
    Store.FieldData().Add(QStringLiteral("RATE"), dtBCD);
    // Row 0 has characters that need escaping, a negative amount and a fraction; row 1 is empty
    // but for its ID; row 2 has a zero character inside a text and a number too long for 64 bits.
    Answer({"ID", "CODE", "AMT", "DOC_DATE", "RATE"},
           {"-7", "a&<\"b\">'\tЁ\r\n\u00e9 ", "-1234.5", "2024-03-01T10:00:00", "0.125",
            "2", "", "", "", "", "3", QStringLiteral("x") + QChar(0) + "y", "0", "", "12345678901234567890.5"});
    Store.SetActive(true);
    // Each set name as setAttribute gives it: a field in place, another after
    // the fields, a name given twice by its last value.
    const QStringList setNames{"AMT", "FLAG", "FLAG", "CODE"};
    for (int r = 0; r < Store.GetRecordCount(); ++r) {
        SCOPED_TRACE(r);
        IXMLDOMDocument doc = CoDOMDocument::Create();
        IXMLDOMElement element = doc.createElement(QStringLiteral("VIEWDOC"));
        Store.GetXMLRow(r, element);
        const std::vector<qint64> values{r, 10 + r, -20 - r, 0};
        for (int k = 0; k < setNames.size(); ++k)
            element.setAttribute(setNames[k], values[size_t(k)]);
        TXmlWriter text;
        TNXMLRowWriter(Store, QStringLiteral("VIEWDOC"), setNames).Write(text, r, values);
        // The UTF-8 bytes are compared, so escaping, attribute order and the form of an empty
        // value must all agree with the DOM.
        EXPECT_EQ(text.Utf8().toStdString(), element.xmlUtf8().toStdString());
    }
    TXmlWriter text;
    TNXMLRowWriter(Store, QStringLiteral("ROW")).Write(text, 0);
    // Tab, carriage return and line feed are written as character references, because an XML
    // parser turns such characters, when they stand raw in an attribute, into spaces. VERSION is
    // Null and is still written, as an empty attribute.
    EXPECT_EQ(text.Utf8(), QByteArray("<ROW ID=\"-7\" CODE=\"a&amp;&lt;&quot;b&quot;&gt;'&#9;Ё&#13;&#10;é \" "
                                      "AMT=\"-1234.5\" VERSION=\"\" DOC_DATE=\"2024-03-01T10:00:00\" RATE=\"0.125\"/>"));
    EXPECT_THROW(TNXMLRowWriter(Store, QStringLiteral("ROW")).Write(text, 3), ENError);
    // A name that is not valid XML is refused when the writer is made, before any row is written.
    EXPECT_THROW(TNXMLRowWriter(Store, QStringLiteral("ROW"), {"BAD NAME"}), EXmlError);
}

TEST_F(StoreTest, XmlRowsWriteEveryFieldAndReadAbsentEmptyAndUnknown)
{
    Fill();
    IXMLDOMDocument doc = CoDOMDocument::Create();
    IXMLDOMElement row = doc.createElement(QStringLiteral("LINE"));
    Store.GetXMLRow(1, row);
    // The attributes follow the field order and each field is there, also VERSION, which is local,
    // and the ones that are Null.
    EXPECT_EQ(row.xml(), QStringLiteral(R"(<LINE ID="1" CODE="a" AMT="10" VERSION="" DOC_DATE=""/>)"));

    ASSERT_TRUE(doc.loadXML(QStringLiteral(
        R"(<R ID="5" CODE="" AMT="" DOC_DATE="2024-03-01T10:00:00" UNKNOWN="1"/>)")));
    // Three kinds of gap in one row: CODE is given empty, AMT is given empty and expected Null,
    // VERSION is not given and expected Null. The unknown name is passed over. The row gets index
    // 3, after the three from Fill.
    const int index = Store.AddXMLRow(doc.documentElement(), true);
    EXPECT_EQ(Store.GetRow(index), (TNRow{"5", "", QString(), QString(), "2024-03-01T10:00:00"}));

    // A decimal comma is taken too, and the value reads back with a point.
    ASSERT_TRUE(doc.loadXML(QStringLiteral(R"(<R AMT="12,5"/>)")));
    Store.UpdateXMLRow(index, doc.documentElement(), false);   // only the attributes given
    EXPECT_EQ(Store.GetAsString(0, index), QStringLiteral("5"));
    EXPECT_EQ(Store.GetAsString(2, index), QStringLiteral("12.5"));

    // ID is bad and AMT is good. Every text has to convert before any cell is written, or AMT
    // would already be 1 when the error is raised.
    ASSERT_TRUE(doc.loadXML(QStringLiteral(R"(<R ID="x" AMT="1"/>)")));
    try {
        Store.UpdateXMLRow(index, doc.documentElement(), true);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"ID\"")));
    }
    EXPECT_EQ(Store.GetAsString(2, index), QStringLiteral("12.5"));   // nothing of it written
    EXPECT_THROW(Store.AddXMLRow(doc.documentElement()), EConvertError);
    EXPECT_EQ(Store.GetRecordCount(), 4);
}

TEST_F(StoreTest, XmlDataRoundTripAndFailedPutKeepsRows)
{
    Fill();
    IXMLDOMDocument doc = CoDOMDocument::Create();
    IXMLDOMElement root = doc.appendChild(doc.createElement(QStringLiteral("DATA")));
    // The second argument is the tag of the row elements. PutXMLData below takes them whatever
    // they are called.
    Store.GetXMLData(root, QStringLiteral("EXCHANGE"));
    EXPECT_EQ(root.childElements().count(), 3);
    EXPECT_EQ(root.firstChildElement().tagName(), QStringLiteral("EXCHANGE"));
    // Only two of the five fields exist here, and the attributes of the others are ignored.
    TNDataStore other;
    other.FieldData().Add(QStringLiteral("ID"), dtLong);
    other.FieldData().Add(QStringLiteral("AMT"), dtCurrency);
    other.PutXMLData(root);
    ASSERT_EQ(other.GetRecordCount(), 3);
    EXPECT_EQ(other.GetRow(2), (TNRow{"2", "-2.25"}));

    // The bad row stands behind three good ones, so it is met when they have already been read.
    // The four rows the store holds by then must all stay.
    IXMLDOMElement bad = root.appendChild(doc.createElement(QStringLiteral("EXCHANGE")));
    bad.setAttribute(QStringLiteral("AMT"), QStringLiteral("?"));
    other.AddRow({"100"});
    EXPECT_THROW(other.PutXMLData(root), EConvertError);
    EXPECT_EQ(other.GetRecordCount(), 4);
    EXPECT_EQ(other.GetAsString(0, 3), QStringLiteral("100"));
}

// A number read from XML is read as the same text put in any other way: the
// value, or the same refusal; short texts are read without a string between.
TEST_F(StoreTest, XmlNumberTextsReadAsEveryOtherText)
{
    // The list does not say which texts are valid. For each pair, AddRow from text gives the
    // verdict and PutXMLData must reach the same one. Among them are signs, spaces, a comma, an
    // exponent, rounding at the fifth decimal, integers beyond 64 bits and a digit that is not
    // ASCII.
    const std::vector<std::pair<QString, QString>> cases = {   // ID, AMT
        {"-7", " 1,5 "}, {"$1F", "2.00005"}, {"0", "2.00015"}, {"12", "1e3"}, {"+3", "-0.0001"},
        {"12345678901234567890", "1"}, {"1", "999999999999999"}, {"1", "12.5x"}, {"7 ", "1"},
        {"1", QString(QChar(0x0661))}, {"1", "1234567890123456789012345678901234567890123456789.5"},
        {"123456789012345678", "12345678901234.5678"}, {"1234567890123456789", "123456789012345.5"}, {"1", "12."},
    };
    for (const auto& [id, amt] : cases) {
        SCOPED_TRACE((id + " / " + amt).toStdString());
        TNDataStore byText, byXml;
        for (TNDataStore* store : {&byText, &byXml}) {
            store->FieldData().Add(QStringLiteral("ID"), dtLong);
            store->FieldData().Add(QStringLiteral("AMT"), dtCurrency);
        }
        // The check of a pasted cell's UTF-8 text says what the store takes.
        for (const int field : {0, 1}) {
            const QString& text = field == 0 ? id : amt;
            EXPECT_EQ(byText.AcceptsUtf8(field, text.toUtf8().constData()), byText.AcceptsText(field, text)) << field;
        }
        // Stays empty when AddRow takes the texts, and then the stored rows are compared.
        // Otherwise it holds the error message, and the XML route must raise the very same one and
        // add no row.
        QString refused;
        try {
            byText.AddRow({id, amt});
        } catch (const EConvertError& e) {
            refused = e.Message();
        }
        IXMLDOMDocument doc = CoDOMDocument::Create();
        IXMLDOMElement root = doc.appendChild(doc.createElement(QStringLiteral("DATA")));
        IXMLDOMElement row = root.appendChild(doc.createElement(QStringLiteral("ROW")));
        row.setAttribute(QStringLiteral("ID"), id);
        row.setAttribute(QStringLiteral("AMT"), amt);
        if (refused.isEmpty()) {
            byXml.PutXMLData(root);
            ASSERT_EQ(byXml.GetRecordCount(), 1);
            EXPECT_EQ(byXml.GetRow(0), byText.GetRow(0));
        } else {
            try {
                byXml.PutXMLData(root);
                ADD_FAILURE() << "taken";
            } catch (const EConvertError& e) {
                EXPECT_EQ(e.Message(), refused);
            }
            EXPECT_EQ(byXml.GetRecordCount(), 0);
        }
    }
}

// Each row's attributes go into their own fields, whatever the row before
// named at the same place: another order, other letters, an unknown name, one left out.
TEST_F(StoreTest, PutXmlDataReadsEveryRowByItsOwnAttributeNames)
{
    IXMLDOMDocument doc = CoDOMDocument::Create();
    // The second row begins with AMT where the first had ID, so a field remembered by place has to
    // be checked against the name. The third has names in other letter case, and a "?" under an
    // unknown name, which must not be converted or refused.
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<DATA><ROW ID=\"1\" CODE=\"a\" AMT=\"10\"/>"
                                           "<ROW AMT=\"2.5\" ID=\"2\"/>"
                                           "<ROW id=\"3\" X=\"?\" Code=\"c\"/>"
                                           "<ROW CODE=\"d\" ID=\"4\" AMT=\"4\"/></DATA>")));
    TNDataStore other;
    other.FieldData().Add(QStringLiteral("ID"), dtLong);
    other.FieldData().Add(QStringLiteral("CODE"), dtString, 20);
    other.FieldData().Add(QStringLiteral("AMT"), dtCurrency);
    other.PutXMLData(doc.documentElement());
    ASSERT_EQ(other.GetRecordCount(), 4);
    EXPECT_EQ(other.GetRow(0), (TNRow{"1", "a", "10"}));
    EXPECT_EQ(other.GetRow(1), (TNRow{"2", "", "2.5"}));
    EXPECT_EQ(other.GetRow(2), (TNRow{"3", "c", ""}));
    EXPECT_EQ(other.GetRow(3), (TNRow{"4", "d", "4"}));
}

// Counts notifications as a bound data set would hear them.
struct Listener : INDataStoreListener
{
    void DataStoreChanged(TNDataStore*, TNStoreChange, int, const void*) override { ++Changes; }
    void DataStoreDestroyed(TNDataStore*) override {}
    int Changes = 0;
};

// Many row elements at once go in as each would by AddXMLRow after the fixed
// cells were set as its attributes: the same cells, row IDs in order, change
// rows, and one notice; a failing element leaves every row, index and change
// row as they were, with the error AddXMLRow gives.
TEST_F(StoreTest, XmlRowsAddedAtOnceAreEachAsAddedAloneAndAllOrNone)
{
    // Both stores get the same six fields, numbered ID 0, CODE 1, AMT 2, VERSION 3, DOC_DATE 4,
    // SUM 5, and both keep change rows, so the two ways of adding can be compared cell by cell.
    auto fields = [](TNDataStore& store) {
        store.FieldData().Add(QStringLiteral("ID"), dtLong);
        store.FieldData().Add(QStringLiteral("CODE"), dtString, 20);
        store.FieldData().Add(QStringLiteral("AMT"), dtCurrency);
        store.FieldData().Add(QStringLiteral("VERSION"), dtLong);
        store.FieldData().Add(QStringLiteral("DOC_DATE"), dtDateTime);
        store.FieldData().Add(QStringLiteral("SUM"), dtBCD, 0, 2);
        store.SetAllowChangeData(true);
    };
    Listener l;   // outlives the stores
    TNDataStore alone, atOnce;
    fields(alone);
    fields(atOnce);
    IXMLDOMDocument doc = CoDOMDocument::Create();
    ASSERT_TRUE(doc.loadXML(QStringLiteral(
        R"(<DATA><R ID="1" CODE="a" AMT="100.25" VERSION="5" SUM="1.5"/>)"
        R"(<R ID="007" CODE="" AMT="" DOC_DATE="2024-03-01T10:00:00" SUM=""/>)"
        R"(<R ID=" 12" AMT="12,5" X="?" VERSION="9"/>)"
        R"(<R ID="+3" AMT="99999999999999.9999" code="Ё"/>)"
        R"(<R ID="$1F" AMT="123456789012345"/>)"
        R"(<R ID="123456789012345678" AMT="-0.0001"/>)"
        R"(<R ID="1234567890123456789" AMT="0007.50" id="4"/>)"
        R"(<R AMT="1.23456" CODE="b"/></DATA>)")));
    std::vector<IXMLDOMElement> elements;
    for (const IXMLDOMElement& e : doc.documentElement().childElements())
        elements.push_back(e);
    // Each fixed cell is a field number and a text that wins over the row's own attribute: VERSION
    // becomes 8 everywhere, also where the row says 5 or 9, and SUM becomes Null. A field number
    // of -1 is passed over.
    const std::vector<TNDataStore::TNFixedCell> fixed{{3, QStringLiteral("8")}, {5, QString()}, {-1, "x"}};

    // The counter is shared by all stores. It is reset before each of the two runs so that both
    // give out the same IDs; without the second reset the comparison of row IDs would fail.
    TNDataStore::ResetRowIDCounter();
    std::vector<int> each;
    for (const IXMLDOMElement& e : elements) {
        // The shallow clone carries the attributes, so the edits leave the original elements as
        // they were for the batch call below.
        IXMLDOMElement edited = e.cloneNode(false);
        edited.setAttribute(QStringLiteral("VERSION"), QStringLiteral("8"));
        edited.removeAttribute(QStringLiteral("SUM"));
        each.push_back(alone.AddXMLRow(edited));
    }
    TNDataStore::ResetRowIDCounter();
    atOnce.AddListener(&l);
    EXPECT_EQ(atOnce.AddXMLRows(elements, fixed), each);
    // The eight rows together cause a single notice.
    EXPECT_EQ(l.Changes, 1);
    ASSERT_EQ(atOnce.GetRecordCount(), alone.GetRecordCount());
    for (int r = 0; r < alone.GetRecordCount(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(atOnce.GetRow(r), alone.GetRow(r));
        EXPECT_EQ(atOnce.GetRowID(r), alone.GetRowID(r));
        EXPECT_EQ(atOnce.ChangeData()[size_t(r)].Row.Texts(), alone.ChangeData()[size_t(r)].Row.Texts());
        EXPECT_EQ(atOnce.ChangeData()[size_t(r)].RowID, alone.GetRowID(r));
    }
    EXPECT_EQ(atOnce.GetRow(2), (TNRow{"12", QString(), "12.5", "8", QString(), QString()}));
    // The element has both ID and id, which XML treats as two names while the store sees one
    // field. The later one wins, so the ID is 4.
    EXPECT_EQ(atOnce.GetRow(6), (TNRow{"4", QString(), "7.5", "8", QString(), QString()}));

    // A unique index refuses the fourth row, a bad text the second.
    TNIndexDef& byCode = atOnce.IndexDefs().Add(QStringLiteral("CODE"), true);
    const TNRow lastBefore = atOnce.GetRow(7);
    const qint64 lastID = atOnce.GetRowID(7);
    ASSERT_TRUE(doc.loadXML(QStringLiteral(
        R"(<DATA><R ID="20" CODE="c"/><R ID="21" CODE="d"/><R ID="22" CODE="e"/><R ID="23" CODE="b"/></DATA>)")));
    std::vector<IXMLDOMElement> refused;
    for (const IXMLDOMElement& e : doc.documentElement().childElements())
        refused.push_back(e);
    // Returns the message of the error raised, or an empty string when nothing was raised, so the
    // errors of the two ways can be compared as texts.
    auto errorOf = [](auto add) {
        try {
            add();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    };
    const QString duplicate = errorOf([&] { atOnce.AddXMLRows(refused); });
    // The other store needs the same index to refuse the same row with the same message.
    alone.IndexDefs().Add(QStringLiteral("CODE"), true);
    EXPECT_EQ(duplicate, errorOf([&] { alone.AddXMLRow(refused[3]); }));
    EXPECT_FALSE(duplicate.isEmpty());
    // Now the second row has a bad text while the fourth still has a duplicate key; the bad text
    // is the one reported.
    refused[1].setAttribute(QStringLiteral("AMT"), QStringLiteral("1.2.3"));
    const QString bad = errorOf([&] { atOnce.AddXMLRows(refused); });
    EXPECT_EQ(bad, errorOf([&] { alone.AddXMLRow(refused[1]); }));
    EXPECT_TRUE(bad.contains(QStringLiteral("\"AMT\"")));
    // Neither refused batch has sent a notice: the count is still 1 from the first batch.
    EXPECT_EQ(l.Changes, 1);
    EXPECT_EQ(atOnce.GetRecordCount(), 8);
    EXPECT_EQ(atOnce.ChangeData().size(), 8u);
    EXPECT_EQ(atOnce.GetRow(7), lastBefore);
    int found = -1;
    EXPECT_TRUE(atOnce.GetByRowID(lastID, found));
    EXPECT_EQ(found, 7);
    // The first element was fine by itself, so its key c may have been taken before the batch was
    // refused. Not finding it shows that the index was put back as well.
    EXPECT_EQ(byCode.FindRecord({"c"}), -1);
    EXPECT_EQ(byCode.FindRecord({"b"}), 7);

    // A row the violation handler drops leaves its place to the next one.
    atOnce.OnIndexViolation = [](TNIndexDef*, TNIndexViolationAction& action) { action = ivaIgnore; };
    refused[1].removeAttribute(QStringLiteral("AMT"));
    refused[2].setAttribute(QStringLiteral("CODE"), QStringLiteral("a"));
    // The result runs parallel to the elements, with -1 for a dropped one: c and d become rows 8
    // and 9, while a and b are already taken by rows 0 and 7.
    EXPECT_EQ(atOnce.AddXMLRows(refused), (std::vector<int>{8, 9, -1, -1}));
    EXPECT_EQ(atOnce.GetRecordCount(), 10);
    EXPECT_EQ(atOnce.GetRow(9), (TNRow{"21", "d", QString(), QString(), QString(), QString()}));
    EXPECT_EQ(byCode.FindRecord({"d"}), 9);

    // A change row keeps its row as it was added, whatever is written later.
    const std::vector<QString> added{"4", QString(), "7.5", "8", QString(), QString()};
    // Three later changes that must not reach the earlier change rows: a new AMT in row 6, a new
    // CODE in row 7, and the removal of row 5.
    atOnce.SetValue(2, 6, Variant(QStringLiteral("1.25")));
    atOnce.SetValue(1, 7, Variant(QStringLiteral("z")));
    atOnce.DeleteRow(5);
    atOnce.AddRow({"30", "y"});
    ASSERT_GT(atOnce.ChangeData().size(), 10u);
    // ChangeData is in the order of the changes and does not shrink when a row is deleted, so
    // entry 6 still tells of the row added seventh, with 7.5 and not 1.25.
    EXPECT_EQ(atOnce.ChangeData()[6].Row.Texts(), added);
    EXPECT_EQ(atOnce.ChangeData()[7].Row[1], "b");
    EXPECT_EQ(atOnce.ChangeData()[5].Row[0], "123456789012345678");
    EXPECT_EQ(atOnce.ChangeData()[9].Row[1], "d");
    EXPECT_EQ(atOnce.ChangeData().back().Row.Texts(), (TNRow{"30", "y", QString(), QString(), QString(), QString()}));
    // The store itself does show the new amount, and the row has moved from index 6 to 5.
    EXPECT_EQ(atOnce.GetRow(5), (TNRow{"4", QString(), "1.25", "8", QString(), QString()}));
    atOnce.RemoveListener(&l);
}

TEST_F(StoreTest, NestedUpdateNotifiesOnceAtTheEndEvenOnException)
{
    Fill();
    Listener l;
    Store.AddListener(&l);
    try {
        // The lock opens the outer update and the BeginUpdate and EndUpdate pair nests inside it.
        // The inner end must send nothing; the notice goes out when the lock's destructor runs as
        // the exception leaves the block.
        TNDataStore::TUpdateLock outer(&Store);
        Store.BeginUpdate();
        Store.UpdateRow(0, {"3", "q"});
        Store.DeleteRow(1);
        Store.EndUpdate();
        EXPECT_EQ(l.Changes, 0);
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(l.Changes, 1);
    EXPECT_FALSE(Store.InUpdate());
    // Outside an update each change is reported at once, so the count goes to 2.
    Store.AddRow({"8"});
    EXPECT_EQ(l.Changes, 2);
    IXMLDOMDocument doc = CoDOMDocument::Create();
    ASSERT_TRUE(doc.loadXML(QStringLiteral(R"(<R ID="9"/>)")));
    Store.AddXMLRow(doc.documentElement(), false);   // the caller refreshes later
    EXPECT_EQ(l.Changes, 2);
    // The listener is a local and the store belongs to the fixture, which lives longer, so it has
    // to be taken off before the test returns.
    Store.RemoveListener(&l);
}

// A bound data set whose handler raises when it hears of a change.
struct RaisingListener : INDataStoreListener
{
    void DataStoreChanged(TNDataStore*, TNStoreChange, int, const void*) override
    {
        // Counted before raising, so the test can see that the notice did arrive.
        ++Changes;
        throw ENError(QStringLiteral("Ошибка фильтра"));
    }
    void DataStoreDestroyed(TNDataStore*) override {}
    int Changes = 0;
};

// A raising listener at the end of an update: the count is balanced, the other
// listeners hear of the change, and the error goes on, unless the scope is
// already left by an error, which then wins.
TEST_F(StoreTest, UpdateEndsBalancedWhenAListenerRaises)
{
    Fill();
    RaisingListener raising;
    Listener quiet;
    // The raising listener is registered first, and the quiet one behind it must still be told.
    Store.AddListener(&raising);
    Store.AddListener(&quiet);

    // The error has to come out of the lock's destructor. Destructors are noexcept unless declared
    // otherwise, and an error leaving such a one would end the program instead of reaching this
    // check.
    EXPECT_THROW(
        {
            TNDataStore::TUpdateLock lock(&Store);
            Store.DeleteRow(0);
        },
        ENError);
    EXPECT_FALSE(Store.InUpdate());
    EXPECT_EQ(raising.Changes, 1);
    EXPECT_EQ(quiet.Changes, 1);

    // Here the destructor runs while another error is already on its way. A second one leaving it
    // would call std::terminate, so the listener's error has to be held back and the runtime_error
    // goes through.
    EXPECT_THROW(
        {
            TNDataStore::TUpdateLock lock(&Store);
            Store.DeleteRow(0);
            throw std::runtime_error("сбой слияния");
        },
        std::runtime_error);
    EXPECT_FALSE(Store.InUpdate());
    // The quiet listener has heard both updates, also the one whose listener error was held back.
    // Each update deleted a row, so one of the three is left.
    EXPECT_EQ(quiet.Changes, 2);
    EXPECT_EQ(Store.GetRecordCount(), 1);
    Store.RemoveListener(&raising);
    Store.RemoveListener(&quiet);
}

// A failed PutXMLData inside an update keeps the rows and the notice the
// enclosing update owes for changes made before it.
TEST_F(StoreTest, FailedPutXMLDataInsideAnUpdateKeepsTheEnclosingNotice)
{
    Fill();
    Listener l;
    Store.AddListener(&l);
    IXMLDOMDocument doc = CoDOMDocument::Create();
    // The first row converts and the second does not, so PutXMLData raises after it has begun its
    // work.
    ASSERT_TRUE(doc.loadXML(QStringLiteral(R"(<DATA><ROW ID="5"/><ROW ID="x"/></DATA>)")));
    {
        TNDataStore::TUpdateLock lock(&Store);
        // This change is made before the failing call, and its notice is still owed when that call
        // raises.
        Store.DeleteRow(0);
        EXPECT_THROW(Store.PutXMLData(doc.documentElement()), EConvertError);
        // The failed call must end only what it began itself. If it closed the outer update too,
        // the store would no longer be in an update here.
        EXPECT_TRUE(Store.InUpdate());
        EXPECT_EQ(Store.GetRecordCount(), 2);
    }
    EXPECT_FALSE(Store.InUpdate());
    // One notice, for the deleted row, sent when the lock goes out of scope.
    EXPECT_EQ(l.Changes, 1);
    Store.RemoveListener(&l);
}

TEST(DbutilsTest, CurrencyFieldDefAddsSumHeader)
{
    TNDataStore store;
    // Adds a currency field and with it a head field named SUM_ plus the field's name. The last
    // argument makes the field local, and the sum of a local field is there but not in use.
    Dbutils::AddCurrencyFieldDef(&store, QStringLiteral("PLAN_AMT1"), false);
    Dbutils::AddCurrencyFieldDef(&store, QStringLiteral("DPLAN_AMT1"), true);
    Dbutils::AddBCDFieldDef(&store, QStringLiteral("DELTA"), true);
    EXPECT_EQ(store.FieldData().Items(0).DataType(), dtCurrency);
    EXPECT_TRUE(store.FieldData().Items(1).LocalOnly);
    EXPECT_EQ(store.FieldData().Items(2).DataType(), dtBCD);
    ASSERT_NE(store.HeadData().Find(QStringLiteral("SUM_PLAN_AMT1")), nullptr);
    EXPECT_TRUE(store.HeadData().Find(QStringLiteral("SUM_PLAN_AMT1"))->InUse);
    EXPECT_FALSE(store.HeadData().Find(QStringLiteral("SUM_DPLAN_AMT1"))->InUse);
    // Trailing zeros of the fraction are dropped in the text.
    EXPECT_EQ(Dbutils::BCDToNString(StrToBcd(QStringLiteral("-1.2500"))), QStringLiteral("-1.25"));
}

} // namespace

// TNDataSet over a local store: state machine, events, filters, calculated and
// lookup fields, bookmarks, observers.
#include "Brondal/DataSetUtils.h"
#include "Brondal/NDataSet.h"
#include "Brondal/Nerror.h"

#include <gtest/gtest.h>

namespace {

// Opens a data set over a store of three rows added out of order: record 0 holds ID 2, record 1 ID
// 1 and record 2 ID 3, while the data set shows 1, 2, 3. Calls on Store take record numbers and
// calls on Ds take shown rows, so the two must not be mixed up.
class DataSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Store.FieldData().Add(QStringLiteral("ID"), dtLong);
        Store.FieldData().Add(QStringLiteral("CODE"), dtString);
        Store.FieldData().Add(QStringLiteral("AMT"), dtCurrency);
        for (auto row : std::vector<TNRow>{{"2", "b", "20"}, {"1", "a", "10"}, {"3", "c", "30"}})
            Store.AddRow(row);
        Ds.SetDataStore(&Store);
        Ds.SetIndexFieldNames(QStringLiteral("ID"));
        Id = Ds.AddField<TLargeintField>(QStringLiteral("ID"));
        Code = Ds.AddField<TWideStringField>(QStringLiteral("CODE"));
        Amt = Ds.AddField<TBCDField>(QStringLiteral("AMT"));
        Ds.Open();
    }
    // Lists the IDs in shown order through RowValue, which leaves the cursor where it is.
    QStringList Ids()
    {
        QStringList out;
        for (int r = 0; r < Ds.RecordCount(); ++r)
            out << Ds.RowValue(r, Id).ToString();
        return out;
    }

    // Declared before the data set, so that it is destroyed after the data set that reads from it.
    TNDataStore Store;
    TNDataSet Ds;
    TField* Id = nullptr;
    TField* Code = nullptr;
    TField* Amt = nullptr;
};

TEST_F(DataSetTest, OrderNavigationAndEmptyEdit)
{
    EXPECT_EQ(Ids(), (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(Ds.Bof());
    Ds.Next();
    Ds.Next();
    // Standing on the last row is not yet Eof; it takes one more Next, which leaves the cursor on
    // that row.
    EXPECT_FALSE(Ds.Eof());
    Ds.Next();
    EXPECT_TRUE(Ds.Eof());
    EXPECT_EQ(Id->AsLargeInt(), 3);
    // A minus sign sorts descending: amounts 30, 20, 10 put the IDs at 3, 2, 1.
    Ds.SetIndexFields(QStringLiteral("-AMT"));
    EXPECT_EQ(Ids(), (QStringList{"3", "2", "1"}));
    EXPECT_EQ(Id->AsLargeInt(), 3);   // the current row is kept

    TNDataStore empty;
    empty.FieldData().Add(QStringLiteral("ID"), dtLong);
    TNDataSet e;
    e.SetDataStore(&empty);
    e.Open();
    // With no row to edit, Edit reports false, stays in browse state and adds no record.
    EXPECT_FALSE(e.Edit());
    EXPECT_EQ(e.State(), dsBrowse);
    EXPECT_EQ(empty.GetRecordCount(), 0);
}

// Each sequence: what is done, then the state and the stored CODE of ID 1.
TEST_F(DataSetTest, StateMachineSequences)
{
    struct Case
    {
        const char* name;
        std::function<void(TNDataSet&, TField*)> steps;
        TDataSetState state;
        QString code;
    };
    // Edited values stay in a buffer until Post, so the last case still finds "a" in the store.
    // Leaving the row by Next, First or Locate posts a modified edit and drops an unmodified one.
    const std::vector<Case> cases = {
        {"post writes", [](TNDataSet& d, TField* c) { d.Edit(); c->SetAsString("x"); d.Post(); }, dsBrowse, "x"},
        {"cancel restores", [](TNDataSet& d, TField* c) { d.Edit(); c->SetAsString("x"); d.Cancel(); }, dsBrowse, "a"},
        {"next posts a modified edit", [](TNDataSet& d, TField* c) { d.Edit(); c->SetAsString("x"); d.Next(); }, dsBrowse, "x"},
        {"first posts", [](TNDataSet& d, TField* c) { d.Edit(); c->SetAsString("x"); d.First(); }, dsBrowse, "x"},
        {"locate posts", [](TNDataSet& d, TField* c) { d.Edit(); c->SetAsString("x"); d.Locate("ID", Variant(3)); }, dsBrowse, "x"},
        {"unmodified edit is cancelled", [](TNDataSet& d, TField*) { d.Edit(); d.Next(); }, dsBrowse, "a"},
        {"edit stays open", [](TNDataSet& d, TField* c) { d.Edit(); c->SetAsString("x"); }, dsEdit, "a"},
    };
    for (const Case& c : cases) {
        // Ends an edit that the case before may have left open, so the cases do not depend on
        // their order.
        Ds.Cancel();
        Store.SetAsString(1, 1, QStringLiteral("a"));   // record 1 holds ID 1
        Ds.First();
        c.steps(Ds, Code);
        EXPECT_EQ(Ds.State(), c.state) << c.name;
        // The arguments are record and column: record 1 is ID 1, column 1 is CODE.
        EXPECT_EQ(Store.GetAsString(1, 1), c.code) << c.name;
    }
}

TEST_F(DataSetTest, NextOnLastRowPostsAndCancelRestoresValue)
{
    Ds.Last();
    Ds.Edit();
    // The comma is read as the decimal separator, while the store keeps the number with a point.
    Amt->SetAsString(QStringLiteral("1,5"));
    // OldValue still gives the value from before the edit.
    EXPECT_EQ(Amt->OldValue().ToString(), QStringLiteral("30"));
    // There is no further row to go to, but the modified edit is posted all the same.
    Ds.Next();
    EXPECT_EQ(Store.GetAsString(2, 2), QStringLiteral("1.5"));
    Ds.Edit();
    Amt->SetAsString(QStringLiteral("9"));
    Ds.Cancel();
    // Cancel goes back to the last posted value, 1.5, and not to the 30 the test began with.
    EXPECT_EQ(Amt->AsString(), QStringLiteral("1.5"));
}

TEST_F(DataSetTest, BeforePostFailureKeepsEditAndRow)
{
    int afterPost = 0;
    // An exception here stops Post before the store is written. The state and the typed value must
    // survive, so that the user can correct the row and post again.
    Ds.BeforePost = [](TNDataSet*) { throw ENError(QStringLiteral("Нельзя")); };
    Ds.AfterPost = [&](TNDataSet*) { ++afterPost; };
    Ds.Edit();
    Code->SetAsString(QStringLiteral("x"));
    EXPECT_THROW(Ds.Post(), ENError);
    EXPECT_EQ(Ds.State(), dsEdit);
    EXPECT_EQ(Code->AsString(), QStringLiteral("x"));
    EXPECT_EQ(Store.GetAsString(1, 1), QStringLiteral("a"));
    Ds.BeforePost = nullptr;
    // The same edit is posted without being typed again. AfterPost has run once, so the failed
    // attempt did not reach it.
    Ds.Post();
    EXPECT_EQ(afterPost, 1);
    EXPECT_EQ(Store.GetAsString(1, 1), QStringLiteral("x"));
}

TEST_F(DataSetTest, RequiredFieldsAndBadValues)
{
    Ds.SetValidateRequiredFields(true);
    Code->SetRequired(true);
    Ds.Edit();
    // Clearing a required field is accepted; the check comes with Post, whose failure leaves the
    // edit open.
    Code->Clear();
    EXPECT_THROW(Ds.Post(), EDatabaseError);
    EXPECT_EQ(Ds.State(), dsEdit);
    try {
        // A text that is no number fails at the assignment and not at Post, and the message names
        // the field.
        Amt->SetAsString(QStringLiteral("abc"));
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("AMT")));
    }
    Ds.Cancel();
    EXPECT_THROW(Code->SetAsString(QStringLiteral("y")), EDatabaseError);   // browse state
}

TEST_F(DataSetTest, OnChangeRunsAfterTheValueAndMayPostOrCancel)
{
    QString seenNew, seenOld;
    // Runs inside SetAsString, once the new value can be read and while OldValue still holds the
    // former one. The handler may end the edit, so the data set can be back in browse state when
    // SetAsString returns.
    Code->OnChange = [&](TField* f) {
        seenNew = f->AsString();
        seenOld = f->OldValue().ToString();
        f->DataSet()->Post();
    };
    Ds.Edit();
    Code->SetAsString(QStringLiteral("x"));
    EXPECT_EQ(seenNew, QStringLiteral("x"));
    EXPECT_EQ(seenOld, QStringLiteral("a"));
    EXPECT_EQ(Ds.State(), dsBrowse);
    EXPECT_EQ(Store.GetAsString(1, 1), QStringLiteral("x"));

    // Cancelling from the handler discards the "y" being assigned, and the field shows the "x"
    // posted above.
    Code->OnChange = [](TField* f) { f->DataSet()->Cancel(); };
    Ds.Edit();
    Code->SetAsString(QStringLiteral("y"));
    EXPECT_EQ(Ds.State(), dsBrowse);
    EXPECT_EQ(Code->AsString(), QStringLiteral("x"));
}

TEST_F(DataSetTest, InsertPostAddsRowWithFreshRowID)
{
    Ds.Append();
    // The new row counts in the data set before it is posted.
    EXPECT_EQ(Ds.RecordCount(), 4);
    // ID 0 sorts before the others, so the posted row moves from the end to shown row 0. In the
    // store it is the last record, index 3, as the search by row ID below shows.
    Id->SetAsLargeInt(0);
    Code->SetAsString(QStringLiteral("n"));
    Ds.Post();
    EXPECT_EQ(Store.GetRecordCount(), 4);
    EXPECT_EQ(Ids(), (QStringList{"0", "1", "2", "3"}));
    EXPECT_EQ(Ds.CurrentRow(), 0);   // on the new row in its sorted place
    EXPECT_EQ(Code->AsString(), QStringLiteral("n"));
    int index = -1;
    ASSERT_TRUE(Store.GetByRowID(Ds.GetRowID(), index));
    EXPECT_EQ(index, 3);
    // A cancelled insert leaves no row behind.
    Ds.Insert();
    Ds.Cancel();
    EXPECT_EQ(Ds.RecordCount(), 4);
}

TEST_F(DataSetTest, FiltersAndCalculatedFields)
{
    TField* twice = Ds.AddField<TCurrencyField>(QStringLiteral("TWICE"), fkCalculated);
    Ds.OnCalcFields = [&](TNDataSet*) { twice->SetAsCurrency(Amt->AsCurrency() + Amt->AsCurrency()); };
    // Both filters must accept a row. OnFilter sees the raw store row and drops "b";
    // OnFilterRecord reads fields, so TWICE has to be calculated for the row under test. The
    // doubled amounts are 20, 40 and 60: the limit of 50 drops ID 3, the code drops ID 2, and ID 1
    // remains.
    Ds.OnFilter = [](TNDataStore*, const TNRowRef& row, bool& accept) { accept = row[1] != QStringLiteral("b"); };
    Ds.OnFilterRecord = [&](TNDataSet*, bool& accept) { accept = twice->AsCurrency() < Currency(50); };
    Ds.SetFiltered(true);
    EXPECT_EQ(Ids(), (QStringList{"1"}));
    EXPECT_EQ(Ds.RowValue(0, twice).ToString(), QStringLiteral("20"));
    // The doubled amount is now 10, and the row appears without a refresh being asked for.
    Store.SetAsString(2, 2, QStringLiteral("5"));   // ID 3 now passes
    EXPECT_EQ(Ids(), (QStringList{"1", "3"}));
    // Only rows that pass the filter are summed: 10 + 5, without the 20 of ID 2.
    EXPECT_EQ(Ds.GetSumAmount(QStringLiteral("AMT")), Currency(15));
    Ds.Edit();
    Amt->SetAsString(QStringLiteral("7"));
    EXPECT_EQ(twice->AsString(), QStringLiteral("14"));   // recomputed for the edit
    Ds.Post();
    EXPECT_EQ(Ds.RowValue(0, twice).ToString(), QStringLiteral("14"));
    Ds.SetFiltered(false);
    EXPECT_EQ(Ds.RecordCount(), 3);
}

TEST_F(DataSetTest, LookupAndLookupFieldsOverSeveralKeys)
{
    TNDataStore refStore;
    refStore.FieldData().Add(QStringLiteral("K1"), dtLong);
    refStore.FieldData().Add(QStringLiteral("K2"), dtString);
    refStore.FieldData().Add(QStringLiteral("CAPTION"), dtString);
    refStore.AddRow({"1", "a", "Первая"});
    refStore.AddRow({"2", "b", "Вторая"});
    TNDataSet ref;
    ref.SetDataStore(&refStore);
    ref.AddField<TLargeintField>(QStringLiteral("K1"));
    ref.AddField<TStringField>(QStringLiteral("K2"));
    ref.AddField<TStringField>(QStringLiteral("CAPTION"));
    ref.Open();
    // The search values pair up with the key names by position. The text "2" finds the integer 2
    // in K1.
    EXPECT_EQ(ref.Lookup(QStringLiteral("K1;K2"), VarArrayOf({Variant("2"), Variant("b")}), QStringLiteral("CAPTION")).ToString(),
              QStringLiteral("Вторая"));
    // All parts must match in one row: 2 belongs to the second row and "a" to the first, so the
    // result is Null.
    EXPECT_TRUE(ref.Lookup(QStringLiteral("K1;K2"), VarArrayOf({Variant(2), Variant("a")}), QStringLiteral("CAPTION")).IsNull());
    // Lookup has not moved the cursor of the data set it searched.
    EXPECT_EQ(ref.CurrentRow(), 0);

    TField* caption = Ds.AddField<TStringField>(QStringLiteral("CAPTION"), fkLookup);
    caption->SetLookupDataSet(&ref);
    // ID and CODE of the shown row are matched with K1 and K2 in this order. Row 0 holds 1 and "a"
    // and finds a caption; row 2 holds 3 and "c", finds none and reads as Null.
    caption->SetKeyFields(QStringLiteral("ID;CODE"));
    caption->SetLookupKeyFields(QStringLiteral("K1;K2"));
    caption->SetLookupResultField(QStringLiteral("CAPTION"));
    EXPECT_EQ(Ds.RowValue(0, caption).ToString(), QStringLiteral("Первая"));
    EXPECT_TRUE(Ds.RowValue(2, caption).IsNull());
    EXPECT_EQ(Utils::GetFieldNames(&Ds), QStringLiteral("ID;CODE;AMT;CAPTION"));
}

// Locate, Lookup and the store's index find agree: Null and "" are one value.
TEST_F(DataSetTest, LocateLookupAndIndexFindTakeNullAndEmptyTextAlike)
{
    Store.AddRow({"4", QString(), "40"});   // CODE Null
    Store.AddRow({"5", "", QString()});     // CODE "", AMT Null
    TNIndexDef* byCode = Store.IndexDefs().FindKey(QStringLiteral("CODE"), true, true);
    // A null FirstId means that the search must find nothing.
    struct Case { const char* Field; Variant Search; const char* FirstId; };
    // Where two rows match, the one shown first wins, so an empty CODE gives ID 4 and not 5. The
    // last case keeps zero apart from Null: no amount is 0, and the missing amount of ID 5 must
    // not pass for one.
    for (const Case& c : std::vector<Case>{{"CODE", Variant(""), "4"},
                                           {"CODE", Variant::Null(), "4"},
                                           {"AMT", Variant::Null(), "5"},
                                           {"AMT", Variant(""), "5"},
                                           {"AMT", Variant(0), nullptr}}) {
        SCOPED_TRACE(std::string(c.Field) + "=" + VarToStr(c.Search).toStdString());
        Ds.First();
        const bool found = Ds.Locate(QString::fromLatin1(c.Field), c.Search);
        EXPECT_EQ(found, c.FirstId != nullptr);
        const Variant id = Ds.Lookup(QString::fromLatin1(c.Field), c.Search, QStringLiteral("ID"));
        EXPECT_EQ(VarToStr(id), c.FirstId ? QString::fromLatin1(c.FirstId) : QString());
        if (found) {
            EXPECT_EQ(Id->AsString(), QString::fromLatin1(c.FirstId));
        }
    }
    for (const QString& key : {QString(), QStringLiteral("")}) {
        // FindExact gives a position in index order, and Get turns it into a record number.
        const int position = byCode->FindExact(key);
        ASSERT_EQ(position, 0);
        EXPECT_EQ(Store.GetAsString(0, byCode->Get(position)), "4");   // Null and "" sort first, in record order
    }
}

// Lookup finds rows by an index kept from one lookup to the next: each change
// of the rows, their values, the filter or the order gives what a search of
// the rows as they now stand gives.
TEST_F(DataSetTest, LookupAnswersAfterEveryChangeOfTheRows)
{
    // Gives the ID of the first shown row with this code, or an empty string when there is none.
    const auto idOf = [&](const Variant& code) { return VarToStr(Ds.Lookup(QStringLiteral("CODE"), code, QStringLiteral("ID"))); };
    EXPECT_EQ(idOf("b"), QStringLiteral("2"));
    // Two rows now hold "b", and ID 0 comes before ID 2 in the order, so the answer changes.
    Store.AddRow({"0", "b", "1"});   // shown first
    EXPECT_EQ(idOf("b"), QStringLiteral("0"));
    Ds.First();
    Ds.Edit();
    Code->SetAsString(QStringLiteral("z"));   // the edited row's values are the buffer's
    EXPECT_EQ(idOf("z"), QStringLiteral("0"));
    // The row being edited no longer counts as "b", although the store still has the old value, so
    // the search goes on to ID 2.
    EXPECT_EQ(idOf("b"), QStringLiteral("2"));
    Ds.Post();
    EXPECT_EQ(idOf("z"), QStringLiteral("0"));
    EXPECT_EQ(idOf("b"), QStringLiteral("2"));
    Store.SetAsString(1, 2, QStringLiteral("b"));   // ID 3 takes the key
    EXPECT_EQ(idOf("c"), QString());
    // IDs 3 and 2 both hold "b"; in descending order ID 3 comes first.
    Ds.SetIndexFieldNames(QStringLiteral("-ID"));
    EXPECT_EQ(idOf("b"), QStringLiteral("3"));
    ASSERT_TRUE(Ds.Locate(QStringLiteral("ID"), Variant(3)));
    Ds.Delete();
    EXPECT_EQ(idOf("b"), QStringLiteral("2"));
    // Hides the one row that still has "b": ID 3 is deleted and ID 0 was changed to "z".
    Ds.OnFilter = [](TNDataStore*, const TNRowRef& row, bool& accept) { accept = row[0] != QStringLiteral("2"); };
    Ds.SetFiltered(true);
    EXPECT_EQ(idOf("b"), QString());
    Ds.SetFiltered(false);
    EXPECT_EQ(idOf("b"), QStringLiteral("2"));
    Ds.Insert();
    Id->SetAsString(QStringLiteral("9"));
    Code->SetAsString(QStringLiteral("y"));
    // An inserted row is found before it is posted, and is gone again after Cancel.
    EXPECT_EQ(idOf("y"), QStringLiteral("9"));
    Ds.Cancel();
    EXPECT_EQ(idOf("y"), QString());
    EXPECT_EQ(idOf("a"), QStringLiteral("1"));
    Ds.Close();
    // A closed data set answers with nothing and does not throw.
    EXPECT_EQ(idOf("a"), QString());
    // Added while the data set is closed, so reopening must take it in. Both 1 and -1 now have
    // "a", and the descending order puts 1 first.
    Store.AddRow({"-1", "a"});
    Ds.Open();
    EXPECT_EQ(idOf("a"), QStringLiteral("1"));   // ordered by -ID
}

// The index takes as one key what the finding rule takes as equal: Null and "";
// an integer and the texts that read as it. A text that reads as a number but
// not as an integer, or a search of another kind, is answered by the search.
TEST_F(DataSetTest, LookupTakesKeysAlikeAsTheFindingRuleDoes)
{
    Store.AddRow({"4", QString()});
    Store.AddRow({"5", ""});
    Store.AddRow({"6", "007"});
    Store.AddRow({"7", "abc"});
    struct Case { Variant Search; const char* Id; };
    // An empty Id stands for no row. The number 7 and the texts "7" and "07" find the "007" of ID
    // 6, and so does the number 7.0, but the text "7.0" does not. Letters are compared with their
    // case, so "ABC" misses "abc".
    const std::vector<Case> cases{{Variant::Null(), "4"}, {Variant(""), "4"},  {Variant(), "4"},
                                  {Variant(7), "6"},      {Variant(qint64(7)), "6"},
                                  {Variant("7"), "6"},    {Variant("07"), "6"}, {Variant("abc"), "7"},
                                  {Variant("ABC"), ""},   {Variant(8), ""},      {Variant(Currency(7)), "6"},
                                  {Variant(7.0), "6"},    {Variant("7.0"), ""}, {Variant("a"), "1"}};
    // Runs the same cases in both stages: the answers must not depend on whether the index or the
    // plain search gives them.
    const auto check = [&](const char* stage) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(stage) + ": " + VarToStr(c.Search).toStdString());
            EXPECT_EQ(VarToStr(Ds.Lookup(QStringLiteral("CODE"), c.Search, QStringLiteral("ID"))),
                      QString::fromLatin1(c.Id));
        }
    };
    check("indexed");
    Store.AddRow({"8", "7.5"});   // "7.5" = 7.5 but is no integer's text: no exact key
    check("searched");
    EXPECT_EQ(VarToStr(Ds.Lookup(QStringLiteral("CODE"), Variant(7.5), QStringLiteral("ID"))), QStringLiteral("8"));

    // Several keys: each part by the same rule; a missing part is Null.
    struct Multi { Variant Search; const char* Id; };
    // The ID part chooses between rows with equal codes: "" with 5 passes over ID 4, whose code is
    // Null. "7" with 7 fails because the parts match different rows, and "a" alone asks for a Null
    // ID.
    for (const Multi& c : std::vector<Multi>{{VarArrayOf({Variant(""), Variant(5)}), "5"},
                                             {VarArrayOf({Variant::Null(), Variant("4")}), "4"},
                                             {VarArrayOf({Variant("7"), Variant(6)}), "6"},
                                             {VarArrayOf({Variant("7"), Variant(7)}), ""},
                                             {VarArrayOf({Variant("a")}), ""}}) {
        SCOPED_TRACE(VarToStr(c.Search.At(0)).toStdString());
        EXPECT_EQ(VarToStr(Ds.Lookup(QStringLiteral("CODE;ID"), c.Search, QStringLiteral("ID"))),
                  QString::fromLatin1(c.Id));
    }
    // Several result fields come back as an array in the order they were named.
    EXPECT_EQ(Ds.Lookup(QStringLiteral("CODE;ID"), VarArrayOf({Variant("abc"), Variant(7)}), QStringLiteral("ID;CODE")),
              VarArrayOf({Variant(7), Variant("abc")}));
}

TEST_F(DataSetTest, BookmarksAreRowIDsAndSurviveReorder)
{
    Ds.Locate(QStringLiteral("CODE"), Variant("b"));
    const TBookmark mark = Ds.Bookmark();
    // The bookmark stands for the store's row ID and not for a position, which is why sorting does
    // not invalidate it.
    EXPECT_EQ(Ds.BookmarkToRowID(mark), Store.GetRowID(0));
    Ds.SetIndexFields(QStringLiteral("-ID"));
    Ds.First();
    ASSERT_TRUE(Ds.BookmarkValid(mark));
    Ds.GotoBookmark(mark);
    EXPECT_EQ(Code->AsString(), QStringLiteral("b"));
    Ds.First();
    EXPECT_TRUE(Ds.LocateByRowID(mark));
    // Descending by ID the rows are 3, 2, 1, so ID 2 is at shown row 1.
    EXPECT_EQ(Ds.CurrentRow(), 1);
    EXPECT_FALSE(Ds.LocateByRowID(-5));
    EXPECT_FALSE(Ds.Locate(QStringLiteral("CODE"), Variant("zz")));
    EXPECT_EQ(Ds.CurrentRow(), 1);   // stays put
    // The failed searches left the cursor on "b", so this deletes the bookmarked row, from the
    // store as well.
    Ds.Delete();
    EXPECT_FALSE(Ds.BookmarkValid(mark));
    EXPECT_EQ(Store.GetRecordCount(), 2);
}

// Rows added first, last and in between (local IDs sort before the server's)
// take their places in the order; every row is found where it is shown, and
// the cursor stays on its row.
TEST_F(DataSetTest, RowsAddedFirstLastAndBetweenAreFoundWhereShown)
{
    ASSERT_TRUE(Ds.Locate(QStringLiteral("ID"), Variant(2)));
    // The IDs go by turns to the front, to the end and between 3 and 9. Each row put before ID 2
    // shifts its shown place by one, so the cursor has to move along to stay on it.
    for (const char* id : {"-1", "-2", "9", "-3", "5", "-4", "10"}) {
        const int record = Store.AddRow({id});
        EXPECT_EQ(Id->AsLargeInt(), 2) << id;
        // AddRow returns the record number; RowOfRecord turns it into the shown row.
        EXPECT_EQ(Ds.RowValue(Ds.RowOfRecord(record), Id).ToString(), QString::fromLatin1(id));
    }
    EXPECT_EQ(Ids(), (QStringList{"-4", "-3", "-2", "-1", "1", "2", "3", "5", "9", "10"}));
    // Goes from each shown row to its row ID and back, which fails if either mapping was left
    // behind by an insertion.
    for (int r = 0; r < Ds.RecordCount(); ++r) {
        ASSERT_TRUE(Ds.LocateByRowID(Ds.RowID(r)));
        EXPECT_EQ(Ds.CurrentRow(), r);
    }
}

// Rows deleted and replaced inside an update bracket: the cursor and the
// bookmarks follow the row IDs, as they do outside a bracket.
TEST_F(DataSetTest, CursorAndBookmarksFollowRowIDsAcrossAnUpdateBracket)
{
    TNDataStore store;
    store.FieldData().Add(QStringLiteral("ID"), dtLong);
    for (int id = 10; id <= 50; id += 10)
        store.AddRow({QString::number(id)});
    TNDataSet ds;
    ds.SetDataStore(&store);
    TField* id = ds.AddField<TLargeintField>(QStringLiteral("ID"));
    ds.Open();
    ASSERT_TRUE(ds.Locate(QStringLiteral("ID"), Variant(30)));
    const TBookmark thirty = ds.Bookmark();
    ASSERT_TRUE(ds.Locate(QStringLiteral("ID"), Variant(40)));
    {
        // Holds back the store's notices until the end of the scope, so the data set has to deal
        // with both changes at once.
        TNDataStore::TUpdateLock update(&store);
        // Deleting shifts the record numbers: the next call's record 0 is ID 20.
        store.DeleteRow(0);   // ID 10
        store.SetValue(0, 0, Variant(qint64(21)));   // ID 20 becomes 21
    }
    // The current row has moved from place 3 to place 2 and is still the current one.
    EXPECT_EQ(id->AsLargeInt(), 40);
    ds.GotoBookmark(thirty);
    EXPECT_EQ(id->AsLargeInt(), 30);
    ds.Next();   // 40
    {
        TNDataStore::TUpdateLock update(&store);
        store.DeleteRow(0);   // ID 21
        store.DeleteRow(1);   // ID 40: no row to follow, the cursor keeps its place
    }
    // Of 21, 30, 40, 50 the rows 30 and 50 remain. The cursor's old place, 2, is past the end, so
    // it comes to rest on the last row.
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(id->AsLargeInt(), 50);
    EXPECT_TRUE(ds.BookmarkValid(thirty));
}

// Counts notices by kind. State notices are not overridden and so do not show in the totals.
struct Recorder : IDataSetObserver
{
    void DataSetReset(TNDataSet*) override { ++Resets; }
    void DataSetRowChanged(TNDataSet*, int) override { ++Rows; }
    void DataSetCurrentChanged(TNDataSet*, int, int) override { ++Moves; }
    int Resets = 0, Rows = 0, Moves = 0;
};

TEST_F(DataSetTest, NestedDisableControlsNotifyOnceAndDataSource)
{
    Recorder rec;
    Ds.AddObserver(&rec);
    TDataSource source;
    int rowChanges = 0;
    std::vector<QString> fieldChanges;
    // A null field means that the row as a whole changed. The cast to void gives both branches of
    // the conditional one type.
    source.OnDataChange = [&](TDataSource*, TField* f) { f ? fieldChanges.push_back(f->FieldName()) : void(++rowChanges); };
    source.SetDataSet(&Ds);

    Ds.DisableControls();
    Ds.DisableControls();
    Ds.Next();
    Ds.Edit();
    Code->SetAsString(QStringLiteral("q"));
    Ds.Post();
    Store.AddRow({"4"});
    // Undoes only the inner DisableControls, so nothing is reported yet.
    Ds.EnableControls();
    EXPECT_EQ(rec.Resets + rec.Rows + rec.Moves, 0);
    // The move, the edit, the post and the added row arrive as a single reset, and the data source
    // reports one row change with no separate field change.
    Ds.EnableControls();
    EXPECT_EQ(rec.Resets, 1);
    EXPECT_EQ(rec.Rows + rec.Moves, 0);
    EXPECT_EQ(rowChanges, 1);
    EXPECT_TRUE(fieldChanges.empty());

    Ds.Next();
    EXPECT_EQ(rec.Moves, 1);
    Ds.Edit();
    Code->SetAsString(QStringLiteral("w"));
    EXPECT_EQ(fieldChanges, (std::vector<QString>{"CODE"}));
    Ds.Cancel();
    // Needed because Ds belongs to the fixture and outlives this local observer.
    Ds.RemoveObserver(&rec);
}

TEST_F(DataSetTest, StoreChangeFiresOnDataStoreChangeButNotForOwnPosts)
{
    int changes = 0;
    Ds.OnDataStoreChange = [&](TNDataSet*) { ++changes; };
    Ds.Edit();
    // The data set writes to the store itself here, and its own post must not be reported back as
    // a foreign change.
    Code->SetAsString(QStringLiteral("own"));
    Ds.Post();
    EXPECT_EQ(changes, 0);
    Store.UpdateRow(0, {"2", "other", "20"});
    EXPECT_EQ(changes, 1);
    {
        // Both changes in the bracket give one notice, so the count goes from 1 to 2.
        TNDataStore::TUpdateLock lock(&Store);
        Store.DeleteRow(2);
        Store.AddRow({"9"});
    }
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(Ids(), (QStringList{"1", "2", "9"}));
    // Refreshing the rows is not a change of the store and raises no notice.
    Ds.SoftRefresh();
    EXPECT_EQ(changes, 2);
}

// An observer that reads the current record on every notice, as a bound control does.
struct FieldReader : IDataSetObserver
{
    // Logs the notice with the state seen at that moment, so a test can check the order as well as
    // what an observer finds. Field must be set before the observer is added, since it is read at
    // once.
    void Read(const char* what)
    {
        Log << QStringLiteral("%1:%2").arg(QLatin1String(what), Field->DataSet()->State() == dsBrowse ? "browse" : "edit");
        Seen = Field->AsString();
    }
    void DataSetReset(TNDataSet*) override { Read("reset"); }
    void DataSetRowChanged(TNDataSet*, int) override { Read("row"); }
    void DataSetCurrentChanged(TNDataSet*, int, int) override { Read("move"); }
    void DataSetStateChanged(TNDataSet*) override { Read("state"); }
    TField* Field = nullptr;
    QStringList Log;
    QString Seen;
};

// A store change that removes the row being edited ends the edit; observers
// hear of the state only after the rows were rebuilt, and may read fields then.
TEST_F(DataSetTest, StoreChangeRemovingTheEditedRowEndsTheEditAfterTheRebuild)
{
    struct Case
    {
        const char* name;
        qint64 editId;
        std::function<void(TNDataStore&)> change;
        QString shownAfter;
    };
    // The records are added as 2, 1, 3, so DeleteRow(2) removes ID 3, the last row shown, and the
    // cursor falls back to 2. After a clear no row is left, and the field reads as empty text.
    const std::vector<Case> cases = {
        {"clear", 1, [](TNDataStore& s) { s.Clear(); }, ""},
        {"copy of other rows",
         1,
         [](TNDataStore& s) {
             TNDataStore other;
             other.FieldData().Add(QStringLiteral("ID"), dtLong);
             other.AddRow({"7"});
             other.CopyInTo(&s);
         },
         "7"},
        {"row deleted, the last record", 3, [](TNDataStore& s) { s.DeleteRow(2); }, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TNDataStore store;
        store.FieldData().Add(QStringLiteral("ID"), dtLong);
        for (const char* id : {"2", "1", "3"})
            store.AddRow({id});
        FieldReader reader;   // outlives the data set it watches
        TNDataSet ds;
        ds.SetDataStore(&store);
        ds.SetIndexFieldNames(QStringLiteral("ID"));
        TField* id = ds.AddField<TLargeintField>(QStringLiteral("ID"));
        ds.Open();
        ASSERT_TRUE(ds.Locate(QStringLiteral("ID"), Variant(c.editId)));
        ASSERT_TRUE(ds.Edit());
        // Makes the edit a modified one: the 99 has no row to go to and must be dropped without an
        // exception.
        id->SetAsLargeInt(99);
        reader.Field = id;
        ds.AddObserver(&reader);

        EXPECT_NO_THROW(c.change(store));
        EXPECT_EQ(ds.State(), dsBrowse);
        EXPECT_FALSE(ds.Modified());
        // The state is already browse when the reset is reported, although the state notice itself
        // comes second.
        EXPECT_EQ(reader.Log, (QStringList{"reset:browse", "state:browse"}));
        EXPECT_EQ(reader.Seen, c.shownAfter);
        EXPECT_EQ(id->AsString(), c.shownAfter);
    }
}

// A row deleted in the store before the current one: the cursor stays on its row.
TEST_F(DataSetTest, StoreDeleteKeepsTheCurrentRow)
{
    ASSERT_TRUE(Ds.Locate(QStringLiteral("ID"), Variant(qint64(1))));   // record 1
    Store.DeleteRow(0);                                                    // ID 2
    // ID 1 is now record 0 and no longer record 1; the cursor follows the row and not the number.
    EXPECT_EQ(Id->AsLargeInt(), 1);
    EXPECT_EQ(Ids(), (QStringList{"1", "3"}));
    Ds.Last();
    // Record 1 is now ID 3. No row comes after it, so the cursor goes to the one that is left.
    Store.DeleteRow(1);   // the current row itself: the row at its place
    EXPECT_EQ(Id->AsLargeInt(), 1);
}

} // namespace

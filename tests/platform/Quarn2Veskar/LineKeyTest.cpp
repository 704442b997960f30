// Line keys: GetProfileKey over the three sources and LocateByKey over stores
// and data sets, with the "0" and by-value rules.
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Brondal/Nerror.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/LineKeyIndex.h"
#include "rtl/StringList.h"
#include "xml/XmlDom.h"

#include <gtest/gtest.h>

namespace {

// The leading # marks the name of a profile, which is replaced by that profile's fields; a name
// without it stands for one field. This variable does not get in the way of LineKey::SameValue
// below, since a name before :: is looked up only among namespaces and types.
const QStringList LineKey{QStringLiteral("#EXPENSE_LINE")};

// Gives each test an empty open store and a three-field profile. Profiles are set through
// Budget_dm and not held by the fixture, so TearDown clears them to keep one test's profile from
// reaching the next.
class LineKeyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order given here is the order of the pairs in the key text that the tests compare.
        Budget_dm::SetProfile(QStringLiteral("EXPENSE_LINE"),
                              {QStringLiteral("RECIPIENT_ID"), QStringLiteral("KFSR_CODE"), QStringLiteral("KESR_CODE")});
        // Rows are filled by position, so this order must agree with Add, and with the test that
        // rewrites row[1] as RECIPIENT_ID.
        store.FieldData().Add(QStringLiteral("ID"), dtLong);
        store.FieldData().Add(QStringLiteral("RECIPIENT_ID"), dtLong);
        store.FieldData().Add(QStringLiteral("KFSR_CODE"), dtString, 10);
        store.FieldData().Add(QStringLiteral("KESR_CODE"), dtString, 10);
        store.FieldData().Add(QStringLiteral("YEAR_AMT"), dtCurrency);
        store.Open();
    }
    void TearDown() override { Budget_dm::ClearProfiles(); }

    // Returns the new row's number, which tests compare directly with the record LocateByKey
    // reports. A null QString stands for an empty field.
    int Add(const QString& id, const QString& recipient, const QString& kfsr, const QString& kesr)
    {
        return store.AddRow(TNRow{id, recipient, kfsr, kesr, QStringLiteral("1.5")});
    }
    int Locate(const QString& key)
    {
        // Starts at -2 so that a miss which leaves the variable untouched differs from one that
        // sets -1. The check then ties the returned flag to the record: true needs a number of 0
        // or more.
        int record = -2;
        const bool found = Budget_dm::LocateByKey(&store, key, record);
        EXPECT_EQ(found, record >= 0) << key.toStdString();
        return record;
    }

    TNDataStore store;
};

TEST(LineKeyNormalizeTest, ValuesCompareNormalised)
{
    struct Case { const char* a; const char* b; bool same; };
    // Blanks around a value, a plus sign, leading zeros and trailing decimal zeros do not count, a
    // comma serves as the decimal point, and empty equals zero. So "0102" matches "102" and "1,5"
    // matches "1.50". Text that is not a plain number is compared as text, case included: "1e3" is
    // not 1000, "1.2.3" is not 1.2 and a lone "-" is not zero.
    const Case cases[] = {
        {"", "0", true},          {"  ", "0", true},       {"007", "7", true},      {"+7", "7", true},
        {"-0", "0", true},        {"1.50", "1.5", true},   {"1,5", "1.5", true},    {"2.000", "2", true},
        {".5", "0.5", true},      {"0102", "102", true},   {" 12 ", "12", true},    {"-3", "3", false},
        {"12a", "12", false},     {"A", "a", false},       {"1.", "1", true},       {"-", "0", false},
        {"1e3", "1000", false},   {"", "00", true},        {"1.2.3", "1.2", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineKey::SameValue(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.same)
            << '"' << c.a << "\" vs \"" << c.b << '"';
}

TEST_F(LineKeyTest, StoreKeyWritesDefaultForEmptyAndPlainFieldFirst)
{
    const int row = Add(QStringLiteral("15"), QString(), QStringLiteral("0102"), QString());
    TStringList pairs;
    // An entry left from earlier use, which must not survive into the pairs.
    pairs.Add(QStringLiteral("stale"));
    // Empty RECIPIENT_ID and KESR_CODE are written as the default passed last, while 0102 keeps
    // its leading zero: values are normalised for comparing, not for writing.
    EXPECT_EQ(Budget_dm::GetProfileKey(LineKey, &store, row, &pairs, QStringLiteral("0")),
              QStringLiteral("RECIPIENT_ID=0,KFSR_CODE=0102,KESR_CODE=0"));
    EXPECT_EQ(pairs.Text(), QStringLiteral("RECIPIENT_ID=0\r\nKFSR_CODE=0102\r\nKESR_CODE=0\r\n"));
    // A plain field and a profile can be mixed in one key, and the pairs follow the order of the
    // request. Both calls omit the last two arguments, so the pair list and the default are
    // optional.
    EXPECT_EQ(Budget_dm::GetProfileKey({QStringLiteral("ID"), QStringLiteral("#EXPENSE_LINE")}, &store, row),
              QStringLiteral("ID=15,") + Budget_dm::GetProfileKey(LineKey, &store, row));
}

TEST_F(LineKeyTest, KeyOfDataSetAndElementMatchTheStoreKey)
{
    // The last value contains a space, which forces quotes around its pair in the expected key.
    const int row = Add(QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("0102"), QStringLiteral("Прочие расходы"));
    TNDataSet dataSet;
    for (const char* name : {"ID", "RECIPIENT_ID"})
        dataSet.AddField<TLargeintField>(QString::fromLatin1(name));
    for (const char* name : {"KFSR_CODE", "KESR_CODE"})
        dataSet.AddField<TStringField>(QString::fromLatin1(name))->SetSize(10);
    // The fields are created before the store is attached and the set opened. After opening, the
    // set stands on its only row, and the key call below uses that current row, having no row
    // argument.
    dataSet.SetDataStore(&store);
    dataSet.Open();
    const QString storeKey = Budget_dm::GetProfileKey(LineKey, &store, row);
    EXPECT_EQ(storeKey, QStringLiteral("RECIPIENT_ID=5,KFSR_CODE=0102,\"KESR_CODE=Прочие расходы\""));
    EXPECT_EQ(Budget_dm::GetProfileKey(LineKey, &dataSet), storeKey);

    IXMLDOMDocument doc = NewDocument();
    IXMLDOMElement line = doc.createElement(QStringLiteral("LINE"));
    // RECIPIENT_ID is not set on the element at all and KESR_CODE is set but empty; both give 0.
    // An absent attribute is thus an empty value, unlike a field absent from a store, which raises
    // an error.
    line.setAttribute(QStringLiteral("KFSR_CODE"), QStringLiteral("0102"));
    line.setAttribute(QStringLiteral("KESR_CODE"), QString());
    EXPECT_EQ(Budget_dm::GetProfileKey(LineKey, line), QStringLiteral("RECIPIENT_ID=0,KFSR_CODE=0102,KESR_CODE=0"));
}

TEST_F(LineKeyTest, MissingFieldRaises)
{
    // Replaces the fixture's profile with one that names KDR_CODE, a field the store does not
    // define.
    Budget_dm::SetProfile(QStringLiteral("EXPENSE_LINE"), {QStringLiteral("RECIPIENT_ID"), QStringLiteral("KDR_CODE")});
    const int row = Add(QStringLiteral("1"), QStringLiteral("5"), QString(), QString());
    try {
        Budget_dm::GetProfileKey(LineKey, &store, row);
        // Reached only if the call above did not throw.
        FAIL() << "no error";
    } catch (const ENError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Не найдено поле KDR_CODE"));
    }
    int record = 0;
    // The same rule holds for locating: an unknown field in the key is an error, not a plain "not
    // found".
    EXPECT_THROW(Budget_dm::LocateByKey(&store, QStringLiteral("KDR_CODE=1"), record), ENError);
}

TEST_F(LineKeyTest, LocateComparesEmptyAsZeroAndNumbersByValue)
{
    Add(QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("0102"), QString());
    Add(QStringLiteral("2"), QString(), QStringLiteral("0103"), QStringLiteral("211"));
    Add(QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("0102"), QString());   // same key as record 0

    EXPECT_EQ(Locate(QStringLiteral("RECIPIENT_ID=5,KFSR_CODE=0102,KESR_CODE=0")), 0);
    // Matching is by value on both sides: 05 finds 5, 102 finds 0102, and the empty KESR_CODE
    // matches the row's empty one. Records 0 and 2 share this key, and the lower number wins.
    EXPECT_EQ(Locate(QStringLiteral("RECIPIENT_ID=05,KFSR_CODE=102,KESR_CODE=")), 0);
    EXPECT_EQ(Locate(QStringLiteral("RECIPIENT_ID=0,KFSR_CODE=0103,KESR_CODE=211")), 1);
    EXPECT_EQ(Locate(QStringLiteral("RECIPIENT_ID=,KFSR_CODE=0103,KESR_CODE=211")), 1);
    EXPECT_EQ(Locate(QStringLiteral("RECIPIENT_ID=6,KFSR_CODE=0102,KESR_CODE=0")), -1);
    // An empty key names no field and must match nothing, rather than the first row.
    EXPECT_EQ(Locate(QString()), -1);
    // A key of some of the fields is its own index.
    EXPECT_EQ(Locate(QStringLiteral("KFSR_CODE=0103")), 1);
}

TEST_F(LineKeyTest, LocateFollowsAppendsUpdatesDeletesAndReloads)
{
    // Recipient i lands in record i while its ID is i + 1, so the numbers expected below can be
    // read straight from the recipient.
    for (int i = 0; i < 100; ++i)
        Add(QString::number(i + 1), QString::number(i), QStringLiteral("0102"), QString());
    EXPECT_EQ(Locate(QStringLiteral("RECIPIENT_ID=42,KFSR_CODE=0102,KESR_CODE=0")), 42);

    {   // appends inside a bulk update are found at once, as the merge needs
        TNDataStore::TUpdateLock lock(&store);
        // Looking before the append makes the later hit meaningful: an earlier miss must not be
        // remembered once the row exists.
        EXPECT_EQ(Locate(QStringLiteral("RECIPIENT_ID=500,KFSR_CODE=0102,KESR_CODE=0")), -1);
        const int added = Add(QStringLiteral("-1"), QStringLiteral("500"), QStringLiteral("0102"), QString());
        EXPECT_EQ(Locate(QStringLiteral("RECIPIENT_ID=500,KFSR_CODE=0102,KESR_CODE=0")), added);
    }

    // A key field rewritten through the store is re-keyed.
    TNRow row = store.GetRow(42);
    // Position 1 is RECIPIENT_ID. Both the old and the new key are checked next, since the stale
    // entry has to go as well as the new one appear.
    row[1] = QStringLiteral("4200");
    store.UpdateRow(42, row);
    EXPECT_EQ(Locate(QStringLiteral("RECIPIENT_ID=42,KFSR_CODE=0102,KESR_CODE=0")), -1);
    EXPECT_EQ(Locate(QStringLiteral("RECIPIENT_ID=4200,KFSR_CODE=0102,KESR_CODE=0")), 42);

    // Removing record 10 moves the later rows down by one, so recipient 50 is now in record 49.
    // Record numbers kept from before a deletion are no longer valid.
    store.DeleteRow(10);
    EXPECT_EQ(Locate(QStringLiteral("RECIPIENT_ID=50,KFSR_CODE=0102,KESR_CODE=0")), 49);
    EXPECT_EQ(Locate(QStringLiteral("RECIPIENT_ID=10,KFSR_CODE=0102,KESR_CODE=0")), -1);

    // Cleared and filled again with other rows: the old index is not used.
    store.Clear();
    Add(QStringLiteral("7"), QStringLiteral("10"), QStringLiteral("0102"), QString());
    // Recipient 10 is now in record 0. Recipient 50 existed only before the clear, so finding it
    // would mean an outdated index was used.
    EXPECT_EQ(Locate(QStringLiteral("RECIPIENT_ID=10,KFSR_CODE=0102,KESR_CODE=0")), 0);
    EXPECT_EQ(Locate(QStringLiteral("RECIPIENT_ID=50,KFSR_CODE=0102,KESR_CODE=0")), -1);
}

TEST_F(LineKeyTest, ARowOfAnotherStoreFindsItsLineByValueNotByText)
{
    Add(QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("0102"), QStringLiteral("211"));
    Add(QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("0102"), QStringLiteral("212"));
    TNDataStore documents;
    documents.FieldData().Add(QStringLiteral("KESR_CODE"), dtString, 10);
    documents.FieldData().Add(QStringLiteral("KFSR_CODE"), dtString, 10);
    documents.FieldData().Add(QStringLiteral("RECIPIENT_ID"), dtString, 10);
    documents.Open();
    documents.AddRow(TNRow{QStringLiteral("212"), QStringLiteral("0102"), QStringLiteral("5")});   // the same texts
    documents.AddRow(TNRow{QStringLiteral("0212"), QStringLiteral(" 102"), QStringLiteral("05")});  // the same values
    documents.AddRow(TNRow{QStringLiteral("213"), QStringLiteral("0102"), QStringLiteral("5")});    // no line
    const QStringList fields = Budget_dm::ExpandFieldList(QStringLiteral("#EXPENSE_LINE"));
    const std::vector<int> columns{2, 1, 0};
    // The first lookup after a change walks the records, the next ones use the index.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& [row, line] : {std::pair{0, 1}, {1, 1}, {2, -1}})
            EXPECT_EQ(TLineKeyIndex::Instance().FindRow(&store, fields, &documents, columns, row), line)
                << pass << ' ' << row;
}

TEST_F(LineKeyTest, RowsOfAnotherStoreFoundAtOnceAreThoseFoundOneByOne)
{
    for (int line = 0; line < 30; ++line)
        Add(QString::number(line + 1), QString::number(line % 3), QStringLiteral("01%1").arg(line % 5, 2, 10, QLatin1Char('0')),
            QString::number(200 + line));
    Add(QStringLiteral("31"), QStringLiteral("0"), QStringLiteral("0100"), QStringLiteral("200"));   // line 0's key again
    const QStringList fields = Budget_dm::ExpandFieldList(QStringLiteral("#EXPENSE_LINE"));
    const std::vector<int> columns{2, 1, 0};
    // Fewer rows than are looked up ahead, and many more.
    for (int count : {0, 3, 40}) {
        TNDataStore documents;
        documents.FieldData().Add(QStringLiteral("KESR_CODE"), dtString, 10);
        documents.FieldData().Add(QStringLiteral("KFSR_CODE"), dtString, 10);
        documents.FieldData().Add(QStringLiteral("RECIPIENT_ID"), dtString, 10);
        documents.Open();
        for (int row = 0; row < count; ++row) {
            const int line = (row * 7) % 35;   // past 29: no line
            documents.AddRow(TNRow{QString::number(200 + line),
                                   row % 2 ? QStringLiteral("10%1").arg(line % 5) : QStringLiteral("01%1").arg(line % 5, 2, 10, QLatin1Char('0')),
                                   row % 4 == 1 ? QStringLiteral("0%1").arg(line % 3) : QString::number(line % 3)});
        }
        std::vector<int> found{7, 7};
        TLineKeyIndex::Instance().FindRows(&store, fields, &documents, columns, found);
        ASSERT_EQ(found.size(), size_t(count));
        for (int row = 0; row < count; ++row) {
            const int line = (row * 7) % 35;
            EXPECT_EQ(found[size_t(row)], line < 30 ? line : -1) << count << ' ' << row;
            EXPECT_EQ(found[size_t(row)], TLineKeyIndex::Instance().FindRow(&store, fields, &documents, columns, row));
        }
    }
    // Lines appended after the index was built, many more than it had room for.
    for (int line = 31; line < 131; ++line)
        Add(QString::number(line + 1), QStringLiteral("9"), QStringLiteral("0900"), QString::number(line));
    for (int line : {0, 29, 31, 77, 130})
        EXPECT_EQ(Locate(QStringLiteral("RECIPIENT_ID=%1,KFSR_CODE=%2,KESR_CODE=%3")
                             .arg(store.GetItem(1, line), store.GetItem(2, line), store.GetItem(3, line))),
                  line);
    EXPECT_EQ(Locate(QStringLiteral("RECIPIENT_ID=9,KFSR_CODE=0900,KESR_CODE=131")), -1);
}

// A caller's own keys (a pasted text's) find the lines the texts find, and the
// index knows whether two lines share a key, through appends and growth.
TEST_F(LineKeyTest, TypedKeysFindLinesAndRepeatedKeysAreKnown)
{
    const QStringList fields = Budget_dm::ExpandFieldList(QStringLiteral("#EXPENSE_LINE"));
    TLineKeyIndex& index = TLineKeyIndex::Instance();
    for (int i = 0; i < 20; ++i)
        Add(QString::number(i + 1), QString::number(i), QStringLiteral("0102"), QStringLiteral("К%1").arg(i));
    EXPECT_FALSE(index.HasRepeatedKeys(&store, fields));

    // Read from texts and from their UTF-8 bytes, as a pasted text's are.
    auto find = [&](const QStringList& values) {
        TLineKeyIndex::TKey key(size_t(values.size())), bytes(size_t(values.size()));
        for (qsizetype k = 0; k < values.size(); ++k) {
            TLineKeyIndex::PartOf(values[k], key[size_t(k)]);
            TLineKeyIndex::PartOfUtf8(values[k].toUtf8(), bytes[size_t(k)]);
        }
        EXPECT_TRUE(TLineKeyIndex::SameKey(key, bytes));
        const int found = index.Find(&store, fields, key, TLineKeyIndex::HashOf(key));
        EXPECT_EQ(found, index.Find(&store, fields, values)) << values.join(u',').toStdString();
        return found;
    };
    EXPECT_EQ(find({QStringLiteral("007"), QStringLiteral(" 102 "), QStringLiteral("К7")}), 7);
    EXPECT_EQ(find({QStringLiteral("7"), QStringLiteral("0102"), QStringLiteral("К7 ")}), 7);
    EXPECT_EQ(find({QStringLiteral("7"), QStringLiteral("0102"), QStringLiteral("к7")}), -1);
    EXPECT_EQ(find({QStringLiteral("7.0"), QStringLiteral("102"), QStringLiteral("К7")}), 7);

    {   // a line of line 3's key, then enough others to grow the index's table
        TNDataStore::TUpdateLock lock(&store);
        Add(QStringLiteral("-1"), QStringLiteral("3"), QStringLiteral("102"), QStringLiteral("К3"));
        EXPECT_TRUE(index.HasRepeatedKeys(&store, fields));
        for (int i = 0; i < 200; ++i)
            Add(QString::number(-2 - i), QString::number(100 + i), QStringLiteral("0102"), QString());
        EXPECT_TRUE(index.HasRepeatedKeys(&store, fields));
        EXPECT_EQ(find({QStringLiteral("3"), QStringLiteral("102"), QStringLiteral("К3")}), 3);
    }

    store.DeleteRow(20);   // the second line of line 3's key
    EXPECT_FALSE(index.HasRepeatedKeys(&store, fields));
}

TEST_F(LineKeyTest, CopiedStoreKeepsItsOwnIndex)
{
    Add(QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("0102"), QString());
    auto copy = std::make_unique<TNDataStore>();
    // The copy needs the same fields in the same order before it is opened and filled.
    for (int i = 0; i < store.FieldCount(); ++i)
        copy->FieldData().Add(store.FieldData().Items(i).Name(), store.FieldData().Items(i).DataType());
    copy->Open();
    store.CopyInTo(copy.get());
    int record = -1;
    EXPECT_TRUE(Budget_dm::LocateByKey(copy.get(), QStringLiteral("RECIPIENT_ID=5,KFSR_CODE=0102,KESR_CODE=0"), record));
    copy.reset();   // the index lets go of a destroyed store
    // The new store may be given the address of the one just destroyed. It has no rows, so a hit
    // could only come from index data left under that address.
    copy = std::make_unique<TNDataStore>();
    copy->FieldData().Add(QStringLiteral("RECIPIENT_ID"), dtLong);
    copy->Open();
    EXPECT_FALSE(Budget_dm::LocateByKey(copy.get(), QStringLiteral("RECIPIENT_ID=5"), record));
}

TEST_F(LineKeyTest, DataSetLocateMovesToShownRowOrStays)
{
    Add(QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("0102"), QString());
    Add(QStringLiteral("2"), QStringLiteral("6"), QStringLiteral("0102"), QString());
    Add(QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("0102"), QString());   // twin of ID 1
    TNDataSet dataSet;
    // The data set exposes ID alone. The key fields exist only in the store beneath it, and
    // locating must still work.
    dataSet.AddField<TLargeintField>(QStringLiteral("ID"));
    dataSet.SetDataStore(&store);
    dataSet.Open();

    TStringList key;
    key.SetCommaText(QStringLiteral("RECIPIENT_ID=6,KFSR_CODE=0102,KESR_CODE=0"));
    EXPECT_TRUE(Budget_dm::LocateByKey(&dataSet, key));
    EXPECT_EQ(dataSet.FieldByName(QStringLiteral("ID"))->AsString(), QStringLiteral("2"));

    // A miss leaves the current row where it was, on ID 2, so callers can try a key without losing
    // their place.
    EXPECT_FALSE(Budget_dm::LocateByKey(&dataSet, QStringLiteral("RECIPIENT_ID=7,KFSR_CODE=0102,KESR_CODE=0")));
    EXPECT_EQ(dataSet.FieldByName(QStringLiteral("ID"))->AsString(), QStringLiteral("2"));

    // The first matching line is filtered out: its shown twin is found.
    dataSet.OnFilterRecord = [](TNDataSet* ds, bool& accept) {
        accept = ds->FieldByName(QStringLiteral("ID"))->AsString() != QStringLiteral("1");
    };
    dataSet.SetFiltered(true);
    // Rows 1 and 3 share this key, but the filter hides ID 1. The search must go on past the
    // hidden match and move to ID 3.
    EXPECT_TRUE(Budget_dm::LocateByKey(&dataSet, QStringLiteral("RECIPIENT_ID=5,KFSR_CODE=0102,KESR_CODE=")));
    EXPECT_EQ(dataSet.FieldByName(QStringLiteral("ID"))->AsString(), QStringLiteral("3"));
}

} // namespace

#include "Veskar/ClientObject.h"

namespace {

class TChosenRecord : public IReference
{
public:
    bool Locate(const QString&, const Variant&) override { return false; }
    void Show() override {}
    Variant GetFieldValue(const QString& fieldName) override
    {
        if (fieldName == QLatin1String("RECIPIENT_ID"))
            return Variant(qint64(5));
        if (fieldName == QLatin1String("KFSR_CODE"))
            return Variant("0102");
        return Variant::Null();
    }
    void BindTo(IClientObject*) override {}
};

TEST_F(LineKeyTest, KeyOfAChosenReferenceRecord)
{
    TChosenRecord chosen;
    // KESR_CODE comes back Null and is written as 0, so a key built from a chosen record has the
    // same form as one built from a store row.
    EXPECT_EQ(Budget_dm::GetProfileKey(LineKey, &chosen), QStringLiteral("RECIPIENT_ID=5,KFSR_CODE=0102,KESR_CODE=0"));
}

} // namespace

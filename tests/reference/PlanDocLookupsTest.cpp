// Planning periods and the display texts of law acts and directions, read
// from the expense and planning data modules as the host fills them.
#include "Brondal/Fields.h"
#include "Brondal/NDataSet.h"
#include "Brondal/Servintf.h"
#include "Quarn2Veskar/Expense_dm.h"
#include "Veskar/ReferenceEdit.h"
#include "host/server/EmulatedServer.h"
#include "reference/PlanDoc_Utils.h"
#include "reference/Planning_DM.h"
#include "rtl/SysUtils.h"

#include <QComboBox>
#include <gtest/gtest.h>

using namespace PlanDoc_Utils;

namespace {

TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

// The module is a fixture member and is installed by address, so each test works on its own set of
// periods and TearDown uninstalls it while the member is still alive.
class TermTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallExpenseDM(&Expense);
        // Added out of start order: the routines order by TERM_START;ID.
        Expense.AddTermPeriod(3, 3, "2027 год", D(2027, 1, 1));
        // The second argument is the code that GetCurrentTerm later returns, so the year 2025 is
        // known to the tests as 1, 2026 as 2 and 2027 as 3.
        Expense.AddTermPeriod(1, 1, "2025 год", D(2025, 1, 1));
        Expense.AddTermPeriod(2, 2, "2026 год", D(2026, 1, 1));
    }
    void TearDown() override { InstallExpenseDM(nullptr); }

    // The period's code goes into the item's user data, apart from its text. SetCurrentTerm
    // returns that code, while the position is checked through currentIndex.
    static void Fill(QComboBox& combo, std::initializer_list<std::pair<const char*, int>> items)
    {
        for (const auto& [text, code] : items)
            combo.addItem(QString::fromUtf8(text), code);
    }

    TExpenseDM Expense;
};

TEST_F(TermTest, CurrentTermIsTheLastThatStartedByTheDate)
{
    // A period has only a start, so it stays current until the next one begins: 31.12.2025 still
    // gives 1 and 01.01.2026 gives 2. The last period has no end, which is why 2030 gives 3. A
    // date before the first start gives 0.
    struct { TDateTime date; int code; } cases[] = {
        {D(2024, 12, 31), 0}, {D(2025, 1, 1), 1}, {D(2025, 12, 31), 1},
        {D(2026, 1, 1), 2}, {D(2030, 5, 5), 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetCurrentTerm(c.date), c.code) << DateToStr(c.date).toStdString();

    // Equal starts are ordered by ID.
    Expense.AddTermPeriod(0, 20, "I квартал", D(2025, 1, 1));
    Expense.AddTermPeriod(9, 21, "II квартал", D(2025, 1, 1));
    // Three periods now start on 01.01.2025, with codes 1, 20 and 21. The one that comes last in
    // the order wins, so the answer is 21.
    EXPECT_EQ(GetCurrentTerm(D(2025, 2, 1)), 21);
}

TEST_F(TermTest, CurrentTermOfNoPeriods)
{
    // Drops the three periods that SetUp added, which leaves nothing to search; the answer is then
    // 0 and not an error.
    Expense.Reset();
    EXPECT_EQ(GetCurrentTerm(D(2025, 1, 1)), 0);
}

// The period chosen is the one after the current one. On 01.06.2025 the current code is 1, so the
// item with code 2 at index 1 is selected. When no period follows, as in 2028, the last item is
// taken.
TEST_F(TermTest, SetCurrentTermSelectsTheFollowingPeriod)
{
    struct { const char* name; TDateTime date; int index; int code; } cases[] = {
        {"inside the first year", D(2025, 6, 1), 1, 2},
        {"inside the second year", D(2026, 6, 1), 2, 3},
        {"after every period: the last item", D(2028, 1, 1), 2, 3},
        // 2025 follows, but the first item is never taken: the next one is.
        {"before every period", D(2024, 6, 1), 1, 2},
    };
    for (const auto& c : cases) {
        // A new combo for each case, since Qt makes the first added item current by itself. Every
        // case therefore starts from index 0, and a selection left by the case before can't make
        // the check pass.
        QComboBox combo;
        Fill(combo, {{"2025 год", 1}, {"2026 год", 2}, {"2027 год", 3}});
        EXPECT_EQ(SetCurrentTerm(&combo, c.date), c.code) << c.name;
        EXPECT_EQ(combo.currentIndex(), c.index) << c.name;
    }
}

TEST_F(TermTest, SetCurrentTermKeepsTheLastItemWhenOnlyTheFirstMatches)
{
    QComboBox combo;
    // The period that follows 01.06.2024 is 2025, but it sits at index 0 and is passed over. Code
    // 99 belongs to no period, so nothing matches and the choice falls to the last item, index 1.
    Fill(combo, {{"2025 год", 1}, {"Весь период", 99}});
    EXPECT_EQ(SetCurrentTerm(&combo, D(2024, 6, 1)), 99);
    EXPECT_EQ(combo.currentIndex(), 1);

    // With no items there is nothing to select: the routine returns 0 and leaves the index at Qt's
    // value for no selection, -1.
    QComboBox empty;
    EXPECT_EQ(SetCurrentTerm(&empty, D(2025, 6, 1)), 0);
    EXPECT_EQ(empty.currentIndex(), -1);
}

// Law acts, directions and permissions as the server gives them.
const char* PlanningData = R"(<PROVIDERS>
  <PROVIDER NAME="PL_LAWACT">
    <ROW ID="1" ACT_NUMBER="12-ФЗ" ACT_DATE="2024-03-15"/>
    <ROW ID="2" ACT_NUMBER="" ACT_DATE="2023-01-02"/>
    <ROW ID="3" ACT_NUMBER="7"/>
    <ROW ID="4"/>
  </PROVIDER>
  <PROVIDER NAME="PL_PERMISSION">
    <ROW ID="10" CODE_CAPTION="01.02" CAPTION="Оплата труда"/>
    <ROW ID="11" CODE_CAPTION="" CAPTION="Без кода"/>
    <ROW ID="12" CODE_CAPTION="03" CAPTION=""/>
  </PROVIDER>
  <PROVIDER NAME="PL_DIRECTION">
    <ROW ID="100" PL_PERMISSION_ID="10" KFSR_CODE="0102"/>
    <ROW ID="101" PL_PERMISSION_ID="11"/>
    <ROW ID="102" PL_PERMISSION_ID="12"/>
    <ROW ID="103"/>
  </PROVIDER>
</PROVIDERS>)";

// Two sets of data meet here. Planning holds the references read from Server, and Lines is a
// one-row document table whose fields carry the keys that the routines look up there.
class PlanningTextsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The connection and its rows must be in place before the Open calls, which read through
        // them.
        Servintf::SetConnection(&Server);
        Server.LoadProviders(QString::fromUtf8(PlanningData));
        InstallPlanningDM(&Planning);
        Planning.cdsPlLawAct->Open();
        Planning.cdsPlPermission->Open();
        Planning.cdsPlDirection->Open();
        // Opening the views has already fetched PL_DIRECTION. Clearing the log makes the fetch
        // counts in the tests cover only the reads that the tested routines start.
        Server.ClearLog();

        Local.FieldData().Add("LAWACT_ID", dtLong);
        Local.FieldData().Add("ACT_DATE", dtDateTime);
        Local.FieldData().Add("DIRECTION_ID", dtString);
        Local.AddRow(TNRow{QString(), QString(), QString()});
        LawAct = Lines.AddField<TLargeintField>("LAWACT_ID");
        ActDate = Lines.AddField<TDateTimeField>("ACT_DATE");
        Direction = Lines.AddField<TStringField>("DIRECTION_ID");
        Lines.SetDataStore(&Local);
        Lines.Open();
        // The tests assign keys to the fields of this row, so the data set has to be in edit state
        // first.
        Lines.Edit();
    }
    void TearDown() override
    {
        // The module is uninstalled before the connection goes, the reverse of SetUp, and both
        // objects still exist at this point.
        InstallPlanningDM(nullptr);
        Servintf::SetConnection(nullptr);
    }

    // The text starts with a marker, so a call that leaves it alone can be told from one that
    // writes an empty string. The last argument false asks for the key to be turned into text;
    // true is the way back from typed text.
    static QString LawActText(const Variant& key)
    {
        Variant text("как было");
        LawActEditRefToEdit(key, text, false);
        return VarToStr(text);
    }
    static QString DirectionText(const Variant& key)
    {
        Variant text("как было");
        DirectionEditRefToEdit(key, text, false);
        return VarToStr(text);
    }

    EmulatedServer Server;
    TPlanningDM Planning;
    // Must stay declared before Lines, which is given its address: members are destroyed in
    // reverse order, so the data set goes before its store.
    TNDataStore Local;
    TNDataSet Lines;
    TField* LawAct = nullptr;
    TField* ActDate = nullptr;
    TField* Direction = nullptr;
};

TEST_F(PlanningTextsTest, LawActTexts)
{
    // A key may be a comma-separated list, and each part is resolved by itself. A part that yields
    // no text stays as its own key, so "3, 99" becomes "№7,99", with the blank after the comma
    // dropped. The word "от" appears only between a number and a date: act 2, which has just a
    // date, gives "№02.01.2023".
    struct { const char* key; const char* text; } cases[] = {
        {"1", "№12-ФЗ от 15.03.2024"},
        {"2", "№02.01.2023"},                       // a date with no number
        {"3", "№7"},
        {"4", "4"},                                 // an act with neither
        {"99", "99"},                               // no such act
        {"x", "x"},
        {"1,3", "№12-ФЗ от 15.03.2024,№7"},
        {"3, 99", "№7,99"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LawActText(c.key), QString::fromUtf8(c.text)) << c.key;
    // A key held as an integer gives the same text as its string form.
    EXPECT_EQ(LawActText(Variant(qint64(1))), "№12-ФЗ от 15.03.2024");

    // A Null key leaves the marker in place; it does not clear the text.
    EXPECT_EQ(LawActText(Variant::Null()), "как было");
    Variant typed("№7");
    // On the way back the typed text stays as it is: it is not replaced by the key 3.
    LawActEditRefToEdit(Variant("3"), typed, true);
    EXPECT_EQ(VarToStr(typed), "№7");

    TReferenceEdit edit;
    // This overload takes the key from the editor's value. Act 4 has neither number nor date, so
    // its id stands in the list.
    edit.SetValue(Variant("1,4"));
    Variant text;
    LawActEditRefToEdit(&edit, text, false);
    EXPECT_EQ(VarToStr(text), "№12-ФЗ от 15.03.2024,4");
}

TEST_F(PlanningTextsTest, LawActNumberAndDate)
{
    struct { const char* act; const char* number; TDateTime date; } cases[] = {
        {"1", "12-ФЗ", D(2024, 3, 15)}, {"2", "", D(2023, 1, 2)}, {"3", "7", {}}, {"99", "", {}}, {"", "", {}},
    };
    for (const auto& c : cases) {
        // The field gets a date of its own before each case. Otherwise the null check for acts 3
        // and 99 could pass on a field that GetAct_Date never touched.
        ActDate->SetAsDateTime(D(2000, 1, 1));
        LawAct->SetAsString(c.act);
        EXPECT_EQ(GetAct_Number(LawAct), QString::fromUtf8(c.number)) << c.act;
        GetAct_Date(LawAct, ActDate);
        // An empty date in the table means that the routine must set the field to null, be it for
        // an act without a date, an unknown act or an empty key.
        if (c.date.IsEmpty())
            EXPECT_TRUE(ActDate->IsNull()) << c.act;
        else
            EXPECT_EQ(ActDate->AsDateTime(), c.date) << c.act;
    }
}

TEST_F(PlanningTextsTest, DirectionDescriptions)
{
    // With describe set, the text is the code, a blank and the caption in quotes; a missing part
    // takes its blank or quotes with it. An unknown or non-numeric key gives an empty text here,
    // unlike the reference routines, which keep the key. With describe off the field's own text
    // "100" comes back.
    struct { const char* direction; bool describe; const char* text; } cases[] = {
        {"100", true, "01.02 \"Оплата труда\""},
        {"101", true, "\"Без кода\""},              // a caption without a code
        {"102", true, "03"},                        // a code without a caption
        {"103", true, ""},                          // no permission
        {"999", true, ""},
        {"abc", true, ""},
        {"100", false, "100"},
        {"", true, ""},
    };
    for (const auto& c : cases) {
        Direction->SetAsString(c.direction);
        EXPECT_EQ(GetDirectionDescription(Direction, c.describe), QString::fromUtf8(c.text))
            << c.direction << " " << c.describe;
        // Lines has no DIRECTION_DATA field, so the caption has only the description to fall back
        // on and both routines must agree.
        EXPECT_EQ(GetDirectionCaption(Direction, c.describe), QString::fromUtf8(c.text))
            << c.direction << " " << c.describe;
    }
    // Even the unknown id 999 starts no fetch here, whereas DirectionEditRefToEdit rereads the
    // view for one.
    EXPECT_EQ(Server.FetchCount("PL_DIRECTION"), 0);   // descriptions never read again
}

TEST_F(PlanningTextsTest, DirectionCaptionPrefersTheRowsOwnText)
{
    TNDataStore store;
    store.FieldData().Add("DIRECTION_ID", dtString);
    store.FieldData().Add("DIRECTION_DATA", dtString);
    store.AddRow(TNRow{"100", "Своё описание"});
    TNDataSet rows;
    TField* direction = rows.AddField<TStringField>("DIRECTION_ID");
    rows.AddField<TStringField>("DIRECTION_DATA");
    rows.SetDataStore(&store);
    rows.Open();
    // The row's DIRECTION_DATA wins over the permission's text, but only when a description is
    // asked for; the next check shows the plain key otherwise. GetDirectionDescription ignores
    // that field.
    EXPECT_EQ(GetDirectionCaption(direction, true), "Своё описание");
    EXPECT_EQ(GetDirectionCaption(direction, false), "100");
    EXPECT_EQ(GetDirectionDescription(direction, true), "01.02 \"Оплата труда\"");
}

TEST_F(PlanningTextsTest, DirectionReferenceTexts)
{
    // Parts keep the order of the key, and they are joined by a comma without a blank even where
    // the key had one.
    struct { const char* key; const char* text; } cases[] = {
        {"100", "01.02 \"Оплата труда\""},
        {"100,102", "01.02 \"Оплата труда\",03"},
        {"101, 100", "\"Без кода\",01.02 \"Оплата труда\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DirectionText(c.key), QString::fromUtf8(c.text)) << c.key;
    // Every id was found with a text in the loaded view, so no reread was needed.
    EXPECT_EQ(Server.FetchCount("PL_DIRECTION"), 0);

    EXPECT_EQ(DirectionText(Variant::Null()), "как было");
    Variant typed("03");
    DirectionEditRefToEdit(Variant("102"), typed, true);
    EXPECT_EQ(VarToStr(typed), "03");
}

TEST_F(PlanningTextsTest, AMissingDirectionRereadsTheViewOnce)
{
    // Two unknown ids and one without a permission: one read for the call.
    EXPECT_EQ(DirectionText("998,103,999"), "998,103,999");
    // Three parts lacked a text, yet the view was read once: the limit is per call and not per id.
    EXPECT_EQ(Server.FetchCount("PL_DIRECTION"), 1);

    // A direction created on the server since the last read.
    Server.Table("PL_DIRECTION")->AddRecord({{"ID", "104"}, {"PL_PERMISSION_ID", "10"}});
    // Id 100 is in the loaded view and 104 is not, so this call rereads once and then finds both.
    // The log is not cleared in between, so the count goes from 1 to 2.
    EXPECT_EQ(DirectionText("100,104"), "01.02 \"Оплата труда\",01.02 \"Оплата труда\"");
    EXPECT_EQ(Server.FetchCount("PL_DIRECTION"), 2);
    // The reread left 104 in the view, so a later call finds it at once and the count stays at 2.
    EXPECT_EQ(DirectionText("104"), "01.02 \"Оплата труда\"");
    EXPECT_EQ(Server.FetchCount("PL_DIRECTION"), 2);
}

TEST_F(PlanningTextsTest, DirectionEditorHook)
{
    TReferenceEdit edit;
    edit.SetValue(Variant("100,102"));
    const QString shown = QString::fromUtf8("01.02 \"Оплата труда\",03");

    Variant text;
    DirectionEditRefToEdit(&edit, text, false);
    EXPECT_EQ(VarToStr(text), shown);

    // The typed text is compared with what the editor's value would show. If they are equal, the
    // result is built from the lookup result field of the referenced rows; if not, the typed text
    // stays. Direction 100 has KFSR_CODE 0102 and 102 has none, which gives "0102," with an empty
    // second part.
    struct { const char* name; const char* resultField; QString typed; QString value; } cases[] = {
        {"text as shown, key field", "ID", shown, "100,102"},
        {"text as shown, another field", "KFSR_CODE", shown, "0102,"},
        {"text changed", "ID", "01.02", "01.02"},
    };
    for (const auto& c : cases) {
        edit.SetLookupResultField(c.resultField);
        Variant result(c.typed);
        DirectionEditRefToEdit(&edit, result, true);
        EXPECT_EQ(VarToStr(result), c.value) << c.name;
    }

    // Without a value in the editor there is no shown text to match, so what was typed passes
    // through.
    edit.SetValue(Variant::Null());
    Variant typed("100");
    DirectionEditRefToEdit(&edit, typed, true);
    EXPECT_EQ(VarToStr(typed), "100");
}

TEST_F(PlanningTextsTest, DirectionExpression)
{
    IXMLDOMDocument doc = NewDocument();
    ASSERT_TRUE(doc.loadXML(R"(<LINES><L DIR="100,101"/><L DIR=""/><L/></LINES>)"));
    const auto lines = doc.documentElement().childElements();
    TDirectionExpression expression("DIR");
    // An empty DIR and a missing one both evaluate to an empty string. The IsString check below
    // keeps that apart from Null.
    const char* expected[] = {"01.02 \"Оплата труда\",\"Без кода\"", "", ""};
    int i = 0;
    for (const IXMLDOMElement& line : lines) {
        TXMLValueAccessor accessor(line);
        const Variant value = expression.Evaluate(&accessor, 0);
        EXPECT_TRUE(value.IsString()) << i;
        EXPECT_EQ(VarToStr(value), QString::fromUtf8(expected[i])) << i;
        ++i;
    }
    // Guards the loop itself: with no child elements it would check nothing and still pass.
    EXPECT_EQ(i, 3);
}

TEST(PlanningDMTest, WithoutAHostNothingIsFound)
{
    // Uninstalls explicitly, so the result doesn't depend on which tests ran before. With no
    // module to search, each key comes back as its own text, and the second call must replace the
    // "100" left by the first.
    InstallPlanningDM(nullptr);
    Variant text;
    DirectionEditRefToEdit(Variant("100"), text, false);
    EXPECT_EQ(VarToStr(text), "100");
    LawActEditRefToEdit(Variant("1"), text, false);
    EXPECT_EQ(VarToStr(text), "1");
}

} // namespace

/*
 * Exercises TStringList as a container that also reads and writes text: comma and delimited text,
 * line text, and name=value pairs. Further tests cover sorted lists, where collation decides
 * positions and duplicates, the objects attached to items, and the change notification. Sorting,
 * case sensitivity, delimiter, quote character and ownership are settings of each list, so the
 * tests set them before the calls that depend on them.
 */
#include "rtl/Exceptions.h"
#include "rtl/StringList.h"

#include <gtest/gtest.h>

namespace {

TStringList ListOf(const QStringList& items)
{
    TStringList list;
    list.SetStringList(items);
    return list;
}

// One row of both tables below. In the first, the text is what the list must write and also read
// back; in the second it is only input.
struct CommaCase
{
    const char* name;
    QStringList items;
    QString text;
};

// Written form of each list; reading the text back gives the same items.
const CommaCase RoundTrips[] = {
    {"bare items", {"a", "b"}, "a,b"},
    {"blank quotes the item", {"a b"}, "\"a b\""},
    {"comma quotes the item", {"x,y"}, "\"x,y\""},
    {"semicolon stays bare", {"A;B"}, "A;B"},
    {"quotes doubled", {"say \"hi\""}, "\"say \"\"hi\"\"\""},
    {"control character quotes", {"a\tb"}, "\"a\tb\""},
    {"single empty item", {""}, "\"\""},
    {"empty item between", {"a", "", "b"}, "a,,b"},
    {"empty items only", {"", ""}, ","},
    {"trailing empty item", {"a", ""}, "a,"},
    {"leading empty item", {"", "a"}, ",a"},
    {"caption with blanks", {"CAPTION=Бюджет на год"}, "\"CAPTION=Бюджет на год\""},
    {"list value keeps commas", {"DISABLED_LIST=2,3,4,6,7"}, "\"DISABLED_LIST=2,3,4,6,7\""},
    {"profile text", {"GROUPS=A;B", "NAME=x y", "ID=5"}, "GROUPS=A;B,\"NAME=x y\",ID=5"},
    {"empty list", {}, ""},
};

// Quotes appear only where reading back needs them: around an item with a blank, comma, quote or
// control character, or around a single empty item, since bare empty text means an empty list.
TEST(TStringListTest, CommaTextRoundTrips)
{
    for (const CommaCase& c : RoundTrips) {
        SCOPED_TRACE(c.name);
        const TStringList list = ListOf(c.items);
        EXPECT_EQ(list.CommaText(), c.text);
        TStringList back;
        back.SetCommaText(c.text);
        EXPECT_EQ(back.ToStringList(), c.items);
    }
}

// Texts that are not the written form of any list.
const CommaCase Parses[] = {
    {"unquoted blanks split", {"CAPTION=Бюджет", "на", "год"}, "CAPTION=Бюджет на год"},
    {"mid-item quote protects nothing", {"NAME=\"a", "b\""}, "NAME=\"a,b\""},
    {"blanks around items skipped", {"a", "b"}, "  a ,  b"},
    {"blank item between delimiters is empty", {"a", "", "b"}, "a, ,b"},
    {"trailing blank after delimiter adds nothing", {"a"}, "a, "},
    {"text after closing quote starts an item", {"a", "b"}, "\"a\"b"},
    {"unterminated quote runs to the end", {"unterminated, text"}, "\"unterminated, text"},
    {"semicolon list verbatim", {"MULTISELECT=1;ESTIMATES"}, "MULTISELECT=1;ESTIMATES"},
    {"only blanks", {}, "   "},
};

TEST(TStringListTest, CommaTextParses)
{
    for (const CommaCase& c : Parses) {
        SCOPED_TRACE(c.name);
        TStringList list;
        // Setting the text must replace the old items; if it appended, this one would still be in
        // front.
        list.Add("stale");
        list.SetCommaText(c.text);
        EXPECT_EQ(list.ToStringList(), c.items);
    }
}

TEST(TStringListTest, DelimitedTextUsesDelimiterAndQuoteChar)
{
    TStringList list = ListOf({"a b", "c,d", "e;f"});
    // With a semicolon as delimiter the quoting changes sides: "c,d" can now stay bare, while
    // "e;f" needs quotes. The blank still forces quotes.
    list.SetDelimiter(';');
    EXPECT_EQ(list.DelimitedText(), "\"a b\";c,d;\"e;f\"");
    list.SetQuoteChar('\'');
    EXPECT_EQ(list.DelimitedText(), "'a b';c,d;'e;f'");

    TStringList back;
    // The reader has to be given the same delimiter and quote character as the writer, because the
    // text doesn't carry them.
    back.SetDelimiter(';');
    back.SetQuoteChar('\'');
    back.SetDelimitedText("'a b';c,d;'e;f'");
    EXPECT_EQ(back.ToStringList(), QStringList({"a b", "c,d", "e;f"}));
}

TEST(TStringListTest, TextUsesCrLf)
{
    TStringList list = ListOf({"a", "", "b"});
    EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\n");
    // LF, CR LF and a lone CR each end a line. The break after the last line ends it and adds no
    // empty item, so writing and reading keep the count.
    list.SetText("x\ny\r\nz\r");
    EXPECT_EQ(list.ToStringList(), QStringList({"x", "y", "z"}));
    list.SetText("");
    EXPECT_EQ(list.Count(), 0);
}

TEST(TStringListTest, NamesAndValues)
{
    // The first equals sign splits an item, so "F=a=b" has the name F and the value "a=b". An item
    // without one has no name and no value, and names match without regard to case.
    TStringList list = ListOf({"A=1", "B=2", "plain", "F=a=b"});
    EXPECT_EQ(list.Values("a"), "1");
    EXPECT_EQ(list.Values("F"), "a=b");
    EXPECT_EQ(list.Values("plain"), "");
    EXPECT_EQ(list.Values("C"), "");
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.ValueFromIndex(2), "");
    EXPECT_EQ(list.IndexOfName("f"), 3);

    list.SetValue("A", "x");          // replaced in place
    list.SetValue("C", "3");          // appended
    list.SetValue("B", "");           // deleted
    list.SetValue("Missing", "");     // nothing to delete
    // Deleting B moves the later items up, and C stands last because it was appended.
    EXPECT_EQ(list.ToStringList(), QStringList({"A=x", "plain", "F=a=b", "C=3"}));
}

TEST(TStringListTest, SortedListOrdersByCollationAndRejectsDuplicates)
{
    TStringList list;
    // Sorting is on before the first Add, so each item goes straight to its place and is checked
    // for duplicates there.
    list.SetSorted(true);
    list.SetDuplicates(dupError);
    for (const char* s : {"яблоко", "Apple", "10", "ёж", "еда", "жук", "Zebra", "2", "Ёлка"})
        list.Add(QString::fromUtf8(s));
    // Digits come before Latin and Latin before Cyrillic, with ё words between е and ж. The digits
    // compare as characters, so "10" precedes "2".
    EXPECT_EQ(list.ToStringList(),
              QStringList({"10", "2", "Apple", "Zebra", "еда", "ёж", "Ёлка", "жук", "яблоко"}));

    EXPECT_THROW(list.Add("apple"), EStringListError);   // case-insensitive by default
    EXPECT_EQ(list.Count(), 9);
    // A sorted list picks positions itself, so an insert at a given index is refused even though
    // "x" is no duplicate.
    EXPECT_THROW(list.Insert(0, "x"), EStringListError);

    int index = -1;
    EXPECT_TRUE(list.Find("ZEBRA", index));
    EXPECT_EQ(index, 3);
    // On a miss the index is the insertion point: "b" belongs after Apple at 2 and so before Zebra
    // at 3.
    EXPECT_FALSE(list.Find("b", index));
    EXPECT_EQ(index, 3);   // where it would go
    EXPECT_EQ(list.IndexOf("ЖУК"), 7);

    // Once case counts, "apple" and "Apple" are different items, so the Add refused above now
    // succeeds.
    list.SetCaseSensitive(true);
    EXPECT_NO_THROW(list.Add("apple"));
    EXPECT_EQ(list.IndexOf("apple"), 2);   // lower case first
    EXPECT_EQ(list.IndexOf("APPLE"), -1);
}

TEST(TStringListTest, SortedDuplicatesIgnoreAndAccept)
{
    TStringList ignore;
    ignore.SetSorted(true);
    EXPECT_EQ(ignore.AddObject("b", 1), 0);
    // A duplicate that is ignored returns the index of the item already there.
    EXPECT_EQ(ignore.AddObject("B", 2), 0);   // dupIgnore is the default; the first object stays
    EXPECT_EQ(ignore.Count(), 1);
    EXPECT_EQ(ignore.Objects(0).AsInteger(), 1);

    TStringList accept;
    accept.SetSorted(true);
    accept.SetDuplicates(dupAccept);
    accept.AddObject("b", 1);
    accept.AddObject("a", 2);
    accept.AddObject("B", 3);
    EXPECT_EQ(accept.ToStringList(), QStringList({"a", "b", "B"}));
    int index;
    // Stops the test on a miss, because the index has no start value to compare.
    ASSERT_TRUE(accept.Find("b", index));
    EXPECT_EQ(index, 1);   // the first of the equal items
}

TEST(TStringListTest, ObjectsHoldIntegersAndOwnedPointers)
{
    // Counts its own destructions, which makes it visible when a list deletes an object and when
    // it doesn't.
    struct Tracked
    {
        int* deletions;
        ~Tracked() { ++*deletions; }
    };
    int deletions = 0;
    {
        TStringList owning;
        owning.SetOwnsObjects(true);
        owning.AddObject("a", TStringsObject::Of(new Tracked{&deletions}));
        owning.AddObject("b", TStringsObject::Of(new Tracked{&deletions}));
        owning.AddObject("term", 70);
        EXPECT_EQ(owning.IndexOfObject(70), 2);
        EXPECT_NE(owning.Objects(0).As<Tracked>(), nullptr);
        // The stored pointer remembers its type: asking for another one gives null, not a
        // reinterpreted pointer.
        EXPECT_EQ(owning.Objects(0).As<int>(), nullptr);

        const TStringList copy = owning;   // a copy never owns
        owning.Delete(0);
        EXPECT_EQ(deletions, 1);
        EXPECT_FALSE(copy.OwnsObjects());

        TStringList moved = std::move(owning);   // a move takes the ownership along
        EXPECT_TRUE(moved.OwnsObjects());
        // The items "b" and "term" are left after the delete.
        EXPECT_EQ(moved.Count(), 2);
        EXPECT_FALSE(owning.OwnsObjects());
    }
    // The first object went with Delete and the second when the moved-to list was destroyed. The
    // copy and the emptied source add nothing, and the integer 70 is not a pointer to delete.
    EXPECT_EQ(deletions, 2);

    // Lives on the stack, so a list that deleted it would corrupt memory. Its own destructor runs
    // after the last check and isn't counted here.
    Tracked kept{&deletions};
    {
        TStringList borrowing;
        borrowing.AddObject("k", TStringsObject::Of(&kept));
        borrowing.Clear();
    }
    EXPECT_EQ(deletions, 2);
}

TEST(TStringListTest, IndexErrorsAndUpdateCounter)
{
    TStringList list = ListOf({"a"});
    EXPECT_THROW(list.Strings(1), EStringListError);
    EXPECT_THROW(list.Delete(-1), EStringListError);

    int changes = 0;
    list.OnChange = [&](TStrings*) { ++changes; };
    list.BeginUpdate();
    list.Add("b");
    list.Add("c");
    // Updates nest: the inner pair only raises and lowers the counter, and the outer EndUpdate
    // sends one notification for both Adds. Outside such a block each change notifies at once.
    list.BeginUpdate();
    list.EndUpdate();
    EXPECT_EQ(changes, 0);
    list.EndUpdate();
    EXPECT_EQ(changes, 1);
    list.Add("d");
    EXPECT_EQ(changes, 2);
}

}

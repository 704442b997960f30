/*
 * Holds an ordered list of text lines, each with an optional integer or pointer attached, and adds
 * sorting, duplicate rules and object ownership on top. Changes end in one notification routine; a
 * nesting counter holds it back during bulk work, so that a whole reload reports once. Bulk
 * loading, from another list, plain text or delimited text, clears the list and then adds line by
 * line, which is how a sorted list gets to place or refuse each one. Sorted lookups use binary
 * search, so the items must stay in the order of the current comparison whenever the sorted flag
 * is set.
 */
#include "rtl/StringList.h"

#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <algorithm>
#include <utility>

// ---- TStringsObject ----------------------------------------------------------

bool TStringsObject::operator==(const TStringsObject& other) const
{
    // The kind decides which field has meaning. The deleter takes no part: the same pointer with
    // another deleter is still equal.
    if (FKind != other.FKind)
        return false;
    switch (FKind) {
    case Kind::None: return true;
    case Kind::Integer: return FInteger == other.FInteger;
    case Kind::Pointer: return FPointer == other.FPointer;
    }
    return false;
}

void TStringsObject::DeleteObject()
{
    // A pointer without a deleter is merely forgotten. The reset that follows makes a second call
    // harmless, which the move assignment below relies on.
    if (FKind == Kind::Pointer && FDeleter)
        FDeleter(FPointer);
    *this = TStringsObject();
}

// ---- TStrings ----------------------------------------------------------------

TStrings::TStrings(const TStrings& other)
    : FItems(other.FItems)
    , FDelimiter(other.FDelimiter)
    , FQuoteChar(other.FQuoteChar)
    , FNameValueSeparator(other.FNameValueSeparator)
{
}

// Takes the separators as well as the lines, unlike Assign. The change handler and the update
// count stay the target's own.
TStrings& TStrings::operator=(const TStrings& other)
{
    if (this != &other) {
        FDelimiter = other.FDelimiter;
        FQuoteChar = other.FQuoteChar;
        FNameValueSeparator = other.FNameValueSeparator;
        Assign(other);
    }
    return *this;
}

TStrings::~TStrings() = default;

void TStrings::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EStringListError(QStringLiteral("Индекс списка вне границ (%1)").arg(index));
}

void TStrings::Changed()
{
    // Inside an update the change is only remembered; EndUpdate reports it.
    if (FUpdateCount > 0) {
        FChangedInUpdate = true;
        return;
    }
    if (OnChange)
        OnChange(this);
}

void TStrings::EndUpdate()
{
    // A call without a matching BeginUpdate is ignored, so the counter never goes negative.
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0 && FChangedInUpdate) {
        // Cleared before the handler runs, so changes the handler makes in an update of its own
        // are tracked afresh.
        FChangedInUpdate = false;
        if (OnChange)
            OnChange(this);
    }
}

void TStrings::ReleaseObject(TStringsObject& object)
{
    if (OwnsItemObjects())
        object.DeleteObject();
}

// The reference points into the list's storage: copy the text before adding or deleting lines.
const QString& TStrings::Strings(int index) const
{
    CheckIndex(index);
    return FItems[size_t(index)].Text;
}

void TStrings::SetStrings(int index, const QString& text)
{
    CheckIndex(index);
    FItems[size_t(index)].Text = text;
    Changed();
}

const TStringsObject& TStrings::Objects(int index) const
{
    CheckIndex(index);
    return FItems[size_t(index)].Object;
}

void TStrings::SetObject(int index, const TStringsObject& object)
{
    CheckIndex(index);
    TStringsObject& slot = FItems[size_t(index)].Object;
    // Setting the same object again must not delete it. The slot is still overwritten, since the
    // deleter may differ.
    if (!(slot == object))
        ReleaseObject(slot);
    slot = object;
    Changed();
}

int TStrings::Add(const QString& text)
{
    InsertItem(Count(), text, TStringsObject());
    return Count() - 1;
}

int TStrings::AddObject(const QString& text, const TStringsObject& object)
{
    // The index alone does not tell a new line from an existing one; only a grown count shows that
    // Add inserted something.
    const int before = Count();
    const int index = Add(text);
    // A sorted list that ignored a duplicate returns the existing item: keep its object.
    if (Count() > before)
        FItems[size_t(index)].Object = object;
    return index;
}

void TStrings::AddStrings(const TStrings& other)
{
    BeginUpdate();
    // Iterates over a copy, so that a list can be added to itself without walking a vector that
    // grows under the loop.
    for (const Item& item : std::vector<Item>(other.FItems))
        AddObject(item.Text, item.Object);
    EndUpdate();
}

void TStrings::Insert(int index, const QString& text)
{
    InsertItem(index, text, TStringsObject());
}

void TStrings::InsertObject(int index, const QString& text, const TStringsObject& object)
{
    // Insert checks the index, which makes the direct access after it valid.
    Insert(index, text);
    FItems[size_t(index)].Object = object;
}

void TStrings::InsertItem(int index, const QString& text, const TStringsObject& object)
{
    // Unlike CheckIndex this allows Count(), which appends.
    if (index < 0 || index > Count())
        throw EStringListError(QStringLiteral("Индекс списка вне границ (%1)").arg(index));
    FItems.insert(FItems.begin() + index, Item{text, object});
    Changed();
}

void TStrings::Delete(int index)
{
    CheckIndex(index);
    // Released before the erase, which would drop the only record of the pointer and its deleter.
    ReleaseObject(FItems[size_t(index)].Object);
    FItems.erase(FItems.begin() + index);
    Changed();
}

void TStrings::Clear()
{
    // An empty list stays silent: nothing changed, so no handler is called.
    if (FItems.empty())
        return;
    for (Item& item : FItems)
        ReleaseObject(item.Object);
    FItems.clear();
    Changed();
}

void TStrings::Move(int from, int to)
{
    if (from == to)
        return;
    CheckIndex(from);
    CheckIndex(to);
    Item item = std::move(FItems[size_t(from)]);
    // Erasing first makes "to" the index in the finished list: moving 0 to 2 in a, b, c, d gives
    // b, c, a, d.
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + to, std::move(item));
    Changed();
}

void TStrings::Exchange(int a, int b)
{
    CheckIndex(a);
    CheckIndex(b);
    std::swap(FItems[size_t(a)], FItems[size_t(b)]);
    Changed();
}

void TStrings::Assign(const TStrings& source)
{
    // Without this, Clear would empty the source before it is read.
    if (&source == this)
        return;
    BeginUpdate();
    Clear();
    AddStrings(source);
    EndUpdate();
}

int TStrings::CompareStrings(const QString& a, const QString& b) const
{
    return AnsiCompareText(a, b);
}

int TStrings::IndexOf(const QString& text) const
{
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(FItems[size_t(i)].Text, text) == 0)
            return i;
    return -1;
}

int TStrings::IndexOfName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        const QString& line = FItems[size_t(i)].Text;
        const qsizetype p = line.indexOf(FNameValueSeparator);
        // Only the first separator splits: "a=b=c" has the name "a" and the value "b=c". Lines
        // without a separator never match, even for an empty name.
        if (p >= 0 && CompareStrings(line.left(p), name) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const TStringsObject& object) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)].Object == object)
            return i;
    return -1;
}

QString TStrings::Names(int index) const
{
    const QString& line = Strings(index);
    const qsizetype p = line.indexOf(FNameValueSeparator);
    return p >= 0 ? line.left(p) : QString();
}

QString TStrings::ValueFromIndex(int index) const
{
    const QString& line = Strings(index);
    const qsizetype p = line.indexOf(FNameValueSeparator);
    return p >= 0 ? line.mid(p + 1) : QString();
}

// A missing name and an empty value both give an empty string; use IndexOfName to tell them apart.
QString TStrings::Values(const QString& name) const
{
    const int i = IndexOfName(name);
    return i >= 0 ? ValueFromIndex(i) : QString();
}

void TStrings::SetValue(const QString& name, const QString& value)
{
    const int i = IndexOfName(name);
    // An empty value means removal, so "name=" is never stored through here.
    if (value.isEmpty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    const QString line = name + FNameValueSeparator + value;
    if (i < 0)
        Add(line);
    else
        SetStrings(i, line);
}

QString TStrings::Text() const
{
    QString out;
    // Every line gets a line break, the last one too. SetText expects this and does not read an
    // empty line after it.
    for (const Item& item : FItems) {
        out += item.Text;
        out += QLatin1String("\r\n");
    }
    return out;
}

void TStrings::SetText(const QString& text)
{
    BeginUpdate();
    Clear();
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            Add(text.mid(start, i - start));
            // CR LF counts as one break, while a lone CR or LF is one by itself: "a", CR LF, CR
            // LF, "b" gives three lines, the middle one empty.
            if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    // Only an unfinished last line is left to add; text that ends in a break has start equal to n.
    if (start < n)
        Add(text.mid(start));
    EndUpdate();
}

QString TStrings::JoinDelimited(QChar delimiter, QChar quote) const
{
    // A single empty line is written as two quotes, because the empty string already stands for a
    // list without lines.
    if (Count() == 1 && FItems[0].Text.isEmpty())
        return QString(2, quote);
    QString out;
    for (size_t k = 0; k < FItems.size(); ++k) {
        const QString& s = FItems[k].Text;
        if (k > 0)
            out += delimiter;
        // With comma and double quote, the lines a b, c"d and an empty one give "a b","c""d",
        // where the trailing comma stands for the empty line.
        const bool needsQuotes = std::any_of(s.begin(), s.end(), [&](QChar c) {
            return c.unicode() <= ' ' || c == quote || c == delimiter;
        });
        if (!needsQuotes) {
            out += s;
            continue;
        }
        out += quote;
        for (QChar c : s) {
            if (c == quote)
                out += quote;
            out += c;
        }
        out += quote;
    }
    return out;
}

// Blanks end an unquoted item just as the delimiter does: with a comma, "a b,c" gives a, b and c.
// Quoted items keep their blanks. The loop moves past at most one delimiter after each item, so
// two in a row give an empty item between them.
void TStrings::ParseDelimited(const QString& text, QChar delimiter, QChar quote)
{
    BeginUpdate();
    try {
        Clear();
        const qsizetype n = text.size();
        auto isBlank = [&](qsizetype i) { return i < n && text[i].unicode() <= ' '; };
        qsizetype i = 0;
        while (isBlank(i))
            ++i;
        while (i < n) {
            QString item;
            if (text[i] == quote) {
                // To the matching quote; a doubled quote is a literal one.
                ++i;
                // A missing closing quote is no error: the item then runs to the end of the text.
                while (i < n) {
                    if (text[i] == quote) {
                        if (i + 1 < n && text[i + 1] == quote) {
                            item += quote;
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    item += text[i++];
                }
            } else {
                const qsizetype start = i;
                while (i < n && text[i].unicode() > ' ' && text[i] != delimiter)
                    ++i;
                item = text.mid(start, i - start);
            }
            Add(item);
            while (isBlank(i))
                ++i;
            if (i < n && text[i] == delimiter) {
                // A delimiter as the very last character has an empty item behind it, which the
                // loop would not reach.
                if (i + 1 == n)
                    Add(QString());
                ++i;
                while (isBlank(i))
                    ++i;
            }
        }
    } catch (...) {
        // Add can throw when a sorted list refuses a duplicate. The update must still be closed,
        // or later changes would never be reported.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

QString TStrings::DelimitedText() const { return JoinDelimited(FDelimiter, FQuoteChar); }
void TStrings::SetDelimitedText(const QString& text) { ParseDelimited(text, FDelimiter, FQuoteChar); }
QString TStrings::CommaText() const { return JoinDelimited(QLatin1Char(','), QLatin1Char('"')); }
void TStrings::SetCommaText(const QString& text) { ParseDelimited(text, QLatin1Char(','), QLatin1Char('"')); }

QStringList TStrings::ToStringList() const
{
    QStringList out;
    out.reserve(Count());
    // Only the texts are handed over; attached objects are left out.
    for (const Item& item : FItems)
        out << item.Text;
    return out;
}

void TStrings::SetStringList(const QStringList& lines)
{
    BeginUpdate();
    Clear();
    for (const QString& line : lines)
        Add(line);
    EndUpdate();
}

// ---- TStringList -------------------------------------------------------------

TStringList::TStringList(const TStringList& other)
    : TStrings(other)
    , FSorted(other.FSorted)
    , FCaseSensitive(other.FCaseSensitive)
    , FDuplicates(other.FDuplicates)
{
}

// While the sorted flag is off, Add appends, so the target's old order and duplicate rule cannot
// move or drop a line. The flag can then be copied without sorting, as the lines arrive in the
// source's order.
TStringList& TStringList::operator=(const TStringList& other)
{
    if (this != &other) {
        FSorted = false;   // copy the items as they are, then take the settings
        TStrings::operator=(other);
        FCaseSensitive = other.FCaseSensitive;
        FDuplicates = other.FDuplicates;
        FSorted = other.FSorted;
    }
    return *this;
}

// The ownership flag moves across and is cleared in other, so that only one of the two lists
// deletes the attached objects.
TStringList::TStringList(TStringList&& other) noexcept
    : TStrings(std::move(other))
    , FSorted(other.FSorted)
    , FCaseSensitive(other.FCaseSensitive)
    , FOwnsObjects(std::exchange(other.FOwnsObjects, false))
    , FDuplicates(other.FDuplicates)
{
    other.FItems.clear();
}

TStringList& TStringList::operator=(TStringList&& other) noexcept
{
    if (this != &other) {
        // Runs while the flag still describes the old items. Each deleted object is reset, so
        // clearing the items during the assignment finds nothing left to delete.
        DeleteOwnedObjects();
        TStrings::operator=(std::move(other));
        other.FItems.clear();
        FSorted = other.FSorted;
        FCaseSensitive = other.FCaseSensitive;
        FOwnsObjects = std::exchange(other.FOwnsObjects, false);
        FDuplicates = other.FDuplicates;
    }
    return *this;
}

TStringList::~TStringList()
{
    DeleteOwnedObjects();
}

void TStringList::DeleteOwnedObjects()
{
    if (FOwnsObjects)
        for (Item& item : FItems)
            item.Object.DeleteObject();
}

int TStringList::CompareStrings(const QString& a, const QString& b) const
{
    return FCaseSensitive ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

void TStringList::SetSorted(bool sorted)
{
    // Sorts only when the flag goes on; switching it off leaves the order as it is. Duplicates
    // already present stay, because the rule is applied in Add alone.
    if (sorted && !FSorted)
        Sort();
    FSorted = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive)
{
    if (caseSensitive == FCaseSensitive)
        return;
    FCaseSensitive = caseSensitive;
    // The old order may be wrong under the new comparison, and binary search would then miss
    // lines.
    if (FSorted)
        Sort();
}

// For a sorted list index is set even on false: in a, c, c the text "c" gives 1 and true, "b"
// gives 1 and false, the place to insert it. An unsorted list gives -1 when nothing matches.
bool TStringList::Find(const QString& text, int& index) const
{
    if (!FSorted) {
        index = TStrings::IndexOf(text);
        return index >= 0;
    }
    // Lower bound: the first of equal items, or the insertion point.
    int lo = 0, hi = Count();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (CompareStrings(FItems[size_t(mid)].Text, text) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    index = lo;
    return lo < Count() && CompareStrings(FItems[size_t(lo)].Text, text) == 0;
}

int TStringList::IndexOf(const QString& text) const
{
    if (!FSorted)
        return TStrings::IndexOf(text);
    int index;
    return Find(text, index) ? index : -1;
}

// The duplicate rule applies to sorted lists only. An ignored duplicate returns the index of the
// first equal line and leaves the count alone.
int TStringList::Add(const QString& text)
{
    if (!FSorted)
        return TStrings::Add(text);
    int index;
    if (Find(text, index)) {
        if (FDuplicates == dupIgnore)
            return index;
        if (FDuplicates == dupError)
            throw EStringListError(QStringLiteral("Список не допускает повторяющихся строк"));
        // dupAccept: after the equal items, so that insertion order is kept among them.
        while (index < Count() && CompareStrings(FItems[size_t(index)].Text, text) == 0)
            ++index;
    }
    // Calls InsertItem directly, since Insert refuses to work on a sorted list.
    InsertItem(index, text, TStringsObject());
    return index;
}

void TStringList::Insert(int index, const QString& text)
{
    if (FSorted)
        throw EStringListError(QStringLiteral("Операция недопустима для упорядоченного списка"));
    TStrings::Insert(index, text);
}

void TStringList::SetStrings(int index, const QString& text)
{
    if (!FSorted) {
        TStrings::SetStrings(index, text);
        return;
    }
    // A sorted list keeps its order: the line moves, its object with it.
    CheckIndex(index);
    // Copies, because the erase below destroys the item. They also serve to put the line back if
    // Add fails.
    const TStringsObject object = FItems[size_t(index)].Object;
    const QString oldText = FItems[size_t(index)].Text;
    BeginUpdate();
    // Erased directly and not through Delete, which would release the object that has to travel
    // with the line.
    FItems.erase(FItems.begin() + index);
    try {
        const int at = Add(text);
        FItems[size_t(at)].Object = object;
    } catch (...) {
        // Restores the line at its old index, so a refused duplicate leaves the list as it was.
        FItems.insert(FItems.begin() + index, Item{oldText, object});
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStringList::Sort()
{
    // Stable, so equal lines keep their relative order.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [this](const Item& a, const Item& b) { return CompareStrings(a.Text, b.Text) < 0; });
    Changed();
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare)
{
    // The comparer works on indexes, so sort a permutation and apply it.
    std::vector<int> order(FItems.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // The items stay put while the comparer runs, so its indexes remain valid. For c, a, b in
    // alphabetical order the permutation is 1, 2, 0.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(FItems.size());
    for (int i : order)
        sorted.push_back(std::move(FItems[size_t(i)]));
    FItems = std::move(sorted);
    // The new order need not agree with CompareStrings, which binary search depends on, so the
    // list counts as unsorted from here on.
    FSorted = false;
    Changed();
}

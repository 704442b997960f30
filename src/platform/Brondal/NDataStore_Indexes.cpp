/*
 * Keeps the records of a store sorted by key, as lists of record numbers, and searches them by
 * bisection to find rows and to refuse duplicate keys. An index is built lazily: once dirty, it is
 * sorted again at the next read. A record appended under a unique key is checked at once and set
 * aside in FAppended, to be folded into FOrder when positions are needed. Key texts are first
 * converted to cells of the field types, so they compare as the columns do. For rows just read,
 * unique orders can be built before the store takes them and adopted afterwards without a second
 * sort.
 */
#include "Brondal/NDataStore_Cells.h"
#include "Brondal/Nerror.h"

#include <algorithm>
#include <utility>

using namespace StoreCells;

// ---- indexes --------------------------------------------------------------------

TNIndexDef::TNIndexDef(TNDataStore* store, QString fields, bool unique)
    : FStore(store), FFieldsText(std::move(fields)), FUnique(unique) {}

int TNIndexDef::Count() const
{
    EnsureBuilt();
    return int(FOrder.size());
}

// False when a name is unknown to the store or no names are given; Rebuild then leaves the order
// empty.
bool TNIndexDef::ResolveFields() const
{
    FFieldIndexes.clear();
    for (const QString& name : SplitFields(FFieldsText)) {
        const int i = FStore->GetFieldIndex(name);
        if (i < 0)
            return false;
        FFieldIndexes.push_back(i);
    }
    return !FFieldIndexes.empty();
}

// The first field that differs decides: for keys (1, 5) and (1, 3) the first field gives 0 and the
// second a positive result. 0 means the whole key is equal.
int TNIndexDef::CompareRecords(int a, int b) const
{
    const auto& cols = TNStoreAccess::Columns(*FStore);
    for (int f : FFieldIndexes)
        if (int c = CompareColumnCell(cols[size_t(f)], size_t(a), size_t(b)))
            return c;
    return 0;
}

// Equal keys are ordered by record number, so two different records never tie. PositionOf relies
// on this to land on one exact record among duplicates.
bool TNIndexDef::KeyLess(int a, int b) const
{
    const int c = CompareRecords(a, b);
    return c < 0 || (c == 0 && a < b);
}

bool TNIndexDef::HasField(int fieldIndex) const
{
    return std::find(FFieldIndexes.begin(), FFieldIndexes.end(), fieldIndex) != FFieldIndexes.end();
}

// A key to look for that belongs to no record. It only points at the cells, so they must outlive
// the search.
struct TNIndexDef::TKeyProbe
{
    const TNCell* Cells;
    size_t Count;
};

namespace {
// Negative when the record's key sorts before the probe. Just the first count fields are compared,
// so count must not exceed the size of fields or of probe.
int CompareWithProbe(const std::vector<TNStoreColumn>& cols, const std::vector<int>& fields, int record,
                     const TNCell* probe, size_t count)
{
    for (size_t k = 0; k < count; ++k)
        if (int c = CompareColumnWithCell(cols[size_t(fields[k])], size_t(record), probe[k]))
            return c;
    return 0;
}
} // namespace

// With these two overloads the records set aside can be searched by key values alone, as
// FindRecord does.
bool TNIndexDef::TAppendedLess::operator()(int record, const TKeyProbe& probe) const
{
    return CompareWithProbe(TNStoreAccess::Columns(*Index->FStore), Index->FFieldIndexes, record, probe.Cells,
                            probe.Count)
         < 0;
}

// The comparison still runs record against probe, so the probe is the lesser one when the result
// is above 0.
bool TNIndexDef::TAppendedLess::operator()(const TKeyProbe& probe, int record) const
{
    return CompareWithProbe(TNStoreAccess::Columns(*Index->FStore), Index->FFieldIndexes, record, probe.Cells,
                            probe.Count)
         > 0;
}

void TNIndexDef::Rebuild() const
{
    FAppended.clear();
    FOrder.clear();
    if (!ResolveFields()) {
        // Counts as built though empty: the names are not looked up again until the index is
        // invalidated.
        FDirty = false;
        return;
    }
    FOrder.resize(size_t(FStore->GetRecordCount()));
    for (size_t i = 0; i < FOrder.size(); ++i)
        FOrder[i] = int(i);
    // Rows often come in their key's order (lines read or saved by number):
    // one look over them spares the sort.
    bool inOrder = true;
    // Equal neighbours pass too, since ascending record numbers are the order KeyLess gives to
    // ties. Keys 1, 2, 2, 3 skip the sort; 1, 3, 2 fails at the third record and is sorted.
    for (size_t i = 1; i < FOrder.size() && inOrder; ++i)
        inOrder = CompareRecords(int(i - 1), int(i)) <= 0;
    if (!inOrder)
        std::sort(FOrder.begin(), FOrder.end(), [this](int a, int b) { return KeyLess(a, b); });
    FDirty = false;
}

void TNIndexDef::EnsureBuilt() const
{
    if (FDirty)
        Rebuild();
    else
        Settle();
}

void TNIndexDef::Settle() const
{
    if (FAppended.empty())
        return;
    auto less = [this](int a, int b) { return KeyLess(a, b); };
    // Both lists are sorted by the same rule. A few records are inserted one by one, each shifting
    // the tail of FOrder; from 8 on, a single linear merge replaces those shifts.
    if (FAppended.size() < 8) {
        for (int record : FAppended)
            FOrder.insert(std::upper_bound(FOrder.begin(), FOrder.end(), record, less), record);
    } else {
        std::vector<int> merged;
        merged.reserve(FOrder.size() + FAppended.size());
        std::merge(FOrder.begin(), FOrder.end(), FAppended.begin(), FAppended.end(), std::back_inserter(merged), less);
        FOrder.swap(merged);
    }
    FAppended.clear();
}

// The position of this very record, not merely of its key, or -1 when it is not in the order. It
// settles but does not rebuild, so a dirty index must be rebuilt by the caller first.
int TNIndexDef::PositionOf(int record) const
{
    Settle();
    auto it = std::lower_bound(FOrder.begin(), FOrder.end(), record, [this](int r, int x) { return KeyLess(r, x); });
    return it != FOrder.end() && *it == record ? int(it - FOrder.begin()) : -1;
}

void TNIndexDef::Take(int record)
{
    const int position = PositionOf(record);
    if (position >= 0)
        FOrder.erase(FOrder.begin() + position);
}

bool TNIndexDef::Put(int record)
{
    auto it = std::lower_bound(FOrder.begin(), FOrder.end(), record, [this](int r, int x) { return KeyLess(r, x); });
    if (!FUnique) {
        FOrder.insert(it, record);
        return true;
    }
    // The key is checked against the order and the records set aside; the
    // record waits aside for the next read of positions.
    auto sameKey = [this, record](int other) { return CompareRecords(other, record) == 0; };
    // KeyLess puts a record with the same key right beside the insertion point: for a new record
    // 4, a twin numbered 2 stands just before it and one numbered 9 just at it. Looking at both
    // neighbours is therefore enough, here and in FAppended.
    if ((it != FOrder.end() && sameKey(*it)) || (it != FOrder.begin() && sameKey(*(it - 1))))
        return false;
    auto aside = FAppended.lower_bound(record);
    if ((aside != FAppended.end() && sameKey(*aside)) || (aside != FAppended.begin() && sameKey(*std::prev(aside))))
        return false;
    FAppended.insert(aside, record);
    return true;
}

// Returns a record number, where Seek, FindByKey and FindExact return positions in the order.
int TNIndexDef::FindRecord(const QStringList& values) const
{
    // FAppended is not settled here but searched separately below, so lookups between appends cost
    // no merge.
    if (FDirty)
        Rebuild();
    // Only the full key of a unique index names a single record.
    if (!FUnique || FFieldIndexes.empty() || size_t(values.size()) != FFieldIndexes.size())
        return -1;
    std::vector<TNCell> probe(FFieldIndexes.size());
    try {
        for (size_t k = 0; k < probe.size(); ++k)
            ParseInto(FStore->FieldData().Items(FFieldIndexes[k]), values[qsizetype(k)], probe[k]);
    } catch (const EConvertError&) {
        return -1;   // a value of the wrong kind matches nothing
    }
    const auto& cols = TNStoreAccess::Columns(*FStore);
    auto it = std::partition_point(FOrder.begin(), FOrder.end(), [&](int record) {
        return CompareWithProbe(cols, FFieldIndexes, record, probe.data(), probe.size()) < 0;
    });
    if (it != FOrder.end() && CompareWithProbe(cols, FFieldIndexes, *it, probe.data(), probe.size()) == 0)
        return *it;
    auto aside = FAppended.find(TKeyProbe{probe.data(), probe.size()});
    return aside != FAppended.end() ? *aside : -1;
}

// The position of the first record not below the key, with equal telling whether it matches. -1
// stands for no key fields, no values or a value that does not parse. Fewer values than fields
// search by the leading fields; surplus values are ignored.
int TNIndexDef::Seek(const QStringList& values, bool& equal) const
{
    equal = false;
    EnsureBuilt();
    if (FFieldIndexes.empty() || values.isEmpty())
        return -1;
    const size_t n = std::min(size_t(values.size()), FFieldIndexes.size());
    std::vector<TNCell> probe(n);
    try {
        for (size_t k = 0; k < n; ++k)
            ParseInto(FStore->FieldData().Items(FFieldIndexes[k]), values[qsizetype(k)], probe[k]);
    } catch (const EConvertError&) {
        return -1;   // a value of the wrong kind matches nothing
    }
    return SeekCells(probe.data(), n, equal);
}

// cells must point at count TNCell objects already converted to the types of the index fields; the
// cast cannot check this.
int TNIndexDef::SeekCells(const void* cells, size_t count, bool& equal) const
{
    const TNCell* probe = static_cast<const TNCell*>(cells);
    equal = false;
    EnsureBuilt();
    if (FFieldIndexes.empty() || count == 0)
        return -1;
    const size_t n = std::min(count, FFieldIndexes.size());
    const auto& cols = TNStoreAccess::Columns(*FStore);
    auto compare = [&](int record) {
        for (size_t k = 0; k < n; ++k)
            if (int c = CompareColumnWithCell(cols[size_t(FFieldIndexes[k])], size_t(record), probe[k]))
                return c;
        return 0;
    };
    // With keys 10, 20, 20, 30 a probe of 20 gives position 1 and equal true, 25 gives 3 and
    // false, and 40 gives 4, one past the last position.
    auto it = std::partition_point(FOrder.begin(), FOrder.end(), [&](int record) { return compare(record) < 0; });
    equal = it != FOrder.end() && compare(*it) == 0;
    return int(it - FOrder.begin());
}

int TNIndexDef::FindByKey(const QStringList& values) const
{
    bool equal = false;
    const int position = Seek(values, equal);
    // An incomplete key returns the place where it would begin even without a match; a full key
    // must match or the result is -1.
    if (position < 0 || size_t(values.size()) < FFieldIndexes.size())
        return position;
    return equal ? position : -1;
}

// Unlike in FindByKey, an incomplete key must match here too, on the fields it does give.
int TNIndexDef::FindExact(const QStringList& values) const
{
    bool equal = false;
    const int position = Seek(values, equal);
    return equal ? position : -1;
}

// Looks up the key held by a record of store, which may be another store than the index's own. The
// entries of fields pair by place with the index fields, and the surplus of the longer list is
// ignored.
int TNIndexDef::FindExact(const TNDataStore* store, const std::vector<int>& fields, int record) const
{
    EnsureBuilt();
    if (!store || fields.empty() || FFieldIndexes.empty() || record < 0 || record >= store->GetRecordCount())
        return -1;
    const size_t n = std::min(fields.size(), FFieldIndexes.size());
    std::vector<TNCell> probe(n);
    const auto& source = TNStoreAccess::Columns(*store);
    for (size_t k = 0; k < n; ++k) {
        const TNStoreColumn& from = source.at(size_t(fields[k]));
        const TNStoreColumn& to = TNStoreAccess::Columns(*FStore)[size_t(FFieldIndexes[k])];
        if (from.Type == to.Type) {
            probe[k] = GetCell(from, size_t(record));
            continue;
        }
        try {   // another type: by the cell's text, as a text key would go
            ParseInto(FStore->FieldData().Items(FFieldIndexes[k]), CellText(from, size_t(record)), probe[k]);
        } catch (const EConvertError&) {
            return -1;
        }
    }
    bool equal = false;
    const int position = SeekCells(probe.data(), n, equal);
    return equal ? position : -1;
}

int TNIndexDef::Get(int position) const
{
    EnsureBuilt();
    if (position < 0 || size_t(position) >= FOrder.size())
        throw ENError(QStringLiteral("Позиция %1 вне индекса \"%2\"").arg(position).arg(FFieldsText));
    return FOrder[size_t(position)];
}

TNIndexDef& TNIndexDefs::Add(const QString& fields, bool unique)
{
    // Each index is its own heap object, so the returned reference stays valid while FItems grows,
    // until Clear destroys the index.
    FItems.push_back(std::make_unique<TNIndexDef>(FStore, fields, unique));
    return *FItems.back();
}

TNIndexDef* TNIndexDefs::FindKey(const QString& fields, bool exactOrder, bool createWhenMissing)
{
    const QStringList wanted = SplitFields(fields);
    auto normalized = [](QStringList list) {
        for (QString& s : list)
            s = s.toUpper();
        return list;
    };
    // Names match regardless of case. Without exactOrder, a wish for B, A also finds an index over
    // A, B, and the first fitting one in FItems wins even if a later one has the exact order.
    QStringList key = normalized(wanted);
    QStringList sortedKey = key;
    sortedKey.sort();
    for (const auto& index : FItems) {
        QStringList have = normalized(SplitFields(index->Fields()));
        if (have == key)
            return index.get();
        if (!exactOrder) {
            have.sort();
            if (have == sortedKey)
                return index.get();
        }
    }
    if (!createWhenMissing || wanted.isEmpty())
        return nullptr;
    // A created index is not unique and keeps the field order asked for.
    return &Add(wanted.join(QLatin1Char(';')), false);
}

void TNIndexDefs::Clear() { FItems.clear(); }

// ---- index upkeep of the store ---------------------------------------------------

void TNDataStore::InvalidateIndexes()
{
    for (auto& index : FIndexDefs.FItems)
        index->Invalidate();
}

void TNDataStore::ViolationFor(TNIndexDef* index)
{
    // Without a handler, or with one that leaves the action alone, the violation ends in ENError.
    // The method returns only for ivaIgnore.
    TNIndexViolationAction action = ivaError;
    if (OnIndexViolation)
        OnIndexViolation(index, action);
    switch (action) {
    case ivaIgnore: return;
    case ivaAbort: throw EAbort();
    default:
        throw ENError(QStringLiteral("Нарушение уникальности индекса по полям \"%1\"").arg(index->Fields()));
    }
}

// An appended record goes into the unique indexes at once (they must refuse a
// second key); the others are built again when next read.
bool TNDataStore::IndexRecord(int record)
{
    if (FBulkLoad) {
        InvalidateIndexes();
        return true;
    }
    std::vector<TNIndexDef*> done;
    for (auto& index : FIndexDefs.FItems) {
        TNIndexDef& ix = *index;
        if (!ix.FUnique) {
            ix.Invalidate();
            continue;
        }
        // The rebuilt order already holds the new record, so it is taken out again; otherwise Put
        // would insert it on top of its own entry.
        if (ix.FDirty) {
            ix.Rebuild();   // takes the record in with the others
            ix.Take(record);
        }
        if (ix.FFieldIndexes.empty())
            continue;
        if (!ix.Put(record)) {
            // The indexes that accepted the record give it up before ViolationFor runs, since that
            // call may throw.
            for (TNIndexDef* d : done)
                d->Take(record);
            ViolationFor(&ix);
            return false;
        }
        done.push_back(&ix);
    }
    return true;
}

void TNDataStore::CheckUniqueIndexes()
{
    for (auto& index : FIndexDefs.FItems) {
        if (!index->FUnique)
            continue;
        index->EnsureBuilt();
        const std::vector<int>& order = index->FOrder;
        // Sorting puts equal keys side by side, so comparing neighbours finds any duplicate. One
        // violation is reported per index, however many there are.
        for (size_t i = 1; i < order.size(); ++i)
            if (index->CompareRecords(order[i - 1], order[i]) == 0) {
                ViolationFor(index.get());
                break;
            }
    }
}

void TNDataStore::CheckUniqueIndexes(std::vector<TNStoreColumn>& columns, int rows, std::vector<TNIndexOrder>& orders)
{
    if (std::none_of(FIndexDefs.FItems.begin(), FIndexDefs.FItems.end(), [](const auto& ix) { return ix->FUnique; }))
        return;
    // The indexes compare through FColumns and FRecordCount, so the new rows stand in for the
    // store's own during the check. The lambda back undoes this on success and on an exception
    // alike.
    FColumns.swap(columns);
    const int count = std::exchange(FRecordCount, rows);
    auto back = [&] {
        FColumns.swap(columns);
        FRecordCount = count;
        InvalidateIndexes();
    };
    InvalidateIndexes();
    try {
        CheckUniqueIndexes();
    } catch (...) {
        back();
        throw;
    }
    // The orders are moved out before back invalidates the indexes, which lets AdoptIndexOrders
    // reuse the sort.
    for (auto& index : FIndexDefs.FItems)
        if (index->FUnique && index->Built())
            orders.push_back({index.get(), index->FFieldIndexes, std::move(index->FOrder)});
    back();
}

void TNDataStore::AdoptIndexOrders(std::vector<TNIndexOrder>& orders)
{
    for (TNIndexOrder& built : orders) {
        // Meant to run once the store holds the checked rows: an order whose length differs from
        // the record count cannot describe them and is passed over.
        if (built.Order.size() != size_t(FRecordCount))
            continue;
        for (auto& index : FIndexDefs.FItems) {
            if (index.get() != built.Index)
                continue;
            index->FFieldIndexes = std::move(built.FieldIndexes);
            index->FOrder = std::move(built.Order);
            // Records set aside belong to the order being replaced; if kept, Settle would add
            // their numbers to the new one.
            index->FAppended.clear();
            index->FDirty = false;
        }
    }
}

#include "Brondal/NDataStore_Cells.h"
#include "Brondal/Nerror.h"

#include <algorithm>

using namespace StoreCells;

// ---- indexes --------------------------------------------------------------------

TNIndexDef::TNIndexDef(TNDataStore* store, QString fields, bool unique)
    : FStore(store), FFieldsText(std::move(fields)), FUnique(unique) {}

int TNIndexDef::Count() const
{
    EnsureBuilt();
    return int(FOrder.size());
}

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

int TNIndexDef::CompareRecords(int a, int b) const
{
    const auto& cols = TNStoreAccess::Columns(*FStore);
    for (int f : FFieldIndexes)
        if (int c = CompareColumnCell(cols[size_t(f)], size_t(a), size_t(b)))
            return c;
    return 0;
}

void TNIndexDef::Rebuild() const
{
    FOrder.clear();
    if (!ResolveFields()) {
        FDirty = false;
        return;
    }
    FOrder.resize(size_t(FStore->GetRecordCount()));
    for (size_t i = 0; i < FOrder.size(); ++i)
        FOrder[i] = int(i);
    std::stable_sort(FOrder.begin(), FOrder.end(), [this](int a, int b) { return CompareRecords(a, b) < 0; });
    FDirty = false;
}

void TNIndexDef::EnsureBuilt() const
{
    if (FDirty)
        Rebuild();
}

int TNIndexDef::FindByKey(const QStringList& values) const
{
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
    const auto& cols = TNStoreAccess::Columns(*FStore);
    auto compare = [&](int record) {
        for (size_t k = 0; k < n; ++k)
            if (int c = CompareColumnWithCell(cols[size_t(FFieldIndexes[k])], size_t(record), probe[k]))
                return c;
        return 0;
    };
    auto it = std::partition_point(FOrder.begin(), FOrder.end(), [&](int record) { return compare(record) < 0; });
    const int pos = int(it - FOrder.begin());
    if (n < FFieldIndexes.size())
        return pos;
    return (it != FOrder.end() && compare(*it) == 0) ? pos : -1;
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

// Unique indexes are kept sorted as rows come and go; the others are rebuilt on use.
bool TNDataStore::IndexRecord(int record)
{
    for (auto& index : FIndexDefs.FItems) {
        if (!index->FUnique) {
            index->Invalidate();
            continue;
        }
        TNIndexDef& ix = *index;
        if (ix.FDirty) {
            ix.Rebuild();
            // The record is already among the rows, so the rebuild took it in.
            auto it = std::find(ix.FOrder.begin(), ix.FOrder.end(), record);
            if (it != ix.FOrder.end())
                ix.FOrder.erase(it);
        }
        if (ix.FFieldIndexes.empty())
            continue;
        auto pos = std::partition_point(ix.FOrder.begin(), ix.FOrder.end(),
                                        [&](int r) { return ix.CompareRecords(r, record) < 0; });
        if (pos != ix.FOrder.end() && ix.CompareRecords(*pos, record) == 0) {
            // Take it out of the indexes done so far, then let the handler decide.
            for (auto& done : FIndexDefs.FItems) {
                if (done.get() == index.get())
                    break;
                if (done->FUnique && !done->FDirty) {
                    auto d = std::find(done->FOrder.begin(), done->FOrder.end(), record);
                    if (d != done->FOrder.end())
                        done->FOrder.erase(d);
                }
            }
            ViolationFor(index.get());
            return false;
        }
        ix.FOrder.insert(pos, record);
    }
    return true;
}

void TNDataStore::UnindexRecord(int record)
{
    for (auto& index : FIndexDefs.FItems) {
        if (!index->FUnique || index->FDirty) {
            index->Invalidate();
            continue;
        }
        auto it = std::find(index->FOrder.begin(), index->FOrder.end(), record);
        if (it != index->FOrder.end())
            index->FOrder.erase(it);
    }
}

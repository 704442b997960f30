#include "Quarn2Veskar/LineKeyIndex.h"

#include "Brondal/Nerror.h"

namespace {

// Separates the values inside one hash key; never part of a key value.
constexpr QChar KeySeparator(0x1F);

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// [+-]digits[.digits] or [+-].digits; blanks already trimmed.
bool SplitNumber(QStringView v, bool& negative, QStringView& whole, QStringView& fraction)
{
    qsizetype i = 0;
    negative = false;
    if (i < v.size() && (v[i] == u'+' || v[i] == u'-')) {
        negative = v[i] == u'-';
        ++i;
    }
    const qsizetype wholeStart = i;
    while (i < v.size() && IsDigit(v[i]))
        ++i;
    whole = v.mid(wholeStart, i - wholeStart);
    fraction = QStringView();
    if (i < v.size() && (v[i] == u'.' || v[i] == u',')) {
        const qsizetype fractionStart = ++i;
        while (i < v.size() && IsDigit(v[i]))
            ++i;
        fraction = v.mid(fractionStart, i - fractionStart);
        if (fraction.isEmpty() && whole.isEmpty())
            return false;
    }
    return i == v.size() && !(whole.isEmpty() && fraction.isEmpty());
}

} // namespace

namespace LineKey {

void AppendNormalized(QStringView value, QString& out)
{
    value = value.trimmed();
    if (value.isEmpty()) {
        out += u'0';
        return;
    }
    bool negative = false;
    QStringView whole, fraction;
    if (!SplitNumber(value, negative, whole, fraction)) {
        out += value;
        return;
    }
    while (!whole.isEmpty() && whole.front() == u'0')
        whole = whole.mid(1);
    while (!fraction.isEmpty() && fraction.back() == u'0')
        fraction.chop(1);
    if (whole.isEmpty() && fraction.isEmpty()) {
        out += u'0';
        return;
    }
    if (negative)
        out += u'-';
    if (whole.isEmpty())
        out += u'0';
    else
        out += whole;
    if (!fraction.isEmpty()) {
        out += u'.';
        out += fraction;
    }
}

QString Normalized(QStringView value)
{
    QString out;
    AppendNormalized(value, out);
    return out;
}

bool SameValue(QStringView a, QStringView b)
{
    return Normalized(a) == Normalized(b);
}

} // namespace LineKey

TLineKeyIndex& TLineKeyIndex::Instance()
{
    // Lives as long as the process: stores may outlive any static order.
    static TLineKeyIndex* index = new TLineKeyIndex;
    return *index;
}

TLineKeyIndex::~TLineKeyIndex() = default;

int TLineKeyIndex::Find(TNDataStore* store, const QStringList& fields, const QStringList& values)
{
    if (!store || fields.isEmpty() || fields.size() != values.size())
        return -1;
    TIndex& index = IndexFor(store, fields);
    QString key;
    for (const QString& value : values) {
        LineKey::AppendNormalized(value, key);
        key += KeySeparator;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        Bring(store, index);
        const auto found = index.Map.constFind(key);
        if (found == index.Map.constEnd())
            return -1;
        const TEntry& entry = found.value();
        if (entry.Record < store->GetRecordCount() && store->GetRowID(entry.Record) == entry.RowID
            && RecordKey(store, index, entry.Record) == key)
            return entry.Record;
        index.Valid = false;   // the store changed under us without a word: start again
    }
    return -1;
}

void TLineKeyIndex::Invalidate(TNDataStore* store)
{
    const auto found = FIndexes.find(store);
    if (found == FIndexes.end())
        return;
    for (TIndex& index : found->second)
        index.Valid = false;
}

void TLineKeyIndex::Clear()
{
    for (auto& [store, indexes] : FIndexes)
        store->RemoveListener(this);
    FIndexes.clear();
}

void TLineKeyIndex::DataStoreChanged(TNDataStore* store, TNStoreChange change, int record, const void*)
{
    const auto found = FIndexes.find(store);
    if (found == FIndexes.end())
        return;
    for (TIndex& index : found->second) {
        switch (change) {
        case TNStoreChange::RowAdded:
            break;   // indexed on the next lookup
        case TNStoreChange::RowChanged:
            if (index.Valid && record >= 0 && size_t(record) < index.RecordKeys.size())
                Rekey(store, index, record);
            break;
        case TNStoreChange::RowDeleted:
        case TNStoreChange::Reset:
            index.Valid = false;
            break;
        }
    }
}

void TLineKeyIndex::DataStoreDestroyed(TNDataStore* store)
{
    FIndexes.erase(store);
}

TLineKeyIndex::TIndex& TLineKeyIndex::IndexFor(TNDataStore* store, const QStringList& fields)
{
    const QString fieldsKey = fields.join(u';').toUpper();
    auto found = FIndexes.find(store);
    if (found == FIndexes.end()) {
        store->AddListener(this);
        found = FIndexes.emplace(store, std::vector<TIndex>()).first;
    }
    std::vector<TIndex>& indexes = found->second;
    for (TIndex& index : indexes)
        if (index.FieldsKey == fieldsKey)
            return index;
    TIndex index;
    index.FieldsKey = fieldsKey;
    indexes.push_back(std::move(index));
    TIndex& added = indexes.back();
    for (const QString& field : fields) {
        const int fieldIndex = store->GetFieldIndex(field);
        if (fieldIndex < 0) {
            indexes.pop_back();
            throw ENError(QStringLiteral("Не найдено поле %1").arg(field));
        }
        added.FieldIndexes.push_back(fieldIndex);
    }
    return added;
}

void TLineKeyIndex::Bring(TNDataStore* store, TIndex& index)
{
    const int count = store->GetRecordCount();
    const int indexed = int(index.RecordKeys.size());
    if (!index.Valid || count < indexed || (indexed > 0 && store->GetRowID(indexed - 1) != index.LastRowID)) {
        Rebuild(store, index);
        return;
    }
    for (int record = indexed; record < count; ++record)
        Append(store, index, record);
}

void TLineKeyIndex::Rebuild(TNDataStore* store, TIndex& index)
{
    index.Map.clear();
    index.RecordKeys.clear();
    const int count = store->GetRecordCount();
    index.Map.reserve(count);
    index.RecordKeys.reserve(size_t(count));
    for (int record = 0; record < count; ++record)
        Append(store, index, record);
    index.Valid = true;
}

void TLineKeyIndex::Append(TNDataStore* store, TIndex& index, int record)
{
    QString key = RecordKey(store, index, record);
    const qint64 rowID = store->GetRowID(record);
    TEntry& entry = index.Map[key];
    if (entry.Count++ == 0) {
        entry.Record = record;
        entry.RowID = rowID;
    }
    index.RecordKeys.push_back(std::move(key));
    index.LastRowID = rowID;
}

void TLineKeyIndex::Rekey(TNDataStore* store, TIndex& index, int record)
{
    QString key = RecordKey(store, index, record);
    QString& oldKey = index.RecordKeys[size_t(record)];
    if (key == oldKey)
        return;
    const auto old = index.Map.find(oldKey);
    if (old != index.Map.end()) {
        if (old->Record == record && old->Count > 1) {
            // Another record takes over the old key: only a rebuild knows which.
            index.Valid = false;
            return;
        }
        if (--old->Count == 0)
            index.Map.erase(old);
    }
    TEntry& entry = index.Map[key];
    if (entry.Count++ == 0 || record < entry.Record) {
        entry.Record = record;
        entry.RowID = store->GetRowID(record);
    }
    oldKey = std::move(key);
}

QString TLineKeyIndex::RecordKey(const TNDataStore* store, const TIndex& index, int record)
{
    QString key;
    key.reserve(int(index.FieldIndexes.size()) * 8);
    for (int fieldIndex : index.FieldIndexes) {
        LineKey::AppendNormalized(store->GetItem(fieldIndex, record), key);
        key += KeySeparator;
    }
    return key;
}

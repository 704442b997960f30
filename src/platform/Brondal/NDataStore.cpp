#include "Brondal/NDataStore_Cells.h"

#include "Brondal/AppServerConnection.h"
#include "Brondal/Nerror.h"
#include "rtl/SysUtils.h"

#include <algorithm>
#include <utility>

namespace {

qint64 g_NextRowID = 1;

} // namespace

using namespace StoreCells;

// ---- rows seen by filters -------------------------------------------------------

QString TNRowRef::operator[](int fieldIndex) const { return FStore->GetItem(fieldIndex, FRecord); }

// ---- the store ------------------------------------------------------------------

TNDataStore::TNDataStore(TComponent* owner)
    : TComponent(owner), FFieldData(this), FIndexDefs(this) {}

TNDataStore::~TNDataStore()
{
    FListeners.ForEach([this](INDataStoreListener* l) { l->DataStoreDestroyed(this); });
}

void TNDataStore::ResetRowIDCounter() { g_NextRowID = 1; }

void TNDataStore::FieldAdded(const TNFieldDataItem& item)
{
    TNStoreColumn col;
    col.Type = item.DataType();
    col.Scale = item.Scale();
    col.Resize(size_t(FRecordCount));
    FColumns.push_back(std::move(col));
    InvalidateIndexes();
}

TNIndexDef* TNDataStore::GetPrimaryIndex()
{
    if (OnGetPrimaryIndex)
        if (TNIndexDef* index = OnGetPrimaryIndex(this))
            return index;
    return FKeyFields.isEmpty() ? nullptr : FIndexDefs.FindKey(FKeyFields, true, true);
}

void TNDataStore::SetActive(bool active)
{
    if (active == FActive)
        return;
    if (active && !IsLocal()) {
        ReadProvider(false);
        return;
    }
    FActive = active;
}

void TNDataStore::Refetch()
{
    if (IsLocal()) {
        FActive = true;
        Notify(TNStoreChange::Reset, -1, nullptr);
        return;
    }
    ReadProvider(false);
}

void TNDataStore::FetchAll(int)
{
    if (FAllFetched || IsLocal())
        return;
    ReadProvider(true);
}

void TNDataStore::Clear()
{
    for (TNStoreColumn& col : FColumns) {
        TNStoreColumn empty;
        empty.Type = col.Type;
        empty.Scale = col.Scale;
        col = std::move(empty);
    }
    FRowIDs.clear();
    FRecordCount = 0;
    FRowIDIndex.clear();
    FRowIDIndexValid = true;
    InvalidateIndexes();
    Notify(TNStoreChange::Reset, -1, nullptr);
}

void TNDataStore::ReadProvider(bool appendBeyondCurrent)
{
    IAppServerConnection* connection = Servintf::Connection();
    if (!connection)
        throw ENError(QStringLiteral("Нет соединения с сервером приложений"));

    TProviderRequest request;
    request.ProviderName = FProviderName;
    for (int i = 0; i < FParams.Count(); ++i)
        request.Params.emplace_back(FParams.Items(i).Name(), FParams.Items(i).AsString());
    for (int i = 0; i < FFieldData.Count(); ++i)
        if (!FFieldData.Items(i).LocalOnly)
            request.Fields << FFieldData.Items(i).Name();
    request.PacketSize = appendBeyondCurrent ? -1 : FPacketSize;

    const TProviderPacket packet = connection->ReadProvider(request);
    const QString malformed = QStringLiteral("Некорректный ответ сервера на чтение \"%1\"").arg(FProviderName);
    const int packetFields = packet.FieldCount();
    if ((packetFields == 0 && !packet.Cells.empty()) ||
        (packetFields > 0 && packet.Cells.size() % size_t(packetFields) != 0))
        throw ENError(malformed);

    // A store defined without fields takes the packet's fields as text.
    if (FFieldData.Count() == 0)
        for (const QString& name : packet.Fields)
            if (!name.isEmpty() && FFieldData.IndexOf(name) < 0)
                FFieldData.Add(name, dtString);

    // Packet column of each store field, once.
    std::vector<int> source(size_t(FFieldData.Count()), -1);
    for (int p = 0; p < packetFields; ++p) {
        const int f = FFieldData.IndexOf(packet.Fields[p]);
        if (f >= 0 && source[size_t(f)] < 0 && !FFieldData.Items(f).LocalOnly)
            source[size_t(f)] = p;
    }

    const int packetRows = packet.RowCount();
    const int first = appendBeyondCurrent ? std::min(FRecordCount, packetRows) : 0;
    const size_t rows = size_t(packetRows - first);

    // Build into fresh columns; the store changes only when all of it converted.
    std::vector<TNStoreColumn> fresh(FColumns.size());
    TNCell cell;
    for (size_t f = 0; f < fresh.size(); ++f) {
        TNStoreColumn& col = fresh[f];
        col.Type = FColumns[f].Type;
        col.Scale = FColumns[f].Scale;
        col.Resize(rows);
        const int p = source[f];
        if (p < 0)
            continue;
        const TNFieldDataItem& item = FFieldData.Items(int(f));
        for (size_t r = 0; r < rows; ++r) {
            const QString& text = packet.Cell(first + int(r), p);
            if (col.Type == dtString) {   // shared with the packet, no copy
                if (!text.isNull()) {
                    col.Texts[r] = text;
                    col.Nulls[r] = 0;
                }
                continue;
            }
            if (col.Type == dtCurrency && !text.isEmpty() && FastTicks(text.utf16(), text.size(), col.Nums[r])) {
                col.Nulls[r] = 0;
                continue;
            }
            ParseInto(item, text, cell);
            PutCell(col, r, std::move(cell));
        }
    }

    if (appendBeyondCurrent) {
        for (size_t f = 0; f < fresh.size(); ++f) {
            TNStoreColumn& dst = FColumns[f];
            TNStoreColumn& src = fresh[f];
            dst.Nums.insert(dst.Nums.end(), src.Nums.begin(), src.Nums.end());
            dst.Dates.insert(dst.Dates.end(), src.Dates.begin(), src.Dates.end());
            dst.Texts.insert(dst.Texts.end(), src.Texts.begin(), src.Texts.end());
            dst.Bcds.insert(dst.Bcds.end(), src.Bcds.begin(), src.Bcds.end());
            dst.Nulls.insert(dst.Nulls.end(), src.Nulls.begin(), src.Nulls.end());
        }
        for (size_t r = 0; r < rows; ++r)
            FRowIDs.push_back(g_NextRowID++);
        FRecordCount += int(rows);
    } else {
        // Two rows of one unique key fail the read: the rows of before stay.
        FColumns.swap(fresh);
        std::vector<qint64> previousRowIDs(rows);
        for (size_t r = 0; r < rows; ++r)
            previousRowIDs[r] = g_NextRowID++;
        FRowIDs.swap(previousRowIDs);   // previousRowIDs now holds the old ones
        const int oldCount = std::exchange(FRecordCount, int(rows));
        FRowIDIndexValid = false;
        InvalidateIndexes();
        try {
            CheckUniqueIndexes();
        } catch (...) {
            FColumns.swap(fresh);
            FRowIDs.swap(previousRowIDs);
            FRecordCount = oldCount;
            FRowIDIndexValid = false;
            InvalidateIndexes();
            throw;
        }
        FHeadData.ClearValues();
    }
    for (const auto& [name, value] : packet.Headers)
        FHeadData.SetHeadValue(name, value);
    FAllFetched = FPacketSize <= 0 || appendBeyondCurrent || packetRows < FPacketSize;
    FActive = true;
    FRowIDIndexValid = false;
    InvalidateIndexes();
    Notify(TNStoreChange::Reset, -1, nullptr);
}

void TNDataStore::CheckRecord(int index) const
{
    if (index < 0 || index >= FRecordCount)
        throw ENError(QStringLiteral("Индекс записи %1 вне диапазона").arg(index));
}

TNRow TNDataStore::GetRow(int index) const
{
    CheckRecord(index);
    TNRow row(FColumns.size());
    for (size_t f = 0; f < FColumns.size(); ++f)
        row[f] = CellText(FColumns[f], size_t(index));
    return row;
}

TNRow TNDataStore::GetSafeRow(int index) const
{
    if (index < 0 || index >= FRecordCount)
        return TNRow(FColumns.size());
    return GetRow(index);
}

QStringList TNDataStore::GetRowStrings(int index) const { return RowToStrings(GetRow(index)); }

qint64 TNDataStore::GetRowID(int index) const
{
    CheckRecord(index);
    return FRowIDs[size_t(index)];
}

bool TNDataStore::GetByRowID(qint64 rowID, int& index) const
{
    if (!FRowIDIndexValid) {
        FRowIDIndex.clear();
        FRowIDIndex.reserve(FRecordCount);
        for (int i = 0; i < FRecordCount; ++i)
            FRowIDIndex.insert(FRowIDs[size_t(i)], i);
        FRowIDIndexValid = true;
    }
    auto it = FRowIDIndex.constFind(rowID);
    if (it == FRowIDIndex.constEnd())
        return false;
    index = it.value();
    return true;
}

bool TNDataStore::IsNull(int fieldIndex, int recordIndex) const
{
    return FColumns.at(size_t(fieldIndex)).Nulls.at(size_t(recordIndex)) != 0;
}

TNRowItem TNDataStore::GetItem(int fieldIndex, int recordIndex) const
{
    CheckRecord(recordIndex);
    return CellText(FColumns.at(size_t(fieldIndex)), size_t(recordIndex));
}

QString TNDataStore::GetAsString(int fieldIndex, int recordIndex) const
{
    const QString text = GetItem(fieldIndex, recordIndex);
    return text.isNull() ? QString(QLatin1String("")) : text;
}

Variant TNDataStore::GetValue(int fieldIndex, int recordIndex) const
{
    CheckRecord(recordIndex);
    const TNStoreColumn& col = FColumns.at(size_t(fieldIndex));
    const size_t r = size_t(recordIndex);
    if (col.Nulls[r])
        return Variant::Null();
    switch (col.Type) {
    case dtLong: return Variant(col.Nums[r]);
    case dtCurrency: return Variant(Currency::FromTicks(col.Nums[r]));
    case dtDateTime: return Variant(TDateTime(col.Dates[r]));
    case dtBCD: return Variant(col.Bcds[r]);
    default: return Variant(col.Texts[r]);
    }
}

qint64 TNDataStore::GetAsLargeInt(int fieldIndex, int recordIndex) const
{
    return GetValue(fieldIndex, recordIndex).ToInt64Def(0);
}

Currency TNDataStore::GetAsCurrency(int fieldIndex, int recordIndex) const
{
    CheckRecord(recordIndex);
    const TNStoreColumn& col = FColumns.at(size_t(fieldIndex));
    const size_t r = size_t(recordIndex);
    if (col.Nulls[r])
        return Currency();
    if (col.Type == dtCurrency)
        return Currency::FromTicks(col.Nums[r]);
    return GetValue(fieldIndex, recordIndex).ToCurrencyDef(Currency());
}

int TNDataStore::CompareCells(int fieldIndex, int recordA, int recordB) const
{
    return CompareColumnCell(FColumns.at(size_t(fieldIndex)), size_t(recordA), size_t(recordB));
}

int TNDataStore::CompareCellWithText(int fieldIndex, int recordIndex, const QString& text) const
{
    TNCell probe;
    ParseInto(FFieldData.Items(fieldIndex), text, probe);
    return CompareColumnWithCell(FColumns.at(size_t(fieldIndex)), size_t(recordIndex), probe);
}

namespace {
// A numeric sort key of one record: Null first, then the value; ties by record.
template <class T>
struct TNumericKey
{
    bool Valued;
    T Value;
    int Record;
};

template <class T>
void SortByNumbers(std::vector<int>& records, const std::vector<T>& values, const std::vector<quint8>& nulls,
                   bool descending)
{
    std::vector<TNumericKey<T>> keys(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const size_t r = size_t(records[i]);
        keys[i] = {nulls[r] == 0, nulls[r] ? T() : values[r], records[i]};
    }
    auto less = [descending](const TNumericKey<T>& a, const TNumericKey<T>& b) {
        if (a.Valued != b.Valued || a.Value != b.Value) {
            const bool before = a.Valued != b.Valued ? !a.Valued : a.Value < b.Value;
            return descending ? !before : before;
        }
        return a.Record < b.Record;
    };
    std::sort(keys.begin(), keys.end(), less);
    for (size_t i = 0; i < records.size(); ++i)
        records[i] = keys[i].Record;
}
} // namespace

void TNDataStore::SortRecords(std::vector<int>& records, const std::vector<TSortKey>& keys) const
{
    if (keys.empty())
        return;
    auto less = [&](int a, int b) {
        for (const TSortKey& key : keys)
            if (const int c = CompareColumnCell(FColumns[size_t(key.Column)], size_t(a), size_t(b)))
                return key.Descending ? c > 0 : c < 0;
        return a < b;
    };
    if (std::is_sorted(records.begin(), records.end(), less))
        return;
    const TNStoreColumn& first = FColumns[size_t(keys.front().Column)];
    if (keys.size() == 1 && (first.Type == dtLong || first.Type == dtCurrency)) {
        SortByNumbers(records, first.Nums, first.Nulls, keys.front().Descending);
        return;
    }
    if (keys.size() == 1 && first.Type == dtDateTime) {
        SortByNumbers(records, first.Dates, first.Nulls, keys.front().Descending);
        return;
    }
    std::sort(records.begin(), records.end(), less);
}

// ---- writes ---------------------------------------------------------------------

int TNDataStore::AppendEmpty(qint64 rowID)
{
    for (TNStoreColumn& col : FColumns)
        col.Resize(size_t(FRecordCount) + 1);
    FRowIDs.push_back(rowID);
    if (FRowIDIndexValid)
        FRowIDIndex.insert(rowID, FRecordCount);
    return FRecordCount++;
}

void TNDataStore::RemoveLast()
{
    --FRecordCount;
    for (TNStoreColumn& col : FColumns)
        col.Resize(size_t(FRecordCount));
    if (FRowIDIndexValid)
        FRowIDIndex.remove(FRowIDs.back());
    FRowIDs.pop_back();
}

int TNDataStore::AddStaged(const void* staged, bool notify, const void* source)
{
    auto& cells = *static_cast<std::vector<TNCell>*>(const_cast<void*>(staged));
    const int record = AppendEmpty(g_NextRowID++);
    for (size_t f = 0; f < FColumns.size() && f < cells.size(); ++f)
        PutCell(FColumns[f], size_t(record), std::move(cells[f]));
    bool kept = false;
    try {
        kept = IndexRecord(record);
    } catch (...) {
        RemoveLast();
        throw;
    }
    if (!kept) {
        RemoveLast();
        return -1;
    }
    if (notify)
        Notify(TNStoreChange::RowAdded, record, source);
    return record;
}

// Only the indexes whose key the write changes see the record move; a unique
// one that would hold the key twice leaves the row as it was.
void TNDataStore::UpdateStaged(int index, void* staged, bool notify, const void* source)
{
    auto& cells = *static_cast<std::vector<TNFieldCell>*>(staged);
    std::vector<TNIndexDef*> moved;
    for (auto& def : FIndexDefs.FItems) {
        TNIndexDef& ix = *def;
        if (ix.FDirty && !ix.FUnique)
            continue;
        ix.EnsureBuilt();
        if (ix.FFieldIndexes.empty())
            continue;
        const bool changes = std::any_of(cells.begin(), cells.end(), [&](const TNFieldCell& c) {
            return ix.HasField(c.Field)
                && CompareColumnWithCell(FColumns[size_t(c.Field)], size_t(index), c.Cell) != 0;
        });
        if (changes)
            moved.push_back(&ix);
    }
    for (TNIndexDef* ix : moved)
        ix->Take(index);

    std::vector<TNFieldCell> old;
    old.reserve(cells.size());
    for (TNFieldCell& c : cells) {
        old.push_back({c.Field, GetCell(FColumns[size_t(c.Field)], size_t(index))});
        PutCell(FColumns[size_t(c.Field)], size_t(index), std::move(c.Cell));
    }
    for (size_t i = 0; i < moved.size(); ++i) {
        if (moved[i]->Put(index))
            continue;
        for (size_t k = 0; k < i; ++k)
            moved[k]->Take(index);
        for (TNFieldCell& c : old)
            PutCell(FColumns[size_t(c.Field)], size_t(index), std::move(c.Cell));
        for (TNIndexDef* ix : moved)
            ix->Put(index);   // the old key was unique before
        ViolationFor(moved[i]);
        return;
    }
    if (notify)
        Notify(TNStoreChange::RowChanged, index, source);
}

int TNDataStore::AddRow(const TNRow& row)
{
    std::vector<TNCell> cells(FColumns.size());
    for (size_t f = 0; f < cells.size() && f < row.size(); ++f)
        ParseInto(FFieldData.Items(int(f)), row[f], cells[f]);
    return AddStaged(&cells, true, nullptr);
}

void TNDataStore::UpdateRow(int index, const TNRow& row)
{
    CheckRecord(index);
    std::vector<TNFieldCell> cells(FColumns.size());
    for (size_t f = 0; f < cells.size(); ++f) {
        cells[f].Field = int(f);
        if (f < row.size())
            ParseInto(FFieldData.Items(int(f)), row[f], cells[f].Cell);
    }
    UpdateStaged(index, &cells, true, nullptr);
}

int TNDataStore::AddRowValues(const std::vector<Variant>& values, const std::vector<bool>& given, const void* source)
{
    std::vector<TNCell> cells(FColumns.size());
    for (size_t f = 0; f < cells.size() && f < values.size(); ++f)
        if (f < given.size() && given[f])
            VariantInto(FFieldData.Items(int(f)), values[f], cells[f]);
    return AddStaged(&cells, true, source);
}

void TNDataStore::UpdateRowValues(int index, const std::vector<Variant>& values, const std::vector<bool>& given,
                                  const void* source)
{
    CheckRecord(index);
    std::vector<TNFieldCell> cells;
    for (size_t f = 0; f < FColumns.size() && f < values.size(); ++f)
        if (f < given.size() && given[f]) {
            cells.push_back({int(f), TNCell()});
            VariantInto(FFieldData.Items(int(f)), values[f], cells.back().Cell);
        }
    UpdateStaged(index, &cells, true, source);
}

void TNDataStore::SetValue(int fieldIndex, int recordIndex, const Variant& value)
{
    CheckRecord(recordIndex);
    const TNFieldDataItem& field = FFieldData.Items(fieldIndex);
    std::vector<TNFieldCell> cells(1);
    cells[0].Field = fieldIndex;
    VariantInto(field, value, cells[0].Cell);
    UpdateStaged(recordIndex, &cells, true, nullptr);
}

void TNDataStore::SetAsString(int fieldIndex, int recordIndex, const QString& text)
{
    SetValue(fieldIndex, recordIndex, Variant(text));
}

void TNDataStore::DeleteRow(int index, const void* source)
{
    CheckRecord(index);
    for (auto& ix : FIndexDefs.FItems)
        if (!ix->FDirty)
            ix->Take(index);
    for (TNStoreColumn& col : FColumns)
        col.EraseAt(size_t(index));
    FRowIDs.erase(FRowIDs.begin() + index);
    --FRecordCount;
    FRowIDIndexValid = false;
    for (auto& ix : FIndexDefs.FItems)
        if (!ix->FDirty)
            for (int& r : ix->FOrder)
                if (r > index)
                    --r;
    Notify(TNStoreChange::RowDeleted, index, source);
}

// ---- update bracket and notification ----------------------------------------

void TNDataStore::BeginUpdate() { ++FUpdateCount; }

void TNDataStore::EndUpdate()
{
    if (FUpdateCount <= 0)
        return;
    if (--FUpdateCount == 0 && FChangedInUpdate) {
        FChangedInUpdate = false;
        Notify(TNStoreChange::Reset, -1, nullptr);
    }
}

void TNDataStore::Notify(TNStoreChange change, int record, const void* source)
{
    if (FUpdateCount > 0) {
        FChangedInUpdate = true;
        return;
    }
    // Every bound data set hears of the change, even when one of them raises:
    // the others would keep record indexes of rows that are gone. The first
    // error goes on afterwards.
    std::exception_ptr failure;
    FListeners.ForEach([&](INDataStoreListener* l) {
        try {
            l->DataStoreChanged(this, change, record, source);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    });
    if (failure)
        std::rethrow_exception(failure);
}

void TNDataStore::AddListener(INDataStoreListener* listener)
{
    FListeners.Add(listener);
}

void TNDataStore::RemoveListener(INDataStoreListener* listener)
{
    FListeners.Remove(listener);
}

// ---- copy -------------------------------------------------------------------------

void TNDataStore::CopyInTo(TNDataStore* dest) const
{
    if (!dest || dest == this)
        return;
    const size_t rows = size_t(FRecordCount);
    std::vector<TNStoreColumn> fresh(dest->FColumns.size());
    TNCell cell;
    for (size_t f = 0; f < fresh.size(); ++f) {
        TNStoreColumn& col = fresh[f];
        col.Type = dest->FColumns[f].Type;
        col.Scale = dest->FColumns[f].Scale;
        const TNFieldDataItem& item = dest->FFieldData.Items(int(f));
        const int s = GetFieldIndex(item.Name());
        if (s < 0) {
            col.Resize(rows);
            continue;
        }
        const TNStoreColumn& src = FColumns[size_t(s)];
        const bool sameScale = col.Type != dtBCD || item.Scale() == 0 || item.Scale() == src.Scale;
        if (src.Type == col.Type && sameScale) {
            col.Nums = src.Nums;
            col.Dates = src.Dates;
            col.Texts = src.Texts;
            col.Bcds = src.Bcds;
            col.Nulls = src.Nulls;
            continue;
        }
        col.Resize(rows);
        for (size_t r = 0; r < rows; ++r) {
            ParseInto(item, CellText(src, r), cell);
            PutCell(col, r, std::move(cell));
        }
    }
    dest->FColumns.swap(fresh);
    dest->FRowIDs = FRowIDs;
    dest->FRecordCount = FRecordCount;
    dest->FRowIDIndexValid = false;
    dest->InvalidateIndexes();
    dest->Notify(TNStoreChange::Reset, -1, nullptr);
}

// ---- XML rows ---------------------------------------------------------------------

void TNDataStore::GetXMLRow(int index, IXMLDOMElement element) const
{
    CheckRecord(index);
    const bool fresh = element.attributeCount() == 0;
    for (size_t f = 0; f < FColumns.size(); ++f) {
        const QString& name = FFieldData.Items(int(f)).Name();
        const QString text = CellText(FColumns[f], size_t(index));
        if (fresh)
            element.appendAttribute(name, text.isNull() ? QStringView(u"") : QStringView(text));
        else
            element.setAttribute(name, text.isNull() ? QString(QLatin1String("")) : text);
    }
}

namespace {
// Attribute name -> field index, resolved once per element.
template <class Fn>
void ForEachFieldAttribute(const TNFieldData& fields, const IXMLDOMElement& element, Fn fn)
{
    for (XmlAttribute attr : element.attributes()) {
        const QByteArrayView name = attr.nameUtf8();
        const int f = fields.IndexOf(QString::fromUtf8(name));
        if (f >= 0)
            fn(f, attr);
    }
}
} // namespace

int TNDataStore::AddXMLRow(const IXMLDOMElement& element, bool notify)
{
    std::vector<TNCell> cells(FColumns.size());
    ForEachFieldAttribute(FFieldData, element, [&](int f, const XmlAttribute& attr) {
        ParseInto(FFieldData.Items(f), attr.value(), cells[size_t(f)]);
    });
    return AddStaged(&cells, notify, nullptr);
}

void TNDataStore::UpdateXMLRow(int index, const IXMLDOMElement& element, bool notify)
{
    CheckRecord(index);
    std::vector<TNFieldCell> cells;
    ForEachFieldAttribute(FFieldData, element, [&](int f, const XmlAttribute& attr) {
        cells.push_back({f, TNCell()});
        ParseInto(FFieldData.Items(f), attr.value(), cells.back().Cell);
    });
    UpdateStaged(index, &cells, notify, nullptr);
}

void TNDataStore::GetXMLData(IXMLDOMElement element, const QString& rowName) const
{
    IXMLDOMDocument doc = element.ownerDocument();
    for (int r = 0; r < FRecordCount; ++r) {
        IXMLDOMElement row = element.appendChild(doc.createElement(rowName));
        GetXMLRow(r, row);
    }
}

void TNDataStore::PutXMLData(const IXMLDOMElement& element)
{
    // Keep the old rows until every new one went in.
    std::vector<TNStoreColumn> oldColumns;
    oldColumns.swap(FColumns);
    std::vector<qint64> oldRowIDs;
    oldRowIDs.swap(FRowIDs);
    const int oldCount = FRecordCount;
    const bool changedBefore = FChangedInUpdate;   // by an enclosing update
    auto restore = [&] {
        FColumns.swap(oldColumns);
        FRowIDs.swap(oldRowIDs);
        FRecordCount = oldCount;
        FRowIDIndexValid = false;
        InvalidateIndexes();
    };
    BeginUpdate();
    try {
        FColumns.resize(oldColumns.size());
        for (size_t f = 0; f < FColumns.size(); ++f) {
            FColumns[f].Type = oldColumns[f].Type;
            FColumns[f].Scale = oldColumns[f].Scale;
        }
        FRecordCount = 0;
        FRowIDIndex.clear();
        FRowIDIndexValid = true;
        InvalidateIndexes();
        size_t expected = 0;
        for (const IXMLDOMElement& row : element.childElements()) {
            (void)row;
            ++expected;
        }
        for (TNStoreColumn& col : FColumns)
            col.Reserve(expected);
        FBulkLoad = true;
        for (const IXMLDOMElement& row : element.childElements())
            AddXMLRow(row, false);
        FBulkLoad = false;
        CheckUniqueIndexes();
    } catch (...) {
        FBulkLoad = false;
        restore();
        FChangedInUpdate = changedBefore;
        EndUpdate();
        throw;
    }
    FChangedInUpdate = true;
    EndUpdate();
}

/*
 * Keeps a table in memory as typed columns, with a parallel list of row IDs, a change log and
 * sorted index orders beside them. Rows come in as a server packet, as texts or variants, as XML
 * elements or from another store, and are converted to typed cells before they replace or change
 * what is held. Writes that touch an index pass through AddStaged and UpdateStaged, which undo the
 * row when a unique index refuses it. A record index is only a position and goes stale when rows
 * are deleted or replaced, so listeners hear RowsMoving before such a move and Notify after it.
 * BeginUpdate and EndUpdate fold the notices between them into one Reset.
 */
#include "Brondal/NDataStore_Cells.h"

#include "Brondal/AppServerConnection.h"
#include "Brondal/Nerror.h"
#include "rtl/SysUtils.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Shared by all stores of the process. IDs are handed out rising, so rows appended one after
// another keep FRowIDs ascending, which lets GetByRowID do a binary search without a hash.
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
    // The destructor body runs before the members are destroyed, so a listener told here still
    // finds the columns and row IDs in place.
    FListeners.ForEach([this](INDataStoreListener* l) { l->DataStoreDestroyed(this); });
}

// Rows already held keep their IDs, so IDs handed out afterwards can repeat them. A store that
// then appends an ID below its last one is marked Unordered in AppendRowID.
void TNDataStore::ResetRowIDCounter() { g_NextRowID = 1; }

// Columns are read by field index throughout, so the new field must be the last one in FFieldData
// for its column to match. The column gets one cell per existing record at once, because the
// readers index all columns up to FRecordCount.
void TNDataStore::FieldAdded(const TNFieldDataItem& item)
{
    TNStoreColumn col;
    col.Type = item.DataType();
    col.Scale = item.Scale();
    col.Stamp = NextStamp();
    col.Resize(FRecordCount);
    FColumns.push_back(std::move(col));
    InvalidateIndexes();
}

// The handler is asked first. When it is not set or returns null, the unique index over FKeyFields
// is used, and without key fields the result is null.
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
    // FActive is not set here: PutFetchedRows raises it once the rows are in, so a failed read
    // leaves the store inactive. Deactivating, or activating a local store, only changes the flag
    // and keeps the rows.
    if (active && !IsLocal()) {
        PutFetchedRows(ReadProvider(false));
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
    PutFetchedRows(ReadProvider(false));
}

// Reading is split from putting, so the result can be handed to PutFetchedRows later. A local
// store gives an empty result, which PutFetchedRows answers with a Refetch.
TNFetchedRows TNDataStore::FetchRows()
{
    return IsLocal() ? TNFetchedRows() : ReadProvider(false);
}

void TNDataStore::FetchAll(int)
{
    if (FAllFetched || IsLocal())
        return;
    PutFetchedRows(ReadProvider(true));
}

void TNDataStore::Clear()
{
    // Told while the old rows can still be read; after the loop below their record indexes mean
    // nothing.
    RowsMoving();
    for (TNStoreColumn& col : FColumns)
        col = col.EmptyLike();
    FRowIDs.clear();
    FRecordCount = 0;
    FRowIDIndex.clear();
    // An empty hash is correct for zero rows, and an empty list counts as ascending, so the first
    // appended row needs no rebuild or scan.
    FRowIDIndexValid = true;
    FRowIDOrder = TRowIDOrder::Ascending;
    FChangeData.clear();
    InvalidateIndexes();
    Notify(TNStoreChange::Reset, -1, nullptr);
}

// Asks the provider for the rows and converts them into a detached TNFetchedRows. With
// appendBeyondCurrent it asks for the whole set again and keeps just the rows after those already
// held. Raises ENError without a connection or on a malformed packet.
TNFetchedRows TNDataStore::ReadProvider(bool appendBeyondCurrent)
{
    IAppServerConnection* connection = Servintf::Connection();
    if (!connection)
        throw ENError(QStringLiteral("Нет соединения с сервером приложений"));

    TProviderRequest request;
    request.ProviderName = FProviderName;
    for (int i = 0; i < FParams.Count(); ++i)
        request.Params.emplace_back(FParams.Items(i).Name(), FParams.Items(i).AsString());
    // Local-only fields are not asked for, and the column matching below skips them too, even if
    // the packet carries a column of that name.
    for (int i = 0; i < FFieldData.Count(); ++i)
        if (!FFieldData.Items(i).LocalOnly)
            request.Fields << FFieldData.Items(i).Name();
    request.PacketSize = appendBeyondCurrent ? -1 : FPacketSize;

    TProviderPacket packet = connection->ReadProvider(request);
    if (!packet.WellFormed())
        throw ENError(QStringLiteral("Некорректный ответ сервера на чтение \"%1\"").arg(FProviderName));

    // A store defined without fields takes the packet's fields as text.
    if (FFieldData.Count() == 0)
        for (const QString& name : packet.Fields)
            if (!name.isEmpty() && FFieldData.IndexOf(name) < 0)
                FFieldData.Add(name, dtString);

    // Packet column of each store field, once.
    const int packetFields = packet.FieldCount();
    // source[f] is the packet column for store field f, or -1 for none; the first column of a name
    // wins. With fields ID, NAME and a packet NAME, ID, NAME the result is {1, 0}.
    std::vector<int> source(size_t(FFieldData.Count()), -1);
    for (int p = 0; p < packetFields; ++p) {
        const int f = FFieldData.IndexOf(packet.Fields[p]);
        if (f >= 0 && source[size_t(f)] < 0 && !FFieldData.Items(f).LocalOnly)
            source[size_t(f)] = p;
    }

    const int packetRows = packet.RowCount();
    // With 100 records held and 250 in the packet, first is 100 and 150 rows are converted; with
    // 80 in the packet, first is 80 and none are. This relies on the provider returning the held
    // rows first and in the same order.
    const int first = appendBeyondCurrent ? std::min(FRecordCount, packetRows) : 0;
    const int rows = packetRows - first;

    // The store itself is not touched: the rows go in when they are put.
    TNFetchedRows fetched;
    fetched.FData = std::make_unique<TNFetchedRows::TData>();
    TNFetchedRows::TData& data = *fetched.FData;
    data.Rows = rows;
    data.Append = appendBeyondCurrent;
    static const QList<QString> NoCells;
    std::vector<TNPacketColumn> columns;
    // The entries keep addresses into the packet, the field list and FColumns, so none of these
    // may change before ConvertColumns has run. A field without a packet column points at the
    // shared empty list.
    columns.reserve(FColumns.size());
    for (size_t f = 0; f < FColumns.size(); ++f) {
        const int p = source[f];
        columns.push_back({&FFieldData.Items(int(f)), p < 0 ? &NoCells : &packet.Columns[size_t(p)], &FColumns[f],
                           appendBeyondCurrent ? nullptr : &FColumns[f]});
    }
    TNAbsentCells absent;
    data.Columns = ConvertColumns(columns, first, rows, absent);
    data.Headers = std::move(packet.Headers);
    // A packet shorter than the limit means the end was reached. With a limit of 50, 49 rows set
    // the flag, while exactly 50 leave it off even if no more exist; a later FetchAll then finds
    // nothing to append and sets it.
    data.AllFetched = FPacketSize <= 0 || appendBeyondCurrent || packetRows < FPacketSize;
    // The check works on the converted columns, before the store's own rows give way. The orders
    // it sorted travel along in Orders; an append carries none.
    if (!appendBeyondCurrent)
        CheckUniqueIndexes(data.Columns, rows, data.Orders);
    return fetched;
}

void TNDataStore::PutFetchedRows(TNFetchedRows&& fetched)
{
    // Nothing was fetched: a local store just announces its rows again, and a store with a
    // provider is left as it is.
    if (!fetched) {
        if (IsLocal())
            Refetch();
        return;
    }
    // The data is moved out and the caller's object emptied, so the same result cannot be put a
    // second time.
    TNFetchedRows::TData data = std::move(*fetched.FData);
    fetched.FData.reset();
    const size_t rows = size_t(data.Rows);
    if (data.Append) {
        for (size_t f = 0; f < FColumns.size() && f < data.Columns.size(); ++f)
            FColumns[f].Append(data.Columns[f]);
        for (size_t r = 0; r < rows; ++r)
            FRowIDs.push_back(g_NextRowID++);
        FRecordCount += int(rows);
    } else {
        // Listeners must hear of the move before the swap, while their record indexes still fit
        // the rows. The append branch needs no such notice, since existing records keep their
        // places.
        RowsMoving();
        FColumns.swap(data.Columns);
        data.Columns.clear();   // the old rows go now, before anyone is told
        FRowIDs.resize(rows);
        for (size_t r = 0; r < rows; ++r)
            FRowIDs[r] = g_NextRowID++;
        FRecordCount = int(rows);
        // A replacing read drops the old head values before the new ones are set. An append keeps
        // them and overwrites just the names that the packet carries.
        FHeadData.ClearValues();
    }
    for (const auto& [name, value] : data.Headers)
        FHeadData.SetHeadValue(name, value);
    FAllFetched = data.AllFetched;
    FActive = true;
    FRowIDIndexValid = false;
    FRowIDOrder = TRowIDOrder::Unknown;
    // After a replacement the log would speak of rows that are gone; after an append the logged
    // rows are still here.
    if (!data.Append)
        FChangeData.clear();
    // Must come before AdoptIndexOrders, otherwise the orders just adopted would be marked stale
    // again.
    InvalidateIndexes();
    if (!data.Append)
        AdoptIndexOrders(data.Orders);   // the check sorted these rows: no sort again on first use
    Notify(TNStoreChange::Reset, -1, nullptr);
}

quint64 TNDataStore::FieldStamp(int fieldIndex) const { return FColumns.at(size_t(fieldIndex)).Stamp; }

// These members are defined outside the class because destroying a unique_ptr to TData needs the
// complete type of TData.
TNFetchedRows::TNFetchedRows() = default;
TNFetchedRows::~TNFetchedRows() = default;
TNFetchedRows::TNFetchedRows(TNFetchedRows&& other) noexcept = default;
TNFetchedRows& TNFetchedRows::operator=(TNFetchedRows&& other) noexcept = default;
int TNFetchedRows::RowCount() const { return FData ? FData->Rows : 0; }

// With 3 records the indexes 0 to 2 pass, while -1 and 3 raise ENError. An empty store refuses any
// index.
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

// An index out of range gives a row of full width with default items instead of an error, so the
// caller can still read it by field index.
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

// Finds the record of a row ID and leaves index untouched when there is none. The order of the IDs
// is examined once while Unknown; ascending IDs are searched directly, and a hash is built on
// demand only for unordered ones. The order state and hash are caches that change even in this
// const method.
bool TNDataStore::GetByRowID(qint64 rowID, int& index) const
{
    if (FRowIDOrder == TRowIDOrder::Unknown)
        FRowIDOrder = std::is_sorted(FRowIDs.begin(), FRowIDs.end()) ? TRowIDOrder::Ascending : TRowIDOrder::Unordered;
    if (FRowIDOrder == TRowIDOrder::Ascending) {
        // lower_bound gives the first ID not below the one sought, so equality must still be
        // tested. With IDs 1, 3, 7 a search for 3 stops at position 1, and a search for 4 stops at
        // 7 and fails.
        const auto it = std::lower_bound(FRowIDs.begin(), FRowIDs.end(), rowID);
        if (it == FRowIDs.end() || *it != rowID)
            return false;
        index = int(it - FRowIDs.begin());
        return true;
    }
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

// The record index does not pass through CheckRecord here, so the caller must keep it within 0 to
// FRecordCount - 1.
bool TNDataStore::IsNull(int fieldIndex, int recordIndex) const
{
    return FColumns.at(size_t(fieldIndex)).Nulls.at(size_t(recordIndex)) != 0;
}

TNRowItem TNDataStore::GetItem(int fieldIndex, int recordIndex) const
{
    CheckRecord(recordIndex);
    return CellText(FColumns.at(size_t(fieldIndex)), size_t(recordIndex));
}

// Turns the null string that stands for a Null cell into an empty, non-null one. Callers that must
// tell Null from empty text use GetItem or IsNull.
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
    // Nums holds plain integers for dtLong and ticks for dtCurrency, so the column type must be
    // consulted before a stored number is given a meaning.
    switch (col.Type) {
    case dtLong: return Variant(col.Nums[r]);
    case dtCurrency: return Variant(Currency::FromTicks(col.Nums[r]));
    case dtDateTime: return Variant(TDateTime(col.Dates[r]));
    case dtBCD: return Variant(col.Bcds[r]);
    default: return Variant(col.Texts[r]);
    }
}

// A dtLong cell is read without building a Variant. A Null in such a column gives 0, and other
// types fall back to 0 when their value does not convert.
qint64 TNDataStore::GetAsLargeInt(int fieldIndex, int recordIndex) const
{
    CheckRecord(recordIndex);
    const TNStoreColumn& col = FColumns.at(size_t(fieldIndex));
    if (col.Type == dtLong)
        return col.Nulls[recordIndex] ? 0 : col.Nums[recordIndex];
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

// Gives the raw stored number, which for a currency column is its ticks and not the amount. On
// Null or another type it returns false and leaves value as it was.
bool TNDataStore::GetStoredNumber(int fieldIndex, int recordIndex, qint64& value) const
{
    CheckRecord(recordIndex);
    const TNStoreColumn& col = FColumns.at(size_t(fieldIndex));
    if ((col.Type != dtLong && col.Type != dtCurrency) || col.Nulls[recordIndex])
        return false;
    value = col.Nums[recordIndex];
    return true;
}

// Hands out pointers straight into the column, so the view is good only until that column is
// written, resized or replaced. Date and BCD columns get neither Numbers nor Texts here, only the
// type and the Null flags.
TNDataStore::TColumnView TNDataStore::GetColumnView(int fieldIndex) const
{
    const TNStoreColumn& col = FColumns.at(size_t(fieldIndex));
    TColumnView view;
    view.Type = col.Type;
    view.Nulls = col.Nulls.constData();
    if (col.Type == dtLong || col.Type == dtCurrency)
        view.Numbers = col.Nums.constData();
    else if (col.Type == dtString || col.Type == dtUnknown)
        view.Texts = col.Texts.constData();
    return view;
}

// Returns a reference to the stored cell without a copy, valid only while that cell stays in
// place. For columns not kept as text it gives a shared null string, not the number or date as
// text.
const QString& TNDataStore::GetStoredText(int fieldIndex, int recordIndex) const
{
    static const QString Null;
    CheckRecord(recordIndex);
    const TNStoreColumn& col = FColumns.at(size_t(fieldIndex));
    return col.Type == dtString || col.Type == dtUnknown ? col.Texts[recordIndex] : Null;
}

int TNDataStore::CompareCells(int fieldIndex, int recordA, int recordB) const
{
    return CompareColumnCell(FColumns.at(size_t(fieldIndex)), size_t(recordA), size_t(recordB));
}

// The text is converted to the field's type first, so in a dtLong field 9 and "10" compare as
// numbers rather than by their first digit. Text the field does not take raises the conversion
// error of ParseInto.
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

// Copies the keys into one array so that sorting need not go back to the columns. For values 5,
// Null, 5, 2 in records 0 to 3 the ascending order is 1, 3, 0, 2 and the descending one 0, 2, 3,
// 1: ties stay in record order both ways. The result must agree with the general comparison in
// SortRecords.
template <class T>
void SortByNumbers(std::vector<int>& records, const QList<T>& values, const QList<quint8>& nulls,
                   bool descending)
{
    std::vector<TNumericKey<T>> keys(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const size_t r = size_t(records[i]);
        // Null cells get a default value, so two Nulls compare equal and fall through to the
        // record number, whatever their number cells hold.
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

// Orders the record indexes by the keys in turn; no keys leave them as they are. Equal keys end in
// a comparison of record numbers, so the order is total and does not depend on std::sort being
// stable.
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
    // One pass finds the end of the leading ordered part; a list already in order is done here.
    const auto sortedUntil = std::is_sorted_until(records.begin(), records.end(), less);
    if (sortedUntil == records.end())
        return;
    // Rows appended to ordered ones (new local lines): the few sorted, then merged in.
    const size_t tail = size_t(records.end() - sortedUntil);
    // The tail is all that follows the first break. With 1000 records and a tail of 20, 160 is
    // below 1000 and the tail is sorted and merged in; a tail of 125 reaches 1000 and the whole
    // list is sorted.
    if (tail * 8 < records.size()) {
        std::sort(sortedUntil, records.end(), less);
        std::inplace_merge(records.begin(), sortedUntil, records.end(), less);
        return;
    }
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

void TNDataStore::ReserveRows(int count)
{
    for (TNStoreColumn& col : FColumns)
        col.Reserve(count);
    FRowIDs.reserve(size_t(count));
}

int TNDataStore::AppendEmpty(qint64 rowID)
{
    for (TNStoreColumn& col : FColumns)
        col.Resize(FRecordCount + 1);
    return AppendRowID(rowID);
}

// Adds the ID and returns the new record's index, which is the count before the call; the columns
// must already have a cell there. With 7 as the last ID, an ID of 5 turns Ascending into
// Unordered. A hash that is not valid is left alone, as GetByRowID rebuilds it.
int TNDataStore::AppendRowID(qint64 rowID)
{
    if (FRowIDOrder == TRowIDOrder::Ascending && !FRowIDs.empty() && rowID < FRowIDs.back())
        FRowIDOrder = TRowIDOrder::Unordered;
    FRowIDs.push_back(rowID);
    if (FRowIDIndexValid)
        FRowIDIndex.insert(rowID, FRecordCount);
    return FRecordCount++;
}

// The count must drop first, since the columns are cut to the new FRecordCount.
void TNDataStore::RemoveLast()
{
    RemoveLastRowID();
    for (TNStoreColumn& col : FColumns) {
        col.Resize(FRecordCount);
        col.Stamp = NextStamp();
    }
}

// Takes away the last ID and lowers the count, but leaves the columns longer than the count: the
// caller has to trim or reuse that place. Needs at least one record.
void TNDataStore::RemoveLastRowID()
{
    --FRecordCount;
    if (FRowIDIndexValid)
        FRowIDIndex.remove(FRowIDs.back());
    FRowIDs.pop_back();
}

// Staged is a vector of TNCell by field index, and its cells are moved out, so it is spent
// afterwards despite the const pointer. Returns the new record, or -1 when the indexes did not
// keep it. The row ID used by a dropped row is not given out again.
int TNDataStore::AddStaged(const void* staged, bool notify, const void* source)
{
    auto& cells = *static_cast<std::vector<TNCell>*>(const_cast<void*>(staged));
    const int record = AppendEmpty(g_NextRowID++);
    for (size_t f = 0; f < FColumns.size() && f < cells.size(); ++f)
        PutCell(FColumns[f], size_t(record), std::move(cells[f]));
    bool kept = false;
    try {
        // The cells must be in the columns before this call, since the indexes read the key from
        // there. An error raised here takes the row out again before it goes on.
        kept = IndexRecord(record);
    } catch (...) {
        RemoveLast();
        throw;
    }
    if (!kept) {
        RemoveLast();
        return -1;
    }
    // Logged only once the row is kept, so a dropped row leaves no trace in the change log.
    RecordChange(ckInsert, record);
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
        // A stale index without a uniqueness rule is sorted anew from the columns when next
        // needed, so there is nothing to move. A stale unique one must be rebuilt now, or it could
        // not tell whether the new key is already present.
        if (ix.FDirty && !ix.FUnique)
            continue;
        if (ix.FDirty)
            ix.Rebuild();   // records set aside stay there unless this one moves
        if (ix.FFieldIndexes.empty())
            continue;
        const bool changes = std::any_of(cells.begin(), cells.end(), [&](const TNFieldCell& c) {
            return ix.HasField(c.Field)
                && CompareColumnWithCell(FColumns[size_t(c.Field)], size_t(index), c.Cell) != 0;
        });
        if (changes)
            moved.push_back(&ix);
    }
    // The record has to leave the indexes while the columns still hold the key it was filed under.
    for (TNIndexDef* ix : moved)
        ix->Take(index);

    std::vector<TNFieldCell> old;
    old.reserve(cells.size());
    for (TNFieldCell& c : cells) {
        TNStoreColumn& col = FColumns[size_t(c.Field)];
        old.push_back({c.Field, GetCell(col, size_t(index))});
        PutCell(col, size_t(index), std::move(c.Cell));
        col.Stamp = NextStamp();
    }
    for (size_t i = 0; i < moved.size(); ++i) {
        if (moved[i]->Put(index))
            continue;
        // If the second of three moved indexes refuses the key, the record leaves the first one
        // again under the new key, the old cells return, and all three file it under the old key.
        // Only then is the violation reported, so its handler sees the row as it was before the
        // write.
        for (size_t k = 0; k < i; ++k)
            moved[k]->Take(index);
        for (TNFieldCell& c : old)
            PutCell(FColumns[size_t(c.Field)], size_t(index), std::move(c.Cell));
        for (TNIndexDef* ix : moved)
            ix->Put(index);   // the old key was unique before
        ViolationFor(moved[i]);
        return;
    }
    RecordChange(ckModify, index);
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

// Writes the whole row: fields beyond the end of a short row become Null. UpdateRowValues differs,
// as it leaves fields that are not given untouched. Texts are all converted before the store
// changes, so a bad one leaves the row as it was.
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

// The value is converted before anything is written, so a conversion error changes nothing. A
// field that an index orders by takes the way through UpdateStaged, which can move the record or
// refuse the key.
void TNDataStore::SetValue(int fieldIndex, int recordIndex, const Variant& value)
{
    CheckRecord(recordIndex);
    TNCell cell;
    VariantInto(FFieldData.Items(fieldIndex), value, cell);
    if (FieldIndexed(fieldIndex)) {
        std::vector<TNFieldCell> cells(1);
        cells[0] = {fieldIndex, std::move(cell)};
        UpdateStaged(recordIndex, &cells, true, nullptr);
        return;
    }
    // No index orders by the field: the cell is written as it is.
    TNStoreColumn& col = FColumns[size_t(fieldIndex)];
    PutCell(col, size_t(recordIndex), std::move(cell));
    col.Stamp = NextStamp();
    Notify(TNStoreChange::RowChanged, recordIndex, nullptr);
}

bool TNDataStore::FieldIndexed(int fieldIndex) const
{
    // A stale unique index may hold the field: it is checked the long way.
    return std::any_of(FIndexDefs.FItems.begin(), FIndexDefs.FItems.end(), [&](const auto& ix) {
        // A stale index without a uniqueness rule does not count: it reads the columns when it is
        // rebuilt, and so picks up a cell written directly.
        return ix->FUnique ? (ix->FDirty || ix->HasField(fieldIndex)) : (!ix->FDirty && ix->HasField(fieldIndex));
    });
}

void TNDataStore::SetAsCurrency(int fieldIndex, int recordIndex, Currency value)
{
    CheckRecord(recordIndex);
    if (FColumns.at(size_t(fieldIndex)).Type != dtCurrency) {
        SetValue(fieldIndex, recordIndex, Variant(value));
        return;
    }
    if (FieldIndexed(fieldIndex)) {
        std::vector<TNFieldCell> cells(1);
        cells[0].Field = fieldIndex;
        cells[0].Cell.Null = false;
        cells[0].Cell.Num = value.Ticks();
        UpdateStaged(recordIndex, &cells, true, nullptr);
        return;
    }
    // No index orders by the field: the cell is written as it is.
    TNStoreColumn& col = FColumns[size_t(fieldIndex)];
    // The value and the Null flag go together; with the flag left on, the cell would still read as
    // Null.
    col.Nums[recordIndex] = value.Ticks();
    col.Nulls[recordIndex] = 0;
    col.Stamp = NextStamp();
    Notify(TNStoreChange::RowChanged, recordIndex, nullptr);
}

void TNDataStore::SetAsString(int fieldIndex, int recordIndex, const QString& text)
{
    SetValue(fieldIndex, recordIndex, Variant(text));
}

// A trial conversion into a scratch cell; the store is not changed. Only EConvertError means the
// text does not fit, and other errors go on to the caller.
bool TNDataStore::AcceptsText(int fieldIndex, const QString& text) const
{
    TNCell cell;
    try {
        ParseInto(FFieldData.Items(fieldIndex), text, cell);
    } catch (const EConvertError&) {
        return false;
    }
    return true;
}

// Text fields and empty text are accepted at once, and plain numbers are tested without building a
// QString. A number the quick reader does not take is not refused yet: the full conversion in
// AcceptsText decides.
bool TNDataStore::AcceptsUtf8(int fieldIndex, const char* text) const
{
    const TNDataType type = FFieldData.Items(fieldIndex).DataType();
    qint64 value = 0;
    if (type == dtString || !*text
        || ((type == dtLong || type == dtCurrency) && ReadPlainNumber(text, type == dtLong ? 0 : 4, value)))
        return true;
    return AcceptsText(fieldIndex, QString::fromUtf8(text, qsizetype(std::strlen(text))));
}

void TNDataStore::DeleteRow(int index, const void* source)
{
    CheckRecord(index);
    // The log entry and the index removal below both come before the cells are erased, because
    // they need the row's values and key.
    RecordChange(ckDelete, index);
    RowsMoving();
    for (auto& ix : FIndexDefs.FItems)
        if (!ix->FDirty)
            ix->Take(index);
    for (TNStoreColumn& col : FColumns) {
        col.EraseAt(index);
        col.Stamp = NextStamp();
    }
    FRowIDs.erase(FRowIDs.begin() + index);
    --FRecordCount;
    FRowIDIndexValid = false;
    // Records after the deleted one move up by one. With the order 3, 0, 2, 1 and record 1
    // deleted, 3, 0, 2 is left and becomes 2, 0, 1. The sorting itself holds, so no rebuild is
    // needed.
    for (auto& ix : FIndexDefs.FItems)
        if (!ix->FDirty)
            for (int& r : ix->FOrder)
                if (r > index)
                    --r;
    Notify(TNStoreChange::RowDeleted, index, source);
}

// Takes the list by value because it is sorted and freed of duplicates here. The rows leave in one
// pass with one Reset at the end, and the indexes are sorted anew later instead of being
// renumbered for each row.
void TNDataStore::DeleteRows(std::vector<int> records)
{
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    if (records.empty())
        return;
    // The list is sorted, so checking its two ends covers all the indexes between them, before
    // anything is logged or moved.
    CheckRecord(records.front());
    CheckRecord(records.back());
    for (int record : records)
        RecordChange(ckDelete, record);
    RowsMoving();
    std::vector<quint8> gone(size_t(FRecordCount), 0);
    for (int record : records)
        gone[size_t(record)] = 1;
    for (TNStoreColumn& col : FColumns) {
        col.Compact(gone);
        col.Stamp = NextStamp();
    }
    // Kept IDs slide down over the gaps: 10, 11, 12, 13 without records 1 and 2 becomes 10, 13.
    // Compact has to leave the cells in the same order, or IDs and rows would part.
    size_t kept = 0;
    for (size_t r = 0; r < FRowIDs.size(); ++r)
        if (!gone[r])
            FRowIDs[kept++] = FRowIDs[r];
    FRowIDs.resize(kept);
    FRecordCount = int(kept);
    FRowIDIndexValid = false;   // the order of the row IDs stays
    InvalidateIndexes();
    Notify(TNStoreChange::Reset, -1, nullptr);
}

// ---- update bracket and notification ----------------------------------------

void TNDataStore::BeginUpdate() { ++FUpdateCount; }

// Only the outermost call sends a notice, and only if something changed in between. A call without
// a matching BeginUpdate is ignored.
void TNDataStore::EndUpdate()
{
    if (FUpdateCount <= 0)
        return;
    // The flag falls before Notify, so a listener that opens an update of its own does not start
    // with an old change pending.
    if (--FUpdateCount == 0 && FChangedInUpdate) {
        FChangedInUpdate = false;
        Notify(TNStoreChange::Reset, -1, nullptr);
    }
}

// Announces a move once; further calls are silent until Notify outside an update clears the flag.
// The flag is raised before the listeners run, so a move started by one of them is not announced
// again.
void TNDataStore::RowsMoving()
{
    if (FRowsMovingTold)
        return;
    FRowsMovingTold = true;
    FListeners.ForEach([this](INDataStoreListener* l) { l->DataStoreRowsMoving(this); });
}

void TNDataStore::Notify(TNStoreChange change, int record, const void* source)
{
    // Inside an update the record and source are dropped; the Reset at the end stands for all the
    // changes.
    if (FUpdateCount > 0) {
        FChangedInUpdate = true;
        return;
    }
    // The next move of rows is told again.
    FRowsMovingTold = false;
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
    // The columns are built aside and swapped in at the end, so a text that dest's field does not
    // take raises an error before dest has changed.
    std::vector<TNStoreColumn> fresh(dest->FColumns.size());
    TNCell cell;
    for (size_t f = 0; f < fresh.size(); ++f) {
        TNStoreColumn& col = fresh[f];
        col = dest->FColumns[f].EmptyLike();
        const TNFieldDataItem& item = dest->FFieldData.Items(int(f));
        const int s = GetFieldIndex(item.Name());
        if (s < 0) {
            col.Resize(qsizetype(rows));
            continue;
        }
        const TNStoreColumn& src = FColumns[size_t(s)];
        // A BCD field with scale 0 takes the source's cells at any scale. Otherwise a dest scale
        // of 2 against a source scale of 4 sends the cells through text, so they are converted
        // again for dest's field.
        const bool sameScale = col.Type != dtBCD || item.Scale() == 0 || item.Scale() == src.Scale;
        if (src.Type == col.Type && sameScale) {   // shared until either side writes
            col.Nums = src.Nums;
            col.Dates = src.Dates;
            col.Texts = src.Texts;
            col.Bcds = src.Bcds;
            col.Nulls = src.Nulls;
            continue;
        }
        col.Resize(qsizetype(rows));
        for (size_t r = 0; r < rows; ++r) {
            ParseInto(item, CellText(src, r), cell);
            PutCell(col, r, std::move(cell));
        }
    }
    dest->RowsMoving();
    dest->FColumns.swap(fresh);
    // The copy keeps the row IDs, so one ID finds the same row in both stores. PutRowsOf gives new
    // IDs instead.
    dest->FRowIDs = FRowIDs;
    dest->FRecordCount = FRecordCount;
    dest->FRowIDIndexValid = false;
    dest->FRowIDOrder = TRowIDOrder::Unknown;
    dest->InvalidateIndexes();
    dest->Notify(TNStoreChange::Reset, -1, nullptr);
}

// ---- XML rows ---------------------------------------------------------------------

void TNDataStore::GetXMLRow(int index, IXMLDOMElement element) const
{
    CheckRecord(index);
    // An element without attributes can have them appended with no search for an existing name,
    // which relies on field names being unique. Otherwise setAttribute replaces the old values.
    const bool fresh = element.attributeCount() == 0;
    TNumberText buffer;
    QString holder;
    for (size_t f = 0; f < FColumns.size(); ++f) {
        const QString& name = FFieldData.Items(int(f)).Name();
        const QStringView text = CellTextView(FColumns[f], size_t(index), buffer, holder);
        if (fresh)
            element.appendAttribute(name, text);
        else
            element.setAttribute(name, text);
    }
}

namespace {
// Attribute name -> field index. Rows of one kind name their attributes
// alike, so a name that is the one last seen at its place takes that place's
// field without a look-up: each column's name is looked up once.
class TAttributeFields
{
public:
    using TSeen = std::vector<std::pair<QByteArray, int>>;   // name, field, by place

    explicit TAttributeFields(const TNFieldData& fields) : FFields(fields), FSeen(FOwn) {}
    // Names seen by earlier rows, kept by the caller.
    TAttributeFields(const TNFieldData& fields, TSeen& seen) : FFields(fields), FSeen(seen) {}

    // Rows with ID and NAME look both names up in the first row and only compare strings after
    // that. If a later row lacks ID, NAME arrives at place 0, does not match, is looked up and
    // takes over that place. A name without a field is remembered as -1 just the same.
    int IndexOf(size_t place, const char* name)
    {
        if (place < FSeen.size() && std::strcmp(FSeen[place].first.constData(), name) == 0)
            return FSeen[place].second;
        if (place >= FSeen.size())
            FSeen.resize(place + 1);
        FSeen[place] = {QByteArray(name), FFields.IndexOf(QString::fromUtf8(name))};
        return FSeen[place].second;
    }

private:
    const TNFieldData& FFields;
    TSeen FOwn;
    TSeen& FSeen;
};

template <class Fn>
void ForEachFieldAttribute(TAttributeFields& fields, const IXMLDOMElement& element, Fn fn)
{
    // The place counts attributes that belong to no field as well, so it stays the attribute's
    // position in the element and the names seen line up from row to row.
    size_t place = 0;
    for (XmlAttribute attr : element.attributes()) {
        const int f = fields.IndexOf(place++, attr.nameData());
        if (f >= 0)
            fn(f, attr);
    }
}

// The cells of a row element, one per field (a field without attribute stays Null).
void ReadXMLCells(const TNFieldData& fields, TAttributeFields& names, const IXMLDOMElement& element,
                  std::vector<TNCell>& cells)
{
    cells.assign(size_t(fields.Count()), TNCell());
    ForEachFieldAttribute(names, element, [&](int f, const XmlAttribute& attr) {
        ParseInto(fields.Items(f), attr.value(), cells[size_t(f)]);
    });
}
} // namespace

// Remembered names hold field indexes, or -1 for names unknown at the time, so they are dropped
// when the number of fields changes.
std::vector<std::pair<QByteArray, int>>& TNDataStore::XmlNamesSeen() const
{
    if (FXmlNamesFieldCount != FFieldData.Count()) {
        FXmlNames.clear();
        FXmlNamesFieldCount = FFieldData.Count();
    }
    return FXmlNames;
}

int TNDataStore::AddXMLRow(const IXMLDOMElement& element, bool notify)
{
    TAttributeFields names(FFieldData, XmlNamesSeen());
    std::vector<TNCell> cells;
    ReadXMLCells(FFieldData, names, element, cells);
    return AddStaged(&cells, notify, nullptr);
}

// Returns one entry per element: its record, or -1 if the indexes did not keep it. An error takes
// out all rows added by this call. Listeners get at most one Reset for the whole batch.
std::vector<int> TNDataStore::AddXMLRows(const std::vector<IXMLDOMElement>& elements,
                                         const std::vector<TNFixedCell>& fixed)
{
    // The fixed cells are converted once; a field with one takes no attribute.
    std::vector<std::pair<int, TNCell>> fixedCells;
    std::vector<quint8> isFixed(FColumns.size(), 0);
    for (const TNFixedCell& cell : fixed) {
        if (cell.Field < 0 || size_t(cell.Field) >= FColumns.size())
            continue;
        fixedCells.emplace_back(cell.Field, TNCell());
        ParseInto(FFieldData.Items(cell.Field), cell.Text, fixedCells.back().second);
        isFixed[size_t(cell.Field)] = 1;
    }
    const int first = FRecordCount;
    const size_t changesBefore = FChangeData.size();
    const bool changedBefore = FChangedInUpdate;
    const TRowIDOrder orderBefore = FRowIDOrder;
    std::vector<int> records(elements.size(), -1);
    BeginUpdate();
    try {
        // Every column grows once; a row the violation handler drops leaves
        // its place to the next element.
        const qsizetype rows = qsizetype(first) + qsizetype(elements.size());
        std::vector<TNColumnCells> cells;
        cells.reserve(FColumns.size());
        for (TNStoreColumn& col : FColumns) {
            col.Resize(rows);
            cells.emplace_back(col);
        }
        FRowIDs.reserve(size_t(rows));
        TAttributeFields names(FFieldData, XmlNamesSeen());
        TNCell scratch;
        // The change rows as RecordChange writes them, their cells read from
        // the columns as they are at the end (TNChangeCells).
        const bool logged = FAllowChangeData && !FBulkLoad;
        for (size_t i = 0; i < elements.size(); ++i) {
            // The place follows the record count, not i. With 10 records held and the second of
            // three elements dropped, the third is written to row 11 and the result is 10, -1, 11.
            const size_t row = size_t(FRecordCount);
            ForEachFieldAttribute(names, elements[i], [&](int f, const XmlAttribute& attr) {
                if (!isFixed[size_t(f)])
                    PutAttributeText(FFieldData.Items(f), cells[size_t(f)], row, attr, scratch);
            });
            // PutCell consumes the cell it is given, and the fixed cell is needed again for the
            // next row, so a copy goes in.
            for (const auto& [f, cell] : fixedCells)
                PutCell(FColumns[size_t(f)], row, TNCell(cell));
            const int record = AppendRowID(g_NextRowID++);
            if (!IndexRecord(record)) {
                RemoveLastRowID();
                // The next element reuses this place and writes just the attributes it has;
                // without this wipe it would inherit the dropped row's other cells.
                for (TNStoreColumn& col : FColumns)
                    PutCell(col, row, TNCell());
                continue;
            }
            if (logged)
                FChangeData.push_back(TNChangeRow{quint8(ckInsert), FRowIDs.back(), {}});
            FChangedInUpdate = true;
            records[i] = record;
        }
        // Dropped elements leave unused places at the end, which are cut off here.
        for (TNStoreColumn& col : FColumns)
            col.Resize(FRecordCount);
        if (logged && FRecordCount > first) {
            // One copy of the columns is shared by all the new change rows, so later writes to the
            // store do not alter the log. Each kept record pushed exactly one change, so with
            // first 10 and changesBefore 4, change 4 belongs to record 10 and change 5 to record
            // 11.
            const auto asWere = std::make_shared<const TNColumnsAsWere>(TNColumnsAsWere{FColumns});
            for (size_t c = changesBefore; c < FChangeData.size(); ++c)
                FChangeData[c].Row = TNChangeCells(asWere, first + int(c - changesBefore));
        }
    } catch (...) {
        while (FRecordCount > first)
            RemoveLastRowID();
        for (TNStoreColumn& col : FColumns) {
            col.Resize(first);
            col.Stamp = NextStamp();
        }
        FRowIDOrder = orderBefore;
        FChangeData.resize(changesBefore);
        InvalidateIndexes();
        // Set back before EndUpdate, so that a batch that failed sends no Reset of its own, while
        // a change pending from an enclosing update is still announced.
        FChangedInUpdate = changedBefore;
        EndUpdate();
        throw;
    }
    EndUpdate();
    return records;
}

// Only fields named by an attribute are written; the others keep their values.
void TNDataStore::UpdateXMLRow(int index, const IXMLDOMElement& element, bool notify)
{
    CheckRecord(index);
    std::vector<TNFieldCell> cells;
    TAttributeFields names(FFieldData, XmlNamesSeen());
    ForEachFieldAttribute(names, element, [&](int f, const XmlAttribute& attr) {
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
    std::vector<IXMLDOMElement> rows;
    for (const IXMLDOMElement& row : element.childElements())
        rows.push_back(row);
    ReplaceRows([&] {
        // Keeps the loaded rows out of the change log. If AddXMLRows raises, the line that lowers
        // the flag is skipped and ReplaceRows lowers it in its handler.
        FBulkLoad = true;
        AddXMLRows(rows);
        FBulkLoad = false;
    });
}

// Replaces this store's rows with those of source, matched by field name. Unlike CopyInTo it gives
// the rows new IDs and turns Null texts into empty ones. Fields that source lacks get a column
// without values.
void TNDataStore::PutRowsOf(const TNDataStore& source)
{
    if (&source == this)
        return;
    const size_t rows = size_t(source.FRecordCount);
    // The new columns first: a cell this store's field does not take leaves the rows as they were.
    std::vector<TNStoreColumn> fresh(FColumns.size());
    std::vector<int> exactFrom(FColumns.size(), -1);   // the source field a column is an exact copy of
    TNCell cell;
    const QString empty(QLatin1String(""));
    for (size_t f = 0; f < fresh.size(); ++f) {
        TNStoreColumn& col = fresh[f];
        col = FColumns[f].EmptyLike();
        const TNFieldDataItem& item = FFieldData.Items(int(f));
        const int s = source.FFieldData.IndexOf(item.Name());
        if (s < 0) {
            col.Resize(qsizetype(rows));
            continue;
        }
        const TNStoreColumn& src = source.FColumns[size_t(s)];
        const bool sameScale = col.Type != dtBCD || item.Scale() == 0 || item.Scale() == src.Scale;
        // Date columns are not shared even when the types match: they go through text below, and
        // so do not count as exact copies when index orders are adopted.
        if (src.Type == col.Type && col.Type != dtDateTime && sameScale) {   // shared until either side writes
            col.Nums = src.Nums;
            col.Texts = src.Texts;
            col.Bcds = src.Bcds;
            col.Nulls = src.Nulls;
            // Looking for a Null first means the shared texts are written to, and thereby copied,
            // only when there is something to change.
            if ((col.Type == dtString || col.Type == dtUnknown) && col.Nulls.contains(quint8(1))) {
                // An XML row carries a Null text as "": an empty text, not Null.
                for (size_t r = 0; r < rows; ++r)
                    if (col.Nulls[qsizetype(r)]) {
                        col.Texts[qsizetype(r)] = empty;
                        col.Nulls[qsizetype(r)] = 0;
                    }
            }
            exactFrom[f] = s;
            continue;
        }
        col.Resize(qsizetype(rows));
        for (size_t r = 0; r < rows; ++r) {
            const QString text = CellText(src, r);
            ParseInto(item, text.isNull() ? empty : text, cell);
            PutCell(col, r, std::move(cell));
        }
    }
    ReplaceRows([&] {
        FColumns.swap(fresh);
        FRowIDs.resize(rows);
        for (size_t r = 0; r < rows; ++r)
            FRowIDs[r] = g_NextRowID++;
        FRecordCount = int(rows);
        FRowIDIndexValid = false;
        // The IDs were just taken from the rising counter, so the order is known and GetByRowID
        // need not scan for it.
        FRowIDOrder = TRowIDOrder::Ascending;
        AdoptIndexOrdersOf(source, exactFrom);
    });
}

// An index over columns copied exactly from source's takes source's built order
// of the same fields: the same rows in the same order sort the same.
void TNDataStore::AdoptIndexOrdersOf(const TNDataStore& source, const std::vector<int>& exactFrom)
{
    for (auto& index : FIndexDefs.FItems) {
        TNIndexDef& ix = *index;
        if (!ix.ResolveFields())
            continue;
        for (const auto& other : source.FIndexDefs.FItems) {
            const TNIndexDef& sx = *other;
            // An order with fewer entries than there are records does not cover all of them and is
            // passed over.
            if (!sx.Built() || sx.FFieldIndexes.size() != ix.FFieldIndexes.size()
                || sx.FOrder.size() != size_t(FRecordCount))
                continue;
            bool same = true;
            // Fields are compared place by place through exactFrom. If this index orders by field
            // 2 and exactFrom[2] is 5, the source index must have 5 at the same place. A converted
            // column has -1 there and does not match.
            for (size_t k = 0; k < ix.FFieldIndexes.size() && same; ++k)
                same = exactFrom[size_t(ix.FFieldIndexes[k])] == sx.FFieldIndexes[k];
            if (!same)
                continue;
            ix.FOrder = sx.FOrder;
            ix.FAppended.clear();
            ix.FDirty = false;
            break;
        }
    }
}

// Empties the store, lets fill put in the new columns, row IDs and count, and brings the old rows
// back if fill or the unique check raises. On success the change log is cleared and one Reset is
// due, sent now or at the end of an enclosing update.
void TNDataStore::ReplaceRows(const std::function<void()>& fill)
{
    RowsMoving();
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
        FRowIDOrder = TRowIDOrder::Unknown;
        InvalidateIndexes();
    };
    const TNChangeData oldChanges = FChangeData;
    BeginUpdate();
    try {
        FColumns.resize(oldColumns.size());
        for (size_t f = 0; f < FColumns.size(); ++f)
            FColumns[f] = oldColumns[f].EmptyLike();
        FRecordCount = 0;
        FRowIDIndex.clear();
        FRowIDIndexValid = true;
        FRowIDOrder = TRowIDOrder::Ascending;
        InvalidateIndexes();
        fill();
        // Checked inside the try block, so that a violation raised here still brings back the old
        // rows.
        CheckUniqueIndexes();
    } catch (...) {
        FBulkLoad = false;
        // The old rows must be back before EndUpdate, which can notify listeners if an outer
        // change is pending; they would otherwise read a half-filled store.
        restore();
        FChangeData = oldChanges;
        FChangedInUpdate = changedBefore;
        if (!changedBefore)
            FRowsMovingTold = false;   // no notice follows: the rows stayed
        EndUpdate();
        throw;
    }
    FChangeData.clear();
    // Set directly, so that a Reset goes out even when fill added no rows: the old ones are gone
    // all the same.
    FChangedInUpdate = true;
    EndUpdate();
}

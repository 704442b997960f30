/*
 * Presents the records of a TNDataStore as numbered rows with a current one, after filtering and
 * sorting them. Three numberings meet here: a record is an index in the store, a view position is
 * an index in FView, and a row is what callers see, which is the view position plus a shift while
 * an unsaved insert row sits among the rows. Changes arrive through DataStoreChanged, or directly
 * from WriteBuffer and Delete, which pass themselves as the source so that their own notice is
 * skipped. Edits collect in FBuffer until Post writes them or Cancel drops them. Field reads go
 * through FieldValue, which a TNDataSetContext can point at another record for a while. Observers
 * hear of the result, and TDataSource passes it on as events for bound controls.
 */
#include "Brondal/NDataSet.h"

#include <algorithm>
#include <utility>

namespace {
// Field lists are split once per text: lookup fields and finds ask for every row.
QStringList SplitNames(const QString& names)
{
    // Shared by all data sets and keyed by the exact text, so "A;B" and "A; B" are two entries
    // with the same result. Lists are returned by value, so clearing the cache does not pull one
    // from under a caller.
    static QHash<QString, QStringList> split;
    if (const auto it = split.constFind(names); it != split.constEnd())
        return it.value();
    QStringList out;
    for (const QString& part : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    if (split.size() >= 256)   // the texts are the program's own; a bound all the same
        split.clear();
    split.insert(names, out);
    return out;
}

bool IsBlank(const Variant& value)
{
    return VarIsClear(value) || (value.IsString() && value.AsString().isEmpty());
}

// With either option the values are compared as text, so the search "Iva" finds "Ivanov" under
// loPartialKey. The rule for blanks further down applies only to the exact comparison.
bool Matches(const Variant& value, const Variant& search, TLocateOptions options)
{
    if (options & (loCaseInsensitive | loPartialKey)) {
        const QString a = VarToStr(value), b = VarToStr(search);
        const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        return (options & loPartialKey) ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
    }
    // Null and the empty text are one value (the store's rule for finding rows).
    const bool blank = IsBlank(value), searchBlank = IsBlank(search);
    if (blank || searchBlank)
        return blank == searchBlank;
    return value == search || VarIdEquals(value, search);
}

// The search value for key i of count. Keys past the end of an array get Null, and a plain value
// serves only a single key: 5 given for two keys yields Null for both, not 5 for the first.
Variant ItemOf(const Variant& values, int i, int count)
{
    if (values.IsArray())
        return i < values.ArrayCount() ? values.At(i) : Variant::Null();
    return (i == 0 && count == 1) ? values : Variant::Null();
}
} // namespace

// Switches which record field reads see; restores on leaving.
struct TNDataSetContext
{
    // The initialisers save the old settings before the body replaces them. That lets contexts
    // nest: a calculation handler that reads another row gets its own record back afterwards.
    TNDataSetContext(const TNDataSet* ds, int record, bool buffer, TDataSetState inner, std::vector<Variant>* target)
        : FDs(ds), FOverride(ds->FOverride), FRecord(ds->FActiveRecord), FBuffer(ds->FActiveIsBuffer),
          FInner(ds->FInnerState), FTarget(ds->FCalcTarget)
    {
        ds->FOverride = true;
        ds->FActiveRecord = record;
        ds->FActiveIsBuffer = buffer;
        ds->FInnerState = inner;
        ds->FCalcTarget = target;
    }
    // Restoring in the destructor also covers a filter or calculation handler that throws;
    // otherwise later field reads would stay on the wrong record.
    ~TNDataSetContext()
    {
        FDs->FOverride = FOverride;
        FDs->FActiveRecord = FRecord;
        FDs->FActiveIsBuffer = FBuffer;
        FDs->FInnerState = FInner;
        FDs->FCalcTarget = FTarget;
    }
    const TNDataSet* FDs;
    bool FOverride;
    int FRecord;
    bool FBuffer;
    TDataSetState FInner;
    // Where calculated values are being collected; null in contexts that only read.
    std::vector<Variant>* FTarget;
};

TNDataSet::TNDataSet(TComponent* owner) : TComponent(owner) {}

// Observers are told first, while the fields are still attached and can be read.
TNDataSet::~TNDataSet()
{
    FObservers.ForEach([this](IDataSetObserver* o) { o->DataSetDestroyed(this); });
    if (FStore)
        FStore->RemoveListener(this);
    // The fields are detached from a copy, with the member list already empty. A FieldRemoved call
    // arriving meanwhile finds nothing and returns, so the loop is not disturbed.
    const auto fields = FFields;
    FFields.clear();
    FFieldPos.clear();
    for (TField* f : fields)
        f->SetDataSet(nullptr);
}

// ---- binding ----------------------------------------------------------------------

void TNDataSet::SetDataStore(TNDataStore* store)
{
    if (store == FStore)
        return;
    // Closing comes before the switch because the view holds record indexes of the old store, and
    // BeforeClose handlers may still read its rows.
    if (Active())
        Close();
    if (FStore)
        FStore->RemoveListener(this);
    FStore = store;
    if (FStore)
        FStore->AddListener(this);
}

// Goes inactive without Close, since the store can no longer serve a BeforeClose handler. FStore
// is cleared before the notice, so observers that react find a closed set with no rows.
void TNDataSet::DataStoreDestroyed(TNDataStore* store)
{
    if (store != FStore)
        return;
    if (Active()) {
        FState = dsInactive;
        FView.clear();
        ViewChanged();
        FCurrent = -1;
        FCalcRecord = -1;
        DropLookupIndexes();
    }
    FStore = nullptr;
    NotifyReset();
}

// On a closed data set only the text is kept; Open resolves it. On an open one a pending edit is
// posted or cancelled before the rows move.
void TNDataSet::SetIndexFieldNames(const QString& fields)
{
    FIndexFieldNames = fields;
    if (!Active())
        return;
    CheckBrowseMode();
    ResolveSortKeys();
    // GetRowID is evaluated before RebuildView empties the view, so the current record is followed
    // to its new place in the order.
    RebuildView(GetRowID(), FCurrent);
    NotifyReset();
}

// Setting the same value does nothing, so a filter handler whose condition has changed needs a
// rebuild such as SoftRefresh to take effect.
void TNDataSet::SetFiltered(bool filtered)
{
    if (filtered == FFiltered)
        return;
    FFiltered = filtered;
    if (!Active())
        return;
    CheckBrowseMode();
    RebuildView(GetRowID(), FCurrent);
    NotifyReset();
}

// ---- fields -------------------------------------------------------------------------

TField* TNDataSet::FindField(const QString& name) const
{
    // Names compare without case; if two fields share a name, the one added first wins.
    for (TField* f : FFields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

TField* TNDataSet::FieldByName(const QString& name) const
{
    if (TField* f = FindField(name))
        return f;
    throw EDatabaseError(QStringLiteral("%1: поле \"%2\" не найдено").arg(Name(), name));
}

void TNDataSet::RemoveField(TField* field)
{
    if (field && field->DataSet() == this)
        field->SetDataSet(nullptr);
}

void TNDataSet::FieldAdded(TField* field)
{
    FFields.push_back(field);
    FFieldPos.clear();
    // FBuffer and FOldValues run parallel to FFields, so a field added during an edit needs its
    // slot in both.
    if (FState == dsEdit || FState == dsInsert) {
        FBuffer.push_back(Variant::Null());
        FOldValues.push_back(Variant::Null());
    }
    FieldPropertiesChanged();
}

void TNDataSet::FieldRemoved(TField* field)
{
    auto it = std::find(FFields.begin(), FFields.end(), field);
    if (it == FFields.end())
        return;
    const size_t pos = size_t(it - FFields.begin());
    FFields.erase(it);
    // Must be cleared by hand: FieldPos notices a stale map only by its size, and a removal
    // followed by an addition would leave the size unchanged while the positions had shifted.
    FFieldPos.clear();
    if (pos < FBuffer.size())
        FBuffer.erase(FBuffer.begin() + qsizetype(pos));
    if (pos < FOldValues.size())
        FOldValues.erase(FOldValues.begin() + qsizetype(pos));
    FieldPropertiesChanged();
}

// Drops everything derived from the field list, namely store columns, calculated values and lookup
// indexes, before observers are told, so what they read back is already based on the new fields.
void TNDataSet::FieldPropertiesChanged()
{
    ResolveColumns();
    FCalcRecord = -1;
    FBufferCalcValid = false;
    DropLookupIndexes();
    NotifyObservers([this](IDataSetObserver* o) { o->DataSetFieldsChanged(this); });
}

// The field's index in FFields, which is also its index in FColumns, FBuffer and the calculated
// values; -1 for a field of another data set.
int TNDataSet::FieldPos(const TField* field) const
{
    // Every field read asks: the map is built once per change of the field list.
    if (size_t(FFieldPos.size()) != FFields.size()) {
        FFieldPos.clear();
        FFieldPos.reserve(qsizetype(FFields.size()));
        for (size_t i = 0; i < FFields.size(); ++i)
            FFieldPos.insert(FFields[i], int(i));
    }
    return FFieldPos.value(field, -1);
}

// FColumns holds the store column of each field. It stays -1 for calculated and lookup fields and
// without a store, and readers take a negative column as having no stored value.
void TNDataSet::ResolveColumns()
{
    FColumns.assign(FFields.size(), -1);
    if (!FStore)
        return;
    for (size_t i = 0; i < FFields.size(); ++i)
        if (FFields[i]->FieldKind() == fkData)
            FColumns[i] = FStore->GetFieldIndex(FFields[i]->FieldName());
}

// The data set's own list wins over the store's. A leading minus means descending: "-Date;Name"
// sorts by Date from high to low, then by Name. Names the store does not know are skipped.
void TNDataSet::ResolveSortKeys()
{
    FSortKeys.clear();
    if (!FStore)
        return;
    const QString text = FIndexFieldNames.isEmpty() ? FStore->IndexFields() : FIndexFieldNames;
    for (QString name : SplitNames(text)) {
        const bool descending = name.startsWith(QLatin1Char('-'));
        if (descending)
            name = name.mid(1).trimmed();
        const int column = FStore->GetFieldIndex(name);
        if (column >= 0)
            FSortKeys.push_back({column, descending});
    }
}

// ---- the view ---------------------------------------------------------------------

bool TNDataSet::Accepts(int record) const
{
    // Handlers run only while filtering is on, and OnFilterRecord is asked only about records
    // OnFilter let through.
    if (!FFiltered)
        return true;
    bool accept = true;
    if (OnFilter)
        OnFilter(FStore, TNRowRef(FStore, record), accept);
    if (accept && OnFilterRecord) {
        // Points field reads at the candidate record, so the handler's usual field access tests
        // that one and not the current row.
        TNDataSetContext ctx(this, record, false, dsFilter, nullptr);
        OnFilterRecord(const_cast<TNDataSet*>(this), accept);
    }
    return accept;
}

// A strict order with no ties: records with equal keys are ordered by index, so record 3 comes
// before 7. The binary searches for an insert position and the neighbour test in RowChangedInStore
// depend on this.
bool TNDataSet::Less(int a, int b) const
{
    for (const TSortKey& key : FSortKeys) {
        const int c = FStore->CompareCells(key.Column, a, b);
        if (c != 0)
            return key.Descending ? c > 0 : c < 0;
    }
    return a < b;
}

// Returns true when existing rows changed their slots in FBuf, which makes a map of slots stale.
// FBegin counts the spare slots kept before the first row, so repeated inserts at the front need
// not move everything each time.
bool TNViewRows::Insert(size_t position, int record)
{
    if (position == size()) {
        FBuf.push_back(record);
        return false;
    }
    if (position == 0) {
        if (FBegin == 0) {   // room for as many rows again before the first
            // With 100 rows and no spare room, 100 slots are added in front and the new row takes
            // slot 99. The next 99 front inserts then return false without moving a row. Small
            // views get at least 16 slots.
            const size_t room = std::max<size_t>(16, size());
            FBuf.insert(FBuf.begin(), room, -1);
            FBegin = room;
            FBuf[--FBegin] = record;
            return true;
        }
        FBuf[--FBegin] = record;
        return false;
    }
    FBuf.insert(FBuf.begin() + std::ptrdiff_t(FBegin + position), record);
    return true;
}

// Removes the positions from first up to but not including last. FBegin stays as it is, and the
// rows behind the gap change slots, so callers follow with ViewChanged.
void TNViewRows::Erase(size_t first, size_t last)
{
    FBuf.erase(FBuf.begin() + std::ptrdiff_t(FBegin + first), FBuf.begin() + std::ptrdiff_t(FBegin + last));
}

// Rebuilds the rows from the whole store. The current row becomes the one with keepRowID if it is
// still shown, otherwise fallbackRow limited to the rows there are, and during an insert the
// insert row in either case.
void TNDataSet::RebuildView(qint64 keepRowID, int fallbackRow)
{
    FView.clear();
    ViewChanged();
    FCalcRecord = -1;
    FBufferCalcValid = false;
    DropLookupIndexes();
    if (!FStore)
        return;
    const int n = FStore->GetRecordCount();
    // Records are collected aside, so FView is empty while the filter handlers run and never holds
    // half a result.
    std::vector<int> records;
    records.reserve(size_t(n));
    for (int r = 0; r < n; ++r)
        if (Accepts(r))
            records.push_back(r);
    if (!FSortKeys.empty()) {
        std::vector<TNDataStore::TSortKey> keys;
        for (const TSortKey& key : FSortKeys)
            keys.push_back({key.Column, key.Descending});
        // The store sorts here, while single changes are later placed with Less. Both must give
        // the same order, or the binary searches would put rows in the wrong place.
        FStore->SortRecords(records, keys);
    }
    FView.Assign(std::move(records));
    if (FState == dsInsert)
        FInsertRow = std::clamp(FInsertRow, 0, int(FView.size()));
    int row = keepRowID ? RowOfRowID(keepRowID) : -1;
    // A fallback of 7 with 5 rows gives row 4; with no rows the result is -1, the value for no
    // current row.
    if (row < 0)
        row = std::min(std::max(fallbackRow, 0), RecordCount() - 1);
    if (FState == dsInsert)
        row = FInsertRow;
    FCurrent = row;
    FBof = FCurrent <= 0;
    FEof = RecordCount() == 0;
}

// Counts the unsaved insert row, which has no record in FView yet.
int TNDataSet::RecordCount() const
{
    return int(FView.size()) + (FState == dsInsert ? 1 : 0);
}

// With the insert row at 2, row 1 is FView[1], row 2 gives -1 because it exists only in the
// buffer, and row 3 is FView[2].
int TNDataSet::RowRecord(int row) const
{
    if (row < 0 || row >= RecordCount())
        return -1;
    if (FState == dsInsert) {
        if (row == FInsertRow)
            return -1;
        if (row > FInsertRow)
            --row;
    }
    return FView[size_t(row)];
}

// Gives 0 for the insert row and for rows out of range, so 0 serves throughout as the ID for no
// row.
qint64 TNDataSet::RowID(int row) const
{
    const int record = RowRecord(row);
    return record < 0 ? 0 : FStore->GetRowID(record);
}

// Gives -1 for ID 0, for an ID the store does not know, and for a record the filter hides.
int TNDataSet::RowOfRowID(qint64 rowID) const
{
    int record = -1;
    if (!FStore || !rowID || !FStore->GetByRowID(rowID, record))
        return -1;
    return RowOfRecord(record);
}

// View position of a record, or -1 when it is not shown. The first question after a change scans
// the view; only a second one pays for building the map, so single changes stay cheap.
int TNDataSet::ViewPosOf(int record) const
{
    if (!FViewPosValid && !FViewPosAsked) {
        // One question after a change: a search answers it without the map.
        FViewPosAsked = true;
        const auto it = std::find(FView.begin(), FView.end(), record);
        return it == FView.end() ? -1 : int(it - FView.begin());
    }
    if (!FViewPosValid) {
        FViewPos.assign(FStore ? size_t(FStore->GetRecordCount()) : 0, -1);
        // The map stores slots, not positions, so a row added in front leaves it valid. A record
        // in slot 20 with the first slot at 16 is at position 4; after a front insert the first
        // slot is 15 and the same entry gives 5.
        for (size_t pos = 0; pos < FView.size(); ++pos)
            if (size_t(FView[pos]) < FViewPos.size())
                FViewPos[size_t(FView[pos])] = int(FView.Slot(pos));
        FViewPosValid = true;
    }
    const int slot = record >= 0 && size_t(record) < FViewPos.size() ? FViewPos[size_t(record)] : -1;
    return slot < 0 ? -1 : slot - int(FView.FirstSlot());
}

// The inverse of RowRecord: rows at or after the insert row are shown one lower than their view
// position.
int TNDataSet::RowOfRecord(int record) const
{
    int row = ViewPosOf(record);
    if (row < 0)
        return -1;
    if (FState == dsInsert && row >= FInsertRow)
        ++row;
    return row;
}

qint64 TNDataSet::GetRowID() const
{
    // Inside a row read (a painted cell, calculated fields): the row being read.
    if (FOverride && !FActiveIsBuffer && FActiveRecord >= 0)
        return FStore->GetRowID(FActiveRecord);
    // An edit is tied to its row ID, because record indexes can shift while it is open. The insert
    // row falls through to RowID and yields 0.
    if (FState == dsEdit)
        return FEditRowID;
    return RowID(FCurrent);
}

// Keeps the view in step with one changed record, without a full rebuild.
void TNDataSet::RowChangedInStore(int record)
{
    // The change may touch the one record whose calculated values are cached.
    if (FCalcRecord == record)
        FCalcRecord = -1;
    DropLookupIndexes();
    const qint64 current = GetRowID();
    const int at = ViewPosOf(record);
    const bool accepted = Accepts(record);
    if (at >= 0) {
        const size_t pos = size_t(at);
        // Only the neighbours need checking, as the rest of the view is still sorted. With keys
        // 10, 20, 30, changing 20 to 25 keeps the row in place and sends a single row notice;
        // changing it to 35 moves it behind 30.
        const bool inOrder = (pos == 0 || !Less(record, FView[pos - 1])) &&
                             (pos + 1 == FView.size() || !Less(FView[pos + 1], record));
        if (accepted && inOrder) {
            NotifyRowChanged(RowOfRecord(record));
            return;
        }
        // The record must be out before the search below: with its new value in the old place the
        // view would not be sorted, and upper_bound needs it to be.
        FView.Erase(pos, pos + 1);
    }
    ViewChanged();
    if (accepted)
        FView.Insert(size_t(std::upper_bound(FView.begin(), FView.end(), record,
                                             [this](int a, int b) { return Less(a, b); })
                            - FView.begin()),
                     record);
    // The current row is followed by its ID. If the filter now hides it, the row that took its
    // place becomes current, or the last one.
    const int row = RowOfRowID(current);
    if (row >= 0)
        FCurrent = row;
    else
        FCurrent = std::min(FCurrent, RecordCount() - 1);
    NotifyReset();
}

// Assumes the new record left the indexes of the others as they were, so the view needs only the
// new entry and no renumbering.
void TNDataSet::RowAddedToStore(int record)
{
    DropLookupIndexes();
    const qint64 current = GetRowID();
    const bool accepted = Accepts(record);
    if (accepted) {
        const size_t pos = size_t(std::upper_bound(FView.begin(), FView.end(), record,
                                                   [this](int a, int b) { return Less(a, b); })
                                  - FView.begin());
        // A row that goes in first or last moves no other: the slots stay known.
        if (FView.Insert(pos, record) || !FViewPosValid) {
            ViewChanged();
        } else {
            // The new record's index can lie past the end of the map, which was sized when it was
            // built.
            if (size_t(record) >= FViewPos.size())
                FViewPos.resize(size_t(record) + 1, -1);
            FViewPos[size_t(record)] = int(FView.Slot(pos));
        }
    }
    const int row = RowOfRowID(current);
    if (row >= 0)
        FCurrent = row;
    // The first row to appear in an empty view becomes the current one.
    if (FCurrent < 0 && RecordCount() > 0)
        FCurrent = 0;
    FEof = RecordCount() == 0;
    // Views hear of the one row, so adding rows one by one stays linear; an
    // edit or insert in progress shifts rows of its own: they re-read all.
    if (accepted && FState == dsBrowse)
        NotifyRowInserted(RowOfRecord(record));
    else
        NotifyReset();
}

void TNDataSet::RowDeletedFromStore(int record)
{
    // The store has dropped the record already, so the view's indexes past it
    // are one too high: the current row is followed through the view, not read
    // from the store.
    const int currentRecord = FState == dsEdit ? -1 : RowRecord(FCurrent);
    // A record hidden by the filter is not in the view; remove then returns the end and nothing is
    // erased.
    FView.Erase(size_t(std::remove(FView.begin(), FView.end(), record) - FView.begin()), FView.size());
    ViewChanged();
    // Deleting record 4 from a view of 7, 4, 2 leaves 7, 2, which becomes 6, 2. The current record
    // is shifted by the same rule below before its row is looked up.
    for (int& r : FView)
        if (r > record)
            --r;
    FCalcRecord = -1;
    DropLookupIndexes();
    int row = -1;
    if (FState == dsEdit)
        row = RowOfRowID(FEditRowID);
    else if (currentRecord >= 0 && currentRecord != record)
        row = RowOfRecord(currentRecord > record ? currentRecord - 1 : currentRecord);
    // When the current row itself was deleted, the row number is kept, so the next row becomes
    // current, or the last one if there is no next.
    if (row < 0)
        row = std::min(FCurrent, RecordCount() - 1);
    FCurrent = row;
    FEof = RecordCount() == 0;
    NotifyReset();
}

void TNDataSet::DataStoreChanged(TNDataStore* store, TNStoreChange change, int record, const void* source)
{
    if (store != FStore)
        return;
    const qint64 follow = std::exchange(FFollowRowID, 0);   // noted for this notice only
    // Changes made by WriteBuffer and Delete are skipped here, as those methods update the view
    // themselves; handling them twice would insert or remove the row twice.
    if (source == this || !Active())
        return;
    // An edit whose row went away ends here, but observers hear of the state
    // only once the rows are rebuilt: a field read from their handler must not
    // meet the record indexes of before the change.
    const qint64 editRowID = FState == dsEdit ? FEditRowID : 0;
    int editRecord = -1;
    const bool editGone = editRowID && !FStore->GetByRowID(editRowID, editRecord);
    if (editGone) {
        FState = dsBrowse;
        FModified = false;
        FBuffer.clear();
        FOldValues.clear();
        FBufferCalcValid = false;
    }
    switch (change) {
    case TNStoreChange::RowAdded: RowAddedToStore(record); break;
    case TNStoreChange::RowChanged: RowChangedInStore(record); break;
    case TNStoreChange::RowDeleted: RowDeletedFromStore(record); break;
    // For any wider change the store's columns may differ too, so columns and sort keys are
    // resolved again before the rows are rebuilt.
    default:
        ResolveColumns();
        ResolveSortKeys();
        RebuildView(editRowID ? editRowID : RowIDBeforeReset(follow), FCurrent);
        NotifyReset();
        break;
    }
    if (editGone)
        NotifyStateChanged();
    if (OnDataStoreChange)
        OnDataStoreChange(this);
}

qint64 TNDataSet::RowIDBeforeReset(qint64 follow) const
{
    // Rows that moved: the row noted before they did. Otherwise the view still
    // holds the record indexes of before, and they are the same rows.
    if (follow)
        return follow;
    // The store may now hold fewer records than the old view refers to. An index past the end
    // gives 0, and RebuildView then keeps the row number.
    const int record = RowRecord(FCurrent);
    return record < 0 || record >= FStore->GetRecordCount() ? 0 : FStore->GetRowID(record);
}

// Comes before the store reorders its rows, the last moment at which the view's record indexes
// still lead to the right row ID. The next DataStoreChanged uses the noted ID once and clears it.
void TNDataSet::DataStoreRowsMoving(TNDataStore* store)
{
    if (store != FStore || !Active())
        return;
    FFollowRowID = FState == dsEdit ? FEditRowID : RowID(FCurrent);
    if (!FFollowRowID)
        FFollowRowID = -1;   // no row to follow: keep the place
}

// ---- opening and navigation -------------------------------------------------------

void TNDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("%1: набор данных закрыт").arg(Name()));
}

void TNDataSet::Open()
{
    if (Active())
        return;
    if (!FStore)
        throw EDatabaseError(QStringLiteral("%1: не задано хранилище данных").arg(Name()));
    if (!FStore->Active())
        FStore->SetActive(true);
    ResolveColumns();
    ResolveSortKeys();
    // The state changes before the rows are built because FieldValue returns Null on an inactive
    // set, and filter handlers run by RebuildView need real values.
    FState = dsBrowse;
    RebuildView(0, 0);
    NotifyReset();
    NotifyStateChanged();
    if (AfterOpen)
        AfterOpen(this);
}

// BeforeClose runs while the rows can still be read. An edit still open after it is dropped, not
// posted.
void TNDataSet::Close()
{
    if (!Active())
        return;
    if (BeforeClose)
        BeforeClose(this);
    FState = dsInactive;
    FModified = false;
    FView.clear();
    ViewChanged();
    FCurrent = -1;
    FBof = FEof = true;
    FCalcRecord = -1;
    DropLookupIndexes();
    NotifyReset();
    NotifyStateChanged();
}

// Moving to the row that is already current sends nothing. Otherwise observers hear of the move
// before AfterScroll does.
void TNDataSet::MoveTo(int row, bool fireScroll)
{
    const int old = FCurrent;
    FCurrent = row;
    if (old != row) {
        NotifyCurrentChanged(old, row);
        if (fireScroll && AfterScroll)
            AfterScroll(this);
    }
}

bool TNDataSet::SetCurrentRow(int row)
{
    CheckActive();
    // Leaving the edit state can post, which may reorder or hide rows, so the range is checked
    // only afterwards. A false result therefore still ends a pending edit.
    LeaveEditState();
    if (row < 0 || row >= RecordCount())
        return false;
    FBof = row == 0;
    // FEof stays false even on the last row; it turns true when Next finds no further row, or
    // through Last.
    FEof = false;
    MoveTo(row);
    return true;
}

void TNDataSet::First()
{
    CheckActive();
    LeaveEditState();
    MoveTo(IsEmpty() ? -1 : 0);
    FBof = true;
    FEof = IsEmpty();
}

void TNDataSet::Last()
{
    CheckActive();
    LeaveEditState();
    MoveTo(RecordCount() - 1);
    FEof = true;
    FBof = IsEmpty();
}

// From row 0 of three rows, two calls reach row 2 and the third stays there and sets FEof. A loop
// that runs until FEof thus visits the last row as well.
void TNDataSet::Next()
{
    CheckActive();
    LeaveEditState();
    if (FCurrent + 1 < RecordCount()) {
        MoveTo(FCurrent + 1);
        FBof = false;
        FEof = false;
    } else {
        FEof = true;
    }
}

void TNDataSet::Prior()
{
    CheckActive();
    LeaveEditState();
    if (FCurrent > 0) {
        MoveTo(FCurrent - 1);
        FBof = false;
        FEof = false;
    } else {
        FBof = true;
    }
}

// ---- editing ------------------------------------------------------------------------

void TNDataSet::SetState(TDataSetState state)
{
    if (state == FState)
        return;
    FState = state;
    NotifyStateChanged();
}

// Navigation, searches and rebuilds call this first. A row with no changes is cancelled, so an
// untouched insert leaves no record. An exception from Post reaches the caller before it has
// moved.
void TNDataSet::LeaveEditState()
{
    if (FState != dsEdit && FState != dsInsert)
        return;
    if (FModified)
        Post();
    else
        Cancel();
}

void TNDataSet::CheckBrowseMode()
{
    if (Active())
        LeaveEditState();
}

bool TNDataSet::Edit()
{
    CheckActive();
    // An edit or insert already open counts as success, so callers may ask before each change.
    if (FState == dsEdit || FState == dsInsert)
        return true;
    if (IsEmpty() || FCurrent < 0)
        return false;
    if (FReadOnly)
        throw EDatabaseError(QStringLiteral("%1: набор данных только для чтения").arg(Name()));
    if (BeforeEdit)
        BeforeEdit(this);
    // Read after BeforeEdit, since the handler may have moved to another row.
    const int record = RowRecord(FCurrent);
    FBuffer.assign(FFields.size(), Variant::Null());
    for (size_t i = 0; i < FFields.size(); ++i)
        if (FColumns[i] >= 0)
            FBuffer[i] = FStore->GetValue(FColumns[i], record);
    FOldValues = FBuffer;
    FModified = false;
    FBufferCalcValid = false;
    // The row ID is kept instead of the record index, because other changes to the store can
    // renumber records before Post.
    FEditRowID = FStore->GetRowID(record);
    SetState(dsEdit);
    if (AfterEdit)
        AfterEdit(this);
    return true;
}

void TNDataSet::StartEdit(bool appending, int)
{
    CheckActive();
    LeaveEditState();
    if (FReadOnly)
        throw EDatabaseError(QStringLiteral("%1: набор данных только для чтения").arg(Name()));
    if (BeforeInsert)
        BeforeInsert(this);
    // Insert puts the new row where the current one is: at row 3 it takes 3 and the old row is
    // shown at 4. Append puts it after the last row.
    FInsertRow = appending ? int(FView.size()) : std::max(FCurrent, 0);
    FBuffer.assign(FFields.size(), Variant::Null());
    FOldValues.assign(FFields.size(), Variant::Null());
    // Default texts are converted to the field's type. They do not count as changes, so a row
    // holding only defaults is cancelled when the user moves away.
    for (size_t i = 0; i < FFields.size(); ++i)
        if (FFields[i]->FieldKind() == fkData && !FFields[i]->DefaultExpression().isEmpty())
            FBuffer[i] = FFields[i]->Coerce(Variant(FFields[i]->DefaultExpression()));
    FModified = false;
    FBufferCalcValid = false;
    FEditRowID = 0;
    const int old = FCurrent;
    // State and current row are both set before the first notice, because RecordCount and
    // RowRecord count the insert row from the state and observers read them at once.
    FState = dsInsert;
    FCurrent = FInsertRow;
    FEof = FBof = false;
    NotifyStateChanged();
    NotifyReset();
    if (old != FCurrent)
        NotifyCurrentChanged(old, FCurrent);
    // Runs once the row can be written. A value assigned here goes through SetFieldValue and marks
    // the row as modified, so leaving it will post it.
    if (OnNewRecord)
        OnNewRecord(this);
    if (AfterInsert)
        AfterInsert(this);
}

void TNDataSet::Insert() { StartEdit(false, 0); }
void TNDataSet::Append() { StartEdit(true, 0); }

void TNDataSet::WriteBuffer()
{
    const int columns = FStore->FieldCount();
    std::vector<Variant> values(static_cast<size_t>(columns), Variant::Null());
    // Marks the columns this data set has a field for, so the store can tell a Null that was
    // entered from a column it was given no value for.
    std::vector<bool> given(size_t(columns), false);
    for (size_t i = 0; i < FFields.size(); ++i) {
        const int c = FColumns[i];
        if (c < 0)
            continue;
        values[size_t(c)] = FBuffer[i];
        given[size_t(c)] = true;
    }
    if (FState == dsEdit) {
        int record = -1;
        if (!FStore->GetByRowID(FEditRowID, record))
            throw EDatabaseError(QStringLiteral("%1: запись не найдена").arg(Name()));
        FStore->UpdateRowValues(record, values, given, this);
        // The state is back to browse before the view is updated, so the row notice makes
        // observers read the stored values and not the buffer.
        FState = dsBrowse;
        FModified = false;
        RowChangedInStore(record);
        return;
    }
    const int record = FStore->AddRowValues(values, given, this);
    // With the state still dsInsert, RowOfRecord would go on shifting rows for an insert row that
    // has become a real record.
    FState = dsBrowse;
    FModified = false;
    if (record < 0) {   // dropped by the unique-index handler
        FCurrent = std::min(FInsertRow, RecordCount() - 1);
        NotifyReset();
        return;
    }
    RowAddedToStore(record);
    // The new row becomes current unless the filter hides it; then the row chosen by
    // RowAddedToStore stays.
    const int row = RowOfRowID(FStore->GetRowID(record));
    if (row >= 0)
        FCurrent = row;
}

void TNDataSet::Post()
{
    if (FState != dsEdit && FState != dsInsert)
        return;
    if (BeforePost)
        BeforePost(this);
    if (FState != dsEdit && FState != dsInsert)   // BeforePost may have posted or cancelled
        return;
    // Checked after BeforePost, so that handler can still fill required fields. An exception here
    // leaves the edit open with its buffer unchanged.
    if (FValidateRequired)
        for (size_t i = 0; i < FFields.size(); ++i)
            if (FFields[i]->FieldKind() == fkData && FFields[i]->Required() && VarIsClear(FBuffer[i]))
                throw EDatabaseError(
                    QStringLiteral("Поле \"%1\" должно иметь значение").arg(FFields[i]->DisplayLabel()));
    const int old = FCurrent;
    WriteBuffer();
    FEof = RecordCount() == 0;
    NotifyStateChanged();
    if (old != FCurrent)
        NotifyCurrentChanged(old, FCurrent);
    if (AfterPost)
        AfterPost(this);
}

void TNDataSet::Cancel()
{
    if (FState != dsEdit && FState != dsInsert)
        return;
    const bool inserting = FState == dsInsert;
    const int row = FCurrent;
    // Back in browse before any notice, so observers that re-read the row get the stored values.
    FState = dsBrowse;
    FModified = false;
    FBuffer.clear();
    FOldValues.clear();
    FBufferCalcValid = false;
    if (inserting) {
        // After an append to 5 rows the insert row was 5; it is gone now, so the current row
        // becomes 4. With no rows left it is -1.
        FCurrent = std::min(FInsertRow, RecordCount() - 1);
        FEof = RecordCount() == 0;
        NotifyReset();
    } else {
        NotifyRowChanged(row);
    }
    NotifyStateChanged();
    if (AfterCancel)
        AfterCancel(this);
}

void TNDataSet::Delete()
{
    CheckActive();
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    if (IsEmpty() || FCurrent < 0)
        return;
    if (FReadOnly)
        throw EDatabaseError(QStringLiteral("%1: набор данных только для чтения").arg(Name()));
    // Unsaved changes to a row about to be deleted are dropped, not posted.
    if (FState == dsEdit)
        Cancel();
    if (BeforeDelete)
        BeforeDelete(this);
    const int record = RowRecord(FCurrent);
    // The store skips notifying this data set's view, so RowDeletedFromStore is called here with
    // the index the record had before it was removed.
    FStore->DeleteRow(record, this);
    RowDeletedFromStore(record);
    if (AfterDelete)
        AfterDelete(this);
}

void TNDataSet::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    if (FStore->IsLocal())
        SoftRefresh();
    else
        FStore->Refetch();   // the store tells us
}

// Unlike Refresh it leaves an open edit alone: GetRowID returns the edited row's ID, and an insert
// row keeps its place in RebuildView.
void TNDataSet::SoftRefresh()
{
    if (!Active())
        return;
    ResolveColumns();
    ResolveSortKeys();
    RebuildView(GetRowID(), FCurrent);
    NotifyReset();
}

// ---- field values ---------------------------------------------------------------

Variant TNDataSet::DataValueOf(const TField* field, int record) const
{
    const int pos = FieldPos(field);
    if (pos < 0 || record < 0 || FColumns[size_t(pos)] < 0)
        return Variant::Null();
    return FStore->GetValue(FColumns[size_t(pos)], record);
}

// Chooses the source of a value: the record set by a TNDataSetContext if there is one, otherwise
// the edit buffer while editing or inserting, otherwise the current row's record.
Variant TNDataSet::FieldValue(const TField* field) const
{
    const int pos = FieldPos(field);
    if (pos < 0 || !Active())
        return Variant::Null();
    bool buffer = false;
    int record = -1;
    if (FOverride) {
        buffer = FActiveIsBuffer;
        record = FActiveRecord;
    } else if (FState == dsEdit || FState == dsInsert) {
        buffer = true;
    } else {
        record = RowRecord(FCurrent);
    }
    if (field->FieldKind() != fkData) {
        // While values are being calculated, reads come from the half-filled result. A handler
        // thus sees what it has already assigned, and the calculation does not start itself again.
        if (FInnerState == dsCalcFields && FCalcTarget)
            return (*FCalcTarget)[size_t(pos)];
        if (!buffer && record < 0)
            return Variant::Null();
        return CalcValuesOf(buffer ? -1 : record)[size_t(pos)];
    }
    if (buffer)
        return size_t(pos) < FBuffer.size() ? FBuffer[size_t(pos)] : Variant::Null();
    return DataValueOf(field, record);
}

// During an edit these are the values from when it began, and Nulls for an inserted row. In any
// other case the old value is the present one.
Variant TNDataSet::FieldOldValue(const TField* field) const
{
    const int pos = FieldPos(field);
    if (pos < 0)
        return Variant::Null();
    if ((FState == dsEdit || FState == dsInsert) && !FOverride)
        return size_t(pos) < FOldValues.size() ? FOldValues[size_t(pos)] : Variant::Null();
    return FieldValue(field);
}

void TNDataSet::SetFieldValue(TField* field, const Variant& value)
{
    const int pos = FieldPos(field);
    if (pos < 0)
        throw EDatabaseError(QStringLiteral("Поле \"%1\" не принадлежит набору данных").arg(field->FieldName()));
    if (field->FieldKind() != fkData) {
        // Calculated and lookup fields can be written only while ComputeCalcValues is collecting
        // them; such a write goes into the result and needs no edit state.
        if (FInnerState != dsCalcFields || !FCalcTarget)
            throw EDatabaseError(QStringLiteral("Поле \"%1\" нельзя изменить").arg(field->FieldName()));
        (*FCalcTarget)[size_t(pos)] = field->Coerce(value);
        return;
    }
    if (FState != dsEdit && FState != dsInsert)
        throw EDatabaseError(QStringLiteral("%1: набор данных не в режиме редактирования").arg(Name()));
    if (field->ReadOnly())
        throw EDatabaseError(QStringLiteral("Поле \"%1\" нельзя изменить").arg(field->FieldName()));
    // Buffer and flags are updated before the notices, because observers read the value back, and
    // calculated fields that depend on it must be worked out again.
    FBuffer[size_t(pos)] = field->Coerce(value);
    FModified = true;
    FBufferCalcValid = false;
    NotifyRowChanged(FCurrent);
    NotifyFieldChanged(field);
    if (field->OnChange)
        field->OnChange(field);   // may Post or Cancel
}

// Keeps the values of one record and, separately, those of the buffer, asked for with -1. The
// returned reference lasts only until another record is calculated, so callers copy what they need
// at once.
const TNDataSet::TCalcValues& TNDataSet::CalcValuesOf(int record) const
{
    if (record < 0) {
        if (!FBufferCalcValid) {
            TCalcValues values;
            ComputeCalcValues(-1, values);
            FBufferCalc = std::move(values);
            FBufferCalcValid = true;
        }
        return FBufferCalc;
    }
    if (FCalcRecord == record && FCalcValues.size() == FFields.size())
        return FCalcValues;
    // Computed into the kept values' room (a handler reading another record
    // while they are computed gets its own).
    TCalcValues values = std::move(FCalcValues);
    // Marks the cache as empty while its vector is in use, so a nested read does not take the
    // moved-out values for valid ones.
    FCalcRecord = -1;
    ComputeCalcValues(record, values);
    FCalcValues = std::move(values);
    FCalcRecord = record;
    return FCalcValues;
}

// Lookup fields are filled first, in field order, and OnCalcFields runs after them, so the handler
// can use their results. A lookup keyed by another lookup field needs that field to come earlier
// in the list.
void TNDataSet::ComputeCalcValues(int record, TCalcValues& out) const
{
    out.assign(FFields.size(), Variant::Null());
    TNDataSetContext ctx(this, record, record < 0, dsCalcFields, &out);
    for (size_t i = 0; i < FFields.size(); ++i) {
        const TField* f = FFields[i];
        if (f->FieldKind() != fkLookup || !f->LookupDataSet())
            continue;
        const QStringList keys = SplitNames(f->KeyFields());
        std::vector<Variant> keyValues;
        for (const QString& k : keys)
            if (const TField* kf = FindField(k))
                keyValues.push_back(FieldValue(kf));
        // If a key field does not exist, the lookup is left Null and not run with fewer keys than
        // it names.
        if (keyValues.size() != size_t(keys.size()) || keys.isEmpty())
            continue;
        const Variant search = keyValues.size() == 1 ? keyValues[0] : VarArrayOf(keyValues);
        out[i] = f->LookupDataSet()->Lookup(f->LookupKeyFields(), search, f->LookupResultField());
    }
    if (OnCalcFields)
        OnCalcFields(const_cast<TNDataSet*>(this));
}

// Runs fn with field reads pointed at the given row. The row being edited is read from the buffer
// and the others from the store. The null target keeps a read made during a calculation out of the
// outer row's results.
template <class Fn>
auto TNDataSet::WithRow(int row, Fn fn) const
{
    const bool buffer = (FState == dsEdit || FState == dsInsert) && row == FCurrent;
    TNDataSetContext ctx(this, buffer ? -1 : RowRecord(row), buffer, dsBrowse, nullptr);
    return fn();
}

Variant TNDataSet::RowValue(int row, const TField* field) const
{
    return WithRow(row, [&] { return FieldValue(field); });
}

QString TNDataSet::RowDisplayText(int row, const TField* field) const
{
    return WithRow(row, [&] { return field->DisplayText(); });
}

QString TNDataSet::RowText(int row, const TField* field) const
{
    return WithRow(row, [&] { return field->Text(); });
}

// Sets the context once for a whole group of field reads, which suits painting or exporting a row
// cell by cell.
void TNDataSet::ReadRow(int row, const std::function<void()>& fn) const
{
    WithRow(row, fn);
}

// ---- finding ---------------------------------------------------------------------

bool TNDataSet::Locate(const QString& keyFields, const Variant& values, TLocateOptions options)
{
    CheckActive();
    LeaveEditState();
    const QStringList names = SplitNames(keyFields);
    std::vector<TField*> fields;
    for (const QString& name : names)
        fields.push_back(FieldByName(name));
    const int n = RecordCount();
    for (int row = 0; row < n; ++row) {
        bool all = true;
        for (size_t k = 0; k < fields.size() && all; ++k)
            all = Matches(RowValue(row, fields[k]), ItemOf(values, int(k), int(fields.size())), options);
        if (all) {
            FBof = FEof = false;
            MoveTo(row);
            return true;
        }
    }
    return false;
}

// Searches without moving the current row or ending an edit. One result field gives its plain
// value, several give an array in the order named, and no match gives Null.
Variant TNDataSet::Lookup(const QString& keyFields, const Variant& values, const QString& resultFields)
{
    if (!Active())
        return Variant::Null();
    const QStringList names = SplitNames(keyFields);
    std::vector<TField*> keys;
    for (const QString& name : names)
        keys.push_back(FieldByName(name));
    const QStringList resultNames = SplitNames(resultFields);
    std::vector<TField*> results;
    for (const QString& name : resultNames)
        results.push_back(FieldByName(name));
    const int row = LookupRow(keys, values);
    if (row < 0)
        return Variant::Null();
    if (results.size() == 1)
        return RowValue(row, results[0]);
    std::vector<Variant> out;
    for (TField* f : results)
        out.push_back(RowValue(row, f));
    return VarArrayOf(std::move(out));
}

// The first shown row whose keys match values, or -1.
int TNDataSet::LookupRow(const std::vector<TField*>& keys, const Variant& values)
{
    if (keys.empty())
        return -1;
    const int count = int(keys.size());
    // The index is used only if both the rows and the search value have exact keys. Otherwise the
    // scan below decides by the rules of Matches.
    if (const TNLookupIndex* index = LookupIndexOf(keys)) {
        QString key;
        bool exact = true;
        for (int k = 0; k < count && exact; ++k)
            exact = TNLookupIndex::AppendKey(ItemOf(values, k, count), key);
        if (exact)
            return index->Find(key);
    }
    const int n = RecordCount();
    for (int row = 0; row < n; ++row) {
        bool all = true;
        for (int k = 0; k < count && all; ++k)
            all = Matches(RowValue(row, keys[size_t(k)]), ItemOf(values, k, count), 0);
        if (all)
            return row;
    }
    return -1;
}

// The index of the shown rows by keys; none while a row is edited or inserted
// (its values are the buffer's), while the store is in an update bracket (the
// rows may be ahead of the view), for keys that are not stored fields, or when
// a row's key has no exact key.
const TNLookupIndex* TNDataSet::LookupIndexOf(const std::vector<TField*>& keys)
{
    if (FState != dsBrowse || !FStore || FStore->InUpdate())
        return nullptr;
    for (const TField* f : keys)
        if (f->FieldKind() != fkData)
            return nullptr;
    const std::vector<const TField*> wanted(keys.begin(), keys.end());
    // An index that failed for lack of an exact key is kept with Exact false, so the attempt is
    // not repeated at each lookup until the indexes are dropped.
    for (const TLookupIndex& index : FLookupIndexes)
        if (index.Keys == wanted)
            return index.Exact ? &index.Rows : nullptr;
    if (FLookupIndexes.size() >= 8)   // a data set is looked up by a few key lists
        FLookupIndexes.clear();
    // The reference must stay valid through the loop. It does because the keys are stored fields,
    // whose reads run no calculation handler that could start another lookup here.
    TLookupIndex& index = FLookupIndexes.emplace_back();
    index.Keys = wanted;
    const int n = RecordCount();
    index.Rows.Reserve(n);
    QString key;
    index.Exact = true;
    for (int row = 0; row < n && index.Exact; ++row) {
        key.clear();
        for (size_t k = 0; k < keys.size() && index.Exact; ++k)
            index.Exact = TNLookupIndex::AppendKey(RowValue(row, keys[k]), key);
        if (index.Exact)
            index.Rows.Add(key, row);
    }
    // A partly filled index would miss rows, so its contents are released and only the mark that
    // it failed remains.
    if (!index.Exact)
        index.Rows = {};
    return index.Exact ? &index.Rows : nullptr;
}

void TNDataSet::GotoBookmark(TBookmark bookmark)
{
    if (!LocateByRowID(bookmark))
        throw EDatabaseError(QStringLiteral("%1: запись не найдена").arg(Name()));
}

// The row is looked up after the pending edit has ended, since posting can move it. A record
// hidden by the filter counts as not found.
bool TNDataSet::LocateByRowID(qint64 rowID)
{
    CheckActive();
    LeaveEditState();
    const int row = RowOfRowID(rowID);
    if (row < 0)
        return false;
    FBof = FEof = false;
    MoveTo(row);
    return true;
}

// One name gives the plain value, several give an array in the same order, which is the form
// SetFieldValues and Locate accept.
Variant TNDataSet::FieldValues(const QString& fieldNames) const
{
    const QStringList names = SplitNames(fieldNames);
    if (names.size() == 1)
        return FieldByName(names[0])->Value();
    std::vector<Variant> out;
    for (const QString& name : names)
        out.push_back(FieldByName(name)->Value());
    return VarArrayOf(std::move(out));
}

void TNDataSet::SetFieldValues(const QString& fieldNames, const Variant& values)
{
    const QStringList names = SplitNames(fieldNames);
    for (int i = 0; i < names.size(); ++i)
        FieldByName(names[i])->SetValue(ItemOf(values, i, int(names.size())));
}

Variant TNDataSet::GetIndexValues() const
{
    QString names = FIndexFieldNames.isEmpty() && FStore ? FStore->IndexFields() : FIndexFieldNames;
    // The minus signs only mark direction: "-Date;Name" becomes "Date;Name" for the field lookup.
    // LocateIndexValues does the same, so values taken here can be used to find the row again.
    names.remove(QLatin1Char('-'));
    return FieldValues(names);
}

bool TNDataSet::LocateIndexValues(const Variant& values)
{
    QString names = FIndexFieldNames.isEmpty() && FStore ? FStore->IndexFields() : FIndexFieldNames;
    names.remove(QLatin1Char('-'));
    return Locate(names, values);
}

// Sums the shown rows only. A stored column is read straight from the store; any other field is
// evaluated row by row, with values that do not convert counted as zero. An unknown name or a
// closed set gives zero.
Currency TNDataSet::GetSumAmount(const QString& fieldName) const
{
    Currency sum;
    if (!Active())
        return sum;
    const int column = FStore->GetFieldIndex(fieldName);
    if (column >= 0) {
        for (int record : FView)
            sum += FStore->GetAsCurrency(column, record);
        return sum;
    }
    if (const TField* f = FindField(fieldName))
        for (int row = 0; row < RecordCount(); ++row)
            sum += RowValue(row, f).ToCurrencyDef(Currency());
    return sum;
}

// ---- controls ---------------------------------------------------------------------

void TNDataSet::DisableControls() { ++FDisableCount; }

void TNDataSet::EnableControls()
{
    // A surplus call is ignored, so the count cannot go negative and cancel out a later
    // DisableControls.
    if (FDisableCount <= 0)
        return;
    if (--FDisableCount == 0 && FChangedWhileDisabled) {
        // Cleared before the notice, so an observer that disables and enables controls itself does
        // not set off another reset.
        FChangedWhileDisabled = false;
        NotifyReset();
    }
}

void TNDataSet::AddObserver(IDataSetObserver* observer)
{
    FObservers.Add(observer);
}

void TNDataSet::RemoveObserver(IDataSetObserver* observer)
{
    FObservers.Remove(observer);
}

void TNDataSet::SwitchObserved(TNDataSet*& observed, TNDataSet* dataSet, IDataSetObserver* observer)
{
    TListenerList<IDataSetObserver>::Rebind(observed, dataSet, observer, &TNDataSet::AddObserver,
                                            &TNDataSet::RemoveObserver);
}

// While controls are disabled observers hear nothing; the outermost
// EnableControls sends one reset for everything that happened.
template <class Notify>
void TNDataSet::NotifyObservers(Notify&& notify)
{
    if (FDisableCount > 0) {
        FChangedWhileDisabled = true;
        return;
    }
    FObservers.ForEach(std::forward<Notify>(notify));
}

void TNDataSet::NotifyReset()
{
    NotifyObservers([this](IDataSetObserver* o) { o->DataSetReset(this); });
}

void TNDataSet::NotifyRowChanged(int row)
{
    NotifyObservers([this, row](IDataSetObserver* o) { o->DataSetRowChanged(this, row); });
}

void TNDataSet::NotifyRowInserted(int row)
{
    NotifyObservers([this, row](IDataSetObserver* o) { o->DataSetRowInserted(this, row); });
}

void TNDataSet::NotifyCurrentChanged(int oldRow, int newRow)
{
    NotifyObservers([&](IDataSetObserver* o) { o->DataSetCurrentChanged(this, oldRow, newRow); });
}

void TNDataSet::NotifyStateChanged()
{
    NotifyObservers([this](IDataSetObserver* o) { o->DataSetStateChanged(this); });
}

void TNDataSet::NotifyFieldChanged(TField* field)
{
    NotifyObservers([&](IDataSetObserver* o) { o->DataSetFieldChanged(this, field); });
}

// ---- TDataSource ------------------------------------------------------------------

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource()
{
    for (IDataSourceClient* c : FClients.Take())
        c->DataSourceDestroyed(this);
    if (FDataSet)
        FDataSet->RemoveObserver(this);
}

void TDataSource::SetDataSet(TNDataSet* dataSet)
{
    if (dataSet == FDataSet)
        return;
    TNDataSet::SwitchObserved(FDataSet, dataSet, this);
    // Sent after the pointer has changed, so clients asking for the data set get the new one.
    NotifyDataSetChanged();
}

void TDataSource::AddClient(IDataSourceClient* client)
{
    FClients.Add(client);
}

void TDataSource::RemoveClient(IDataSourceClient* client)
{
    FClients.Remove(client);
}

void TDataSource::SwitchBound(TDataSource*& bound, TDataSource* source, IDataSourceClient* client)
{
    TListenerList<IDataSourceClient>::Rebind(bound, source, client, &TDataSource::AddClient,
                                             &TDataSource::RemoveClient);
}

void TDataSource::NotifyDataSetChanged()
{
    FClients.ForEach([this](IDataSourceClient* c) { c->DataSourceDataSetChanged(this); });
}

// A null field in OnDataChange means the whole record may have changed.
void TDataSource::DataSetReset(TNDataSet*)
{
    if (OnDataChange)
        OnDataChange(this, nullptr);
}

// Changes to other rows are not reported. Setting one field of the current row calls OnDataChange
// twice, first with null from here and then with the field from DataSetFieldChanged.
void TDataSource::DataSetRowChanged(TNDataSet* ds, int row)
{
    if (OnDataChange && row == ds->CurrentRow())
        OnDataChange(this, nullptr);
}

void TDataSource::DataSetCurrentChanged(TNDataSet*, int, int)
{
    if (OnDataChange)
        OnDataChange(this, nullptr);
}

void TDataSource::DataSetStateChanged(TNDataSet*)
{
    if (OnStateChange)
        OnStateChange(this);
}

void TDataSource::DataSetFieldChanged(TNDataSet*, TField* field)
{
    if (OnDataChange)
        OnDataChange(this, field);
}

void TDataSource::DataSetDestroyed(TNDataSet*)
{
    // The data set is going away and takes its observer list with it, so only the pointer is
    // dropped, and before the clients are told, so that none of them reaches the old object.
    FDataSet = nullptr;
    NotifyDataSetChanged();
}

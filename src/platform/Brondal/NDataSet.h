#pragma once
// TNDataSet: a cursor over a TNDataStore, with browse/edit/insert states, fields,
// an order (IndexFieldNames), filters, calculated and lookup fields.
//
// The rows a data set shows are "view rows" 0 .. RecordCount()-1: the store's
// records that pass the filters (when Filtered), in index order. In insert state
// the new record is one more view row at the insert position, not yet in the store.
// A bookmark is the row ID of the store row (TNDataStore::GetRowID), so
// BookmarkToRowID is the identity and bookmarks survive reorders and refreshes.
//
// State machine:
//  - Post runs BeforePost, checks required fields (ValidateRequiredFields), writes
//    the store, then runs AfterPost. An exception before the write (BeforePost,
//    a required field, a unique-index violation) keeps the edit state and leaves
//    the store row unchanged.
//  - First/Next/Prior/Last/Locate/LocateByRowID with a pending edit post it when
//    it is modified, otherwise cancel it.
//  - Cancel restores the values of before the edit.
//  - A field's OnChange runs after its value is set and may call Post or Cancel.
//  - Edit on an empty data set does nothing and returns false.
//
// Observers (IDataSetObserver) hear about the rows for a view such as the grid
// model. Between DisableControls and the matching EnableControls they hear
// nothing; the outermost EnableControls then sends one DataSetReset when anything
// happened meanwhile.

#include "Brondal/Fields.h"
#include "Brondal/NDataStore.h"
#include "Brondal/NLookupIndex.h"
#include "rtl/Exceptions.h"
#include "rtl/ListenerList.h"

#include <QHash>
#include <QString>
#include <functional>
#include <unordered_map>
#include <vector>

QUARN2_DECLARE_EXCEPTION(EDatabaseError, Exception)

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields, dsFilter };

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;

// The row ID of a store row; 0 = no row.
using TBookmark = qint64;

class TNDataSet;

// The shown rows of a data set: store record indexes in view order, with room
// kept before the first, so that a row sorted first (a new line's local ID
// sorts before the server's) goes in without moving the others. A row lives
// at a slot; Insert says when the slots of other rows moved.
class TNViewRows
{
public:
    size_t size() const { return FBuf.size() - FBegin; }
    int operator[](size_t i) const { return FBuf[FBegin + i]; }
    int& operator[](size_t i) { return FBuf[FBegin + i]; }
    const int* begin() const { return FBuf.data() + FBegin; }
    const int* end() const { return FBuf.data() + FBuf.size(); }
    int* begin() { return FBuf.data() + FBegin; }
    int* end() { return FBuf.data() + FBuf.size(); }
    size_t Slot(size_t position) const { return FBegin + position; }
    size_t FirstSlot() const { return FBegin; }
    void clear()
    {
        FBuf.clear();
        FBegin = 0;
    }
    void Assign(std::vector<int>&& records)
    {
        FBuf = std::move(records);
        FBegin = 0;
    }
    bool Insert(size_t position, int record);
    void Erase(size_t first, size_t last);

private:
    std::vector<int> FBuf;
    size_t FBegin = 0;
};

// What a view of the data set (the grid model) is told. Row numbers are view rows.
class IDataSetObserver
{
public:
    virtual ~IDataSetObserver() = default;
    // Rows were rebuilt (open, close, refresh, store reload, filter or order
    // change): count, order and values may all differ. Re-read everything.
    virtual void DataSetReset(TNDataSet* dataSet) = 0;
    // The values of one view row changed (a post, a store row update, a field
    // set during edit). The row count is unchanged.
    virtual void DataSetRowChanged(TNDataSet* dataSet, int row) = 0;
    // One row came in at view row row (a post of a new row, a row added to the
    // store); the other rows keep their order and values. An observer that
    // re-reads everything anyway takes it as a reset.
    virtual void DataSetRowInserted(TNDataSet* dataSet, int) { DataSetReset(dataSet); }
    // The current row moved; either may be -1.
    virtual void DataSetCurrentChanged(TNDataSet* dataSet, int oldRow, int newRow) = 0;
    // Browse/edit/insert changed.
    virtual void DataSetStateChanged(TNDataSet*) {}
    // A field of the current record was set during edit (after its OnChange).
    virtual void DataSetFieldChanged(TNDataSet*, TField*) {}
    // The field list or a field's shown properties changed.
    virtual void DataSetFieldsChanged(TNDataSet*) {}
    // The data set is going away; drop the pointer.
    virtual void DataSetDestroyed(TNDataSet*) {}
};

class TNDataSet : public TComponent, private INDataStoreListener
{
public:
    explicit TNDataSet(TComponent* owner = nullptr);
    ~TNDataSet() override;
    QString ClassName() const override { return QStringLiteral("TNDataSet"); }

    // Binding
    TNDataStore* DataStore() const { return FStore; }
    void SetDataStore(TNDataStore* store);
    // ";"-list of store fields giving the order; a leading "-" sorts a field
    // descending. Empty = the store's IndexFields, else store order.
    const QString& IndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const QString& fields);
    const QString& IndexFields() const { return FIndexFieldNames; }
    const QString& GetIndexFields() const { return FIndexFieldNames; }
    void SetIndexFields(const QString& fields) { SetIndexFieldNames(fields); }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    bool ValidateRequiredFields() const { return FValidateRequired; }
    void SetValidateRequiredFields(bool validate) { FValidateRequired = validate; }
    // Both filters (OnFilter over store rows, OnFilterRecord over records) apply
    // only while Filtered is on.
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool filtered);

    // Fields
    int FieldCount() const { return int(FFields.size()); }
    TField* Fields(int index) const { return FFields.at(size_t(index)); }
    TField* FindField(const QString& name) const;
    TField* FieldByName(const QString& name) const;   // raises EDatabaseError when absent
    // A new field of type T bound to this data set; owned by owner, else by the data set.
    template <class T>
    T* AddField(const QString& name, TFieldKind kind = fkData, TComponent* owner = nullptr)
    {
        T* field = new T(owner ? owner : this);
        field->SetFieldName(name);
        field->SetFieldKind(kind);
        field->SetDataSet(this);
        return field;
    }
    // Takes the field out of the list (the field stays alive, unbound).
    void RemoveField(TField* field);

    // Opening and state
    void Open();
    void Close();
    bool Active() const { return FState != dsInactive; }
    void SetActive(bool active) { active ? Open() : Close(); }
    TDataSetState State() const { return FState; }
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecordCount() const;
    // 1-based position of the current row (0 when none).
    int RecNo() const { return FCurrent + 1; }
    int CurrentRow() const { return FCurrent; }   // view row, -1 when none
    bool SetCurrentRow(int row);                  // posts or cancels a pending edit first
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    void First();
    void Last();
    void Next();
    void Prior();
    bool Modified() const { return FModified; }

    // Editing
    bool Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    // Posts a modified edit, cancels an unmodified one.
    void CheckBrowseMode();
    void Delete();

    // Fetches the store again (a local store: as SoftRefresh).
    void Refresh();
    // Rebuilds the rows from the store without fetching: filters and calculated
    // fields are evaluated again; the current row is kept when it is still shown.
    void SoftRefresh();

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // Finding rows
    // Exact match of the ";"-list of fields (Values: one value or an array);
    // the cursor stays put when nothing matches. Null and "" match each other
    // (the store's rule, NDataStore.h).
    bool Locate(const QString& keyFields, const Variant& values, TLocateOptions options = 0);
    // ResultFields of the first shown row matching; Null when none; the cursor
    // does not move. The rows are found by an index of the key values while the
    // shown rows and their values stay as they are (a lookup field asks for each
    // row it is read on).
    Variant Lookup(const QString& keyFields, const Variant& values, const QString& resultFields);
    TBookmark Bookmark() const { return GetRowID(); }
    void SetBookmark(TBookmark bookmark) { GotoBookmark(bookmark); }
    void GotoBookmark(TBookmark bookmark);   // raises EDatabaseError when the row is not shown
    bool BookmarkValid(TBookmark bookmark) const { return RowOfRowID(bookmark) >= 0; }
    qint64 BookmarkToRowID(TBookmark bookmark) const { return bookmark; }
    qint64 GetRowID() const;                 // of the current row (inside ReadRow: the row read); 0 in insert state or when none
    bool LocateByRowID(qint64 rowID);
    // Store record index of the current row (-1 when none or inserting).
    int RecordIndex() const { return RowRecord(FCurrent); }
    // The values of "A;B" as a 0-based array (one name: the plain value).
    Variant FieldValues(const QString& fieldNames) const;
    void SetFieldValues(const QString& fieldNames, const Variant& values);
    // The values of the index fields of the current row, and a locate by them.
    Variant GetIndexValues() const;
    bool LocateIndexValues(const Variant& values);
    // The sum of a currency/BCD field over the shown rows (Null counts as 0).
    Currency GetSumAmount(const QString& fieldName) const;

    // Events
    std::function<void(TNDataSet*)> BeforePost, AfterPost, BeforeEdit, AfterEdit, BeforeInsert, AfterInsert,
        BeforeDelete, AfterDelete, AfterCancel, AfterScroll, AfterOpen, BeforeClose, OnNewRecord, OnCalcFields,
        OnDataStoreChange;
    std::function<void(TNDataSet*, bool& accept)> OnFilterRecord;
    std::function<void(TNDataStore* store, const TNRowRef& row, bool& accept)> OnFilter;

    // For views (the grid model)
    void AddObserver(IDataSetObserver* observer);
    void RemoveObserver(IDataSetObserver* observer);
    // Moves observer from the data set it watches (observed, may be null) to
    // dataSet (may be null); observed becomes dataSet.
    static void SwitchObserved(TNDataSet*& observed, TNDataSet* dataSet, IDataSetObserver* observer);
    int RowRecord(int row) const;            // store record index of a view row (-1: the new record)
    qint64 RowID(int row) const;             // 0 for the new record or out of range
    int RowOfRowID(qint64 rowID) const;      // -1 when not shown
    int RowOfRecord(int record) const;       // view row of a store record; -1 when not shown
    Variant RowValue(int row, const TField* field) const;
    QString RowDisplayText(int row, const TField* field) const;
    QString RowText(int row, const TField* field) const;
    // Runs fn while field reads see view row `row` (the grid's cell hooks read
    // the painted row); the cursor, the state and the events stay as they are.
    void ReadRow(int row, const std::function<void()>& fn) const;

    // For the fields
    Variant FieldValue(const TField* field) const;
    Variant FieldOldValue(const TField* field) const;
    void SetFieldValue(TField* field, const Variant& value);
    void FieldAdded(TField* field);
    void FieldRemoved(TField* field);
    void FieldPropertiesChanged();

private:
    // INDataStoreListener
    void DataStoreChanged(TNDataStore* store, TNStoreChange change, int record, const void* source) override;
    void DataStoreDestroyed(TNDataStore* store) override;
    void DataStoreRowsMoving(TNDataStore* store) override;

    struct TSortKey { int Column; bool Descending; };
    using TCalcValues = std::vector<Variant>;

    // Runs fn with the active record switched to a view row, restoring it after.
    template <class Fn>
    auto WithRow(int row, Fn fn) const;

    void CheckActive() const;
    void ResolveColumns();
    void ResolveSortKeys();
    bool Accepts(int record) const;
    bool Less(int a, int b) const;
    int ViewPosOf(int record) const;
    void RebuildView(qint64 keepRowID, int fallbackRow);
    void MoveTo(int row, bool fireScroll = true);
    void LeaveEditState();   // post when modified, else cancel
    void SetState(TDataSetState state);
    void StartEdit(bool inserting, int insertRow);
    void WriteBuffer();      // the edit buffer into the store
    void RowChangedInStore(int record);
    void RowAddedToStore(int record);
    void RowDeletedFromStore(int record);
    // The current row's row ID at a store reset: follow when the store's rows
    // moved (the row noted then), else read from the view of before; 0 when none.
    qint64 RowIDBeforeReset(qint64 follow) const;
    const TCalcValues& CalcValuesOf(int record) const;   // record -1: the edit buffer
    void ComputeCalcValues(int record, TCalcValues& out) const;
    Variant DataValueOf(const TField* field, int record) const;
    int FieldPos(const TField* field) const;
    int LookupRow(const std::vector<TField*>& keys, const Variant& values);
    const TNLookupIndex* LookupIndexOf(const std::vector<TField*>& keys);
    void DropLookupIndexes() { FLookupIndexes.clear(); }

    void NotifyReset();
    void NotifyRowChanged(int row);
    void NotifyRowInserted(int row);
    void NotifyCurrentChanged(int oldRow, int newRow);
    void NotifyStateChanged();
    void NotifyFieldChanged(TField* field);

    TNDataStore* FStore = nullptr;
    QString FIndexFieldNames;
    bool FReadOnly = false;
    bool FValidateRequired = false;
    bool FFiltered = false;

    std::vector<TField*> FFields;
    mutable QHash<const TField*, int> FFieldPos;   // position of each field in FFields
    std::vector<int> FColumns;   // store column of each field (-1 for calculated/lookup or missing)
    std::vector<TSortKey> FSortKeys;

    TDataSetState FState = dsInactive;
    TNViewRows FView;            // store record indexes of the shown rows, in order
    // The slot in FView of each store record (-1: not shown), built when asked
    // and kept while rows go in without moving the others.
    mutable std::vector<int> FViewPos;
    // Lookup's indexes, one per list of key fields: built on the first lookup,
    // dropped with any change of the shown rows, their order or their values.
    struct TLookupIndex
    {
        std::vector<const TField*> Keys;
        bool Exact = false;   // every row's keys have an exact key
        TNLookupIndex Rows;
    };
    std::vector<TLookupIndex> FLookupIndexes;
    mutable bool FViewPosValid = false;
    mutable bool FViewPosAsked = false;
    void ViewChanged()
    {
        FViewPosValid = false;
        FViewPosAsked = false;
    }
    int FCurrent = -1;
    bool FEof = true;
    bool FBof = true;

    // Edit buffer: one value per field; OldValues as they were in the store.
    std::vector<Variant> FBuffer;
    std::vector<Variant> FOldValues;
    bool FModified = false;
    int FInsertRow = -1;         // view row of the new record in insert state
    qint64 FEditRowID = 0;       // the row being edited
    qint64 FFollowRowID = 0;     // the current row when the store's rows began to move (-1: none)

    // Which record field reads see: a store record, or the edit buffer (-1).
    mutable bool FOverride = false;
    mutable int FActiveRecord = -1;
    mutable bool FActiveIsBuffer = false;
    mutable TDataSetState FInnerState = dsInactive;   // dsCalcFields / dsFilter while those run
    mutable TCalcValues* FCalcTarget = nullptr;
    // The calculated and lookup values of the record last asked (a scan asks
    // each record's once, a grid's paint each row's cell by cell).
    mutable int FCalcRecord = -1;
    mutable TCalcValues FCalcValues;
    mutable TCalcValues FBufferCalc;
    mutable bool FBufferCalcValid = false;

    template <class Notify>
    void NotifyObservers(Notify&& notify);
    TListenerList<IDataSetObserver> FObservers;
    int FDisableCount = 0;
    bool FChangedWhileDisabled = false;
    friend struct TNDataSetContext;
};

class TDataSource;

// A control bound to a data source (the grid, the DB date edit): it keeps the
// data source's pointer, so the data source tells it when it switches data
// sets and when it goes away.
class IDataSourceClient
{
public:
    virtual ~IDataSourceClient() = default;
    virtual void DataSourceDataSetChanged(TDataSource* source) = 0;
    // The data source is being destroyed: drop the pointer, run no events.
    virtual void DataSourceDestroyed(TDataSource* source) = 0;
};

// The link between a data set and its controls: OnDataChange(Sender, Field) with
// Field = nullptr for a row change (scroll, reset), the field for a value change.
class TDataSource : public TComponent, private IDataSetObserver
{
public:
    explicit TDataSource(TComponent* owner = nullptr);
    ~TDataSource() override;
    QString ClassName() const override { return QStringLiteral("TDataSource"); }

    TNDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TNDataSet* dataSet);

    void AddClient(IDataSourceClient* client);
    void RemoveClient(IDataSourceClient* client);
    // Moves client from the data source it is bound to (bound, may be null) to
    // source (may be null); bound becomes source.
    static void SwitchBound(TDataSource*& bound, TDataSource* source, IDataSourceClient* client);

    std::function<void(TDataSource* sender, TField* field)> OnDataChange;
    std::function<void(TDataSource* sender)> OnStateChange;

private:
    void DataSetReset(TNDataSet*) override;
    void DataSetRowChanged(TNDataSet*, int) override;
    void DataSetCurrentChanged(TNDataSet*, int, int) override;
    void DataSetStateChanged(TNDataSet*) override;
    void DataSetFieldChanged(TNDataSet*, TField* field) override;
    void DataSetDestroyed(TNDataSet*) override;
    void NotifyDataSetChanged();

    TNDataSet* FDataSet = nullptr;
    TListenerList<IDataSourceClient> FClients;
};

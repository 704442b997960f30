#pragma once
// TNDataStore: the rows of one server provider (or a local store), held in typed
// column vectors: one value per cell with no allocation of its own (numbers as
// 64-bit integers or doubles, amounts as currency ticks, texts as implicitly shared
// QStrings), plus one null byte per cell.
//
// Rows are addressed by record index (0 .. GetRecordCount()-1, in arrival order)
// and by a row ID that stays with the row across inserts and deletes. Row IDs come
// from one process-wide counter; CopyInTo gives each copy the row ID of its source.
//
// Outside the store a cell travels as text (TNRowItem): Int64 as plain decimal,
// amounts in the canonical text (decimal point, no grouping), date-times as
// "yyyy-MM-ddTHH:mm:ss", Null as a null QString. For a non-string field the empty
// text is Null; text that does not convert raises EConvertError naming the field.
//
// Finding rows (an index's FindByKey and FindExact, a data set's Locate and
// Lookup) follows one rule: Null and the empty text are the same value, for
// every field type; any other value equals only a value of the same content
// (numbers by value, texts exactly unless a locate option says otherwise).
// XML rows write Null as "", so a row that went through XML is found as before.

#include "rtl/Component.h"
#include "rtl/ListenerList.h"
#include "rtl/Variant.h"
#include "xml/XmlDom.h"
#include "xml/XmlWriter.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class TNDataStore;
class TNIndexDef;
struct TNIndexOrder;

enum TNDataType { dtUnknown, dtLong, dtString, dtCurrency, dtDateTime, dtBCD };

// A cell as text; a null QString is Null.
using TNRowItem = QString;
// One row, one item per field of the store's FieldData, in field order.
using TNRow = std::vector<TNRowItem>;

QStringList RowToStrings(const TNRow& row);

// ---- field definitions -------------------------------------------------------

class TNFieldDataItem
{
public:
    TNFieldDataItem(QString name, TNDataType type, int size, int precision, int scale)
        : FName(std::move(name)), FDataType(type), FSize(size), FPrecision(precision), FScale(scale) {}

    const QString& Name() const { return FName; }
    TNDataType DataType() const { return FDataType; }
    int Size() const { return FSize; }        // length of a dtString
    int Precision() const { return FPrecision; }
    int Scale() const { return FScale; }

    // Client-only: never asked of the server. Wins over FetchRequired.
    bool LocalOnly = false;
    bool FetchRequired = false;
    bool Used = true;

private:
    QString FName;
    TNDataType FDataType;
    int FSize;
    int FPrecision;
    int FScale;
};

// The ordered field definitions of a store, found by name (case-insensitive).
// Adding a field to a store that holds rows gives every row Null in it.
class TNFieldData
{
public:
    explicit TNFieldData(TNDataStore* store) : FStore(store) {}

    int Count() const { return int(FItems.size()); }
    TNFieldDataItem& Items(int index) { return *FItems.at(size_t(index)); }
    const TNFieldDataItem& Items(int index) const { return *FItems.at(size_t(index)); }
    TNFieldDataItem* Find(const QString& name) const;
    int IndexOf(const QString& name) const;   // -1 when absent

    // Raises ENError when the name is already defined.
    TNFieldDataItem& Add(const QString& name, TNDataType type, int size = 0, int scale = 0, int precision = 0);

private:
    friend class TNDataStore;
    TNDataStore* FStore;
    std::vector<std::unique_ptr<TNFieldDataItem>> FItems;
    QHash<QString, int> FByName;   // upper-cased name -> index
};

// ---- params ------------------------------------------------------------------

class TNParam
{
public:
    TNParam(QString name, TNDataType type, int size) : FName(std::move(name)), FDataType(type), FSize(size) {}

    const QString& Name() const { return FName; }
    TNDataType DataType() const { return FDataType; }
    int Size() const { return FSize; }

    const QString& AsString() const { return FValue; }
    void SetAsString(const QString& value) { FValue = value; Utilized = true; }
    void Clear() { FValue.clear(); Utilized = false; }

    // Set when a value is assigned; cleared by ClearValues.
    bool Utilized = false;

private:
    QString FName;
    TNDataType FDataType;
    int FSize;
    QString FValue;
};

// Typed provider params. A param set by name that is not declared is created as
// text; reading an absent param gives the empty text and creates nothing.
class TNParams
{
public:
    int Count() const { return int(FItems.size()); }
    TNParam& Items(int index) { return *FItems.at(size_t(index)); }
    const TNParam& Items(int index) const { return *FItems.at(size_t(index)); }

    TNParam& Add(const QString& name, TNDataType type = dtString, int size = 0);
    TNParam* Find(const QString& name) const;
    // The param, created as text when absent (for writing).
    TNParam& GetParam(const QString& name);
    QString ParamValue(const QString& name) const;   // "" when absent
    void SetParamValue(const QString& name, const QString& value);

    void ClearValues();
    void Clear();   // removes every param
    // "NAME=VALUE" lines joined by CR LF, in declaration order.
    QString Text() const;

private:
    std::vector<std::unique_ptr<TNParam>> FItems;
};

// ---- header values -------------------------------------------------------------

struct TNHeadItem
{
    QString Name;
    TNDataType DataType = dtString;
    QString Value;
    bool InUse = true;
};

class TNHeadData
{
public:
    int Count() const { return int(FItems.size()); }
    TNHeadItem& Items(int index) { return FItems.at(size_t(index)); }
    const TNHeadItem& Items(int index) const { return FItems.at(size_t(index)); }

    TNHeadItem* Find(const QString& name);
    const TNHeadItem* Find(const QString& name) const;
    bool HasItem(const QString& name) const { return Find(name) != nullptr; }
    // Adds an item (or returns the one of that name).
    TNHeadItem& Add(const QString& name, TNDataType type, bool inUse = true);
    QString GetHeadValue(const QString& name) const;   // "" when absent
    void SetHeadValue(const QString& name, const QString& value);   // creates a text item when absent
    void ClearValues();
    void Clear();
    // Appends a copy of every item of source, in order.
    void AppendCopies(const TNHeadData& source);

private:
    std::vector<TNHeadItem> FItems;
};

// ---- indexes -------------------------------------------------------------------

// What a unique-index violation does: raise the standard error, stop silently,
// or drop the row without a word. The handler may also raise its own error.
enum TNIndexViolationAction { ivaError, ivaAbort, ivaIgnore };

// An ordering of the store's records by a ";"-list of fields. Values compare by
// field type: numbers numerically, date-times in date order, texts as text; Null
// sorts first and equals the empty text. Records of equal keys stay in record order.
//
// The store keeps a built index up to date as rows change: a write that changes
// none of its fields leaves it alone, one that does moves that record only, a
// delete takes the record out. An append marks a non-unique index stale (built
// again once, when next read); a unique one checks the record's key at once and
// keeps it aside, merged into the order in one pass when positions are next
// read, so many appends in a row cost no shift of the order each.
class TNIndexDef
{
public:
    TNIndexDef(TNDataStore* store, QString fields, bool unique);

    const QString& Fields() const { return FFieldsText; }
    bool Unique() const { return FUnique; }
    int Count() const;   // positions = records

    // Key search. values: one text per leading key field (a QStringList, or one
    // text for a single field). A full key gives the position of the equal record
    // or -1; a partial key gives the lower bound (Count() when past the end).
    int FindByKey(const QStringList& values) const;
    int FindByKey(const QString& value) const { return FindByKey(QStringList{value}); }
    // The first position (in key order) whose leading key fields have exactly these
    // values, full or partial key; -1 when no record has them.
    int FindExact(const QStringList& values) const;
    int FindExact(const QString& value) const { return FindExact(QStringList{value}); }
    // The same with the values of a row of a store (the index's own or another):
    // the cells of fields, one per leading key field, compared by type.
    int FindExact(const TNDataStore* store, const std::vector<int>& fields, int record) const;
    // The record index at a position.
    int Get(int position) const;
    // The record whose full key (one text per key field) is these values; -1
    // when none. A unique index answers it without merging its appended records.
    int FindRecord(const QStringList& values) const;

private:
    friend class TNDataStore;
    friend class TNIndexDefs;
    void Invalidate()
    {
        FDirty = true;
        FAppended.clear();
    }
    void Rebuild() const;
    void EnsureBuilt() const;
    // Merges the appended records into the order.
    void Settle() const;
    // Compares record a with record b over the key fields.
    int CompareRecords(int a, int b) const;
    // The order of the positions: by key, then by record.
    bool KeyLess(int a, int b) const;
    bool ResolveFields() const;
    bool Built() const { return !FDirty && !FFieldIndexes.empty(); }
    bool HasField(int fieldIndex) const;
    // Lower bound of the leading key values; equal: the record there has them.
    int Seek(const QStringList& values, bool& equal) const;
    // The same for staged cells of the leading key fields (TNCell).
    int SeekCells(const void* cells, size_t count, bool& equal) const;
    // Maintenance of a built index (the record's cells are the ones it is sorted by).
    int PositionOf(int record) const;   // -1 when the record is not in it
    void Take(int record);
    // Puts the record in; false when a unique index already has its key.
    bool Put(int record);

    TNDataStore* FStore;
    QString FFieldsText;
    bool FUnique;
    mutable std::vector<int> FFieldIndexes;
    mutable std::vector<int> FOrder;   // record indexes in key order
    mutable bool FDirty = true;
    // Records a unique index took in since its order was last read, in key order.
    struct TKeyProbe;
    struct TAppendedLess
    {
        const TNIndexDef* Index;
        using is_transparent = void;
        bool operator()(int a, int b) const { return Index->KeyLess(a, b); }
        // Against a key search's staged cells (TKeyProbe).
        bool operator()(int record, const TKeyProbe& probe) const;
        bool operator()(const TKeyProbe& probe, int record) const;
    };
    mutable std::set<int, TAppendedLess> FAppended{TAppendedLess{this}};
};

class TNIndexDefs
{
public:
    explicit TNIndexDefs(TNDataStore* store) : FStore(store) {}

    int Count() const { return int(FItems.size()); }
    TNIndexDef& Items(int index) { return *FItems.at(size_t(index)); }

    TNIndexDef& Add(const QString& fields, bool unique = false);
    // The index over exactly these fields (exactOrder) or over the same set in any
    // order; created (not unique) when missing and createWhenMissing is set.
    TNIndexDef* FindKey(const QString& fields, bool exactOrder = true, bool createWhenMissing = true);
    void Clear();

private:
    friend class TNDataStore;
    TNDataStore* FStore;
    std::vector<std::unique_ptr<TNIndexDef>> FItems;
};

// ---- row access for filters ---------------------------------------------------

// A store row seen by a filter: items as text, converted only when asked for.
class TNRowRef
{
public:
    TNRowRef(const TNDataStore* store, int record) : FStore(store), FRecord(record) {}
    QString operator[](int fieldIndex) const;
    int RecordIndex() const { return FRecord; }
    const TNDataStore* Store() const { return FStore; }

private:
    const TNDataStore* FStore;
    int FRecord;
};

// ---- change notification ------------------------------------------------------

enum class TNStoreChange { Reset, RowAdded, RowChanged, RowDeleted };

// What a bound data set hears from its store. source is the data set that made
// the change itself (nullptr for everyone else).
class INDataStoreListener
{
public:
    virtual ~INDataStoreListener() = default;
    virtual void DataStoreChanged(TNDataStore* store, TNStoreChange change, int record, const void* source) = 0;
    // The rows are about to move (a delete, a clear, a copy or a read), also
    // inside an update bracket: a listener that holds record indexes notes now
    // whose rows they are, to follow them by row ID when it hears of the change
    // (inside a bracket, when the bracket ends). Told once until that notice.
    virtual void DataStoreRowsMoving(TNDataStore* store) { (void)store; }
    virtual void DataStoreDestroyed(TNDataStore* store) = 0;
};

// ---- change rows -----------------------------------------------------------------

// What a local write did to a store open for changes (AllowChangeData): the
// kind byte first, then the row it concerns (its values after an insert or an
// edit, before a delete). Kinds below 4 are the local changes; the list type
// carries any byte, since a host may add notices of its own.
enum TNChangeKind : quint8 { ckInsert = 1, ckModify = 2, ckDelete = 3 };

struct TNColumnsAsWere;

// The row of a change as GetRow gives it, one text per field. Rows added many
// at once (AddXMLRows) keep their place in the store's columns as they were
// then, shared with the store until it next writes a column, and make their
// texts when read: a paste of many lines makes no text of its own.
class TNChangeCells
{
public:
    TNChangeCells() = default;
    TNChangeCells(TNRow texts) : FTexts(std::move(texts)) {}   // NOLINT: a row of texts is one
    TNChangeCells(std::shared_ptr<const TNColumnsAsWere> columns, int record);

    size_t size() const;
    bool empty() const { return size() == 0; }
    QString operator[](size_t field) const;
    TNRow Texts() const;
    friend bool operator==(const TNChangeCells& a, const TNChangeCells& b) { return a.Texts() == b.Texts(); }

private:
    TNRow FTexts;
    std::shared_ptr<const TNColumnsAsWere> FColumns;
    int FRecord = -1;
};

struct TNChangeRow
{
    quint8 Kind = 0;
    qint64 RowID = 0;
    TNChangeCells Row;
};
using TNChangeData = std::vector<TNChangeRow>;

// ---- the store ------------------------------------------------------------------

struct TNStoreColumn;

// A read of a store's provider, converted into the store's field types but not
// yet in the store (TNDataStore::FetchRows, PutFetchedRows). Movable only.
class TNFetchedRows
{
public:
    TNFetchedRows();
    ~TNFetchedRows();
    TNFetchedRows(TNFetchedRows&& other) noexcept;
    TNFetchedRows& operator=(TNFetchedRows&& other) noexcept;
    // False for an empty object (nothing was fetched, as for a local store).
    explicit operator bool() const { return FData != nullptr; }
    int RowCount() const;

    struct TData;

private:
    friend class TNDataStore;
    std::unique_ptr<TData> FData;
};

class TNDataStore : public TComponent
{
public:
    explicit TNDataStore(TComponent* owner = nullptr);
    ~TNDataStore() override;
    QString ClassName() const override { return QStringLiteral("TNDataStore"); }

    // Definition
    const QString& ProviderName() const { return FProviderName; }
    void SetProviderName(const QString& name) { FProviderName = name; }
    bool IsLocal() const { return FProviderName.isEmpty(); }
    const QString& IndexFields() const { return FIndexFields; }
    const QString& GetIndexFields() const { return FIndexFields; }
    void SetIndexFields(const QString& fields) { FIndexFields = fields; }
    const QString& KeyFields() const { return FKeyFields; }
    void SetKeyFields(const QString& fields) { FKeyFields = fields; }
    int PacketSize() const { return FPacketSize; }
    void SetPacketSize(int size) { FPacketSize = size; }
    bool AllowChangeData() const { return FAllowChangeData; }
    void SetAllowChangeData(bool allow) { FAllowChangeData = allow; }
    bool HeadersUtilized() const { return FHeadersUtilized; }
    void SetHeadersUtilized(bool used) { FHeadersUtilized = used; }

    TNFieldData& FieldData() { return FFieldData; }
    const TNFieldData& FieldData() const { return FFieldData; }
    int FieldCount() const { return FFieldData.Count(); }
    int GetFieldIndex(const QString& name) const { return FFieldData.IndexOf(name); }

    TNParams& Params() { return FParams; }
    const TNParams& Params() const { return FParams; }
    TNParam& GetParam(const QString& name) { return FParams.GetParam(name); }

    TNHeadData& HeadData() { return FHeadData; }
    const TNHeadData& HeadData() const { return FHeadData; }
    QString GetHeadValue(const QString& name) const { return FHeadData.GetHeadValue(name); }

    TNIndexDefs& IndexDefs() { return FIndexDefs; }
    std::function<void(TNIndexDef* index, TNIndexViolationAction& action)> OnIndexViolation;
    std::function<TNIndexDef*(TNDataStore* store)> OnGetPrimaryIndex;
    // OnGetPrimaryIndex's answer, else the index over KeyFields, else nullptr.
    TNIndexDef* GetPrimaryIndex();

    // Activity. Opening a store with a provider fetches; a local store just opens.
    bool Active() const { return FActive; }
    bool GetActive() const { return FActive; }
    void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    // Reads again with the current params; opens a closed store.
    void Refetch();
    // Refetch in two halves, for a caller that reads several stores before it
    // changes any: FetchRows asks the server and converts the answer, leaving
    // the store as it was (a failure changes nothing); PutFetchedRows then puts
    // the rows in and tells the bound data sets, as Refetch does. Where the
    // answer holds a column's values of before, the store keeps its lists.
    // A local store fetches nothing (an empty object; putting it only opens).
    TNFetchedRows FetchRows();
    void PutFetchedRows(TNFetchedRows&& rows);
    bool GetAllFetched() const { return FAllFetched; }
    void FetchAll(int count = -1);
    // Removes every row (the definition stays).
    void Clear();

    // Rows
    int GetRecordCount() const { return FRecordCount; }
    TNRow GetRow(int index) const;       // raises for an index out of range
    TNRow GetSafeRow(int index) const;   // a row of Nulls for an index out of range
    QStringList GetRowStrings(int index) const;
    // Appends a row (items by field index; missing items are Null); returns its index.
    // Goes through the unique indexes (-1 when the violation handler drops the row).
    int AddRow(const TNRow& row);
    void UpdateRow(int index, const TNRow& row);
    void DeleteRow(int index) { DeleteRow(index, nullptr); }
    // Deletes many records in one pass (record indexes of now, in any order;
    // repeats count once), with one notice: linear however many go.
    void DeleteRows(std::vector<int> records);
    qint64 GetRowID(int index) const;
    bool GetByRowID(qint64 rowID, int& index) const;

    // Cells
    bool IsNull(int fieldIndex, int recordIndex) const;
    QString GetAsString(int fieldIndex, int recordIndex) const;   // text form, "" for Null
    TNRowItem GetItem(int fieldIndex, int recordIndex) const;     // text form, null QString for Null
    Variant GetValue(int fieldIndex, int recordIndex) const;
    qint64 GetAsLargeInt(int fieldIndex, int recordIndex) const;  // 0 for Null or no number
    Currency GetAsCurrency(int fieldIndex, int recordIndex) const;   // 0 for Null
    // Cells as they are stored, for hot paths that know the field's type (no
    // conversion, no copy): the number of a dtLong cell or the ticks of a
    // dtCurrency one (false for Null or another type); the text of a dtString
    // cell (a null QString for Null or another type).
    bool GetStoredNumber(int fieldIndex, int recordIndex, qint64& value) const;
    const QString& GetStoredText(int fieldIndex, int recordIndex) const;
    // A read-only look at one column's cells for a bulk reader (a key index):
    // the number lists of dtLong and dtCurrency, the texts of dtString, the null
    // bytes of every type. Valid until the store next changes.
    struct TColumnView
    {
        TNDataType Type = dtUnknown;
        const qint64* Numbers = nullptr;
        const QString* Texts = nullptr;
        const quint8* Nulls = nullptr;
    };
    TColumnView GetColumnView(int fieldIndex) const;
    // A typed write of one amount cell (a dtCurrency field; others convert).
    void SetAsCurrency(int fieldIndex, int recordIndex, Currency value);
    // Sets one cell (converted to the field's type; EConvertError when it does not).
    void SetValue(int fieldIndex, int recordIndex, const Variant& value);
    void SetAsString(int fieldIndex, int recordIndex, const QString& text);
    // Whether the text converts to the field's type (what SetAsString and the
    // XML rows accept); the empty text is Null and always does.
    bool AcceptsText(int fieldIndex, const QString& text) const;
    // The same for a UTF-8 text; a plain number or a string's value is seen
    // without a string made (the cells of a pasted row).
    bool AcceptsUtf8(int fieldIndex, const char* text) const;

    // Compares two cells of one field by the field's type (Null first).
    int CompareCells(int fieldIndex, int recordA, int recordB) const;
    // Compares a cell with a value given as text, converted to the field's type.
    int CompareCellWithText(int fieldIndex, int recordIndex, const QString& text) const;
    // Sorts records by the key columns, each compared by its type (Null first),
    // ties in record order. Records already in that order cost one pass.
    struct TSortKey { int Column; bool Descending; };
    void SortRecords(std::vector<int>& records, const std::vector<TSortKey>& keys) const;

    // Nested bracket: the outermost EndUpdate notifies the bound data sets once,
    // when anything changed inside. The count is down before they are told, so
    // an error raised by a data set (a filter, a handler) leaves it balanced.
    void BeginUpdate();
    void EndUpdate();
    bool InUpdate() const { return FUpdateCount > 0; }
    // BeginUpdate ... EndUpdate for a scope. An error of the notice at its end
    // goes on to the caller, unless the scope is left by an exception already:
    // then that one goes on.
    class TUpdateLock
    {
    public:
        explicit TUpdateLock(TNDataStore* store) : FStore(store), FUncaught(std::uncaught_exceptions())
        {
            FStore->BeginUpdate();
        }
        ~TUpdateLock() noexcept(false)
        {
            if (std::uncaught_exceptions() == FUncaught) {
                FStore->EndUpdate();
                return;
            }
            try {
                FStore->EndUpdate();
            } catch (...) {
            }
        }
        TUpdateLock(const TUpdateLock&) = delete;
        TUpdateLock& operator=(const TUpdateLock&) = delete;

    private:
        TNDataStore* FStore;
        int FUncaught;
    };

    // Room for count rows in every column, so that appending up to that many
    // copies no column again: a column shared with another store (CopyInTo) is
    // copied once, at that size, not grown row by row.
    void ReserveRows(int count);

    // Replaces dest's rows with copies of these rows, by field name (dest fields
    // with no source field are Null). Each copy keeps its source row's row ID.
    void CopyInTo(TNDataStore* dest) const;

    // XML rows: one attribute per field (every field, Null as ""), named as the field.
    void GetXMLRow(int index, IXMLDOMElement element) const;
    void GetXMLRowLocal(int index, IXMLDOMElement element) const { GetXMLRow(index, std::move(element)); }
    // Attributes map to fields by name; attributes without a field are ignored;
    // "" reads as Null for a non-string field. notify = tell the bound data sets now.
    int AddXMLRow(const IXMLDOMElement& element, bool notify = true);
    // A cell every row of AddXMLRows gets in place of its element's attribute
    // of the field (a null Text is Null).
    struct TNFixedCell
    {
        int Field;
        QString Text;
    };
    // Appends one row per element, each as AddXMLRow would, in one pass (every
    // column grown once, plain numbers read without a string, the keys of the
    // unique indexes checked at once and merged when positions are next read),
    // the fixed cells in place of their fields' attributes: every row or,
    // when one raises (a text its field does not take, a key a unique index
    // refuses), none, with that row's error. Told once, as at an update's
    // end. The record of each element: -1 for one the violation handler drops.
    std::vector<int> AddXMLRows(const std::vector<IXMLDOMElement>& elements, const std::vector<TNFixedCell>& fixed = {});
    void UpdateXMLRow(int index, const IXMLDOMElement& element, bool notify = true);
    // One child element named rowName per row.
    void GetXMLData(IXMLDOMElement element, const QString& rowName = QStringLiteral("ROW")) const;
    // Replaces every row by the element's child elements; on failure the rows stay.
    void PutXMLData(const IXMLDOMElement& element);
    // Replaces every row by source's, as PutXMLData of source's GetXMLData
    // would (fields by name, new row IDs, the unique indexes checked), without
    // the XML between: columns of one type are shared, and an index over such
    // columns takes source's built order of the same fields.
    void PutRowsOf(const TNDataStore& source);

    // Binding (used by TNDataSet)
    void AddListener(INDataStoreListener* listener);
    void RemoveListener(INDataStoreListener* listener);
    // Tells the bound data sets that rows changed (e.g. after AddXMLRow(..., false)).
    void NotifyChanged() { Notify(TNStoreChange::Reset, -1, nullptr); }
    // Writes by a bound data set, which is not told of its own change (source).
    // values/given are per store field; a field not given keeps its value (Null for a new row).
    int AddRowValues(const std::vector<Variant>& values, const std::vector<bool>& given, const void* source);
    void UpdateRowValues(int index, const std::vector<Variant>& values, const std::vector<bool>& given,
                         const void* source);
    void DeleteRow(int index, const void* source);

    // Changes whenever a cell of the field already in the store may have
    // changed: a write of it, a delete, a clear, a copy or read replacing the
    // rows. Appended rows leave it. An index of the caller's own over the field
    // that saw the store at a stamp is still right while the stamp stays.
    quint64 FieldStamp(int fieldIndex) const;

    // Test isolation: restart the process-wide row-ID counter.
    static void ResetRowIDCounter();

    // The change rows of a store open for changes, in the order the writes
    // happened. A fetch, PutXMLData, Clear and a successful ApplyUpdates empty it.
    const TNChangeData& ChangeData() const { return FChangeData; }
    // Sends the change rows to the provider as one TASK request (an element
    // named after the provider per change, action "insert", "update" or
    // "delete", the row's fields as attributes); the list is emptied only when
    // the server accepts it. No changes: nothing is sent.
    void ApplyUpdates();

private:
    friend class TNFieldData;
    friend class TNIndexDef;
    friend class TNRowRef;
    friend struct TNStoreAccess;
    friend class TNXMLRowWriter;

    void FieldAdded(const TNFieldDataItem& item);
    void CheckRecord(int index) const;
    void Notify(TNStoreChange change, int record, const void* source);
    // Some built index orders by the field (or a stale unique one may).
    bool FieldIndexed(int fieldIndex) const;
    // Tells the listeners, once until the next notice, that rows are about to move.
    void RowsMoving();
    TNFetchedRows ReadProvider(bool appendBeyondCurrent);
    void InvalidateIndexes();
    int AppendEmpty(qint64 rowID);
    // The row ID of a record whose cells are in the columns already; the record.
    int AppendRowID(qint64 rowID);
    void RemoveLast();
    // Forgets the last record's row ID, its cells left to the caller.
    void RemoveLastRowID();
    // Puts the just-appended record into the unique indexes and marks the others
    // stale; false when the violation handler dropped it (raises otherwise).
    bool IndexRecord(int record);
    void ViolationFor(TNIndexDef* index);   // raises unless the handler says ignore
    // After a bulk load: raises through the violation handler when a unique
    // index holds two equal keys.
    void CheckUniqueIndexes();
    // The same for rows read but not yet put in: they stand in for the store's
    // own while the indexes are checked, and the store is as it was afterwards.
    // The orders the check built go with the rows (TNIndexOrder).
    void CheckUniqueIndexes(std::vector<TNStoreColumn>& columns, int rows, std::vector<TNIndexOrder>& orders);
    // Empties the store, lets fill put the new rows in and checks the unique
    // indexes; on failure the old rows are back.
    void ReplaceRows(const std::function<void()>& fill);
    // exactFrom: per field, the source field its column is an exact copy of (-1: none).
    void AdoptIndexOrdersOf(const TNDataStore& source, const std::vector<int>& exactFrom);
    // Takes over index orders built for exactly the store's present rows.
    void AdoptIndexOrders(std::vector<TNIndexOrder>& orders);
    int AddStaged(const void* cells, bool notify, const void* source);
    // cells: the staged cells of the fields written (TNFieldCell).
    void UpdateStaged(int index, void* cells, bool notify, const void* source);
    // Adds a change row for the record when the store is open for changes.
    void RecordChange(TNChangeKind kind, int record);

    QString FProviderName;
    QString FIndexFields;
    QString FKeyFields;
    int FPacketSize = -1;
    bool FAllowChangeData = false;
    bool FHeadersUtilized = false;
    bool FActive = false;
    bool FAllFetched = true;
    // A bulk load puts its rows in without index upkeep and checks the unique indexes once at its end.
    bool FBulkLoad = false;

    TNFieldData FFieldData;
    TNParams FParams;
    TNHeadData FHeadData;
    TNIndexDefs FIndexDefs;

    std::vector<TNStoreColumn> FColumns;
    std::vector<qint64> FRowIDs;
    int FRecordCount = 0;
    // Row IDs are found by a binary search while they ascend (they come from one
    // counter, in the order the rows came), through a hash otherwise.
    enum class TRowIDOrder { Unknown, Ascending, Unordered };
    mutable TRowIDOrder FRowIDOrder = TRowIDOrder::Ascending;
    mutable QHash<qint64, int> FRowIDIndex;
    mutable bool FRowIDIndexValid = true;

    bool FRowsMovingTold = false;
    TListenerList<INDataStoreListener> FListeners;
    int FUpdateCount = 0;
    bool FChangedInUpdate = false;

    TNChangeData FChangeData;
    // The field of the attribute name a row element last had at each place,
    // for AddXMLRow and UpdateXMLRow (a paste adds its lines one by one):
    // rows of one kind name their attributes alike. Kept while the fields
    // stay as many as when they were seen (fields are only ever added).
    mutable std::vector<std::pair<QByteArray, int>> FXmlNames;
    mutable int FXmlNamesFieldCount = -1;
    std::vector<std::pair<QByteArray, int>>& XmlNamesSeen() const;
};

// Rows of a store written as XML elements straight into text (xml/XmlWriter.h),
// each byte for byte what GetXMLRow into a fresh element and then setAttribute
// of the set names give it in the DOM: a set name the store has as a field
// takes that attribute's place, any other follows the fields. The names are
// checked and converted once, not per row; the store's fields must not change
// while the writer is used.
class TNXMLRowWriter
{
public:
    TNXMLRowWriter(const TNDataStore& store, const QString& tag, const QStringList& setNames = {});

    // The row at index, with values[k] (as decimal text) for the set name k.
    void Write(TXmlWriter& out, int index, const std::vector<qint64>& values = {}) const;
    // A bound on the text of one row, for reserving the whole request.
    qsizetype RowSizeHint() const { return FSizeHint; }

private:
    struct TColumn
    {
        QByteArray Name;
        int Field = -1;   // the store's field; -1 for a set name the store lacks
        int Set = -1;     // the value written instead of the cell; -1 for the cell
    };
    const TNDataStore& FStore;
    QByteArray FTag;
    std::vector<TColumn> FColumns;
    size_t FSetCount = 0;
    qsizetype FSizeHint = 0;
};


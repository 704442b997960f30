#pragma once
// Line-key normalisation and the hash index behind Budget_dm::LocateByKey over a
// store.
//
// Key values compare normalised: blanks around a value are dropped, an empty or
// Null value is "0", and a numeric text compares by value ("007" = "7",
// "1.50" = "1.5", "-0" = "0"); any other text compares exactly.
//
// Why an index of our own: the merge of the lines grid looks up every document
// row's key in the editing store (100,000 lines x 50,000 rows) while appending
// the lines it does not find, all inside one bulk update. A store index
// definition knows nothing of the "0" rule, and the merge must not build texts
// per lookup. This index hashes a typed form of every record's key once (an
// integer value as a number, any other value as its normalised text) and then
// follows the store by the store's own marks:
//   - appended records are indexed on the next lookup (the merge appends only);
//   - any other change of a key field's cells (a write, a delete, a clear, a
//     copy or read) changes that field's stamp (TNDataStore::FieldStamp), and
//     the next lookup builds the index again, whatever the store announced;
//   - so writes of other fields, announced or not, leave it as it is.
// A hit is confirmed against the record's own key, so that two keys of one
// hash cannot be taken for each other.

#include "Brondal/NDataStore.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <unordered_map>
#include <vector>

namespace LineKey {

// Appends the normalised form of value to out.
void AppendNormalized(QStringView value, QString& out);
QString Normalized(QStringView value);
// True when the two values are the same key value.
bool SameValue(QStringView a, QStringView b);

}

class TLineKeyIndex : public INDataStoreListener
{
public:
    static TLineKeyIndex& Instance();

    // The first record (in record order) whose fields equal values; -1 when none.
    // fields and values pair up; a field the store lacks raises ENError.
    int Find(TNDataStore* store, const QStringList& fields, const QStringList& values);
    // The same for the key of a row of another store: sourceFields are that
    // store's indexes of the same fields, in order. No text is built.
    int FindRow(TNDataStore* store, const QStringList& fields, const TNDataStore* source,
                const std::vector<int>& sourceFields, int sourceRow);
    // FindRow for every row of source: records[row] is its record, -1 when none.
    void FindRows(TNDataStore* store, const QStringList& fields, const TNDataStore* source,
                  const std::vector<int>& sourceFields, std::vector<int>& records);
    // Brings the index of the store over fields up to date now. Without it, the
    // first lookup after a change of the key fields walks the records (one
    // lookup is cheaper so than an index); the second builds the index.
    void Prepare(TNDataStore* store, const QStringList& fields);

    // Forget what is indexed for the store (or for every store).
    void Invalidate(TNDataStore* store);
    void Clear();

    void DataStoreChanged(TNDataStore*, TNStoreChange, int, const void*) override {}
    void DataStoreDestroyed(TNDataStore* store) override;

    // One key value in its typed form: an integer value as a number, any other
    // value as its normalised text (a view of the cell, or of Owned).
    struct TPart
    {
        bool IsInt = true;
        qint64 Int = 0;
        QStringView Text;
        QString Owned;
    };
    using TKey = std::vector<TPart>;

    // A key of the caller's own (a pasted text's) is read into its typed form
    // and hashed once, then found here and compared with the caller's other
    // keys without a text per key.
    // The typed form of a key value given as text; a text part owns its text.
    static void PartOf(const QString& value, TPart& part);
    // The same for a UTF-8 text: plain digits (most codes and IDs) with no string made.
    static void PartOfUtf8(QByteArrayView value, TPart& part);
    static size_t HashOf(const TKey& key);
    static bool SameKey(const TKey& a, const TKey& b);
    // Find for such a key; hash is HashOf(key).
    int Find(TNDataStore* store, const QStringList& fields, TKey& key, size_t hash);
    // False when no two records of the store have one key over fields (the
    // index brought up to date); true when some may.
    bool HasRepeatedKeys(TNDataStore* store, const QStringList& fields);
    // Asks memory for what a Find of the key of hash reads first, when the
    // last lookup was of the same store and fields; changes nothing.
    void Prefetch(const TNDataStore* store, const QStringList& fields, size_t hash) const;

    // Key hash -> the first entry with it (a record of a store, a key of a
    // caller's list), by open addressing: a slot holds part of the hash and the
    // entry, the entry's whole hash is in hashes, so most lookups read one slot.
    class TFirstRecords
    {
    public:
        // Empties the table, with room for count hashes.
        void Reset(size_t count);
        // Files record under its hash (hashes[record]) unless one is filed already.
        void Add(int record, const std::vector<size_t>& hashes);
        int Find(size_t hash, const std::vector<size_t>& hashes) const;
        // An entry came with a hash filed already (most likely a key met again).
        bool HasRepeats() const { return FRepeats > 0; }
        void Prefetch(size_t hash) const
        {
            if (!FSlots.empty())
                __builtin_prefetch(FSlots.data() + SlotOf(hash));
        }

    private:
        struct TSlot
        {
            quint32 Tag = 0;
            qint32 Record = -1;
        };
        size_t SlotOf(size_t hash) const { return size_t((quint64(hash) * 0x9e3779b97f4a7c15ULL) >> FShift); }
        void Grow(const std::vector<size_t>& hashes);

        std::vector<TSlot> FSlots;
        int FShift = 63;
        size_t FCount = 0;
        size_t FRepeats = 0;
    };

private:
    struct TIndex
    {
        TNDataStore* Store = nullptr;
        QStringList Fields;
        std::vector<int> FieldIndexes;
        std::vector<quint64> Stamps;        // of the key fields, when last brought up to date
        TFirstRecords First;
        std::vector<size_t> RecordHashes;   // per indexed record
        qint64 LastRowID = 0;
        bool Valid = false;
        std::vector<quint64> WalkedAt;      // the stamps when a lookup last walked the records
        qint64 WalkedLastRowID = 0;
    };

    TLineKeyIndex() = default;
    ~TLineKeyIndex() override;

    TIndex& IndexFor(TNDataStore* store, const QStringList& fields);
    bool InStep(const TIndex& index) const;   // only appends since the index was built
    static std::vector<quint64> StampsOf(const TIndex& index);
    // A lookup walked the records since the key fields last changed.
    static bool WalkedSinceChange(const TIndex& index);
    void Bring(TIndex& index, bool inStep);   // inStep: InStep(index)
    void Rebuild(TIndex& index);
    // The key fields' columns, looked up once for a walk over many records.
    struct TColumn
    {
        int Field;
        TNDataStore::TColumnView View;
    };
    using TColumns = std::vector<TColumn>;
    static void ViewsInto(const TNDataStore* store, const std::vector<int>& fields, TColumns& columns);
    void Append(TIndex& index, const TColumns& columns, int record);
    // The record whose key is FProbe (of hash probeHash); -1 when none.
    int Lookup(TIndex& index, size_t probeHash);
    // The same in an index in step, FViews holding the store's key columns.
    int Probe(const TIndex& index, size_t probeHash);
    // From first, the first record of the hash whose key is FProbe.
    int Scan(const TIndex& index, size_t probeHash, int first);
    // Asks memory for what comparing the record with a probe reads.
    void PrefetchRecord(const TIndex& index, int record) const;
    static void ReadPart(const TNDataStore* store, const TColumn& column, int record, TPart& part);
    static void ReadKey(const TNDataStore* store, const TColumns& columns, int record, TKey& key);
    static bool SamePart(const TPart& a, const TPart& b);
    // The record's key is FProbe.
    bool RecordIsProbe(const TNDataStore* store, const TColumns& columns, int record);

    std::unordered_map<TNDataStore*, std::vector<std::unique_ptr<TIndex>>> FIndexes;
    TIndex* FLast = nullptr;   // the index of the last lookup
    TKey FProbe, FScratch;     // reused key buffers
    TPart FScratchPart;
    TColumns FViews;           // of the store walked
    // The row FProbe was read from (FindRow), whose cells a record may share.
    const TNDataStore* FProbeSource = nullptr;
    TColumns FSourceViews;
    int FProbeRow = -1;
};

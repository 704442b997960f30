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
// definition sorts again after every append and knows nothing of the "0" rule,
// so the lookups would turn quadratic. This index hashes the normalised key of
// every record once and then follows the store:
//   - appended records are indexed on the next lookup (the merge appends only);
//   - clears, deletes and reloads are seen by the row ID of the last indexed
//     record and by the store's change notifications, and rebuild the index;
//   - a changed row the store reports is re-keyed on its own;
//   - a hit is checked against the record itself before it is returned.
// A row whose key fields are rewritten inside a bulk update (when the store
// reports nothing) is the one change it cannot see: such a caller calls
// Invalidate(store).

#include "Brondal/NDataStore.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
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

    // Forget what is indexed for the store (or for every store).
    void Invalidate(TNDataStore* store);
    void Clear();

    void DataStoreChanged(TNDataStore* store, TNStoreChange change, int record, const void* source) override;
    void DataStoreDestroyed(TNDataStore* store) override;

private:
    struct TEntry
    {
        int Record = -1;
        qint64 RowID = 0;
        int Count = 0;   // records with this key
    };
    struct TIndex
    {
        QString FieldsKey;           // upper-cased field names joined by ";"
        std::vector<int> FieldIndexes;
        QHash<QString, TEntry> Map;
        std::vector<QString> RecordKeys;   // per indexed record
        qint64 LastRowID = 0;
        bool Valid = false;
    };

    TLineKeyIndex() = default;
    ~TLineKeyIndex() override;

    TIndex& IndexFor(TNDataStore* store, const QStringList& fields);
    void Bring(TNDataStore* store, TIndex& index);
    void Rebuild(TNDataStore* store, TIndex& index);
    void Append(TNDataStore* store, TIndex& index, int record);
    void Rekey(TNDataStore* store, TIndex& index, int record);
    static QString RecordKey(const TNDataStore* store, const TIndex& index, int record);

    std::unordered_map<TNDataStore*, std::vector<TIndex>> FIndexes;
};

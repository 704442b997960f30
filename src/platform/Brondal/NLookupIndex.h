#pragma once
// The rows of a data set by their key values, for Lookup: the first row in the
// view's order for each key. Two values the finding rule takes as equal get one
// key: Null, Unassigned and "" one blank key; integers and texts that read as
// integers one key by their number; any other text by its characters. Values of
// other kinds, and texts that read as numbers but not as integers, have no exact
// key: a set holding one is not indexed, and a search for one scans.

#include "rtl/Variant.h"

#include <QHash>
#include <QString>

#include <vector>

class TNLookupIndex
{
public:
    // Appends value's key part to key; false when the value has no exact key.
    static bool AppendKey(const Variant& value, QString& key);

    // Keys are added in the view's order: the first row of a key stays.
    void Add(const QString& key, int row)
    {
        if (!FRows.contains(key))
            FRows.insert(key, row);
    }
    // The first row with key, or -1.
    int Find(const QString& key) const { return FRows.value(key, -1); }
    void Reserve(qsizetype rows) { FRows.reserve(rows); }

private:
    QHash<QString, int> FRows;
};

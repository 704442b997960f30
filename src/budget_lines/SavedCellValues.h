#pragma once
// The values the lines grid's amount cells held before their first change,
// per field, keyed by the editing store's row ID. A cell counts as changed
// exactly while its field holds a saved value for its row. Hashed, so saving or
// looking up one cell costs the same at 500,000 lines as at ten.

#include <QHash>
#include <QString>
#include <map>

class TSavedCellValues
{
public:
    // The saved values of one field.
    class TField
    {
    public:
        // The saved text of the row; nullptr when the cell is not changed.
        const QString* Find(qint64 RowID) const;
        bool Contains(qint64 RowID) const { return FValues.contains(RowID); }
        // Saves Text unless the row has a saved value already (the value
        // before the first of a series of changes stays); true when saved.
        bool Save(qint64 RowID, const QString& Text);
        void Remove(qint64 RowID) { FValues.remove(RowID); }
        void Reserve(qsizetype Rows) { FValues.reserve(Rows); }
        qsizetype Count() const { return FValues.size(); }

    private:
        QHash<qint64, QString> FValues;
    };

    // The field's values; nullptr when none was ever saved for it. Field
    // names compare without regard to letter case, as the store's do.
    const TField* Find(const QString& FieldName) const;
    TField* Find(const QString& FieldName);
    // The field's values, made when missing.
    TField& Get(const QString& FieldName);
    // Forgets every saved value (a reload, a cancel).
    void Clear() { FFields.clear(); }

private:
    struct TNameLess
    {
        bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
    };
    std::map<QString, TField, TNameLess> FFields;   // a map: a field's values keep their place
};

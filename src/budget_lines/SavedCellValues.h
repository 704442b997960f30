#pragma once
// The values the lines grid's amount cells held before their first change,
// per field, keyed by the editing store's row ID. A cell counts as changed
// exactly while its field holds a saved value for its row. The row IDs of a
// store's lines run in blocks of consecutive numbers, so each field keeps them
// in pages of consecutive IDs: saving or looking up a cell costs the same at
// 500,000 lines as at ten, and the lines of a paste touch memory in order.

#include <QHash>
#include <QString>
#include <array>
#include <map>
#include <memory>

class TSavedCellValues
{
public:
    // The saved values of one field.
    class TField
    {
    public:
        TField() = default;
        TField(const TField&) = delete;
        TField& operator=(const TField&) = delete;
        // The saved text of the row; nullptr when the cell is not changed.
        const QString* Find(qint64 RowID) const;
        bool Contains(qint64 RowID) const { return Find(RowID) != nullptr; }
        // Saves Text unless the row has a saved value already (the value
        // before the first of a series of changes stays); true when saved.
        bool Save(qint64 RowID, const QString& Text);
        void Remove(qint64 RowID);
        qsizetype Count() const { return FCount; }

    private:
        static constexpr int PageBits = 10;
        using TPage = std::array<QString, size_t(1) << PageBits>;   // a null text: no saved value
        TPage* PageOf(qint64 RowID) const;
        QHash<qint64, std::shared_ptr<TPage>> FPages;   // by RowID >> PageBits
        mutable qint64 FLastPage = -1;                  // the page of the last row asked for
        mutable TPage* FLast = nullptr;
        qsizetype FCount = 0;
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

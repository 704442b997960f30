#pragma once
// The column storage of TNDataStore and the cell conversions its files share.
// Private to the store: nothing outside src/platform/Brondal/NDataStore*.cpp uses it.

#include "Brondal/NDataStore.h"

#include <vector>

// One column of a store: the list matching the field type, plus null bytes.
// The lists are implicitly shared: a copy of the store (CopyInTo) or a read
// that brings the same values again shares them until one side writes, and a
// text column shares its strings with the provider packet it came from.
struct TNStoreColumn
{
    TNDataType Type = dtString;
    int Scale = 0;
    QList<qint64> Nums;     // dtLong, dtCurrency (ticks)
    QList<double> Dates;    // dtDateTime (days)
    QList<QString> Texts;   // dtString
    QList<TBcd> Bcds;       // dtBCD
    QList<quint8> Nulls;
    // Changes whenever a cell already in the column may have changed (see
    // TNDataStore::FieldStamp); appended rows leave it.
    quint64 Stamp = 0;

    void Resize(qsizetype n)
    {
        switch (Type) {
        case dtLong: case dtCurrency: Nums.resize(n); break;
        case dtDateTime: Dates.resize(n); break;
        case dtBCD: Bcds.resize(n); break;
        default: Texts.resize(n); break;
        }
        Nulls.resize(n, 1);
    }
    void Reserve(qsizetype n)
    {
        switch (Type) {
        case dtLong: case dtCurrency: Nums.reserve(n); break;
        case dtDateTime: Dates.reserve(n); break;
        case dtBCD: Bcds.reserve(n); break;
        default: Texts.reserve(n); break;
        }
        Nulls.reserve(n);
    }
    void EraseAt(qsizetype i)
    {
        switch (Type) {
        case dtLong: case dtCurrency: Nums.remove(i); break;
        case dtDateTime: Dates.remove(i); break;
        case dtBCD: Bcds.remove(i); break;
        default: Texts.remove(i); break;
        }
        Nulls.remove(i);
    }
    // Keeps the cells whose gone byte is 0, in their order.
    void Compact(const std::vector<quint8>& gone)
    {
        KeepIn(Nums, gone);
        KeepIn(Dates, gone);
        KeepIn(Texts, gone);
        KeepIn(Bcds, gone);
        KeepIn(Nulls, gone);
    }
    void Append(const TNStoreColumn& rows)
    {
        Nums.append(rows.Nums);
        Dates.append(rows.Dates);
        Texts.append(rows.Texts);
        Bcds.append(rows.Bcds);
        Nulls.append(rows.Nulls);
    }
    // An empty column of the same type.
    TNStoreColumn EmptyLike() const;

private:
    template <class List>
    static void KeepIn(List& list, const std::vector<quint8>& gone)
    {
        if (size_t(list.size()) != gone.size())
            return;   // the list of another type: empty
        qsizetype kept = 0;
        for (qsizetype i = 0; i < list.size(); ++i)
            if (!gone[size_t(i)]) {
                if (kept != i)
                    list[kept] = std::move(list[i]);
                ++kept;
            }
        list.resize(kept);
    }
};

// The columns of a store as they were when rows were added (TNChangeCells).
struct TNColumnsAsWere
{
    std::vector<TNStoreColumn> Columns;
};

// A staged cell: converted to the field's type before anything is written.
struct TNCell
{
    bool Null = true;
    qint64 Num = 0;
    double Date = 0;
    QString Text;
    TBcd Bcd;
};

// One staged cell of a row update: the field and its converted value.
struct TNFieldCell
{
    int Field = -1;
    TNCell Cell;
};

// The key order of one index over given rows, built once and taken over by
// the store that gets those rows.
struct TNIndexOrder
{
    const TNIndexDef* Index = nullptr;
    std::vector<int> FieldIndexes;
    std::vector<int> Order;
};

// A provider read converted but not yet in the store (TNFetchedRows).
struct TNFetchedRows::TData
{
    std::vector<TNStoreColumn> Columns;
    int Rows = 0;
    bool Append = false;   // rows beyond the store's own (FetchAll)
    bool AllFetched = true;
    std::vector<std::pair<QString, QString>> Headers;
    std::vector<TNIndexOrder> Orders;   // the unique indexes as the check built them
};

// Access to the private column storage for the helpers of this file.
struct TNStoreAccess
{
    static std::vector<TNStoreColumn>& Columns(TNDataStore& s) { return s.FColumns; }
    static const std::vector<TNStoreColumn>& Columns(const TNDataStore& s) { return s.FColumns; }
};

namespace StoreCells {

QString Upper(const QString& s);
[[noreturn]] void RaiseConvert(const TNFieldDataItem& field, const QString& text);

// A new value for TNStoreColumn::Stamp, never given before in the process.
quint64 NextStamp();

// Text -> staged cell of the field's type; "" is Null for non-string fields.
void ParseInto(const TNFieldDataItem& field, const QString& text, TNCell& cell);
void VariantInto(const TNFieldDataItem& field, const Variant& value, TNCell& cell);
void PutCell(TNStoreColumn& col, size_t row, TNCell&& cell);
// The cells of one column for a bulk write: valid while the column keeps its
// size and shares its lists with nobody.
struct TNColumnCells
{
    explicit TNColumnCells(TNStoreColumn& col)
        : Column(&col), Nulls(col.Nulls.data()),
          Nums(col.Type == dtLong || col.Type == dtCurrency ? col.Nums.data() : nullptr),
          Texts(col.Type == dtString || col.Type == dtUnknown ? col.Texts.data() : nullptr)
    {
    }
    TNStoreColumn* Column;
    quint8* Nulls;
    qint64* Nums;
    QString* Texts;
};
// A number in plain ASCII digits as both number readers take it: up to 18
// digits for an integer (places 0), up to 14 for an amount (places 4, every
// currency holds them) with a "." and up to four digits more. The number in
// units of 10^-places; false for any other text.
bool ReadPlainNumber(const char* text, int places, qint64& value);
// ParseInto and PutCell of an attribute's text: a plain number (digits, an
// amount's "." and decimals) is read without a string between (most cells of
// a row element), any other short ASCII number text by the field's own reader
// over a view.
// scratch: a cell the slower texts are staged in.
void PutAttributeText(const TNFieldDataItem& field, TNColumnCells& col, size_t row, const XmlAttribute& attr,
                      TNCell& scratch);
// The lists of a column a read does not deliver (Null in every row), made once
// per read and shared by every such column of the store.
struct TNAbsentCells
{
    QList<qint64> Numbers;
    QList<QString> Texts;
    QList<quint8> Nulls;
    std::vector<const void*> KnownNull;   // lists of the old columns found Null throughout
};
// The cells of one packet column (rows from first on) in the field's type; an
// empty cells list is Null in every row. Where old holds the same values, its
// lists are taken (shared) instead of new ones.
TNStoreColumn ConvertColumn(const TNFieldDataItem& field, const QList<QString>& cells, int first, int rows,
                            const TNStoreColumn& shape, const TNStoreColumn* old, TNAbsentCells& absent);
// ConvertColumn for every column of a read, the same columns and errors (the
// first bad text in column order), the number columns read across the rows.
struct TNPacketColumn
{
    const TNFieldDataItem* Field;
    const QList<QString>* Cells;
    const TNStoreColumn* Shape;
    const TNStoreColumn* Old;   // may be null
};
std::vector<TNStoreColumn> ConvertColumns(const std::vector<TNPacketColumn>& columns, int first, int rows,
                                          TNAbsentCells& absent);
TNCell GetCell(const TNStoreColumn& col, size_t row);
QString CellText(const TNStoreColumn& col, size_t row);
// CellText as a view ("" for Null), with no string made for a number: its text
// is written into buffer, a date's or a BCD's kept in holder.
QStringView CellTextView(const TNStoreColumn& col, size_t row, TNumberText& buffer, QString& holder);
// Null first; for texts Null equals "".
int CompareColumnCell(const TNStoreColumn& col, size_t a, size_t b);
int CompareColumnWithCell(const TNStoreColumn& col, size_t a, const TNCell& probe);
QStringList SplitFields(const QString& fields);

} // namespace StoreCells

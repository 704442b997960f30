#pragma once
// The column storage of TNDataStore and the cell conversions its files share.
// Private to the store: nothing outside src/platform/Brondal/NDataStore*.cpp uses it.

#include "Brondal/NDataStore.h"

#include <limits>
#include <vector>

// One column of a store: the vector matching the field type, plus null bytes.
struct TNStoreColumn
{
    TNDataType Type = dtString;
    int Scale = 0;
    std::vector<qint64> Nums;     // dtLong, dtCurrency (ticks)
    std::vector<double> Dates;    // dtDateTime (days)
    std::vector<QString> Texts;   // dtString
    std::vector<TBcd> Bcds;       // dtBCD
    std::vector<quint8> Nulls;

    void Resize(size_t n)
    {
        switch (Type) {
        case dtLong: case dtCurrency: Nums.resize(n); break;
        case dtDateTime: Dates.resize(n); break;
        case dtBCD: Bcds.resize(n); break;
        default: Texts.resize(n); break;
        }
        Nulls.resize(n, 1);
    }
    void Reserve(size_t n)
    {
        switch (Type) {
        case dtLong: case dtCurrency: Nums.reserve(n); break;
        case dtDateTime: Dates.reserve(n); break;
        case dtBCD: Bcds.reserve(n); break;
        default: Texts.reserve(n); break;
        }
        Nulls.reserve(n);
    }
    void EraseAt(size_t i)
    {
        switch (Type) {
        case dtLong: case dtCurrency: Nums.erase(Nums.begin() + qsizetype(i)); break;
        case dtDateTime: Dates.erase(Dates.begin() + qsizetype(i)); break;
        case dtBCD: Bcds.erase(Bcds.begin() + qsizetype(i)); break;
        default: Texts.erase(Texts.begin() + qsizetype(i)); break;
        }
        Nulls.erase(Nulls.begin() + qsizetype(i));
    }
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

// Access to the private column storage for the helpers of this file.
struct TNStoreAccess
{
    static std::vector<TNStoreColumn>& Columns(TNDataStore& s) { return s.FColumns; }
    static const std::vector<TNStoreColumn>& Columns(const TNDataStore& s) { return s.FColumns; }
};

namespace StoreCells {

QString Upper(const QString& s);
[[noreturn]] void RaiseConvert(const TNFieldDataItem& field, const QString& text);

// Canonical decimal text fast paths (no allocation); anything else goes the slow way.
template <class Ch>
bool FastInt64(const Ch* p, qsizetype n, qint64& out)
{
    if (n <= 0 || n > 19)
        return false;
    qsizetype i = 0;
    bool neg = false;
    if (p[0] == Ch('-')) { neg = true; i = 1; if (n == 1) return false; }
    quint64 v = 0;
    for (; i < n; ++i) {
        unsigned d = unsigned(p[i]) - unsigned('0');
        if (d > 9)
            return false;
        v = v * 10 + d;
    }
    if (v > quint64(std::numeric_limits<qint64>::max()))
        return false;
    out = neg ? -qint64(v) : qint64(v);
    return true;
}

template <class Ch>
bool FastTicks(const Ch* p, qsizetype n, qint64& out)
{
    if (n <= 0 || n > 20)
        return false;
    qsizetype i = 0;
    bool neg = false;
    if (p[0] == Ch('-')) { neg = true; i = 1; }
    quint64 whole = 0;
    int digits = 0;
    for (; i < n && p[i] != Ch('.'); ++i) {
        unsigned d = unsigned(p[i]) - unsigned('0');
        if (d > 9)
            return false;
        whole = whole * 10 + d;
        ++digits;
    }
    if (digits == 0 || digits > 14)
        return false;
    quint64 frac = 0;
    int fracDigits = 0;
    if (i < n) {
        ++i;   // the point
        if (i == n)
            return false;
        for (; i < n; ++i) {
            unsigned d = unsigned(p[i]) - unsigned('0');
            if (d > 9 || ++fracDigits > 4)
                return false;
            frac = frac * 10 + d;
        }
    }
    for (int k = fracDigits; k < 4; ++k)
        frac *= 10;
    const quint64 ticks = whole * 10000 + frac;
    out = neg ? -qint64(ticks) : qint64(ticks);
    return true;
}

// Text -> staged cell of the field's type; "" is Null for non-string fields.
void ParseInto(const TNFieldDataItem& field, const QString& text, TNCell& cell);
void VariantInto(const TNFieldDataItem& field, const Variant& value, TNCell& cell);
void PutCell(TNStoreColumn& col, size_t row, TNCell&& cell);
TNCell GetCell(const TNStoreColumn& col, size_t row);
QString CellText(const TNStoreColumn& col, size_t row);
// Null first; for texts Null equals "".
int CompareColumnCell(const TNStoreColumn& col, size_t a, size_t b);
int CompareColumnWithCell(const TNStoreColumn& col, size_t a, const TNCell& probe);
QStringList SplitFields(const QString& fields);

} // namespace StoreCells

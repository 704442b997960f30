#include "Brondal/NDataStore_Cells.h"

#include "rtl/SysUtils.h"

namespace StoreCells {

QString Upper(const QString& s) { return s.toUpper(); }

[[noreturn]] void RaiseConvert(const TNFieldDataItem& field, const QString& text)
{
    throw EConvertError(QStringLiteral("Недопустимое значение \"%1\" для поля \"%2\"").arg(text, field.Name()));
}

bool IsBlank(QStringView text) { return text.isEmpty(); }

void ParseInto(const TNFieldDataItem& field, const QString& text, TNCell& cell)
{
    cell = TNCell();
    if (text.isNull())
        return;
    if (field.DataType() == dtString || field.DataType() == dtUnknown) {
        cell.Null = false;
        cell.Text = text;
        return;
    }
    if (IsBlank(text))
        return;
    cell.Null = false;
    switch (field.DataType()) {
    case dtLong:
        if (!FastInt64(text.utf16(), text.size(), cell.Num) && !TryStrToInt64(text.trimmed(), cell.Num))
            RaiseConvert(field, text);
        break;
    case dtCurrency: {
        Currency c;
        if (FastTicks(text.utf16(), text.size(), cell.Num))
            break;
        if (!TryStrToCurr(text, c))
            RaiseConvert(field, text);
        cell.Num = c.Ticks();
        break;
    }
    case dtBCD: {
        if (!TryStrToBcd(text, cell.Bcd))
            RaiseConvert(field, text);
        if (field.Scale() > 0 && cell.Bcd.Scale() != field.Scale())
            cell.Bcd = cell.Bcd.Rescaled(field.Scale());
        break;
    }
    case dtDateTime: {
        TDateTime d;
        if (!TryStoreStrToDateTime(text, d) && !TryStrToDate(text, d))
            RaiseConvert(field, text);
        cell.Date = d.Days();
        break;
    }
    default:
        break;
    }
}

void VariantInto(const TNFieldDataItem& field, const Variant& value, TNCell& cell)
{
    cell = TNCell();
    if (VarIsClear(value))
        return;
    if (value.IsString()) {
        ParseInto(field, value.AsString(), cell);
        return;
    }
    cell.Null = false;
    bool ok = true;
    switch (field.DataType()) {
    case dtLong: ok = value.TryToInt64(cell.Num); break;
    case dtCurrency: { Currency c; ok = value.TryToCurrency(c); cell.Num = c.Ticks(); break; }
    case dtBCD:
        ok = value.TryToBcd(cell.Bcd);
        if (ok && field.Scale() > 0 && cell.Bcd.Scale() != field.Scale())
            cell.Bcd = cell.Bcd.Rescaled(field.Scale());
        break;
    case dtDateTime: { TDateTime d; ok = value.TryToDateTime(d); cell.Date = d.Days(); break; }
    default: cell.Text = VarToStr(value); break;
    }
    if (!ok)
        RaiseConvert(field, VarToStr(value));
}

void PutCell(TNStoreColumn& col, size_t row, TNCell&& cell)
{
    col.Nulls[row] = cell.Null ? 1 : 0;
    switch (col.Type) {
    case dtLong: case dtCurrency: col.Nums[row] = cell.Null ? 0 : cell.Num; break;
    case dtDateTime: col.Dates[row] = cell.Null ? 0 : cell.Date; break;
    case dtBCD: col.Bcds[row] = cell.Null ? TBcd() : cell.Bcd; break;
    default: col.Texts[row] = cell.Null ? QString() : std::move(cell.Text); break;
    }
}

TNCell GetCell(const TNStoreColumn& col, size_t row)
{
    TNCell cell;
    cell.Null = col.Nulls[row] != 0;
    if (cell.Null)
        return cell;
    switch (col.Type) {
    case dtLong: case dtCurrency: cell.Num = col.Nums[row]; break;
    case dtDateTime: cell.Date = col.Dates[row]; break;
    case dtBCD: cell.Bcd = col.Bcds[row]; break;
    default: cell.Text = col.Texts[row]; break;
    }
    return cell;
}

QString CellText(const TNStoreColumn& col, size_t row)
{
    if (col.Nulls[row])
        return QString();
    switch (col.Type) {
    case dtLong: return QString::number(col.Nums[row]);
    case dtCurrency: return CurrToStr(Currency::FromTicks(col.Nums[row]));
    case dtDateTime: return DateTimeToStoreStr(TDateTime(col.Dates[row]));
    case dtBCD: return BcdToStr(col.Bcds[row]);
    default: return col.Texts[row];
    }
}

template <class T>
int Cmp(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }

int CompareColumnCell(const TNStoreColumn& col, size_t a, size_t b)
{
    if (col.Type == dtString || col.Type == dtUnknown) {
        const QString& x = col.Texts[a];
        const QString& y = col.Texts[b];
        const int c = QString::compare(x, y, Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const bool na = col.Nulls[a], nb = col.Nulls[b];
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    switch (col.Type) {
    case dtLong: case dtCurrency: return Cmp(col.Nums[a], col.Nums[b]);
    case dtDateTime: return Cmp(col.Dates[a], col.Dates[b]);
    case dtBCD: return BcdCompare(col.Bcds[a], col.Bcds[b]);
    default: return 0;
    }
}

int CompareColumnWithCell(const TNStoreColumn& col, size_t a, const TNCell& probe)
{
    if (col.Type == dtString || col.Type == dtUnknown) {
        const int c = QString::compare(col.Texts[a], probe.Null ? QString() : probe.Text, Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const bool na = col.Nulls[a];
    if (na || probe.Null)
        return na == probe.Null ? 0 : (na ? -1 : 1);
    switch (col.Type) {
    case dtLong: case dtCurrency: return Cmp(col.Nums[a], probe.Num);
    case dtDateTime: return Cmp(col.Dates[a], probe.Date);
    case dtBCD: return BcdCompare(col.Bcds[a], probe.Bcd);
    default: return 0;
    }
}

QStringList SplitFields(const QString& fields)
{
    QStringList out;
    for (const QString& part : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            out << name;
    }
    return out;
}

} // namespace StoreCells

QStringList RowToStrings(const TNRow& row)
{
    QStringList out;
    out.reserve(qsizetype(row.size()));
    for (const TNRowItem& item : row)
        out << (item.isNull() ? QString(QLatin1String("")) : item);
    return out;
}

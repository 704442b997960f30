/*
 * Turns packet texts, XML attributes and variants into typed column data, and reads, compares and
 * formats the cells held there. A single value goes through ParseInto or VariantInto into a TNCell
 * and from there through PutCell into the list that matches the column's type. Whole packets go
 * through ConvertColumns, which parses number columns block by block and leaves the others to
 * ConvertColumn; both reuse the old column's lists where the content has not changed. A Null row
 * carries a flag plus a zero or null value, and the comparisons and the reuse checks depend on
 * that pairing. Text that cannot be converted ends in RaiseConvert, which throws.
 */
#include "Brondal/NDataStore_Cells.h"

#include "rtl/SysUtils.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

// Only zero length counts as blank. A text of spaces is content, so for a number field it reaches
// the number reader instead of becoming Null.
bool IsBlank(QStringView text) { return text.isEmpty(); }

// The store's number texts: an integer by the run-time library's rule; an
// amount as the currency reader takes it.
bool ReadInt64(QStringView text, qint64& value)
{
    return TryStrToInt64(text, value);
}

// Amounts are kept as whole ticks, four decimals to the unit, so 12.5 is 125000. On failure ticks
// keeps its former value.
bool ReadTicks(QStringView text, qint64& ticks)
{
    Currency value;
    if (!TryStrToCurr(text, value))
        return false;
    ticks = value.Ticks();
    return true;
}

quint64 g_NextStamp = 1;

} // namespace

namespace StoreCells {

QString Upper(const QString& s) { return s.toUpper(); }

// Never returns. The callers rely on this: they go on after a failed read without a return or an
// else of their own.
[[noreturn]] void RaiseConvert(const TNFieldDataItem& field, const QString& text)
{
    throw EConvertError(QStringLiteral("Недопустимое значение \"%1\" для поля \"%2\"").arg(text, field.Name()));
}

// Counts up from 1, and each call uses up a number, so two columns made by EmptyLike do not share
// a stamp.
quint64 NextStamp() { return g_NextStamp++; }

// The cell is reset first, so one TNCell can serve many rows. A null text gives a Null cell for
// every type. An empty but non-null text is a value for string fields and Null for the others.
// When the text is bad, the exception leaves the cell half filled with Null already false, so it
// must not be stored.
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
        if (!ReadInt64(text, cell.Num))
            RaiseConvert(field, text);
        break;
    case dtCurrency:
        if (!ReadTicks(text, cell.Num))
            RaiseConvert(field, text);
        break;
    case dtBCD: {
        if (!TryStrToBcd(text, cell.Bcd))
            RaiseConvert(field, text);
        // A field with a positive scale keeps its values at that scale; a scale of 0 leaves the
        // value with the decimals it was read with.
        if (field.Scale() > 0 && cell.Bcd.Scale() != field.Scale())
            cell.Bcd = cell.Bcd.Rescaled(field.Scale());
        break;
    }
    case dtDateTime: {
        TDateTime d;
        // The store's own date and time form is tried first, then a plain date; the text is
        // refused only when both fail.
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
    // Strings take the same path as packet texts, so an empty string assigned to a number or date
    // field becomes Null instead of an error.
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
    // Checked once for all types. The cases above may already have written a value from a failed
    // conversion, but the exception keeps it from being used.
    if (!ok)
        RaiseConvert(field, VarToStr(value));
}

// A Null cell also clears the value slot. TNumberColumnReader counts a Null row as unchanged only
// if the old number is 0, AllNull looks for zeros and null texts, and text comparison ignores the
// flag; a leftover value under a Null would upset all three. The text is moved out of the cell.
// The row must already exist in the lists.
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

// Fast reader for unsigned plain digits; false means "not this simple form", not "invalid". The
// result is scaled by ten to the power of places: with places 4, "12.5" collects 125 with one
// fraction digit, then is multiplied by ten three times to 125000. "12.", ".5" and "1.23456" are
// refused and left to the slower reader.
bool ReadPlainNumber(const char* text, int places, qint64& value)
{
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // Bounds the whole part so that qint64 cannot overflow: 14 digits plus up to 4 decimals, or 18
    // digits without decimals, stay below about 9.2e18.
    const int most = places > 0 ? 14 : 18;
    const char* p = text;
    qint64 v = 0;
    for (; digit(*p); ++p) {
        if (p - text == most)
            return false;
        v = v * 10 + (*p - '0');
    }
    if (p == text)
        return false;
    int fraction = 0;
    if (*p) {
        if (places == 0 || *p != '.')
            return false;
        for (++p; digit(*p) && fraction < places; ++p, ++fraction)
            v = v * 10 + (*p - '0');
        if (*p || fraction == 0)
            return false;
    }
    for (; fraction < places; ++fraction)
        v *= 10;
    value = v;
    return true;
}

// Writes one attribute straight into the column's raw lists where it can. If the field's type
// differs from the column's, or the column has neither a text nor a number list here, the value
// goes through scratch with ParseInto and PutCell. Both ways an empty number is Null.
void PutAttributeText(const TNFieldDataItem& field, TNColumnCells& col, size_t row, const XmlAttribute& attr,
                      TNCell& scratch)
{
    const TNDataType type = field.DataType();
    if (type == col.Column->Type && col.Texts) {
        QString text = attr.value();
        col.Nulls[row] = text.isNull() ? 1 : 0;
        col.Texts[row] = std::move(text);
        return;
    }
    if (type == col.Column->Type && col.Nums) {
        const char* text = attr.valueData();
        qint64 value = 0;
        if (!*text) {
            col.Nulls[row] = 1;
            col.Nums[row] = 0;
            return;
        }
        if (ReadPlainNumber(text, type == dtLong ? 0 : 4, value)) {
            col.Nulls[row] = 0;
            col.Nums[row] = value;
            return;
        }
        // Any other short ASCII text (more decimals, a sign, blanks) goes
        // through the field's own reader over a view, no string made.
        char16_t wide[48];
        qsizetype size = 0;
        bool ascii = true;
        for (; ascii && text[size] && size < qsizetype(std::size(wide)); ++size) {
            wide[size] = char16_t(static_cast<unsigned char>(text[size]));
            ascii = wide[size] < 0x80;
        }
        // True only if the whole text fitted and was ASCII. The loop can also stop because 48
        // characters were filled or a higher byte turned up; such texts fall through to ParseInto.
        if (ascii && !text[size]) {
            const QStringView view(wide, size);
            if (type == dtLong ? !ReadInt64(view, value) : !ReadTicks(view, value))
                RaiseConvert(field, attr.value());
            col.Nulls[row] = 0;
            col.Nums[row] = value;
            return;
        }
    }
    ParseInto(field, attr.value(), scratch);
    PutCell(*col.Column, row, std::move(scratch));
}

// The value is copied out, so the cell stays valid when the column changes later. For a Null row
// the value parts keep their defaults.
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
    case dtLong: return IntToStr(col.Nums[row]);
    case dtCurrency: return CurrToStr(Currency::FromTicks(col.Nums[row]));
    case dtDateTime: return DateTimeToStoreStr(TDateTime(col.Dates[row]));
    case dtBCD: return BcdToStr(col.Bcds[row]);
    default: return col.Texts[row];
    }
}

// The view may point into the column, into buffer or into holder, so all three must outlive it and
// stay unchanged while it is used. Numbers are written to buffer without making a string; dates
// and BCD values go through CellText into holder. A Null row gives a literal, unlike CellText,
// which gives a null QString.
QStringView CellTextView(const TNStoreColumn& col, size_t row, TNumberText& buffer, QString& holder)
{
    if (col.Nulls[row])
        return u"";
    switch (col.Type) {
    case dtLong: return IntToText(col.Nums[row], buffer);
    case dtCurrency: return CurrToText(Currency::FromTicks(col.Nums[row]), buffer);
    case dtString: case dtUnknown: return col.Texts[row];
    default:
        holder = CellText(col, row);
        return holder;
    }
}

template <class T>
int Cmp(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }

namespace {
// QString::compare's case-sensitive order (UTF-16 code units, then length),
// inline: an index sort compares short texts millions of times.
int CompareTexts(const QString& x, const QString& y)
{
    const char16_t* a = reinterpret_cast<const char16_t*>(x.constData());
    const char16_t* b = reinterpret_cast<const char16_t*>(y.constData());
    const qsizetype n = std::min(x.size(), y.size());
    // The first differing code unit decides; only when one text is the start of the other does
    // length count, so "ab" comes before "abc".
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return Cmp(x.size(), y.size());
}
} // namespace

int CompareColumnCell(const TNStoreColumn& col, size_t a, size_t b)
{
    // Texts are compared without the Null flags: a Null row has a null text, so it ranks equal to
    // an empty one. For the other types Null comes before every value and two Nulls are equal.
    if (col.Type == dtString || col.Type == dtUnknown) {
        return CompareTexts(col.Texts[a], col.Texts[b]);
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

// Must keep the same order as CompareColumnCell, or a probe would not agree with rows sorted by
// it. A Null probe against texts acts as an empty text: the result is 0 for an empty row and 1 for
// a longer one.
int CompareColumnWithCell(const TNStoreColumn& col, size_t a, const TNCell& probe)
{
    if (col.Type == dtString || col.Type == dtUnknown) {
        return probe.Null ? Cmp(col.Texts[a].size(), qsizetype(0)) : CompareTexts(col.Texts[a], probe.Text);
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

// Names keep their order and duplicates stay. Trimming comes after the split, so parts holding
// only spaces need the second check: " A ; ;B" gives "A" and "B".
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

namespace {

// The numbers of a packet column (dtLong, dtCurrency), parsed by read a block
// of rows at a time (see ConvertColumns). While they equal old's (same length,
// same values and nulls), nothing is allocated and old's lists are the result.
// A text that is no number stops the column; the caller raises it.
class TNumberColumnReader
{
public:
    using TRead = bool (*)(QStringView, qint64&);

    // Keeps raw pointers into the packet's cells and old's lists and a reference to col, so all of
    // them must stay in place and unchanged while the reader is in use. Without an old column of
    // the same length there is nothing to compare with, and new lists are made at once.
    TNumberColumnReader(const QString* cells, int rows, const TNStoreColumn* old, TNStoreColumn& col, TRead read)
        : FCells(cells), FRows(rows), FOld(old), FCol(col), FRead(read)
    {
        const bool comparable = old && old->Nums.size() == rows && old->Nulls.size() == rows;
        FWasValue = comparable ? old->Nums.constData() : nullptr;
        FWasNull = comparable ? old->Nulls.constData() : nullptr;
        if (!comparable)
            Diverge(0);
    }

    // Blocks must follow one another from row 0 without gaps, since Diverge fills the rows before
    // the first difference from old. With old values 5, 7, 9 and texts 5, 8, 9, row 0 matches, row
    // 1 diverges and copies the 5, then 8 and 9 are written. After a failure further calls do
    // nothing.
    void ReadRows(int from, int to)
    {
        for (int r = from; r < to && !FFailed; ++r) {
            qint64 v = 0;
            bool null = true;
            if (!FCells[r].isEmpty()) {
                if (!FRead(FCells[r], v)) {
                    FFailed = &FCells[r];
                    return;
                }
                null = false;
            }
            if (!FValue) {
                if (FWasNull[r] == quint8(null) && FWasValue[r] == v)
                    continue;
                Diverge(r);
            }
            FValue[r] = v;
            FIsNull[r] = null;
        }
    }
    // The first text that is no number; null while every one was.
    const QString* Failed() const { return FFailed; }
    // For use after the last row, once Failed has returned null. If no row differed, col takes
    // old's lists, which Qt shares instead of copying.
    void Finish()
    {
        if (!FValue) {
            FCol.Nums = FOld->Nums;
            FCol.Nulls = FOld->Nulls;
        }
    }

private:
    // Rows before r were equal to old's and have not been written anywhere, so they are copied
    // now; from here on ReadRows writes every row without comparing.
    void Diverge(int r)
    {
        FCol.Nums.resize(FRows);
        FCol.Nulls.resize(FRows);
        FValue = FCol.Nums.data();
        FIsNull = FCol.Nulls.data();
        if (r > 0) {
            std::copy(FWasValue, FWasValue + r, FValue);
            std::copy(FWasNull, FWasNull + r, FIsNull);
        }
    }

    const QString* FCells;
    int FRows;
    const TNStoreColumn* FOld;
    TNStoreColumn& FCol;
    TRead FRead;
    const qint64* FWasValue = nullptr;
    const quint8* FWasNull = nullptr;
    // Null until Diverge has made the new lists, and so the mark that tells ReadRows whether it is
    // still comparing.
    qint64* FValue = nullptr;
    quint8* FIsNull = nullptr;
    const QString* FFailed = nullptr;
};

TNumberColumnReader::TRead NumberReader(TNDataType type) { return type == dtLong ? ReadInt64 : ReadTicks; }

// Every cell of col is Null (numbers 0, texts null), checked once per list.
bool AllNull(const TNStoreColumn& col, TNAbsentCells& absent)
{
    auto known = [&](const void* list) {
        return std::find(absent.KnownNull.begin(), absent.KnownNull.end(), list) != absent.KnownNull.end();
    };
    const bool numbers = col.Type == dtLong || col.Type == dtCurrency;
    const void* values = numbers ? static_cast<const void*>(col.Nums.constData())
                                 : static_cast<const void*>(col.Texts.constData());
    if (!known(col.Nulls.constData())) {
        if (!std::all_of(col.Nulls.begin(), col.Nulls.end(), [](quint8 n) { return n == 1; }))
            return false;
        absent.KnownNull.push_back(col.Nulls.constData());
    }
    if (known(values))
        return true;
    const bool empty = numbers ? std::all_of(col.Nums.begin(), col.Nums.end(), [](qint64 v) { return v == 0; })
                               : std::all_of(col.Texts.begin(), col.Texts.end(), [](const QString& t) { return t.isNull(); });
    if (empty)
        absent.KnownNull.push_back(values);
    return empty;
}

} // namespace

// Converts the texts from first to first + rows, a range that cells must cover unless it is empty;
// an empty list means the packet has no texts for this column. The result takes type and scale
// from shape and a fresh stamp, even when its lists are old's.
TNStoreColumn ConvertColumn(const TNFieldDataItem& field, const QList<QString>& cells, int first, int rows,
                            const TNStoreColumn& shape, const TNStoreColumn* old, TNAbsentCells& absent)
{
    TNStoreColumn col = shape.EmptyLike();
    // Lists of another type or scale cannot stand in for the new ones, so such an old column is
    // treated as if there were none.
    if (old && (old->Type != col.Type || old->Scale != col.Scale))
        old = nullptr;
    const bool numbers = col.Type == dtLong || col.Type == dtCurrency;
    const bool texts = col.Type == dtString || col.Type == dtUnknown;
    if (cells.isEmpty() && (numbers || texts)) {
        // A column that was Null throughout stays as it is: nothing is made.
        if (old && old->Nulls.size() == rows && AllNull(*old, absent)) {
            col.Nulls = old->Nulls;
            col.Nums = old->Nums;
            col.Texts = old->Texts;
            return col;
        }
        // One set of all-Null lists serves every absent column with this row count. Another count
        // replaces the whole set, including the remembered addresses.
        if (absent.Nulls.size() != rows)
            absent = TNAbsentCells{QList<qint64>(rows), QList<QString>(), QList<quint8>(rows, 1), {}};
        // Made only when a text column first needs it; number columns do without.
        if (texts && absent.Texts.size() != rows)
            absent.Texts = QList<QString>(rows);
        col.Nulls = absent.Nulls;
        if (numbers)
            col.Nums = absent.Numbers;
        else
            col.Texts = absent.Texts;
        return col;
    }
    switch (col.Type) {
    case dtLong:
    case dtCurrency: {
        TNumberColumnReader reader(cells.constData() + first, rows, old, col, NumberReader(col.Type));
        reader.ReadRows(0, rows);
        if (reader.Failed())
            RaiseConvert(field, *reader.Failed());
        reader.Finish();
        return col;
    }
    case dtString:
    case dtUnknown: {
        // Shared with the packet, no copy of a cell.
        col.Texts = (first == 0 && cells.size() == rows) ? cells : cells.mid(first, rows);
        if (old && old->Texts == col.Texts)
            col.Texts = old->Texts;
        // The null bytes, new ones only where they differ from old's.
        const QString* text = col.Texts.constData();
        const bool comparable = old && old->Nulls.size() == rows;
        const quint8* wasNull = comparable ? old->Nulls.constData() : nullptr;
        int r = 0;
        // Finds the first row whose null flag differs. If there is none, old's list is shared;
        // otherwise the matching start is copied and only the rest is worked out.
        while (comparable && r < rows && wasNull[r] == quint8(text[r].isNull()))
            ++r;
        if (comparable && r == rows) {
            col.Nulls = old->Nulls;
            return col;
        }
        col.Nulls.resize(rows);
        quint8* isNull = col.Nulls.data();
        if (r > 0)
            std::copy(wasNull, wasNull + r, isNull);
        for (; r < rows; ++r)
            isNull[r] = text[r].isNull();
        return col;
    }
    default:
        break;
    }
    // Dates, BCD values and other types have no reuse path and are parsed cell by cell. With no
    // cells the loop does not run and the rows stay as Resize left them.
    col.Resize(rows);
    TNCell cell;
    for (int r = 0; r < rows && !cells.isEmpty(); ++r) {
        ParseInto(field, cells[first + r], cell);
        PutCell(col, size_t(r), std::move(cell));
    }
    return col;
}

// Returns one column for each packet column, in the same order. Old may be null; Field, Cells and
// Shape are used unchecked.
std::vector<TNStoreColumn> ConvertColumns(const std::vector<TNPacketColumn>& columns, int first, int rows,
                                          TNAbsentCells& absent)
{
    // The number columns first, a block of rows at a time across all of them: a
    // packet is read row by row, so the texts of one row lie together in memory
    // and are parsed while they are at hand, not fetched again for each column.
    constexpr int BlockRows = 256;
    // Sized once at the start, because each reader holds a reference to its element and growing
    // the vector later would leave it dangling.
    std::vector<TNStoreColumn> out(columns.size());
    std::vector<std::unique_ptr<TNumberColumnReader>> readers(columns.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        const TNPacketColumn& in = columns[c];
        if ((in.Shape->Type != dtLong && in.Shape->Type != dtCurrency) || in.Cells->isEmpty())
            continue;
        out[c] = in.Shape->EmptyLike();
        const TNStoreColumn* old = in.Old && in.Old->Type == out[c].Type && in.Old->Scale == out[c].Scale ? in.Old : nullptr;
        readers[c] = std::make_unique<TNumberColumnReader>(in.Cells->constData() + first, rows, old, out[c],
                                                           NumberReader(out[c].Type));
    }
    // With 600 rows the blocks are 0 to 256, 256 to 512 and 512 to 600, the end excluded. Each
    // reader gets them in rising order, as ReadRows requires.
    for (int from = 0; from < rows; from += BlockRows) {
        const int to = std::min(rows, from + BlockRows);
        for (const auto& reader : readers)
            if (reader)
                reader->ReadRows(from, to);
    }
    // The rest in column order; a number that failed is raised in its place
    // in that order, so the first bad column named is the same either way.
    for (size_t c = 0; c < columns.size(); ++c) {
        const TNPacketColumn& in = columns[c];
        if (!readers[c]) {
            out[c] = ConvertColumn(*in.Field, *in.Cells, first, rows, *in.Shape, in.Old, absent);
            continue;
        }
        if (readers[c]->Failed())
            RaiseConvert(*in.Field, *readers[c]->Failed());
        readers[c]->Finish();
    }
    return out;
}

} // namespace StoreCells

// Copies the type and scale but no rows, and takes a new stamp, so the copy can be told from the
// column it was made from.
TNStoreColumn TNStoreColumn::EmptyLike() const
{
    TNStoreColumn col;
    col.Type = Type;
    col.Scale = Scale;
    col.Stamp = StoreCells::NextStamp();
    return col;
}


QStringList RowToStrings(const TNRow& row)
{
    QStringList out;
    out.reserve(qsizetype(row.size()));
    // A null item is replaced by a string built from a literal, so the list no longer shows which
    // items were null.
    for (const TNRowItem& item : row)
        out << (item.isNull() ? QString(QLatin1String("")) : item);
    return out;
}

#include "Brondal/NDataStore.h"

#include "Brondal/AppServerConnection.h"
#include "Brondal/Nerror.h"
#include "rtl/SysUtils.h"

#include <algorithm>

// ---- cells ----------------------------------------------------------------------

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

namespace {

qint64 g_NextRowID = 1;

QString Upper(const QString& s) { return s.toUpper(); }

[[noreturn]] void RaiseConvert(const TNFieldDataItem& field, const QString& text)
{
    throw EConvertError(QStringLiteral("Недопустимое значение \"%1\" для поля \"%2\"").arg(text, field.Name()));
}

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

bool IsBlank(QStringView text) { return text.isEmpty(); }

// Text -> staged cell of the field's type; "" is Null for non-string fields.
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

// Null first; for texts Null equals "".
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

} // namespace

QStringList RowToStrings(const TNRow& row)
{
    QStringList out;
    out.reserve(qsizetype(row.size()));
    for (const TNRowItem& item : row)
        out << (item.isNull() ? QString(QLatin1String("")) : item);
    return out;
}

// Access to the private column storage for the helpers of this file.
struct TNStoreAccess
{
    static std::vector<TNStoreColumn>& Columns(TNDataStore& s) { return s.FColumns; }
    static const std::vector<TNStoreColumn>& Columns(const TNDataStore& s) { return s.FColumns; }
};

// ---- field definitions ----------------------------------------------------------

TNFieldDataItem* TNFieldData::Find(const QString& name) const
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : FItems[size_t(i)].get();
}

int TNFieldData::IndexOf(const QString& name) const
{
    auto it = FByName.constFind(Upper(name));
    return it == FByName.constEnd() ? -1 : it.value();
}

TNFieldDataItem& TNFieldData::Add(const QString& name, TNDataType type, int size, int scale, int precision)
{
    if (name.isEmpty() || IndexOf(name) >= 0)
        throw ENError(QStringLiteral("Поле \"%1\" уже определено").arg(name));
    FItems.push_back(std::make_unique<TNFieldDataItem>(name, type, size, precision, scale));
    FByName.insert(Upper(name), int(FItems.size()) - 1);
    FStore->FieldAdded(*FItems.back());
    return *FItems.back();
}

// ---- params ---------------------------------------------------------------------

TNParam& TNParams::Add(const QString& name, TNDataType type, int size)
{
    if (TNParam* p = Find(name))
        return *p;
    FItems.push_back(std::make_unique<TNParam>(name, type, size));
    return *FItems.back();
}

TNParam* TNParams::Find(const QString& name) const
{
    for (const auto& p : FItems)
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

TNParam& TNParams::GetParam(const QString& name) { return Add(name, dtString, 0); }

QString TNParams::ParamValue(const QString& name) const
{
    const TNParam* p = Find(name);
    return p ? p->AsString() : QString(QLatin1String(""));
}

void TNParams::SetParamValue(const QString& name, const QString& value) { GetParam(name).SetAsString(value); }

void TNParams::ClearValues()
{
    for (auto& p : FItems)
        p->Clear();
}

void TNParams::Clear() { FItems.clear(); }

QString TNParams::Text() const
{
    QStringList lines;
    for (const auto& p : FItems)
        lines << p->Name() + QLatin1Char('=') + p->AsString();
    return lines.join(QStringLiteral("\r\n"));
}

// ---- header values --------------------------------------------------------------

TNHeadItem* TNHeadData::Find(const QString& name)
{
    for (TNHeadItem& item : FItems)
        if (item.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

const TNHeadItem* TNHeadData::Find(const QString& name) const { return const_cast<TNHeadData*>(this)->Find(name); }

TNHeadItem& TNHeadData::Add(const QString& name, TNDataType type, bool inUse)
{
    if (TNHeadItem* item = Find(name))
        return *item;
    FItems.push_back(TNHeadItem{name, type, QString(), inUse});
    return FItems.back();
}

QString TNHeadData::GetHeadValue(const QString& name) const
{
    const TNHeadItem* item = Find(name);
    return item ? item->Value : QString(QLatin1String(""));
}

void TNHeadData::SetHeadValue(const QString& name, const QString& value) { Add(name, dtString).Value = value; }

void TNHeadData::ClearValues()
{
    for (TNHeadItem& item : FItems)
        item.Value.clear();
}

void TNHeadData::Clear() { FItems.clear(); }

void TNHeadData::AppendCopies(const TNHeadData& source)
{
    const std::vector<TNHeadItem> copy = source.FItems;   // source may be this
    FItems.insert(FItems.end(), copy.begin(), copy.end());
}

// ---- indexes --------------------------------------------------------------------

TNIndexDef::TNIndexDef(TNDataStore* store, QString fields, bool unique)
    : FStore(store), FFieldsText(std::move(fields)), FUnique(unique) {}

int TNIndexDef::Count() const
{
    EnsureBuilt();
    return int(FOrder.size());
}

bool TNIndexDef::ResolveFields() const
{
    FFieldIndexes.clear();
    for (const QString& name : SplitFields(FFieldsText)) {
        const int i = FStore->GetFieldIndex(name);
        if (i < 0)
            return false;
        FFieldIndexes.push_back(i);
    }
    return !FFieldIndexes.empty();
}

int TNIndexDef::CompareRecords(int a, int b) const
{
    const auto& cols = TNStoreAccess::Columns(*FStore);
    for (int f : FFieldIndexes)
        if (int c = CompareColumnCell(cols[size_t(f)], size_t(a), size_t(b)))
            return c;
    return 0;
}

void TNIndexDef::Rebuild() const
{
    FOrder.clear();
    if (!ResolveFields()) {
        FDirty = false;
        return;
    }
    FOrder.resize(size_t(FStore->GetRecordCount()));
    for (size_t i = 0; i < FOrder.size(); ++i)
        FOrder[i] = int(i);
    std::stable_sort(FOrder.begin(), FOrder.end(), [this](int a, int b) { return CompareRecords(a, b) < 0; });
    FDirty = false;
}

void TNIndexDef::EnsureBuilt() const
{
    if (FDirty)
        Rebuild();
}

int TNIndexDef::FindByKey(const QStringList& values) const
{
    EnsureBuilt();
    if (FFieldIndexes.empty() || values.isEmpty())
        return -1;
    const size_t n = std::min(size_t(values.size()), FFieldIndexes.size());
    std::vector<TNCell> probe(n);
    try {
        for (size_t k = 0; k < n; ++k)
            ParseInto(FStore->FieldData().Items(FFieldIndexes[k]), values[qsizetype(k)], probe[k]);
    } catch (const EConvertError&) {
        return -1;   // a value of the wrong kind matches nothing
    }
    const auto& cols = TNStoreAccess::Columns(*FStore);
    auto compare = [&](int record) {
        for (size_t k = 0; k < n; ++k)
            if (int c = CompareColumnWithCell(cols[size_t(FFieldIndexes[k])], size_t(record), probe[k]))
                return c;
        return 0;
    };
    auto it = std::partition_point(FOrder.begin(), FOrder.end(), [&](int record) { return compare(record) < 0; });
    const int pos = int(it - FOrder.begin());
    if (n < FFieldIndexes.size())
        return pos;
    return (it != FOrder.end() && compare(*it) == 0) ? pos : -1;
}

int TNIndexDef::Get(int position) const
{
    EnsureBuilt();
    if (position < 0 || size_t(position) >= FOrder.size())
        throw ENError(QStringLiteral("Позиция %1 вне индекса \"%2\"").arg(position).arg(FFieldsText));
    return FOrder[size_t(position)];
}

TNIndexDef& TNIndexDefs::Add(const QString& fields, bool unique)
{
    FItems.push_back(std::make_unique<TNIndexDef>(FStore, fields, unique));
    return *FItems.back();
}

TNIndexDef* TNIndexDefs::FindKey(const QString& fields, bool exactOrder, bool createWhenMissing)
{
    const QStringList wanted = SplitFields(fields);
    auto normalized = [](QStringList list) {
        for (QString& s : list)
            s = s.toUpper();
        return list;
    };
    QStringList key = normalized(wanted);
    QStringList sortedKey = key;
    sortedKey.sort();
    for (const auto& index : FItems) {
        QStringList have = normalized(SplitFields(index->Fields()));
        if (have == key)
            return index.get();
        if (!exactOrder) {
            have.sort();
            if (have == sortedKey)
                return index.get();
        }
    }
    if (!createWhenMissing || wanted.isEmpty())
        return nullptr;
    return &Add(wanted.join(QLatin1Char(';')), false);
}

void TNIndexDefs::Clear() { FItems.clear(); }

// ---- rows seen by filters -------------------------------------------------------

QString TNRowRef::operator[](int fieldIndex) const { return FStore->GetItem(fieldIndex, FRecord); }

// ---- the store ------------------------------------------------------------------

TNDataStore::TNDataStore(TComponent* owner)
    : TComponent(owner), FFieldData(this), FIndexDefs(this) {}

TNDataStore::~TNDataStore()
{
    FListeners.ForEach([this](INDataStoreListener* l) { l->DataStoreDestroyed(this); });
}

void TNDataStore::ResetRowIDCounter() { g_NextRowID = 1; }

void TNDataStore::FieldAdded(const TNFieldDataItem& item)
{
    TNStoreColumn col;
    col.Type = item.DataType();
    col.Scale = item.Scale();
    col.Resize(size_t(FRecordCount));
    FColumns.push_back(std::move(col));
    InvalidateIndexes();
}

TNIndexDef* TNDataStore::GetPrimaryIndex()
{
    if (OnGetPrimaryIndex)
        if (TNIndexDef* index = OnGetPrimaryIndex(this))
            return index;
    return FKeyFields.isEmpty() ? nullptr : FIndexDefs.FindKey(FKeyFields, true, true);
}

void TNDataStore::SetActive(bool active)
{
    if (active == FActive)
        return;
    if (active && !IsLocal()) {
        ReadProvider(false);
        return;
    }
    FActive = active;
}

void TNDataStore::Refetch()
{
    if (IsLocal()) {
        FActive = true;
        Notify(TNStoreChange::Reset, -1, nullptr);
        return;
    }
    ReadProvider(false);
}

void TNDataStore::FetchAll(int)
{
    if (FAllFetched || IsLocal())
        return;
    ReadProvider(true);
}

void TNDataStore::Clear()
{
    for (TNStoreColumn& col : FColumns) {
        TNStoreColumn empty;
        empty.Type = col.Type;
        empty.Scale = col.Scale;
        col = std::move(empty);
    }
    FRowIDs.clear();
    FRecordCount = 0;
    FRowIDIndex.clear();
    FRowIDIndexValid = true;
    InvalidateIndexes();
    Notify(TNStoreChange::Reset, -1, nullptr);
}

void TNDataStore::ReadProvider(bool appendBeyondCurrent)
{
    IAppServerConnection* connection = Servintf::Connection();
    if (!connection)
        throw ENError(QStringLiteral("Нет соединения с сервером приложений"));

    TProviderRequest request;
    request.ProviderName = FProviderName;
    for (int i = 0; i < FParams.Count(); ++i)
        request.Params.emplace_back(FParams.Items(i).Name(), FParams.Items(i).AsString());
    for (int i = 0; i < FFieldData.Count(); ++i)
        if (!FFieldData.Items(i).LocalOnly)
            request.Fields << FFieldData.Items(i).Name();
    request.PacketSize = appendBeyondCurrent ? -1 : FPacketSize;

    const TProviderPacket packet = connection->ReadProvider(request);
    const QString malformed = QStringLiteral("Некорректный ответ сервера на чтение \"%1\"").arg(FProviderName);
    const int packetFields = packet.FieldCount();
    if ((packetFields == 0 && !packet.Cells.empty()) ||
        (packetFields > 0 && packet.Cells.size() % size_t(packetFields) != 0))
        throw ENError(malformed);

    // A store defined without fields takes the packet's fields as text.
    if (FFieldData.Count() == 0)
        for (const QString& name : packet.Fields)
            if (!name.isEmpty() && FFieldData.IndexOf(name) < 0)
                FFieldData.Add(name, dtString);

    // Packet column of each store field, once.
    std::vector<int> source(size_t(FFieldData.Count()), -1);
    for (int p = 0; p < packetFields; ++p) {
        const int f = FFieldData.IndexOf(packet.Fields[p]);
        if (f >= 0 && source[size_t(f)] < 0 && !FFieldData.Items(f).LocalOnly)
            source[size_t(f)] = p;
    }

    const int packetRows = packet.RowCount();
    const int first = appendBeyondCurrent ? std::min(FRecordCount, packetRows) : 0;
    const size_t rows = size_t(packetRows - first);

    // Build into fresh columns; the store changes only when all of it converted.
    std::vector<TNStoreColumn> fresh(FColumns.size());
    TNCell cell;
    for (size_t f = 0; f < fresh.size(); ++f) {
        TNStoreColumn& col = fresh[f];
        col.Type = FColumns[f].Type;
        col.Scale = FColumns[f].Scale;
        col.Resize(rows);
        const int p = source[f];
        if (p < 0)
            continue;
        const TNFieldDataItem& item = FFieldData.Items(int(f));
        for (size_t r = 0; r < rows; ++r) {
            const QString& text = packet.Cell(first + int(r), p);
            if (col.Type == dtString) {   // shared with the packet, no copy
                if (!text.isNull()) {
                    col.Texts[r] = text;
                    col.Nulls[r] = 0;
                }
                continue;
            }
            if (col.Type == dtCurrency && !text.isEmpty() && FastTicks(text.utf16(), text.size(), col.Nums[r])) {
                col.Nulls[r] = 0;
                continue;
            }
            ParseInto(item, text, cell);
            PutCell(col, r, std::move(cell));
        }
    }

    if (appendBeyondCurrent) {
        for (size_t f = 0; f < fresh.size(); ++f) {
            TNStoreColumn& dst = FColumns[f];
            TNStoreColumn& src = fresh[f];
            dst.Nums.insert(dst.Nums.end(), src.Nums.begin(), src.Nums.end());
            dst.Dates.insert(dst.Dates.end(), src.Dates.begin(), src.Dates.end());
            dst.Texts.insert(dst.Texts.end(), src.Texts.begin(), src.Texts.end());
            dst.Bcds.insert(dst.Bcds.end(), src.Bcds.begin(), src.Bcds.end());
            dst.Nulls.insert(dst.Nulls.end(), src.Nulls.begin(), src.Nulls.end());
        }
        for (size_t r = 0; r < rows; ++r)
            FRowIDs.push_back(g_NextRowID++);
        FRecordCount += int(rows);
    } else {
        FColumns.swap(fresh);
        FRowIDs.resize(rows);
        for (size_t r = 0; r < rows; ++r)
            FRowIDs[r] = g_NextRowID++;
        FRecordCount = int(rows);
        FHeadData.ClearValues();
    }
    for (const auto& [name, value] : packet.Headers)
        FHeadData.SetHeadValue(name, value);
    FAllFetched = FPacketSize <= 0 || appendBeyondCurrent || packetRows < FPacketSize;
    FActive = true;
    FRowIDIndexValid = false;
    InvalidateIndexes();
    Notify(TNStoreChange::Reset, -1, nullptr);
}

void TNDataStore::InvalidateIndexes()
{
    for (auto& index : FIndexDefs.FItems)
        index->Invalidate();
}

void TNDataStore::CheckRecord(int index) const
{
    if (index < 0 || index >= FRecordCount)
        throw ENError(QStringLiteral("Индекс записи %1 вне диапазона").arg(index));
}

TNRow TNDataStore::GetRow(int index) const
{
    CheckRecord(index);
    TNRow row(FColumns.size());
    for (size_t f = 0; f < FColumns.size(); ++f)
        row[f] = CellText(FColumns[f], size_t(index));
    return row;
}

TNRow TNDataStore::GetSafeRow(int index) const
{
    if (index < 0 || index >= FRecordCount)
        return TNRow(FColumns.size());
    return GetRow(index);
}

QStringList TNDataStore::GetRowStrings(int index) const { return RowToStrings(GetRow(index)); }

qint64 TNDataStore::GetRowID(int index) const
{
    CheckRecord(index);
    return FRowIDs[size_t(index)];
}

bool TNDataStore::GetByRowID(qint64 rowID, int& index) const
{
    if (!FRowIDIndexValid) {
        FRowIDIndex.clear();
        FRowIDIndex.reserve(FRecordCount);
        for (int i = 0; i < FRecordCount; ++i)
            FRowIDIndex.insert(FRowIDs[size_t(i)], i);
        FRowIDIndexValid = true;
    }
    auto it = FRowIDIndex.constFind(rowID);
    if (it == FRowIDIndex.constEnd())
        return false;
    index = it.value();
    return true;
}

bool TNDataStore::IsNull(int fieldIndex, int recordIndex) const
{
    return FColumns.at(size_t(fieldIndex)).Nulls.at(size_t(recordIndex)) != 0;
}

TNRowItem TNDataStore::GetItem(int fieldIndex, int recordIndex) const
{
    CheckRecord(recordIndex);
    return CellText(FColumns.at(size_t(fieldIndex)), size_t(recordIndex));
}

QString TNDataStore::GetAsString(int fieldIndex, int recordIndex) const
{
    const QString text = GetItem(fieldIndex, recordIndex);
    return text.isNull() ? QString(QLatin1String("")) : text;
}

Variant TNDataStore::GetValue(int fieldIndex, int recordIndex) const
{
    CheckRecord(recordIndex);
    const TNStoreColumn& col = FColumns.at(size_t(fieldIndex));
    const size_t r = size_t(recordIndex);
    if (col.Nulls[r])
        return Variant::Null();
    switch (col.Type) {
    case dtLong: return Variant(col.Nums[r]);
    case dtCurrency: return Variant(Currency::FromTicks(col.Nums[r]));
    case dtDateTime: return Variant(TDateTime(col.Dates[r]));
    case dtBCD: return Variant(col.Bcds[r]);
    default: return Variant(col.Texts[r]);
    }
}

qint64 TNDataStore::GetAsLargeInt(int fieldIndex, int recordIndex) const
{
    return GetValue(fieldIndex, recordIndex).ToInt64Def(0);
}

Currency TNDataStore::GetAsCurrency(int fieldIndex, int recordIndex) const
{
    CheckRecord(recordIndex);
    const TNStoreColumn& col = FColumns.at(size_t(fieldIndex));
    const size_t r = size_t(recordIndex);
    if (col.Nulls[r])
        return Currency();
    if (col.Type == dtCurrency)
        return Currency::FromTicks(col.Nums[r]);
    return GetValue(fieldIndex, recordIndex).ToCurrencyDef(Currency());
}

int TNDataStore::CompareCells(int fieldIndex, int recordA, int recordB) const
{
    return CompareColumnCell(FColumns.at(size_t(fieldIndex)), size_t(recordA), size_t(recordB));
}

int TNDataStore::CompareCellWithText(int fieldIndex, int recordIndex, const QString& text) const
{
    TNCell probe;
    ParseInto(FFieldData.Items(fieldIndex), text, probe);
    return CompareColumnWithCell(FColumns.at(size_t(fieldIndex)), size_t(recordIndex), probe);
}

// ---- writes ---------------------------------------------------------------------

int TNDataStore::AppendEmpty(qint64 rowID)
{
    for (TNStoreColumn& col : FColumns)
        col.Resize(size_t(FRecordCount) + 1);
    FRowIDs.push_back(rowID);
    if (FRowIDIndexValid)
        FRowIDIndex.insert(rowID, FRecordCount);
    return FRecordCount++;
}

void TNDataStore::RemoveLast()
{
    --FRecordCount;
    for (TNStoreColumn& col : FColumns)
        col.Resize(size_t(FRecordCount));
    if (FRowIDIndexValid)
        FRowIDIndex.remove(FRowIDs.back());
    FRowIDs.pop_back();
}

void TNDataStore::ViolationFor(TNIndexDef* index)
{
    TNIndexViolationAction action = ivaError;
    if (OnIndexViolation)
        OnIndexViolation(index, action);
    switch (action) {
    case ivaIgnore: return;
    case ivaAbort: throw EAbort();
    default:
        throw ENError(QStringLiteral("Нарушение уникальности индекса по полям \"%1\"").arg(index->Fields()));
    }
}

// Unique indexes are kept sorted as rows come and go; the others are rebuilt on use.
bool TNDataStore::IndexRecord(int record)
{
    for (auto& index : FIndexDefs.FItems) {
        if (!index->FUnique) {
            index->Invalidate();
            continue;
        }
        TNIndexDef& ix = *index;
        if (ix.FDirty) {
            ix.Rebuild();
            // The record is already among the rows, so the rebuild took it in.
            auto it = std::find(ix.FOrder.begin(), ix.FOrder.end(), record);
            if (it != ix.FOrder.end())
                ix.FOrder.erase(it);
        }
        if (ix.FFieldIndexes.empty())
            continue;
        auto pos = std::partition_point(ix.FOrder.begin(), ix.FOrder.end(),
                                        [&](int r) { return ix.CompareRecords(r, record) < 0; });
        if (pos != ix.FOrder.end() && ix.CompareRecords(*pos, record) == 0) {
            // Take it out of the indexes done so far, then let the handler decide.
            for (auto& done : FIndexDefs.FItems) {
                if (done.get() == index.get())
                    break;
                if (done->FUnique && !done->FDirty) {
                    auto d = std::find(done->FOrder.begin(), done->FOrder.end(), record);
                    if (d != done->FOrder.end())
                        done->FOrder.erase(d);
                }
            }
            ViolationFor(index.get());
            return false;
        }
        ix.FOrder.insert(pos, record);
    }
    return true;
}

void TNDataStore::UnindexRecord(int record)
{
    for (auto& index : FIndexDefs.FItems) {
        if (!index->FUnique || index->FDirty) {
            index->Invalidate();
            continue;
        }
        auto it = std::find(index->FOrder.begin(), index->FOrder.end(), record);
        if (it != index->FOrder.end())
            index->FOrder.erase(it);
    }
}

int TNDataStore::AddStaged(const void* staged, bool notify, const void* source)
{
    auto& cells = *static_cast<std::vector<TNCell>*>(const_cast<void*>(staged));
    const int record = AppendEmpty(g_NextRowID++);
    for (size_t f = 0; f < FColumns.size() && f < cells.size(); ++f)
        PutCell(FColumns[f], size_t(record), std::move(cells[f]));
    bool kept = false;
    try {
        kept = IndexRecord(record);
    } catch (...) {
        RemoveLast();
        throw;
    }
    if (!kept) {
        RemoveLast();
        return -1;
    }
    if (notify)
        Notify(TNStoreChange::RowAdded, record, source);
    return record;
}

void TNDataStore::UpdateStaged(int index, const void* staged, const std::vector<bool>* mask, bool notify,
                               const void* source)
{
    auto& cells = *static_cast<std::vector<TNCell>*>(const_cast<void*>(staged));
    std::vector<TNCell> old(FColumns.size());
    for (size_t f = 0; f < FColumns.size(); ++f)
        old[f] = GetCell(FColumns[f], size_t(index));
    UnindexRecord(index);
    for (size_t f = 0; f < FColumns.size() && f < cells.size(); ++f)
        if (!mask || (*mask)[f])
            PutCell(FColumns[f], size_t(index), std::move(cells[f]));
    bool kept = false;
    auto restore = [&] {
        for (size_t f = 0; f < FColumns.size(); ++f)
            PutCell(FColumns[f], size_t(index), std::move(old[f]));
        IndexRecord(index);   // the old key was unique before
    };
    try {
        kept = IndexRecord(index);
    } catch (...) {
        restore();
        throw;
    }
    if (!kept) {
        restore();
        return;
    }
    if (notify)
        Notify(TNStoreChange::RowChanged, index, source);
}

int TNDataStore::AddRow(const TNRow& row)
{
    std::vector<TNCell> cells(FColumns.size());
    for (size_t f = 0; f < cells.size() && f < row.size(); ++f)
        ParseInto(FFieldData.Items(int(f)), row[f], cells[f]);
    return AddStaged(&cells, true, nullptr);
}

void TNDataStore::UpdateRow(int index, const TNRow& row)
{
    CheckRecord(index);
    std::vector<TNCell> cells(FColumns.size());
    for (size_t f = 0; f < cells.size() && f < row.size(); ++f)
        ParseInto(FFieldData.Items(int(f)), row[f], cells[f]);
    UpdateStaged(index, &cells, nullptr, true, nullptr);
}

int TNDataStore::AddRowValues(const std::vector<Variant>& values, const std::vector<bool>& given, const void* source)
{
    std::vector<TNCell> cells(FColumns.size());
    for (size_t f = 0; f < cells.size() && f < values.size(); ++f)
        if (f < given.size() && given[f])
            VariantInto(FFieldData.Items(int(f)), values[f], cells[f]);
    return AddStaged(&cells, true, source);
}

void TNDataStore::UpdateRowValues(int index, const std::vector<Variant>& values, const std::vector<bool>& given,
                                  const void* source)
{
    CheckRecord(index);
    std::vector<TNCell> cells(FColumns.size());
    std::vector<bool> mask(FColumns.size(), false);
    for (size_t f = 0; f < cells.size() && f < values.size(); ++f)
        if (f < given.size() && given[f]) {
            VariantInto(FFieldData.Items(int(f)), values[f], cells[f]);
            mask[f] = true;
        }
    UpdateStaged(index, &cells, &mask, true, source);
}

void TNDataStore::SetValue(int fieldIndex, int recordIndex, const Variant& value)
{
    std::vector<Variant> values(FColumns.size());
    std::vector<bool> given(FColumns.size(), false);
    values.at(size_t(fieldIndex)) = value;
    given[size_t(fieldIndex)] = true;
    UpdateRowValues(recordIndex, values, given, nullptr);
}

void TNDataStore::SetAsString(int fieldIndex, int recordIndex, const QString& text)
{
    SetValue(fieldIndex, recordIndex, Variant(text));
}

void TNDataStore::DeleteRow(int index, const void* source)
{
    CheckRecord(index);
    UnindexRecord(index);
    for (TNStoreColumn& col : FColumns)
        col.EraseAt(size_t(index));
    FRowIDs.erase(FRowIDs.begin() + index);
    --FRecordCount;
    FRowIDIndexValid = false;
    for (auto& ix : FIndexDefs.FItems)
        if (!ix->FDirty)
            for (int& r : ix->FOrder)
                if (r > index)
                    --r;
    Notify(TNStoreChange::RowDeleted, index, source);
}

// ---- update bracket and notification ----------------------------------------

void TNDataStore::BeginUpdate() { ++FUpdateCount; }

void TNDataStore::EndUpdate()
{
    if (FUpdateCount <= 0)
        return;
    if (--FUpdateCount == 0 && FChangedInUpdate) {
        FChangedInUpdate = false;
        Notify(TNStoreChange::Reset, -1, nullptr);
    }
}

void TNDataStore::Notify(TNStoreChange change, int record, const void* source)
{
    if (FUpdateCount > 0) {
        FChangedInUpdate = true;
        return;
    }
    // Every bound data set hears of the change, even when one of them raises:
    // the others would keep record indexes of rows that are gone. The first
    // error goes on afterwards.
    std::exception_ptr failure;
    FListeners.ForEach([&](INDataStoreListener* l) {
        try {
            l->DataStoreChanged(this, change, record, source);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    });
    if (failure)
        std::rethrow_exception(failure);
}

void TNDataStore::AddListener(INDataStoreListener* listener)
{
    FListeners.Add(listener);
}

void TNDataStore::RemoveListener(INDataStoreListener* listener)
{
    FListeners.Remove(listener);
}

// ---- copy -------------------------------------------------------------------------

void TNDataStore::CopyInTo(TNDataStore* dest) const
{
    if (!dest || dest == this)
        return;
    const size_t rows = size_t(FRecordCount);
    std::vector<TNStoreColumn> fresh(dest->FColumns.size());
    TNCell cell;
    for (size_t f = 0; f < fresh.size(); ++f) {
        TNStoreColumn& col = fresh[f];
        col.Type = dest->FColumns[f].Type;
        col.Scale = dest->FColumns[f].Scale;
        const TNFieldDataItem& item = dest->FFieldData.Items(int(f));
        const int s = GetFieldIndex(item.Name());
        if (s < 0) {
            col.Resize(rows);
            continue;
        }
        const TNStoreColumn& src = FColumns[size_t(s)];
        const bool sameScale = col.Type != dtBCD || item.Scale() == 0 || item.Scale() == src.Scale;
        if (src.Type == col.Type && sameScale) {
            col.Nums = src.Nums;
            col.Dates = src.Dates;
            col.Texts = src.Texts;
            col.Bcds = src.Bcds;
            col.Nulls = src.Nulls;
            continue;
        }
        col.Resize(rows);
        for (size_t r = 0; r < rows; ++r) {
            ParseInto(item, CellText(src, r), cell);
            PutCell(col, r, std::move(cell));
        }
    }
    dest->FColumns.swap(fresh);
    dest->FRowIDs = FRowIDs;
    dest->FRecordCount = FRecordCount;
    dest->FRowIDIndexValid = false;
    dest->InvalidateIndexes();
    dest->Notify(TNStoreChange::Reset, -1, nullptr);
}

// ---- XML rows ---------------------------------------------------------------------

void TNDataStore::GetXMLRow(int index, IXMLDOMElement element) const
{
    CheckRecord(index);
    const bool fresh = element.attributeCount() == 0;
    for (size_t f = 0; f < FColumns.size(); ++f) {
        const QString& name = FFieldData.Items(int(f)).Name();
        const QString text = CellText(FColumns[f], size_t(index));
        if (fresh)
            element.appendAttribute(name, text.isNull() ? QStringView(u"") : QStringView(text));
        else
            element.setAttribute(name, text.isNull() ? QString(QLatin1String("")) : text);
    }
}

namespace {
// Attribute name -> field index, resolved once per element.
template <class Fn>
void ForEachFieldAttribute(const TNFieldData& fields, const IXMLDOMElement& element, Fn fn)
{
    for (XmlAttribute attr : element.attributes()) {
        const QByteArrayView name = attr.nameUtf8();
        const int f = fields.IndexOf(QString::fromUtf8(name));
        if (f >= 0)
            fn(f, attr);
    }
}
} // namespace

int TNDataStore::AddXMLRow(const IXMLDOMElement& element, bool notify)
{
    std::vector<TNCell> cells(FColumns.size());
    ForEachFieldAttribute(FFieldData, element, [&](int f, const XmlAttribute& attr) {
        ParseInto(FFieldData.Items(f), attr.value(), cells[size_t(f)]);
    });
    return AddStaged(&cells, notify, nullptr);
}

void TNDataStore::UpdateXMLRow(int index, const IXMLDOMElement& element, bool notify)
{
    CheckRecord(index);
    std::vector<TNCell> cells(FColumns.size());
    std::vector<bool> mask(FColumns.size(), false);
    ForEachFieldAttribute(FFieldData, element, [&](int f, const XmlAttribute& attr) {
        ParseInto(FFieldData.Items(f), attr.value(), cells[size_t(f)]);
        mask[size_t(f)] = true;
    });
    UpdateStaged(index, &cells, &mask, notify, nullptr);
}

void TNDataStore::GetXMLData(IXMLDOMElement element, const QString& rowName) const
{
    IXMLDOMDocument doc = element.ownerDocument();
    for (int r = 0; r < FRecordCount; ++r) {
        IXMLDOMElement row = element.appendChild(doc.createElement(rowName));
        GetXMLRow(r, row);
    }
}

void TNDataStore::PutXMLData(const IXMLDOMElement& element)
{
    // Keep the old rows until every new one went in.
    std::vector<TNStoreColumn> oldColumns;
    oldColumns.swap(FColumns);
    std::vector<qint64> oldRowIDs;
    oldRowIDs.swap(FRowIDs);
    const int oldCount = FRecordCount;
    const bool changedBefore = FChangedInUpdate;   // by an enclosing update
    auto restore = [&] {
        FColumns.swap(oldColumns);
        FRowIDs.swap(oldRowIDs);
        FRecordCount = oldCount;
        FRowIDIndexValid = false;
        InvalidateIndexes();
    };
    BeginUpdate();
    try {
        FColumns.resize(oldColumns.size());
        for (size_t f = 0; f < FColumns.size(); ++f) {
            FColumns[f].Type = oldColumns[f].Type;
            FColumns[f].Scale = oldColumns[f].Scale;
        }
        FRecordCount = 0;
        FRowIDIndex.clear();
        FRowIDIndexValid = true;
        InvalidateIndexes();
        size_t expected = 0;
        for (const IXMLDOMElement& row : element.childElements()) {
            (void)row;
            ++expected;
        }
        for (TNStoreColumn& col : FColumns)
            col.Reserve(expected);
        for (const IXMLDOMElement& row : element.childElements())
            AddXMLRow(row, false);
    } catch (...) {
        restore();
        FChangedInUpdate = changedBefore;
        EndUpdate();
        throw;
    }
    FChangedInUpdate = true;
    EndUpdate();
}

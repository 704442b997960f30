/*
 * Finds the record of a store whose key fields hold given values, taking spellings such as "007"
 * and "7" as equal. Keys become typed parts, are hashed, and are looked up in an index kept per
 * store and field list: one hash per record, plus a table giving the first record of each hash.
 * Candidates are then compared by value, so a shared hash alone never makes a match. Before use an
 * index is checked against the store's stamps and row IDs, then extended, rebuilt or bypassed for
 * a plain walk. The probe and column views are shared members, so lookups must run one at a time.
 */
#include "Quarn2Veskar/LineKeyIndex.h"

#include "Brondal/Nerror.h"

#include <algorithm>
#include <array>
#include <limits>
#include <type_traits>

namespace {

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// [+-]digits[.digits] or [+-].digits; blanks already trimmed.
bool SplitNumber(QStringView v, bool& negative, QStringView& whole, QStringView& fraction)
{
    qsizetype i = 0;
    negative = false;
    if (i < v.size() && (v[i] == u'+' || v[i] == u'-')) {
        negative = v[i] == u'-';
        ++i;
    }
    const qsizetype wholeStart = i;
    while (i < v.size() && IsDigit(v[i]))
        ++i;
    whole = v.mid(wholeStart, i - wholeStart);
    fraction = QStringView();
    // A comma counts as a decimal separator too, so "1,5" and "1.5" split alike. "5." passes with
    // an empty fraction; a lone "." does not.
    if (i < v.size() && (v[i] == u'.' || v[i] == u',')) {
        const qsizetype fractionStart = ++i;
        while (i < v.size() && IsDigit(v[i]))
            ++i;
        fraction = v.mid(fractionStart, i - fractionStart);
        if (fraction.isEmpty() && whole.isEmpty())
            return false;
    }
    // Text left over after the number, as in "12a", or a sign without digits makes the value a
    // plain text.
    return i == v.size() && !(whole.isEmpty() && fraction.isEmpty());
}

} // namespace

namespace LineKey {

// Appends the one spelling shared by all equal values: "007" gives "7", "-1,50" gives "-1.5", ".5"
// gives "0.5", and "-0.00" as well as a blank gives "0". A value that is no number is appended
// trimmed, with its letter case kept.
void AppendNormalized(QStringView value, QString& out)
{
    value = value.trimmed();
    if (value.isEmpty()) {
        out += u'0';
        return;
    }
    bool negative = false;
    QStringView whole, fraction;
    if (!SplitNumber(value, negative, whole, fraction)) {
        out += value;
        return;
    }
    while (!whole.isEmpty() && whole.front() == u'0')
        whole = whole.mid(1);
    while (!fraction.isEmpty() && fraction.back() == u'0')
        fraction.chop(1);
    // Tested before the sign is written, so that a negative zero does not become "-0".
    if (whole.isEmpty() && fraction.isEmpty()) {
        out += u'0';
        return;
    }
    if (negative)
        out += u'-';
    if (whole.isEmpty())
        out += u'0';
    else
        out += whole;
    if (!fraction.isEmpty()) {
        out += u'.';
        out += fraction;
    }
}

QString Normalized(QStringView value)
{
    QString out;
    AppendNormalized(value, out);
    return out;
}

bool SameValue(QStringView a, QStringView b)
{
    return Normalized(a) == Normalized(b);
}

} // namespace LineKey

namespace {

using TPart = TLineKeyIndex::TPart;

// Excludes characters beyond ASCII as well, since some of them are blanks that trimmed() removes;
// values with such ends take the slower path.
bool Plain(char16_t c) { return c > u' ' && c < 0x80; }

// The usual code: digits only, short enough for the number ("0102" is 102).
template <class Char>
bool ReadDigits(const Char* p, qsizetype n, qint64& number)
{
    // Eighteen digits stay below the qint64 limit, so the sum needs no overflow check. Longer
    // values are left to the caller's general path.
    if (n <= 0 || n > 18)
        return false;
    number = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // A character below '0' wraps round to a large unsigned number, so one comparison rejects
        // both sides of the digit range.
        const unsigned digit = unsigned(std::make_unsigned_t<Char>(p[i])) - unsigned('0');
        if (digit > 9)
            return false;
        number = number * 10 + digit;
    }
    return true;
}

// A text value in its typed form (the normalisation of LineKey, without a copy
// for the usual values: integers and plain codes).
void TextPart(QStringView value, TPart& part)
{
    if (qint64 number = 0; ReadDigits(value.utf16(), value.size(), number)) {
        part.IsInt = true;
        part.Int = number;
        return;
    }
    if (!value.isEmpty() && !(Plain(value.front().unicode()) && Plain(value.back().unicode())))
        value = value.trimmed();
    // The preset answer for a blank value: the number 0, equal to "0" and to a Null in a numeric
    // column.
    part.IsInt = true;
    part.Int = 0;
    if (value.isEmpty())
        return;
    bool negative = false;
    QStringView whole, fraction;
    if (!SplitNumber(value, negative, whole, fraction)) {
        part.IsInt = false;
        // Text is only a view into the caller's characters here; a caller whose string goes away
        // must copy it into Owned, as ReadPart and PartOf do.
        part.Text = value;
        return;
    }
    while (!whole.isEmpty() && whole.front() == u'0')
        whole = whole.mid(1);
    while (!fraction.isEmpty() && fraction.back() == u'0')
        fraction.chop(1);
    // A fraction of zeros has been stripped by now, so "5.00" becomes the integer 5 and equals a
    // numeric cell holding 5.
    if (fraction.isEmpty() && whole.size() <= 19) {
        // Nineteen digits fit the unsigned sum; the sign's range is checked.
        quint64 magnitude = 0;
        for (QChar c : whole)
            magnitude = magnitude * 10 + (c.unicode() - '0');
        // The negative range reaches one further: 9223372036854775808 fits only with a minus sign.
        // Subtracting from unsigned 0 yields that lowest value without signed overflow.
        const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
        if (magnitude <= limit) {
            part.Int = negative ? qint64(0 - magnitude) : qint64(magnitude);
            return;
        }
    }
    // Fractions and integers beyond qint64 are kept as normalised text, so "1.50" and "1,5" still
    // compare equal as "1.5".
    part.IsInt = false;
    part.Owned = LineKey::Normalized(value);
    part.Text = part.Owned;
}

} // namespace

TLineKeyIndex& TLineKeyIndex::Instance()
{
    // Lives as long as the process: stores may outlive any static order.
    static TLineKeyIndex* index = new TLineKeyIndex;
    return *index;
}

TLineKeyIndex::~TLineKeyIndex() = default;

// The views point into the store's columns, so they are taken afresh for a lookup and not kept
// across changes of the store.
void TLineKeyIndex::ViewsInto(const TNDataStore* store, const std::vector<int>& fields, TColumns& columns)
{
    columns.clear();
    for (int field : fields)
        columns.push_back({field, store->GetColumnView(field)});
}

void TLineKeyIndex::ReadPart(const TNDataStore* store, const TColumn& column, int record, TPart& part)
{
    const TNDataStore::TColumnView& view = column.View;
    if (view.Type == dtLong) {
        part.IsInt = true;
        part.Int = view.Nulls[record] ? 0 : view.Numbers[record];   // Null is 0
    } else if (view.Texts) {
        TextPart(view.Texts[record], part);
    } else {
        // The column offers neither a long nor a text array, so the cell is fetched as a string
        // that lives only in this block.
        const QString text = store->GetItem(column.Field, record);
        TextPart(text, part);
        if (!part.IsInt && part.Text.data() != part.Owned.constData()) {
            part.Owned = part.Text.toString();   // the text goes away
            part.Text = part.Owned;
        }
    }
}

void TLineKeyIndex::ReadKey(const TNDataStore* store, const TColumns& columns, int record, TKey& key)
{
    key.resize(columns.size());
    for (size_t k = 0; k < columns.size(); ++k)
        ReadPart(store, columns[k], record, key[k]);
}

// The kind is compared first, because an integer part may still carry Text left from an earlier
// use of the same TPart.
bool TLineKeyIndex::SamePart(const TPart& a, const TPart& b)
{
    return a.IsInt == b.IsInt && (a.IsInt ? a.Int == b.Int : a.Text == b.Text);
}

// Compares one record with FProbe by value, reading cells into FScratchPart. The columns must be
// in the same order as the probe's parts.
bool TLineKeyIndex::RecordIsProbe(const TNDataStore* store, const TColumns& columns, int record)
{
    for (size_t k = 0; k < columns.size(); ++k) {
        // The same cell as the probe's source needs no reading: only a cell
        // that differs may still be the same value ("007" and "7").
        if (FProbeSource) {
            const TNDataStore::TColumnView& mine = columns[k].View;
            const TNDataStore::TColumnView& theirs = FSourceViews[k].View;
            if (mine.Texts && theirs.Texts && mine.Texts[record] == theirs.Texts[FProbeRow])
                continue;
        }
        ReadPart(store, columns[k], record, FScratchPart);
        if (!SamePart(FScratchPart, FProbe[k]))
            return false;
    }
    return true;
}

// Equal keys must give equal hashes, which holds because parts are normalised before they are
// hashed. Each step mixes in the hash so far, so the order of the fields counts.
size_t TLineKeyIndex::HashOf(const TKey& key)
{
    size_t hash = 0;
    for (const TPart& part : key) {
        const size_t one = part.IsInt ? qHash(part.Int) : qHash(part.Text) ^ 0x5bd1e995u;
        hash ^= one + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    }
    return hash;
}

bool TLineKeyIndex::SameKey(const TKey& a, const TKey& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), SamePart);
}

void TLineKeyIndex::PartOf(const QString& value, TPart& part)
{
    TextPart(value, part);
    if (part.IsInt || part.Text.data() == part.Owned.constData())
        return;
    // A view of the whole value shares it; a trimmed one is copied.
    part.Owned = part.Text.size() == value.size() ? value : part.Text.toString();
    part.Text = part.Owned;
}

void TLineKeyIndex::PartOfUtf8(QByteArrayView value, TPart& part)
{
    // Plain digits are read straight from the bytes, so no string is made for the usual codes.
    if (qint64 number = 0; ReadDigits(value.data(), value.size(), number)) {
        part.IsInt = true;
        part.Int = number;
        return;
    }
    PartOf(QString::fromUtf8(value), part);
}

int TLineKeyIndex::Find(TNDataStore* store, const QStringList& fields, const QStringList& values)
{
    if (!store || fields.isEmpty() || fields.size() != values.size())
        return -1;
    TIndex& index = IndexFor(store, fields);
    FProbe.resize(size_t(values.size()));
    for (qsizetype k = 0; k < values.size(); ++k)
        PartOf(values[k], FProbe[size_t(k)]);
    return Lookup(index, HashOf(FProbe));
}

// For a key the caller has already prepared. The hash must be HashOf of that same key, since a
// record with another hash is passed over when the index is used.
int TLineKeyIndex::Find(TNDataStore* store, const QStringList& fields, TKey& key, size_t hash)
{
    if (!store || fields.isEmpty() || size_t(fields.size()) != key.size())
        return -1;
    TIndex& index = IndexFor(store, fields);
    // The probe's parts stay where they are: a swap moves the buffers only.
    struct TSwapped
    {
        TKey& A;
        TKey& B;
        TSwapped(TKey& a, TKey& b) : A(a), B(b) { A.swap(B); }
        // Swaps back on every way out, exceptions included, so the caller gets its key back
        // unchanged.
        ~TSwapped() { A.swap(B); }
    } swapped(FProbe, key);
    return Lookup(index, hash);
}

bool TLineKeyIndex::HasRepeatedKeys(TNDataStore* store, const QStringList& fields)
{
    if (!store || fields.isEmpty())
        return false;
    TIndex& index = IndexFor(store, fields);
    // Repeats are noticed while records are filed in First, so the index must cover all the
    // records before it is asked.
    Bring(index, InStep(index));
    return index.First.HasRepeats();
}

// Only a hint to the processor: without a valid index that was the last one used, nothing happens,
// and no result depends on it.
void TLineKeyIndex::Prefetch(const TNDataStore* store, const QStringList& fields, size_t hash) const
{
    if (FLast && FLast->Store == store && FLast->Valid && FLast->Fields == fields)
        FLast->First.Prefetch(hash);
}

int TLineKeyIndex::FindRow(TNDataStore* store, const QStringList& fields, const TNDataStore* source,
                           const std::vector<int>& sourceFields, int sourceRow)
{
    if (!store || !source || fields.isEmpty() || size_t(fields.size()) != sourceFields.size())
        return -1;
    TIndex& index = IndexFor(store, fields);
    ViewsInto(source, sourceFields, FSourceViews);
    ReadKey(source, FSourceViews, sourceRow, FProbe);
    // Lets RecordIsProbe skip cells whose raw text equals the source cell. It is cleared after the
    // lookup because a later probe may not come from a store row.
    FProbeSource = source;
    FProbeRow = sourceRow;
    const int found = Lookup(index, HashOf(FProbe));
    FProbeSource = nullptr;
    return found;
}

void TLineKeyIndex::FindRows(TNDataStore* store, const QStringList& fields, const TNDataStore* source,
                             const std::vector<int>& sourceFields, std::vector<int>& records)
{
    // One entry per source row, preset to -1, so rows without a match need no further write.
    records.assign(source ? size_t(source->GetRecordCount()) : 0, -1);
    if (!store || !source || fields.isEmpty() || size_t(fields.size()) != sourceFields.size())
        return;
    // Neither store changes while the rows are looked up: the index is brought
    // up to date and the columns are looked up once for all of them.
    TIndex& index = IndexFor(store, fields);
    Bring(index, InStep(index));
    ViewsInto(source, sourceFields, FSourceViews);
    ViewsInto(store, index.FieldIndexes, FViews);

    // Pipelined, so that the waits for memory of several rows overlap: a row's
    // key is read and its slot of the table asked for; Ahead rows later the
    // slot gives the first record of the hash, whose cells are asked for; Ahead
    // rows later still the row is compared with that record.
    constexpr size_t Ahead = 6;
    // Row r is read at step r, searched at r + 6 and compared at r + 12. Within that last step row
    // r + 12 is read before row r is compared, so 13 slots are needed; with 12 the new key would
    // overwrite the old one.
    constexpr size_t InFlight = 2 * Ahead + 1;
    struct TPending
    {
        TKey Key;
        size_t Hash = 0;
        int Candidate = -1;
    };
    std::array<TPending, InFlight> pending;
    auto read = [&](size_t row) {
        TPending& p = pending[row % InFlight];
        ReadKey(source, FSourceViews, int(row), p.Key);
        p.Hash = HashOf(p.Key);
        index.First.Prefetch(p.Hash);
    };
    auto find = [&](size_t row) {
        TPending& p = pending[row % InFlight];
        p.Candidate = index.First.Find(p.Hash, index.RecordHashes);
        // The candidate shares only the hash; its cells are merely asked for here, and the
        // comparison waits for the later stage.
        if (p.Candidate >= 0)
            PrefetchRecord(index, p.Candidate);
    };
    auto compare = [&](size_t row) {
        TPending& p = pending[row % InFlight];
        if (p.Candidate < 0)
            return;
        // The probe's parts stay where they are: a swap moves the buffers only.
        FProbe.swap(p.Key);
        FProbeSource = source;
        FProbeRow = int(row);
        records[row] = Scan(index, p.Hash, p.Candidate);
        FProbeSource = nullptr;
        FProbe.swap(p.Key);
    };
    try {
        const size_t rows = records.size();
        // The 2 * Ahead extra steps empty the pipeline: with 100 rows, the last step is 111 and
        // compares row 99.
        for (size_t row = 0; row < rows + 2 * Ahead; ++row) {
            if (row < rows)
                read(row);
            if (row >= Ahead && row - Ahead < rows)
                find(row - Ahead);
            if (row >= 2 * Ahead)
                compare(row - 2 * Ahead);
        }
    } catch (...) {
        // The instance outlives this call, so the source must not stay set for a later probe.
        FProbeSource = nullptr;
        throw;
    }
}

void TLineKeyIndex::PrefetchRecord(const TIndex& index, int record) const
{
    __builtin_prefetch(index.RecordHashes.data() + record);
    for (const TColumn& column : FViews) {
        if (column.View.Texts)
            __builtin_prefetch(column.View.Texts + record);
        if (column.View.Numbers) {
            __builtin_prefetch(column.View.Numbers + record);
            __builtin_prefetch(column.View.Nulls + record);
        }
    }
}

// Builds or extends the index up front, so that a following lookup does not start with a walk over
// the records.
void TLineKeyIndex::Prepare(TNDataStore* store, const QStringList& fields)
{
    if (!store || fields.isEmpty())
        return;
    TIndex& index = IndexFor(store, fields);
    Bring(index, InStep(index));
}

int TLineKeyIndex::Lookup(TIndex& index, size_t probeHash)
{
    TNDataStore* store = index.Store;
    const bool inStep = InStep(index);
    // With an index out of step, the first lookup walks the records and notes the store's state. A
    // second lookup in the same state finds that note and builds the index, so alternating single
    // changes and lookups do not rebuild it each time.
    if (!inStep && !WalkedSinceChange(index)) {
        // One lookup after a change: walking the records costs less than an index.
        index.WalkedAt = StampsOf(index);
        const int count = store->GetRecordCount();
        index.WalkedLastRowID = count > 0 ? store->GetRowID(count - 1) : 0;
        ViewsInto(store, index.FieldIndexes, FViews);
        // Walking upwards returns the lowest matching record, the same answer the index gives.
        for (int record = 0; record < count; ++record)
            if (RecordIsProbe(store, FViews, record))
                return record;
        return -1;
    }
    Bring(index, inStep);
    ViewsInto(store, index.FieldIndexes, FViews);
    return Probe(index, probeHash);
}

int TLineKeyIndex::Probe(const TIndex& index, size_t probeHash)
{
    const int first = index.First.Find(probeHash, index.RecordHashes);
    return first < 0 ? -1 : Scan(index, probeHash, first);
}

// Starts at the first record of the hash and goes on, because that record may hold another key
// with the same hash. The hash test keeps the cell comparisons to likely records.
int TLineKeyIndex::Scan(const TIndex& index, size_t probeHash, int first)
{
    const int count = int(index.RecordHashes.size());
    for (int record = first; record < count; ++record)
        if (index.RecordHashes[size_t(record)] == probeHash && RecordIsProbe(index.Store, FViews, record))
            return record;
    return -1;
}

// Only marks the indexes; they stay allocated, so FLast and references to them remain usable. The
// next lookup walks or rebuilds.
void TLineKeyIndex::Invalidate(TNDataStore* store)
{
    const auto found = FIndexes.find(store);
    if (found == FIndexes.end())
        return;
    for (auto& index : found->second)
        index->Valid = false;
}

void TLineKeyIndex::Clear()
{
    for (auto& [store, indexes] : FIndexes)
        store->RemoveListener(this);
    FIndexes.clear();
    FLast = nullptr;
}

void TLineKeyIndex::DataStoreDestroyed(TNDataStore* store)
{
    // FLast points into the entry erased below, so it is dropped first.
    if (FLast && FLast->Store == store)
        FLast = nullptr;
    FIndexes.erase(store);
}

// Finds or creates the index of one field list. Names match regardless of case, but order counts:
// the same two fields in reverse order get an index of their own.
TLineKeyIndex::TIndex& TLineKeyIndex::IndexFor(TNDataStore* store, const QStringList& fields)
{
    // The merge asks with the same list for every row: no names compared then.
    if (FLast && FLast->Store == store && FLast->Fields == fields)
        return *FLast;
    auto found = FIndexes.find(store);
    if (found == FIndexes.end()) {
        store->AddListener(this);   // to hear when it goes
        found = FIndexes.emplace(store, std::vector<std::unique_ptr<TIndex>>()).first;
    }
    auto& indexes = found->second;
    for (auto& index : indexes)
        if (index->Fields.size() == fields.size()
            && std::equal(fields.begin(), fields.end(), index->Fields.begin(),
                          [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }))
            return *(FLast = index.get());
    auto index = std::make_unique<TIndex>();
    index->Store = store;
    index->Fields = fields;
    for (const QString& field : fields) {
        const int fieldIndex = store->GetFieldIndex(field);
        // Thrown before the new index is stored, so a failed request leaves no half-made index
        // behind and a later call tries again.
        if (fieldIndex < 0)
            throw ENError(QStringLiteral("Не найдено поле %1").arg(field));
        index->FieldIndexes.push_back(fieldIndex);
    }
    // The index is held by pointer, so its address, and with it FLast, survives growth of the
    // list.
    indexes.push_back(std::move(index));
    return *(FLast = indexes.back().get());
}

std::vector<quint64> TLineKeyIndex::StampsOf(const TIndex& index)
{
    std::vector<quint64> stamps;
    stamps.reserve(index.FieldIndexes.size());
    for (int field : index.FieldIndexes)
        stamps.push_back(index.Store->FieldStamp(field));
    return stamps;
}

// The state is the key fields' stamps plus the last row's ID, 0 for an empty store, exactly as
// Lookup noted them.
bool TLineKeyIndex::WalkedSinceChange(const TIndex& index)
{
    const int count = index.Store->GetRecordCount();
    return index.WalkedAt == StampsOf(index)
        && index.WalkedLastRowID == (count > 0 ? index.Store->GetRowID(count - 1) : 0);
}

// True when the records already indexed are unchanged. More records than indexed are allowed,
// since Bring can append them; fewer records, another ID at the last indexed place or a moved
// stamp call for a rebuild.
bool TLineKeyIndex::InStep(const TIndex& index) const
{
    const TNDataStore* store = index.Store;
    const int count = store->GetRecordCount();
    const int indexed = int(index.RecordHashes.size());
    if (!index.Valid || count < indexed || (indexed > 0 && store->GetRowID(indexed - 1) != index.LastRowID))
        return false;
    for (size_t k = 0; k < index.FieldIndexes.size(); ++k)
        if (store->FieldStamp(index.FieldIndexes[k]) != index.Stamps[k])
            return false;
    return true;
}

// The caller passes the result of InStep for the current state. With 100 records indexed and 103
// in the store, only records 100 to 102 are read.
void TLineKeyIndex::Bring(TIndex& index, bool inStep)
{
    if (!inStep) {
        Rebuild(index);
        return;
    }
    const int count = index.Store->GetRecordCount();
    ViewsInto(index.Store, index.FieldIndexes, FViews);
    for (int record = int(index.RecordHashes.size()); record < count; ++record)
        Append(index, FViews, record);
}

void TLineKeyIndex::Rebuild(TIndex& index)
{
    const int count = index.Store->GetRecordCount();
    index.RecordHashes.clear();
    index.RecordHashes.reserve(size_t(count));
    ViewsInto(index.Store, index.FieldIndexes, FViews);
    for (int record = 0; record < count; ++record) {
        ReadKey(index.Store, FViews, record, FScratch);
        index.RecordHashes.push_back(HashOf(FScratch));
    }
    // Filed in a second pass, each slot asked of memory a few records ahead.
    constexpr int Ahead = 8;
    // Sized for all the records at once, as if no hash repeated.
    index.First.Reset(size_t(count));
    for (int record = 0; record < count; ++record) {
        if (record + Ahead < count)
            index.First.Prefetch(index.RecordHashes[size_t(record + Ahead)]);
        index.First.Add(record, index.RecordHashes);
    }
    // The ID, stamps and flag are set last, once hashes and table are complete; InStep compares
    // against them.
    index.LastRowID = count > 0 ? index.Store->GetRowID(count - 1) : 0;
    index.Stamps = StampsOf(index);
    index.Valid = true;
}

void TLineKeyIndex::Append(TIndex& index, const TColumns& columns, int record)
{
    ReadKey(index.Store, columns, record, FScratch);
    // The hash goes in before First.Add, which reads it back by record number.
    index.RecordHashes.push_back(HashOf(FScratch));
    index.First.Add(record, index.RecordHashes);
    index.LastRowID = index.Store->GetRowID(record);
}

// ---- TFirstRecords -------------------------------------------------------------------

void TLineKeyIndex::TFirstRecords::Reset(size_t count)
{
    // At most two thirds of the slots in use: probes stay short.
    int bits = 4;
    // For 100 records this asks for at least 150 slots and so takes 256. A power of two is
    // required, because probing wraps round with a mask.
    while ((size_t(1) << bits) < count + count / 2)
        ++bits;
    FSlots.assign(size_t(1) << bits, TSlot());
    FShift = 64 - bits;
    FCount = 0;
    FRepeats = 0;
}

void TLineKeyIndex::TFirstRecords::Add(int record, const std::vector<size_t>& hashes)
{
    // In 16 slots the eleventh distinct hash triggers growth, as 33 exceeds 32. A table never
    // sized has no slots and grows here on its first record.
    if (3 * (FCount + 1) > 2 * FSlots.size())
        Grow(hashes);
    const size_t hash = hashes[size_t(record)];
    const quint32 tag = quint32(hash);
    const size_t mask = FSlots.size() - 1;
    for (size_t i = SlotOf(hash);; i = (i + 1) & mask) {
        TSlot& slot = FSlots[i];
        if (slot.Record < 0) {
            slot = {tag, record};
            ++FCount;
            return;
        }
        // The tag holds only the low 32 bits of the hash, so a match is confirmed with the full
        // one. Records must be added in ascending order for the slot to keep the lowest.
        if (slot.Tag == tag && hashes[size_t(slot.Record)] == hash) {
            ++FRepeats;
            return;   // the first record of the hash stays
        }
    }
}

int TLineKeyIndex::TFirstRecords::Find(size_t hash, const std::vector<size_t>& hashes) const
{
    if (FSlots.empty())
        return -1;
    const quint32 tag = quint32(hash);
    const size_t mask = FSlots.size() - 1;
    // The load limit leaves free slots, so the search for an absent hash ends at one of them.
    for (size_t i = SlotOf(hash);; i = (i + 1) & mask) {
        const TSlot& slot = FSlots[i];
        if (slot.Record < 0)
            return -1;
        if (slot.Tag == tag && hashes[size_t(slot.Record)] == hash)
            return slot.Record;
    }
}

void TLineKeyIndex::TFirstRecords::Grow(const std::vector<size_t>& hashes)
{
    std::vector<TSlot> old;
    old.swap(FSlots);
    // Reset clears the counters. FCount is counted up again below, but repeated records have no
    // slots to recount, so their number is carried over.
    const size_t repeats = FRepeats;
    Reset(std::max<size_t>(2 * FCount, 8));
    FRepeats = repeats;
    const size_t mask = FSlots.size() - 1;
    for (const TSlot& slot : old) {
        if (slot.Record < 0)
            continue;
        size_t i = SlotOf(hashes[size_t(slot.Record)]);
        // The old slots hold distinct hashes, so each needs just the next free place and no
        // comparison.
        while (FSlots[i].Record >= 0)
            i = (i + 1) & mask;
        FSlots[i] = slot;
        ++FCount;
    }
}

// Line keys of Budget_dm: GetProfileKey and LocateByKey (declared in Budget_dm.h).
#include "Quarn2Veskar/Budget_dm.h"

#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Brondal/Nerror.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Quarn2Veskar/LineKeyIndex.h"
#include "Veskar/ClientObject.h"
#include "rtl/StringList.h"
#include "xml/XmlDom.h"

namespace {

// Does not return, so callers may use the field pointer or index right after their check.
[[noreturn]] void FieldNotFound(const QString& name)
{
    throw ENError(QStringLiteral("Не найдено поле %1").arg(name));
}

// Keeps the order of the entries and of the fields each expands to. That order is the order of the
// key text, and a field named twice stays twice.
QStringList ExpandFields(const QStringList& fieldList)
{
    QStringList fields;
    for (const QString& entry : fieldList)
        fields += Budget_dm::ExpandFieldList(entry);
    return fields;
}

// Builds the key from (field, value) in field order; value(i) gives the text of field i.
template <class ValueOf>
QString BuildKey(const QStringList& fields, TStrings* pairs, const QString& defaultValue, ValueOf valueOf)
{
    TStringList lines;
    for (int i = 0; i < fields.size(); ++i) {
        QString value = valueOf(i);
        // The default stands in only for an empty text. With an empty default the line is still
        // written, as NAME= with nothing after it.
        if (value.isEmpty())
            value = defaultValue;
        lines.Add(fields[i] + u'=' + value);
    }
    // Replaces what the caller's list held, and only once every value has been read.
    if (pairs)
        pairs->Assign(lines);
    return lines.CommaText();
}

// Appends to both lists in step, so fields[i] belongs to values[i]. Lines without a name are
// skipped. False means that no field is left, and callers must then not search: RecordMatches
// would accept any record for an empty key.
bool SplitKey(const TStrings& key, QStringList& fields, QStringList& values)
{
    for (int i = 0; i < key.Count(); ++i) {
        const QString name = key.Names(i);
        if (name.isEmpty())
            continue;
        fields += name;
        values += key.ValueFromIndex(i);
    }
    return !fields.isEmpty();
}

// The indexes and values pair up by position. Values compare normalised, so a cell "007" matches a
// key value "7".
bool RecordMatches(const TNDataStore* store, const std::vector<int>& fieldIndexes, const QStringList& values,
                   int record)
{
    for (size_t i = 0; i < fieldIndexes.size(); ++i)
        if (!LineKey::SameValue(store->GetItem(fieldIndexes[i], record), values[int(i)]))
            return false;
    return true;
}

} // namespace

namespace Budget_dm {

// Every field is resolved before the first value is read, so a missing one raises with Pairs
// untouched. A null DataSet raises on the first field.
QString GetProfileKey(const QStringList& FieldList, TNDataSet* DataSet, TStrings* Pairs, const QString& Default)
{
    const QStringList fields = ExpandFields(FieldList);
    std::vector<TField*> found;
    found.reserve(size_t(fields.size()));
    for (const QString& name : fields) {
        TField* field = DataSet ? DataSet->FindField(name) : nullptr;
        if (!field)
            FieldNotFound(name);
        found.push_back(field);
    }
    return BuildKey(fields, Pairs, Default, [&](int i) { return found[size_t(i)]->AsString(); });
}

// Field indexes are looked up once, ahead of the values. A null Store raises on the first field,
// so the lambda never runs without a store. RowIndex is passed on unchecked.
QString GetProfileKey(const QStringList& FieldList, TNDataStore* Store, int RowIndex, TStrings* Pairs,
                      const QString& Default)
{
    const QStringList fields = ExpandFields(FieldList);
    std::vector<int> indexes;
    indexes.reserve(size_t(fields.size()));
    for (const QString& name : fields) {
        const int index = Store ? Store->GetFieldIndex(name) : -1;
        if (index < 0)
            FieldNotFound(name);
        indexes.push_back(index);
    }
    return BuildKey(fields, Pairs, Default,
                    [&](int i) { return Store->GetAsString(indexes[size_t(i)], RowIndex); });
}

// Fields are not checked against the element here; an attribute that reads as empty takes Default.
QString GetProfileKey(const QStringList& FieldList, const IXMLDOMElement& Element, TStrings* Pairs,
                      const QString& Default)
{
    const QStringList fields = ExpandFields(FieldList);
    return BuildKey(fields, Pairs, Default, [&](int i) { return Element.attribute(fields[i]); });
}

// A null Reference reads as empty in each field: for fields A and B with Default "0" the key is
// A=0,B=0.
QString GetProfileKey(const QStringList& FieldList, IReference* Reference, TStrings* Pairs, const QString& Default)
{
    const QStringList fields = ExpandFields(FieldList);
    return BuildKey(fields, Pairs, Default, [&](int i) {
        return Reference ? Reference->GetFieldValue(fields[i]).ToString() : QString();
    });
}

QString GetProfileKeyDescription(const QString& Profile, TNDataSet* DataSet, const QString& Sep,
                                 const QString& NameSep)
{
    return TProfileKeyDescription(Profile, DataSet, Sep, NameSep).Text();
}

// Resolves captions and fields once, so that the text can be built repeatedly. The parts keep
// plain field pointers, so the data set's fields must outlive this object. Unlike GetProfileKey, a
// field the data set lacks is left out without an error.
TProfileKeyDescription::TProfileKeyDescription(const QString& Profile, TNDataSet* DataSet, const QString& Sep,
                                               const QString& NameSep)
    : FSep(Sep)
{
    QString name = Profile;
    if (name.startsWith(u'#'))
        name.remove(0, 1);
    for (const QString& fieldName : GetProfile(name)) {
        const TField* field = DataSet ? DataSet->FindField(fieldName) : nullptr;
        if (!field)
            continue;
        const QString caption = fieldName.endsWith(QLatin1String("_CODE"), Qt::CaseInsensitive)
                                    ? Budgetcodeutils::GetCodeLabel(Budgetcodeutils::GetCodeTypeForField(fieldName))
                                    : field->DisplayLabel();
        FParts.push_back({caption + NameSep, field});
    }
}

QString TProfileKeyDescription::Text() const
{
    QString text;
    AppendText(text);
    return text;
}

// Adds to Out without clearing it. Captions stay as built, while each field's display text is read
// anew at every call.
void TProfileKeyDescription::AppendText(QString& Out) const
{
    for (const TPart& part : FParts) {
        // Compares addresses, not Out's emptiness, so text already in Out brings no separator
        // before the first part.
        if (&part != &FParts.front())
            Out += FSep;
        Out += part.Caption;
        Out += part.Field->DisplayText();
    }
}

// RecIdx is set to -1 first, so the early return leaves no stale index.
bool LocateByKey(TNDataStore* Store, const TStrings& Key, int& RecIdx)
{
    RecIdx = -1;
    QStringList fields, values;
    if (!Store || !SplitKey(Key, fields, values))
        return false;
    RecIdx = TLineKeyIndex::Instance().Find(Store, fields, values);
    return RecIdx >= 0;
}

bool LocateByKey(TNDataStore* Store, const QString& Key, int& RecIdx)
{
    TStringList pairs;
    pairs.SetCommaText(Key);
    return LocateByKey(Store, pairs, RecIdx);
}

// The search runs over the store's records, and the hit is then mapped to a shown row by its row
// ID. The last parameter is ignored.
bool LocateByKey(TNDataSet* DataSet, const TStrings& Key, int)
{
    TNDataStore* store = DataSet ? DataSet->DataStore() : nullptr;
    QStringList fields, values;
    if (!store || !DataSet->Active() || !SplitKey(Key, fields, values))
        return false;
    const int record = TLineKeyIndex::Instance().Find(store, fields, values);
    if (record < 0)
        return false;
    // Keys may repeat: if records 4 and 9 share the key and 4 is filtered out, this call fails and
    // the loop below can still reach 9.
    if (DataSet->LocateByRowID(store->GetRowID(record)))
        return true;
    // The store's first match is not shown (filtered out): look among the shown rows.
    std::vector<int> indexes;
    // The indexes need no check, as Find has already raised for a field the store lacks.
    for (const QString& field : fields)
        indexes.push_back(store->GetFieldIndex(field));
    for (int row = 0; row < DataSet->RecordCount(); ++row) {
        const int shown = DataSet->RowRecord(row);
        // A row with a negative record is passed over before its cells are read. The first match
        // ends the search, whatever SetCurrentRow returns.
        if (shown >= 0 && RecordMatches(store, indexes, values, shown))
            return DataSet->SetCurrentRow(row);
    }
    return false;
}

bool LocateByKey(TNDataSet* DataSet, const QString& Key, int Options)
{
    TStringList pairs;
    pairs.SetCommaText(Key);
    return LocateByKey(DataSet, pairs, Options);
}

void InvalidateKeyIndex(TNDataStore* Store)
{
    TLineKeyIndex::Instance().Invalidate(Store);
}

} // namespace Budget_dm

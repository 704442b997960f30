/*
 * Holds named text values in a list searched in order without regard to case, where setting a
 * value adds the name if it is missing and reading one does not.
 */
#include "Brondal/NDataStore_Cells.h"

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
    // The items lie in the vector itself, so this reference holds until the next item is added or
    // the list is cleared.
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
    // Names are not checked here: after a duplicate, Find keeps returning the earlier item.
    FItems.insert(FItems.end(), copy.begin(), copy.end());
}

/*
 * Keeps the field definitions of a store and a set of named parameters, both found without regard
 * to case. Fields go through a map from the upper-cased name to the position, and the store is
 * told of each new one. Parameters are searched in order, and GetParam creates a missing one.
 */
#include "Brondal/NDataStore_Cells.h"
#include "Brondal/Nerror.h"

using namespace StoreCells;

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
    // Names are compared upper-cased, so "id" is refused once "ID" exists, and nothing has been
    // changed when the error is raised.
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
    // An existing parameter keeps its own type and size; those passed in are used for a new one.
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
    // Reading does not create the parameter, unlike writing through GetParam.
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

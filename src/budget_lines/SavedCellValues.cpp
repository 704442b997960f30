#include "budget_lines/SavedCellValues.h"

#include <utility>

const QString* TSavedCellValues::TField::Find(qint64 RowID) const
{
    const auto it = FValues.constFind(RowID);
    return it == FValues.constEnd() ? nullptr : &it.value();
}

bool TSavedCellValues::TField::Save(qint64 RowID, const QString& Text)
{
    // One lookup: a saved text is never null, so a null slot is a new one.
    QString& slot = FValues[RowID];
    if (!slot.isNull())
        return false;
    slot = Text.isNull() ? QString(QLatin1String("")) : Text;
    return true;
}

const TSavedCellValues::TField* TSavedCellValues::Find(const QString& FieldName) const
{
    const auto it = FFields.find(FieldName);
    return it == FFields.end() ? nullptr : &it->second;
}

TSavedCellValues::TField* TSavedCellValues::Find(const QString& FieldName)
{
    return const_cast<TField*>(std::as_const(*this).Find(FieldName));
}

TSavedCellValues::TField& TSavedCellValues::Get(const QString& FieldName)
{
    return FFields[FieldName];
}

/*
 * Adds a profile's fields to a store, a data set or a grid, skipping what is already there. The
 * profile is expanded to field names, the name's ending picks the type, and GetProfileFieldCaption
 * supplies the captions. A null target is ignored.
 */
#include "Quarn2Veskar/Budget_dm.h"

#include "Brondal/GridUtils.h"
#include "Brondal/NDBGrid.h"
#include "Brondal/NDataSet.h"
#include "Quarn2Veskar/Budgetcodeutils.h"

namespace {

QStringList ProfileFields(const QString& Profile)
{
    return Budget_dm::ExpandFieldList(Profile.startsWith(QLatin1Char('#')) ? Profile : QLatin1Char('#') + Profile);
}

bool IsIdField(const QString& Name) { return Name.endsWith(QLatin1String("_ID"), Qt::CaseInsensitive); }

} // namespace

namespace Budget_dm {

QString GetProfileFieldCaption(const QString& FieldName)
{
    // The code type lookup is case-sensitive, so the name is put in upper case first; the fallback
    // at the end returns the caller's spelling.
    const QString name = FieldName.toUpper();
    if (name == QLatin1String("RECIPIENT_ID"))
        return QStringLiteral("Бюджетополучатель");
    if (name == QLatin1String("PURPOSEFULGRANT_ID"))
        return QStringLiteral("Код цели");
    // KFSR_CODE without a type of its own becomes type KFSR, whose label is shown, or "KFSR"
    // itself when it has no label.
    if (name.contains(QLatin1String("_CODE")))
        return Budgetcodeutils::GetCodeLabel(Budgetcodeutils::GetCodeTypeForField(name));
    return FieldName;
}

void ApplyProfileToDataStoreFields(const QString& Profile, TNDataStore* Store)
{
    if (!Store)
        return;
    for (const QString& name : ProfileFields(Profile))
        if (!Store->FieldData().Find(name))
            Store->FieldData().Add(name, IsIdField(name) ? dtLong : dtString, 20);
}

void ApplyProfileToDataSet(const QString& Profile, TNDataSet* DataSet)
{
    if (!DataSet)
        return;
    for (const QString& name : ProfileFields(Profile)) {
        if (DataSet->FindField(name))
            continue;
        // The cast gives both branches of the conditional one pointer type.
        TField* field = IsIdField(name) ? static_cast<TField*>(DataSet->AddField<TLargeintField>(name))
                                        : DataSet->AddField<TStringField>(name);
        field->SetDisplayLabel(GetProfileFieldCaption(name));
    }
}

void ApplyProfileToGrid(const QString& Profile, TNDBGrid* Grid)
{
    if (!Grid)
        return;
    TNColumns::TUpdate update(Grid->Columns());
    for (const QString& name : ProfileFields(Profile)) {
        if (Grid->Columns().ColumnByName(name))
            continue;
        // A field known to the grid gets its column through AddColumn. Otherwise the column is
        // bound by name alone, and its title has to be set here.
        if (TField* field = Grid->FindField(name)) {
            Dbutils::AddColumn(Grid, field, fvtNon);
            continue;
        }
        TNColumn* column = Grid->Columns().Add();
        column->SetFieldName(name);
        column->SetTitleCaption(GetProfileFieldCaption(name));
    }
}

} // namespace Budget_dm

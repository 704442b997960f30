#include "Quarn2Veskar/Budget_dm.h"

#include "Brondal/Fields.h"
#include "Brondal/NDataSet.h"

void Budget_dm::AuBuGridGetSortField(TNDataSet* DataSet, const QString& FieldSettings, const QString& Extra,
                                     TField*& Field)
{
    Q_UNUSED(FieldSettings);
    Q_UNUSED(Extra);
    if (!DataSet || !Field || !Field->Lookup())
        return;
    // A lookup over several key fields has no single field to sort by.
    const QString key = Field->KeyFields();
    if (key.isEmpty() || key.contains(QLatin1Char(';')))
        return;
    if (TField* keyField = DataSet->FindField(key))
        Field = keyField;
}

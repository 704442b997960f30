/*
 * Defines store amount columns and data-set amount fields on demand, finding an existing one by
 * name before creating it. The store-side builders go through AddAmountDef, which also adds the
 * "SUM_" header item, while AddCurrencyField works on the data set alone.
 */
#include "Brondal/Dbutils.h"

namespace Dbutils {

namespace {
// type, precision and scale take effect when the definition is created; an existing one keeps its
// own and just has LocalOnly overwritten.
TNFieldDataItem& AddAmountDef(TNDataStore* store, const QString& name, bool localOnly, TNDataType type,
                              int precision, int scale)
{
    TNFieldDataItem* item = store->FieldData().Find(name);
    if (!item)
        item = &store->FieldData().Add(name, type, 0, scale, precision);
    item->LocalOnly = localOnly;
    store->HeadData().Add(QStringLiteral("SUM_") + name, dtCurrency, !localOnly);
    return *item;
}
} // namespace

TNFieldDataItem& AddCurrencyFieldDef(TNDataStore* store, const QString& name, bool localOnly)
{
    return AddAmountDef(store, name, localOnly, dtCurrency, 0, 4);
}

TNFieldDataItem& AddBCDFieldDef(TNDataStore* store, const QString& name, bool localOnly, int precision, int scale)
{
    return AddAmountDef(store, name, localOnly, dtBCD, precision, scale);
}

TField* AddCurrencyField(TNDataSet* dataSet, const QString& name, const QString& caption,
                         std::function<void(TField*)> onChange,
                         std::function<void(TField*, QString&, bool)> onGetText,
                         std::function<void(TField*, const QString&)> onSetText)
{
    TField* field = dataSet->FindField(name);
    if (!field)
        field = dataSet->AddField<TBCDField>(name);
    field->SetDisplayLabel(caption);
    field->SetDisplayFormat(QStringLiteral(",0.00;-,0.00;"));
    // The handlers replace whatever a found field had, so an omitted argument clears the earlier
    // handler.
    field->OnChange = std::move(onChange);
    field->OnGetText = std::move(onGetText);
    field->OnSetText = std::move(onSetText);
    return field;
}

QString BCDToNString(const TBcd& value) { return BcdToStr(value); }

} // namespace Dbutils

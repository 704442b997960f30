#pragma once
// Builders of store field definitions and data-set fields used when columns are
// added at run time (grid column builders: GridUtils.h).

#include "Brondal/NDataSet.h"

namespace Dbutils {

// A dtCurrency field definition Name, and the header item "SUM_"+Name (currency,
// in use when the field is not local). Returns the existing definition when the
// store already has the field.
TNFieldDataItem& AddCurrencyFieldDef(TNDataStore* store, const QString& name, bool localOnly);
// The same as a dtBCD field, for amounts of precision >= 5.
TNFieldDataItem& AddBCDFieldDef(TNDataStore* store, const QString& name, bool localOnly, int precision = 38,
                                int scale = 0);

// A currency (BCD) field of the data set with the caption, display format
// ",0.00;-,0.00;" and the given handlers; owned by the data set.
TField* AddCurrencyField(TNDataSet* dataSet, const QString& name, const QString& caption,
                         std::function<void(TField*)> onChange = {},
                         std::function<void(TField*, QString&, bool)> onGetText = {},
                         std::function<void(TField*, const QString&)> onSetText = {});

// The canonical text of a BCD value.
QString BCDToNString(const TBcd& value);

} // namespace Dbutils

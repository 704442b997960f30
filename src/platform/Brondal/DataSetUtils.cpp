/*
 * Collects field names by index; a null data set gives an empty string.
 */
#include "Brondal/DataSetUtils.h"

namespace Utils {
QString GetFieldNames(const TNDataSet* dataSet)
{
    QStringList names;
    if (dataSet)
        for (int i = 0; i < dataSet->FieldCount(); ++i)
            names << dataSet->Fields(i)->FieldName();
    return names.join(QLatin1Char(';'));
}
} // namespace Utils

#pragma once
// Data-set helpers of Utils that need the data set (Utils.h stays free of it).

#include "Brondal/NDataSet.h"

namespace Utils {
// The field names of the data set in field order, joined by ";".
QString GetFieldNames(const TNDataSet* dataSet);
} // namespace Utils

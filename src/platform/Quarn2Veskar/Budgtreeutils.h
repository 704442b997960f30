#pragma once
// Tree and rule-mask helpers of the budget client.

#include <QString>

class Variant;

namespace Budgtreeutils {
// The rule mask that accepts every code of the segment: "*" over the code
// mask's range (see Budgetcodeutils.h for the mask grammar).
QString GetEmptyMask(const QString& CodeMask);
// The value as a 32-bit integer; Default for Null, empty or not a number.
int VarToIntDef(const Variant& Value, int Default);
}

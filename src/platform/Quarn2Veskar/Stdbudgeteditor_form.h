#pragma once
// Column helpers of the budget editors' grids.

#include "Brondal/GridTypes.h"

struct TProviderColumn;
class TNColumn;
class TNDBGrid;

namespace Stdbudgeteditor_form {

// The grid column of an amount template: bound to Template.FieldName, titled
// with Template.Caption, right-aligned, its footer of the given kind (fvtSum:
// the column sum). A column the grid already has for the field (a design-time
// one) is reused rather than doubled.
TNColumn* AddCurrencyColumn(TNDBGrid* Grid, const TProviderColumn& Template, TFooterValueType FooterValueType);

}

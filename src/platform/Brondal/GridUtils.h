#pragma once
// Grid column builders of Dbutils (the field and store builders live in Dbutils.h).

#include "Brondal/GridTypes.h"

class TField;
class TNColumn;
class TNDBGrid;

namespace Dbutils {

// Appends a column for the field: its name, its caption as the title, a width
// from its display width, and the footer type given.
TNColumn* AddColumn(TNDBGrid* grid, TField* field, TFooterValueType footerValueType);

} // namespace Dbutils

#include "Brondal/GridUtils.h"

#include "Brondal/NDBGrid.h"
#include "rtl/Exceptions.h"

#include <algorithm>

namespace Dbutils {

TNColumn* AddColumn(TNDBGrid* grid, TField* field, TFooterValueType footerValueType)
{
    if (!grid || !field)
        throw EInvalidArgument(QStringLiteral("Не задана таблица или поле для колонки"));
    TNColumns::TUpdate update(grid->Columns());
    TNColumn* column = grid->Columns().Add();
    column->SetField(field);
    column->SetTitleCaption(field->DisplayLabel());
    // About one average character per display position, as the grid's font draws.
    column->SetWidth(std::clamp(field->DisplayWidth() * 7 + 4, 40, 300));
    column->SetFooterValueType(footerValueType);
    return column;
}

} // namespace Dbutils

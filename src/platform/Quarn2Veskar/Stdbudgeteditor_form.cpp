/*
 * Finds or adds the grid column of an amount field and sets its caption, alignment and footer.
 */
#include "Quarn2Veskar/Stdbudgeteditor_form.h"

#include "Brondal/NColumn.h"
#include "Brondal/NDBGrid.h"
#include "Quarn2Veskar/Expense_dm.h"

namespace {
constexpr int AmountColumnWidth = 100;
}

namespace Stdbudgeteditor_form {

TNColumn* AddCurrencyColumn(TNDBGrid* Grid, const TProviderColumn& Template, TFooterValueType FooterValueType)
{
    TNColumns& columns = Grid->Columns();
    TNColumns::TUpdate update(columns);
    TNColumn* column = columns.ColumnByName(Template.FieldName);
    // Only a new column gets the width of 100; one already in the grid keeps its width, though its
    // caption is overwritten.
    if (!column) {
        column = columns.Add();
        column->SetFieldName(Template.FieldName);
        column->SetWidth(AmountColumnWidth);
    }
    column->SetTitleCaption(Template.Caption);
    column->SetAlignment(taRightJustify);
    column->SetFooterValueType(FooterValueType);
    return column;
}

} // namespace Stdbudgeteditor_form

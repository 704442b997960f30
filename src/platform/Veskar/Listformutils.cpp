/*
 * Copies a grid as text in three steps: collect the visible columns, collect the wanted rows as
 * row numbers, then turn both into lines for the clipboard service. Without a grid the clipboard
 * stays untouched; with a closed or missing data set only the title line is put there.
 */
#include "Veskar/Listformutils.h"

#include "Brondal/NDBGrid.h"
#include "services/Clipboard.h"

#include <QStringList>

namespace Listformutils {

void NDBGrid_DoCopyAction(TNDBGrid* Grid, bool AllRows)
{
    if (!Grid)
        return;
    std::vector<TNColumn*> columns;
    for (int i = 0; i < Grid->Columns().VisibleCount(); ++i)
        columns.push_back(Grid->Columns().VisibleColumn(i));
    QStringList lines;
    QStringList titles;
    for (TNColumn* column : columns)
        titles += column->Title().Caption.isEmpty() ? column->FieldName() : column->Title().Caption;
    lines += titles.join(QLatin1Char('\t'));

    TNDataSet* dataSet = Grid->DataSet();
    if (dataSet && dataSet->Active()) {
        std::vector<int> rows;
        if (AllRows) {
            for (int row = 0; row < dataSet->RecordCount(); ++row)
                rows.push_back(row);
        } else if (Grid->HasSelection()) {
            // A bookmark that no longer resolves to a row gives a negative number and is skipped,
            // so fewer lines than bookmarks can come out.
            for (TBookmark bookmark : Grid->SelectedRows().Bookmarks())
                if (int row = dataSet->RowOfRowID(bookmark); row >= 0)
                    rows.push_back(row);
        } else if (dataSet->CurrentRow() >= 0) {
            rows.push_back(dataSet->CurrentRow());
        }
        for (int row : rows) {
            QStringList cells;
            for (TNColumn* column : columns) {
                // A column without a field still adds an empty cell, otherwise the cells after it
                // would slip one title to the left.
                TField* field = column->Field();
                cells += field ? dataSet->RowDisplayText(row, field) : QString();
            }
            lines += cells.join(QLatin1Char('\t'));
        }
    }
    Services::Clipboard()->setAsText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

} // namespace Listformutils

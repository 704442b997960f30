/*
 * Turns a grid into a text table in two passes: it first collects the cut titles and cells, then
 * measures the columns and pads each line to those widths.
 */
#include "host/demo/GridText.h"

#include "Brondal/NColumn.h"
#include "Brondal/NDBGrid.h"
#include "Brondal/NDataSet.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace {

// Line breaks become spaces first, so a cell cannot split its row. With maxWidth 18, a text of 20
// characters keeps 17 and gains an ellipsis, 18 in all.
QString Cut(const QString& text, int maxWidth)
{
    const QString flat = QString(text).replace(u'\n', u' ');
    return flat.size() <= maxWidth ? flat : flat.left(maxWidth - 1) + QChar(0x2026);
}

QString Line(const std::vector<QString>& cells, const std::vector<int>& widths, const std::vector<bool>& right)
{
    QStringList padded;
    for (size_t i = 0; i < cells.size(); ++i)
        padded += right[i] ? cells[i].rightJustified(widths[i]) : cells[i].leftJustified(widths[i]);
    return padded.join(QStringLiteral(" | "));
}

} // namespace

QString GridText::Render(TNDBGrid& grid, int maxWidth)
{
    TNDataSet* dataSet = grid.DataSource() ? grid.DataSource()->DataSet() : nullptr;
    std::vector<TNColumn*> columns;
    for (int i = 0; i < grid.Columns().VisibleCount(); ++i)
        columns.push_back(grid.Columns().VisibleColumn(i));

    // Row 0 is reserved for the titles, so they count towards the column widths like the data.
    std::vector<std::vector<QString>> rows(1);
    std::vector<bool> right;
    for (TNColumn* column : columns) {
        TField* field = column->Field();
        QString title = column->Title().Caption;
        if (title.isEmpty())
            title = field ? field->DisplayLabel() : column->FieldName();
        rows[0].push_back(Cut(title, maxWidth));
        right.push_back(field && (field->DataType() == ftBCD || field->DataType() == ftCurrency || field->DataType() == ftFMTBcd));
    }
    // Without an open data set the count is 0, and the output is still the titles, the rule and a
    // zero total.
    const int count = dataSet && dataSet->Active() ? dataSet->RecordCount() : 0;
    for (int row = 0; row < count; ++row) {
        std::vector<QString> cells;
        for (TNColumn* column : columns) {
            TField* field = column->Field();
            cells.push_back(field ? Cut(dataSet->RowDisplayText(row, field), maxWidth) : QString());
        }
        rows.push_back(std::move(cells));
    }

    std::vector<int> widths(columns.size(), 0);
    for (const auto& cells : rows)
        for (size_t i = 0; i < cells.size(); ++i)
            widths[i] = std::max(widths[i], int(cells[i].size()));

    QStringList lines;
    lines += Line(rows[0], widths, std::vector<bool>(columns.size(), false));
    QStringList rule;
    for (int width : widths)
        rule += QString(width, u'-');
    // The joint is three characters wide, like " | " in Line, so the crosses fall under the bars:
    // widths 3 and 5 give 11 characters in both.
    lines += rule.join(QStringLiteral("-+-"));
    for (size_t r = 1; r < rows.size(); ++r)
        lines += Line(rows[r], widths, right);
    lines += QStringLiteral("(%1 строк)").arg(count);
    return lines.join(u'\n');
}

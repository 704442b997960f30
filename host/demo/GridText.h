#pragma once
// A grid printed as plain text: its visible columns (titles) and the shown
// rows of its data set, as the cells display them.

#include <QString>

class TNDBGrid;

namespace GridText {
// One line per row, columns separated by " | ", each cell cut to maxWidth characters.
QString Render(TNDBGrid& grid, int maxWidth = 18);
}

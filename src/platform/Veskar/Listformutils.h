#pragma once
// The list forms' grid helpers.

class TNDBGrid;

namespace Listformutils {
// Puts the grid on the clipboard as text: the titles of the visible columns,
// then one line per row with the cells as they are shown, tab-separated, lines
// ended by CR LF. AllRows: every row the data set shows; otherwise the selected
// rows in selection order, or the current row when none is selected.
void NDBGrid_DoCopyAction(TNDBGrid* Grid, bool AllRows);
}

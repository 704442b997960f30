#pragma once
// The grid's drawing decisions as pure functions: what a footer says, how a
// cell looks before the cell-parameters hook, where flag icons go. The
// delegate and the footer strip call these; tests call them without pixels.

#include "Brondal/GridTypes.h"
#include "controls/Graphics.h"
#include "rtl/Bcd.h"
#include "rtl/Currency.h"

#include <QFontMetrics>
#include <QString>
#include <vector>

// What a footer cell is computed from.
// A column's sum: currency ticks, or, for a BCD field, the exact decimal.
struct TColumnSum
{
    Currency Amount;
    bool IsBcd = false;
    TBcd Exact;
};

struct TFooterInput
{
    TFooterValueType ValueType = fvtNon;
    QString Value;          // the footer's own text
    int RecordCount = 0;    // rows shown
    TColumnSum Sum;         // the column's sum over the rows shown
    bool IntegerField = false;
    QString DisplayFormat;  // the field's, when it has one
};

// The footer's text before OnGetFooterParams: the sum in the field's display
// format (two decimals with grouping without one; a BCD sum keeps its own
// places), the count after the footer's text, the static text as it stands,
// nothing for fvtNon.
QString footerText(const TFooterInput& input);

// The blank a cell keeps on either side of its text.
constexpr int CellTextMargin = 2;

// What a cell of the given width shows of its text: the whole text when it
// fits, else its beginning and an ellipsis (the cell's hint is then the text).
QString fittedText(const QString& text, const QFontMetrics& metrics, int width);

// A title broken at blanks onto at most maxLines lines of the width, joined by
// "\n"; a word wider than the width, and the last line when the title goes on,
// end in an ellipsis.
QString fittedTitle(const QString& text, const QFontMetrics& metrics, int width, int maxLines);

// How a cell is drawn before the cell-parameters hook changes it.
struct TCellStyle
{
    TFont Font;
    TColor Background = clWindow;
    friend bool operator==(const TCellStyle&, const TCellStyle&) = default;
};

struct TCellStyleInput
{
    TFont GridFont;
    TColor ColumnColor = clWindow;
    TGridDrawState State;
    bool GridFocused = false;
    bool AlwaysShowSelection = false;
};

// Selected and focused (or selected in the focused grid): highlight. Selected
// in a grid without focus: button shadow when the selection is always shown,
// else the plain cell. Otherwise the column colour and the grid font.
TCellStyle cellStyle(const TCellStyleInput& input);

// One flag icon to draw.
struct TFlagIcon
{
    int X = 0;
    int Y = 0;
    int ImageIndex = -1;
    friend bool operator==(const TFlagIcon&, const TFlagIcon&) = default;
};

// Up to two icons side by side in the cell: bit 0 draws image base right of
// the centre line, bit 1 draws image base + 1 left of it.
std::vector<TFlagIcon> flagIcons(const TRect& rect, int width, int height, qint64 flags, int baseIndex);

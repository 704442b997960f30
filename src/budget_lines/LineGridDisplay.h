#pragma once
// How the lines grid shows its rows, as pure decisions: the calculated flag
// values, the year-limit caption, the flag icons, the fonts and brushes of the
// cells and the footer texts. TLineFrame's drawing, cell-parameter and footer
// handlers gather the inputs from the row and call these; tests call them
// with plain values.

#include "Brondal/GridDraw.h"
#include "Brondal/GridTypes.h"
#include "controls/Graphics.h"
#include "rtl/Color.h"
#include "rtl/Currency.h"
#include "rtl/Variant.h"

#include <QString>
#include <optional>
#include <vector>

namespace LineGridDisplay {

// ---- calculated fields

// 1 when LINESCOPE is 1, else 0.
qint64 LineScopeImageIndex(const Variant& LineScope);
// 1 when DISABLED_CHECKS is above 0 and changing them is allowed, else 0.
int ChecksImageIndex(const Variant& DisabledChecks, bool ChangeAllowed);
// 1 when any of CONGOODS, CONGOODS_PRICE, CONSTAGE is 1, else 0.
int ContractControls(const Variant& ConGoods, const Variant& ConGoodsPrice, const Variant& ConStage);
// BLOCK_EXPENSE in bit 0, COMPLETE_BLOCK in bit 1 (empty counts as 0).
qint64 BlockExpenseImageIndex(const Variant& BlockExpense, const Variant& CompleteBlock);
// 1 when DIRECTION_CONTROL is above 0; Null (the cell stays empty) otherwise.
Variant DirectionControlImageIndex(const Variant& DirectionControl);
// "Нет", "Квартал", "Полугодие", "9 месяцев", "Год" for 1..5; "" otherwise.
QString YearLimPeriodCaption(const Variant& YearLimPeriod);

// ---- flag icons

// A column drawn as up to two icons from a flag value.
struct TFlagColumn
{
    const char* ColumnField;   // the column's field
    const char* FlagField;     // where the flag value is read
    int BaseIndex;             // bit 0 draws BaseIndex, bit 1 BaseIndex + 1
};
// The flag column of a field name (exact match); nullptr for any other column.
const TFlagColumn* FlagColumnOf(const QString& FieldName);
// Where the icons of a flag value go in the cell (bit 0 right of the centre line,
// bit 1 left of it); nothing without an image list (Width or Height 0).
std::vector<TFlagIcon> FlagIcons(const TRect& Cell, int Width, int Height, qint64 Flags, int BaseIndex);

// ---- drawing a cell

struct TDrawCellInput
{
    TFont Font;                    // the canvas font as the grid set it
    TColor Brush = clWindow;       // the canvas brush as the grid set it
    TColor ColumnColor = clWindow;
    TGridDrawState State;
    bool AlwaysShowSelection = false;
    bool ThemedHighlight = false;  // OS 6.0 or later with themes enabled
    bool LocalOnlyField = false;   // a field that never goes to the server
    bool HasBuffer = false;        // the field has a buffer of values before editing
    bool NegativeID = false;       // the line's ID is below 0
    bool CellChanged = false;      // the buffer holds a saved value for the line
};
struct TDrawCellLook
{
    TFont Font;
    TColor Brush = clWindow;
    // The cell rectangle shrunk by one pixel is filled with Brush first.
    bool FillInner = false;
    friend bool operator==(const TDrawCellLook&, const TDrawCellLook&) = default;
};
// The font and brush the cell is drawn with before the default drawing.
TDrawCellLook DrawCellLook(const TDrawCellInput& In);

// ---- font colour of a cell

struct TCellFontInput
{
    TColor Font = clWindowText;    // the font colour so far
    TGridDrawState State;
    TColor NegativeAmtColor = clWindowText;
    bool MoneyField = false;       // a currency or BCD field
    bool Negative = false;         // its value is below 0
    bool CanColEdit = false;       // IsCanColEdit of the field
    bool InBudgetEditor = false;   // the host object's path contains "EXPBUDGETEDITOR"
    bool IDEmpty = false;          // the line's ID is Null
    qint64 ID = 0;                 // the line's ID as a number (0 when not a number)
    bool VersionEmpty = false;
    bool RequestColoredField = false;   // a field that shows request differences (RequestColoredField)
    bool ReqLineDiff = false;      // HasReqLineDiff(FieldName, true)
};
// The font colour of LineGridGetCellParams; the background is not changed there.
TColor CellFontColor(const TCellFontInput& In);
// "ASSIGN_AMT20".."23", "DISTRIB_AMT20".."23" and every name that contains "PLAN_AMT".
bool RequestColoredField(const QString& FieldName);

// ---- footer

struct TFooterTextInput
{
    TFooterValueType ValueType = fvtNon;
    QString FieldName;             // the column's field
    int SelectedCount = 0;         // rows selected in the grid (N)
    int RecordCount = 0;           // records of the editing store
    Currency Sum;                  // the sum the footer shows (selection, header totals or all rows)
    bool BcdField = false;         // the column's field is a BCD field
    QString StaticText;            // the footer's own text
    QString GridText;              // what the grid put there
};
// The footer text of LineGridGetFooterParams.
QString FooterText(const TFooterTextInput& In);
// Bold while rows are selected.
bool FooterBold(int SelectedCount);
// Amounts of footers and of the change fields: two decimals with thousands separators.
QString FormatAmount(Currency Value);

} // namespace LineGridDisplay

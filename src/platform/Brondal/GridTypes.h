#pragma once
// Plain value types of the data grid: option sets, drawing state, cell
// coordinates and the codes of its events. Kept apart from the widget so that
// the pure drawing and footer decisions can be used and tested without one.

#include <QFlags>

// The grid's options (only always-show-selection, always-show-editor, row
// select and multi-select change behaviour; the rest are stored as given).
enum TGridOption : unsigned {
    dgEditing = 1u << 0,
    dgAlwaysShowEditor = 1u << 1,
    dgTitles = 1u << 2,
    dgIndicator = 1u << 3,
    dgColumnResize = 1u << 4,
    dgColLines = 1u << 5,
    dgRowLines = 1u << 6,
    dgTabs = 1u << 7,
    dgRowSelect = 1u << 8,
    dgAlwaysShowSelection = 1u << 9,
    dgConfirmDelete = 1u << 10,
    dgCancelOnExit = 1u << 11,
    dgMultiSelect = 1u << 12,
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptions)

// The grid's extra options; cosmetic only, stored as given.
enum TGridOptionEh : unsigned {
    dghFixed3D = 1u << 0,
    dghHighlightFocus = 1u << 1,
    dghClearSelection = 1u << 2,
    dghAutoSortMarking = 1u << 3,
    dghMultiSortMarking = 1u << 4,
    dghTraceColSizing = 1u << 5,
    dghIncSearch = 1u << 6,
    dghRowHighlight = 1u << 7,
    dghColumnResize = 1u << 8,
    dghColumnMove = 1u << 9,
    dghShowRecNo = 1u << 10,
};
Q_DECLARE_FLAGS(TGridOptionsEh, TGridOptionEh)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptionsEh)

// What the user may do to the rows through the grid.
enum TAllowedOperation : unsigned {
    alopInsertEh = 1u << 0,
    alopUpdateEh = 1u << 1,
    alopDeleteEh = 1u << 2,
    alopAppendEh = 1u << 3,
};
Q_DECLARE_FLAGS(TAllowedOperations, TAllowedOperation)
Q_DECLARE_OPERATORS_FOR_FLAGS(TAllowedOperations)

// The state a cell is drawn in.
enum TGridDrawStateItem : unsigned {
    gdSelected = 1u << 0,
    gdFocused = 1u << 1,
    gdFixed = 1u << 2,
};
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateItem)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridDrawState)

// A raw grid cell: X is the raw column (the indicator column counts when
// shown), Y the raw row (title rows first). -1 for a point outside the cells.
struct TGridCoord
{
    int X = -1;
    int Y = -1;
    friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

// What a selection change was: the current row toggled (0), or a change of
// the whole selection.
enum TSelectCode : int {
    scCurrentRow = 0,
    scSelectAll = 1,
    scClear = 2,
    scRefresh = 3,
};

enum TFooterValueType : int {
    fvtNon,
    fvtSum,
    fvtCount,
    fvtStaticText,
};

// A column's sort mark in the title.
enum TSortMarker : int {
    smNoneEh,
    smDownEh,   // descending
    smUpEh,     // ascending
};

// The mouse buttons of OnMouseDown.
enum TMouseButton : int {
    mbLeft,
    mbRight,
    mbMiddle,
};

// Shift state of key and mouse events.
enum TShiftStateItem : unsigned {
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
    ssLeft = 1u << 3,
    ssRight = 1u << 4,
    ssMiddle = 1u << 5,
    ssDouble = 1u << 6,
};
Q_DECLARE_FLAGS(TShiftState, TShiftStateItem)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

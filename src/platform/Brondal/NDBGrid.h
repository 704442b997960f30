#pragma once
// TNDBGrid: the data grid. A QTableView over TNDBGridModel (the rows its data
// set shows, its visible columns), with the grid's own column collection, an
// ordered row selection, a footer strip under the rows and the VCL-style
// events as single-cast properties. Every Qt entry point runs in the platform
// guard; tests call the public operations and read the model.

#include "Brondal/GridDraw.h"
#include "Brondal/GridModel.h"
#include "Brondal/GridSelection.h"
#include "Brondal/GridTypes.h"
#include "Brondal/NColumn.h"
#include "Brondal/NDataSet.h"
#include "controls/Graphics.h"
#include "rtl/Component.h"

#include <QPointer>
#include <QStyle>
#include <QTableView>
#include <functional>
#include <optional>

class TPopupMenu;
class TNDBGridFooter;

class TNDBGrid : public QTableView, public TComponent, private IDataSourceClient
{
    Q_OBJECT
public:
    explicit TNDBGrid(TComponent* owner, QWidget* parent = nullptr);
    ~TNDBGrid() override;
    QString ClassName() const override { return QStringLiteral("TNDBGrid"); }
    void SetName(const QString& name) override;

    // Data
    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* source);
    TNDataSet* DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }
    // The data set's field of that name; nullptr when none.
    TField* FindField(const QString& name) const;
    TNDBGridModel* Model() const { return FModel; }

    // Columns
    TNColumns& Columns() { return FColumns; }
    const TNColumns& Columns() const { return FColumns; }
    // The user's move of a column (collection indexes): moves it, then OnColumnMoved.
    void MoveColumn(int fromIndex, int toIndex);

    // Behaviour and looks
    TAllowedOperations AllowedOperations() const { return FAllowedOperations; }
    void SetAllowedOperations(TAllowedOperations operations) { FAllowedOperations = operations; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly);
    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions options);
    TGridOptionsEh OptionsEh() const { return FOptionsEh; }
    void SetOptionsEh(TGridOptionsEh options) { FOptionsEh = options; }
    int FooterRowCount() const { return FFooterRowCount; }
    void SetFooterRowCount(int count);
    TColor FooterColor() const { return FFooterColor; }
    void SetFooterColor(TColor color);
    const QString& MainIndex() const { return FMainIndex; }
    void SetMainIndex(const QString& fields) { FMainIndex = fields; }
    bool ShowFindIfCharPressed() const { return FShowFindIfCharPressed; }
    void SetShowFindIfCharPressed(bool on) { FShowFindIfCharPressed = on; }
    bool AlternateSelection() const { return FAlternateSelection; }
    void SetAlternateSelection(bool on) { FAlternateSelection = on; }
    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& font);
    // Whether OnGetSortField handlers replace calculated and lookup fields by
    // the data fields they show; the grid only keeps the switch.
    bool SortFieldSubstitution() const { return FSortFieldSubstitution; }
    void SetSortFieldSubstitution(bool on) { FSortFieldSubstitution = on; }
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* menu) { FPopupMenu = menu; }

    // Cells. Raw columns count the indicator column when it is shown; raw rows
    // count the title row. Data columns are collection indexes.
    int IndicatorOffset() const { return FOptions.testFlag(dgIndicator) ? 1 : 0; }
    int GetTopDataOffset() const { return FOptions.testFlag(dgTitles) ? 1 : 0; }
    int RawToDataColumn(int rawColumn) const;
    int DataToRawColumn(int dataColumn) const;
    // The raw cell under a point of the grid's client area; -1 parts outside.
    TGridCoord MouseCoord(int x, int y) const;
    int LeftCol() const;
    void SetLeftCol(int rawColumn);
    int Col() const;
    void SetCol(int rawColumn);
    // The focused column, as a collection index (-1 none) and as its field.
    int SelectedIndex() const;
    void SetSelectedIndex(int dataColumn);
    TField* SelectedField() const;
    void SetSelectedField(TField* field);
    // How a window opens its grid: scrolled to the first column, the current
    // cell on field's column wherever that lies.
    void ShowFromFirstColumn(TField* field);
    bool EditorMode() const;
    void SetEditorMode(bool on);
    // Writes the open cell editor's text into its field when the user edited
    // it; the editor stays open. Raises what the field raises.
    void CommitEditor();

    // Selection in the order rows were picked.
    TBMListEh& SelectedRows() { return FSelection; }
    TBMListEh& GetSelection() { return FSelection; }
    bool HasSelection() const { return FSelection.HasSelection(); }

    // Sorting by the columns' sort marks (first and second key, descending as
    // marked), each field passed through OnGetSortField.
    void ApplySortMarks();

    // Layout: relayout() reads columns and rows anew and redraws; layoutState()
    // changes exactly when columns, their order, widths, visibility or the
    // number of rows changed since the last value.
    void relayout();
    quint64 layoutState() const { return FLayoutState; }

    void Invalidate();
    void Repaint();

    // Layout persistence through the settings store, keyed by the owner path
    // and the grid's name (plus name when given).
    void GlSave(const QString& name = {});
    void GlLoad(const QString& name = {});
    // Back to the layout the grid had before the first load or save.
    void GlRestore();
    QString LayoutKey(const QString& name = {}) const;
    // The column set-up dialog: the host's hook.
    void SetupColumns();
    std::function<void(TNDBGrid* grid)> OnSetupColumns;

    // Drawing: the canvas of the cell being painted (handlers draw on it), and
    // the default cell drawing OnDrawColumnCell handlers call.
    TCanvas* Canvas() { return &FCanvas; }
    void DefaultDrawColumnCell(const TRect& rect, int dataColumn, TNColumn* column, TGridDrawState state);
    // Paints one cell on the canvas: params, then OnDrawColumnCell or the default.
    void PaintCell(TCanvas& canvas, int row, int section, const TRect& rect, TGridDrawState state);
    // The drawing state of a cell of the row: the view's state of the cell
    // (selected, focused), and selected when the row is in the ordered selection.
    TGridDrawState DrawState(int row, QStyle::State viewState) const;
    // The footer strip's cell of a visible column.
    TFooterCell FooterCell(int section, int footerRow = 0) const { return FModel->Footer(section, footerRow); }

    // Events
    TNotifyEvent OnColEnter;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TNotifyEvent OnScroll;
    TNotifyEvent OnColWidthsChanged;
    std::function<void(TComponent* Sender, const QPoint& MousePos, bool& Handled)> OnContextPopup;
    std::function<void(TComponent* Sender, const TRect& Rect, int DataCol, TNColumn* Column, TGridDrawState State)>
        OnDrawColumnCell;
    std::function<void(TComponent* Sender, int& Key, TShiftState Shift)> OnKeyDown;
    std::function<void(TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)> OnMouseDown;
    std::function<void(TComponent* Sender, TNColumn* Column, TFont& AFont, TColor& Background, TGridDrawState State)>
        OnGetCellParams;
    std::function<void(TComponent* Sender, int DataCol, int Row, TNColumn* Column, TFont& AFont, TColor& Background,
                       TAlignment& Alignment, TGridDrawState State, QString& Text)>
        OnGetFooterParams;
    std::function<void(TNDBGrid* Sender, TField*& Field)> OnGetSortField;
    std::function<void(TComponent* Sender, int FromIndex, int ToIndex)> OnColumnMoved;
    std::function<void(TNDBGrid* Grid, TSelectCode Code)> OnSelectionChange;

    // Delphi key code of a Qt key (0 for keys the grid does not report).
    static int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);
    // The shift state of Qt's modifiers and mouse buttons.
    static TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    friend class TNDBGridModel;

    struct TColumnLayout
    {
        QString FieldName;
        int Width = 0;
        bool Visible = true;
        friend bool operator==(const TColumnLayout&, const TColumnLayout&) = default;
    };
    using TLayout = std::vector<TColumnLayout>;

    // IDataSourceClient
    void DataSourceDataSetChanged(TDataSource*) override;
    void DataSourceDestroyed(TDataSource*) override;

    void ColumnsChanged(bool layout);
    void ApplyColumnsToView();
    void UpdateLayoutState();
    void SyncCurrentFromDataSet();
    void SectionResized(int section, int oldSize, int newSize);
    void SectionMoved(int logical, int oldVisual, int newVisual);
    void SectionClicked(int section);
    TLayout CurrentLayout() const;
    void ApplyLayout(const TLayout& layout);
    void CaptureDefaultLayout();
    void PlaceFooter();

    TNColumns FColumns;
    TBMListEh FSelection;
    TNDBGridModel* FModel;
    TNDBGridFooter* FFooter;
    TDataSource* FDataSource = nullptr;
    TCanvas FCanvas;

    TAllowedOperations FAllowedOperations = TAllowedOperations(alopInsertEh | alopUpdateEh | alopDeleteEh | alopAppendEh);
    bool FReadOnly = false;
    TGridOptions FOptions = TGridOptions(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines
                                         | dgTabs | dgConfirmDelete | dgCancelOnExit);
    TGridOptionsEh FOptionsEh;
    int FFooterRowCount = 0;
    TColor FFooterColor = clWindow;
    QString FMainIndex;
    bool FShowFindIfCharPressed = false;
    bool FAlternateSelection = false;
    TFont FFont;
    bool FSortFieldSubstitution = true;
    TPopupMenu* FPopupMenu = nullptr;

    quint64 FLayoutState = 0;
    TLayout FLastLayout;
    int FLastRowCount = -1;
    std::optional<TLayout> FDefaultLayout;
    bool FApplyingColumns = false;
    bool FSyncingCurrent = false;
    int FLastColumn = -1;
    bool FFocusWithin = false;
};

/*
 * Shows a data set in a Qt table view whose columns come from a TNColumns collection, with a
 * footer strip and event hooks for the host. Changes to the collection arrive in ColumnsChanged,
 * which reloads the model and sets up the header; the user's header drags go the other way, back
 * into the collection, and FApplyingColumns stops the two from echoing. The current row is
 * likewise kept equal in view and data set, with FSyncingCurrent as the guard. Columns are
 * numbered in three ways: by model section, by raw column (section plus IndicatorOffset) and by
 * index in the collection.
 */
#include "Brondal/NDBGrid.h"

#include "Brondal/GridHeader.h"
#include "Brondal/Utils.h"
#include "rtl/SysUtils.h"
#include "services/Guard.h"
#include "controls/ImageList.h"
#include "controls/Menus.h"
#include "rtl/StringList.h"
#include "services/Settings.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <utility>

// -- The footer strip under the rows ------------------------------------------

class TNDBGridFooter : public QWidget
{
public:
    explicit TNDBGridFooter(TNDBGrid* grid) : QWidget(grid), FGrid(grid) {}

    // Footer rows are as high as the data rows, so updateGeometries and PlaceFooter size the strip
    // from the same number that paintEvent uses.
    int RowHeight() const { return FGrid->verticalHeader()->defaultSectionSize(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        runGuarded([&] {
            QPainter painter(this);
            TCanvas canvas(&painter);
            canvas.Brush.Color = FGrid->FooterColor();
            // The whole strip is filled first, because the cells below cover only the sections and
            // leave the space beside them.
            canvas.FillRect(TRect::FromQRect(rect()));
            const QHeaderView* header = FGrid->horizontalHeader();
            // Section positions count from the viewport, but the strip is a child of the grid.
            // With the viewport at x 14 and the strip at 0, the first unscrolled cell starts at
            // 14.
            const int left = FGrid->viewport()->x() - x();
            for (int footerRow = 0; footerRow < FGrid->FooterRowCount(); ++footerRow) {
                const int top = footerRow * RowHeight();
                for (int section = 0; section < header->count(); ++section) {
                    if (header->isSectionHidden(section))
                        continue;
                    const TRect cellRect{left + header->sectionViewportPosition(section), top,
                                         left + header->sectionViewportPosition(section) + header->sectionSize(section),
                                         top + RowHeight()};
                    const TFooterCell cell = FGrid->FooterCell(section, footerRow);
                    canvas.Brush.Color = cell.Background;
                    canvas.FillRect(cellRect);
                    painter.setPen(ColorToQColor(clBtnShadow));
                    // A one pixel pen draws past the right and bottom edge of the rectangle given,
                    // so it is shrunk by one to keep the frame inside the cell.
                    painter.drawRect(cellRect.ToQRect().adjusted(0, 0, -1, -1));
                    painter.setFont(cell.Font.ToQFont());
                    painter.setPen(ColorToQColor(cell.Font.Color));
                    const Qt::Alignment align = cell.Alignment == taRightJustify ? Qt::AlignRight
                        : cell.Alignment == taCenter                             ? Qt::AlignHCenter
                                                                                 : Qt::AlignLeft;
                    painter.drawText(cellRect.ToQRect().adjusted(2, 0, -2, 0), int(align | Qt::AlignVCenter), cell.Text);
                }
            }
        });
    }

private:
    TNDBGrid* FGrid;
};

// -- The cell delegate: params hook, OnDrawColumnCell, the ellipsis editor ------

namespace {

// Passes cell painting to the grid and leaves editing to Qt's standard editors, adding a button to
// line editors of columns that ask for one. Text goes back to the model only when the user changed
// it.
class TNDBGridDelegate : public QStyledItemDelegate
{
public:
    explicit TNDBGridDelegate(TNDBGrid* grid) : QStyledItemDelegate(grid), FGrid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        runGuarded([&] {
            TCanvas canvas(painter);
            FGrid->PaintCell(canvas, index.row(), index.column(), TRect::FromQRect(option.rect),
                             FGrid->DrawState(index.row(), option.state));
        });
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        TNColumn* column = FGrid->Model()->ColumnAt(index.column());
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (line && column && column->ButtonVisible()) {
            QAction* ellipsis = line->addAction(QIcon(), QLineEdit::TrailingPosition);
            ellipsis->setText(QStringLiteral("…"));
            ellipsis->setToolTip(QStringLiteral("…"));
            // The click keeps the index, not the column pointer, since a column can be deleted
            // while the editor is open. The lookup at click time checks the index against the
            // current count.
            const int columnIndex = column->Index();
            TNDBGrid* grid = FGrid;
            // The line edit is the connection's context object, so the connection ends with the
            // editor.
            QObject::connect(ellipsis, &QAction::triggered, line, [grid, columnIndex] {
                runGuarded([&] {
                    if (columnIndex < grid->Columns().Count())
                        grid->Columns().Items(columnIndex)->ClickEditButton();
                });
            });
        }
        return editor;
    }

    // Only an edited text is written back: an editor opened and left, or
    // committed twice, changes nothing.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (line && !line->isModified())
            return;
        runGuarded([&] { QStyledItemDelegate::setModelData(editor, model, index); });
        // This is what makes a second commit stop at the isModified test above; CommitEditor
        // clears the same flag for the same reason.
        if (line)
            line->setModified(false);
    }

private:
    TNDBGrid* FGrid;
};

// Builds the path from the outermost owner down to the component by prepending at each step.
// Unnamed owners are skipped: a Grid in an unnamed panel of Form gives Form\Grid.
QString JoinOwnerPath(const TComponent* component)
{
    QStringList parts;
    for (const TComponent* c = component; c; c = c->Owner())
        if (!c->Name().isEmpty())
            parts.prepend(c->Name());
    return parts.join(QLatin1Char('\\'));
}

} // namespace

// -- TNDBGrid -------------------------------------------------------------------

TNDBGrid::TNDBGrid(TComponent* owner, QWidget* parent)
    : QTableView(parent),
      TComponent(owner),
      FColumns(this),
      FSelection([this] { return DataSet(); }),
      FModel(new TNDBGridModel(this)),
      FFooter(new TNDBGridFooter(this))
{
    // The model becomes a child of the grid, but the destructor still deletes it by hand, earlier
    // than Qt would.
    FModel->setParent(this);
    setHorizontalHeader(new TNDBGridHeader(this));
    setVerticalHeader(new TNDBGridRowHeader(this));
    setModel(FModel);
    setItemDelegate(new TNDBGridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(14);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    FFooter->hide();

    // The listeners are installed once the model, headers and footer exist, because ColumnsChanged
    // and the selection handler use them without a check.
    FColumns.OnChanged = [this](bool layout) { ColumnsChanged(layout); };
    FSelection.OnChanged = [this](TSelectCode code) {
        FModel->CellsChanged();
        FFooter->update();
        viewport()->update();
        if (OnSelectionChange)
            OnSelectionChange(this, code);
    };

    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int oldSize, int newSize) { runGuarded([&] { SectionResized(section, oldSize, newSize); }); });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this](int logical, int oldVisual, int newVisual) { runGuarded([&] { SectionMoved(logical, oldVisual, newVisual); }); });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { runGuarded([&] { SectionClicked(section); }); });
    // Runs last because it works on the headers installed above. It also replaces the selection
    // behavior set earlier with the one that the options ask for.
    SetOptions(FOptions);
}

TNDBGrid::~TNDBGrid()
{
    // Unbinding comes first, so the data source no longer refers to the grid while it is being
    // taken apart.
    TDataSource::SwitchBound(FDataSource, nullptr, this);
    FColumns.OnChanged = nullptr;
    FSelection.OnChanged = nullptr;
    // The model is detached and deleted here while the grid's members still exist. Left to the
    // QObject base, it would go only after the columns and the selection were destroyed.
    setModel(nullptr);
    delete FModel;
    FModel = nullptr;
}

void TNDBGrid::SetName(const QString& name)
{
    // The name is also part of LayoutKey, so a grid renamed after a save looks for its layout
    // under another key.
    TComponent::SetName(name);
    setObjectName(name);
}

void TNDBGrid::SetDataSource(TDataSource* source)
{
    TDataSource::SwitchBound(FDataSource, source, this);
    // The marked rows belong to the data set just left, so they are dropped before the new rows
    // are laid out.
    FSelection.Clear();
    relayout();
}

void TNDBGrid::DataSourceDataSetChanged(TDataSource*)
{
    FSelection.Clear();
    relayout();
}

void TNDBGrid::DataSourceDestroyed(TDataSource*)
{
    // Perhaps with its owner, whose handlers may be gone already: the grid lets
    // go of the data source and its rows without running its events.
    FDataSource = nullptr;
    // The handler is taken out only while the selection is cleared and then put back, so it works
    // again if the grid gets a new data source.
    const auto onSelectionChange = std::exchange(OnSelectionChange, nullptr);
    FSelection.Clear();
    OnSelectionChange = onSelectionChange;
    relayout();
}

TField* TNDBGrid::FindField(const QString& name) const
{
    const TNDataSet* dataSet = DataSet();
    // An empty name finds nothing, so a column without a field name has no field and no lookup is
    // made for it.
    return dataSet && !name.isEmpty() ? dataSet->FindField(name) : nullptr;
}

void TNDBGrid::MoveColumn(int fromIndex, int toIndex)
{
    // Move throws on a bad fromIndex, and the event then doesn't run. Code that calls
    // Columns().Move directly moves the column without OnColumnMoved.
    FColumns.Move(fromIndex, toIndex);
    if (OnColumnMoved)
        OnColumnMoved(this, fromIndex, toIndex);
}

void TNDBGrid::SetReadOnly(bool readOnly)
{
    FReadOnly = readOnly;
    FModel->CellsChanged();
}

void TNDBGrid::SetOptions(TGridOptions options)
{
    FOptions = options;
    horizontalHeader()->setVisible(options.testFlag(dgTitles));
    verticalHeader()->setVisible(options.testFlag(dgIndicator));
    // Qt has one switch for both directions, so either of the two flags turns on all grid lines.
    setShowGrid(options.testFlag(dgColLines) || options.testFlag(dgRowLines));
    setSelectionBehavior(options.testFlag(dgRowSelect) ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    horizontalHeader()->setSectionResizeMode(options.testFlag(dgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed);
    viewport()->update();
}

void TNDBGrid::SetFooterRowCount(int count)
{
    FFooterRowCount = std::max(0, count);
    // Ends in PlaceFooter, which sizes and shows the strip, or hides it when the count is 0.
    updateGeometries();
    FFooter->update();
}

void TNDBGrid::SetFooterColor(TColor color)
{
    FFooterColor = color;
    FFooter->update();
}

void TNDBGrid::SetFont(const TFont& font)
{
    FFont = font;
    FModel->CellsChanged();
    FFooter->update();
}

// -- Cells ----------------------------------------------------------------------

int TNDBGrid::RawToDataColumn(int rawColumn) const
{
    // With an offset of 1, raw column 3 is section 2, and the column found there gives its own
    // index in the collection. The two differ as soon as a column before it is hidden.
    const TNColumn* column = FModel->ColumnAt(rawColumn - IndicatorOffset());
    return column ? column->Index() : -1;
}

int TNDBGrid::DataToRawColumn(int dataColumn) const
{
    if (dataColumn < 0 || dataColumn >= FColumns.Count())
        return -1;
    const TNColumn* column = FColumns.Items(dataColumn);
    // Searches the sections the model shows, so a column that is in the collection but not shown
    // ends in -1.
    for (int section = 0; section < FModel->columnCount(); ++section)
        if (FModel->ColumnAt(section) == column)
            return section + IndicatorOffset();
    return -1;
}

TGridCoord TNDBGrid::MouseCoord(int x, int y) const
{
    TGridCoord cell;
    // x and y are in grid coordinates, headers included, as OnMouseDown delivers them. columnAt
    // and rowAt expect viewport coordinates, hence the subtractions below.
    const QRect area = viewport()->geometry();
    if (FOptions.testFlag(dgIndicator) && x >= verticalHeader()->x() && x < area.left())
        cell.X = 0;
    else if (x >= area.left() && x < area.right() + 1) {
        const int section = columnAt(x - area.left());
        if (section >= 0)
            cell.X = section + IndicatorOffset();
    }
    // The row is found independently of the column: a point under the last row still gets its
    // column, and Y keeps its default.
    if (FOptions.testFlag(dgTitles) && y >= horizontalHeader()->y() && y < area.top())
        cell.Y = 0;
    else if (y >= area.top() && y < area.bottom() + 1) {
        const int row = rowAt(y - area.top());
        if (row >= 0)
            cell.Y = row + GetTopDataOffset();
    }
    return cell;
}

int TNDBGrid::LeftCol() const
{
    const int section = columnAt(0);
    // With no column at the left edge, columnAt gives -1 and the first section stands in.
    return (section < 0 ? 0 : section) + IndicatorOffset();
}

void TNDBGrid::SetLeftCol(int rawColumn)
{
    const int section = rawColumn - IndicatorOffset();
    if (section < 0 || section >= FModel->columnCount())
        return;
    // The section's pixel position can be used as the scroll value only because the constructor
    // chose ScrollPerPixel.
    horizontalScrollBar()->setValue(horizontalHeader()->sectionPosition(section));
}

int TNDBGrid::Col() const
{
    const QModelIndex current = currentIndex();
    return (current.isValid() ? current.column() : 0) + IndicatorOffset();
}

void TNDBGrid::SetCol(int rawColumn)
{
    const int section = rawColumn - IndicatorOffset();
    if (section < 0 || section >= FModel->columnCount())
        return;
    // The row comes from the current cell, or else from the data set. With neither, only the
    // column is remembered, and SyncCurrentFromDataSet uses it once there is a row.
    const int row = currentIndex().isValid() ? currentIndex().row() : (DataSet() ? DataSet()->CurrentRow() : -1);
    if (row < 0) {
        FLastColumn = section;
        return;
    }
    setCurrentIndex(FModel->index(row, section));
}

int TNDBGrid::SelectedIndex() const
{
    // Before any cell is current, the answer comes from the last remembered column, so SetCol
    // followed by this call agrees even in an empty grid.
    const int section = currentIndex().isValid() ? currentIndex().column() : FLastColumn;
    const TNColumn* column = FModel->ColumnAt(section);
    return column ? column->Index() : -1;
}

void TNDBGrid::SetSelectedIndex(int dataColumn)
{
    // A hidden column or a bad index becomes -1 here, which SetCol ignores, so the current cell
    // stays.
    SetCol(DataToRawColumn(dataColumn));
}

TField* TNDBGrid::SelectedField() const
{
    const int index = SelectedIndex();
    return index >= 0 ? FColumns.Items(index)->Field() : nullptr;
}

void TNDBGrid::SetSelectedField(TField* field)
{
    // The first visible column with this field wins. Hidden ones are passed over because they
    // can't hold the current cell, and if none is found nothing changes.
    for (int i = 0; i < FColumns.Count(); ++i)
        if (FColumns.Items(i)->Field() == field && FColumns.Items(i)->Visible()) {
            SetSelectedIndex(i);
            return;
        }
}

void TNDBGrid::ShowFromFirstColumn(TField* field)
{
    SetSelectedField(field);
    // Making a cell current scrolls it into sight; the window opens at the start.
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

bool TNDBGrid::EditorMode() const
{
    return state() == QAbstractItemView::EditingState;
}

void TNDBGrid::SetEditorMode(bool on)
{
    if (on == EditorMode())
        return;
    if (on) {
        if (currentIndex().isValid())
            edit(currentIndex());
    } else if (QWidget* editor = indexWidget(currentIndex())) {
        // The commit must come before the close, since closing alone drops the typed text. It goes
        // through the delegate's setModelData, so untouched text is not written.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    } else {
        closePersistentEditor(currentIndex());
    }
}

void TNDBGrid::CommitEditor()
{
    auto* line = qobject_cast<QLineEdit*>(indexWidget(currentIndex()));
    if (!EditorMode() || !line || !line->isModified())
        return;
    // Writes the typed text while the editor stays open. With the flag cleared afterwards, the
    // delegate's own commit on closing doesn't write the same text again.
    FModel->SetCellText(currentIndex(), line->text());
    line->setModified(false);
}

// -- Sorting ----------------------------------------------------------------------

void TNDBGrid::ApplySortMarks()
{
    TNDataSet* dataSet = DataSet();
    if (!dataSet)
        return;
    std::vector<TNColumn*> marked;
    for (int i = 0; i < FColumns.Count(); ++i)
        if (FColumns.Items(i)->Title().SortMarker != smNoneEh)
            marked.push_back(FColumns.Items(i));
    // Marked columns without a sort index go last, and the stable sort keeps equal ones in
    // collection order: indexes 2, 0, 1 are taken as 1, 2, 0.
    std::stable_sort(marked.begin(), marked.end(), [](const TNColumn* a, const TNColumn* b) {
        const int ka = a->Title().SortIndex > 0 ? a->Title().SortIndex : INT_MAX;
        const int kb = b->Title().SortIndex > 0 ? b->Title().SortIndex : INT_MAX;
        return ka < kb;
    });
    QStringList keys;
    for (TNColumn* column : marked) {
        TField* field = column->Field();
        if (!field)
            continue;
        // The handler may put another field in place of this one or clear it, hence the second
        // null check below.
        if (OnGetSortField)
            OnGetSortField(this, field);
        // Only store columns can order the rows.
        if (!field || field->FieldKind() != fkData)
            continue;
        // A leading minus marks a descending key: Date marked smDownEh with index 1 and Name
        // marked smUpEh with index 2 give -Date;Name.
        keys << (column->Title().SortMarker == smDownEh ? QStringLiteral("-") : QString()) + field->FieldName();
    }
    dataSet->SetIndexFieldNames(keys.join(QLatin1Char(';')));
}

void TNDBGrid::SectionClicked(int section)
{
    if (!FOptionsEh.testFlag(dghAutoSortMarking))
        return;
    TNColumn* clicked = FModel->ColumnAt(section);
    if (!clicked)
        return;
    const bool multi = FOptionsEh.testFlag(dghMultiSortMarking) && (QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
    {
        // The block ends the update before ApplySortMarks, so the header is told about the new
        // marks before the rows are reordered.
        TNColumns::TUpdate update(FColumns);
        // An unmarked or descending column turns ascending, and an ascending one turns descending.
        // A click never removes the clicked column's own mark.
        const TSortMarker next = clicked->Title().SortMarker == smUpEh ? smDownEh : smUpEh;
        int nextIndex = 1;
        for (int i = 0; i < FColumns.Count(); ++i) {
            TNColumn* column = FColumns.Items(i);
            if (column == clicked)
                continue;
            if (!multi) {
                column->Title().SortMarker = smNoneEh;
                column->Title().SortIndex = 0;
            } else if (column->Title().SortMarker != smNoneEh) {
                // A newly added key goes behind the existing ones: with other columns at 1 and 2
                // it gets 3.
                nextIndex = std::max(nextIndex, column->Title().SortIndex + 1);
            }
        }
        // In a multiple sort, a column that is already marked keeps its rank and only changes
        // direction.
        if (!multi || clicked->Title().SortMarker == smNoneEh)
            clicked->Title().SortIndex = multi ? nextIndex : 1;
        clicked->Title().SortMarker = next;
        // Titles were edited in place, which notifies nobody. One notice is enough for all of
        // them, since ColumnsChanged refreshes the whole header.
        clicked->Changed(false);
    }
    ApplySortMarks();
}

// -- Layout -------------------------------------------------------------------------

void TNDBGrid::ColumnsChanged(bool layout)
{
    if (layout) {
        // The model is reloaded first, because the steps after it read its sections. The current
        // cell is set last, when rows and columns are settled.
        FModel->Reload();
        ApplyColumnsToView();
        UpdateLayoutState();
        SyncCurrentFromDataSet();
    } else {
        FModel->CellsChanged();
        // Without columns the last section would be -1, so the range is held at 0.
        emit FModel->headerDataChanged(Qt::Horizontal, 0, std::max(0, FModel->columnCount() - 1));
    }
    FFooter->update();
}

void TNDBGrid::ApplyColumnsToView()
{
    // Moving and resizing sections emits the same signals as a user's drag. The flag makes
    // SectionMoved and SectionResized ignore them, so widths aren't written back and no user
    // events run.
    FApplyingColumns = true;
    QHeaderView* header = horizontalHeader();
    for (int section = 0; section < header->count(); ++section) {
        // Puts each logical section back at its own visual place, from left to right. SectionMoved
        // relies on this order when it reads visual positions as model sections.
        if (header->visualIndex(section) != section)
            header->moveSection(header->visualIndex(section), section);
        if (const TNColumn* column = FModel->ColumnAt(section))
            header->resizeSection(section, column->Width());
    }
    FApplyingColumns = false;
    updateGeometries();
    FFooter->update();
}

TNDBGrid::TLayout TNDBGrid::CurrentLayout() const
{
    TLayout layout;
    layout.reserve(size_t(FColumns.Count()));
    for (int i = 0; i < FColumns.Count(); ++i) {
        const TNColumn* column = FColumns.Items(i);
        layout.push_back({column->FieldName(), column->Width(), column->Visible()});
    }
    return layout;
}

void TNDBGrid::UpdateLayoutState()
{
    TLayout layout = CurrentLayout();
    const int rows = FModel->rowCount();
    // The counter rises only when column order, names, widths, visibility or the row count really
    // differ, so a caller can compare two values of it to detect a change.
    if (layout != FLastLayout || rows != FLastRowCount) {
        FLastLayout = std::move(layout);
        FLastRowCount = rows;
        ++FLayoutState;
    }
}

void TNDBGrid::relayout()
{
    // The model must be bound to the current data set before the view, the layout counter and the
    // current cell are brought in line with it.
    FModel->Rebind();
    ApplyColumnsToView();
    UpdateLayoutState();
    SyncCurrentFromDataSet();
    Invalidate();
}

void TNDBGrid::Invalidate()
{
    viewport()->update();
    FFooter->update();
}

void TNDBGrid::Repaint()
{
    viewport()->repaint();
    FFooter->repaint();
}

void TNDBGrid::SyncCurrentFromDataSet()
{
    // A row change that began in currentChanged can come back here through the data set; the flag
    // ends the circle.
    if (FSyncingCurrent)
        return;
    const TNDataSet* dataSet = FModel->DataSet();
    const int row = dataSet && dataSet->Active() ? dataSet->CurrentRow() : -1;
    if (row < 0 || row >= FModel->rowCount() || FModel->columnCount() == 0)
        return;
    const QModelIndex current = currentIndex();
    int section = current.isValid() ? current.column() : FLastColumn;
    // The remembered column may lie past the end after columns were hidden or deleted: column 5 of
    // 3 becomes section 2. The empty case has already returned, so the range is valid.
    section = std::clamp(section, 0, FModel->columnCount() - 1);
    // Setting the same cell again would needlessly replace the view's selection.
    if (current.isValid() && current.row() == row && current.column() == section)
        return;
    FSyncingCurrent = true;
    // As a click does: the cell, or with row select the whole row.
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (FOptions.testFlag(dgRowSelect))
        flags |= QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(FModel->index(row, section), flags);
    FSyncingCurrent = false;
}

void TNDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    verticalHeader()->viewport()->update();
    runGuarded([&] {
        if (!current.isValid())
            return;
        FLastColumn = current.column();
        TNDataSet* dataSet = FModel->DataSet();
        // The row is passed on only when the move began in the view and the data set stands
        // elsewhere.
        if (!FSyncingCurrent && dataSet && dataSet->Active() && dataSet->CurrentRow() != current.row()) {
            FSyncingCurrent = true;
            // The destructor clears the flag even if SetCurrentRow throws; otherwise the grid
            // would stop following the data set for good.
            struct TReset { bool& flag; ~TReset() { flag = false; } } reset{FSyncingCurrent};
            dataSet->SetCurrentRow(current.row());
        }
        // Moving up or down within a column doesn't count as entering it, so neither OnColEnter
        // nor the automatic editor runs then.
        if (!previous.isValid() || previous.column() != current.column()) {
            if (OnColEnter)
                OnColEnter(this);
            if (FOptions.testFlag(dgAlwaysShowEditor) && (FModel->flags(current) & Qt::ItemIsEditable))
                edit(current);
        }
    });
}

void TNDBGrid::SectionResized(int section, int, int newSize)
{
    if (FApplyingColumns)
        return;
    TNColumn* column = FModel->ColumnAt(section);
    // An equal width means the column already knows it, so there is nothing to store and no event
    // to raise.
    if (!column || column->Width() == newSize)
        return;
    FApplyingColumns = true;
    column->SetWidth(newSize);
    FApplyingColumns = false;
    // Reached for resizes made in the header. Widths set through the columns come in with
    // FApplyingColumns on and have returned above.
    if (OnColWidthsChanged)
        OnColWidthsChanged(this);
}

void TNDBGrid::SectionMoved(int, int oldVisual, int newVisual)
{
    if (FApplyingColumns)
        return;
    // Before the drag, visual and logical order were the same, so the two visual positions still
    // name the model's sections.
    const TNColumn* from = FModel->ColumnAt(oldVisual);
    const TNColumn* to = FModel->ColumnAt(newVisual);
    if (!from || !to)
        return;
    // Collection indexes are taken before anything moves. They can differ from the section
    // numbers, because hidden columns count in the collection too.
    const int fromIndex = from->Index();
    const int toIndex = to->Index();
    // The header keeps the identity order; the collection holds the order.
    FApplyingColumns = true;
    // The drag is undone in the header and then made in the collection, whose notice reloads the
    // model in the new order. Keeping both would apply the move twice.
    horizontalHeader()->moveSection(newVisual, oldVisual);
    FApplyingColumns = false;
    MoveColumn(fromIndex, toIndex);
}

void TNDBGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // The strip lies outside the viewport, so Qt's scrolling doesn't carry it along and its cells
    // must be drawn again at the new offset.
    FFooter->update();
    runGuarded([&] {
        if (OnScroll)
            OnScroll(this);
    });
}

void TNDBGrid::updateGeometries()
{
    const int footerHeight = FFooterRowCount * FFooter->RowHeight();
    setViewportMargins(FOptions.testFlag(dgIndicator) ? verticalHeader()->width() : 0,
                       FOptions.testFlag(dgTitles) ? horizontalHeader()->height() : 0, 0, footerHeight);
    QTableView::updateGeometries();
    // Comes last because the strip is placed by the viewport's geometry, which the base call has
    // just settled.
    PlaceFooter();
}

void TNDBGrid::PlaceFooter()
{
    if (FFooterRowCount <= 0) {
        FFooter->hide();
        return;
    }
    const QRect area = viewport()->geometry();
    // bottom() is the last pixel line inside the viewport, so the strip starts one below it. It
    // spans the full grid width, and two rows of 18 make it 36 high.
    FFooter->setGeometry(0, area.bottom() + 1, width(), FFooterRowCount * FFooter->RowHeight());
    FFooter->show();
    FFooter->raise();
}

// -- Drawing --------------------------------------------------------------------------

void TNDBGrid::PaintCell(TCanvas& canvas, int row, int section, const TRect& rect, TGridDrawState state)
{
    TNColumn* column = FModel->ColumnAt(section);
    if (!column)
        return;
    // The style is put on the canvas before any drawing, so an OnDrawColumnCell handler starts
    // with the cell's font and background.
    const TCellStyle style = FModel->CellParams(row, section, state, hasFocus());
    canvas.Font = style.Font;
    canvas.Brush.Color = style.Background;
    TNDataSet* dataSet = FModel->DataSet();
    if (!dataSet)
        return;
    // Handlers read the painted row and draw on the grid's canvas.
    dataSet->ReadRow(row, [&] {
        // The grid's canvas stands in for the painter's canvas during the row. TRestore hands
        // changes back and puts the former canvas in place again, also when a handler throws, so
        // one paint can nest in another.
        TCanvas saved = FCanvas;
        FCanvas = canvas;
        struct TRestore { TCanvas& target; TCanvas& source; TCanvas& keep; ~TRestore() { source = target; target = keep; } }
            restore{FCanvas, canvas, saved};
        // A handler takes over the cell completely, and the default drawing runs only without one.
        if (OnDrawColumnCell)
            OnDrawColumnCell(this, rect, column->Index(), column, state);
        else
            DefaultDrawColumnCell(rect, column->Index(), column, state);
    });
}

TGridDrawState TNDBGrid::DrawState(int row, QStyle::State viewState) const
{
    TGridDrawState state;
    const TNDataSet* dataSet = FModel->DataSet();
    // A row counts as selected by the view or by the grid's own multiple selection. The range is
    // tested before RowID is asked, so a row past the last record is never looked up.
    if (viewState.testFlag(QStyle::State_Selected)
        || (dataSet && row >= 0 && row < dataSet->RecordCount() && FSelection.IsSelected(dataSet->RowID(row))))
        state |= gdSelected;
    if (viewState.testFlag(QStyle::State_HasFocus))
        state |= gdFocused;
    return state;
}

void TNDBGrid::DefaultDrawColumnCell(const TRect& rect, int, TNColumn* column, TGridDrawState)
{
    FCanvas.FillRect(rect);
    TField* field = column ? column->Field() : nullptr;
    if (!field)
        return;
    // An image column never falls back to text: a value without an image leaves just the
    // background.
    if (TImageList* images = column->ImageList()) {
        const int index = column->ImageIndexFor(field->Value().ToString());
        if (index >= 0)
            images->Draw(&FCanvas, (rect.Left + rect.Right - images->Width()) / 2,
                         (rect.Top + rect.Bottom - images->Height()) / 2, index, true);
        return;
    }
    // The text is cut to the width left between both margins, and the alignment below uses the
    // width of the cut text.
    const QString text = fittedText(field->DisplayText(), QFontMetrics(FCanvas.Font.ToQFont()), rect.Width() - 2 * CellTextMargin);
    const int width = FCanvas.TextWidth(text);
    const TAlignment alignment = column->Alignment();
    int x = rect.Left + CellTextMargin;
    if (alignment == taRightJustify)
        x = rect.Right - CellTextMargin - width;
    else if (alignment == taCenter)
        x = (rect.Left + rect.Right - width) / 2;
    // The font height can be negative, so its size is taken: -11 gives a line of 13, which starts
    // 2 below the top of an 18 pixel row. In a lower row the text starts at the top edge.
    const int lineHeight = std::abs(FCanvas.Font.Height) + 2;
    FCanvas.TextRect(rect, x, rect.Top + std::max(0, (rect.Height() - lineHeight) / 2), text);
}

// -- Layout persistence ------------------------------------------------------------------

QString TNDBGrid::LayoutKey(const QString& name) const
{
    QString key = Utils::RegFormsPath() + QLatin1Char('\\') + JoinOwnerPath(this);
    // The optional name adds a level to the key, so one grid can keep several layouts side by
    // side.
    if (!name.isEmpty())
        key += QLatin1Char('\\') + name;
    return key;
}

void TNDBGrid::CaptureDefaultLayout()
{
    // Taken once and not renewed, so it holds the layout from before the first save, load or
    // restore. Columns set up after that are not part of it.
    if (!FDefaultLayout)
        FDefaultLayout = CurrentLayout();
}

void TNDBGrid::GlSave(const QString& name)
{
    CaptureDefaultLayout();
    TStringList items;
    // One entry per column, in display order: a hidden Price column 80 wide is stored as
    // Price=80:0.
    for (const TColumnLayout& column : CurrentLayout())
        items.Add(column.FieldName + QLatin1Char('=') + QString::number(column.Width) + QLatin1Char(':')
                  + (column.Visible ? QLatin1Char('1') : QLatin1Char('0')));
    TRegistry registry;
    if (registry.OpenKey(QLatin1Char('\\') + LayoutKey(name), true))
        registry.WriteString(QStringLiteral("Columns"), items.CommaText());
}

void TNDBGrid::GlLoad(const QString& name)
{
    CaptureDefaultLayout();
    TRegistry registry;
    // With no saved key the columns stay as the program set them up.
    if (!registry.OpenKey(QLatin1Char('\\') + LayoutKey(name), false))
        return;
    TStringList items;
    items.SetCommaText(registry.ReadString(QStringLiteral("Columns")));
    TLayout layout;
    for (int i = 0; i < items.Count(); ++i) {
        const QString value = items.ValueFromIndex(i);
        const qsizetype colon = value.indexOf(QLatin1Char(':'));
        int width = 0;
        if (items.Names(i).isEmpty() || colon < 0 || !TryStrToInt(value.left(colon), width))
            continue;   // a damaged entry: keep that column as it is
        // For Price=80:0 the colon is at 2, which gives width 80 and hidden. A flag other than 0
        // counts as visible.
        layout.push_back({items.Names(i), width, value.mid(colon + 1) != QLatin1String("0")});
    }
    ApplyLayout(layout);
}

void TNDBGrid::GlRestore()
{
    // On a first call nothing has been saved or loaded through the grid yet, so the present layout
    // becomes the default and there is nothing to undo.
    if (!FDefaultLayout) {
        CaptureDefaultLayout();
        return;
    }
    ApplyLayout(*FDefaultLayout);
}

void TNDBGrid::ApplyLayout(const TLayout& layout)
{
    TNColumns::TUpdate update(FColumns);
    int place = 0;
    for (const TColumnLayout& saved : layout) {
        TNColumn* column = FColumns.ColumnByName(saved.FieldName);
        // Names without a column are skipped, as is a column already placed, so a name repeated in
        // the saved list has no second effect.
        if (!column || column->Index() < place)
            continue;
        // Listed columns fill the places from the left and the others slide behind them in their
        // old order: A B C with the list C, A becomes C A B.
        FColumns.Move(column->Index(), place++);
        column->SetWidth(saved.Width);
        column->SetVisible(saved.Visible);
    }
}

void TNDBGrid::SetupColumns()
{
    if (OnSetupColumns)
        OnSetupColumns(this);
}

// -- Input ------------------------------------------------------------------------------

TShiftState TNDBGrid::ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState shift;
    if (modifiers & Qt::ShiftModifier)
        shift |= ssShift;
    if (modifiers & Qt::AltModifier)
        shift |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        shift |= ssCtrl;
    if (buttons & Qt::LeftButton)
        shift |= ssLeft;
    if (buttons & Qt::RightButton)
        shift |= ssRight;
    if (buttons & Qt::MiddleButton)
        shift |= ssMiddle;
    return shift;
}

int TNDBGrid::VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // Qt uses one key code for plus and minus on both parts of the keyboard, and the modifier is
    // what tells them apart.
    const bool keypad = modifiers & Qt::KeypadModifier;
    switch (qtKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Plus: return keypad ? 107 : 187;
    case Qt::Key_Minus: return keypad ? 109 : 189;
    default: break;
    }
    // The function keys run in sequence in both numberings: F5 is 112 + 4 = 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return 112 + (qtKey - Qt::Key_F1);
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey;   // the same codes as Windows' virtual keys
    // Zero means no matching code; keyPressEvent then skips OnKeyDown and leaves the key to Qt.
    return 0;
}

void TNDBGrid::keyPressEvent(QKeyEvent* event)
{
    // Not const, because the handler can set it to 0 to keep the key from the grid.
    int key = VirtualKeyOf(event->key(), event->modifiers());
    runGuarded([&] {
        if (key != 0 && OnKeyDown)
            OnKeyDown(this, key, ShiftOf(event->modifiers()));
    });
    // The code is worked out again to tell a key the handler set to 0 from one that had no code at
    // all; the latter must still reach Qt.
    if (key == 0 && VirtualKeyOf(event->key(), event->modifiers()) != 0) {
        event->accept();   // the handler consumed the key
        return;
    }
    QTableView::keyPressEvent(event);
}

void TNDBGrid::mousePressEvent(QMouseEvent* event)
{
    // The event position counts from the viewport. Adding the viewport's place gives grid
    // coordinates, which is what MouseCoord takes.
    const QPoint pos = event->position().toPoint() + viewport()->pos();
    const TMouseButton button = event->button() == Qt::RightButton ? mbRight
        : event->button() == Qt::MiddleButton                      ? mbMiddle
                                                                   : mbLeft;
    // Qt's handling goes first, so the clicked row is already current, in the data set too, when
    // the code below marks the current row or runs the handler.
    QTableView::mousePressEvent(event);
    runGuarded([&] {
        if (FOptions.testFlag(dgMultiSelect) && event->button() == Qt::LeftButton) {
            // Ctrl toggles the clicked row's mark, a plain click clears the marks, and a click
            // with Shift leaves them as they are.
            if (event->modifiers() & Qt::ControlModifier)
                FSelection.SetCurrentRowSelected(!FSelection.CurrentRowSelected());
            else if (!(event->modifiers() & Qt::ShiftModifier))
                FSelection.Clear();
        }
        if (OnMouseDown)
            OnMouseDown(this, button, ShiftOf(event->modifiers(), event->buttons()), pos.x(), pos.y());
    });
}

void TNDBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click is also an edit trigger, so a cell editor may already be open when OnDblClick
    // runs.
    QTableView::mouseDoubleClickEvent(event);
    runGuarded([&] {
        if (OnDblClick)
            OnDblClick(this);
    });
}

void TNDBGrid::contextMenuEvent(QContextMenuEvent* event)
{
    runGuarded([&] {
        bool handled = false;
        const QPoint pos = event->pos();
        if (OnContextPopup)
            OnContextPopup(this, pos, handled);
        // The handler can set handled to keep the menu from opening, for example after showing its
        // own.
        if (!handled && FPopupMenu)
            FPopupMenu->Popup(event->globalPos(), this);
    });
    // Accepted in either case, so the request doesn't travel on to the parent widget.
    event->accept();
}

void TNDBGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    if (FFocusWithin)
        return;   // back from the cell editor
    // Stays set until focusOutEvent sees the focus go outside, so OnEnter runs once per visit and
    // not again after each cell edit.
    FFocusWithin = true;
    runGuarded([&] {
        if (OnEnter)
            OnEnter(this);
    });
}

void TNDBGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    // Focus going to the cell editor stays inside the grid.
    const QWidget* next = QApplication::focusWidget();
    // The cell editor is a descendant of the grid. Any other focus widget, or none at all, counts
    // as leaving.
    if (next && isAncestorOf(next))
        return;
    FFocusWithin = false;
    runGuarded([&] {
        if (OnExit)
            OnExit(this);
    });
}

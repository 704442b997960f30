/*
 * Presents the data set's shown rows and the grid's visible columns to Qt views, and passes edits
 * back to the data set. Views read a snapshot, FColumns and FRowCount, which is replaced inside a
 * model reset or raised by one inside a row insertion, so they never see it shift unannounced. The
 * data set reports changes through the observer methods, which drop the cached sums where values
 * may differ, signal the views and then have the grid catch up. Cell looks and footers start from
 * the pure drawing functions and then go through the grid's hooks, if set.
 */
#include "Brondal/GridModel.h"

#include "Brondal/NColumn.h"
#include "Brondal/NDBGrid.h"
#include "services/Guard.h"
#include "controls/ImageList.h"
#include "rtl/Color.h"


namespace {

Qt::Alignment QtAlignment(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter: return Qt::AlignCenter;
    case taLeftJustify: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

bool IsIntegerField(const TField* field)
{
    return field && (field->DataType() == ftInteger || field->DataType() == ftLargeint);
}

} // namespace

TNDBGridModel::TNDBGridModel(TNDBGrid* grid) : QAbstractTableModel(nullptr), FGrid(grid) {}

// Unsubscribing here keeps the data set from notifying a model that no longer exists.
TNDBGridModel::~TNDBGridModel()
{
    Subscribe(nullptr);
}

// FDataSet is handed over to be switched along with the subscription; apart from this call only
// DataSetDestroyed changes it.
void TNDBGridModel::Subscribe(TNDataSet* dataSet)
{
    TNDataSet::SwitchObserved(FDataSet, dataSet, this);
}

// A section is a position among the visible columns, not the column's own index. With three
// columns and the second hidden, section 1 is the column whose place in the collection is 2.
void TNDBGridModel::SnapshotColumns()
{
    const TNColumns& columns = FGrid->Columns();
    FColumns.clear();
    for (int i = 0; i < columns.Count(); ++i)
        if (columns.Items(i)->Visible())
            FColumns.push_back(columns.Items(i));
}

void TNDBGridModel::Rebind()
{
    beginResetModel();
    // The switch comes before the count because DataSetRowCount reads FDataSet, and inside the
    // bracket because the views must not query rows of the old data set meanwhile.
    Subscribe(FGrid->DataSet());
    SnapshotColumns();
    FRowCount = DataSetRowCount();
    FSumsValid = false;
    endResetModel();
}

void TNDBGridModel::Reload()
{
    beginResetModel();
    SnapshotColumns();
    FRowCount = DataSetRowCount();
    FSumsValid = false;
    endResetModel();
}

int TNDBGridModel::DataSetRowCount() const
{
    return FDataSet && FDataSet->Active() ? FDataSet->RecordCount() : 0;
}

// Answers from the snapshot, not the data set, whose count may already have moved on. A valid
// parent gives 0 because cells of a table have no children.
int TNDBGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FRowCount;
}

int TNDBGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FColumns.size());
}

TNColumn* TNDBGridModel::ColumnAt(int section) const
{
    return section >= 0 && section < int(FColumns.size()) ? FColumns[size_t(section)] : nullptr;
}

TCellStyle TNDBGridModel::CellParams(int row, int section, TGridDrawState state, bool gridFocused) const
{
    TNColumn* column = ColumnAt(section);
    TCellStyleInput input;
    input.GridFont = FGrid->Font();
    input.ColumnColor = column ? column->Color() : clWindow;
    input.State = state;
    input.GridFocused = gridFocused;
    input.AlwaysShowSelection = FGrid->Options().testFlag(dgAlwaysShowSelection);
    TCellStyle style = cellStyle(input);
    // The hook runs while the data set reads this row, so fields it looks at belong to the cell
    // being drawn and not to the current row. A row the data set no longer has keeps the plain
    // style.
    if (FGrid->OnGetCellParams && column && ReadableRow(row)) {
        FDataSet->ReadRow(row, [&] {
            FGrid->OnGetCellParams(FGrid, column, style.Font, style.Background, state);
        });
    }
    return style;
}

QVariant TNDBGridModel::data(const QModelIndex& index, int role) const
{
    // The views may still ask for rows that are gone: with FRowCount 10 and 8 records left, rows 8
    // and 9 give an empty value until the model is reset.
    if (!index.isValid() || !ReadableRow(index.row()))
        return {};
    TNColumn* column = ColumnAt(index.column());
    if (!column)
        return {};
    const TField* field = column->Field();
    const int row = index.row();
    QVariant result;
    // Hooks and field texts are module code: an exception must not reach the view.
    runGuarded([&] {
        switch (role) {
        case Qt::DisplayRole:
            // A column with an image list shows its picture through DecorationRole instead, so it
            // has no display text and no hint.
            if (field && !column->ImageList())
                result = FDataSet->RowDisplayText(row, field);
            break;
        case Qt::EditRole:
            if (field)
                result = FDataSet->RowText(row, field);
            break;
        case Qt::ToolTipRole:
            // A text cut short shows whole as the cell's hint.
            if (field && !column->ImageList()) {
                const QString text = FDataSet->RowDisplayText(row, field);
                // Measured in the font the hook leaves, since a bold font may cut a text that fits
                // in the grid's own. A column 60 wide leaves 56 for the text.
                const QFontMetrics metrics(CellParams(row, index.column(), TGridDrawState()).Font.ToQFont());
                if (fittedText(text, metrics, column->Width() - 2 * CellTextMargin) != text)
                    result = text;
            }
            break;
        case Qt::TextAlignmentRole:
            result = int(QtAlignment(column->Alignment()));
            break;
        case ImageIndexRole:
            result = field ? column->ImageIndexFor(FDataSet->RowValue(row, field).ToString()) : -1;
            break;
        case Qt::DecorationRole:
            if (field && column->ImageList()) {
                const QImage image = column->ImageList()->Image(column->ImageIndexFor(FDataSet->RowValue(row, field).ToString()));
                if (!image.isNull())
                    result = image;
            }
            break;
        case ColumnIndexRole:
            result = column->Index();
            break;
        case Qt::ForegroundRole:
        case Qt::BackgroundRole:
        case Qt::FontRole:
        case FontColorRole:
        case BackgroundColorRole:
        case FontStyleRole: {
            // Each request for one of these roles computes the style afresh and runs the hook
            // again, so a view asking for font, foreground and background calls it three times per
            // cell.
            const TCellStyle style = CellParams(row, index.column(), TGridDrawState());
            if (role == Qt::ForegroundRole)
                result = ColorToQColor(style.Font.Color);
            else if (role == Qt::BackgroundRole)
                result = ColorToQColor(style.Background);
            else if (role == Qt::FontRole)
                result = style.Font.ToQFont();
            else if (role == FontColorRole)
                result = int(style.Font.Color);
            else if (role == BackgroundColorRole)
                result = int(style.Background);
            else
                result = int(style.Font.Style.toInt());
            break;
        }
        default:
            break;
        }
    });
    return result;
}

QVariant TNDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) {
        // The vertical header marks the current row. Other rows get an empty string, because Qt's
        // base model would number them.
        if (role == Qt::DisplayRole && FDataSet && FDataSet->CurrentRow() == section)
            return QStringLiteral("▶");
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    }
    const TNColumn* column = ColumnAt(section);
    if (!column)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        QString caption = column->Title().Caption;
        if (caption.isEmpty()) {
            const TField* field = column->Field();
            caption = field ? field->DisplayLabel() : column->FieldName();
        }
        // The mark is added after the caption is settled, so it also follows a field label or
        // field name: "Amount" sorted with smDownEh reads "Amount ▼". Being part of the text, it
        // takes up title width.
        const TSortMarker marker = column->Title().SortMarker;
        if (marker != smNoneEh)
            caption += marker == smDownEh ? QStringLiteral(" ▼") : QStringLiteral(" ▲");
        return caption;
    }
    case Qt::ToolTipRole:
        return column->Title().Hint.isEmpty() ? QVariant() : QVariant(column->Title().Hint);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

Qt::ItemFlags TNDBGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TNColumn* column = ColumnAt(index.column());
    const TField* field = column ? column->Field() : nullptr;
    // The one test of whether a cell can be edited; setData and SetCellText both ask for it
    // through flags(). Testing field first also covers a null column, which leaves field null.
    const bool editable = field && !FGrid->ReadOnly() && FGrid->Options().testFlag(dgEditing)
        && FGrid->AllowedOperations().testFlag(alopUpdateEh) && !field->ReadOnly() && FDataSet && !FDataSet->ReadOnly()
        && !column->ImageList() && !field->Lookup() && !field->Calculated();
    if (editable)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TNDBGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // Errors raised by the field stop at this guard, as the caller is a Qt view; code that calls
    // SetCellText directly receives them.
    return runGuarded([&] { SetCellText(index, value.toString()); });
}

void TNDBGridModel::SetCellText(const QModelIndex& index, const QString& text)
{
    if (!(flags(index) & Qt::ItemIsEditable))
        return;
    // The field is looked up before the row moves, since the move can come back as
    // DataSetCurrentChanged and rebuild FColumns.
    TField* field = ColumnAt(index.column())->Field();
    if (FDataSet->CurrentRow() != index.row())
        FDataSet->SetCurrentRow(index.row());
    // A data set already editing or inserting takes the text at once. From browse state Edit()
    // must succeed first, otherwise the text is dropped.
    if (FDataSet->State() == dsBrowse && !FDataSet->Edit())
        return;
    field->SetText(text);
}

TColumnSum TNDBGridModel::ColumnSum(const TNColumn* column) const
{
    const TField* field = column ? column->Field() : nullptr;
    if (!field || !FDataSet || !FDataSet->Active())
        return {};
    // Observer methods only clear the flag; the stale entries go when the next sum is asked for.
    if (!FSumsValid) {
        FSums.clear();
        FSumsValid = true;
    }
    // The key is the field, so two columns on the same field share one sum.
    for (const auto& [cached, sum] : FSums)
        if (cached == field)
            return sum;
    TColumnSum sum;
    sum.IsBcd = field->DataType() == ftFMTBcd;
    const TNDataStore* store = FDataSet->DataStore();
    // Stays -1 without a store or for a field that is not fkData, which sends every row through
    // the data set and keeps the store pointer from being used when null.
    const int storeColumn = store && field->FieldKind() == fkData ? store->GetFieldIndex(field->FieldName()) : -1;
    for (int row = 0, count = FDataSet->RecordCount(); row < count; ++row) {
        const int record = FDataSet->RowRecord(row);
        // Store rows are summed straight from the store; the new record and
        // calculated fields through the data set.
        const bool fromStore =
            storeColumn >= 0 && record >= 0 && !(FDataSet->State() != dsBrowse && row == FDataSet->CurrentRow());
        if (sum.IsBcd)
            sum.Exact = sum.Exact
                        + (fromStore ? store->GetValue(storeColumn, record) : FDataSet->RowValue(row, field))
                              .ToBcdDef(TBcd());
        else if (fromStore)
            sum.Amount += store->GetAsCurrency(storeColumn, record);
        else
            sum.Amount += FDataSet->RowValue(row, field).ToCurrencyDef(Currency());
    }
    FSums.emplace_back(field, sum);
    return sum;
}

TFooterCell TNDBGridModel::Footer(int section, int footerRow) const
{
    TFooterCell cell;
    // Defaults are set outside the guard, so a hook or field that raises still leaves a cell that
    // can be drawn.
    cell.Font = FGrid->Font();
    cell.Background = FGrid->FooterColor();
    TNColumn* column = ColumnAt(section);
    if (!column)
        return cell;
    cell.Alignment = column->Alignment();
    runGuarded([&] {
        const TField* field = column->Field();
        TFooterInput input;
        input.ValueType = column->Footer().ValueType;
        input.Value = column->Footer().Value;
        input.RecordCount = FDataSet && FDataSet->Active() ? FDataSet->RecordCount() : 0;
        // Summing visits every record when nothing is cached, so other footer types skip it.
        if (input.ValueType == fvtSum)
            input.Sum = ColumnSum(column);
        input.IntegerField = IsIntegerField(field);
        input.DisplayFormat = field ? field->DisplayFormat() : QString();
        cell.Text = footerText(input);
        if (FGrid->OnGetFooterParams)
            FGrid->OnGetFooterParams(FGrid, column->Index(), footerRow, column, cell.Font, cell.Background,
                                     cell.Alignment, TGridDrawState(gdFixed), cell.Text);
    });
    return cell;
}

void TNDBGridModel::CellsChanged()
{
    DataChangedAll();
}

void TNDBGridModel::DataChangedAll()
{
    // With no rows or columns the last index would be -1 and invalid, so nothing is signalled.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TNDBGridModel::DataSetReset(TNDataSet*)
{
    // The model is reloaded first, so that the grid's steps below meet the new rows and columns.
    Reload();
    FGrid->SelectedRows().Refresh();
    FGrid->UpdateLayoutState();
    FGrid->SyncCurrentFromDataSet();
}

void TNDBGridModel::DataSetRowChanged(TNDataSet*, int row)
{
    // Sums are dropped even when the row lies outside the snapshot and no cell is signalled.
    FSumsValid = false;
    if (row >= 0 && row < rowCount() && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    FGrid->Invalidate();
}

// Row may equal FRowCount, which is an append. With 3 rows known and 4 in the data set one
// insertion is announced; with 5 the snapshot has missed a change and everything is reset.
void TNDBGridModel::DataSetRowInserted(TNDataSet* dataSet, int row)
{
    // The views hear of one row only while they know all the others.
    if (row < 0 || row > FRowCount || FRowCount + 1 != DataSetRowCount()) {
        DataSetReset(dataSet);
        return;
    }
    // Qt requires the count to change between the begin and end calls; raising FRowCount earlier
    // would show views a row not yet announced.
    beginInsertRows({}, row, row);
    ++FRowCount;
    FSumsValid = false;
    endInsertRows();
    FGrid->UpdateLayoutState();
    FGrid->SyncCurrentFromDataSet();
}

void TNDBGridModel::DataSetCurrentChanged(TNDataSet*, int, int)
{
    // Insert state adds or drops a view row: recount when the numbers differ.
    if (FRowCount != DataSetRowCount()) {
        Reload();
        FGrid->UpdateLayoutState();
    }
    FGrid->SyncCurrentFromDataSet();
    FGrid->viewport()->update();
}

void TNDBGridModel::DataSetFieldChanged(TNDataSet*, TField*)
{
    FSumsValid = false;
    if (FDataSet) {
        const int row = FDataSet->CurrentRow();
        // The whole row is signalled, not one cell, because the cell hook may colour other columns
        // by the changed field.
        if (row >= 0 && row < rowCount() && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    FGrid->Invalidate();
}

void TNDBGridModel::DataSetFieldsChanged(TNDataSet*)
{
    // The column snapshot must be fresh before the grid applies its columns to the view.
    Reload();
    FGrid->ApplyColumnsToView();
}

void TNDBGridModel::DataSetDestroyed(TNDataSet*)
{
    beginResetModel();
    // Cleared inside the reset, so views asking afterwards find no rows and do not reach the
    // destroyed data set. The columns stay, and so do their titles.
    FDataSet = nullptr;
    SnapshotColumns();
    FRowCount = 0;
    FSumsValid = false;
    endResetModel();
}

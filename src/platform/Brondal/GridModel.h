#pragma once
// The Qt model of a TNDBGrid: rows are the rows its data set shows (filtered
// rows are not there), columns the grid's visible columns. Cell looks come
// from cellStyle() and the grid's OnGetCellParams; footers from footerText()
// and OnGetFooterParams, with column sums cached until the data changes.

#include "Brondal/GridDraw.h"
#include "Brondal/NDataSet.h"

#include <QAbstractTableModel>
#include <vector>

class TNColumn;
class TNDBGrid;

// One footer cell as the strip draws it.
struct TFooterCell
{
    QString Text;
    TFont Font;
    TColor Background = clWindow;
    TAlignment Alignment = taLeftJustify;
};

class TNDBGridModel : public QAbstractTableModel, private IDataSetObserver
{
    Q_OBJECT
public:
    enum Role {
        FontRole_ = Qt::UserRole + 1,   // TFont after the hook, as QVariant
        BackgroundColorRole,            // TColor after the hook
        FontColorRole,                  // TColor after the hook
        FontStyleRole,                  // TFontStyles as int
        ImageIndexRole,                 // image list index, -1 for none
        ColumnIndexRole,                // the column's index in the collection
    };

    explicit TNDBGridModel(TNDBGrid* grid);
    ~TNDBGridModel() override;

    // Follows the grid's data set (after a data-source change) and reloads.
    void Rebind();
    void Reload();
    TNDataSet* DataSet() const { return FDataSet; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // The cell editor's text into the field (the data set goes into edit state
    // on that row); raises what the field raises. Nothing for a cell that is not editable.
    void SetCellText(const QModelIndex& index, const QString& text);

    TNColumn* ColumnAt(int section) const;
    // The cell's look for a drawing state: cellStyle(), then OnGetCellParams
    // with the data set reading that row. The roles give the look without a
    // state: selection and focus are the view's, which its delegate passes.
    TCellStyle CellParams(int row, int section, TGridDrawState state, bool gridFocused = false) const;

    // The footer of a visible column, after OnGetFooterParams.
    TFooterCell Footer(int section, int footerRow = 0) const;
    // The column's sum over the shown rows (cached); exact for a BCD field.
    TColumnSum ColumnSum(const TNColumn* column) const;

    // Tells views that every cell may look different (colours, selection).
    void CellsChanged();

private:
    // IDataSetObserver
    void DataSetReset(TNDataSet*) override;
    void DataSetRowChanged(TNDataSet*, int row) override;
    void DataSetRowInserted(TNDataSet*, int row) override;
    void DataSetCurrentChanged(TNDataSet*, int oldRow, int newRow) override;
    void DataSetFieldChanged(TNDataSet*, TField*) override;
    void DataSetFieldsChanged(TNDataSet*) override;
    void DataSetDestroyed(TNDataSet*) override;

    void Subscribe(TNDataSet* dataSet);
    void DataChangedAll();
    // The rows the data set shows now; the views know FRowCount, which follows
    // it only through a reset.
    int DataSetRowCount() const;
    // A row the views know and the data set still has.
    bool ReadableRow(int row) const { return row >= 0 && row < FRowCount && row < DataSetRowCount(); }

    void SnapshotColumns();

    TNDBGrid* FGrid;
    TNDataSet* FDataSet = nullptr;
    // The visible columns as the views last heard of them: the collection may
    // change inside an update bracket before the model is reset.
    std::vector<TNColumn*> FColumns;
    int FRowCount = 0;
    mutable std::vector<std::pair<const TField*, TColumnSum>> FSums;   // cache by field
    mutable bool FSumsValid = false;
};

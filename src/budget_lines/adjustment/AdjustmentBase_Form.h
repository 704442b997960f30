#pragma once
// TfrmAdjustmentBase: the base window of expense-budget adjustment documents.
// For the estimate picked at the top it shows the estimate's lines in an upper
// read-only grid and, under a splitter, the child lines of the current upper
// line in an editable delta grid. Each upper money column is paired with a
// lower one: the upper change is the sum of the changes of all its child lines
// (deleted ones included), its total the amount plus that sum.
//
// Derived forms add their money columns with the column builders and write the
// lower lines to the server in frTreeBudgetLineServerSave.

#include "budget_lines/adjustment/ExpBudgetLines_Frame.h"
#include "budget_lines/adjustment/TreeBudgetLineEdit_Frame.h"
#include "Quarn2Veskar/Expense_dm.h"
#include "Veskar/ReferenceEdit.h"
#include "Veskar/StdForms.h"

#include <QHash>
#include <optional>

#include "ui_AdjustmentBase_Form.h"

class TfrmAdjustmentBase : public TStdCustomForm, public Ui::TfrmAdjustmentBase
{
    Q_OBJECT
public:
    explicit TfrmAdjustmentBase(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("TfrmAdjustmentBase"); }

    void AfterConstruction() override;
    void BeforeDestruction() override;

    // ---- components
    TfrExpBudgetLines* frUpperLines = nullptr;
    TfrTreeBudgetLineEdit* frTreeBudgetLineEdit = nullptr;
    TActionList* FormActions = nullptr;
    TAction* RefreshAction = nullptr;
    TAction* ClearFilterAction = nullptr;
    TAction* setDirection = nullptr;
    // The lower lines' obligation caption (addDirectionColumn).
    TField* DirectionCaptionField = nullptr;

    // ---- overrides of the framework
    void Init(IClientObject* Obj, const QString& Params) override;
    void NotifyEvent(IClientObject* Sender, uint32_t EventCode, const Variant& Data, uint16_t& Processed) override;
    void SaveParams() override;
    void LoadParams() override;
    void GetFormParams(TStrings& Params) override;
    void SetFormParams(const TStrings& Params) override;

    // ---- new virtual operations, in slot order
    virtual void frTreeBudgetLineDELTAChange(TField* Field);
    virtual void BeforeUpdateRow(IXMLDOMElement&) {}
    virtual void BeforeInsertRow(IXMLDOMElement&) {}
    // Writes the lower frame's local rows to the server; a derived form's.
    virtual void frTreeBudgetLineServerSave(TComponent* Sender);
    virtual void GetEditLineAttributes(TComponent*, TStrings*) {}
    virtual void GetNewLineAttributes(TComponent*, TStrings*) {}
    virtual void FilterClear();
    virtual QString GetRaspFrameParams() const;
    virtual QString GetTreeBudgetLineFrameParams() const;
    virtual bool IsStoredCtrl(QWidget*) const { return true; }

    // ---- column builders (between BeginChangeColumn and EndChangeColumn)
    void BeginChangeColumn();
    void EndChangeColumn();
    // A paired money column; Precision above 4 makes both triples BCD columns.
    void AddColumn(TDeltaColumn* Upper, TDeltaColumn* Lower, int Precision = 4);
    // A plain amount of either grid (either may be null); outside the sums.
    void AddServerColumn(TDeltaColumn* Upper, TDeltaColumn* Lower);
    void AddServerProviderColumns(const QStringList& Names);
    void AddTermColumns(const QStringList& Names);
    void AddYearLimColumns();
    void addDirectionColumn();
    void AddLineGroupColumns();
    // A triple the form owns.
    TDeltaColumn* NewColumn(const QString& AmtFieldName, const QString& DeltaFieldName, const QString& TotalFieldName,
                            const QString& AmtFieldCaption, const QString& DeltaFieldCaption,
                            const QString& TotalFieldCaption, bool LocalOnly);

    // ---- accessors
    TDeltaColumn* GetUpperField(int Index) const { return FUpperColumns.at(size_t(Index)); }
    int UpperColumnCount() const { return int(FUpperColumns.size()); }
    TDeltaColumn* GetUpperFieldByLowerDelta(const QString& FieldName) const;
    int GetFinanceDeltaColumnIndex(TNDataStore* Store, const QString& FieldName) const;
    const TProviderColumns& GetProviderColumns() const { return FProviderColumns; }
    const TTermColumns& GetTermColumns() const { return FTermColumns; }
    const TTerms& GetTerms();
    qint64 EstimateID() const { return FEstimateID; }
    qint64 OldEstimateID() const { return FOldEstimateID; }
    QStringList& CheckColumns() { return FCheckColumns; }

    // ---- code filter operations for derived forms
    static void GetCodeFilter(TNDataSet* DataSet, TStrings& List);
    static void SetCodeFilter(TNDataSet* DataSet, const TStrings& List);
    static void ClearCodeFilter(TNDataSet* DataSet);

    // ---- upper sums
    void CalcRecordValues(int RecordIndex);
    void CalcAllRecordValues();
    void ClearAmounts();
    // Moves the lower frame to the current upper line.
    void FollowUpperLine();
    void FilterClick();

    // ---- published handlers
    // The estimate picked at the top (a pick, not a typed text: ToReference false).
    void edtEstimateRefToEdit(TCustomReferenceEdit* Sender, Variant& LookupResult, bool ToReference);
    void RefreshActionExecute(TComponent* Sender);
    void RefreshActionUpdate(TComponent* Sender);
    void ClearFilterActionExecute(TComponent* Sender);
    void setDirectionExecute(TComponent* Sender);
    void frTreeBudgetLineEditSaveActionExecute(TComponent* Sender);
    void frTreeBudgetLineEditCancelActionExecute(TComponent* Sender);
    void frTreeBudgetLineEditGridKeyDown(TComponent* Sender, int& Key, TShiftState Shift);
    void frTreeBudgetLineEditcdsLinesFilter(TNDataStore* Store, const TNRowRef& Row, bool& Accept);
    void frTreeBudgetLineEditcdsLinesCalcFields(TNDataSet* DataSet);
    void frUpperLinesGridGetCellParams(TComponent* Sender, TNColumn* Column, TFont& AFont, TColor& Background,
                                       TGridDrawState State);
    void frUpperLinescdsLinesAfterScroll(TNDataSet* DataSet);
    void AfterUpdateRow(int RecordIndex);
    void FormCloseQuery(TComponent* Sender, bool& CanClose);
    void CloseActionExecute(TComponent* Sender);
    void DirOnClick(TNColumn* Column, bool& Handled);

protected:
    void FormCreate() override;

private:
    // The sum of a lower field over the child rows of an upper line, deleted ones included.
    TBcd ChildSum(qint64 UpperID, int LowerFieldIndex);
    // Writes an upper row's change and total of one column from the change sum.
    void WriteUpperSums(TDataStoreRowAccessor& Accessor, const TDeltaColumn& Upper, const TBcd& Sum);
    void CreateActions();
    QString DirectionChildName() const { return QStringLiteral("Direction_from") + ClassName(); }

    std::optional<std::vector<TDeltaColumn*>> FChangedColumns;
    std::vector<TDeltaColumn*> FUpperColumns;
    std::vector<TDeltaColumn*> FLowerColumns;
    QHash<QString, TDeltaColumn*> FUpperColumnsByLowerDelta;
    int FParentIDFieldIndex = -1;
    qint64 FOldEstimateID = -1;
    TProviderColumns FProviderColumns;
    TTermColumns FTermColumns;
    std::optional<TTerms> FTerms;
    qint64 FOrgID = 0;
    qint64 FEstimateID = -1;
    std::vector<std::unique_ptr<TDeltaColumn>> FScrap;
    QStringList FCheckColumns;
    // What edtEstimate showed before the pick, for a declined change.
    QString FOldEstimateText;
    qint64 FFilterUpperID = -1;
    QString FFilterUpperText = QStringLiteral("-1");
};

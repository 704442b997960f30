#pragma once
// TfrDeltaBudgetLineEdit: the editable adjustment lines in which every money
// column is a triple: the amount as the server has it, this document's change
// to it and the resulting total (total = amount + change). The frame reads the
// estimate's lines from "EXPBUDGETLINES" into a second store and copies them
// into its local line store; the user types the total (or, in delta edit mode,
// the change) and the other value follows at once. A new line's entered amount
// is its change; a deleted line keeps a change that cancels its amount.
//
// Arithmetic is exact: columns of precision up to 4 are currency fields, above
// it BCD fields, and every sum and difference is taken in BCD, with an empty
// amount, change or total read as 0.

#include "budget_lines/adjustment/EditableExpBudgetLines_Frame.h"

#include "rtl/Bcd.h"

#include <optional>

#include "ui_DeltaBudgetLineEdit_Frame.h"

// One money column: the amount, change and total field names, their indexes in
// the frame's line store and their captions.
class TDeltaColumn
{
public:
    // The names "AMT", "DELTA", "TOTAL".
    TDeltaColumn() : TDeltaColumn(QStringLiteral("AMT"), QStringLiteral("DELTA"), QStringLiteral("TOTAL"), true) {}
    TDeltaColumn(QString AAmtFieldName, QString ADeltaFieldName, QString ATotalFieldName, bool ALocalOnly)
        : TDeltaColumn(AAmtFieldName, ADeltaFieldName, ATotalFieldName, AAmtFieldName, ADeltaFieldName,
                       ATotalFieldName, ALocalOnly) {}
    TDeltaColumn(QString AAmtFieldName, QString ADeltaFieldName, QString ATotalFieldName, QString AAmtFieldCaption,
                 QString ADeltaFieldCaption, QString ATotalFieldCaption, bool ALocalOnly)
        : AmtFieldName(std::move(AAmtFieldName)), DeltaFieldName(std::move(ADeltaFieldName)),
          TotalFieldName(std::move(ATotalFieldName)), AmtFieldCaption(std::move(AAmtFieldCaption)),
          DeltaFieldCaption(std::move(ADeltaFieldCaption)), TotalFieldCaption(std::move(ATotalFieldCaption)),
          LocalOnly(ALocalOnly) {}

    QString AmtFieldName;
    QString DeltaFieldName;
    QString TotalFieldName;
    int AmtFieldIndex = 0;
    int DeltaFieldIndex = 0;
    int TotalFieldIndex = 0;
    QString AmtFieldCaption;
    QString DeltaFieldCaption;
    QString TotalFieldCaption;
    bool LocalOnly = true;
    // Decimal places a typed value may have; above 4 the fields are BCD.
    int Precision = 4;
};

// The head of a change or total field's chain: writes the typed value into the
// store row (not through the data set) and derives the other value.
class TChangeHandler : public TFieldChangeHandler
{
public:
    using TFieldChangeHandler::TFieldChangeHandler;
    void Change(TfrEditableExpBudgetLines* Sender, TField* Field) override;
    virtual void Handle(int RecordIndex, TField* Field) = 0;
};

// Total typed: change := total - amount.
class TTotalCalculator : public TChangeHandler
{
public:
    using TChangeHandler::TChangeHandler;
    void Handle(int RecordIndex, TField* Field) override;
};

// Change typed: total := amount + change.
class TDeltaCalculator : public TChangeHandler
{
public:
    using TChangeHandler::TChangeHandler;
    void Handle(int RecordIndex, TField* Field) override;
};

class TfrDeltaBudgetLineEdit : public TfrEditableExpBudgetLines, protected Ui::TfrDeltaBudgetLineEdit
{
    Q_OBJECT
public:
    explicit TfrDeltaBudgetLineEdit(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("TfrDeltaBudgetLineEdit"); }

    void AfterConstruction() override;
    void BeforeDestruction() override;

    // ---- components
    TAction* DeltaEditModeAction = nullptr;
    TNDataStore* ServerDataDataStore = nullptr;

    // ---- overrides
    void SetFrameParams(TStrings& Params, bool& Changed) override;
    void DoCalcOneRow(TAbstractValueAccessor* Accessor, int RowID) override;
    void ApplyProfile() override;
    void LoadData() override;
    void GetNewLineAttributes(TStrings* Attributes) override;
    void GetEditLineAttributes(TStrings* Attributes) override;
    void AfterInsertRow(int RecordIndex) override;
    void BeforeInsertRow(IXMLDOMElement& xml) override;
    void AfterUpdateRow(int RecordIndex) override;
    void BeforeUpdateRow(IXMLDOMElement& xml, int RecordIndex) override;
    void AfterDeleteRow(int RecordIndex) override;
    void AfterUndeleteRow(int RecordIndex) override;
    IXMLDOMElement InternalCopyLine(int RecordIndex) override;
    void PasteAmounts(const IXMLDOMElement& Line, IXMLDOMElement& Stored, int RecordIndex) override;
    void GridGetCellParams(TComponent* Sender, TNColumn* Column, TFont& AFont, TColor& Background,
                           TGridDrawState State) override;

    // ---- new virtual operations, in slot order
    virtual void SetDeltaEditMode(bool Value) { FDeltaEditMode = Value; }
    virtual void CopyLinesFromServer();
    virtual void BeforeChange(TField* Field);
    virtual void AfterChange(TField* Field);
    virtual void SetServerDataStoreParams();

    // ---- columns
    // Precision up to 4: currency fields; from 5 up: BCD fields.
    TDeltaColumn* AddDeltaColumn(const QString& AmtFieldName, const QString& DeltaFieldName,
                                 const QString& TotalFieldName, const QString& AmtFieldCaption,
                                 const QString& DeltaFieldCaption, const QString& TotalFieldCaption, int Precision);
    // A plain server amount outside the change arithmetic.
    TDeltaColumn* AddServerColumn(const QString& FieldName, const QString& FieldCaption, bool LocalOnly);
    void BeginChangeColumns();
    void EndChangeColumns();
    void HideDeltaColumn(const QString& AmtFieldName, bool HideAmtField);
    void ShowDeltaColumn(const QString& AmtFieldName, bool ShowAmtField);
    void ShowTotalDeltaColumn(const QString& AmtFieldName, bool ShowTotal, bool ShowDelta);
    TDeltaColumn* GetDeltaCoolumnByTotalColumnName(const QString& Name) const;
    // The triple one of whose three fields is Name.
    TDeltaColumn* DeltaColumnOfField(const QString& Name) const;
    bool AllDeltaColumnsIsZero(int Row) const;
    void DeleteSelectedRows(bool WithConfirm);

    // ---- properties
    qint64 ParentEstimate() const { return FParentEstimate; }
    bool DeltaEditMode() const { return FDeltaEditMode; }
    bool BoldChangedRow() const { return FBoldChangedRow; }
    void SetBoldChangedRow(bool Value) { FBoldChangedRow = Value; }
    const std::vector<TDeltaColumn*>& DeltaColumns() const { return FDeltaColumns; }
    int FieldsCount() const { return int(FDeltaColumns.size()); }
    QString AmountFields(int Index) const { return FDeltaColumns.at(size_t(Index))->AmtFieldName; }
    QString DeltaFields(int Index) const { return FDeltaColumns.at(size_t(Index))->DeltaFieldName; }
    QString TotalFields(int Index) const { return FDeltaColumns.at(size_t(Index))->TotalFieldName; }
    int DeltaFieldIndexes(int Index) const { return FDeltaColumns.at(size_t(Index))->DeltaFieldIndex; }

    // A store cell read as an exact decimal; empty (or not a number) is 0.
    TBcd CellAmount(int FieldIndex, int RecordIndex) const;

    THostEvent<TFieldNotifyEvent> OnBeforeFieldChange{this};
    THostEvent<TFieldNotifyEvent> OnAfterFieldChange{this};

    // ---- published handlers
    // The text handler of every change and total field: "-" clears it; other
    // text must be a number with no more decimals than the column allows.
    void BCDFieldSetText(TField* Sender, const QString& Text);
    void DeltaEditModeActionExecute(TComponent* Sender);

private:
    TField* AddAmountField(const QString& Name, const QString& Caption, int Precision, bool WithTextHandler);
    void AddAmountDef(TNDataStore* Store, const QString& Name, int Precision, int& Index);
    void SetChangeOf(int RecordIndex, const TDeltaColumn& Column, const QString& Text);
    void SetColumnShown(const QString& FieldName, bool Shown);

    qint64 FParentEstimate = -1;
    bool FDeltaEditMode = false;
    std::vector<TDeltaColumn*> FDeltaColumns;
    std::optional<std::vector<TDeltaColumn*>> FChangedColumns;
    bool FBoldChangedRow = true;
};

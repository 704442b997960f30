#pragma once
// TfrTreeBudgetLineEdit: the delta lines of the lower estimates that belong to
// one line of an upper estimate. Each local line carries PARENT_ID, its upper
// budget line, from the server's tree of budget lines; the frame remembers the
// current upper line, stamps it on new lines and hands it to the host editors.

#include "budget_lines/adjustment/DeltaBudgetLineEdit_Frame.h"

class TfrTreeBudgetLineEdit : public TfrDeltaBudgetLineEdit
{
    Q_OBJECT
public:
    explicit TfrTreeBudgetLineEdit(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("TfrTreeBudgetLineEdit"); }

    // ---- components
    TLargeintField* cdsLinesBRING_LIM_ASS = nullptr;
    TLargeintField* cdsLinesDIRECTION_ID = nullptr;
    // The tree of budget lines (ID, PARENT_ID); the owner gives its provider.
    TNDataStore* UpperLinesDataStore = nullptr;

    // ---- overrides
    void SetFrameParams(TStrings& Params, bool& Changed) override;
    void LoadData() override;
    void AfterInsertRow(int RecordIndex) override;
    void GetEditLineAttributes(TStrings* Attributes) override;
    void GetNewLineAttributes(TStrings* Attributes) override;
    void NewActionUpdate(TComponent* Sender) override;

    // 0 or less: none.
    qint64 UpperBudgetLineID() const { return FUpperBudgetLineID; }
    // A new upper line closes the open editors; the view is soft-refreshed in
    // every case, so the owner's PARENT_ID filter follows.
    void SetUpperBudgetLineID(qint64 Value);
    void SetupParentLines();

    // A press on the grid: nothing beyond the grid's own handling.
    void GridMouseDown(TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

protected:
    // A text that differs from the last one only in BUDGETLINE_ID is no change:
    // the upper line is taken over without a reload.
    bool ParamsTextChanged(const QString& Old, const QString& New) const override;

private:
    qint64 FUpperBudgetLineID = 0;
};

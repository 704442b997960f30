#pragma once
// Tfr_TermSetup: one term tab of the view set-up dialog. It lists the terms of
// one kind (years, months or the current financial year) and the amount column
// templates of that kind; the ticked terms times the ticked templates are the
// term columns it shows. It keeps the applied ticks (FVisibleTerms,
// FVisibleColumns, by caption with the index as object) apart from the ticks
// being edited, and fixes the edit mode's columns and the current terms ticked
// and locked.

#include "Quarn2Veskar/Expense_dm.h"
#include "Veskar/StdFrame.h"
#include "controls/Actions.h"
#include "reference/PlanDoc_Utils.h"
#include "rtl/StringList.h"

#include <memory>

#include "ui_TermSetup_Frame.h"

class Tfr_TermSetup : public TStdFrame, public Ui::Tfr_TermSetup
{
    Q_OBJECT
public:
    explicit Tfr_TermSetup(TComponent* owner, QWidget* parent = nullptr);
    ~Tfr_TermSetup() override;
    QString ClassName() const override { return QStringLiteral("Tfr_TermSetup"); }
    void AfterConstruction() override;
    void BeforeDestruction() override;

    void Init(const TTerms& ATerms, const TTermColumns& ATermColumns, int TermKind);
    // Nothing applied: both visible lists empty.
    void GetDefaults();
    // The ticks show the applied lists (every item when ShowAllColumns), then Change.
    void Restore();
    // The ticks become the applied lists.
    void Apply();
    // FVisCols from the ticks; the frame counts as changed; OnChange.
    void Change();
    // The applied lists, read back from saved captions, are bound to the
    // current indexes (captions that no longer exist are dropped); then Restore.
    void RestoreFromLists();
    void SetCurrentTerm(int ATerm);
    void SetCurrentTerms(const TTerms& Terms);
    void SetEditColumns();
    void SetEditMode(TEditMode Value);
    void SetChangeMode(bool Value);
    bool IsTermColumn(const QString& aFieldName) const;
    bool IsVisibleColumn(const QString& aFieldName) const;

    // Handlers.
    void cbVisTermsClickCheck(QObject* Sender);
    void cbVisColsClickCheck(QObject* Sender);
    void actRestoreExecute(TComponent* Sender);
    void actRestoreUpdate(TComponent* Sender);
    void UpdateTermSelected();
    void UpdateColSelected();

    int TermKind() const { return FTermKind; }
    TEditMode EditMode() const { return FEditMode; }
    bool ChangeMode() const { return FChangeMode; }
    const TTerms& Terms() const { return FTerms; }
    const TTermColumns& TermColumns() const { return FTermColumns; }
    TStringList* UsedCols() const { return FUsedCols.get(); }
    TStringList* VisCols() const { return FVisCols.get(); }
    TStringList* VisibleTerms() const { return FVisibleTerms.get(); }
    TStringList* VisibleColumns() const { return FVisibleColumns.get(); }
    bool ShowAllColumns() const { return FShowAllColumns; }
    void SetShowAllColumns(bool Value) { FShowAllColumns = Value; }
    bool Changed() const { return FChanged; }

    THostEvent<TNotifyEvent> OnChange{this};
    TActionList* TermActions = nullptr;
    TAction* actRestore = nullptr;

private:
    // The frame's check list items tick-locked or freed by Fixed; Ticked
    // decides the tick of a fixed item.
    static void FixItem(TCheckListBox* List, int Index, bool Fixed, bool Ticked);

    int FTermKind = 0;
    TTerms FTerms;
    TTermColumns FTermColumns;
    std::unique_ptr<TStringList> FVisibleTerms;
    std::unique_ptr<TStringList> FVisibleColumns;
    std::unique_ptr<TStringList> FUsedCols;
    std::unique_ptr<TStringList> FVisCols;
    bool FChanged = false;
    TEditMode FEditMode = emNone;
    bool FChangeMode = false;
    bool FShowAllColumns = false;
    bool FExpCashPlanByQuarter = false;
};

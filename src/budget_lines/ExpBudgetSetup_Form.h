#pragma once
// Tfrm_ExpBudgetSetup: the view set-up dialog of the expense budget lines
// grid. Over the framework's dialog it adds the zero-lines switch and the
// colour of negative amounts (general tab), three term tabs (years, months,
// the current financial year), each a Tfr_TermSetup whose ticked term columns
// it keeps in step with the grid column list, and a tab of named profiles of
// these settings.
//
// Form parameters after the base dialog's: HideNullLines "1"/"0",
// NegativeAmtColor (signed decimal), then for the current-year, year and month
// tabs Visible<Tab>Terms and Visible<Tab>TermColumns: the applied captions
// ";"-delimited, "NULL" for none. Reading: a missing or empty key shows every
// term and column of the tab; "NULL" none; values that are no number give the
// defaults (not hidden, window-text colour).

#include "Quarn2Veskar/Expense_dm.h"
#include "Veskar/StdEditorSetup.h"
#include "reference/PlanDoc_Utils.h"
#include "rtl/Color.h"

#include <QPointer>
#include <functional>

class QLabel;
class TCheckBox;
class TColorBox;
class TMenuItem;
class TNColumn;
class TPopupMenu;
class TTfr_ProfileSetup;
class Tfr_TermSetup;

constexpr int smTerms = 4;

class Tfrm_ExpBudgetSetup : public Tfrm_StdEditorSetup
{
    Q_OBJECT
public:
    explicit Tfrm_ExpBudgetSetup(TComponent* owner, QWidget* parent = nullptr);
    ~Tfrm_ExpBudgetSetup() override;
    QString ClassName() const override { return QStringLiteral("Tfrm_ExpBudgetSetup"); }

    void GetFormParams(TStrings& Params) override;
    void SetFormParams(const TStrings& Params) override;
    void GetDefaultFormParams(TStrings& Params) override;
    void InternalLoadFromControls(bool FromGrid) override;
    void Apply() override;
    void Restore() override;
    void RestoreDefaults() override;
    void GridColumnMoved(TComponent* Sender, int FromIndex, int ToIndex) override;
    using Tfrm_StdEditorSetup::Init;
    virtual void Init(TEditMode EditMode, TQvCategoryTree* Tree, TNDBGrid* Grid, const QString& RegSubKey,
                      const TTerms& ATerms, const TTermColumns& ATermColumns, const QString& AgregateFields,
                      const QString& RootCategories, TSetupModes Modes);

    void SetCurrentYearTerm(int ATerm);
    void SetCurrentMonthTerm(int ATerm);
    bool CanBeVisible(TNColumn* Column);
    bool CanBeInvisible(TNColumn* Column);
    void UpdateTermColumnLists(TComponent* Sender);
    void Checking(bool Value);

    void CheckAllClick(TComponent*) { Checking(true); }
    void UnCheckAllClick(TComponent*) { Checking(false); }
    void fr_GridSetupListactRestoreExecute(TComponent* Sender);
    void fr_ProfileSetupactAddExecute(TComponent* Sender);
    void fr_ProfileSetupactSaveExecute(TComponent* Sender);
    void fr_ProfileSetupactApplyExecute(TComponent* Sender);

    bool HideNullLines() const { return FHideNullLines; }
    void SetHideNullLines(bool Value);
    TColor NegativeAmtColor() const { return FNegativeAmtColor; }
    void SetNegativeAmtColor(TColor Value);

    TCheckBox* cbxHideNullLines = nullptr;
    QLabel* Label1 = nullptr;
    TColorBox* cbxNegativeAmtColor = nullptr;
    QWidget* tbsYearTerm = nullptr;
    QWidget* tbsMonthTerm = nullptr;
    QWidget* tbsCurYearTerm = nullptr;
    QWidget* TabSheetProfile = nullptr;
    Tfr_TermSetup* fr_YearTermSetup = nullptr;
    Tfr_TermSetup* fr_MonthTermSetup = nullptr;
    Tfr_TermSetup* fr_CurYearTermSetup = nullptr;
    TTfr_ProfileSetup* fr_ProfileSetup = nullptr;
    TPopupMenu* PeriodMenu = nullptr;
    TMenuItem* CheckAll = nullptr;
    TMenuItem* UnCheckAll = nullptr;

private:
    using TColumnHook = std::function<bool(TNColumn*)>;
    // The three term frames in the order the Part names for an operation.
    QList<Tfr_TermSetup*> YearCurMonth() const;
    QList<Tfr_TermSetup*> YearMonthCur() const;
    // The current settings as one profile text.
    QString ProfileText();
    // A profile naming fields the grid lacks is refused with a message.
    bool CheckProfile(const TStrings& Params);

    bool FHideNullLines = false;
    TColor FNegativeAmtColor = clWindowText;
    QPointer<TNDBGrid> FGridWatched;
    std::function<void(TComponent*, int, int)> FOldOnGridColumnMoved;
    TColumnHook FCanBeVisible;
    TColumnHook FCanBeInvisible;
};

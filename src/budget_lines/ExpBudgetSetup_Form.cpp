/*
 * Builds the set-up dialog of a grid: to the base dialog it adds three term tabs, a profile page
 * and two display options. Init links the tabs to the column list, so that a change on a tab runs
 * UpdateTermColumnLists, while the visibility hooks stop the list from contradicting the tabs.
 * Apply moves the controls' values into the stored settings and Restore moves them back.
 * GetFormParams and SetFormParams convert the stored settings to and from name=value parameters,
 * which also form the text of a profile. GetFormParams reads the display options from the stored
 * fields, so pending edits need an Apply first.
 */
#include "budget_lines/ExpBudgetSetup_Form.h"

#include "Brondal/NColumn.h"
#include "Brondal/NDBGrid.h"
#include "Brondal/Utils.h"
#include "Quarn2Veskar/ProfileSetup_Frame.h"
#include "Veskar/ColorBox.h"
#include "Veskar/ListSelect_Frame.h"
#include "Veskar/StdCtrls.h"
#include "Veskar/SysDM.h"
#include "budget_lines/TermSetup_Frame.h"
#include "controls/Menus.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kHideNullLines = QStringLiteral("HideNullLines");
const QString kNegativeAmtColor = QStringLiteral("NegativeAmtColor");
// Stands for a list that was saved empty. Without it, "nothing chosen" could not be told from
// "never saved", which shows everything.
const QString kNull = QStringLiteral("NULL");

// The keys of a term tab: Visible<tab>Terms, Visible<tab>TermColumns.
QString TermsKey(const QString& Tab) { return QStringLiteral("Visible") + Tab + QStringLiteral("Terms"); }
QString ColumnsKey(const QString& Tab) { return QStringLiteral("Visible") + Tab + QStringLiteral("TermColumns"); }

QString ListText(const TStringList& List) { return List.Count() == 0 ? kNull : List.DelimitedText(); }

// A tab's list from its saved value; false when the value is missing or empty
// (everything is then shown).
bool ReadList(const TStrings& Params, const QString& Key, TStringList& List)
{
    const QString value = Params.Values(Key);
    // Cleared before the value is judged, so a false result also leaves an empty list, with
    // nothing kept from earlier settings.
    List.Clear();
    if (value.isEmpty())
        return false;
    // The marker returns true with an empty list: the user chose no items, and that choice is
    // kept.
    if (value != kNull)
        List.SetDelimitedText(value);
    return true;
}

QWidget* TermPage(QWidget* parent, const QString& name, Tfr_TermSetup* frame)
{
    auto* page = new QWidget(parent);
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    // Adding the frame to the layout also makes the page its parent widget, so it is shown and
    // hidden with the tab.
    layout->addWidget(frame);
    return page;
}

} // namespace

Tfrm_ExpBudgetSetup::Tfrm_ExpBudgetSetup(TComponent* owner, QWidget* parent) : Tfrm_StdEditorSetup(owner, parent)
{
    SetName(QStringLiteral("frm_ExpBudgetSetup"));
    SetCaption(QStringLiteral("Настройка редактора"));
    // A level that is no integer leaves the framework's default.
    SetDefaultAutoLoadLevel(
        StrToIntDef(SysDM->GetSysParamValue(QStringLiteral("expbudget.autoloadlevel"), false, QStringLiteral("1")), 1));

    cbxHideNullLines = new TCheckBox(tbsOther);
    cbxHideNullLines->setObjectName(QStringLiteral("cbxHideNullLines"));
    cbxHideNullLines->setText(QStringLiteral("Не показывать строки с нулевыми суммами"));
    Label1 = new QLabel(QStringLiteral("Выделять отрицательные суммы цветом:"), tbsOther);
    Label1->setObjectName(QStringLiteral("Label1"));
    cbxNegativeAmtColor = new TColorBox(tbsOther);
    cbxNegativeAmtColor->setObjectName(QStringLiteral("cbxNegativeAmtColor"));
    // Relies on the base dialog giving tbsOther a vertical box layout; with another layout type
    // the cast would be invalid. The three controls go in at places 0 to 2, above whatever the
    // base put there.
    auto* other = static_cast<QVBoxLayout*>(tbsOther->layout());
    other->insertWidget(0, cbxHideNullLines);
    other->insertWidget(1, Label1);
    other->insertWidget(2, cbxNegativeAmtColor);

    auto makeFrame = [this](const QString& name) {
        auto* frame = Create<Tfr_TermSetup>(this);
        frame->SetName(name);
        return frame;
    };
    fr_YearTermSetup = makeFrame(QStringLiteral("fr_YearTermSetup"));
    fr_MonthTermSetup = makeFrame(QStringLiteral("fr_MonthTermSetup"));
    fr_CurYearTermSetup = makeFrame(QStringLiteral("fr_CurYearTermSetup"));
    tbsYearTerm = TermPage(PageControl, QStringLiteral("tbsYearTerm"), fr_YearTermSetup);
    tbsMonthTerm = TermPage(PageControl, QStringLiteral("tbsMonthTerm"), fr_MonthTermSetup);
    tbsCurYearTerm = TermPage(PageControl, QStringLiteral("tbsCurYearTerm"), fr_CurYearTermSetup);
    AddPage(tbsYearTerm, QStringLiteral("Годы"));
    AddPage(tbsMonthTerm, QStringLiteral("Месяцы"));
    AddPage(tbsCurYearTerm, QStringLiteral("Текущий фин. год."));

    fr_ProfileSetup = new TTfr_ProfileSetup(this);
    fr_ProfileSetup->SetName(QStringLiteral("fr_ProfileSetup"));
    TabSheetProfile = new QWidget(PageControl);
    TabSheetProfile->setObjectName(QStringLiteral("TabSheetProfile"));
    (new QVBoxLayout(TabSheetProfile))->addWidget(fr_ProfileSetup);
    AddPage(TabSheetProfile, QStringLiteral("Профили"));
    // The form handles these three actions itself because a profile's text is made from, and
    // loaded into, its own controls.
    fr_ProfileSetup->actAdd->OnExecute = [this](TComponent* Sender) { fr_ProfileSetupactAddExecute(Sender); };
    fr_ProfileSetup->actSave->OnExecute = [this](TComponent* Sender) { fr_ProfileSetupactSaveExecute(Sender); };
    fr_ProfileSetup->actApply->OnExecute = [this](TComponent* Sender) { fr_ProfileSetupactApplyExecute(Sender); };
    fr_GridSetupList->actRestore->OnExecute = [this](TComponent* Sender) { fr_GridSetupListactRestoreExecute(Sender); };

    PeriodMenu = new TPopupMenu(this);
    PeriodMenu->SetName(QStringLiteral("PeriodMenu"));
    CheckAll = new TMenuItem(PeriodMenu);
    CheckAll->SetName(QStringLiteral("CheckAll"));
    CheckAll->SetCaption(QStringLiteral("Выделить все"));
    CheckAll->OnClick = [this](TComponent* Sender) { CheckAllClick(Sender); };
    UnCheckAll = new TMenuItem(PeriodMenu);
    UnCheckAll->SetName(QStringLiteral("UnCheckAll"));
    UnCheckAll->SetCaption(QStringLiteral("Отменить все"));
    UnCheckAll->OnClick = [this](TComponent* Sender) { UnCheckAllClick(Sender); };
    PeriodMenu->Items()->Add(CheckAll);
    PeriodMenu->Items()->Add(UnCheckAll);
    // One menu serves the term lists of all three tabs. Its handlers therefore find their target
    // by the active page, in Checking.
    for (Tfr_TermSetup* frame : YearMonthCur())
        new TPopupMenuBinding(frame->cbVisTerms, PeriodMenu);
    fr_CurYearTermSetup->cbVisCols->setFlow(QListView::TopToBottom);
}

Tfrm_ExpBudgetSetup::~Tfrm_ExpBudgetSetup()
{
    // The handler set in Init captures this form, so the grid gets its earlier handler back before
    // the form is gone. FGridWatched is set only when Init ran with terms and a grid.
    if (FGridWatched)
        FGridWatched->OnColumnMoved = FOldOnGridColumnMoved;
}

// The order matters in UpdateTermColumnLists, which appends newly shown columns in it: years, then
// the current year, then months.
QList<Tfr_TermSetup*> Tfrm_ExpBudgetSetup::YearCurMonth() const
{
    return {fr_YearTermSetup, fr_CurYearTermSetup, fr_MonthTermSetup};
}

QList<Tfr_TermSetup*> Tfrm_ExpBudgetSetup::YearMonthCur() const
{
    return {fr_YearTermSetup, fr_MonthTermSetup, fr_CurYearTermSetup};
}

// The host's hooks must already be on fr_GridSetupList. With smTerms this may run only once per
// dialog: a second run would save the form's own hooks as the host's, and CanBeVisible would then
// call itself endlessly.
void Tfrm_ExpBudgetSetup::Init(TEditMode EditMode, TQvCategoryTree* Tree, TNDBGrid* Grid, const QString& RegSubKey,
                               const TTerms& ATerms, const TTermColumns& ATermColumns, const QString& AgregateFields,
                               const QString& RootCategories, TSetupModes Modes)
{
    const bool terms = Modes.Contains(smTerms);
    // 1.
    if (terms) {
        FCanBeVisible = fr_GridSetupList->CanBeVisibleHook;
        FCanBeInvisible = fr_GridSetupList->CanBeInvisibleHook;
        fr_GridSetupList->CanBeVisibleHook = [this](TNColumn* Column) { return CanBeVisible(Column); };
        fr_GridSetupList->CanBeInvisibleHook = [this](TNColumn* Column) { return CanBeInvisible(Column); };
        fr_YearTermSetup->Init(ATerms, ATermColumns, tkYear);
        fr_CurYearTermSetup->Init(ATerms, ATermColumns, tkCurrentYear);
        fr_MonthTermSetup->Init(ATerms, ATermColumns, tkMonth);
        if (Grid) {
            FGridWatched = Grid;
            // The grid's own handler is kept, so that GridColumnMoved can pass each move on to it.
            FOldOnGridColumnMoved = Grid->OnColumnMoved;
            Grid->OnColumnMoved = [this](TComponent* Sender, int From, int To) { GridColumnMoved(Sender, From, To); };
        }
    }
    for (QWidget* page : {tbsYearTerm, tbsCurYearTerm, tbsMonthTerm})
        SetTabVisible(page, terms);
    // Profiles are kept per RegSubKey, or per class when it is empty. A RegSubKey of "Lines" gives
    // a key ending in "EditorSetup\Lines_Profiles".
    fr_ProfileSetup->SetRegKey(Utils::RegFormsPath() + QStringLiteral("EditorSetup\\")
                               + (RegSubKey.isEmpty() ? ClassName() : RegSubKey) + QStringLiteral("_Profiles"));
    // 2.
    Tfrm_StdEditorSetup::Init(Tree, Grid, RegSubKey, AgregateFields, RootCategories, Modes);
    // 3.
    if (terms) {
        for (Tfr_TermSetup* frame : YearCurMonth()) {
            frame->SetEditMode(EditMode);
            // Connected only after the base Init, so changes made to the tabs up to here do not
            // reach UpdateTermColumnLists. The call after the loop brings the list up to date in
            // one go.
            frame->OnChange = [this](TComponent* Sender) { UpdateTermColumnLists(Sender); };
        }
        UpdateTermColumnLists(nullptr);
        // Saved settings shown at once: the term tabs' columns too.
        if (LoadedSaved())
            ApplyGridColumns();
    }
}

// Adds or removes term columns until the column list agrees with the tabs. Sender tells who asked:
// a tab's change also raises the list's Change, while a null Sender updates quietly.
void Tfrm_ExpBudgetSetup::UpdateTermColumnLists(TComponent* Sender)
{
    Tfr_GridSetup* list = fr_GridSetupList;
    list->BeginUpdate();
    for (Tfr_TermSetup* frame : YearCurMonth()) {
        const TStringList* used = frame->UsedCols();
        for (int i = 0; i < used->Count(); ++i) {
            const QString& name = (*used)[i];
            TNColumn* column = list->ColumnOf(name);
            if (!column)
                continue;   // a governed name without a grid column
            // Only a mismatch is acted on, so a column that is held and still shown keeps its
            // place in the list. A column that is switched off and on again comes back through
            // AppendColumn.
            const bool shown = frame->IsVisibleColumn(name);
            if (list->HoldsColumn(column) && !shown)
                list->RemoveColumn(column);
            else if (!list->HoldsColumn(column) && shown)
                list->AppendColumn(column);
        }
    }
    list->EndUpdate();
    if (Sender)
        list->Change();
}

// A tab that governs the column and has it switched off has the first word. Otherwise the host's
// hook decides, and without a hook the column may be shown.
bool Tfrm_ExpBudgetSetup::CanBeVisible(TNColumn* Column)
{
    for (Tfr_TermSetup* frame : YearCurMonth())
        if (frame->IsTermColumn(Column->FieldName()) && !frame->IsVisibleColumn(Column->FieldName()))
            return false;
    return FCanBeVisible ? FCanBeVisible(Column) : true;
}

// A column governed by a tab cannot be hidden from the column list, only by its tab. For the
// others the host's hook decides.
bool Tfrm_ExpBudgetSetup::CanBeInvisible(TNColumn* Column)
{
    for (Tfr_TermSetup* frame : YearCurMonth())
        if (frame->IsTermColumn(Column->FieldName()))
            return false;
    return FCanBeInvisible ? FCanBeInvisible(Column) : true;
}

// Takes over what the controls show. Until then the stored fields keep the previous settings, and
// Restore can still bring them back.
void Tfrm_ExpBudgetSetup::Apply()
{
    FHideNullLines = cbxHideNullLines->Checked();
    FNegativeAmtColor = cbxNegativeAmtColor->Selected();
    for (Tfr_TermSetup* frame : YearMonthCur())
        frame->Apply();
    Tfrm_StdEditorSetup::Apply();
}

// The reverse of Apply: edits not yet applied are dropped and the controls show the stored values
// again. The term tabs take part only when the dialog was opened with smTerms.
void Tfrm_ExpBudgetSetup::Restore()
{
    Tfrm_StdEditorSetup::Restore();
    cbxHideNullLines->SetChecked(FHideNullLines);
    cbxNegativeAmtColor->SetSelected(FNegativeAmtColor);
    if (Modes().Contains(smTerms))
        for (Tfr_TermSetup* frame : YearCurMonth())
            frame->Restore();
}

void Tfrm_ExpBudgetSetup::RestoreDefaults()
{
    for (Tfr_TermSetup* frame : YearMonthCur()) {
        // GetDefaults comes first, so that the Restore after it shows the defaults and not the
        // earlier choice.
        frame->GetDefaults();
        frame->Restore();
    }
    Tfrm_StdEditorSetup::RestoreDefaults();
    SetHideNullLines(false);
    SetNegativeAmtColor(clWindowText);
    if (Modes().Contains(smTerms)) {
        for (Tfr_TermSetup* frame : YearCurMonth())
            frame->SetEditColumns();
        // Comes last, so that the column list follows the tabs' defaults. The null Sender keeps
        // the list from raising Change.
        UpdateTermColumnLists(nullptr);
    }
}

void Tfrm_ExpBudgetSetup::InternalLoadFromControls(bool FromGrid)
{
    Tfrm_StdEditorSetup::InternalLoadFromControls(FromGrid);
    // Whatever FromGrid says, both display options go to their defaults here: zero lines shown and
    // the normal text colour.
    SetHideNullLines(false);
    SetNegativeAmtColor(clWindowText);
    for (Tfr_TermSetup* frame : YearMonthCur())
        frame->GetDefaults();
}

// Sets the stored value and the control together, so neither a later Apply nor a Restore changes
// it back.
void Tfrm_ExpBudgetSetup::SetHideNullLines(bool Value)
{
    FHideNullLines = Value;
    cbxHideNullLines->SetChecked(Value);
}

void Tfrm_ExpBudgetSetup::SetNegativeAmtColor(TColor Value)
{
    FNegativeAmtColor = Value;
    cbxNegativeAmtColor->SetSelected(Value);
}

void Tfrm_ExpBudgetSetup::GetFormParams(TStrings& Params)
{
    Tfrm_StdEditorSetup::GetFormParams(Params);
    // Written from the stored field, not from the check box. With the option on and no month terms
    // chosen, the result holds HideNullLines=1 and VisibleMonthTerms=NULL.
    Params.Add(kHideNullLines + QLatin1Char('=') + (FHideNullLines ? u'1' : u'0'));
    Params.Add(kNegativeAmtColor + QLatin1Char('=') + QString::number(FNegativeAmtColor));
    const std::pair<const char*, Tfr_TermSetup*> tabs[] = {
        {"CurYear", fr_CurYearTermSetup}, {"Year", fr_YearTermSetup}, {"Month", fr_MonthTermSetup}};
    for (const auto& [tab, frame] : tabs) {
        Params.Add(TermsKey(QString::fromLatin1(tab)) + QLatin1Char('=') + ListText(*frame->VisibleTerms()));
        Params.Add(ColumnsKey(QString::fromLatin1(tab)) + QLatin1Char('=') + ListText(*frame->VisibleColumns()));
    }
}

void Tfrm_ExpBudgetSetup::SetFormParams(const TStrings& Params)
{
    Tfrm_StdEditorSetup::SetFormParams(Params);
    SetHideNullLines(StrToIntDef(Params.Values(kHideNullLines), 0) != 0);
    // The colour is saved as a decimal number; a missing or unreadable one becomes the normal text
    // colour.
    SetNegativeAmtColor(StrToIntDef(Params.Values(kNegativeAmtColor), clWindowText));
    const std::pair<const char*, Tfr_TermSetup*> tabs[] = {
        {"CurYear", fr_CurYearTermSetup}, {"Year", fr_YearTermSetup}, {"Month", fr_MonthTermSetup}};
    for (const auto& [tab, frame] : tabs) {
        // Either list missing is enough to make the tab show all its columns. A list saved as NULL
        // does not count as missing and stays empty.
        if (!ReadList(Params, TermsKey(QString::fromLatin1(tab)), *frame->VisibleTerms()))
            frame->SetShowAllColumns(true);
        if (!ReadList(Params, ColumnsKey(QString::fromLatin1(tab)), *frame->VisibleColumns()))
            frame->SetShowAllColumns(true);
        // Runs after both lists are read, since the tab is rebuilt from the two together.
        frame->RestoreFromLists();
    }
}

void Tfrm_ExpBudgetSetup::GetDefaultFormParams(TStrings& Params)
{
    Tfrm_StdEditorSetup::GetDefaultFormParams(Params);
    for (const char* tab : {"CurYear", "Year", "Month"})
        for (const QString& key : {TermsKey(QString::fromLatin1(tab)), ColumnsKey(QString::fromLatin1(tab))}) {
            // The term keys are taken out of the defaults. SetFormParams then finds no value for
            // them and lets each tab show all its columns.
            const int index = Params.IndexOfName(key);
            if (index >= 0)
                Params.Delete(index);
        }
}

// Switches the year term from code, without the dialog being shown. The closing Apply takes over
// every control, so other pending edits are applied as well.
void Tfrm_ExpBudgetSetup::SetCurrentYearTerm(int ATerm)
{
    fr_YearTermSetup->SetCurrentTerm(ATerm);
    fr_GridSetupList->Change();
    Apply();
}

void Tfrm_ExpBudgetSetup::SetCurrentMonthTerm(int ATerm)
{
    fr_MonthTermSetup->SetCurrentTerm(ATerm);
    fr_GridSetupList->Change();
    Apply();
}

void Tfrm_ExpBudgetSetup::GridColumnMoved(TComponent* Sender, int FromIndex, int ToIndex)
{
    if (FOldOnGridColumnMoved)
        FOldOnGridColumnMoved(Sender, FromIndex, ToIndex);
}

void Tfrm_ExpBudgetSetup::Checking(bool Value)
{
    Tfr_TermSetup* frame = nullptr;
    // The menu can belong to any of the three tabs, so the open page picks the list. On another
    // page nothing is changed.
    if (ActivePage() == tbsMonthTerm)
        frame = fr_MonthTermSetup;
    else if (ActivePage() == tbsYearTerm)
        frame = fr_YearTermSetup;
    else if (ActivePage() == tbsCurYearTerm)
        frame = fr_CurYearTermSetup;
    if (!frame)
        return;
    // Locked items keep their tick; the change then goes on as a click's does.
    for (int i = 0; i < frame->cbVisTerms->Count(); ++i)
        if (frame->cbVisTerms->ItemEnabled(i))
            frame->cbVisTerms->SetChecked(i, Value);
    frame->Change();
}

void Tfrm_ExpBudgetSetup::fr_GridSetupListactRestoreExecute(TComponent*)
{
    fr_GridSetupList->Restore();
    // Puts the restored list back in line with the term tabs, which this action leaves as they
    // are.
    UpdateTermColumnLists(nullptr);
}

QString Tfrm_ExpBudgetSetup::ProfileText()
{
    // GetFormParams reads stored values, so the controls are applied first. As a result, adding or
    // saving a profile also applies the edits shown in the dialog.
    Apply();
    TStringList params;
    GetFormParams(params);
    params.SetDelimiter(QLatin1Char(';'));
    return params.DelimitedText();
}

void Tfrm_ExpBudgetSetup::fr_ProfileSetupactAddExecute(TComponent*) { fr_ProfileSetup->Add(ProfileText()); }

void Tfrm_ExpBudgetSetup::fr_ProfileSetupactSaveExecute(TComponent*) { fr_ProfileSetup->Save(ProfileText()); }

// Called before anything is changed, so a profile is taken whole or not at all. One unknown column
// is enough to refuse it, and the message names every missing one; blank entries are ignored.
bool Tfrm_ExpBudgetSetup::CheckProfile(const TStrings& Params)
{
    TStringList columns;
    columns.SetDelimiter(QLatin1Char(';'));
    columns.SetDelimitedText(Params.Values(QStringLiteral("Columns")));
    QStringList missing;
    for (int i = 0; i < columns.Count(); ++i)
        if (!columns[i].trimmed().isEmpty() && !fr_GridSetupList->ColumnOf(columns[i].trimmed()))
            missing += columns[i].trimmed();
    if (missing.isEmpty())
        return true;
    Utils::ShowMessage(QStringLiteral("Профиль не применён: в таблице нет полей %1").arg(missing.join(QStringLiteral(", "))),
                       0x30);
    return false;
}

void Tfrm_ExpBudgetSetup::fr_ProfileSetupactApplyExecute(TComponent*)
{
    TStringList params;
    params.SetDelimiter(QLatin1Char(';'));
    params.SetDelimitedText(fr_ProfileSetup->GetParams());
    // The text is split by the same semicolon that ProfileText joins with. An empty profile ends
    // here without a message.
    if (params.Count() == 0 || !CheckProfile(params))
        return;
    const QList<Tfr_ListSelect*> lists = {fr_GridSetupList, fr_TreeCatsSetup, fr_GrouppingSetup};
    // 1-2.
    for (Tfr_TermSetup* frame : YearMonthCur())
        frame->SetShowAllColumns(false);
    SetFormParams(params);
    // 3-4.
    for (int pass = 0; pass < 2; ++pass) {
        // In each pass the lists announce their change before the tabs, because a tab's change
        // goes on to adjust the column list.
        for (Tfr_ListSelect* list : lists)
            list->Change();
        for (Tfr_TermSetup* frame : YearMonthCur())
            frame->Change();
        // Done only between the passes: the controls return to the stored settings, and the second
        // pass then announces that state before the final Apply takes it over.
        if (pass == 0)
            Restore();
    }
    Apply();
    // 5.
    for (Tfr_TermSetup* frame : YearMonthCur())
        frame->SetShowAllColumns(true);
}

/*
 * Runs the setup dialog of a grid and a category tree: visible columns, grouping, categories and
 * the automatic expansion level. Settings exist as the controls' current content, as the accepted
 * state (the F fields and the frames' own selections) and as FDefaults. TakeControls accepts what
 * the controls show, Restore puts the accepted state back, and GetFormParams and SetFormParams
 * turn the controls into named text and back. Init comes first; Execute only shows the dialog and
 * reports OK, and the grid and the saved settings change when the caller then runs Apply.
 */
#include "Veskar/StdEditorSetup.h"

#include "Brondal/NColumn.h"
#include "Brondal/NDBGrid.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Brondal/Utils.h"
#include "Veskar/ListSelect_Frame.h"
#include "rtl/SysUtils.h"
#include "services/ModalRunner.h"
#include "services/Settings.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// These names are the keys of the saved settings and of FDefaults. Changing the spelling of one
// would make settings already saved under it fall back to the defaults.
const QString kColumns = QStringLiteral("Columns");
const QString kGroupping = QStringLiteral("Groupping");
const QString kTreeCats = QStringLiteral("TreeCats");
const QString kAutoLoadLevel = QStringLiteral("AutoLoadLevel");

// Joined and Split use the same TStringList format and delimiter, so a list written by one is read
// back by the other.
QString Joined(const QStringList& Names)
{
    TStringList list;
    list.SetDelimiter(QLatin1Char(';'));
    for (const QString& name : Names)
        list.Add(name);
    return list.DelimitedText();
}

// Blank parts are dropped and the rest trimmed: "ID;;NAME" gives two names, and empty text gives
// an empty list.
QStringList Split(const QString& Text)
{
    TStringList list;
    list.SetDelimiter(QLatin1Char(';'));
    list.SetDelimitedText(Text);
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        if (!list[i].trimmed().isEmpty())
            names += list[i].trimmed();
    return names;
}

// Without content the page gets just its empty vertical layout, for the caller to fill.
QWidget* Page(QWidget* parent, const QString& name, QWidget* content)
{
    auto* page = new QWidget(parent);
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    if (content)
        layout->addWidget(content);
    return page;
}

} // namespace

Tfrm_StdEditorSetup::Tfrm_StdEditorSetup(TComponent* owner, QWidget* parent) : TStdCustomForm(owner, parent)
{
    SetName(QStringLiteral("frm_StdEditorSetup"));
    SetCaption(QStringLiteral("Настройка"));
    setMinimumSize(520, 400);

    // The frames have the form as their owner; their place in the window comes when Page adds each
    // one to its layout.
    fr_GridSetupList = new Tfr_GridSetup(this);
    fr_GridSetupList->SetName(QStringLiteral("fr_GridSetupList"));
    fr_GrouppingSetup = new Tfr_GrouppingSetup(this);
    fr_GrouppingSetup->SetName(QStringLiteral("fr_GrouppingSetup"));
    fr_TreeCatsSetup = new Tfr_TreeCatsSetup(this);
    fr_TreeCatsSetup->SetName(QStringLiteral("fr_TreeCatsSetup"));

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    tbsColumns = Page(PageControl, QStringLiteral("tbsColumns"), fr_GridSetupList);
    tbsGroupping = Page(PageControl, QStringLiteral("tbsGroupping"), fr_GrouppingSetup);
    tbsTreeCats = Page(PageControl, QStringLiteral("tbsTreeCats"), fr_TreeCatsSetup);
    tbsOther = Page(PageControl, QStringLiteral("tbsOther"), nullptr);
    PageControl->addTab(tbsColumns, QStringLiteral("Колонки"));
    PageControl->addTab(tbsGroupping, QStringLiteral("Группировка"));
    PageControl->addTab(tbsTreeCats, QStringLiteral("Категории"));
    PageControl->addTab(tbsOther, QStringLiteral("Общие"));

    lblAutoShowLevel = new QLabel(QStringLiteral("Уровень автоматического раскрытия:"), tbsOther);
    lblAutoShowLevel->setObjectName(QStringLiteral("lblAutoShowLevel"));
    edtAutoLoadLevel = new QSpinBox(tbsOther);
    edtAutoLoadLevel->setObjectName(QStringLiteral("edtAutoLoadLevel"));
    // The spin box clamps to this range, so a saved level of 150 would show, and be accepted, as
    // 99.
    edtAutoLoadLevel->setRange(0, 99);
    auto* levelRow = new QHBoxLayout;
    levelRow->addWidget(lblAutoShowLevel);
    levelRow->addWidget(edtAutoLoadLevel);
    levelRow->addStretch();
    // The cast holds because Page gives each page a QVBoxLayout.
    auto* other = static_cast<QVBoxLayout*>(tbsOther->layout());
    other->addLayout(levelRow);
    other->addStretch();

    auto* actions = new TActionList(this);
    RestoreDefaultsAction = new TAction(this);
    RestoreDefaultsAction->SetName(QStringLiteral("RestoreDefaultsAction"));
    RestoreDefaultsAction->SetCaption(QStringLiteral("По умолчанию"));
    RestoreDefaultsAction->SetActionList(actions);
    RestoreDefaultsAction->OnExecute = [this](TComponent*) { RestoreDefaults(); };

    auto* defaults = new QPushButton(this);
    defaults->setObjectName(QStringLiteral("btnDefaults"));
    new TButtonActionLink(RestoreDefaultsAction, defaults);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // The buttons only set the modal result; applying is left to the code that called Execute.
    connect(ok, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(defaults);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);
}

void Tfrm_StdEditorSetup::Init(TQvCategoryTree* Tree, TNDBGrid* Grid, const QString& RegSubKey,
                               const QString& AgregateFields, const QString& RootCategories, TSetupModes Modes)
{
    FTree = Tree;
    FGrid = Grid;
    FRegSubKey = RegSubKey;
    FAgregateFields = Split(AgregateFields);
    FModes = Modes;
    FAutoLoadLevel = FDefaultAutoLoadLevel;

    // A tab needs both its object and its mode: without a grid the columns tab stays hidden even
    // if smColumns is requested. tbsOther is not touched here.
    SetTabVisible(tbsColumns, Grid && Modes.Contains(smColumns));
    SetTabVisible(tbsGroupping, Grid && Modes.Contains(smGroupping));
    SetTabVisible(tbsTreeCats, Tree && Modes.Contains(smTreeCats));
    // Has to come before the grouping items, which are taken from the names this frame reads from
    // the grid.
    fr_GridSetupList->SetGrid(Grid);
    fr_GrouppingSetup->SetItems(fr_GridSetupList->ItemNames(), {});
    const QStringList categories = Split(RootCategories);
    fr_TreeCatsSetup->SetItems(categories, {});
    FTreeCats = categories;
    // Defaults are recorded before anything saved is loaded; afterwards the saved values would
    // pass for defaults.
    ReadDefaults();

    // From here on Apply saves and GridColumnsAdded reacts.
    FInitialized = true;
    TRegistry registry;
    // The leading backslash makes the path count from the root key.
    FLoadedSaved = registry.KeyExists(QLatin1Char('\\') + GetFormRegistryKey());
    // Saved columns are applied to the grid at once; with nothing saved the grid is left as it is.
    if (FLoadedSaved) {
        LoadParams();
        ApplyGridColumns();
    } else {
        // Nothing saved: every setting takes its default.
        TStringList none;
        // An empty list has none of the keys, so each lookup in SetFormParams falls back to its
        // default.
        SetFormParams(none);
    }
    // What was just loaded becomes the accepted state, to which Restore returns.
    TakeControls();
    Restore();
}

void Tfrm_StdEditorSetup::ReadDefaults()
{
    FDefaults.Clear();
    fr_GridSetupList->ReadGrid();
    fr_GrouppingSetup->SetSelected(FGroupping);
    fr_TreeCatsSetup->SetSelected(FTreeCats);
    edtAutoLoadLevel->setValue(FDefaultAutoLoadLevel);
    // The qualified call bypasses overrides, so FDefaults is filled without running code of a
    // derived form.
    Tfrm_StdEditorSetup::GetFormParams(FDefaults);
}

bool Tfrm_StdEditorSetup::Execute()
{
    // Drops edits left over from an earlier showing that was cancelled.
    Restore();
    return ShowModal() == mrOk;
}

void Tfrm_StdEditorSetup::ApplyGridColumns()
{
    // A grid without a data source or data set gives a null store.
    TNDataSet* dataSet = FGrid && FGrid->DataSource() ? FGrid->DataSource()->DataSet() : nullptr;
    fr_GridSetupList->ApplyToGrid(FAgregateFields, dataSet ? dataSet->DataStore() : nullptr);
}

// Shows the chosen columns in the grid, accepts the controls and then saves them. Before Init
// there is no registry subkey or set of defaults yet, so saving is skipped.
void Tfrm_StdEditorSetup::Apply()
{
    ApplyGridColumns();
    TakeControls();
    if (FInitialized)
        SaveParams();
}

void Tfrm_StdEditorSetup::TakeControls()
{
    FGroupping = fr_GrouppingSetup->Selected();
    FTreeCats = fr_TreeCatsSetup->Selected();
    FAutoLoadLevel = edtAutoLoadLevel->value();
    // Handing a frame its own selection looks idle but is needed: it makes the current choice the
    // one the frame's Restore returns to.
    fr_GridSetupList->SetSelected(fr_GridSetupList->Selected());
    fr_GrouppingSetup->SetSelected(FGroupping);
    fr_TreeCatsSetup->SetSelected(FTreeCats);
}

void Tfrm_StdEditorSetup::Restore()
{
    // The column frame keeps its accepted selection itself; the other settings come from this
    // form's fields.
    fr_GridSetupList->Restore();
    fr_GrouppingSetup->SetSelected(FGroupping);
    fr_TreeCatsSetup->SetSelected(FTreeCats);
    edtAutoLoadLevel->setValue(FAutoLoadLevel);
}

// Fills only the dialog's controls and frames; the grid and the saved settings stay as they are
// until Apply.
void Tfrm_StdEditorSetup::RestoreDefaults()
{
    TStringList defaults;
    GetDefaultFormParams(defaults);
    SetFormParams(defaults);
}

// With FromGrid the level also goes back to its default, as a grid holds no such value.
void Tfrm_StdEditorSetup::InternalLoadFromControls(bool FromGrid)
{
    fr_GridSetupList->ReadGrid();
    if (FromGrid)
        FAutoLoadLevel = FDefaultAutoLoadLevel;
}

// Rereads the columns from the grid and resets the level, while grouping and categories return to
// their accepted values.
void Tfrm_StdEditorSetup::Refresh()
{
    InternalLoadFromControls(true);
    Restore();
}

void Tfrm_StdEditorSetup::GridColumnsAdded()
{
    if (!FGrid || !FInitialized)
        return;
    // Must be read before SetItems below replaces the names, otherwise each column would count as
    // known.
    const QStringList known = fr_GridSetupList->ItemNames();
    const QStringList defaults = Split(FDefaults.Values(kColumns));
    QStringList names;
    QStringList captions;
    QStringList newDefaults;
    const TNColumns& columns = FGrid->Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        const TNColumn* column = columns[i];
        names += column->FieldName();
        captions += Tfr_GridSetup::ColumnCaption(column);
        // A known column keeps its earlier default, whatever its visibility is now; a new one is a
        // default if it is visible. With A and B known, only A a default, and a visible C added,
        // the defaults become "A;C".
        if (known.contains(column->FieldName()) ? defaults.contains(column->FieldName()) : column->Visible())
            newDefaults += column->FieldName();
    }
    // Updated before LoadParams, because SetFormParams takes its fallback from here.
    FDefaults.SetValue(kColumns, Joined(newDefaults));
    fr_GridSetupList->SetItems(names, captions);
    fr_GrouppingSetup->SetItems(names, {});
    // The saved settings are loaded again so that names of columns which did not exist at Init can
    // now take effect. Without saved settings the selection follows the grid.
    if (FLoadedSaved) {
        LoadParams();
        ApplyGridColumns();
    } else {
        fr_GridSetupList->ReadGrid();
    }
    TakeControls();
    Restore();
}

void Tfrm_StdEditorSetup::GridColumnMoved(TComponent*, int, int) {}

// Reads the controls and not the accepted fields, so what is saved is what the dialog shows.
void Tfrm_StdEditorSetup::GetFormParams(TStrings& Params)
{
    TStdCustomForm::GetFormParams(Params);
    Params.Add(kColumns + QLatin1Char('=') + Joined(fr_GridSetupList->Selected()));
    Params.Add(kGroupping + QLatin1Char('=') + Joined(fr_GrouppingSetup->Selected()));
    Params.Add(kTreeCats + QLatin1Char('=') + Joined(fr_TreeCatsSetup->Selected()));
    Params.Add(kAutoLoadLevel + QLatin1Char('=') + QString::number(edtAutoLoadLevel->value()));
}

void Tfrm_StdEditorSetup::SetFormParams(const TStrings& Params)
{
    TStdCustomForm::SetFormParams(Params);
    // A key that is present but empty is a real choice, such as no grouping, and stays empty; only
    // a missing key takes the default.
    auto listOr = [&](const QString& key, const QString& fallback) {
        return Split(Params.IndexOfName(key) >= 0 ? Params.Values(key) : fallback);
    };
    // Every list frame takes its selection as Restore's state, then shows it.
    fr_GridSetupList->SetSelected(listOr(kColumns, FDefaults.Values(kColumns)));
    fr_GrouppingSetup->SetSelected(listOr(kGroupping, FDefaults.Values(kGroupping)));
    fr_TreeCatsSetup->SetSelected(listOr(kTreeCats, FDefaults.Values(kTreeCats)));
    // A missing or non-numeric level gives the default level.
    edtAutoLoadLevel->setValue(StrToIntDef(Params.Values(kAutoLoadLevel), FDefaultAutoLoadLevel));
}

void Tfrm_StdEditorSetup::GetDefaultFormParams(TStrings& Params) { Params.Assign(FDefaults); }

// The subkey given to Init separates the settings of different hosts; without one, all dialogs of
// the same class share a key.
QString Tfrm_StdEditorSetup::GetFormRegistryKey() const
{
    return Utils::RegFormsPath() + QStringLiteral("EditorSetup\\") + (FRegSubKey.isEmpty() ? ClassName() : FRegSubKey);
}

// A page that is not in the tab control counts as not visible.
bool Tfrm_StdEditorSetup::TabVisible(QWidget* Page) const
{
    const int index = PageControl->indexOf(Page);
    return index >= 0 && PageControl->isTabVisible(index);
}

// A hidden page stays in the tab control with its controls, so its settings are still read and
// saved. An unknown page is ignored.
void Tfrm_StdEditorSetup::SetTabVisible(QWidget* Page, bool Visible)
{
    const int index = PageControl->indexOf(Page);
    if (index >= 0)
        PageControl->setTabVisible(index, Visible);
}

QWidget* Tfrm_StdEditorSetup::ActivePage() const { return PageControl->currentWidget(); }

void Tfrm_StdEditorSetup::SetActivePage(QWidget* Page) { PageControl->setCurrentWidget(Page); }

void Tfrm_StdEditorSetup::AddPage(QWidget* Page, const QString& Caption) { PageControl->addTab(Page, Caption); }

/*
 * Provides the common list window: a toolbar, a filter panel that can be hidden, and a grid fed by
 * a dataset through a data source. The filter panel's controls are found by walking the widgets,
 * and each one is saved under a key built from its object name, so renaming a control loses its
 * saved value. Saving and restoring go through the same search and key functions and must treat
 * each kind of control alike. The dataset is opened on show or on refresh, once it has a data
 * store. Static helpers turn the selected rows into XML for a report and hand report text to the
 * runner.
 */
#include "Veskar/StdListForm.h"

#include "Brondal/DateEdit.h"
#include "Brondal/NDBGrid.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Brondal/Jobresulthandler.h"
#include "Veskar/ReferenceEdit.h"
#include "Veskar/StdCtrls.h"
#include "controls/Menus.h"
#include "rtl/DateTime.h"
#include "rtl/SysUtils.h"
#include "services/ReportRunner.h"
#include "xml/XmlDom.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kFilterPrefix = QStringLiteral("Filter.");
// Has an underscore where the control keys have a dot, so no control name under the "Filter."
// prefix can produce the same key.
const QString kFilterShow = QStringLiteral("Filter_Show");

// Reads the form's ListActions, which must therefore be created before the first call.
TAction* MakeListAction(TStdListForm* form, const QString& name, const QString& caption, const QString& hint)
{
    auto* action = new TAction(form);
    action->SetName(name);
    action->SetCaption(caption);
    action->SetHint(hint);
    action->SetActionList(form->ListActions);
    return action;
}

// Puts exactly one dot between prefix and name: for a control edtName, "Filter." and "Filter" both
// give "Filter.edtName", and an empty prefix gives plain "edtName".
QString KeyOf(const QString& Prefix, const QWidget* Control)
{
    if (Prefix.isEmpty() || Prefix.endsWith(QLatin1Char('.')))
        return Prefix + Control->objectName();
    return Prefix + QLatin1Char('.') + Control->objectName();
}

// The controls a saved filter covers: the named controls of the kinds above,
// found below WinControl (or among Component's components when there is no
// WinControl); a control's own inner widgets are not visited.
bool IsFilterControl(const QWidget* Control)
{
    return qobject_cast<const TCustomReferenceEdit*>(Control) || qobject_cast<const QCheckBox*>(Control)
        || qobject_cast<const QComboBox*>(Control) || qobject_cast<const TRadioGroup*>(Control)
        || qobject_cast<const TNDateEdit*>(Control) || qobject_cast<const QLineEdit*>(Control);
}

void CollectBelow(QWidget* Parent, QList<QWidget*>& Controls)
{
    for (QWidget* child : Parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (IsFilterControl(child)) {
            if (!child->objectName().isEmpty())
                Controls += child;
            // Ends the descent for unnamed controls as well. An editable combo box, for one, holds
            // a QLineEdit of its own, which would otherwise be taken for a separate filter
            // control.
            continue;
        }
        CollectBelow(child, Controls);
    }
}

// WinControl wins when both sources are given; Component is then ignored. Unnamed controls are
// left out since they have no key. Reference editors can opt out through RestoreWithFilter, and a
// callback that returns false drops a control from both saving and restoring.
QList<QWidget*> FilterControls(TComponent* Component, QWidget* WinControl,
                               const TStdListForm::TControlFilterCallback& Callback)
{
    QList<QWidget*> controls;
    if (WinControl) {
        CollectBelow(WinControl, controls);
    } else if (Component) {
        for (int i = 0; i < Component->ComponentCount(); ++i)
            if (auto* widget = dynamic_cast<QWidget*>(Component->Components(i)); widget && IsFilterControl(widget)
                && !widget->objectName().isEmpty())
                controls += widget;
    }
    QList<QWidget*> result;
    for (QWidget* control : controls) {
        if (auto* editor = qobject_cast<TCustomReferenceEdit*>(control); editor && !editor->RestoreWithFilter())
            continue;
        if (Callback && !Callback(control))
            continue;
        result += control;
    }
    return result;
}

// The index of a saved text, or Fallback when it is no number or out of range.
int IndexOf(const QString& Text, int Count, int Fallback)
{
    // The default -2 lies below the accepted range, so text that is no number ends in Fallback.
    // With Count 3, "2" gives 2, "-1" gives -1 (nothing selected), while "3" and "abc" give
    // Fallback.
    const int index = StrToIntDef(Text, -2);
    return index >= -1 && index < Count ? index : Fallback;
}

} // namespace

TStdListForm::TStdListForm(TComponent* owner, QWidget* parent) : TStdCustomForm(owner, parent)
{
    // Comes first because MakeListAction attaches each action to this list.
    ListActions = new TActionList(this);
    ListActions->SetName(QStringLiteral("ListActions"));
    RefreshAction = MakeListAction(this, QStringLiteral("RefreshAction"), QStringLiteral("Обновить"),
                                   QStringLiteral("Обновить список"));
    NewAction = MakeListAction(this, QStringLiteral("NewAction"), QStringLiteral("Создать"), QStringLiteral("Создать"));
    EditAction = MakeListAction(this, QStringLiteral("EditAction"), QStringLiteral("Открыть"),
                                QStringLiteral("Открыть"));
    DeleteAction = MakeListAction(this, QStringLiteral("DeleteAction"), QStringLiteral("Удалить"),
                                  QStringLiteral("Удалить"));
    SetupAction = MakeListAction(this, QStringLiteral("SetupAction"), QStringLiteral("Настроить..."),
                                 QStringLiteral("Настроить форму"));
    act_RestoreFilter = MakeListAction(this, QStringLiteral("act_RestoreFilter"),
                                       QStringLiteral("Восстановить фильтр"), QStringLiteral("Восстановить фильтр"));
    FilterPnlAction = MakeListAction(this, QStringLiteral("FilterPnlAction"), QStringLiteral("Панель фильтра"),
                                     QStringLiteral("Панель фильтра"));
    FilterPnlAction->SetAutoCheck(true);
    RefreshAction->SetShortCut(116);   // F5
    RefreshAction->OnExecute = [this](TComponent* sender) { RefreshActionExecute(sender); };
    SetupAction->OnExecute = [this](TComponent* sender) { SetupActionExecute(sender); };
    act_RestoreFilter->OnExecute = [this](TComponent* sender) { RestoreFilterExecute(sender); };
    // The panel is created further down; the lambda reads the member only when the action runs, so
    // this order works.
    FilterPnlAction->OnExecute = [this](TComponent*) { pnl_StdListFilter->setVisible(FilterPnlAction->Checked()); };

    cds = new TNDataSet(this);
    cds->SetName(QStringLiteral("cds"));
    ds = new TDataSource(this);
    ds->SetName(QStringLiteral("ds"));
    ds->SetDataSet(cds);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    // This order is the order of the toolbar buttons. act_RestoreFilter gets no button here.
    for (TAction* action : {RefreshAction, NewAction, EditAction, DeleteAction, FilterPnlAction, SetupAction}) {
        auto* qaction = ToolBar->addAction(action->Caption());
        new TActionLink(action, qaction, false);
    }
    pnl_StdListFilter = new QWidget(this);
    pnl_StdListFilter->setObjectName(QStringLiteral("pnl_StdListFilter"));
    // Hidden to match the unchecked FilterPnlAction; SetFormParams later sets both together.
    pnl_StdListFilter->hide();
    Grid = new TNDBGrid(this, this);
    Grid->SetName(QStringLiteral("Grid"));
    Grid->SetDataSource(ds);
    PopupMenu = new TPopupMenu(this);
    PopupMenu->SetName(QStringLiteral("PopupMenu"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(pnl_StdListFilter);
    layout->addWidget(Grid, 1);
}

// Name and flag are stored before the inherited Init hooks the form into Obj. Neither the data nor
// the saved filter is loaded here.
void TStdListForm::Init(const QString& Name, IClientObject* Obj, const QString& Params, bool Flag)
{
    FListName = Name;
    FListFlag = Flag;
    TStdCustomForm::Init(Obj, Params);
}

void TStdListForm::GetFormParams(TStrings& Params)
{
    TStdCustomForm::GetFormParams(Params);
    // Because the panel is passed, only controls below it are saved, not the form's other
    // components.
    GetFilterFromParams(Params, this, pnl_StdListFilter, nullptr, kFilterPrefix);
    Params.SetValue(kFilterShow, FilterPnlAction->Checked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void TStdListForm::SetFormParams(const TStrings& Params)
{
    TStdCustomForm::SetFormParams(Params);
    SetFilterFromParams(Params, this, pnl_StdListFilter, nullptr, kFilterPrefix);
    // A missing or unreadable value counts as 0 and hides the panel. The panel's visibility is set
    // directly as well, so it does not depend on SetChecked running the action's handler.
    FilterPnlAction->SetChecked(StrToIntDef(Params.Values(kFilterShow), 0) != 0);
    pnl_StdListFilter->setVisible(FilterPnlAction->Checked());
}

void TStdListForm::RefreshList(bool KeepPosition)
{
    // A closed dataset is only opened, as there is no position to keep and opening already fetches
    // the rows; without a data store nothing happens.
    if (!cds->Active()) {
        if (cds->DataStore())
            cds->Open();
        return;
    }
    // 0 stands for no position to return to. The bookmark is checked again after the refresh
    // because its row may be gone by then.
    const TBookmark bookmark = KeepPosition ? cds->Bookmark() : 0;
    cds->Refresh();
    if (bookmark && cds->BookmarkValid(bookmark))
        cds->GotoBookmark(bookmark);
}

void TStdListForm::RefreshActionExecute(TComponent*) { RefreshList(true); }

void TStdListForm::SetupActionExecute(TComponent*) {}

// A changed filter gives another set of rows, so the old position is not sought again.
void TStdListForm::FilterControlClick(TComponent*) { RefreshList(false); }

// Reads back everything SetFormParams covers, including whether the panel is shown, and does not
// itself refresh the list.
void TStdListForm::RestoreFilterExecute(TComponent*) { LoadParams(); }

void TStdListForm::showEvent(QShowEvent* event)
{
    // The inherited call goes first since it runs OnShow on the first show; a handler that assigns
    // the data store or opens the dataset there is taken into account by the check below.
    TStdCustomForm::showEvent(event);
    if (!cds->Active() && cds->DataStore())
        cds->Open();
}

TNColumn* TStdListForm::AddTitleImageColumn()
{
    TNColumn* column = Grid->Columns().Add();
    column->SetFieldName(QStringLiteral("TitleImageIndex"));
    column->SetTitleCaption(QStringLiteral(" "));
    column->SetWidth(20);
    // Moves the new column to the front, ahead of the columns already in the grid. Each call adds
    // another column, so call it once per grid.
    column->SetIndex(0);
    return column;
}

// Writes the shown columns under COLUMNS and the selected rows under ROWS, each row holding its
// display texts as attributes named after the fields. Without a selection ROWS stays empty. Two
// columns on the same field share one attribute per row, and field names must be valid XML
// attribute names.
void TStdListForm::DataSetToElement(IXMLDOMElement& Element, TNDataSet* DataSet, TNDBGrid* Grid,
                                    const QString& RegKey, const QString& Caption)
{
    Element.setAttribute(QStringLiteral("REGKEY"), RegKey);
    Element.setAttribute(QStringLiteral("CAPTION"), Caption);
    IXMLDOMDocument doc = Element.ownerDocument();
    std::vector<TNColumn*> shown;
    IXMLDOMElement columns = Element.appendChild(doc.createElement(QStringLiteral("COLUMNS")));
    for (int i = 0; i < Grid->Columns().VisibleCount(); ++i) {
        TNColumn* column = Grid->Columns().VisibleColumn(i);
        // A column without a field has no text to export; leaving it out of the list here keeps
        // the rows in step with COLUMNS.
        if (!column->Field())
            continue;
        shown.push_back(column);
        IXMLDOMElement item = columns.appendChild(doc.createElement(QStringLiteral("COLUMN")));
        item.setAttribute(QStringLiteral("FIELD"), column->FieldName());
        item.setAttribute(QStringLiteral("TITLE"), column->Title().Caption);
        item.setAttribute(QStringLiteral("WIDTH"), QString::number(column->Width()));
    }
    IXMLDOMElement rows = Element.appendChild(doc.createElement(QStringLiteral("ROWS")));
    for (TBookmark bookmark : Grid->SelectedRows().Bookmarks()) {
        const int row = DataSet->RowOfRowID(DataSet->BookmarkToRowID(bookmark));
        // A selected bookmark that no longer leads to a row is passed over, so ROWS may hold fewer
        // entries than the selection.
        if (row < 0)
            continue;
        IXMLDOMElement item = rows.appendChild(doc.createElement(QStringLiteral("ROW")));
        for (const TNColumn* column : shown)
            item.setAttribute(column->FieldName(), DataSet->RowDisplayText(row, column->Field()));
    }
}

bool TStdListForm::RunReportFile(IExecXMLResult*, const QString& Text, const QString& Template, int Mode)
{
    return Services::ReportRunner()->runReportFile(Text, Template, Mode);
}

// Goes from the controls to Params, whatever the name suggests: each control's state is written
// under its key, and lines with other names stay. QLineEdit is tested last so that a more special
// editor built on it would meet its own branch first.
void TStdListForm::GetFilterFromParams(TStrings& Params, TComponent* Component, QWidget* WinControl,
                                       const TControlFilterCallback& ControlFilterCallback, const QString& Prefix)
{
    for (QWidget* control : FilterControls(Component, WinControl, ControlFilterCallback)) {
        const QString key = KeyOf(Prefix, control);
        if (auto* editor = qobject_cast<TCustomReferenceEdit*>(control)) {
            Params.SetValue(key, VarToStr(editor->Value()));
            // The shown text is saved beside the value, so that restoring can display it without
            // looking the reference up.
            Params.SetValue(key + QStringLiteral(".Text"), editor->Text());
        } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
            Params.SetValue(key, box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            // The position is saved, not the text: reordering or inserting entries changes what an
            // already saved filter selects.
            Params.SetValue(key, QString::number(combo->currentIndex()));
        } else if (auto* group = qobject_cast<TRadioGroup*>(control)) {
            Params.SetValue(key, QString::number(group->ItemIndex()));
        } else if (auto* date = qobject_cast<TNDateEdit*>(control)) {
            Params.SetValue(key, date->IsEmpty() ? QString() : DateTimeToQDate(date->Date()).toString(Qt::ISODate));
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            Params.SetValue(key, edit->text());
        }
        // An empty value removes the line: write the key itself so the control
        // is emptied on reading back.
        if (Params.IndexOfName(key) < 0)
            Params.Add(key + QLatin1Char('='));
    }
}

// A control whose key is missing keeps its state, while a key with an empty value resets it. That
// is why saving writes a line even for an empty control.
void TStdListForm::SetFilterFromParams(const TStrings& Params, TComponent* Component, QWidget* WinControl,
                                       const TControlFilterCallback& ControlFilterCallback, const QString& Prefix)
{
    for (QWidget* control : FilterControls(Component, WinControl, ControlFilterCallback)) {
        const QString key = KeyOf(Prefix, control);
        if (Params.IndexOfName(key) < 0)
            continue;
        const QString value = Params.Values(key);
        if (auto* editor = qobject_cast<TCustomReferenceEdit*>(control)) {
            // A blank value becomes Null rather than an empty string, and the saved text is then
            // dropped too, so the editor cannot show a name without a value behind it.
            editor->SetValue(value.trimmed().isEmpty() ? Variant::Null() : Variant(value));
            editor->SetText(value.trimmed().isEmpty() ? QString() : Params.Values(key + QStringLiteral(".Text")));
            editor->SetHint(editor->Text());
        } else if (auto* box = qobject_cast<TCheckBox*>(control)) {
            // TCheckBox has its own SetChecked, so it is tried before the plain QCheckBox branch.
            box->SetChecked(value.trimmed() == QStringLiteral("1"));
        } else if (auto* plainBox = qobject_cast<QCheckBox*>(control)) {
            plainBox->setChecked(value.trimmed() == QStringLiteral("1"));
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            // An index that no longer fits selects the first entry, or nothing in an empty box:
            // with 3 entries "7" gives 0. A saved "-1" stays -1. The radio group below falls back
            // to no selection instead.
            combo->setCurrentIndex(IndexOf(value, combo->count(), combo->count() > 0 ? 0 : -1));
        } else if (auto* group = qobject_cast<TRadioGroup*>(control)) {
            group->SetItemIndex(IndexOf(value, group->Count(), -1));
        } else if (auto* date = qobject_cast<TNDateEdit*>(control)) {
            TDateTime parsed;
            // Text that does not parse, the empty one of a cleared editor included, sets the
            // default TDateTime; a time part is cut off.
            date->SetDate(TryStoreStrToDateTime(value, parsed) ? DateOf(parsed) : TDateTime());
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->setText(value);
        }
    }
}

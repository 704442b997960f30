/*
 * Lets the user move items between an available and a selected list and order the selected ones;
 * the grid variant does this for a grid's columns. The name lists are the real state, and both
 * list widgets are rebuilt from them after a change. User edits end in Change, which redraws and
 * calls OnChange, once per batch when inside BeginUpdate and EndUpdate. For a grid, ReadGrid loads
 * the columns and ApplyToGrid writes visibility and order back, so nothing reaches the grid until
 * that call.
 */
#include "Veskar/ListSelect_Frame.h"

#include "Brondal/NColumn.h"
#include "Brondal/NDBGrid.h"
#include "Brondal/Fields.h"
#include "Brondal/NDataStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Reads frame->FrameActions, so the constructor has to create that list before the first action.
TAction* FrameAction(Tfr_ListSelect* frame, const QString& name, const QString& caption, const QString& hint)
{
    auto* action = new TAction(frame);
    action->SetName(name);
    action->SetCaption(caption);
    action->SetHint(hint);
    action->SetActionList(frame->FrameActions);
    return action;
}

QToolButton* ActionButton(QWidget* parent, TAction* action)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("btn_") + action->Name());
    new TButtonActionLink(action, button);
    return button;
}

// Adding the list to the layout makes the box its parent in place of the frame.
QWidget* Titled(QWidget* parent, const QString& title, QListWidget* list)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(title, box));
    layout->addWidget(list, 1);
    return box;
}

} // namespace

// ---- Tfr_ListSelect ------------------------------------------------------------------

Tfr_ListSelect::Tfr_ListSelect(TComponent* owner, QWidget* parent) : TStdFrame(owner, parent)
{
    FrameActions = new TActionList(this);
    actAdd = FrameAction(this, QStringLiteral("actAdd"), QStringLiteral(">"), QStringLiteral("Добавить"));
    actRemove = FrameAction(this, QStringLiteral("actRemove"), QStringLiteral("<"), QStringLiteral("Убрать"));
    actUp = FrameAction(this, QStringLiteral("actUp"), QStringLiteral("↑"), QStringLiteral("Выше"));
    actDown = FrameAction(this, QStringLiteral("actDown"), QStringLiteral("↓"), QStringLiteral("Ниже"));
    actRestore = FrameAction(this, QStringLiteral("actRestore"), QStringLiteral("↺"),
                             QStringLiteral("Восстановить исходные"));
    actAdd->OnExecute = [this](TComponent*) { SelectItems(Picked(lbAvailable)); };
    actRemove->OnExecute = [this](TComponent*) { UnselectItems(Picked(lbSelected)); };
    actUp->OnExecute = [this](TComponent*) {
        for (const QString& name : Picked(lbSelected))
            MoveItem(name, -1);
    };
    // Goes from the bottom up so that neighbours don't swap back. With A and B picked in A, B, C,
    // moving B first gives A, C, B and then A gives C, A, B; starting with A would end at A, B, C
    // again. The names are gathered beforehand because each move rebuilds the lists and loses the
    // highlight.
    actDown->OnExecute = [this](TComponent*) {
        const QStringList picked = Picked(lbSelected);
        for (auto it = picked.rbegin(); it != picked.rend(); ++it)
            MoveItem(*it, 1);
    };
    actRestore->OnExecute = [this](TComponent*) { Restore(); };
    actRestore->OnUpdate = [this](TComponent*) { actRestore->SetEnabled(FChanged); };

    lbAvailable = new QListWidget(this);
    lbAvailable->setObjectName(QStringLiteral("lbAvailable"));
    lbAvailable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbSelected = new QListWidget(this);
    lbSelected->setObjectName(QStringLiteral("lbSelected"));
    lbSelected->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    for (TAction* action : {actAdd, actRemove, actUp, actDown, actRestore})
        buttons->addWidget(ActionButton(this, action));
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Titled(this, QStringLiteral("Доступные:"), lbAvailable), 1);
    layout->addLayout(buttons);
    layout->addWidget(Titled(this, QStringLiteral("Выбранные:"), lbSelected), 1);
}

// Missing captions are filled with names: names A, B, C with the single caption "x" give "x", B,
// C. Selected names that are no longer items drop out and the rest keep their order. OnChange is
// not called and the state Restore returns to is left alone.
void Tfr_ListSelect::SetItems(const QStringList& Names, const QStringList& Captions)
{
    FNames = Names;
    FCaptions = Captions;
    while (FCaptions.size() < FNames.size())
        FCaptions += FNames[FCaptions.size()];
    QStringList kept;
    for (const QString& name : FSelected)
        if (FNames.contains(name))
            kept += name;
    FSelected = kept;
    FitListsToCaptions();
    ShowLists();
}

QString Tfr_ListSelect::CaptionOf(const QString& Name) const
{
    const int index = int(FNames.indexOf(Name));
    return index < 0 ? Name : FCaptions[index];
}

bool Tfr_ListSelect::IsSelected(const QString& Name) const { return FSelected.contains(Name); }

// Sets the state that Restore goes back to, without calling OnChange. Unknown and repeated names
// are skipped: with items A, B, C, the names C, X, C, A select C, A.
void Tfr_ListSelect::SetSelected(const QStringList& Names)
{
    FSelected.clear();
    for (const QString& name : Names)
        if (FNames.contains(name) && !FSelected.contains(name))
            FSelected += name;
    FApplied = FSelected;
    FChanged = false;
    ShowLists();
}

// Does not ask CanSelect; SelectItems does that before it calls here. An unknown name becomes a
// new item, while for a known one Caption is ignored.
void Tfr_ListSelect::Append(const QString& Name, const QString& Caption)
{
    if (FSelected.contains(Name))
        return;
    if (!FNames.contains(Name)) {
        FNames += Name;
        FCaptions += Caption.isEmpty() ? Name : Caption;
    }
    FSelected += Name;
    Change();
}

void Tfr_ListSelect::Remove(const QString& Name)
{
    if (FSelected.removeAll(Name) > 0)
        Change();
}

// Only the outermost call of a nested batch fires, and only if something changed meanwhile. A call
// without an open batch does nothing.
void Tfr_ListSelect::EndUpdate()
{
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FChangePending)
        Change();
}

void Tfr_ListSelect::SelectItems(const QStringList& Names)
{
    BeginUpdate();
    for (const QString& name : Names)
        if (FNames.contains(name) && !FSelected.contains(name) && CanSelect(name))
            Append(name);
    EndUpdate();
}

void Tfr_ListSelect::UnselectItems(const QStringList& Names)
{
    BeginUpdate();
    for (const QString& name : Names)
        if (FSelected.contains(name) && CanUnselect(name))
            Remove(name);
    EndUpdate();
}

void Tfr_ListSelect::SelectAll()
{
    const QStringList names = FNames;
    SelectItems(names);
}

void Tfr_ListSelect::UnselectAll()
{
    // Copied because Remove shrinks FSelected while UnselectItems is still looping over the names
    // it was given.
    const QStringList selected = FSelected;
    UnselectItems(selected);
}

void Tfr_ListSelect::MoveItem(const QString& Name, int Delta)
{
    const int from = int(FSelected.indexOf(Name));
    if (from < 0)
        return;
    // Clamped to the list's ends: in a list of three, moving the first item by -1 gives 0 again,
    // which counts as no change.
    const int to = qBound(0, from + Delta, int(FSelected.size()) - 1);
    if (to == from)
        return;
    FSelected.move(from, to);
    Change();
}

// Inside a batch this only notes that a change is due. Otherwise the lists are redrawn before
// OnChange, so the handler finds them up to date.
void Tfr_ListSelect::Change()
{
    if (FUpdateCount > 0) {
        FChangePending = true;
        return;
    }
    FChangePending = false;
    FChanged = true;
    ShowLists();
    if (OnChange)
        OnChange(this);
}

// Bypasses Change, which would mark the selection as changed again, so OnChange fires even inside
// a batch. Applied names that SetItems has since removed are left out.
void Tfr_ListSelect::Restore()
{
    FSelected.clear();
    for (const QString& name : FApplied)
        if (FNames.contains(name))
            FSelected += name;
    ShowLists();
    FChanged = false;
    if (OnChange)
        OnChange(this);
}

void Tfr_ListSelect::FitListsToCaptions()
{
    // Both lists as wide as the longest caption, since any item may move to either.
    int text = 0;
    for (const QString& caption : FCaptions)
        text = std::max(text, lbSelected->fontMetrics().horizontalAdvance(caption));
    // Room for what surrounds the text: with a frame of 1, a scroll bar of 16 and a margin of 3
    // pixels it is 2 + 16 + 12 = 30, so a caption of 120 needs 150.
    const int chrome = 2 * lbSelected->frameWidth() + lbSelected->verticalScrollBar()->sizeHint().width()
        + 4 * lbSelected->style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
    for (QListWidget* list : {lbAvailable, lbSelected})
        list->setMinimumWidth(text + chrome);
}

// Selected items appear in the order chosen, available ones in the order of FNames. Each row
// carries its name in UserRole, since the visible text is a caption and may not identify the item.
void Tfr_ListSelect::ShowLists()
{
    lbAvailable->clear();
    lbSelected->clear();
    for (const QString& name : FSelected) {
        auto* item = new QListWidgetItem(CaptionOf(name), lbSelected);
        item->setData(Qt::UserRole, name);
    }
    for (int i = 0; i < FNames.size(); ++i) {
        if (FSelected.contains(FNames[i]))
            continue;
        auto* item = new QListWidgetItem(FCaptions[i], lbAvailable);
        item->setData(Qt::UserRole, FNames[i]);
    }
}

// Walks the rows from top to bottom, so the names come in list order, which the up and down
// actions depend on.
QStringList Tfr_ListSelect::Picked(QListWidget* List) const
{
    QStringList names;
    for (int i = 0; i < List->count(); ++i)
        if (List->item(i)->isSelected())
            names += List->item(i)->data(Qt::UserRole).toString();
    return names;
}

// ---- Tfr_GridSetup ---------------------------------------------------------------------

Tfr_GridSetup::Tfr_GridSetup(TComponent* owner, QWidget* parent) : Tfr_ListSelect(owner, parent) {}

void Tfr_GridSetup::SetGrid(TNDBGrid* Grid)
{
    FGrid = Grid;
    ReadGrid();
}

void Tfr_GridSetup::ReadGrid()
{
    QStringList names;
    QStringList captions;
    QStringList shown;
    if (FGrid) {
        const TNColumns& columns = FGrid->Columns();
        for (int i = 0; i < columns.Count(); ++i) {
            const TNColumn* column = columns[i];
            names += column->FieldName();
            captions += ColumnCaption(column);
            if (column->Visible())
                shown += column->FieldName();
        }
    }
    // Items go first, because SetSelected accepts only names that are already items.
    SetItems(names, captions);
    SetSelected(shown);
}

// A label equal to the field name says nothing new, so the hint is tried before falling back to
// it. With no title caption, field and label "AMT" and the hint "Amount", the result is "Amount".
QString Tfr_GridSetup::ColumnCaption(const TNColumn* Column)
{
    if (!Column->Title().Caption.isEmpty())
        return Column->Title().Caption;
    if (const TField* field = Column->Field(); field && field->DisplayLabel() != field->FieldName())
        return field->DisplayLabel();
    return Column->Title().Hint.isEmpty() ? Column->FieldName() : Column->Title().Hint;
}

TNColumn* Tfr_GridSetup::ColumnOf(const QString& FieldName) const
{
    return FGrid ? FGrid->Columns().ColumnByName(FieldName) : nullptr;
}

bool Tfr_GridSetup::HoldsColumn(const TNColumn* Column) const { return Column && IsSelected(Column->FieldName()); }

void Tfr_GridSetup::AppendColumn(TNColumn* Column)
{
    if (Column)
        Append(Column->FieldName(), ColumnCaption(Column));
}

void Tfr_GridSetup::RemoveColumn(const TNColumn* Column)
{
    if (Column)
        Remove(Column->FieldName());
}

// A missing hook or a name without a grid column counts as permission.
bool Tfr_GridSetup::CanSelect(const QString& Name)
{
    TNColumn* column = ColumnOf(Name);
    return !column || !CanBeVisibleHook || CanBeVisibleHook(column);
}

bool Tfr_GridSetup::CanUnselect(const QString& Name)
{
    TNColumn* column = ColumnOf(Name);
    return !column || !CanBeInvisibleHook || CanBeInvisibleHook(column);
}

void Tfr_GridSetup::ApplyToGrid(const QStringList& AgregateFields, TNDataStore* Store)
{
    if (!FGrid)
        return;
    TNColumns& columns = FGrid->Columns();
    {
        // Lives to the end of this block, so it spans both the visibility changes and the moves.
        TNColumns::TUpdate update(columns);
        for (int i = 0; i < columns.Count(); ++i) {
            TNColumn* column = columns[i];
            bool visible = IsSelected(column->FieldName());
            // Asked after the user's choice is read, so the hook has the last word on the column.
            if (CheckVisibleHook)
                CheckVisibleHook(column, visible);
            column->SetVisible(visible);
        }
        // Selected columns are placed at the front in list order and the others follow. With
        // columns A, B, C, D and the selection C, A, moving C to 0 and A to 1 gives C, A, B, D. A
        // name without a column takes no place.
        int place = 0;
        for (const QString& name : Selected())
            if (TNColumn* column = columns.ColumnByName(name))
                columns.Move(column->Index(), place++);
    }
    if (!Store || !IsFetchedHook)
        return;
    // Runs after the visibility is set, so the hook can go by the column's new state. A column it
    // reports as not fetched has its field marked LocalOnly; names without a column or a field are
    // skipped.
    for (const QString& name : AgregateFields) {
        TNColumn* column = columns.ColumnByName(name);
        TNFieldDataItem* field = column ? Store->FieldData().Find(name) : nullptr;
        if (field)
            field->LocalOnly = !IsFetchedHook(column);
    }
}

/*
 * Keeps a tree of menu items and rebuilds a QMenu from it each time the menu is about to show.
 * PreparePopup runs first so that handlers and actions can settle the items' state, and FillQMenu
 * then copies that state into Qt actions. A triggered action leads back to TMenuItem::Click. A
 * parent frees its sub-items, and an item's FParent matches the one list that holds it, which
 * Insert and Remove keep in step.
 */
#include "controls/Menus.h"

#include "services/Guard.h"
#include "controls/ImageList.h"

#include <QAction>
#include <QMenu>
#include <QWidget>
#include <algorithm>

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem()
{
    // The listener captures this, so it must be removed before the item goes. Detaching from the
    // parent at the end keeps a dangling pointer out of its list.
    SetAction(nullptr);
    Clear();
    if (FParent)
        FParent->Remove(this);
}

QString TMenuItem::Caption() const { return FAction && !FOwnCaption ? FAction->Caption() : FCaption; }
QString TMenuItem::Hint() const { return FAction && !FOwnHint ? FAction->Hint() : FHint; }

void TMenuItem::SetCaption(const QString& caption)
{
    FCaption = caption;
    // Only a caption set while an action is bound overrides the action's. One set earlier is kept
    // in FCaption and shows again once the action is gone.
    FOwnCaption = FAction != nullptr;
}

void TMenuItem::SetHint(const QString& hint)
{
    FHint = hint;
    FOwnHint = FAction != nullptr;
}
// These four have no override: while an action is bound, the values stored by their setters have
// no effect.
bool TMenuItem::Enabled() const { return FAction ? FAction->Enabled() : FEnabled; }
bool TMenuItem::Visible() const { return FAction ? FAction->Visible() : FVisible; }
bool TMenuItem::Checked() const { return FAction ? FAction->Checked() : FChecked; }
int TMenuItem::ImageIndex() const { return FAction ? FAction->ImageIndex() : FImageIndex; }

void TMenuItem::SetAction(TCustomAction* action)
{
    if (action == FAction)
        return;
    // The token belongs to the old action, so it is given back before FAction changes.
    if (FAction)
        FAction->RemoveListener(FActionToken);
    FAction = action;
    FActionToken = 0;
    FOwnCaption = false;
    FOwnHint = false;
    if (action)
        FActionToken = action->AddListener([this](TCustomAction::TChange change) {
            // Clearing the pointer makes the item fall back to its own fields and keeps SetAction
            // from calling RemoveListener on a destroyed action.
            if (change == TCustomAction::TChange::Destroyed) {
                FAction = nullptr;
                FActionToken = 0;
            }
        });
}

void TMenuItem::Click()
{
    if (OnClick)
        OnClick(this);
    else if (FAction)
        FAction->Execute();
}

int TMenuItem::IndexOf(TMenuItem* item) const
{
    auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

TMenuItem* TMenuItem::Find(const QString& caption) const
{
    // Only direct sub-items are searched and the first match wins; "&Open" is found by "open".
    const QString wanted = QString(caption).remove(QLatin1Char('&'));
    for (TMenuItem* item : FItems)
        if (item->Caption().remove(QLatin1Char('&')).compare(wanted, Qt::CaseInsensitive) == 0)
            return item;
    return nullptr;
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (!item || item == this)
        return;
    if (item->FParent)
        item->FParent->Remove(item);
    // Clamped after the item has left its old parent, since that may be this one. Adding an item
    // already in a list of three passes index 3, which becomes 2, so it moves to the end.
    index = std::clamp(index, 0, Count());
    FItems.insert(FItems.begin() + index, item);
    item->FParent = this;
}

void TMenuItem::Remove(TMenuItem* item)
{
    auto it = std::find(FItems.begin(), FItems.end(), item);
    if (it == FItems.end())
        return;
    FItems.erase(it);
    item->FParent = nullptr;
}

void TMenuItem::Delete(int index)
{
    // at() throws for an index out of range, before anything is detached or freed.
    TMenuItem* item = FItems.at(size_t(index));
    Remove(item);
    TComponent::Free(item);
}

void TMenuItem::Clear()
{
    while (!FItems.empty())
        Delete(Count() - 1);
}

// The root item has no owner, so the destructor has to free it.
TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), FItems(new TMenuItem(nullptr)) {}

TPopupMenu::~TPopupMenu()
{
    TComponent::Free(FItems);
}

namespace {
void UpdateItemActions(const TMenuItem* parent)
{
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* item = parent->Items(i);
        if (item->Action())
            item->Action()->Update();
        // Hidden items are visited too, because an update may change whether they are visible.
        UpdateItemActions(item);
    }
}

void FillMenu(QMenu* menu, const TMenuItem* parent, const TImageList* images)
{
    // A separator whose neighbours are hidden goes too, as the VCL menus reduce their lines.
    menu->setSeparatorsCollapsible(true);
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* item = parent->Items(i);
        // Skipping a hidden item also leaves out everything below it.
        if (!item->Visible())
            continue;
        if (item->IsLine()) {
            menu->addSeparator();
            continue;
        }
        QAction* qaction = nullptr;
        if (item->Count() > 0) {
            QMenu* sub = menu->addMenu(item->Caption());
            FillMenu(sub, item, images);
            qaction = sub->menuAction();
        } else {
            // Only items without sub-items are connected to Click; an item with sub-items just
            // opens its submenu.
            qaction = menu->addAction(item->Caption());
            // Items live until the next aboutToShow rebuilds them, so the pointer holds while shown.
            QObject::connect(qaction, &QAction::triggered, menu, [item] { runGuarded([item] { item->Click(); }); });
        }
        qaction->setObjectName(item->Name());
        qaction->setEnabled(item->Enabled());
        qaction->setStatusTip(item->Hint());
        // Triggering a checkable QAction flips its own state, but the next rebuild reads the
        // item's state again.
        qaction->setCheckable(item->Checked());
        qaction->setChecked(item->Checked());
        if (images && item->ImageIndex() >= 0)
            qaction->setIcon(images->Icon(item->ImageIndex()));
        if (item->Default()) {
            QFont font = qaction->font();
            font.setBold(true);
            qaction->setFont(font);
            menu->setDefaultAction(qaction);
        }
    }
}
}

void TPopupMenu::PreparePopup()
{
    // OnPopup comes first because it may add items or bind actions, which the update pass must
    // then reach.
    if (OnPopup)
        OnPopup(this);
    UpdateItemActions(FItems);
}

void TPopupMenu::FillQMenu(QMenu* menu) const
{
    // Without clearing, each showing would append the items again.
    menu->clear();
    FillMenu(menu, FItems, FImages);
}

QMenu* TPopupMenu::CreateQMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(Name());
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
        // The result is not checked, so the menu is filled even when the guarded call reports
        // failure.
        runGuarded([this] { PreparePopup(); });
        FillQMenu(menu);
    });
    return menu;
}

void TPopupMenu::Popup(const QPoint& screenPos, QWidget* parent)
{
    QMenu* menu = CreateQMenu(parent);
    // exec returns only after the menu has closed, so it can be deleted right away.
    menu->exec(screenPos);
    delete menu;
}

TPopupMenuBinding::TPopupMenuBinding(QWidget* control, TPopupMenu* menu) : QObject(control), FMenu(menu)
{
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(control, &QWidget::customContextMenuRequested, this, [this, control](const QPoint& pos) {
        // A handler that fails suppresses the popup. FMenu is read only afterwards, so a menu
        // swapped in by the handler is used for this same request.
        if (OnContextPopup && !runGuarded([&] { OnContextPopup(pos); }))
            return;
        if (FMenu)
            FMenu->Popup(control->mapToGlobal(pos), control);
    });
}

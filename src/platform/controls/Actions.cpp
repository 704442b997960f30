/*
 * Keeps the state of user actions apart from the Qt objects that show it. A setter that changes a
 * value tells the action's listeners, and a link, listening to one action, pushes the state into
 * its QAction or button. In the other direction a trigger or click reaches Execute, which calls
 * OnUpdate before it looks at the enabled flag. The pump watches application events and queues a
 * pass over the live action lists, so that OnUpdate handlers can refresh the flags. LinkFormAction
 * joins an action, its list and a form's QAction in the order the link needs.
 */
#include "controls/Actions.h"

#include "services/Guard.h"
#include "controls/ImageList.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

namespace {

std::vector<TActionList*>& LiveActionLists()
{
    // A function-local static exists from the first call on, so a list created during static
    // initialisation can register too.
    static std::vector<TActionList*> lists;
    return lists;
}

// Delphi virtual keys that differ from Qt's key codes.
struct TKeyPair { int Vk; Qt::Key Key; };
constexpr TKeyPair kKeys[] = {
    {8, Qt::Key_Backspace}, {9, Qt::Key_Tab}, {13, Qt::Key_Return}, {27, Qt::Key_Escape},
    {32, Qt::Key_Space}, {33, Qt::Key_PageUp}, {34, Qt::Key_PageDown}, {35, Qt::Key_End},
    {36, Qt::Key_Home}, {37, Qt::Key_Left}, {38, Qt::Key_Up}, {39, Qt::Key_Right},
    {40, Qt::Key_Down}, {45, Qt::Key_Insert}, {46, Qt::Key_Delete}, {107, Qt::Key_Plus},
    {109, Qt::Key_Minus},
};

int QtKeyOf(int vk)
{
    for (const TKeyPair& p : kKeys)
        if (p.Vk == vk)
            return p.Key;
    // Qt gives digits and capital letters their character codes, the same numbers as the virtual
    // keys, so they pass unchanged.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return vk;
    // The function keys are consecutive on both sides: 116 gives Key_F1 + 4, which is F5.
    if (vk >= 112 && vk <= 135)   // F1..F24
        return Qt::Key_F1 + (vk - 112);
    return 0;
}

int VkOf(int key)
{
    for (const TKeyPair& p : kKeys)
        if (p.Key == key)
            return p.Vk;
    // The keypad's Enter also becomes 13. The way back gives Key_Return, so this key does not
    // survive a round trip.
    if (key == Qt::Key_Enter)
        return 13;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    return 0;
}

} // namespace

QKeySequence ShortCutToKeySequence(TShortCut shortCut)
{
    // The low byte holds the virtual key, the higher bits the modifier flags. A key with no
    // mapping gives an empty sequence, whatever its modifiers.
    const int key = QtKeyOf(shortCut & 0xFF);
    if (!key)
        return {};
    int modifiers = 0;
    if (shortCut & scShift) modifiers |= Qt::SHIFT;
    if (shortCut & scCtrl) modifiers |= Qt::CTRL;
    if (shortCut & scAlt) modifiers |= Qt::ALT;
    return QKeySequence(key | modifiers);
}

TShortCut KeySequenceToShortCut(const QKeySequence& sequence)
{
    // A shortcut number holds one chord only, so an empty sequence or one of several chords, such
    // as Ctrl+K, Ctrl+S, gives 0.
    if (sequence.count() != 1)
        return 0;
    const QKeyCombination combination = sequence[0];
    const int vk = VkOf(combination.key());
    if (!vk)
        return 0;
    const Qt::KeyboardModifiers m = combination.keyboardModifiers();
    return vk | (m & Qt::ShiftModifier ? scShift : 0) | (m & Qt::ControlModifier ? scCtrl : 0)
        | (m & Qt::AltModifier ? scAlt : 0);
}

TCustomAction::TCustomAction(TComponent* owner) : TComponent(owner) {}

TCustomAction::~TCustomAction()
{
    // Done while the listeners are still attached: they get a last State change from an action
    // that is whole, and the list no longer points to it.
    SetActionList(nullptr);
    // On Destroyed a link clears its action pointer and token, so its own destructor will not call
    // RemoveListener on an action that is gone.
    const auto listeners = std::move(FListeners);
    for (const auto& [token, listener] : listeners)
        listener(TChange::Destroyed);
}

// Setting an equal value returns before Changed, so an OnUpdate handler may set the same flags at
// every pass without making the links sync again.
#define QUARN2_ACTION_SETTER(Setter, Field)   \
    if (Field == value)                       \
        return;                               \
    Field = value;                            \
    Changed();

void TCustomAction::SetCaption(const QString& value) { QUARN2_ACTION_SETTER(SetCaption, FCaption) }
void TCustomAction::SetHint(const QString& value) { QUARN2_ACTION_SETTER(SetHint, FHint) }
void TCustomAction::SetImageIndex(int value) { QUARN2_ACTION_SETTER(SetImageIndex, FImageIndex) }
void TCustomAction::SetVisible(bool value) { QUARN2_ACTION_SETTER(SetVisible, FVisible) }
void TCustomAction::SetEnabled(bool value) { QUARN2_ACTION_SETTER(SetEnabled, FEnabled) }
void TCustomAction::SetChecked(bool value) { QUARN2_ACTION_SETTER(SetChecked, FChecked) }
void TCustomAction::SetAutoCheck(bool value) { QUARN2_ACTION_SETTER(SetAutoCheck, FAutoCheck) }
void TCustomAction::SetShortCut(TShortCut value) { QUARN2_ACTION_SETTER(SetShortCut, FShortCut) }

#undef QUARN2_ACTION_SETTER

void TCustomAction::SetActionList(TActionList* list)
{
    if (list == FActionList)
        return;
    if (FActionList) {
        auto& actions = FActionList->FActions;
        actions.erase(std::remove(actions.begin(), actions.end(), this), actions.end());
    }
    FActionList = list;
    if (list)
        list->FActions.push_back(this);
    // The list supplies the images, so the links have to sync when it changes although no property
    // of the action did.
    Changed();
}

bool TCustomAction::Update()
{
    if (!OnUpdate)
        return false;
    OnUpdate(this);
    return true;
}

bool TCustomAction::Execute()
{
    // Brings the enabled flag up to date first: a shortcut or click may arrive before the queued
    // update pass has run.
    Update();
    if (!FEnabled)
        return false;
    // The mark flips before OnExecute, so the handler reads the new Checked value.
    if (FAutoCheck)
        SetChecked(!FChecked);
    if (OnExecute)
        OnExecute(this);
    // An AutoCheck action counts as handled even without an OnExecute handler, since its mark has
    // changed.
    return OnExecute || FAutoCheck;
}

int TCustomAction::AddListener(std::function<void(TChange)> listener)
{
    FListeners.emplace_back(FNextToken, std::move(listener));
    return FNextToken++;
}

void TCustomAction::RemoveListener(int token)
{
    FListeners.erase(std::remove_if(FListeners.begin(), FListeners.end(),
                                    [token](const auto& l) { return l.first == token; }),
                     FListeners.end());
}

void TCustomAction::Changed()
{
    // A listener may remove itself (or others) while being told.
    const auto listeners = FListeners;
    for (const auto& [token, listener] : listeners)
        listener(TChange::State);
}

TActionList::TActionList(TComponent* owner) : TComponent(owner)
{
    LiveActionLists().push_back(this);
}

TActionList::~TActionList()
{
    // Actions may outlive their list; without this, a later SetActionList would reach into the
    // destroyed list.
    for (TCustomAction* action : FActions)
        action->FActionList = nullptr;
    auto& lists = LiveActionLists();
    lists.erase(std::remove(lists.begin(), lists.end(), this), lists.end());
}

TCustomAction* TActionList::FindAction(const QString& name) const
{
    for (TCustomAction* action : FActions)
        if (action->Name().compare(name, Qt::CaseInsensitive) == 0)
            return action;
    return nullptr;
}

void TActionList::updateActions()
{
    // A copy, since a handler may add an action to this list or move one out while the loop runs.
    const std::vector<TCustomAction*> actions = FActions;
    for (TCustomAction* action : actions)
        action->Update();
}

void TActionList::updateAllActions()
{
    const std::vector<TActionList*> lists = LiveActionLists();
    for (TActionList* list : lists) {
        auto& live = LiveActionLists();
        // An earlier list's handlers may have destroyed this one, so each pointer from the copy is
        // looked up among the live lists before use.
        if (std::find(live.begin(), live.end(), list) != live.end())
            list->updateActions();
    }
}

TActionLinkBase::~TActionLinkBase()
{
    if (FAction && FToken)
        FAction->RemoveListener(FToken);
}

void TActionLinkBase::Listen()
{
    FToken = FAction->AddListener([this](TCustomAction::TChange change) {
        if (change == TCustomAction::TChange::Destroyed) {
            FAction = nullptr;
            FToken = 0;
        } else {
            Sync();
        }
    });
}

void TActionLinkBase::ExecuteGuarded()
{
    runGuarded([this] {
        if (FAction)
            FAction->Execute();
    });
}

TActionLink::TActionLink(TCustomAction* action, QAction* qaction, bool importDefinition)
    : TActionLinkBase(action, qaction), FQAction(qaction)
{
    // The import comes before Listen. Otherwise SetCaption would already sync and overwrite the
    // QAction's tooltip and flags before they are read.
    if (importDefinition) {
        if (action->Name().isEmpty())
            action->SetName(qaction->objectName());
        action->SetCaption(qaction->text());
        // QAction falls back on its text when no tooltip is set, so a tooltip equal to the text
        // counts as no hint.
        action->SetHint(qaction->toolTip() == qaction->text() ? QString() : qaction->toolTip());
        if (!qaction->shortcut().isEmpty())
            action->SetShortCut(KeySequenceToShortCut(qaction->shortcut()));
        action->SetEnabled(qaction->isEnabled());
        action->SetVisible(qaction->isVisible());
    }
    Listen();
    connect(qaction, &QAction::triggered, this, &TActionLink::Triggered);
    Sync();
}

void TActionLink::Sync()
{
    if (!FAction || !FQAction)
        return;
    QAction* q = FQAction;
    // Pushing state must not look like a user's change: toggled, for one, stays silent during the
    // sync.
    const QSignalBlocker blocker(q);
    q->setText(FAction->Caption());
    q->setToolTip(FAction->Hint().isEmpty() ? FAction->Caption() : FAction->Hint());
    q->setStatusTip(FAction->Hint());
    q->setEnabled(FAction->Enabled());
    q->setVisible(FAction->Visible());
    // An action checked from code without AutoCheck still needs a checkable QAction to show its
    // mark.
    q->setCheckable(FAction->AutoCheck() || FAction->Checked());
    q->setChecked(FAction->Checked());
    // With 0 the QAction keeps its own sequence, for example one of several chords that the import
    // could not turn into a number.
    if (FAction->ShortCut())
        q->setShortcut(FAction->KeySequence());
    if (TActionList* list = FAction->ActionList(); list && list->Images() && FAction->ImageIndex() >= 0)
        q->setIcon(list->Images()->Icon(FAction->ImageIndex()));
}

void TActionLink::Triggered()
{
    // Qt has toggled a checkable QAction already; the action decides the mark.
    ExecuteGuarded();
    // Needed even when Execute changed nothing: if the action is disabled or has no AutoCheck, no
    // listener call would undo Qt's toggle.
    Sync();
}

TButtonActionLink::TButtonActionLink(TCustomAction* action, QAbstractButton* button)
    : TActionLinkBase(action, button), FButton(button)
{
    // As wide as its caption: a layout short of room must not cut it.
    button->setSizePolicy(QSizePolicy::Minimum, button->sizePolicy().verticalPolicy());
    Listen();
    connect(button, &QAbstractButton::clicked, this, &TButtonActionLink::ExecuteGuarded);
    Sync();
}

void TButtonActionLink::Sync()
{
    if (!FAction || !FButton)
        return;
    FButton->setText(FAction->Caption());
    if (TActionList* list = FAction->ActionList(); list && list->Images() && FAction->ImageIndex() >= 0) {
        FButton->setIcon(list->Images()->Icon(FAction->ImageIndex()));
        if (auto* tool = qobject_cast<QToolButton*>(FButton.data()))
            tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    FButton->setToolTip(FAction->Hint());
    FButton->setEnabled(FAction->Enabled());
    FButton->setVisible(FAction->Visible());
}

TActionUpdatePump::TActionUpdatePump(QObject* parent) : QObject(parent)
{
    // A filter on the application object sees the events of all objects in its thread. With no
    // application yet, nothing is installed and no updates are scheduled.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

bool TActionUpdatePump::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::FocusIn:
    case QEvent::Show:
        // One pass serves a burst of events: a mouse release followed by a focus change queues a
        // single update.
        if (!FScheduled) {
            FScheduled = true;
            // Queued behind the event being handled: the update runs once
            // the application is idle again.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared before the update, so an event raised by it, such as a button being
                    // shown, can queue another pass.
                    FScheduled = false;
                    runGuarded([] { TActionList::updateAllActions(); });
                },
                Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    // The event is only observed here and goes on to its receiver.
    return QObject::eventFilter(watched, event);
}

TAction* LinkFormAction(TComponent* Owner, TActionList* List, QAction* QtAction, QWidget* Window)
{
    auto* action = new TAction(Owner);
    // Drops a two-character prefix, so "a_Save" becomes "Save". Set before the link is made, which
    // would otherwise import the full object name.
    action->SetName(QtAction->objectName().mid(2));
    action->SetActionList(List);
    // A check-type action: read before the link pushes the action's state into the QAction.
    const bool checkable = QtAction->isCheckable();
    new TActionLink(action, QtAction, true);
    // The hint is its own property: a tooltip equal to the caption would read as none.
    action->SetHint(QtAction->property("hint").toString());
    const QVariant image = QtAction->property("imageIndex");
    if (image.isValid())
        action->SetImageIndex(image.toInt());
    // The link's first sync made the QAction uncheckable, as AutoCheck was still off; turning it
    // on here syncs again and restores it.
    action->SetAutoCheck(checkable);
    // The shortcut works only while the focus is in Window or one of its children, which also
    // requires adding the QAction to Window.
    QtAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Window->addAction(QtAction);
    return action;
}

void EnableSender(TComponent* Sender, bool Enabled)
{
    // A sender that is null or not an action is ignored.
    if (auto* action = dynamic_cast<TCustomAction*>(Sender))
        action->SetEnabled(Enabled);
}

#pragma once
// Actions as module code sees them: the VCL state and events live here; a QAction
// declared in a form's .ui file is only the widget adapter bound to one.

#include "rtl/Component.h"

#include <QAction>
#include <QKeySequence>
#include <QObject>
#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class TActionList;
class TImageList;

// Delphi's TShortCut: the virtual key code plus modifier bits.
using TShortCut = int;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

QKeySequence ShortCutToKeySequence(TShortCut shortCut);
TShortCut KeySequenceToShortCut(const QKeySequence& sequence);   // 0 when it has no Delphi form

class TCustomAction : public TComponent
{
public:
    explicit TCustomAction(TComponent* owner);
    ~TCustomAction() override;
    QString ClassName() const override { return QStringLiteral("TCustomAction"); }

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    const QString& Hint() const { return FHint; }
    void SetHint(const QString& hint);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int index);
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    bool Checked() const { return FChecked; }
    void SetChecked(bool checked);
    // Only an auto-check action toggles its own Checked, before OnExecute.
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool autoCheck);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut shortCut);
    QKeySequence KeySequence() const { return ShortCutToKeySequence(FShortCut); }

    TActionList* ActionList() const { return FActionList; }
    void SetActionList(TActionList* list);

    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;

    // Runs the update first and executes only when the action is then enabled;
    // returns whether it ran. Subclasses override it to give the action its body.
    virtual bool Execute();
    // Runs OnUpdate; false when there is none.
    virtual bool Update();

    // For adapters (menu items, QAction links): told of every state change and
    // of the action's destruction. Returns a token for RemoveListener.
    enum class TChange { State, Destroyed };
    int AddListener(std::function<void(TChange)> listener);
    void RemoveListener(int token);

protected:
    void Changed();

private:
    friend class TActionList;
    QString FCaption;
    QString FHint;
    int FImageIndex = -1;
    bool FVisible = true;
    bool FEnabled = true;
    bool FChecked = false;
    bool FAutoCheck = false;
    TShortCut FShortCut = 0;
    TActionList* FActionList = nullptr;
    std::vector<std::pair<int, std::function<void(TChange)>>> FListeners;
    int FNextToken = 1;
};

class TAction : public TCustomAction
{
public:
    using TCustomAction::TCustomAction;
    QString ClassName() const override { return QStringLiteral("TAction"); }
};

class TActionList : public TComponent
{
public:
    explicit TActionList(TComponent* owner);
    ~TActionList() override;
    QString ClassName() const override { return QStringLiteral("TActionList"); }

    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* images) { FImages = images; }

    int ActionCount() const { return int(FActions.size()); }
    TCustomAction* Actions(int index) const { return FActions.at(size_t(index)); }
    TCustomAction* FindAction(const QString& name) const;   // case-insensitive; nullptr when none

    // The update pass: OnUpdate of every action in the list.
    void updateActions();

    // Every action list alive in the process, for the idle pass.
    static void updateAllActions();

private:
    friend class TCustomAction;
    TImageList* FImages = nullptr;
    std::vector<TCustomAction*> FActions;
};

// What a link of an action to a Qt object does in every case: it follows the
// action's changes (Sync) until the action is destroyed, and executes the
// action through the platform guard.
class TActionLinkBase : public QObject
{
    Q_OBJECT
public:
    ~TActionLinkBase() override;
    TCustomAction* Action() const { return FAction; }
    virtual void Sync() = 0;

protected:
    TActionLinkBase(TCustomAction* action, QObject* parent) : QObject(parent), FAction(action) {}
    // Starts following the action: the derived constructor calls it once its
    // Qt object is set up (an imported definition must not be synced back).
    void Listen();
    void ExecuteGuarded();

    TCustomAction* FAction;

private:
    int FToken = 0;
};

// Binds a QAction to an action: the QAction shows the action's state and a
// trigger executes the action through the platform guard. With importDefinition
// the action first takes caption, hint, shortcut and name from the QAction, as
// the .ui file declares them. The link is a child of the QAction.
class TActionLink : public TActionLinkBase
{
    Q_OBJECT
public:
    TActionLink(TCustomAction* action, QAction* qaction, bool importDefinition = true);
    QAction* QtAction() const { return FQAction; }

    // Pushes the action's state into the QAction.
    void Sync() override;

private:
    void Triggered();

    QPointer<QAction> FQAction;
};

// Enables Sender when it is an action (the shared OnUpdate handlers).
void EnableSender(TComponent* Sender, bool Enabled);

// Binds a push or tool button to an action, as a VCL button's Action property:
// the button shows the caption, hint, enabled and visible state, and a click
// executes the action through the platform guard. The link is a child of the button.
class TButtonActionLink : public TActionLinkBase
{
    Q_OBJECT
public:
    TButtonActionLink(TCustomAction* action, QAbstractButton* button);
    void Sync() override;

private:
    QPointer<QAbstractButton> FButton;
};

// The action of a form's QAction ("qaRefreshAction" gives "RefreshAction"),
// owned by Owner and listed in List: it takes the QAction's caption, hint,
// shortcut, image and check style, and Window (the form) gets the QAction so
// its shortcut works there.
TAction* LinkFormAction(TComponent* Owner, TActionList* List, QAction* QtAction, QWidget* Window);

// Runs the update pass of every action list from a zero-timer after input
// events, as VCL does at idle. The demo installs one on the application.
class TActionUpdatePump : public QObject
{
    Q_OBJECT
public:
    explicit TActionUpdatePump(QObject* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FScheduled = false;
};

#pragma once
// Popup menus and their items. Menus are rebuilt on every popup: OnPopup runs,
// then the update pass of the items' actions, then the Qt menu is filled from
// the items. Tests call Popup handlers directly and read the items.

#include "controls/Actions.h"

#include <QPointer>

class QMenu;
class QWidget;
class TImageList;

class TMenuItem : public TComponent
{
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;   // frees its sub-items
    QString ClassName() const override { return QStringLiteral("TMenuItem"); }

    // Bound to an action, the item follows its caption, hint, enabled, visible
    // and checked state; a caption or hint set after the binding is the item's
    // own and stays, as a linked item's property does once it is changed.
    QString Caption() const;
    void SetCaption(const QString& caption);
    bool IsLine() const { return Caption() == QLatin1String("-"); }
    QString Hint() const;
    void SetHint(const QString& hint);
    bool Enabled() const;
    void SetEnabled(bool enabled) { FEnabled = enabled; }
    bool Visible() const;
    void SetVisible(bool visible) { FVisible = visible; }
    bool Checked() const;
    void SetChecked(bool checked) { FChecked = checked; }
    int ImageIndex() const;
    void SetImageIndex(int index) { FImageIndex = index; }
    bool Default() const { return FDefault; }
    void SetDefault(bool value) { FDefault = value; }

    TCustomAction* Action() const { return FAction; }
    void SetAction(TCustomAction* action);

    TNotifyEvent OnClick;
    // OnClick when set, else the action's Execute.
    virtual void Click();

    TMenuItem* Parent() const { return FParent; }
    int Count() const { return int(FItems.size()); }
    TMenuItem* Items(int index) const { return FItems.at(size_t(index)); }
    int IndexOf(TMenuItem* item) const;
    TMenuItem* Find(const QString& caption) const;   // by caption without "&"; nullptr when none
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);   // detaches without freeing
    void Delete(int index);         // frees
    void Clear();                   // frees every sub-item

private:
    QString FCaption;
    QString FHint;
    bool FOwnCaption = false;
    bool FOwnHint = false;
    bool FEnabled = true;
    bool FVisible = true;
    bool FChecked = false;
    bool FDefault = false;
    int FImageIndex = -1;
    TCustomAction* FAction = nullptr;
    int FActionToken = 0;
    TMenuItem* FParent = nullptr;
    std::vector<TMenuItem*> FItems;
};

class TPopupMenu : public TComponent
{
public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;
    QString ClassName() const override { return QStringLiteral("TPopupMenu"); }

    // The root item; its sub-items are the menu's items.
    TMenuItem* Items() const { return FItems; }
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* images) { FImages = images; }

    TNotifyEvent OnPopup;

    // What happens before the menu shows: OnPopup, then the items' actions update.
    void PreparePopup();
    // Fills a Qt menu from the items (visible ones; "-" as separators).
    void FillQMenu(QMenu* menu) const;
    // A Qt menu that prepares and refills itself on every aboutToShow.
    QMenu* CreateQMenu(QWidget* parent);
    // Shows the menu at a screen position (a modal Qt popup).
    void Popup(const QPoint& screenPos, QWidget* parent = nullptr);

private:
    TMenuItem* FItems;
    TImageList* FImages = nullptr;
};

// A control's PopupMenu: the context menu request shows it. The menu can be
// swapped, as OnContextPopup does in VCL, through the returned binding.
class TPopupMenuBinding : public QObject
{
    Q_OBJECT
public:
    TPopupMenuBinding(QWidget* control, TPopupMenu* menu);
    TPopupMenu* PopupMenu() const { return FMenu; }
    void SetPopupMenu(TPopupMenu* menu) { FMenu = menu; }
    // Runs before the popup; may swap the menu.
    std::function<void(const QPoint& localPos)> OnContextPopup;

private:
    TPopupMenu* FMenu;
};

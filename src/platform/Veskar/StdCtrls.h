#pragma once
// Standard controls with the VCL behaviours module code relies on. They are
// Qt widgets (forms declare them in their .ui files as custom widgets) whose
// state is read and set through these operations, so tests need no painting.
//
//   TCheckBox      OnClick runs on every change of Checked, a change made in code included.
//   TRadioGroup    Items and ItemIndex; setting the index clamps as VCL does.
//   TCheckListBox  check states per item, a grayed state only code sets; a click
//                  toggles checked/unchecked (a grayed item becomes checked),
//                  disabled items ignore clicks; OnClickCheck for user clicks only.

#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QStringList>
#include <functional>
#include <vector>

class QButtonGroup;
class QRadioButton;
class QVBoxLayout;

// The event of a standard control; Sender is the control.
using TControlNotifyEvent = std::function<void(QObject* Sender)>;

class TCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit TCheckBox(QWidget* parent = nullptr);

    bool Checked() const { return isChecked(); }
    // Runs OnClick when the state changes; an exception from it reaches the caller.
    void SetChecked(bool checked);

    TControlNotifyEvent OnClick;

private:
    void Toggled();
    bool FSettingInCode = false;
};

class TRadioGroup : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(QStringList items READ Items WRITE SetItems)
    Q_PROPERTY(int itemIndex READ ItemIndex WRITE SetItemIndex)
public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    QStringList Items() const { return FItems; }
    // Replaces the buttons; the chosen index is kept when it still exists.
    void SetItems(const QStringList& items);
    int Count() const { return int(FItems.size()); }

    // -1 when none is chosen.
    int ItemIndex() const { return FItemIndex; }
    // Below -1 gives -1, Count or more gives Count - 1.
    void SetItemIndex(int index);

    QRadioButton* Button(int index) const;

private:
    void ButtonToggled(int index, bool checked);
    void ShowIndex();

    QStringList FItems;
    int FItemIndex = -1;
    QVBoxLayout* FLayout;
    QButtonGroup* FGroup;
    std::vector<QRadioButton*> FButtons;
    bool FShowing = false;
};

enum TCheckBoxState { cbUnchecked = 0, cbChecked = 1, cbGrayed = 2 };

class TCheckListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TCheckListBox(QWidget* parent = nullptr);

    int Count() const { return count(); }
    void Clear();
    // Items.AddObject: the text and the item's integer value; returns the index.
    int AddItem(const QString& text, qint64 value = 0);
    QString ItemText(int index) const;
    qint64 ItemObject(int index) const;

    TCheckBoxState State(int index) const;
    void SetState(int index, TCheckBoxState state);
    bool Checked(int index) const { return State(index) == cbChecked; }
    void SetChecked(int index, bool checked) { SetState(index, checked ? cbChecked : cbUnchecked); }
    bool ItemEnabled(int index) const;
    void SetItemEnabled(int index, bool enabled);

    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int height);

    // The user's click on an item's box: ignored on a disabled item; a checked
    // item becomes unchecked, any other checked; then OnClickCheck.
    void ClickCheck(int index);

    TControlNotifyEvent OnClickCheck;

private:
    QListWidgetItem* Item(int index) const;   // raises on a bad index
    void ItemChanged(QListWidgetItem* item);

    int FItemHeight = 16;
    int FSettingInCode = 0;
};

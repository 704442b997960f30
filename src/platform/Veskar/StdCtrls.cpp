/*
 * Wraps Qt check boxes, radio buttons and check lists so that a user's change can be told from one
 * made in code. Qt emits its change signals in both cases, before the setter returns, so the code
 * raises a flag or counter around its own Qt calls and the signal handlers return while it is up.
 * User events then go through runGuarded, whereas TCheckBox::SetChecked and ClickCheck call the
 * handler directly.
 */
#include "Veskar/StdCtrls.h"

#include "services/Guard.h"
#include "rtl/Exceptions.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

// ---- TCheckBox ----

TCheckBox::TCheckBox(QWidget* parent) : QCheckBox(parent)
{
    connect(this, &QCheckBox::toggled, this, [this] { Toggled(); });
}

void TCheckBox::SetChecked(bool checked)
{
    if (checked == isChecked())
        return;
    // setChecked emits toggled at once; with the flag up Toggled skips it, otherwise OnClick would
    // run twice for one change.
    FSettingInCode = true;
    setChecked(checked);
    FSettingInCode = false;
    if (OnClick)
        OnClick(this);
}

// A user's click (or Qt's own setChecked) comes from the event loop: guarded.
void TCheckBox::Toggled()
{
    if (FSettingInCode || !OnClick)
        return;
    runGuarded([this] { OnClick(this); });
}

// ---- TRadioGroup ----

TRadioGroup::TRadioGroup(QWidget* parent)
    : QGroupBox(parent), FLayout(new QVBoxLayout(this)), FGroup(new QButtonGroup(this))
{
    FGroup->setExclusive(true);
    connect(FGroup, &QButtonGroup::idToggled, this, [this](int id, bool checked) { ButtonToggled(id, checked); });
}

void TRadioGroup::SetItems(const QStringList& items)
{
    for (QRadioButton* button : FButtons) {
        FGroup->removeButton(button);
        delete button;
    }
    FButtons.clear();
    FItems = items;
    for (int i = 0; i < int(items.size()); ++i) {
        auto* button = new QRadioButton(items.at(i), this);
        // The button's id is its position, so the id that idToggled delivers can be stored as
        // FItemIndex directly.
        FGroup->addButton(button, i);
        FLayout->addWidget(button);
        FButtons.push_back(button);
    }
    // An index that no longer exists is dropped, not clamped as in SetItemIndex: with index 2,
    // going from three items to two gives -1, not 1.
    if (FItemIndex >= Count())
        FItemIndex = -1;
    ShowIndex();
}

void TRadioGroup::SetItemIndex(int index)
{
    if (index < -1)
        index = -1;
    // With three items, 5 becomes 2; with none, 0 becomes -1, so an empty group needs no case of
    // its own.
    if (index >= Count())
        index = Count() - 1;
    FItemIndex = index;
    ShowIndex();
}

QRadioButton* TRadioGroup::Button(int index) const
{
    return index >= 0 && index < int(FButtons.size()) ? FButtons[size_t(index)] : nullptr;
}

void TRadioGroup::ShowIndex()
{
    // The setChecked calls below can emit idToggled; the flag keeps ButtonToggled from writing
    // FItemIndex while the loop compares against it.
    FShowing = true;
    // An exclusive group cannot uncheck its last button directly.
    FGroup->setExclusive(false);
    for (int i = 0; i < int(FButtons.size()); ++i)
        FButtons[size_t(i)]->setChecked(i == FItemIndex);
    FGroup->setExclusive(true);
    FShowing = false;
    // Focusing the group focuses its chosen button (the first when none is chosen).
    setFocusProxy(FItemIndex >= 0 ? Button(FItemIndex) : Button(0));
}

void TRadioGroup::ButtonToggled(int index, bool checked)
{
    // A click can toggle two buttons, the one left and the one chosen; only the checked one
    // carries the new index.
    if (!FShowing && checked)
        FItemIndex = index;
}

// ---- TCheckListBox ----

TCheckListBox::TCheckListBox(QWidget* parent) : QListWidget(parent)
{
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { ItemChanged(item); });
}

void TCheckListBox::Clear()
{
    // Being a counter, it stays up until the outermost of nested setters is done.
    ++FSettingInCode;
    clear();
    --FSettingInCode;
}

int TCheckListBox::AddItem(const QString& text, qint64 value)
{
    ++FSettingInCode;
    auto* item = new QListWidgetItem(text);
    // Checkable without the user tristate: a click goes checked <-> unchecked,
    // and Qt turns a partially checked item into a checked one, as VCL does.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    item->setData(Qt::UserRole, value);
    item->setSizeHint(QSize(0, FItemHeight));
    addItem(item);
    --FSettingInCode;
    return count() - 1;
}

QListWidgetItem* TCheckListBox::Item(int index) const
{
    // Raises instead of returning nullptr, which lets the accessors below dereference the result
    // unchecked.
    QListWidgetItem* result = index >= 0 && index < count() ? item(index) : nullptr;
    if (!result)
        throw EStringListError(QStringLiteral("Индекс списка вне границ (%1)").arg(index));
    return result;
}

QString TCheckListBox::ItemText(int index) const { return Item(index)->text(); }

qint64 TCheckListBox::ItemObject(int index) const { return Item(index)->data(Qt::UserRole).toLongLong(); }

TCheckBoxState TCheckListBox::State(int index) const
{
    switch (Item(index)->checkState()) {
    case Qt::Checked: return cbChecked;
    case Qt::PartiallyChecked: return cbGrayed;
    default: return cbUnchecked;
    }
}

void TCheckListBox::SetState(int index, TCheckBoxState state)
{
    QListWidgetItem* target = Item(index);
    const Qt::CheckState qtState = state == cbChecked ? Qt::Checked
                                   : state == cbGrayed ? Qt::PartiallyChecked
                                                       : Qt::Unchecked;
    ++FSettingInCode;
    target->setCheckState(qtState);
    --FSettingInCode;
}

bool TCheckListBox::ItemEnabled(int index) const { return Item(index)->flags().testFlag(Qt::ItemIsEnabled); }

void TCheckListBox::SetItemEnabled(int index, bool enabled)
{
    QListWidgetItem* target = Item(index);
    ++FSettingInCode;
    target->setFlags(target->flags().setFlag(Qt::ItemIsEnabled, enabled));
    --FSettingInCode;
}

void TCheckListBox::SetItemHeight(int height)
{
    FItemHeight = height;
    // A changed size hint emits itemChanged too, so without the counter resizing ten items could
    // look like ten clicks.
    ++FSettingInCode;
    for (int i = 0; i < count(); ++i)
        item(i)->setSizeHint(QSize(0, height));
    --FSettingInCode;
}

void TCheckListBox::ClickCheck(int index)
{
    if (!ItemEnabled(index))
        return;
    // SetChecked suppresses the signal, so OnClickCheck is called here by hand, once and
    // unguarded: an exception from it reaches the caller.
    SetChecked(index, !Checked(index));
    if (OnClickCheck)
        OnClickCheck(this);
}

// Only the view changes an item outside our setters: that is the user's click.
void TCheckListBox::ItemChanged(QListWidgetItem*)
{
    if (FSettingInCode || !OnClickCheck)
        return;
    runGuarded([this] { OnClickCheck(this); });
}

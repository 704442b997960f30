/*
 * Keeps a list of named texts in step with the values under one settings key. SetRegKey loads the
 * names into FNames; from then on Store and DeleteCurrent update the key and FNames together, and
 * ShowNames rebuilds the list widget from FNames. The texts are not cached: GetParams reads the
 * chosen one from the key on each call. Which profile is chosen is recorded nowhere but in the
 * list's current row, so CurrentProfile decides what saving, reading and deleting act on.
 */
#include "Quarn2Veskar/ProfileSetup_Frame.h"

#include "services/Settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Reads frame->ProfileActions, so the constructor has to create that list before the first call.
TAction* ProfileAction(TTfr_ProfileSetup* frame, const QString& name, const QString& caption)
{
    auto* action = new TAction(frame);
    action->SetName(name);
    action->SetCaption(caption);
    action->SetHint(caption);
    action->SetActionList(frame->ProfileActions);
    return action;
}

} // namespace

TTfr_ProfileSetup::TTfr_ProfileSetup(TComponent* owner, QWidget* parent) : TStdFrame(owner, parent)
{
    ProfileActions = new TActionList(this);
    actAdd = ProfileAction(this, QStringLiteral("actAdd"), QStringLiteral("Добавить"));
    actSave = ProfileAction(this, QStringLiteral("actSave"), QStringLiteral("Сохранить"));
    actApply = ProfileAction(this, QStringLiteral("actApply"), QStringLiteral("Применить"));
    actDelete = ProfileAction(this, QStringLiteral("actDelete"), QStringLiteral("Удалить"));
    actDelete->OnExecute = [this](TComponent*) { DeleteCurrent(); };
    // Add and Save get no such handler because both work with no profile chosen: Save then falls
    // back to Add.
    auto needsProfile = [this](TComponent* sender) {
        static_cast<TAction*>(sender)->SetEnabled(!CurrentProfile().isEmpty());
    };
    actApply->OnUpdate = needsProfile;
    actDelete->OnUpdate = needsProfile;

    lbProfiles = new QListWidget(this);
    lbProfiles->setObjectName(QStringLiteral("lbProfiles"));
    edtProfileName = new QLineEdit(this);
    edtProfileName->setObjectName(QStringLiteral("edtProfileName"));
    auto* buttons = new QVBoxLayout;
    for (TAction* action : {actAdd, actSave, actApply, actDelete}) {
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("btn_") + action->Name());
        new TButtonActionLink(action, button);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Профили:"), this));
    left->addWidget(lbProfiles, 1);
    left->addWidget(new QLabel(QStringLiteral("Имя нового профиля:"), this));
    left->addWidget(edtProfileName);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
}

void TTfr_ProfileSetup::SetRegKey(const QString& Key)
{
    FRegKey = Key;
    // Cleared before the key is opened, so an empty key or one that fails to open shows an empty
    // list, not the names of the previous key.
    FNames.clear();
    TRegistry registry;
    if (!Key.isEmpty() && registry.OpenKeyReadOnly(QLatin1Char('\\') + Key))
        FNames = registry.GetValueNames();
    ShowNames(QString());
}

QString TTfr_ProfileSetup::CurrentProfile() const
{
    const QListWidgetItem* item = lbProfiles->currentItem();
    return item ? item->text() : QString();
}

bool TTfr_ProfileSetup::SetCurrentProfile(const QString& Name)
{
    // The match is exact and case-sensitive. Its index serves as the row number because ShowNames
    // adds the items in the order of FNames.
    const int index = int(FNames.indexOf(Name));
    if (index < 0)
        return false;
    lbProfiles->setCurrentRow(index);
    return true;
}

void TTfr_ProfileSetup::SetNewProfileName(const QString& Name) { edtProfileName->setText(Name); }

void TTfr_ProfileSetup::Add(const QString& Text)
{
    QString name = edtProfileName->text().trimmed();
    // Runs only when the typed name is blank; a typed name passes unchanged, even if taken. With
    // the two names "A" and "Профиль 3", n starts at 3, "Профиль 3" is found taken, and the next
    // round settles on "Профиль 4".
    for (int n = int(FNames.size()) + 1; name.isEmpty() || (edtProfileName->text().trimmed().isEmpty() && FNames.contains(name)); ++n)
        name = QStringLiteral("Профиль %1").arg(n);
    Store(name, Text);
    edtProfileName->clear();
}

void TTfr_ProfileSetup::Save(const QString& Text)
{
    const QString current = CurrentProfile();
    if (current.isEmpty())
        Add(Text);
    else
        Store(current, Text);
}

QString TTfr_ProfileSetup::GetParams() const
{
    const QString current = CurrentProfile();
    TRegistry registry;
    // An empty result can also mean that the key did not open or that the stored text itself is
    // empty.
    if (current.isEmpty() || FRegKey.isEmpty() || !registry.OpenKeyReadOnly(QLatin1Char('\\') + FRegKey))
        return QString();
    return registry.ReadString(current);
}

void TTfr_ProfileSetup::DeleteCurrent()
{
    const QString current = CurrentProfile();
    if (current.isEmpty())
        return;
    TRegistry registry;
    if (!FRegKey.isEmpty() && registry.OpenKey(QLatin1Char('\\') + FRegKey, false))
        registry.DeleteValue(current);
    FNames.removeAll(current);
    ShowNames(QString());
}

void TTfr_ProfileSetup::Store(const QString& Name, const QString& Text)
{
    TRegistry registry;
    // Opened with true, where DeleteCurrent passes false: the first profile saved may find no key
    // yet, while a delete has no use for a new one.
    if (!FRegKey.isEmpty() && registry.OpenKey(QLatin1Char('\\') + FRegKey, true))
        registry.WriteString(Name, Text);
    // Each name stays in FNames once, and overwriting a profile keeps its place in the list.
    if (!FNames.contains(Name))
        FNames += Name;
    ShowNames(Name);
}

// Clearing the widget loses the current row, so the profile to choose afterwards is passed by
// name; an empty name chooses none.
void TTfr_ProfileSetup::ShowNames(const QString& Current)
{
    lbProfiles->clear();
    lbProfiles->addItems(FNames);
    if (!Current.isEmpty())
        SetCurrentProfile(Current);
}

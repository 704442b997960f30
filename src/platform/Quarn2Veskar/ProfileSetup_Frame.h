#pragma once
// TTfr_ProfileSetup: named profiles of a window's view settings. A profile is
// one text (the window's settings, ";"-delimited) kept through the host's
// settings under the frame's key, one value per profile name. The window binds
// the add, save and apply actions: add and save hand the current settings to
// Add or Save, apply reads the chosen profile's text with GetParams.

#include "Veskar/StdFrame.h"
#include "controls/Actions.h"

#include <QStringList>

class QLineEdit;
class QListWidget;

class TTfr_ProfileSetup : public TStdFrame
{
    Q_OBJECT
public:
    explicit TTfr_ProfileSetup(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("TTfr_ProfileSetup"); }

    // The settings key the profiles live under; reads the profiles kept there.
    void SetRegKey(const QString& Key);
    const QString& RegKey() const { return FRegKey; }

    QStringList ProfileNames() const { return FNames; }
    QString CurrentProfile() const;
    // False when there is no such profile.
    bool SetCurrentProfile(const QString& Name);
    // The name a new profile takes (edtProfileName).
    void SetNewProfileName(const QString& Name);

    // A new profile with the name typed (or "Профиль N") holding Text; an
    // existing name is overwritten. It becomes the current profile.
    void Add(const QString& Text);
    // The current profile holds Text; without one, as Add.
    void Save(const QString& Text);
    // The current profile's text; "" when none is chosen.
    QString GetParams() const;
    // Removes the current profile.
    void DeleteCurrent();

    TActionList* ProfileActions = nullptr;
    TAction* actAdd = nullptr;
    TAction* actSave = nullptr;
    TAction* actApply = nullptr;
    TAction* actDelete = nullptr;
    QListWidget* lbProfiles = nullptr;
    QLineEdit* edtProfileName = nullptr;

private:
    void Store(const QString& Name, const QString& Text);
    void ShowNames(const QString& Current);

    QString FRegKey;
    QStringList FNames;
};

#pragma once
// Tfrm_StdEditorSetup: the framework's view set-up dialog of a grid (and of a
// category tree): the grid's shown columns and their order, the grouping
// columns, the tree's categories and the tree's auto-load level, one tab each;
// derived dialogs add tabs and settings of their own.
//
// Life of one dialog: Init takes the grid (and the tree), reads the grid as
// the default settings, then loads the saved settings (LoadParams under the
// settings sub-key) and applies them to the grid. Execute shows the applied
// settings (Restore) and runs the dialog modally; after OK the caller runs
// Apply, which puts the controls' settings into effect and saves them.
//
// Form parameters of the base (NAME=VALUE lines):
//   Columns         the shown columns' field names in order, ";"-delimited
//   Groupping       the grouping columns, ";"-delimited
//   TreeCats        the tree's categories, ";"-delimited
//   AutoLoadLevel   an integer
// A missing key keeps the default; a name the grid lacks is dropped; a level
// that is no integer gives the default level.

#include "Veskar/StdForms.h"

#include <QStringList>
#include <initializer_list>

class QLabel;
class QSpinBox;
class QTabWidget;
class TNDBGrid;
class TQvCategoryTree;
class Tfr_GridSetup;
class Tfr_GrouppingSetup;
class Tfr_TreeCatsSetup;

// Set-up modes by ordinal: 0 the category tree, 1 the grid's columns,
// 2 grouping, 3 tree categories; a derived dialog gives further ordinals a
// meaning (4: the term tabs of the expense grid).
class TSetupModes
{
public:
    TSetupModes() = default;
    TSetupModes(std::initializer_list<int> Ordinals)
    {
        for (int ordinal : Ordinals)
            FBits |= 1u << ordinal;
    }
    bool Contains(int Ordinal) const { return (FBits >> Ordinal) & 1u; }

private:
    quint32 FBits = 0;
};

constexpr int smTree = 0;
constexpr int smColumns = 1;
constexpr int smGroupping = 2;
constexpr int smTreeCats = 3;

class Tfrm_StdEditorSetup : public TStdCustomForm
{
    Q_OBJECT
public:
    explicit Tfrm_StdEditorSetup(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("Tfrm_StdEditorSetup"); }

    using TStdCustomForm::Init;
    virtual void Init(TQvCategoryTree* Tree, TNDBGrid* Grid, const QString& RegSubKey, const QString& AgregateFields,
                      const QString& RootCategories, TSetupModes Modes);

    // Restore, then the modal run; true on OK.
    bool Execute();
    // The controls' settings take effect (the grid's columns) and are saved.
    virtual void Apply();
    // The controls show the applied settings.
    virtual void Restore();
    // The controls show the default settings.
    virtual void RestoreDefaults();
    // The applied settings become what the grid (and tree) show now; FromGrid
    // false keeps the auto-load level, true sets it back to the default.
    virtual void InternalLoadFromControls(bool FromGrid);
    // After the grid's layout changed elsewhere: read it again and show it.
    void Refresh();
    // Columns were added to the grid after Init (a profile's): they join the
    // lists and the defaults as the grid shows them, and the saved settings
    // are applied again, now that they can name them.
    void GridColumnsAdded();
    // The user moved a grid column; the base has nothing to follow.
    virtual void GridColumnMoved(TComponent* Sender, int FromIndex, int ToIndex);

    void GetFormParams(TStrings& Params) override;
    void SetFormParams(const TStrings& Params) override;
    // The settings the grid had when Init read it.
    virtual void GetDefaultFormParams(TStrings& Params);
    // Under the host's forms key: "EditorSetup\" + the sub-key (the class name without one).
    QString GetFormRegistryKey() const override;

    TNDBGrid* Grid() const { return FGrid; }
    TQvCategoryTree* Tree() const { return FTree; }
    TSetupModes Modes() const { return FModes; }
    const QStringList& AgregateFields() const { return FAgregateFields; }
    const QString& RegSubKey() const { return FRegSubKey; }

    int DefaultAutoLoadLevel() const { return FDefaultAutoLoadLevel; }
    void SetDefaultAutoLoadLevel(int Value) { FDefaultAutoLoadLevel = Value; }
    int AutoLoadLevel() const { return FAutoLoadLevel; }

    // The tab of a page; hidden tabs keep their page.
    bool TabVisible(QWidget* Page) const;
    void SetTabVisible(QWidget* Page, bool Visible);
    QWidget* ActivePage() const;
    void SetActivePage(QWidget* Page);
    // A derived dialog's page, added as the last tab.
    void AddPage(QWidget* Page, const QString& Caption);

    QTabWidget* PageControl = nullptr;
    QWidget* tbsColumns = nullptr;
    QWidget* tbsGroupping = nullptr;
    QWidget* tbsTreeCats = nullptr;
    QWidget* tbsOther = nullptr;
    Tfr_GridSetup* fr_GridSetupList = nullptr;
    Tfr_GrouppingSetup* fr_GrouppingSetup = nullptr;
    Tfr_TreeCatsSetup* fr_TreeCatsSetup = nullptr;
    QLabel* lblAutoShowLevel = nullptr;
    QSpinBox* edtAutoLoadLevel = nullptr;
    TAction* RestoreDefaultsAction = nullptr;

protected:
    // The grid's columns as Apply leaves them, from the column list.
    void ApplyGridColumns();
    // Whether Init found saved settings.
    bool LoadedSaved() const { return FLoadedSaved; }

private:
    void ReadDefaults();
    // The controls' settings become the applied ones.
    void TakeControls();

    TQvCategoryTree* FTree = nullptr;
    TNDBGrid* FGrid = nullptr;
    QString FRegSubKey;
    QStringList FAgregateFields;
    TSetupModes FModes;
    int FDefaultAutoLoadLevel = 1;
    int FAutoLoadLevel = 1;
    QStringList FGroupping;
    QStringList FTreeCats;
    TStringList FDefaults;
    bool FLoadedSaved = false;
    bool FInitialized = false;
};

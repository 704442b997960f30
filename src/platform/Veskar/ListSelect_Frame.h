#pragma once
// The list frames of the view set-up dialog: a chooser of an ordered selection
// out of a set of named items. The user moves items between the available and
// the selected list and orders the selected ones; the derived frames say which
// items exist and may veto a move.
//
//   Tfr_ListSelect       the chooser over (name, caption) items
//   Tfr_GridSetup        the grid's columns; selected = shown, in grid order;
//                        hooks may-be-shown, may-be-hidden, check-visible, is-fetched
//   Tfr_GrouppingSetup   grid columns to group the rows by
//   Tfr_TreeCatsSetup    categories of the category tree
//
// Change() follows every edit of the selection (the user's or code's): the
// available list is rebuilt, the frame counts as changed (actRestore enabled)
// and OnChange runs. Restore puts the selection the frame was last given back.

#include "Veskar/StdFrame.h"
#include "controls/Actions.h"

#include <QStringList>
#include <functional>

class QListWidget;
class TNColumn;
class TNDBGrid;
class TNDataStore;

class Tfr_ListSelect : public TStdFrame
{
    Q_OBJECT
public:
    explicit Tfr_ListSelect(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("Tfr_ListSelect"); }

    // Every item, in its natural order; the selection keeps only known names.
    void SetItems(const QStringList& Names, const QStringList& Captions);
    QStringList ItemNames() const { return FNames; }
    QString CaptionOf(const QString& Name) const;

    // The selection, in order.
    QStringList Selected() const { return FSelected; }
    int SelectedCount() const { return int(FSelected.size()); }
    bool IsSelected(const QString& Name) const;
    // The given selection becomes the one Restore goes back to.
    void SetSelected(const QStringList& Names);
    // Code's edits of the selection; inside BeginUpdate/EndUpdate one Change
    // follows at the end.
    void Append(const QString& Name, const QString& Caption = QString());
    void Remove(const QString& Name);
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();

    // The user's edits; a vetoed item stays where it is.
    void SelectItems(const QStringList& Names);
    void UnselectItems(const QStringList& Names);
    void SelectAll();
    void UnselectAll();
    // Moves a selected item by Delta places.
    void MoveItem(const QString& Name, int Delta);

    virtual void Change();
    virtual void Restore();
    bool Changed() const { return FChanged; }

    THostEvent<TNotifyEvent> OnChange{this};

    TActionList* FrameActions = nullptr;
    TAction* actAdd = nullptr;
    TAction* actRemove = nullptr;
    TAction* actUp = nullptr;
    TAction* actDown = nullptr;
    TAction* actRestore = nullptr;
    QListWidget* lbAvailable = nullptr;
    QListWidget* lbSelected = nullptr;

protected:
    virtual bool CanSelect(const QString&) { return true; }
    virtual bool CanUnselect(const QString&) { return true; }

private:
    void FitListsToCaptions();
    void ShowLists();
    QStringList Picked(QListWidget* List) const;

    QStringList FNames;
    QStringList FCaptions;
    QStringList FSelected;
    QStringList FApplied;
    bool FChanged = false;
    int FUpdateCount = 0;
    bool FChangePending = false;
};

class Tfr_GridSetup : public Tfr_ListSelect
{
    Q_OBJECT
public:
    using TColumnHook = std::function<bool(TNColumn* Column)>;
    using TCheckVisibleHook = std::function<void(TNColumn* Column, bool& Visible)>;

    explicit Tfr_GridSetup(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("Tfr_GridSetup"); }

    // The items become the grid's columns; the selection its shown columns.
    void SetGrid(TNDBGrid* Grid);
    TNDBGrid* Grid() const { return FGrid; }
    // The selection from the grid's shown columns, in grid order.
    void ReadGrid();
    TNColumn* ColumnOf(const QString& FieldName) const;
    // What the grid shows as the column's title: its caption, else its field's
    // label, else its hint, else the field name.
    static QString ColumnCaption(const TNColumn* Column);

    bool HoldsColumn(const TNColumn* Column) const;
    // Appends the column under its title caption.
    void AppendColumn(TNColumn* Column);
    void RemoveColumn(const TNColumn* Column);

    // Shows exactly the selected columns (through the check-visible hook), in
    // the selection's order before the hidden ones, in one update of the
    // columns. Then, for each of AgregateFields with a column, Store's field of
    // that name is client-only exactly when the is-fetched hook says the column
    // is not fetched (the others keep their marks).
    void ApplyToGrid(const QStringList& AgregateFields, TNDataStore* Store);

    TColumnHook CanBeVisibleHook;
    TColumnHook CanBeInvisibleHook;
    TCheckVisibleHook CheckVisibleHook;
    TColumnHook IsFetchedHook;

protected:
    bool CanSelect(const QString& Name) override;
    bool CanUnselect(const QString& Name) override;

private:
    TNDBGrid* FGrid = nullptr;
};

class Tfr_GrouppingSetup : public Tfr_ListSelect
{
    Q_OBJECT
public:
    using Tfr_ListSelect::Tfr_ListSelect;
    QString ClassName() const override { return QStringLiteral("Tfr_GrouppingSetup"); }
};

class Tfr_TreeCatsSetup : public Tfr_ListSelect
{
    Q_OBJECT
public:
    using Tfr_ListSelect::Tfr_ListSelect;
    QString ClassName() const override { return QStringLiteral("Tfr_TreeCatsSetup"); }
};

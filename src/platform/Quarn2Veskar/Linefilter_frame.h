#pragma once
// TCustomFilterFrame: the base of the budget lines' filter panels. It holds the
// field definitions (a filter key bound to a reference editor and its "except
// the chosen" check box), turns the filled ones into store params and raises
// the filter-change notifications; a derived panel registers its definitions in
// CreateFields and lays out its controls.
//
// The parameter list GetFilterParams writes, one definition after another in
// registration order:
//   - a definition without an editor, or whose editor holds no value, writes nothing;
//   - the editor's value is its key value as text; several values are one comma
//     text ("3,4"); blanks around each value and empty values are dropped;
//   - one value:      NAME=v
//   - several values: NAME_LIST=v1,v2      (one item, so the comma text quotes it)
//   - the except box checked (with a value written): a further item NAME_EXCEPT=1.
// Returned as the list's comma text, e.g.
//   RECIPIENT_ID=5,"KFSR_CODE_LIST=0102,0103",KFSR_CODE_EXCEPT=1
// The *_LIST keys are those the lines stores declare (TERRITORY_ID_LIST, ...).
//
// GetFilterXML gives the same filter as a document for reports: a root FILTER
// with one FIELD per definition that writes a param, in registration order,
//   <FIELD NAME="KFSR_CODE" VALUE="0102,0103" EXCEPT="1"/>
// (EXCEPT only when the except box is checked); with descriptions each FIELD
// also carries CAPTION (the definition's caption, as its label shows it) and
// TEXT (what its editor shows).

#include "Veskar/StdFrame.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TStrings;
class TCustomReferenceEdit;
class TCheckBox;

// Asked before a filter change takes effect; Allow false keeps the old filter
// (the change notification does not follow). ControlName: the definition's
// name, or the object name of another control of the panel.
using TBeforeFilterChangeEvent = std::function<void(TComponent* Sender, const QString& ControlName, bool& Allow)>;

enum TFilterDataKind { fdkNumeric, fdkText };

// Control kinds of a definition.
constexpr int fckPlain = 0;
constexpr int fckClassificationCode = 2;

struct TFilterFieldDef
{
    QString Name;
    TFilterDataKind Kind = fdkNumeric;
    TCustomReferenceEdit* Editor = nullptr;   // not owned
    TCheckBox* CheckBox = nullptr;            // the except option; not owned, may be none
    int ControlKind = fckPlain;
    bool Option = false;
    QString Caption;   // for reports; the derived panel sets it from its label

    // The editor's values, trimmed, empty ones dropped.
    QStringList Values() const;
    bool Except() const;
};

class TCustomFilterFrame : public TStdFrame
{
    Q_OBJECT
public:
    explicit TCustomFilterFrame(TComponent* owner, QWidget* parent = nullptr);
    ~TCustomFilterFrame() override;
    QString ClassName() const override { return QStringLiteral("TCustomFilterFrame"); }

    // Runs CreateFields when no definition is registered yet, then keeps the
    // host object and the two notifications.
    virtual void Init(IClientObject* AObj, TNotifyEvent OnFilterChange, TBeforeFilterChangeEvent OnBeforeFilterChange);
    // The filter as store params (the format above). aList, when given, is
    // cleared and receives the same NAME=VALUE lines.
    virtual QString GetFilterParams(TStrings* aList);
    // The filter as report XML (the format above).
    virtual QString GetFilterXML(bool WithDescriptions);
    // Empties every definition's editor and unchecks its except box; raises no
    // notification (a derived panel raises one once it is done).
    virtual void ClearFilter();
    // No definition writes a param.
    virtual bool GetIsEmpty();
    virtual void SetMultiSelectKBK(bool Value) { FMultiSelectKBK = Value; }
    bool MultiSelectKBK() const { return FMultiSelectKBK; }

    // The filter works across several budgets (the multi-budget flag).
    bool BudgetFilter() const { return FBudgetFilter; }
    void SetBudgetFilter(bool Value) { FBudgetFilter = Value; }

    // Field definitions. Registering a name again replaces its definition in place.
    TFilterFieldDef& AddFieldDef(const QString& Name, TFilterDataKind Kind, TCustomReferenceEdit* Editor,
                                 TCheckBox* CheckBox, int ControlKind = fckPlain, bool Option = false);
    int FieldDefCount() const { return int(FFieldDefs.size()); }
    TFilterFieldDef& FieldDefs(int Index) { return *FFieldDefs.at(size_t(Index)); }
    TFilterFieldDef* FindFieldDef(const QString& Name) const;
    void ClearFieldDefs() { FFieldDefs.clear(); }

    // The filter changed through ControlName: asks OnBeforeFilterChange, then
    // raises OnFilterChange with this panel as Sender. False when vetoed.
    bool FilterChanged(const QString& ControlName);

    IClientObject* Obj() const { return GetObj(); }

protected:
    // Registers the definitions; run by Init.
    virtual void CreateFields() {}

private:
    THostEvent<TNotifyEvent> FOnFilterChange{this};
    THostEvent<TBeforeFilterChangeEvent> FOnBeforeFilterChange{this};
    bool FMultiSelectKBK = false;
    bool FBudgetFilter = false;
    std::vector<std::unique_ptr<TFilterFieldDef>> FFieldDefs;
};

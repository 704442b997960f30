// The filter panel of the estimates tree and its settings in the registry.
#include "Brondal/Utils.h"
#include "controls/Actions.h"
#include "documents/EstimateTree_Filter.h"
#include "documents/EstimateTree_Frame.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"
#include "services/Guard.h"
#include "services/Settings.h"

#include <QComboBox>
#include <QScopedValueRollback>

namespace {
// Null and empty values both give an empty string, so the filter and the registry write "nothing
// chosen" in one way. StringValue is the way back: it turns empty text into Null for the picker.
QString ValueText(const TCustomReferenceEdit* Editor)
{
    const Variant value = Editor->Value();
    return value.IsNull() || value.IsEmpty() ? QString() : value.ToString();
}
// Filter items are joined by commas, and an ID list has commas of its own. Quoting the whole item,
// as in "USERFILTER_ORG_ID_LIST=5,7", keeps the 7 from being read as a separate item.
QString Quoted(const QString& Item)
{
    return QLatin1Char('"') + Item + QLatin1Char('"');
}
QString Flag01(bool Value)
{
    return Value ? QStringLiteral("1") : QStringLiteral("0");
}
Variant StringValue(const QString& Text)
{
    return Text.isEmpty() ? Variant::Null() : Variant(Text);
}
} // namespace

void TEstTreeFrame::BindFilterControls()
{
    // One row for each picker. All use ID as the key field, so ValueText gives IDs, not captions.
    // Within params an item that contains commas is quoted whole, as DISABLED_LIST is.
    const struct {
        TCustomReferenceEdit* editor;
        const char* ref;
        const char* result;
        const char* params;
    } kPickers[] = {
        {fltr_EstKind, "ESTKIND", "CAPTION", "MULTISELECT=1"},
        {fltr_Budget, "BUDGET", "CAPTION", ""},
        {fltr_Org, "ORG", "CAPTION", "MULTISELECT=1"},
        {fltr_OrgAccType, "ORGACCTYPE", "CAPTION", "MULTISELECT=1,\"DISABLED_LIST=2,3,4,6,7\""},
        {fltr_accNumber, "ORGACCOUNT", "ACCOUNT_NUMBER", "MULTISELECT=1,\"ACC_Types=1,5\""},
    };
    for (const auto& p : kPickers) {
        p.editor->SetOwner(this);
        p.editor->SetRefName(QString::fromLatin1(p.ref));
        p.editor->SetKeyField(QStringLiteral("ID"));
        p.editor->SetResultField(QString::fromLatin1(p.result));
        p.editor->SetRefParams(QString::fromLatin1(p.params));
        // A pick changes the filter.
        p.editor->OnChange = [this](TComponent*) { FilterControlChanged(); };
    }
    fltr_Org->SetHint(QStringLiteral("Организация-владелец бланка расходов:"));
    for (TCheckBox* box : {fltr_Actual, fltr_EstKindRevers, fltr_cbInterBudgTrans})
        box->OnClick = [this](QObject*) { FilterControlChanged(); };
    for (QComboBox* combo : {fltr_Estype, fltr_BudgetType}) {
        combo->setCurrentIndex(0);
        // QComboBox emits activated only for a choice made by the user, so setCurrentIndex in
        // LoadParams and ClearFilterActionExecute does not come through here.
        connect(combo, &QComboBox::activated, this,
                [this] { runGuarded([this] { FilterControlChanged(); }); });
    }
}

// FLoading is up while LoadParams or ClearFilterActionExecute sets many controls; change events
// raised meanwhile are dropped, so the tree is not refreshed once for each control.
void TEstTreeFrame::FilterControlChanged()
{
    if (!FLoading)
        ChangeUserFilter(false);
}

// Turns the controls into a comma-separated list of NAME=value items and merges it into FFilter.
// The ID lists go in even when empty, the check boxes only when checked. Refreshing the tree is
// left to ChangeUserFilter.
void TEstTreeFrame::ApplyUserFilter()
{
    QStringList items;
    // The type index is sent less one: the first entry of fltr_Estype gives -1, the second 0. The
    // budget type further down is sent as its plain index.
    items << Quoted(QStringLiteral("USERFILTER_ORG_ID_LIST=") + ValueText(fltr_Org))
          << Quoted(QStringLiteral("USERFILTER_ESTKIND_ID_LIST=") + ValueText(fltr_EstKind))
          << Quoted(QStringLiteral("USERFILTER_ORGACCTYPE_ID_LIST=") + ValueText(fltr_OrgAccType))
          << QStringLiteral("USERFILTER_ESTYPE=%1").arg(fltr_Estype->currentIndex() - 1);
    const QString budget = ValueText(fltr_Budget);
    // No chosen budget is sent as -1, not as an empty value.
    items << QStringLiteral("USERFILTER_BUDGET_ID=") +
                 (budget.isEmpty() ? QStringLiteral("-1") : budget);
    if (fltr_Actual->Checked())
        items << QStringLiteral("ACTUAL=1");
    if (FPlanningFullmode)
        items << QStringLiteral("USERFILTER_BUDGETTYPE=%1").arg(fltr_BudgetType->currentIndex());
    if (fltr_EstKindRevers->Checked())
        items << QStringLiteral("USERFILTER_ESTKINDREVERS=1");
    if (fltr_cbInterBudgTrans->Checked())
        items << QStringLiteral("INTER_BUDG_TRANS_FLAG=1");
    FFilter->Merge(
        items.join(QLatin1Char(',')) + QStringLiteral(", ") +
        Quoted(QStringLiteral("USERFILTER_FACE_ACC_ID_LIST=") + ValueText(fltr_accNumber)));
}

void TEstTreeFrame::ChangeUserFilter(bool RefetchData)
{
    // The tree's own OnChanging handler may veto the change, as it could veto leaving the selected
    // node. It is asked before ApplyUserFilter, so a veto leaves FFilter and the tree untouched.
    if (Tree->OnChanging) {
        bool allow = true;
        Tree->OnChanging(this, Tree->Selected(), allow);
        if (!allow)
            Abort();
    }
    ApplyUserFilter();
    RefreshTree(FFilter->BudgetID(), RefetchData);
    SetNodeProtection();
    Tree->Repaint();
}

void TEstTreeFrame::ClearFilterActionExecute()
{
    {
        // The block ends before ChangeUserFilter, so FLoading is restored first, also when a Clear
        // throws, and one refresh covers all the cleared controls.
        QScopedValueRollback<bool> loading(FLoading, true);
        // Hidden, read-only or disabled controls keep their values. isHidden is true only for a
        // widget hidden explicitly, so a picker that is merely inside a hidden panel is still
        // cleared.
        if (!fltr_Org->isHidden() && !fltr_Org->ReadOnly())
            fltr_Org->Clear();
        fltr_EstKind->Clear();
        fltr_OrgAccType->Clear();
        fltr_accNumber->Clear();
        fltr_Estype->setCurrentIndex(0);
        fltr_EstKindRevers->SetChecked(false);
        if (fltr_Actual->isEnabled())
            fltr_Actual->SetChecked(false);
        if (!fltr_Budget->isHidden() && !fltr_Budget->ReadOnly())
            fltr_Budget->Clear();
        if (fltr_BudgetType->isEnabled())
            fltr_BudgetType->setCurrentIndex(0);
        if (fltr_cbInterBudgTrans->isEnabled())
            fltr_cbInterBudgTrans->SetChecked(false);
    }
    ChangeUserFilter(false);
}

// Each owner class gets its own key, named without the first letter of the class: an owner
// TPlanForm gives PlanForm_EstimateTree under the forms path. Without an owner the last part is
// just _EstimateTree.
QString TEstTreeFrame::RegistryKey() const
{
    const QString ownerClass = Owner() ? Owner()->ClassName() : QString();
    return Utils::RegFormsPath() + ownerClass.mid(1) + QStringLiteral("_EstimateTree");
}

void TEstTreeFrame::SaveParams()
{
    TRegistry registry;
    // The leading backslash makes the path start at the root key, and true creates a missing key.
    // If the key cannot be opened, nothing is saved.
    if (!registry.OpenKey(QLatin1Char('\\') + RegistryKey(), true))
        return;
    registry.WriteInteger(QStringLiteral("Width"), width());
    registry.WriteString(QStringLiteral("USERFILTER_ESTKIND_ID_LIST"), ValueText(fltr_EstKind));
    registry.WriteString(QStringLiteral("USERFILTER_ESKINDREVERS"),
                         Flag01(fltr_EstKindRevers->Checked()));
    registry.WriteString(QStringLiteral("USERFILTER_ORG_ID_LIST"), ValueText(fltr_Org));
    registry.WriteString(QStringLiteral("USERFILTER_ORGACCTYPE_ID_LIST"),
                         ValueText(fltr_OrgAccType));
    // The plain index is stored, not the index less one that the filter sends; LoadParams puts it
    // back unchanged.
    registry.WriteString(QStringLiteral("USERFILTER_ESTYPE"),
                         QString::number(fltr_Estype->currentIndex()));
    registry.WriteString(QStringLiteral("USERFILTER_BUDGETTYPE"),
                         QString::number(fltr_BudgetType->currentIndex()));
    registry.WriteString(QStringLiteral("ACTUAL"), Flag01(fltr_Actual->Checked()));
    registry.WriteString(QStringLiteral("USERFILTER_VISIBLE"), Flag01(ShowFilterPanel->Checked()));
    registry.WriteString(QStringLiteral("INTER_BUDG_TRANS_FLAG"),
                         Flag01(fltr_cbInterBudgTrans->Checked()));
    registry.WriteString(QStringLiteral("USERFILTER_FACE_ACC_ID_LIST"), ValueText(fltr_accNumber));
}

void TEstTreeFrame::LoadParams()
{
    // Up until the method returns, so the restored values do not each go through ChangeUserFilter.
    // LoadParams does not call it at the end either; applying the restored filter is up to the
    // caller.
    QScopedValueRollback<bool> loading(FLoading, true);
    TRegistry registry;
    // With false a missing key is not created: on a first run the controls keep the state they
    // have.
    if (!registry.OpenKey(QLatin1Char('\\') + RegistryKey(), false))
        return;
    // Read first: a missing or malformed width changes nothing.
    const int frameWidth = registry.ReadInteger(QStringLiteral("Width"));
    resize(frameWidth, height());
    fltr_EstKind->SetValue(
        StringValue(registry.ReadString(QStringLiteral("USERFILTER_ESTKIND_ID_LIST"))));
    fltr_Org->SetValue(StringValue(registry.ReadString(QStringLiteral("USERFILTER_ORG_ID_LIST"))));
    fltr_accNumber->SetValue(
        StringValue(registry.ReadString(QStringLiteral("USERFILTER_FACE_ACC_ID_LIST"))));
    fltr_OrgAccType->SetValue(
        StringValue(registry.ReadString(QStringLiteral("USERFILTER_ORGACCTYPE_ID_LIST"))));
    fltr_EstKindRevers->SetChecked(registry.ReadString(QStringLiteral("USERFILTER_ESKINDREVERS")) ==
                                   QLatin1String("1"));
    fltr_Actual->SetChecked(registry.ReadString(QStringLiteral("ACTUAL")) == QLatin1String("1"));
    ShowFilterPanel->SetChecked(registry.ReadString(QStringLiteral("USERFILTER_VISIBLE")) ==
                                QLatin1String("1"));
    fltr_cbInterBudgTrans->SetChecked(
        registry.ReadString(QStringLiteral("INTER_BUDG_TRANS_FLAG")) == QLatin1String("1"));
    // Missing or non-numeric text selects the first entry.
    fltr_Estype->setCurrentIndex(
        StrToIntDef(registry.ReadString(QStringLiteral("USERFILTER_ESTYPE")), 0));
    fltr_BudgetType->setCurrentIndex(
        StrToIntDef(registry.ReadString(QStringLiteral("USERFILTER_BUDGETTYPE")), 0));
    SetFilterPanelVisible(ShowFilterPanel->Checked());
}

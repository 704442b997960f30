/*
 * Ties an estimate's rules to a tree, to the code editors and to the document row. SetNewEstimate
 * is the main path: LoadBlank parses the estimate's XML and rebuilds the tree, then
 * SelectActualRule turns the current codes into a temporary rule and looks for a listed rule that
 * accepts it. A choice made in code and a click arriving through tvRulesChange both end in
 * set_SelectedRule, which masks the editors first and writes the rule's values to the row after.
 * Tree nodes and FRuleNodes hold bare pointers into FBlank's rules, so they have to be cleared
 * before those rules go.
 */
#include "reference/EstBlankProcessor.h"

#include "Brondal/Fields.h"
#include "Brondal/NDataSet.h"
#include "Brondal/Utils.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Quarn2Veskar/Budgtreeutils.h"
#include "Quarn2Veskar/Client_dm.h"
#include "Quarn2Veskar/CoordinateForm.h"
#include "Quarn2Veskar/Expense_dm.h"
#include "Quarn2Veskar/Expressions.h"
#include "Veskar/ReferenceEdit.h"
#include "Veskar/SysDM.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"
#include "tovel_lib_rt/QvTreeView.h"

#include <QLabel>

// Raises FRuleChanging for its lifetime.
class TEstimateBlankProcessor::TChanging {
public:
    // A counter, not a flag, so brackets can nest: a hook run inside set_SelectedRule may call
    // RefreshRulesTree, taking the count 1, 2, 1, and the outer bracket still holds.
    explicit TChanging(int& Counter) : FCounter(Counter) { ++FCounter; }
    ~TChanging() { --FCounter; }
    TChanging(const TChanging&) = delete;
    TChanging& operator=(const TChanging&) = delete;

private:
    int& FCounter;
};

namespace {

// The value as a 64-bit number; Default when empty or not a number.
qint64 ToInt64(const Variant& Value, qint64 Default)
{
    qint64 result = Default;
    // Returns Default itself on failure, so whatever a failed parse leaves in result does not
    // matter.
    return TryStrToInt64(VarToStr(Value), result) ? result : Default;
}

} // namespace

TEstimateBlankProcessor::TEstimateBlankProcessor(TComponent* owner)
    : TComponent(owner), FBlank(new TBlank)
{
}

TEstimateBlankProcessor::~TEstimateBlankProcessor()
{
    // FtvRules is a QPointer and reads null if the tree died first. The handlers go back before
    // the nodes are cleared, so events from the clearing no longer reach this object.
    if (FtvRules) {
        FtvRules->OnChange = FTreeOnChange;
        FtvRules->OnChanging = FTreeOnChanging;
        // The nodes point at rules that go with the blank.
        FtvRules->Items()->Clear();
    }
    delete FBlank;
}

void TEstimateBlankProcessor::Init(TDBReferenceEdit* cmbRecipient, TCoordinateForm* CodesPanel,
                                   QLabel* EstKindLabel, TQvTreeView* tvRules, TNDataSet* cdsDoc,
                                   const QString& Prefix)
{
    FcmbRecipient = cmbRecipient;
    FEstKindLabel = EstKindLabel;
    FtvRules = tvRules;
    FcdsDoc = cdsDoc;
    FFieldPrefix = Prefix;
    FProfile = CodesPanel ? CodesPanel->Profile() : QString();
    FcmbPurposefulgrant =
        CodesPanel ? CodesPanel->FinRefEditComponent(QStringLiteral("PURPOSEFULGRANT_ID"), false)
                   : nullptr;
    // The tree's own handlers are saved before being replaced, because tvRulesChange and
    // tvRulesChanging still call them first.
    if (tvRules) {
        FTreeOnChange = tvRules->OnChange;
        FTreeOnChanging = tvRules->OnChanging;
        tvRules->OnChange = [this](QObject* sender, TTreeNode* node) {
            tvRulesChange(sender, node);
        };
        tvRules->OnChanging = [this](QObject* sender, TTreeNode* node, bool& allow) {
            tvRulesChanging(sender, node, allow);
        };
    }
    FCodeMaskedControls.clear();
    if (CodesPanel)
        CodesPanel->GetRefEditComponents(FCodeMaskedControls, true);
    // Editors whose reference has no code mask keep their own conversion; SetEditorsMask skips the
    // same ones.
    for (TDBReferenceEdit* editor : FCodeMaskedControls)
        if (!Budgetcodeutils::GetCodeMask(editor->RefName()).isEmpty())
            editor->SetOnRefToEdit(
                [this](TCustomReferenceEdit* sender, Variant& lookup, bool toReference) {
                    edtCodeRefToEdit(sender, lookup, toReference);
                });
}

// Null is tested apart from the number, so a null field does get an explicit 0 when Value is 0.
void TEstimateBlankProcessor::WriteId(TField* Field, qint64 Value)
{
    // An unchanged value is not written again, so the row does not count as edited.
    if (!Field->IsNull() && Field->AsLargeInt() == Value)
        return;
    if (FcdsDoc)
        FcdsDoc->Edit();
    Field->SetAsLargeInt(Value);
}

TField* TEstimateBlankProcessor::DocField(const QString& Name) const
{
    // With prefix "A_", the name ESTIMATE_ID finds the field A_ESTIMATE_ID. Callers must expect
    // nullptr, for no dataset as well as for no such field.
    return FcdsDoc ? FcdsDoc->FindField(FFieldPrefix + Name) : nullptr;
}

qint64 TEstimateBlankProcessor::Estimate_ID() const
{
    const TField* field = DocField(QStringLiteral("ESTIMATE_ID"));
    // 0 stands for no estimate, which the "> 0" test in SetNewEstimate relies on.
    return field && !field->IsNull() ? field->AsLargeInt() : 0;
}

bool TEstimateBlankProcessor::IsReadOnly() const
{
    // A hook wins over the stored flag, so SetIsReadOnly shows no effect while one is set;
    // CanChangeBlank works the same way.
    return OnGetIsReadOnly ? OnGetIsReadOnly() : FIsReadonly;
}

bool TEstimateBlankProcessor::CanChangeBlank() const
{
    return OnGetCanChangeBlank ? OnGetCanChangeBlank() : FCanChangeBlank;
}

void TEstimateBlankProcessor::SetNewEstimate(bool)
{
    // Going from estimate 5 to 7 drops the cached element, while 5 to 5 keeps it. FLastEstimate_ID
    // is updated only at the end, so this compares with the estimate of the last completed call.
    if (FLastEstimate_ID > 0 && Estimate_ID() != FLastEstimate_ID)
        FEstimateBlankElem = IXMLDOMElement();
    // When the blank may not change, the listed rules and the caption stay and only the selection
    // is worked out again.
    if (CanChangeBlank()) {
        LoadBlank();
        if (FEstKindLabel) {
            const TField* estimate = DocField(QStringLiteral("ESTIMATE_ID"));
            if (estimate && !estimate->IsNull()) {
                const QString kind = ExpenseDM->GetEstimateKind(Estimate_ID());
                const Variant caption = ExpenseDM->cds_EstKind_()->Lookup(
                    QStringLiteral("ID"), Variant(Budgtreeutils::VarToIntDef(Variant(kind), 0)),
                    QStringLiteral("CAPTION"));
                FEstKindLabel->setText(QStringLiteral("Тип: ") + VarToStr(caption));
            } else {
                FEstKindLabel->clear();
            }
        }
    }
    SelectActualRule();
    FLastEstimate_ID = Estimate_ID();
}

IXMLDOMElement TEstimateBlankProcessor::LoadEstimateBlank()
{
    // The hook replaces the reading entirely, even when the document has no estimate. A null
    // element means there is nothing to load.
    if (OnLoadEstimateBlankEvent)
        return OnLoadEstimateBlankEvent();
    const TField* estimate = DocField(QStringLiteral("ESTIMATE_ID"));
    if (!estimate || estimate->IsNull())
        return IXMLDOMElement();
    return PlanDoc_Utils::LoadEstimate(Estimate_ID(), Currency(-1));
}

IXMLDOMElement TEstimateBlankProcessor::EstimateBlank()
{
    // A null result is not remembered: the next call tries to load again.
    if (!FEstimateBlankElem)
        FEstimateBlankElem = LoadEstimateBlank();
    return FEstimateBlankElem;
}

void TEstimateBlankProcessor::LoadBlank()
{
    const IXMLDOMElement estimate = EstimateBlank();
    // Read into a blank of its own first: a malformed rule leaves the rules,
    // and the tree that shows them, as they were.
    TBlank loaded;
    try {
        if (estimate)
            loaded.XmlToTree(
                IXMLDOMElement(estimate.getElementsByTagName(QStringLiteral("ESTBLANK")).item(0)));
    } catch (...) {
        // A refused estimate stays cached for no one: the next estimate is read afresh.
        FEstimateBlankElem = IXMLDOMElement();
        throw;
    }
    if (FtvRules)
        FtvRules->Items()->Clear();
    // The nodes and this map point at the old rules, so both are emptied before the lists change
    // hands.
    FRuleNodes.clear();
    TRuleList* old = FBlank->Rules();
    FBlank->SetRules(loaded.Rules());
    FBlank->SetLoaded(loaded.Loaded());
    // Completes the swap: loaded now holds the old rules and takes them along when it leaves
    // scope, after the tree has been rebuilt from the new ones.
    loaded.SetRules(old);
    RefreshRulesTree();
}

void TEstimateBlankProcessor::AddRulesToTree(TTreeNode* Parent, const TRuleList* Rules)
{
    // Each rule is added before its children, which hang under its node. The node carries the rule
    // as its data for NodeRule, and the map gives the way back for set_SelectedRule.
    for (TRule* rule : *Rules) {
        TTreeNode* node = FtvRules->Items()->AddChildObject(Parent, rule->AsString(), rule);
        FRuleNodes.emplace(rule, node);
        AddRulesToTree(node, rule->Children());
    }
}

void TEstimateBlankProcessor::RefreshRulesTree()
{
    FRuleNodes.clear();
    if (!FtvRules)
        return;
    // Covers the final SetSelected too, so the rebuild never selects a rule by itself. The tree
    // ends with no selection, and SelectActualRule or SelectedRule makes one later.
    TChanging changing(FRuleChanging);
    TTreeNodes* items = FtvRules->Items();
    items->BeginUpdate();
    try {
        items->Clear();
        AddRulesToTree(nullptr, FBlank->Rules());
        FtvRules->FullExpand();
    } catch (...) {
        // BeginUpdate needs its EndUpdate on the failing path as well, or the tree would stay in
        // its update state.
        items->EndUpdate();
        throw;
    }
    items->EndUpdate();
    FtvRules->SetSelected(nullptr);
}

TRule* TEstimateBlankProcessor::NodeRule(const TTreeNode* Node) const
{
    return Node ? static_cast<TRule*>(Node->Data()) : nullptr;
}

TRule* TEstimateBlankProcessor::SelectedNodeRule() const
{
    return FtvRules ? NodeRule(FtvRules->Selected()) : nullptr;
}

void TEstimateBlankProcessor::SelectActualRule()
{
    if (FRuleChanging > 0)
        return;
    TRule line(0);
    AssignFromControls(&line);
    // A selected rule that still accepts the line is kept even if an earlier rule would accept it
    // too, so the user's choice holds and neither masks nor row are rewritten.
    if (TRule* selected = SelectedNodeRule(); selected && selected->Accept(&line))
        return;
    TRule* rule = FBlank->Rules()->GetAcceptingRule(&line);
    // When no rule fits, an editable document falls back to the first rule, whose values are then
    // forced onto the row. A read-only one gets no rule, and ForceToRule then writes no defaults.
    if (!rule && !IsReadOnly() && FBlank->Rules()->Count() > 0)
        rule = FBlank->Rules()->GetRule(0);
    set_SelectedRule(rule);
}

TRule* TEstimateBlankProcessor::SelectedRule()
{
    // Can still end in nullptr: inside a bracket SelectActualRule returns at once, and a read-only
    // document may match no rule.
    if (FtvRules && !FtvRules->Selected() && FtvRules->Items()->Count() > 0)
        SelectActualRule();
    return SelectedNodeRule();
}

void TEstimateBlankProcessor::set_SelectedRule(TRule* Rule)
{
    // Hooks called from the masking below may ask for a selection again; inside the bracket that
    // does nothing, which stops recursion.
    if (FRuleChanging > 0)
        return;
    TChanging changing(FRuleChanging);
    if (!Rule) {
        if (FtvRules)
            FtvRules->SetSelected(nullptr);
    } else {
        const auto it = FRuleNodes.find(Rule);
        // Checked before the selection moves, so a rule that is not listed leaves the tree as it
        // was. Without a tree, a non-null rule raises as well.
        if (it == FRuleNodes.end() || !FtvRules)
            throw Exception(QStringLiteral("Не найдено правило с RowID=") +
                            QString::number(Rule->RowID()));
        FtvRules->SetSelected(it->second);
    }
    // The node must already be selected here, since the masking reads SelectedNodeRule and not the
    // Rule argument.
    SetEditorsMask();
    ForceToRule(Rule);
}

void TEstimateBlankProcessor::SetEditorsMask()
{
    const TField* budget = DocField(QStringLiteral("BUDGET_ID"));
    // A missing budget field counts as the same budget; a null one is compared as -1.
    const bool sameBudget =
        !budget || (budget->IsNull() ? -1 : budget->AsLargeInt()) == SysDM->BudgetID();
    if (FcdsDoc)
        FcdsDoc->Edit();
    const TRule* rule = SelectedNodeRule();
    const bool readOnly = IsReadOnly();
    for (TDBReferenceEdit* editor : FCodeMaskedControls) {
        const QString codeMask = Budgetcodeutils::GetCodeMask(editor->RefName());
        if (codeMask.isEmpty())
            continue;
        // Stays false without a rule, so the code editors are then locked under the plain code
        // mask.
        bool canEdit = false;
        QString editMask;
        if (rule) {
            QString field = editor->DataField();
            // Rules know fields by their bare names: with prefix "A_", the data field A_CODE is
            // looked up as CODE.
            if (!FFieldPrefix.isEmpty() && field.startsWith(FFieldPrefix))
                field.remove(0, FFieldPrefix.size());
            editMask = rule->MakeEditMask(field, canEdit);
        } else {
            editMask = Budgetcodeutils::MakeCodeEditMask(codeMask, QStringLiteral("9"),
                                                         QStringLiteral("*"), false);
        }
        editor->SetEditMask(editMask);
        // The lock is lifted while the text is redone under the new mask; the final state is set
        // last, from both the document's and the rule's say.
        editor->SetReadOnly(false);
        Variant shown = editor->Value();
        editor->DoRefToEdit(shown, false);
        editor->SetText(VarToStr(shown));
        // The framework's text-lookup switch between the two settings of the
        // text (the editors here have nothing to look up).
        if (sameBudget)
            editor->SetTextLookup(false);
        editor->SetText(VarToStr(shown));
        editor->SetReadOnly(readOnly || !canEdit);
    }
    SetGroupOrgMask(readOnly);
    SetGroupPurposefulgrantMask(readOnly);
    // Called after the masks and both group locks are in place, but before ForceToRule writes the
    // row when a selection is under way.
    if (OnBlankTemplateChanged)
        OnBlankTemplateChanged(this);
}

void TEstimateBlankProcessor::SetGroupOrgMask(bool aIsReadOnly)
{
    // The hook takes over completely: the Recipient_ accessors keep their earlier values and no
    // field is written.
    if (OnSetGroupOrgMask) {
        OnSetGroupOrgMask(aIsReadOnly);
        return;
    }
    const TRule* rule = SelectedNodeRule();
    const int kind = rule ? rule->Recipient_kind : 0;
    // Kind 0, also used without a rule, leaves the choice open, with -1 meaning "keep the row's
    // value". Kind 1 locks the recipient to 0 and kind 2 to the rule's own id. Any other kind
    // keeps the previous state. Kinds 1 and 2 come only from a rule, so the cases may dereference
    // it.
    switch (kind) {
    case 0:
        FRecipient_IsReadOnly = aIsReadOnly;
        FRecipient_Required = true;
        FRecipient_ID = -1;
        break;
    case 1:
        FRecipient_IsReadOnly = true;
        FRecipient_Required = false;
        FRecipient_ID = 0;
        break;
    case 2:
        FRecipient_IsReadOnly = true;
        FRecipient_Required = false;
        FRecipient_ID = ToInt64(rule->Recipient_id, 0);
        break;
    default:
        break;
    }
    // The state above is set even with no editor bound, so it can still be read through the
    // accessors.
    if (!FcmbRecipient)
        return;
    TField* field = FcmbRecipient->Field();
    if (!field)
        field = DocField(QStringLiteral("RECIPIENT_ID"));
    if (!field)
        return;
    FcmbRecipient->SetReadOnly(FRecipient_IsReadOnly);
    field->SetRequired(FRecipient_Required);
    // With -1, a row holding 15 keeps it and a null one gets 0. With kind 2 and id 20, the row
    // gets 20 either way.
    if (FRecipient_ID >= 0 || field->IsNull())
        WriteId(field, qMax<qint64>(FRecipient_ID, 0));
}

void TEstimateBlankProcessor::SetGroupPurposefulgrantMask(bool aIsReadOnly)
{
    if (OnSetGroupPurposefulgrantMask) {
        OnSetGroupPurposefulgrantMask(aIsReadOnly);
        return;
    }
    const TRule* rule = SelectedNodeRule();
    const int kind = rule ? rule->Purposefulgrant_kind : 0;
    // Same scheme as for the recipient, except that "none" is the default grant's id and not 0:
    // kind 1 writes it, and kind 2 falls back to it when the rule's id is no number.
    switch (kind) {
    case 0:
        FPurposefulgrant_IsReadOnly = aIsReadOnly;
        FPurposefulgrant_Required = true;
        FPurposefulgrant_ID = -1;
        break;
    case 1:
        FPurposefulgrant_IsReadOnly = true;
        FPurposefulgrant_Required = false;
        FPurposefulgrant_ID = rule->GetDefPurposefulGrantId();
        break;
    case 2:
        FPurposefulgrant_IsReadOnly = true;
        FPurposefulgrant_Required = false;
        FPurposefulgrant_ID = ToInt64(rule->Purposefulgrant_id, rule->GetDefPurposefulGrantId());
        break;
    default:
        break;
    }
    if (!FcmbPurposefulgrant)
        return;
    TField* field = FcmbPurposefulgrant->Field();
    if (!field)
        field = DocField(QStringLiteral("PURPOSEFULGRANT_ID"));
    if (!field)
        return;
    FcmbPurposefulgrant->SetReadOnly(FPurposefulgrant_IsReadOnly);
    field->SetRequired(FPurposefulgrant_Required);
    // A null field under an open choice gets the current budget's default grant, so it does not
    // stay empty.
    if (FPurposefulgrant_ID >= 0 || field->IsNull())
        WriteId(field, FPurposefulgrant_ID >= 0
                           ? FPurposefulgrant_ID
                           : ClientDM->GetDefPurposefulGrant(SysDM->BudgetID()));
}

void TEstimateBlankProcessor::ForceToRule(TRule* Rule)
{
    if (!FcdsDoc)
        return;
    FcdsDoc->Edit();
    if (Rule) {
        // The accessor carries the prefix, so the rule can address the row by bare field names.
        TDataSetValueAccessor accessor(FcdsDoc, FFieldPrefix);
        Rule->ForceRow(&accessor);
        return;
    }
    if (IsReadOnly())
        return;
    // No rule applies: the recipient, the FSR_ID field and the profile's code fields go to 0, and
    // the grant to its default.
    Budget_dm::SetValues(
        FFieldPrefix + QStringLiteral("RECIPIENT_ID;") + FFieldPrefix + QStringLiteral("FSR_ID;") +
            Budget_dm::GetProfileFields(QLatin1Char('#') + FProfile, QStringLiteral(";")),
        QStringLiteral("0"), FcdsDoc, QStringLiteral(";"));
    Expense_dm::SetDefaultExpPurposefulGrant(FcdsDoc);
}

bool TEstimateBlankProcessor::IsBudgetLineAllowed()
{
    // A blank without rules restricts nothing. Otherwise any listed rule may accept the line, not
    // just the selected one, and the selection does not move.
    if (FBlank->Rules()->Count() == 0)
        return true;
    TRule line(0);
    AssignFromControls(&line);
    return FBlank->Rules()->GetAcceptingRule(&line) != nullptr;
}

void TEstimateBlankProcessor::AssignFromControls(TRule* Rule)
{
    // The line is laid out as attributes of a temporary element because the rule reads its values
    // from budget line XML. An attribute with neither editor nor hook behind it is left out.
    IXMLDOMDocument doc = NewDocument();
    IXMLDOMElement temp = doc.appendChild(doc.createElement(QStringLiteral("TEMP")));
    if (FcmbRecipient) {
        const qint64 id = ToInt64(FcmbRecipient->Value(), 0);
        temp.setAttribute(QStringLiteral("RECIPIENT_ID"), id > 0 ? QString::number(id) : QString());
    } else if (OnGetRecipientFromControls) {
        temp.setAttribute(QStringLiteral("RECIPIENT_ID"), OnGetRecipientFromControls());
    }
    if (FcmbPurposefulgrant) {
        const qint64 id = ToInt64(FcmbPurposefulgrant->Value(), 0);
        // The default grant counts as no grant: if its id is 3, then 3 gives an empty attribute
        // and 8 gives "8".
        const bool grant = id > 0 && id != Rule->GetDefPurposefulGrantId();
        temp.setAttribute(QStringLiteral("PURPOSEFULGRANT_ID"),
                          grant ? QString::number(id) : QString());
    } else if (OnGetPurposefulgrantFromControls) {
        temp.setAttribute(QStringLiteral("PURPOSEFULGRANT_ID"), OnGetPurposefulgrantFromControls());
    }
    // Codes are taken from the document row, not from the editors. An empty or missing one becomes
    // the empty form of its mask, so every code field has an attribute.
    for (int i = 0; i < Rule->KBKFields.Count(); ++i) {
        const QString name = Rule->KBKFields.Strings(i);
        const QString mask = Budgetcodeutils::GetCodeMaskForField(name);
        const TField* field = DocField(name);
        const QString value = field ? field->AsString() : QString();
        temp.setAttribute(name, value.isEmpty() ? Budgtreeutils::GetEmptyMask(mask)
                                                : Budgetcodeutils::FormatCodeNoDots(
                                                      mask, value, QLatin1Char('0'), true));
    }
    Rule->AssignFromBudgetLineXML(temp);
}

void TEstimateBlankProcessor::tvRulesChange(QObject* Sender, TTreeNode* Node)
{
    if (FTreeOnChange)
        FTreeOnChange(Sender, Node);
    // set_SelectedRule selects the node again within its bracket, so the change event from that
    // goes no further than the tree's own handler.
    if (FRuleChanging == 0 && FtvRules && FtvRules->Selected())
        set_SelectedRule(NodeRule(FtvRules->Selected()));
}

void TEstimateBlankProcessor::tvRulesChanging(QObject* Sender, TTreeNode* Node, bool& AllowChange)
{
    if (FTreeOnChanging)
        FTreeOnChanging(Sender, Node, AllowChange);
    // Only changes from outside the processor are refused. AllowChange is never set to true here,
    // so a refusal by the tree's own handler stands.
    if (FRuleChanging <= 0 && !CanChangeBlank()) {
        Utils::ShowMessage(QStringLiteral("Нельзя выходить за пределы бланка."), 0x10);
        AllowChange = false;
    }
}

void TEstimateBlankProcessor::edtCodeRefToEdit(TCustomReferenceEdit* Sender, Variant& LookupResult,
                                               bool ToReference)
{
    // Only looks at the selection: SelectedRule could make a new one, and so mask all editors
    // again in the middle of a conversion.
    if (const TRule* rule = SelectedNodeRule())
        rule->CodeEditRefToEdit(Sender, LookupResult, ToReference);
    else
        Budgetcodeutils::CodeEditRefToEdit(Sender, LookupResult, ToReference);
}

/*
 * Edits one budget line: its estimate, recipient and classification codes, checked against the
 * rules of the estimate's blank. The fields live in cds_Doc_, and FEstimateBlankProcessor works on
 * them and on the editors, calling back into the form for read-only state, the blank and the
 * recipient mask. FormCreate must build the processor before Init, XMLToForm or the field handlers
 * use it. XMLToForm sets the flags that the later steps read. A line picked in the budget line
 * reference comes back through NotifyEvent and is written into the same dataset.
 */
#include "documents/BudgetCodeDocument_Form.h"

#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Brondal/Nerror.h"
#include "Brondal/Utils.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Budgtreeutils.h"
#include "Quarn2Veskar/CoordinateForm.h"
#include "Quarn2Veskar/Expbudget_utils.h"
#include "Quarn2Veskar/Expense_dm.h"
#include "Quarn2Veskar/Quarn2client_params.h"
#include "Veskar/ReferenceEdit.h"
#include "reference/EstBlankProcessor.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "services/Guard.h"
#include "tovel_lib_rt/QvTreeView.h"

namespace {

const QString kBudgetLineRef = QStringLiteral("budget_line_ref");

TAction* MakeLineAction(TComponent* owner, TActionList* list, const QString& name,
                        const QString& caption, const QString& hint)
{
    auto* action = new TAction(owner);
    action->SetName(name);
    action->SetCaption(caption);
    action->SetHint(hint);
    action->SetActionList(list);
    return action;
}

qint64 Int64Def(const QString& Text, qint64 Default)
{
    qint64 value = Default;
    // The success flag decides, so whatever a failed parse leaves in value is dropped: "12a" with
    // a default of -1 gives -1.
    return TryStrToInt64(Text, value) ? value : Default;
}

} // namespace

TBudgetCodeDocumentForm::TBudgetCodeDocumentForm(TComponent* owner, QWidget* parent)
    : TStdSimpleDocDBForm(owner, parent),
      LineRefAction(MakeLineAction(this, ActionList(), QStringLiteral("LineRefAction"),
                                   QStringLiteral("Бюджет"),
                                   QStringLiteral("Справочник бюджетных строк"))),
      LineInfoAction(MakeLineAction(this, ActionList(), QStringLiteral("LineInfoAction"),
                                    QStringLiteral("Инфо"), QStringLiteral("Информация о строке")))
{
    setupUi(this);
    for (TComponent* component :
         std::initializer_list<TComponent*>{cmb_Estimate, cmb_Recipient, CodesPanel})
        component->SetOwner(this);
    cmb_Estimate->SetName(QStringLiteral("cmb_Estimate"));
    cmb_Estimate->SetRefName(QStringLiteral("ESTIMATE"));
    cmb_Estimate->SetRefParams(QStringLiteral("ESTIMATES"));
    cmb_Estimate->SetDataSource(ds_Doc);
    cmb_Estimate->SetDataField(QStringLiteral("ESTIMATE_ID"));
    // The estimate starts locked; XMLToForm opens it when the element carries ESTIMATE_EDIT and
    // the form is not read-only.
    cmb_Estimate->SetReadOnly(true);
    cmb_Estimate->OnClick = [this](TComponent*) { cmb_EstimateClick(); };
    cmb_Recipient->SetName(QStringLiteral("cmb_Recipient"));
    cmb_Recipient->SetRefName(QStringLiteral("ORG"));
    cmb_Recipient->SetDataSource(ds_Doc);
    cmb_Recipient->SetDataField(QStringLiteral("RECIPIENT_ID"));
    CodesPanel->SetName(QStringLiteral("CodesPanel"));
    CodesPanel->SetProfile(QStringLiteral("EXPENSE_KBK"));
    CodesPanel->SetDataSource(ds_Doc);
    lblEstimate->setBuddy(cmb_Estimate);
    lblRecipient->setBuddy(cmb_Recipient);
    tvRules->SetReadOnly(true);
    tvRules->SetRowSelect(true);
    tvRules->SetHideSelection(false);
    tvRules->SetRightClickSelect(true);
    new TButtonActionLink(LineRefAction, BudgetButton);
    new TButtonActionLink(LineInfoAction, InfoButton);
    LineRefAction->OnExecute = [this](TComponent*) { LineRefActionExecute(); };
    LineInfoAction->OnExecute = [this](TComponent*) { LineInfoActionExecute(); };

    for (const char* name : {"ID", "ESTIMATE_ID", "BUDGET_ID", "RECIPIENT_ID"})
        str_Doc->FieldData().Add(QString::fromLatin1(name), dtLong);
    cds_Doc_->AddField<TLargeintField>(QStringLiteral("ID"))->SetName(QStringLiteral("cds_Doc_ID"));
    TField* estimate = cds_Doc_->AddField<TLargeintField>(QStringLiteral("ESTIMATE_ID"));
    estimate->SetName(QStringLiteral("cds_Doc_ESTIMATE_ID"));
    estimate->SetDisplayLabel(QStringLiteral("Бланк расходов"));
    estimate->SetRequired(true);
    // The handler hangs on the field rather than the editor, so an estimate written by NotifyEvent
    // reaches it as well.
    estimate->OnChange = [this](TField*) { cds_Doc_ESTIMATE_IDChange(); };
    TField* budget = cds_Doc_->AddField<TLargeintField>(QStringLiteral("BUDGET_ID"));
    budget->SetName(QStringLiteral("cds_Doc_BUDGET_ID"));
    budget->SetDisplayLabel(QStringLiteral("Бюджет"));
    TField* recipient = cds_Doc_->AddField<TLargeintField>(QStringLiteral("RECIPIENT_ID"));
    recipient->SetName(QStringLiteral("cds_Doc_RECIPIENT_ID"));
    recipient->SetDisplayLabel(QStringLiteral("Бюджетополучатель"));
    // This is the starting rule. SetGroupOrgMask lifts it for recipient kinds 1 and 2 and sets it
    // again for kind 0 or when no rule is selected.
    recipient->SetRequired(true);
}

TBudgetCodeDocumentForm::~TBudgetCodeDocumentForm()
{
    // FormDestroy: the processor goes first, giving the tree its handlers back.
    FEstimateBlankProcessor.reset();
}

void TBudgetCodeDocumentForm::FormCreate()
{
    // The line number stays the last field before the profile's codes, after
    // any field a derived editor declared.
    str_Doc->FieldData().Add(QStringLiteral("LINE_NUMBER"), dtLong);
    cds_Doc_->AddField<TLargeintField>(QStringLiteral("LINE_NUMBER"))
        ->SetName(QStringLiteral("cds_Doc_LINE_NUMBER"));
    // The store and the dataset take the same profile, so each code has a field in both.
    Budget_dm::ApplyProfileToDataStoreFields(CodesPanel->Profile(), str_Doc);
    Budget_dm::ApplyProfileToDataSet(CodesPanel->Profile(), cds_Doc_);
    // True until XMLToForm replaces it with the element's CAN_CHANGE_BLANK.
    FCanChangeBlank = true;
    FEstimateBlankProcessor = std::make_unique<TEstimateBlankProcessor>();
    // The callbacks are set before Init hands over the editors and the dataset. They capture this
    // form, so the processor must not outlive it.
    FEstimateBlankProcessor->OnGetIsReadOnly = [this] { return IsReadOnly(); };
    FEstimateBlankProcessor->OnGetCanChangeBlank = [this] { return CanChangeBlank(); };
    FEstimateBlankProcessor->OnSetGroupOrgMask = [this](bool readOnly) {
        SetGroupOrgMask(readOnly);
    };
    FEstimateBlankProcessor->OnLoadEstimateBlankEvent = [this] { return LoadEstimateBlank(); };
    // Masking the editors for a rule makes them writable again; a locked line stays locked.
    FEstimateBlankProcessor->OnBlankTemplateChanged = [this](TEstimateBlankProcessor*) {
        if (FClassificationLocked)
            LockClassification();
    };
    TStdSimpleDocDBForm::FormCreate();
    LineRefAction->SetShortCut(Quarn2ShortCuts::GetDocShowBudgRef());
    LineInfoAction->SetShortCut(Quarn2ShortCuts::GetDocShowBudgInfo());
}

void TBudgetCodeDocumentForm::Init(const QString& Name, IClientObject* Obj)
{
    TStdSimpleDocDBForm::Init(Name, Obj);
    FEstimateBlankProcessor->Init(cmb_Recipient, CodesPanel, EstKindLabel, tvRules, cds_Doc_,
                                  QString());
}

bool TBudgetCodeDocumentForm::EstimateEmpty() const
{
    // A dataset without the field counts as having no estimate, the same as a null value.
    const TField* field = cds_Doc_->FindField(QStringLiteral("ESTIMATE_ID"));
    return !field || field->IsNull();
}

qint64 TBudgetCodeDocumentForm::GetEstimateID() const
{
    // 0 stands for no estimate, and cds_Doc_ESTIMATE_IDChange relies on that.
    return EstimateEmpty() ? 0 : cds_Doc_->FieldByName(QStringLiteral("ESTIMATE_ID"))->AsLargeInt();
}

TRule* TBudgetCodeDocumentForm::SelectedRule()
{
    return FEstimateBlankProcessor->SelectedRule();
}

void TBudgetCodeDocumentForm::SetSelectedRule(TRule* Rule)
{
    FEstimateBlankProcessor->set_SelectedRule(Rule);
}

bool TBudgetCodeDocumentForm::CanChangeBlank() const
{
    // One true condition is enough. The blank is fixed only for a saved line that has an estimate,
    // whose estimate editor is read-only and whose CAN_CHANGE_BLANK is off.
    return FCanChangeBlank || IsNew() || !cmb_Estimate->ReadOnly() || EstimateEmpty();
}

void TBudgetCodeDocumentForm::XMLToForm(const IXMLDOMElement& Element)
{
    // Read before the base load, because loading ESTIMATE_ID can fire its change handler and make
    // the processor take a new estimate. The pointer is used again only when pasting.
    TRule* remembered = FEstimateBlankProcessor->SelectedRule();
    IXMLDOMElement element = Element;
    // The number belongs to the copied line, so it is dropped before the base can load it.
    if (IsPasting())
        element.removeAttribute(QStringLiteral("LINE_NUMBER"));
    TStdSimpleDocDBForm::XMLToForm(element);

    // A blank is needed unless a known estimate says otherwise. A missing, non-numeric or
    // non-positive ESTIMATE_ID leaves this true; an estimate of kind 0, or one whose kind does not
    // convert to a number, makes it false. LoadEstimateBlank, FormShow and the end of this method
    // depend on it.
    FNeedEstimate = true;
    if (element.hasAttribute(QStringLiteral("ESTIMATE_ID"))) {
        const qint64 estimate =
            Int64Def(Utils::GetAttrValue(element, QStringLiteral("ESTIMATE_ID")), -1);
        if (estimate > 0)
            FNeedEstimate =
                Budgtreeutils::VarToIntDef(Variant(ExpenseDM->GetEstimateKind(estimate)), 0) != 0;
    }
    // Pasting changes the line's values, not its rights, so the read-only state, the parent and
    // the lock stay as the last full load set them. The remembered rule is put back only if the
    // blank may not be changed.
    if (IsPasting()) {
        if (remembered && !CanChangeBlank())
            FEstimateBlankProcessor->set_SelectedRule(remembered);
        return;
    }
    // Any of the three is enough, and READONLY counts by its presence, whatever its value.
    FIsReadonly =
        element.hasAttribute(QStringLiteral("READONLY")) ||
        Utils::GetStrAttr(element, QStringLiteral("DocAction")) == QLatin1String("View") ||
        CurMode() == dmView;
    LineRefAction->SetEnabled(!FIsReadonly &&
                              !Utils::GetBoolAttr(element, QStringLiteral("DO_NOT_USE_REFERENCE")));
    PasteAction->SetEnabled(!FIsReadonly);
    FCanChangeBlank = Utils::GetBoolAttr(element, QStringLiteral("CAN_CHANGE_BLANK"));
    // Each full load starts unlocked. A derived editor that wants the lock has to call
    // LockClassification after this method.
    FClassificationLocked = false;
    cmb_Estimate->SetReadOnly(
        !(Utils::GetBoolAttr(element, QStringLiteral("ESTIMATE_EDIT")) && !FIsReadonly));
    // PARENT_ID 42 gives the parameters "ESTIMATES,PARENT_LIST=42". Without the attribute
    // FParentID is -1, which ShowBudgetLineRef reads as no parent.
    if (element.hasAttribute(QStringLiteral("PARENT_ID"))) {
        FParentID = Utils::GetIntAttr(element, QStringLiteral("PARENT_ID"));
        cmb_Estimate->SetRefParams(QStringLiteral("ESTIMATES,PARENT_LIST=") +
                                   QString::number(FParentID));
    } else {
        FParentID = -1;
    }
    // This comes last because the processor's callbacks read the fields, FNeedEstimate and the
    // editor states set above.
    if (FNeedEstimate) {
        FEstimateBlankProcessor->LoadBlank();
        FEstimateBlankProcessor->SetNewEstimate(IsNew());
    }
}

void TBudgetCodeDocumentForm::FormToXML(IXMLDOMElement& Element)
{
    TStdSimpleDocDBForm::FormToXML(Element);
    // For a new line the generated ID replaces any ID the base has written.
    if (IsNew())
        Element.setAttribute(QStringLiteral("ID"), Utils::Gen_ID());
}

void TBudgetCodeDocumentForm::Save()
{
    // Saving here is only a check: a line that breaks the rules ends it with the exception from
    // Validate.
    Validate();
}

void TBudgetCodeDocumentForm::Validate()
{
    // The base checks run first, so if they throw, the blank's rules are not tested.
    TStdSimpleDocDBForm::Validate();
    if (!FEstimateBlankProcessor->IsBudgetLineAllowed())
        throw ENError(
            QStringLiteral("Не найден шаблон бланка расходов для бюджетной строки. \r\n"
                           "Проверьте правильность заполнения полей бюджетной классификации"),
            -1);
}

void TBudgetCodeDocumentForm::FormShow()
{
    const TField* recipient = cds_Doc_->FindField(QStringLiteral("RECIPIENT_ID"));
    // This applies to a new line that arrives with its estimate filled in but no recipient; the
    // processor then treats the estimate as newly chosen.
    if (IsNew() && recipient && recipient->IsNull() && !EstimateEmpty() && FNeedEstimate)
        FEstimateBlankProcessor->SetNewEstimate(true);
    // Line information stays available for read-only lines too.
    InfoButton->setEnabled(true);
    LineInfoAction->SetEnabled(true);
}

void TBudgetCodeDocumentForm::showEvent(QShowEvent* event)
{
    TStdSimpleDocDBForm::showEvent(event);
    // Qt does not support exceptions passing out of an event handler, so FormShow runs inside
    // runGuarded. The event comes on each showing, so FormShow has to bear being run again.
    runGuarded([this] { FormShow(); });
}

void TBudgetCodeDocumentForm::cds_Doc_ESTIMATE_IDChange()
{
    // Clearing the estimate leaves the current blank and financing source alone.
    if (GetEstimateID() == 0)
        return;
    // The processor takes the new estimate first, and the default source is set afterwards. This
    // path passes false, while a click in the estimate editor passes true.
    FEstimateBlankProcessor->SetNewEstimate(false);
    SetDefaultFinSource();
}

void TBudgetCodeDocumentForm::cmb_EstimateClick()
{
    FEstimateBlankProcessor->SetNewEstimate(true);
}

void TBudgetCodeDocumentForm::SetDefaultFinSource()
{
    if (!EstimateEmpty())
        Expense_dm::SetDefaultFinSource(cds_Doc_, GetEstimateID());
}

IXMLDOMElement TBudgetCodeDocumentForm::LoadEstimateBlank()
{
    // An empty element tells the processor that there is no blank to load.
    if (!FNeedEstimate || EstimateEmpty())
        return IXMLDOMElement();
    return PlanDoc_Utils::LoadEstimate(GetEstimateID(), Currency(-1));
}

void TBudgetCodeDocumentForm::SetGroupOrgMask(bool aIsReadOnly)
{
    TField* field = cds_Doc_->FieldByName(QStringLiteral("RECIPIENT_ID"));
    const TRule* rule = FEstimateBlankProcessor->SelectedRule();
    // An equal value is not written, so applying a mask does not by itself put the dataset into
    // edit mode. A null field does get the value, even when that value is 0.
    const auto write = [&](qint64 value) {
        if (!field->IsNull() && field->AsLargeInt() == value)
            return;
        cds_Doc_->Edit();
        field->SetAsLargeInt(value);
    };
    if (!rule) {
        cmb_Recipient->SetReadOnly(aIsReadOnly);
        field->SetRequired(true);
        return;
    }
    switch (rule->Recipient_kind) {
    // The recipient is open to the user unless aIsReadOnly says otherwise, and a null becomes 0.
    case 0:
        cmb_Recipient->SetReadOnly(aIsReadOnly);
        field->SetRequired(true);
        if (field->IsNull())
            write(0);
        break;
    // The rule allows no choice: the recipient is held at 0 and the field is no longer required.
    case 1:
        cmb_Recipient->SetReadOnly(true);
        field->SetRequired(false);
        write(0);
        break;
    case 2:
        cmb_Recipient->SetReadOnly(true);
        field->SetRequired(false);
        // The recipient comes from the rule itself: Recipient_id 315 is written as 315, and an
        // empty or non-numeric one as 0.
        write(Int64Def(VarToStr(rule->Recipient_id), 0));
        break;
    default:
        break;
    }
}

void TBudgetCodeDocumentForm::LockClassification()
{
    // The flag makes the lock last: OnBlankTemplateChanged calls this method again whenever it is
    // set, and the next full XMLToForm clears it.
    FClassificationLocked = true;
    cmb_Estimate->SetReadOnly(true);
    cmb_Recipient->SetReadOnly(true);
    CodesPanel->SetReadOnly(true);
}

QString TBudgetCodeDocumentForm::FillParams(const QString& Params) const
{
    QString result = Params;
    // The comma is added only after existing text, so empty Params leave the profile key at the
    // very start.
    if (!result.isEmpty())
        result += QLatin1Char(',');
    return result + Budget_dm::GetProfileKey(
                        {QStringLiteral("RECIPIENT_ID"), QLatin1Char('#') + CodesPanel->Profile()},
                        cds_Doc_, nullptr, QStringLiteral("0"));
}

void TBudgetCodeDocumentForm::SetBudgetRefParams(const QString& Value)
{
    if (Value == FBudgetRefParams)
        return;
    // The text is kept even when there is no client object yet, and a later opening uses it.
    FBudgetRefParams = Value;
    IClientObject* obj = GetObj();
    if (!obj)
        return;
    // The open reference was built with the old text. Once it is detached and removed,
    // ShowBudgetLineRef finds no child and opens one with the new parameters.
    if (IClientObject* child = obj->FindChild(kBudgetLineRef)) {
        obj->DetachChild(child);
        obj->RemoveChild(kBudgetLineRef);
    }
}

void TBudgetCodeDocumentForm::LineRefActionExecute()
{
    ShowBudgetLineRef();
}

void TBudgetCodeDocumentForm::ShowBudgetLineRef()
{
    const QString upper = Upper70nEst ? QStringLiteral(", UPPER70N") : QString();
    const QString lowest = LowestEstOnly ? QStringLiteral(", LOWEST") : QString();
    QString params;
    // An estimate on the line takes precedence over the parent. Estimate 7 with LowestEstOnly
    // gives "ESTIMATE_ID=7, LOWEST"; no estimate and parent 42 with both flags gives
    // "PARENT_LIST=42, LOWEST, UPPER70N".
    if (EstimateEmpty())
        params = (FParentID != -1 ? QStringLiteral("PARENT_LIST=") + QString::number(FParentID)
                                  : QString()) +
                 lowest + upper;
    else
        params = QStringLiteral("ESTIMATE_ID=") +
                 cds_Doc_->FieldByName(QStringLiteral("ESTIMATE_ID"))->AsString() + lowest + upper;
    // The whole text at once: an unchanged text keeps the open reference.
    SetBudgetRefParams(FillParams(params));

    IClientObject* obj = GetObj();
    if (!obj)
        return;
    IReference* reference = nullptr;
    // A child still present here was opened with the same parameters, since SetBudgetRefParams has
    // just removed one with others.
    if (IClientObject* child = obj->FindChild(kBudgetLineRef))
        reference = child->QueryReference();
    else
        reference = ClientObjects::OpenReference(obj, QStringLiteral("ESTIMATE"), kBudgetLineRef,
                                                 FBudgetRefParams);
    if (!reference)
        return;
    // Locate pairs values with field names by position, so both lists must come from the same
    // profile key, #EXPENSE_LINE. The values are split at commas, and the names are joined with
    // semicolons.
    const QStringList values =
        Budget_dm::GetProfileValues({QStringLiteral("#EXPENSE_LINE")}, cds_Doc_)
            .split(QLatin1Char(','));
    std::vector<Variant> items;
    for (const QString& value : values)
        items.emplace_back(value);
    reference->Locate(
        Budget_dm::GetProfileFields(QStringLiteral("#EXPENSE_LINE"), QStringLiteral(";")),
        Variant::Array(std::move(items)));
    reference->Show();
}

void TBudgetCodeDocumentForm::NotifyEvent(IClientObject* Sender, uint32_t EventCode,
                                          const Variant& Data, uint16_t& Processed)
{
    TStdSimpleDocDBForm::NotifyEvent(Sender, EventCode, Data, Processed);
    // Only a result from this form's own budget line reference is taken; the base has already seen
    // the event in any case.
    if (!Sender || EventCode != NE_CHILD_RESULT || Sender->GetName() != kBudgetLineRef)
        return;
    IReference* reference = Sender->QueryReference();
    if (!reference)
        return;
    cds_Doc_->Edit();
    // The estimate goes in before the codes, because its change handler sets a default financing
    // source. In the other order that default could overwrite a code just picked. A locked
    // estimate keeps its value.
    if (!cmb_Estimate->ReadOnly())
        cds_Doc_->FieldByName(QStringLiteral("ESTIMATE_ID"))
            ->SetAsString(VarToStr(reference->GetFieldValue(QStringLiteral("ESTIMATE_ID"))));
    TStringList pairs;
    Budget_dm::GetProfileKey(
        {QStringLiteral("RECIPIENT_ID"), QLatin1Char('#') + CodesPanel->Profile()}, reference,
        &pairs, QStringLiteral("0"));
    Budget_dm::SetValues(pairs, cds_Doc_);
    // The rule is passed on after the picked values are in the dataset, so that it meets the new
    // codes and not the old ones. Without a selected rule the values stay as picked.
    if (TRule* rule = FEstimateBlankProcessor->SelectedRule())
        FEstimateBlankProcessor->ForceToRule(rule);
    Changed();
    DoAfterFromRef();
}

void TBudgetCodeDocumentForm::LineInfoActionExecute()
{
    // The key is built from the dataset's current values, so the information follows edits that
    // are not yet saved.
    Expbudget_utils::ShowExpBudgetLineInfo(
        Budget_dm::GetProfileKey({QStringLiteral("BUDGET_ID"), QStringLiteral("#EXPENSE_LINE")},
                                 cds_Doc_, nullptr, QStringLiteral("0")));
}

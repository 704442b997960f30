/*
 * Edits a set of switched-off checks through a helper bound to the check list. The helper exists
 * from FormCreate to BeforeDestruction; outside that span the set reads as 0 and writes to it are
 * ignored. XMLToForm and FormToXML pass the set through the same accessors.
 */
#include "budget_lines/DisabledChecks_Form.h"

#include "Quarn2Veskar/Quarn2Sys_dm.h"
#include "rtl/SysUtils.h"
#include "services/ModalRunner.h"

namespace {
const QString kDisabledChecks = QStringLiteral("DISABLED_CHECKS");
}

TfrmDisabledChecks::TfrmDisabledChecks(TComponent* owner, QWidget* parent) : TStdDocumentForm(owner, parent)
{
    setupUi(this);
    clbBudgControls->SetItemHeight(16);
}

TfrmDisabledChecks::~TfrmDisabledChecks() = default;

void TfrmDisabledChecks::FormCreate()
{
    TStdDocumentForm::FormCreate();
    // Built after the base has created the form; whether the limit-document module is enabled is
    // read once, here.
    FExBudgConstraintCheckHelper = std::make_unique<TExBudgConstraintCheckHelper>(
        clbBudgControls, Budgconstraint::BudgConstraints, Budgconstraint::LimDocsConstraints,
        Quarn2SysDM->LimDocModuleEnabled(), true, true);
}

void TfrmDisabledChecks::BeforeDestruction()
{
    // Released before the base teardown because it was given the list box. Callers must read
    // Checks before this point, since it returns 0 afterwards.
    FExBudgConstraintCheckHelper.reset();
    TStdDocumentForm::BeforeDestruction();
}

qint64 TfrmDisabledChecks::Checks() const
{
    return FExBudgConstraintCheckHelper ? FExBudgConstraintCheckHelper->GetChecks() : 0;
}

qint64 TfrmDisabledChecks::ListedChecks() const
{
    return FExBudgConstraintCheckHelper ? FExBudgConstraintCheckHelper->ListedMask() : 0;
}

void TfrmDisabledChecks::SetChecks(qint64 Value)
{
    if (FExBudgConstraintCheckHelper)
        FExBudgConstraintCheckHelper->SetChecks(Value);
}

// The lines grid always gives the attribute; a missing one reads as 0 like an empty one.
void TfrmDisabledChecks::XMLToForm(const IXMLDOMElement& Element)
{
    TStdDocumentForm::XMLToForm(Element);
    // Text that is not a number also reads as 0, which means no check is switched off.
    SetChecks(StrToInt64Def(VarToStr(Element.getAttribute(kDisabledChecks)), 0));
}

void TfrmDisabledChecks::FormToXML(IXMLDOMElement& Element)
{
    TStdDocumentForm::FormToXML(Element);
    Element.setAttribute(kDisabledChecks, Checks());
}

void TfrmDisabledChecks::Save() {}

void TfrmDisabledChecks::OkActionExecute(TComponent* Sender)
{
    TStdDocumentForm::OkActionExecute(Sender);
    // Set last, so an exception in the base action leaves the result unset.
    SetModalResult(mrOk);
}

/*
 * Carries the YEAR_LIM_PERIOD attribute between a document element and a radio group, whose item
 * index is the stored code, so the order of the items must not change. XMLToForm loads it,
 * FormToXML saves it.
 */
#include "budget_lines/YearLimitPeriods_Form.h"

#include "rtl/SysUtils.h"
#include "services/ModalRunner.h"

namespace {
const QString kYearLimPeriod = QStringLiteral("YEAR_LIM_PERIOD");
}

TfrmYearLimitPeriods::TfrmYearLimitPeriods(TComponent* owner, QWidget* parent) : TStdDocumentForm(owner, parent)
{
    setupUi(this);
    rgMain->setFocus();
}

// The low 32 bits of the value; the radio group clamps what lies outside its items.
void TfrmYearLimitPeriods::XMLToForm(const IXMLDOMElement& Element)
{
    TStdDocumentForm::XMLToForm(Element);
    // A missing or non-numeric attribute counts as 0, the first item. The narrowing below turns
    // 4294967298 into 2.
    const qint64 value = StrToInt64Def(VarToStr(Element.getAttribute(kYearLimPeriod)), 0);
    rgMain->SetItemIndex(static_cast<qint32>(static_cast<quint32>(value)));
}

void TfrmYearLimitPeriods::FormToXML(IXMLDOMElement& Element)
{
    TStdDocumentForm::FormToXML(Element);
    Element.setAttribute(kYearLimPeriod, YearLimPeriod());
}

void TfrmYearLimitPeriods::OkActionExecute(TComponent*)
{
    SetModalResult(mrOk);
}

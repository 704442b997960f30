/*
 * Carries three on/off flags between XML attributes and check boxes. XMLToForm fills the boxes,
 * the two click handlers keep the price box from staying checked without the goods box, and
 * FormToXML writes each box back as 1 or 0. Both directions run the base form's part first.
 */
#include "budget_lines/ContractControls_Form.h"

#include "services/ModalRunner.h"

namespace {
const QString kConGoods = QStringLiteral("CONGOODS");
const QString kConGoodsPrice = QStringLiteral("CONGOODS_PRICE");
const QString kConStage = QStringLiteral("CONSTAGE");

int BoxValue(const TCheckBox* box) { return box->Checked() ? 1 : 0; }

// Only the text "1" means on; a missing attribute reads as "".
int FlagAttribute(const IXMLDOMElement& element, const QString& name)
{
    // A value such as "true" or "2" therefore reads as off.
    return VarToStr(element.getAttribute(name)) == QLatin1String("1") ? 1 : 0;
}
}

TfrmContractControls::TfrmContractControls(TComponent* owner, QWidget* parent) : TStdDocumentForm(owner, parent)
{
    setupUi(this);
    cbConGoods->OnClick = [this](QObject* sender) { cbConGoodsClick(sender); };
    cbConGoodsPrice->OnClick = [this](QObject* sender) { cbConGoodsPriceClick(sender); };
}

int TfrmContractControls::ConGoods() const { return BoxValue(cbConGoods); }
void TfrmContractControls::SetConGoods(int Value) { cbConGoods->SetChecked(Value == 1); }
int TfrmContractControls::ConGoodsPrice() const { return BoxValue(cbConGoodsPrice); }
void TfrmContractControls::SetConGoodsPrice(int Value) { cbConGoodsPrice->SetChecked(Value == 1); }
int TfrmContractControls::ConStage() const { return BoxValue(cbConStage); }
void TfrmContractControls::SetConStage(int Value) { cbConStage->SetChecked(Value == 1); }

void TfrmContractControls::cbConGoodsClick(QObject*)
{
    // The two handlers cannot chase each other: unchecking goods clears the price, and a cleared
    // price makes the price handler do nothing.
    if (!cbConGoods->Checked())
        cbConGoodsPrice->SetChecked(false);
}

void TfrmContractControls::cbConGoodsPriceClick(QObject*)
{
    if (cbConGoodsPrice->Checked())
        cbConGoods->SetChecked(true);
}

void TfrmContractControls::XMLToForm(const IXMLDOMElement& Element)
{
    TStdDocumentForm::XMLToForm(Element);
    SetConGoods(FlagAttribute(Element, kConGoods));
    SetConGoodsPrice(FlagAttribute(Element, kConGoodsPrice));
    SetConStage(FlagAttribute(Element, kConStage));
}

void TfrmContractControls::FormToXML(IXMLDOMElement& Element)
{
    TStdDocumentForm::FormToXML(Element);
    Element.setAttribute(kConGoods, ConGoods());
    Element.setAttribute(kConGoodsPrice, ConGoodsPrice());
    Element.setAttribute(kConStage, ConStage());
}

// Stores nothing itself; the values leave the dialog through FormToXML.
void TfrmContractControls::Save() {}

void TfrmContractControls::OkActionExecute(TComponent* Sender)
{
    // The base action goes first: if it throws, the modal result is not set to mrOk.
    TStdDocumentForm::OkActionExecute(Sender);
    SetModalResult(mrOk);
}

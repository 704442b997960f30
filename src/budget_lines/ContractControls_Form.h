#pragma once
// The contract controls of one budget line: goods list, standard prices and the
// payment schedule. The standard-price control implies the goods-list control.
// Reads and writes CONGOODS, CONGOODS_PRICE, CONSTAGE; OK ends the run with 1.

#include "Veskar/StdForms.h"

#include "ui_ContractControls_Form.h"

class TfrmContractControls : public TStdDocumentForm, private Ui::TfrmContractControls
{
    Q_OBJECT
public:
    explicit TfrmContractControls(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("TfrmContractControls"); }

    using Ui::TfrmContractControls::cbConGoods;
    using Ui::TfrmContractControls::cbConGoodsPrice;
    using Ui::TfrmContractControls::cbConStage;

    // 1 when the box is checked, else 0; writing 1 checks it, anything else unchecks it.
    int ConGoods() const;
    void SetConGoods(int Value);
    int ConGoodsPrice() const;
    void SetConGoodsPrice(int Value);
    int ConStage() const;
    void SetConStage(int Value);

    // Unchecking the goods list unchecks the standard prices.
    void cbConGoodsClick(QObject* Sender);
    // Checking the standard prices checks the goods list.
    void cbConGoodsPriceClick(QObject* Sender);

    void XMLToForm(const IXMLDOMElement& Element) override;
    void FormToXML(IXMLDOMElement& Element) override;
    void Save() override;
    void OkActionExecute(TComponent* Sender) override;
};

#pragma once
// The budget-code line editor with money: four quarter amounts, their yearly
// sum (exact, in currency) and the line's budget and accounting groups. The
// caption names the kind of line by RP_CLASS. Everything else is the
// budget-code line editor's.

#include "documents/BudgetCodeDocument_Form.h"

#include "ui_BudgetCodeAssDocument_Form.h"

class TBudgetCodeAssDocumentForm : public TBudgetCodeDocumentForm,
                                   protected Ui::TBudgetCodeAssAmounts {
    Q_OBJECT
public:
    explicit TBudgetCodeAssDocumentForm(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("TBudgetCodeAssDocumentForm"); }

    using Ui::TBudgetCodeAssAmounts::ed_SumYear;
    using Ui::TBudgetCodeAssAmounts::LINEGROUP;
    using Ui::TBudgetCodeAssAmounts::MEMGROUP;
    using Ui::TBudgetCodeAssAmounts::q1_edit;
    using Ui::TBudgetCodeAssAmounts::q2_edit;
    using Ui::TBudgetCodeAssAmounts::q3_edit;
    using Ui::TBudgetCodeAssAmounts::q4_edit;

    void FormToXML(IXMLDOMElement& Element) override;
    void XMLToForm(const IXMLDOMElement& Element) override;
    virtual QString GetCaption(const IXMLDOMElement& Element);
    // YEAR_AMT := the four quarters, each as currency (an empty one as 0).
    void CalcSum();
    void cds_Doc_Q1_AMTChange();
};

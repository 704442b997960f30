#pragma once
// The budget-constraint checks switched off for one budget line (or, from the
// lines grid, for all lines): a checked item is a check switched off. Reads and
// writes DISABLED_CHECKS of the BUDGETLINE element; OK ends the run with 1.

#include "Quarn2Veskar/Budgconstraint.h"
#include "Veskar/StdForms.h"

#include "ui_DisabledChecks_Form.h"

#include <memory>

class TfrmDisabledChecks : public TStdDocumentForm, private Ui::TfrmDisabledChecks
{
    Q_OBJECT
public:
    explicit TfrmDisabledChecks(TComponent* owner, QWidget* parent = nullptr);
    ~TfrmDisabledChecks() override;
    QString ClassName() const override { return QStringLiteral("TfrmDisabledChecks"); }

    using Ui::TfrmDisabledChecks::clbBudgControls;

    // The set of the checked items; writing checks exactly the items of the set.
    qint64 Checks() const;
    void SetChecks(qint64 Value);
    // The bits of the checks the dialog lists; the others are not the user's to set.
    qint64 ListedChecks() const;

    void BeforeDestruction() override;
    void XMLToForm(const IXMLDOMElement& Element) override;
    void FormToXML(IXMLDOMElement& Element) override;
    void Save() override;
    void OkActionExecute(TComponent* Sender) override;

protected:
    void FormCreate() override;

private:
    std::unique_ptr<TExBudgConstraintCheckHelper> FExBudgConstraintCheckHelper;
};

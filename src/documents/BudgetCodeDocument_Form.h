#pragma once
// The editor of one budget-code line: the estimate the line belongs to, its
// recipient and its classification codes, kept inside the estimate's blank by
// a blank processor. The host (or a notice editor) opens it as a child editor
// with the line element and reads the element back on OK; saving only
// validates. A budget-line reference opened on the estimate copies an existing
// line's codes into the editor.

#include "Veskar/StdDocDBForms.h"

#include "ui_BudgetCodeDocument_Form.h"

#include <memory>

class TEstimateBlankProcessor;
class TRule;

class TBudgetCodeDocumentForm : public TStdSimpleDocDBForm, protected Ui::TBudgetCodeDocumentForm {
    Q_OBJECT
public:
    explicit TBudgetCodeDocumentForm(TComponent* owner, QWidget* parent = nullptr);
    ~TBudgetCodeDocumentForm() override;
    QString ClassName() const override { return QStringLiteral("TBudgetCodeDocumentForm"); }

    using Ui::TBudgetCodeDocumentForm::BudgetButton;
    using Ui::TBudgetCodeDocumentForm::cmb_Estimate;
    using Ui::TBudgetCodeDocumentForm::cmb_Recipient;
    using Ui::TBudgetCodeDocumentForm::CodesPanel;
    using Ui::TBudgetCodeDocumentForm::EstKindLabel;
    using Ui::TBudgetCodeDocumentForm::gbxEstBlank;
    using Ui::TBudgetCodeDocumentForm::InfoButton;
    using Ui::TBudgetCodeDocumentForm::tvRules;
    TAction* const LineRefAction;
    TAction* const LineInfoAction;

    using TStdDocumentForm::Init;
    void Init(const QString& Name, IClientObject* Obj) override;
    void NotifyEvent(IClientObject* Sender, uint32_t EventCode, const Variant& Data,
                     uint16_t& Processed) override;
    void XMLToForm(const IXMLDOMElement& Element) override;
    void FormToXML(IXMLDOMElement& Element) override;
    void Save() override;
    void Validate() override;

    virtual void SetGroupOrgMask(bool aIsReadOnly);
    virtual IXMLDOMElement LoadEstimateBlank();
    // Runs after a pick from the budget-line reference; nothing here.
    virtual void DoAfterFromRef() {}
    virtual void LockClassification();
    virtual void SetDefaultFinSource();

    void FormShow();
    void cds_Doc_ESTIMATE_IDChange();
    void cmb_EstimateClick();
    void LineRefActionExecute();
    void LineInfoActionExecute();
    void ShowBudgetLineRef();

    qint64 EstimateID() const { return GetEstimateID(); }
    qint64 GetEstimateID() const;
    TRule* SelectedRule();
    void SetSelectedRule(TRule* Rule);
    const QString& BudgetRefParams() const { return FBudgetRefParams; }
    // A changed text removes the open budget-line reference, so the next
    // opening makes one with the new parameters.
    void SetBudgetRefParams(const QString& Value);
    bool LowestEstOnly = false;
    bool Upper70nEst = false;

    bool IsReadOnly() const { return FIsReadonly; }
    bool CanChangeBlank() const;
    bool NeedEstimate() const { return FNeedEstimate; }
    qint64 ParentID() const { return FParentID; }
    TEstimateBlankProcessor* EstimateBlankProcessor() const
    {
        return FEstimateBlankProcessor.get();
    }

protected:
    void FormCreate() override;
    void showEvent(QShowEvent* event) override;
    // The key text of the row for the budget-line reference.
    QString FillParams(const QString& Params) const;
    bool EstimateEmpty() const;

    std::unique_ptr<TEstimateBlankProcessor> FEstimateBlankProcessor;
    QString FBudgetRefParams;
    qint64 FParentID = -1;
    bool FCanChangeBlank = true;
    bool FIsReadonly = false;
    bool FNeedEstimate = true;
    // Set by LockClassification until the next line element: the estimate,
    // recipient and codes stay read-only whatever rule is chosen.
    bool FClassificationLocked = false;
};

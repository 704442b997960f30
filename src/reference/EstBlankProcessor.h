#pragma once
// The estimate blank processor: binds a document window's editors to the blank
// of the document's estimate. It lists the blank's rules in a tree, selects the
// rule the document's codes fall under, masks each code editor by that rule (so
// only the rule's free positions can be typed), locks the recipient and the
// purposeful grant as the rule's kinds demand, writes the rule's fixed values
// into the document row and tells whether the line lies inside the blank.
//
// FRuleChanging is raised while the processor itself changes the tree or its
// selection, so the tree events that causes neither re-select nor refuse; it
// comes down however the bracket ends.

#include "reference/PlanDoc_Utils.h"
#include "rtl/Component.h"
#include "xml/XmlDom.h"

#include <QPointer>
#include <functional>
#include <unordered_map>
#include <vector>

class QLabel;
class QObject;
class TCoordinateForm;
class TCustomReferenceEdit;
class TDBReferenceEdit;
class TField;
class TNDataSet;
class TQvTreeView;
class TTreeNode;

// A component with no owner by default, so the host can create it through the
// class table and a window can hold it as its own.
class TEstimateBlankProcessor : public TComponent {
public:
    using TGetIsReadOnlyEvent = std::function<bool()>;
    using TGetCanChangeBlankEvent = std::function<bool()>;
    using TSetGroupOrgMaskEvent = std::function<void(bool aIsReadOnly)>;
    using TSetGroupPurposefulgrantMaskEvent = std::function<void(bool aIsReadOnly)>;
    using TLoadEstimateBlankEvent = std::function<IXMLDOMElement()>;
    using TGetRecipientFromControlsEvent = std::function<QString()>;
    using TGetPurposefulgrantFromControlsEvent = std::function<QString()>;
    using TProcessorNotifyEvent = std::function<void(TEstimateBlankProcessor* Sender)>;

    explicit TEstimateBlankProcessor(TComponent* owner = nullptr);
    // Gives the tree back its own change and changing handlers.
    ~TEstimateBlankProcessor() override;
    QString ClassName() const override { return QStringLiteral("TEstimateBlankProcessor"); }
    TEstimateBlankProcessor(const TEstimateBlankProcessor&) = delete;
    TEstimateBlankProcessor& operator=(const TEstimateBlankProcessor&) = delete;

    // Binds the window's controls; sets no masks. cmbRecipient may be nullptr.
    void Init(TDBReferenceEdit* cmbRecipient, TCoordinateForm* CodesPanel, QLabel* EstKindLabel,
              TQvTreeView* tvRules, TNDataSet* cdsDoc, const QString& Prefix);

    // The document's estimate is (again) the one to follow; aDefaults is not used.
    virtual void SetNewEstimate(bool aDefaults);
    void LoadBlank();
    IXMLDOMElement LoadEstimateBlank();
    // The cached estimate element, read first when none is cached.
    IXMLDOMElement EstimateBlank();
    void RefreshRulesTree();
    void SelectActualRule();

    // Reading with nothing selected (and rules listed) selects the actual rule first.
    TRule* SelectedRule();
    // Selects the rule's node, masks the editors and forces the rule onto the
    // row; nullptr clears the selection. A rule no node carries raises.
    void set_SelectedRule(TRule* Rule);
    void SetSelectedRule(TRule* Rule) { set_SelectedRule(Rule); }

    void SetEditorsMask();
    void SetGroupOrgMask(bool aIsReadOnly);
    void SetGroupPurposefulgrantMask(bool aIsReadOnly);
    void ForceToRule(TRule* Rule);
    bool IsBudgetLineAllowed();
    // Makes Rule the rule of the document's current line.
    void AssignFromControls(TRule* Rule);

    qint64 Estimate_ID() const;
    bool IsReadOnly() const;
    bool CanChangeBlank() const;
    void SetIsReadOnly(bool Value) { FIsReadonly = Value; }
    void SetCanChangeBlank(bool Value) { FCanChangeBlank = Value; }

    // Published hooks.
    void tvRulesChange(QObject* Sender, TTreeNode* Node);
    void tvRulesChanging(QObject* Sender, TTreeNode* Node, bool& AllowChange);
    void edtCodeRefToEdit(TCustomReferenceEdit* Sender, Variant& LookupResult, bool ToReference);

    TBlank* Blank() const { return FBlank; }
    const std::vector<TDBReferenceEdit*>& CodeMaskedControls() const { return FCodeMaskedControls; }
    int RuleChanging() const { return FRuleChanging; }

    bool Recipient_IsReadOnly() const { return FRecipient_IsReadOnly; }
    bool Recipient_Required() const { return FRecipient_Required; }
    qint64 Recipient_ID() const { return FRecipient_ID; }
    bool Purposefulgrant_IsReadOnly() const { return FPurposefulgrant_IsReadOnly; }
    bool Purposefulgrant_Required() const { return FPurposefulgrant_Required; }
    qint64 Purposefulgrant_ID() const { return FPurposefulgrant_ID; }

    TGetIsReadOnlyEvent OnGetIsReadOnly;
    TGetCanChangeBlankEvent OnGetCanChangeBlank;
    TSetGroupOrgMaskEvent OnSetGroupOrgMask;
    TLoadEstimateBlankEvent OnLoadEstimateBlankEvent;
    TGetRecipientFromControlsEvent OnGetRecipientFromControls;
    TProcessorNotifyEvent OnBlankTemplateChanged;
    TSetGroupPurposefulgrantMaskEvent OnSetGroupPurposefulgrantMask;
    TGetPurposefulgrantFromControlsEvent OnGetPurposefulgrantFromControls;

private:
    class TChanging;
    TRule* NodeRule(const TTreeNode* Node) const;
    TRule* SelectedNodeRule() const;
    void AddRulesToTree(TTreeNode* Parent, const TRuleList* Rules);
    TField* DocField(const QString& Name) const;
    void WriteId(TField* Field, qint64 Value);

    QPointer<TDBReferenceEdit> FcmbPurposefulgrant;
    QPointer<TDBReferenceEdit> FcmbRecipient;
    QPointer<QLabel> FEstKindLabel;
    QPointer<TQvTreeView> FtvRules;
    TNDataSet* FcdsDoc = nullptr;
    TBlank* FBlank;
    QString FProfile;
    std::function<void(QObject*, TTreeNode*)> FTreeOnChange;
    std::function<void(QObject*, TTreeNode*, bool&)> FTreeOnChanging;
    std::vector<TDBReferenceEdit*> FCodeMaskedControls;
    bool FCanChangeBlank = true;
    IXMLDOMElement FEstimateBlankElem;
    int FRuleChanging = 0;
    qint64 FLastEstimate_ID = 0;
    bool FIsReadonly = false;
    bool FRecipient_IsReadOnly = false;
    bool FRecipient_Required = true;
    qint64 FRecipient_ID = -1;
    bool FPurposefulgrant_IsReadOnly = false;
    bool FPurposefulgrant_Required = true;
    qint64 FPurposefulgrant_ID = -1;
    QString FFieldPrefix;
    // The node of each listed rule, built with the tree.
    std::unordered_map<const TRule*, TTreeNode*> FRuleNodes;
};

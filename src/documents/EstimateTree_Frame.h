#pragma once
// The estimates tree: the estimates of a budget as a subordination tree. The
// filter decides which rows are shown and which may be chosen (grey rows, no
// check); multi-select mode shows check boxes; drops move and copy estimates on
// the server; the host edits the blank rules of the current estimate.
//
// The operations are split by concern: EstimateTree_Frame.cpp builds the frame
// and runs Init, the tree, its nodes and check boxes; EstimateTree_Settings.cpp
// the filter panel and the registry settings; EstimateTree_Move.cpp moving and
// copying; EstimateTree_Blank.cpp the nodes' estimates and blank rules.

#include "Veskar/StdFrame.h"
#include "reference/PlanDoc_Utils.h"
#include "tovel_lib_rt/QvTreeView.h"
#include "ui_EstimateTree_Frame.h"

#include <QPointer>
#include <memory>

class TAction;
class TActionList;
class TEstimateFilter;
class TField;
class TNDataSet;
class TNDataStore;
class TNIndexDef;
class TPopupMenu;
class TStringList;

class TEstimateNode : public TTreeNode {
public:
    explicit TEstimateNode(TTreeNodes* Owner);
    ~TEstimateNode() override;

    qint64 ID = 0;
    qint64 Version = 0;

    qint64 Parent_id() const { return FParent_id; }
    qint64 Org_id() const { return FOrg_id; }
    void SetOrg_id(qint64 Value) { FOrg_id = Value; }
    qint32 Estkind_id() const { return FEstkind_id; }
    qint8 Accept_flag() const { return FAccept_flag; }
    void SetAccept_flag(qint8 Value) { FAccept_flag = Value; }
    qint8 UseFin_flag() const { return FUseFin_flag; }
    void SetUseFin_flag(qint8 Value) { FUseFin_flag = Value; }
    qint8 Actual_flag() const { return FActual_flag; }
    void SetActual_flag(qint8 Value) { FActual_flag = Value; }
    qint8 Access_mode() const { return FAccess_mode; }
    void SetAccess_mode(qint8 Value) { FAccess_mode = Value; }
    bool CanSelect() const { return FCanSelect; }
    void SetCanSelect(bool Value) { FCanSelect = Value; }
    bool ReadOnly() const { return FReadOnly; }
    // The row's caption without the kind suffix.
    const QString& Caption() const { return FCaption; }

    // The first ten characters of the text (all when shorter) and "...".
    QString ShortText() const;
    // True when the blank's top level holds a rule (the blank is not empty).
    bool IsBlankEmpty();

    // The estimate's XML, read from the server on first use.
    QString EstimateXml();
    void SetEstimateXml(const QString& Value) { FEstimateXml = Value; }
    // The estimate as the root of a new document, parsed again on every call.
    IXMLDOMElement GetAsElement();
    // The blank, built from the estimate's ESTBLANK on first use.
    TBlank* Blank();
    // Stores a new blank; the previous one is handed back, not freed.
    std::unique_ptr<TBlank> SetBlank(std::unique_ptr<TBlank> Value);
    // True when some rule of a direct child's blank is not covered by this
    // node's rules (CompRule standing in for the rule of its RowID, or that rule
    // skipped with IgnoreRule); with RaiseException that raises instead.
    bool CheckLowerBlank(const TRule* CompRule, bool RaiseException, bool IgnoreRule);

private:
    friend class TEstTreeFrame;

    qint64 FParent_id = 0;
    qint64 FOrg_id = 0;
    qint32 FEstkind_id = 0;
    qint8 FAccept_flag = 0;
    qint8 FUseFin_flag = 0;
    qint8 FActual_flag = 0;
    QString FCaption;
    QString FEstimateXml;
    std::unique_ptr<TBlank> FBlank;
    bool FCanSelect = true;
    qint8 FAccess_mode = 0;
    bool FReadOnly = false;
};

class TEstTreeFrame : public TStdFrame, private Ui::TEstTreeFrame {
    Q_OBJECT
public:
    explicit TEstTreeFrame(TComponent* owner, QWidget* parent = nullptr);
    ~TEstTreeFrame() override;
    QString ClassName() const override { return QStringLiteral("TEstTreeFrame"); }
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // ---- set-up and loading ----
    void Init(IClientObject* AObj, const QString& AEditParams, qint64 BudgID);
    void RefreshTree(qint64 Budget_id, bool RefetchData);
    void SetNodeProtection();
    void ExpandTree(bool UseAutoLevel);
    void ReloadAttribs(TEstimateNode* Node = nullptr);

    // ---- nodes and selection ----
    bool SelectItem(qint64 ID);
    TEstimateNode* GetEstimateNodeByID(qint64 AID) const;
    bool CanSelectItem(qint64 EstID, bool ADefaultCanSelect);
    bool Select(const QString& KeyFields, const Variant& KeyValues, int Options);
    QString GetFieldNames() const;
    Variant GetFieldValues(const QString& FieldNames);
    qint64 GetSelectedID() const;
    // Decimal ID texts: the checked nodes in multi-select mode, else the selected node.
    Variant GetSelectedRows() const;
    void SelectRows(const Variant& Index);
    void SelectAll();
    void UnselectAll();
    void InvertNode(TTreeNode* Node);
    void CheckNode(TTreeNode* Node, bool Check);
    void SelectChild(TTreeNode* Node, bool Recurse, bool Checked);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiselect(bool Value) { FMultiSelect = Value; }
    void SetFilterPanelVisible(bool AVisible);
    bool SearchByCaption(const QString& SearchText, bool goFirst);
    void GetLevelEstimatesByOrgId(TStringList& res, TEstimateNode* ANode, bool AWithIDs,
                                  bool AOnlyActual) const;
    bool IsCurrentEstimateAccept() const;
    bool CanEditCurrentEstimateNode() const;
    qint64 CurrentEstimateID() const;
    qint64 CurrentEstimateVersion() const;
    qint64 CurrentOrgID() const;
    qint64 CurrentEstimateKind() const;
    QString CurrentEstimateCaption() const;
    TEstimateNode* CurrentEstimateNode() const;
    TEstimateNode* ParentEstimateNode() const;
    qint8 CurrentNodeAccess() const;
    IXMLDOMElement CurrentEstimateElement() { return GetEstimateElement(); }
    IXMLDOMElement GetEstimateElement();
    bool IsTreeEmpty() const { return Tree->Items()->Count() == 0; }
    bool IsVoteBudget() const;
    void EditRecord();

    // ---- blank rules of the current estimate ----
    void CancelEditBlank(TEstimateNode* Node);
    void AddNewRule(const IXMLDOMElement& Elem);
    void UpdateRule(const IXMLDOMElement& Elem);
    void DeleteRule(qint64 RowID);

    // ---- filter and settings ----
    void ApplyUserFilter();
    void ChangeUserFilter(bool RefetchData);
    void SaveParams();
    void LoadParams();
    // The registry key of the settings: the forms key, the owner's class name
    // without its first character, "_EstimateTree".
    QString RegistryKey() const;

    // ---- move and copy ----
    bool CanSetParent(TEstimateNode* Node, TEstimateNode* NewParent) const;
    void MoveEstimate(TEstimateNode* Node, TEstimateNode* NewParent);
    void CopyEstimate(TEstimateNode* Node, TEstimateNode* NewParent);
    int CompareEstimateBlanks(TEstimateNode* Source, TEstimateNode* Target, bool CopyFlag);

    // ---- handlers (bound at construction) ----
    void TreeChange(QObject* Sender, TTreeNode* Node);
    void TreeCollapsing(QObject* Sender, TTreeNode* Node, bool& AllowCollapse);
    void TreeExpanding(QObject* Sender, TTreeNode* Node, bool& AllowExpansion);
    void TreeContextPopup(QObject* Sender, QPoint MousePos, bool& Handled);
    void TreeCreateNodeClass(QObject* Sender, TTreeNodeClass& NodeClass);
    void TreeCustomDrawItem(QObject* Sender, TTreeNode* Node, TCustomDrawState State,
                            bool& DefaultDraw);
    void TreeDragOver(QObject* Sender, QObject* Source, int X, int Y, TDragState State,
                      bool& Accept);
    void TreeKeyDown(QObject* Sender, int& Key, TShiftState Shift);
    void TreeMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void TreeBeforeClickCheck(QObject* Sender, TTreeNode* Node, bool& Allow);
    void TreeBeforeNodeMove(QObject* Sender, TQvDragType& DragType, TTreeNode* DragNode,
                            TTreeNode* DropNode);
    void RefreshActionExecute();
    void ShowFilterPanelExecute();
    void EditActionExecute();
    void EditActionUpdate();
    void SelectAllActionExecute() { SelectAll(); }
    void ClearFilterActionExecute();
    void SelectChildActionExecute();
    void SelectDirectChildActionExecute();
    void UnselectChildActionExecute();
    void UnselectDirectChildActionExecute();
    void SelectChildActionUpdate();
    void FilterControlChanged();

    // ---- state the host reads and writes ----
    int AutoLoadLevel() const { return FAutoLoadLevel; }
    void SetAutoLoadLevel(int Value) { FAutoLoadLevel = Value; }
    TEstimateFilter* Filter() const { return FFilter; }
    IClientObject* Obj() const { return FObj; }
    const QString& EditParams() const { return FEditParams; }
    bool Refreshing() const { return FRefreshing; }
    bool BudgetFilterVisible() const { return FBudgetFilterVisible; }
    void SetBudgetFilterVisible(bool Value);
    bool PlanningFullMode() const { return FPlanningFullmode; }
    void SetPlanningFullMode(bool Value);
    THostEvent<TNotifyEvent> OnEstimateChange{this};
    qint64 FSelected = -1;
    bool FColExp = false;

    // Components of the form definition and of the code.
    using Ui::TEstTreeFrame::FilterPanel;
    using Ui::TEstTreeFrame::fltr_accNumber;
    using Ui::TEstTreeFrame::fltr_Actual;
    using Ui::TEstTreeFrame::fltr_Budget;
    using Ui::TEstTreeFrame::fltr_BudgetType;
    using Ui::TEstTreeFrame::fltr_cbInterBudgTrans;
    using Ui::TEstTreeFrame::fltr_EstKind;
    using Ui::TEstTreeFrame::fltr_EstKindRevers;
    using Ui::TEstTreeFrame::fltr_Estype;
    using Ui::TEstTreeFrame::fltr_Org;
    using Ui::TEstTreeFrame::fltr_OrgAccType;
    using Ui::TEstTreeFrame::lbBudget;
    using Ui::TEstTreeFrame::lblBudgetType;
    using Ui::TEstTreeFrame::ToolBar;
    using Ui::TEstTreeFrame::Tree;
    TNDataSet* cdsEstTree = nullptr;
    TActionList* alEstTree = nullptr;
    TAction* RefreshAction = nullptr;
    TAction* ShowFilterPanel = nullptr;
    TAction* CloseAction = nullptr;
    TAction* EditAction = nullptr;
    TAction* SelectAllAction = nullptr;
    TAction* ClearFilterAction = nullptr;
    TAction* SelectChildAction = nullptr;
    TAction* SelectDirectChildAction = nullptr;
    TAction* UnselectChildAction = nullptr;
    TAction* UnselectDirectChildAction = nullptr;
    TPopupMenu* pmEstTree = nullptr;

private:
    void CreateDataSet();
    void CreateActions();
    void BindTree();
    void BindFilterControls();
    void LoadNodeAttributes(TEstimateNode* Node);
    bool CanSelect(TEstimateNode* Node);
    bool CanSelect(TEstimateNode* Node, TNIndexDef* index);   // the store's index on ID, found once per walk
    bool PerformAccess(TEstimateNode* Node);
    QString GetProcessorName() const;
    // After a move or copy: the server's tree, the parent open, the estimate selected.
    void ReloadAfterOperation(qint64 NewID, qint64 ParentID);
    // The rule of Elem, checked against the parent's blank; raises without ID.
    std::unique_ptr<TRule> RuleFromElement(const IXMLDOMElement& Elem) const;

    int FAutoLoadLevel = 0;
    TEstimateFilter* FFilter = nullptr;
    bool FMultiSelect = false;
    IClientObject* FObj = nullptr;
    QString FEditParams;
    bool FCanEdit = false;
    bool FLoading = false;
    bool FRefreshing = false;
    bool FBudgetFilterVisible = false;
    bool FPlanningFullmode = false;
    qint64 FLastCanSelectEstimateID = -1;
    bool FLastCanSelectValue = false;
    // The fields LoadNodeAttributes reads, resolved on its first call.
    struct TNodeFields {
        TField *ID = nullptr, *PARENT_ID = nullptr, *VERSION = nullptr, *ORG_ID = nullptr,
               *ESTKIND_ID = nullptr, *ACCEPT_FLAG = nullptr, *ACTUAL_FLAG = nullptr,
               *USE_FIN_FLAG = nullptr, *ACCESS_MODE = nullptr, *CAPTION = nullptr,
               *EstKindCap = nullptr, *READONLY = nullptr;
    } FNodeFields;
};

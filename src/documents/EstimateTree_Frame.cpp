/*
 * Shows the estimates as a tree, filters them, marks which ones may be chosen and opens an editor
 * for the current one. Init comes first, since it creates the filter that RefreshTree and
 * CanSelect dereference. RefreshTree then builds the nodes from the data set's rows, and
 * SetNodeProtection stores the filter's answer in each node, where drawing, check boxes and
 * ExpandTree read it. FLoading is raised while code sets the filter controls, and FRefreshing
 * while the nodes are rebuilt, which keeps TreeChange from calling OnEstimateChange.
 */
#include "documents/EstimateTree_Frame.h"

#include "Brondal/DataSetUtils.h"
#include "Brondal/Fields.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Brondal/Utils.h"
#include "Quarn2Veskar/Expbudget_utils.h"
#include "Quarn2Veskar/Expense_dm.h"
#include "Veskar/ClientObject.h"
#include "Veskar/SysDM.h"
#include "controls/Actions.h"
#include "controls/ImageList.h"
#include "controls/Menus.h"
#include "documents/EstimateParams.h"
#include "documents/EstimateTree_Filter.h"
#include "rtl/Exceptions.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "services/Cursor.h"
#include "services/Guard.h"
#include "services/Input.h"
#include "tovel_lib_rt/Xmlutils.h"

#include <QHash>
#include <QScopedValueRollback>

// ---- TEstimateNode ----

TEstimateNode::TEstimateNode(TTreeNodes* Owner)
    : TTreeNode(Owner), FBlank(std::make_unique<TBlank>())
{
}

TEstimateNode::~TEstimateNode() = default;

QString TEstimateNode::ShortText() const
{
    // The dots are added to short texts too: "Abc" becomes "Abc...".
    return Text().left(10) + QStringLiteral("...");
}

bool TEstimateNode::IsBlankEmpty()
{
    return Blank()->Rules()->Count() > 0;
}

// ---- construction ----

TEstTreeFrame::TEstTreeFrame(TComponent* owner, QWidget* parent) : TStdFrame(owner, parent)
{
    // Creates Tree, the filter controls and the Qt actions that the calls below link and bind, so
    // it has to run first.
    setupUi(this);
    SetName(QStringLiteral("EstTreeFrame"));
    CreateDataSet();
    CreateActions();
    BindTree();
    BindFilterControls();
}

TEstTreeFrame::~TEstTreeFrame()
{
    // The nodes go before the data set their attributes came from.
    Tree->Items()->Clear();
    // After BeforeDestruction the pointer is null and this does nothing; otherwise the filter is
    // freed here.
    delete FFilter;
}

void TEstTreeFrame::AfterConstruction()
{
    TStdFrame::AfterConstruction();
    Tree->SetDragMenu({dmiMove, dmiCopy});
    FLastCanSelectEstimateID = -1;
}

void TEstTreeFrame::BeforeDestruction()
{
    delete FFilter;
    // The data set outlives the filter and its OnFilter handler tests this pointer, so it must not
    // dangle. Null also keeps the destructor from deleting the filter twice.
    FFilter = nullptr;
    TStdFrame::BeforeDestruction();
}

void TEstTreeFrame::CreateDataSet()
{
    cdsEstTree = new TNDataSet(this);
    cdsEstTree->SetName(QStringLiteral("cdsEstTree"));
    const char* const kLongFields[] = {"ID",         "VERSION", "BUDGET_ID",
                                       "ESTKIND_ID", "ORG_ID",  "PARENT_ID"};
    for (const char* name : kLongFields)
        cdsEstTree->AddField<TLargeintField>(QString::fromLatin1(name));
    cdsEstTree->AddField<TStringField>(QStringLiteral("CAPTION"))->SetSize(512);
    cdsEstTree->AddField<TLargeintField>(QStringLiteral("ACCEPT_FLAG"));
    cdsEstTree->AddField<TLargeintField>(QStringLiteral("ACTUAL_FLAG"));
    cdsEstTree->AddField<TLargeintField>(QStringLiteral("TREASURY_FLAG"))
        ->SetDisplayLabel(QStringLiteral("Списывать кассовый расход автоматически"));
    // A lookup field: its value is the CAPTION found in the kinds' data set by the row's
    // ESTKIND_ID. LoadNodeAttributes puts it in brackets after the estimate's caption.
    auto* kind = cdsEstTree->AddField<TStringField>(QStringLiteral("EstKindCap"), fkLookup);
    kind->SetSize(100);
    kind->SetDisplayLabel(QStringLiteral("Тип бланка расходов"));
    kind->SetLookupDataSet(ExpenseDM->cds_EstKind_());
    kind->SetKeyFields(QStringLiteral("ESTKIND_ID"));
    kind->SetLookupKeyFields(QStringLiteral("ID"));
    kind->SetLookupResultField(QStringLiteral("CAPTION"));
    const struct {
        const char* name;
        const char* label;
    } kFlags[] = {
        {"MSGSITE_ID", nullptr},
        {"ACCESS_MODE", nullptr},
        {"READONLY", nullptr},
        {"USE_FIN_FLAG", nullptr},
        {"UPPER70N", "Бланк расходов первого уровня по 70н"},
        {"BUDGET_TYPE", nullptr},
        {"INTER_BUDG_TRANS_FLAG", "Межбюджетные трансферты"},
        {"DIRECT_APPR_POF_FLAG", nullptr},
        {"FACE_ACC", nullptr},
    };
    for (const auto& f : kFlags) {
        TField* field = cdsEstTree->AddField<TLargeintField>(QString::fromLatin1(f.name));
        // The labels hold Cyrillic text, so they need fromUtf8; fromLatin1 is enough for the plain
        // field names.
        if (f.label)
            field->SetDisplayLabel(QString::fromUtf8(f.label));
    }
    cdsEstTree->SetIndexFieldNames(QStringLiteral("BUDGET_ID;PARENT_ID;CAPTION;ID"));
    cdsEstTree->SetDataStore(ExpenseDM->Estimate());
    // Until Init has made the filter, rows pass unchanged. Only Visible is asked, so an estimate
    // the host forbids still appears in the tree and is drawn grey.
    cdsEstTree->OnFilter = [this](TNDataStore* store, const TNRowRef& row, bool& accept) {
        if (FFilter)
            FFilter->Visible(store, row, accept);
    };
}

void TEstTreeFrame::CreateActions()
{
    alEstTree = new TActionList(this);
    alEstTree->SetName(QStringLiteral("alEstTree"));
    alEstTree->SetImages(ResModule::Images());
    // Pairs each action member with its Qt action so that one loop can link them. The loop must
    // finish before the bind calls, which dereference the members.
    const std::pair<TAction * TEstTreeFrame::*, QAction*> kActions[] = {
        {&TEstTreeFrame::RefreshAction, qaRefreshAction},
        {&TEstTreeFrame::ShowFilterPanel, qaShowFilterPanel},
        {&TEstTreeFrame::CloseAction, qaCloseAction},
        {&TEstTreeFrame::EditAction, qaEditAction},
        {&TEstTreeFrame::SelectAllAction, qaSelectAllAction},
        {&TEstTreeFrame::ClearFilterAction, qaClearFilterAction},
        {&TEstTreeFrame::SelectChildAction, qaSelectChildAction},
        {&TEstTreeFrame::SelectDirectChildAction, qaSelectDirectChildAction},
        {&TEstTreeFrame::UnselectChildAction, qaUnselectChildAction},
        {&TEstTreeFrame::UnselectDirectChildAction, qaUnselectDirectChildAction},
    };
    for (const auto& [member, qaction] : kActions)
        this->*member = LinkFormAction(this, alEstTree, qaction, this);
    auto bind = [](TAction* action, auto handler) {
        action->OnExecute = [handler](TComponent*) { handler(); };
    };
    bind(RefreshAction, [this] { RefreshActionExecute(); });
    bind(ShowFilterPanel, [this] { ShowFilterPanelExecute(); });
    bind(EditAction, [this] { EditActionExecute(); });
    EditAction->OnUpdate = [this](TComponent*) { EditActionUpdate(); };
    bind(SelectAllAction, [this] { SelectAllActionExecute(); });
    bind(ClearFilterAction, [this] { ClearFilterActionExecute(); });
    bind(SelectChildAction, [this] { SelectChildActionExecute(); });
    bind(SelectDirectChildAction, [this] { SelectDirectChildActionExecute(); });
    bind(UnselectChildAction, [this] { UnselectChildActionExecute(); });
    bind(UnselectDirectChildAction, [this] { UnselectDirectChildActionExecute(); });
    for (TAction* action : {SelectChildAction, SelectDirectChildAction, UnselectChildAction,
                            UnselectDirectChildAction})
        action->OnUpdate = [this](TComponent*) { SelectChildActionUpdate(); };
    pmEstTree = new TPopupMenu(this);
    pmEstTree->SetName(QStringLiteral("pmEstTree"));
}

void TEstTreeFrame::BindTree()
{
    Tree->SetReadOnly(true);
    Tree->SetHideSelection(false);
    Tree->SetRightClickSelect(true);
    Tree->SetIndent(19);
    Tree->SetRightButtonDrag(false);
    Tree->SetDragDropEnabled(false); // the host switches it on where it wants moving and copying
    Tree->OnChange = [this](QObject* s, TTreeNode* n) { TreeChange(s, n); };
    Tree->OnCollapsing = [this](QObject* s, TTreeNode* n, bool& a) { TreeCollapsing(s, n, a); };
    Tree->OnExpanding = [this](QObject* s, TTreeNode* n, bool& a) { TreeExpanding(s, n, a); };
    Tree->OnContextPopup = [this](QObject* s, QPoint p, bool& h) { TreeContextPopup(s, p, h); };
    Tree->OnCreateNodeClass = [this](QObject* s, TTreeNodeClass& c) { TreeCreateNodeClass(s, c); };
    Tree->OnCustomDrawItem = [this](QObject* s, TTreeNode* n, TCustomDrawState st, bool& d) {
        TreeCustomDrawItem(s, n, st, d);
    };
    Tree->OnDragOver = [this](QObject* s, QObject* src, int x, int y, TDragState st, bool& a) {
        TreeDragOver(s, src, x, y, st, a);
    };
    Tree->OnKeyDown = [this](QObject* s, int& k, TShiftState sh) { TreeKeyDown(s, k, sh); };
    Tree->OnMouseDown = [this](QObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        TreeMouseDown(s, b, sh, x, y);
    };
    Tree->BeforeClickCheck = [this](QObject* s, TTreeNode* n, bool& a) {
        TreeBeforeClickCheck(s, n, a);
    };
    Tree->BeforeNodeMove = [this](QObject* s, TQvDragType& t, TTreeNode* d, TTreeNode* p) {
        TreeBeforeNodeMove(s, t, d, p);
    };
    // RefreshTree adds nodes in whatever order parents and children turn up and leaves the sorting
    // to this setting.
    Tree->SetSortType(stText);
}

// ---- Init ----

void TEstTreeFrame::SetBudgetFilterVisible(bool Value)
{
    FBudgetFilterVisible = Value;
    lbBudget->setVisible(Value);
    fltr_Budget->setVisible(Value);
}

void TEstTreeFrame::SetPlanningFullMode(bool Value)
{
    FPlanningFullmode = Value;
    lblBudgetType->setVisible(Value);
    fltr_BudgetType->setVisible(Value);
}

void TEstTreeFrame::Init(IClientObject* AObj, const QString& AEditParams, qint64 BudgID)
{
    FObj = AObj;
    FEditParams = AEditParams;
    for (TCustomReferenceEdit* picker :
         {fltr_EstKind, fltr_Budget, fltr_Org, fltr_OrgAccType, fltr_accNumber})
        picker->SetClientObject(AObj);

    const bool multiSelect = AEditParams.contains(QStringLiteral("MULTISELECT=1"));
    SetMultiselect(multiSelect);
    Tree->SetCheckboxes(multiSelect);
    SetBudgetFilterVisible(AEditParams.contains(QStringLiteral("SHOW_BUDGET_FILTER")));
    fltr_Budget->SetRefParams(QStringLiteral("FINYEAR=%1").arg(SysDM->FinYear()));
    fltr_Budget->SetValue(Variant(BudgID));
    SetPlanningFullMode(SysDM->GetSysParamValue(QStringLiteral("planning.full"), false,
                                                QString()) == QLatin1String("1"));

    const TEstimateParams params(AEditParams);
    const qint64 estimateActual =
        StrToInt64Def(SysDM->GetSysParamValue(QStringLiteral("estimate.actual"), false, QString()), 0);
    // The user may switch the box when the system parameter is 0, absent or not a number, or when
    // the host passes ESTFRAME_CANEDIT=1. With the parameter at 1 and no such key, the box is
    // locked and gets ticked below.
    fltr_Actual->setEnabled(estimateActual == 0 ||
                            params.Value(QStringLiteral("ESTFRAME_CANEDIT")) == QLatin1String("1"));
    const QString interBudgTrans = params.Value(QStringLiteral("INTER_BUDG_TRANS_FLAG"));
    const QString actualForce = params.Value(QStringLiteral("ACTUAL_FORCE"));

    // Made only once: a later Init keeps this filter with the host keys of the first call.
    if (!FFilter)
        FFilter = new TEstimateFilter(AEditParams, BudgID, cdsEstTree->DataStore());

    {
        // Marks the changes below as made by code, not by the user; the rollback lowers the flag
        // even if a setter throws. ApplyUserFilter follows after the scope, once for all the
        // controls.
        QScopedValueRollback<bool> loading(FLoading, true);
        if (FFilter->ActualOnly() || !fltr_Actual->isEnabled())
            fltr_Actual->SetChecked(true);
        fltr_OrgAccType->SetValue(FFilter->UserFilterOrgAccTypeIDs().IsEmpty()
                                      ? Variant::Null()
                                      : Variant(FFilter->UserFilterOrgAccTypeIDs().CommaText()));
        fltr_OrgAccType->SetReadOnly(FFilter->AccTypesReadOnly() == 1);
        // Any given value fixes the box: "1" ticks it, another value clears it, and both lock it.
        // Only without the key can the user choose.
        if (!interBudgTrans.isEmpty()) {
            FFilter->SetInterBudgTrans(interBudgTrans == QLatin1String("1"));
            fltr_cbInterBudgTrans->SetChecked(FFilter->InterBudgTrans());
            fltr_cbInterBudgTrans->setEnabled(false);
        }
    }
    ApplyUserFilter();
    // The forced state is set as the other controls are; the host's RefreshTree
    // that follows Init builds the tree over it.
    if (!fltr_Actual->isEnabled() &&
        (actualForce == QLatin1String("1") || actualForce == QLatin1String("0"))) {
        {
            // Overrides the tick given to a locked box above: ACTUAL_FORCE=0 clears it again. The
            // filter was already applied with the old state, so it has to be applied once more.
            QScopedValueRollback<bool> loading(FLoading, true);
            fltr_Actual->SetChecked(actualForce == QLatin1String("1"));
        }
        ApplyUserFilter();
    }
    // Switched on only now, when the filter exists and holds the user's values, so the rows are
    // tested against the final settings from the first opening.
    cdsEstTree->SetFiltered(true);
    cdsEstTree->Open();

    FCanEdit = params.Value(QStringLiteral("ESTFRAME_CANEDIT")) == QLatin1String("1");
    EditAction->SetCaption(FCanEdit ? QStringLiteral("&Редактировать")
                                    : QStringLiteral("&Просмотреть"));
    EditAction->SetHint(FCanEdit ? QStringLiteral("Редактировать") : QStringLiteral("Просмотреть"));
}

// ---- RefreshTree ----

void TEstTreeFrame::LoadNodeAttributes(TEstimateNode* Node)
{
    if (!FNodeFields.ID) {
        // Resolved once: the refresh reads them for every row.
        auto field = [this](const char* name) {
            return cdsEstTree->FieldByName(QString::fromLatin1(name));
        };
        // The names must follow the member order of TNodeFields. Two of them swapped would still
        // compile, and the nodes would load each other's attributes.
        FNodeFields = {field("ID"),          field("PARENT_ID"),    field("VERSION"),
                       field("ORG_ID"),      field("ESTKIND_ID"),   field("ACCEPT_FLAG"),
                       field("ACTUAL_FLAG"), field("USE_FIN_FLAG"), field("ACCESS_MODE"),
                       field("CAPTION"),     field("EstKindCap"),   field("READONLY")};
    }
    const TNodeFields& f = FNodeFields;
    // Everything is read from the data set's current record, so the caller must have it standing
    // on this node's row.
    Node->ID = f.ID->AsLargeInt();
    Node->FParent_id = f.PARENT_ID->AsLargeInt();
    Node->Version = f.VERSION->AsLargeInt();
    Node->FOrg_id = f.ORG_ID->AsLargeInt();
    Node->FEstkind_id = qint32(f.ESTKIND_ID->AsLargeInt());
    Node->FAccept_flag = qint8(f.ACCEPT_FLAG->AsLargeInt());
    Node->FActual_flag = qint8(f.ACTUAL_FLAG->AsLargeInt());
    Node->FUseFin_flag = qint8(f.USE_FIN_FLAG->AsLargeInt());
    Node->FAccess_mode = qint8(f.ACCESS_MODE->AsLargeInt());
    Node->FCaption = f.CAPTION->AsString();
    Node->SetText(Node->FCaption + QStringLiteral(" (") + f.EstKindCap->AsString() +
                  QLatin1Char(')'));
    Node->FReadOnly = f.READONLY->AsLargeInt() > 0;
    // Both caches have to go together. With only the blank reset, Blank() would rebuild it from
    // the old text; with only the text cleared, the loaded blank would stay in use. Rule edits
    // held in the blank are dropped.
    Node->FEstimateXml.clear();
    Node->FBlank->SetLoaded(false);
}

// Builds the whole set of nodes outside the tree first and clears the tree only afterwards, so an
// error while reading the rows leaves the old nodes in place. Then the nodes are moved in, parents
// before children, and the former selection is restored by ID.
void TEstTreeFrame::RefreshTree(qint64 Budget_id, bool RefetchData)
{
    HourGlassGuard hourGlass;
    QScopedValueRollback<bool> refreshing(FRefreshing, true);
    // Set before the refresh below, because Visible compares each row's BUDGET_ID with it.
    FFilter->SetBudgetID(Budget_id);
    // Taken now, since the nodes that know the selection are deleted further down.
    const qint64 selected = GetSelectedID();
    if (RefetchData)
        cdsEstTree->DataStore()->Refetch();
    else
        cdsEstTree->SoftRefresh();

    // One node per row with access, keyed by ID; the first row of an ID wins.
    std::vector<std::unique_ptr<TEstimateNode>> nodes;
    // Plain pointers beside the owning ones: when a node has moved into the tree its entry in
    // nodes is null, but its children still need to find it as their parent.
    std::vector<TEstimateNode*> order;
    QHash<qint64, size_t> byID;
    {
        TField* access = cdsEstTree->FieldByName(QStringLiteral("ACCESS_MODE"));
        cdsEstTree->DisableControls();
        // The controls are enabled again on both ways out; otherwise a failed read would leave the
        // data set disabled.
        try {
            nodes.reserve(size_t(cdsEstTree->RecordCount()));
            order.reserve(nodes.capacity());
            byID.reserve(qsizetype(nodes.capacity()));
            for (cdsEstTree->First(); !cdsEstTree->Eof(); cdsEstTree->Next()) {
                if (access->AsLargeInt() <= 0)
                    continue;
                std::unique_ptr<TTreeNode> created = Tree->Items()->CreateNode();
                auto* node = dynamic_cast<TEstimateNode*>(created.get());
                if (!node)
                    throw Exception(QStringLiteral("Узел дерева бланков расходов не того класса"));
                // Ownership is given up only after the class check, so a node of the wrong class
                // is still freed by created when the exception leaves.
                created.release();
                nodes.emplace_back(node);
                order.push_back(node);
                LoadNodeAttributes(node);
                if (!byID.contains(node->ID))
                    byID.insert(node->ID, nodes.size() - 1);
            }
        } catch (...) {
            cdsEstTree->EnableControls();
            throw;
        }
        cdsEstTree->EnableControls();
    }

    TTreeNodes* items = Tree->Items();
    items->BeginUpdate();
    try {
        items->Clear();
        // Only the first node of an ID is added: used by its place in order.
        std::vector<bool> used(order.size());
        // Parents first; a parent that has no access or is filtered out leaves
        // its children at the root level.
        std::function<TEstimateNode*(size_t)> addNodeWithParents = [&](size_t index) {
            // Say row 0 is estimate 5 with parent 2, and row 1 is estimate 2 without a parent. The
            // call for 0 first calls itself for 1, which puts 2 at the root, and then hangs 5
            // under it. When the loop reaches 1, its entry in nodes is empty and it is skipped.
            TEstimateNode* node = order[index];
            if (used[index])
                return node;
            // Marked before the parent is visited, which ends a cycle. If 1 and 2 name each other
            // as parent, the call for 1 goes to 2, which comes back to 1 and returns at once; 2 is
            // placed at the root and 1 below it.
            used[index] = true;
            TEstimateNode* parent = nullptr;
            if (auto it = byID.constFind(node->Parent_id()); it != byID.constEnd())
                parent = addNodeWithParents(it.value());
            std::unique_ptr<TTreeNode> moving(nodes[index].release());
            // A parent still outside the tree (a cycle in the rows) leaves the node at the root.
            if (parent && parent->Attached())
                items->AddNode(std::move(moving), parent, node->Text(), nullptr, naAddChild);
            else
                items->AddNode(std::move(moving), nullptr, node->Text(), nullptr, naInsert);
            return node;
        };
        // A later row with an ID already seen has a different index from the one in byID, so it is
        // passed over and its node is freed together with nodes.
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i] && byID.value(order[i]->ID) == i)
                addNodeWithParents(i);
    } catch (...) {
        items->EndUpdate();
        throw;
    }
    items->EndUpdate(); // sorts by text, all levels

    if (MultiSelect())
        UnselectAll();
    FColExp = false;
    FLastCanSelectEstimateID = -1;
    // FRefreshing stays set until the method returns, so TreeChange does not pass the selections
    // made here on to OnEstimateChange.
    if (IsTreeEmpty()) {
        if (Tree->OnChange)
            Tree->OnChange(this, nullptr);
    } else if (!SelectItem(selected)) {
        // The former estimate may be filtered out or gone, or nothing was selected (ID -1); the
        // first node is taken then.
        Tree->SetSelected(Tree->Items()->GetFirstNode());
    }
}

void TEstTreeFrame::ReloadAttribs(TEstimateNode* Node)
{
    if (!Node)
        Node = CurrentEstimateNode();
    if (Node)
        LoadNodeAttributes(Node);
}

// Prunes the branch below Node from the bottom up and tells whether Node itself deserves to stay:
// it does when its own access is at least 1 or a descendant was kept. A parent with access 0 above
// a child with access 1 therefore survives. Node is never deleted here; that is left to the
// caller, as the recursion does with each child.
bool TEstTreeFrame::PerformAccess(TEstimateNode* Node)
{
    if (!Node)
        return false;
    bool kept = false;
    for (TTreeNode* child = Node->getFirstChild(); child;) {
        // Read before the child can be deleted, because its sibling link goes with it.
        TTreeNode* next = child->getNextSibling();
        if (PerformAccess(static_cast<TEstimateNode*>(child)))
            kept = true;
        else
            child->Delete();
        child = next;
    }
    return kept || Node->Access_mode() >= 1;
}

QString TEstTreeFrame::GetProcessorName() const
{
    return cdsEstTree->DataStore()->ProviderName();
}

// ---- restrictions ----

bool TEstTreeFrame::CanSelect(TEstimateNode* Node)
{
    return CanSelect(Node, cdsEstTree->DataStore()->IndexDefs().FindKey(QStringLiteral("ID")));
}

bool TEstTreeFrame::CanSelect(TEstimateNode* Node, TNIndexDef* index)
{
    TNDataStore* store = cdsEstTree->DataStore();
    // Looks the row up in the store by index, so the data set's current record does not move. A
    // node whose row has left the store cannot be chosen.
    const int position = index->FindByKey(QString::number(Node->ID));
    if (position < 0)
        return false;
    bool accept = true;
    FFilter->Enabled(store, TNRowRef(store, index->Get(position)), accept);
    return accept;
}

void TEstTreeFrame::SetNodeProtection()
{
    // One index lookup serves all nodes. Run this after each RefreshTree, since LoadNodeAttributes
    // does not set the answer on the new nodes.
    TNIndexDef* index = cdsEstTree->DataStore()->IndexDefs().FindKey(QStringLiteral("ID"));
    for (TTreeNode* node : *Tree->Items()) {
        auto* estimate = static_cast<TEstimateNode*>(node);
        estimate->SetCanSelect(CanSelect(estimate, index));
    }
    FLastCanSelectEstimateID = -1; // the answers may have changed
}

bool TEstTreeFrame::CanSelectItem(qint64 EstID, bool ADefaultCanSelect)
{
    // Finding a node by ID walks the whole tree, so the last answer is kept for repeated questions
    // about one estimate. RefreshTree and SetNodeProtection drop it.
    if (EstID == FLastCanSelectEstimateID)
        return FLastCanSelectValue;
    const TEstimateNode* node = GetEstimateNodeByID(EstID);
    FLastCanSelectEstimateID = EstID;
    // An estimate without a node, for example one the filter hides, gets the caller's default.
    FLastCanSelectValue = node ? node->CanSelect() : ADefaultCanSelect;
    return FLastCanSelectValue;
}

void TEstTreeFrame::ExpandTree(bool UseAutoLevel)
{
    TTreeNodes* items = Tree->Items();
    items->BeginUpdate();
    for (int i = 0; i < items->Count(); ++i) {
        auto* node = static_cast<TEstimateNode*>(items->Item(i));
        // Here the level alone decides: with FAutoLoadLevel 2, nodes of levels 0 and 1 are opened
        // and deeper ones closed, whether they can be chosen or not.
        if (UseAutoLevel) {
            if (node->Level() < FAutoLoadLevel)
                node->Expand(false);
            else
                node->Collapse(true);
            continue;
        }
        if (!node->CanSelect())
            continue;
        // Open only the path to the topmost selectable estimates.
        bool stop = false;
        // Looks through the closed ancestors for a selectable one that is not at the top level; if
        // there is one, the node is not the topmost choice and its path stays closed. With root R,
        // then A, then B, where A and B can be chosen, A opens R, but B stops at A, so A stays
        // closed.
        for (auto* p = static_cast<TEstimateNode*>(node->Parent()); p && !p->Expanded();
             p = static_cast<TEstimateNode*>(p->Parent()))
            if (p->Parent() && p->CanSelect()) {
                stop = true;
                break;
            }
        if (stop)
            continue;
        // Ends at the first ancestor that is already open and takes the path above it as open too.
        for (TTreeNode* p = node->Parent(); p && !p->Expanded(); p = p->Parent())
            p->Expand(false);
    }
    items->EndUpdate();
}

// ---- nodes and selection ----

TEstimateNode* TEstTreeFrame::GetEstimateNodeByID(qint64 AID) const
{
    for (TTreeNode* node : *Tree->Items())
        if (static_cast<TEstimateNode*>(node)->ID == AID)
            return static_cast<TEstimateNode*>(node);
    return nullptr;
}

bool TEstTreeFrame::SelectItem(qint64 ID)
{
    TEstimateNode* node = GetEstimateNodeByID(ID);
    if (!node)
        return false;
    Tree->SetSelected(node);
    // Asks the tree for its selection instead of assuming success, so true means that the node
    // really became the selected one.
    return Tree->Selected() == node;
}

bool TEstTreeFrame::Select(const QString&, const Variant&, int)
{
    return false;
}

QString TEstTreeFrame::GetFieldNames() const
{
    return Utils::GetFieldNames(cdsEstTree);
}

Variant TEstTreeFrame::GetFieldValues(const QString& FieldNames)
{
    // While the owner, or the frame itself without an owner widget, is hidden, the ID kept in
    // FSelected is used instead of the tree's selection. Locate moves the data set's current
    // record; a null result means the ID is not among its rows.
    const auto* ownerWidget = dynamic_cast<const QWidget*>(Owner());
    const bool shown = ownerWidget ? ownerWidget->isVisible() : isVisible();
    const qint64 id = shown ? GetSelectedID() : FSelected;
    if (!cdsEstTree->Locate(QStringLiteral("ID"), Variant(id)))
        return Variant::Null();
    return cdsEstTree->FieldByName(FieldNames)->Value();
}

TEstimateNode* TEstTreeFrame::CurrentEstimateNode() const
{
    return static_cast<TEstimateNode*>(Tree->Selected());
}

TEstimateNode* TEstTreeFrame::ParentEstimateNode() const
{
    TEstimateNode* node = CurrentEstimateNode();
    return node ? static_cast<TEstimateNode*>(node->Parent()) : nullptr;
}

qint64 TEstTreeFrame::GetSelectedID() const
{
    return CurrentEstimateID();
}
qint64 TEstTreeFrame::CurrentEstimateID() const
{
    return CurrentEstimateNode() ? CurrentEstimateNode()->ID : -1;
}
qint64 TEstTreeFrame::CurrentEstimateVersion() const
{
    return CurrentEstimateNode() ? CurrentEstimateNode()->Version : -1;
}
qint64 TEstTreeFrame::CurrentOrgID() const
{
    return CurrentEstimateNode() ? CurrentEstimateNode()->Org_id() : -1;
}
qint64 TEstTreeFrame::CurrentEstimateKind() const
{
    return CurrentEstimateNode() ? qint64(CurrentEstimateNode()->Estkind_id()) : -1;
}
QString TEstTreeFrame::CurrentEstimateCaption() const
{
    return CurrentEstimateNode() ? CurrentEstimateNode()->Caption() : QString();
}
qint8 TEstTreeFrame::CurrentNodeAccess() const
{
    return CurrentEstimateNode() ? CurrentEstimateNode()->Access_mode() : 0;
}
bool TEstTreeFrame::IsCurrentEstimateAccept() const
{
    return CurrentEstimateNode() && CurrentEstimateNode()->Accept_flag() == 1;
}
bool TEstTreeFrame::CanEditCurrentEstimateNode() const
{
    // Editing needs mode 3 exactly, while RefreshTree and the filter's Enabled accept anything
    // above 0. An estimate can therefore be shown and chosen without being editable.
    return CurrentEstimateNode() && CurrentEstimateNode()->Access_mode() == 3;
}
bool TEstTreeFrame::IsVoteBudget() const
{
    // Uses the budget ID held by SysDM, which need not be the one the filter was given.
    return Expbudget_utils::IsBudgetCommited(SysDM->BudgetID());
}

void TEstTreeFrame::SetFilterPanelVisible(bool AVisible)
{
    FilterPanel->setVisible(AVisible);
}

bool TEstTreeFrame::SearchByCaption(const QString& SearchText, bool goFirst)
{
    auto matches = [&](TTreeNode* n) {
        return static_cast<TEstimateNode*>(n)->Caption().contains(SearchText, Qt::CaseInsensitive);
    };
    // Starts behind the selected node, so repeated calls step from match to match. With goFirst
    // the search begins again at the top and may come back to the same node. Only the caption is
    // compared, not the kind in brackets, and an empty text matches any node.
    TTreeNode* start =
        Tree->Selected() ? Tree->Selected()->GetNext() : Tree->Items()->GetFirstNode();
    for (TTreeNode* n = start; n; n = n->GetNext())
        if (matches(n)) {
            Tree->SetSelected(n);
            return true;
        }
    if (goFirst)
        for (TTreeNode* n = Tree->Items()->GetFirstNode(); n; n = n->GetNext())
            if (matches(n)) {
                Tree->SetSelected(n);
                return true;
            }
    return false;
}

void TEstTreeFrame::GetLevelEstimatesByOrgId(TStringList& res, TEstimateNode* ANode, bool AWithIDs,
                                             bool AOnlyActual) const
{
    // A top-level node adds nothing. Otherwise the matching names are appended to what res already
    // holds, and ANode itself is among them if it passes the tests.
    if (!ANode || !ANode->Parent())
        return;
    for (TTreeNode* n = ANode->Parent()->getFirstChild(); n; n = n->getNextSibling()) {
        auto* sibling = static_cast<TEstimateNode*>(n);
        if (sibling->Org_id() != ANode->Org_id() || (AOnlyActual && sibling->Actual_flag() != 1))
            continue;
        if (AWithIDs)
            res.AddObject(sibling->Text(), TStringsObject::Of(Utils::AlocateInt64(sibling->ID)));
        else
            res.Add(sibling->Text());
    }
}

// ---- check boxes ----

void TEstTreeFrame::SelectAll()
{
    for (TTreeNode* node : *Tree->Items())
        if (static_cast<TEstimateNode*>(node)->CanSelect())
            Tree->SetChecked(node, true, true, 0);
    Tree->Repaint();
}

void TEstTreeFrame::UnselectAll()
{
    // Unlike SelectAll, this also covers nodes that cannot be chosen, so no tick is left on them.
    for (TTreeNode* node : *Tree->Items())
        Tree->SetChecked(node, false, true, 0);
    Tree->Repaint();
}

void TEstTreeFrame::InvertNode(TTreeNode* Node)
{
    if (!Node)
        return;
    // Tests neither the multi-select mode nor CanSelect; TreeKeyDown checks the latter before it
    // calls.
    Tree->SetChecked(Node, !Node->Checked(), true, 0);
    Tree->Repaint();
}

void TEstTreeFrame::CheckNode(TTreeNode* Node, bool Check)
{
    // Outside multi-select mode nothing is ticked, which also makes the four child actions
    // harmless there, as SelectChild works through this method.
    if (!Node || !FMultiSelect)
        return;
    Tree->SetChecked(Node, Check, true, 0);
    Tree->Repaint();
}

void TEstTreeFrame::SelectChild(TTreeNode* Node, bool Recurse, bool Checked)
{
    if (!Node)
        return;
    for (TTreeNode* child = Node->getFirstChild(); child; child = child->getNextSibling()) {
        if (static_cast<TEstimateNode*>(child)->CanSelect())
            CheckNode(child, Checked);
        // Goes down even through a child that cannot be chosen, so selectable estimates below it
        // are still reached. Node itself keeps its state.
        if (Recurse && child->HasChildren())
            SelectChild(child, true, Checked);
    }
}

Variant TEstTreeFrame::GetSelectedRows() const
{
    std::vector<Variant> ids;
    // The ticked nodes count first. If there are none, the current node stands in, provided it can
    // be chosen. Single-select mode returns the current node without that test. The IDs are
    // returned as texts, the form SelectRows reads back, and the array is empty when nothing
    // applies.
    if (FMultiSelect) {
        for (TTreeNode* node : *Tree->Items())
            if (node->CheckState() == csChecked)
                ids.emplace_back(QString::number(static_cast<TEstimateNode*>(node)->ID));
        if (ids.empty() && CurrentEstimateNode() && CurrentEstimateNode()->CanSelect())
            ids.emplace_back(QString::number(CurrentEstimateID()));
    } else if (CurrentEstimateNode()) {
        ids.emplace_back(QString::number(CurrentEstimateID()));
    }
    return Variant::Array(std::move(ids));
}

void TEstTreeFrame::SelectRows(const Variant& Index)
{
    // Old ticks and the selection are cleared before Index is looked at, so a null Index means
    // "select nothing".
    for (TTreeNode* node : *Tree->Items())
        Tree->SetChecked(node, false, true, 0);
    Tree->SetSelected(nullptr);
    if (Index.IsNull())
        return;
    for (const QString& text : Strutil::VarArrayToArrayOfString(Index)) {
        TEstimateNode* node = GetEstimateNodeByID(StrToInt64(text));
        if (!node)
            continue;
        // For the IDs 2 and 5, multi-select mode ticks both and selects 2, the first one found;
        // single-select mode selects each in turn and ends on 5. IDs without a node are passed
        // over.
        if (FMultiSelect) {
            Tree->SetChecked(node, true, true, 0);
            node->MakeVisible();
            if (!Tree->Selected())
                Tree->SetSelected(node);
        } else {
            Tree->SetSelected(node);
        }
    }
    Tree->Repaint();
}

// ---- tree handlers ----

void TEstTreeFrame::TreeChange(QObject*, TTreeNode*)
{
    if (!FRefreshing && OnEstimateChange)
        OnEstimateChange(this);
}

void TEstTreeFrame::TreeCollapsing(QObject*, TTreeNode*, bool&)
{
    FColExp = true;
}
void TEstTreeFrame::TreeExpanding(QObject*, TTreeNode*, bool&)
{
    FColExp = true;
}

void TEstTreeFrame::TreeContextPopup(QObject*, QPoint MousePos, bool&)
{
    // The actions work on the selected node, so the one under the pointer has to be selected
    // before the menu opens. A click beside the nodes keeps the selection.
    if (TTreeNode* node = Tree->GetNodeAt(MousePos.x(), MousePos.y()))
        Tree->SetSelected(node);
}

void TEstTreeFrame::TreeCreateNodeClass(QObject*, TTreeNodeClass& NodeClass)
{
    // The casts to TEstimateNode throughout the frame and the class check in RefreshTree depend on
    // this; with another class the casts would be undefined.
    NodeClass = NodeClassOf<TEstimateNode>();
}

void TEstTreeFrame::TreeCustomDrawItem(QObject*, TTreeNode* Node, TCustomDrawState, bool&)
{
    if (!static_cast<TEstimateNode*>(Node)->CanSelect())
        Tree->Canvas()->Font.Color = clGrayText;
}

void TEstTreeFrame::TreeBeforeClickCheck(QObject*, TTreeNode* Node, bool& Allow)
{
    // For a forbidden node the mouse can neither set nor clear the tick, whereas the Insert key
    // may still clear it.
    Allow = static_cast<TEstimateNode*>(Node)->CanSelect();
}

void TEstTreeFrame::TreeKeyDown(QObject*, int& Key, TShiftState)
{
    switch (Key) {
    case VK_INSERT:
        // A node the host's restrictions forbid may be unchecked, never checked.
        if (TEstimateNode* node = CurrentEstimateNode();
            node && (node->Checked() || node->CanSelect()))
            InvertNode(node);
        break;
    case VK_ADD:
        SelectAll();
        break;
    case VK_SUBTRACT:
        UnselectAll();
        break;
    default:
        break;
    }
}

void TEstTreeFrame::TreeMouseDown(QObject*, TMouseButton, TShiftState, int, int) {}

// ---- actions ----

void TEstTreeFrame::RefreshActionExecute()
{
    // The order matters: the refresh makes new nodes, SetNodeProtection then marks which can be
    // chosen, and the repaint draws the others grey.
    RefreshTree(FFilter->BudgetID(), true);
    SetNodeProtection();
    Tree->Repaint();
}

void TEstTreeFrame::ShowFilterPanelExecute()
{
    // Follows the action's checked state, which must already be the new one when this runs.
    SetFilterPanelVisible(ShowFilterPanel->Checked());
}

void TEstTreeFrame::SelectChildActionExecute()
{
    SelectChild(Tree->Selected(), true, true);
}
void TEstTreeFrame::SelectDirectChildActionExecute()
{
    SelectChild(Tree->Selected(), false, true);
}
void TEstTreeFrame::UnselectChildActionExecute()
{
    SelectChild(Tree->Selected(), true, false);
}
void TEstTreeFrame::UnselectDirectChildActionExecute()
{
    SelectChild(Tree->Selected(), false, false);
}

void TEstTreeFrame::SelectChildActionUpdate()
{
    const bool enabled = Tree->Selected() && Tree->Selected()->HasChildren();
    for (TAction* action : {SelectChildAction, SelectDirectChildAction, UnselectChildAction,
                            UnselectDirectChildAction})
        action->SetEnabled(enabled);
}

void TEstTreeFrame::EditActionUpdate()
{
    EditAction->SetEnabled(!IsTreeEmpty() && CurrentEstimateNode() && CanEditCurrentEstimateNode());
}

void TEstTreeFrame::EditActionExecute()
{
    TEstimateNode* node = CurrentEstimateNode();
    if (!node || !FObj)
        return;
    if (IClientObject* open = FObj->Controller()->FindObject(
            QStringLiteral("\\ESTIMATE\\EstimateEdit_%1").arg(node->ID))) {
        open->Show();
        return;
    }
    EditRecord();
}

void TEstTreeFrame::EditRecord()
{
    TEstimateNode* node = CurrentEstimateNode();
    if (!node || !FObj)
        return;
    // Copied out of the node, because the RefreshAction run below rebuilds the tree and deletes
    // the node.
    const qint64 id = node->ID;
    const qint64 version = node->Version;
    TStringList params;
    params.SetCommaText(FEditParams);
    // Added to the host's own parameters, which are passed on to the editor unchanged.
    if (!FCanEdit)
        params.Add(QStringLiteral("READONLY=1"));
    IClientController* controller = FObj->Controller();
    const QString name = QStringLiteral("Edit_%1").arg(id);
    IClientObject* editor =
        controller->CreateObject(QStringLiteral("ESTIMATE"), name, FObj, params.CommaText());
    const QString path = QStringLiteral("\\ESTIMATE\\") + name;
    try {
        IDocument* document = editor ? editor->QueryDocument() : nullptr;
        if (!document)
            throw Exception(QStringLiteral("Не удалось открыть редактор бланка расходов"));
        // A different version in return means that the tree shows old data, so it is refreshed;
        // the editor still opens with what was loaded.
        if (document->LoadRecord(id, version) != version)
            RefreshAction->Execute(); // the estimate changed meanwhile
        editor->Show();
    } catch (const EOleException& e) {
        // Both handlers remove the editor first, before any message or rethrow, so that an object
        // without a loaded record does not stay registered with the controller.
        controller->RemoveObject(path);
        // Only the codes -1 and -2 lead to the message about a deleted record and a refresh; other
        // errors go on to the caller.
        if (e.ErrorCode() != -1 && e.ErrorCode() != -2)
            throw;
        Utils::ShowMessage(QStringLiteral("Запись была удалена другим пользователем"),
                           MB_ICONWARNING | MB_OK);
        if (RefreshAction->Enabled())
            RefreshAction->Execute();
    } catch (...) {
        controller->RemoveObject(path);
        throw;
    }
}

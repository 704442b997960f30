/*
 * Shows a code dictionary as a tree whose levels follow the dots of a mask, with grey group nodes
 * where a level has no record of its own. Init chooses the store, reads it again if a budget is
 * given, then filters and prepares the tree. RefreshTreeByFldType passes the records in code order
 * to Build, which walks down from the root one level per call. TMaskLevels supplies the prefix and
 * tail lengths on which both the grouping and the search for a parent rest. TStdCodeReference
 * finds its store in the same way, but without a tree.
 */
#include "reference/StdCodeTree_Form.h"

#include "Brondal/Fields.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Brondal/Nerror.h"
#include "Brondal/Servintf.h"
#include "Brondal/Utils.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Veskar/StdCachedDM.h"
#include "Veskar/SysDM.h"
#include "reference/Service_DM.h"

#include <QFrame>
#include <QToolBar>
#include <algorithm>

namespace CodeTreeMask {

TMaskLevels::TMaskLevels(const QString& Mask) { Reset(Mask); }

void TMaskLevels::Reset(const QString& Mask)
{
    // For the mask "000.00.00" FBefore becomes {0, 3, 5, 7}: 3 positions before the first dot, 5
    // before the second and 7 altogether.
    FMask = Mask;
    FPositions = Budgetcodeutils::GetMaskLength(Mask);
    // FBefore[N]: positions before the N-th "." (N >= 1); the last entry is
    // every position, as for a level past the mask's dots.
    FBefore = {0};
    int positions = 0;
    for (QChar c : Mask) {
        if (c == QLatin1Char('.'))
            FBefore.push_back(positions);
        else
            ++positions;
    }
    FBefore.push_back(positions);
}

int TMaskLevels::PrefixLength(int Level) const
{
    // With "000.00.00" levels 1, 2 and 3 give 3, 5 and 7. Level 0 or below also gives the full 7,
    // which is why GetPrefix raises its level to at least 1.
    return Level >= 1 && Level < FBefore.size() - 1 ? FBefore[Level] : FBefore.back();
}

int TMaskLevels::TailLength(int Level) const
{
    // The counterpart of PrefixLength: levels 1 and 2 of "000.00.00" leave 4 and 2 positions, and
    // level 3 leaves none.
    return Level >= 1 && Level < FBefore.size() - 1 ? FBefore.back() - FBefore[Level] : 0;
}

bool TMaskLevels::IsEmptyModule(const QString& Code, int Level) const
{
    // Level is that of the parent node, hence the + 1. Under the root (0) of "000.00.00" the last
    // 4 positions count: "1010000" passes, "1010200" doesn't. On the deepest level the tail is
    // empty and any code passes, which is what ends the recursion in Build.
    const int tail = TailLength(Level + 1);
    const QStringView last = QStringView(Code).right(tail);   // a shorter code counts as left-padded with "0"
    return std::all_of(last.begin(), last.end(), [](QChar c) { return c == QLatin1Char('0'); });
}

QString TMaskLevels::Normalize(const QString& Code) const
{
    // A code already laid out (the tree's own codes) is its own normal form.
    const bool plain = Code.size() >= FPositions && !Code.contains(QLatin1Char('.'))
                       && (Code.isEmpty() || (!Code.front().isSpace() && !Code.back().isSpace()));
    // A code longer than the mask but otherwise plain is returned as it is, not cut to the mask.
    // The shortcut matters because GetPrefix normalizes on every comparison.
    return plain ? Code : Budgetcodeutils::NormalizeCode(FMask, Code, QLatin1Char('0'));
}

// The free functions parse the mask anew on each call, which suits single questions; the form
// keeps its parsed mask in FLevels instead.
int PrefixLength(const QString& Mask, int Level) { return TMaskLevels(Mask).PrefixLength(Level); }

QString ZeroTail(const QString& Mask, int Level)
{
    // For "000.00.00" and level 1 the result is "0000".
    return QString(TMaskLevels(Mask).TailLength(Level), QLatin1Char('0'));
}

bool IsEmptyModule(const QString& Code, const QString& Mask, int Level)
{
    return TMaskLevels(Mask).IsEmptyModule(Code, Level);
}

}

using namespace CodeTreeMask;

namespace {
const QString CodeParam = QStringLiteral("CODE");
const QString BudgetParam = QStringLiteral("BUDGET_ID");
constexpr TColor VirtualColor = 0x808080;
constexpr TColor VirtualSelectedColor = 0xC0C0C0;

// The dictionary store of that name: the code dictionaries module's for a
// budget, else the host's cache manager's; nullptr when there is none.
TNDataStore* FindDictionaryStore(const QString& Name, const QString& BudgetID)
{
    return BudgetID.isEmpty() ? (CacheManager ? CacheManager->FindStore(Name) : nullptr)
                              : EnsureServiceDM()->FindStore(Name);
}

// The same; raises when there is none.
TNDataStore* DictionaryStore(const QString& Name, const QString& BudgetID)
{
    TNDataStore* store = FindDictionaryStore(Name, BudgetID);
    if (!store)
        throw ENError(QStringLiteral("Не найден справочник \"%1\"").arg(Name));
    return store;
}

// The store read again for the budget.
void ReadForBudget(TNDataStore* Store, const QString& BudgetID)
{
    // An open store is closed first, so that Open fetches the rows of the new budget.
    if (Store->Active())
        Store->Close();
    Store->GetParam(BudgetParam).SetAsString(BudgetID);
    Store->Open();
}
} // namespace

TfrmStdCodeTree::TfrmStdCodeTree(TComponent* owner, QWidget* parent)
    : TStdItemsTreeReferenceForm(owner, parent)
{
    FSelected.clear();
    SetCaption(QStringLiteral("Дерево кодов"));
    setMinimumSize(324, 266);
    Bevel->setVisible(false);
    // Node texts are codes laid out by the mask, so ignoring the dots lets a code typed without
    // them be found.
    TreeView->SetSearchIgnoredChars(QStringLiteral("."));
    CloseAction->SetHint(QStringLiteral("Выход"));
    RefreshAction->SetCaption(QStringLiteral("Обновить"));
    RefreshAction->SetHint(QStringLiteral("Обновить"));
    EditAction->SetCaption(QStringLiteral("Редактировать"));
    NewAction->SetCaption(QStringLiteral("Создать"));
    // The tree adds no codes itself: the new action stays disabled.
    NewAction->OnUpdate = nullptr;
    NewAction->SetEnabled(false);
    DeleteAction->SetCaption(QStringLiteral("Удалить"));

    cds->SetReadOnly(false);
    // The order by code matters to Build: the record "1010000" has to arrive before "1010203" to
    // become its parent. The other way round, a group node would be made first and the record
    // would end up beside it.
    cds->SetIndexFieldNames(CodeParam);
    cds->AddField<TLargeintField>(QStringLiteral("ID"), fkData, this)->SetName(QStringLiteral("cdsID"));
    cds->AddField<TLargeintField>(QStringLiteral("VERSION"), fkData, this)->SetName(QStringLiteral("cdsVERSION"));
    TField* description = cds->AddField<TWideStringField>(QStringLiteral("DESCRIPTION"), fkData, this);
    description->SetName(QStringLiteral("cdsDESCRIPTION"));
    description->SetSize(1000);
    description->SetDisplayLabel(QStringLiteral("Наименование"));
    cds->AddField<TLargeintField>(QStringLiteral("PARENT_ID"), fkCalculated, this)->SetName(QStringLiteral("cdsPARENT_ID"));
}

void TfrmStdCodeTree::Init(const QString& Name, IClientObject* Obj, const QString& Params, int Flag)
{
    TStdItemsTreeReferenceForm::Init(Name, Obj, Params, Flag);
    FClassificatorName = this->Params().Values(QStringLiteral("CAPTION"));
    if (!FClassificatorName.isEmpty())
        SetCaption(FClassificatorName);
    const QString budget = this->Params().Values(BudgetParam);
    SetDataStoreToDataSet(budget);
    // With a budget the store belongs to the code dictionaries module and has to be read for that
    // budget. Without one it is the cache manager's store, used as it stands.
    if (!budget.isEmpty())
        ReadForBudget(cds->DataStore(), budget);
    InternalApplyFilter();
    PrepareTree();
    InitNodesState();
}

void TfrmStdCodeTree::NotifyEvent(IClientObject* Sender, uint32_t EventCode, const Variant& Data, uint16_t& Processed)
{
    TStdItemsTreeReferenceForm::NotifyEvent(Sender, EventCode, Data, Processed);
    // Only the result of a child window matters here, and only while the form is visible.
    if (EventCode != NE_CHILD_RESULT || !Sender || !isVisible())
        return;
    IDocument* document = Sender->QueryDocument();
    if (!document)
        return;
    IXMLDOMDocument doc = NewDocument();
    if (!doc.loadXML(document->GetXML()) || !doc.documentElement())
        return;
    // The code in the child's document moves the selection to that record. It has to be written
    // just as the nodes hold it, because SelectItemByCode compares for equality.
    const Variant code = doc.documentElement().getAttribute(CodeParam);
    if (!code.IsNull())
        SelectItemByCode(VarToStr(code));
}

QString TfrmStdCodeTree::GetProcessorName()
{
    // The CODE parameter takes precedence over the inherited name. The result selects the
    // dictionary store and also names the reference in the delete request.
    const QString code = Params().Values(CodeParam);
    return code.isEmpty() ? TStdItemsTreeReferenceForm::GetProcessorName() : code;
}

void TfrmStdCodeTree::SetDataStoreToDataSet(const QString& BudgetID)
{
    // The store is looked up before the data set is closed, so an unknown dictionary raises while
    // the data set is still unchanged.
    TNDataStore* store = DictionaryStore(GetProcessorName(), BudgetID);
    cds->Close();
    cds->SetDataStore(store);
}

void TfrmStdCodeTree::InternalApplyFilter() { ApplyFilter(); }

void TfrmStdCodeTree::SetPropMask(const QString& Mask)
{
    FLengthTreeMask = Budgetcodeutils::GetMaskLength(Mask);
    // FZeroCode is the lower bound for selecting and editing; a mask without positions falls back
    // to "0".
    FZeroCode = FLengthTreeMask > 0 ? Budgetcodeutils::GetZeroCode(Mask, QLatin1Char('0')) : QStringLiteral("0");
}

void TfrmStdCodeTree::SetTreeMask(const QString& Mask)
{
    SetPropMask(Mask);
    // The first mask is merely stored. Rebuilding is for replacing one mask with a different one,
    // when existing nodes would sit at the wrong levels.
    const bool rebuild = !FTreeMask.isEmpty() && FTreeMask != Mask;
    FTreeMask = Mask;
    if (rebuild) {
        TreeView->Items()->Clear();
        RefreshTree();
    }
}

QString TfrmStdCodeTree::GetPrefix(const QString& Code, int Level, const QString& Mask)
{
    const TMaskLevels& levels = LevelsOf(Mask);
    // With "000.00.00" the code "1010203" gives "101" at level 1 and "10102" at level 2.
    return levels.Normalize(Code).left(levels.PrefixLength(std::max(Level, 1)));
}

void TfrmStdCodeTree::SetNodeProperties(TCodeNode* Node, bool IsVirtual, const QString& Code, const QString& Mask)
{
    const QString& mask = Mask.isEmpty() ? FTreeMask : Mask;
    Node->IsVirtual = IsVirtual;
    Node->Code = Code;
    if (IsVirtual) {
        // The ID -1 marks a node without a record; DeleteRecord relies on it to leave groups out
        // of the request.
        Node->ID = -1;
        Node->VERSION = 0;
    } else {
        // ID and VERSION come from the current row of cds, so the cursor must stand on the record
        // whose code is passed in.
        TField* id = cds->FindField(QStringLiteral("ID"));
        TField* version = cds->FindField(QStringLiteral("VERSION"));
        Node->ID = id ? id->Value().ToInt64Def(0) : 0;
        Node->VERSION = version ? version->Value().ToInt64Def(0) : 0;
    }
    Node->SetText(Budgetcodeutils::FormatCode(mask, Code, QLatin1Char('0'), true));
}

// The empty code sorts before FZeroCode, which keeps the root from being selected or edited as a
// record.
void TfrmStdCodeTree::ConfigureRootNode(TCodeNode* Node) { Node->Code.clear(); }

const TMaskLevels& TfrmStdCodeTree::LevelsOf(const QString& Mask)
{
    // Parses again only when the mask changes. The reference leads to the shared FLevels, so a
    // later call with another mask changes what an earlier caller holds.
    if (Mask != FLevels.Mask())
        FLevels.Reset(Mask);
    return FLevels;
}

TCodeNode* TfrmStdCodeTree::FindGroupChild(TCodeNode* Node, const QString& Code, const QString& Mask)
{
    const int level = Node->Level();
    // During a full build the parent is found through the FGroups hash instead of by scanning the
    // siblings, which would grow slow with many children. A missing key gives nullptr, as the scan
    // does.
    if (FBuilding) {
        const auto groups = FGroups.constFind(Node);
        return groups == FGroups.cend() ? nullptr : groups->value(GetPrefix(Code, level + 1, Mask));
    }
    for (int i = 0; i < Node->Count(); ++i) {
        auto* child = static_cast<TCodeNode*>(Node->Item(i));
        // A parent must share the prefix and have zeros in the positions below it: under the root
        // "1010203" finds "1010000".
        if (GetPrefix(Code, level + 1, Mask) == GetPrefix(child->Code, level + 1, Mask)
            && LevelsOf(Mask).IsEmptyModule(child->Code, level))
            return child;
    }
    return nullptr;
}

void TfrmStdCodeTree::IndexGroupChild(TCodeNode* Parent, TCodeNode* Child, const QString& Mask)
{
    // Outside a full build nothing is indexed, because FindGroupChild then scans the children
    // themselves.
    if (!FBuilding || !LevelsOf(Mask).IsEmptyModule(Child->Code, Parent->Level()))
        return;
    QHash<QString, TCodeNode*>& groups = FGroups[Parent];
    const QString key = GetPrefix(Child->Code, Parent->Level() + 1, Mask);
    if (!groups.contains(key))   // the first in child order wins
        groups.insert(key, Child);
}

TCodeNode* TfrmStdCodeTree::Build(TCodeNode* Node, const QString& Prefix, const QString& Code, const QString& Mask)
{
    const QString& mask = Mask.isEmpty() ? FTreeMask : Mask;
    const int level = Node->Level();
    // A code that doesn't belong under Node is refused with nullptr. The root has no parent and
    // takes any code.
    if (Node->Parent() && GetPrefix(Code, level, mask) != Prefix)
        return nullptr;
    TTreeNodes* items = TreeView->Items();
    // Zeros below this level mean that the code belongs directly under Node, so the record gets
    // its node here.
    if (LevelsOf(mask).IsEmptyModule(Code, level)) {
        auto* child = static_cast<TCodeNode*>(items->AddChild(Node, QString()));
        SetNodeProperties(child, false, Code, mask);
        IndexGroupChild(Node, child, mask);
        return child;
    }
    // The parent exists already, as a record or a group, so the search goes on one level down.
    if (TCodeNode* group = FindGroupChild(Node, Code, mask))
        return Build(group, GetPrefix(group->Code, level + 1, mask), Code, mask);

    // No record for this level: a group node made from the code's positions.
    // While the whole tree is built it goes last, as the final sort orders the
    // siblings; otherwise before the first sibling whose code is not below.
    TTreeNode* before = nullptr;
    if (!FBuilding)
        for (int i = 0; i < Node->Count() && !before; ++i)
            if (QString::compare(static_cast<TCodeNode*>(Node->Item(i))->Code, Code) >= 0)
                before = Node->Item(i);
    auto* group = static_cast<TCodeNode*>(before ? items->Insert(before, QString()) : items->AddChild(Node, QString()));
    // With "000.00.00" and no parents yet, "1010203" gets the group "1010000" under the root, then
    // "1010200" under that, and is itself added at the third level.
    SetNodeProperties(group, true,
                      GetPrefix(Code, level + 1, mask) + QString(LevelsOf(mask).TailLength(level + 1), QLatin1Char('0')),
                      mask);
    IndexGroupChild(Node, group, mask);
    // The new group shares the code's prefix, so the check at the top passes; each call goes one
    // level deeper until the tail is empty.
    return Build(group, GetPrefix(group->Code, level + 1, mask), Code, mask);
}

void TfrmStdCodeTree::RefreshTreeByFldType(TField* CodeField)
{
    if (!cds->Active())
        cds->Open();
    // The state has to be saved while the old nodes still exist, before Clear below.
    SaveNodesState();
    TTreeNodes* items = TreeView->Items();
    // Sorting stays off while nodes are added and is switched on once at the end, so siblings
    // aren't reordered at each insertion.
    TreeView->SetSortType(stNone);
    items->BeginUpdate();
    cds->DisableControls();
    FBuilding = true;
    FGroups.clear();
    // Undoes the building state on both the normal and the failing path. FGroups holds bare node
    // pointers, so it mustn't outlive the build.
    auto finish = [&] {
        FBuilding = false;
        FGroups.clear();
        cds->EnableControls();
        items->EndUpdate();
    };
    try {
        items->Clear();
        auto* root = static_cast<TCodeNode*>(items->AddChild(nullptr, FClassificatorName));
        ConfigureRootNode(root);
        // Without a code field the tree consists of the root alone.
        if (CodeField)
            for (cds->First(); !cds->Eof(); cds->Next())
                Build(root, QString(), Budgetcodeutils::NormalizeCode(FTreeMask, CodeField->AsString(), QLatin1Char('0')),
                      FTreeMask);
        TreeView->SetSortType(stData);
    } catch (...) {
        finish();
        throw;
    }
    finish();
    InitNodesState();
}

void TfrmStdCodeTree::SelectItemByCode(const QString& Code)
{
    // FSelected follows the new code only if it already held one.
    if (!FSelected.isEmpty())
        FSelected = Code;
    // The first node with this code wins, and without a match the selection stays as it was.
    for (TTreeNode* node : *TreeView->Items())
        if (static_cast<TCodeNode*>(node)->Code == Code) {
            TreeView->SetSelected(node);
            return;
        }
}

TCodeNode* TfrmStdCodeTree::SelectedCode() const { return dynamic_cast<TCodeNode*>(TreeView->Selected()); }

bool TfrmStdCodeTree::CanSelectItem(TTreeNode* Node)
{
    auto* node = dynamic_cast<TCodeNode*>(Node);
    // The zero code itself may be selected, whereas editing below asks for a code greater than it.
    return node && !node->IsVirtual && QString::compare(node->Code, FZeroCode) >= 0;
}

void TfrmStdCodeTree::EditActionUpdate(TComponent*)
{
    TCodeNode* node = SelectedCode();
    EditAction->SetEnabled(node && QString::compare(node->Code, FZeroCode) > 0 && !node->IsVirtual);
}

void TfrmStdCodeTree::DeleteActionUpdate(TComponent*)
{
    TCodeNode* node = SelectedCode();
    // Group nodes aren't excluded here: DeleteRecord walks what lies below the node and sends just
    // the records.
    DeleteAction->SetEnabled(MayChangeReference() && node && QString::compare(node->Code, FZeroCode) > 0);
}

void TfrmStdCodeTree::TreeViewChange(QObject*, TTreeNode* Node)
{
    auto* node = dynamic_cast<TCodeNode*>(Node);
    const bool real = node && node->Parent() && !node->IsVirtual;
    EditAction->SetEnabled(real);
    DeleteAction->SetEnabled(real && MayChangeReference());
}

void TfrmStdCodeTree::TreeViewCompare(QObject*, TTreeNode* Node1, TTreeNode* Node2, int& Compare)
{
    // Comparing as text gives the numeric order because codes are filled to the same width:
    // "0900000" comes before "1000000".
    Compare = QString::compare(static_cast<TCodeNode*>(Node1)->Code, static_cast<TCodeNode*>(Node2)->Code);
}

void TfrmStdCodeTree::TreeViewCustomDrawItem(QObject*, TTreeNode* Node, TCustomDrawState State, bool&)
{
    auto* node = dynamic_cast<TCodeNode*>(Node);
    if (node && node->IsVirtual)
        TreeView->Canvas()->Font.Color = State.testFlag(cdsSelected) ? VirtualSelectedColor : VirtualColor;
}

void TfrmStdCodeTree::TreeViewCreateNodeClass(QObject*, TTreeNodeClass& NodeClass)
{
    // The form casts tree nodes to TCodeNode without a check in many places, so the tree must
    // create this class.
    NodeClass = NodeClassOf<TCodeNode>();
}

void TfrmStdCodeTree::FormShow()
{
    TStdItemsTreeReferenceForm::FormShow();
    if (TTreeNode* first = TreeView->Items()->GetFirstNode())
        first->Expand(false);
    // Called directly because showing the form need not change the selection, and the actions
    // still have to match it.
    TreeViewChange(TreeView, TreeView->Selected());
}

bool TfrmStdCodeTree::NewRecordXML(IXMLDOMElement& Element)
{
    TCodeNode* node = SelectedCode();
    Element.setAttribute(QStringLiteral("ID"), QStringLiteral("-1"));
    Element.setAttribute(QStringLiteral("DocAction"), QStringLiteral("Insert"));
    // The new record starts from the selected code. With no selection, or on the root with its
    // empty code, it starts from the zero code.
    Element.setAttribute(CodeParam, node && !node->Code.isEmpty() && node->Code != FZeroCode ? node->Code : FZeroCode);
    return true;
}

bool TfrmStdCodeTree::DeleteRecordQuery()
{
    TCodeNode* node = SelectedCode();
    if (!node)
        return false;
    const QString question = FClassificatorName == QLatin1String("Группы договоров")
                                 ? QStringLiteral("Удалить группу договоров")
                                 : QStringLiteral("Удалить запись классификатора");
    const QString text = question + QStringLiteral(" \"") + node->Text() + QStringLiteral("\" и все нижестоящие?");
    return Utils::ShowMessage(text, 0x31) == IDOK;
}

bool TfrmStdCodeTree::DeleteRecord()
{
    if (!SelectedCode() || !DeleteRecordQuery())
        return false;
    // Taken after the question has been answered, so the walk starts from the node selected at
    // that moment.
    TCodeNode* selected = SelectedCode();
    IXMLDOMDocument request = NewDocument();
    request.loadXML("<TASK/>");
    IXMLDOMElement task = request.documentElement();
    const QString name = GetProcessorName();
    IXMLDOMElement pattern;
    // The request has two forms: a known reference is a REFERENCE element naming it, anything else
    // an element with the processor's own name.
    if (SysDM->GetIsReference(name)) {
        pattern = request.createElement(QStringLiteral("REFERENCE"));
        pattern.setAttribute(QStringLiteral("ref_name"), name);
    } else {
        pattern = request.createElement(name);
    }
    pattern.setAttribute(QStringLiteral("action"), QStringLiteral("delete"));
    // Depth first, children before their parent; group nodes and the root are no records.
    std::function<void(TCodeNode*)> walk = [&](TCodeNode* node) {
        for (int i = 0; i < node->Count(); ++i)
            walk(static_cast<TCodeNode*>(node->Item(i)));
        // For a group with the records 5 and 6 below it, two items are sent, and none for the
        // group.
        if (node->ID < 0 || !node->Parent())
            return;
        IXMLDOMElement item = task.appendChild(pattern.cloneNode(true));
        item.setAttribute(QStringLiteral("ID"), QString::number(node->ID));
        item.setAttribute(QStringLiteral("VERSION"), QString::number(node->VERSION));
    };
    walk(selected);
    // All the records go in one request; the tree itself isn't changed here.
    Servintf::ParseResult(Servintf::ExecXML(request));
    return true;
}

// ---- TStdCodeReference ----------------------------------------------------------

void TStdCodeReference::InternalInit(const QString& InitText)
{
    TStringList params;
    params.SetCommaText(InitText);
    const QString code = params.Values(CodeParam);
    const QString name = code.isEmpty() ? RefName() : code;
    const QString budget = params.Values(BudgetParam);
    // A store assigned beforehand is kept. This has to precede the inherited step, which needs the
    // store.
    if (!DataStore())
        SetDataStore(FindDictionaryStore(name, budget));   // none: the framework's Init refuses
    if (!budget.isEmpty() && DataStore())
        ReadForBudget(DataStore(), budget);
    TStdReferenceObject::InternalInit(InitText);
}

void TStdCodeReference::Select(const QString& FieldName, const Variant& Value, Variant& Result)
{
    // Null is answered with 0 at once, without a search.
    if (Value.IsNull()) {
        Result = Variant(qint64(0));
        return;
    }
    Variant value = Value;
    // Codes may come with dots and as a comma-separated list: "101.02,103.04" is searched as
    // "10102,10304". Values for other fields pass unchanged.
    if (FieldName.compare(CodeParam, Qt::CaseInsensitive) == 0) {
        TStringList items;
        items.SetCommaText(Budgetcodeutils::RemoveDots(VarToStr(Value)));
        QStringList codes;
        for (int i = 0; i < items.Count(); ++i)
            codes << items.Strings(i);
        value = Variant(codes.join(QLatin1Char(',')));
    }
    TStdReferenceObject::Select(FieldName, value, Result);
}

/*
 * Shows a tree of plain C++ nodes in a Qt view, with the nodes and FSelected, not the view,
 * holding the true state. Changes in the node collection pass through the model adapter to Qt as
 * row, data, layout or reset notices. User actions come back through Qt's signals and event
 * overrides into the tree's operations, which ask the handlers, write the state and then set the
 * view to match. FSyncing is above 0 while they do so, so the resulting signals are not taken for
 * user input. Inside an update bracket the view calls are held back, and SyncView restores
 * expansion and selection after the reset.
 */
#include "tovel_lib_rt/QvTreeView.h"

#include "Brondal/NDBGrid.h"
#include "rtl/Exceptions.h"
#include "services/Guard.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

// The Qt model over the tree's nodes. It learns of every change from the node
// collection and tells the view only that change; an update bracket is one reset.
class TQvTreeModel final : public QAbstractItemModel, public ITreeNodesObserver {
public:
    explicit TQvTreeModel(TQvTreeView* tree) : QAbstractItemModel(tree), FTree(tree) {}

    TTreeNode* NodeOf(const QModelIndex& index) const
    {
        return index.isValid() ? static_cast<TTreeNode*>(index.internalPointer()) : nullptr;
    }
    QModelIndex IndexOf(const TTreeNode* node) const
    {
        // The hidden root and a null node both give an invalid index, which is how Qt names the
        // top level. The observer calls and parent() can therefore pass a top-level parent
        // straight in.
        if (!node || !node->Owner() || node == FTree->Items()->Root())
            return {};
        return createIndex(node->Index(), 0, const_cast<TTreeNode*>(node));
    }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        if (column != 0 || row < 0 || (parent.isValid() && parent.column() != 0))
            return {};
        // An invalid parent stands for the hidden root, so top-level rows are simply the root's
        // children. rowCount makes the same choice, and the two must agree.
        const TTreeNode* p = parent.isValid() ? NodeOf(parent) : FTree->Items()->Root();
        if (row >= p->Count())
            return {};
        return createIndex(row, 0, p->Item(row));
    }
    QModelIndex parent(const QModelIndex& child) const override
    {
        const TTreeNode* node = NodeOf(child);
        return node ? IndexOf(node->Parent()) : QModelIndex();
    }
    int rowCount(const QModelIndex& parent) const override
    {
        if (parent.isValid() && parent.column() != 0)
            return 0;
        const TTreeNode* p = parent.isValid() ? NodeOf(parent) : FTree->Items()->Root();
        return p->Count();
    }
    int columnCount(const QModelIndex&) const override { return 1; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        TTreeNode* node = NodeOf(index);
        if (!node)
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return node->Text();
        case Qt::CheckStateRole:
            if (!FTree->Checkboxes())
                return {};
            // Qt's two-step box has a third look for csGrayed; any state other than csChecked and
            // csGrayed shows as unchecked.
            return node->CheckState() == csChecked  ? Qt::Checked
                   : node->CheckState() == csGrayed ? Qt::PartiallyChecked
                                                    : Qt::Unchecked;
        case Qt::ForegroundRole:
        case Qt::FontRole: {
            TFont font;
            font.Color = clDefault;
            // Colour and style both come from the draw handler, so OnCustomDrawItem runs once for
            // each of the two roles that the view asks about. An invalid QVariant leaves the
            // view's own colour or font in force.
            runGuarded([&] { font = FTree->NodeFont(node); });
            if (role == Qt::ForegroundRole)
                return font.Color == clDefault
                           ? QVariant()
                           : QVariant(ColorToQColor(font.Color, FTree->palette()));
            if (!font.Style)
                return {};
            QFont qfont = FTree->font();
            qfont.setBold(font.Style & fsBold);
            qfont.setItalic(font.Style & fsItalic);
            qfont.setUnderline(font.Style & fsUnderline);
            qfont.setStrikeOut(font.Style & fsStrikeOut);
            return qfont;
        }
        default:
            return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // The invalid index is the empty area below the nodes. With drag and drop on, it takes
        // drops too, which then go to the top level.
        if (!index.isValid())
            return FTree->DragDropEnabled() ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (FTree->Checkboxes())
            f |= Qt::ItemIsUserCheckable;
        if (FTree->DragDropEnabled())
            f |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
        return f;
    }
    // The view's click on a box: the tree decides and changes the node itself.
    bool setData(const QModelIndex& index, const QVariant&, int role) override
    {
        // The value Qt proposes is not used: ClickCheck works out the new state from the node, so
        // a grayed node becomes checked whatever Qt suggests. False tells the view that nothing
        // changed.
        TTreeNode* node = NodeOf(index);
        if (!node || role != Qt::CheckStateRole)
            return false;
        bool changed = false;
        runGuarded([&] { changed = FTree->ClickCheck(node); });
        return changed;
    }
    Qt::DropActions supportedDropActions() const override
    {
        return Qt::MoveAction | Qt::CopyAction;
    }
    Qt::DropActions supportedDragActions() const override
    {
        return Qt::MoveAction | Qt::CopyAction;
    }

    // ---- ITreeNodesObserver ----
    void UpdateBegun() override
    {
        beginResetModel();
        FTree->NodesUpdateBegun();
    }
    void UpdateEnded() override
    {
        // The reset must end first, because it wipes the view's expanded rows and current index;
        // NodesUpdateEnded then puts them back through SyncView.
        endResetModel();
        FTree->NodesUpdateEnded();
    }
    void NodesAboutToBeInserted(TTreeNode* parent, int first, int last) override
    {
        // Qt needs this call before the children really change and endInsertRows after it. First
        // and last are inclusive, so one new node at position 3 comes as 3, 3.
        beginInsertRows(IndexOf(parent), first, last);
    }
    void NodesInserted() override { endInsertRows(); }
    void NodesAboutToBeRemoved(TTreeNode* parent, int first, int last) override
    {
        beginRemoveRows(IndexOf(parent), first, last);
    }
    void NodesRemoved() override { endRemoveRows(); }
    void NodeChanged(TTreeNode* node) override
    {
        const QModelIndex i = IndexOf(node);
        // With no list of roles given, the view takes text, check state and font alike as changed.
        emit dataChanged(i, i);
    }
    void LayoutAboutToChange() override
    {
        emit layoutAboutToBeChanged();
        // A sort changes rows but not nodes, so each persistent index is remembered with its node.
        // LayoutChanged then asks every node for its new row; a node that goes from row 5 to row 0
        // keeps its expansion and selection. The two lists run in parallel and must stay in the
        // same order.
        FPersistent = persistentIndexList();
        FPersistentNodes.clear();
        for (const QModelIndex& i : FPersistent)
            FPersistentNodes.push_back(NodeOf(i));
    }
    void LayoutChanged() override
    {
        QModelIndexList moved;
        for (TTreeNode* node : FPersistentNodes)
            moved << IndexOf(node);
        changePersistentIndexList(FPersistent, moved);
        FPersistent.clear();
        FPersistentNodes.clear();
        emit layoutChanged();
    }
    void SubtreeAboutToBeDeleted(TTreeNode* node) override { FTree->SubtreeAboutToBeDeleted(node); }

private:
    TQvTreeView* FTree;
    QModelIndexList FPersistent;
    std::vector<TTreeNode*> FPersistentNodes;
};

namespace {
// Raises FSyncing for a scope: the view's signals that follow are the tree's own.
struct TSyncScope {
    // A counter and not a flag, so scopes can nest: leaving an inner one goes from 2 to 1 and the
    // signals stay muted. The destructor also lowers it when an exception leaves the scope.
    explicit TSyncScope(int& counter) : FCounter(counter) { ++FCounter; }
    ~TSyncScope() { --FCounter; }
    int& FCounter;
};
} // namespace

TQvTreeView::TQvTreeView(QWidget* parent)
    : QTreeView(parent), FItems(std::make_unique<TTreeNodes>(this)),
      FCollator(QLocale(QLocale::Russian, QLocale::Russia))
{
    FCollator.setCaseSensitivity(Qt::CaseInsensitive);
    FModel = new TQvTreeModel(this);
    FItems->SetObserver(FModel);
    FItems->OnCreateNodeClass = [this](TTreeNodes* owner) -> std::unique_ptr<TTreeNode> {
        // The handler is looked up at each node creation, so it may be set long after the
        // constructor. When it leaves nodeClass empty, a plain TTreeNode is made.
        TTreeNodeClass nodeClass;
        if (OnCreateNodeClass)
            OnCreateNodeClass(this, nodeClass);
        return nodeClass ? nodeClass(owner) : std::make_unique<TTreeNode>(owner);
    };
    setModel(FModel);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDefaultDropAction(Qt::MoveAction);
    // setModel installs a new selection model, so this connection has to follow it; another
    // setModel call would leave it attached to the old one.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { CurrentChanged(current); });
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex& i) { ViewExpanded(i, true); });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& i) { ViewExpanded(i, false); });
}

TQvTreeView::~TQvTreeView()
{
    // FItems is destroyed after this body. Without the observer removed, the dying nodes could
    // report to a model that is already deleted. The model is deleted here, not left to the
    // QObject parent, because it reads FItems through the tree.
    FItems->SetObserver(nullptr);
    setModel(nullptr);
    delete FModel;
}

QModelIndex TQvTreeView::IndexOf(const TTreeNode* Node) const
{
    return FModel->IndexOf(Node);
}
TTreeNode* TQvTreeView::NodeOf(const QModelIndex& Index) const
{
    return FModel->NodeOf(Index);
}

TTreeNode* TQvTreeView::GetNodeAt(int X, int Y) const
{
    return NodeOf(indexAt(QPoint(X, Y)));
}

// ---- selection ----

bool TQvTreeView::SetSelected(TTreeNode* Node)
{
    // Selecting the node already selected raises neither event, but still moves the view back in
    // case its current row has drifted.
    if (Node == FSelected) {
        ShowSelected();
        return true;
    }
    bool allow = true;
    if (OnChanging)
        OnChanging(this, Node, allow);
    if (!allow) {
        // On a click the view has already moved to the new row by now, so a refusal has to move it
        // back to the old node.
        ShowSelected();
        return false;
    }
    // FSelected is set before OnChange, so a handler that reads Selected() sees the new node.
    FSelected = Node;
    ShowSelected();
    if (OnChange)
        OnChange(this, Node);
    return true;
}

void TQvTreeView::ShowSelected()
{
    if (FItems->Updating())
        return; // the end of the update shows it
    // setCurrentIndex emits currentChanged before it returns. The raised counter makes
    // CurrentChanged ignore it; otherwise the selection would be handled as a fresh user click.
    TSyncScope sync(FSyncing);
    if (FSelected)
        setCurrentIndex(IndexOf(FSelected));
    else
        selectionModel()->clear();
}

void TQvTreeView::CurrentChanged(const QModelIndex& current)
{
    if (FSyncing || FItems->Updating())
        return;
    runGuarded([&] {
        TTreeNode* node = NodeOf(current);
        if (node != FSelected)
            SetSelected(node);
    });
}

// ---- expansion ----

bool TQvTreeView::ChangeExpanded(TTreeNode* Node, bool Expand)
{
    // A null node or one already in the wanted state counts as success and asks no handler.
    if (!Node || Node->FExpanded == Expand)
        return true;
    bool allow = true;
    if (Expand && OnExpanding)
        OnExpanding(this, Node, allow);
    else if (!Expand && OnCollapsing)
        OnCollapsing(this, Node, allow);
    if (allow)
        Node->FExpanded = Expand;
    if (!FItems->Updating()) {
        TSyncScope sync(FSyncing);
        // The view is given the node's state, not the wish: if OnExpanding refuses a click that
        // has already opened the branch, FExpanded is still false and this closes it again.
        setExpanded(IndexOf(Node), Node->FExpanded);
    }
    return allow;
}

void TQvTreeView::ViewExpanded(const QModelIndex& index, bool expanded)
{
    if (FSyncing || FItems->Updating())
        return;
    runGuarded([&] {
        TTreeNode* node = NodeOf(index);
        if (node && !ChangeExpanded(node, expanded)) {
            TSyncScope sync(FSyncing);
            setExpanded(index, node->Expanded());
        }
    });
}

void TQvTreeView::FullExpand()
{
    // Inside the bracket ChangeExpanded only writes FExpanded; the view gets the whole result
    // once, from SyncView. The loop visits every level itself, hence Expand(false).
    FItems->BeginUpdate();
    for (TTreeNode* node : *FItems)
        if (node->HasChildren())
            node->Expand(false);
    FItems->EndUpdate();
}

void TQvTreeView::FullCollapse()
{
    FItems->BeginUpdate();
    for (TTreeNode* node : *FItems)
        node->Collapse(false);
    FItems->EndUpdate();
}

void TQvTreeView::NodesUpdateBegun() {}

void TQvTreeView::NodesUpdateEnded()
{
    SyncView();
}

// After a reset the view knows nothing: give it the expanded nodes and the selection.
void TQvTreeView::SyncView()
{
    TSyncScope sync(FSyncing);
    // After a reset every row is collapsed, so only the expanded nodes need telling. FSyncing
    // keeps these calls from reaching OnExpanding again.
    for (TTreeNode* node : *FItems)
        if (node->Expanded() && node->HasChildren())
            setExpanded(IndexOf(node), true);
    if (FSelected)
        setCurrentIndex(IndexOf(FSelected));
    else
        selectionModel()->clear();
}

void TQvTreeView::SubtreeAboutToBeDeleted(TTreeNode* Node)
{
    // The hidden root stands for clearing the whole tree. It needs its own flag because Parent()
    // is nullptr at the top level, so an ancestor test against the root is no use.
    const bool all = Node == FItems->Root();
    auto inSubtree = [&](const TTreeNode* n) {
        return n && (all || n == Node || n->HasAsParent(Node));
    };
    // A handler may delete nodes while a drag is running. Losing either end empties the pending
    // drop, whose type becomes dtNone, and startDrag then carries out nothing.
    if (inSubtree(FPendingDrop.DragNode) || inSubtree(FPendingDrop.DropNode))
        FPendingDrop = {};
    if (inSubtree(FDragNode))
        FDragNode = nullptr;
    if (OnDeletion) {
        // The walk goes in tree order up to the first node outside the subtree: the next sibling,
        // or else that of the nearest ancestor having one. With A holding only A1, and B after A,
        // deleting A1 stops at B. No such node means the subtree runs to the end of the tree.
        // OnDeletion runs while the nodes are still linked and FSelected still stands.
        TTreeNode* stop = all ? nullptr : Node->getNextSibling();
        if (!all && !stop)
            for (TTreeNode* p = Node->Parent(); p && !stop; p = p->Parent())
                stop = p->getNextSibling();
        for (TTreeNode* n = all ? FItems->GetFirstNode() : Node; n && n != stop; n = n->GetNext())
            OnDeletion(this, n);
    }
    if (inSubtree(FSelected)) {
        // OnChanging is not asked, since a deletion cannot be refused here. The pointer is cleared
        // before OnChange so that the handler finds no selection.
        FSelected = nullptr;
        if (!FItems->Updating()) {
            TSyncScope sync(FSyncing);
            selectionModel()->clear();
        }
        if (OnChange)
            OnChange(this, nullptr);
    }
}

// ---- check boxes ----

void TQvTreeView::SetCheckboxes(bool Value)
{
    if (Value == FCheckboxes)
        return;
    // The empty bracket forces a model reset, which makes the view ask again for the flags and
    // check state of its rows.
    FItems->BeginUpdate();
    FCheckboxes = Value;
    FItems->EndUpdate();
}

void TQvTreeView::SetCheckState(TTreeNode* Node, TNodeCheckState NewState, bool Notify)
{
    if (!Node || Node->CheckState() == NewState)
        return;
    FItems->SetCheckState(Node, NewState);
    if (Notify && OnChecked)
        OnChecked(this, Node);
}

void TQvTreeView::SetChecked(TTreeNode* Node, bool Value, bool Notify, int DeepLevel)
{
    if (!Node)
        return;
    // A node already in the wanted state raises no event, but the descent goes on, since its
    // children may differ. DeepLevel 2 reaches children with 1 and grandchildren with 0, where it
    // stops; -1 is passed down unchanged and never reaches 0.
    SetCheckState(Node, Value ? csChecked : csUnchecked, Notify);
    if (DeepLevel == 0)
        return;
    for (int i = 0; i < Node->Count(); ++i)
        SetChecked(Node->Item(i), Value, Notify, DeepLevel < 0 ? DeepLevel : DeepLevel - 1);
}

bool TQvTreeView::ClickCheck(TTreeNode* Node)
{
    if (!Node)
        return false;
    bool allow = true;
    if (BeforeClickCheck)
        BeforeClickCheck(this, Node, allow);
    if (!allow)
        return false;
    // OnChecked is raised inside this call, so it comes before OnClickCheck. A refused click
    // raises neither.
    SetCheckState(Node, Node->Checked() ? csUnchecked : csChecked);
    if (OnClickCheck)
        OnClickCheck(this, Node);
    return true;
}

// ---- drawing ----

TFont TQvTreeView::NodeFont(TTreeNode* Node)
{
    TFont font;
    font.Color = clDefault;
    if (!OnCustomDrawItem || !Node)
        return font;
    // The canvas is shared by all nodes and the handler writes its font there. Resetting font and
    // brush first keeps one node's colours from carrying over to the next.
    FCanvas.Font = font;
    FCanvas.Brush = TBrush{};
    TCustomDrawState state;
    if (Node == FSelected)
        state |= cdsSelected;
    if (Node == FSelected && hasFocus())
        state |= cdsFocused;
    bool defaultDraw = true;
    OnCustomDrawItem(this, Node, state, defaultDraw);
    return FCanvas.Font;
}

void TQvTreeView::Repaint()
{
    // Only schedules a paint of the viewport, where the rows are drawn; several calls before the
    // next paint merge into one.
    viewport()->update();
}

// ---- sorting ----

void TQvTreeView::SetSortType(TSortType Value)
{
    FSortType = Value;
    if (Value == stNone) {
        FItems->SetAutoSort({}, {});
        return;
    }
    // Every type but stNone sorts the same way. The rules are installed before the first sort, so
    // later inserts find their place by CompareNodes in the order AlphaSort gave.
    FItems->SetAutoSort([this](TTreeNode* a, TTreeNode* b) { return CompareNodes(a, b); },
                        [this] { AlphaSort(true); });
    AlphaSort(true);
}

int TQvTreeView::CompareNodes(TTreeNode* Node1, TTreeNode* Node2)
{
    if (OnCompare) {
        int result = 0;
        OnCompare(this, Node1, Node2, result);
        return result;
    }
    // A filled FSortKeys means AlphaSort is running; at other times texts are compared. The
    // sibling test must match the one in AlphaSort, and both ways use the same collator, so they
    // order alike.
    if (!FSortKeys.empty() && SiblingCount(Node1) > SmallSiblingCount)
        return SortKeyOf(Node1).compare(SortKeyOf(Node2));
    return FCollator.compare(Node1->Text(), Node2->Text());
}

int TQvTreeView::SiblingCount(const TTreeNode* Node) const
{
    const TTreeNode* parent = Node->Parent();
    return parent ? parent->Count() : FItems->Root()->Count();
}

const QCollatorSortKey& TQvTreeView::SortKeyOf(TTreeNode* Node)
{
    auto it = FSortKeys.find(Node);
    // A missing key is made on the spot. CompareNodes holds the first key's reference while the
    // second is inserted, which works because unordered_map keeps its elements in place when it
    // rehashes.
    if (it == FSortKeys.end())
        it = FSortKeys.emplace(Node, FCollator.sortKey(Node->Text())).first;
    return it->second;
}

void TQvTreeView::AlphaSort(bool Recurse)
{
    if (OnCompare) {
        CustomSort([this](TTreeNode* a, TTreeNode* b) { return CompareNodes(a, b); }, Recurse);
        return;
    }
    // One collation key per node among many siblings, so their sort compares
    // keys, not texts; a few siblings compare their texts (fewer comparisons
    // than keys to make).
    for (TTreeNode* node : *FItems)
        if (SiblingCount(node) > SmallSiblingCount)
            FSortKeys.emplace(node, FCollator.sortKey(node->Text()));
    try {
        FItems->Sort(
            nullptr, [this](TTreeNode* a, TTreeNode* b) { return CompareNodes(a, b); }, Recurse);
    } catch (...) {
        // Keys hold for one sort only: a node renamed later would keep its old key, and a new node
        // could get the address of a deleted one. They are therefore dropped on failure as well.
        FSortKeys.clear();
        throw;
    }
    FSortKeys.clear();
}

void TQvTreeView::CustomSort(const TTreeNodeCompare& Compare, bool Recurse)
{
    FItems->Sort(nullptr, Compare, Recurse);
}

// ---- drag and drop ----

void TQvTreeView::SetDragDropEnabled(bool Value)
{
    FDragDrop = Value;
    setDragEnabled(Value);
    setAcceptDrops(Value);
    viewport()->setAcceptDrops(Value);
    setDragDropMode(Value ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
}

void TQvTreeView::SetDragMenu(std::initializer_list<TQvDragMenuItem> Items)
{
    // One bit per item: dmiMove and dmiCopy give 1 + 4 = 5, and an empty list gives 0, no items at
    // all.
    FDragMenu = 0;
    for (TQvDragMenuItem item : Items)
        FDragMenu |= 1u << item;
}

bool TQvTreeView::DragOverAt(TTreeNode* DragNode, int X, int Y, TDragState DragState)
{
    // A handler replaces the default rule completely, starting from accept. Without one, the empty
    // area is refused because it has no target, and so is a target inside the dragged subtree.
    if (OnDragOver) {
        bool accept = true;
        OnDragOver(this, this, X, Y, DragState, accept);
        return accept;
    }
    TTreeNode* target = GetNodeAt(X, Y);
    return DragNode && target && target != DragNode && !target->HasAsParent(DragNode);
}

bool TQvTreeView::DoNodeMove(TQvDragType DragType, TTreeNode* DragNode, TTreeNode* DropNode)
{
    try {
        if (BeforeNodeMove)
            BeforeNodeMove(this, DragType, DragNode, DropNode);
    } catch (const EAbort&) {
        return false; // the handler took the drop over
    }
    // Checked after the handler, which gets DragType by reference and may have changed it. Moving
    // or copying a node into its own subtree has to be ruled out here: CopySubtree would keep
    // meeting its own copies as new children and not end. A null DropNode is allowed and means the
    // top level.
    if (!DragNode || DragNode->Owner() != FItems.get() || DragNode == DropNode ||
        (DropNode && DropNode->HasAsParent(DragNode)))
        return false;
    switch (DragType) {
    case dtMove:
        DragNode->MoveTo(DropNode, naAddChild);
        return true;
    case dtCopy:
        CopySubtree(DragNode, DropNode);
        return true;
    default:
        return false;
    }
}

void TQvTreeView::CopySubtree(TTreeNode* Source, TTreeNode* Parent)
{
    // Source and copy share the same data pointer. The check state is set on the collection
    // directly, so OnChecked is not raised, and the expanded state is not carried over.
    TTreeNode* copy = FItems->AddChildObject(Parent, Source->Text(), Source->Data());
    FItems->SetCheckState(copy, Source->CheckState());
    for (int i = 0; i < Source->Count(); ++i)
        CopySubtree(Source->Item(i), copy);
}

void TQvTreeView::startDrag(Qt::DropActions supportedActions)
{
    // The drag events accept only while FDragNode is set, so it must be in place before Qt's loop
    // starts.
    FDragNode = NodeOf(currentIndex());
    FPendingDrop = {};
    QTreeView::startDrag(supportedActions); // Qt's drag loop; dropEvent only records
    FDragNode = nullptr;
    // The drop is taken out of the member before it runs, so a nested drag or a deletion inside
    // BeforeNodeMove does not meet a stale one.
    const TPendingDrop drop = std::exchange(FPendingDrop, TPendingDrop{});
    if (drop.Type != dtNone)
        runGuarded([&] { DoNodeMove(drop.Type, drop.DragNode, drop.DropNode); });
}

void TQvTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    // Drags from other widgets are turned away, as the tree moves only its own nodes.
    if (event->source() != this || !FDragNode) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void TQvTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->source() != this || !FDragNode) {
        event->ignore();
        return;
    }
    QTreeView::dragMoveEvent(event); // auto-scroll and the drop indicator
    bool accept = false;
    const QPoint p = event->position().toPoint();
    // The base class has already accepted or ignored the event by the model's flags; the answer of
    // DragOverAt overrides that.
    runGuarded([&] { accept = DragOverAt(FDragNode, p.x(), p.y(), dsDragMove); });
    if (accept)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TQvTreeView::dragLeaveEvent(QDragLeaveEvent* event)
{
    QTreeView::dragLeaveEvent(event);
}

void TQvTreeView::dropEvent(QDropEvent* event)
{
    // The base dropEvent is not called, so its closing work is done here, also for a drop that is
    // refused: scrolling stops, the dragging state ends and the drop indicator is painted away.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    if (event->source() != this || !FDragNode) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    const bool copy =
        event->dropAction() == Qt::CopyAction || (event->modifiers() & Qt::ControlModifier);
    FPendingDrop = {copy ? dtCopy : dtMove, FDragNode, GetNodeAt(p.x(), p.y())};
    // Qt never moves the items itself; the tree does after the drag loop.
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}

// ---- keys and mouse ----

void TQvTreeView::keyPressEvent(QKeyEvent* event)
{
    int key = TNDBGrid::VirtualKeyOf(event->key(), event->modifiers());
    if (key != 0 && OnKeyDown) {
        // The key goes in by reference and the handler sets it to 0 to consume it. Any other value
        // lets Qt handle the original event.
        runGuarded([&] { OnKeyDown(this, key, TNDBGrid::ShiftOf(event->modifiers())); });
        if (key == 0) {
            event->accept(); // the handler consumed the key
            return;
        }
    }
    QTreeView::keyPressEvent(event);
}

void TQvTreeView::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const TMouseButton button = event->button() == Qt::RightButton    ? mbRight
                                : event->button() == Qt::MiddleButton ? mbMiddle
                                                                      : mbLeft;
    // The handler runs before the click changes the selection, so Selected() still gives the old
    // node there.
    if (OnMouseDown)
        runGuarded([&] {
            OnMouseDown(this, button, TNDBGrid::ShiftOf(event->modifiers(), event->buttons()),
                        p.x(), p.y());
        });
    if (event->button() == Qt::RightButton) {
        if (FRightClickSelect)
            if (TTreeNode* node = GetNodeAt(p.x(), p.y()))
                runGuarded([&] { SetSelected(node); });
        // A right click stops here and does not reach QTreeView, which would select the row by
        // itself; only RightClickSelect moves the selection, and through OnChanging.
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void TQvTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    bool handled = false;
    if (OnContextPopup)
        runGuarded(
            [&] { OnContextPopup(this, viewport()->mapFromGlobal(event->globalPos()), handled); });
    event->accept();
}

void TQvTreeView::keyboardSearch(const QString& search)
{
    if (FSearchIgnored.isEmpty()) {
        QTreeView::keyboardSearch(search);
        return;
    }
    QString& text = FSearchText;
    // A pause longer than the platform's keyboard interval starts a new search; quicker keys add
    // to the text.
    if (!FSearchTyped.isValid() || FSearchTyped.elapsed() > QApplication::keyboardInputInterval())
        text.clear();
    FSearchTyped.restart();
    text += search;
    auto stripped = [&](QString s) {
        for (QChar c : FSearchIgnored)
            s.remove(c);
        return s;
    };
    // Ignored characters are dropped from both sides: with "." ignored, typing 1 and 2 gives "12",
    // which finds "1.2 Name".
    const QString wanted = stripped(text);
    auto matches = [&](TTreeNode* n) {
        return stripped(n->Text()).startsWith(wanted, Qt::CaseInsensitive);
    };
    // From the selected node on (a fresh search from the next one), then from the top.
    TTreeNode* start =
        FSelected ? (text.size() == search.size() ? FSelected->GetNext() : FSelected) : nullptr;
    for (TTreeNode* n = start; n; n = n->GetNext())
        if (matches(n)) {
            runGuarded([&] {
                n->MakeVisible();
                SetSelected(n);
            });
            return;
        }
    // Wraps round and stops where the first loop began. With no start node, this loop covers the
    // whole tree.
    for (TTreeNode* n = FItems->GetFirstNode(); n && n != start; n = n->GetNext())
        if (matches(n)) {
            runGuarded([&] {
                // The ancestors are opened before the node is selected. SetSelected may still be
                // refused, and the search ends here either way.
                n->MakeVisible();
                SetSelected(n);
            });
            return;
        }
}

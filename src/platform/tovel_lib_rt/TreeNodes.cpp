/*
 * Keeps the tree as plain objects: each parent owns its children, and a hidden root that callers
 * never get from Parent() owns the top level. Additions pass through AddNode and Attach, deletions
 * through Detach, and a move is Detach followed by Attach, so the node count, sibling indices and
 * flat order are kept up there. Clear and Sort do the same work in bulk. Structural changes reach
 * the observer as a notice before and a notice after; between BeginUpdate and EndUpdate these are
 * held back in favour of one begin and end pair.
 */
#include "tovel_lib_rt/TreeNodes.h"

#include "rtl/Exceptions.h"
#include "tovel_lib_rt/QvTreeView.h"

#include <algorithm>

// ---- TTreeNode ----

TTreeNode::TTreeNode(TTreeNodes* Owner) : FOwner(Owner) {}

TTreeNode::~TTreeNode() = default;

TQvTreeView* TTreeNode::TreeView() const
{
    return FOwner ? FOwner->TreeView() : nullptr;
}

void TTreeNode::SetText(const QString& Value)
{
    if (FText == Value)
        return;
    FText = Value;
    // The root and a detached node have no FParent, so their changes are not reported; inside an
    // update UpdateEnded covers the change.
    if (FOwner && FParent && FOwner->FObserver && !FOwner->Updating())
        FOwner->FObserver->NodeChanged(this);
}

TTreeNode* TTreeNode::Parent() const
{
    // A top-level node's FParent is the root, which is reported as null. Level and HasAsParent
    // rely on this to stop: a top-level node has level 0, its child level 1.
    return (FParent && FOwner && FParent != FOwner->Root()) ? FParent : nullptr;
}

int TTreeNode::Level() const
{
    int level = 0;
    for (const TTreeNode* p = Parent(); p; p = p->Parent())
        ++level;
    return level;
}

TTreeNode* TTreeNode::getNextSibling() const
{
    if (!FParent || FIndex + 1 >= FParent->Count())
        return nullptr;
    return FParent->Item(FIndex + 1);
}

TTreeNode* TTreeNode::getPrevSibling() const
{
    if (!FParent || FIndex == 0)
        return nullptr;
    return FParent->Item(FIndex - 1);
}

// Preorder step: first child, else the next sibling of the nearest ancestor-or-self that has one.
// With A(A1) and B, A1 has neither child nor sibling, so the loop climbs to A and returns B.
TTreeNode* TTreeNode::GetNext() const
{
    if (HasChildren())
        return getFirstChild();
    for (const TTreeNode* n = this; n && n->FParent; n = n->FParent) {
        if (TTreeNode* sibling = n->getNextSibling())
            return sibling;
        if (n->FParent == n->FOwner->Root())
            break;
    }
    return nullptr;
}

bool TTreeNode::HasAsParent(const TTreeNode* Node) const
{
    if (!Node)
        return false;
    for (const TTreeNode* p = Parent(); p; p = p->Parent())
        if (p == Node)
            return true;
    return false;
}

int TTreeNode::AbsoluteIndex() const
{
    // The root and a detached node have no place in the flat order.
    if (!FOwner || !FParent)
        return -1;
    FOwner->EnsureFlat();
    return FAbsoluteIndex;
}

void TTreeNode::SetExpanded(bool Value)
{
    if (Value == FExpanded)
        return;
    // An attached node goes through the view, whose handlers may refuse, so a caller can't assume
    // the state changed. Without a view or a parent the flag is set directly.
    if (TQvTreeView* tree = TreeView(); tree && FParent) {
        tree->ChangeExpanded(this, Value);
        return;
    }
    FExpanded = Value;
}

void TTreeNode::Expand(bool Recurse)
{
    // A refusal here does not stop the recursion: the children are still expanded.
    SetExpanded(true);
    if (Recurse)
        for (const auto& child : FChildren)
            child->Expand(true);
}

void TTreeNode::Collapse(bool Recurse)
{
    SetExpanded(false);
    if (Recurse)
        for (const auto& child : FChildren)
            child->Collapse(true);
}

void TTreeNode::MakeVisible()
{
    // Opens the ancestors, nearest first; the node's own expanded state is left alone.
    for (TTreeNode* p = Parent(); p; p = p->Parent())
        p->Expand(false);
}

bool TTreeNode::Selected() const
{
    const TQvTreeView* tree = TreeView();
    return tree && tree->Selected() == this;
}

void TTreeNode::SetSelected(bool Value)
{
    TQvTreeView* tree = TreeView();
    if (!tree)
        return;
    // Clearing acts just on the node that is selected now, so SetSelected(false) on another node
    // leaves the selection as it is.
    if (Value)
        tree->SetSelected(this);
    else if (Selected())
        tree->SetSelected(nullptr);
}

void TTreeNode::Delete()
{
    if (!FOwner || !FParent)
        throw Exception(QStringLiteral("Узел не принадлежит дереву"));
    FOwner->Detach(this, true); // the returned owner frees the node here
}

void TTreeNode::DeleteChildren()
{
    if (!FOwner)
        return;
    FOwner->BeginUpdate();
    // Taking the last child each time leaves no later siblings to renumber.
    while (HasChildren())
        GetLastChild()->Delete();
    FOwner->EndUpdate();
}

void TTreeNode::MoveTo(TTreeNode* Destination, TNodeAttachMode Mode)
{
    // Moving a node under its own descendant would cut the subtree off from the root in a cycle of
    // ownership.
    if (Destination == this || (Destination && Destination->HasAsParent(this)))
        throw Exception(QStringLiteral("Узел нельзя перенести внутрь самого себя"));
    TTreeNodes* nodes = FOwner;
    TTreeNode* parent = nullptr;
    int position = 0;
    // Resolve the place before taking the node out: positions shift after.
    switch (Mode) {
    case naAddChild:
    case naAddChildFirst:
        parent = Destination ? Destination : nodes->Root();
        break;
    default:
        parent = Destination ? Destination->FParent : nodes->Root();
        break;
    }
    // The node keeps its subtree while it is out of the tree; self is its sole owner until Attach.
    std::unique_ptr<TTreeNode> self = nodes->Detach(this, false);
    switch (Mode) {
    case naAddChild:
        position = parent->Count();
        break;
    case naAddChildFirst:
        position = 0;
        break;
    case naAddFirst:
        position = 0;
        break;
    case naAdd:
        position = parent->Count();
        break;
    case naInsert:
        // Read after Detach, so the index already allows for the gap. Moving A before C in A, B, C
        // finds C at 1, and the result is B, A, C.
        position = Destination ? Destination->FIndex : parent->Count();
        break;
    }
    nodes->Attach(std::move(self), parent, position);
}

// ---- TTreeNodes ----

TTreeNodes::TTreeNodes(TQvTreeView* TreeView)
    : FTreeView(TreeView), FRoot(std::make_unique<TTreeNode>(this))
{
    FRoot->FExpanded = true;
}

TTreeNodes::~TTreeNodes()
{
    // With no observer, nodes destroyed here report to nobody. The children go while the
    // container's members still exist.
    FObserver = nullptr;
    FRoot->FChildren.clear();
}

int TTreeNodes::CountOf(const TTreeNode* Node)
{
    int count = 1;
    for (const auto& child : Node->FChildren)
        count += CountOf(child.get());
    return count;
}

// Rebuilds the preorder list only when it is out of date. A(A1, A2), B get the indices 0, 1, 2, 3.
void TTreeNodes::EnsureFlat() const
{
    if (FFlatValid)
        return;
    FFlat.clear();
    FFlat.reserve(size_t(FCount));
    for (TTreeNode* n = GetFirstNode(); n; n = n->GetNext()) {
        n->FAbsoluteIndex = int(FFlat.size());
        FFlat.push_back(n);
    }
    FFlatValid = true;
}

TTreeNode* TTreeNodes::Item(int Index) const
{
    EnsureFlat();
    if (Index < 0 || Index >= int(FFlat.size()))
        return nullptr;
    return FFlat[size_t(Index)];
}

void TTreeNodes::BeginUpdate()
{
    if (FUpdateCount++ == 0 && FObserver)
        FObserver->UpdateBegun();
}

void TTreeNodes::EndUpdate()
{
    // An unmatched EndUpdate is ignored, so the counter can't go below zero.
    if (FUpdateCount == 0)
        return;
    // The postponed sort runs while the count is still 1, so it sends no layout notices of its own
    // and is finished before UpdateEnded.
    if (FUpdateCount == 1 && FSortPending) {
        FSortPending = false;
        if (FSortAll)
            FSortAll();
    }
    if (--FUpdateCount == 0 && FObserver)
        FObserver->UpdateEnded();
}

void TTreeNodes::Clear()
{
    if (!FRoot->HasChildren())
        return;
    BeginUpdate();
    // Sent while the nodes still exist, so that pointers to them can be dropped in time.
    if (FObserver)
        FObserver->SubtreeAboutToBeDeleted(FRoot.get());
    FRoot->FChildren.clear();
    FCount = 0;
    Invalidate();
    EndUpdate();
}

std::unique_ptr<TTreeNode> TTreeNodes::CreateNode() const
{
    std::unique_ptr<TTreeNode> node =
        OnCreateNodeClass ? OnCreateNodeClass(const_cast<TTreeNodes*>(this)) : nullptr;
    // A hook that returns null falls back to the plain node class.
    if (!node)
        node = std::make_unique<TTreeNode>(const_cast<TTreeNodes*>(this));
    return node;
}

TTreeNode* TTreeNodes::ParentFor(TTreeNode* Sibling) const
{
    return Sibling ? Sibling->FParent : FRoot.get();
}

// Restores the rule that FIndex equals the position in FChildren. From is the first position that
// may have changed; earlier siblings keep their index.
void TTreeNodes::Renumber(TTreeNode* Parent, int From)
{
    for (int i = From; i < Parent->Count(); ++i)
        Parent->FChildren[size_t(i)]->FIndex = i;
}

TTreeNode* TTreeNodes::Attach(std::unique_ptr<TTreeNode> Node, TTreeNode* Parent, int Position)
{
    if (Node->FOwner != this)
        throw Exception(QStringLiteral("Узел другого дерева"));
    if (FInsertCompare) {
        // A sorted tree places every node in order; inside an update the
        // whole tree is sorted once at the end.
        if (Updating())
            FSortPending = true;
        else
            Position = SortedPosition(ViewParent(Parent), Node.get(), FInsertCompare);
    }
    // Count itself is allowed and means the end; with 3 children, position 9 becomes 3.
    Position = std::clamp(Position, 0, Parent->Count());
    // Decided once, so that the notices before and after the change always come as a pair.
    const bool tell = FObserver && !Updating();
    if (tell)
        FObserver->NodesAboutToBeInserted(ViewParent(Parent), Position, Position);
    TTreeNode* node = Node.get();
    node->FParent = Parent;
    // A moved node brings its whole subtree: one with two leaves adds 3.
    FCount += CountOf(node);
    Parent->FChildren.insert(Parent->FChildren.begin() + Position, std::move(Node));
    Renumber(Parent, Position);
    Invalidate();
    if (tell)
        FObserver->NodesInserted();
    return node;
}

std::unique_ptr<TTreeNode> TTreeNodes::Detach(TTreeNode* Node, bool Deleting)
{
    TTreeNode* parent = Node->FParent;
    const int position = Node->FIndex;
    // Sent even inside an update, unlike the removal notices, because the pointers are about to
    // become invalid. A move passes Deleting as false, since the node lives on.
    if (FObserver && Deleting)
        FObserver->SubtreeAboutToBeDeleted(Node);
    const bool tell = FObserver && !Updating();
    if (tell)
        FObserver->NodesAboutToBeRemoved(ViewParent(parent), position, position);
    // Moving the pointer out leaves an empty slot, which the erase then closes; the node itself
    // survives under the returned owner.
    std::unique_ptr<TTreeNode> node = std::move(parent->FChildren[size_t(position)]);
    parent->FChildren.erase(parent->FChildren.begin() + position);
    Renumber(parent, position);
    FCount -= CountOf(node.get());
    node->FParent = nullptr;
    Invalidate();
    if (tell)
        FObserver->NodesRemoved();
    return node;
}

TTreeNode* TTreeNodes::AddNode(std::unique_ptr<TTreeNode> Node, TTreeNode* Relative,
                               const QString& S, void* Ptr, TNodeAttachMode Method)
{
    if (!Node)
        Node = CreateNode();
    // Text and data are set before Attach because a sorted tree compares the node there to find
    // its place. Writing the fields directly also avoids a change notice for a node not yet in the
    // tree.
    Node->FText = S;
    Node->FData = Ptr;
    switch (Method) {
    case naAdd:
        return Attach(std::move(Node), ParentFor(Relative), ParentFor(Relative)->Count());
    case naAddFirst:
        return Attach(std::move(Node), ParentFor(Relative), 0);
    case naAddChild: {
        TTreeNode* parent = Relative ? Relative : FRoot.get();
        return Attach(std::move(Node), parent, parent->Count());
    }
    case naAddChildFirst:
        return Attach(std::move(Node), Relative ? Relative : FRoot.get(), 0);
    case naInsert:
        // Takes the place of Relative and pushes it one further; without Relative the node goes to
        // the end of the top level.
        return Attach(std::move(Node), ParentFor(Relative),
                      Relative ? Relative->FIndex : FRoot->Count());
    }
    return nullptr;
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const QString& S, void* Ptr)
{
    return AddNode(nullptr, Sibling, S, Ptr, naAdd);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* Sibling, const QString& S)
{
    return AddNode(nullptr, Sibling, S, nullptr, naAddFirst);
}

TTreeNode* TTreeNodes::InsertObject(TTreeNode* Sibling, const QString& S, void* Ptr)
{
    return AddNode(nullptr, Sibling, S, Ptr, naInsert);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const QString& S, void* Ptr)
{
    return AddNode(nullptr, Parent, S, Ptr, naAddChild);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* Parent, const QString& S)
{
    return AddNode(nullptr, Parent, S, nullptr, naAddChildFirst);
}

void TTreeNodes::Sort(TTreeNode* Parent, const TTreeNodeCompare& Compare, bool Recurse)
{
    TTreeNode* parent = Parent ? Parent : FRoot.get();
    const bool tell = FObserver && !Updating();
    if (tell)
        FObserver->LayoutAboutToChange();
    // An explicit stack of parents still to sort, so depth costs no call recursion. Without
    // Recurse it holds just the first one.
    std::vector<TTreeNode*> pending{parent};
    while (!pending.empty()) {
        TTreeNode* p = pending.back();
        pending.pop_back();
        // Equal nodes keep their order. Only the owning pointers move, so node addresses stay
        // valid, but FIndex is out of date until Renumber; Compare must not depend on sibling
        // positions.
        std::stable_sort(
            p->FChildren.begin(), p->FChildren.end(),
            [&](const std::unique_ptr<TTreeNode>& a, const std::unique_ptr<TTreeNode>& b) {
                return Compare(a.get(), b.get()) < 0;
            });
        Renumber(p, 0);
        if (Recurse)
            for (const auto& child : p->FChildren)
                if (child->HasChildren())
                    pending.push_back(child.get());
    }
    Invalidate();
    if (tell)
        FObserver->LayoutChanged();
}

int TTreeNodes::SortedPosition(TTreeNode* Parent, TTreeNode* Node,
                               const TTreeNodeCompare& Compare) const
{
    const TTreeNode* parent = Parent ? Parent : FRoot.get();
    // After the last sibling that does not follow the node: equal texts keep insertion order.
    auto it = std::upper_bound(
        parent->FChildren.begin(), parent->FChildren.end(), Node,
        [&](TTreeNode* n, const std::unique_ptr<TTreeNode>& c) { return Compare(n, c.get()) < 0; });
    return int(it - parent->FChildren.begin());
}

void TTreeNodes::SetAutoSort(TTreeNodeCompare InsertCompare, std::function<void()> SortAll)
{
    FInsertCompare = std::move(InsertCompare);
    FSortAll = std::move(SortAll);
    // A sort postponed under the previous rule is dropped. An empty InsertCompare lets Attach use
    // the position it is given.
    FSortPending = false;
}

// Changes one node and tells the observer; children and parents are not touched.
void TTreeNodes::SetCheckState(TTreeNode* Node, TNodeCheckState State)
{
    if (Node->FCheckState == State)
        return;
    Node->FCheckState = State;
    if (FObserver && !Updating() && Node->FParent)
        FObserver->NodeChanged(Node);
}

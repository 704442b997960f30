#pragma once
// The nodes of a tree view, as the host's tree control keeps them: TTreeNode
// (text, a non-owning data pointer, parent and children, expanded and check
// state) and TTreeNodes, the collection that creates, inserts, moves, sorts and
// deletes them. Both are plain C++; the tree view observes the collection and
// tells its Qt model only what changed, so a click or an insert never rebuilds
// the model. Inside a BeginUpdate/EndUpdate bracket the view is told once, at
// the end.

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TTreeNodes;
class TQvTreeView;

enum TNodeAttachMode { naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert };

// The check state of a node; it is kept whether or not the boxes are shown.
enum TNodeCheckState { csUnchecked = 0, csChecked = 1, csGrayed = 2 };

class TTreeNode {
public:
    explicit TTreeNode(TTreeNodes* Owner);
    virtual ~TTreeNode();

    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    TTreeNodes* Owner() const { return FOwner; }
    TQvTreeView* TreeView() const;

    const QString& Text() const { return FText; }
    void SetText(const QString& Value);
    // Not owned: the client keeps what it points to alive.
    void* Data() const { return FData; }
    void SetData(void* Value) { FData = Value; }

    // nullptr at the top level.
    TTreeNode* Parent() const;
    // False for a node made by CreateNode that is not yet in the tree.
    bool Attached() const { return FParent != nullptr; }
    // 0 at the top level.
    int Level() const;
    // The position among the siblings.
    int Index() const { return FIndex; }
    int Count() const { return int(FChildren.size()); }
    bool HasChildren() const { return !FChildren.empty(); }
    TTreeNode* Item(int Index) const { return FChildren.at(size_t(Index)).get(); }
    TTreeNode* getFirstChild() const
    {
        return FChildren.empty() ? nullptr : FChildren.front().get();
    }
    TTreeNode* GetLastChild() const { return FChildren.empty() ? nullptr : FChildren.back().get(); }
    TTreeNode* getNextSibling() const;
    TTreeNode* getPrevSibling() const;
    // The next node in tree (pre-order) order, nullptr after the last.
    TTreeNode* GetNext() const;
    // True when Node is this node's parent or an ancestor of it.
    bool HasAsParent(const TTreeNode* Node) const;
    // The position in tree order over the whole collection.
    int AbsoluteIndex() const;

    bool Expanded() const { return FExpanded; }
    // Through the tree's OnExpanding/OnCollapsing, which may refuse.
    void SetExpanded(bool Value);
    void Expand(bool Recurse);
    void Collapse(bool Recurse);
    // Expands every ancestor.
    void MakeVisible();

    bool Selected() const;
    // Through the tree's vetoable selection.
    void SetSelected(bool Value);

    TNodeCheckState CheckState() const { return FCheckState; }
    bool Checked() const { return FCheckState == csChecked; }

    // Removes the node with its subtree from the collection and frees it.
    void Delete();
    void DeleteChildren();
    // Moves the node with its subtree relative to Destination (nullptr with
    // naAdd/naAddChild/naInsert: the top level's end).
    void MoveTo(TTreeNode* Destination, TNodeAttachMode Mode);

private:
    friend class TTreeNodes;
    friend class TQvTreeView;

    TTreeNodes* FOwner;
    TTreeNode* FParent = nullptr; // the collection's hidden root at the top level
    std::vector<std::unique_ptr<TTreeNode>> FChildren;
    int FIndex = 0;
    QString FText;
    void* FData = nullptr;
    int FAbsoluteIndex = 0; // valid while the collection's tree-order list is
    bool FExpanded = false;
    TNodeCheckState FCheckState = csUnchecked;
};

// What the tree view learns of the collection's changes; all calls come
// outside an update bracket, except UpdateBegun/UpdateEnded around one.
class ITreeNodesObserver {
public:
    virtual ~ITreeNodesObserver() = default;
    virtual void UpdateBegun() = 0;
    virtual void UpdateEnded() = 0;
    virtual void NodesAboutToBeInserted(TTreeNode* Parent, int First,
                                        int Last) = 0; // Parent nullptr: top level
    virtual void NodesInserted() = 0;
    virtual void NodesAboutToBeRemoved(TTreeNode* Parent, int First, int Last) = 0;
    virtual void NodesRemoved() = 0;
    virtual void NodeChanged(TTreeNode* Node) = 0; // text or check state
    virtual void LayoutAboutToChange() = 0;        // a sort
    virtual void LayoutChanged() = 0;
    // A node of the subtree is going; the view drops its selection first.
    virtual void SubtreeAboutToBeDeleted(TTreeNode* Node) = 0;
};

// OnCreateNodeClass: the factory of the nodes the collection creates.
using TTreeNodeClass = std::function<std::unique_ptr<TTreeNode>(TTreeNodes* Owner)>;

template <class TNode> TTreeNodeClass NodeClassOf()
{
    return [](TTreeNodes* Owner) { return std::make_unique<TNode>(Owner); };
}

// Orders two siblings: negative, 0 or positive.
using TTreeNodeCompare = std::function<int(TTreeNode* Node1, TTreeNode* Node2)>;

class TTreeNodes {
public:
    explicit TTreeNodes(TQvTreeView* TreeView = nullptr);
    ~TTreeNodes();

    TTreeNodes(const TTreeNodes&) = delete;
    TTreeNodes& operator=(const TTreeNodes&) = delete;

    TQvTreeView* TreeView() const { return FTreeView; }
    void SetObserver(ITreeNodesObserver* Observer) { FObserver = Observer; }

    // The number of nodes at every level.
    int Count() const { return FCount; }
    // The node at an absolute (tree order) position.
    TTreeNode* Item(int Index) const;
    TTreeNode* GetFirstNode() const { return FRoot->getFirstChild(); }
    int TopLevelCount() const { return FRoot->Count(); }
    TTreeNode* TopLevelItem(int Index) const { return FRoot->Item(Index); }

    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }

    void Clear();
    void Delete(TTreeNode* Node) { Node->Delete(); }

    // A node of the tree's node class, not yet in the tree; AddNode inserts it.
    std::unique_ptr<TTreeNode> CreateNode() const;
    TTreeNode* AddNode(std::unique_ptr<TTreeNode> Node, TTreeNode* Relative, const QString& S,
                       void* Ptr, TNodeAttachMode Method);

    // Sibling forms: Sibling nullptr means the top level.
    TTreeNode* Add(TTreeNode* Sibling, const QString& S) { return AddObject(Sibling, S, nullptr); }
    TTreeNode* AddObject(TTreeNode* Sibling, const QString& S, void* Ptr);
    TTreeNode* AddFirst(TTreeNode* Sibling, const QString& S);
    // Before Sibling (the top level's end when nullptr).
    TTreeNode* Insert(TTreeNode* Sibling, const QString& S)
    {
        return InsertObject(Sibling, S, nullptr);
    }
    TTreeNode* InsertObject(TTreeNode* Sibling, const QString& S, void* Ptr);
    // Child forms: Parent nullptr means the top level.
    TTreeNode* AddChild(TTreeNode* Parent, const QString& S)
    {
        return AddChildObject(Parent, S, nullptr);
    }
    TTreeNode* AddChildObject(TTreeNode* Parent, const QString& S, void* Ptr);
    TTreeNode* AddChildFirst(TTreeNode* Parent, const QString& S);

    // Sorts the children of Parent (nullptr: the top level), and below with Recurse.
    void Sort(TTreeNode* Parent, const TTreeNodeCompare& Compare, bool Recurse);
    // The position at which a new child of Parent keeps the siblings ordered.
    int SortedPosition(TTreeNode* Parent, TTreeNode* Node, const TTreeNodeCompare& Compare) const;

    void SetCheckState(TTreeNode* Node, TNodeCheckState State);

    // A sorted tree: every inserted node takes its place by InsertCompare; an
    // update bracket that inserted calls SortAll once at its end. Empty: unsorted.
    void SetAutoSort(TTreeNodeCompare InsertCompare, std::function<void()> SortAll);

    TTreeNodeClass OnCreateNodeClass;

    // Tree order, for range-for.
    class iterator {
    public:
        explicit iterator(TTreeNode* Node) : FNode(Node) {}
        TTreeNode* operator*() const { return FNode; }
        iterator& operator++()
        {
            FNode = FNode->GetNext();
            return *this;
        }
        bool operator!=(const iterator& Other) const { return FNode != Other.FNode; }

    private:
        TTreeNode* FNode;
    };
    iterator begin() const { return iterator(GetFirstNode()); }
    iterator end() const { return iterator(nullptr); }

    TTreeNode* Root() const { return FRoot.get(); } // the hidden root

private:
    friend class TTreeNode;

    TTreeNode* Attach(std::unique_ptr<TTreeNode> Node, TTreeNode* Parent, int Position);
    std::unique_ptr<TTreeNode> Detach(TTreeNode* Node, bool Deleting);
    void EnsureFlat() const;
    TTreeNode* ParentFor(TTreeNode* Sibling) const;
    TTreeNode* ViewParent(TTreeNode* Parent) const
    {
        return Parent == FRoot.get() ? nullptr : Parent;
    }
    void Renumber(TTreeNode* Parent, int From);
    void Invalidate() { FFlatValid = false; }
    static int CountOf(const TTreeNode* Node);

    TQvTreeView* FTreeView;
    ITreeNodesObserver* FObserver = nullptr;
    std::unique_ptr<TTreeNode> FRoot;
    int FCount = 0;
    int FUpdateCount = 0;
    mutable std::vector<TTreeNode*> FFlat; // tree order, rebuilt on demand
    mutable bool FFlatValid = true;
    TTreeNodeCompare FInsertCompare;
    std::function<void()> FSortAll;
    bool FSortPending = false;
};

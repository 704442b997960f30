#pragma once
// TQvTreeView: the component library's tree view. A QTreeView over a model that
// reads TTreeNodes (the nodes stay plain C++), with the VCL tree behaviours the
// windows rely on:
//   - selection through SetSelected: OnChanging may refuse it, then OnChange,
//     also for a selection made in code; a user's click goes the same way;
//   - expand and collapse through OnExpanding/OnCollapsing, which may refuse;
//   - check boxes (Checkboxes shows them; the state is kept on the node, so
//     code and keys can check nodes with the boxes hidden); a click on a box
//     asks BeforeClickCheck first;
//   - per-node font colour and style from OnCustomDrawItem (NodeFont reads it
//     without painting);
//   - sorting by text with a fixed-locale collator, or by OnCompare;
//   - drag and drop inside the tree: OnDragOver decides, a drop runs
//     BeforeNodeMove (Ctrl held gives a copy); an EAbort from it cancels the
//     tree's own move silently. The drop is carried out after Qt's drag loop
//     has returned, so the handler may rebuild the tree.
// Every entry from Qt runs in the platform guard; tests call the operations.

#include "Brondal/GridTypes.h"
#include "controls/Graphics.h"
#include "tovel_lib_rt/TreeNodes.h"

#include <QCollator>
#include <QElapsedTimer>
#include <QTreeView>
#include <functional>
#include <memory>
#include <unordered_map>

class TQvTreeModel;

enum TQvDragType { dtNone = 0, dtMove = 1, dtLink = 2, dtCopy = 3 };
// The items of the drag menu that a right-button drag shows.
enum TQvDragMenuItem { dmiMove = 0, dmiLink = 1, dmiCopy = 2 };
enum TSortType { stNone, stData, stText, stBoth };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

enum TCustomDrawStateItem : unsigned {
    cdsSelected = 1u << 0,
    cdsFocused = 1u << 1,
    cdsDisabled = 1u << 2,
};
Q_DECLARE_FLAGS(TCustomDrawState, TCustomDrawStateItem)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCustomDrawState)

class TQvTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TQvTreeView(QWidget* parent = nullptr);
    ~TQvTreeView() override;

    TTreeNodes* Items() const { return FItems.get(); }

    // ---- selection ----
    TTreeNode* Selected() const { return FSelected; }
    // OnChanging first (it may refuse: false, the old node stays), then OnChange.
    bool SetSelected(TTreeNode* Node);

    // ---- expansion ----
    void FullExpand();
    void FullCollapse();
    // The node's expanded state through OnExpanding/OnCollapsing.
    bool ChangeExpanded(TTreeNode* Node, bool Expand);

    // ---- check boxes ----
    bool Checkboxes() const { return FCheckboxes; }
    void SetCheckboxes(bool Value);
    // Sets Node's state; DeepLevel 0 sets only Node, n > 0 also n levels below,
    // a negative level the whole subtree. Notify raises OnChecked per change.
    void SetChecked(TTreeNode* Node, bool Value, bool Notify = true, int DeepLevel = 0);
    void SetCheckState(TTreeNode* Node, TNodeCheckState NewState, bool Notify = true);
    // The user's click on Node's box: BeforeClickCheck may refuse (false, the
    // state stays); a checked node becomes unchecked, any other checked.
    bool ClickCheck(TTreeNode* Node);

    // ---- drawing ----
    // The font OnCustomDrawItem gives Node; Color is clDefault when the
    // handler leaves the default drawing.
    TFont NodeFont(TTreeNode* Node);
    TColor NodeFontColor(TTreeNode* Node) { return NodeFont(Node).Color; }
    TCanvas* Canvas() { return &FCanvas; }
    void Repaint();

    // ---- sorting ----
    TSortType SortType() const { return FSortType; }
    // A sorted tree sorts itself now and keeps inserted nodes in order.
    void SetSortType(TSortType Value);
    void AlphaSort(bool Recurse = true);
    void CustomSort(const TTreeNodeCompare& Compare, bool Recurse = true);
    // OnCompare when set, else the texts in the tree's collation.
    int CompareNodes(TTreeNode* Node1, TTreeNode* Node2);

    // ---- options ----
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value) { FHideSelection = Value; }
    bool RightClickSelect() const { return FRightClickSelect; }
    void SetRightClickSelect(bool Value) { FRightClickSelect = Value; }
    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool Value) { FRowSelect = Value; }
    int Indent() const { return indentation(); }
    void SetIndent(int Value) { setIndentation(Value); }
    // Characters that incremental search skips in node texts (".").
    void SetSearchIgnoredChars(const QString& Chars) { FSearchIgnored = Chars; }
    void keyboardSearch(const QString& search) override;

    // ---- drag and drop ----
    // The component's own drag-and-drop switch; off until the host turns it on.
    bool DragDropEnabled() const { return FDragDrop; }
    void SetDragDropEnabled(bool Value);
    bool RightButtonDrag() const { return FRightButtonDrag; }
    void SetRightButtonDrag(bool Value) { FRightButtonDrag = Value; }
    void SetDragMenu(std::initializer_list<TQvDragMenuItem> Items);
    bool DragMenuHas(TQvDragMenuItem Item) const { return FDragMenu & (1u << Item); }

    // The drag-over decision at viewport point (X, Y) while DragNode is dragged:
    // OnDragOver when set; else any node but DragNode and its own subtree.
    bool DragOverAt(TTreeNode* DragNode, int X, int Y, TDragState DragState);
    // A drop: BeforeNodeMove may change the type or abort (EAbort, caught here:
    // false). Otherwise dtMove moves DragNode under DropNode, dtCopy copies it
    // there (texts, data and check states), and true is returned.
    bool DoNodeMove(TQvDragType DragType, TTreeNode* DragNode, TTreeNode* DropNode);

    // ---- geometry ----
    TTreeNode* GetNodeAt(int X, int Y) const;
    QModelIndex IndexOf(const TTreeNode* Node) const;
    TTreeNode* NodeOf(const QModelIndex& Index) const;

    // ---- events (single-cast, replaceable) ----
    std::function<void(QObject* Sender, TTreeNode* Node, bool& AllowChange)> OnChanging;
    std::function<void(QObject* Sender, TTreeNode* Node)> OnChange;
    std::function<void(QObject* Sender, TTreeNode* Node, bool& AllowExpansion)> OnExpanding;
    std::function<void(QObject* Sender, TTreeNode* Node, bool& AllowCollapse)> OnCollapsing;
    std::function<void(QObject* Sender, TTreeNodeClass& NodeClass)> OnCreateNodeClass;
    std::function<void(QObject* Sender, TTreeNode* Node, TCustomDrawState State, bool& DefaultDraw)>
        OnCustomDrawItem;
    std::function<void(QObject* Sender, TTreeNode* Node1, TTreeNode* Node2, int& Compare)>
        OnCompare;
    std::function<void(QObject* Sender, TTreeNode* Node)> OnDeletion;
    std::function<void(QObject* Sender, int& Key, TShiftState Shift)> OnKeyDown;
    std::function<void(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>
        OnMouseDown;
    std::function<void(QObject* Sender, QPoint MousePos, bool& Handled)> OnContextPopup;
    std::function<void(QObject* Sender, QObject* Source, int X, int Y, TDragState State,
                       bool& Accept)>
        OnDragOver;
    std::function<void(QObject* Sender, TTreeNode* Node, bool& Allow)> BeforeClickCheck;
    std::function<void(QObject* Sender, TTreeNode* Node)> OnClickCheck;
    std::function<void(QObject* Sender, TTreeNode* Node)> OnChecked;
    std::function<void(QObject* Sender, TQvDragType& DragType, TTreeNode* DragNode,
                       TTreeNode* DropNode)>
        BeforeNodeMove;

    // Called by the model adapter.
    void NodesUpdateBegun();
    void NodesUpdateEnded();
    void SubtreeAboutToBeDeleted(TTreeNode* Node);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CurrentChanged(const QModelIndex& current);
    void ViewExpanded(const QModelIndex& index, bool expanded);
    void SyncView();
    void ShowSelected();
    void CopySubtree(TTreeNode* Source, TTreeNode* Parent);
    const QCollatorSortKey& SortKeyOf(TTreeNode* Node);

    std::unique_ptr<TTreeNodes> FItems;
    TQvTreeModel* FModel;
    TTreeNode* FSelected = nullptr;
    TCanvas FCanvas;
    QCollator FCollator;
    std::unordered_map<const TTreeNode*, QCollatorSortKey> FSortKeys; // during one sort
    static constexpr int SmallSiblingCount = 16;
    int SiblingCount(const TTreeNode* Node) const;
    TSortType FSortType = stNone;
    bool FCheckboxes = false;
    bool FReadOnly = false;
    bool FHideSelection = true;
    bool FRightClickSelect = false;
    bool FRowSelect = false;
    bool FDragDrop = false;
    bool FRightButtonDrag = true;
    unsigned FDragMenu = 0b111;
    QString FSearchIgnored;
    QString FSearchText; // what incremental search has typed so far
    QElapsedTimer FSearchTyped;
    int FSyncing = 0; // above 0 while code moves the view, so its signals are ours
    // The drop waiting for Qt's drag loop to return.
    struct TPendingDrop {
        TQvDragType Type = dtNone;
        TTreeNode* DragNode = nullptr;
        TTreeNode* DropNode = nullptr;
    };
    TPendingDrop FPendingDrop;
    TTreeNode* FDragNode = nullptr;
};

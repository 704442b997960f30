// The tree view: node structure and tree order, the vetoable selection (code
// and view), check boxes with the boxes on and off, sorting, expansion,
// custom drawing, drops, keys, and what the model tells the view.
#include "tovel_lib_rt/QvTreeView.h"

#include "host/testing/TestHost.h"
#include "rtl/Exceptions.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

// Turns the tree into one text per node with as many leading spaces as its level, so a single list
// comparison checks both order and depth: c on level 2 becomes two spaces and "c".
QStringList TextsInTreeOrder(const TTreeNodes& items)
{
    QStringList texts;
    for (TTreeNode* node : items)
        texts << QString(node->Level(), QLatin1Char(' ')) + node->Text();
    return texts;
}

// Counts a model signal and keeps the parent index of the last one.
struct TSignalCount {
    template <class Signal> TSignalCount(QAbstractItemModel* model, Signal signal)
    {
        // The generic lambda takes whatever arguments a signal has, so one type can count resets,
        // changes, insertions and removals.
        QObject::connect(model, signal, model, [this](auto&&... args) {
            ++Count;
            if constexpr (sizeof...(args) > 0) {
                using TFirst = std::decay_t<decltype(std::get<0>(std::forward_as_tuple(args...)))>;
                // For rowsInserted and rowsRemoved the first argument is the parent, for
                // dataChanged the top left changed cell. Signals that do not start with an index
                // leave Last as it was.
                if constexpr (std::is_same_v<TFirst, QModelIndex>)
                    Last = std::get<0>(std::forward_as_tuple(args...));
            }
        });
    }
    int Count = 0;
    QModelIndex Last;
};

// A distinct node type, so that dynamic_cast can tell whether the tree built its nodes from the
// class a handler chose.
struct TTaggedNode : TTreeNode {
    using TTreeNode::TTreeNode;
    int Tag = 7;
};

// a(b(c), d), e
struct TreeFixture : ::testing::Test {
    // Members are initialised in the order they are declared: the tree first, then its node list,
    // then nodes that name earlier ones as parent. Reordering them would use a node before it
    // exists.
    TQvTreeView Tree;
    TTreeNodes& Items = *Tree.Items();
    TTreeNode* A = Items.Add(nullptr, "a");
    TTreeNode* B = Items.AddChild(A, "b");
    TTreeNode* C = Items.AddChild(B, "c");
    TTreeNode* D = Items.AddChild(A, "d");
    TTreeNode* E = Items.Add(nullptr, "e");
};

TEST_F(TreeFixture, NodesKeepStructureAndTreeOrder)
{
    EXPECT_EQ(TextsInTreeOrder(Items), QStringList({"a", " b", "  c", " d", "e"}));
    EXPECT_EQ(Items.Count(), 5);
    // The absolute index counts through the whole tree in its order: a 0, b 1, c 2, d 3, e 4.
    EXPECT_EQ(Items.Item(3), D);
    EXPECT_EQ(D->AbsoluteIndex(), 3);
    EXPECT_EQ(C->Level(), 2);
    EXPECT_EQ(A->Parent(), nullptr);
    EXPECT_EQ(C->Parent(), B);
    EXPECT_EQ(B->getNextSibling(), D);
    EXPECT_EQ(D->getPrevSibling(), B);
    // Any ancestor counts, here the grandparent, but a node is not its own parent.
    EXPECT_TRUE(C->HasAsParent(A));
    EXPECT_FALSE(A->HasAsParent(A));

    Items.Insert(D, "x"); // before a sibling
    Items.AddChildFirst(A, "first");
    EXPECT_EQ(TextsInTreeOrder(Items), QStringList({"a", " first", " b", "  c", " x", " d", "e"}));
    // Index counts among siblings only: first 0, b 1, x 2, d 3. The absolute index of d would be 5
    // at this point.
    EXPECT_EQ(D->Index(), 3);

    B->Delete(); // with its subtree
    EXPECT_EQ(TextsInTreeOrder(Items), QStringList({"a", " first", " x", " d", "e"}));
    // Five nodes plus the two inserted, less b and its child c, make five again.
    EXPECT_EQ(Items.Count(), 5);

    D->MoveTo(E, naAddChild);
    EXPECT_EQ(TextsInTreeOrder(Items), QStringList({"a", " first", " x", "e", " d"}));
    // Moving a node below itself would cut the branch off from the root and form a loop, so it
    // raises.
    EXPECT_THROW(A->MoveTo(A->getFirstChild(), naAddChild), Exception);
}

TEST_F(TreeFixture, DetachedNodesOfTheNodeClassAreInsertedByAttachMode)
{
    // The handler is asked for the class both by CreateNode and by AddNode when the latter is
    // given no node.
    Tree.OnCreateNodeClass = [](QObject*, TTreeNodeClass& nodeClass) {
        nodeClass = NodeClassOf<TTaggedNode>();
    };
    std::unique_ptr<TTreeNode> node = Items.CreateNode();
    ASSERT_NE(dynamic_cast<TTaggedNode*>(node.get()), nullptr);
    EXPECT_EQ(Items.Count(), 5); // not yet in the tree
    // The caller owns the detached node until it is moved in here. With no relative node, naInsert
    // puts it last on the top level.
    TTreeNode* root = Items.AddNode(std::move(node), nullptr, "root", nullptr, naInsert);
    TTreeNode* child = Items.AddNode(nullptr, root, "child", &Items, naAddChild);
    EXPECT_EQ(TextsInTreeOrder(Items),
              QStringList({"a", " b", "  c", " d", "e", "root", " child"}));
    EXPECT_EQ(child->Data(), &Items);
    EXPECT_NE(dynamic_cast<TTaggedNode*>(child), nullptr);
}

TEST_F(TreeFixture, SelectionAsksOnChangingFirstAlsoFromCodeAndFromTheView)
{
    QStringList log;
    bool allow = true;
    // OnChanging runs while the old selection still stands and can veto through its last argument;
    // OnChange follows only if the move went ahead.
    Tree.OnChanging = [&](QObject* s, TTreeNode* n, bool& a) {
        EXPECT_EQ(s, &Tree);
        log << "changing " + (n ? n->Text() : "nil");
        a = allow;
    };
    Tree.OnChange = [&](QObject*, TTreeNode* n) { log << "change " + (n ? n->Text() : "nil"); };

    EXPECT_TRUE(Tree.SetSelected(B));
    EXPECT_EQ(log, QStringList({"changing b", "change b"}));
    EXPECT_EQ(Tree.currentIndex(), Tree.IndexOf(B));
    EXPECT_TRUE(B->Selected());

    allow = false;
    log.clear();
    EXPECT_FALSE(Tree.SetSelected(E));
    Tree.setCurrentIndex(Tree.IndexOf(D)); // the user's click
    // Two refused attempts, one from code and one from the view, leave two questions in the log
    // and no "change" entry.
    EXPECT_EQ(log, QStringList({"changing e", "changing d"}));
    EXPECT_EQ(Tree.Selected(), B);
    EXPECT_EQ(Tree.currentIndex(), Tree.IndexOf(B)); // the view went back

    allow = true;
    log.clear();
    Tree.setCurrentIndex(Tree.IndexOf(D));
    EXPECT_EQ(Tree.Selected(), D);
    // Selection and current index update each other, yet one click must ask once and report once,
    // without an echo.
    EXPECT_EQ(log, QStringList({"changing d", "change d"}));
}

TEST_F(TreeFixture, DeletingTheSelectedNodeOrClearingLeavesNoSelection)
{
    Tree.SetSelected(C);
    int changes = 0;
    // Counts only the notifications that carry no node, meaning that the selection became empty.
    Tree.OnChange = [&](QObject*, TTreeNode* n) { changes += n ? 0 : 1; };
    QStringList deleted;
    Tree.OnDeletion = [&](QObject*, TTreeNode* n) { deleted << n->Text(); };
    // The selected node c goes as part of the subtree of b, so the selection is lost although c
    // was not deleted by name. OnDeletion reports the parent before its child.
    B->Delete();
    EXPECT_EQ(Tree.Selected(), nullptr);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(deleted, QStringList({"b", "c"}));

    // Something must be selected again, otherwise Clear would have no selection to drop and the
    // count would stay 0.
    Tree.SetSelected(E);
    changes = 0;
    Items.Clear();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Tree.Selected(), nullptr);
    EXPECT_EQ(Items.Count(), 0);
    EXPECT_EQ(Tree.model()->rowCount(), 0);
}

TEST_F(TreeFixture, CheckStatesLiveOnNodesAndClicksAskBeforeClickCheck)
{
    // Boxes off: code still checks, the model shows no box.
    Tree.SetChecked(B, true, true, 0);
    EXPECT_TRUE(B->Checked());
    EXPECT_FALSE(C->Checked()); // depth 0: no propagation
    // The check state belongs to the node; with boxes off the model returns an invalid value,
    // which makes Qt draw no box.
    EXPECT_FALSE(Tree.model()->data(Tree.IndexOf(B), Qt::CheckStateRole).isValid());

    Tree.SetCheckboxes(true);
    EXPECT_EQ(Tree.model()->data(Tree.IndexOf(B), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(Tree.model()->flags(Tree.IndexOf(B)) & Qt::ItemIsUserCheckable);

    // The last argument limits how far the state travels: 0 stopped at b, while -1 reaches c, two
    // levels below a.
    Tree.SetChecked(A, true, true, -1);
    EXPECT_TRUE(C->Checked() && D->Checked());

    bool allow = false;
    // A refusal has to show in two places, as a false from setData and as an unchanged state on
    // the node.
    Tree.BeforeClickCheck = [&](QObject*, TTreeNode* n, bool& a) {
        EXPECT_EQ(n, E);
        a = allow;
    };
    // The view's click arrives as setData.
    EXPECT_FALSE(Tree.model()->setData(Tree.IndexOf(E), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(E->Checked());
    allow = true;
    EXPECT_TRUE(Tree.model()->setData(Tree.IndexOf(E), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(E->Checked());
    Tree.SetCheckState(E, csGrayed);
    EXPECT_TRUE(Tree.ClickCheck(E)); // a grayed node becomes checked
    EXPECT_EQ(E->CheckState(), csChecked);
}

TEST_F(TreeFixture, TheModelIsToldOnlyWhatChanged)
{
    // Boxes are switched on before the counters are attached, so whatever that switch signals is
    // not counted.
    Tree.SetCheckboxes(true);
    TSignalCount resets(Tree.model(), &QAbstractItemModel::modelReset);
    TSignalCount changed(Tree.model(), &QAbstractItemModel::dataChanged);
    TSignalCount inserted(Tree.model(), &QAbstractItemModel::rowsInserted);
    TSignalCount removed(Tree.model(), &QAbstractItemModel::rowsRemoved);

    Tree.ClickCheck(C);
    C->SetText("c2");
    TTreeNode* f = Items.AddChild(D, "f");
    f->Delete();
    // The click and the new text make one dataChanged each, and f makes one insertion and one
    // removal. A reset instead would cost the view its expansion and current item.
    EXPECT_EQ(resets.Count, 0);
    EXPECT_EQ(changed.Count, 2);
    EXPECT_EQ(inserted.Count, 1);
    EXPECT_EQ(removed.Count, 1);
    EXPECT_EQ(inserted.Last, Tree.IndexOf(D));

    // Inside the bracket the rows are not announced one by one: a hundred additions leave the
    // insertion count at 1.
    Items.BeginUpdate();
    for (int i = 0; i < 100; ++i)
        Items.AddChild(E, QString::number(i));
    Items.EndUpdate();
    EXPECT_EQ(resets.Count, 1); // one bracket, one reset
    EXPECT_EQ(inserted.Count, 1);
    EXPECT_EQ(Tree.model()->rowCount(Tree.IndexOf(E)), 100);
}

TEST_F(TreeFixture, ExpansionAsksTheHandlersAndSurvivesAnUpdate)
{
    bool allow = false;
    Tree.OnExpanding = [&](QObject*, TTreeNode*, bool& a) { a = allow; };
    A->Expand(false);
    EXPECT_FALSE(A->Expanded());
    Tree.expand(Tree.IndexOf(A)); // the user's click is refused too
    // The view keeps its own expansion state, which must not run ahead of the node that was
    // refused.
    EXPECT_FALSE(Tree.isExpanded(Tree.IndexOf(A)));

    allow = true;
    Tree.expand(Tree.IndexOf(A));
    EXPECT_TRUE(A->Expanded());
    // Making c visible opens its ancestors; a was open already, so b is the one to check.
    C->MakeVisible();
    EXPECT_TRUE(B->Expanded());

    // QTreeView forgets expanded rows on a model reset, so the nodes must be the record from which
    // they are opened again. Gaining a child does not open e.
    Items.BeginUpdate();
    Items.AddChild(E, "z");
    Items.EndUpdate(); // a reset: the view gets the expanded nodes back
    EXPECT_TRUE(Tree.isExpanded(Tree.IndexOf(A)));
    EXPECT_TRUE(Tree.isExpanded(Tree.IndexOf(B)));
    EXPECT_FALSE(Tree.isExpanded(Tree.IndexOf(E)));

    Tree.FullCollapse();
    EXPECT_FALSE(A->Expanded() || B->Expanded());
}

TEST(TQvTreeView, SortsByLocaleTextCaseInsensitiveStableAndKeepsInsertsInOrder)
{
    TQvTreeView tree;
    TTreeNodes& items = *tree.Items();
    // The letter ё has a code point after я, so sorting by code would put "ёж" last; locale order
    // puts it before "Ель". "Ель" and "ель" are equal without case, and a stable sort keeps them
    // in the order they were added.
    for (const char* text : {"Яблоко", "ёж", "Ель", "арбуз", "Жук", "ель"})
        items.Add(nullptr, QString::fromUtf8(text));
    TTreeNode* parent = items.Add(nullptr, "Б");
    items.AddChild(parent, "в");
    items.AddChild(parent, "А");
    tree.SetSortType(stText);
    EXPECT_EQ(TextsInTreeOrder(items),
              QStringList({"арбуз", "Б", " А", " в", "ёж", "Ель", "ель", "Жук", "Яблоко"}));

    items.AddChild(parent, "Б"); // a sorted tree places inserts
    items.Add(nullptr, "Г");
    EXPECT_EQ(TextsInTreeOrder(items), QStringList({"арбуз", "Б", " А", " Б", " в", "Г", "ёж",
                                                    "Ель", "ель", "Жук", "Яблоко"}));

    // The operands are swapped, which makes the order descending, and it goes by code point
    // instead of locale.
    tree.OnCompare = [](QObject*, TTreeNode* a, TTreeNode* b, int& c) {
        c = b->Text().compare(a->Text());
    };
    tree.AlphaSort(false);                         // the top level only, by OnCompare
    EXPECT_EQ(items.GetFirstNode()->Text(), "ёж"); // the greatest code point first
    // The top level now runs ёж, ель, арбуз, Яблоко, Жук, Ель, Г, Б, so Б stands at position 7.
    // Its children follow still ascending, because the sort did not descend to them.
    EXPECT_EQ(TextsInTreeOrder(items).mid(7, 4), QStringList({"Б", " А", " Б", " в"}));
}

TEST_F(TreeFixture, CustomDrawGivesTheNodeFontToTheModel)
{
    EXPECT_EQ(Tree.NodeFontColor(B), clDefault);
    // An invalid value leaves the text colour to the view's own palette.
    EXPECT_FALSE(Tree.model()->data(Tree.IndexOf(B), Qt::ForegroundRole).isValid());
    // The handler answers by setting the canvas font, which NodeFontColor then reads. The colour
    // set for b must not leak into the next query, so c still gives clDefault.
    Tree.OnCustomDrawItem = [&](QObject*, TTreeNode* n, TCustomDrawState state, bool&) {
        if (n == B)
            Tree.Canvas()->Font.Color = (state & cdsSelected) ? clSilver : clGrayText;
    };
    EXPECT_EQ(Tree.NodeFontColor(B), clGrayText);
    EXPECT_EQ(Tree.NodeFontColor(C), clDefault);
    Tree.SetSelected(B);
    EXPECT_EQ(Tree.NodeFontColor(B), clSilver);
    EXPECT_EQ(Tree.model()->data(Tree.IndexOf(B), Qt::ForegroundRole).value<QColor>(),
              ColorToQColor(clSilver));
}

TEST_F(TreeFixture, DropsGoThroughBeforeNodeMoveWhichMayAbortTheTreesOwnMove)
{
    QStringList log;
    // The handler may change the kind of drop through the reference or call Abort, which ends the
    // move with false and no exception. The 3 in the log is the number of dtCopy, the type passed
    // in.
    Tree.BeforeNodeMove = [&](QObject*, TQvDragType& type, TTreeNode* drag, TTreeNode* drop) {
        log << QString("%1 %2>%3").arg(int(type)).arg(drag->Text(), drop->Text());
        Abort();
    };
    EXPECT_FALSE(Tree.DoNodeMove(dtCopy, C, E));
    EXPECT_EQ(log, QStringList({"3 c>e"}));
    EXPECT_EQ(C->Parent(), B); // nothing moved

    Tree.BeforeNodeMove = [](QObject*, TQvDragType& type, TTreeNode*, TTreeNode*) {
        type = dtCopy;
    };
    // Asked for a move, but the handler turns it into a copy: b and c stay under a and appear a
    // second time under e.
    EXPECT_TRUE(Tree.DoNodeMove(dtMove, B, E));
    EXPECT_EQ(TextsInTreeOrder(Items), QStringList({"a", " b", "  c", " d", "e", " b", "  c"}));

    Tree.BeforeNodeMove = nullptr;
    // DoNodeMove answers false here, where MoveTo raises for the same kind of target.
    EXPECT_FALSE(Tree.DoNodeMove(dtMove, A, C)); // into its own subtree
    EXPECT_TRUE(Tree.DoNodeMove(dtMove, D, E));
    EXPECT_EQ(D->Parent(), E);

    Tree.BeforeNodeMove = [](QObject*, TQvDragType&, TTreeNode*, TTreeNode*) {
        throw Exception("сбой");
    };
    // Abort alone is swallowed; other exceptions reach the caller.
    EXPECT_THROW(Tree.DoNodeMove(dtMove, C, E), Exception);
}

TEST_F(TreeFixture, KeysReachOnKeyDownAsDelphiCodes)
{
    std::vector<int> keys;
    // The key is passed by reference, and setting it to 0 marks it as handled, as in the VCL.
    Tree.OnKeyDown = [&](QObject*, int& key, TShiftState) {
        keys.push_back(key);
        key = 0;
    };
    // The keypad modifier belongs to the case: the expected 107 and 109 are the codes of the
    // keypad's plus and minus.
    for (auto [key, mods] : {std::pair{Qt::Key_Insert, Qt::NoModifier},
                             {Qt::Key_Plus, Qt::KeypadModifier},
                             {Qt::Key_Minus, Qt::KeypadModifier}}) {
        QKeyEvent event(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(&Tree, &event);
    }
    EXPECT_EQ(keys, std::vector<int>({45, 107, 109}));
}

TEST_F(TreeFixture, IncrementalSearchSkipsIgnoredCharacters)
{
    B->SetText("01.02");
    C->SetText("01.03");
    // With dots skipped the nodes read as 0102 and 0103, so the typed digits match c. Selecting it
    // opens the collapsed b above it.
    Tree.SetSearchIgnoredChars(".");
    Tree.keyboardSearch("0103");
    EXPECT_EQ(Tree.Selected(), C);
    EXPECT_TRUE(B->Expanded());
}

} // namespace

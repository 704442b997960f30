/*
 * Builds and searches the tree of blank rules, in which a rule sits among the children of a rule
 * that contains it. TBlank reads rules from XML, asks CanInsertToTree how a new rule relates to
 * those present, and then either appends it directly or lets AddToTree find its level and move
 * narrower rules under it. Placement is written once as a template, so that the same steps can be
 * tried on a shadow copy before the real lists change. Searches go into children before testing
 * their parent, so the most deeply nested match wins. TAcceptingRuleIndex flattens that same
 * search order into positions and uses them to match many budget lines against one unchanged tree.
 */
#include "reference/PlanDoc_Utils.h"

#include "Brondal/Fields.h"
#include "Brondal/NDataSet.h"
#include "Brondal/Nerror.h"
#include "Brondal/Servintf.h"
#include "Brondal/Utils.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Quarn2Veskar/Budgtreeutils.h"
#include "Quarn2Veskar/Client_dm.h"
#include "Quarn2Veskar/Expressions.h"
#include "Veskar/ReferenceEdit.h"
#include "Veskar/Std_dm.h"
#include "Veskar/SysDM.h"
#include "rtl/Component.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <QSet>
#include <algorithm>
#include <deque>

namespace {

QString RuleIntersectsMessage(const TRule* Item, const TRule* Other)
{
    return QStringLiteral("Правило бланка: ") + CRLF + Item->AsString() + CRLF
         + QStringLiteral("пересекается с правилом: ") + CRLF + Other->AsString();
}

// ---- placement of a rule in a level --------------------------------------
// AddToTree runs over the real lists, or over a shadow copy of a subtree on
// which the moves of rules under a new wider rule are tried before any is
// made, so that a refused add leaves the tree as it was.

struct TShadowNode
{
    // Borrowed from the real tree: the shadow copies only the nesting, and dropping it frees no
    // rule.
    TRule* Rule;
    std::vector<TShadowNode*> Children;
};

struct TShadowTree
{
    using Node = TShadowNode*;
    using Level = std::vector<TShadowNode*>;

    // Copy keeps a pointer to its node while the recursion adds more. A deque leaves existing
    // elements in place on push_back, whereas a vector could move them and leave those pointers
    // dangling.
    std::deque<TShadowNode> Pool;

    Node Copy(TRule* Rule)
    {
        Pool.push_back(TShadowNode{Rule, {}});
        Node node = &Pool.back();
        for (TRule* child : *Rule->Children())
            node->Children.push_back(Copy(child));
        return node;
    }

    static TRule* RuleOf(Node N) { return N->Rule; }
    static int Count(const Level& L) { return int(L.size()); }
    static Node At(const Level& L, int I) { return L[size_t(I)]; }
    static Level& Children(Node N) { return N->Children; }
    static void Append(Level& L, Node N) { L.push_back(N); }
    // N must be in L, since erasing the end iterator is undefined.
    static void Remove(Level& L, Node N) { L.erase(std::find(L.begin(), L.end(), N)); }
    // The shadow is the trial itself.
    void TryMoves(Node, const std::vector<Node>&, bool) {}
};

struct TRealTree
{
    using Node = TRule*;
    using Level = TRuleList;

    static TRule* RuleOf(Node N) { return N; }
    static int Count(const Level& L) { return L.Count(); }
    static Node At(const Level& L, int I) { return L.GetRule(I); }
    static Level& Children(Node N) { return *N->Children(); }
    static void Append(Level& L, Node N) { L.AddItem(N); }
    static void Remove(Level& L, Node N) { L.Remove(N); }
    void TryMoves(Node Item, const std::vector<Node>& Inside, bool CanCross);

    bool Checked = false;   // the moves of this add were tried already
};

// Puts Item where it belongs at or below level L. With one-segment masks, adding "07**" to a level
// of "0701", "0702" and "08**" finds the first two inside it, moves them under it, and leaves the
// level as "08**", "07**". A rule equal or disjoint to Item stays its sibling.
template <class Tree>
void PlaceInLevel(Tree& T, typename Tree::Level& L, typename Tree::Node Item, bool CanCross)
{
    if (Tree::Count(L) == 0) {
        Tree::Append(L, Item);
        return;
    }
    TRule* item = Tree::RuleOf(Item);
    // The whole level is checked for crossings before anything moves, so a refusal here has
    // changed nothing in it. A rule with Item's own RowID is not counted as crossing it.
    for (int i = 0; i < Tree::Count(L); ++i) {
        TRule* r = Tree::RuleOf(Tree::At(L, i));
        if (r->RowID() == item->RowID() || r->CompareTo(item) != 3)
            continue;
        if (!CanCross)
            throw Exception(RuleIntersectsMessage(item, r));
        r->HasIntersection = true;
        item->HasIntersection = true;
    }
    std::vector<typename Tree::Node> inside;
    for (int i = 0; i < Tree::Count(L); ++i) {
        const typename Tree::Node node = Tree::At(L, i);
        const int relation = Tree::RuleOf(node)->CompareTo(item);
        if (relation == -1) {
            inside.push_back(node);
        } else if (relation == 1) {
            // Item lies within this rule, so the search goes on among its children, where
            // crossings are checked afresh.
            PlaceInLevel(T, Tree::Children(node), Item, CanCross);
            return;
        }
    }
    if (!inside.empty()) {
        // The children of Item may cross the rules about to join them, which the check above
        // cannot see. The trial must raise before the first real move.
        T.TryMoves(Item, inside, CanCross);
        for (const auto& node : inside) {
            // Placing comes before removal: AddItem points the node's parent at its new list, and
            // Remove leaves the parent alone, so the new value stands.
            PlaceInLevel(T, Tree::Children(Item), node, CanCross);
            Tree::Remove(L, node);
        }
    }
    Tree::Append(L, Item);
}

// Repeats the coming moves on copies of Item's subtree and of each rule in Inside. A crossing at
// any depth raises from here, while the real lists are still untouched. The copies share the real
// rules, but with crossing refused PlaceInLevel raises before it would set a flag, so the trial
// leaves no mark on them.
void TRealTree::TryMoves(Node Item, const std::vector<Node>& Inside, bool CanCross)
{
    if (CanCross || Checked)
        return;   // nothing is refused when crossing is allowed
    TShadowTree shadow;
    TShadowNode* item = shadow.Copy(Item);
    for (TRule* rule : Inside)
        PlaceInLevel(shadow, item->Children, shadow.Copy(rule), false);
    // The trial covered the nested moves too, so the deeper PlaceInLevel calls of this add, which
    // share this object, need not repeat it.
    Checked = true;
}

// Should two rules on one branch share a RowID, the deeper one is returned.
TRule* FindRuleByID(const TRuleList* List, qint64 RowID)
{
    for (TRule* rule : *List) {
        if (TRule* found = FindRuleByID(rule->Children(), RowID))
            return found;
        if (rule->RowID() == RowID)
            return rule;
    }
    return nullptr;
}

// The elements are written flat, side by side under Root. The nesting is not stored; XmlToTree
// works it out again from the masks.
void WriteRules(const TRuleList* List, IXMLDOMDocument& Doc, IXMLDOMElement& Root)
{
    for (const TRule* rule : *List) {
        IXMLDOMElement element = Doc.createElement(QStringLiteral("ESTBLANK"));
        rule->AssignToXml(element);
        Root.appendChild(element);
        WriteRules(rule->Children(), Doc, Root);
    }
}

// Lists one level only, without descendants. The relation is taken from the listed rule to
// NewRule, and NewRule itself is left out by its RowID. Each entry starts with CRLF, so no match
// gives an empty string.
QString FlaggedRulesString(const TRuleList* Level, bool TRule::*Flag, const TRule* NewRule, int Relation)
{
    QString result;
    for (const TRule* rule : *Level) {
        if (!(rule->*Flag))
            continue;
        if (NewRule && (rule->RowID() == NewRule->RowID() || rule->CompareTo(NewRule) != Relation))
            continue;
        result += CRLF + rule->AsString();
    }
    return result;
}

} // namespace

// ---- TRuleList --------------------------------------------------------------

TRuleList::~TRuleList()
{
    Clear();
}

int TRuleList::IndexOf(const TRule* Rule) const
{
    const auto it = std::find(FItems.begin(), FItems.end(), Rule);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

void TRuleList::Delete(int Index)
{
    // A negative Index becomes a huge size_t and raises as well; erase alone would be undefined
    // for a bad index.
    FItems.at(size_t(Index));   // raises out of range
    FItems.erase(FItems.begin() + Index);
}

// Returns the index the rule had, or -1 when it is not in this list. The rule's parent is left as
// it was.
int TRuleList::Remove(const TRule* Rule)
{
    const int index = IndexOf(Rule);
    if (index >= 0)
        FItems.erase(FItems.begin() + index);
    return index;
}

// The list owns Item from here on. A list that held it before must drop it without freeing, or
// Clear would delete the same rule twice.
int TRuleList::AddItem(TRule* Item)
{
    FItems.push_back(Item);
    Item->FParent = this;
    return Count() - 1;
}

// The result is always 0 and says nothing about where Item went; Item's Parent does.
int TRuleList::AddToTree(TRule* Item, bool CanCross)
{
    TRealTree tree;
    PlaceInLevel(tree, *this, Item, CanCross);
    return 0;
}

// With code 1 the result is the rule to insert under, with -1 a rule that lies in Item. With 2 or
// 3 it is the rule whose children clash with Item, or nullptr when the clash is at the level first
// asked. With 0 it is nullptr. Item's two flags must be false on entry, because they decide the
// outcome.
TRule* TRuleList::CanInsertToTree(TRule* Item, int& CompResult)
{
    if (FItems.empty()) {
        CompResult = 0;
        return nullptr;
    }
    for (TRule* rule : FItems) {
        if (rule->RowID() == Item->RowID())
            continue;
        const int relation = rule->CompareTo(Item);
        if (relation == 2) {
            rule->HasEqualsRules = true;
            Item->HasEqualsRules = true;
        } else if (relation == 3) {
            rule->HasIntersection = true;
            Item->HasIntersection = true;
        }
    }
    // Equality outranks intersection: a level holding both kinds reports 2.
    if (Item->HasEqualsRules) {
        CompResult = 2;
        return nullptr;
    }
    if (Item->HasIntersection) {
        CompResult = 3;
        return nullptr;
    }
    for (TRule* rule : FItems) {
        const int relation = rule->CompareTo(Item);
        if (relation == -1) {
            CompResult = -1;
            return rule;
        }
        if (relation == 1) {
            int inner = 0;
            TRule* found = rule->Children()->CanInsertToTree(Item, inner);
            // Nothing among the children relates to Item, so this rule is its direct parent.
            if (inner == 0) {
                CompResult = 1;
                return rule;
            }
            CompResult = inner;
            // A clash without a rule means it was found directly among this rule's children, so
            // this rule is named as their owner. Deeper levels already return their own owner,
            // which is passed up unchanged.
            if ((inner == 2 || inner == 3) && !found)
                return rule;
            return found;
        }
    }
    CompResult = 0;
    return nullptr;
}

// The upper rule used is the deepest one containing ChildRule. With RaiseException false the level
// of detail is not compared, and containment alone decides the result.
bool TRuleList::CheckDetailRule(const TRule* ChildRule, bool RaiseException) const
{
    if (const TRule* outer = GetOuterRule(ChildRule)) {
        if (RaiseException && !outer->CompareDetail(ChildRule))
            throw Exception(QStringLiteral("Вышестояще правило: ") + CRLF + outer->AsString() + CRLF
                            + QStringLiteral("является более подробным нижестоящему правилу: ") + CRLF
                            + ChildRule->AsString());
        return true;
    }
    if (RaiseException)
        throw Exception(QStringLiteral("Правило: ") + CRLF + ChildRule->AsString() + CRLF
                        + QStringLiteral("выходит за пределы вышестоящего бланка"));
    return false;
}

// Each subtree is searched before its top rule is tested. For "0701" in a tree where "07**" is
// nested under "****", the result is "07**".
TRule* TRuleList::GetOuterRule(const TRule* R) const
{
    for (TRule* rule : FItems) {
        if (TRule* found = rule->Children()->GetOuterRule(R))
            return found;
        const int relation = rule->CompareTo(R);
        if (relation == 1 || relation == 2)
            return rule;
    }
    return nullptr;
}

TRule* TRuleList::GetAcceptingRule(const TRule* R) const
{
    for (TRule* rule : FItems) {
        if (TRule* found = rule->Children()->GetAcceptingRule(R))
            return found;
        if (rule->Accept(R))
            return rule;
    }
    return nullptr;
}

// Searches depth first for the very object, not an equal rule. Item ends up with no parent and no
// children, and the caller owns it.
bool TRuleList::RemoveRule(TRule* Item)
{
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (FItems[i] == Item) {
            FItems.erase(FItems.begin() + qsizetype(i));
            Item->FParent = nullptr;
            TRuleList* children = Item->Children();
            while (children->Count() > 0) {
                TRule* child = children->GetRule(children->Count() - 1);
                // The children go back into the level that held Item, where each may settle under
                // one of its former siblings. Crossing is allowed so that no refusal can stop the
                // move halfway.
                AddToTree(child, true);
                // Until this line the child is in two lists. Delete only drops the entry and keeps
                // the parent AddToTree has just set.
                children->Delete(children->Count() - 1);
            }
            return true;
        }
        if (FItems[i]->Children()->RemoveRule(Item))
            return true;
    }
    return false;
}

void TRuleList::Clear()
{
    while (!FItems.empty()) {
        TRule* rule = FItems.back();
        rule->Clear();
        delete rule;
        FItems.pop_back();
    }
}

// ---- TBlank -----------------------------------------------------------------

TBlank::TBlank()
    : FRules(new TRuleList)
{
}

TBlank::~TBlank()
{
    delete FRules;
}

// An element without children empties the tree and leaves the loaded flag as it was. Clashing
// rules are accepted and only flagged, so a stored blank with conflicts can still be read.
void TBlank::XmlToTree(const IXMLDOMElement& BlankElem)
{
    FRules->Clear();
    if (!BlankElem || !BlankElem.hasChildNodes())
        return;
    for (const IXMLDOMElement& child : BlankElem.childElements()) {
        const QString id = Trim(child.attribute(QStringLiteral("ID")));
        if (id.isEmpty())
            throw Exception(QStringLiteral("Отсутствует идентификатор правила в XML: ") + CRLF + child.xml());
        qint64 rowID = 0;
        if (!TryStrToInt64(id, rowID))
            throw Exception(QStringLiteral("Неверный идентификатор правила в XML: ") + CRLF + child.xml());
        auto* rule = new TRule(rowID);
        try {
            rule->AssignFromXml(child);
            AddToTree_Check(rule, true);
        } catch (...) {
            // No list owns the rule until it has been placed, so a failure before that has to free
            // it here.
            delete rule;
            throw;
        }
    }
    FLoaded = true;
}

void TBlank::TreeToXml(const IXMLDOMElement& BlankElem) const
{
    if (FRules->Count() == 0)
        return;
    IXMLDOMDocument doc = BlankElem.ownerDocument();
    IXMLDOMElement root = doc.documentElement();
    WriteRules(FRules, doc, root);
}

bool TBlank::AddToTree_Check(TRule* Rule, bool AllowInvalid)
{
    // CanInsertToTree sets these flags but never clears them. A leftover from an earlier attempt
    // would by itself give code 2 or 3.
    Rule->HasIntersection = false;
    Rule->HasEqualsRules = false;
    int code = 0;
    TRule* place = FRules->CanInsertToTree(Rule, code);
    switch (code) {
    case -1:
    case 0:
        // AddToTree walks down from the root again, since Item may have to take over rules that
        // lie in it.
        FRules->AddToTree(Rule, AllowInvalid);
        break;
    case 1:
        // Code 1 means no child of place relates to the rule, so a plain append is enough.
        place->Children()->AddItem(Rule);
        break;
    case 2:
    case 3:
        // A tolerated clash is appended beside the rules it clashes with, without any regrouping
        // of that level.
        if (AllowInvalid) {
            (place ? place->Children() : FRules)->AddItem(Rule);
            break;
        }
        // The texts list only flagged rules, so they depend on the flags CanInsertToTree has just
        // set.
        throw Exception(QStringLiteral("Правило бланка: ") + CRLF + Rule->AsString() + CRLF
                        + (code == 2 ? QStringLiteral("совпадает с правилом: ") + CRLF + GetEqualRulesString(place, Rule)
                                     : QStringLiteral("пересекается с правилами: ") + CRLF
                                           + GetInterSectionRulesString(place, Rule)));
    default:
        break;
    }
    return false;
}

TRule* TBlank::GetRuleByID(qint64 RowID) const
{
    return FindRuleByID(FRules, RowID);
}

void TBlank::GetAllRules(std::vector<TRule*>& aRules) const
{
    aRules.insert(aRules.end(), FRules->begin(), FRules->end());
    // The vector grows while it is walked, which is why an index is used: insert may move the
    // storage and invalidate iterators. With roots A and B and a child C of A, the order is A, B,
    // C.
    for (size_t i = 0; i < aRules.size(); ++i) {
        const TRuleList* children = aRules[i]->Children();
        aRules.insert(aRules.end(), children->begin(), children->end());
    }
}

QString TBlank::GetInterSectionRulesString(const TRule* Rule, const TRule* NewRule) const
{
    return FlaggedRulesString(Rule ? Rule->Children() : FRules, &TRule::HasIntersection, NewRule, 3);
}

QString TBlank::GetEqualRulesString(const TRule* Rule, const TRule* NewRule) const
{
    return FlaggedRulesString(Rule ? Rule->Children() : FRules, &TRule::HasEqualsRules, NewRule, 2);
}

// ---- TAcceptingRuleIndex ------------------------------------------------------

namespace {

// The mask's positions up to its first free or absent one: what a code must
// begin with to fit it.
QStringView FixedStart(QStringView Mask)
{
    qsizetype end = 0;
    while (end < Mask.size() && Mask[end] != QLatin1Char('*') && Mask[end] != QLatin1Char('-'))
        ++end;
    return Mask.left(end);
}

// Children before their parent, each level in its order: GetAcceptingRule's walk.
void CollectInSearchOrder(const TRuleList* List, std::vector<const TRule*>& Order)
{
    for (const TRule* rule : *List) {
        CollectInSearchOrder(rule->Children(), Order);
        Order.push_back(rule);
    }
}

} // namespace

TAcceptingRuleIndex::TAcceptingRuleIndex(const TRuleList* Rules)
    : FRules(Rules)
{
    // A position in FOrder is also a rank: of two accepting rules, the one with the lower position
    // is what GetAcceptingRule would return.
    CollectInSearchOrder(Rules, FOrder);
    if (FOrder.empty())
        return;
    const TStringList& fields = FOrder.front()->KBKFields;
    // Codes are matched to masks by segment number, which works only if all rules list the same
    // fields in the same order.
    for (const TRule* rule : FOrder)
        if (rule->KBKFields.Text() != fields.Text()) {
            FIndexed = false;
            return;
        }
    for (int i = 0; i < fields.Count(); ++i) {
        const QString& field = fields.Strings(i);
        FFields << field;
        FCodeMasks << Budgetcodeutils::GetCodeMaskForField(field);
        FEmptyCodes << Budgetcodeutils::FormatCodeNoDots(FCodeMasks.back(),
                                                        Budgtreeutils::GetEmptyMask(FCodeMasks.back()));
    }
    FCodes.resize(size_t(FFields.size()));
    FCodeViews.resize(FCodes.size());
    // The key segment is the one whose masks begin in the most different ways.
    qsizetype widest = -1;
    // More distinct starts mean smaller buckets, so fewer rules to test per line. On a tie the
    // earlier segment is kept.
    for (int i = 0; i < FFields.size(); ++i) {
        QSet<QStringView> starts;
        for (const TRule* rule : FOrder)
            starts.insert(FixedStart(rule->CoordView(i, FFields[i])));
        if (starts.size() > widest) {
            widest = starts.size();
            FKeyField = i;
        }
    }
    if (FKeyField < 0)
        return;
    for (size_t position = 0; position < FOrder.size(); ++position) {
        const QStringView start = FixedStart(FOrder[position]->CoordView(FKeyField, FFields[FKeyField]));
        // Positions are added in rising order, so each bucket is sorted, and Find relies on that
        // to stop early. The start is copied into the key, so the table does not point into the
        // rules' masks.
        FByStart[start.toString()].push_back(int(position));
        if (std::find(FStartLengths.begin(), FStartLengths.end(), start.size()) == FStartLengths.end())
            FStartLengths.push_back(start.size());
    }
    std::sort(FStartLengths.begin(), FStartLengths.end());
}

const TRule* TAcceptingRuleIndex::Find(const IXMLDOMElement& Line)
{
    TXMLValueAccessor accessor(Line);
    return Find(&accessor);
}

// Overwrites the member buffers on each call, so one index cannot serve two searches at once.
const TRule* TAcceptingRuleIndex::Find(TAbstractValueAccessor* Line)
{
    // Also taken for an empty tree or rules without segments, where no key segment was chosen.
    if (!FIndexed || FKeyField < 0) {
        FLine.AssignFromBudgetLine(Line);
        return FRules->GetAcceptingRule(&FLine);
    }
    // The line's codes and ids, as AssignFromBudgetLine makes them.
    for (int i = 0; i < FFields.size(); ++i) {
        const QString code = Line->GetAsString(FFields[i]);
        FCodes[size_t(i)] = code.isEmpty() ? FEmptyCodes[i] : Budgetcodeutils::FormatCodeNoDots(FCodeMasks[i], code);
        // The view has to be renewed for every line, because the assignment above may give the
        // string another buffer.
        FCodeViews[size_t(i)] = FCodes[size_t(i)];
    }
    const auto readId = [Line](const QString& name) {
        const QString text = Line->GetAsString(name);
        return text.isEmpty() ? Variant::Null() : Variant(text);
    };
    const Variant recipient = readId(QStringLiteral("RECIPIENT_ID"));
    const Variant grant = readId(QStringLiteral("PURPOSEFULGRANT_ID"));
    const QString& key = FCodes[size_t(FKeyField)];
    // One past the last position stands for "none found yet".
    int first = int(FOrder.size());
    // Suppose positions 0, 1 and 2 hold "0701", "07**" and "****", the key code is "0702" and the
    // other segments fit. Length 0 finds position 2, length 2 finds "07" and improves it to 1, and
    // length 4 has no bucket for "0702". The result is position 1. All lengths must be tried,
    // since a longer start may belong to an earlier rule.
    for (const qsizetype length : FStartLengths) {
        if (length > key.size())
            break;
        // fromRawData builds the lookup key without copying; it is used only while key's text
        // stays unchanged.
        const auto bucket = FByStart.constFind(QString::fromRawData(key.constData(), length));
        if (bucket == FByStart.cend())
            continue;
        for (const int position : *bucket) {
            // The bucket is ascending, so nothing further in it can beat the rule already found.
            if (position >= first)
                break;
            if (FOrder[size_t(position)]->AcceptLine(FCodeViews.data(), recipient, grant)) {
                first = position;
                break;
            }
        }
    }
    return first < int(FOrder.size()) ? FOrder[size_t(first)] : nullptr;
}

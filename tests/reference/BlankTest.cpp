// The rule tree: nesting on add, the checks that keep a blank valid, removal,
// lookups and the ESTBLANK XML form.
#include "BlankFixture.h"

#include "rtl/Exceptions.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Ownership runs through all these tests: an accepted add hands the rule to the tree, a refused
// one leaves it with the caller. Rules expected to be refused are therefore held in a unique_ptr
// and passed with get(), and release() is used once the add should succeed.
class BlankTest : public BlankFixture
{
protected:
    // "id:child,child id2 ..." of a level, depth first.
    static QString Shape(const TRuleList* List)
    {
        // Siblings keep their list order, so the text pins down order as well as nesting: "3 4(1
        // 2)" means roots 3 and 4, with 1 and 2 under 4. A leaf has no brackets.
        QStringList parts;
        for (const TRule* rule : *List) {
            QString part = QString::number(rule->RowID());
            if (rule->Children()->Count() > 0)
                part += "(" + Shape(rule->Children()) + ")";
            parts << part;
        }
        return parts.join(" ");
    }
    QString Shape() const { return Shape(FBlank.Rules()); }

    // The marker text makes a missing exception fail the comparison readably. Exceptions of other
    // types are not caught here and reach the test framework.
    static QString RaisedBy(const std::function<void()>& Call)
    {
        try {
            Call();
        } catch (const Exception& e) {
            return e.Message();
        }
        return "(nothing raised)";
    }

    // A blank element holding the given rules, flat, in order.
    static IXMLDOMElement BlankXml(std::initializer_list<TRule*> Rules)
    {
        IXMLDOMDocument doc = NewDocument();
        IXMLDOMElement root = doc.appendChild(doc.createElement("ESTBLANK"));
        // Takes over the rules: each is deleted once its attributes are written. Their order in
        // the list becomes the reading order, which decides how XmlToTree has to build the
        // nesting.
        for (TRule* rule : Rules) {
            IXMLDOMElement element = root.appendChild(doc.createElement("ESTBLANK"));
            rule->AssignToXml(element);
            delete rule;
        }
        return root;
    }

    // Parent() is the list that holds a rule, not the rule above it. Checking it at every level
    // catches back pointers left stale when rules move between lists.
    static void CheckParents(const TRuleList* List)
    {
        for (const TRule* rule : *List) {
            EXPECT_EQ(rule->Parent(), List) << rule->RowID();
            CheckParents(rule->Children());
        }
    }

    TBlank FBlank;
};

const QString CRLF = "\r\n";

// The false argument forbids crossings, yet the equal rule at the end is still accepted:
// AddToTree() lets equals in, while AddToTree_Check() refuses them.
TEST_F(BlankTest, AddToTreeNestsByContainment)
{
    TRuleList& root = *FBlank.Rules();
    root.AddToTree(NewRule(1, "0101"), false);
    EXPECT_EQ(Shape(), "1");
    root.AddToTree(NewRule(2, "0102"), false);
    root.AddToTree(NewRule(3, "02**"), false);
    // A rule that contains two rules of a level adopts both, in order, and goes last.
    root.AddToTree(NewRule(4, "01**"), false);
    EXPECT_EQ(Shape(), "3 4(1 2)");
    // A narrower rule goes down to the deepest rule that contains it.
    root.AddToTree(NewRule(5, "0101", "1**"), false);
    // Rule 5 passes through 4 (01**) and then 1 (0101 with any KVR), because both contain 0101
    // with KVR 1**.
    EXPECT_EQ(Shape(), "3 4(1(5) 2)");
    // A wider rule over everything becomes the only root.
    root.AddToTree(NewRule(6, "****"), false);
    EXPECT_EQ(Shape(), "6(3 4(1(5) 2))");
    // An equal rule becomes a sibling.
    root.AddToTree(NewRule(7, "02**"), false);
    EXPECT_EQ(Shape(), "6(3 4(1(5) 2) 7)");
    CheckParents(FBlank.Rules());
}

TEST_F(BlankTest, AddToTreeRefusesAnIntersectingRule)
{
    TRuleList& root = *FBlank.Rules();
    root.AddToTree(NewRule(1, "01**", "01*"), false);
    // The KVR masks 01* and 0*1 share 011, but 012 fits only the first and 021 only the second, so
    // neither rule contains the other.
    auto crossing = Rule(2, "01**", "0*1");
    EXPECT_EQ(RaisedBy([&] { root.AddToTree(crossing.get(), false); }),
              "Правило бланка: " + CRLF + crossing->AsString() + CRLF + "пересекается с правилом: " + CRLF
                  + root[0]->AsString());
    EXPECT_EQ(Shape(), "1");

    // Allowed to cross: both are flagged and share the level.
    root.AddToTree(crossing.release(), true);
    EXPECT_EQ(Shape(), "1 2");
    // The flag goes on both sides, including the rule that was in the tree before.
    EXPECT_TRUE(root[0]->HasIntersection && root[1]->HasIntersection);
}

TEST_F(BlankTest, CheckedAddRefusesEqualAndIntersectingRules)
{
    FBlank.AddToTree_Check(NewRule(1, "01**"), false);
    FBlank.AddToTree_Check(NewRule(2, "02**"), false);
    EXPECT_EQ(Shape(), "1 2");

    auto equal = Rule(3, "02**");
    // The checked add puts an empty line before the rules it lists; the message of plain
    // AddToTree() has none. That difference tells which of the two refused.
    EXPECT_EQ(RaisedBy([&] { FBlank.AddToTree_Check(equal.get(), false); }),
              "Правило бланка: " + CRLF + equal->AsString() + CRLF + "совпадает с правилом: " + CRLF + CRLF
                  + FBlank.Rules()->GetRule(1)->AsString());
    EXPECT_EQ(Shape(), "1 2");
    // A refused rule must not keep a parent, since it still belongs to the unique_ptr here.
    EXPECT_EQ(equal->Parent(), nullptr);

    // Wider than rules 1 and 2 in KFSR but narrower in KVR, so it crosses both: 0101 with KVR 111
    // fits it and rule 1, 0101 with 211 only rule 1, and 0301 with 111 only the new rule. The
    // message has to list both rules.
    auto crossing = Rule(4, "0***", "1**");
    EXPECT_EQ(RaisedBy([&] { FBlank.AddToTree_Check(crossing.get(), false); }),
              "Правило бланка: " + CRLF + crossing->AsString() + CRLF + "пересекается с правилами: " + CRLF + CRLF
                  + FBlank.Rules()->GetRule(0)->AsString() + CRLF + FBlank.Rules()->GetRule(1)->AsString());
    EXPECT_EQ(Shape(), "1 2");

    // Allowed: equal and crossing rules join the level, flagged.
    FBlank.AddToTree_Check(equal.release(), true);
    EXPECT_EQ(Shape(), "1 2 3");
    EXPECT_TRUE(FBlank.Rules()->GetRule(2)->HasEqualsRules);
}

TEST_F(BlankTest, CheckedAddListsTheClashesOfTheSecondLevel)
{
    FBlank.AddToTree_Check(NewRule(1, "01**"), false);
    FBlank.AddToTree_Check(NewRule(2, "0101", "01*"), false);
    FBlank.AddToTree_Check(NewRule(3, "0102"), false);
    EXPECT_EQ(Shape(), "1(2 3)");
    // Lies inside rule 1, so the check goes on among its children. There it crosses rule 2, as
    // both take KVR 011, while rule 3 differs in KFSR and must not be listed.
    auto crossing = Rule(4, "0101", "0*1");
    EXPECT_EQ(RaisedBy([&] { FBlank.AddToTree_Check(crossing.get(), false); }),
              "Правило бланка: " + CRLF + crossing->AsString() + CRLF + "пересекается с правилами: " + CRLF + CRLF
                  + FBlank.GetRuleByID(2)->AsString());
    EXPECT_EQ(Shape(), "1(2 3)");
}

TEST_F(BlankTest, RefusalMessagesListOnlyRulesThatClashWithTheNewRule)
{
    // Loaded with two equal rules and two crossing ones: all four stay flagged.
    FBlank.XmlToTree(BlankXml({NewRule(1, "01**"), NewRule(2, "01**"), NewRule(3, "02**", "01*"),
                               NewRule(4, "02**", "0*1"), NewRule(5, "03**")}));
    ASSERT_EQ(Shape(), "1 2 3 4 5");
    // Rules 1 and 2 already carry the equality flag from loading, so a message built from flags
    // alone would list them too; only rule 5 equals this one.
    auto equal = Rule(6, "03**");
    EXPECT_EQ(RaisedBy([&] { FBlank.AddToTree_Check(equal.get(), false); }),
              "Правило бланка: " + CRLF + equal->AsString() + CRLF + "совпадает с правилом: " + CRLF + CRLF
                  + FBlank.GetRuleByID(5)->AsString());
    auto crossing = Rule(7, "03**", "1*1");   // crosses rule 5 only
    // Widening KFSR to 0*** makes the rule cross 1, 2 and 5, whose KVR is free while its own is
    // 1*1. Rules 3 and 4 need a KVR starting with 0 and stay disjoint from it.
    crossing->Coords.SetValue("KFSR_CODE", "0***");
    crossing->Coords.SetValue("KCSR_CODE", "*******");
    EXPECT_EQ(FBlank.Rules()->GetRule(4)->CompareTo(crossing.get()), 3);
    const QString message = RaisedBy([&] { FBlank.AddToTree_Check(crossing.get(), false); });
    EXPECT_TRUE(message.startsWith("Правило бланка: " + CRLF + crossing->AsString() + CRLF + "пересекается с правилами: "));
    // The expected list is worked out from CompareTo(), where 3 means crossing. Rules 3 and 4
    // carry the crossing flag because of each other, and must still be absent.
    for (const TRule* rule : *FBlank.Rules()) {
        const bool clashes = rule->CompareTo(crossing.get()) == 3;
        EXPECT_EQ(message.contains(CRLF + rule->AsString()), clashes) << rule->RowID();
    }
    // The flags themselves are left as they were.
    EXPECT_TRUE(FBlank.GetRuleByID(1)->HasEqualsRules && FBlank.GetRuleByID(2)->HasEqualsRules);
    EXPECT_TRUE(FBlank.GetRuleByID(3)->HasIntersection && FBlank.GetRuleByID(4)->HasIntersection);
}

TEST_F(BlankTest, RefusedAddOfAWiderRuleLosesNothing)
{
    // Two crossing rules, flagged on load, then a rule that contains both.
    FBlank.XmlToTree(BlankXml({NewRule(1, "01**", "01*"), NewRule(2, "01**", "0*1")}));
    ASSERT_EQ(Shape(), "1 2");
    // Contains both rules, so adding it means moving them under it. With crossings forbidden, rule
    // 2 is then refused beside rule 1, which is why the message names those two and not the new
    // rule. By that time rules may already have moved, and all of it has to be undone.
    auto wider = Rule(3, "01**", "***");
    EXPECT_EQ(RaisedBy([&] { FBlank.AddToTree_Check(wider.get(), false); }),
              "Правило бланка: " + CRLF + FBlank.GetRuleByID(2)->AsString() + CRLF + "пересекается с правилом: " + CRLF
                  + FBlank.GetRuleByID(1)->AsString());
    EXPECT_EQ(Shape(), "1 2");
    // No child may stay behind in the refused rule, or it would hold rules that the tree also
    // lists.
    EXPECT_EQ(wider->Children()->Count(), 0);
    CheckParents(FBlank.Rules());

    // The same through the list, deeper in the tree.
    TRuleList& root = *FBlank.Rules();
    // Crossings must be allowed even for this all-covering rule, because 1 and 2 cross each other
    // when they move under it.
    root.AddToTree(NewRule(4, "****"), true);
    ASSERT_EQ(Shape(), "4(1 2)");
    EXPECT_ANY_THROW(root.AddToTree(wider.get(), false));
    EXPECT_EQ(Shape(), "4(1 2)");
    CheckParents(FBlank.Rules());

    // Allowed to cross, it takes both.
    root.AddToTree(wider.release(), true);
    EXPECT_EQ(Shape(), "4(3(1 2))");
}

// The code describes the returned root rule's relation to the new one, as CompareTo() does: 1 when
// it contains the new rule, -1 when it lies inside it, 2 for an equal rule, and 0 with a null
// result when nothing is related.
TEST_F(BlankTest, CanInsertToTreeCodes)
{
    TRuleList& root = *FBlank.Rules();
    // Starts at a value outside the results checked here, so the test proves that the code is
    // written even for an empty tree.
    int code = 99;
    auto probe = Rule(9, "0101");
    EXPECT_EQ(root.CanInsertToTree(probe.get(), code), nullptr);
    EXPECT_EQ(code, 0);

    FBlank.AddToTree_Check(NewRule(1, "01**"), false);
    FBlank.AddToTree_Check(NewRule(2, "0102"), false);
    TRule* r1 = FBlank.GetRuleByID(1);
    EXPECT_EQ(root.CanInsertToTree(probe.get(), code), r1);
    EXPECT_EQ(code, 1);
    auto wide = Rule(8, "0***");
    EXPECT_EQ(root.CanInsertToTree(wide.get(), code), r1);
    EXPECT_EQ(code, -1);
    auto equalDeep = Rule(7, "0102");
    // The equal rule is 2, one level down, but the returned rule is the root 1 above it; the code
    // alone reports the equality.
    EXPECT_EQ(root.CanInsertToTree(equalDeep.get(), code), r1);
    EXPECT_EQ(code, 2);
    // The query is not free of side effects: it flags both equal rules although nothing is
    // inserted.
    EXPECT_TRUE(equalDeep->HasEqualsRules && FBlank.GetRuleByID(2)->HasEqualsRules);
    auto other = Rule(6, "02**");
    EXPECT_EQ(root.CanInsertToTree(other.get(), code), nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Shape(), "1(2)");
}

TEST_F(BlankTest, CheckedAddPlacesNarrowerAndWiderRules)
{
    FBlank.AddToTree_Check(NewRule(1, "01**"), false);
    FBlank.AddToTree_Check(NewRule(2, "0101"), false);   // directly under 1
    FBlank.AddToTree_Check(NewRule(3, "0***"), false);   // takes 1 from the root
    FBlank.AddToTree_Check(NewRule(4, "02**"), false);   // under 3
    // Rule 3 took rule 1 together with its child 2, so the subtree moved whole, and rule 4 then
    // joined rule 1 under 3.
    EXPECT_EQ(Shape(), "3(1(2) 4)");
    CheckParents(FBlank.Rules());
    // Rule 5 is disjoint from root 3 (0***). A refusal would raise and fail the test, so the false
    // result here does not stand for one.
    EXPECT_FALSE(FBlank.AddToTree_Check(NewRule(5, "1***"), false));
}

TEST_F(BlankTest, XmlToTreeRebuildsTheNesting)
{
    // The rules come narrowest first, so each one read has to adopt the tree built so far: 1, then
    // 2(1), then 3(2(1)).
    FBlank.XmlToTree(BlankXml({NewRule(1, "0101"), NewRule(2, "01**"), NewRule(3, "****")}));
    EXPECT_TRUE(FBlank.Loaded());
    EXPECT_EQ(Shape(), "3(2(1))");
    CheckParents(FBlank.Rules());
}

// Loading is more lenient than a checked add with false: clashing rules stay and are flagged
// instead of raising, and they keep their flags when a wider rule adopts them.
TEST_F(BlankTest, XmlToTreeKeepsEqualAndCrossingRulesFlagged)
{
    // Two crossing rules before one that contains both: all kept, the two flagged.
    FBlank.XmlToTree(BlankXml({NewRule(1, "01**", "01*"), NewRule(2, "01**", "0*1"), NewRule(3, "0***"),
                               NewRule(4, "02**"), NewRule(5, "02**")}));
    EXPECT_TRUE(FBlank.Loaded());
    EXPECT_EQ(Shape(), "3(1 2 4 5)");
    EXPECT_TRUE(FBlank.GetRuleByID(1)->HasIntersection && FBlank.GetRuleByID(2)->HasIntersection);
    EXPECT_TRUE(FBlank.GetRuleByID(4)->HasEqualsRules && FBlank.GetRuleByID(5)->HasEqualsRules);
    EXPECT_FALSE(FBlank.GetRuleByID(3)->HasIntersection || FBlank.GetRuleByID(3)->HasEqualsRules);
}

TEST_F(BlankTest, XmlToTreeOfAnEmptyElement)
{
    // A rule is added first so that the zero count shows loading discards the old tree. A blank
    // without rules counts as not loaded, and so does a null element.
    FBlank.AddToTree_Check(NewRule(1, "01**"), false);
    IXMLDOMDocument doc = NewDocument();
    ASSERT_TRUE(doc.loadXML("<ESTBLANK/>"));
    FBlank.XmlToTree(doc.documentElement());
    EXPECT_EQ(FBlank.Rules()->Count(), 0);
    EXPECT_FALSE(FBlank.Loaded());
    FBlank.XmlToTree(IXMLDOMElement());
    EXPECT_FALSE(FBlank.Loaded());
}

TEST_F(BlankTest, XmlToTreeRaisesForARuleWithoutID)
{
    IXMLDOMDocument doc = NewDocument();
    ASSERT_TRUE(doc.loadXML(R"(<ESTBLANK><ESTBLANK ID="1" KFSR_MASK="01**"/><RULE CAPTION="x"/><ESTBLANK ID="3"/></ESTBLANK>)"));
    // The complaint is about the missing ID, not the RULE tag. Reading stops there: rule 1 stays
    // in the tree, rule 3 is not reached and the blank does not count as loaded, so a caller that
    // needs its old rules must protect them itself.
    EXPECT_EQ(RaisedBy([&] { FBlank.XmlToTree(doc.documentElement()); }),
              "Отсутствует идентификатор правила в XML: " + CRLF + R"(<RULE CAPTION="x"/>)");
    EXPECT_EQ(Shape(), "1");
    EXPECT_FALSE(FBlank.Loaded());

    ASSERT_TRUE(doc.loadXML(R"(<ESTBLANK><ESTBLANK ID="abc"/></ESTBLANK>)"));
    // An ID that is present but not a number gets its own message, distinct from the one for a
    // missing ID.
    EXPECT_EQ(RaisedBy([&] { FBlank.XmlToTree(doc.documentElement()); }),
              "Неверный идентификатор правила в XML: " + CRLF + R"(<ESTBLANK ID="abc"/>)");
}

// Nesting is not stored in the XML. Each rule is written as a childless element, a parent followed
// by its subtree, and XmlToTree() works the tree out again from the masks.
TEST_F(BlankTest, TreeToXmlWritesFlatParentsFirstAndReadsBack)
{
    FBlank.XmlToTree(BlankXml({NewRule(1, "0101"), NewRule(2, "01**"), NewRule(3, "02**"), NewRule(4, "0201")}));
    ASSERT_EQ(Shape(), "2(1) 3(4)");
    IXMLDOMDocument doc = NewDocument();
    IXMLDOMElement root = doc.appendChild(doc.createElement("ESTBLANK"));
    FBlank.TreeToXml(root);
    QStringList ids;
    for (const IXMLDOMElement& element : root.childElements()) {
        EXPECT_EQ(element.tagName(), "ESTBLANK");
        EXPECT_FALSE(element.hasChildNodes());
        ids << element.attribute("ID");
    }
    EXPECT_EQ(ids, QStringList({"2", "1", "3", "4"}));

    TBlank read;
    read.XmlToTree(root);
    EXPECT_EQ(Shape(read.Rules()), "2(1) 3(4)");
    // CompareTo() gives 2 for equal rules, so the masks are compared as well as the shape.
    for (const qint64 id : {1, 2, 3, 4})
        EXPECT_EQ(read.GetRuleByID(id)->CompareTo(FBlank.GetRuleByID(id)), 2) << id;
}

// Rules that no line can match together, though their recipient and grant
// relations cross: C (recipient 5, KFSR 011*) and D (grant 9, KFSR 02**), each
// under a wider rule, P (01**) and Q (02**).
class CrossingKindsBlank : public BlankTest
{
protected:
    // A null pointer becomes a Null variant, which the kind 0 rules below use because they name no
    // recipient or grant.
    static TRule* NewKindRule(qint64 ID, const QString& KFSR, int RecipientKind, const char* Recipient, int GrantKind,
                              const char* Grant)
    {
        TRule* rule = NewRule(ID, KFSR);
        rule->Recipient_kind = RecipientKind;
        rule->Recipient_id = Recipient ? Variant(QString::fromUtf8(Recipient)) : Variant::Null();
        rule->Purposefulgrant_kind = GrantKind;
        rule->Purposefulgrant_id = Grant ? Variant(QString::fromUtf8(Grant)) : Variant::Null();
        return rule;
    }
    // Each call makes a new rule that the caller owns, so the same four can be built again for
    // every reading order.
    static TRule* P() { return NewKindRule(1, "01**", 0, nullptr, 0, nullptr); }
    static TRule* C() { return NewKindRule(2, "011*", 2, "5", 0, nullptr); }
    static TRule* D() { return NewKindRule(3, "02**", 0, nullptr, 2, "9"); }
    static TRule* Q() { return NewKindRule(4, "02**", 0, nullptr, 0, nullptr); }

    // The tree with siblings in ID order, each rule's flags after it.
    static QString Tree(const TRuleList* List)
    {
        // Sorts a copy, because sibling order depends on the order of insertion. With "x" for
        // crossing and "=" for equal, a result such as "1(2) 4(3)" also states that no rule is
        // flagged.
        std::vector<const TRule*> rules(List->begin(), List->end());
        std::sort(rules.begin(), rules.end(), [](const TRule* a, const TRule* b) { return a->RowID() < b->RowID(); });
        QStringList parts;
        for (const TRule* rule : rules) {
            QString part = QString::number(rule->RowID());
            if (rule->HasIntersection)
                part += "x";
            if (rule->HasEqualsRules)
                part += "=";
            if (rule->Children()->Count() > 0)
                part += "(" + Tree(rule->Children()) + ")";
            parts << part;
        }
        return parts.join(" ");
    }
};

TEST_F(CrossingKindsBlank, RulesThatALaterSegmentSeparatesAreDisjoint)
{
    // C fixes the recipient and leaves the grant free, D does the reverse, so taken alone those
    // two parts cross. KFSR 011* against 02** has no common code, and that has to win with 0 in
    // both directions.
    std::unique_ptr<TRule> c(C()), d(D()), p(P());
    EXPECT_EQ(c->CompareTo(d.get()), 0);
    EXPECT_EQ(d->CompareTo(c.get()), 0);
    // A crossing that no segment separates stays an intersection.
    d->Coords.SetValue("KFSR_CODE", "01**");
    // Now a line with recipient 5, grant 9 and KFSR 0110 fits both rules, while changing either
    // the grant or the recipient leaves only one that fits.
    EXPECT_EQ(c->CompareTo(d.get()), 3);
    EXPECT_EQ(d->CompareTo(c.get()), 3);
    // Recipient and grant cross, a segment contains: still 3; the rest as before.
    d->Coords.SetValue("KFSR_CODE", "0***");
    EXPECT_EQ(c->CompareTo(d.get()), 3);
    EXPECT_EQ(p->CompareTo(c.get()), 1);
    EXPECT_EQ(c->CompareTo(p.get()), -1);
}

TEST_F(CrossingKindsBlank, ABlankReadsAsOneTreeInAnyOrderAndAfterARoundTrip)
{
    // Indexes into makers. The order {1, 2, 0, 3} reads C, D, P, Q, so C and D meet at the root
    // before either wider rule exists; a false crossing there would leave an "x" in the result.
    const std::vector<std::vector<int>> orders = {{0, 1, 2, 3}, {1, 2, 0, 3}, {2, 1, 3, 0}, {3, 2, 1, 0}, {1, 3, 2, 0}};
    const std::function<TRule*()> makers[] = {P, C, D, Q};
    for (const std::vector<int>& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        IXMLDOMDocument doc = NewDocument();
        IXMLDOMElement root = doc.appendChild(doc.createElement("ESTBLANK"));
        for (int i : order) {
            std::unique_ptr<TRule> rule(makers[i]());
            rule->AssignToXml(root.appendChild(doc.createElement("ESTBLANK")));
        }
        TBlank blank;
        blank.XmlToTree(root);
        EXPECT_EQ(Tree(blank.Rules()), "1(2) 4(3)");

        // The second pass reads what the first one wrote, so its input order is that of the
        // finished tree and not the one under test.
        IXMLDOMDocument written = NewDocument();
        IXMLDOMElement writtenRoot = written.appendChild(written.createElement("ESTBLANK"));
        blank.TreeToXml(writtenRoot);
        TBlank again;
        again.XmlToTree(writtenRoot);
        EXPECT_EQ(Tree(again.Rules()), "1(2) 4(3)");
    }
}

// Without P and Q the two rules share the root level, so the check compares them directly and must
// neither raise nor set a flag.
TEST_F(CrossingKindsBlank, CheckedAddAcceptsARuleThatOverlapsNothing)
{
    FBlank.AddToTree_Check(C(), false);
    TRule* d = D();
    EXPECT_NO_THROW(FBlank.AddToTree_Check(d, false));
    EXPECT_EQ(Tree(FBlank.Rules()), "2 3");
    EXPECT_EQ(d->Parent(), FBlank.Rules());
}

TEST_F(BlankTest, TreeToXmlOfAnEmptyBlankWritesNothing)
{
    IXMLDOMDocument doc = NewDocument();
    IXMLDOMElement root = doc.appendChild(doc.createElement("ESTBLANK"));
    FBlank.TreeToXml(root);
    // The caller's root element stays as it was, without children or attributes.
    EXPECT_EQ(doc.xml(), "<ESTBLANK/>");
}

TEST_F(BlankTest, RemoveRuleReplacesItsChildren)
{
    FBlank.XmlToTree(BlankXml({NewRule(1, "0101"), NewRule(2, "0102"), NewRule(3, "01**"), NewRule(4, "02**")}));
    ASSERT_EQ(Shape(), "3(1 2) 4");
    TRule* removed = FBlank.GetRuleByID(3);
    EXPECT_TRUE(FBlank.Rules()->RemoveRule(removed));
    // Last child first, at the removed rule's level; the rule itself is the caller's.
    EXPECT_EQ(Shape(), "4 2 1");
    EXPECT_EQ(removed->Children()->Count(), 0);
    EXPECT_EQ(removed->Parent(), nullptr);
    CheckParents(FBlank.Rules());

    // Re-added, it takes its children back.
    FBlank.AddToTree_Check(removed, false);
    // The children are adopted in their present order, so 2 stays ahead of 1 and the original 3(1
    // 2) is not restored exactly.
    EXPECT_EQ(Shape(), "4 3(2 1)");

    TRule* deep = FBlank.GetRuleByID(1);
    // Called on the root list although the rule sits under 3: removal searches the whole tree. The
    // caller then owns the rule, hence the delete.
    EXPECT_TRUE(FBlank.Rules()->RemoveRule(deep));
    EXPECT_EQ(Shape(), "4 3(2)");
    delete deep;

    auto stray = Rule(9, "0303");
    EXPECT_FALSE(FBlank.Rules()->RemoveRule(stray.get()));
    EXPECT_EQ(Shape(), "4 3(2)");
}

TEST_F(BlankTest, LookupsOverTheTree)
{
    FBlank.XmlToTree(BlankXml({NewRule(1, "0***"), NewRule(2, "01**"), NewRule(3, "0101"), NewRule(4, "02**"),
                               NewRule(5, "1***")}));
    ASSERT_EQ(Shape(), "1(2(3) 4) 5");

    std::vector<TRule*> all;
    FBlank.GetAllRules(all);
    QStringList order;
    for (const TRule* rule : all)
        order << QString::number(rule->RowID());
    // The order is level by level, 1 5, then 2 4, then 3, unlike TreeToXml(), which finishes one
    // subtree before the next.
    EXPECT_EQ(order, QStringList({"1", "5", "2", "4", "3"}));

    EXPECT_EQ(FBlank.GetRuleByID(3)->RowID(), 3);
    EXPECT_EQ(FBlank.GetRuleByID(42), nullptr);

    auto inner = Rule(9, "0102");
    // The deepest containing rule wins: 0102 lies in both 1 (0***) and 2 (01**), and 2 is
    // returned. An equal rule counts as outer too, as the next lookup shows.
    EXPECT_EQ(FBlank.GetOuterRule(inner.get()), FBlank.GetRuleByID(2));
    auto equal = Rule(9, "0101");
    EXPECT_EQ(FBlank.GetOuterRule(equal.get()), FBlank.GetRuleByID(3));
    auto outside = Rule(9, "2***");
    EXPECT_EQ(FBlank.GetOuterRule(outside.get()), nullptr);

    EXPECT_EQ(FBlank.Rules()->GetAcceptingRule(LineRule(R"(RECIPIENT_ID="5" KFSR_CODE="0101")").get()), FBlank.GetRuleByID(3));
    // KFSR 0301 fits 0*** but neither 01** nor 02**, so the search stops at rule 1, while 2101
    // fits no root and gives null.
    EXPECT_EQ(FBlank.Rules()->GetAcceptingRule(LineRule(R"(RECIPIENT_ID="5" KFSR_CODE="0301")").get()), FBlank.GetRuleByID(1));
    EXPECT_EQ(FBlank.Rules()->GetAcceptingRule(LineRule(R"(RECIPIENT_ID="5" KFSR_CODE="2101")").get()), nullptr);
}

TEST_F(BlankTest, CheckDetailRuleAgainstTheUpperBlank)
{
    FBlank.AddToTree_Check(NewRule(1, "01**", "0**"), false);
    TRule* outer = FBlank.GetRuleByID(1);

    auto detailed = Rule(2, "012*", "01*");
    EXPECT_TRUE(FBlank.Rules()->CheckDetailRule(detailed.get(), true));
    auto same = Rule(3, "01**", "0**");
    EXPECT_TRUE(FBlank.Rules()->CheckDetailRule(same.get(), true));

    // Inside the outer rule by the padded comparison, but freeing an earlier position.
    auto freer = Rule(4, "0123", "*1");
    // Both conditions are asserted because the case needs the two comparisons to disagree:
    // CompareTo() puts the rule inside the outer one and CompareDetail() rejects it.
    ASSERT_EQ(outer->CompareTo(freer.get()), 1);
    ASSERT_FALSE(outer->CompareDetail(freer.get()));
    // With false the check still returns true here, so the loss of detail shows only when raising
    // is requested. A rule outside the blank differs: false makes the check return false.
    EXPECT_TRUE(FBlank.Rules()->CheckDetailRule(freer.get(), false));
    EXPECT_EQ(RaisedBy([&] { FBlank.Rules()->CheckDetailRule(freer.get(), true); }),
              "Вышестояще правило: " + CRLF + outer->AsString() + CRLF + "является более подробным нижестоящему правилу: "
                  + CRLF + freer->AsString());

    // KFSR 0*** also takes codes such as 0200, which the outer 01** does not allow.
    auto outside = Rule(5, "0***");
    EXPECT_FALSE(FBlank.Rules()->CheckDetailRule(outside.get(), false));
    EXPECT_EQ(RaisedBy([&] { FBlank.Rules()->CheckDetailRule(outside.get(), true); }),
              "Правило: " + CRLF + outside->AsString() + CRLF + "выходит за пределы вышестоящего бланка");
}

}

// One blank rule: the relation algebra, line matching and forcing, editor
// masks and conversions, its text and its XML forms.
#include "BlankFixture.h"

#include "Veskar/ReferenceEdit.h"
#include "xml/XmlCompare.h"

using namespace PlanDoc_Utils;

namespace {

// Pins how masks and rules built from positional masks are compared, matched against budget lines,
// forced onto XML rows and converted for editing. Relations share one result scale: 2 equal, 1 the
// left side is wider, -1 it is narrower, 0 nothing in common, 3 a partial overlap. Character
// relations are folded into a relation of whole masks, and CompareTo answers on the same scale for
// recipient, grant and code segments together. The RuleTest cases take their rules and budget
// lines from the helpers of BlankFixture, and the table tests name the failing row in the message.
TEST(MaskRelationTest, CharacterRelationTable)
{
    // Kind 0 is '*', 1 is '-' and 2 is a fixed value. '-' ranks wider than '*', and '*' wider than
    // a fixed value, so differing kinds decide alone. The values count only between two fixed
    // ones: '5' against '6' gives 0.
    struct { int kA, kB; QChar a, b; int expected; } cases[] = {
        {0, 0, '*', '*', 2}, {0, 1, '*', '-', -1}, {0, 2, '*', '5', 1},
        {1, 0, '-', '*', 1}, {1, 1, '-', '-', 2}, {1, 2, '-', '5', 1},
        {2, 0, '5', '*', -1}, {2, 1, '5', '-', -1}, {2, 2, '5', '5', 2},
        {2, 2, '5', '6', 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskCharRelation(c.kA, c.kB, c.a, c.b), c.expected) << c.kA << "," << c.kB;

    // Ids compare by value; Null equals only Null.
    EXPECT_EQ(MaskCharRelation(2, 2, Variant("7"), Variant("07")), 2);
    EXPECT_EQ(MaskCharRelation(2, 2, Variant("7"), Variant("8")), 0);
    EXPECT_EQ(MaskCharRelation(2, 2, Variant::Null(), Variant("0")), 0);
    EXPECT_EQ(MaskCharRelation(2, 2, Variant::Null(), Variant::Null()), 2);
    // A Null next to kind 0 is not compared with anything: the free side is simply wider than the
    // single id.
    EXPECT_EQ(MaskCharRelation(0, 2, Variant::Null(), Variant("8")), 1);
}

TEST(MaskRelationTest, MergeTable)
{
    // 2 is neutral and keeps the other operand, while 1 and -1 survive as long as no opposite
    // arrives. 1 with -1 becomes 3, because each side is then wider somewhere. 0 wins even over 3,
    // and the result true tells the caller to stop folding once 0 or 3 is reached.
    struct { int acc, r, expected; bool stop; } cases[] = {
        {0, 2, 0, true}, {2, 0, 0, true}, {3, 0, 0, true}, {0, 3, 0, true},
        {3, 2, 3, true}, {1, 3, 3, true},
        {-1, 1, 3, true}, {1, -1, 3, true},
        {2, 1, 1, false}, {2, -1, -1, false}, {2, 2, 2, false},
        {1, 2, 1, false}, {1, 1, 1, false}, {-1, -1, -1, false}, {-1, 2, -1, false},
    };
    for (const auto& c : cases) {
        // The first argument is both input and output, so the loop works on a copy and keeps the
        // starting value for the failure message.
        int acc = c.acc;
        EXPECT_EQ(MergeRelation(acc, c.r), c.stop) << c.acc << "+" << c.r;
        EXPECT_EQ(acc, c.expected) << c.acc << "+" << c.r;
    }
}

TEST(MaskRelationTest, CodeMasksBothWays)
{
    // The fold runs left to right over masks of equal length: surrounding whitespace does not
    // count and the shorter mask is padded with "0" on the left. For "01*" and "0*1" the positions
    // give 2, -1, 1, which merge to 3. For "-1" and "*2" they give 1, then 0, and the 0 wins.
    struct { const char* a; const char* b; int ab; int ba; } cases[] = {
        {"01**", "0123", 1, -1},
        {"01*", "0*1", 3, 3},
        {"012", "013", 0, 0},
        {"0-", "0*", 1, -1},
        {" 12", "012", 2, 2},
        {"12\t", "012", 2, 2},
        {"", "", 2, 2},
        {"1", "***", -1, 1},          // "001" inside "***"
        {"0*3", "*04", 3, 3},         // the fold stops at 3 before the disjoint position
        {"-1", "*2", 0, 0},
        {"1**", "2--", 0, 0},
        {"01-", "01-", 2, 2},
    };
    for (const auto& c : cases) {
        // Swapping the operands must flip 1 and -1 and leave 0, 2 and 3 as they are, so both
        // orders are checked.
        EXPECT_EQ(CompareCodeMasks(QString(c.a), QString(c.b)), c.ab) << c.a << " to " << c.b;
        EXPECT_EQ(CompareCodeMasks(QString(c.b), QString(c.a)), c.ba) << c.b << " to " << c.a;
    }
}

class RuleTest : public BlankFixture {};

TEST_F(RuleTest, NewRuleHasEmptyMasksOfTheProfile)
{
    TRule rule(12);
    EXPECT_EQ(rule.RowID(), 12);
    // The order of this list matters: it is also the order of the segments in the rule's text and
    // of the mask attributes in its XML.
    EXPECT_EQ(rule.KBKFields.ToStringList(), QStringList({"KFSR_CODE", "KCSR_CODE", "KVR_CODE"}));
    EXPECT_EQ(rule.GetMaskForField("KFSR_CODE"), "****");
    // The same segment answers to two names, the field name ending in _CODE and the attribute name
    // ending in _MASK. A new rule holds one '*' per code position, so it restricts no segment.
    EXPECT_EQ(rule.GetMaskByName("KCSR_MASK"), "*******");
    EXPECT_EQ(rule.GetMaskForField("KVR_CODE"), "***");
    EXPECT_EQ(rule.GetDefPurposefulGrantId(), 44);
    EXPECT_EQ(rule.Recipient_kind, 0);
    EXPECT_EQ(rule.Purposefulgrant_kind, 0);
    EXPECT_FALSE(rule.HasIntersection || rule.HasEqualsRules);
    EXPECT_EQ(rule.Children()->Count(), 0);
}

TEST_F(RuleTest, CompareToBothWays)
{
    // The recipient is merged with the segments. In "recipient against segment" the first rule is
    // wider by recipient (any against one) but narrower by code ("0123" against "01**"), which
    // makes 3. Two different recipients give 0 even where one mask contains the other, since no
    // line can satisfy both rules.
    struct { const char* name; QString kfsrA, kvrA; int rkA; Variant ridA; QString kfsrB, kvrB; int rkB; Variant ridB; int ab, ba; } cases[] = {
        {"wider segment", "01**", "***", 0, {}, "0123", "***", 0, {}, 1, -1},
        {"equal", "01**", "1*-", 0, {}, "01**", "1*-", 0, {}, 2, 2},
        {"disjoint segment", "01**", "***", 0, {}, "02**", "***", 0, {}, 0, 0},
        {"across segments", "01**", "123", 0, {}, "0123", "***", 0, {}, 3, 3},
        {"recipient '-' wider than '*'", "01**", "***", 1, {}, "01**", "***", 0, {}, 1, -1},
        {"one recipient inside any", "0123", "***", 0, {}, "0123", "***", 2, Variant("5"), 1, -1},
        {"two recipients", "01**", "***", 2, Variant("5"), "01**", "***", 2, Variant("6"), 0, 0},
        {"two recipients whatever the masks", "01**", "***", 2, Variant("5"), "0123", "***", 2, Variant("6"), 0, 0},
        {"same recipient by value", "01**", "***", 2, Variant("5"), "01**", "***", 2, Variant("05"), 2, 2},
        {"recipient against segment", "0123", "***", 0, {}, "01**", "***", 2, Variant("5"), 3, 3},
    };
    for (const auto& c : cases) {
        auto a = Rule(1, c.kfsrA, c.kvrA);
        // Kind 0 means any recipient, 1 none and 2 the one in Recipient_id. The ids stay Null for
        // the first two kinds.
        a->Recipient_kind = c.rkA;
        a->Recipient_id = c.ridA;
        auto b = Rule(2, c.kfsrB, c.kvrB);
        b->Recipient_kind = c.rkB;
        b->Recipient_id = c.ridB;
        EXPECT_EQ(a->CompareTo(b.get()), c.ab) << c.name;
        EXPECT_EQ(b->CompareTo(a.get()), c.ba) << c.name << " (reversed)";
    }
}

TEST_F(RuleTest, CompareToGrantAndMissingSegment)
{
    auto a = Rule(1, "01**");
    auto b = Rule(2, "01**");
    a->Purposefulgrant_kind = 2;
    a->Purposefulgrant_id = "9";
    // The receiver still has grant kind 0, so it is wider than a rule bound to one grant while
    // everything else is equal.
    EXPECT_EQ(b->CompareTo(a.get()), 1);
    b->Purposefulgrant_kind = 2;
    b->Purposefulgrant_id = "8";
    // Both rules now name a grant, and 8 against 9 shares no line, whatever the equal masks say.
    EXPECT_EQ(b->CompareTo(a.get()), 0);

    // A segment the other rule lacks compares as the empty text (left-padded with "0").
    auto c = Rule(3, "01**");
    auto d = Rule(4, "01**");
    d->Coords.SetValue("KVR_CODE", "");
    // The empty text becomes "000", and "***" is wider than that. An empty segment is therefore
    // narrow in a comparison, not free.
    EXPECT_EQ(c->CompareTo(d.get()), 1);
}

TEST_F(RuleTest, AcceptTable)
{
    // A line passes only if code, recipient and grant all fit. Kind 0 demands a recipient other
    // than 0, while kind 1 takes a missing id and 0 alike. Grant kind 1 takes a line with no grant
    // or with the default 44, and 45 fails. A kind outside the known values refuses the line
    // instead of acting as "any". '-' in a mask lets a digit through just as '*' does: "-***"
    // takes 9999.
    struct { const char* name; QString kfsr; int rk; Variant rid; int gk; Variant gid; QString line; bool expected; } cases[] = {
        {"code fits", "01**", 0, {}, 0, {}, R"(RECIPIENT_ID="5" KFSR_CODE="0123")", true},
        {"code differs", "01**", 0, {}, 0, {}, R"(RECIPIENT_ID="5" KFSR_CODE="0223")", false},
        {"one-digit code", "01**", 0, {}, 0, {}, R"(RECIPIENT_ID="5" KFSR_CODE="0")", false},
        {"dotted code", "01**", 0, {}, 0, {}, R"(RECIPIENT_ID="5" KFSR_CODE="01.23")", true},
        {"free mask, no code", "*1**", 0, {}, 0, {}, R"(RECIPIENT_ID="5")", true},
        {"absent level, any code", "-***", 0, {}, 0, {}, R"(RECIPIENT_ID="5" KFSR_CODE="9999")", true},
        {"any recipient needs one", "****", 0, {}, 0, {}, R"(KFSR_CODE="0123")", false},
        {"any recipient, not 0", "****", 0, {}, 0, {}, R"(RECIPIENT_ID="0")", false},
        {"no recipient", "****", 1, {}, 0, {}, R"(KFSR_CODE="0123")", true},
        {"no recipient, 0", "****", 1, {}, 0, {}, R"(RECIPIENT_ID="0")", true},
        {"no recipient, one given", "****", 1, {}, 0, {}, R"(RECIPIENT_ID="5")", false},
        {"that recipient", "****", 2, Variant("5"), 0, {}, R"(RECIPIENT_ID="05")", true},
        {"another recipient", "****", 2, Variant("5"), 0, {}, R"(RECIPIENT_ID="6")", false},
        {"unknown recipient kind", "****", 3, {}, 0, {}, R"(RECIPIENT_ID="5")", false},
        {"default grant, none", "****", 0, {}, 1, {}, R"(RECIPIENT_ID="5")", true},
        {"default grant, the default", "****", 0, {}, 1, {}, R"(RECIPIENT_ID="5" PURPOSEFULGRANT_ID="44")", true},
        {"default grant, another", "****", 0, {}, 1, {}, R"(RECIPIENT_ID="5" PURPOSEFULGRANT_ID="45")", false},
        {"that grant", "****", 0, {}, 2, Variant("9"), R"(RECIPIENT_ID="5" PURPOSEFULGRANT_ID="9")", true},
        {"that grant, none", "****", 0, {}, 2, Variant("9"), R"(RECIPIENT_ID="5")", false},
        {"unknown grant kind", "****", 0, {}, 4, {}, R"(RECIPIENT_ID="5")", false},
    };
    for (const auto& c : cases) {
        auto rule = Rule(1, c.kfsr);
        rule->Recipient_kind = c.rk;
        rule->Recipient_id = c.rid;
        rule->Purposefulgrant_kind = c.gk;
        rule->Purposefulgrant_id = c.gid;
        EXPECT_EQ(rule->Accept(LineRule(c.line).get()), c.expected) << c.name;
    }
}

TEST_F(RuleTest, AcceptReadsEveryIdOneWay)
{
    // An id that is not a whole number is neither 0 nor Null; ids are equal
    // when both read as the same 64-bit integer, else when their texts are.
    struct { const char* id; bool any; bool none; bool isZero; } cases[] = {
        {"0.4", true, false, false}, {"0,0", true, false, false}, {"0 ", true, false, false},
        {"1e-9", true, false, false}, {"0", false, true, true}, {"00", false, true, true},
        {"5", true, false, false},
    };
    // These four rules cover the ways a recipient id is judged: any, none, exactly 0, and exactly
    // the id of the line.
    auto any = Rule(1, "****");
    auto none = Rule(2, "****");
    none->Recipient_kind = 1;
    auto zero = Rule(3, "****");
    zero->Recipient_kind = 2;
    zero->Recipient_id = "0";
    auto same = Rule(4, "****");
    same->Recipient_kind = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto line = LineRule(QStringLiteral(R"(RECIPIENT_ID="%1")").arg(QString::fromUtf8(c.id)));
        // The rule and the line get the same text, so this rule must accept the line even when the
        // text is no integer and only the comparison of texts can match.
        same->Recipient_id = QString::fromUtf8(c.id);
        EXPECT_EQ(any->Accept(line.get()), c.any);
        EXPECT_EQ(none->Accept(line.get()), c.none);
        EXPECT_EQ(zero->Accept(line.get()), c.isZero);
        EXPECT_TRUE(same->Accept(line.get()));
        // The relation of two one-id rules judges the id the same way.
        EXPECT_EQ(zero->CompareTo(same.get()), c.isZero ? 2 : 0);
    }
    // The rule's text reads such an id as no number (-1).
    FStdDM.SetOrgCaption(-1, "(не число)");
    same->Recipient_id = "0.4";
    EXPECT_TRUE(same->AsString().contains("Б/П: (не число)")) << same->AsString().toStdString();
}

TEST_F(RuleTest, AcceptWalksTheRawCode)
{
    auto rule = Rule(1, "01**");
    auto line = Rule(2, "0");   // a code shorter than the positions walked
    // The default kind 0 needs a recipient other than 0. Without this id the line would be refused
    // for its recipient and the code would not be what is tested.
    line->Recipient_id = "5";
    // The mask fixes "1" at the second position, where the code "0" has no character, so the line
    // is refused.
    EXPECT_FALSE(rule->Accept(line.get()));
    line->Coords.SetValue("KFSR_CODE", "01");
    // With "01" both fixed positions match, and the two positions past the end of the code are
    // '*', which need no character.
    EXPECT_TRUE(rule->Accept(line.get()));
    auto any = Rule(3, "*123");
    line->Coords.SetValue("KFSR_CODE", "");
    // An empty code passes this mask, which starts with '*', although its later positions are
    // fixed.
    EXPECT_TRUE(any->Accept(line.get()));
}

TEST_F(RuleTest, BudgetLineRule)
{
    // An empty or missing id turns into kind 1 with a Null id, a given one into kind 2. The code
    // "102" is padded on the left to the four positions of its field. An empty code (KVR) and an
    // absent one (KCSR) both become free masks.
    auto line = LineRule(R"(CAPTION="x" RECIPIENT_ID="" PURPOSEFULGRANT_ID="9" KFSR_CODE="102" KVR_CODE="")");
    EXPECT_EQ(line->Caption, "x");
    EXPECT_EQ(line->Recipient_kind, 1);
    EXPECT_TRUE(VarIsNull(line->Recipient_id));
    EXPECT_EQ(line->Purposefulgrant_kind, 2);
    EXPECT_EQ(VarToStr(line->Purposefulgrant_id), "9");
    EXPECT_EQ(line->GetMaskForField("KFSR_CODE"), "0102");
    EXPECT_EQ(line->GetMaskForField("KCSR_CODE"), "*******");
    EXPECT_EQ(line->GetMaskForField("KVR_CODE"), "***");
}

TEST_F(RuleTest, ForceRowTable)
{
    // The code is first padded on the left to the mask length, then fixed positions overwrite it,
    // '*' keeps its digit and '-' writes 0. With "01*-", "9" becomes "0009" and then "0100", and
    // "7777" becomes "0170". In a code longer than the mask the positions count from the left and
    // the rest stays. Recipient kind 1 writes an explicit 0, while kind 0 leaves the attribute
    // alone.
    struct { const char* name; QString mask; int rk; Variant rid; int gk; Variant gid; QString line; QString expected; } cases[] = {
        {"short code padded", "01*-", 0, {}, 0, {}, R"(<L KFSR_CODE="9"/>)", R"(<L KFSR_CODE="0100"/>)"},
        {"free position kept", "01*-", 0, {}, 0, {}, R"(<L KFSR_CODE="7777"/>)", R"(<L KFSR_CODE="0170"/>)"},
        {"longer code keeps its tail", "0*", 0, {}, 0, {}, R"(<L KFSR_CODE="12345"/>)", R"(<L KFSR_CODE="02345"/>)"},
        {"no recipient", "****", 1, {}, 0, {}, R"(<L RECIPIENT_ID="5" KFSR_CODE="1234"/>)", R"(<L RECIPIENT_ID="0" KFSR_CODE="1234"/>)"},
        {"that recipient", "****", 2, Variant("6"), 0, {}, R"(<L RECIPIENT_ID="5"/>)", R"(<L RECIPIENT_ID="6" KFSR_CODE="0000"/>)"},
        {"any recipient left", "****", 0, {}, 0, {}, R"(<L RECIPIENT_ID="5"/>)", R"(<L RECIPIENT_ID="5" KFSR_CODE="0000"/>)"},
        {"default grant", "****", 0, {}, 1, {}, R"(<L KFSR_CODE="1"/>)", R"(<L KFSR_CODE="0001" PURPOSEFULGRANT_ID="44"/>)"},
        {"that grant", "****", 0, {}, 2, Variant("9"), R"(<L PURPOSEFULGRANT_ID="1"/>)", R"(<L PURPOSEFULGRANT_ID="9" KFSR_CODE="0000"/>)"},
    };
    for (const auto& c : cases) {
        auto rule = Rule(1, c.mask);
        // Forcing writes a code for each field in this list, even when the row has none. Cutting
        // it to one field keeps the other two out of the expected rows.
        rule->KBKFields.SetStringList({"KFSR_CODE"});
        rule->Recipient_kind = c.rk;
        rule->Recipient_id = c.rid;
        rule->Purposefulgrant_kind = c.gk;
        rule->Purposefulgrant_id = c.gid;
        IXMLDOMDocument doc = NewDocument();
        ASSERT_TRUE(doc.loadXML(c.line));
        rule->ForceXMLRow(doc.documentElement());
        IXMLDOMDocument expected = NewDocument();
        ASSERT_TRUE(expected.loadXML(c.expected));
        EXPECT_TRUE(XmlEqual(doc.documentElement(), expected.documentElement())) << c.name << ": " << doc.xml().toStdString();
    }
}

TEST_F(RuleTest, ForceXmlEveryDescendantOfTheTag)
{
    auto rule = Rule(1, "01**", "1*-");
    IXMLDOMDocument doc = NewDocument();
    // The root is itself a ROW but is only the place where the search starts, so it must stay
    // unchanged. One ROW sits a level deeper, and another has no attributes at all.
    ASSERT_TRUE(doc.loadXML(R"(<ROW KFSR_CODE="9999"><DATA><ROW KFSR_CODE="9999" KVR_CODE="999"/></DATA><OTHER KFSR_CODE="9999"/><ROW/></ROW>)"));
    rule->ForceXML(doc.documentElement(), "ROW");
    // The text comparison also fixes the attribute order: codes already on the row keep their
    // place and new ones follow in field order. Hence KCSR_CODE comes after KVR_CODE in the first
    // row and before it in the second.
    EXPECT_EQ(doc.xml(), R"(<ROW KFSR_CODE="9999"><DATA><ROW KFSR_CODE="0199" KVR_CODE="190" KCSR_CODE="0000000"/></DATA>)"
                         R"(<OTHER KFSR_CODE="9999"/><ROW KFSR_CODE="0100" KCSR_CODE="0000000" KVR_CODE="100"/></ROW>)");
}

TEST_F(RuleTest, MakeEditMaskTable)
{
    // Fixed characters and '-' become literals escaped with a backslash, and '*' becomes the digit
    // slot 9. KFSR_CODE also gets the dot of its code format as a literal. canEdit is true when at
    // least one '*' is left to type into.
    struct { QString field; QString mask; QString expected; bool canEdit; } cases[] = {
        {"KFSR_CODE", "01**", "\\0\\1\\.99;1;*", true},
        {"KFSR_CODE", "0102", "\\0\\1\\.\\0\\2;1;*", false},
        {"KFSR_CODE", "0-**", "\\0\\-\\.99;1;*", true},
        {"KVR_CODE", "1*-", "\\19\\-;1;*", true},
        {"KVR_CODE", "---", "\\-\\-\\-;1;*", false},
    };
    for (const auto& c : cases) {
        auto rule = Rule(1, "****");
        rule->Coords.SetValue(c.field, c.mask);
        // Starting from the opposite value makes the check fail if MakeEditMask leaves the flag
        // unset.
        bool canEdit = !c.canEdit;
        EXPECT_EQ(rule->MakeEditMask(c.field, canEdit), c.expected) << c.mask.toStdString();
        EXPECT_EQ(canEdit, c.canEdit) << c.mask.toStdString();
    }
}

TEST_F(RuleTest, CodeEditorConversionBothWays)
{
    TReferenceEdit edit;
    // The rule is handed only the edit and the value, so the edit has to carry the name of the
    // dictionary before the conversion.
    edit.SetRefName("KFSR");
    // Both directions take only the '*' positions from the input. Fixed positions come from the
    // mask and '-' gives 0: with "0-*-", "1234" becomes "0030". Text for the editor carries the
    // dot, the stored value does not. Short input is aligned right, so "5" is read as "0005" and
    // the mask "01**" turns it into "0105".
    struct { QString mask; bool toReference; Variant in; QString out; } cases[] = {
        {"01**", false, Variant("0123"), "01.23"},
        {"01**", false, Variant("0523"), "01.23"},   // fixed positions come from the rule
        {"01**", false, Variant("23"), "01.23"},
        {"0-**", false, Variant("0123"), "00.23"},
        {"01**", true, Variant("01.23"), "0123"},
        {"01**", true, Variant("5"), "0105"},         // right-aligned to the typed text
        {"01**", true, Variant("01. 3"), "0103"},     // a blank reads as "0"
        {"0-*-", true, Variant("1234"), "0030"},
        {"01**", true, Variant(""), "0100"},
    };
    for (const auto& c : cases) {
        auto rule = Rule(1, c.mask);
        Variant value = c.in;
        rule->CodeEditRefToEdit(&edit, value, c.toReference);
        EXPECT_EQ(VarToStr(value), c.out) << c.mask.toStdString() << (c.toReference ? " to value " : " to text ")
                                          << VarToStr(c.in).toStdString();
    }
    auto rule = Rule(1, "01**");
    Variant none = Variant::Null();
    rule->CodeEditRefToEdit(&edit, none, false);
    // Null stays Null. It is not filled up to "01.00" from the mask as a short code would be.
    EXPECT_TRUE(VarIsNull(none));
}

TEST_F(RuleTest, CompareDetailTable)
{
    // A child must not be looser than its upper rule at any place these rows vary. Here '-' is as
    // loose as '*', unlike in CompareTo, where the two differ.
    struct { const char* name; QString upper; int upperRk; QString child; int childRk; int childGk; int upperGk; bool expected; } cases[] = {
        {"child frees an earlier position", "01**", 0, "0***", 0, 0, 0, false},
        {"child more detailed", "01**", 0, "012*", 0, 0, 0, true},
        {"child fully fixed", "01**", 0, "0123", 0, 0, 0, true},
        {"'-' counts as free", "01**", 0, "0-**", 0, 0, 0, false},
        {"upper with one recipient, child any", "01**", 2, "0123", 0, 0, 0, false},
        {"child with one recipient under any", "01**", 0, "0123", 2, 0, 0, true},
        {"upper with one grant, child default", "01**", 0, "0123", 0, 1, 2, false},
    };
    for (const auto& c : cases) {
        auto upper = Rule(1, c.upper);
        // Only the kinds are set and the ids stay unset, so the expected results rest on how
        // specific each side is and not on which recipient or grant it names.
        upper->Recipient_kind = c.upperRk;
        upper->Purposefulgrant_kind = c.upperGk;
        auto child = Rule(2, c.child);
        child->Recipient_kind = c.childRk;
        child->Purposefulgrant_kind = c.childGk;
        EXPECT_EQ(upper->CompareDetail(child.get()), c.expected) << c.name;
    }
}

TEST_F(RuleTest, AsStringForms)
{
    auto rule = Rule(1, "01**", "1*-");
    // With no caption the text starts directly at the recipient, without a leading separator. The
    // masks are shown with the dots of their code formats.
    EXPECT_EQ(rule->AsString(), "Б/П: *; КФСР: 01.**; КЦСР: ***.****; КВР: 1*-; Код цели:*");

    rule->Caption = "Школы";
    rule->Recipient_kind = 2;
    rule->Recipient_id = "5";
    rule->Purposefulgrant_kind = 2;
    rule->Purposefulgrant_id = "9";
    EXPECT_EQ(rule->AsString(), "Школы; Б/П: Школа №1; КФСР: 01.**; КЦСР: ***.****; КВР: 1*-; Код цели:001");

    // -1 is the key looked up for an id that is no number, so captions stored under it show which
    // path was taken. The Null grant id takes the same path.
    FStdDM.SetOrgCaption(-1, "нет");
    FClientDM.SetPurposefulgrantCode(-1, "?");
    rule->Recipient_id = "x5";
    rule->Purposefulgrant_id = Variant::Null();
    EXPECT_EQ(rule->GetRecipientMask(), "нет");   // not a number: -1
    EXPECT_EQ(rule->GetPurposefulgrantMask(), "?");
    rule->Recipient_kind = 1;
    rule->Purposefulgrant_kind = 1;
    EXPECT_EQ(rule->GetRecipientMask(), "-");
    EXPECT_EQ(rule->GetPurposefulgrantMask(), "-");
    rule->Recipient_kind = 7;
    // An unknown kind gives an empty text, which differs from '*' for any and '-' for none.
    EXPECT_EQ(rule->GetRecipientMask(), "");
}

TEST_F(RuleTest, AssignCopiesTheConditionsOnly)
{
    auto source = Rule(1, "01**", "1*-");
    source->Caption = "c";
    source->Recipient_kind = 2;
    source->Recipient_id = "5";
    source->Purposefulgrant_kind = 1;
    source->HasIntersection = true;
    auto target = Rule(2, "****");
    // The child and the flag set on the source show what Assign must leave alone: the target's own
    // id, its children and its intersection mark.
    target->Children()->AddItem(NewRule(3, "0101"));
    target->Assign(source.get());
    EXPECT_EQ(target->RowID(), 2);
    EXPECT_EQ(target->Children()->Count(), 1);
    EXPECT_FALSE(target->HasIntersection);
    // 2 means that recipient, grant and all segments now agree. The ids 1 and 2 of the rules play
    // no part in the comparison.
    EXPECT_EQ(target->CompareTo(source.get()), 2);
    EXPECT_EQ(target->Caption, "c");
    EXPECT_EQ(target->Coords.Text(), source->Coords.Text());
}

TEST_F(RuleTest, XmlRoundTripInAttributeOrder)
{
    auto rule = Rule(15, "01**", "1*-");
    rule->Caption = "Школы";
    rule->Recipient_kind = 2;
    rule->Recipient_id = "5";
    rule->Purposefulgrant_kind = 1;
    IXMLDOMDocument doc = NewDocument();
    IXMLDOMElement element = doc.appendChild(doc.createElement("ESTBLANK"));
    rule->AssignToXml(element);
    // The whole text is compared, so a change in attribute order fails here. The segments are
    // written under their _MASK names, not the _CODE names used in Coords.
    EXPECT_EQ(element.xml(), R"(<ESTBLANK ID="15" CAPTION="Школы" RECIPIENT_KIND="2" RECIPIENT_ID="5" )"
                             R"(PURPOSEFULGRANT_KIND="1" KFSR_MASK="01**" KCSR_MASK="*******" KVR_MASK="1*-"/>)");

    // The id is given to the constructor, so this case does not show whether it is read from the
    // element.
    TRule read(15);
    read.AssignFromXml(element);
    EXPECT_EQ(read.CompareTo(rule.get()), 2);
    EXPECT_EQ(read.Caption, "Школы");
    EXPECT_EQ(VarToStr(read.Recipient_id), "5");
    EXPECT_TRUE(VarIsNull(read.Purposefulgrant_id));   // written as no attribute
    EXPECT_EQ(read.Coords.Text(), rule->Coords.Text());
}

TEST_F(RuleTest, XmlMissingAttributesFallBack)
{
    IXMLDOMDocument doc = NewDocument();
    // The mask editor's element: no ID, no grant attributes, an empty mask.
    ASSERT_TRUE(doc.loadXML(R"(<RULEXML KFSR_MASK="01**" KCSR_MASK="" CAPTION="" RECIPIENT_ID="0" RECIPIENT_KIND="0"/>)"));
    TRule rule(-1);
    rule.AssignFromXml(doc.documentElement());
    // With no ID attribute the rule keeps the id it was constructed with.
    EXPECT_EQ(rule.RowID(), -1);
    EXPECT_EQ(rule.Purposefulgrant_kind, 0);
    EXPECT_TRUE(VarIsNull(rule.Purposefulgrant_id));
    // The text "0" is kept as an id and not turned into Null, even though the kind says any
    // recipient.
    EXPECT_EQ(VarToStr(rule.Recipient_id), "0");
    EXPECT_EQ(rule.GetMaskForField("KFSR_CODE"), "01**");
    // An empty mask attribute and a missing one both give the full free mask, so the empty text
    // does not end up as a code of zeros in a later comparison.
    EXPECT_EQ(rule.GetMaskForField("KCSR_CODE"), "*******");
    EXPECT_EQ(rule.GetMaskForField("KVR_CODE"), "***");

    ASSERT_TRUE(doc.loadXML(R"(<R RECIPIENT_KIND="x"/>)"));
    // The same rule is read a second time on purpose. Its earlier "01**" must give way to the free
    // mask, which shows that reading resets absent segments instead of keeping them.
    rule.AssignFromXml(doc.documentElement());
    EXPECT_EQ(rule.Recipient_kind, 0);
    EXPECT_EQ(rule.GetMaskForField("KFSR_CODE"), "****");
}

}

// The shared planning routines: the estimate read, request-line tests, field
// captions, owner paths, the one-wildcard match and the grant editor lock.
#include "BlankFixture.h"

#include "Brondal/Fields.h"
#include "Brondal/NDataSet.h"
#include "Brondal/Nerror.h"
#include "Brondal/Servintf.h"
#include "Veskar/ReferenceEdit.h"
#include "host/server/EmulatedServer.h"
#include "xml/XmlCompare.h"

using namespace PlanDoc_Utils;

namespace {

// Adds a server connection to the blank fixture. The base is set up first and torn down last, so
// the connection exists only while the base is ready.
class PlanDocUtilsTest : public BlankFixture
{
protected:
    void SetUp() override
    {
        BlankFixture::SetUp();
        Servintf::SetConnection(&Server);
    }
    void TearDown() override
    {
        Servintf::SetConnection(nullptr);
        BlankFixture::TearDown();
    }
    EmulatedServer Server;
};

TEST_F(PlanDocUtilsTest, LoadEstimateReadsTheEstimateReference)
{
    Server.On("REFERENCE", "read", [](const IXMLDOMElement&) {
        return QStringLiteral(R"(<ESTIMATE ID="123456789012" CAPTION="Школа"><ESTBLANK><ESTBLANK ID="1" KFSR_MASK="01**"/></ESTBLANK></ESTIMATE>)");
    });
    // The id is larger than 32 bits can hold, so a narrowing on the way to the request would show
    // up in the comparison below. The second argument has no counterpart in the expected request.
    const IXMLDOMElement estimate = LoadEstimate(123456789012LL, Currency(3));
    EXPECT_TRUE(XmlEqual(Server.LastRequest(), R"(<REFERENCE ref_name="ESTIMATE" action="read" ID="123456789012"/>)",
                         XmlAttributeOrder::Compare))
        << Server.LastRequest().toStdString();
    ASSERT_TRUE(bool(estimate));
    EXPECT_EQ(estimate.tagName(), "ESTIMATE");

    TBlank blank;
    // The first ESTBLANK in document order is the outer element that wraps the rows. The tree is
    // built from it, and its one inner ESTBLANK becomes the single rule.
    blank.XmlToTree(IXMLDOMElement(estimate.getElementsByTagName("ESTBLANK").item(0)));
    EXPECT_EQ(blank.Rules()->Count(), 1);
}

TEST_F(PlanDocUtilsTest, LoadEstimateFailures)
{
    // Returns the message of the error raised, or a marker text if none was, so a missing
    // exception shows up as a failed comparison. The code must be -1 in every case, the server's
    // own error included.
    const auto messageOf = [](qint64 id) {
        try {
            LoadEstimate(id);
        } catch (const ENError& e) {
            EXPECT_EQ(e.Code(), -1);
            return e.Message();
        }
        return QStringLiteral("(nothing raised)");
    };
    // An estimate element without content and a wholly empty answer count as the same failure, and
    // the message names the requested id. An error answer from the server keeps its own text
    // instead.
    Server.On("REFERENCE", "read", [](const IXMLDOMElement&) { return QStringLiteral("<ESTIMATE/>"); });
    EXPECT_EQ(messageOf(5), "Сервер не вернул бланк расходов (ID = 5)");
    Server.On("REFERENCE", "read", [](const IXMLDOMElement&) { return QString(); });
    EXPECT_EQ(messageOf(6), "Сервер не вернул бланк расходов (ID = 6)");
    Server.On("REFERENCE", "read", [](const IXMLDOMElement&) { return EmulatedServer::ErrorAnswer("Нет доступа"); });
    EXPECT_EQ(messageOf(7), "Нет доступа");
}

TEST_F(PlanDocUtilsTest, RequestLines)
{
    IXMLDOMDocument doc = NewDocument();
    // Only a number above zero marks a request line: -1, a text that is no number and a missing
    // attribute all give false.
    struct { const char* xml; bool expected; } cases[] = {
        {R"(<L REQUEST_FLAG="1"/>)", true}, {R"(<L REQUEST_FLAG="0"/>)", false},
        {R"(<L REQUEST_FLAG="-1"/>)", false}, {R"(<L REQUEST_FLAG="x"/>)", false}, {"<L/>", false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(doc.loadXML(c.xml));
        EXPECT_EQ(IsRequestLine(doc.documentElement()), c.expected) << c.xml;
    }

    TNDataStore store;
    store.FieldData().Add("ID", dtLong);
    store.FieldData().Add("REQUEST_FLAG", dtLong);
    store.FieldData().Add("REQUEST_FLAG_LIM", dtString);
    store.AddRow(TNRow{"1", "2", "20,21"});
    store.AddRow(TNRow{"2", "0", ""});
    TNDataSet ds;
    ds.SetDataStore(&store);
    // Only ID gets a field object. The request columns exist just in the store, and the routines
    // must still find their values for the current row.
    ds.AddField<TLargeintField>("ID");
    ds.Open();
    EXPECT_TRUE(HasNewRequestLine(&ds));
    // REQUEST_FLAG_LIM is a comma-separated list of terms: "20,21" contains 21 but not 22. An
    // empty term matches nothing.
    EXPECT_TRUE(HasRequestTerm("21", &ds));
    EXPECT_FALSE(HasRequestTerm("22", &ds));
    EXPECT_FALSE(HasRequestTerm("", &ds));
    // The routines judge the current row, so moving to the second one, with flag 0 and an empty
    // list, turns both answers to false.
    ds.Next();
    EXPECT_FALSE(HasNewRequestLine(&ds));
    EXPECT_FALSE(HasRequestTerm("21", &ds));
    EXPECT_FALSE(HasNewRequestLine(nullptr));

    TNDataStore bare;
    bare.FieldData().Add("ID", dtLong);
    bare.AddRow(TNRow{"1"});
    TNDataSet other;
    other.SetDataStore(&bare);
    other.AddField<TLargeintField>("ID");
    other.Open();
    EXPECT_FALSE(HasNewRequestLine(&other));   // no such field
    EXPECT_FALSE(HasRequestTerm("1", &other));
}

TEST(PlanDocRoutinesTest, FieldCaptions)
{
    // The match is exact and case-sensitive, so "finance_amt" gets the default passed in, as any
    // unlisted field name here does.
    struct { const char* field; const char* expected; } cases[] = {
        {"FINANCE_AMT", "Финансирование"}, {"EXPTREASURY_AMT", "Расход по ЛС"},
        {"EXPCASH_AMT", "Кассовый расход"}, {"DEMANDED_AMT", "Истребовано"},
        {"BILLPAYABLE_AMT", "Кредиторская задолженность по БО"}, {"EXPORG_AMT", "Расход"},
        {"finance_amt", "по умолчанию"}, {"PLAN_AMT1", "по умолчанию"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetFieldCaption(c.field, "по умолчанию"), QString::fromUtf8(c.expected)) << c.field;
}

TEST(PlanDocRoutinesTest, EmptyTextVariants)
{
    // Null, an unassigned variant and text made only of blanks or tabs count as empty. The number
    // 0 does not, since its text is "0".
    EXPECT_TRUE(VarIsEmptyStr(Variant::Null()));
    EXPECT_TRUE(VarIsEmptyStr(Variant()));
    EXPECT_TRUE(VarIsEmptyStr(Variant(" \t")));
    EXPECT_FALSE(VarIsEmptyStr(Variant(" x ")));
    EXPECT_FALSE(VarIsEmptyStr(Variant(0)));
}

TEST(PlanDocRoutinesTest, MatchStrTable)
{
    // Each wildcard stands for exactly one character, so the lengths must be equal: "12" fails
    // against "12?". It works only in the mask; a "?" in the value is an ordinary character and
    // doesn't match "a".
    struct { const char* value; const char* mask; bool expected; } cases[] = {
        {"", "", true}, {"123", "123", true}, {"123", "1?3", true}, {"1234", "123", false},
        {"12", "12?", false}, {"123", "124", false}, {"?", "a", false}, {"abc", "???", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchStr(c.value, c.mask, '?'), c.expected) << c.value << " ~ " << c.mask;
}

TEST(PlanDocRoutinesTest, OwnerPath)
{
    EXPECT_EQ(GetOwnerPath(nullptr), "");
    auto* form = new TComponent(Application());
    form->SetName("Form");
    auto* frame = new TComponent(form);
    frame->SetName("Frame");
    auto* edit = new TComponent(frame);
    edit->SetName("Edit");
    // The path runs from the outermost owner down. The leading dot comes from Application, which
    // owns the form and adds an empty name; a component without an owner has no dot.
    EXPECT_EQ(GetOwnerPath(edit), ".Form.Frame.Edit");
    TComponent alone;
    alone.SetName("Alone");
    EXPECT_EQ(GetOwnerPath(&alone), "Alone");
    // The frame and the edit belong to the form through ownership, so freeing it releases them
    // too.
    TComponent::Free(form);
}

TEST(PlanDocRoutinesTest, EditModes)
{
    // Pins the size to one byte and, below, the number of each mode, so that inserting or
    // reordering a mode fails here.
    EXPECT_EQ(sizeof(TEditMode), 1u);
    EXPECT_EQ(int(emNone), 0);
    EXPECT_EQ(int(emDistrib), 1);
    EXPECT_EQ(int(emAss), 2);
    EXPECT_EQ(int(emLim), 3);
    EXPECT_EQ(int(emExpCash), 4);
    EXPECT_EQ(int(emExpAssignment), 5);
}

TEST_F(PlanDocUtilsTest, GrantEditorUnderARule)
{
    TNDataStore store;
    store.FieldData().Add("PURPOSEFULGRANT_ID", dtLong);
    TNDataSet ds;
    ds.SetDataStore(&store);
    TField* grant = ds.AddField<TLargeintField>("PURPOSEFULGRANT_ID");
    ds.Open();
    TDBReferenceEdit edit;
    edit.SetField(grant);

    // Kind -1 stands for no rule. Without a rule the lock follows isReadOnly and a grant already
    // entered is kept; an empty field gets the default 44. Kinds 1 and 2 lock the editor even when
    // isReadOnly is false, and an id that is no number falls back to 44. Kind 3 unlocks it even
    // when isReadOnly is true and writes 0.
    struct { const char* name; int kind; Variant id; QString before; bool isReadOnly; bool readOnly; bool required; QString after; } cases[] = {
        {"no rule, empty field", -1, {}, "", false, false, true, "44"},
        {"no rule keeps a grant", -1, {}, "12", true, true, true, "12"},
        {"any grant", 0, {}, "", false, false, true, "44"},
        {"default grant", 1, {}, "12", false, true, false, "44"},
        {"that grant", 2, Variant("9"), "12", false, true, false, "9"},
        {"that grant, not a number", 2, Variant("x"), "12", false, true, false, "44"},
        {"other kind", 3, {}, "12", true, false, false, "0"},
    };
    for (const auto& c : cases) {
        // Every case works on a new row that Cancel drops again, so no grant carries over. The
        // editor and the field do live on, so each call has to set both the lock and the required
        // mark anew.
        ds.Append();
        if (!c.before.isEmpty())
            grant->SetAsString(c.before);
        std::unique_ptr<TRule> rule;
        if (c.kind >= 0) {
            rule = Rule(1, "****");
            rule->Purposefulgrant_kind = c.kind;
            rule->Purposefulgrant_id = c.id;
        }
        SetGroupPurposefulgrantMask(rule.get(), &edit, c.isReadOnly);
        EXPECT_EQ(edit.ReadOnly(), c.readOnly) << c.name;
        EXPECT_EQ(grant->Required(), c.required) << c.name;
        EXPECT_EQ(grant->AsString(), c.after) << c.name;
        ds.Cancel();
    }
}

}

// The code-dictionary trees: levels from the tree mask, picking, the new
// record's data, deleting a code with everything below it, the code reference.
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Brondal/Nerror.h"
#include "host/testing/TestHost.h"
#include "reference/Service_DM.h"
#include "reference/StdLongCodeTree_Form.h"
#include "reference/StdStringCodeTree_Form.h"
#include "xml/XmlCompare.h"

#include <gtest/gtest.h>

namespace {

using namespace CodeTreeMask;

// Checks the mask arithmetic, the two code-tree forms and the code reference against an emulated
// server that answers from memory. A test fills a table or loads the dictionaries, then calls
// Init, SetTreeMask and RefreshTree in that order, and compares the nodes, actions or sent
// requests with literal text. Nodes are found by their undotted code, and a whole tree is compared
// as one indented string. The server, message box and cache behind TestHost and the stores in
// ServiceDM are shared by the process, so what a test puts there must be reset or replaced before
// the next one relies on it.
TEST(CodeTreeMaskTest, PrefixesAndZeroTails)
{
    // The mask has 17 digit positions in two groups, and the dot is not counted as a position.
    const QString seventeen = "0." + QString(16, '0');   // 16 positions below the first level
    // Levels count from 1 here. The prefix is the number of digits up to the end of that level's
    // group and the tail is the zeros that complete the code: "00.000" at level 1 gives 2 and
    // "000". Level 0 gives the whole length and no tail.
    struct { QString mask; int level; int prefix; QString tail; } cases[] = {
        {"0.0.0", 1, 1, "00"}, {"0.0.0", 2, 2, "0"}, {"0.0.0", 3, 3, ""}, {"0.0.0", 0, 3, ""},
        {"00.000", 1, 2, "000"}, {"00.000", 2, 5, ""},
        {"000", 1, 3, ""},                      // no "." : one level
        {"", 1, 0, ""},
        {seventeen, 1, 1, QString(16, '0')},    // no cap at 15 positions
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrefixLength(c.mask, c.level), c.prefix) << c.mask.toStdString() << " " << c.level;
        EXPECT_EQ(ZeroTail(c.mask, c.level), c.tail) << c.mask.toStdString() << " " << c.level;
    }
    // The level counts from 0 here: the question is whether all digits after that level's group
    // are zero. "110" under "0.0.0" has "10" left after level 0, so it is not empty there, but
    // only "0" left after level 1, so it is.
    EXPECT_TRUE(IsEmptyModule("100", "0.0.0", 0));
    EXPECT_FALSE(IsEmptyModule("110", "0.0.0", 0));
    EXPECT_TRUE(IsEmptyModule("110", "0.0.0", 1));
    EXPECT_TRUE(IsEmptyModule("111", "0.0.0", 2));
    EXPECT_TRUE(IsEmptyModule("0", "0.0.0", 0));       // a short code counts as left-padded
    EXPECT_TRUE(IsEmptyModule("12", "", 0));
    // A digit 16 positions from the end is seen.
    EXPECT_FALSE(IsEmptyModule("12" + QString(15, '0'), seventeen, 0));
}

// Codes 0701 and 0702 have no 0700 above them, so a tree masked "00.00" must make that group
// itself. Code 0900 belongs to budget 8 and must not show up in a tree of budget 7.
const char* const Dictionaries = R"(<PROVIDERS>
  <PROVIDER NAME="CODETYPE"/>
  <PROVIDER NAME="KFSR">
    <ROW ID="1" VERSION="3" BUDGET_ID="7" CODE="0100" DESCRIPTION="Общегосударственные вопросы"/>
    <ROW ID="2" VERSION="1" BUDGET_ID="7" CODE="0102" DESCRIPTION="Высшее должностное лицо"/>
    <ROW ID="3" VERSION="1" BUDGET_ID="7" CODE="0104" DESCRIPTION="Администрация"/>
    <ROW ID="4" VERSION="2" BUDGET_ID="7" CODE="0701" DESCRIPTION="Дошкольное образование"/>
    <ROW ID="5" VERSION="1" BUDGET_ID="7" CODE="0702" DESCRIPTION="Общее образование"/>
    <ROW ID="6" VERSION="1" BUDGET_ID="8" CODE="0900" DESCRIPTION="Другой бюджет"/>
  </PROVIDER>
</PROVIDERS>)";

// Tree order, one node a line: indent by level, the text, "*" for a group node.
QString Shape(const TQvTreeView* tree)
{
    QStringList lines;
    // The cast is unchecked, so every node of the tree, the root included, must be a TCodeNode.
    // Level 0 is the root and gets no indent.
    for (TTreeNode* node : *tree->Items())
        lines << QString(node->Level() * 2, ' ') + node->Text() + (static_cast<TCodeNode*>(node)->IsVirtual ? "*" : "");
    return lines.join('\n');
}

// Gives a test a fresh tree form over freshly loaded dictionaries. Open replaces the KCSR table
// with the test's own codes, and NodeOf and Select then address nodes by code.
class CodeTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestHost().Server().LoadProviders(Dictionaries);
        Tree = Create<TfrmStdStringCodeTree>(nullptr);
    }
    void TearDown() override
    {
        // The tree goes first because its data set can be attached to a store that ServiceDM
        // holds, which the reset below drops.
        TComponent::Free(Tree);
        ResetServiceDM();
    }
    // The tree of a dictionary of the test's own: codes under the mask.
    void Open(const QString& mask, std::initializer_list<const char*> codes)
    {
        TEmulatedTable& table = TestHost().Server().AddTable("KCSR", {"ID", "VERSION", "BUDGET_ID", "CODE"});
        // IDs run from 101 in the order of the codes, so the third code passed to Open has ID 103.
        // The delete requests below rely on this.
        int id = 100;
        for (const char* code : codes) {
            ++id;
            table.AddRow({QString::number(id), "1", "7", code});
        }
        // Init has to come first, as it names the dictionary, its budget and the caption that
        // becomes the root's text. The mask is set before the first refresh so that the nodes are
        // built with it.
        Tree->Init("KCSR", nullptr, "BUDGET_ID=7,CAPTION=КЦСР", 0);
        Tree->SetTreeMask(mask);
        Tree->RefreshTree();
    }
    // Returns the first match in tree order, or nullptr when no node has the code. Codes are
    // compared whole and without dots, so a group node is found by its zero-filled code such as
    // "100", and an empty string finds the root.
    TCodeNode* NodeOf(const QString& code) const
    {
        for (TTreeNode* node : *Tree->TreeView->Items())
            if (static_cast<TCodeNode*>(node)->Code == code)
                return static_cast<TCodeNode*>(node);
        return nullptr;
    }
    // A failed ASSERT leaves only this helper, so the calling test still runs on with the old
    // selection.
    void Select(const QString& code) { ASSERT_TRUE(Tree->TreeView->SetSelected(NodeOf(code))); }

    // Owned by the fixture. A test that frees it must store a new form or nullptr here, or
    // TearDown would free it twice.
    TfrmStdStringCodeTree* Tree = nullptr;
};

TEST_F(CodeTreeTest, LevelsFollowTheMaskGroups)
{
    const QString longMask = "0." + QString(16, '0');
    const QString one = "1" + QString(16, '0'), twelve = "12" + QString(15, '0');
    // A lone "111" needs the groups 100 and 110 made for it, both marked "*". Rows may come
    // unsorted: 210 is added before 100 yet stands after it. Under "000" short codes are padded,
    // so 3 sorts before 12, while without a mask "12" stays before "3" as text. Under "0.0" the
    // surplus digits of 1234 stay in the last group.
    struct { QString mask; std::vector<QString> codes; QString shape; } cases[] = {
        {"0.0.0", {"100", "110", "111"}, "КЦСР\n  1.0.0\n    1.1.0\n      1.1.1"},
        {"0.0.0", {"111"}, "КЦСР\n  1.0.0*\n    1.1.0*\n      1.1.1"},
        {"0.0.0", {"210", "100", "211"}, "КЦСР\n  1.0.0\n  2.0.0*\n    2.1.0\n      2.1.1"},
        // More than 15 positions below a level: the group codes are whole.
        {longMask, {one, twelve}, "КЦСР\n  1." + QString(16, '0') + "\n    1.2" + QString(15, '0')},
        {longMask, {twelve}, "КЦСР\n  1." + QString(16, '0') + "*\n    1.2" + QString(15, '0')},
        // Masks that do not fit: every code still gets a node.
        {"", {"12", "3"}, "КЦСР\n  12\n  3"},
        {"000", {"12", "3"}, "КЦСР\n  003\n  012"},
        {"0.0", {"1234", "10"}, "КЦСР\n  1.0\n    1.234"},
    };
    for (const auto& c : cases) {
        // A new form for each case keeps the mask and nodes of the case before from affecting the
        // result. The last one is left for TearDown.
        TComponent::Free(Tree);
        Tree = Create<TfrmStdStringCodeTree>(nullptr);
        TEmulatedTable& table = TestHost().Server().AddTable("KCSR", {"ID", "VERSION", "BUDGET_ID", "CODE"});
        for (size_t i = 0; i < c.codes.size(); ++i)
            table.AddRow({QString::number(i + 1), "1", "7", c.codes[i]});
        Tree->Init("KCSR", nullptr, "BUDGET_ID=7,CAPTION=КЦСР", 0);
        Tree->SetTreeMask(c.mask);
        Tree->RefreshTree();
        EXPECT_EQ(Shape(Tree->TreeView), c.shape) << c.mask.toStdString();
    }
    // Group nodes have no record; real ones carry theirs.
    EXPECT_EQ(NodeOf("10")->ID, 2);
}

TEST_F(CodeTreeTest, InitReadsTheBudgetsDictionaryOrTheCache)
{
    // The first argument is a form's class name here, so the dictionary must come from the CODE
    // parameter. Elsewhere in these tests that argument is the dictionary's name itself.
    Tree->Init("TfrmStdStringCodeTree", nullptr, "CODE=KFSR,CAPTION=КФСР,BUDGET_ID=7", 0);
    EXPECT_EQ(Tree->Caption(), "КФСР");
    EXPECT_EQ(Tree->GetProcessorName(), "KFSR");
    EXPECT_EQ(TestHost().Server().LastFetch("KFSR")->Param("BUDGET_ID"), "7");
    // The form works on the store kept by ServiceDM, not on one of its own.
    EXPECT_EQ(Tree->cds->DataStore(), ServiceDM->FindStore("KFSR"));
    Tree->SetTreeMask("00.00");
    Tree->RefreshTree();
    // 01.00 is a real record, while 07.00 is a group made for 07.01 and 07.02.
    EXPECT_EQ(Shape(Tree->TreeView), "КФСР\n  01.00\n    01.02\n    01.04\n  07.00*\n    07.01\n    07.02");
    // The zero code has one zero for each mask position, four for "00.00" without the dot.
    EXPECT_EQ(Tree->ZeroCode(), "0000");
    EXPECT_EQ(Tree->LengthTreeMask(), 4);

    // Without a budget the host's cache gives the store; none there is a clear error.
    auto* other = Create<TfrmStdLongCodeTree>(nullptr);
    EXPECT_THROW(other->Init("KFSR", nullptr, "", 0), ENError);
    TNDataStore cached;
    cached.SetName("KFSR");
    TStdCachedDM module;
    // The store is found by its name through the module that owns it, so the owner must be set
    // before the module is added to the cache.
    cached.SetOwner(&module);
    TestHost().Cache().AddModule(&module);
    other->Init("KFSR", nullptr, "", 0);
    EXPECT_EQ(other->cds->DataStore(), &cached);
    EXPECT_EQ(other->GetProcessorName(), "KFSR");
    // The cache holds a pointer to a local module and must forget it before the test returns. The
    // store is detached as well, because locals are destroyed in reverse order and the module goes
    // before it.
    TestHost().Cache().Clear();
    cached.SetOwner(nullptr);
    TComponent::Free(other);
}

TEST_F(CodeTreeTest, SetTreeMaskRebuildsOnlyWhenItReplacesAnother)
{
    Open("0.0.0", {"100", "110"});
    const int reads = TestHost().Server().FetchCount("KCSR");
    // The node's address serves as a mark: the same pointer after setting an equal mask shows that
    // the tree was not rebuilt.
    TTreeNode* before = Tree->TreeView->Items()->GetFirstNode();
    Tree->SetTreeMask("0.0.0");
    EXPECT_EQ(Tree->TreeView->Items()->GetFirstNode(), before);
    Tree->SetTreeMask("00.0");
    // The first group now takes two digits, so 100 and 110 become neighbours directly under the
    // root instead of parent and child.
    EXPECT_EQ(Shape(Tree->TreeView), "КЦСР\n  10.0\n  11.0");
    EXPECT_EQ(TestHost().Server().FetchCount("KCSR"), reads);   // rebuilt, not read again
    EXPECT_EQ(Tree->ZeroCode(), "000");
}

TEST_F(CodeTreeTest, PickingAndTheActionsFollowTheSelectedCode)
{
    // Full access is needed for the edit and delete columns to depend on the selected node alone.
    TestHost().SysDMFixture().SetReferenceAccessMode("KCSR", TReferenceAccessMode::ramFull);
    Open("0.0.0", {"111", "200"});
    struct { const char* code; bool select, edit, del; } cases[] = {
        {"", false, false, false},       // the root
        {"100", false, false, true},     // a group node may be deleted with what is below it
        {"111", true, true, true},
        {"200", true, true, true},
    };
    for (const auto& c : cases) {
        Select(c.code);
        // The enabled states are worked out in this call, so it has to follow a change of
        // selection or access mode before they are read.
        Tree->ActionList->updateActions();
        EXPECT_EQ(Tree->CanSelectItem(), c.select) << c.code;
        EXPECT_EQ(Tree->OkAction->Enabled(), c.select) << c.code;
        EXPECT_EQ(Tree->EditAction->Enabled(), c.edit) << c.code;
        EXPECT_EQ(Tree->DeleteAction->Enabled(), c.del) << c.code;
        EXPECT_FALSE(Tree->NewAction->Enabled()) << c.code;   // the tree adds no codes
    }
    // Node 200 is still selected and could be deleted a moment ago, so only the access mode can
    // turn the action off.
    TestHost().SysDMFixture().SetReferenceAccessMode("KCSR", TReferenceAccessMode::ramReadOnly);
    Tree->ActionList->updateActions();
    EXPECT_FALSE(Tree->DeleteAction->Enabled());

    // OK positions the data set on the pick for the host.
    Select("200");
    Tree->OkAction->Execute();
    EXPECT_EQ(Tree->ModalResult(), mrOk);
    EXPECT_EQ(VarToStr(Tree->GetFieldValues("CODE")), "200");
    EXPECT_EQ(Tree->GetFieldNames(), "ID;VERSION;DESCRIPTION;PARENT_ID;CODE");
    // Grey group nodes.
    EXPECT_EQ(Tree->TreeView->NodeFontColor(NodeOf("100")), 0x808080);
    // A group node's grey depends on the selection: 0x808080 while 200 is selected, 0xC0C0C0 once
    // the group itself is. A real code keeps the default colour.
    Select("100");
    EXPECT_EQ(Tree->TreeView->NodeFontColor(NodeOf("100")), 0xC0C0C0);
    EXPECT_EQ(Tree->TreeView->NodeFontColor(NodeOf("111")), clDefault);
}

TEST_F(CodeTreeTest, NewRecordUnderTheSelectedCode)
{
    Open("0.0.0", {"100", "110"});
    // The root has no code of its own, so a new record there starts with the zero code of the
    // mask. Under a real code it starts with that same code.
    struct { const char* selected; const char* code; } cases[] = {{"", "000"}, {"110", "110"}, {"100", "100"}};
    for (const auto& c : cases) {
        Select(c.selected);
        IXMLDOMDocument doc = NewDocument();
        IXMLDOMElement element = doc.appendChild(doc.createElement("KCSR"));
        EXPECT_TRUE(Tree->NewRecordXML(element));
        EXPECT_EQ(element.xml(), QString(R"(<KCSR ID="-1" DocAction="Insert" CODE="%1"/>)").arg(c.code)) << c.selected;
    }
}

TEST_F(CodeTreeTest, DeleteSendsEveryRecordBelowChildrenFirst)
{
    // This flag decides the form of the request: REFERENCE elements with a ref_name while it is
    // set, elements named after the dictionary once it is cleared below.
    TestHost().SysDMFixture().SetIsReference("KCSR", true);
    Open("0.0.0", {"100", "110", "111", "210", "220"});
    // IDs follow the order of the codes above: 110 is 102 and 111 is 103, so the child's 103 is
    // sent before 102. The made group 200 has no record, so only 104 and 105 go out, in tree
    // order.
    struct { const char* code; const char* question; const char* request; } cases[] = {
        {"110", "Удалить запись классификатора \"1.1.0\" и все нижестоящие?",
         R"(<TASK><REFERENCE ref_name="KCSR" action="delete" ID="103" VERSION="1"/>)"
         R"(<REFERENCE ref_name="KCSR" action="delete" ID="102" VERSION="1"/></TASK>)"},
        // A group node: its records, not itself.
        {"200", "Удалить запись классификатора \"2.0.0\" и все нижестоящие?",
         R"(<TASK><REFERENCE ref_name="KCSR" action="delete" ID="104" VERSION="1"/>)"
         R"(<REFERENCE ref_name="KCSR" action="delete" ID="105" VERSION="1"/></TASK>)"},
    };
    for (const auto& c : cases) {
        Select(c.code);
        // The answer must be queued before the action runs, as the question is asked inside
        // Execute.
        TestHost().MessageBox().QueueAnswer(IDOK);
        // Taken before the delete, so that exactly one further fetch proves the reread. The
        // emulated table keeps its rows, which is why 111 can be selected again further down.
        const int reads = TestHost().Server().FetchCount("KCSR");
        Tree->DeleteAction->Execute();   // then the dictionary is read again
        ASSERT_EQ(TestHost().MessageBox().Calls().back().Text, QString::fromUtf8(c.question));
        EXPECT_EQ(TestHost().MessageBox().Calls().back().Flags, 0x31);
        EXPECT_TRUE(XmlEqual(TestHost().Server().LastRequest(), QString::fromUtf8(c.request)))
            << TestHost().Server().LastRequest().toStdString();
        EXPECT_EQ(TestHost().Server().FetchCount("KCSR"), reads + 1);
    }

    // Declined: nothing is sent. A dictionary that is no reference names the element.
    TestHost().Server().ClearLog();
    Select("100");
    TestHost().MessageBox().QueueAnswer(IDCANCEL);
    EXPECT_FALSE(Tree->DeleteRecord());
    EXPECT_TRUE(TestHost().Server().RequestLog().isEmpty());
    TestHost().SysDMFixture().SetIsReference("KCSR", false);
    Select("111");
    TestHost().MessageBox().QueueAnswer(IDOK);
    EXPECT_TRUE(Tree->DeleteRecord());
    EXPECT_EQ(TestHost().Server().LastRequest(), R"(<TASK><KCSR action="delete" ID="103" VERSION="1"/></TASK>)");

    // The server refuses: its message goes on, and the tree stays.
    TestHost().Server().AnswerNext("TASK", EmulatedServer::ErrorAnswer("Код используется"));
    TestHost().MessageBox().QueueAnswer(IDOK);
    EXPECT_THROW(Tree->DeleteRecord(), ENError);
    EXPECT_NE(NodeOf("111"), nullptr);
}

TEST_F(CodeTreeTest, AnEditorsNewCodeBecomesTheSelection)
{
    Open("0.0.0", {"100", "110"});
    Tree->show();
    TTestClientObject* editor = TestHost().Tree().AddWindow("\\KCSR\\KCSR_New", "KCSR");
    // ID 5 is not in the table, where 110 has ID 102, so the node can only be found by its CODE.
    editor->SetXML(R"(<KCSR ID="5" CODE="110"/>)");
    uint16_t processed = 0;
    Tree->NotifyEvent(editor, NE_CHILD_RESULT, Variant(), processed);
    // An ASSERT, because the next line dereferences the selection.
    ASSERT_NE(Tree->TreeView->Selected(), nullptr);
    EXPECT_EQ(static_cast<TCodeNode*>(Tree->TreeView->Selected())->Code, "110");
    Tree->hide();
}

TEST_F(CodeTreeTest, LongCodesAreIntegers)
{
    TComponent::Free(Tree);
    // The other form type does not fit the fixture's pointer, so this test owns its tree and
    // leaves TearDown nothing to free.
    Tree = nullptr;
    auto* tree = Create<TfrmStdLongCodeTree>(nullptr);
    TestHost().Server().AddTable("KCSR", {"ID", "VERSION", "BUDGET_ID", "CODE"}).AddRow({"1", "1", "7", "12"});
    tree->Init("KCSR", nullptr, "BUDGET_ID=7,CAPTION=Коды", 0);
    tree->SetTreeMask("0.0.0");
    tree->RefreshTree();
    EXPECT_EQ(tree->cdsCODE->DataType(), ftLargeint);
    // The integer 12 has no leading zero, so it is padded to 012 before it is split. That puts it
    // below two made groups, 0.0.0 and 0.1.0.
    EXPECT_EQ(Shape(tree->TreeView), "Коды\n  0.0.0*\n    0.1.0*\n      0.1.2");
    TComponent::Free(tree);
}

TEST(CodeReferenceTest, SelectsByCodeWithoutDots)
{
    // This test does not use the fixture, so it loads the dictionaries and resets ServiceDM
    // itself.
    TestHost().Server().LoadProviders(Dictionaries);
    TStdCodeReference reference;
    reference.SetRefName("KFSR");
    reference.Init("BUDGET_ID=7");
    EXPECT_EQ(reference.DataStore(), ServiceDM->FindStore("KFSR"));
    // The value may hold several codes parted by a comma or a space, and their IDs come back
    // joined by commas. An unknown code and a null both give "0", not an empty result.
    struct { Variant value; QString result; } cases[] = {
        {Variant("01.02"), "2"}, {Variant("0102"), "2"}, {Variant("01.02,07.01"), "2,4"},
        {Variant("01.02 07.02"), "2,5"}, {Variant("9999"), "0"}, {Variant::Null(), "0"},
    };
    for (const auto& c : cases) {
        // The old text in the result shows that Select overwrites it even when no code matches.
        Variant result("прежнее");
        reference.Select("CODE", c.value, result);
        EXPECT_EQ(VarToStr(result), c.result) << VarToStr(c.value).toStdString();
    }
    TStdCodeReference missing;
    // No provider of this name was loaded, so Init has to throw instead of leaving an empty
    // reference.
    missing.SetRefName("KBK");
    EXPECT_THROW(missing.Init("BUDGET_ID=7"), ENError);
    ResetServiceDM();
}

} // namespace

// The estimates tree: its shape over the rows, grey rows and the check rules
// (the Insert key mended), the selected rows the host reads, the one-entry
// CanSelectItem cache (cleared by a refresh), the selection across a refresh,
// and the estimate editor's two paths.
#include "documents/EstTreeFixture.h"

#include "Brondal/NDataSet.h"
#include "controls/Actions.h"
#include "services/Input.h"

namespace {

// A top-level estimate 42 of kind 1 with full access and no organisation.
void AddTopEstimate42(EmulatedServer& Server, const char* Caption)
{
    Server.Table("ESTIMATE")->AddRecord({{"ID", "42"},
                                         {"VERSION", "1"},
                                         {"BUDGET_ID", "1"},
                                         {"PARENT_ID", "0"},
                                         {"CAPTION", Caption},
                                         {"ESTKIND_ID", "1"},
                                         {"ACCESS_MODE", "3"}});
}

QStringList Ids(const Variant& rows)
{
    QStringList ids;
    for (int i = 0; i < rows.ArrayCount(); ++i)
        ids << rows[i].ToString();
    return ids;
}

TEST_F(EstTreeFixture, TheTreeFollowsParentsAccessAndTextOrder)
{
    InitAndRefresh("");
    EXPECT_EQ(Shape(), QStringList({"Администрация (ГРБС)", "  Отдел образования (ПБС)",
                                    "    Школа №1 (ПБС)", "    Школа №2 (ПБС)", "Бухгалтерия (ПБС)",
                                    "Детский сад (ПБС)"}));
    EXPECT_EQ(Node(5), nullptr); // no access: no node, its child at the root
    TEstimateNode* school = Node(4);
    EXPECT_EQ(school->Caption(), "Школа №2");
    EXPECT_EQ(school->Parent_id(), 2);
    EXPECT_TRUE(school->ReadOnly());
    EXPECT_EQ(school->ShortText(), "Школа №2 (...");
    EXPECT_EQ(Node(1)->Access_mode(), 3);
}

TEST_F(EstTreeFixture, GreyRowsCannotBeCheckedByClickOrInsertButCanBeUnchecked)
{
    InitAndRefresh("MULTISELECT=1,ESTKIND_ID=2");
    EXPECT_TRUE(Frame->Tree->Checkboxes());
    EXPECT_EQ(Frame->Tree->NodeFontColor(Node(1)), clGrayText);
    EXPECT_EQ(Frame->Tree->NodeFontColor(Node(2)), clDefault);
    EXPECT_FALSE(Frame->Tree->ClickCheck(Node(1)));
    EXPECT_FALSE(Node(1)->Checked());
    EXPECT_TRUE(Frame->Tree->ClickCheck(Node(2)));

    auto press = [&](int key) {
        int k = key;
        Frame->TreeKeyDown(Frame->Tree, k, {});
    };
    Frame->Tree->SetSelected(Node(1));
    press(VK_INSERT);
    EXPECT_FALSE(Node(1)->Checked()); // mended: a grey node is not checked
    Frame->InvertNode(Node(1));       // code may, as the host's operation says
    EXPECT_TRUE(Node(1)->Checked());
    press(VK_INSERT);
    EXPECT_FALSE(Node(1)->Checked()); // unchecking stays allowed

    press(VK_ADD);
    EXPECT_EQ(Ids(Frame->GetSelectedRows()), QStringList({"2", "3", "4", "6", "7"}));
    press(VK_SUBTRACT);
    Frame->Tree->SetSelected(Node(1));
    EXPECT_EQ(Frame->GetSelectedRows().ArrayCount(), 0); // nothing checked, the selected one grey
    Frame->Tree->SetSelected(Node(2));
    EXPECT_EQ(Ids(Frame->GetSelectedRows()), QStringList({"2"}));

    Frame->SelectChild(Node(1), true, true);
    EXPECT_EQ(Ids(Frame->GetSelectedRows()), QStringList({"2", "3", "4"}));
    Frame->SelectChild(Node(1), false, false);
    EXPECT_EQ(Ids(Frame->GetSelectedRows()), QStringList({"3", "4"}));
}

TEST_F(EstTreeFixture, WithoutMultiSelectTheSelectedNodeIsTheRowAndKeysStillCheck)
{
    InitAndRefresh("");
    EXPECT_FALSE(Frame->Tree->Checkboxes());
    Frame->Tree->SetSelected(Node(3));
    int key = VK_INSERT;
    Frame->TreeKeyDown(Frame->Tree, key, {});
    EXPECT_TRUE(Node(3)->Checked()); // the state is kept, the rows ignore it
    EXPECT_EQ(Ids(Frame->GetSelectedRows()), QStringList({"3"}));
    Frame->Tree->SetSelected(nullptr);
    EXPECT_EQ(Frame->GetSelectedRows().ArrayCount(), 0);
    EXPECT_EQ(Frame->GetSelectedID(), -1);
    EXPECT_EQ(Frame->CurrentOrgID(), -1);
    EXPECT_EQ(Frame->CurrentNodeAccess(), 0);
    EXPECT_EQ(Frame->CurrentEstimateCaption(), QString());

    Frame->SelectRows(VarArrayOf({"4", "2"}));
    EXPECT_EQ(Frame->CurrentEstimateID(), 2); // the last one found wins
    EXPECT_THROW(Frame->SelectRows(VarArrayOf({"x"})), EConvertError);
}

TEST_F(EstTreeFixture, CanSelectItemIsCachedUntilTheTreeChanges)
{
    InitAndRefresh("ESTKIND_ID=2");
    EXPECT_FALSE(Frame->CanSelectItem(1, true));
    EXPECT_TRUE(Frame->CanSelectItem(42, true)); // no such node: the default
    AddTopEstimate42(Host.Server(), "Новый");
    EXPECT_TRUE(Frame->CanSelectItem(42, true)); // asked again before any change
    Frame->RefreshActionExecute();
    EXPECT_FALSE(Frame->CanSelectItem(42, true)); // mended: the refresh cleared the cache
}

TEST_F(EstTreeFixture, AListWithATrailingCommaAlsoAllowsAnEmptyValue)
{
    AddTopEstimate42(Host.Server(), "Без владельца");
    InitAndRefresh("\"ORG_ID=12,\"");
    EXPECT_TRUE(Frame->CanSelectItem(42, false));
    EXPECT_FALSE(Frame->CanSelectItem(1, false)); // ORG_ID 11
}

TEST_F(EstTreeFixture, ARefreshKeepsTheSelectionQuietlyAndAnEmptyTreeSaysSo)
{
    InitAndRefresh("");
    CountEstimateChanges();
    ASSERT_TRUE(Frame->SelectItem(3));
    EXPECT_EQ(Changes, 1);
    Frame->RefreshTree(1, true);
    EXPECT_EQ(Frame->CurrentEstimateID(), 3);
    EXPECT_EQ(Changes, 1);

    std::vector<std::pair<QObject*, TTreeNode*>> told;
    Frame->Tree->OnChange = [&](QObject* s, TTreeNode* n) { told.emplace_back(s, n); };
    Frame->RefreshTree(2, true); // nothing in budget 2
    EXPECT_TRUE(Frame->IsTreeEmpty());
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(),
              std::make_pair(static_cast<QObject*>(Frame), static_cast<TTreeNode*>(nullptr)));
    Frame->Tree->OnChange = nullptr; // the log goes with this test, the frame later
}

TEST_F(EstTreeFixture, AFrameBeingFreedCallsNoHostEvent)
{
    // Its destruction clears the nodes, and with them the selection; the host's
    // handler may reach objects that are going away with the frame.
    InitAndRefresh("");
    CountEstimateChanges();
    ASSERT_TRUE(Frame->SelectItem(3));
    ASSERT_EQ(Changes, 1);
    TComponent::Free(Frame);
    Frame = nullptr;
    EXPECT_EQ(Changes, 1);

    // Nor when it goes with the window that owns it.
    auto* owner = Create<TfrmEstimatesHost>(nullptr);
    Frame = Create<TEstTreeFrame>(owner);
    InitAndRefresh("");
    CountEstimateChanges();
    ASSERT_TRUE(Frame->SelectItem(3));
    TComponent::Free(owner);
    Frame = nullptr;
    EXPECT_EQ(Changes, 2);
}

TEST_F(EstTreeFixture, ExpandTreeOpensThePathToTheTopmostSelectableEstimates)
{
    InitAndRefresh("ESTKIND_ID=2");
    Frame->ExpandTree(false);
    EXPECT_TRUE(Node(1)->Expanded());  // above the first selectable estimate
    EXPECT_FALSE(Node(2)->Expanded()); // 2 is selectable itself: its children stay closed
    Frame->SetAutoLoadLevel(2);
    Frame->ExpandTree(true);
    EXPECT_TRUE(Node(2)->Expanded());
}

TEST_F(EstTreeFixture, FieldValuesSearchAndLevelsReadTheRows)
{
    InitAndRefresh("");
    Frame->show();
    Frame->SelectItem(4);
    EXPECT_EQ(Frame->GetFieldValues("CAPTION").ToString(), "Школа №2");
    EXPECT_EQ(Frame->GetFieldNames().section(';', 0, 1), "ID;VERSION");
    EXPECT_FALSE(Frame->SearchByCaption("школа", false)); // nothing after 4
    EXPECT_TRUE(Frame->SearchByCaption("школа", true));
    EXPECT_EQ(Frame->CurrentEstimateID(), 3); // from the top with goFirst
    EXPECT_TRUE(Frame->SearchByCaption("ОТДЕЛ", true));
    EXPECT_EQ(Frame->CurrentEstimateID(), 2);
    EXPECT_FALSE(Frame->Select("ID", Variant(1), 0));

    TStringList level;
    level.SetOwnsObjects(true);
    Frame->GetLevelEstimatesByOrgId(level, Node(3), true, false);
    ASSERT_EQ(level.Count(), 2);
    EXPECT_EQ(*level.Objects(1).As<qint64>(), 4);
}

TEST_F(EstTreeFixture, TheEditorOpensThroughTheClientObject)
{
    InitAndRefresh("ESTFRAME_CANEDIT=1");
    EXPECT_EQ(Frame->EditAction->Caption(), "&Редактировать");
    Frame->SelectItem(2);
    Frame->EditActionUpdate();
    EXPECT_TRUE(Frame->EditAction->Enabled());
    Host.Tree().OnCreateObject = [](TTestClientObject* o) { o->SetLoadRecordAnswer(1); };
    Frame->EditActionExecute();
    IClientObject* editor = Host.Tree().FindObject("\\ESTIMATE\\Edit_2");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(dynamic_cast<TTestClientObject*>(editor)->ShowCount(), 1);

    // A record deleted meanwhile: the warning, the editor removed, a reload.
    Frame->SelectItem(3);
    Host.Tree().OnCreateObject = [](TTestClientObject* o) {
        o->SetLoadRecordFailure("нет записи", -2);
    };
    Host.MessageBox().QueueAnswer(IDOK);
    const int fetches = int(Host.Server().FetchLog().size());
    Frame->EditRecord();
    EXPECT_EQ(Host.MessageBox().Calls().back().Text, "Запись была удалена другим пользователем");
    EXPECT_EQ(Host.MessageBox().Calls().back().Flags, 0x30);
    EXPECT_EQ(Host.Tree().FindObject("\\ESTIMATE\\Edit_3"), nullptr);
    EXPECT_GT(int(Host.Server().FetchLog().size()), fetches);
}

} // namespace

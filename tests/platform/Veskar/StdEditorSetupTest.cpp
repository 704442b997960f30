// The view set-up dialog of a grid: the column list and its hooks, applying
// to the grid, saving and loading the settings, and bad saved values.
#include "Brondal/GridUtils.h"
#include "Brondal/NDBGrid.h"
#include "Brondal/Utils.h"
#include "Quarn2Veskar/ProfileSetup_Frame.h"
#include "Veskar/ListSelect_Frame.h"
#include "Veskar/StdEditorSetup.h"
#include "host/testing/TestHost.h"
#include "services/Settings.h"

#include <QSpinBox>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Members are destroyed in reverse order: the dialog first, then the grid, source, data set and
// store. None of them outlives what it was given a pointer to, so keep this order when adding
// members.
struct GridWithDialog
{
    GridWithDialog()
    {
        // The three names without the AMT prefix get dtString in the store and AMT1 and AMT2 get
        // dtCurrency, while the data set reads all five through TStringField.
        for (const char* name : {"ID", "NAME", "KFSR_CODE", "AMT1", "AMT2"})
            store.FieldData().Add(QString::fromUtf8(name), QByteArray(name).startsWith("AMT") ? dtCurrency : dtString);
        store.Open();
        dataSet.SetDataStore(&store);
        for (const char* name : {"ID", "NAME", "KFSR_CODE", "AMT1", "AMT2"})
            dataSet.AddField<TStringField>(QString::fromUtf8(name));
        dataSet.Open();
        source.SetDataSet(&dataSet);
        grid = std::make_unique<TNDBGrid>(nullptr);
        grid->SetName(QStringLiteral("Grid"));
        grid->SetDataSource(&source);
        for (int i = 0; i < dataSet.FieldCount(); ++i)
            Dbutils::AddColumn(grid.get(), dataSet.Fields(i), fvtNon);
        // With AMT2 hidden before Init, the default layout is four of the five columns. A test can
        // then tell "default" from "everything shown".
        grid->Columns().ColumnByName(QStringLiteral("AMT2"))->SetVisible(false);
        dialog.reset(Create<Tfrm_StdEditorSetup>(nullptr));
    }

    // The name "Lines" picks the settings key, EditorSetup\Lines, so two fixtures in one test
    // share their saved layout. Init also applies the saved settings to the grid; no Apply is
    // needed for that.
    void Init() { dialog->Init(nullptr, grid.get(), QStringLiteral("Lines"), QStringLiteral("AMT1;AMT2"), QString(), {smColumns}); }

    // Reads the grid and not the dialog's list, so a pending edit in the dialog does not show here
    // until it is applied. The names come in column order, hidden columns left out.
    QStringList Shown() const
    {
        QStringList names;
        for (int i = 0; i < grid->Columns().Count(); ++i)
            if (grid->Columns()[i]->Visible())
                names += grid->Columns()[i]->FieldName();
        return names;
    }

    TNDataStore store;
    TNDataSet dataSet;
    TDataSource source;
    std::unique_ptr<TNDBGrid> grid;
    std::unique_ptr<Tfrm_StdEditorSetup> dialog;
};

const QStringList kAll = {QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("KFSR_CODE"),
                          QStringLiteral("AMT1"), QStringLiteral("AMT2")};

TEST(StdEditorSetup, ApplyShowsTheChosenColumnsInOrderAndSavesThem)
{
    {
        // The inner scope destroys the first grid and dialog, so the second fixture can get the
        // layout from the settings alone.
        GridWithDialog view;
        view.Init();
        Tfr_GridSetup* list = view.dialog->fr_GridSetupList;
        EXPECT_EQ(list->Selected(), QStringList({"ID", "NAME", "KFSR_CODE", "AMT1"}));
        EXPECT_FALSE(view.dialog->TabVisible(view.dialog->tbsGroupping));
        // Dropping NAME leaves ID, KFSR_CODE, AMT1, and AMT2 then joins at the end, at index 3. A
        // move by -10 reaches past the front and stops at index 0, which gives AMT2, ID,
        // KFSR_CODE, AMT1.
        list->UnselectItems({QStringLiteral("NAME")});
        list->SelectItems({QStringLiteral("AMT2")});
        list->MoveItem(QStringLiteral("AMT2"), -10);
        EXPECT_TRUE(list->Changed());
        EXPECT_EQ(view.Shown(), QStringList({"ID", "NAME", "KFSR_CODE", "AMT1"}));   // nothing before Apply
        view.dialog->Apply();
        EXPECT_EQ(view.Shown(), QStringList({"AMT2", "ID", "KFSR_CODE", "AMT1"}));
        // Index 0 counts hidden columns too, so this also shows that the hidden NAME does not
        // stand before the shown columns.
        EXPECT_EQ(view.grid->Columns()[0]->FieldName(), QStringLiteral("AMT2"));
    }
    GridWithDialog next;
    next.Init();
    EXPECT_EQ(next.Shown(), QStringList({"AMT2", "ID", "KFSR_CODE", "AMT1"}));
    // The defaults are the layout the grid had before Init applied the saved one: AMT2 hidden and
    // the rest in their first order, although AMT2 leads the grid at this moment.
    next.dialog->RestoreDefaults();
    next.dialog->Apply();
    EXPECT_EQ(next.Shown(), QStringList({"ID", "NAME", "KFSR_CODE", "AMT1"}));
}

TEST(StdEditorSetup, HooksVetoMovesDecideVisibilityAndLocalMarks)
{
    GridWithDialog view;
    Tfr_GridSetup* list = view.dialog->fr_GridSetupList;
    // The hooks are in place before Init. The first two are vetoes on the user's moves: KFSR_CODE
    // cannot be taken out of the selection and NAME cannot be put in.
    list->CanBeInvisibleHook = [](TNColumn* c) { return c->FieldName() != QStringLiteral("KFSR_CODE"); };
    list->CanBeVisibleHook = [](TNColumn* c) { return c->FieldName() != QStringLiteral("NAME"); };
    // This hook receives the visibility worked out so far and here can only narrow it. AMT1 stays
    // selected in the list but comes out hidden in the grid.
    list->CheckVisibleHook = [](TNColumn* c, bool& visible) { visible = visible && c->FieldName() != QStringLiteral("AMT1"); };
    // What this hook denies is marked LocalOnly in the store. After Apply AMT1 is hidden and gets
    // the mark, while AMT2 and NAME are visible and do not.
    list->IsFetchedHook = [](TNColumn* c) { return c->Visible(); };
    view.Init();
    list->UnselectAll();
    EXPECT_EQ(list->Selected(), QStringList({"KFSR_CODE"}));
    // The vetoed KFSR_CODE never left the selection, so it stays first and the others line up
    // behind it in column order, without NAME.
    list->SelectAll();
    EXPECT_EQ(list->Selected(), QStringList({"KFSR_CODE", "ID", "AMT1", "AMT2"}));
    // Code's edits are not the user's: no veto.
    list->Append(QStringLiteral("NAME"));
    // The selection is now KFSR_CODE, ID, AMT1, AMT2, NAME; CheckVisibleHook takes AMT1 out and
    // four columns are shown.
    view.dialog->Apply();
    EXPECT_EQ(view.Shown(), QStringList({"KFSR_CODE", "ID", "AMT2", "NAME"}));
    EXPECT_TRUE(view.store.FieldData().Find(QStringLiteral("AMT1"))->LocalOnly);
    EXPECT_FALSE(view.store.FieldData().Find(QStringLiteral("AMT2"))->LocalOnly);
    EXPECT_FALSE(view.store.FieldData().Find(QStringLiteral("NAME"))->LocalOnly);
}

TEST(StdEditorSetup, BadSavedSettingsGiveTheDefaults)
{
    // A null columns means that no such value is saved, which differs from an empty string, a
    // saved list with no columns. The last two members are the expected outcome.
    struct Case { const char* columns; const char* level; QStringList shown; int level_; };
    // In the second row the unknown X and the empty entry are skipped and the quotes come off ID,
    // leaving NAME, ID. The third row shows nothing at all, where the first falls back to the
    // default columns. The levels "abc", "" and "-" are no numbers and give 3; "7" is taken as it
    // is.
    const Case cases[] = {
        {nullptr, "abc", {"ID", "NAME", "KFSR_CODE", "AMT1"}, 3},
        {"X;;NAME;\"ID\"", "", {"NAME", "ID"}, 3},
        {"", "7", {}, 7},
        {"\"AMT2", "-", {"AMT2"}, 3},   // cut short: what can be read
    };
    for (const Case& c : cases) {
        // The first case needs the Columns value to be absent, so nothing saved earlier may remain
        // under the key.
        TestHost().Settings().clear();
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\") + Utils::RegFormsPath() + QStringLiteral("EditorSetup\\Lines"), true));
        if (c.columns)
            registry.WriteString(QStringLiteral("Columns"), QString::fromUtf8(c.columns));
        registry.WriteString(QStringLiteral("AutoLoadLevel"), QString::fromUtf8(c.level));
        registry.WriteString(QStringLiteral("Unknown"), QStringLiteral("1"));
        GridWithDialog view;
        // The fallback level has to be known before Init, which fills the level editor from the
        // saved text or from this value.
        view.dialog->SetDefaultAutoLoadLevel(3);
        view.Init();
        EXPECT_EQ(view.Shown(), c.shown) << c.columns;
        EXPECT_EQ(view.dialog->edtAutoLoadLevel->value(), c.level_) << c.level;
    }
}

TEST(StdEditorSetup, ExecuteRunsModallyAndCancelChangesNothing)
{
    GridWithDialog view;
    view.Init();
    // The queued handler runs inside Execute in place of the user, and its return value is the
    // modal result: 2 is Cancel, 1 is OK. Only OK makes Execute return true.
    TestHost().ModalRunner().QueueHandler([&](QWidget*) {
        view.dialog->fr_GridSetupList->UnselectItems({QStringLiteral("ID")});
        return 2;
    });
    EXPECT_FALSE(view.dialog->Execute());
    EXPECT_EQ(view.Shown(), QStringList({"ID", "NAME", "KFSR_CODE", "AMT1"}));
    TestHost().ModalRunner().QueueHandler([](QWidget*) { return 1; });
    EXPECT_TRUE(view.dialog->Execute());
    // Execute shows the applied settings again: the cancelled edit is gone.
    EXPECT_TRUE(view.dialog->fr_GridSetupList->IsSelected(QStringLiteral("ID")));
}

TEST(ProfileSetup, ProfilesAreKeptUnderTheKeyByName)
{
    {
        TTfr_ProfileSetup frame(nullptr);
        frame.SetRegKey(QStringLiteral("Forms\\Lines\\Profiles"));
        EXPECT_TRUE(frame.GetParams().isEmpty());
        // With no name given, Add makes up a numbered one. SetNewProfileName names the profile of
        // the next Add.
        frame.Add(QStringLiteral("A=1;B=2"));
        frame.SetNewProfileName(QStringLiteral("Мой"));
        frame.Add(QStringLiteral("A=3"));
        EXPECT_EQ(frame.ProfileNames(), QStringList({"Профиль 1", "Мой"}));
        EXPECT_EQ(frame.CurrentProfile(), QStringLiteral("Мой"));
        // Add also makes the new profile the current one, so Save replaces A=3 with A=4 in the
        // second profile and leaves the first alone.
        frame.Save(QStringLiteral("A=4"));
    }
    TTfr_ProfileSetup frame(nullptr);
    frame.SetRegKey(QStringLiteral("Forms\\Lines\\Profiles"));
    ASSERT_TRUE(frame.SetCurrentProfile(QStringLiteral("Мой")));
    EXPECT_EQ(frame.GetParams(), QStringLiteral("A=4"));
    ASSERT_TRUE(frame.SetCurrentProfile(QStringLiteral("Профиль 1")));
    EXPECT_EQ(frame.GetParams(), QStringLiteral("A=1;B=2"));
    // The profile chosen just above is the one deleted. Choosing it again then returns false.
    frame.DeleteCurrent();
    EXPECT_EQ(frame.ProfileNames(), QStringList({"Мой"}));
    EXPECT_FALSE(frame.SetCurrentProfile(QStringLiteral("Профиль 1")));
}

} // namespace

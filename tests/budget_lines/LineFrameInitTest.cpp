// The lines grid's data model and Init: stores, actions, menus, the edit-mode
// table, flag columns, change twins, client-only fields.
#include "LineFrameFixture.h"

#include "budget_lines/ExpFilter_Frame.h"

#include "Brondal/NColumn.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Client_dm.h"
#include "Quarn2Veskar/Quarn2Sys_dm.h"
#include "Quarn2Veskar/Quarn2client_params.h"
#include "rtl/StringList.h"

#include <QLabel>
#include "Veskar/ReferenceEdit.h"
#include "Veskar/StdCtrls.h"
#include <QComboBox>
#include <gtest/gtest.h>

namespace {

QStringList FieldNames(const TNDataStore* store)
{
    QStringList names;
    for (int i = 0; i < store->FieldData().Count(); ++i)
        names += store->FieldData().Items(i).Name();
    return names;
}

// Lists the fields marked LocalOnly, that is, those the store keeps for itself instead of fetching
// them. The result is in field order, which the comparisons rely on.
QStringList LocalFields(const TNDataStore* store)
{
    QStringList names;
    for (int i = 0; i < store->FieldData().Count(); ++i)
        if (store->FieldData().Items(i).LocalOnly)
            names += store->FieldData().Items(i).Name();
    return names;
}

QStringList ParamNames(const TNDataStore* store)
{
    QStringList names;
    for (int i = 0; i < store->Params().Count(); ++i)
        names += store->Params().Items(i).Name();
    return names;
}

QStringList TemplateNames(const QList<TProviderColumn>& columns)
{
    QStringList names;
    for (const TProviderColumn& c : columns)
        names += c.FieldName;
    return names;
}

// Describes a menu as a list of names: "-" for a separator, the action's name where an item has
// one, and otherwise the item's own name. An item linked to an action is therefore never listed
// under its component name.
QStringList MenuNames(const TPopupMenu* menu)
{
    QStringList names;
    for (int i = 0; i < menu->Items()->Count(); ++i) {
        const TMenuItem* item = menu->Items()->Items(i);
        names += item->IsLine() ? QStringLiteral("-") : item->Action() ? item->Action()->Name() : item->Name();
    }
    return names;
}

// A frame built by the test itself, for what must be set before Init.
struct TOwnFrame
{
    // This pointer owns the frame, which goes when the test's local variable does. Frames from
    // NewFrame are kept by the fixture instead.
    TLineFramePtr frame{Create<TLineFrame>(nullptr)};
    TLineFrame* operator->() const { return frame.get(); }
    // Passes on the few arguments the tests vary and fixes the others. The frame gets no client
    // object, and the defaults mean no list of terms to fill, no host handler for filter changes
    // and no editor setup.
    void Init(TEditMode mode, TStrings* termStrings = nullptr, TNotifyEvent afterFilterChange = {},
              bool useEditorSetup = false)
    {
        frame->Init(nullptr, mode, termStrings, false, {}, {}, {}, {}, useEditorSetup, QStringLiteral("LinesKey"), {},
                    fvtNon, false, nullptr, std::move(afterFilterChange), {});
    }
};

} // namespace

// ---- construction -----------------------------------------------------------------

TEST_F(LineFrameFixture, StoresAreDefinedAsTheFormSays)
{
    // Init is not called, so the checks below describe what construction alone sets up.
    TOwnFrame f;
    const QStringList lineFields = {
        "ID", "LINEGROUP_CODE", "MEMGROUP_CODE", "LINESCOPE", "BLOCK_EXPENSE", "VERSION", "DISABLED_CHECKS",
        "CONGOODS", "CONGOODS_PRICE", "CONSTAGE", "YEAR_LIM_PERIOD", "TERRITORY_ID", "DIRECTION_CONTROL", "ORG_ID",
        "BUDGET_ID", "DASSIGN_AMT", "DDISTRIB_AMT", "BRING_LIM_ASS", "RECIPIENT_TERRITORY_ID", "DIRECTION_ID",
        "COMPLETE_BLOCK", "EDIT_FLAG", "BLOCK_ECONOMY"};
    EXPECT_EQ(FieldNames(f->EditingStore), lineFields);
    EXPECT_EQ(FieldNames(f->OriginStore), lineFields);
    // The two stores differ on purpose of the comparison: VERSION is local only in OriginStore,
    // DASSIGN_AMT only in EditingStore. Init later makes DASSIGN_AMT local in OriginStore too, as
    // LocalOnlyFieldsInEachStore shows.
    EXPECT_EQ(LocalFields(f->EditingStore), QStringList({"DASSIGN_AMT", "DDISTRIB_AMT", "DIRECTION_ID", "EDIT_FLAG"}));
    EXPECT_EQ(LocalFields(f->OriginStore), QStringList({"VERSION", "DDISTRIB_AMT", "DIRECTION_ID", "EDIT_FLAG"}));
    EXPECT_EQ(f->OriginStore->FieldData().Find("DASSIGN_AMT")->DataType(), dtCurrency);
    EXPECT_TRUE(f->OriginStore->FieldData().Find("ID")->FetchRequired);

    const QStringList params = {"LINEGROUP_CODE", "NOT_NULL", "ESTYPE", "TERRITORY_ID", "TERRITORY_ID_LIST",
                                "ORG_ID", "ORG_ID_LIST", "BUDGET_ID_LIST", "TERRITORY_RECIPIENT_ID",
                                "TERRITORY_RECIPIENT_ID_LIST"};
    EXPECT_EQ(ParamNames(f->EditingStore), params);
    // OriginStore takes the same parameters as EditingStore except that a single BUDGET_ID, placed
    // first, stands in for BUDGET_ID_LIST.
    QStringList originParams = params;
    originParams.removeAll("BUDGET_ID_LIST");
    originParams.prepend("BUDGET_ID");
    EXPECT_EQ(ParamNames(f->OriginStore), originParams);
    EXPECT_EQ(ParamNames(f->OriginStoreDoc),
              QStringList({"BUDGET_ID", "LINEGROUP_CODE", "NOT_NULL", "ESTYPE", "EXDOCCLASS_ID_LIST"}));
    EXPECT_EQ(f->OriginStoreDoc->Params().Find("EXDOCCLASS_ID_LIST")->Size(), 10);
    EXPECT_EQ(ParamNames(f->OriginStoreLimDoc), QStringList({"BUDGET_ID", "LINEGROUP_CODE", "NOT_NULL", "ESTYPE"}));
    EXPECT_EQ(ParamNames(f->InverseStore), QStringList({"INVERSE_MODE"}));

    for (TNDataStore* store : {f->EditingStore, f->OriginStore, f->InverseStore, f->OriginStoreDoc,
                               f->OriginStoreLimDoc}) {
        SCOPED_TRACE(store->Name().toStdString());
        EXPECT_EQ(store->PacketSize(), -1);
        EXPECT_TRUE(store->HeadersUtilized());
        // An ASSERT, because the next check reads item 0.
        ASSERT_EQ(store->HeadData().Count(), 1);
        EXPECT_EQ(store->HeadData().Items(0).Name, "RECORD_COUNT");
    }
    EXPECT_EQ(f->OriginStore->ProviderName(), "EXPBUDGETLINES");
    EXPECT_EQ(f->OriginStoreDoc->ProviderName(), "EXPBUDGETLINESDOC");
    EXPECT_EQ(f->OriginStoreLimDoc->ProviderName(), "EXPBUDGETLINESLIMDOC");
    EXPECT_TRUE(f->EditingStore->IsLocal());
    EXPECT_EQ(f->EditingStore->IndexFields(), "ID");
}

TEST_F(LineFrameFixture, DataSetFieldsKeepTheirOrderAndSettings)
{
    TOwnFrame f;
    QStringList names;
    for (int i = 0; i < f->cdsB->FieldCount(); ++i)
        names += f->cdsB->Fields(i)->FieldName();
    // The data set has more fields than its store: calculated image indexes and lookup captions
    // stand among the stored fields. The order is compared exactly, so a new field has to be
    // entered here at its place.
    EXPECT_EQ(names, QStringList({"ID", "VERSION", "LINEGROUP_CODE", "MEMGROUP_CODE", "LINESCOPE",
                                  "LINESCOPE_IMAGEINDEX", "BLOCK_EXPENSE", "BLOCK_EXPENSE_IMAGEINDEX",
                                  "DISABLED_CHECKS", "CHECKS_IMAGEINDEX", "LineGroupCode_Caption",
                                  "MemGroupCode_Caption", "CONTRACT_CONTROLS", "CONGOODS", "CONGOODS_PRICE", "CONSTAGE",
                                  "YEAR_LIM_PERIOD", "YEAR_LIM_PERIOD_CAPTION", "TERRITORY_ID", "DIRECTION_CONTROL",
                                  "DIRECTION_CONTROL_IMAGEINDEX", "ORG_ID", "BUDGET_ID", "BRING_LIM_ASS",
                                  "BRING_LIM_ASS_IMAGEINDEX", "RECIPIENT_TERRITORY_ID", "DDISTRIB_AMT", "DASSIGN_AMT",
                                  "recipient_territory_caption", "DIRECTION_ID", "COMPLETE_BLOCK", "EDIT_FLAG",
                                  "BLOCK_ECONOMY", "BLOCK_ECONOMY_IMAGEINDEX"}));
    EXPECT_EQ(f->cdsBCHECKS_IMAGEINDEX->DataType(), ftInteger);
    EXPECT_TRUE(f->cdsBLINESCOPE_IMAGEINDEX->Calculated());
    EXPECT_TRUE(f->LINEGROUP->ReadOnly());
    EXPECT_EQ(f->LINEGROUP->Alignment(), taCenter);
    // The group caption is looked up in the expense module's group data set, the recipient
    // territory's in the client module's. The captions follow the codes and are not stored with
    // the line.
    EXPECT_EQ(f->cdsBLineGroupCode_Caption->LookupDataSet(), ExpenseDM->LineGroup_cds());
    EXPECT_EQ(f->cdsBMemGroupCode_Caption->KeyFields(), "MEMGROUP_CODE");
    EXPECT_EQ(f->cdsBrecipient_territory_caption->LookupDataSet(), ClientDM->cds_Territory_());
    EXPECT_EQ(f->cdsBrecipient_territory_caption->Size(), 255);
    EXPECT_EQ(f->cdsBDASSIGN_AMT->DisplayLabel(), "Лимиты (изменения)");
    EXPECT_EQ(f->cdsBDASSIGN_AMT->DisplayFormat(), ",0.00;-,0.00;");
    EXPECT_EQ(f->cdsB->DataStore(), f->EditingStore);
    EXPECT_EQ(f->cdsI->DataStore(), f->InverseStore);
    EXPECT_EQ(f->StringField2->FieldName(), "LineGroupObo");
    // The chain behind the grid is LineGrid, DS, cdsB, EditingStore. What the user changes in the
    // grid therefore lands in EditingStore, while OriginStore is a separate store.
    EXPECT_EQ(f->DS->DataSet(), f->cdsB);
    EXPECT_EQ(f->LineGrid->DataSource(), f->DS);
}

TEST_F(LineFrameFixture, GridAndActionsAfterConstruction)
{
    TOwnFrame f;
    // Rows can be edited and deleted through the grid, but the grid itself must not insert or
    // append any.
    const TAllowedOperations allowed = f->LineGrid->AllowedOperations();
    EXPECT_FALSE(allowed.testFlag(alopInsertEh));
    EXPECT_FALSE(allowed.testFlag(alopAppendEh));
    EXPECT_TRUE(allowed.testFlag(alopUpdateEh) && allowed.testFlag(alopDeleteEh));
    EXPECT_EQ(f->LineGrid->MainIndex(), "ID");
    EXPECT_EQ(f->LineGrid->FooterRowCount(), 1);

    QStringList columns;
    for (int i = 0; i < f->LineGrid->Columns().Count(); ++i)
        columns += f->LineGrid->Columns().Items(i)->FieldName();
    // These eight design-time columns are the 8 that FlagColumnsFollowTheDesignTable counts on
    // when it works out where the flag columns start.
    EXPECT_EQ(columns, QStringList({"BUDGET_ID", "LineGroupCode_Caption", "MemGroupCode_Caption", "TERRITORY_ID",
                                    "ORG_ID", "DASSIGN_AMT", "DDISTRIB_AMT", "recipient_territory_caption"}));
    EXPECT_FALSE(f->LineGrid->Columns().ColumnByName("LineGroupCode_Caption")->Visible());
    EXPECT_EQ(f->LineGrid->Columns().ColumnByName("ORG_ID")->Title().Caption, "Организация-оператор бланка расходов");

    // One row per action; an image of -1 means that none is set, and a shortcut of 0 likewise.
    struct TActionCase
    {
        TAction* action;
        const char* caption;
        const char* hint;
        int image;
        TShortCut shortCut;
    };
    const TActionCase cases[] = {
        {f->SetupColumnsAction, "Настроить...", "Настроить форму", 36, 0},
        {f->CopyAction, "Копировать в буфер", "", -1, scCtrl | scShift | 'C'},
        {f->PasteAction, "Вставить из буфера", "", -1, scCtrl | scShift | 'V'},
        {f->InfoAction, "Информация о строке", "Информация о строке", -1, Quarn2ShortCuts::GetDocShowBudgInfo()},
        {f->ClearFilterAction, "&Очистить фильтр", "Очистить фильтр", 11, 0},
        {f->FilterAction, "&Панель фильтра", "Панель фильтра", 6, 0},
        {f->PrintSetupAction, "&Печать", "Печать", 29, 0},
        {f->CopyTableAction, "", "Копировать таблицу в буфер обмена", 34, 0},
        {f->actUnBlockEconomyAll, "Включить экономимю на закупках по всем строкам", "", -1, 0},
        {f->ShowAssEdtorAction, "Редактор лимитов", "", -1, 0},
        {f->actAmtStornoPaste, "Вставить сторно", "", -1, 0},
    };
    for (const TActionCase& c : cases) {
        SCOPED_TRACE(c.action->Name().toStdString());
        EXPECT_EQ(c.action->Caption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(c.action->Hint(), QString::fromUtf8(c.hint));
        EXPECT_EQ(c.action->ImageIndex(), c.image);
        EXPECT_EQ(c.action->ShortCut(), c.shortCut);
        EXPECT_EQ(c.action->ActionList(), f->LineFrameActions);
    }
    EXPECT_TRUE(f->FilterAction->AutoCheck());
    // The count covers the complete list and not just the cases above, so adding or removing an
    // action means changing this number.
    EXPECT_EQ(f->LineFrameActions->ActionCount(), 52);
    EXPECT_EQ(f->LineFrameActions->Images(), ResModule::Images());
    // Actions can be found by their component name, which other tests use to run an action given
    // as text. Renaming one breaks those lookups at run time and not at compile time.
    EXPECT_EQ(f->FindComponent("actBring_Lim"), f->actBring_Lim);
}

TEST_F(LineFrameFixture, MenusListTheirItemsInOrder)
{
    TOwnFrame f;
    // The expected list lies in the shared fixture namespace, so a changed menu order is corrected
    // there.
    EXPECT_EQ(MenuNames(f->GridMenu), LineFixture::GridMenuItems);
    EXPECT_TRUE(f->GridMenu->Items()->Items(0)->Default());
    EXPECT_EQ(f->miCreate->Caption(), "Создать");
    EXPECT_EQ(MenuNames(f->pm_SetupFields), QStringList({"SetupColumnsAction", "RestoreColumnsAction"}));
    // The item's own name differs from its action's; the list above shows RestoreColumnsAction
    // because MenuNames prefers the action.
    EXPECT_EQ(f->mi_RestoreColumns->Action(), f->RestoreColumnsAction);
}

// ---- Init over the edit modes ----------------------------------------------------------

TEST_F(LineFrameFixture, InitFollowsTheEditModeTable)
{
    // What Init derives from the edit mode: the providers of the two document stores, the editor's
    // name, the twins among the term templates and which editor actions are offered.
    struct TCase
    {
        TEditMode mode;
        const char* docProvider;
        const char* limDocProvider;
        const char* editorName;
        QStringList termTwins;   // twins in the term templates, in list order
        bool limEditor;
        bool expCashEditor;
    };
    // An empty provider leaves that document store without a source. Of these modes emLim alone
    // uses the LIMDOC store, and emNone uses neither.
    const TCase cases[] = {
        {emNone, "", "", "", {}, true, false},
        {emDistrib, "EXPBUDGETLINESDOC", "", "DistribDocLineFrame", {"DDISTRIB_AMT%d"}, true, false},
        {emAss, "EXPBUDGETLINESDOC", "", "AssDocLineFrame", {"DASSIGN_AMT%d"}, true, false},
        {emLim, "", "EXPBUDGETLINESLIMDOC", "LimDocLineFrame", {"DPLAN_AMT%d"}, false, false},
        {emExpCash, "EXPBUDGETLINESCASHDOC", "", "ExpCashDocLineFrame", {"DEXP_CASH_AMT%d"}, true, false},
        {emExpAssignment, "EXPASSIGNMENTLINESDOC", "", "ExpAssignmentDocLineFrame",
         {"DASSIGN_AMT%d", "DDISTRIB_AMT%d"}, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.mode));
        TLineFrame* frame = NewFrame(c.mode);
        EXPECT_EQ(frame->EditMode(), c.mode);
        EXPECT_EQ(frame->OriginStoreDoc->ProviderName(), QString::fromLatin1(c.docProvider));
        EXPECT_EQ(frame->OriginStoreLimDoc->ProviderName(), QString::fromLatin1(c.limDocProvider));
        EXPECT_EQ(frame->EditorName(), QString::fromLatin1(c.editorName));
        // These two actions stay hidden in each mode of the table, so they have no column in it.
        EXPECT_FALSE(frame->ShowAssEdtorAction->Visible());
        EXPECT_FALSE(frame->ShowDistribEditorAction->Visible());
        EXPECT_EQ(frame->ShowLimEditorAction->Visible(), c.limEditor);
        EXPECT_EQ(frame->ShowExpCashEditorAction->Visible(), c.expCashEditor);

        QStringList twins;
        const TTermColumns& columns = frame->TermColumns();
        // A twin is recognised by its name, "D" put before the previous template's: DASSIGN_AMT%d
        // directly after ASSIGN_AMT%d. The first column has no predecessor and is skipped before
        // columns[i - 1] is read.
        for (int i = 0; i < columns.size(); ++i) {
            // A twin stands directly after its template, and both are marked.
            if (i == 0 || columns[i].FieldName != u'D' + columns[i - 1].FieldName)
                continue;
            twins += columns[i].FieldName;
            EXPECT_EQ(columns[i - 1].Caption + " (Изменение)", columns[i].Caption);
            EXPECT_TRUE(columns[i].ChangePair && columns[i - 1].ChangePair);
        }
        EXPECT_EQ(twins, c.termTwins);
        int pairs = 0;
        for (const TProviderColumn& column : columns)
            pairs += column.ChangePair;
        // Each twin accounts for two marked columns, itself and its template. A larger sum would
        // mean that a column outside a pair is marked: two twins in emExpAssignment give exactly
        // 4.
        EXPECT_EQ(pairs, 2 * twins.size());
    }
}

TEST_F(LineFrameFixture, LimEditorNeedsTheCashForecastModule)
{
    // The module setting outweighs the edit mode: emNone and emAss both offer the editor in the
    // table above and lose it here.
    Quarn2SysDM->SetLimDocModuleEnabled(false);
    EXPECT_FALSE(NewFrame(emNone)->ShowLimEditorAction->Visible());
    EXPECT_FALSE(NewFrame(emAss)->ShowLimEditorAction->Visible());
}

TEST_F(LineFrameFixture, CashPlansByQuarterTwinEveryQuarterColumnWhereverItStands)
{
    // Both settings must be in place before NewFrame, since Init builds the columns from them.
    ExpenseDM->SetExpCashPlanByQuarter(true);
    // YEAR_AMT stands between the quarters to show that twins are placed column by column and not
    // as a block. EXP_CASH_AMT_Y shares the quarters' beginning without being one, and gets no
    // twin.
    ExpenseDM->SetProviderColumns(LineFixture::LinesProvider,
                                  {{"EXP_CASH_AMT_Q1", "I кв.", 0, false},
                                   {"YEAR_AMT", "Год", 0, false},
                                   {"EXP_CASH_AMT_Q2", "II кв.", 0, false},
                                   {"EXP_CASH_AMT_Y", "Год", 0, false}});
    TLineFrame* frame = NewFrame(emExpCash);
    EXPECT_EQ(TemplateNames(frame->ProviderColumns()),
              QStringList({"EXP_CASH_AMT_Q1", "DEXP_CASH_AMT_Q1", "YEAR_AMT", "EXP_CASH_AMT_Q2", "DEXP_CASH_AMT_Q2",
                           "EXP_CASH_AMT_Y"}));
    // Index 1 is the twin of the first quarter; its caption is the quarter's own with the suffix
    // added.
    EXPECT_EQ(frame->ProviderColumns()[1].Caption, "I кв. (Изменение)");
    // By quarter the month template gets no twin.
    for (const TProviderColumn& column : frame->TermColumns())
        EXPECT_FALSE(column.ChangePair) << column.FieldName.toStdString();
}

TEST_F(LineFrameFixture, ExpAssignmentTwinsBothTemplatesInAnyOrder)
{
    // ASSIGN_AMT%d comes last here and an unrelated month template lies between the two. Each twin
    // still has to follow its own template, and PLAN_AMT%d must stay single.
    ExpenseDM->SetTermColumns(LineFixture::LinesProvider,
                              {{"DISTRIB_AMT%d", "Асс. %s", tkYear, false},
                               {"PLAN_AMT%d", "КП %s", tkMonth, false},
                               {"ASSIGN_AMT%d", "Лим. %s", tkYear, false}});
    TLineFrame* frame = NewFrame(emExpAssignment);
    EXPECT_EQ(TemplateNames(frame->TermColumns()),
              QStringList({"DISTRIB_AMT%d", "DDISTRIB_AMT%d", "PLAN_AMT%d", "ASSIGN_AMT%d", "DASSIGN_AMT%d"}));
}

TEST_F(LineFrameFixture, BudgetPeriodDecidesTheChangeTotals)
{
    // Period 3 keeps the two total columns, period 1 removes them. The period is set before the
    // frame is created because Init reads it.
    for (int period : {1, 3}) {
        SCOPED_TRACE(period);
        BudgetDM->SetBudgetPeriod(period);
        TLineFrame* frame = NewFrame(emAss);
        const bool kept = period == 3;
        EXPECT_EQ(frame->LineGrid->Columns().ColumnByName("DASSIGN_AMT") != nullptr, kept);
        EXPECT_EQ(frame->LineGrid->Columns().ColumnByName("DDISTRIB_AMT") != nullptr, kept);
        EXPECT_EQ(frame->cdsB->FindField("DASSIGN_AMT") != nullptr, kept);
        EXPECT_EQ(frame->cdsB->FindField("DDISTRIB_AMT") != nullptr, kept);
        // With the field removed the member pointer is null as well. Code that uses
        // cdsBDASSIGN_AMT after Init has to allow for that.
        EXPECT_EQ(frame->cdsBDASSIGN_AMT != nullptr, kept);
    }
}

TEST_F(LineFrameFixture, FlagColumnsFollowTheDesignTable)
{
    TLineFrame* frame = NewFrame(emNone);
    // Expected settings of the columns Init adds for the flags, in the order in which they must
    // stand in the grid.
    struct TCase
    {
        const char* field;
        int width;
        TImageList* images;
        int keyCount;    // 0 = no key list
        const char* hint;
    };
    const TCase cases[] = {
        {"LINESCOPE_IMAGEINDEX", 109, ResModule::Images(), 14,
         "Использовать строку только в заявках на основе бюджетных обязательств"},
        {"BRING_LIM_ASS_IMAGEINDEX", 109, frame->imlExpBudget, 0, "Доведение бюджетных назначений"},
        {"BLOCK_EXPENSE_IMAGEINDEX", 109, ResModule::Images(), 0, "Блокировать расход по строке"},
        {"BLOCK_ECONOMY_IMAGEINDEX", 109, ResModule::Images(), 0, "Экономия на закупках"},
        {"DIRECTION_CONTROL_IMAGEINDEX", 109, ResModule::Images(), 16, "Контроль расходных обязательств по строке"},
        {"DISABLED_CHECKS", 109, nullptr, 0, "Отключение контролей для строки"},
        {"CONTRACT_CONTROLS", 109, ResModule::Images(), 13, "Настройка контролей по договорам"},
        {"YEAR_LIM_PERIOD_CAPTION", 120, nullptr, 0, "Настройка периода годового кассового плана"},
    };
    const TNColumns& columns = frame->LineGrid->Columns();
    const int first = columns.IndexOf(columns.ColumnByName("LINESCOPE_IMAGEINDEX"));
    // Checked with ASSERT because the loop addresses columns relative to this index. If the start
    // were wrong, each later comparison would fail for the same reason.
    ASSERT_EQ(first, 8 + LineFixture::LineKeyFields().size());   // after the profile's and the design-time columns
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.field);
        const TNColumn* column = columns.Items(first + i);
        EXPECT_EQ(column->FieldName(), c.field);
        EXPECT_EQ(column->Width(), c.width);
        EXPECT_EQ(column->ImageList(), c.images);
        EXPECT_EQ(column->KeyList().size(), c.keyCount);
        if (c.keyCount > 0) {
            // A key list is filled with "-1" and closed by a single "1". With a keyCount of 14
            // that makes thirteen "-1" followed by "1", so the position of "1" is fixed by the
            // length.
            EXPECT_EQ(column->KeyList().last(), "1");
            EXPECT_EQ(column->KeyList().count("-1"), c.keyCount - 1);
        }
        EXPECT_EQ(column->Title().Hint, QString::fromUtf8(c.hint));
        EXPECT_TRUE(column->Stuck());
    }
    // Unlike BLOCK_EXPENSE, this column starts hidden, and it is marked as OwnShown.
    const TNColumn* economy = columns.ColumnByName("BLOCK_ECONOMY_IMAGEINDEX");
    EXPECT_FALSE(economy->Visible());
    EXPECT_TRUE(economy->OwnShown());
    EXPECT_TRUE(columns.ColumnByName("BLOCK_EXPENSE_IMAGEINDEX")->Visible());
}

TEST_F(LineFrameFixture, HiddenFieldsGetNoFlagColumn)
{
    TOwnFrame f;
    // The fields are hidden before Init, because that is when the flag columns are created from
    // them. Afterwards the columns must be absent and not merely invisible; a field left visible
    // still gets its column.
    f->cdsBDISABLED_CHECKS->SetVisible(false);
    f->cdsBCONTRACT_CONTROLS->SetVisible(false);
    f->cdsBYEAR_LIM_PERIOD_CAPTION->SetVisible(false);
    f.Init(emNone);
    const TNColumns& columns = f->LineGrid->Columns();
    EXPECT_EQ(columns.ColumnByName("DISABLED_CHECKS"), nullptr);
    EXPECT_EQ(columns.ColumnByName("CONTRACT_CONTROLS"), nullptr);
    EXPECT_EQ(columns.ColumnByName("YEAR_LIM_PERIOD_CAPTION"), nullptr);
    EXPECT_NE(columns.ColumnByName("DIRECTION_CONTROL_IMAGEINDEX"), nullptr);
}

TEST_F(LineFrameFixture, LocalOnlyFieldsInEachStore)
{
    struct TCase
    {
        TEditMode mode;
        // The list also begins and ends with a comma, which lets a search for ",NAME," match whole
        // names only: ",DASSIGN_AMT," is not found inside ",DASSIGN_AMT20,".
        QStringList originLocal;   // the comma-wrapped list, in field order
        QStringList docLocal;
        QStringList limDocLocal;
    };
    // The local fields present in OriginStore after Init in any of the three modes; the twins of
    // the mode are appended after them.
    const QStringList designLocal = {"VERSION", "DASSIGN_AMT", "DDISTRIB_AMT", "DIRECTION_ID", "EDIT_FLAG"};
    // Twelve names, DPLAN_AMT30 to DPLAN_AMT41, one for each term code that the month template is
    // expanded with.
    QStringList monthTwins;
    for (int code = 30; code <= 41; ++code)
        monthTwins += QStringLiteral("DPLAN_AMT%1").arg(code);
    const QStringList quarterTwins = {"DASSIGN_AMT20", "DASSIGN_AMT21", "DASSIGN_AMT22", "DASSIGN_AMT23"};
    // Twins are local because they hold changes, and the two document stores need not agree with
    // OriginStore. In emAss the four twins are local in OriginStoreDoc too, in emLim neither
    // document store has a local field.
    const TCase cases[] = {
        {emNone, designLocal, {}, {}},
        {emAss, designLocal + quarterTwins, quarterTwins, {}},
        // The cash-forecast twins never reach the documents' store.
        {emLim, designLocal + monthTwins, {}, {}},
    };
    // Key fields are left out so that the lists contain nothing but the design-time fields and the
    // twins.
    TOptions noKeys;
    noKeys.AddKeyFields = false;
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.mode));
        TLineFrame* frame = NewFrame(c.mode, noKeys);
        EXPECT_EQ(frame->LocalOnlyFields(), u',' + c.originLocal.join(u',') + u',');
        EXPECT_EQ(LocalFields(frame->OriginStore), c.originLocal);
        EXPECT_EQ(LocalFields(frame->OriginStoreDoc), c.docLocal);
        EXPECT_EQ(LocalFields(frame->OriginStoreLimDoc), c.limDocLocal);
        // The plain amounts stay fetched everywhere.
        for (TNDataStore* store : {frame->OriginStore, frame->OriginStoreDoc, frame->OriginStoreLimDoc})
            for (const char* plain : {"ASSIGN_AMT20", "PLAN_AMT20"}) {
                const TNFieldDataItem* item = store->FieldData().Find(plain);
                // A store may lack the field altogether, which is fine; what must not happen is
                // that it has the field and marks it local, for then the amount would not be
                // fetched.
                EXPECT_TRUE(!item || !item->LocalOnly) << store->Name().toStdString() << " " << plain;
            }
    }
}

TEST_F(LineFrameFixture, InitKeepsRightsAndReadsTheYearLimPeriod)
{
    struct TCase
    {
        const char* value;   // nullptr = absent
        int expected;
    };
    // An absent parameter and one that is not a number both give 0, while a leading blank is
    // accepted: " 2" gives 2.
    for (const TCase& c : {TCase{nullptr, 0}, TCase{"abc", 0}, TCase{" 2", 2}, TCase{"4", 4}}) {
        SCOPED_TRACE(c.value ? c.value : "(absent)");
        // The parameter is changed before NewFrame, as the value is read during Init. A new frame
        // is therefore needed for each case.
        if (c.value)
            TestHost().SysDMFixture().SetSysParam("budget.year_lim_period", c.value);
        else
            TestHost().SysDMFixture().RemoveSysParam("budget.year_lim_period");
        EXPECT_EQ(NewFrame(emNone)->SysYearLimPeriod(), c.expected);
    }
    // Removed again so that the last case's 4 does not reach the frames created below.
    TestHost().SysDMFixture().RemoveSysParam("budget.year_lim_period");

    BudgetDM->SetBudgetCommited(LineFixture::BudgetID, true);
    // The budget's state is taken over into the frame at Init, so each state is checked on a frame
    // of its own.
    EXPECT_TRUE(NewFrame(emNone)->BudgetVoted());
    BudgetDM->SetBudgetCommited(LineFixture::BudgetID, false);
    EXPECT_FALSE(NewFrame(emNone)->BudgetVoted());
}

TEST_F(LineFrameFixture, InitCBoxTermStringsListsTheTermsOfOneKind)
{
    TOwnFrame f;
    TStringList terms;
    // An entry from before the call; the counts below hold only if the list is emptied before it
    // is filled.
    terms.Add("stale");
    f.Init(emAss, &terms);
    ASSERT_EQ(terms.Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(terms.Objects(i).AsInteger(), 20 + i);
    EXPECT_EQ(terms.Strings(0), ExpenseDM->GetTerms(tkCurrentYear).front().Caption);

    // A second call with another kind replaces the four entries by the three year terms, the last
    // of which has code 3.
    f->InitCBoxTermStrings(&terms, tkYear);
    ASSERT_EQ(terms.Count(), 3);
    EXPECT_EQ(terms.Objects(2).AsInteger(), 3);
}

TEST_F(LineFrameFixture, FilterPanelGoesToTheTopWithTheFrameSettings)
{
    TOwnFrame f;
    f.Init(emNone);
    // Init moves the panel to the first place of the frame's layout but leaves it hidden until it
    // is asked for.
    EXPECT_EQ(f->layout()->indexOf(f->FilterPanel), 0);
    EXPECT_TRUE(f->FilterPanel->isHidden());
    // The frame's caption of the form definition gives way to the coordinate's at the panel's Init.
    EXPECT_EQ(f->FilterFrame->lblTerritory->text(), BudgetDM->GetCoordCaption("TERRITORY_ID") + ":");
    EXPECT_EQ(f->FilterFrame->KESR_CODE->RefParams(), "ANAL_KIND=2");
    EXPECT_EQ(f->FilterFrame->reTerritoryRecipient->RefParams(), "MULTISELECT=1");
    EXPECT_EQ(f->FilterFrame->chbBudget->toolTip(), "Кроме выбранных значений");
}

TEST_F(LineFrameFixture, FilterChangeReloadsUnlessTheHostHandlesIt)
{
    TOwnFrame own;
    own.Init(emNone);
    own->ApplyProfile();
    // Counted after ApplyProfile, so a fetch made there does not mix with the one that the filter
    // change must cause.
    const int before = Server().FetchCount(LineFixture::LinesProvider);
    own->FilterFrame->FilterChanged("reOrg");
    EXPECT_EQ(Server().FetchCount(LineFixture::LinesProvider), before + 1);
    EXPECT_TRUE(own->cdsB->Active());

    int hostCalls = 0;
    TOwnFrame hosted;
    // The handler captures hosted by reference and runs only when the filter changes, by which
    // time the frame exists. It receives the filter frame as the sender.
    hosted.Init(emNone, nullptr, [&](TComponent* Sender) {
        ++hostCalls;
        EXPECT_EQ(Sender, hosted->FilterFrame);
    });
    const int fetches = Server().FetchCount(LineFixture::LinesProvider);
    hosted->FilterFrame->FilterChanged("reOrg");
    EXPECT_EQ(hostCalls, 1);
    // A host that supplies a handler takes over the reload as well: the frame calls it once and
    // fetches nothing itself.
    EXPECT_EQ(Server().FetchCount(LineFixture::LinesProvider), fetches);
}

TEST_F(LineFrameFixture, FilterParamsCarryTheEstimateTypeAndBudget)
{
    TOwnFrame f;
    f.Init(emNone);
    TStringList list;
    const QString text = f->FilterFrame->GetFilterParams(&list);
    // The name has to be looked up, since Values() gives an empty text both for an absent name and
    // for one without a value. ESTYPE is passed even when nothing is selected.
    EXPECT_EQ(list.IndexOfName("ESTYPE") >= 0, true);
    EXPECT_EQ(list.Values("ESTYPE"), "");
    EXPECT_EQ(list.Values("BUDGET_ID"), QString::number(LineFixture::BudgetID));
    // In contrast to ESTYPE, NOT_NULL is left out entirely until the empty lines are hidden.
    EXPECT_EQ(list.IndexOfName("NOT_NULL"), -1);
    // The returned text and the filled list carry the same parameters, so a caller may use either.
    EXPECT_EQ(text, list.CommaText());

    f->FilterFrame->cbxEstype->setCurrentIndex(2);
    f->FilterFrame->SetHideNullLines(true);
    f->FilterFrame->reOrg->SetValue(Variant(qint64(5)));
    TStringList again;
    // The list argument may be null; the text alone is then enough to rebuild the parameters.
    again.SetCommaText(f->FilterFrame->GetFilterParams(nullptr));
    // The value is not the position in the combo box: index 2 yields "1".
    EXPECT_EQ(again.Values("ESTYPE"), "1");
    EXPECT_EQ(again.Values("NOT_NULL"), "1");
    EXPECT_EQ(again.Values("ORG_ID"), "5");
}

TEST_F(LineFrameFixture, EditorSetupGetsTheValueFieldsOfTheDataSet)
{
    TOwnFrame f;
    // The last argument turns the editor setup on; with it Init keeps the registry key and
    // collects the value fields.
    f.Init(emAss, nullptr, {}, true);
    EXPECT_EQ(f->EditorSetupRegKey(), "LinesKey");
    // Without this check the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(f->AgregateFields().isEmpty());
    for (const QString& name : f->AgregateFields())
        EXPECT_TRUE(name.contains("_AMT")) << name.toStdString();
    // Both sources are covered: ASSIGN_AMT20 comes from expanding a term template, DASSIGN_AMT is
    // a design-time field.
    EXPECT_TRUE(f->AgregateFields().contains("ASSIGN_AMT20"));
    EXPECT_TRUE(f->AgregateFields().contains("DASSIGN_AMT"));
}

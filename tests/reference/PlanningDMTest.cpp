// The planning reference data module: its definition, Init's params through
// the host's cache manager, the lookups and the change check.
#include "Brondal/Fields.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Brondal/Nerror.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "host/testing/TestHost.h"
#include "reference/Planning_DM.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// The server's answer to the question Init asks. Only the value 1 means full planning; the
// obligations test below also tries answers of other shapes.
const char* const FullPlanningAnswer = R"(<RESULT VALUE="1"/>)";
const char* const PartPlanningAnswer = R"(<RESULT VALUE="0"/>)";

// Finds a store by its exact, case-sensitive provider name and returns null if there is none.
// Callers use the result directly, so the names they pass must be ones the module has.
TNDataStore* StoreOf(const TPlanningDM& module, const QString& provider)
{
    for (TNDataStore* store : module.Stores())
        if (store->ProviderName() == provider)
            return store;
    return nullptr;
}

TEST(PlanningDMDefinition, StoresAndViewsAsLaidDown)
{
    // Built without the cache manager or a server answer, so all that is checked here comes from
    // the constructor alone.
    TPlanningDM module;
    ASSERT_EQ(module.Stores().size(), 110u);
    ASSERT_EQ(module.Views().size(), 93u);

    int readOnly = 0;
    for (TNDataSet* view : module.Views()) {
        // Adds the flag as 0 or 1, which makes the sum the number of read-only views. The counters
        // for the stores below work the same way.
        readOnly += view->ReadOnly();
        EXPECT_TRUE(view->ValidateRequiredFields()) << view->Name().toStdString();
        EXPECT_EQ(view->FieldCount(), view->DataStore()->FieldCount()) << view->Name().toStdString();
    }
    EXPECT_EQ(readOnly, 54);

    int withBudget = 0, withParams = 0, keyedOnId = 0, withoutHeaders = 0;
    QSet<QString> providers;
    for (TNDataStore* store : module.Stores()) {
        const std::string name = store->Name().toStdString();
        providers.insert(store->ProviderName());
        EXPECT_EQ(store->PacketSize(), -1) << name;
        EXPECT_TRUE(store->HeadData().HasItem("RECORD_COUNT")) << name;
        // The first Find guards the second: a store without the field fails the check instead of
        // dereferencing null. The same holds for VERSION.
        EXPECT_TRUE(store->FieldData().Find("ID") && store->FieldData().Find("ID")->FetchRequired) << name;
        EXPECT_TRUE(store->FieldData().Find("VERSION") && store->FieldData().Find("VERSION")->FetchRequired) << name;
        withBudget += store->Params().Find("BUDGET_ID") != nullptr;
        withParams += store->Params().Count() > 0;
        keyedOnId += store->KeyFields() == "ID";
        withoutHeaders += !store->HeadersUtilized();
        // Parameters are declared but hold no value yet; Init is what fills them.
        for (int p = 0; p < store->Params().Count(); ++p)
            EXPECT_TRUE(store->Params().Items(p).AsString().isEmpty()) << name;
    }
    // As many distinct names as stores, so no two share a provider and StoreOf can't pick the
    // wrong one.
    EXPECT_EQ(providers.size(), 110);
    // A store with BUDGET_ID is also counted as one with parameters. As both totals are 58, no
    // store has parameters without having BUDGET_ID among them.
    EXPECT_EQ(withBudget, 58);
    EXPECT_EQ(withParams, 58);
    EXPECT_EQ(keyedOnId, 13);
    EXPECT_EQ(withoutHeaders, 4);
    EXPECT_FALSE(module.ndsPlDirection->HeadersUtilized());
    EXPECT_EQ(module.ndsPlDirection->FieldCount(), 71);
    // This store records local changes, which the change check at the end of the file relies on.
    EXPECT_TRUE(module.ndsPlPermission->AllowChangeData());
    EXPECT_EQ(StoreOf(module, "PL_CALCPERIOD")->IndexFields(), "ID;CAPTION");
    EXPECT_EQ(StoreOf(module, "PL_BUDGSERVICE_ESTIMATE")->IndexFields(), "PL_BOR_BUDGSERVICE_ID");
    EXPECT_EQ(StoreOf(module, "PL_BUDGSERVICE_ESTIMATE")->KeyFields(), "ID");
    EXPECT_EQ(module.OKVED->FieldData().Find("DESCRIPTION")->Size(), 1000);

    // Views: "cds" and the store's name without "nds", typed after the store's fields.
    auto* expenseTypes = dynamic_cast<TNDataSet*>(module.FindComponent("cdsPlExpenseType"));
    // Also catches a component of another type, since the cast would then give null; the next line
    // needs a real view.
    ASSERT_NE(expenseTypes, nullptr);
    EXPECT_EQ(expenseTypes->IndexFieldNames(), "PARENT_ID;ID");
    EXPECT_EQ(module.cdsPlDirection->FieldByName("ID")->DataType(), ftLargeint);
    EXPECT_EQ(module.cdsPlDirection->FieldByName("KFSR_CODE")->DataType(), ftWideString);
    EXPECT_EQ(module.cdsPlDirection->FieldByName("KFSR_CODE")->Size(), 15);
    EXPECT_EQ(module.cdsPlDirection->FieldByName("TOTAL_AMT")->DataType(), ftBCD);
    EXPECT_EQ(module.cdsPlLawAct->FieldByName("ACT_DATE")->DataType(), ftDateTime);
    EXPECT_EQ(module.cdsPlLawAct->FieldByName("ACT_NUMBER")->DisplayLabel(), "Номер акта");
    EXPECT_EQ(module.cdsPlPermission->FieldByName("DESCRIPTION")->DataType(), ftWideMemo);
    EXPECT_EQ(module.FindComponent("cdsPlKfsr"), nullptr);   // code dictionaries have no view
    EXPECT_NE(module.FindComponent("PL_KFSR"), nullptr);
}

// Runs the module through the host's cache manager instead of calling its Init directly. The fin
// year 2025 and budget 7 set here are the values that the tests expect to find in the store
// parameters.
class PlanningDMInit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests give rows for only a few of the module's 110 providers; the others have to
        // load as empty.
        TestHost().Server().SetUnknownProvidersEmpty(true);
        TestHost().SysDMFixture().SetFinYear(2025);
        TestHost().Cache().SetBudgetID(7);
    }
    // The cache holds the module's address, so it is cleared before the fixture destroys the
    // module.
    void TearDown() override { TestHost().Cache().Clear(); }

    // Init through the cache manager, with the server's full-planning answer.
    void Init(const char* answer)
    {
        // The answer must be queued first, because AddModule runs Init, and Init sends the request
        // at once.
        TestHost().Server().AnswerNext("PUBLIC", QString::fromLatin1(answer));
        TestHost().Cache().AddModule(&Module);
    }
    QString Param(const char* provider, const char* param) const
    {
        return StoreOf(Module, provider)->Params().ParamValue(param);
    }

    TPlanningDM Module;
};

TEST_F(PlanningDMInit, BudgetOfTheCacheInEveryBudgetParamButTheExceptions)
{
    Init(PartPlanningAnswer);
    // Init asks the server exactly one question, however many stores it fills.
    EXPECT_EQ(TestHost().Server().RequestLog(), QStringList{"<PUBLIC action=\"is_full_planning\"/>"});
    EXPECT_TRUE(TestHost().Server().FetchLog().empty());   // Init reads no store

    struct { const char* provider; const char* budget; } cases[] = {
        {"SP_VERTREE", "7"}, {"PL_KFSR", "7"}, {"PL_EXPENSETYPE", "7"}, {"CONVERSION_RULE", "7"}, {"OKVED", "7"},
        {"PL_OBJPROP", ""}, {"PLANINDOCTYPE", ""}, {"PLPFP_SRCTYPE", ""}, {"PL_CORRFACTOR_CAPTION", ""},
        {"PLANINNORMASSIGNKIND", ""}, {"PL_FAIP_OBJ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Param(c.provider, "BUDGET_ID"), c.budget) << c.provider;

    int set = 0;
    for (TNDataStore* store : Module.Stores())
        set += !store->Params().ParamValue("BUDGET_ID").isEmpty();
    // Of the 58 stores with a BUDGET_ID parameter, seven stay empty here. PL_DIRECTION is one of
    // them, because this test uses the part-planning answer.
    EXPECT_EQ(set, 51);
    // Params beyond the budget stay empty.
    EXPECT_EQ(Param("PL_EXPENSETYPE", "KESR_CODE_LIST"), "");
    EXPECT_EQ(Param("PL_KFSR", "PL_KBK_TERM_CODE"), "");
}

TEST_F(PlanningDMInit, ObligationsByBudgetOnlyInFullPlanning)
{
    // In full planning the obligations are read by budget, and the year and security parameters
    // stay empty. In any other case the budget is empty, the year is 2025 and
    // DISABLE_SECURITY_CHECK is 1. A missing VALUE and the text "yes" count as not full.
    struct { const char* answer; const char* budget; const char* year; const char* noSecurity; } cases[] = {
        {FullPlanningAnswer, "7", "", ""},
        {PartPlanningAnswer, "", "2025", "1"},
        {"<RESULT/>", "", "2025", "1"},
        {R"(<RESULT VALUE="yes"/>)", "", "2025", "1"},
    };
    for (const auto& c : cases) {
        // Takes the module out so that AddModule runs Init on it again. The parameters of the case
        // before are still in the stores, so the second case also shows that Init empties the
        // budget 7 set by the first.
        TestHost().Cache().Clear();
        Init(c.answer);
        EXPECT_EQ(Param("PL_DIRECTION", "BUDGET_ID"), c.budget) << c.answer;
        EXPECT_EQ(Param("PL_DIRECTION", "FINYEAR"), c.year) << c.answer;
        EXPECT_EQ(Param("PL_DIRECTION", "DISABLE_SECURITY_CHECK"), c.noSecurity) << c.answer;
    }
}

TEST_F(PlanningDMInit, AFailedPlanningRequestLeavesInit)
{
    // Two ways to fail: the request itself, and an answer that carries an error. Both must come
    // out of AddModule as ENError, not be taken for part planning.
    TestHost().Server().FailNext("PUBLIC");
    EXPECT_THROW(TestHost().Cache().AddModule(&Module), ENError);
    TestHost().Server().AnswerNext("PUBLIC", TestHost().Server().ErrorAnswer("Нет доступа"));
    EXPECT_THROW(TestHost().Cache().AddModule(&Module), ENError);
}

TEST_F(PlanningDMInit, TheCacheReadsEveryStoreThenOkvedIsACodeType)
{
    // The code types are kept outside the module, so entries left by other tests are removed
    // before the null check below.
    Budgetcodeutils::ClearCodeTypes();
    TestHost().Server().LoadProviders(R"(<PROVIDERS><PROVIDER NAME="OKVED">
        <ROW ID="1" VERSION="1" CODE="01.11" DESCRIPTION="Выращивание зерновых"/></PROVIDER></PROVIDERS>)");
    Init(FullPlanningAnswer);
    // Init alone doesn't register the code type; it appears once the cache has loaded the stores.
    EXPECT_EQ(Budgetcodeutils::GetCodeTypeStore("OKVED"), nullptr);
    TestHost().Cache().Load();

    // One fetch for each of the 110 stores, none left out.
    EXPECT_EQ(TestHost().Server().FetchLog().size(), 110u);
    const auto* direction = TestHost().Server().LastFetch("PL_DIRECTION");
    ASSERT_NE(direction, nullptr);
    // The budget that Init put into the parameters is what goes out with the fetch.
    EXPECT_EQ(direction->Param("BUDGET_ID"), "7");
    EXPECT_EQ(Budgetcodeutils::GetCodeTypeStore("OKVED"), Module.OKVED);
    EXPECT_EQ(Module.OKVED->GetRecordCount(), 1);
    for (TNDataSet* view : Module.Views())
        EXPECT_TRUE(view->Active()) << view->Name().toStdString();
    // The name is matched regardless of case. A store can be found by its provider too, but the
    // name of a view finds nothing.
    EXPECT_EQ(TestHost().Cache().FindStore("pl_kfsr"), StoreOf(Module, "PL_KFSR"));
    EXPECT_EQ(TestHost().Cache().FindStore("PL_CALCPERIOD"), StoreOf(Module, "PL_CALCPERIOD"));   // by provider
    EXPECT_EQ(TestHost().Cache().FindStore("cdsSpVerTree"), nullptr);
}

// ---- lookups -------------------------------------------------------------------

const char* const LookupData = R"(<PROVIDERS>
  <PROVIDER NAME="SP_VERTREE">
    <ROW ID="1" OWNER="EXPENSE" ACTUAL_FLAG="0" APPROVED="1"/>
    <ROW ID="2" OWNER="EXPENSE" ACTUAL_FLAG="1" APPROVED="0"/>
    <ROW ID="3" OWNER="INCOME" ACTUAL_FLAG="1" APPROVED="1"/>
    <ROW ID="4" OWNER="SOURCE" ACTUAL_FLAG="" APPROVED=""/>
  </PROVIDER>
  <PROVIDER NAME="SP_VARIANT">
    <ROW ID="20" SYSUSER_ID="5" OWNER="EXPENSE" ACTUAL_FLAG="1"/>
    <ROW ID="21" SYSUSER_ID="6" OWNER="EXPENSE" ACTUAL_FLAG="1"/>
    <ROW ID="22" SYSUSER_ID="5" OWNER="INCOME" ACTUAL_FLAG="0"/>
  </PROVIDER>
  <PROVIDER NAME="IB_VER">
    <ROW ID="30" ACTIVE_FLAG="0"/><ROW ID="31" ACTIVE_FLAG="1"/>
  </PROVIDER>
  <PROVIDER NAME="PL_PERMISSION">
    <ROW ID="10" CODE_CAPTION="01.02" CAPTION="Оплата труда" ACCESS_MODE="2"/>
    <ROW ID="11" CODE_CAPTION="03" CAPTION=""/>
    <ROW ID="12" CODE_CAPTION="" CAPTION="Без кода" ACCESS_MODE="1"/>
  </PROVIDER>
  <PROVIDER NAME="PL_DIRECTION">
    <ROW ID="100" PL_PERMISSION_ID="10"/>
    <ROW ID="101" PL_PERMISSION_ID="11"/>
    <ROW ID="102" PL_PERMISSION_ID="12"/>
    <ROW ID="103"/>
    <ROW ID="104" PL_PERMISSION_ID="99"/>
  </PROVIDER>
  <PROVIDER NAME="MN_VALUETYPE">
    <ROW ID="40" IS_DEFAULT="0"/><ROW ID="41" IS_DEFAULT="1"/>
  </PROVIDER>
  <PROVIDER NAME="MN_DATADOMAIN">
    <ROW ID="50" IS_DEFAULT="0"/><ROW ID="51"/>
  </PROVIDER>
</PROVIDERS>)";

// Adds loaded data to the fixture: the providers and the user are set first, then Init fills the
// parameters and Load reads the stores. TearDown uninstalls the module before the base clears the
// cache.
class PlanningDMLookups : public PlanningDMInit
{
protected:
    void SetUp() override
    {
        PlanningDMInit::SetUp();
        TestHost().Server().LoadProviders(QString::fromUtf8(LookupData));
        TestHost().SysDMFixture().SetSysUserID(5);
        Init(FullPlanningAnswer);
        TestHost().Cache().Load();
        InstallPlanningDM(&Module);
    }
    void TearDown() override
    {
        InstallPlanningDM(nullptr);
        PlanningDMInit::TearDown();
    }
};

TEST_F(PlanningDMLookups, VersionTreesVariantsAndInvestmentVersion)
{
    // Picks the row of the given owner whose flag is 1. For EXPENSE, row 1 is approved but not
    // actual and row 2 is the opposite, so the two lookups must differ.
    EXPECT_EQ(Module.GetActualVerTreeID("EXPENSE"), 2);
    EXPECT_EQ(Module.GetApprovedVerTreeID("EXPENSE"), 1);
    // The arguments have no effect on the result here: it is the same row 2 as above.
    EXPECT_EQ(Module.GetActualExpVerTreeeID(123, true), 2);
    EXPECT_EQ(Module.GetActualIncVerTreeeID(), 3);
    // The only SOURCE row has both flags blank, which count as not set, so this and the approved
    // lookup give 0.
    EXPECT_EQ(Module.GetActualSrcVerTreeeID(), 0);   // no actual row
    EXPECT_EQ(Module.GetApprovedExpVerTreeID(), 1);
    EXPECT_EQ(Module.GetApprovedIncVerTreeID(), 3);
    EXPECT_EQ(Module.GetApprovedSrcVerTreeID(), 0);
    EXPECT_EQ(Module.GetActualVerTreeID("НЕТ"), 0);
    EXPECT_EQ(Module.GetActualIBVerID(), 31);
    // Owner, actual flag and current user must all fit: rows 20 and 21 differ only in the user,
    // and user 5 gets 20.
    EXPECT_EQ(Module.GetActualUsersVariantID("EXPENSE"), 20);
    EXPECT_EQ(Module.GetActualUsersVariantID("INCOME"), 0);   // not actual
    // The user is read at each call, so the switch to 6 takes effect without reloading the stores.
    TestHost().SysDMFixture().SetSysUserID(6);
    EXPECT_EQ(Module.GetActualUsersVariantID("EXPENSE"), 21);
}

TEST_F(PlanningDMLookups, PermissionsOfObligations)
{
    // Once the obligation names a permission, the text is code, blank, caption, and the blank
    // stays even if a part is missing. That tells 104, whose permission 99 is not in the store and
    // which gives " ", from 103, which names none and gives an empty text.
    struct { qint64 direction; const char* code; const char* codeCaption; } cases[] = {
        {100, "01.02", "01.02 Оплата труда"},
        {101, "03", "03 "},             // a code without a caption: the code and one blank
        {102, "", " Без кода"},
        {103, "", ""},                  // no permission
        {104, "", " "},                 // a permission the store lacks
        {999, "", ""},                  // no such obligation
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Module.GetPermissionCodeByDirectionID(c.direction), QString::fromUtf8(c.code)) << c.direction;
        EXPECT_EQ(Module.GetPermissionCodeCaptionByDirectionID(c.direction), QString::fromUtf8(c.codeCaption))
            << c.direction;
    }
    EXPECT_EQ(Module.GetPlPermissionAccessToPpo(10), 2);
    // An access mode that was never filled reads as 0, the same as for a permission that doesn't
    // exist.
    EXPECT_EQ(Module.GetPlPermissionAccessToPpo(11), 0);   // Null mode
    EXPECT_EQ(Module.GetPlPermissionAccessToPpo(77), 0);
}

TEST_F(PlanningDMLookups, DefaultRowOfAReference)
{
    auto* valueTypes = dynamic_cast<TNDataSet*>(Module.FindComponent("cdsMnValuetype"));
    auto* domains = dynamic_cast<TNDataSet*>(Module.FindComponent("cdsMnDatadomain"));
    ASSERT_TRUE(valueTypes && domains);
    // Row 41 is the one with IS_DEFAULT 1. When there is none the answer is -1, not the 0 of the
    // version lookups.
    EXPECT_EQ(Module.GetMnRefDefaultValue(valueTypes), 41);
    // A flag of 0 in row 50 and a missing flag in row 51 both count as not the default.
    EXPECT_EQ(Module.GetMnRefDefaultValue(domains), -1);                // no row is the default
    EXPECT_EQ(Module.GetMnRefDefaultValue(Module.cdsSpVerTree), -1);    // no IS_DEFAULT field
    EXPECT_EQ(Module.GetMnRefDefaultValue(nullptr), -1);
}

TEST(PlanningDMChanges, ChangedWhenAnyKindIsBelowFour)
{
    TPlanningDM module;
    // Builds change data with one row for each kind given; the other members of a row play no part
    // in the check.
    auto rows = [](std::initializer_list<quint8> kinds) {
        TNChangeData data;
        for (quint8 kind : kinds)
            data.push_back(TNChangeRow{kind, 0, {}});
        return data;
    };
    // One row with a kind below 4 is enough, wherever it stands: {4, 2} is changed, while {4, 9,
    // 255} is not. No rows at all means unchanged.
    struct { TNChangeData data; bool changed; } cases[] = {
        {rows({}), false}, {rows({1}), true}, {rows({3}), true}, {rows({0}), true},
        {rows({4}), false}, {rows({4, 9, 255}), false}, {rows({4, 2}), true},
    };
    // The store is passed as null, so the answer rests on the change rows alone.
    for (const auto& c : cases)
        EXPECT_EQ(module.CheckForDataStoreChanged(nullptr, c.data), c.changed) << c.data.size();

    // A local edit of the one store open for changes makes it changed.
    module.ndsPlPermission->AddRow(TNRow{"1", "1"});
    EXPECT_TRUE(module.OnCheckForDataStoreChanged(module.ndsPlPermission, module.ndsPlPermission->ChangeData()));
    // Nothing was edited in this store, so its change data holds no row that would count.
    EXPECT_FALSE(module.OnCheckForDataStoreChanged(module.ndsPlLawAct, module.ndsPlLawAct->ChangeData()));
}

} // namespace

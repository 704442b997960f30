// The adjustment form: the upper sums after insert, change, delete and
// undelete of child lines, the lower lines under the current upper line, the
// estimate-change question (also on the first change after Init), save and
// cancel, a failed read of the upper lines, the obligation pick.
#include "AdjustmentFixture.h"

#include "Brondal/Nerror.h"
#include "budget_lines/adjustment/AdjustmentBase_Form.h"
#include "rtl/Exceptions.h"

namespace {

using namespace LineFixture;
using namespace AdjustmentFixtureData;

const TKey KeyA{11, "0102", "851"};
const TKey KeyB{11, "0102", "244"};
const TKey KeyC{12, "0113", "244"};
const TKey KeyNew{14, "0701", "121"};
constexpr qint64 OrgID = 5;

// A derived form: one paired money column; the save writes nothing but records.
class TTestAdjustmentForm : public TfrmAdjustmentBase
{
public:
    using TfrmAdjustmentBase::TfrmAdjustmentBase;
    void FormCreate() override
    {
        TfrmAdjustmentBase::FormCreate();
        BeginChangeColumn();
        // Both descriptions use the same three field names, so the tests can read DASSIGN_AMT and
        // TASSIGN_AMT from the upper store and the lower one alike.
        AddColumn(NewColumn("ASSIGN_AMT", "DASSIGN_AMT", "TASSIGN_AMT", "Лимиты", "Изменение", "Итого", true),
                  NewColumn("ASSIGN_AMT", "DASSIGN_AMT", "TASSIGN_AMT", "Лимиты", "Изменение", "Итого", true));
        EndChangeColumn();
        frTreeBudgetLineEdit->SetEditClientObjectName("LINE");
    }
    void frTreeBudgetLineServerSave(TComponent*) override
    {
        // The count goes up before the failure is raised, so a refused save counts too: one failed
        // and one good save give Saves == 2.
        ++Saves;
        if (FailSave)
            throw ENError("Сервер отказал");
    }
    int Saves = 0;
    bool FailSave = false;
};

// SetUp fills the server tables, Form() creates and initialises the form over them, and the tests
// then type into the lower lines and read the resulting sums from the upper store through Upper().
// Anything that Init should see has to be in the tables before Form() is called.
class AdjustmentFormTest : public AdjustmentFixture
{
protected:
    void SetUp() override
    {
        AdjustmentFixture::SetUp();
        TestHost().SysDMFixture().SetOrgID(OrgID);
        // Ties estimate 100 to the organisation set one line above. The form opens on it without a
        // choice by the user.
        ExpenseDM->SetOrgEstimate(OrgID, 2, 100);
        ExpenseDM->SetEstimate(100, BudgetID, "Бланк района");
        ExpenseDM->SetEstimate(200, BudgetID, "Другой бланк");
        // Each upper amount equals the sum of its children below: 901 has 600 + 400 = 1000, 902
        // has 500, and 903 has 50 under estimate 200.
        AddAdjLine(901, {10, "0102", "000"}, "1000", 100);
        AddAdjLine(902, {10, "0113", "000"}, "500", 100);
        AddAdjLine(903, {10, "0701", "000"}, "50", 200);
        // The column has to exist before the AddLower calls, which write into it.
        Server().Table(LinesProvider)->AddColumn("PARENT_ESTIMATE_ID");
        AddLower(1, KeyA, "600", 100);
        AddLower(2, KeyB, "400", 100);
        AddLower(3, KeyC, "500", 100);
        AddLower(4, {15, "0701", "611"}, "50", 200);
        // These rows join the two levels: ID is a lower line and PARENT_ID the upper line it
        // belongs to.
        TEmulatedTable& tree = Server().AddTable("EXPTREEPROVIDER", {"ID", "PARENT_ID", "ESTIMATE_ID"});
        tree.AddRow({"1", "901", "100"});
        tree.AddRow({"2", "901", "100"});
        tree.AddRow({"3", "902", "100"});
        tree.AddRow({"4", "903", "200"});
    }
    void AddLower(qint64 id, const TKey& key, const QString& amount, qint64 parentEstimate)
    {
        const int row = AddLine(id, key, {{"ASSIGN_AMT", amount}});
        Server().Table(LinesProvider)->SetValue(row, "PARENT_ESTIMATE_ID", QString::number(parentEstimate));
    }
    TTestAdjustmentForm* Form()
    {
        FForm.reset(Create<TTestAdjustmentForm>(nullptr));
        // The window path matters to the obligation test, which looks for the reference window
        // beneath it.
        FForm->Init(TestHost().Tree().AddWindow("\\ADJUSTMENT\\Doc"), QString());
        return FForm.get();
    }
    // "change|total" of an upper line.
    QString Upper(qint64 id)
    {
        // Searches the store by ID, so the answer does not depend on which upper line is current.
        // An empty change comes back as "", which is why the tests tell "0|1000" from "|1000".
        TfrExpBudgetLines* upper = FForm->frUpperLines;
        TNDataStore* store = upper->LinesDataStore;
        for (int r = 0; r < store->GetRecordCount(); ++r)
            if (store->GetAsLargeInt(store->GetFieldIndex("ID"), r) == id)
                return Cell(store, r, "DASSIGN_AMT") + "|" + Cell(store, r, "TASSIGN_AMT");
        return "<none>";
    }
    bool GoUpper(qint64 id)
    {
        // Moving the upper cursor also switches the lower frame to the children of that line.
        return FForm->frUpperLines->cdsLines->Locate("ID", Variant(QString::number(id)));
    }
    TfrTreeBudgetLineEdit* Lower() { return FForm->frTreeBudgetLineEdit; }
    void TypeTotal(const TKey& key, const QString& text)
    {
        // A failed ASSERT leaves only this helper; the calling test runs on, and its later
        // expectations fail as well.
        ASSERT_TRUE(Go(Lower(), key));
        Lower()->cdsLines->FieldByName("TASSIGN_AMT")->SetText(text);
    }
    void PickEstimate(qint64 id)
    {
        FForm->edtEstimate->SetValue(Variant(id));
        // The handler is called by hand after the value is set, so an EAbort raised in it reaches
        // the test.
        FForm->edtEstimate->OnChange(FForm->edtEstimate);
    }

    struct TFormDeleter
    {
        // The form is a component and is released through TComponent::Free, not by a plain delete.
        void operator()(TfrmAdjustmentBase* form) const { TComponent::Free(form); }
    };
    std::unique_ptr<TTestAdjustmentForm, TFormDeleter> FForm;

    void TearDown() override
    {
        // The form goes first, while what the base fixture set up for it still stands.
        FForm.reset();
        AdjustmentFixture::TearDown();
    }
};

TEST_F(AdjustmentFormTest, UpperSumsFollowInsertChangeDeleteAndUndeleteOfChildLines)
{
    TTestAdjustmentForm* form = Form();
    EXPECT_EQ(form->EstimateID(), 100);
    EXPECT_EQ(form->edtEstimate->Text(), "Бланк района");
    EXPECT_EQ(LastFetch(AdjLinesProvider).Param("ESTIMATE_ID"), "100");
    EXPECT_EQ(Shown(Lower()), QStringList({"11/0102/851", "11/0102/244"})) << "the children of upper line 901";
    EXPECT_EQ(Upper(901), "0|1000");

    TypeTotal(KeyA, "700");   // change 100
    // KeyA goes from 600 to 700, so the upper change is 100 and the upper total 1000 + 100.
    EXPECT_EQ(Upper(901), "100|1100");
    TypeTotal(KeyB, "370");   // change -30
    EXPECT_EQ(Upper(901), "70|1070");

    ASSERT_TRUE(Go(Lower(), KeyA));
    // A deleted line counts as minus its whole stored amount, whatever was typed before: -600 - 30
    // = -630, and 1000 - 630 = 370.
    Lower()->DeleteRow();   // its change becomes -600
    EXPECT_EQ(Upper(901), "-630|370");
    Lower()->UnDeleteRow(Record(Lower(), KeyA));
    ASSERT_TRUE(Go(Lower(), KeyA));
    // The amount equals the stored 600, so the line adds no change and only KeyB's -30 is left.
    Lower()->UpdateRow(LineXML(KeyA, "600"));
    EXPECT_EQ(Upper(901), "-30|970");

    // A new line has no stored amount, so all of its 25 is change: -30 + 25 = -5.
    Lower()->InsertRow(LineXML(KeyNew, "25"));
    EXPECT_EQ(CellOf(Lower(), KeyNew, "PARENT_ID"), "901");
    EXPECT_EQ(Upper(901), "-5|995");
    EXPECT_EQ(Upper(902), "0|500");

    ASSERT_TRUE(GoUpper(902));
    EXPECT_EQ(Shown(Lower()), QStringList({"12/0113/244"}));
    TypeTotal(KeyC, "450");
    EXPECT_EQ(Upper(902), "-50|450");
    // The children of 901 are no longer shown, yet their changes still count in its sums.
    EXPECT_EQ(Upper(901), "-5|995");
}

TEST_F(AdjustmentFormTest, EstimateChangeAsksWithUnsavedEditsAlsoTheFirstTimeAfterInit)
{
    TTestAdjustmentForm* form = Form();
    TypeTotal(KeyA, "700");
    // Answers are queued before the call that asks, since the message box takes them while the
    // handler runs.
    TestHost().MessageBox().QueueAnswer(IDNO);
    EXPECT_THROW(PickEstimate(200), EAbort);
    ASSERT_EQ(TestHost().MessageBox().Calls().size(), 1u);
    EXPECT_EQ(TestHost().MessageBox().Calls()[0].Text, "Все несохраненные изменения будут утеряны. Продолжить?");
    EXPECT_EQ(TestHost().MessageBox().Calls()[0].Flags, 0x34);
    EXPECT_EQ(form->EstimateID(), 100);
    EXPECT_EQ(form->edtEstimate->Value().ToInt64Def(0), 100) << "the choice is undone";
    EXPECT_TRUE(Lower()->IsModified());
    EXPECT_EQ(Upper(901), "100|1100");

    TestHost().MessageBox().QueueAnswer(IDYES);
    // After Yes the new estimate's upper and lower lines are loaded and the typed 700 is gone, so
    // the next pick has nothing to ask about.
    PickEstimate(200);
    EXPECT_EQ(form->EstimateID(), 200);
    EXPECT_EQ(Upper(903), "0|50");
    EXPECT_EQ(Shown(Lower()), QStringList({"15/0701/611"}));
    EXPECT_FALSE(Lower()->IsModified());

    PickEstimate(100);   // nothing changed: no question
    EXPECT_EQ(TestHost().MessageBox().Calls().size(), 2u);
}

TEST_F(AdjustmentFormTest, EmptyFormAsksNothingOnTheFirstChoice)
{
    // Has to come before Form(), because Init takes the default estimate from here. With 0 the
    // upper read returns no lines.
    ExpenseDM->SetOrgEstimate(OrgID, 2, 0);
    TTestAdjustmentForm* form = Form();
    EXPECT_EQ(LastFetch(AdjLinesProvider).Param("ESTIMATE_ID"), "0");
    EXPECT_EQ(form->frUpperLines->cdsLines->RecordCount(), 0);
    PickEstimate(100);
    EXPECT_TRUE(TestHost().MessageBox().Calls().empty());
    EXPECT_EQ(Upper(901), "0|1000");
}

TEST_F(AdjustmentFormTest, SaveAndCancelClearTheUpperChangesAFailedSaveKeepsThem)
{
    TTestAdjustmentForm* form = Form();
    TypeTotal(KeyA, "700");
    form->FailSave = true;
    EXPECT_THROW(Lower()->SaveAction->Execute(), ENError);
    EXPECT_TRUE(Lower()->IsModified());
    EXPECT_EQ(Upper(901), "100|1100");
    EXPECT_EQ(CellOf(Lower(), KeyA, "DASSIGN_AMT"), "100");

    form->FailSave = false;
    Lower()->SaveAction->Execute();
    EXPECT_EQ(form->Saves, 2);
    EXPECT_FALSE(Lower()->IsModified());
    // The change is empty rather than 0 after a save. The total is 1000 and not 1100 because the
    // test form's save stores nothing in the server tables.
    EXPECT_EQ(Upper(901), "|1000");

    TypeTotal(KeyB, "300");
    TestHost().MessageBox().QueueAnswer(IDYES);
    Lower()->CancelAction->Execute();
    EXPECT_EQ(Upper(901), "|1000");
    EXPECT_EQ(CellOf(Lower(), KeyB, "DASSIGN_AMT"), "");

    TypeTotal(KeyB, "300");
    bool canClose = true;
    TestHost().MessageBox().QueueAnswer(IDCANCEL);
    form->FormCloseQuery(form, canClose);
    EXPECT_FALSE(canClose);
    TestHost().MessageBox().QueueAnswer(IDOK);
    // canClose comes in as false from the refused close, so the handler itself has to set it to
    // true.
    form->FormCloseQuery(form, canClose);
    EXPECT_TRUE(canClose);
    EXPECT_FALSE(Lower()->IsModified());
    EXPECT_EQ(TestHost().MessageBox().Calls().back().Text, "Все несохраненные изменения будут утеряны. Закрыть?");
}

TEST_F(AdjustmentFormTest, FailedReadOfTheUpperLinesLeavesNothingHalfLoaded)
{
    Server().FailNext(AdjLinesProvider);
    // FForm takes the form before Init runs, so TearDown frees it even though Init throws. Form()
    // is not used for that reason: the stores are still checked after the failure.
    FForm.reset(Create<TTestAdjustmentForm>(nullptr));
    EXPECT_THROW(FForm->Init(nullptr, QString()), ENError);
    EXPECT_EQ(FForm->frUpperLines->LinesDataStore->GetRecordCount(), 0);
    EXPECT_EQ(FForm->frTreeBudgetLineEdit->LinesDataStore->GetRecordCount(), 0);
}

TEST_F(AdjustmentFormTest, ObligationPickGoesToTheCurrentLowerLine)
{
    TTestAdjustmentForm* form = Form();
    form->addDirectionColumn();
    ASSERT_TRUE(Go(Lower(), KeyB));
    bool handled = false;
    form->DirOnClick(nullptr, handled);
    auto* reference = TestHost().Tree().Find("\\ADJUSTMENT\\Doc\\Direction_fromTfrmAdjustmentBase");
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->GetKind(), "DIRECTION");
    EXPECT_TRUE(reference->Params().endsWith(",MULTISELECT=0"));
    reference->SetChosenField("ID", Variant(qint64(77)));
    // Delivering the child result writes the chosen ID 77 into the line that is current in the
    // lower frame, here KeyB.
    EXPECT_EQ(TestHost().Tree().deliverResult(reference, NE_CHILD_RESULT), kProcessed);
    EXPECT_EQ(CellOf(Lower(), KeyB, "DIRECTION_ID"), "77");

    int key = 46;
    // The key acts on the selected column, so the caption field has to be selected before key 46
    // can empty DIRECTION_ID.
    Lower()->Grid->SetSelectedField(form->DirectionCaptionField);
    form->frTreeBudgetLineEditGridKeyDown(Lower()->Grid, key, {});
    EXPECT_EQ(CellOf(Lower(), KeyB, "DIRECTION_ID"), "");
}

} // namespace

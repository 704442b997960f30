// The notice list: the store parameters its filters send, the obligation as one
// text, the line marker, sorting, the popup menu, the saved filter and opening
// a row's document.
#include "Brondal/DateEdit.h"
#include "Brondal/NDBGrid.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Veskar/ReferenceEdit.h"
#include "Veskar/StdCtrls.h"
#include "Veskar/SysDM.h"
#include "controls/Menus.h"
#include "documents/ExDocList_Form.h"
#include "host/testing/BudgetClientSetup.h"
#include "host/testing/TestClientTree.h"
#include "host/testing/TestHost.h"
#include "rtl/DateTime.h"
#include "tests/documents/EstimateFixture.h"
#include "tests/documents/NoticeFixture.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Every test starts from a list that has already been read once: document 1 with two lines and
// document 2 with one. The tests then work the form's controls and check either what the emulated
// server was asked for or what the rows show.
class ExDocListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallNoticeClient();
        // The lookup fields need these entries: the rows carry class 14, status 2, operation type
        // 5 and estimate 101, and the tests expect the names registered here.
        SysDM->AddDocumentStatus({14, 2, QStringLiteral("Утверждён")});
        SysDM->AddOperType({5, QStringLiteral("Выделение")});
        AddEstimateRow(Host.Server(), {{"ID", "101"}, {"CAPTION", "Бланк школы"}});
        // The rows cover three states of the obligation: number, date and caption; number only;
        // nothing at all. ID repeats for the lines of one document, so only ID together with
        // LINE_NUMBER identifies a row.
        TEmulatedTable& exdoc = Host.Server().AddTable(
            "EXDOC", {"ID", "VERSION", "DOCUMENTCLASS_ID", "DISPSTATUS_ID", "OPERTYPE_ID", "DOC_NUMBER",
                      "DOC_DATE", "ESTIMATE_ID", "LINE_NUMBER", "LINE_COUNT", "DIRECTION_NUMBER",
                      "DIRECTION_DATE", "DIRECTION_CAPTION", "KFSR_CODE", "KVR_CODE"});
        exdoc.AddRow({"1", "3", "14", "2", "5", "7", "2026-03-01", "101", "1", "2", "РО-2", "2026-02-01",
                      "Содержание школ", "0102", "851"});
        exdoc.AddRow({"1", "3", "14", "2", "5", "7", "2026-03-01", "101", "2", "2", "РО-1", "", "", "0103", "851"});
        exdoc.AddRow({"2", "1", "14", "2", "5", "8", "2026-03-02", "101", "1", "1", "", "", "", "0102", "851"});
        Window = Host.Tree().AddWindow("\\EXDOC\\List", "EXDOC");
        Form = Create<TExDocListForm>(nullptr);
        Form->Init("EXDOC", Window, "CLASS_ID=14,VIEW_ALL=1", false);
        // This first read gives Sent a request to look at even before a test touches a filter.
        Form->RefreshList(false);
    }
    void TearDown() override
    {
        // The form goes first, while the client data and the Host it was built on still exist.
        TComponent::Free(Form);
        ResetNoticeClient();
    }
    // Reads the latest EXDOC request only, so a value set in a control shows up here after the
    // next read.
    QString Sent(const char* param) { return Host.Server().LastFetch("EXDOC")->Param(QString::fromLatin1(param)); }
    // Moves the data set's cursor, and the field checks that follow read the row it lands on.
    bool Locate(qint64 id, qint64 line)
    {
        return Form->cds->Locate("ID;LINE_NUMBER", VarArrayOf({Variant(id), Variant(line)}));
    }

    TTestHost Host;
    TTestClientObject* Window = nullptr;
    TExDocListForm* Form = nullptr;
};

TEST_F(ExDocListTest, FiltersBecomeStoreParams)
{
    // Nothing chosen: the list's own filters go empty.
    EXPECT_EQ(Form->cds->RecordCount(), 3);
    struct TParam {
        const char* Name;
        QString Value;
    };
    // These values come from the read in SetUp. Class 14 and VIEW_ALL stem from the Init text and
    // the budget from SysDM; an unticked box is sent as "0", not as an empty text.
    const TParam empty[] = {{"DIRECTION_ID_LIST", ""}, {"ESTKIND_ID", ""}, {"DATE_FROM", ""},
                            {"ESTIMATE_ID", ""},       {"KFSR_CODE_LIST", ""}, {"SHOW_CHILD_ESTIMATE", "0"},
                            {"DOCUMENTCLASS_ID_LIST", "14"}, {"VIEW_ALL", "1"},
                            {"BUDGET_ID", QString::number(SysDM->BudgetID())}};
    for (const TParam& p : empty)
        EXPECT_EQ(Sent(p.Name), p.Value) << p.Name;

    Form->fltr_DateFrom->SetDate(QDateToDateTime(QDate(2026, 3, 1)));
    Form->fltr_Status->SetValue(Variant(QStringLiteral("2")));
    Form->fltr_Estimate->SetValue(Variant(QStringLiteral("101")));
    Form->chk_ShowChildEstimate->SetChecked(true);
    Form->fltr_SignCnt->setText("2");
    Form->chk_SignOnlyValid->SetChecked(true);
    // The blank between thousands is dropped and the decimal comma becomes a point, so the server
    // receives 1000.5.
    Form->fltr_AmountMin->setText("1 000,5");
    // Codes are trimmed and the blank entry between the commas is left out, giving "0102,0103".
    Form->KBKFilterEdit("KFSR_CODE")->setText(" 0102, ,0103 ");
    Form->edtDirection->SetValue(Variant(QStringLiteral("5,6")));
    Form->cmb_EstKind->SetValue(Variant(qint64(2)));
    // One click on a single control sends the values of all the controls set above.
    Form->FilterControlClick(Form->cmb_EstKind);
    const TParam chosen[] = {{"DATE_FROM", "2026-03-01"}, {"DISPSTATUS_ID", "2"},   {"ESTIMATE_ID", "101"},
                             {"SHOW_CHILD_ESTIMATE", "1"}, {"SIGN_CNT", "2"},        {"SIGN_ONLY_VALID", "1"},
                             {"AMOUNT_MIN", "1000.5"},     {"KFSR_CODE_LIST", "0102,0103"},
                             {"KVR_CODE_LIST", ""},        {"DIRECTION_ID_LIST", "5,6"}, {"ESTKIND_ID", "2"}};
    for (const TParam& p : chosen)
        EXPECT_EQ(Sent(p.Name), p.Value) << p.Name;
    EXPECT_EQ(Form->cds->RecordCount(), 3);   // the server filters by KFSR_CODE_LIST

    // A bad amount stops the read and keeps the rows.
    const int fetches = Host.Server().FetchCount("EXDOC");
    Form->fltr_AmountMax->setText("много");
    try {
        Form->FilterControlClick(Form);
        FAIL() << "a bad amount was sent";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Неверная сумма в фильтре \"Сумма до\": \"много\"");
    }
    // The count is compared with the one taken before the click, so an equal number shows that the
    // amount was checked before any request went out.
    EXPECT_EQ(Host.Server().FetchCount("EXDOC"), fetches);
    EXPECT_EQ(Form->cds->RecordCount(), 3);
}

TEST_F(ExDocListTest, ObligationTextMarkerAndSorting)
{
    struct TRow {
        qint64 ID, Line;
        const char* Direction;
        int MarkerOff, MarkerOn;
    };
    // The date 2026-02-01 is shown as 01.02.2026, and a missing date or caption leaves out its
    // part of the text. The marker is 1 for both lines of document 1 with headers off and 0 with
    // them on; the single line of document 2 has -1 either way.
    const TRow rows[] = {{1, 1, "№ РО-2 от 01.02.2026 Содержание школ", 1, 0},
                         {1, 2, "№ РО-1", 1, 0},
                         {2, 1, "", -1, -1}};
    // The order matters: the first pass needs the mode still off, and the second switches it on
    // through the action.
    for (bool headers : {false, true}) {
        if (headers)
            Form->act_HeadersMode->Execute();
        ASSERT_EQ(Form->act_HeadersMode->Checked(), headers);
        for (const TRow& row : rows) {
            ASSERT_TRUE(Locate(row.ID, row.Line));
            EXPECT_EQ(Form->cds->FieldByName("DirectionData")->AsString(), QString::fromUtf8(row.Direction));
            EXPECT_EQ(Form->cdsLineMarker->AsInteger(), headers ? row.MarkerOn : row.MarkerOff);
        }
    }
    ASSERT_TRUE(Locate(1, 1));
    EXPECT_EQ(Form->cds->FieldByName("EstimateObo")->AsString(), "Бланк школы");
    EXPECT_EQ(Form->cds->FieldByName("OperTypeObo")->AsString(), "Выделение");
    EXPECT_EQ(Form->cdsDocStatus_Name->AsString(), "Утверждён");

    // The obligation sorts by its number, a lookup by its key.
    const std::pair<const char*, const char*> sorts[] = {
        {"DirectionData", "DIRECTION_NUMBER"}, {"EstimateObo", "ESTIMATE_ID"}, {"DOC_NUMBER", "DOC_NUMBER"}};
    for (const auto& [shown, sorted] : sorts) {
        TField* field = Form->cds->FieldByName(shown);
        // The handler receives the shown field and replaces it with the one to sort by, so the
        // same variable is checked afterwards. DOC_NUMBER is an ordinary field and stays as it is.
        Form->Grid->OnGetSortField(Form->Grid, field);
        EXPECT_EQ(field->FieldName(), sorted);
    }
}

TEST_F(ExDocListTest, PopupIsRebuiltAtEveryPopup)
{
    QStringList first;
    // The menu is prepared twice on the same form. Items appended without clearing the old ones
    // would make the second list longer than the first.
    for (int pass = 0; pass < 2; ++pass) {
        Form->PopupMenu->PreparePopup();
        QStringList captions;
        for (int i = 0; i < Form->PopupMenu->Items()->Count(); ++i)
            captions << Form->PopupMenu->Items()->Items(i)->Caption();
        if (pass == 0)
            first = captions;
        EXPECT_EQ(captions, first);
    }
    // Keeps the start index of mid below from going negative.
    ASSERT_GE(first.size(), 7);
    // The separator and the six creation commands close the menu in this order; the items before
    // them are left open, except the first.
    EXPECT_EQ(first.mid(first.size() - 7),
              (QStringList{"-", "Создать для вышестоящей бланка расходов", "Создать уведомление об ассигнованиях",
                           "Создать уведомление об изменении бюджетных ассигнований",
                           "Создать уведомление о лимитах", "Создать уведомление об изменении лимитов",
                           "Создать кассовый план"}));
    EXPECT_EQ(first.front(), Form->EditAction->Caption());
}

TEST_F(ExDocListTest, SavedFilterLeavesObligationAndKindOut)
{
    // Two filters that are saved and two that are not are all filled in, so a missing name below
    // cannot be explained by an empty control.
    Form->KBKFilterEdit("KVR_CODE")->setText("851");
    Form->fltr_DocNumber->setText("7");
    Form->edtDirection->SetValue(Variant(QStringLiteral("5")));
    Form->cmb_EstKind->SetValue(Variant(qint64(2)));
    TStringList params;
    Form->GetFormParams(params);
    EXPECT_EQ(params.Values("Filter.fltr_KVR_CODE"), "851");
    EXPECT_EQ(params.Values("Filter.fltr_DocNumber"), "7");
    // The name itself must be absent; an entry with an empty value would still be found.
    EXPECT_LT(params.IndexOfName("Filter.edtDirection"), 0);
    EXPECT_LT(params.IndexOfName("Filter.cmb_EstKind"), 0);

    // Emptied first, so that the 851 read afterwards can only have come from the saved parameters.
    Form->KBKFilterEdit("KVR_CODE")->clear();
    Form->SetFormParams(params);
    EXPECT_EQ(Form->KBKFilterEdit("KVR_CODE")->text(), "851");
}

TEST_F(ExDocListTest, OpensTheRowsDocument)
{
    // Document 2 is not the first row, so the path and parameters below show that the action
    // follows the cursor.
    ASSERT_TRUE(Locate(2, 1));
    Form->EditAction->Execute();
    TTestClientObject* opened = Host.Tree().Find("\\EXDOC\\List\\DOCUMENT\\2");
    // Stops here if no window was opened under the list, since the next check uses the pointer.
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->Params(), "ID=2,CLASS_ID=14");
}

} // namespace

// The documents and postings list of a budget line: the parameter list, the
// two modes, the date filter, the notifications, event handling, opening a
// document, negative amounts and the register job.
#include "documents/LineDocumentStdList_Form.h"

#include "Brondal/DateEdit.h"
#include "Brondal/NDBGrid.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Quarn2Veskar/Quarnconst.h"
#include "Veskar/Docprocessing.h"
#include "Veskar/SysDM.h"
#include "controls/Menus.h"
#include "host/testing/TestHost.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "services/ReportRunner.h"
#include "tovel_lib_rt/QvExcelRep.h"
#include "xml/XmlCompare.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Rows 1 and 2 are class 14 with status 10, rows 3 and 4 class 15 with status 9. The odd values
// are deliberate inputs for the checks below: blanks around a number, a time of day in row 2, its
// negative amount and TITLE_ID, no CARRY_DATE in rows 3 and 4, and no DOC_DATE in row 4.
const char* kRows = R"(<PROVIDERS><PROVIDER NAME="EXPBLINESDOCS">
<ROW ID="1" DOCUMENT_ID="1" DOCUMENTCLASS_ID="14" DISPSTATUS_ID="10" DOC_NUMBER="  12 " DOC_DATE="2024-03-01T00:00:00" CARRY_DATE="2024-03-05" AMOUNT="100" LINES_AMOUNT="100"/>
<ROW ID="2" DOCUMENT_ID="2" DOCUMENTCLASS_ID="14" DISPSTATUS_ID="10" DOC_NUMBER="13" DOC_DATE="2024-03-02T15:30:00" CARRY_DATE="2024-03-06" AMOUNT="-20" LINES_AMOUNT="-20" TITLE_ID="77"/>
<ROW ID="3" DOCUMENT_ID="3" DOCUMENTCLASS_ID="15" DISPSTATUS_ID="9" DOC_NUMBER="14" DOC_DATE="2024-03-03T00:00:00" AMOUNT="5" LINES_AMOUNT="5"/>
<ROW ID="4" DOCUMENT_ID="4" DOCUMENTCLASS_ID="15" DISPSTATUS_ID="9" DOC_NUMBER="15" AMOUNT="7" LINES_AMOUNT="7"/>
</PROVIDER></PROVIDERS>)";

// Stores each run instead of starting a report, so the size of Runs tells whether a report was
// reached at all.
struct TRecordingReportRunner : IReportRunner
{
    bool runReportFile(const QString&, const QString&, int) override { return false; }
    void runReport(const TReportRun& run) override { Runs.push_back(run); }
    std::vector<TReportRun> Runs;
};

struct TListener : INotifyHandler
{
    void NotifyEvent(IClientObject*, uint32_t, const Variant&, uint16_t&) override {}
};

// Returns an empty string when fn does not throw, so comparing the result with a message also
// fails if the expected exception never came. Exceptions not derived from Exception pass through.
QString MessageOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

class LineDocumentListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Templates.isValid());
        // The program folder is an empty temporary one, so no report template exists until a test
        // creates it.
        TestHost().Environment().ProgramFolder = Templates.path() + QLatin1Char('/');
        TestHost().Server().LoadProviders(QString::fromUtf8(kRows));
        // Only class 14 with status 10 gets a name; rows 3 and 4 have a status that resolves to
        // nothing.
        TestHost().SysDMFixture().AddDocumentStatus({14, 10, QStringLiteral("Обработка завершена")});
        Services::SetReportRunner(&Reports);
        Obj = TestHost().Tree().AddWindow(QStringLiteral("\\LINEDOCS"));
        Obj->SetNotifyHandler(&Listener);
        Form = Create<TfrmLineDocumentStdList>(&Owner);
    }
    // A test that frees the form itself must set Form to null afterwards, or it would be freed a
    // second time here.
    void TearDown() override { TComponent::Free(Form); }

    // Init takes the parameters and RefreshList then reads the rows. Fetch counts used as a
    // baseline are taken after this call.
    void InitOpen(const QString& params)
    {
        Form->Init(QStringLiteral("LINEDOCS"), Obj, params, false);
        Form->RefreshList(false);
    }
    // Lists the rows that the filter lets through, in the dataset's current order; a caller that
    // cares only about which rows are there sorts the result.
    QStringList Ids()
    {
        QStringList ids;
        for (int row = 0; row < Form->cds->RecordCount(); ++row)
            ids << Form->cds->RowText(row, Form->cdsID);
        return ids;
    }
    bool Shown(const char* field) { return Form->Grid->Columns().ColumnByName(QString::fromLatin1(field))->Visible(); }

    QTemporaryDir Templates;
    TRecordingReportRunner Reports;
    TListener Listener;
    TTestClientObject* Obj = nullptr;
    TComponent Owner{nullptr};
    TfrmLineDocumentStdList* Form = nullptr;
};

// The lowest bit of the number decides: 3 shows documents, 2 postings, and $B is hexadecimal 11,
// so documents. A leading blank is accepted, but "1 " with a trailing blank is no number and
// counts like a missing value. 4294967297 is odd too, yet beyond 32 bits, and falls back to
// postings.
TEST_F(LineDocumentListTest, ModesFollowTheDocumentBitOfParentDoc)
{
    // A blank inside a value arrives quoted, as the host writes a comma text.
    const struct { const char* item; bool postings; } cases[] = {
        {nullptr, true},          {"PARENT_DOC=0", true},      {"PARENT_DOC=1", false},
        {"PARENT_DOC=2", true},   {"PARENT_DOC=3", false},     {"PARENT_DOC=abc", true},
        {"\"PARENT_DOC=1 \"", true}, {"\"PARENT_DOC= 1\"", false}, {"PARENT_DOC=$B", false},
        {"PARENT_DOC=4294967297", true},
    };
    // The same form is initialised again and again, so each case also proves that caption and
    // columns of the previous mode are replaced.
    for (const auto& c : cases) {
        QString params = QStringLiteral("PROVIDER=EXPBLINESDOCS");
        if (c.item)
            params += u',' + QString::fromLatin1(c.item);
        Form->Init(QStringLiteral("LINEDOCS"), Obj, params, false);
        SCOPED_TRACE(params.toStdString());
        EXPECT_EQ(Form->PostingsMode(), c.postings);
        EXPECT_EQ(Form->Caption(), c.postings ? QStringLiteral("Список проводок") : QStringLiteral("Список документов"));
        EXPECT_EQ(Shown("DebitAccount"), c.postings);
        EXPECT_EQ(Shown("CreditAccount"), c.postings);
        EXPECT_EQ(Shown("CARRY_DATE"), !c.postings);
    }
}

TEST_F(LineDocumentListTest, TheLinesGridListBecomesProviderCaptionAndTextParams)
{
    // The host hands the list over as comma text: values with blanks or commas quoted.
    TStringList list;
    for (const char* item : {"PROVIDER=EXPBLINESDOCS", "CAPTION=Строка 0702", "PARENT_DOC=1", "BUDGETLINE_ID=5",
                             "EXDOCCLASS_ID_LIST=105,107", "NegativeAmtColor=255"})
        list.Add(QString::fromUtf8(item));
    // CommaText quotes the items with a blank or a comma, so "EXDOCCLASS_ID_LIST=105,107" stays
    // one item instead of splitting at its inner comma.
    InitOpen(list.CommaText());
    EXPECT_EQ(Form->Caption(), QStringLiteral("Список документов (Строка 0702)"));
    EXPECT_EQ(Form->NegativeAmtColor(), 255);
    EXPECT_EQ(Form->st_DocumentList->ProviderName(), QStringLiteral("EXPBLINESDOCS"));
    QStringList params;
    for (int i = 0; i < Form->st_DocumentList->Params().Count(); ++i) {
        const TNParam& p = Form->st_DocumentList->Params().Items(i);
        params << p.Name() + QLatin1Char('=') + p.AsString();
        EXPECT_EQ(p.DataType(), dtString);
    }
    // PROVIDER and CAPTION are used up by the form; the rest become store parameters in list
    // order, all as text. NegativeAmtColor is read by the form and still passed on.
    EXPECT_EQ(params, QStringList({"PARENT_DOC=1", "BUDGETLINE_ID=5", "EXDOCCLASS_ID_LIST=105,107", "NegativeAmtColor=255"}));
    EXPECT_EQ(TestHost().Server().LastFetch(QStringLiteral("EXPBLINESDOCS"))->Param(QStringLiteral("EXDOCCLASS_ID_LIST")),
              QStringLiteral("105,107"));
    EXPECT_EQ(Form->cds->RecordCount(), 4);
}

TEST_F(LineDocumentListTest, BadListsAreRefusedWithAClearMessage)
{
    // A good list comes first, so that its BUDGETLINE_ID of 5 and its registrations can show
    // whether a refused list changed anything.
    InitOpen(QStringLiteral("PROVIDER=EXPBLINESDOCS,BUDGETLINE_ID=5"));
    const int sinks = docProc->SinkCount();
    const struct { const char* params; const char* message; } cases[] = {
        {"PROVIDER=   ,BUDGETLINE_ID=6", "Не определен параметр PROVIDER"},
        {"BUDGETLINE_ID=6", "Не определен параметр PROVIDER"},
        {"PROVIDER=EXPBLINESDOCS,ОШИБКА", "Неверный элемент списка параметров: \"ОШИБКА\""},
    };
    // These lists must be refused before anything is touched: the parameter stays 5, not 6, and
    // the sink count does not move. A blank PROVIDER counts as a missing one.
    for (const auto& c : cases) {
        EXPECT_EQ(MessageOf([&] { Form->InitParams(Obj, QString::fromUtf8(c.params)); }), QString::fromUtf8(c.message));
        EXPECT_EQ(Form->st_DocumentList->Params().ParamValue(QStringLiteral("BUDGETLINE_ID")), QStringLiteral("5"));
        EXPECT_EQ(docProc->SinkCount(), sinks);
    }
    // A bad class entry is reported after the old registrations went; the
    // classes listed before it are registered, in list order, and no others.
    EXPECT_THROW(Form->InitParams(Obj, QStringLiteral("PROVIDER=EXPBLINESDOCS,\"DOCUMENTCLASS_ID_LIST=3,300,abc,14\"")),
                 EConvertError);
    // Classes 3 and 300 were registered before "abc" raised the error; 14 comes after it and is
    // not reached.
    EXPECT_EQ(docProc->SinkCount(), 2);
    EXPECT_THROW(Form->InitParams(Obj, QStringLiteral("PROVIDER=EXPBLINESDOCS,\"DOCUMENTCLASS_ID_LIST=x,14\"")),
                 EConvertError);
    // The bad entry stands first here, so nothing new is registered, and the two registrations of
    // the previous call are gone as well.
    EXPECT_EQ(docProc->SinkCount(), 0);
}

TEST_F(LineDocumentListTest, RegistersTheListedClassesThenTheDirectionClassesEachOnce)
{
    const auto& directions = Quarnconst::DirectionClasses;
    // The duplicate cases mean something only if 14 is a direction class already; this guards the
    // table against a change of that list.
    ASSERT_NE(std::find(directions.begin(), directions.end(), 14), directions.end());
    const struct { const char* list; int count; } cases[] = {
        {"", 28}, {"14,15", 28}, {"014,14, 15,15", 28}, {"999", 29}, {"999,,1000", 30},
    };
    for (const auto& c : cases) {
        // Each call replaces the registrations of the one before, so the counts do not add up
        // across cases. An empty list leaves 28, and listed classes already among those add
        // nothing. Entries are compared as numbers, so "014" is 14 again, and an empty entry is
        // skipped: "999,,1000" gives 28 + 2 = 30.
        Form->InitParams(Obj, QStringLiteral("PROVIDER=EXPBLINESDOCS,\"DOCUMENTCLASS_ID_LIST=%1\"").arg(QString::fromLatin1(c.list)));
        EXPECT_EQ(docProc->SinkCount(), c.count) << c.list;
    }
    // Destroying the form must withdraw its registrations, or the document processor would go on
    // holding a window whose form is gone.
    TComponent::Free(Form);
    Form = nullptr;
    EXPECT_EQ(docProc->SinkCount(), 0);
}

TEST_F(LineDocumentListTest, DateBoundsAreInclusiveFullDateTimes)
{
    InitOpen(QStringLiteral("PROVIDER=EXPBLINESDOCS,PARENT_DOC=1"));
    const TDateTime day2 = EncodeDate(2024, 3, 2);
    // A bound of 0 means no limit. In the last case the document dates admit rows 1, 2 and 3; the
    // upper carry bound of March 5 then keeps row 1, which lies exactly on it, drops row 2 at
    // March 6, and keeps row 3, whose missing carry date reads as 0.
    const struct { double from, to, carryFrom, carryTo; QStringList ids; } cases[] = {
        {0, 0, 0, 0, {"1", "2", "3", "4"}},
        {0, day2.Days(), 0, 0, {"1", "4"}},   // 15:30 on the 2nd is past the bound; no date reads as 0
        {day2.Days(), 0, 0, 0, {"2", "3"}},
        {0, 0, EncodeDate(2024, 3, 6).Days(), 0, {"2"}},
        {EncodeDate(2024, 3, 1).Days(), EncodeDate(2024, 3, 3).Days(), 0, EncodeDate(2024, 3, 5).Days(), {"1", "3"}},
    };
    for (const auto& c : cases) {
        // All four editors are set in every case, zeros included, so that no bound of the previous
        // case lingers; the click then applies them together.
        Form->edtDateFrom->SetDate(TDateTime(c.from));
        Form->edtDateTo->SetDate(TDateTime(c.to));
        Form->edtCarryDateFrom->SetDate(TDateTime(c.carryFrom));
        Form->edtCarryDateTo->SetDate(TDateTime(c.carryTo));
        Form->FilterControlClick(Form->edtDateFrom);
        QStringList ids = Ids();
        // Only membership matters here. Sorting as text is enough because the IDs have one digit.
        ids.sort();
        EXPECT_EQ(ids, c.ids);
    }
}

TEST_F(LineDocumentListTest, DateEditorsKeepTheRangeOrdered)
{
    InitOpen(QStringLiteral("PROVIDER=EXPBLINESDOCS,PARENT_DOC=1"));
    // Picking a lower bound moves the upper one to the same moment, so the range shrinks to
    // midnight of March 2 instead of staying open.
    Form->edtDateFrom->Pick(EncodeDate(2024, 3, 2));
    EXPECT_EQ(Form->edtDateTo->Date(), EncodeDate(2024, 3, 2));
    EXPECT_EQ(Ids(), QStringList());   // only midnight of the 2nd: row 2 is later that day

    // March 1 lies before the lower bound of March 2, so the lower bound is pulled down with it.
    // The range is now midnight of March 1, which is just the date of row 1.
    Form->edtDateTo->Pick(EncodeDate(2024, 3, 1));
    EXPECT_EQ(Form->edtDateFrom->Date(), EncodeDate(2024, 3, 1));
    EXPECT_EQ(Ids(), QStringList({"1"}));   // the filter follows the moved bound
}

TEST_F(LineDocumentListTest, EventsRefreshAndLocate)
{
    InitOpen(QStringLiteral("PROVIDER=EXPBLINESDOCS,PARENT_DOC=1"));
    // The baseline comes after the opening fetch; the checks below count one more fetch for each
    // event that must read the list again.
    const int fetches = TestHost().Server().FetchCount(QStringLiteral("EXPBLINESDOCS"));
    TTestClientObject* editor = TestHost().Tree().AddWindow(QStringLiteral("\\EDITOR"));
    editor->SetSupports(true, false);
    uint16_t processed = 0;

    Form->NotifyEvent(editor, NE_REFRESH, Variant(), processed);   // hidden: nothing
    EXPECT_EQ(TestHost().Server().FetchCount(QStringLiteral("EXPBLINESDOCS")), fetches);

    // For a child result the row to find is named by the ID attribute of the root of the sender's
    // XML, not by the event's data.
    editor->SetXML(QStringLiteral("<DOC ID=\"3\"/>"));
    Form->NotifyEvent(editor, NE_CHILD_RESULT, Variant(), processed);
    EXPECT_EQ(Form->cdsID->AsString(), QStringLiteral("3"));
    EXPECT_EQ(TestHost().Server().FetchCount(QStringLiteral("EXPBLINESDOCS")), fetches + 1);

    editor->SetXML(QString());   // no root: refreshed, nothing located
    Form->NotifyEvent(editor, NE_CHILD_RESULT, Variant(), processed);
    EXPECT_EQ(Form->cdsID->AsString(), QStringLiteral("3"));
    EXPECT_EQ(TestHost().Server().FetchCount(QStringLiteral("EXPBLINESDOCS")), fetches + 2);

    // This event carries the document's ID in its data. An empty ID leaves the cursor where it
    // was, on row 2.
    Form->NotifyEvent(editor, NE_DOCUMENT_CHANGED, Variant(QStringLiteral("2")), processed);
    EXPECT_EQ(Form->cdsID->AsString(), QStringLiteral("2"));
    Form->NotifyEvent(editor, NE_DOCUMENT_CHANGED, Variant(QString()), processed);
    EXPECT_EQ(Form->cdsID->AsString(), QStringLiteral("2"));

    // New parameters run through the same set-up as the first ones: PARENT_DOC=0 turns the
    // document list into a postings list, and the given caption goes in parentheses after that
    // mode's own.
    Form->NotifyEvent(Obj, NE_NEW_PARAMS, Variant(QStringLiteral("PROVIDER=EXPBLINESDOCS,PARENT_DOC=0,CAPTION=X")), processed);
    EXPECT_EQ(Form->Caption(), QStringLiteral("Список проводок (X)"));
}

TEST_F(LineDocumentListTest, OpensTheTitleDocumentAndStatusesAndNegativeAmounts)
{
    InitOpen(QStringLiteral("PROVIDER=EXPBLINESDOCS,PARENT_DOC=1"));
    ASSERT_TRUE(Form->cds->Locate(QStringLiteral("ID"), Variant(qint64(2))));
    EXPECT_EQ(Form->cdsDocStatus_Name->AsString(), QStringLiteral("Обработка завершена"));
    // The image index is 1 for a row with a TITLE_ID and -1 for one without, as row 1 shows below.
    EXPECT_EQ(Form->cdsTitleImageIndex->AsInteger(), 1);
    TestHost().Tree().ClearEvents();
    Form->EditActionExecute(nullptr);
    // The window opens for TITLE_ID 77, not for the row's own ID 2, while CLASS_ID remains the
    // row's class, 14.
    TTestClientObject* opened = TestHost().Tree().Find(QStringLiteral("\\LINEDOCS\\DOCUMENT\\77"));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->Params(), QStringLiteral("ID=77,CLASS_ID=14"));

    ASSERT_TRUE(Form->cds->Locate(QStringLiteral("ID"), Variant(qint64(1))));
    // The stored number is "  12 "; only the displayed text is trimmed.
    EXPECT_EQ(Form->cdsDOC_NUMBER->DisplayText(), QStringLiteral("12"));
    EXPECT_EQ(Form->cdsTitleImageIndex->AsInteger(), -1);
    ASSERT_TRUE(Form->cds->Locate(QStringLiteral("ID"), Variant(qint64(3))));
    EXPECT_EQ(Form->cdsDocStatus_Name->AsString(), QString());   // no such status
    ASSERT_TRUE(Form->cds->Locate(QStringLiteral("ID"), Variant(qint64(1))));

    TNColumn* amount = Form->Grid->Columns().ColumnByName(QStringLiteral("AMOUNT"));
    // The colour text by the run-time library's rule: "255 " is no number, so the default.
    const struct { qint64 id; const char* color; TGridDrawState state; TColor expected; } cases[] = {
        {2, "-16777208", gdSelected, clWindow}, {2, "-16777208", {}, clWindowText},
        {2, "255", gdSelected, 255},            {1, "255", gdSelected, clBlack},
        {2, "$FF", {}, 255},                    {2, "255 ", {}, clWindowText},
        {2, "255 ", gdSelected, clWindow},
    };
    // With the default, clWindowText (-16777208), a selected negative amount turns to clWindow so
    // that it stands out on the selection. A colour of its own, such as 255, is kept when
    // selected. "255 " behaves just like the default in both states, and $FF is read as 255.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color);
        Form->InitParams(Obj, QStringLiteral("PROVIDER=EXPBLINESDOCS,PARENT_DOC=1,\"NegativeAmtColor=%1\"")
                                  .arg(QString::fromLatin1(c.color)));
        Form->RefreshList(false);
        // The refresh read the rows again, so the cursor must be placed anew before the grid
        // handler looks at the current amount.
        ASSERT_TRUE(Form->cds->Locate(QStringLiteral("ID"), Variant(c.id)));
        TFont font;
        // The starting black differs from each colour expected for row 2, so an untouched font is
        // noticed there, while the positive amount of row 1 must leave it black.
        font.Color = clBlack;
        TColor background = clWindow;
        Form->GridGetCellParams(Form->Grid, amount, font, background, c.state);
        EXPECT_EQ(font.Color, c.id == 1 ? clBlack : c.expected);
    }
}

TEST_F(LineDocumentListTest, RegisterJobCarriesTheSelectedRowsAndRunsTheTemplate)
{
    InitOpen(QStringLiteral("PROVIDER=EXPBLINESDOCS,PARENT_DOC=1"));
    Form->actUniReportListUpdate(nullptr);
    EXPECT_FALSE(Form->actUniReportList->Enabled());
    // Record 1 counts from 0, so this is row 2, the one with DOC_NUMBER 13 that the request must
    // carry.
    Form->Grid->SelectedRows().SetSelected(Form->st_DocumentList->GetRowID(1), true);
    Form->actUniReportListUpdate(nullptr);
    EXPECT_TRUE(Form->actUniReportList->Enabled());

    // No template beside the program: a clear message after the job.
    const QString missing = MessageOf([&] { Form->actUniReportListExecute(nullptr); });
    EXPECT_TRUE(missing.startsWith(QStringLiteral("Не найден шаблон отчета"))) << missing.toStdString();
    EXPECT_TRUE(Reports.Runs.empty());

    // The request was sent although the template is missing, since the template is looked for only
    // after the job has answered.
    IXMLDOMDocument request = CoDOMDocument::Create();
    ASSERT_TRUE(request.loadXML(TestHost().Server().LastRequest()));
    const IXMLDOMElement root = request.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("REP_ARMDOCSREESTR"));
    // Only the first three attributes are compared, in their order; further ones may follow
    // without failing the check.
    QStringList attributes;
    for (const auto& attribute : root.attributes())
        if (attributes.size() < 3)
            attributes << attribute.name() + QLatin1Char('=') + attribute.value();
    EXPECT_EQ(attributes, QStringList({"action=run", "XLT_FILENAME=ARMDocsReestr.xlt", "class=0"}));
    const IXMLDOMNodeList rows = root.getElementsByTagName(QStringLiteral("ROW"));
    ASSERT_EQ(rows.length(), 1);
    EXPECT_EQ(IXMLDOMElement(rows.item(0)).attribute(QStringLiteral("DOC_NUMBER")), QStringLiteral("13"));

    ASSERT_TRUE(QDir(Templates.path()).mkpath(QStringLiteral("Reports")));
    QFile file(QDir(Templates.path()).filePath(QStringLiteral("Reports/ARMDocsReestr.xlt")));
    // Opening for writing creates an empty file. That is enough, because the recording runner does
    // not read it and only its presence counts.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    TestHost().Server().AnswerNext(QStringLiteral("REP_ARMDOCSREESTR"), QStringLiteral("<REPORT FILE=\"r.xml\"/>"));
    Form->actUniReportListExecute(nullptr);
    ASSERT_EQ(Reports.Runs.size(), 1u);
    EXPECT_EQ(Reports.Runs[0].TemplateName, QStringLiteral("ARMDocsReestr.xlt"));
    EXPECT_EQ(Reports.Runs[0].AddInName, QStringLiteral("QUARN2.xla"));
    EXPECT_EQ(Reports.Runs[0].Section, QStringLiteral("Template"));
    EXPECT_EQ(Reports.Runs[0].TemplatesFolder, QDir(Templates.path()).filePath(QStringLiteral("Reports")) + QLatin1Char('/'));
    EXPECT_TRUE(XmlEqual(Reports.Runs[0].Text, QStringLiteral("<REPORT FILE=\"r.xml\"/>")));

    // The template exists now, so it is the error answer alone that keeps the runner from being
    // called; the count stays at the one run from before.
    TestHost().Server().AnswerNext(QStringLiteral("REP_ARMDOCSREESTR"), EmulatedServer::ErrorAnswer(QStringLiteral("Отчет недоступен")));
    EXPECT_EQ(MessageOf([&] { Form->actUniReportListExecute(nullptr); }), QStringLiteral("Отчет недоступен"));
    EXPECT_EQ(Reports.Runs.size(), 1u);
}

} // namespace

namespace {

// The popup's document actions: those granted to every selected row, run on
// them as one request; re-posting the same way; the list read again after.
TEST_F(LineDocumentListTest, DocumentActionsOfThePopupRunOnTheSelectedRows)
{
    TSysDM& sys = TestHost().SysDMFixture();
    // Each right is a class, a status and an action. Rows 1 and 3 differ in class and status and
    // share only "sign", so selecting both must leave that action alone in the menu.
    for (const TDocumentRightInfo& right : std::initializer_list<TDocumentRightInfo>{
             {14, 10, "edit"}, {14, 10, "sign"}, {14, 10, "carry"}, {15, 9, "sign"}})
        sys.AddDocumentRight(right);
    // Only "sign" gets a caption; "carry" has none and appears in the menu under its own name.
    sys.SetDocumentActionCaption("sign", "Подписать");
    InitOpen(QStringLiteral("PROVIDER=EXPBLINESDOCS,PARENT_DOC=1"));
    // Locate must come before the marking, since SetCurrentRowSelected acts on the row under the
    // cursor. A failed ASSERT leaves only this lambda, not the test around it.
    const auto select = [this](std::initializer_list<qint64> ids) {
        Form->Grid->SelectedRows().Clear();
        for (qint64 id : ids) {
            ASSERT_TRUE(Form->cds->Locate(QStringLiteral("ID"), Variant(id)));
            Form->Grid->SelectedRows().SetCurrentRowSelected(true);
        }
    };
    const auto captions = [this] {
        QStringList list;
        for (int i = 0; i < Form->PopupMenu->Items()->Count(); ++i)
            list << Form->PopupMenu->Items()->Items(i)->Caption();
        return list;
    };

    // The shared action stands between the two fixed items at the top and the separator. For row 1
    // alone "carry" joins it, while "edit" gets no item of its own in that place although the
    // right is granted.
    select({1, 3});
    Form->PopupMenu->PreparePopup();
    EXPECT_EQ(captions().mid(0, 4), (QStringList{Form->EditAction->Caption(), "Перезакат проводок", "Подписать", "-"}));
    EXPECT_EQ(captions().mid(captions().size() - 2), (QStringList{"&Обновить список", "&Настроить список..."}));
    select({1});
    Form->PopupMenu->PreparePopup();
    EXPECT_EQ(captions().mid(2, 2), (QStringList{"Подписать", "carry"}));

    // The menu was last built for row 1 alone, so it has to be prepared again before an item is
    // clicked for both rows.
    select({1, 3});
    Form->PopupMenu->PreparePopup();
    const int fetches = TestHost().Server().FetchCount(QStringLiteral("EXPBLINESDOCS"));
    // One click sends a single TASK with a DOCUMENT for each selected row, each with its own
    // class; afterwards the list is read once and the selection is gone.
    Form->PopupMenu->Items()->Find(QStringLiteral("Подписать"))->Click();
    EXPECT_EQ(TestHost().Server().LastRequest(),
              R"(<TASK><DOCUMENT action="sign" class="14" ID="1"/><DOCUMENT action="sign" class="15" ID="3"/></TASK>)");
    EXPECT_EQ(TestHost().Server().FetchCount(QStringLiteral("EXPBLINESDOCS")), fetches + 1);
    EXPECT_FALSE(Form->Grid->SelectedRows().HasSelection());

    // Re-posting the current row; a refusal is reported and the list still read again.
    ASSERT_TRUE(Form->cds->Locate(QStringLiteral("ID"), Variant(qint64(2))));
    // The previous action cleared the selection, so re-posting falls back to the current row, 2.
    // The prepared refusal answers the TASK request, and the fetch count still rises by one.
    TestHost().Server().AnswerNext(QStringLiteral("TASK"), EmulatedServer::ErrorAnswer(QStringLiteral("Период закрыт")));
    EXPECT_EQ(MessageOf([this] { Form->RecarryAction->Execute(); }), QStringLiteral("Период закрыт"));
    EXPECT_EQ(TestHost().Server().LastRequest(), R"(<TASK><DOCUMENT action="recarry" class="14" ID="2"/></TASK>)");
    EXPECT_EQ(TestHost().Server().FetchCount(QStringLiteral("EXPBLINESDOCS")), fetches + 2);
}

} // namespace

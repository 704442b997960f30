// The editable adjustment lines: the change-handler chain, insert, update,
// delete and undelete with the partner mirrored, the deleted twin restored in
// both partners and outside the filtered view, bad line XML, the host editors,
// save and cancel.
#include "AdjustmentFixture.h"

#include "Brondal/Dbutils.h"
#include "Brondal/Nerror.h"
#include "Brondal/Utils.h"
#include "rtl/Exceptions.h"

namespace {

using namespace LineFixture;
using namespace AdjustmentFixtureData;

// KeyA and KeyB are the two lines every test starts with. KeyNew matches neither, so inserting it
// never meets a duplicate or a deleted twin. The second member of a key ends up in KFSR_CODE,
// which is how a filter on "0104" can hide KeyB alone.
const TKey KeyA{11, "0102", "851"};
const TKey KeyB{11, "0104", "244"};
const TKey KeyNew{14, "0701", "121"};

// Both texts are compared in full with what the frame reports, so a change of wording there has to
// be repeated here.
const QString kDuplicate = QStringLiteral("Cтрока с такой классификацией уже присутствует в наборе бюджетных строк.");
const QString kRestoreQuestion = QStringLiteral("Добавляемая строка есть среди удаленных. Восстановить строку?");

class EditableLinesTest : public AdjustmentFixture
{
protected:
    // The lines are added before any frame is loaded, so each frame begins with two records, whose
    // IDs are 1 and 2 and whose amounts are 100 and 200.
    void SetUp() override
    {
        AdjustmentFixture::SetUp();
        AddAdjLine(1, KeyA, "100");
        AddAdjLine(2, KeyB, "200");
    }
    // With no client object the frame can still edit rows. Only the test of the host editors
    // passes a window, because the editors are opened beneath it.
    TfrEditableExpBudgetLines* Loaded(const QString& name = QStringLiteral("frEditable"), IClientObject* obj = nullptr)
    {
        TfrEditableExpBudgetLines* frame = NewEditable(name);
        InitFrame(frame, obj);
        return frame;
    }
    // Two partners over the same lines.
    std::pair<TfrEditableExpBudgetLines*, TfrEditableExpBudgetLines*> Partners()
    {
        // Both frames load their own copy of the lines first and are linked afterwards. One
        // LinkEdit call is enough, since the partner then points back by itself.
        TfrEditableExpBudgetLines* a = Loaded("frA");
        TfrEditableExpBudgetLines* b = Loaded("frB");
        a->LinkEdit(b);
        return {a, b};
    }
    // An answer has to be queued before the call that raises the question. Calls() keeps each
    // question asked, so a test can also prove that none was.
    TTestMessageBox& Box() { return TestHost().MessageBox(); }
};

// ---- the change-handler chain --------------------------------------------------------

class TRecordingHandler : public TFieldChangeHandler
{
public:
    // The frame, the log and the name come in at construction. The log pointer is kept and not
    // owned, so the list must outlive the handler.
    TRecordingHandler(TfrEditableExpBudgetLines* frame, QStringList* log, QString name)
        : TFieldChangeHandler(frame), FLog(log), FName(std::move(name)) {}
    void Change(TfrEditableExpBudgetLines* Sender, TField* Field) override
    {
        // The inherited call runs the rest of the chain before this handler logs its name, so the
        // log reads from the innermost handler outwards. Logging first would turn the order round
        // and put owner2 at the start.
        TFieldChangeHandler::Change(Sender, Field);
        *FLog += FName;
    }

private:
    QStringList* FLog;
    QString FName;
};

// A descendant whose own handler heads every editable field's chain.
class TChainFrame : public TfrEditableExpBudgetLines
{
public:
    using TfrEditableExpBudgetLines::TfrEditableExpBudgetLines;
    // The handler is handed to AddToScrap instead of being deleted here, unlike the two owner
    // handlers, which live on the test's stack.
    TFieldChangeHandler* CreateFieldChangeHandler(TField*) override
    {
        return AddToScrap(new TRecordingHandler(this, Log, "descendant"));
    }
    // Must be set before the first handler is created, because CreateFieldChangeHandler copies the
    // pointer into it.
    QStringList* Log = nullptr;
};

TEST_F(EditableLinesTest, ChainRunsTheFieldsOwnHandlerFirstThenOlderHandlersThenTheHeadThenThePartner)
{
    QStringList log;
    auto* frame = Create<TChainFrame>(nullptr);
    frame->Log = &log;
    frame->SetName("frChain");
    // The amount column is added twice under one name, to the dataset and to the store behind it,
    // before the profile is applied and the frame loads its lines.
    TField* amount = Dbutils::AddCurrencyField(frame->cdsLines, AmountField, "Лимиты");
    Dbutils::AddCurrencyFieldDef(frame->LinesDataStore, AmountField, false);
    amount->OnChange = [&](TField*) { log += "field"; };
    frame->ApplyProfile();
    frame->AddEditableField(amount);
    // The owner puts two more handlers in front, one after the other.
    TRecordingHandler first(frame, &log, "owner1");
    // Like the first handler and the log, this is a local that the frame refers to by address, so
    // the frame is freed at the end of the test while all three still exist.
    TRecordingHandler second(frame, &log, "owner2");
    frame->SetFieldChangeHandler(amount, &first);
    // Setting a second handler does not drop the first: owner2 becomes the outermost link and
    // owner1 stays behind it, which is why both names appear in the log, owner1 first.
    frame->SetFieldChangeHandler(amount, &second);
    InitFrame(frame);
    int modified = 0;
    // Counted from here on, after loading. The single edit below passes through four loggers and
    // must still raise the event once.
    frame->OnModified = [&](TComponent*) { ++modified; };
    TfrEditableExpBudgetLines* partner = Loaded("frPartner");
    frame->LinkEdit(partner);
    // LinkEdit was called on the frame only, so this shows that the link works in both directions.
    ASSERT_EQ(partner->EditLinkFrame(), frame);

    ASSERT_TRUE(Go(frame, KeyB));
    frame->cdsLines->Edit();
    amount->SetAsString("250");
    frame->cdsLines->Post();
    EXPECT_EQ(log, QStringList({"field", "descendant", "owner1", "owner2"}));
    EXPECT_EQ(modified, 1);
    EXPECT_TRUE(frame->IsModified());
    EXPECT_EQ(AmountOf(frame, KeyB), "250");
    EXPECT_EQ(AmountOf(partner, KeyB), "250") << "the value is copied into the partner's row last";
    EXPECT_TRUE(partner->IsModified());
    Release(partner);
    TComponent::Free(frame);
}

// ---- rows with a partner ----------------------------------------------------------------

TEST_F(EditableLinesTest, InsertUpdateDeleteUndeleteAreMirroredIntoThePartner)
{
    auto [a, b] = Partners();
    // Starts at -1, which is no record number, so the comparison with InsertRow's result fails if
    // the event never fires.
    int inserted = -1;
    a->OnAfterInsertRow = [&](int record) { inserted = record; };
    const int record = a->InsertRow(LineXML(KeyNew, "30"));
    EXPECT_EQ(inserted, record);
    EXPECT_EQ(a->cdsLines->RecordIndex(), record) << "the new line becomes current";
    EXPECT_LT(a->LinesDataStore->GetAsLargeInt(a->LinesDataStore->GetFieldIndex("ID"), record), 0) << "a local ID";
    EXPECT_EQ(AmountOf(b, KeyNew), "30");
    // The two IDs differ, so the twins can't be paired by ID. AmountOf and CellOf look a row up by
    // its key, which is the same in both partners.
    EXPECT_NE(CellOf(a, KeyNew, "ID"), CellOf(b, KeyNew, "ID")) << "the partner makes its own ID";
    EXPECT_TRUE(a->IsModified());
    EXPECT_TRUE(b->IsModified());

    ASSERT_TRUE(Go(a, KeyA));
    a->UpdateRow(LineXML(KeyA, "111"));
    EXPECT_EQ(AmountOf(a, KeyA), "111");
    EXPECT_EQ(AmountOf(b, KeyA), "111");

    ASSERT_TRUE(Go(a, KeyB));
    // Runs through the action, as a user would, while other tests call DeleteRow directly. The row
    // is only flagged: it leaves both views but keeps its place in each store.
    a->DeleteAction->Execute();
    EXPECT_FALSE(Shown(a).contains(KeyText(KeyB)));
    EXPECT_FALSE(Shown(b).contains(KeyText(KeyB)));
    EXPECT_EQ(CellOf(a, KeyB, "DELETED"), "1") << "kept in the store for the save";
    EXPECT_EQ(CellOf(b, KeyB, "DELETED"), "1");
    a->SetShowDeleted(true);
    EXPECT_TRUE(Shown(a).contains(KeyText(KeyB)));

    // UnDeleteRow takes a record number of the store, so it can reach a row whatever the view
    // shows. An undeleted row has an empty DELETED cell, not "0".
    a->UnDeleteRow(Record(a, KeyB));
    EXPECT_EQ(CellOf(a, KeyB, "DELETED"), "");
    EXPECT_EQ(CellOf(b, KeyB, "DELETED"), "1") << "an undelete is not mirrored by itself";
}

// Lines inserted one by one: each grid hears of its one new row, not of a
// reset, and shows the new line as current.
TEST_F(EditableLinesTest, AnInsertedLineReachesBothPartnersGridsAsOneNewRow)
{
    auto [a, b] = Partners();
    struct TCounts
    {
        int Resets = 0, Inserted = 0;
    } counts[2];
    TfrEditableExpBudgetLines* frames[] = {a, b};
    std::vector<QMetaObject::Connection> connections;
    for (int i = 0; i < 2; ++i) {
        QAbstractItemModel* model = frames[i]->Grid->Model();
        // The index is captured by value because the loop variable is gone when the signals fire,
        // while the counters are captured by reference. The model is the context object, so the
        // connection ends with it.
        connections.push_back(
            QObject::connect(model, &QAbstractItemModel::modelReset, model, [&, i] { ++counts[i].Resets; }));
        connections.push_back(
            QObject::connect(model, &QAbstractItemModel::rowsInserted, model, [&, i] { ++counts[i].Inserted; }));
    }
    a->InsertRow(LineXML(KeyNew, "30"));
    a->InsertRow(LineXML({15, "0801", "244"}, "40"));
    // The lambdas refer to the local counters, so they are disconnected before those go out of
    // scope while the grids can still send signals.
    for (const QMetaObject::Connection& connection : connections)
        QObject::disconnect(connection);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(frames[i]->Name().toStdString());
        EXPECT_EQ(counts[i].Resets, 0);
        EXPECT_EQ(counts[i].Inserted, 2);
        // Two seeded lines and two inserted ones make four rows, in the partner's grid as well.
        EXPECT_EQ(frames[i]->Grid->Model()->rowCount(), 4);
    }
    EXPECT_EQ(a->Grid->currentIndex().row(), a->cdsLines->CurrentRow()) << "the grid shows the new line as current";
    EXPECT_EQ(AmountOf(a, KeyNew), "30");
    EXPECT_EQ(AmountOf(b, {15, "0801", "244"}), "40");
}

// A key that belongs to a deleted row is neither a plain duplicate nor a new line: the user is
// asked, and the answer decides. Yes revives the old row with the new values, while No and Cancel
// both abort the insert.
TEST_F(EditableLinesTest, DeletedTwinIsRestoredInBothPartnersOrLeftOnNo)
{
    auto [a, b] = Partners();
    ASSERT_TRUE(Go(a, KeyB));
    a->DeleteRow();

    // After a refusal the row must be untouched: still deleted and still at 200, not at the 5 that
    // was offered.
    for (int answer : {IDNO, IDCANCEL}) {
        Box().QueueAnswer(answer);
        EXPECT_THROW(a->InsertRow(LineXML(KeyB, "5")), EAbort);
        EXPECT_EQ(CellOf(a, KeyB, "DELETED"), "1");
        EXPECT_EQ(AmountOf(a, KeyB), "200");
    }

    Box().QueueAnswer(IDYES);
    const int restored = a->InsertRow(LineXML(KeyB, "5"));
    // One question for each of the three inserts, No, Cancel and Yes. A fourth would mean that the
    // partner had asked as well while it restored its own row.
    ASSERT_EQ(Box().Calls().size(), 3u);
    EXPECT_EQ(Box().Calls().back().Text, kRestoreQuestion);
    EXPECT_EQ(Box().Calls().back().Flags, 0x33);
    EXPECT_EQ(restored, Record(a, KeyB));
    EXPECT_EQ(CellOf(a, KeyB, "ID"), "2") << "the old row comes back with its ID";
    for (TfrEditableExpBudgetLines* frame : {a, b}) {
        SCOPED_TRACE(frame->Name().toStdString());
        EXPECT_EQ(CellOf(frame, KeyB, "DELETED"), "");
        EXPECT_EQ(AmountOf(frame, KeyB), "5");
        EXPECT_TRUE(Shown(frame).contains(KeyText(KeyB)));
    }
    EXPECT_EQ(Box().PendingAnswers(), 0) << "the partner asks nothing";
}

TEST_F(EditableLinesTest, TwinRestoredOutsideTheFilteredViewGetsTheValues)
{
    TfrEditableExpBudgetLines* frame = Loaded();
    ASSERT_TRUE(Go(frame, KeyB));
    frame->DeleteRow();
    // The owner's own filter hides line B (as the adjustment form's upper-line filter does).
    auto own = frame->cdsLines->OnFilter;
    // The frame's own filter runs first and its verdict is kept by the "and". Replacing it
    // outright would bring deleted rows back into view.
    frame->cdsLines->OnFilter = [&](TNDataStore* store, const TNRowRef& row, bool& accept) {
        own(store, row, accept);
        accept = accept && row[store->GetFieldIndex("KFSR_CODE")] != "0104";
    };
    // The replaced filter is applied to the rows by this refresh, so it comes before the insert.
    frame->cdsLines->SoftRefresh();
    int updated = -1;
    frame->OnAfterUpdateRow = [&](int record) { updated = record; };
    Box().QueueAnswer(IDYES);
    // The restored row stays hidden, since its KFSR_CODE is "0104", and so it can't become the
    // current row. The 77 below therefore shows that the values were written to the stored record
    // itself.
    frame->InsertRow(LineXML(KeyB, "77"));
    EXPECT_EQ(CellOf(frame, KeyB, "DELETED"), "");
    EXPECT_EQ(AmountOf(frame, KeyB), "77");
    // A restore is reported as an update and carries the store's record number, although the call
    // was InsertRow.
    EXPECT_EQ(updated, Record(frame, KeyB)) << "the owner hears of the restored row";
}

// Each refusal has to come before anything is stored, so the record count and the modified flag
// are checked after every case on the same frame. The three malformed lines use KeyNew, so the
// duplicate check can't be what stops them.
TEST_F(EditableLinesTest, DuplicateAndBadLineXmlAreRefusedAndKeepEveryRow)
{
    TfrEditableExpBudgetLines* frame = Loaded();
    struct TCase
    {
        const char* Name;
        // A function instead of a finished element, because two cases remove or add an attribute
        // before the line is handed over.
        std::function<IXMLDOMElement()> Line;
        QString Message;
    };
    const TCase cases[] = {
        {"duplicate", [] { return LineXML(KeyA, "1"); }, kDuplicate},
        {"no key", [] {
             IXMLDOMElement line = LineXML(KeyNew, "1");
             line.removeAttribute("KVR_CODE");
             return line;
         },
         "В строке бюджета не заданы поля классификации: KVR_CODE."},
        {"amount not a number", [] { return LineXML(KeyNew, "12a"); },
         "Значение \"12a\" поля ASSIGN_AMT не является числом."},
        {"unknown field", [] {
             IXMLDOMElement line = LineXML(KeyNew, "1");
             line.setAttribute("NO_SUCH_FIELD", "1");
             return line;
         },
         "В строке бюджета указано неизвестное поле NO_SUCH_FIELD."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            frame->InsertRow(c.Line());
            ADD_FAILURE() << "refused expected";
        } catch (const ENError& e) {
            EXPECT_EQ(e.Message(), c.Message);
            EXPECT_EQ(e.Code(), -1);
        }
        EXPECT_EQ(frame->LinesDataStore->GetRecordCount(), 2);
        EXPECT_FALSE(frame->IsModified());
    }
    ASSERT_TRUE(Go(frame, KeyA));
    // An update is checked in the same way: "x" is not a number, and the old amount of 100
    // survives.
    EXPECT_THROW(frame->UpdateRow(LineXML(KeyA, "x")), ENError);
    EXPECT_EQ(AmountOf(frame, KeyA), "100");
}

// ---- the host editors -------------------------------------------------------------------

// The owner window: it forwards the host's notifications to the frame.
class TOwnerWindow : public INotifyHandler
{
public:
    explicit TOwnerWindow(TfrEditableExpBudgetLines* frame) : FFrame(frame) {}
    // Processed is passed on by reference, so the frame's verdict gets back to the host.
    // deliverResult returns it, and the test compares it with kProcessed.
    void NotifyEvent(IClientObject* Sender, uint32_t EventCode, const Variant& Data, uint16_t& Processed) override
    {
        FFrame->HandleEvent(Sender, EventCode, Data, Processed);
    }

private:
    TfrEditableExpBudgetLines* FFrame;
};

TEST_F(EditableLinesTest, EditorsCreateAndChangeLinesThroughTheClientObject)
{
    TTestClientObject* window = TestHost().Tree().AddWindow("\\ADJUSTMENT\\Doc");
    TfrEditableExpBudgetLines* frame = Loaded("frEditable", window);
    TOwnerWindow owner(frame);
    window->SetNotifyHandler(&owner);
    // Each NAME=value string becomes an attribute of the XML given to a new editor:
    // "PARENT_ESTIMATE_ID=7" arrives as PARENT_ESTIMATE_ID="7" on an otherwise empty LINE.
    frame->OnGetNewLineAttributes = [](TComponent*, TStrings* attributes) { attributes->Add("PARENT_ESTIMATE_ID=7"); };
    frame->SetEditClientObjectParams("MODE=1");
    // The name is built from the frame's name, the kind LINE and the purpose. The frame's name in
    // front keeps the editors of two frames under one window apart.
    EXPECT_EQ(frame->GetNewEditorName(), "frEditable.LINE_New");

    EXPECT_TRUE(frame->NewAction->Execute());
    auto* editor = TestHost().Tree().Find("\\ADJUSTMENT\\Doc\\frEditable.LINE_New");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetKind(), "LINE");
    EXPECT_EQ(editor->Params(), "MODE=1");
    EXPECT_EQ(editor->GetXML(), "<LINE PARENT_ESTIMATE_ID=\"7\"/>");
    EXPECT_EQ(editor->ShowCount(), 1);
    EXPECT_TRUE(frame->NewAction->Execute());
    EXPECT_EQ(editor->ShowCount(), 2) << "an open editor is only shown again";

    // The editor reports its line: a new line, with the attribute it was handed.
    editor->SetXML(LineXML(KeyNew, "45").xml().replace("/>", " PARENT_ESTIMATE_ID=\"7\"/>"));
    // The result travels from the tree to the window's handler, then through TOwnerWindow to
    // HandleEvent, which inserts the reported line.
    EXPECT_EQ(TestHost().Tree().deliverResult(editor, NE_CHILD_RESULT), kProcessed);
    EXPECT_EQ(AmountOf(frame, KeyNew), "45");

    ASSERT_TRUE(Go(frame, KeyA));
    frame->GridDblClick(frame->Grid);
    auto* edit = TestHost().Tree().Find("\\ADJUSTMENT\\Doc\\frEditable.LINE_Edit");
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->GetXML().contains("ASSIGN_AMT=\"100\"")) << edit->GetXML().toStdString();
    // Only one edit window is open at a time under this name, so a double click on line B must
    // first close line A's editor. While that one refuses, it stays and no second editor appears.
    edit->SetCanClose(false);
    ASSERT_TRUE(Go(frame, KeyB));
    frame->GridDblClick(frame->Grid);
    EXPECT_EQ(TestHost().Tree().Find("\\ADJUSTMENT\\Doc\\frEditable.LINE_Edit"), edit) << "it refused to close";
    edit->SetCanClose(true);
    frame->GridDblClick(frame->Grid);
    auto* second = TestHost().Tree().Find("\\ADJUSTMENT\\Doc\\frEditable.LINE_Edit");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(edit->IsClosed());
    EXPECT_TRUE(second->GetXML().contains("ASSIGN_AMT=\"200\""));
    // The report comes from the edit window, so it changes line B from 200 to 222 and adds no row.
    second->SetXML(LineXML(KeyB, "222").xml());
    EXPECT_EQ(TestHost().Tree().deliverResult(second, NE_CHILD_RESULT), kProcessed);
    EXPECT_EQ(AmountOf(frame, KeyB), "222");

    // Another name or another code leaves Processed as it was.
    uint16_t processed = 0;
    // The first call has the right code but the wrong sender, the second the right sender but
    // another code. Both must leave the zero alone, so that other handlers can still claim the
    // event.
    frame->HandleEvent(window, NE_CHILD_RESULT, Variant(), processed);
    frame->HandleEvent(second, NE_REFRESH, Variant(), processed);
    EXPECT_EQ(processed, 0);
}

// ---- save and cancel ----------------------------------------------------------------------

TEST_F(EditableLinesTest, SaveHandsTheRowsToTheOwnerAndKeepsThemWhenItFails)
{
    TfrEditableExpBudgetLines* frame = Loaded();
    frame->InsertRow(LineXML(KeyNew, "30"));
    ASSERT_TRUE(Go(frame, KeyA));
    frame->DeleteRow();
    int rowsSeen = -1;
    // The owner does the saving. Its exception passes out through Save, and until it returns
    // normally no row or flag may be cleared.
    frame->OnServerSave = [&](TComponent*) {
        rowsSeen = frame->LinesDataStore->GetRecordCount();
        throw ENError("Сервер отказал");
    };
    frame->SaveAction->Update();
    EXPECT_TRUE(frame->SaveAction->Enabled());
    EXPECT_THROW(frame->SaveAction->Execute(), ENError);
    // Three rows: the two seeded lines, with A flagged as deleted, and the inserted one.
    EXPECT_EQ(rowsSeen, 3) << "the owner sees the deleted row too";
    EXPECT_TRUE(frame->IsModified());
    EXPECT_EQ(AmountOf(frame, KeyNew), "30");
    EXPECT_EQ(CellOf(frame, KeyA, "DELETED"), "1");

    // Counted after the failed save, so the difference of one belongs to the successful save
    // alone.
    const int reads = Server().FetchCount(AdjLinesProvider);
    frame->OnServerSave = [](TComponent*) {};
    frame->Save();
    EXPECT_FALSE(frame->IsModified());
    EXPECT_EQ(Server().FetchCount(AdjLinesProvider), reads + 1) << "a save reloads";
    // The second handler returns without storing anything on the test server, so the reload brings
    // back the server's lines and KeyNew is gone.
    EXPECT_EQ(Record(frame, KeyNew), -1);
}

TEST_F(EditableLinesTest, CancelAsksOnlyWithChangesAndReloadsBothPartners)
{
    auto [a, b] = Partners();
    a->CancelAction->Update();
    EXPECT_FALSE(a->CancelAction->Enabled());
    // Called directly because the action is disabled at this point. The method itself must also
    // stay silent when there is nothing to lose.
    a->CancelActionExecute(nullptr);   // nothing changed: no question
    EXPECT_TRUE(Box().Calls().empty());

    a->InsertRow(LineXML(KeyNew, "30"));
    Box().QueueAnswer(IDNO);
    // No is raised as EAbort, so a caller that cancels as one step of something larger stops there
    // too. The inserted line stays.
    EXPECT_THROW(a->CancelActionExecute(nullptr), EAbort);
    EXPECT_EQ(Box().Calls().back().Text, "Отменить все произведенные изменения?");
    EXPECT_EQ(Box().Calls().back().Flags, 0x24);
    EXPECT_NE(Record(a, KeyNew), -1);

    Box().QueueAnswer(IDYES);
    a->CancelActionExecute(nullptr);
    EXPECT_EQ(Record(a, KeyNew), -1);
    // The insert was mirrored into b, so cancelling in a alone would leave b with a line that its
    // partner no longer has.
    EXPECT_EQ(Record(b, KeyNew), -1);
    EXPECT_FALSE(b->IsModified());
}

} // namespace

// Copy and paste of editable adjustment lines: the LINE elements in selection
// order, paste onto existing lines (replace, add) and as new lines, the
// checks made before the first change.
#include "AdjustmentFixture.h"

#include "Brondal/Nerror.h"
#include "rtl/Exceptions.h"

namespace {

using namespace LineFixture;
using namespace AdjustmentFixtureData;

const TKey KeyA{11, "0102", "851"};
const TKey KeyB{11, "0104", "244"};
const TKey KeyC{12, "0113", "244"};
const TKey KeyNew{14, "0701", "121"};

class EditableLinesClipboardTest : public AdjustmentFixture
{
protected:
    void SetUp() override
    {
        AdjustmentFixture::SetUp();
        // The amount is written as 100.50 and reads back as 100.5, which is the text the checks
        // compare with.
        AddAdjLine(1, KeyA, "100.50");
        AddAdjLine(2, KeyB, "200");
        AddAdjLine(3, KeyC, "300");
    }
    TfrEditableExpBudgetLines* Loaded()
    {
        TfrEditableExpBudgetLines* frame = NewEditable();
        InitFrame(frame);
        return frame;
    }
    static IXMLDOMElement Root(const QString& tag = QStringLiteral("LINES"))
    {
        IXMLDOMDocument doc = NewDocument();
        return doc.appendChild(doc.createElement(tag));
    }
    // The order of the calls is the order of the lines in the pasted data, which matters where one
    // key appears twice.
    static void Add(IXMLDOMElement& root, const IXMLDOMElement& line) { root.appendChild(line); }
    // A question raised by a frame takes its answer from this box, so a test queues the answer
    // before the call that asks.
    TTestMessageBox& Box() { return TestHost().MessageBox(); }
};

TEST_F(EditableLinesClipboardTest, CopyWritesLinesInSelectionOrderOrTheCurrentLine)
{
    TfrEditableExpBudgetLines* frame = Loaded();
    ASSERT_TRUE(Go(frame, KeyB));
    IXMLDOMElement one = Root();
    // With no row selected the copy takes the current line.
    frame->InternalCopy(one);
    ASSERT_EQ(one.childElements().count(), 1);
    EXPECT_EQ(one.firstChildElement().tagName(), "LINE");
    EXPECT_EQ(one.firstChildElement().attribute("ID"), "2");
    EXPECT_EQ(one.firstChildElement().attribute(AmountField), "200");

    // The rows are selected in the order C, A, B. The copy must follow that, giving 3, 1, 2, and
    // not the order of the view. Selection works on the current row, hence the move before it.
    for (const TKey& key : {KeyC, KeyA, KeyB}) {
        ASSERT_TRUE(Go(frame, key));
        frame->Grid->SelectedRows().SetCurrentRowSelected(true);
    }
    IXMLDOMElement three = Root();
    frame->InternalCopy(three);
    QStringList ids;
    for (const IXMLDOMElement& line : three.childElements())
        ids += line.attribute("ID");
    EXPECT_EQ(ids, QStringList({"3", "1", "2"}));
    EXPECT_FALSE(frame->Grid->HasSelection()) << "the selection is cleared";
}

// Replace and add, onto existing lines and as new lines, as one table.
TEST_F(EditableLinesClipboardTest, PasteReplacesOrAddsOntoExistingLinesAndMakesNewOnes)
{
    struct TCase
    {
        TOverExistedMode Mode;
        bool NewAllowed;
        QString A, C, New;   // the amounts after the paste ("<none>": no line)
    };
    // Line A holds 100.5 and gets 20.25: replaced it is 20.25, added 120.75. Line C is not in the
    // pasted data and keeps its 300. The new line gets 7 in both modes, as it held nothing before.
    const TCase cases[] = {
        {oemReplace, true, "20.25", "300", "7"},
        {oemAdd, true, "120.75", "300", "7"},
        {oemReplace, false, "20.25", "300", "<none>"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.Mode << ", new lines " << c.NewAllowed);
        TfrEditableExpBudgetLines* frame = Loaded();
        // Without the name of an edit client object the frame makes no new lines. The unknown key
        // is then passed over without an error, and the known line is still changed.
        if (!c.NewAllowed)
            frame->SetEditClientObjectName(QString());
        frame->SetOverExistedMode(c.Mode);
        // The cursor stands on a line that the paste does not touch, so the check further down
        // shows that it was brought back there.
        ASSERT_TRUE(Go(frame, KeyC));
        IXMLDOMElement root = Root();
        IXMLDOMElement a = LineXML(KeyA, "20.25");
        a.setAttribute("ID", "999");   // a pasted line never brings its own ID
        Add(root, a);
        Add(root, LineXML(KeyNew, "7"));
        frame->InternalPaste(root);
        EXPECT_EQ(AmountOf(frame, KeyA), c.A);
        EXPECT_EQ(AmountOf(frame, KeyC), c.C);
        EXPECT_EQ(CellOf(frame, KeyA, "ID"), "1");
        const int added = Record(frame, KeyNew);
        EXPECT_EQ(added < 0 ? QStringLiteral("<none>") : Cell(frame->LinesDataStore, added, AmountField), c.New);
        if (added >= 0) {
            EXPECT_NE(CellOf(frame, KeyNew, "ID"), "999");
        }
        EXPECT_EQ(frame->cdsLinesID->AsLargeInt(), 3) << "the cursor goes back to the line of before";
        // The paste must leave its own state behind: the flag is down again and the controls bound
        // to the lines are switched on.
        EXPECT_FALSE(frame->IsPaste());
        EXPECT_FALSE(frame->cdsLines->ControlsDisabled());
        Release(frame);
    }
    TfrEditableExpBudgetLines* frame = Loaded();
    frame->SetEditClientObjectName(QString());
    // The result is the record the line went to, and -1 when no line may be made for it.
    EXPECT_EQ(frame->InternalPasteLine(LineXML(KeyNew, "1")), -1);
}

TEST_F(EditableLinesClipboardTest, CopyThenPasteIntoAnotherFrameAddsTheCopiedAmounts)
{
    // Both frames load the same rows, so adding the copy doubles the amounts: 100.5 + 100.5 = 201
    // and 200 + 200 = 400.
    TfrEditableExpBudgetLines* source = NewEditable("frSource");
    InitFrame(source);
    for (const TKey& key : {KeyA, KeyB}) {
        ASSERT_TRUE(Go(source, key));
        source->Grid->SelectedRows().SetCurrentRowSelected(true);
    }
    IXMLDOMElement clip = Root();
    source->InternalCopy(clip);
    TfrEditableExpBudgetLines* target = NewEditable("frTarget");
    InitFrame(target);
    target->SetOverExistedMode(oemAdd);
    target->InternalPaste(clip);
    EXPECT_EQ(AmountOf(target, KeyA), "201");
    EXPECT_EQ(AmountOf(target, KeyB), "400");
    EXPECT_TRUE(target->IsModified());
}

TEST_F(EditableLinesClipboardTest, PasteIsCheckedWholeBeforeItsFirstChange)
{
    TfrEditableExpBudgetLines* frame = NewEditable();
    // The field is added before Init, so that the store has a date to check DATE_BEG against.
    frame->LinesDataStore->FieldData().Add("DATE_BEG", dtDateTime);
    InitFrame(frame);
    struct TCase
    {
        const char* Name;
        std::function<void(IXMLDOMElement&)> Bad;
        QString Message;
        TOverExistedMode Mode = oemReplace;
    };
    // Changes just the date; the key and the amount are valid, so a refusal can come from the date
    // alone.
    auto withDate = [](const QString& date) {
        IXMLDOMElement line = LineXML(KeyC, "1");
        line.setAttribute("DATE_BEG", date);
        return line;
    };
    // A currency value ends at 922337203685477.5807, so 1e15 is out of range in either sign. In
    // the sum case the pasted number itself still fits. Added to the 300 of line C it gives
    // 922337203685777, and the message names this sum, not the number pasted.
    const TCase cases[] = {
        {"not a number", [](IXMLDOMElement& root) { Add(root, LineXML(KeyC, "много")); },
         "Значение \"много\" поля ASSIGN_AMT не является числом."},
        // The store reads amounts as currency: a number beyond its range is refused by the check too.
        {"beyond the currency range, onto a line", [](IXMLDOMElement& root) { Add(root, LineXML(KeyC, "1e15")); },
         "Значение \"1e15\" поля ASSIGN_AMT вне допустимого диапазона."},
        {"beyond the currency range, a new line",
         [](IXMLDOMElement& root) { Add(root, LineXML({15, "0801", "244"}, "-1000000000000000")); },
         "Значение \"-1000000000000000\" поля ASSIGN_AMT вне допустимого диапазона."},
        {"a sum beyond the currency range",
         [](IXMLDOMElement& root) { Add(root, LineXML(KeyC, "922337203685477")); },
         "Значение \"922337203685777\" поля ASSIGN_AMT вне допустимого диапазона.", oemAdd},
        {"not a date", [&](IXMLDOMElement& root) { Add(root, withDate("31.02.2026")); },
         "Значение \"31.02.2026\" поля DATE_BEG не является датой."},
        {"no key", [](IXMLDOMElement& root) {
             IXMLDOMElement line = LineXML(KeyC, "1");
             line.removeAttribute("RECIPIENT_ID");
             Add(root, line);
         },
         "В строке бюджета не заданы поля классификации: RECIPIENT_ID."},
        {"not an element", [](IXMLDOMElement& root) { root.appendChild(root.ownerDocument().createTextNode("x")); },
         "Вставляемые данные содержат не строку бюджета."},
        {"a field twice in other letters", [](IXMLDOMElement& root) {
             // To XML these are two attributes, but both name the same field of the store, so the
             // line would carry two amounts.
             IXMLDOMElement line = LineXML(KeyC, "1");
             line.setAttribute("assign_amt", "2");
             Add(root, line);
         },
         "В строке бюджета поле ASSIGN_AMT указано дважды."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        frame->SetOverExistedMode(c.Mode);
        IXMLDOMElement root = Root();
        // Two good lines stand before the bad one. Had the paste checked and changed line by line,
        // A would already be 1 and the new line inserted by the time of the error.
        Add(root, LineXML(KeyA, "1"));
        Add(root, LineXML(KeyNew, "1"));
        c.Bad(root);
        try {
            frame->InternalPaste(root);
            ADD_FAILURE() << "refused expected";
        } catch (const ENError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        // The frame is shared by all the cases, so these checks also give the next case its
        // starting state.
        EXPECT_EQ(AmountOf(frame, KeyA), "100.5");
        EXPECT_EQ(Record(frame, KeyNew), -1);
        EXPECT_EQ(AmountOf(frame, KeyC), "300");
        EXPECT_FALSE(frame->IsModified());
    }
    // What the check passes the store takes: leading zeros of an integer, an
    // empty amount, a date in the store's and in the short form.
    IXMLDOMElement taken = Root();
    Add(taken, LineXML(KeyA, "1"));
    IXMLDOMElement zeros = LineXML(KeyNew, "5");
    // The text is longer than any 64-bit number, but its value is 90, and the line is found below
    // under that number.
    zeros.setAttribute("RECIPIENT_ID", "0000000000000000000090");
    Add(taken, zeros);
    IXMLDOMElement empty = LineXML(KeyB);
    // The empty amount replaces the 200 of line B and reads back as 0. The field's name is in
    // mixed letters here as well.
    empty.setAttribute("AsSIGN_AMT", "");
    Add(taken, empty);
    Add(taken, withDate("2026-02-28"));
    frame->SetOverExistedMode(oemReplace);
    frame->InternalPaste(taken);
    EXPECT_EQ(AmountOf(frame, KeyA), "1");
    EXPECT_EQ(AmountOf(frame, {90, KeyNew.Kfsr, KeyNew.Kvr}), "5");
    EXPECT_EQ(AmountOf(frame, KeyB), "0");
    EXPECT_EQ(AmountOf(frame, KeyC), "1");

    // A line of a document whose status forbids editing stops the paste before it starts.
    TfrEditableExpBudgetLines* statused = NewEditable("frStatused");
    statused->LinesDataStore->FieldData().Add("DISPSTATUS_ID", dtLong);
    Server().Table(AdjLinesProvider)->AddColumn("DISPSTATUS_ID");
    // Rows count from zero, so this gives the status to line C. That line is pasted second, and A
    // must still keep its 100.5.
    Server().Table(AdjLinesProvider)->SetValue(2, "DISPSTATUS_ID", "2");
    InitFrame(statused);
    IXMLDOMElement root = Root();
    Add(root, LineXML(KeyA, "1"));
    Add(root, LineXML(KeyC, "1"));
    try {
        statused->InternalPaste(root);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Нельзя изменить строку документа, т.к. документ находится на статусе, на котором "
                               "редактирование документа запрещено.");
    }
    EXPECT_EQ(AmountOf(statused, KeyA), "100.5");
}

// Attributes name their fields in any letter case, as the store reads them: the
// key finds the line and the amount is the pasted one.
TEST_F(EditableLinesClipboardTest, AttributesNameTheirFieldsInAnyLetterCase)
{
    TfrEditableExpBudgetLines* frame = Loaded();
    IXMLDOMElement root = Root();
    // The line is built without an amount, and one part of its key is written again under a name
    // in mixed letters. If names were compared exactly, the key would be incomplete and the paste
    // refused.
    IXMLDOMElement known = LineXML(KeyA);
    known.removeAttribute("KVR_CODE");
    known.setAttribute("kVr_code", KeyA.Kvr);
    known.setAttribute("assign_amt", "5");
    Add(root, known);
    IXMLDOMElement fresh = LineXML(KeyNew);
    fresh.setAttribute("Assign_Amt", "7");
    Add(root, fresh);
    frame->InternalPaste(root);
    EXPECT_EQ(AmountOf(frame, KeyA), "5");
    EXPECT_EQ(AmountOf(frame, KeyNew), "7");
    // Three loaded lines and one new one: the known key was found and not inserted a second time.
    EXPECT_EQ(frame->LinesDataStore->GetRecordCount(), 4);
}

// A new line of the paste that brings a forbidding status of its own is no
// line of the document yet: its twin further on goes onto it, the paste is taken whole.
TEST_F(EditableLinesClipboardTest, ATwinGoesOntoTheNewLineOfTheSamePasteWhateverItsStatus)
{
    Server().Table(AdjLinesProvider)->AddColumn("DISPSTATUS_ID");
    // The first line brings 7 and its twin 1: replacing leaves 1, adding gives 8.
    for (const auto& [mode, amount] : {std::pair{oemReplace, "1"}, std::pair{oemAdd, "8"}}) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        TfrEditableExpBudgetLines* frame = NewEditable("frTwins");
        frame->LinesDataStore->FieldData().Add("DISPSTATUS_ID", dtLong);
        InitFrame(frame);
        frame->SetOverExistedMode(mode);
        IXMLDOMElement root = Root();
        IXMLDOMElement statused = LineXML(KeyNew, "7");
        // The same status stops a paste when it belongs to a line that was loaded.
        statused.setAttribute("DISPSTATUS_ID", "2");
        Add(root, statused);
        Add(root, LineXML(KeyNew, "1"));
        EXPECT_NO_THROW(frame->InternalPaste(root));
        EXPECT_EQ(AmountOf(frame, KeyNew), amount);
        // The twin went onto the line just inserted, so there is one new record and not two.
        EXPECT_EQ(frame->LinesDataStore->GetRecordCount(), 4);
        Release(frame);
    }
}

// A key pasted twice onto one line: the later amount replaces the earlier, or
// both are added to what the line held.
TEST_F(EditableLinesClipboardTest, AKeyPastedTwiceOntoOneLineGoesOntoItTwice)
{
    // When replacing, the 21 is written and then overwritten by 5. When adding, the line ends at
    // 100.5 + 21 + 5 = 126.5. A line with another key stands between the two, so they need not be
    // neighbours.
    for (const auto& [mode, amount] : {std::pair{oemReplace, "5"}, std::pair{oemAdd, "126.5"}}) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        TfrEditableExpBudgetLines* frame = Loaded();
        frame->SetOverExistedMode(mode);
        IXMLDOMElement root = Root();
        Add(root, LineXML(KeyA, "21"));
        Add(root, LineXML(KeyB, "1"));
        Add(root, LineXML(KeyA, "5"));
        frame->InternalPaste(root);
        EXPECT_EQ(AmountOf(frame, KeyA), amount);
        EXPECT_EQ(AmountOf(frame, KeyB), mode == oemAdd ? "201" : "1");
        Release(frame);
    }
}

// New lines of one paste with one key, as the store compares keys: the first
// is inserted or restores its deleted twin, and each later one goes onto it.
TEST_F(EditableLinesClipboardTest, NewLinesOfOneKeyGoOntoTheFirstOfThem)
{
    struct TCase
    {
        const char* Name;
        TKey Key;
        const char* LaterRecipient;   // the later line's RECIPIENT_ID as written
        int Lines;                    // after the paste
    };
    // The recipient is compared as a number: "014" is 14 and "+11" is 11. A new key adds a fourth
    // record. A deleted twin is restored in place, so the count stays at three.
    const TCase cases[] = {
        {"new, written alike", KeyNew, "14", 4},
        {"new, the number written apart", KeyNew, "014", 4},
        {"a deleted twin", KeyB, "11", 3},
        {"a deleted twin, the number written apart", KeyB, "+11", 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TfrEditableExpBudgetLines* frame = Loaded();
        frame->SetOverExistedMode(oemAdd);
        // Asked before the deletion: true when the key belongs to a loaded line, which is then
        // deleted to become the twin.
        const bool twin = Record(frame, c.Key) >= 0;
        if (twin) {
            ASSERT_TRUE(Go(frame, c.Key));
            frame->DeleteRow();
            // One answer is queued because the question comes once, for the first line of the key.
            // The later line finds the twin already restored and asks nothing.
            Box().QueueAnswer(IDYES);
        }
        IXMLDOMElement root = Root();
        Add(root, LineXML(KeyC, "1"));
        Add(root, LineXML(c.Key, "7"));
        IXMLDOMElement later = LineXML(c.Key, "1");
        later.setAttribute("RECIPIENT_ID", c.LaterRecipient);
        Add(root, later);
        frame->InternalPaste(root);
        // 7 + 1 = 8. The 200 that the twin held before its deletion is not added, although the
        // mode is to add.
        EXPECT_EQ(AmountOf(frame, c.Key), "8");
        EXPECT_EQ(AmountOf(frame, KeyC), "301");
        EXPECT_EQ(frame->LinesDataStore->GetRecordCount(), c.Lines);
        if (twin) {
            EXPECT_EQ(CellOf(frame, c.Key, "ID"), "2") << "the twin comes back with its ID";
            EXPECT_EQ(CellOf(frame, c.Key, "DELETED"), "");
        }
        // The queued answer was used, so the question about the deleted twin was really asked.
        EXPECT_EQ(Box().PendingAnswers(), 0);
        Release(frame);
    }
}

} // namespace

// In-grid editing of the lines grid: the changed marks and EDIT_FLAG over
// sequences of typed values, the sums per mode, the lines-changed flag and the
// host's callback, the host's row operations, the editing state per column,
// Enter and double-click, bad input and the inverse-store comparison.
#include "LineFrameFixture.h"

#include "Brondal/Utils.h"
#include "rtl/Exceptions.h"
#include "xml/XmlDom.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QHeaderView>

namespace {

using namespace LineFixture;

// The two keys differ in all three parts, so a search for one cannot land on the other. The host
// row test spells KeyB out as the attributes 12, 0103 and 244 and must change together with this
// constant.
const TKey KeyA{11, "0102", "851"};
const TKey KeyB{12, "0103", "244"};

// Typing here means setting the field's text on the dataset, without a grid editor. The field's
// handlers run inside that call, so a test can check marks, flag and dataset state on the next
// line.
class LineFrameEditing : public LineFrameFixture
{
protected:
    // Puts one line with ID 5 and KeyA on the server and then reads it into a new frame. A further
    // call adds another line with the same key, so tests that load in a loop empty the server
    // table first. The change mode is set before the refresh, so the data is loaded with the mode
    // already in force.
    TLineFrame* Loaded(TEditMode mode, TCells cells, TOptions options = {}, bool changeMode = false)
    {
        AddLine(5, KeyA, cells);
        TLineFrame* frame = NewFrame(mode, options);
        frame->SetChangeMode(changeMode);
        frame->RefreshData(EstimateID, false);
        return frame;
    }
    static TField* Field(TLineFrame* frame, const QString& name) { return frame->cdsB->FieldByName(name); }
    static void Type(TLineFrame* frame, const QString& field, const QString& text) { Field(frame, field)->SetText(text); }
    // Reads through the dataset and so sees an edit that is still pending, while Cell on
    // EditingStore shows what has been posted. After a failed post the two differ: 150 here and
    // 100 in the store.
    static QString Value(TLineFrame* frame, const QString& field) { return VarToStr(Field(frame, field)->Value()); }
    static qint64 EditFlag(TLineFrame* frame) { return Field(frame, "EDIT_FLAG")->AsLargeInt(); }
    // Marks are kept per field and record; this asks about the record the dataset stands on, so
    // moving the dataset changes the answer.
    static bool Changed(TLineFrame* frame, const QString& field)
    {
        return frame->IsFieldChange(field, frame->cdsB->RecordIndex());
    }
};

// ---- edit sequences ---------------------------------------------------------------------

struct TStep
{
    QString Typed;
    qint64 EditFlag;
    bool Changed;
    TDataSetState State;   // after the handler: browse = posted or cancelled
};

// One loaded cell and the values typed into it in order. The steps share a frame, so the outcome
// of a step depends on those before it.
struct TSequence
{
    const char* Name;
    QString Initial;
    std::vector<TStep> Steps;
};

// In the third sequence 150 replaces the loaded 100, is posted, and 100 is remembered. 170 differs
// from both and stays in edit with the flag still 1, not 2. Typing 100 then matches the remembered
// value, so the mark goes and the flag returns to 0. Had 150 been remembered instead, that last
// step would still count as a change.
TEST_F(LineFrameEditing, TypedSequencesKeepTheSavedValueAndTheEditFlag)
{
    const TSequence sequences[] = {
        {"first change", "100", {{"150", 1, true, dsBrowse}}},
        {"typing the old value back", "100", {{"150", 1, true, dsBrowse}, {"100", 0, false, dsBrowse}}},
        // The saved value stays the first one; the row is left in edit.
        {"a second different value", "100",
         {{"150", 1, true, dsBrowse}, {"170", 1, true, dsEdit}, {"100", 0, false, dsBrowse}}},
        {"the same value", "100", {{"100", 0, false, dsBrowse}}},
        // An empty old value is remembered as 0.
        {"an empty cell", "", {{"5", 1, true, dsBrowse}, {"0", 0, false, dsBrowse}}},
    };
    for (const TSequence& sequence : sequences) {
        SCOPED_TRACE(sequence.Name);
        // The line of the previous sequence must go first, otherwise the store would hold two
        // lines with KeyA and the current record could be the old one.
        Server().Table(LinesProvider)->Clear();
        TLineFrame* frame = Loaded(emAss, {{"ASSIGN_AMT20", sequence.Initial}});
        for (const TStep& step : sequence.Steps) {
            SCOPED_TRACE(step.Typed.toStdString());
            Type(frame, "ASSIGN_AMT20", step.Typed);
            EXPECT_EQ(EditFlag(frame), step.EditFlag);
            EXPECT_EQ(Changed(frame, "ASSIGN_AMT20"), step.Changed);
            EXPECT_EQ(frame->cdsB->State(), step.State);
        }
        // The comparison is between strings, so the typed texts in the table have to be in the
        // form the field gives back. A text such as 1234,50 would fail here, because it reads back
        // as 1234.5.
        EXPECT_EQ(Value(frame, "ASSIGN_AMT20"), sequence.Steps.back().Typed.isEmpty() ? "" : sequence.Steps.back().Typed);
    }
}

// The cell holds 100 while 12.5 and then 99 are offered as its saved value. The first one wins:
// the cell counts as changed because 100 differs from 12.5, and typing 12.5 clears the mark. If 99
// had replaced it, the mark would survive that step.
TEST_F(LineFrameEditing, SavedValueFromOutsideIsNeverOverwritten)
{
    TLineFrame* frame = Loaded(emAss, {{"ASSIGN_AMT20", "100"}});
    const int record = frame->cdsB->RecordIndex();
    EXPECT_FALSE(frame->IsFieldChange("ASSIGN_AMT20", record));   // no buffer yet
    frame->SaveOriginalValue("ASSIGN_AMT20", Variant("12.5"), record);
    frame->SaveOriginalValue("ASSIGN_AMT20", Variant("99"), record);
    EXPECT_TRUE(frame->IsFieldChange("ASSIGN_AMT20", record));
    // Typing the first saved value back clears the mark.
    Type(frame, "ASSIGN_AMT20", "12.5");
    EXPECT_FALSE(frame->IsFieldChange("ASSIGN_AMT20", record));
    // The store has a single line, so 99 is an index without a record. The query answers false for
    // it instead of raising an error.
    EXPECT_FALSE(frame->IsFieldChange("ASSIGN_AMT20", 99));
}

// A host write into the store that leaves a compared field at its saved value
// drops the mark; EDIT_FLAG is left as it was, and fields not compared keep theirs.
TEST_F(LineFrameEditing, StoreChangeBackToTheSavedValueDropsTheMark)
{
    struct TCase
    {
        const char* Name;
        TEditMode Mode;
        QString Field;
        QString Written;
        bool Changed;
    };
    // The loaded 100 is overtyped with 5 and then overwritten by the host. The second case shows
    // that amounts are compared by value, since 100.00 equals 100 although the texts differ. With
    // the month term at 31, PLAN_AMT31 is compared and PLAN_AMT32 is not, so writing 100 into the
    // latter leaves its mark standing.
    const TCase cases[] = {
        {"the saved value written back", emLim, "PLAN_AMT31", "100", false},
        {"the saved value in other digits", emLim, "PLAN_AMT31", "100.00", false},
        {"another amount written", emLim, "PLAN_AMT31", "7", true},
        {"a month not compared", emLim, "PLAN_AMT32", "100", true},
        {"a mode without compared fields", emAss, "ASSIGN_AMT20", "100", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Server().Table(LinesProvider)->Clear();
        TLineFrame* frame = Loaded(c.Mode, {{c.Field, "100"}});
        frame->SetCurrentMonthTerm(31);
        Type(frame, c.Field, "5");
        // Without a mark at this point, the cases that expect it to be dropped would pass without
        // testing anything.
        ASSERT_TRUE(Changed(frame, c.Field));
        IXMLDOMDocument doc = CoDOMDocument::Create();
        IXMLDOMElement row = doc.appendChild(doc.createElement("ROW"));
        row.setAttribute(c.Field, c.Written);
        // The row carries a single attribute, and the write goes to the store by record index
        // instead of through the field, so it does not take the path of a typed value.
        frame->UpdateRow(frame->cdsB->RecordIndex(), row);
        EXPECT_EQ(Changed(frame, c.Field), c.Changed);
        // The flag stays 1 even where the mark has just been dropped. This differs from typing the
        // saved value back, which resets both.
        EXPECT_EQ(EditFlag(frame), 1);
    }
}

// A refetch or a cancel forgets every saved value: the reread line is edited
// afresh, its first change saved and counted again.
TEST_F(LineFrameEditing, RefetchAndCancelReleaseTheBuffers)
{
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancel" : "refetch");
        Server().Table(LinesProvider)->Clear();
        TLineFrame* frame = Loaded(emAss, {{"ASSIGN_AMT20", "100"}});
        Type(frame, "ASSIGN_AMT20", "150");
        // A second different value is needed because the first one posts itself. 170 leaves the
        // dataset in edit, which gives the refetch or the cancel a pending edit to drop.
        Type(frame, "ASSIGN_AMT20", "170");
        ASSERT_TRUE(Changed(frame, "ASSIGN_AMT20"));
        if (cancel)
            frame->CancelEditing(true);
        else
            frame->RefreshData(EstimateID, false);
        EXPECT_EQ(frame->cdsB->State(), dsBrowse);   // the pending 170 is dropped too
        EXPECT_EQ(Value(frame, "ASSIGN_AMT20"), "100");
        EXPECT_FALSE(Changed(frame, "ASSIGN_AMT20"));
        EXPECT_EQ(EditFlag(frame), 0);
        Type(frame, "ASSIGN_AMT20", "170");
        // Browse state proves that the old buffer is gone: with 100 still remembered as already
        // changed, 170 would be a second change and would stay in edit.
        EXPECT_EQ(frame->cdsB->State(), dsBrowse);
        EXPECT_EQ(EditFlag(frame), 1);
        Type(frame, "ASSIGN_AMT20", "100");
        EXPECT_FALSE(Changed(frame, "ASSIGN_AMT20"));
        EXPECT_EQ(EditFlag(frame), 0);
    }
}

// ---- sums per mode --------------------------------------------------------------------------

struct TSumCase
{
    const char* Name;
    TEditMode Mode;
    bool ChangeMode;
    std::vector<std::pair<QString, QString>> Line;
    QString Field;
    QString Typed;
    // Cells of the store after the edit, as name and text. An empty text means the sum itself must
    // be empty, which is not the same as 0.
    std::vector<std::pair<QString, QString>> Expected;
};

// In the first case 200 replaces 100, so the half-year is 200 + 50 = 250, nine months 250 + 25 =
// 275 and the year 275 + 10 = 285. The allocations give 1 + 2 + 3 + 40 = 46. In the expense case
// typing an ASSIGN amount fills the DISTRIB total as well, so both totals of the row are
// recomputed by one edit.
TEST_F(LineFrameEditing, SumsOfTheRowFollowTheMode)
{
    const TSumCase cases[] = {
        {"limits", emAss, false,
         {{"ASSIGN_AMT20", "100"}, {"ASSIGN_AMT21", "50"}, {"ASSIGN_AMT22", "25"}, {"ASSIGN_AMT23", "10"}},
         "ASSIGN_AMT20", "200",
         {{"Q6MONTH_AMT", "250"}, {"Q9MONTH_AMT", "275"}, {"YEAR_AMT", "285"}}},
        // Variant sums: an empty quarter empties what follows it.
        {"limits with an empty quarter", emAss, false,
         {{"ASSIGN_AMT20", "100"}, {"ASSIGN_AMT21", "50"}, {"ASSIGN_AMT23", "10"}},
         "ASSIGN_AMT20", "200",
         {{"Q6MONTH_AMT", "250"}, {"Q9MONTH_AMT", ""}, {"YEAR_AMT", ""}}},
        // Currency sums: empty changes count as 0 (changes live on the client only).
        {"limit changes", emAss, true, {}, "DASSIGN_AMT20", "7", {{"DYEAR_AMT", "7"}}},
        {"allocations", emDistrib, false,
         {{"DISTRIB_AMT20", "1"}, {"DISTRIB_AMT21", "2"}, {"DISTRIB_AMT22", "3"}, {"DISTRIB_AMT23", "4"}},
         "DISTRIB_AMT23", "40", {{"DISTRIB_YEAR_AMT", "46"}}},
        {"allocation changes", emDistrib, true, {}, "DDISTRIB_AMT20", "6", {{"DDISTRIB_YEAR_AMT", "6"}}},
        {"expense assignments", emExpAssignment, false, {{"ASSIGN_AMT2", "20"}, {"DISTRIB_AMT1", "3"}},
         "ASSIGN_AMT1", "10", {{"ASSIGN_AMT", "30"}, {"DISTRIB_AMT", "3"}}},
    };
    for (const TSumCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Server().Table(LinesProvider)->Clear();
        const int line = AddLine(5, KeyA);
        for (const auto& [name, value] : c.Line)
            Server().Table(LinesProvider)->SetValue(line, name, value);
        TLineFrame* frame = NewFrame(c.Mode);
        frame->SetChangeMode(c.ChangeMode);
        frame->RefreshData(EstimateID, false);
        Type(frame, c.Field, c.Typed);
        // A first change is posted within the typing call, so the sums can be read from the store
        // straight away.
        EXPECT_EQ(frame->cdsB->State(), dsBrowse);
        const int record = frame->cdsB->RecordIndex();
        for (const auto& [name, value] : c.Expected)
            EXPECT_EQ(Cell(frame->EditingStore, record, name), value) << name.toStdString();
    }
}

// 17 is a second change and stays pending, so its total 17 + 20 = 37 is read through the dataset.
// Typing the saved 10 back ends the edit, and the total 10 + 20 = 30 is then read from the store.
// Dropping the mark must not leave 37 behind.
TEST_F(LineFrameEditing, TypingBackRecomputesTheAssignmentTotals)
{
    TLineFrame* frame = Loaded(emExpAssignment, {{"ASSIGN_AMT1", "10"}, {"ASSIGN_AMT2", "20"}, {"ASSIGN_AMT", "30"}});
    Type(frame, "ASSIGN_AMT1", "15");
    Type(frame, "ASSIGN_AMT1", "17");
    EXPECT_EQ(Value(frame, "ASSIGN_AMT"), "37");
    Type(frame, "ASSIGN_AMT1", "10");
    EXPECT_EQ(Cell(frame->EditingStore, frame->cdsB->RecordIndex(), "ASSIGN_AMT"), "30");
}

// An amount whose year sum the currency cannot hold is refused from the sums;
// after the user's Cancel the cell's mark, its saved value and EDIT_FLAG are
// those of before the refused edit.
TEST_F(LineFrameEditing, AnEditRefusedByItsSumLeavesTheMarksAsTheyWere)
{
    // The largest currency amount: a signed 64-bit integer counted in ten-thousandths. Anything
    // added to it overflows.
    const QString largest = QStringLiteral("922337203685477.5807");
    struct TCase
    {
        const char* Name;
        QString Other;                 // ASSIGN_AMT21
        std::vector<QString> Before;   // typed into ASSIGN_AMT20 first
        QString Refused;
        bool Changed;
        qint64 EditFlag;
        QString Value;                 // ASSIGN_AMT20 after Cancel
    };
    // In the second case 50 fits, as the sum ends in 427.5807, but 150 brings it to 527.5807,
    // beyond the limit ending in 477.5807. In the third case 1 fits and the saved 100 does not, so
    // even an edit that would clear the mark has to be undone completely when its sum fails.
    const TCase cases[] = {
        {"a first change", largest, {}, "1", false, 0, "100"},
        {"a second change", "922337203685377.5807", {"50"}, "150", true, 1, "50"},
        {"typing the saved value back", "922337203685427.5807", {"1"}, "100", true, 1, "1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Server().Table(LinesProvider)->Clear();
        TLineFrame* frame = Loaded(emAss, {{"ASSIGN_AMT20", "100"}, {"ASSIGN_AMT21", c.Other}});
        for (const QString& typed : c.Before)
            Type(frame, "ASSIGN_AMT20", typed);
        try {
            Type(frame, "ASSIGN_AMT20", c.Refused);
            // ADD_FAILURE records the failure and goes on, so the remaining cases still run; FAIL
            // would return from the whole test.
            ADD_FAILURE() << "refused expected";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Переполнение денежного значения");
        }
        // Cancel discards the refused text. The value read afterwards is the last one posted, such
        // as 50 in the second case, and not the loaded 100.
        frame->cdsB->Cancel();
        EXPECT_EQ(Changed(frame, "ASSIGN_AMT20"), c.Changed);
        EXPECT_EQ(EditFlag(frame), c.EditFlag);
        EXPECT_EQ(Value(frame, "ASSIGN_AMT20"), c.Value);
        // The saved value is still the loaded one: with room in the sum, typing it back clears the mark.
        frame->EditingStore->SetAsString(frame->EditingStore->GetFieldIndex("ASSIGN_AMT21"), frame->cdsB->RecordIndex(), "0");
        // In the first case the cell already holds 100 and this is a same-value edit. In the other
        // two it holds 50 or 1, so the mark clears only if 100 survived the refused edit as the
        // saved value.
        Type(frame, "ASSIGN_AMT20", "100");
        EXPECT_FALSE(Changed(frame, "ASSIGN_AMT20"));
        EXPECT_EQ(EditFlag(frame), 0);
    }
}

// ---- bad input ---------------------------------------------------------------------------------

TEST_F(LineFrameEditing, TextThatIsNoAmountIsRefusedAndTheCellKeepsItsValue)
{
    TLineFrame* frame = Loaded(emAss, {{"ASSIGN_AMT20", "100"}});
    try {
        Type(frame, "ASSIGN_AMT20", "12a");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("«12a» не является суммой. Введите число, например 1500.00."));
    }
    EXPECT_EQ(Value(frame, "ASSIGN_AMT20"), "100");
    // Refused text leaves no open edit behind, so nothing has to be cancelled before the next
    // value is typed.
    EXPECT_EQ(frame->cdsB->State(), dsBrowse);
    EXPECT_FALSE(frame->IsBudgetLinesChanged());
    // "-" and "" are 0; grouped amounts of the change columns read back.
    Type(frame, "ASSIGN_AMT20", "-");
    EXPECT_EQ(Value(frame, "ASSIGN_AMT20"), "0");
    Type(frame, "ASSIGN_AMT20", QStringLiteral("1\u00A0234,50"));
    // The non-breaking space is taken as a group separator and the comma as the decimal sign. This
    // is a second change and still pending, so it is read through the dataset.
    EXPECT_EQ(Value(frame, "ASSIGN_AMT20"), "1234.5");
}

// Loaded is not used because the field has to be removed after the frame is built and before the
// data is read. The typed 150 stays in the open edit while the store keeps 100, so the user's
// input survives the failed post and the lines do not count as changed.
TEST_F(LineFrameEditing, PostWithoutAModeFieldFailsAndKeepsTheEdit)
{
    TLineFrame* frame = NewFrame(emAss);
    frame->cdsB->RemoveField(frame->cdsB->FindField("Q6MONTH_AMT"));
    AddLine(5, KeyA, {{"ASSIGN_AMT20", "100"}});
    frame->RefreshData(EstimateID, false);
    EXPECT_THROW(Type(frame, "ASSIGN_AMT20", "150"), EDatabaseError);
    EXPECT_EQ(frame->cdsB->State(), dsEdit);
    EXPECT_EQ(Value(frame, "ASSIGN_AMT20"), "150");
    EXPECT_EQ(Cell(frame->EditingStore, frame->cdsB->RecordIndex(), "ASSIGN_AMT20"), "100");
    EXPECT_FALSE(frame->IsBudgetLinesChanged());
}

// ---- the lines-changed flag and the host's row operations ----------------------------------

TEST_F(LineFrameEditing, LinesChangedFlagCallsTheHostOnlyWhenRaised)
{
    int calls = 0;
    TOptions options;
    options.OnDataChange = [&](TComponent* Sender) {
        ++calls;
        EXPECT_NE(Sender, nullptr);
    };
    TLineFrame* frame = Loaded(emAss, {{"ASSIGN_AMT20", "100"}}, options);
    EXPECT_FALSE(frame->IsBudgetLinesChanged());
    // Calls made while loading are not the subject here, so later counts are taken relative to
    // this one.
    const int afterLoad = calls;
    Type(frame, "ASSIGN_AMT20", "150");
    EXPECT_TRUE(frame->IsBudgetLinesChanged());
    EXPECT_EQ(calls, afterLoad + 1);
    // Lowering the flag is silent. The host can reset it, after saving for example, without
    // receiving its own callback.
    frame->SetBudgetLinesChanged(false);
    EXPECT_EQ(calls, afterLoad + 1);
    Type(frame, "ASSIGN_AMT20", "150");   // the same value: cancelled, no post
    EXPECT_FALSE(frame->IsBudgetLinesChanged());
}

TEST_F(LineFrameEditing, HostRowOperationsRaiseTheFlagAndNeverLeaveInsertAllowed)
{
    TLineFrame* frame = Loaded(emAss, {{"ASSIGN_AMT20", "100"}});
    // Insert and append are switched on first, so that their absence after AddRow shows they were
    // taken away and not merely unset from the start.
    frame->LineGrid->SetAllowedOperations(alopInsertEh | alopUpdateEh | alopDeleteEh | alopAppendEh);
    IXMLDOMDocument doc = CoDOMDocument::Create();
    IXMLDOMElement row = doc.appendChild(doc.createElement("ROW"));
    row.setAttribute("ID", "-3");
    row.setAttribute("RECIPIENT_ID", "12");
    row.setAttribute("KFSR_CODE", "0103");
    row.setAttribute("KVR_CODE", "244");
    row.setAttribute("ASSIGN_AMT20", "7");

    // The returned value is the record index in the store. UpdateRow and DeleteRow below take the
    // same index, which holds as long as no other row is added or removed in between.
    const int index = frame->AddRow(row);
    EXPECT_EQ(index, FindLine(frame->EditingStore, KeyB));
    EXPECT_EQ(frame->EditingStore->GetRecordCount(), 2);
    EXPECT_TRUE(frame->IsBudgetLinesChanged());
    EXPECT_EQ(frame->LineGrid->AllowedOperations(), TAllowedOperations(alopUpdateEh | alopDeleteEh));

    // The flag is lowered before the next operation; otherwise it would still be up from AddRow
    // and say nothing about UpdateRow.
    frame->SetBudgetLinesChanged(false);
    row.setAttribute("ASSIGN_AMT20", "8");
    frame->UpdateRow(index, row);
    EXPECT_EQ(Cell(frame->EditingStore, index, "ASSIGN_AMT20"), "8");
    EXPECT_TRUE(frame->IsBudgetLinesChanged());

    frame->SetBudgetLinesChanged(false);
    frame->DeleteRow(index);
    EXPECT_EQ(frame->EditingStore->GetRecordCount(), 1);
    EXPECT_EQ(FindLine(frame->EditingStore, KeyB), -1);
    EXPECT_TRUE(frame->IsBudgetLinesChanged());
}

// ---- the editing state per column ----------------------------------------------------------

TEST_F(LineFrameEditing, EditingStateFollowsTheFocusedColumn)
{
    struct TCase
    {
        const char* Column;
        bool Editing;
    };
    const TCase cases[] = {
        {"ASSIGN_AMT20", true},
        {"ASSIGN_AMT1", false},             // not a column of this mode
        {"MemGroupCode_Caption", false},    // group codes are never typed
        {"LINESCOPE_IMAGEINDEX", true},
    };
    TLineFrame* frame = Loaded(emAss, {{"ASSIGN_AMT20", "100"}});
    frame->SetCanEdit(true);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Column);
        TNColumn* column = frame->LineGrid->Columns().ColumnByName(c.Column);
        // Columns of other modes exist in the grid too, so ASSIGN_AMT1 is found here and the false
        // below is about editing, not about a missing column.
        ASSERT_NE(column, nullptr);
        frame->LineGrid->SetSelectedIndex(column->Index());
        frame->LineGridColEnter(frame->LineGrid);
        EXPECT_EQ(frame->LineGrid->Options().testFlag(dgEditing), c.Editing);
    }
    // The last case left editing on, so leaving the grid has something to switch off.
    frame->LineGridExit(frame->LineGrid);
    EXPECT_FALSE(frame->LineGrid->Options().testFlag(dgEditing));

    // Without the host's permission the state is left alone.
    frame->SetCanEdit(false);
    frame->LineGrid->SetSelectedIndex(frame->LineGrid->Columns().ColumnByName("ASSIGN_AMT20")->Index());
    frame->LineGridEnter(frame->LineGrid);
    EXPECT_FALSE(frame->LineGrid->Options().testFlag(dgEditing));
}

// The first change posts itself, so it takes two different values to leave an edit open. Entering
// a column then posts it, and 170 reaches the store.
TEST_F(LineFrameEditing, ColumnChangeCommitsThePendingEdit)
{
    TLineFrame* frame = Loaded(emAss, {{"ASSIGN_AMT20", "100"}});
    frame->SetCanEdit(true);
    Type(frame, "ASSIGN_AMT20", "150");
    Type(frame, "ASSIGN_AMT20", "170");   // left in edit
    ASSERT_EQ(frame->cdsB->State(), dsEdit);
    frame->LineGridColEnter(frame->LineGrid);
    EXPECT_EQ(frame->cdsB->State(), dsBrowse);
    EXPECT_EQ(Cell(frame->EditingStore, frame->cdsB->RecordIndex(), "ASSIGN_AMT20"), "170");
}

// ---- typing through the grid widget ----------------------------------------------------------

class LineFrameGridTyping : public LineFrameEditing
{
protected:
    // Opens the cell editor of the field on the current line, as a click does.
    static QLineEdit* OpenEditor(TLineFrame* frame, const QString& field)
    {
        TNDBGrid* grid = frame->LineGrid;
        // Permission has to come before the column is entered: without it the enter handler does
        // not switch editing on.
        frame->SetCanEdit(true);
        frame->show();
        QApplication::processEvents();
        grid->SetSelectedIndex(grid->Columns().ColumnByName(field)->Index());
        frame->LineGridColEnter(grid);
        grid->edit(grid->currentIndex());
        // The cast gives null when the cell has no line editor open, so callers assert on the
        // result. The view owns the editor, and a closed one must not be used again; open a new
        // one for the next edit.
        return qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
    }
    static void Key(QWidget* editor, int key, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(editor, &press);
        QApplication::processEvents();   // the view commits and closes through its event queue
    }
    // Leaves the cell for the next column, as a click elsewhere does.
    static void MoveAway(TLineFrame* frame)
    {
        // Staying in the same row keeps the current record, so checks made afterwards still look
        // at the edited line. The field must have a column to its right.
        const QModelIndex current = frame->LineGrid->currentIndex();
        frame->LineGrid->setCurrentIndex(current.sibling(current.row(), current.column() + 1));
    }
};

TEST_F(LineFrameGridTyping, AnEditorOpenedAndLeftChangesNothing)
{
    for (bool changeMode : {false, true}) {
        SCOPED_TRACE(changeMode);
        Server().RemoveTable(LinesProvider);
        int calls = 0;
        TOptions options;
        options.OnDataChange = [&](TComponent*) { ++calls; };
        // An empty cell is the sensitive case: empty text counts as 0 when typed, so an editor
        // that wrote its unchanged text back would turn the cell into 0.
        TLineFrame* frame = Loaded(emAss, {{"ASSIGN_AMT20", ""}}, options, changeMode);
        const QString field = changeMode ? "DASSIGN_AMT20" : "ASSIGN_AMT20";
        const int afterLoad = calls;
        QLineEdit* editor = OpenEditor(frame, field);
        ASSERT_NE(editor, nullptr);
        MoveAway(frame);
        EXPECT_FALSE(frame->LineGrid->EditorMode());
        EXPECT_EQ(frame->cdsB->State(), dsBrowse);
        EXPECT_EQ(Cell(frame->EditingStore, frame->cdsB->RecordIndex(), field), "");
        EXPECT_EQ(EditFlag(frame), 0);
        EXPECT_FALSE(Changed(frame, field));
        EXPECT_FALSE(frame->IsBudgetLinesChanged());
        EXPECT_EQ(calls, afterLoad);
    }
}

TEST_F(LineFrameGridTyping, TypedTextAndEnterGoThroughTheFieldLikeAnyEdit)
{
    TLineFrame* frame = Loaded(emAss, {{"ASSIGN_AMT20", "100"}});
    QLineEdit* editor = OpenEditor(frame, "ASSIGN_AMT20");
    ASSERT_NE(editor, nullptr);
    // With the old text selected, the first digit replaces it; otherwise the digits would be added
    // to 100.
    editor->selectAll();
    Key(editor, Qt::Key_1, "1");
    Key(editor, Qt::Key_5, "5");
    Key(editor, Qt::Key_0, "0");
    Key(editor, Qt::Key_Return);
    EXPECT_FALSE(frame->LineGrid->EditorMode());
    EXPECT_EQ(Cell(frame->EditingStore, frame->cdsB->RecordIndex(), "ASSIGN_AMT20"), "150");
    EXPECT_EQ(EditFlag(frame), 1);
    EXPECT_TRUE(Changed(frame, "ASSIGN_AMT20"));
    EXPECT_TRUE(frame->IsBudgetLinesChanged());

    // Typing the saved value back through the widget drops the change again.
    editor = OpenEditor(frame, "ASSIGN_AMT20");
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    Key(editor, Qt::Key_1, "1");
    Key(editor, Qt::Key_0, "0");
    Key(editor, Qt::Key_0, "0");
    // This time the edit is committed by leaving the cell, where the first one used Enter.
    MoveAway(frame);
    EXPECT_EQ(Cell(frame->EditingStore, frame->cdsB->RecordIndex(), "ASSIGN_AMT20"), "100");
    EXPECT_EQ(EditFlag(frame), 0);
    EXPECT_FALSE(Changed(frame, "ASSIGN_AMT20"));
}

// ---- Enter and double-click ----------------------------------------------------------------

TEST_F(LineFrameEditing, EnterOpensTheLineEditorOnlyWhereItMay)
{
    struct TCase
    {
        const char* Name;
        bool Lines;
        bool IsReference;
        int Key;
        int Calls;
        int KeyAfter;
    };
    // The handler takes the key by reference and sets it to 0 when it has handled it. 13 is Enter
    // and 9 is Tab; a key that opens nothing comes back unchanged, so the grid can still act on
    // it.
    const TCase cases[] = {
        {"a line", true, false, 13, 1, 0},
        {"an empty grid", false, false, 13, 0, 13},
        {"a picking-only frame", true, true, 13, 0, 13},
        {"another key", true, false, 9, 0, 9},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Server().Table(LinesProvider)->Clear();
        int calls = 0;
        TOptions options;
        options.IsReference = c.IsReference;
        options.OnEditLine = [&](TComponent* Sender) {
            ++calls;
            EXPECT_EQ(Sender, nullptr);
        };
        if (c.Lines)
            AddLine(5, KeyA);
        TLineFrame* frame = NewFrame(emAss, options);
        frame->RefreshData(EstimateID, false);
        int key = c.Key;
        frame->LineGridKeyDown(frame->LineGrid, key, {});
        EXPECT_EQ(calls, c.Calls);
        EXPECT_EQ(key, c.KeyAfter);
    }
}

// The handler decides by the position of the mouse cursor, so the test moves the real cursor and
// needs a shown frame with a size. Over the title nothing opens. The header's geometry is in grid
// coordinates and the cell's rectangle in viewport coordinates, hence the two different mappings.
TEST_F(LineFrameEditing, DoubleClickOnADataRowOpensTheLineEditor)
{
    int calls = 0;
    TOptions options;
    options.IsReference = true;   // not looked at by this path
    options.OnEditLine = [&](TComponent*) { ++calls; };
    TLineFrame* frame = Loaded(emAss, {{"ASSIGN_AMT20", "100"}}, options);
    frame->resize(900, 400);
    frame->show();
    TNDBGrid* grid = frame->LineGrid;
    const QPoint title = grid->horizontalHeader()->geometry().center();
    QCursor::setPos(grid->mapToGlobal(title));
    frame->LineGridDblClick(grid);
    EXPECT_EQ(calls, 0);
    const QRect cell = grid->visualRect(grid->model()->index(0, 0));
    QCursor::setPos(grid->viewport()->mapToGlobal(cell.center()));
    frame->LineGridDblClick(grid);
    EXPECT_EQ(calls, 1);
}

TEST_F(LineFrameEditing, MouseDownConsumesTheSharedRelayoutRequest)
{
    TLineFrame* frame = Loaded(emAss, {});
    // The flag belongs to the namespace and not to a frame, so a request left standing would carry
    // over into other tests.
    ExpBudgetLine_Frame::GridRelayoutRequested = true;
    frame->LineGridMouseDown(frame->LineGrid, mbLeft, {}, 0, 0);
    EXPECT_FALSE(ExpBudgetLine_Frame::GridRelayoutRequested);
}

// ---- texts of amounts --------------------------------------------------------------------------

TEST_F(LineFrameEditing, ZeroAmountOfANewLineShowsInEditableColumnsOnly)
{
    struct TCase
    {
        const char* ID;
        const char* Column;
        QString Text;
    };
    // IDs -2 and 0 count as new lines and 5 as a saved one. An empty Text stands for the field's
    // own formatting, which is worked out at the comparison, not for an empty display.
    const TCase cases[] = {
        {"-2", "ASSIGN_AMT20", "0.00"},
        {"0", "ASSIGN_AMT20", "0.00"},
        {"-2", "ASSIGN_AMT1", ""},   // read-only in this mode: the field's own text
        {"5", "ASSIGN_AMT20", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.ID) + " " + c.Column);
        Server().Table(LinesProvider)->Clear();
        AddLine(QString(c.ID).toLongLong(), KeyA, {{c.Column, "0"}});
        TLineFrame* frame = NewFrame(emAss);
        frame->RefreshData(EstimateID, false);
        TField* field = Field(frame, c.Column);
        // Elsewhere the field's own display text stands.
        EXPECT_EQ(field->DisplayText(), c.Text.isEmpty() ? field->FormatValue(field->Value(), true) : c.Text);
    }
}

// A zero amount of a saved line shows as "0.00" where the inverse store holds
// another amount for the line; elsewhere the field's own text stands.
TEST_F(LineFrameEditing, ZeroAmountDifferingFromTheInverseLineShows)
{
    struct TCase
    {
        const char* Name;
        QString Current;
        QString Inverse;
        bool WithInverseStore;
        bool Shown;
    };
    // The inverse line is added after loading, and the text is worked out when it is asked for. A
    // current 0 against 100 shows as 0.00, while 0 against 0 does not.
    const TCase cases[] = {
        {"inverse amount", "0", "100", true, true},
        {"inverse zero", "0", "0", true, false},
        {"no inverse store", "0", "100", false, false},
        {"empty amount", "", "100", true, false},   // not the zero amount "0"
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Server().Table(LinesProvider)->Clear();
        TOptions options;
        options.UseInverseStore = c.WithInverseStore;
        TLineFrame* frame = Loaded(emAss, {{"ASSIGN_AMT20", c.Current}}, options);
        if (c.WithInverseStore)
            AddInverseLine(frame, KeyA, {{"ASSIGN_AMT20", c.Inverse}});
        TField* field = Field(frame, "ASSIGN_AMT20");
        EXPECT_EQ(field->DisplayText(), c.Shown ? "0.00" : field->FormatValue(field->Value(), true));
    }
}

// ---- difference from the inverse store ----------------------------------------------------

TEST_F(LineFrameEditing, ReqLineDiffComparesWithTheInverseLine)
{
    struct TCase
    {
        const char* Name;
        bool InInverse;
        QString Inverse;
        QString Current;
        bool Diff;
    };
    // Lines are matched by key. A line without a counterpart is compared as if the inverse amount
    // were 0, so 0 is no difference and 5 is one.
    const TCase cases[] = {
        {"same amount", true, "100", "100", false},
        {"other amount", true, "100", "150", true},
        {"no inverse line, zero", false, "", "0", false},
        {"no inverse line, an amount", false, "", "5", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Server().Table(LinesProvider)->Clear();
        TOptions options;
        options.UseInverseStore = true;
        TLineFrame* frame = Loaded(emAss, {{"ASSIGN_AMT20", c.Current}}, options);
        // Without its counterpart the inverse store holds another line only.
        AddInverseLine(frame, c.InInverse ? KeyA : KeyB, {{"ASSIGN_AMT20", c.Inverse}});
        EXPECT_EQ(frame->HasReqLineDiff("ASSIGN_AMT20", false), c.Diff);
        // Only new request lines count when asked so (no REQUEST_FLAG here).
        EXPECT_FALSE(frame->HasReqLineDiff("ASSIGN_AMT20", true));
    }
}

} // namespace

// Lines through the clipboard: the XML a copy writes, a paste into the same
// grid and into a grid of another estimate, the refusals of a bad text (which
// change nothing), and when the commands are enabled.
#include "LineSettingsFixture.h"

#include "Brondal/Nerror.h"
#include "Quarn2Veskar/Budget_dm.h"

#include <QRegularExpression>

namespace {

using namespace LineFixture;

// Only the beginning of the message is compared, since details of the particular fault may follow
// it.
const QString kNotDocument = QStringLiteral("Буфер обмена не содержит корректный документ");

class LineFrameClipboard : public LineSettingsFixture
{
protected:
    // Lines 1 to 3 of estimate 101 (KFSR 0101..0103) in emAss, line 2 current;
    // the frame may edit.
    void LoadLimits(TEditMode mode = emAss)
    {
        Load({{1, {{"ASSIGN_AMT20", "100"}, {"ASSIGN_AMT21", "10"}}},
              {2, {{"ASSIGN_AMT20", "200"}, {"LINESCOPE", "1"}}},
              {3, {{"ASSIGN_AMT20", "300"}}}},
             mode);
        frame->SetCanEdit(true);
        GoTo(2);
    }
    static TMemoryClipboard& Clipboard() { return TestHost().Clipboard(); }
    // "ID=ASSIGN_AMT20" of every line of the grid, in record order.
    static QString Lines(TLineFrame* f)
    {
        QStringList lines;
        const int id = f->EditingStore->GetFieldIndex("ID");
        const int amount = f->EditingStore->GetFieldIndex("ASSIGN_AMT20");
        for (int r = 0; r < f->EditingStore->GetRecordCount(); ++r)
            lines += f->EditingStore->GetAsString(id, r) + u'=' + f->EditingStore->GetAsString(amount, r);
        return lines.join(u' ');
    }
    // A frame of the other estimate (the host's estimate for new lines), loaded and editable.
    TLineFrame* OtherEstimateFrame(TEditMode mode)
    {
        TOptions options;
        options.OnGetEstimateId = [] { return OtherEstimateID; };
        TLineFrame* target = NewFrame(mode, options);
        AddEstimateField(target);
        target->RefreshData(OtherEstimateID, true);
        target->SetCanEdit(true);
        return target;
    }
    void Select(std::initializer_list<qint64> ids)
    {
        for (qint64 id : ids) {
            GoTo(id);
            frame->LineGrid->SelectedRows().SetCurrentRowSelected(true);
        }
    }
};

// ---- copy -------------------------------------------------------------------------------

TEST_F(LineFrameClipboard, CopyWritesTheSelectedLinesInSelectionOrder)
{
    LoadLimits();
    // Picked against the grid order, to tell selection order from record order.
    Select({3, 1});
    frame->CopyAction->Execute();
    EXPECT_XML_EQ(Clipboard().asText(),
                  "<AssDocLineFrame>" + RowXml(3, "LINE") + RowXml(1, "LINE") + "</AssDocLineFrame>");
    // Without a selection: the current line.
    frame->LineGrid->SelectedRows().Clear();
    GoTo(2);
    EXPECT_XML_EQ(frame->GetXmlLinesData(), "<AssDocLineFrame>" + RowXml(2, "LINE") + "</AssDocLineFrame>");
}

TEST_F(LineFrameClipboard, CopyOfAFrameWithoutModeIsLineAndOfAnEmptyGridEmpty)
{
    // The root element depends on the edit mode: AssDocLineFrame for emAss, LINE without a mode.
    LoadLimits(emNone);
    EXPECT_XML_EQ(frame->GetXmlLinesData(), "<LINE>" + RowXml(2, "LINE") + "</LINE>");
    FFrames.clear();
    Server().Table(LinesProvider)->Clear();
    Load({});
    // The handler is called directly, because the action is disabled over an empty grid. It still
    // writes to the clipboard, replacing earlier text with an empty one.
    frame->CopyActionExecute(nullptr);
    EXPECT_TRUE(Clipboard().hasText());
    EXPECT_EQ(Clipboard().asText(), "");
}

// ---- paste ------------------------------------------------------------------------------

TEST_F(LineFrameClipboard, LinesGoIntoAGridOfAnotherEstimate)
{
    LoadLimits();
    TLineFrame* source = frame;
    Select({3, 1});
    source->CopyAction->Execute();

    // The other estimate holds line 1's key as its line 7.
    AddLine(7, {11, "0101", "851"}, {{"ESTIMATE_ID", "102"}, {"ASSIGN_AMT20", "5"}, {"ASSIGN_AMT22", "8"}});
    AddLine(8, {11, "0188", "851"}, {{"ESTIMATE_ID", "102"}, {"ASSIGN_AMT20", "6"}});
    TLineFrame* target = OtherEstimateFrame(emAss);
    ASSERT_TRUE(target->cdsB->Locate("ID", Variant(qint64(8))));
    target->cdsB->Locate("ID", Variant(qint64(7)));
    const QString description = Budget_dm::GetProfileKeyDescription("EXPENSE_LINE", target->cdsB, "; ", ": ");
    target->cdsB->Locate("ID", Variant(qint64(8)));

    TestHost().MessageBox().QueueAnswer(6);
    TStoreNotices notices(target->EditingStore);
    target->PasteAction->Execute();

    ASSERT_EQ(TestHost().MessageBox().Calls().size(), 1u);
    EXPECT_EQ(TestHost().MessageBox().Calls()[0].Text,
              "Строка уже существует: \r\n" + description + "\r\n Заменить значения?");
    EXPECT_EQ(TestHost().MessageBox().Calls()[0].Flags, 0x34);
    // Line 7 takes the pasted editable amounts (an amount the pasted line lacks is 0);
    // line 3 is new, without its ID, under the host's estimate.
    EXPECT_EQ(Lines(target), "7=100 8=6 =300");
    TNDataStore* store = target->EditingStore;
    const int line7 = FindLine(store, {11, "0101", "851"});
    const int added = FindLine(store, {11, "0103", "851"});
    EXPECT_EQ(Cell(store, line7, "ASSIGN_AMT21"), "10");
    EXPECT_EQ(Cell(store, line7, "ASSIGN_AMT22"), "0");
    EXPECT_EQ(Cell(store, added, "ESTIMATE_ID"), "102");
    EXPECT_EQ(Cell(store, added, "ID"), "");
    // The replaced amounts keep their saved values; the posting rules ran on
    // the line: its half-year, nine-month and year totals are the new quarters'.
    EXPECT_TRUE(target->IsFieldChange("ASSIGN_AMT20", line7));
    EXPECT_TRUE(target->IsFieldChange("ASSIGN_AMT22", line7));
    EXPECT_EQ(Cell(store, line7, "Q6MONTH_AMT"), "110");
    EXPECT_EQ(Cell(store, line7, "Q9MONTH_AMT"), "110");
    EXPECT_EQ(Cell(store, line7, "YEAR_AMT"), "110");
    EXPECT_TRUE(target->IsBudgetLinesChanged());
    EXPECT_EQ(notices.Resets, 1);   // one bracket
    EXPECT_EQ(notices.Rows, 0);
    EXPECT_EQ(target->cdsBID->AsLargeInt(), 8);
    EXPECT_EQ(target->cdsB->RecordCount(), 3);

    // A second paste keeps the value before the first: typing it back clears the mark.
    TestHost().MessageBox().QueueAnswer(6);
    Clipboard().setAsText(R"(<X><LINE RECIPIENT_ID="11" KFSR_CODE="0101" KVR_CODE="851" ASSIGN_AMT20="42"/></X>)");
    target->PasteAction->Execute();
    EXPECT_EQ(Cell(store, line7, "ASSIGN_AMT20"), "42");
    EXPECT_EQ(Cell(store, line7, "YEAR_AMT"), "42");
    ASSERT_TRUE(target->cdsB->Locate("ID", Variant(qint64(7))));
    target->cdsB->FieldByName("ASSIGN_AMT20")->SetText("5");
    EXPECT_FALSE(target->IsFieldChange("ASSIGN_AMT20", line7));
    EXPECT_TRUE(target->IsFieldChange("ASSIGN_AMT22", line7));
}

// A copy carries the source grid's own fields (the change twins of its mode);
// a grid of another mode takes the fields it has and leaves the rest.
TEST_F(LineFrameClipboard, LinesGoBetweenGridsOfOtherModes)
{
    const std::pair<TEditMode, const char*> modes[] = {{emAss, "limits"}, {emDistrib, "allocations"}, {emLim, "cash forecast"}};
    for (const auto& [from, fromName] : modes)
        for (const auto& [to, toName] : modes) {
            if (from == to)
                continue;
            SCOPED_TRACE(std::string(fromName) + " into " + toName);
            FFrames.clear();
            Server().Table(LinesProvider)->Clear();
            Load({{1, {{"ASSIGN_AMT20", "100"}, {"DISTRIB_AMT21", "50"}, {"PLAN_AMT30", "7"}}},
                  {2, {{"ASSIGN_AMT20", "200"}}}},
                 from);
            GoTo(1);
            frame->CopyAction->Execute();
            QString copied = Clipboard().asText();
            ASSERT_TRUE(copied.contains(QRegularExpression(" D[A-Z_]+_AMT[0-9]+=")))
                << copied.toStdString();
            // The other estimate holds line 2's key.
            AddLine(7, {11, "0102", "851"}, {{"ESTIMATE_ID", "102"}, {"ASSIGN_AMT20", "5"}});
            TLineFrame* target = OtherEstimateFrame(to);
            Clipboard().setAsText(copied.replace("<LINE ", R"(<LINE NO_SUCH_FIELD="x" )"));
            target->PasteAction->Execute();

            TNDataStore* store = target->EditingStore;
            const int added = FindLine(store, {11, "0101", "851"});
            ASSERT_GE(added, 0);
            EXPECT_EQ(Cell(store, added, "ESTIMATE_ID"), "102");
            EXPECT_EQ(Cell(store, added, "ASSIGN_AMT20"), "100");
            EXPECT_EQ(Cell(store, added, "DISTRIB_AMT21"), "50");
            EXPECT_EQ(Cell(store, added, "PLAN_AMT30"), "7");
            EXPECT_EQ(Cell(store, FindLine(store, {11, "0102", "851"}), "ASSIGN_AMT20"), "5");
            EXPECT_TRUE(target->IsBudgetLinesChanged());
        }
}

TEST_F(LineFrameClipboard, APastedLineBackIntoItsGridIsReplacedOnlyOnYes)
{
    LoadLimits();
    GoTo(1);
    frame->CopyAction->Execute();
    TestHost().MessageBox().QueueAnswer(7);   // No
    frame->PasteAction->Execute();
    EXPECT_EQ(Lines(frame), "1=100 2=200 3=300");
    EXPECT_FALSE(frame->IsBudgetLinesChanged());
    EXPECT_FALSE(frame->IsFieldChange("ASSIGN_AMT20", FindLine(frame->EditingStore, {11, "0101", "851"})));
}

// Attribute names go by the store's rule for field names, whatever their letter
// case: a line spelled otherwise is the grid's line of that key, never a second one.
TEST_F(LineFrameClipboard, AttributesNameTheirFieldsInAnyLetterCase)
{
    LoadLimits();
    Clipboard().setAsText(R"(<X><LINE id="7" RECIPIENT_ID="11" KFSR_CODE="0101" KvR_CODE="851" assign_amt20="5"/>)"
                          R"(<LINE Id="8" recipient_id="12" KFSR_CODE="0909" kvr_code="111" ASSIGN_AMT20="9"/></X>)");
    TestHost().MessageBox().QueueAnswer(6);
    frame->PasteAction->Execute();
    ASSERT_EQ(TestHost().MessageBox().Calls().size(), 1u);
    EXPECT_EQ(Lines(frame), "1=5 2=200 3=300 =9");
    const int added = FindLine(frame->EditingStore, {12, "0909", "111"});
    ASSERT_GE(added, 0);
    EXPECT_EQ(Cell(frame->EditingStore, added, "ID"), "") << "a pasted line never keeps its ID";

    // The grid's own copy of its lines goes back onto them.
    Select({1, 2, 3});
    frame->CopyAction->Execute();
    for (int i = 0; i < 3; ++i)
        TestHost().MessageBox().QueueAnswer(7);
    EXPECT_NO_THROW(frame->PasteAction->Execute());
    EXPECT_EQ(frame->EditingStore->GetRecordCount(), 4);
}

TEST_F(LineFrameClipboard, ANewLineWithoutTheHostsEstimateGetsMinusOne)
{
    LoadLimits();
    // The root's name does not matter to a paste. The ID of 9 is dropped, since a pasted line is a
    // new one until it is saved.
    Clipboard().setAsText(R"(<X><LINE ID="9" RECIPIENT_ID="12" KFSR_CODE="0909" KVR_CODE="111" ASSIGN_AMT20="9"/></X>)");
    frame->PasteAction->Execute();
    const int added = FindLine(frame->EditingStore, {12, "0909", "111"});
    ASSERT_GE(added, 0);
    // The frame was loaded without a callback for the estimate, so -1 takes its place.
    EXPECT_EQ(Cell(frame->EditingStore, added, "ESTIMATE_ID"), "-1");
    EXPECT_EQ(Cell(frame->EditingStore, added, "ID"), "");
    EXPECT_EQ(Cell(frame->EditingStore, added, "ASSIGN_AMT20"), "9");
}

// Each refusal names the first fault of the text, by line and key.
TEST_F(LineFrameClipboard, ABadTextIsRefusedWholeAndChangesNothing)
{
    const QString line1 = R"(<LINE RECIPIENT_ID="11" KFSR_CODE="0101" KVR_CODE="851" ASSIGN_AMT20="1"/>)";
    const QString line2 = R"(<LINE RECIPIENT_ID="11" KFSR_CODE="0102" KVR_CODE="851" ASSIGN_AMT20="2"/>)";
    const QString fresh = R"(<LINE RECIPIENT_ID="12" KFSR_CODE="0909" KVR_CODE="111" ASSIGN_AMT20="9"/>)";
    const QString coded = R"(<LINE RECIPIENT_ID="12" KFSR_CODE="Код А" KVR_CODE="111"/>)";
    const struct
    {
        const char* Name;
        QString Text;
        QString Detail;   // after the refusal's own text; empty for none
    } cases[] = {
        {"not XML", "<LINES><LINE", ""},
        {"not a line", "<LINES>" + fresh + "<ROW ID=\"1\"/></LINES>", "элемент <ROW> не является строкой (LINE)"},
        {"another root without lines", R"(<DOCUMENT DocAction="Insert" BUDGET_ID="1"/>)", "в нём нет строк (LINE)"},
        {"amount not a number", "<LINES>" + fresh + R"(<LINE KFSR_CODE="0105" ASSIGN_AMT21="12,5x"/></LINES>)",
         "в строке 2 значение \"12,5x\" поля ASSIGN_AMT21 не является числом"},
        {"flag not a number", "<LINES>" + fresh + R"(<LINE KFSR_CODE="0105" LINESCOPE="да"/></LINES>)",
         "в строке 2 значение \"да\" поля LINESCOPE не является числом"},
        {"a key twice in the text", "<LINES>" + fresh + fresh + "</LINES>",
         "строка 2 повторяет строку 1 (RECIPIENT_ID=12,KFSR_CODE=0909,KVR_CODE=111)"},
        {"a key twice, its codes written otherwise",
         "<LINES>" + fresh + R"(<LINE RECIPIENT_ID="12" KFSR_CODE="909" KVR_CODE="0111 "/></LINES>)",
         "строка 2 повторяет строку 1 (RECIPIENT_ID=12,KFSR_CODE=909,\"KVR_CODE=0111 \")"},
        {"a key of a text code twice", "<LINES>" + coded + fresh + R"(<LINE RECIPIENT_ID="12" KFSR_CODE=" Код А" KVR_CODE="111"/></LINES>)",
         "строка 3 повторяет строку 1 (RECIPIENT_ID=12,\"KFSR_CODE= Код А\",KVR_CODE=111)"},
        {"a grid line twice in the text", "<LINES>" + line2 + fresh + line2 + "</LINES>",
         "строка 3 повторяет строку 1 (RECIPIENT_ID=11,KFSR_CODE=0102,KVR_CODE=851)"},
        {"a key of two lines", "<LINES>" + fresh + R"(<LINE RECIPIENT_ID="11" KFSR_CODE="0104" KVR_CODE="851"/></LINES>)",
         "строке 2 (RECIPIENT_ID=11,KFSR_CODE=0104,KVR_CODE=851) соответствуют несколько строк таблицы"},
        {"a line the filter hides", "<LINES>" + fresh + line1 + "</LINES>",
         "строка 2 (RECIPIENT_ID=11,KFSR_CODE=0101,KVR_CODE=851) скрыта фильтром таблицы"},
        {"a field twice in other letter cases",
         "<LINES>" + fresh + R"(<LINE RECIPIENT_ID="12" KFSR_CODE="0908" KVR_CODE="111" kvr_code="112"/></LINES>)",
         "в строке 2 поле KVR_CODE задано дважды"},
    };
    for (const auto& [name, text, detail] : cases) {
        SCOPED_TRACE(name);
        FFrames.clear();
        Server().Table(LinesProvider)->Clear();
        // Line 4 has the key of line 5; line 1 is hidden by the grid's filter.
        Load({{1, {{"ASSIGN_AMT20", "100"}}}, {2, {}}, {3, {}}});
        AddLine(4, {11, "0104", "851"});
        AddLine(5, {11, "0104", "851"});
        frame->RefreshData(EstimateID, true);
        frame->cdsB->OnFilterRecord = [this](TNDataSet*, bool& accept) { accept = frame->cdsBID->AsLargeInt() != 1; };
        frame->cdsB->SetFiltered(false);
        frame->cdsB->SetFiltered(true);
        frame->SetCanEdit(true);
        const QString before = Lines(frame);
        Clipboard().setAsText(text);
        try {
            frame->PasteAction->Execute();
            ADD_FAILURE() << "no refusal";
        } catch (const ENError& e) {
            EXPECT_EQ(e.Message(), detail.isEmpty() ? kNotDocument : kNotDocument + ": " + detail);
            EXPECT_EQ(e.Code(), -1);
        }
        EXPECT_EQ(Lines(frame), before);
        EXPECT_FALSE(frame->IsBudgetLinesChanged());
        EXPECT_TRUE(TestHost().MessageBox().Calls().empty());
        EXPECT_FALSE(frame->cdsB->ControlsDisabled());
    }
}

// New lines the store refuses (a key of its unique index a line has) are
// refused together: no line of the paste is added, none changed, with the
// store's own message.
TEST_F(LineFrameClipboard, NewLinesTheStoreRefusesChangeNothing)
{
    LoadLimits();
    frame->EditingStore->IndexDefs().Add(QStringLiteral("ASSIGN_AMT20"), true);
    const size_t changes = frame->EditingStore->ChangeData().size();
    Clipboard().setAsText(R"(<X><LINE RECIPIENT_ID="12" KFSR_CODE="0909" KVR_CODE="111" ASSIGN_AMT20="9"/>)"
                          R"(<LINE RECIPIENT_ID="12" KFSR_CODE="0908" KVR_CODE="111" ASSIGN_AMT20="200"/></X>)");
    try {
        frame->PasteAction->Execute();
        ADD_FAILURE() << "no refusal";
    } catch (const ENError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Нарушение уникальности индекса по полям \"ASSIGN_AMT20\""));
    }
    EXPECT_EQ(Lines(frame), "1=100 2=200 3=300");
    EXPECT_EQ(frame->EditingStore->ChangeData().size(), changes);
    EXPECT_FALSE(frame->IsBudgetLinesChanged());
    EXPECT_FALSE(frame->cdsB->ControlsDisabled());
    EXPECT_EQ(frame->cdsB->RecordCount(), 3);
}

// New lines around a replaced one keep the text's order in the change rows,
// each new line with the pasted amounts as its values before editing.
TEST_F(LineFrameClipboard, ChangesFollowTheTextAroundAReplacedLine)
{
    LoadLimits();
    const size_t changes = frame->EditingStore->ChangeData().size();
    Clipboard().setAsText(R"(<X><LINE RECIPIENT_ID="12" KFSR_CODE="0909" KVR_CODE="111" ASSIGN_AMT20="9"/>)"
                          R"(<LINE RECIPIENT_ID="11" KFSR_CODE="0101" KVR_CODE="851" ASSIGN_AMT20="5"/>)"
                          R"(<LINE RECIPIENT_ID="12" KFSR_CODE="0908" KVR_CODE="111" ASSIGN_AMT20="7,50"/></X>)");
    TestHost().MessageBox().QueueAnswer(6);
    frame->PasteAction->Execute();
    EXPECT_EQ(Lines(frame), "1=5 2=200 3=300 =9 =7.5");
    const TNChangeData& log = frame->EditingStore->ChangeData();
    std::vector<int> kinds;
    for (size_t c = changes; c < log.size(); ++c)
        kinds.push_back(log[c].Kind);
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.front(), ckInsert);
    EXPECT_EQ(kinds.back(), ckInsert);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), int(ckInsert)), 2);
    const int amount = frame->EditingStore->GetFieldIndex("ASSIGN_AMT20");
    EXPECT_EQ(log.back().Row[size_t(amount)], "7.5");
    EXPECT_EQ(log.back().RowID, frame->EditingStore->GetRowID(4));
    for (const int record : {3, 4})
        EXPECT_TRUE(frame->IsFieldChange("ASSIGN_AMT20", record));
    EXPECT_TRUE(frame->IsFieldChange("ASSIGN_AMT20", 0));
}

TEST_F(LineFrameClipboard, NothingIsPastedWhileTheFrameMayNotEdit)
{
    LoadLimits();
    frame->SetCanEdit(false);
    Clipboard().setAsText(R"(<X><LINE RECIPIENT_ID="12" KFSR_CODE="0909" KVR_CODE="111"/></X>)");
    // Calls the click handler itself, past the enabled state of the action, so the paste must
    // check the right to edit on its own.
    frame->N3Click(nullptr);
    EXPECT_EQ(Lines(frame), "1=100 2=200 3=300");
}

// ---- enabling -------------------------------------------------------------------------------

TEST_F(LineFrameClipboard, PasteIsEnabledForTextWhileTheFrameMayEdit)
{
    LoadLimits();
    struct TCase
    {
        const char* Name;
        // A function, because each case sets the clipboard when its turn comes; the cases share
        // one clipboard.
        std::function<void()> Clip;
        bool CanEdit;
        bool Enabled;
    };
    // Text without any visible character counts as no text, and so does the literal word "AsText".
    // With real text the right to edit still decides.
    const TCase cases[] = {
        {"no text", [] { Clipboard().clear(); }, true, false},
        {"empty text", [] { Clipboard().setAsText(""); }, true, false},
        {"blanks", [] { Clipboard().setAsText("  \r\n "); }, true, false},
        {"AsText", [] { Clipboard().setAsText("AsText"); }, true, false},
        {"lines", [] { Clipboard().setAsText("<LINE/>"); }, true, true},
        {"lines, no editing", [] { Clipboard().setAsText("<LINE/>"); }, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Clip();
        frame->SetCanEdit(c.CanEdit);
        // Called directly, so the result does not depend on when the application updates its
        // actions.
        frame->PasteActionUpdate(frame->PasteAction);
        EXPECT_EQ(frame->PasteAction->Enabled(), c.Enabled);
    }
}

TEST_F(LineFrameClipboard, CopyNeedsLinesAndTheTableCopyAnOpenGrid)
{
    // An open grid without lines: there is nothing to copy as lines, but the table still has its
    // titles, so just one of the two commands is off.
    Load({});
    frame->CopyActionUpdate(nullptr);
    frame->CopyTableActionUpdate(nullptr);
    EXPECT_FALSE(frame->CopyAction->Enabled());
    EXPECT_TRUE(frame->CopyTableAction->Enabled());
    frame->cdsB->Close();
    frame->CopyTableActionUpdate(nullptr);
    EXPECT_FALSE(frame->CopyTableAction->Enabled());

    FFrames.clear();
    LoadLimits();
    frame->CopyActionUpdate(nullptr);
    EXPECT_TRUE(frame->CopyAction->Enabled());
    // The table goes as text, one line per grid row under the column titles.
    frame->CopyTableAction->Execute();
    const QStringList rows = Clipboard().asText().split("\r\n", Qt::SkipEmptyParts);
    // One row of titles and three lines; the empty part after a final line break is skipped.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows[0].split(u'\t').contains("Организация-оператор бланка расходов"));
}

} // namespace

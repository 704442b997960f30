// Delta editing: the amount / change / total arithmetic as one table (total
// entry, delta entry, cleared values, new and deleted lines, currency and BCD
// columns, places kept in BCD and rounded in currency, bad input), copy and paste onto existing and new
// lines in both modes, and the tree frame's parameter text and parent lines.
#include "AdjustmentFixture.h"

#include "budget_lines/adjustment/DeltaBudgetLineEdit_Frame.h"
#include "budget_lines/adjustment/TreeBudgetLineEdit_Frame.h"
#include "rtl/Exceptions.h"

namespace {

using namespace LineFixture;

const TKey KeyA{11, "0102", "851"};
const TKey KeyB{11, "0104", "244"};
const TKey KeyNew{14, "0701", "121"};

// The frames are built by Frame(), edited through Type() or the frame's row methods, and read back
// as one text by Triple(). They are kept in FDelta until TearDown, so a test may hold several at
// once.
class DeltaLinesTest : public AdjustmentFixture
{
protected:
    void SetUp() override
    {
        AdjustmentFixture::SetUp();
        // The rows must be on the server before a frame is initialised, as Init reads them. A test
        // that needs another line adds it before it calls Frame().
        AddLine(1, KeyA, {{"ASSIGN_AMT", "100"}, {"BCD_AMT", "1.123456"}});
        AddLine(2, KeyB, {{"ASSIGN_AMT", "200"}, {"BCD_AMT", "5"}});
    }
    template <class T = TfrDeltaBudgetLineEdit>
    T* Frame(const QString& params = QStringLiteral("ESTIMATE_ID=101"))
    {
        T* frame = Create<T>(nullptr);
        frame->SetName("frDelta");
        frame->BeginChangeColumns();
        // The last argument is the precision, and it picks the field type: with 4 the total is a
        // currency field, with 6 a BCD field. The columns are added between Begin and End and
        // before Init, so the triples are there when the lines are loaded.
        frame->AddDeltaColumn("ASSIGN_AMT", "DASSIGN_AMT", "TASSIGN_AMT", "Лимиты", "Изменение", "Итого", 4);
        frame->AddDeltaColumn("BCD_AMT", "DBCD_AMT", "TBCD_AMT", "Точная", "Изменение точной", "Итого точной", 6);
        frame->EndChangeColumns();
        frame->ApplyProfile();
        frame->SetEditClientObjectName("LINE");
        frame->Init(nullptr, nullptr, params);
        FDelta.push_back(frame);
        return frame;
    }
    void TearDown() override
    {
        // Frees the frames last to first and before the base class takes down the bench they were
        // created on.
        for (auto it = FDelta.rbegin(); it != FDelta.rend(); ++it)
            TComponent::Free(*it);
        AdjustmentFixture::TearDown();
    }
    // Enters the text through the field, as typing into a cell does. It goes to the current row,
    // so a test calls Go() first.
    static void Type(TfrDeltaBudgetLineEdit* frame, const QString& field, const QString& text)
    {
        frame->cdsLines->FieldByName(field)->SetText(text);
    }
    // "amount|change|total" of a line's triple.
    static QString Triple(TfrDeltaBudgetLineEdit* frame, const TKey& key, const QString& stem)
    {
        // The three field names differ by their first letter alone: the stem, "D" for the change
        // and "T" for the total. An empty cell gives an empty part, so "100||100" (no change) and
        // "100|0|100" (a change of zero) are different results.
        return CellOf(frame, key, stem) + "|" + CellOf(frame, key, "D" + stem) + "|" + CellOf(frame, key, "T" + stem);
    }
    // Raw pointers in order of creation, freed by TearDown.
    std::vector<TfrDeltaBudgetLineEdit*> FDelta;
};

TEST_F(DeltaLinesTest, TripleArithmetic)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TfrDeltaBudgetLineEdit*)> Act;
        TKey Key;
        QString Stem;
        QString Expected;   // amount|change|total
    };
    // The rule behind the table is total = amount + change, and the amount itself is never
    // altered. A typed total of 150 over 100 gives the change 50; a typed change of 20 gives the
    // total 120. Blanks that group digits are accepted: "1 000" is 1000, so the change is 900.
    const TCase cases[] = {
        {"loaded", [](TfrDeltaBudgetLineEdit*) {}, KeyA, "ASSIGN_AMT", "100||100"},
        {"total entry", [](TfrDeltaBudgetLineEdit* f) { Type(f, "TASSIGN_AMT", "150"); }, KeyA, "ASSIGN_AMT", "100|50|150"},
        {"delta entry", [](TfrDeltaBudgetLineEdit* f) {
             f->SetDeltaEditMode(true);
             Type(f, "DASSIGN_AMT", "20");
         },
         KeyA, "ASSIGN_AMT", "100|20|120"},
        {"change cleared with -", [](TfrDeltaBudgetLineEdit* f) {
             // A lone "-" empties the change, and the total falls back to the amount. Typed into
             // the total it means zero, so there the change becomes -100.
             Type(f, "DASSIGN_AMT", "20");
             Type(f, "DASSIGN_AMT", "-");
         },
         KeyA, "ASSIGN_AMT", "100||100"},
        {"total cleared with -", [](TfrDeltaBudgetLineEdit* f) { Type(f, "TASSIGN_AMT", "-"); }, KeyA, "ASSIGN_AMT",
         "100|-100|0"},
        {"grouped total text", [](TfrDeltaBudgetLineEdit* f) { Type(f, "TASSIGN_AMT", "1 000"); }, KeyA, "ASSIGN_AMT",
         "100|900|1000"},
        {"delta entry by an editor", [](TfrDeltaBudgetLineEdit* f) {
             // An editor's answer carries its figure in ASSIGN_AMT in both modes. The mode decides
             // what it means: here 20 is the change, and the total becomes 120.
             f->SetDeltaEditMode(true);
             f->UpdateRow(LineXML(KeyA, "20"));
         },
         KeyA, "ASSIGN_AMT", "100|20|120"},
        {"delta editor answer without amount text", [](TfrDeltaBudgetLineEdit* f) {
             // In this mode an answer without amount text removes the change of 20. In the total
             // mode of the next case it brings the total down to 0, which makes the change -100.
             f->SetDeltaEditMode(true);
             Type(f, "DASSIGN_AMT", "20");
             f->UpdateRow(LineXML(KeyA, ""));
         },
         KeyA, "ASSIGN_AMT", "100||100"},
        {"total editor answer without amount text", [](TfrDeltaBudgetLineEdit* f) { f->UpdateRow(LineXML(KeyA, "")); },
         KeyA, "ASSIGN_AMT", "100|-100|0"},
        {"new line", [](TfrDeltaBudgetLineEdit* f) { f->InsertRow(LineXML(KeyNew, "30")); }, KeyNew, "ASSIGN_AMT",
         "|30|30"},
        {"deleted line", [](TfrDeltaBudgetLineEdit* f) { f->DeleteRow(); }, KeyA, "ASSIGN_AMT", "100|-100|0"},
        {"undeleted line", [](TfrDeltaBudgetLineEdit* f) {
             // Deleting a line counts as a change of minus its amount, 100|-100|0. Taking the
             // deletion back leaves the change empty, not zero.
             f->DeleteRow();
             f->UnDeleteRow(Record(f, KeyA));
         },
         KeyA, "ASSIGN_AMT", "100||100"},
        {"BCD total, exact", [](TfrDeltaBudgetLineEdit* f) { Type(f, "TBCD_AMT", "2.000001"); }, KeyA, "BCD_AMT",
         "1.123456|0.876545|2.000001"},
        {"BCD change, exact", [](TfrDeltaBudgetLineEdit* f) {
             // 1.123456 + 0.000001 = 1.123457. With the four places of a currency field this
             // change would be rounded away.
             f->SetDeltaEditMode(true);
             Type(f, "DBCD_AMT", "0.000001");
         },
         KeyA, "BCD_AMT", "1.123456|0.000001|1.123457"},
    };
    // Every case gets a fresh frame with its cursor on KeyA, so no change is carried over. Key
    // says which line is read afterwards; for the inserted line that is KeyNew. The frames live
    // until TearDown, which is why the first one can still be asked for its field types after the
    // loop.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TfrDeltaBudgetLineEdit* frame = Frame();
        ASSERT_TRUE(Go(frame, KeyA));
        c.Act(frame);
        EXPECT_EQ(Triple(frame, c.Key, c.Stem), c.Expected);
    }
    EXPECT_EQ(FDelta.front()->LinesDataStore->FieldData().Find("TASSIGN_AMT")->DataType(), dtCurrency);
    EXPECT_EQ(FDelta.front()->LinesDataStore->FieldData().Find("TBCD_AMT")->DataType(), dtBCD);
}

TEST_F(DeltaLinesTest, TypedValuesThatAreNoNumberAreRefused)
{
    TfrDeltaBudgetLineEdit* frame = Frame();
    ASSERT_TRUE(Go(frame, KeyA));
    // One currency total and one BCD change, so both field types and both ways of entry are
    // covered.
    for (const char* field : {"TASSIGN_AMT", "DBCD_AMT"}) {
        SCOPED_TRACE(field);
        try {
            Type(frame, field, "12a");
            // Records the failure without leaving the test, so the checks below and the second
            // field still run.
            ADD_FAILURE() << "refused expected";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "«12a» не является суммой. Введите число, например 1500.00.");
        }
        // Ends the edit in which the text was refused. After that both triples must read as
        // loaded, with their changes still empty.
        frame->cdsLines->Cancel();
        EXPECT_EQ(Triple(frame, KeyA, "ASSIGN_AMT"), "100||100");
        EXPECT_EQ(Triple(frame, KeyA, "BCD_AMT"), "1.123456||1.123456");
    }
}

// The precision only picks the kind of field: a BCD value keeps the places it
// is given, a currency value is rounded to four places.
TEST_F(DeltaLinesTest, MorePlacesThanThePrecisionAreKeptInBcdAndRoundedInCurrency)
{
    // The amount is negative, so the currency cases also cross zero: from -8 to a total of 0.2199
    // the change is 8.2199.
    const TKey keyC{11, "0105", "851"};
    AddLine(3, keyC, {{"ASSIGN_AMT", "-8"}, {"BCD_AMT", "1.123456"}});
    struct TCase
    {
        const char* Name;
        bool DeltaMode;
        const char* Field;
        const char* Text;
        const char* Stem;
        const char* Expected;
    };
    // The BCD change is worked out with all the places typed: -9.90918083 - 1.123456 =
    // -11.03263683. In currency the typed value is rounded first and the other one follows from
    // it: 0.219857 becomes 0.2199. The change 0.00005 lies halfway between 0 and 0.0001 and ends
    // as 0, a change of zero and not an empty one.
    const TCase cases[] = {
        {"BCD total", false, "TBCD_AMT", "-9.90918083", "BCD_AMT", "1.123456|-11.03263683|-9.90918083"},
        {"BCD change", true, "DBCD_AMT", "0.0000001", "BCD_AMT", "1.123456|0.0000001|1.1234561"},
        {"currency total", false, "TASSIGN_AMT", "0.219857", "ASSIGN_AMT", "-8|8.2199|0.2199"},
        {"currency change", true, "DASSIGN_AMT", "0.0005", "ASSIGN_AMT", "-8|0.0005|-7.9995"},
        {"currency change, rounded", true, "DASSIGN_AMT", "0.00005", "ASSIGN_AMT", "-8|0|-8"},
        {"trailing zeros", false, "TASSIGN_AMT", "1.50000", "ASSIGN_AMT", "-8|9.5|1.5"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TfrDeltaBudgetLineEdit* frame = Frame();
        ASSERT_TRUE(Go(frame, keyC));
        // The mode is set before the entry and matches the field of the case: the change is typed
        // in delta mode, the total outside it.
        frame->SetDeltaEditMode(c.DeltaMode);
        Type(frame, c.Field, c.Text);
        EXPECT_EQ(Triple(frame, keyC, c.Stem), c.Expected);
    }
}

TEST_F(DeltaLinesTest, FootersSumABcdColumnWithItsOwnPlaces)
{
    TfrDeltaBudgetLineEdit* frame = Frame();
    ASSERT_TRUE(Go(frame, KeyB));
    Type(frame, "TBCD_AMT", "-5681371.555565");
    // The grid finds a footer cell by its place among the visible columns, so the name is turned
    // into that index first.
    auto footer = [frame](const char* name) {
        const TNColumns& columns = frame->Grid->Columns();
        return frame->Grid->FooterCell(columns.VisibleIndexOf(columns.ColumnByName(name))).Text;
    };
    // The sum over both lines is 1.123456 - 5681371.555565 = -5681370.432109, shown with all six
    // places and with no-break spaces between the groups. The amounts are 1.123456 + 5 and do not
    // follow the typed total. The currency column shows two places: 100 + 200.
    EXPECT_EQ(footer("TBCD_AMT"), QStringLiteral("-5\u00A0681\u00A0370,432109"));
    EXPECT_EQ(footer("BCD_AMT"), QStringLiteral("6,123456"));
    EXPECT_EQ(footer("TASSIGN_AMT"), QStringLiteral("300,00"));
}

TEST_F(DeltaLinesTest, ChangeEventsAreRaisedAroundTheArithmeticAndRowsTurnBold)
{
    TfrDeltaBudgetLineEdit* frame = Frame();
    QStringList log;
    // Each handler logs the change as it stands at that moment. It is empty in the first event and
    // 50 in the second, so a handler of OnAfterFieldChange can rely on the finished triple.
    frame->OnBeforeFieldChange = [&](TField* f) { log += "before " + f->FieldName() + " " + CellOf(frame, KeyA, "DASSIGN_AMT"); };
    frame->OnAfterFieldChange = [&](TField* f) { log += "after " + f->FieldName() + " " + CellOf(frame, KeyA, "DASSIGN_AMT"); };
    ASSERT_TRUE(Go(frame, KeyA));
    Type(frame, "TASSIGN_AMT", "150");
    // Typing the total raises one pair of events, for the total. The change worked out from it
    // raises none of its own.
    EXPECT_EQ(log, QStringList({"before TASSIGN_AMT ", "after TASSIGN_AMT 50"}));
    EXPECT_TRUE(frame->IsModified());
    // The entry is already posted: no edit is left open for the caller to finish.
    EXPECT_EQ(frame->cdsLines->State(), dsBrowse);

    // Asks the grid's handler for the font of one cell. The call runs inside ReadRow because the
    // handler has to see the fields of that row and not of the current one. A record number is not
    // a row number, so it is translated first. The font is new at each call, so bold can come from
    // the handler alone.
    auto boldAt = [&](const TKey& key, const QString& column) {
        TFont font;
        TColor background = clWindow;
        const int row = frame->cdsLines->RowOfRecord(Record(frame, key));
        frame->cdsLines->ReadRow(row, [&] {
            frame->GridGetCellParams(frame->Grid, frame->Grid->Columns().ColumnByName(column), font, background, {});
        });
        return font.Style.testFlag(fsBold);
    };
    // The whole row is bold at first, even the cell of the BCD triple, which did not change. With
    // the setting off below, bold is left to the cells of the changed triple.
    EXPECT_TRUE(boldAt(KeyA, "BCD_AMT"));
    EXPECT_FALSE(boldAt(KeyB, "ASSIGN_AMT"));
    frame->SetBoldChangedRow(false);
    EXPECT_TRUE(boldAt(KeyA, "TASSIGN_AMT"));
    EXPECT_FALSE(boldAt(KeyA, "BCD_AMT")) << "only the changed triple's cells";

    // Hiding the triple this way also drops its change: the 50 becomes 0 and the total goes back
    // from 150 to 100.
    frame->HideDeltaColumn("ASSIGN_AMT", true);
    EXPECT_EQ(Triple(frame, KeyA, "ASSIGN_AMT"), "100|0|100");
    EXPECT_FALSE(frame->Grid->Columns().ColumnByName("TASSIGN_AMT")->Visible());
    EXPECT_FALSE(frame->Grid->Columns().ColumnByName("ASSIGN_AMT")->OwnShown());
    // With false here the change column comes back and the amount column stays hidden.
    frame->ShowDeltaColumn("ASSIGN_AMT", false);
    EXPECT_TRUE(frame->Grid->Columns().ColumnByName("DASSIGN_AMT")->Visible());
    EXPECT_FALSE(frame->Grid->Columns().ColumnByName("ASSIGN_AMT")->Visible());
}

// Paste onto existing and new lines, both modes, as the review decided: the
// pasted amount (a copied total) replaces the total or adds to the change.
TEST_F(DeltaLinesTest, PasteOntoExistingAndNewLinesInBothModes)
{
    struct TCase
    {
        TOverExistedMode Mode;
        bool DeltaMode;
        QString A, New;
    };
    // Line A holds 100 with a change of 110, and 240 is pasted. Replacing makes 240 the total, so
    // the change is 140. Adding puts 240 on top of the change: 110 + 240 = 350, total 450. A new
    // line has no amount, so all 240 is change in either mode. Delta mode makes no difference to a
    // paste, so the last two rows repeat the first two.
    const TCase cases[] = {
        {oemReplace, false, "100|140|240", "|240|240"},
        {oemAdd, false, "100|350|450", "|240|240"},
        {oemReplace, true, "100|140|240", "|240|240"},
        {oemAdd, true, "100|350|450", "|240|240"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.Mode << " delta mode " << c.DeltaMode);
        TfrDeltaBudgetLineEdit* source = Frame();
        ASSERT_TRUE(Go(source, KeyB));
        // The line's own amount is 200 and its change is 40, so the three figures differ and the
        // copied one can be told apart.
        Type(source, "TASSIGN_AMT", "240");   // line B: total 240
        IXMLDOMDocument doc = NewDocument();
        IXMLDOMElement clip = doc.appendChild(doc.createElement("LINES"));
        source->InternalCopy(clip);
        ASSERT_EQ(clip.firstChildElement().attribute("ASSIGN_AMT"), "240") << "a copied line carries its total";
        // With the total as its one figure, the copy leaves the paste no choice of what to apply.
        EXPECT_FALSE(clip.firstChildElement().hasAttribute("DASSIGN_AMT"));

        TfrDeltaBudgetLineEdit* target = Frame();
        target->SetOverExistedMode(c.Mode);
        ASSERT_TRUE(Go(target, KeyA));
        Type(target, "TASSIGN_AMT", "210");   // line A: change 110
        // Switched after the entry above, so that the mode affects the paste and not the way line
        // A got its change.
        target->SetDeltaEditMode(c.DeltaMode);
        // The copy still has the key of line B. Two deep clones are given the keys of A and of the
        // new line, which leaves the copied element itself unchanged.
        IXMLDOMElement onto = clip.cloneNode(true);
        onto.firstChildElement().setAttribute("RECIPIENT_ID", "11");
        onto.firstChildElement().setAttribute("KFSR_CODE", "0102");
        onto.firstChildElement().setAttribute("KVR_CODE", "851");
        IXMLDOMElement asNew = clip.cloneNode(true);
        asNew.firstChildElement().setAttribute("RECIPIENT_ID", "14");
        asNew.firstChildElement().setAttribute("KFSR_CODE", "0701");
        asNew.firstChildElement().setAttribute("KVR_CODE", "121");
        target->InternalPaste(onto);
        target->InternalPaste(asNew);
        EXPECT_EQ(Triple(target, KeyA, "ASSIGN_AMT"), c.A);
        EXPECT_EQ(Triple(target, KeyNew, "ASSIGN_AMT"), c.New);
    }
}

// ---- the tree frame -------------------------------------------------------------------

class TreeLinesTest : public DeltaLinesTest
{
protected:
    void SetUp() override
    {
        DeltaLinesTest::SetUp();
        TEmulatedTable& tree = Server().AddTable("EXPTREEPROVIDER", {"ID", "PARENT_ID", "ESTIMATE_ID"});
        tree.AddRow({"1", "901", "100"});
    }
};

TEST_F(TreeLinesTest, UpperLineFromTheParameterTextWithoutAReloadAndTheParentLines)
{
    auto* frame = Create<TfrTreeBudgetLineEdit>(nullptr);
    // From here TearDown frees the frame, even if an assertion ends the test early.
    FDelta.push_back(frame);
    frame->SetName("frTree");
    frame->AddDeltaColumn("ASSIGN_AMT", "DASSIGN_AMT", "TASSIGN_AMT", "Лимиты", "Изменение", "Итого", 4);
    frame->ApplyProfile();
    frame->SetEditClientObjectName("LINE");
    // Must be set before Init, which reads the tree rows through this provider.
    frame->UpperLinesDataStore->SetProviderName("EXPTREEPROVIDER");
    frame->Init(nullptr, nullptr, "PARENT_ESTIMATE_ID=100,BUDGETLINE_ID=901");
    // The upper estimate of the parameter text goes out under two names: as ESTIMATE_ID to the
    // tree provider and as PARENT_ESTIMATE_ID to the provider of the lines.
    EXPECT_EQ(LastFetch("EXPTREEPROVIDER").Param("ESTIMATE_ID"), "100");
    EXPECT_EQ(LastFetch(LinesProvider).Param("PARENT_ESTIMATE_ID"), "100");
    EXPECT_EQ(CellOf(frame, KeyA, "PARENT_ID"), "901");
    EXPECT_EQ(CellOf(frame, KeyB, "PARENT_ID"), "") << "a line without a tree row keeps an empty parent";
    EXPECT_EQ(frame->UpperBudgetLineID(), 901);
    // The tree rows are needed just while the parents are filled in; after Init their store is
    // closed again.
    EXPECT_FALSE(frame->UpperLinesDataStore->Active());

    ASSERT_TRUE(Go(frame, KeyA));
    Type(frame, "TASSIGN_AMT", "150");
    // Init has already fetched the lines, so the loop counts from here.
    const int reads = Server().FetchCount(LinesProvider);
    struct TCase
    {
        const char* Text;
        qint64 Upper;
        bool Reload;
    };
    // A text without BUDGETLINE_ID means no upper line, and the number becomes 0.
    const TCase cases[] = {
        {"PARENT_ESTIMATE_ID=100,BUDGETLINE_ID=902", 902, false},   // only the upper line: no reload
        {"PARENT_ESTIMATE_ID=100", 0, false},
        {"PARENT_ESTIMATE_ID=100,BUDGETLINE_ID=901", 901, false},
        {"PARENT_ESTIMATE_ID=101,BUDGETLINE_ID=901", 901, true},    // another upper estimate reloads
    };
    int expectedReads = reads;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        frame->SetParams(QString::fromLatin1(c.Text));
        expectedReads += c.Reload ? 1 : 0;
        EXPECT_EQ(Server().FetchCount(LinesProvider), expectedReads);
        EXPECT_EQ(frame->UpperBudgetLineID(), c.Upper);
        // The change typed above must survive as long as nothing is read again. The last case
        // reloads the lines, and the change goes with the old data.
        EXPECT_EQ(frame->IsModified(), !c.Reload && expectedReads == reads);
        // Update is called by hand to refresh the action's state. A new line needs an upper line
        // to go under, so the action is off while the number is 0.
        frame->NewAction->Update();
        EXPECT_EQ(frame->NewAction->Enabled(), c.Upper > 0);
    }

    // No tree row mentions 905: the number comes from the parameter text alone, and the new line
    // takes it as its PARENT_ID.
    frame->SetParams("PARENT_ESTIMATE_ID=100,BUDGETLINE_ID=905");
    const int record = frame->InsertRow(LineXML(KeyNew, "30"));
    EXPECT_EQ(Cell(frame->LinesDataStore, record, "PARENT_ID"), "905") << "a new line goes under the upper line";
    TStringList attributes;
    // The attributes for a new line carry the same upper line and upper estimate, under the names
    // of the parameter text.
    frame->GetNewLineAttributes(&attributes);
    EXPECT_EQ(attributes.Values("BUDGETLINE_ID"), "905");
    EXPECT_EQ(attributes.Values("PARENT_ESTIMATE_ID"), "100");
}

} // namespace

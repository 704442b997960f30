// How the lines grid shows its rows: the calculated values, the flag icons,
// the cell looks and font colours, the footer texts (as tables of inputs and
// results), then the same decisions read through a loaded frame and one
// offscreen render of the grid.
#include "LineFrameFixture.h"

#include "Quarn2Veskar/Client_dm.h"
#include "budget_lines/LineGridDisplay.h"

#include <QImage>
#include <QPainter>

namespace {

using namespace LineFixture;
using namespace LineGridDisplay;

// Checks the display rules at two levels. The free functions of LineGridDisplay get hand-built
// inputs, one table row per case, and return an image index, icon places, colours or a footer
// text. The frame tests then add lines, load a TLineFrame with RefreshData and call its grid
// handlers or read its fields, to show that the same rules are fed with the right data. Lines have
// to be added before the load that brings them in, whereas inverse lines are added to a frame
// already loaded.
const TKey KeyA{11, "0102", "851"};
const TKey KeyB{12, "0103", "244"};

// Empty text becomes Null, so a table can write "" for a missing value. Other values stay strings,
// and the functions under test have to convert them.
Variant V(const char* text) { return *text ? Variant(QString::fromUtf8(text)) : Variant::Null(); }

// ---- pure decisions ---------------------------------------------------------------------

TEST(LineGridDisplay, CalculatedValues)
{
    struct TFlag
    {
        const char* Value;
        qint64 LineScope;
        int Checks;
        QString Direction;   // "" = left empty
        QString YearLimPeriod;
    };
    // The flags read the same value differently. Line scope is 1 for exactly "1", checks and
    // direction react to any positive value here, and captions exist for 1 to 5, so "6" sets
    // direction but has no caption. Null, "0" and "-1" count as unset throughout.
    const TFlag flags[] = {
        {"", 0, 0, "", ""},
        {"0", 0, 0, "", ""},
        {"1", 1, 1, "1", "Нет"},
        {"2", 0, 1, "1", "Квартал"},
        {"3", 0, 1, "1", "Полугодие"},
        {"4", 0, 1, "1", "9 месяцев"},
        {"5", 0, 1, "1", "Год"},
        {"6", 0, 1, "1", ""},
        {"-1", 0, 0, "", ""},
    };
    for (const TFlag& f : flags) {
        SCOPED_TRACE(f.Value);
        EXPECT_EQ(LineScopeImageIndex(V(f.Value)), f.LineScope);
        EXPECT_EQ(ChecksImageIndex(V(f.Value), true), f.Checks);
        // With the second argument false the index is 0 whatever the value.
        EXPECT_EQ(ChecksImageIndex(V(f.Value), false), 0);
        // VarToStr turns Null into an empty string, which is how a direction left empty compares
        // equal to "".
        EXPECT_EQ(VarToStr(DirectionControlImageIndex(V(f.Value))), f.Direction);
        EXPECT_EQ(YearLimPeriodCaption(V(f.Value)), f.YearLimPeriod);
    }
    struct TBlock
    {
        const char* BlockExpense;
        const char* CompleteBlock;
        qint64 Index;
    };
    // The index is a sum of two bits, 1 for the expense block and 2 for the complete block, so
    // both together give 3. FlagIcons later splits it again.
    for (const TBlock& b : {TBlock{"", "", 0}, TBlock{"1", "", 1}, TBlock{"", "1", 2}, TBlock{"1", "1", 3}})
        EXPECT_EQ(BlockExpenseImageIndex(V(b.BlockExpense), V(b.CompleteBlock)), b.Index);
    // The result is 0 or 1 and not a count: "2" and "1" together still give 1, while Null and "0"
    // count as unset.
    EXPECT_EQ(ContractControls(V(""), V("0"), V("")), 0);
    EXPECT_EQ(ContractControls(V("0"), V("0"), V("1")), 1);
    EXPECT_EQ(ContractControls(V("2"), V("1"), V("0")), 1);
}

TEST(LineGridDisplay, FlagIconsSitRightAndLeftOfTheCentre)
{
    struct TCase
    {
        const char* Field;
        qint64 Flags;
        std::vector<TFlagIcon> Icons;
    };
    // The cell is 20 high, so a 16-high icon starts at 20 + (20 - 16) / 2 = 22. The right icon
    // starts on the centre line at 150, the left one at 150 - 16 = 134.
    const TRect cell{100, 20, 200, 40};   // centre line at x 150; icons 16 x 16
    // Bit 1 draws the column's base image on the right and bit 2 the next image on the left. For
    // BLOCK_EXPENSE the base is 14, so flags 3 give 14 at 150 and 15 at 134; for BRING_LIM_ASS the
    // base is 0, so flags 2 give image 1 alone.
    const TCase cases[] = {
        {"BLOCK_EXPENSE_IMAGEINDEX", 3, {{150, 22, 14}, {134, 22, 15}}},
        {"BRING_LIM_ASS_IMAGEINDEX", 2, {{134, 22, 1}}},
        {"BRING_LIM_ASS_IMAGEINDEX", 1, {{150, 22, 0}}},
        {"BLOCK_ECONOMY_IMAGEINDEX", 1, {{150, 22, 19}}},
        {"BLOCK_ECONOMY_IMAGEINDEX", 0, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Field) + " " + std::to_string(c.Flags));
        const TFlagColumn* column = FlagColumnOf(c.Field);
        // A column without flag icons yields null, so the case must stop here before BaseIndex is
        // read.
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(FlagIcons(cell, 16, 16, c.Flags, column->BaseIndex), c.Icons);
    }
    EXPECT_EQ(FlagColumnOf("LINESCOPE_IMAGEINDEX"), nullptr);
    EXPECT_TRUE(FlagIcons(cell, 0, 0, 3, 14).empty());   // no image list
}

TEST(LineGridDisplay, DrawnCellLooks)
{
    struct TCase
    {
        const char* Name;
        TDrawCellInput In;
        TColor Font;
        bool Bold;
        TColor Brush;
        bool Fill;
    };
    // The flags are passed in a fixed order: always show selection, local-only field, has buffer,
    // negative ID, cell changed. Font colour is not set, so the cases start from its default.
    auto input = [](TGridDrawState state, bool always, bool local, bool buffer, bool negativeID, bool changed) {
        TDrawCellInput in;
        in.Font.Style = fsBold;   // the grid's style is kept without a buffer
        in.Brush = clWindow;
        in.ColumnColor = clYellow;
        in.State = state;
        in.AlwaysShowSelection = always;
        in.LocalOnlyField = local;
        in.HasBuffer = buffer;
        in.NegativeID = negativeID;
        in.CellChanged = changed;
        return in;
    };
    // Once there is a buffer, the bold style of the grid is dropped and returns only for a changed
    // cell or a negative ID. A selected cell takes clBtnShadow when the selection is always shown
    // and the column's own colour otherwise; with focus as well it takes clHighlight, and only
    // then is the inside filled.
    const TCase cases[] = {
        {"plain", input({}, false, false, false, false, false), clWindowText, true, clWindow, false},
        {"change field", input({}, false, true, false, false, false), clRed, true, clWindow, false},
        {"unchanged buffered cell", input({}, false, false, true, false, false), clWindowText, false, clWindow, false},
        {"changed cell", input({}, false, false, true, false, true), clWindowText, true, clWindow, false},
        {"new line", input({}, false, false, true, true, false), clWindowText, true, clWindow, false},
        {"selected, shown always", input(gdSelected, true, false, false, false, false), clHighlightText, true,
         clBtnShadow, false},
        {"selected", input(gdSelected, false, false, false, false, false), clWindowText, true, clYellow, false},
        {"selected and focused", input(gdSelected | gdFocused, true, false, false, false, false), clWindowText, true,
         clHighlight, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TDrawCellLook look = DrawCellLook(c.In);
        EXPECT_EQ(look.Font.Color, c.Font);
        EXPECT_EQ(look.Font.Style.testFlag(fsBold), c.Bold);
        EXPECT_EQ(look.Brush, c.Brush);
        EXPECT_EQ(look.FillInner, c.Fill);
    }
}

TEST(LineGridDisplay, CellFontColours)
{
    struct TCase
    {
        const char* Name;
        TCellFontInput In;
        TColor Font;
    };
    // The base input for the builders below: editable starts from it and newLine starts from
    // editable, so a default changed here reaches all three.
    auto money = [](bool negative, TGridDrawState state, TColor negativeColor) {
        TCellFontInput in;
        in.MoneyField = true;
        in.Negative = negative;
        in.State = state;
        in.NegativeAmtColor = negativeColor;
        return in;
    };
    // ID 5 makes the line a saved one unless newLine replaces it.
    auto editable = [&](bool editor, bool requestField, bool diff, TGridDrawState state) {
        TCellFontInput in = money(false, state, clWindowText);
        in.CanColEdit = true;
        in.InBudgetEditor = editor;
        in.RequestColoredField = requestField;
        in.ReqLineDiff = diff;
        in.ID = 5;
        return in;
    };
    // Always in the budget editor and without a request difference, so ID and version alone decide
    // the colour.
    auto newLine = [&](bool idEmpty, qint64 id, bool versionEmpty, TGridDrawState state) {
        TCellFontInput in = editable(true, false, false, state);
        in.IDEmpty = idEmpty;
        in.ID = id;
        in.VersionEmpty = versionEmpty;
        return in;
    };
    // An editable request column holding a negative amount shows that the negative colour still
    // applies there.
    TCellFontInput negativeEditable = editable(false, true, false, {});
    negativeEditable.Negative = true;
    negativeEditable.NegativeAmtColor = clMaroon;
    // clWindowText as negative colour counts as not chosen: on a selected cell it becomes clWindow
    // to stay readable, while clMaroon is kept. An ID of -1 with an empty version is blue until
    // focused, but an empty ID is blue even with focus. For request fields focus wins over the
    // difference, and a field outside that group ignores the difference.
    const TCase cases[] = {
        {"negative, default colour", money(true, {}, clWindowText), clWindowText},
        {"negative, selected, default colour", money(true, gdSelected, clWindowText), clWindow},
        {"negative, selected, own colour", money(true, gdSelected, clMaroon), clMaroon},
        {"positive", money(false, gdSelected, clMaroon), clWindowText},
        {"editor: new line", newLine(false, -1, true, {}), clBlue},
        {"editor: new line, focused", newLine(false, -1, true, gdFocused), clWindowText},
        {"editor: no ID, focused", newLine(true, 0, false, gdFocused), clBlue},
        {"editor: saved line", newLine(false, 5, false, {}), clWindowText},
        {"request difference", editable(false, true, true, {}), clBlue},
        {"request difference, focused", editable(false, true, true, gdFocused), clHighlightText},
        {"no difference, focused", editable(false, true, false, gdFocused), clHighlightText},
        {"negative with own colour", negativeEditable, clMaroon},
        {"other field", editable(false, false, true, {}), clWindowText},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(CellFontColor(c.In), c.Font);
    }
    // The name must start with one of these prefixes and end in exactly two digits. One digit,
    // three digits or an extra leading letter as in DASSIGN_AMT20 is refused below.
    for (const char* name : {"ASSIGN_AMT20", "DISTRIB_AMT23", "PLAN_AMT31", "DPLAN_AMT10"})
        EXPECT_TRUE(RequestColoredField(name)) << name;
    for (const char* name : {"ASSIGN_AMT2", "ASSIGN_AMT201", "DASSIGN_AMT20", "EXP_CASH_AMT30"})
        EXPECT_FALSE(RequestColoredField(name)) << name;
}

TEST(LineGridDisplay, FooterTexts)
{
    struct TCase
    {
        const char* Name;
        TFooterTextInput In;
        QString Text;
    };
    // "grid" marks the text that the grid supplied itself, so a case expecting "grid" proves that
    // the function left it alone.
    auto footer = [](TFooterValueType type, const char* field, int selected, int records) {
        TFooterTextInput in;
        in.ValueType = type;
        in.FieldName = field;
        in.SelectedCount = selected;
        in.RecordCount = records;
        in.GridText = "grid";
        return in;
    };
    TFooterTextInput sum = footer(fvtSum, "ASSIGN_AMT20", 0, 4);
    // A Currency tick is one ten-thousandth, so 5000 ticks add 0.50 to 1234567.
    sum.Sum = Currency::FromUnits(1234567) + Currency::FromTicks(5000);
    TFooterTextInput bcdStatic = footer(fvtStaticText, "ASSIGN_AMT20", 0, 4);
    bcdStatic.BcdField = true;
    bcdStatic.StaticText = "12.5";
    // Copied from the amount case with one thing changed. Text that is no number gives a zero
    // amount on a BCD field, while a field that is not BCD ignores the static text.
    TFooterTextInput badStatic = bcdStatic;
    badStatic.StaticText = "итого";
    TFooterTextInput plainStatic = bcdStatic;
    plainStatic.BcdField = false;
    // A count takes the selected rows when there are some and all records otherwise: 3 of 10 gives
    // "3", none selected gives "10". Only the recipient columns put a word before the number,
    // whatever the case of the field name. Amounts use a non-breaking space between thousands and
    // a decimal comma.
    const TCase cases[] = {
        {"count of recipients, selected", footer(fvtCount, "RecipientCaption", 3, 10), "Количество: 3"},
        {"count, any case of the name", footer(fvtCount, "recipient_id_lu", 0, 10), "Количество: 10"},
        {"count of another column", footer(fvtCount, "ORG_ID", 3, 10), "3"},
        {"count without selection", footer(fvtCount, "ORG_ID", 0, 10), "10"},
        {"sum", sum, QStringLiteral("1\u00A0234\u00A0567,50")},
        {"static amount", bcdStatic, "12,50"},
        {"static text not a number", badStatic, "0,00"},
        {"static text of a non-BCD field", plainStatic, "grid"},
        {"no footer", footer(fvtNon, "ORG_ID", 3, 10), "grid"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FooterText(c.In), c.Text);
    }
    EXPECT_TRUE(FooterBold(1));
    EXPECT_FALSE(FooterBold(0));
}

// ---- through a loaded frame -----------------------------------------------------------------

class LineFrameDisplay : public LineFrameFixture
{
protected:
    // Lines must be added before this call, since RefreshData fills the frame from them.
    TLineFrame* Loaded(TEditMode mode, const TOptions& options = {})
    {
        TLineFrame* frame = NewFrame(mode, options);
        frame->RefreshData(EstimateID, false);
        return frame;
    }
    // EXPECT_NE is used because a gtest ASSERT cannot be used in a function that returns a value.
    // A wrong name is recorded as a failure and null is still returned.
    static TNColumn* Column(TLineFrame* frame, const QString& field)
    {
        TNColumn* column = frame->LineGrid->Columns().ColumnByName(field);
        EXPECT_NE(column, nullptr) << field.toStdString();
        return column;
    }
    // Calls the grid's footer handler directly and returns the text it writes. The font starts
    // without bold, so a bold style afterwards comes from the handler.
    static QString Footer(TLineFrame* frame, const QString& field, bool* bold = nullptr)
    {
        TFont font;
        TColor background = clWindow;
        TAlignment alignment = taRightJustify;
        QString text;
        frame->LineGridGetFooterParams(frame->LineGrid, 0, 0, Column(frame, field), font, background, alignment, {},
                                       text);
        if (bold)
            *bold = font.Style.testFlag(fsBold);
        return text;
    }
};

TEST_F(LineFrameDisplay, CalculatedFieldsOfALine)
{
    // Blocks 1 and 1 combine into index 3, CONSTAGE alone is enough for CONTRACT_CONTROLS, and
    // period 6 has no caption. DIRECTION_CONTROL is not given, so its index stays empty.
    AddLine(5, KeyA, {{"LINESCOPE", "1"}, {"BLOCK_EXPENSE", "1"}, {"COMPLETE_BLOCK", "1"}, {"YEAR_LIM_PERIOD", "6"},
                      {"CONSTAGE", "1"}, {"DISABLED_CHECKS", "4"}, {"BLOCK_ECONOMY", "1"}, {"TERRITORY_ID", "99"}});
    TLineFrame* frame = Loaded(emNone);
    auto value = [&](const char* name) { return frame->cdsB->FieldByName(name)->AsString(); };
    EXPECT_EQ(value("LINESCOPE_IMAGEINDEX"), "1");
    EXPECT_EQ(value("BLOCK_EXPENSE_IMAGEINDEX"), "3");
    EXPECT_EQ(value("BLOCK_ECONOMY_IMAGEINDEX"), "1");
    EXPECT_EQ(value("CONTRACT_CONTROLS"), "1");
    EXPECT_EQ(value("CHECKS_IMAGEINDEX"), "1");
    EXPECT_EQ(value("DIRECTION_CONTROL_IMAGEINDEX"), "");
    EXPECT_EQ(value("YEAR_LIM_PERIOD_CAPTION"), "");
    // The field holds 3 but displays nothing, so that no number is drawn next to the icons.
    EXPECT_EQ(frame->cdsBBLOCK_EXPENSE_IMAGEINDEX->DisplayText(), "");
    // The two texts differ: the grid shows a caption for territory 99, while the text for editing
    // is empty.
    EXPECT_EQ(frame->cdsBTERRITORY_ID->DisplayText(), "Не указана");
    EXPECT_EQ(frame->cdsBTERRITORY_ID->Text(), "");
}

TEST_F(LineFrameDisplay, TerritoryCaption)
{
    AddLine(5, KeyA, {{"TERRITORY_ID", "21"}});
    TLineFrame* frame = Loaded(emNone);
    EXPECT_EQ(frame->cdsBTERRITORY_ID->DisplayText(), "Центральный район");
}

TEST_F(LineFrameDisplay, SumFootersOverTheSelectionOrTheHeaderTotals)
{
    AddLine(5, KeyA, {{"ASSIGN_AMT20", "100.5"}});
    AddLine(6, KeyB, {{"ASSIGN_AMT20", "-20"}});
    AddLine(7, TKey{13, "0104", "111"}, {{"ASSIGN_AMT20", "1000"}});
    TLineFrame* frame = Loaded(emAss);
    bool bold = true;
    // 100.5 - 20 + 1000 = 1080.50, summed over all rows because none is selected.
    EXPECT_EQ(Footer(frame, "ASSIGN_AMT20", &bold), QStringLiteral("1\u00A0080,50"));   // all rows
    EXPECT_FALSE(bold);

    TBMListEh& selection = frame->LineGrid->SelectedRows();
    // Selection works with row IDs, so the record index found by key is translated first. The two
    // rows give 100.5 - 20 = 80.50, and the footer turns bold to show that it covers a selection.
    selection.SetSelected(frame->EditingStore->GetRowID(FindLine(frame->EditingStore, KeyA)), true);
    selection.SetSelected(frame->EditingStore->GetRowID(FindLine(frame->EditingStore, KeyB)), true);
    EXPECT_EQ(Footer(frame, "ASSIGN_AMT20", &bold), "80,50");
    EXPECT_TRUE(bold);
    // The selection has to go before the header totals are tried, because a selection is summed
    // from its rows.
    selection.Clear();

    // Header totals (an item without a value is none), with the document
    // stores' outside change mode.
    frame->EditingStore->HeadData().SetHeadValue("SUM_ASSIGN_AMT20", "5000");
    // A header value replaces the row sum of 1080.50. Outside change mode the document store's 250
    // is added to 5000, and in change mode it is left out again.
    EXPECT_EQ(Footer(frame, "ASSIGN_AMT20"), QStringLiteral("5\u00A0000,00"));
    frame->OriginStoreDoc->HeadData().SetHeadValue("SUM_ASSIGN_AMT20", "250");
    EXPECT_EQ(Footer(frame, "ASSIGN_AMT20"), QStringLiteral("5\u00A0250,00"));
    frame->SetChangeMode(true);
    EXPECT_EQ(Footer(frame, "ASSIGN_AMT20"), QStringLiteral("5\u00A0000,00"));
}

TEST_F(LineFrameDisplay, ChangedCellIsBoldUntilTypedBack)
{
    AddLine(5, KeyA, {{"ASSIGN_AMT20", "100"}});
    TLineFrame* frame = Loaded(emAss);
    TNColumn* column = Column(frame, "ASSIGN_AMT20");
    TCanvas* canvas = frame->LineGrid->Canvas();
    // The canvas style is cleared before each call, so bold left over from the previous drawing
    // cannot pass for a new result.
    auto drawnBold = [&] {
        canvas->Font.Style = {};
        frame->LineGridDrawColumnCell(frame->LineGrid, TRect{0, 0, 80, 18}, column->Index(), column, {});
        return canvas->Font.Style.testFlag(fsBold);
    };
    EXPECT_FALSE(drawnBold());
    frame->cdsB->FieldByName("ASSIGN_AMT20")->SetText("150");
    EXPECT_TRUE(drawnBold());
    // Bold depends on comparing the current value with the loaded one and not on the fact of
    // editing, so typing 100 again removes it.
    frame->cdsB->FieldByName("ASSIGN_AMT20")->SetText("100");
    EXPECT_FALSE(drawnBold());
}

// Only a new request line is coloured for differing from the inverse store; a
// saved line that differs keeps the usual colours. The request flag is a field
// the host adds to the line stores.
TEST_F(LineFrameDisplay, NewRequestLinesDifferingFromTheInverseStoreAreBlue)
{
    const TKey keyC{13, "0104", "111"};
    AddLine(5, KeyA, {{"ASSIGN_AMT20", "150"}, {"REQUEST_FLAG", "0"}});
    AddLine(6, KeyB, {{"ASSIGN_AMT20", "150"}, {"REQUEST_FLAG", "1"}});
    AddLine(7, keyC, {{"ASSIGN_AMT20", "100"}, {"REQUEST_FLAG", "1"}});
    TOptions options;
    options.UseInverseStore = true;
    TLineFrame* frame = NewFrame(emAss, options);
    // Both stores need the field before RefreshData, so that the loaded lines have a place for the
    // flag.
    for (TNDataStore* store : {frame->OriginStore, frame->EditingStore})
        store->FieldData().Add("REQUEST_FLAG", dtLong);
    frame->RefreshData(EstimateID, false);
    // The inverse lines are matched by key, and all hold 100: 150 differs from it and 100 does
    // not.
    for (const TKey& key : {KeyA, KeyB, keyC})
        AddInverseLine(frame, key, {{"ASSIGN_AMT20", "100"}});

    struct TCase
    {
        const char* Name;
        qint64 ID;
        TGridDrawState State;
        TColor Font;
    };
    // Only ID 6 without focus turns blue. With focus, clHighlightText is used for the saved line
    // and the new request line alike.
    const TCase cases[] = {
        {"saved line, differs", 5, {}, clWindowText},
        {"saved line, differs, focused", 5, gdFocused, clHighlightText},
        {"new request line, differs", 6, {}, clBlue},
        {"new request line, differs, focused", 6, gdFocused, clHighlightText},
        {"new request line, same amount", 7, {}, clWindowText},
    };
    TNColumn* column = Column(frame, "ASSIGN_AMT20");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The handler looks at the dataset's current line and is given no row, so the case stops
        // if the line cannot be made current.
        ASSERT_TRUE(frame->cdsB->Locate("ID", Variant(c.ID)));
        TFont font;
        // The handler may leave the font as it is, so the colour is preset to the one expected for
        // an ordinary cell.
        font.Color = clWindowText;
        TColor background = clWindow;
        frame->LineGridGetCellParams(frame->LineGrid, column, font, background, c.State);
        EXPECT_EQ(font.Color, c.Font);
        EXPECT_EQ(background, clWindow);
    }
}

TEST_F(LineFrameDisplay, OffscreenRenderPaintsTheFlagIcons)
{
    AddLine(5, KeyA, {{"BLOCK_EXPENSE", "1"}, {"COMPLETE_BLOCK", "1"}, {"ASSIGN_AMT20", "-5"}});
    TLineFrame* frame = Loaded(emAss);
    frame->resize(1200, 300);
    QImage image(frame->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    // The pixels are not compared; this runs the full painting path, and the recorded cell below
    // carries the check.
    frame->render(&image);   // the whole grid paints through its delegate

    // The cell of the blocking column as the delegate paints it, recorded.
    TNDBGrid* grid = frame->LineGrid;
    // PaintCell wants the position among the visible columns, which can differ from the column's
    // own index. A negative result would mean that the column is hidden.
    const int section = grid->Columns().VisibleIndexOf(Column(frame, "BLOCK_EXPENSE_IMAGEINDEX"));
    ASSERT_GE(section, 0);
    TCanvas canvas;
    // With recording on, the canvas keeps a list of drawing operations, which lets the test read
    // image numbers instead of pixels.
    canvas.SetRecording(true);
    grid->PaintCell(canvas, 0, section, TRect{0, 0, 109, 20}, {});
    std::vector<int> images;
    for (const TCanvas::TOp& op : canvas.Ops())
        if (op.Kind == TCanvas::TOp::ImageOp)
            images.push_back(op.ImageIndex);
    // The order counts too: both blocks give flags 3, drawn as base image 14 first and then 15.
    EXPECT_EQ(images, (std::vector<int>{14, 15}));   // the value 3 itself is no picture
}

} // namespace

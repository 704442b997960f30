// The data grid through its model and pure decisions: columns, rows over a
// filtered data set, ordered selection, footers, the cell-parameters hook,
// the layout state and one offscreen render.

#include "Brondal/GridHeader.h"
#include "Brondal/GridUtils.h"
#include "Brondal/NDBGrid.h"
#include "controls/ImageList.h"
#include "rtl/SysUtils.h"
#include "services/Settings.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// Four rows with known values: the AMT column adds up to 100.5 - 20.25 + 3000 + 7 = 3087.25, and
// FLAG runs 0, 1, 2, 1. Row numbers in the tests start at 0, so row 1 is the record with ID 2.
class GridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store.FieldData().Add(QStringLiteral("ID"), dtLong);
        store.FieldData().Add(QStringLiteral("NAME"), dtString, 40);
        store.FieldData().Add(QStringLiteral("AMT"), dtCurrency);
        store.FieldData().Add(QStringLiteral("FLAG"), dtLong);
        store.Open();
        const QStringList rows[] = {{"1", "Школа", "100.5", "0"},
                                    {"2", "Больница", "-20.25", "1"},
                                    {"3", "Театр", "3000", "2"},
                                    {"4", "Парк", "7", "1"}};
        for (const QStringList& row : rows)
            store.AddRow(TNRow(row.begin(), row.end()));
        id = dataSet.AddField<TLargeintField>(QStringLiteral("ID"));
        name = dataSet.AddField<TStringField>(QStringLiteral("NAME"));
        amount = dataSet.AddField<TCurrencyField>(QStringLiteral("AMT"));
        flag = dataSet.AddField<TLargeintField>(QStringLiteral("FLAG"));
        name->SetDisplayLabel(QStringLiteral("Наименование"));
        dataSet.SetDataStore(&store);
        dataSet.Open();
        source.SetDataSet(&dataSet);
        // Made without a parent, so no Qt object deletes it; TearDown does.
        grid = new TNDBGrid(nullptr);
        grid->SetName(QStringLiteral("Grid"));
        grid->resize(480, 240);
        grid->SetDataSource(&source);
    }

    // Runs before the fixture's members are destroyed, so the grid goes while its source, data set
    // and store still exist.
    void TearDown() override { delete grid; }

    // Kept out of SetUp so that a test can begin with no columns. Afterwards model column 0 is ID
    // with a count footer, 1 is NAME without one and 2 is AMT with a sum.
    void AddColumns()
    {
        Dbutils::AddColumn(grid, id, fvtCount);
        Dbutils::AddColumn(grid, name, fvtNon);
        Dbutils::AddColumn(grid, amount, fvtSum);
    }

    // The row counts the records the data set shows at the moment, so with a filter on it is not
    // the store's row number.
    QString Cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return grid->Model()->data(grid->Model()->index(row, column), role).toString();
    }

    TNDataStore store;
    TNDataSet dataSet;
    TDataSource source;
    TNDBGrid* grid = nullptr;
    TField* id = nullptr;
    TField* name = nullptr;
    TField* amount = nullptr;
    TField* flag = nullptr;
};

TEST_F(GridTest, ColumnsAddFindMoveAndHide)
{
    AddColumns();
    TNColumns& columns = grid->Columns();
    ASSERT_EQ(columns.Count(), 3);
    // The caption comes from the display label that SetUp gave the field.
    EXPECT_EQ(columns.Items(1)->Title().Caption, QStringLiteral("Наименование"));
    EXPECT_EQ(columns.Items(1)->Field(), name);
    EXPECT_EQ(columns.Items(2)->Alignment(), taRightJustify);   // from the currency field
    // The lookup ignores case, and an unknown name gives a null pointer instead of an exception.
    EXPECT_EQ(columns.ColumnByName(QStringLiteral("amt")), columns.Items(2));
    EXPECT_EQ(columns.ColumnByName(QStringLiteral("NONE")), nullptr);

    // A programmatic move is silent; the grid's (user) move reports collection indexes.
    std::vector<std::pair<int, int>> moves;
    grid->OnColumnMoved = [&](TComponent* sender, int from, int to) {
        EXPECT_EQ(sender, grid);
        moves.emplace_back(from, to);
    };
    // ID goes to the end, which makes the order NAME, AMT, ID. The later MoveColumn(2, 0) brings
    // it back to the front and reports exactly that pair.
    columns.Items(0)->SetIndex(2);
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(columns.Items(2)->FieldName(), QStringLiteral("ID"));
    grid->MoveColumn(2, 0);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], std::make_pair(2, 0));
    EXPECT_EQ(columns.Items(0)->FieldName(), QStringLiteral("ID"));

    // Visible drives the model's columns; OwnShown is the column's own flag only.
    TNColumn* nameColumn = columns.ColumnByName(QStringLiteral("NAME"));
    // The two flags are set against each other in turn. OwnShown off with Visible on keeps three
    // model columns; Visible off with OwnShown on leaves two.
    nameColumn->SetOwnShown(false);
    EXPECT_EQ(grid->Model()->columnCount(), 3);
    nameColumn->SetVisible(false);
    nameColumn->SetOwnShown(true);
    EXPECT_EQ(grid->Model()->columnCount(), 2);
    EXPECT_TRUE(nameColumn->OwnShown());
    EXPECT_EQ(grid->Model()->ColumnAt(1)->FieldName(), QStringLiteral("AMT"));
    // Raw columns count the indicator and the visible columns, while the result is an index into
    // the collection. With NAME hidden, the second visible column is AMT, so the answer is 2 and
    // not 1.
    EXPECT_EQ(grid->RawToDataColumn(grid->IndicatorOffset() + 1), 2);
    EXPECT_EQ(columns.VisibleIndexOf(nameColumn), -1);

    columns.Delete(0);
    EXPECT_EQ(columns.Count(), 2);
    EXPECT_THROW(columns.Items(5), EInvalidArgument);
}

TEST_F(GridTest, ColumnUpdateSendsOneChangeAtTheEnd)
{
    AddColumns();
    const quint64 before = grid->layoutState();
    {
        // The scope guard holds notifications back until its destructor runs, hence the extra
        // braces. The width and the visibility change then raise layoutState by one together, not
        // by two.
        TNColumns::TUpdate update(grid->Columns());
        grid->Columns().Items(0)->SetWidth(200);
        grid->Columns().Items(1)->SetVisible(false);
        EXPECT_EQ(grid->Model()->columnCount(), 3);   // held back until the end
    }
    EXPECT_EQ(grid->Model()->columnCount(), 2);
    EXPECT_EQ(grid->layoutState(), before + 1);
}

TEST_F(GridTest, ModelShowsFilteredRowsWithDisplayTexts)
{
    AddColumns();
    // The format is set on the field, not on the column, and the cell texts pick it up.
    amount->SetDisplayFormat(QStringLiteral(",0.00"));
    EXPECT_EQ(grid->Model()->rowCount(), 4);
    EXPECT_EQ(Cell(1, 1), QStringLiteral("Больница"));
    EXPECT_EQ(grid->Model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Наименование"));

    // While the filter runs, the field reads the record being tested. The -20.25 row drops out, so
    // model row 1 turns from Больница into Театр.
    dataSet.OnFilterRecord = [&](TNDataSet*, bool& accept) { accept = amount->AsCurrency() > Currency(0); };
    dataSet.SetFiltered(true);
    ASSERT_EQ(grid->Model()->rowCount(), 3);
    EXPECT_EQ(Cell(1, 1), QStringLiteral("Театр"));
    // Expected through FormatCurr as well, so the check is about which format gets applied and not
    // about how separators are written.
    EXPECT_EQ(Cell(1, 2), FormatCurr(QStringLiteral(",0.00"), Currency(3000)));
    EXPECT_EQ(grid->Model()->data(grid->Model()->index(1, 2), Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
}

TEST_F(GridTest, ImageColumnsMapValuesThroughTheKeyList)
{
    TImageList images(nullptr, 8, 8);
    // Three images make 0, 1 and 2 valid indexes, one for each FLAG value in the fixture.
    for (int i = 0; i < 3; ++i)
        images.Add(QImage(8, 8, QImage::Format_ARGB32));
    TNColumn* column = grid->Columns().Add();
    column->SetFieldName(QStringLiteral("FLAG"));
    column->SetImageList(&images);
    const auto imageAt = [&](int row) { return grid->Model()->data(grid->Model()->index(row, 0), TNDBGridModel::ImageIndexRole).toInt(); };
    EXPECT_EQ(imageAt(1), 1);   // no key list: the value is the index
    // With a key list the image index is the position of the value in the list: FLAG 2 is found at
    // 0 and FLAG 1 at 1. The order 2, 1 is chosen so that value and position differ for FLAG 2.
    column->SetKeyList({QStringLiteral("2"), QStringLiteral("1")});
    EXPECT_EQ(imageAt(0), -1);  // 0 is not in the key list: no image
    EXPECT_EQ(imageAt(1), 1);
    EXPECT_EQ(imageAt(2), 0);
    EXPECT_EQ(Cell(2, 0), QString());   // image cells show no text
}

TEST_F(GridTest, SelectionKeepsTheOrderRowsWerePicked)
{
    AddColumns();
    TBMListEh& selection = grid->GetSelection();
    std::vector<TSelectCode> codes;
    grid->OnSelectionChange = [&](TNDBGrid* sender, TSelectCode code) {
        EXPECT_EQ(sender, grid);
        codes.push_back(code);
    };
    EXPECT_FALSE(grid->HasSelection());
    // Rows are picked in the order 2, 0, 3, so a list sorted by row number would fail the checks
    // below.
    dataSet.SetCurrentRow(2);
    selection.SetCurrentRowSelected(true);
    dataSet.SetCurrentRow(0);
    selection.SetCurrentRowSelected(true);
    selection.SetCurrentRowSelected(true);   // already there: no second entry
    // Selects by row ID without moving the cursor. Row 0 stays current, which is why
    // CurrentRowSelected still answers for it.
    selection.SetSelected(dataSet.RowID(3), true);
    ASSERT_EQ(selection.Count(), 3);
    EXPECT_EQ(selection.Items(0), dataSet.RowID(2));
    EXPECT_EQ(selection.Items(1), dataSet.RowID(0));
    EXPECT_EQ(selection.Items(2), dataSet.RowID(3));
    EXPECT_TRUE(selection.CurrentRowSelected());
    // Drawn as selected, whatever the view's own selection.
    EXPECT_TRUE(grid->DrawState(2, QStyle::State_None).testFlag(gdSelected));
    EXPECT_FALSE(grid->DrawState(1, QStyle::State_None).testFlag(gdSelected));
    // The view's own state counts too: row 1 is not in the list, but State_Selected and
    // State_HasFocus still give it both flags.
    EXPECT_EQ(grid->DrawState(1, QStyle::State_Selected | QStyle::State_HasFocus), TGridDrawState(gdSelected | gdFocused));

    // Takes out the middle entry, row 0, and the entry behind it moves up to index 1.
    selection.SetCurrentRowSelected(false);
    ASSERT_EQ(selection.Count(), 2);
    EXPECT_EQ(selection.Items(1), dataSet.RowID(3));

    // A row filtered away drops out on Refresh; order of the rest stays.
    dataSet.OnFilterRecord = [&](TNDataSet*, bool& accept) { accept = id->AsLargeInt() != 3; };
    dataSet.SetFiltered(true);
    selection.Refresh();
    ASSERT_EQ(selection.Count(), 1);
    // With ID 3 filtered out, store row 3 sits at data set row 2. The expected ID is therefore
    // found through the store's row ID and not through a fixed row number.
    EXPECT_EQ(selection.Items(0), dataSet.RowID(dataSet.RowOfRowID(store.GetRowID(3))));

    selection.UnselectAll();
    EXPECT_EQ(selection.Count(), 0);
    EXPECT_EQ(codes.back(), scClear);
    EXPECT_EQ(codes.front(), scCurrentRow);
}

// The user's typing, sent to the open cell editor.
void TypeInto(QWidget* editor, const QString& text)
{
    // Goes in as key events and not through setText, because QLineEdit treats only typed text as
    // modified by the user. The key code can be 0, since the line edit inserts the event's text.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
    }
}
// Sends a key without text, for keys such as Enter that act and insert nothing.
void PressKey(QWidget* editor, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(editor, &press);
}

TEST_F(GridTest, TheCellEditorWritesOnlyWhatTheUserTyped)
{
    AddColumns();
    grid->show();
    QApplication::processEvents();
    int changes = 0;
    // Counts writes to the field, so a second write of the same text would be seen even though the
    // value stays equal.
    amount->OnChange = [&](TField*) { ++changes; };
    // Makes the cell current, opens its editor and returns it. The result is null when no line
    // edit opened, so callers check it before use.
    const auto open = [&](int row) -> QLineEdit* {
        const QModelIndex cell = grid->Model()->index(row, 2);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        return qobject_cast<QLineEdit*>(grid->indexWidget(cell));
    };

    // Opened and left without typing: nothing is written.
    ASSERT_NE(open(0), nullptr);
    EXPECT_TRUE(grid->EditorMode());
    // Moving to another cell closes the editor. As nothing was typed, the data set must not even
    // have entered the edit state.
    grid->setCurrentIndex(grid->Model()->index(1, 2));
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(dataSet.State(), dsBrowse);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(store.GetAsString(2, 0), QStringLiteral("100.5"));

    // Typed and committed by Enter: the text goes through the field.
    QLineEdit* editor = open(1);
    ASSERT_NE(editor, nullptr);
    // With everything selected the typed digit replaces the old text; without this it would be
    // inserted into it.
    editor->selectAll();
    TypeInto(editor, QStringLiteral("7"));
    PressKey(editor, Qt::Key_Return);
    QApplication::processEvents();   // the view commits and closes through its event queue
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(dataSet.CurrentRow(), 1);
    EXPECT_EQ(amount->AsCurrency(), Currency(7));
    // Ends the edit of row 1, so the next part starts from a data set in browse state.
    dataSet.Post();

    // A commit from code writes the typed text once and leaves the editor open.
    editor = open(2);
    ASSERT_NE(editor, nullptr);
    // Committing an editor nobody typed in is no write, so the count stays at 1.
    grid->CommitEditor();
    EXPECT_EQ(changes, 1);
    editor->selectAll();
    TypeInto(editor, QStringLiteral("8"));
    grid->CommitEditor();
    EXPECT_TRUE(grid->EditorMode());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(amount->AsCurrency(), Currency(8));
    // The typed text was already written by CommitEditor, so closing the editor must not write it
    // a second time.
    grid->setCurrentIndex(grid->Model()->index(2, 1));   // leaving writes nothing again
    EXPECT_EQ(changes, 2);
    dataSet.Post();
    EXPECT_EQ(store.GetAsString(2, 2), QStringLiteral("8"));
}

// Qt's model checker over a model; what it reports fails the test.
class TModelChecker
{
public:
    // The message handler goes in before the tester is made, because the tester already checks the
    // model in its constructor. Warning mode makes it log its findings, where Record can collect
    // them, instead of aborting the program.
    explicit TModelChecker(QAbstractItemModel* model)
    {
        Reports().clear();
        FPrevious = qInstallMessageHandler(&Record);
        FTester = std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    // The tester is destroyed while Record is still installed; only then does the earlier handler
    // come back. The handler is process-wide, so leaving it in place would affect later tests.
    ~TModelChecker()
    {
        FTester.reset();
        qInstallMessageHandler(FPrevious);
    }
    // Static because Qt takes a plain function as its message handler, with no object to pass
    // along. All checkers share the list, and the constructor empties it.
    static QStringList& Reports()
    {
        static QStringList reports;
        return reports;
    }

private:
    // Keeps the model tester's messages only. Others are dropped while the checker lives, since
    // nothing is passed on to FPrevious. The category can be null, so it is tested before the
    // comparison.
    static void Record(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (context.category && QLatin1String(context.category) == QLatin1String("qt.modeltest"))
            Reports() << message;
    }
    std::unique_ptr<QAbstractItemModelTester> FTester;
    QtMessageHandler FPrevious = nullptr;
};

TEST_F(GridTest, TheModelKeepsQtsModelRulesThroughTheDataSetsLife)
{
    AddColumns();
    grid->show();
    QApplication::processEvents();
    TModelChecker checker(grid->Model());
    // Makes one change, lets queued events run, then expects no complaint from the tester and a
    // model with as many rows as the data set. Without an open data set the model must have none.
    // The reports are cleared at the end so that a failure is counted against its own step only.
    const auto step = [&](const char* what, const std::function<void()>& change) {
        change();
        QApplication::processEvents();
        EXPECT_TRUE(TModelChecker::Reports().isEmpty()) << what << ": " << TModelChecker::Reports().join("; ").toStdString();
        const TNDataSet* shown = grid->DataSet();
        EXPECT_EQ(grid->Model()->rowCount(), shown && shown->Active() ? shown->RecordCount() : 0) << what;
        TModelChecker::Reports().clear();
    };

    step("close and open", [&] { dataSet.Close(); dataSet.Open(); });
    step("filter", [&] {
        dataSet.OnFilterRecord = [&](TNDataSet*, bool& accept) { accept = id->AsLargeInt() != 2; };
        dataSet.SetFiltered(true);
    });
    // Insert adds a row that is not posted yet, and the Cancel of the next step takes it away
    // again. The model has to announce both changes.
    step("insert", [&] { dataSet.SetCurrentRow(1); dataSet.Insert(); });
    step("cancel", [&] { dataSet.Cancel(); });
    step("append and post", [&] {
        dataSet.Append();
        id->SetAsLargeInt(9);
        dataSet.Post();
    });
    step("a row added to the store", [&] { store.AddRow(TNRow{"11", "Сад", "2", "0"}); });
    // This row has ID 2, which the filter rejects. The store grows, but the model must neither
    // gain a row nor announce one.
    step("a row added that the filter hides", [&] { store.AddRow(TNRow{"2", "Склад", "3", "0"}); });
    step("edit and post", [&] {
        dataSet.Edit();
        amount->SetAsCurrency(Currency(5));
        dataSet.Post();
    });
    step("delete", [&] { dataSet.SetCurrentRow(0); dataSet.Delete(); });
    // One row is added and one deleted, so the store's row count ends up where it was while its
    // contents differ. The model has to catch up when EnableControls is called.
    step("store rows while controls are disabled", [&] {
        dataSet.DisableControls();
        store.AddRow(TNRow{"10", "Мост", "1", "0"});
        store.DeleteRow(0);
        // The views still see the old rows: nothing the model answers may fail.
        for (int row = 0; row < grid->Model()->rowCount(); ++row)
            grid->Model()->data(grid->Model()->index(row, 1));
        dataSet.EnableControls();
    });
    step("unfilter", [&] { dataSet.SetFiltered(false); });

    // A data set that goes away while the grid shows it.
    auto* other = new TNDataSet;
    other->AddField<TLargeintField>(QStringLiteral("ID"));
    other->SetDataStore(&store);
    other->Open();
    TDataSource otherSource;
    otherSource.SetDataSet(other);
    step("another data set", [&] { grid->SetDataSource(&otherSource); });
    step("its destruction", [&] { delete other; });
    EXPECT_EQ(grid->Model()->rowCount(), 0);
    // Binds the grid to the fixture's source again before the local otherSource goes out of scope.
    grid->SetDataSource(&source);
}

// Checks the footer text as a pure function, with no grid and no data. Each input gives the value
// type, a fixed text, the row count, the sum, a whole-number flag and a display format.
TEST(GridFooterText, ByValueType)
{
    struct Case
    {
        TFooterInput input;
        QString expected;
    };
    // The sum has two forms, and the flag between them tells which one counts: false takes the
    // Currency, true the Bcd behind it.
    TFooterInput sum{fvtSum, {}, 4, {StrToCurr(QStringLiteral("1234567.5")), false, {}}, false, {}};
    TFooterInput sumFormatted = sum;
    sumFormatted.DisplayFormat = QStringLiteral("0.0");
    TFooterInput sumInteger{fvtSum, {}, 2, {Currency(12345), false, {}}, true, {}};
    // Six decimals are more than the four a Currency holds, so this total comes out whole only if
    // the Bcd is formatted directly.
    TFooterInput sumBcd{fvtSum, {}, 2, {{}, true, StrToBcd(QStringLiteral("-5681365.432109"))}, false, {}};
    TFooterInput sumBcdFormatted = sumBcd;
    sumBcdFormatted.DisplayFormat = QStringLiteral(",0.00####;-,0.00####;");
    const Case cases[] = {
        {sumBcd, QStringLiteral("-5\u00A0681\u00A0365,432109")},
        {sumBcdFormatted, QStringLiteral("-5\u00A0681\u00A0365,432109")},
        {sum, FormatCurr(QStringLiteral(",0.00"), StrToCurr(QStringLiteral("1234567.5")))},
        {sumFormatted, FormatCurr(QStringLiteral("0.0"), StrToCurr(QStringLiteral("1234567.5")))},
        {sumInteger, FormatCurr(QStringLiteral(",0"), Currency(12345))},
        {{fvtCount, {}, 17, {}, false, {}}, QStringLiteral("17")},
        {{fvtCount, QStringLiteral("Строк: "), 3, {}, false, {}}, QStringLiteral("Строк: 3")},
        {{fvtStaticText, QStringLiteral("Итого"), 3, {}, false, {}}, QStringLiteral("Итого")},
        {{fvtNon, QStringLiteral("x"), 3, {Currency(5), false, {}}, false, {}}, QString()},
    };
    // A fixed text goes in front of a count and replaces everything for fvtStaticText. fvtNon
    // gives an empty text even though a text and a sum are there.
    for (const Case& c : cases)
        EXPECT_EQ(footerText(c.input), c.expected) << c.expected.toStdString();
}

TEST_F(GridTest, FootersThroughTheModelFollowFilterAndHook)
{
    AddColumns();
    // The count covers all four rows and the sum is 3087.25; NAME was added with fvtNon and stays
    // empty.
    grid->SetFooterRowCount(1);
    EXPECT_EQ(grid->FooterCell(0).Text, QStringLiteral("4"));
    EXPECT_EQ(grid->FooterCell(1).Text, QString());
    EXPECT_EQ(grid->FooterCell(2).Text, FormatCurr(QStringLiteral(",0.00"), StrToCurr(QStringLiteral("3087.25"))));

    // Театр with 3000 drops out, which leaves three rows and 100.5 - 20.25 + 7 = 87.25.
    dataSet.OnFilterRecord = [&](TNDataSet*, bool& accept) { accept = amount->AsCurrency() < Currency(1000); };
    dataSet.SetFiltered(true);
    EXPECT_EQ(grid->FooterCell(0).Text, QStringLiteral("3"));
    EXPECT_EQ(grid->FooterCell(2).Text, FormatCurr(QStringLiteral(",0.00"), StrToCurr(QStringLiteral("87.25"))));

    // A posted edit reaches the cached sum.
    dataSet.SetCurrentRow(0);
    dataSet.Edit();
    amount->SetAsCurrency(Currency(1));
    dataSet.Post();
    EXPECT_EQ(grid->FooterCell(2).Text, FormatCurr(QStringLiteral(",0.00"), StrToCurr(QStringLiteral("-12.25"))));

    grid->Columns().Items(1)->Footer().ValueType = fvtStaticText;
    grid->Columns().Items(1)->Footer().Value = QStringLiteral("Итого:");
    // The hook runs after the text has been worked out: it gets "3" for the ID column and builds
    // on it. Font, background, alignment and text are references, so what it sets ends up in the
    // returned cell.
    grid->OnGetFooterParams = [&](TComponent*, int dataCol, int row, TNColumn* column, TFont& font, TColor& background,
                                  TAlignment& alignment, TGridDrawState, QString& text) {
        EXPECT_EQ(row, 0);
        EXPECT_EQ(grid->Columns().Items(dataCol), column);
        if (column->FieldName() == QLatin1String("ID"))
            text = QStringLiteral("Количество: %1").arg(text);
        font.Style |= fsBold;
        background = clAppWorkSpace;
        alignment = taCenter;
    };
    const TFooterCell count = grid->FooterCell(0);
    EXPECT_EQ(count.Text, QStringLiteral("Количество: 3"));
    EXPECT_TRUE(count.Font.Style.testFlag(fsBold));
    EXPECT_EQ(count.Background, clAppWorkSpace);
    EXPECT_EQ(count.Alignment, taCenter);
    // The hook leaves other columns' texts alone, so the static text comes through unchanged.
    EXPECT_EQ(grid->FooterCell(1).Text, QStringLiteral("Итого:"));
}

TEST_F(GridTest, CellParamsHookSeesThePaintedRowAndReachesTheRoles)
{
    AddColumns();
    grid->Columns().Items(2)->SetColor(clSilver);
    // The cursor is put on a row that none of the queries below ask about. A hook that read the
    // cursor's record would log ID 4.
    const int cursor = 3;
    dataSet.SetCurrentRow(cursor);
    std::vector<qint64> seen;
    grid->OnGetCellParams = [&](TComponent* sender, TNColumn* column, TFont& font, TColor& background, TGridDrawState) {
        EXPECT_EQ(sender, grid);
        // The fixture's own fields are read here, so during the call they must stand for the
        // painted row.
        seen.push_back(id->AsLargeInt());
        if (column->FieldName() == QLatin1String("AMT") && amount->AsCurrency() < Currency(0)) {
            font.Color = clRed;
            font.Style |= fsBold;
        }
        if (id->AsLargeInt() == 3)
            background = clBlue;
    };
    const auto role = [&](int row, int column, int r) { return grid->Model()->data(grid->Model()->index(row, column), r); };
    // Row 1 holds -20.25, so the hook turns it red; row 0 holds 100.5 and keeps clWindowText.
    EXPECT_EQ(role(1, 2, TNDBGridModel::FontColorRole).toInt(), clRed);
    EXPECT_TRUE(TFontStyles::fromInt(role(1, 2, TNDBGridModel::FontStyleRole).toInt()).testFlag(fsBold));
    EXPECT_EQ(role(0, 2, TNDBGridModel::FontColorRole).toInt(), clWindowText);
    EXPECT_EQ(role(0, 2, TNDBGridModel::BackgroundColorRole).toInt(), clSilver);   // the column's colour
    EXPECT_EQ(role(2, 0, TNDBGridModel::BackgroundColorRole).toInt(), clBlue);
    EXPECT_EQ(role(1, 2, Qt::ForegroundRole).value<QColor>(), ColorToQColor(clRed));
    // One hook call for each role asked. The queries went to rows 1, 1, 0, 0, 2 and 1, which are
    // the IDs 2, 2, 1, 1, 3 and 2.
    EXPECT_EQ(seen, (std::vector<qint64>{2, 2, 1, 1, 3, 2}));
    // Painting hooks move neither the cursor nor the state.
    EXPECT_EQ(dataSet.CurrentRow(), cursor);
    EXPECT_EQ(dataSet.State(), dsBrowse);

    // A hook that raises costs the cell its looks, not the program.
    grid->OnGetCellParams = [](TComponent*, TNColumn*, TFont&, TColor&, TGridDrawState) { throw Exception("сбой"); };
    EXPECT_NO_THROW(role(0, 0, TNDBGridModel::BackgroundColorRole));
}

// The steps build on one input. A selected cell keeps its column's colour until
// AlwaysShowSelection is on, then turns clBtnShadow, and with the focus clHighlight.
TEST(GridCellStyle, SelectionAndFocus)
{
    TCellStyleInput input;
    input.ColumnColor = clSilver;
    EXPECT_EQ(cellStyle(input).Background, clSilver);
    input.State = gdSelected;
    EXPECT_EQ(cellStyle(input).Background, clSilver);   // unfocused grid, selection not always shown
    input.AlwaysShowSelection = true;
    EXPECT_EQ(cellStyle(input).Background, clBtnShadow);
    EXPECT_EQ(cellStyle(input).Font.Color, clHighlightText);
    input.State = TGridDrawState(gdSelected | gdFocused);
    EXPECT_EQ(cellStyle(input).Background, clHighlight);
}

TEST(GridFlagIcons, BitsDrawSideBySide)
{
    const TRect cell{100, 10, 140, 30};
    // Value 3 has bits 0 and 1 set. Bit 0 is drawn at 120 and bit 1 one icon width further left,
    // at 104. The image is the base plus the bit number, 14 and 15, and the top is 10 + (20 - 16)
    // / 2 = 12.
    EXPECT_EQ(flagIcons(cell, 16, 16, 3, 14), (std::vector<TFlagIcon>{{120, 12, 14}, {104, 12, 15}}));
    // Bit 1 stays at 104 with bit 0 clear: every bit has a fixed place and the icons do not close
    // up.
    EXPECT_EQ(flagIcons(cell, 16, 16, 2, 0), (std::vector<TFlagIcon>{{104, 12, 1}}));
    EXPECT_TRUE(flagIcons(cell, 16, 16, 0, 0).empty());
}

// The counter stands for the layout alone. A relayout without a change, a reload of the same rows,
// a new colour and a width set to its present value all leave it as it was.
TEST_F(GridTest, LayoutStateChangesOnlyWithTheLayout)
{
    AddColumns();
    const quint64 start = grid->layoutState();
    grid->relayout();
    store.Refetch();   // a reload with the same rows
    grid->Columns().Items(0)->SetColor(clRed);
    grid->Columns().Items(0)->SetWidth(grid->Columns().Items(0)->Width());
    EXPECT_EQ(grid->layoutState(), start);

    grid->Columns().Items(0)->SetWidth(150);
    EXPECT_EQ(grid->layoutState(), start + 1);
    // A new row changes the layout as well, while the relayout after it adds nothing.
    store.AddRow(TNRow{"5", "Сквер", "1", "0"});
    EXPECT_EQ(grid->layoutState(), start + 2);
    grid->relayout();
    EXPECT_EQ(grid->layoutState(), start + 2);
}

TEST_F(GridTest, CoordinatesAndCurrentColumn)
{
    AddColumns();
    // The indicator and the title row take raw column 0 and raw row 0. Data column 2 in data row 1
    // therefore has the raw coordinate {3, 2}.
    grid->SetOptions(grid->Options() | dgIndicator | dgTitles);
    grid->show();
    QApplication::processEvents();
    EXPECT_EQ(grid->GetTopDataOffset(), 1);
    const QRect area = grid->viewport()->geometry();
    // Two pixels above the viewport lies the title row. MouseCoord takes points relative to the
    // grid, which is why the viewport's own offset is added to every position here.
    const TGridCoord title = grid->MouseCoord(area.left() + 2, area.top() - 2);
    EXPECT_EQ(title.Y, 0);
    EXPECT_EQ(title.X, 1);
    const int secondRowY = area.top() + grid->rowViewportPosition(1) + 2;
    const int thirdColumnX = area.left() + grid->columnViewportPosition(2) + 2;
    EXPECT_EQ(grid->MouseCoord(thirdColumnX, secondRowY), (TGridCoord{3, 2}));
    EXPECT_EQ(grid->RawToDataColumn(3), 2);

    int entered = 0;
    grid->OnColEnter = [&](TComponent*) { ++entered; };
    // The data set picks the row and the grid picks the column. SelectedIndex 2 is raw column 3,
    // because the indicator comes first.
    dataSet.SetCurrentRow(1);
    grid->SetSelectedIndex(2);
    EXPECT_EQ(grid->SelectedField(), amount);
    EXPECT_EQ(grid->Col(), 3);
    // Only a lower bound, so the test does not fix how many enter events the two moves send.
    EXPECT_GE(entered, 1);
    // The view's current row follows the data set and moves it back.
    grid->setCurrentIndex(grid->Model()->index(3, 1));
    EXPECT_EQ(dataSet.CurrentRow(), 3);
    EXPECT_EQ(grid->SelectedField(), name);
}

TEST_F(GridTest, ALongTitleWrapsAndTheTitleRowGrowsToIt)
{
    AddColumns();
    grid->SetOptions(grid->Options() | dgTitles);
    TNColumn* column = grid->Columns().Items(1);
    column->SetTitleCaption(QStringLiteral("Доведение бюджетных назначений"));
    column->SetWidth(600);
    grid->show();
    QApplication::processEvents();
    auto* header = dynamic_cast<TNDBGridHeader*>(grid->horizontalHeader());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->TitleLines(1), 1);
    // Kept as the base: the later heights are compared with it, so the test does not depend on the
    // font's size.
    const int oneLine = header->height();

    // Narrowed to its longest word, the caption takes three lines and the row grows.
    column->SetWidth(header->fontMetrics().horizontalAdvance(QStringLiteral("назначений")) + 12);
    QApplication::processEvents();
    // Each of the three words gets a line of its own, so the row grows by two line spacings over
    // the one-line height.
    EXPECT_EQ(header->TitleLines(1), 3);
    EXPECT_EQ(header->height(), oneLine + 2 * header->fontMetrics().lineSpacing());
    // More words than three lines hold: the row stops at three, the hint has the rest.
    column->SetTitleCaption(QStringLiteral("Контроль расходных обязательств по каждой строке бланка"));
    EXPECT_EQ(header->TitleLines(1), TNDBGridHeader::MaxTitleLines);
    // Widening the column must also shrink the title row, so the height may not simply stay at its
    // largest value.
    column->SetWidth(600);
    QApplication::processEvents();
    EXPECT_EQ(header->TitleLines(1), 1);
    EXPECT_EQ(header->height(), oneLine);
}

TEST_F(GridTest, TextsThatDoNotFitEndInAnEllipsisAndTheCellHintHoldsTheWholeText)
{
    AddColumns();
    grid->SetOptions(grid->Options() | dgTitles);
    TNColumn* column = grid->Columns().Items(1);
    const QFontMetrics metrics(grid->Font().ToQFont());
    // Room for about three letters plus the margins, which no name of the fixture's rows fits
    // into.
    column->SetWidth(metrics.horizontalAdvance(QStringLiteral("Шко")) + 2 * CellTextMargin + 2);

    // A cut cell keeps its beginning, and only a cut cell has a hint.
    TCanvas canvas;
    // A recording canvas keeps a list of its drawing operations. For a text cell the background
    // comes first and the text second, so the text is read from Ops()[1].
    canvas.SetRecording(true);
    grid->PaintCell(canvas, 1, 1, TRect{0, 0, column->Width(), 18}, TGridDrawState());
    ASSERT_EQ(canvas.Ops().size(), 2u);
    EXPECT_TRUE(canvas.Ops()[1].Text.startsWith(QStringLiteral("Б"))) << canvas.Ops()[1].Text.toStdString();
    EXPECT_TRUE(canvas.Ops()[1].Text.endsWith(QStringLiteral("…"))) << canvas.Ops()[1].Text.toStdString();
    EXPECT_EQ(Cell(1, 1, Qt::ToolTipRole), QStringLiteral("Больница"));
    // At 300 pixels the name fits, so the hint is empty and the cell draws the whole word.
    column->SetWidth(300);
    EXPECT_EQ(Cell(1, 1, Qt::ToolTipRole), QString());
    // Drops the operations of the first painting; otherwise index 1 would still hold the cut text.
    canvas.ClearOps();
    grid->PaintCell(canvas, 1, 1, TRect{0, 0, column->Width(), 18}, TGridDrawState());
    EXPECT_EQ(canvas.Ops()[1].Text, QStringLiteral("Больница"));

    // A title word wider than its column is cut at its end, not around its centre.
    const int narrow = metrics.horizontalAdvance(QStringLiteral("Бюджет"));
    const QString title = fittedTitle(QStringLiteral("Бюджетополучатель"), metrics, narrow, TNDBGridHeader::MaxTitleLines);
    EXPECT_TRUE(title.startsWith(QStringLiteral("Бюдж"))) << title.toStdString();
    EXPECT_TRUE(title.endsWith(QStringLiteral("…"))) << title.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(title), narrow);
    // Words wrap onto three lines at most; the third ends in an ellipsis when the title goes on.
    const int wide = metrics.horizontalAdvance(QStringLiteral("Контроль расходных"));
    EXPECT_EQ(fittedTitle(QStringLiteral("Контроль расходных обязательств"), metrics, wide, 3),
              QStringLiteral("Контроль расходных\nобязательств"));
    // The limit is the width of one long word. Контроль therefore stands alone on its line, and
    // the text is not used up after three.
    const QStringList lines =
        fittedTitle(QStringLiteral("Контроль расходных обязательств по каждой строке бланка расходов"), metrics,
                    metrics.horizontalAdvance(QStringLiteral("обязательств")), 3)
            .split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Контроль"));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("…"))) << lines[2].toStdString();
}

TEST_F(GridTest, OpensAtItsFirstColumnWithTheCurrentCellWhereverItLies)
{
    AddColumns();
    // Three columns of 300 pixels need 900 and the grid is 480 wide, so the last one can be
    // reached only by scrolling.
    for (int i = 0; i < grid->Columns().Count(); ++i)
        grid->Columns().Items(i)->SetWidth(300);
    grid->show();
    QApplication::processEvents();
    const int firstColumn = grid->LeftCol();

    // Plainly making the far cell current scrolls the grid to it.
    grid->SetSelectedField(amount);
    EXPECT_GT(grid->LeftCol(), firstColumn);

    grid->ShowFromFirstColumn(amount);
    // Queued events run before the check, so a scroll that came late would still be caught.
    QApplication::processEvents();
    EXPECT_EQ(grid->LeftCol(), firstColumn);
    EXPECT_EQ(grid->SelectedField(), amount);
    EXPECT_EQ(grid->currentIndex().row(), dataSet.CurrentRow());
}

TEST_F(GridTest, LayoutSavedAndRestoredUnderOwnerPath)
{
    TMemorySettingsStore settings;
    // The settings service is global and keeps a pointer to this local store, so it has to be
    // reset before the test ends.
    Services::SetSettings(&settings);
    AddColumns();
    TComponent form(nullptr);
    // The key is built from the owner's name and the grid's own name, so both need one before
    // anything is saved.
    form.SetName(QStringLiteral("frmTest"));
    grid->SetOwner(&form);
    EXPECT_TRUE(grid->LayoutKey().endsWith(QStringLiteral("frmTest\\Grid")));

    // The saved layout has the order AMT, ID, NAME, with NAME 222 wide and visible.
    grid->Columns().Items(1)->SetWidth(222);
    grid->MoveColumn(2, 0);
    grid->GlSave();
    grid->GlRestore();   // back to the layout before the first save
    EXPECT_EQ(grid->Columns().Items(0)->FieldName(), QStringLiteral("AMT"));

    // Undoes all of it: AMT goes last, and NAME, now at index 1, becomes narrow and hidden. GlLoad
    // has to bring back the order, the width and the visibility.
    grid->Columns().Items(0)->SetIndex(2);
    grid->Columns().Items(1)->SetWidth(50);
    grid->Columns().Items(1)->SetVisible(false);
    grid->GlLoad();
    EXPECT_EQ(grid->Columns().Items(0)->FieldName(), QStringLiteral("AMT"));
    EXPECT_EQ(grid->Columns().ColumnByName(QStringLiteral("NAME"))->Width(), 222);
    EXPECT_TRUE(grid->Columns().ColumnByName(QStringLiteral("NAME"))->Visible());

    // The form and the settings store are locals and are gone before TearDown deletes the grid, so
    // both links are cut here.
    grid->SetOwner(nullptr);
    Services::SetSettings(nullptr);
}

TEST_F(GridTest, SortMarksOrderTheRowsThroughTheSortFieldHook)
{
    AddColumns();
    TNColumn* nameColumn = grid->Columns().ColumnByName(QStringLiteral("NAME"));
    nameColumn->Title().SortMarker = smDownEh;
    nameColumn->Title().SortIndex = 1;
    std::vector<TField*> asked;
    // The hook gets the marked column's field by reference and may put another in its place. It is
    // asked once, and its answer goes into the sort order.
    grid->OnGetSortField = [&](TNDBGrid*, TField*& field) {
        asked.push_back(field);
        if (field == name)
            field = amount;   // sort by the amount the caption stands for
    };
    grid->ApplySortMarks();
    EXPECT_EQ(asked, std::vector<TField*>{name});
    // smDownEh becomes a leading minus for descending order, so the row with 3000 comes first.
    EXPECT_EQ(dataSet.IndexFieldNames(), QStringLiteral("-AMT"));
    EXPECT_EQ(Cell(0, 1), QStringLiteral("Театр"));
}

TEST_F(GridTest, DelegatePaintsOffscreen)
{
    AddColumns();
    // Becomes column 3 and is drawn as images, so both kinds of cell are painted.
    TNColumn* flags = grid->Columns().Add();
    flags->SetFieldName(QStringLiteral("FLAG"));
    flags->SetImageList(ResModule::Images());
    grid->SetFooterRowCount(1);
    grid->SetOptions(grid->Options() | dgAlwaysShowSelection | dgMultiSelect);
    grid->GetSelection().SetSelected(dataSet.RowID(1), true);
    std::vector<int> drawn;
    // The handler only sets the brush and leaves the drawing to the default. The yellow must
    // therefore still be on the canvas when DefaultDrawColumnCell uses it.
    grid->OnDrawColumnCell = [&](TComponent*, const TRect& rect, int dataCol, TNColumn* column, TGridDrawState state) {
        drawn.push_back(dataCol);
        grid->Canvas()->Brush.Color = clYellow;
        grid->DefaultDrawColumnCell(rect, dataCol, column, state);
    };
    QImage image(grid->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    grid->render(&image);
    EXPECT_FALSE(drawn.empty());

    // The same cell painting on a recording canvas: brush from the handler, the field's text.
    TCanvas canvas;
    canvas.SetRecording(true);
    // The handler paints through grid->Canvas(), yet its yellow arrives in this canvas: while
    // PaintCell runs, the grid's canvas is the one passed in.
    grid->PaintCell(canvas, 1, 1, TRect{0, 0, 100, 18}, TGridDrawState());
    ASSERT_GE(canvas.Ops().size(), 2u);
    EXPECT_EQ(canvas.Ops()[0].Color, clYellow);
    EXPECT_EQ(canvas.Ops()[1].Text, QStringLiteral("Больница"));
    canvas.ClearOps();
    // Row 2 has FLAG 2 and the column has no key list, so the value itself is the image index.
    grid->PaintCell(canvas, 2, 3, TRect{0, 0, 40, 18}, TGridDrawState());
    ASSERT_EQ(canvas.Ops().size(), 2u);
    EXPECT_EQ(canvas.Ops()[1].Kind, TCanvas::TOp::ImageOp);
    EXPECT_EQ(canvas.Ops()[1].ImageIndex, 2);
}

TEST_F(GridTest, KeyCodesAndConsumedKeys)
{
    // Handlers get Windows virtual-key numbers instead of Qt's key codes. For plus and minus the
    // keypad modifier is passed along, as Qt has the same key code for both places on the
    // keyboard.
    EXPECT_EQ(TNDBGrid::VirtualKeyOf(Qt::Key_Backspace, {}), 8);
    EXPECT_EQ(TNDBGrid::VirtualKeyOf(Qt::Key_Return, {}), 13);
    EXPECT_EQ(TNDBGrid::VirtualKeyOf(Qt::Key_Insert, {}), 45);
    EXPECT_EQ(TNDBGrid::VirtualKeyOf(Qt::Key_Delete, {}), 46);
    EXPECT_EQ(TNDBGrid::VirtualKeyOf(Qt::Key_Plus, Qt::KeypadModifier), 107);
    EXPECT_EQ(TNDBGrid::VirtualKeyOf(Qt::Key_Minus, Qt::KeypadModifier), 109);
    EXPECT_EQ(TNDBGrid::VirtualKeyOf(Qt::Key_F5, {}), 116);

    AddColumns();
    std::vector<int> keys;
    // The key comes by reference, and setting it to 0 marks it as used up. The log is written
    // first, so it keeps the 46.
    grid->OnKeyDown = [&](TComponent*, int& key, TShiftState) {
        keys.push_back(key);
        if (key == 46)
            key = 0;
    };
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(grid, &del);
    EXPECT_EQ(keys, std::vector<int>{46});
}

} // namespace

namespace {
// The grid keeps its data source's pointer: it follows the source to another
// data set, and lets go of it when the source is freed first.
TEST_F(GridTest, FollowsItsDataSourceAndLetsGoWhenItIsFreed)
{
    AddColumns();
    auto* own = new TDataSource(nullptr);
    own->SetDataSet(&dataSet);
    grid->SetDataSource(own);
    EXPECT_EQ(grid->Model()->rowCount(), 4);

    TNDataSet other;
    other.SetDataStore(&store);
    other.SetFiltered(true);
    // Looks the field up in the data set it is given, because the fixture's id field belongs to
    // another one. IDs 3 and 4 pass, which gives the two rows expected below.
    other.OnFilterRecord = [](TNDataSet* ds, bool& accept) { accept = ds->FieldByName("ID")->AsLargeInt() > 2; };
    other.AddField<TLargeintField>(QStringLiteral("ID"));
    other.Open();
    own->SetDataSet(&other);
    EXPECT_EQ(grid->DataSet(), &other);
    EXPECT_EQ(grid->Model()->DataSet(), &other);
    EXPECT_EQ(grid->Model()->rowCount(), 2);

    own->SetDataSet(&dataSet);
    // A row has to be selected before the source goes, or the checks for an empty selection and
    // for silence would prove nothing.
    grid->SelectedRows().SetSelected(dataSet.RowID(1), true);
    int selectionEvents = 0;
    grid->OnSelectionChange = [&](TNDBGrid*, TSelectCode) { ++selectionEvents; };
    delete own;
    EXPECT_EQ(grid->DataSource(), nullptr);
    EXPECT_EQ(grid->DataSet(), nullptr);
    EXPECT_EQ(grid->Model()->DataSet(), nullptr);
    EXPECT_EQ(grid->Model()->rowCount(), 0);
    EXPECT_FALSE(grid->HasSelection());
    EXPECT_EQ(selectionEvents, 0);   // no events while the source goes away
    // Letting go of the source must not unhook the handler: it stays assigned for the next
    // binding.
    EXPECT_TRUE(grid->OnSelectionChange);

    grid->SetDataSource(&source);   // and binds again
    EXPECT_EQ(grid->Model()->rowCount(), 4);
}
} // namespace

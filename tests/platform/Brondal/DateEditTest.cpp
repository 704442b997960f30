/*
 * Drives a date editor and its data-bound variant from three sides: calls from code, typed text
 * and Qt signals. Each path is checked against the date, the shown text and a click log that reads
 * the date from inside the handler. The bound tests chain a store, a data set and a data source to
 * the control, then change one link at a time and look at what the control shows. Fields and rows
 * must be in place before the data set opens.
 */
#include "Brondal/DateEdit.h"
#include "host/testing/TestHost.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
const TDateTime March5 = EncodeDate(2024, 3, 5);
const TDateTime April7 = EncodeDate(2024, 4, 7);

// Counts OnClick and records the date the handler saw.
struct TClickLog
{
    // Takes over the edit's OnClick. The handler holds references to both the log and the edit, so
    // the log has to live for as long as clicks can arrive.
    explicit TClickLog(TNDateEdit& edit)
    {
        edit.OnClick = [this, &edit](TComponent* sender) {
            ++Count;
            Sender = sender;
            // Read while the handler runs, so a date set only after the event would show up here
            // as the old one.
            Seen = edit.Date();
        };
    }
    int Count = 0;
    TComponent* Sender = nullptr;
    TDateTime Seen;
};
}

TEST(DateEdit, StartsEmptyAndShowsDatesSetInCodeWithoutAClick)
{
    TNDateEdit edit;
    TClickLog clicks(edit);
    EXPECT_TRUE(edit.IsEmpty());
    EXPECT_EQ(edit.Date(), TDateTime());
    EXPECT_EQ(edit.Text(), QString());
    EXPECT_EQ(edit.MaxLength(), 0);

    edit.SetDate(March5);
    EXPECT_EQ(edit.Text(), QStringLiteral("05.03.2024"));
    edit.SetDate(TDateTime());
    EXPECT_TRUE(edit.IsEmpty());
    EXPECT_EQ(edit.Text(), QString());
    EXPECT_EQ(clicks.Count, 0);

    edit.SetMaxLength(10);
    EXPECT_EQ(edit.LineEdit()->maxLength(), 10);
    // The bound control starts with a limit of 10, the length of a text such as 05.03.2024; the
    // plain one starts with 0.
    EXPECT_EQ(TNDBDateEdit().MaxLength(), 10);
}

TEST(DateEdit, PickSetsTheDateBeforeOnClickRuns)
{
    TNDateEdit edit;
    TClickLog clicks(edit);
    int chosen = 0;
    QObject::connect(&edit, &TNDateEdit::dateChosen, [&] { ++chosen; });

    edit.Pick(March5);
    EXPECT_EQ(edit.Date(), March5);
    EXPECT_EQ(clicks.Count, 1);
    EXPECT_EQ(clicks.Seen, March5);
    EXPECT_EQ(clicks.Sender, &edit);
    EXPECT_EQ(chosen, 1);

    // Clearing is a choice too: the filter must run again.
    edit.Pick(TDateTime());
    EXPECT_TRUE(edit.IsEmpty());
    EXPECT_EQ(clicks.Count, 2);
}

TEST(DateEdit, TypedText)
{
    struct Case { const char* text; bool clicks; TDateTime date; bool raises; };
    // Each case starts from March5. A text that raises must leave that date and its text in place
    // and send no click.
    const Case cases[] = {
        {"05.03.2024", false, March5, false},    // unchanged: leaving the editor is no pick
        {"07.04.2024", true, April7, false},
        {"  ", true, TDateTime(), false},
        {"31.02.2024", false, March5, true},
        {"завтра", false, March5, true},
        {"20.12.0055", true, EncodeDate(55, 12, 20), false}, // shown and read back as written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TNDateEdit edit;
        edit.SetDate(March5);
        TClickLog clicks(edit);
        if (c.raises)
            EXPECT_THROW(edit.EnterText(QString::fromUtf8(c.text)), EConvertError);
        else
            edit.EnterText(QString::fromUtf8(c.text));
        EXPECT_EQ(clicks.Count, c.clicks ? 1 : 0);
        EXPECT_EQ(edit.Date(), c.date);
        EXPECT_EQ(edit.Text(), DateToStr(c.date));
    }
}

// The Qt side: the calendar popup and the line edit reach Pick through the guard.
TEST(DateEdit, QtEntryPointsRunGuarded)
{
    TNDateEdit edit;
    TClickLog clicks(edit);
    edit.CalendarButton()->click();
    QCalendarWidget* calendar = nullptr;
    // The popup is a window of its own, so it is looked for among the top-level widgets and not
    // among the edit's children.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<QCalendarWidget*>(w); c && c->isVisible())
            calendar = c;
    ASSERT_NE(calendar, nullptr);
    emit calendar->clicked(QDate(2024, 4, 7));
    EXPECT_EQ(edit.Date(), April7);
    EXPECT_EQ(clicks.Count, 1);
    EXPECT_FALSE(calendar->isVisible());

    // Two failures follow. The first text is a new date, so the handler runs and throws, yet
    // March5 stays set. The second does not parse, so the text goes back to 05.03.2024. Both
    // errors end up in the host's list instead of passing through the signal.
    edit.OnClick = [](TComponent*) { throw Exception(QStringLiteral("ошибка фильтра")); };
    edit.LineEdit()->setText(QStringLiteral("05.03.2024"));
    emit edit.LineEdit()->editingFinished();
    edit.LineEdit()->setText(QStringLiteral("не дата"));
    emit edit.LineEdit()->editingFinished();
    const auto& errors = TestHost().Errors().Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].Message, QStringLiteral("ошибка фильтра"));
    EXPECT_EQ(edit.Date(), March5);
    EXPECT_EQ(edit.Text(), QStringLiteral("05.03.2024"));
    TestHost().Errors().Clear();
}

namespace {
class DBDateEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Store.FieldData().Add(QStringLiteral("ID"), dtLong);
        Store.FieldData().Add(QStringLiteral("DOC_DATE"), dtDateTime);
        Store.AddRow({QStringLiteral("1"), QStringLiteral("2024-03-05T00:00:00")});
        Store.AddRow({QStringLiteral("2"), QString()});
        DataSet.AddField<TLargeintField>(QStringLiteral("ID"));
        DocDate = DataSet.AddField<TDateTimeField>(QStringLiteral("DOC_DATE"));
        DataSet.SetDataStore(&Store);
        DataSet.Open();
        Source.SetDataSet(&DataSet);
        Edit.SetDataSource(&Source);
        Edit.SetDataField(QStringLiteral("DOC_DATE"));
    }

    // Members are destroyed in reverse order: the control goes first and the store last, so what
    // is pointed at outlives what points at it.
    TNDataStore Store;
    TNDataSet DataSet;
    TDataSource Source;
    TField* DocDate = nullptr;
    TNDBDateEdit Edit;
};
}

TEST_F(DBDateEdit, ShowsTheFieldOfTheCurrentRow)
{
    EXPECT_EQ(Edit.Field(), DocDate);
    EXPECT_EQ(Edit.Date(), March5);
    DataSet.Next();
    EXPECT_TRUE(Edit.IsEmpty());   // a Null date
    DataSet.First();
    ASSERT_TRUE(DataSet.Edit());
    DocDate->SetAsDateTime(April7);   // a change made in code shows at once
    EXPECT_EQ(Edit.Date(), April7);
    DataSet.Cancel();
    EXPECT_EQ(Edit.Date(), March5);
    DataSet.Close();
    EXPECT_TRUE(Edit.IsEmpty());
}

TEST_F(DBDateEdit, PickWritesTheField)
{
    TClickLog clicks(Edit);
    // No call to Edit() comes first: the pick itself puts the data set into dsEdit. The store gets
    // the date only at Post.
    Edit.Pick(April7);
    EXPECT_EQ(DataSet.State(), dsEdit);
    EXPECT_EQ(DocDate->AsDateTime(), April7);
    EXPECT_EQ(clicks.Count, 1);
    DataSet.Post();
    // The column comes before the row: column 1 is DOC_DATE, row 0 the first record.
    EXPECT_EQ(Store.GetAsString(1, 0), DateTimeToStoreStr(April7));

    Edit.Pick(TDateTime());
    EXPECT_TRUE(DocDate->IsNull());
}

TEST_F(DBDateEdit, AFailedWriteRestoresTheControl)
{
    TClickLog clicks(Edit);
    // The field refuses the write, so Pick raises, the control goes back to the field's date and
    // OnClick stays silent.
    DocDate->SetReadOnly(true);
    EXPECT_THROW(Edit.Pick(April7), EDatabaseError);
    EXPECT_EQ(Edit.Date(), March5);
    EXPECT_EQ(Edit.Text(), QStringLiteral("05.03.2024"));

    DocDate->SetReadOnly(false);
    Store.Clear();   // no record to write into
    EXPECT_THROW(Edit.Pick(April7), EDatabaseError);
    EXPECT_TRUE(Edit.IsEmpty());
    EXPECT_EQ(clicks.Count, 0);
}

// A store change that takes away the row being edited: the control follows the
// end of the edit and shows the row the data set is on afterwards.
TEST_F(DBDateEdit, FollowsAnEditEndedByTheStore)
{
    Edit.Pick(April7);
    ASSERT_EQ(DataSet.State(), dsEdit);

    TNDataStore other;
    other.FieldData().Add(QStringLiteral("DOC_DATE"), dtDateTime);
    other.AddRow({DateTimeToStoreStr(March5)});
    // Replaces the rows under an unposted April7. The edit ends without an error and the control
    // shows the one copied row.
    EXPECT_NO_THROW(other.CopyInTo(&Store));
    EXPECT_EQ(DataSet.State(), dsBrowse);
    EXPECT_EQ(Edit.Date(), March5);

    ASSERT_TRUE(DataSet.Edit());
    EXPECT_NO_THROW(Store.Clear());
    EXPECT_EQ(DataSet.State(), dsBrowse);
    EXPECT_TRUE(Edit.IsEmpty());
}

TEST_F(DBDateEdit, FollowsItsDataSourceAndLetsGoWhenItIsFreed)
{
    TNDataSet other;
    other.SetDataStore(&Store);
    other.AddField<TDateTimeField>(QStringLiteral("DOC_DATE"));
    other.Open();
    other.Last();   // the row with no date
    Source.SetDataSet(&other);
    // The control finds its field by name again in the new data set, whose current row has a Null
    // date.
    EXPECT_TRUE(Edit.IsEmpty());
    EXPECT_EQ(Edit.Field()->DataSet(), &other);

    auto* own = new TDataSource(nullptr);
    own->SetDataSet(&DataSet);
    Edit.SetDataSource(own);
    EXPECT_EQ(Edit.Date(), March5);
    delete own;
    EXPECT_EQ(Edit.DataSource(), nullptr);
    EXPECT_EQ(Edit.Field(), nullptr);
    EXPECT_TRUE(Edit.IsEmpty());
    DataSet.Next();   // no longer heard
    EXPECT_TRUE(Edit.IsEmpty());
}

TEST(DateEdit, LaidOutNarrowItStillShowsAWholeDate)
{
    QWidget panel;
    auto* layout = new QHBoxLayout(&panel);
    auto* edit = new TNDateEdit(&panel);
    layout->addWidget(edit);
    layout->addWidget(new QLineEdit(&panel), 1);
    edit->SetDate(March5);
    // At 60 pixels the stretching neighbour competes for the room, so the date edit has to hold
    // its own minimum width.
    panel.resize(60, 30);
    panel.show();
    QApplication::processEvents();
    const QLineEdit* line = edit->LineEdit();
    EXPECT_GE(line->width(), line->fontMetrics().horizontalAdvance(QStringLiteral("05.03.2024")) + 4);
}

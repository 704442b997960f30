// The VCL behaviours of the standard controls: check-box clicks from code,
// the radio group's clamp, the check list's grayed state and user clicks.
#include "Veskar/StdCtrls.h"

#include "host/testing/TestHost.h"
#include "rtl/Exceptions.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>

namespace {

TEST(TCheckBox, OnClickRunsOnEveryChangeOfChecked)
{
    TCheckBox box;
    int clicks = 0;
    QObject* sender = nullptr;
    box.OnClick = [&](QObject* s) { ++clicks; sender = s; };
    box.SetChecked(true);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sender, &box);
    box.SetChecked(true);   // no change, no click
    EXPECT_EQ(clicks, 1);
    // A user click toggles the box, here from checked to unchecked, and raises the same event as a
    // change from code.
    box.click();
    EXPECT_FALSE(box.Checked());
    EXPECT_EQ(clicks, 2);
}

// The same throwing handler is run in two ways. A change from code passes the exception to the
// caller, while a user click has no caller to catch it, so it ends up in the host's error list.
TEST(TCheckBox, ExceptionsFromCodeReachTheCallerFromTheUserTheErrorSink)
{
    TCheckBox box;
    box.OnClick = [](QObject*) { throw Exception("сбой"); };
    EXPECT_THROW(box.SetChecked(true), Exception);
    box.click();
    ASSERT_EQ(TestHost().Errors().Errors().size(), 1u);
    EXPECT_EQ(TestHost().Errors().Errors()[0].Message, "сбой");
}

TEST(TRadioGroup, ItemIndexClampsAsVcl)
{
    TRadioGroup group;
    group.SetItems({"a", "b", "c"});
    EXPECT_EQ(group.ItemIndex(), -1);
    // Pairs of the index set and the index expected. An index past the end becomes the last one,
    // so 3 and 100 both give 2; anything below -1 becomes -1, which means no selection.
    const std::pair<int, int> cases[] = {{0, 0}, {2, 2}, {3, 2}, {100, 2}, {-1, -1}, {-5, -1}, {1, 1}};
    for (auto [in, out] : cases) {
        group.SetItemIndex(in);
        EXPECT_EQ(group.ItemIndex(), out) << in;
        // The buttons must agree with the index, including none checked at -1.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(group.Button(i)->isChecked(), i == out) << in << " button " << i;
    }
    group.Button(0)->click();
    EXPECT_EQ(group.ItemIndex(), 0);

    // With no items the last index is -1, so setting 0 also ends at -1.
    TRadioGroup empty;
    empty.SetItemIndex(0);
    EXPECT_EQ(empty.ItemIndex(), -1);
}

class TCheckListBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The attached objects are 10, 11 and 12, so item 2 carries 12.
        for (int i = 0; i < 3; ++i)
            list.AddItem(QStringLiteral("item %1").arg(i), 10 + i);
        list.OnClickCheck = [this](QObject*) { ++clicks; };
    }
    TCheckListBox list;
    int clicks = 0;
};

TEST_F(TCheckListBoxTest, CodeSetsAnyStateWithoutClickEvents)
{
    list.SetState(0, cbGrayed);
    list.SetChecked(1, true);
    EXPECT_EQ(list.State(0), cbGrayed);
    // Grayed is a third state and does not count as checked.
    EXPECT_FALSE(list.Checked(0));
    EXPECT_EQ(list.State(1), cbChecked);
    EXPECT_EQ(list.State(2), cbUnchecked);
    EXPECT_EQ(list.ItemObject(2), 12);
    EXPECT_EQ(clicks, 0);
    // Index 3 equals the item count and is the first one out of range; it throws where the radio
    // group would clamp.
    EXPECT_THROW(list.State(3), EStringListError);
}

TEST_F(TCheckListBoxTest, ClickTogglesCheckedAndUncheckedOnly)
{
    // Gray can be set from code only. A click takes it to checked, and further clicks alternate
    // between unchecked and checked without returning to gray.
    list.SetState(0, cbGrayed);
    list.ClickCheck(0);
    EXPECT_EQ(list.State(0), cbChecked);
    list.ClickCheck(0);
    EXPECT_EQ(list.State(0), cbUnchecked);
    list.ClickCheck(0);
    EXPECT_EQ(list.State(0), cbChecked);
    EXPECT_EQ(clicks, 3);

    // On a disabled item a click changes no state and raises no event.
    list.SetItemEnabled(1, false);
    list.ClickCheck(1);
    EXPECT_EQ(list.State(1), cbUnchecked);
    EXPECT_EQ(clicks, 3);
}

// A real mouse click on an item's box, through the view and its delegate.
void ClickBox(TCheckListBox& list, int index)
{
    // The option is filled in as the view would do it, so that the style reports where the check
    // box is drawn and the click lands at its centre.
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.rect = list.visualItemRect(list.item(index));
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.index = list.model()->index(index, 0);
    const QPoint pos = list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list).center();
    // Both halves of the click are sent, because Qt's item delegate toggles the box on release.
    // The release carries no held buttons, as the left one has just been let go.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, pos, list.viewport()->mapToGlobal(pos), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        // An item view receives its mouse events through the viewport, not through the widget
        // itself.
        QApplication::sendEvent(list.viewport(), &event);
    }
}

TEST_F(TCheckListBoxTest, ViewClicksFollowTheSameRulesAndReportOnClickCheck)
{
    // The list needs a size and a layout before the item rectangles used by ClickBox mean
    // anything.
    list.resize(200, 100);
    list.show();
    list.SetState(2, cbGrayed);
    ClickBox(list, 2);
    EXPECT_EQ(list.State(2), cbChecked);
    ClickBox(list, 2);
    EXPECT_EQ(list.State(2), cbUnchecked);
    EXPECT_EQ(clicks, 2);
    list.SetItemEnabled(1, false);
    ClickBox(list, 1);
    EXPECT_EQ(list.State(1), cbUnchecked);
    EXPECT_EQ(clicks, 2);
}

} // namespace

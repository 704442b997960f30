// The grid's context menu: its items, the menu a right click opens by where it
// lands and the control commands of the focused column; and the host's read
// and locate services on the current line.
#include "LineSettingsFixture.h"

#include <QApplication>
#include <QHeaderView>

namespace {

using namespace LineFixture;

// Drives the popup handler with computed points instead of mouse events. LoadShown gives the grid
// a real layout, TitlePoint and DataPoint read it, and RightClick passes the point to
// OnContextPopup, after which the tests look at the chosen menu and its actions.
class LineFrameMenu : public LineSettingsFixture
{
protected:
    void LoadShown()
    {
        Load({{1, {{"LINESCOPE", "1"}, {"BRING_LIM_ASS", "3"}}}, {2, {{"BRING_LIM_ASS", "2"}}}});
        frame->resize(1200, 500);
        // Shown as far as Qt is concerned but kept off the screen; the events are then processed
        // so that header and viewport have their positions before a point is taken from them.
        frame->setAttribute(Qt::WA_DontShowOnScreen, true);
        frame->show();
        QApplication::processEvents();
        for (const char* right : {"BudgetLine.MayChangeScope", "BudgetLine.MayChangeBringLimAss"})
            TestHost().SysDMFixture().SetSysRight(right, true);
    }
    // A right click at the grid's point (its own coordinates).
    void RightClick(const QPoint& at)
    {
        bool handled = false;
        frame->LineGrid->OnContextPopup(frame->LineGrid, at, handled);
        // The handler picks the menu and leaves its opening to the grid, so handled has to stay
        // false.
        EXPECT_FALSE(handled);
    }
    // Header and viewport are children of the grid, so their positions are already in its
    // coordinates; the small offsets land just inside the title row and the data area.
    QPoint TitlePoint() const { return {frame->LineGrid->viewport()->x() + 20, frame->LineGrid->horizontalHeader()->y() + 3}; }
    QPoint DataPoint() const { return {frame->LineGrid->viewport()->x() + 20, frame->LineGrid->viewport()->y() + 5}; }
    // Names of the shown items' actions (or captions), "-" for a separator.
    static QStringList Items(const TMenuItem* root)
    {
        QStringList items;
        for (int i = 0; i < root->Count(); ++i) {
            const TMenuItem* item = root->Items(i);
            items += item->IsLine() ? QStringLiteral("-") : item->Action() ? item->Action()->Name() : item->Name();
        }
        return items;
    }
};

TEST_F(LineFrameMenu, TheMenusHoldTheirItemsInOrder)
{
    Load({});
    EXPECT_EQ(Items(frame->GridMenu->Items()), GridMenuItems);
    EXPECT_EQ(Items(frame->pm_SetupFields->Items()), QStringList({"SetupColumnsAction", "RestoreColumnsAction"}));
    // Items() returns action names and turns separators into dashes, so the names of the items
    // themselves are checked by position.
    EXPECT_EQ(frame->GridMenu->Items()->Items(0)->Name(), "ShowOneBLineDocMenuItem");
    EXPECT_EQ(frame->GridMenu->Items()->Items(36)->Name(), "N2");
    EXPECT_EQ(frame->GridMenu->Items()->Items(37)->Name(), "N3");
}

TEST_F(LineFrameMenu, TheClickPlaceChoosesTheMenuAndTheFocusedColumnItsCommands)
{
    LoadShown();
    frame->LineGrid->SetSelectedField(frame->cdsBLINESCOPE_IMAGEINDEX);
    RightClick(TitlePoint());
    EXPECT_EQ(frame->LineGrid->PopupMenu(), frame->pm_SetupFields);
    EXPECT_EQ(frame->CurCell().Y, 0);

    GoTo(1);
    RightClick(DataPoint());
    EXPECT_EQ(frame->LineGrid->PopupMenu(), frame->GridMenu);
    EXPECT_EQ(frame->CurCell().Y, 1);
    EXPECT_TRUE(frame->actLineScope->Visible());
    EXPECT_TRUE(frame->actLineScope->Checked());
    EXPECT_TRUE(frame->actLineScope->Enabled());
    EXPECT_FALSE(frame->actBring_Lim->Visible());

    // Only assignments brought: scope can only be taken off.
    GoTo(2);
    RightClick(DataPoint());
    EXPECT_FALSE(frame->actLineScope->Visible());
    EXPECT_TRUE(frame->actAllLineDescope->Visible());

    frame->LineGrid->SetSelectedField(frame->cdsBBRING_LIM_ASS_IMAGEINDEX);
    GoTo(1);
    RightClick(DataPoint());
    EXPECT_FALSE(frame->actAllLineDescope->Visible());
    EXPECT_TRUE(frame->actBring_Lim->Visible() && frame->actBring_Lim->Checked());
    EXPECT_TRUE(frame->actBring_Ass->Visible() && frame->actBring_Ass->Checked());
}

TEST_F(LineFrameMenu, OpeningAMenuRefreshesTheDocumentAndCreateCommands)
{
    LoadShown();
    frame->SetBudgetLinesChanged(true);
    frame->pm_SetupFields->PreparePopup();
    EXPECT_FALSE(frame->SetupColumnsAction->Visible());
    frame->SetBudgetLinesChanged(false);
    // Hidden by the popup of one menu while the lines were changed, the action has to come back
    // through the popup of the other, so both must refresh it.
    frame->GridMenu->PreparePopup();
    EXPECT_TRUE(frame->SetupColumnsAction->Visible());
    EXPECT_FALSE(frame->ShowOneBLineDocAction->Visible());   // no show-documents callback
}

TEST_F(LineFrameMenu, TheHostReadsAndLocatesLines)
{
    Load({{1, {{"LINESCOPE", "1"}}}, {2, {{"LINESCOPE", "0"}}}});
    EXPECT_TRUE(frame->GetFieldNames().startsWith("ID;VERSION;LINEGROUP_CODE;"));
    EXPECT_TRUE(frame->GetFieldNames().split(u';').contains("KFSR_CODE"));

    EXPECT_TRUE(frame->Select("KFSR_CODE", Variant(QStringLiteral("0102"))));
    EXPECT_EQ(frame->GetFieldValues("ID").ToString(), "2");
    // One name yields the bare value; several yield an array in the order of the names, so At(1)
    // is LINESCOPE.
    const Variant values = frame->GetFieldValues("ID;LINESCOPE;KFSR_CODE");
    ASSERT_TRUE(values.IsArray());
    ASSERT_EQ(values.ArrayCount(), 3);
    EXPECT_EQ(values.At(0).ToString(), "2");
    EXPECT_EQ(values.At(1).ToString(), "0");
    EXPECT_EQ(values.At(2).ToString(), "0102");

    Variant key = Variant::Array({Variant(qint64(11)), Variant(QStringLiteral("0101"))});
    EXPECT_TRUE(frame->Select("RECIPIENT_ID;KFSR_CODE", key));
    EXPECT_EQ(frame->cdsBID->AsLargeInt(), 1);
    EXPECT_FALSE(frame->Select("KFSR_CODE", Variant(QStringLiteral("0199"))));
    EXPECT_EQ(frame->cdsBID->AsLargeInt(), 1);
    // No partial match: the values are compared whole.
    EXPECT_FALSE(frame->Select("KFSR_CODE", Variant(QStringLiteral("010"))));
    // On a closed dataset Select answers false instead of throwing.
    frame->cdsB->Close();
    EXPECT_FALSE(frame->Select("KFSR_CODE", Variant(QStringLiteral("0101"))));
}

} // namespace

// The lines grid's view settings: the budget profile, the frame parameters of
// the filter panel, the set-up run and its refusal, the saved column layout,
// the filter of deleted and zero lines, and the set-up dialog's apply.
#include "LineFrameFixture.h"

#include "Quarn2Veskar/Budget_dm.h"
#include "Veskar/ColorBox.h"
#include "Veskar/ListSelect_Frame.h"
#include "Veskar/ReferenceEdit.h"
#include "Veskar/StdCtrls.h"
#include "budget_lines/ExpBudgetSetup_Form.h"
#include "budget_lines/ExpFilter_Frame.h"
#include "budget_lines/TermSetup_Frame.h"
#include "rtl/Exceptions.h"

#include <QComboBox>

namespace {

using namespace LineFixture;

// The two keys differ in the recipient number, so the filter test can name a line by RECIPIENT_ID
// alone: 11 for KeyA, 12 for KeyB.
const TKey KeyA{11, "0102", "851"};
const TKey KeyB{12, "0103", "244"};

class LineFrameViewSettings : public LineFrameFixture
{
protected:
    // Turns on UseEditorSetup, which the tests that open or read the set-up dialog rely on. The
    // mode is passed through because some tests need emNone.
    TLineFrame* WithSetup(TEditMode mode = emAss)
    {
        TOptions options;
        options.UseEditorSetup = true;
        return NewFrame(mode, options);
    }
    // Names come in grid order, so comparing two results checks the order of the visible columns
    // as well as which ones are visible.
    static QStringList Shown(TLineFrame* frame)
    {
        QStringList names;
        const TNColumns& columns = frame->LineGrid->Columns();
        for (int i = 0; i < columns.Count(); ++i)
            if (columns[i]->Visible())
                names += columns[i]->FieldName();
        return names;
    }
    // A column missing from the grid counts as hidden. Where false is expected, a check that the
    // column was shown earlier tells the two apart.
    static bool IsShown(TLineFrame* frame, const QString& name)
    {
        const TNColumn* column = frame->LineGrid->Columns().ColumnByName(name);
        return column && column->Visible();
    }
};

TEST_F(LineFrameViewSettings, ProfileGivesTheStoresTheLineKeyAndTheGridItsFirstColumns)
{
    TLineFrame* frame = NewFrame(emAss);
    // For each key field a store needs the field itself, a parameter of the same name and a list
    // parameter: KFSR_CODE goes with KFSR_CODE_LIST.
    for (TNDataStore* store : {frame->OriginStore, frame->OriginStoreDoc, frame->OriginStoreLimDoc, frame->EditingStore})
        for (const QString& name : LineKeyFields()) {
            EXPECT_NE(store->FieldData().Find(name), nullptr) << name.toStdString();
            EXPECT_NE(store->Params().Find(name), nullptr) << name.toStdString();
            EXPECT_NE(store->Params().Find(name + "_LIST"), nullptr) << name.toStdString();
        }
    EXPECT_EQ(frame->OriginStoreDoc->IndexFields(), "RECIPIENT_ID;KFSR_CODE;KVR_CODE");
    EXPECT_EQ(frame->OriginStoreLimDoc->IndexFields(), "RECIPIENT_ID;KFSR_CODE;KVR_CODE");
    // Both data sets have the key field, but it is visible in cdsB and hidden in cdsI.
    EXPECT_TRUE(frame->cdsB->FieldByName("KFSR_CODE")->Visible());
    EXPECT_FALSE(frame->cdsI->FieldByName("KFSR_CODE")->Visible());
    const TNColumns& columns = frame->LineGrid->Columns();
    // The key columns stand first, in the order of LineKeyFields(). Each is at least as wide as
    // its caption, and the hint repeats that caption.
    for (int i = 0; i < LineKeyFields().size(); ++i) {
        EXPECT_EQ(columns[i]->FieldName(), LineKeyFields()[i]);
        EXPECT_EQ(columns[i]->Title().Hint, columns[i]->Title().Caption);
        EXPECT_GE(columns[i]->Width(), TestHost().TextMetrics().textWidth(QFont(), columns[i]->Title().Caption));
    }
    // Applying again changes nothing.
    const int count = columns.Count();
    frame->ApplyProfile();
    // columns is a reference to the live collection while count is a copy taken earlier, so a key
    // column added twice would show up here.
    EXPECT_EQ(columns.Count(), count);
}

TEST_F(LineFrameViewSettings, FrameParamsRoundTripAndTheEmptyList)
{
    TLineFrame* frame = NewFrame(emNone);
    // The value holds the plain codes and the text what the user sees. They are set to different
    // strings so that a mix-up of the two on saving or loading would fail the test.
    frame->FilterFrame->KFSR_CODE->SetValue(Variant("0102,0103"));
    frame->FilterFrame->KFSR_CODE->SetText("01.02,01.03");
    frame->FilterFrame->chbKFSR->SetChecked(true);
    frame->FilterFrame->cbxEstype->setCurrentIndex(2);
    frame->FilterAction->SetChecked(true);
    TStringList params;
    frame->GetFrameParams(&params);
    // Check boxes and the panel's visibility are written as "1", the combo box as its index. Each
    // key carries the LineFrame prefix.
    EXPECT_EQ(params.Values("LineFrame.Filter.KFSR_CODE"), "0102,0103");
    EXPECT_EQ(params.Values("LineFrame.Filter.chbKFSR"), "1");
    EXPECT_EQ(params.Values("LineFrame.Filter.cbxEstype"), "2");
    EXPECT_EQ(params.Values("LineFrame.Filter_Show"), "1");

    TLineFrame* other = NewFrame(emNone);
    other->SetFrameParams(&params);
    EXPECT_EQ(other->FilterFrame->KFSR_CODE->Value().ToString(), "0102,0103");
    EXPECT_EQ(other->FilterFrame->KFSR_CODE->Text(), "01.02,01.03");
    EXPECT_TRUE(other->FilterFrame->chbKFSR->Checked());
    EXPECT_EQ(other->FilterFrame->cbxEstype->currentIndex(), 2);
    EXPECT_TRUE(other->FilterAction->Checked());
    EXPECT_FALSE(other->FilterPanel->isHidden());
    // Equal store parameters show that the restored filter reaches the data request, not just the
    // controls.
    EXPECT_EQ(other->getDataStoreParams(), frame->getDataStoreParams());

    // No saved keys: the controls stay, the panel hides; so do bad values.
    for (const char* text : {"", "LineFrame.Filter_Show=abc,LineFrame.Filter.cbxEstype=x,Unknown=1"}) {
        TStringList empty;
        empty.SetCommaText(text);
        other->SetFrameParams(&empty);
        // A missing Filter_Show and the unreadable "abc" both count as off, while the codes
        // restored earlier stay in the control.
        EXPECT_FALSE(other->FilterAction->Checked()) << text;
        EXPECT_TRUE(other->FilterPanel->isHidden()) << text;
        EXPECT_EQ(other->FilterFrame->KFSR_CODE->Value().ToString(), "0102,0103") << text;
    }
    // A null list is accepted and leaves the panel hidden, as an empty list does.
    other->SetFrameParams(nullptr);
    EXPECT_TRUE(other->FilterPanel->isHidden());
}

TEST_F(LineFrameViewSettings, SetupIsRefusedWhileLinesAreChangedAndCancelChangesNothing)
{
    TLineFrame* frame = WithSetup();
    int termEvents = 0;
    int afterEvents = 0;
    frame->OnTermListChangedEvent = [&](const TTerms&) { ++termEvents; };
    frame->OnAfterCallSetupEvent = [&](TComponent*) { ++afterEvents; };

    frame->SetBudgetLinesChanged(true);
    // The update handler is called by hand, so the action's state is worked out at this point of
    // the test.
    frame->SetupColumnsActionUpdate(frame->SetupColumnsAction);
    EXPECT_FALSE(frame->SetupColumnsAction->Enabled());
    EXPECT_FALSE(frame->CallSetup());
    // The refusal comes before the dialog opens: the runner has recorded no modal run.
    EXPECT_TRUE(TestHost().ModalRunner().Runs().isEmpty());

    frame->SetBudgetLinesChanged(false);
    frame->SetupColumnsActionUpdate(frame->SetupColumnsAction);
    EXPECT_TRUE(frame->SetupColumnsAction->Enabled());
    const QStringList before = Shown(frame);
    // The handler acts as the user while the dialog is open, and its return value is the modal
    // result: 2 cancels, 1 accepts.
    TestHost().ModalRunner().QueueHandler([frame](QWidget*) {
        frame->EditorSetup()->cbxHideNullLines->SetChecked(true);
        frame->EditorSetup()->fr_YearTermSetup->cbVisTerms->ClickCheck(0);
        return 2;
    });
    EXPECT_FALSE(frame->CallSetup());
    EXPECT_EQ(Shown(frame), before);
    EXPECT_FALSE(frame->FilterFrame->HideNullLines());
    // The counters can only grow, so a sum of zero means that neither event fired, in the refused
    // call or in the cancelled one.
    EXPECT_EQ(termEvents + afterEvents, 0);

    TestHost().ModalRunner().QueueHandler([frame](QWidget*) {
        frame->EditorSetup()->cbxHideNullLines->SetChecked(true);
        frame->EditorSetup()->cbxNegativeAmtColor->SetSelected(clRed);
        return 1;
    });
    EXPECT_TRUE(frame->CallSetup());
    EXPECT_TRUE(frame->FilterFrame->HideNullLines());
    EXPECT_EQ(frame->NegativeAmtColor(), clRed);
    // The accepting handler ticks no term, yet the term event is expected once, as is the event
    // after the set-up.
    EXPECT_EQ(termEvents, 1);
    EXPECT_EQ(afterEvents, 1);
    TStringList params;
    params.SetCommaText(frame->getDataStoreParams());
    EXPECT_EQ(params.Values("NOT_NULL"), "1");

    // A frame that already has its set-up takes no other one, not even the same object again.
    EXPECT_THROW(frame->SetEditorSetup(frame->EditorSetup()), Exception);
}

TEST_F(LineFrameViewSettings, LoadColumnsRestoresVisibilityAndOrderAfterMovesAndHides)
{
    TLineFrame* frame = NewFrame(emAss);
    TNColumns& columns = frame->LineGrid->Columns();
    // This saved layout is what LoadColumns must bring back, so it has to be taken before the
    // columns are moved and hidden.
    frame->SaveColumns();
    const QStringList saved = Shown(frame);
    columns.Move(0, columns.Count() - 1);
    columns.ColumnByName("KFSR_CODE")->SetVisible(false);
    columns.ColumnByName(saved[3])->SetVisible(false);
    TNColumn* hidden = nullptr;
    // Looks for a column that was hidden from the start. The check against saved skips the two
    // columns hidden just above. Once shown, it tests that loading also hides what was not in the
    // layout.
    for (int i = 0; i < columns.Count() && !hidden; ++i)
        if (!columns[i]->Visible() && !saved.contains(columns[i]->FieldName()))
            hidden = columns[i];
    ASSERT_NE(hidden, nullptr);
    hidden->SetVisible(true);
    frame->LoadColumns();
    EXPECT_EQ(Shown(frame), saved);
    // Shown() skips hidden columns, so it can't tell whether one stands between the visible ones.
    // This loop can: the saved columns must fill positions 0, 1, 2 and so on without a gap.
    for (int i = 0; i < saved.size(); ++i)
        EXPECT_EQ(columns[i]->FieldName(), saved[i]);
}

TEST_F(LineFrameViewSettings, FilterRecordHidesDeletedLinesAndZeroLinesWhenAsked)
{
    AddLine(5, KeyA, {{"ASSIGN_AMT20", "100"}});
    AddLine(6, KeyB, {});
    AddLine(7, {13, "0104", "111"}, {{"ASSIGN_AMT21", "-3"}});
    TLineFrame* frame = NewFrame(emAss);
    frame->RefreshData(EstimateID, false);
    // A local line without an ID, known by its key.
    frame->cdsB->Append();
    frame->cdsB->FieldByName("RECIPIENT_ID")->SetAsString("14");
    frame->cdsB->FieldByName("KFSR_CODE")->SetAsString("0105");
    frame->cdsB->FieldByName("KVR_CODE")->SetAsString("222");
    frame->cdsB->Post();

    // deleted is one entry for DeletedRows(): a line's ID, or its key as "recipient,KFSR,KVR" for
    // a line without an ID. For example, "7" with hideNull drops recipient 13 as deleted and 12 as
    // a zero line, leaving 11 and 14. "abc" matches no line.
    struct TCase { const char* deleted; bool hideNull; QStringList shown; };
    const TCase cases[] = {
        {"", false, {"11", "12", "13", "14"}},
        {"5", false, {"12", "13", "14"}},
        {"14,0105,222", false, {"11", "12", "13"}},
        {"6", false, {"11", "13", "14"}},
        {"", true, {"11", "13", "14"}},   // line 6 has no amounts; the new line stays
        {"7", true, {"11", "14"}},
        {"abc", false, {"11", "12", "13", "14"}},
    };
    for (const TCase& c : cases) {
        // Cleared for each case, or the entry of the case before would go on hiding its line.
        frame->DeletedRows()->Clear();
        if (*c.deleted)
            frame->DeletedRows()->Add(QString::fromUtf8(c.deleted));
        frame->FilterFrame->SetHideNullLines(c.hideNull);
        frame->cdsB->SoftRefresh();
        QStringList shown;
        for (frame->cdsB->First(); !frame->cdsB->Eof(); frame->cdsB->Next())
            shown += frame->cdsB->FieldByName("RECIPIENT_ID")->AsString();
        // Sorting makes the comparison independent of the row order. The numbers all have two
        // digits, so text order equals numeric order.
        shown.sort();
        EXPECT_EQ(shown, c.shown) << c.deleted << " " << c.hideNull;
    }
}

TEST_F(LineFrameViewSettings, SetupApplyHidesAYearAndAColumnAndTheSettingsComeBack)
{
    {
        TLineFrame* frame = WithSetup(emNone);
        Tfrm_ExpBudgetSetup* setup = frame->EditorSetup();
        ASSERT_NE(setup, nullptr);
        EXPECT_EQ(setup->Caption(), "Настройка просмотра");
        EXPECT_TRUE(setup->lblAutoShowLevel->isHidden());
        EXPECT_TRUE(setup->TabVisible(setup->tbsYearTerm));
        EXPECT_TRUE(IsShown(frame, "ASSIGN_AMT2"));
        // The term column cannot leave the column list directly.
        setup->fr_GridSetupList->UnselectItems({"ASSIGN_AMT2"});
        EXPECT_TRUE(setup->fr_GridSetupList->IsSelected("ASSIGN_AMT2"));

        TestHost().ModalRunner().QueueHandler([setup](QWidget*) {
            // Items count from 0 and the year columns from 1, so item 1 governs ASSIGN_AMT2 and
            // DISTRIB_AMT2. One tick hides both.
            setup->fr_YearTermSetup->cbVisTerms->ClickCheck(1);   // the second year
            setup->fr_GridSetupList->UnselectItems({"KVR_CODE"});
            return 1;
        });
        ASSERT_TRUE(frame->CallSetup());
        EXPECT_FALSE(IsShown(frame, "ASSIGN_AMT2"));
        EXPECT_FALSE(IsShown(frame, "DISTRIB_AMT2"));
        EXPECT_TRUE(IsShown(frame, "ASSIGN_AMT1"));
        EXPECT_FALSE(IsShown(frame, "KVR_CODE"));
        // A hidden amount is not asked of the server.
        EXPECT_TRUE(frame->EditingStore->FieldData().Find("ASSIGN_AMT2")->LocalOnly);
        // The first year's amount stays visible, so it must still be requested.
        EXPECT_FALSE(frame->EditingStore->FieldData().Find("ASSIGN_AMT1")->LocalOnly);
    }
    // A second window with the saved settings.
    TLineFrame* again = WithSetup(emNone);
    EXPECT_FALSE(IsShown(again, "ASSIGN_AMT2"));
    EXPECT_FALSE(IsShown(again, "KVR_CODE"));
    // The third year shows that the saved settings dropped just the year that was unticked.
    EXPECT_TRUE(IsShown(again, "ASSIGN_AMT3"));
    EXPECT_FALSE(again->EditorSetup()->fr_YearTermSetup->cbVisTerms->Checked(1));

    // Back to the defaults.
    again->RestoreAll();
    again->EditorSetup()->RestoreDefaults();
    // RestoreDefaults() works on the dialog. Apply() follows it before the grid is read.
    again->EditorSetup()->Apply();
    EXPECT_TRUE(IsShown(again, "ASSIGN_AMT2"));
}

} // namespace

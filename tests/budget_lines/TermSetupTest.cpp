// The term tabs of the view set-up and the dialog's own settings: visible
// terms and columns after ticks, locks, "Выделить все"/"Отменить все" and
// restore; the form parameters with missing, "NULL", quoted and bad values;
// named profiles.
#include "LineFrameFixture.h"

#include "Veskar/ColorBox.h"
#include "Veskar/ListSelect_Frame.h"
#include "Veskar/StdCtrls.h"
#include "budget_lines/ExpBudgetSetup_Form.h"
#include "budget_lines/TermSetup_Frame.h"
#include "Quarn2Veskar/ProfileSetup_Frame.h"
#include "rtl/StringList.h"

#include <memory>

namespace {

using namespace LineFixture;

// Lets a unique_ptr hold the frame: a frame is given back through TComponent::Free, so the default
// delete must not be used on it.
struct TFrameDeleter
{
    void operator()(Tfr_TermSetup* frame) const { TComponent::Free(frame); }
};

// Two kinds of test share this class: some build a single term frame with Frame(), others open a
// line frame with its editor set-up and work on the term tabs inside the dialog.
class TermSetup : public LineFrameFixture
{
protected:
    // A frame of the kind over the fixture's terms and templates, plus a change twin.
    std::unique_ptr<Tfr_TermSetup, TFrameDeleter> Frame(int kind)
    {
        TTermColumns columns = BudgetClientSetup::TermColumns();
        // The twin goes into a local copy of the columns at position 5, which lists it right after
        // the column it belongs to. Its caption has a %s between two blanks; the column list fills
        // it with nothing, so the expected text further down has two blanks before "(Изменение)".
        columns.insert(5, {QStringLiteral("DPLAN_AMT%d"), QStringLiteral("Кассовый прогноз %s (Изменение)"), tkMonth, true});
        std::unique_ptr<Tfr_TermSetup, TFrameDeleter> frame(Create<Tfr_TermSetup>(nullptr));
        frame->OnChange = [this](TComponent*) { ++changes; };
        frame->Init(ExpenseDM->GetTerms(), columns, kind);
        return frame;
    }
    // Gives the ticked items in list order and adds "*" to an item that is disabled, so one
    // comparison checks ticks and locks together. "Февраль*" is ticked and locked. An item that is
    // locked but not ticked does not appear, so such a lock needs a check of its own with
    // ItemEnabled.
    static QStringList Ticked(const TCheckListBox* list)
    {
        QStringList texts;
        for (int i = 0; i < list->Count(); ++i)
            if (list->Checked(i))
                texts += list->ItemText(i) + (list->ItemEnabled(i) ? "" : "*");
        return texts;
    }
    static QStringList Lines(const TStringList* list)
    {
        QStringList lines;
        for (int i = 0; i < list->Count(); ++i)
            lines += (*list)[i];
        return lines;
    }
    int changes = 0;
};

TEST_F(TermSetup, TicksGiveTheVisibleColumnsApplyKeepsThemRestoreGoesBack)
{
    // The order is column by column, and within a column term by term. Visible columns keep this
    // order whatever the order of the clicks.
    auto year = Frame(tkYear);
    EXPECT_EQ(Lines(year->UsedCols()), QStringList({"ASSIGN_AMT1", "ASSIGN_AMT2", "ASSIGN_AMT3", "DISTRIB_AMT1",
                                                   "DISTRIB_AMT2", "DISTRIB_AMT3"}));
    EXPECT_TRUE(Ticked(year->cbVisTerms).isEmpty());   // nothing applied yet
    struct TStep { const char* list; int item; QStringList visCols; };
    const TStep steps[] = {
        {"terms", 0, {}},
        {"cols", 1, {"DISTRIB_AMT1"}},
        {"terms", 2, {"DISTRIB_AMT1", "DISTRIB_AMT3"}},
        {"cols", 0, {"ASSIGN_AMT1", "ASSIGN_AMT3", "DISTRIB_AMT1", "DISTRIB_AMT3"}},
        {"terms", 0, {"ASSIGN_AMT3", "DISTRIB_AMT3"}},
    };
    // The steps build on one another, since a click toggles an item. The result is every ticked
    // column for every ticked term: terms 0 and 2 with column 1 give DISTRIB_AMT1 and
    // DISTRIB_AMT3. The first step ticks a term while no column is ticked, so nothing is visible.
    // The last one clicks term 0 again and takes the fields ending in 1 away.
    for (const TStep& s : steps) {
        (QByteArray(s.list) == "terms" ? year->cbVisTerms : year->cbVisCols)->ClickCheck(s.item);
        EXPECT_EQ(Lines(year->VisCols()), s.visCols) << s.list << s.item;
    }
    EXPECT_TRUE(year->Changed());
    // The update handler is called directly, so the action's state is worked out from the ticks as
    // they are now, still unapplied.
    year->actRestoreUpdate(year->actRestore);
    EXPECT_TRUE(year->actRestore->Enabled());
    year->Apply();
    EXPECT_EQ(Lines(year->VisibleTerms()), QStringList({"2027 год"}));
    // The list has one entry, at position 0, but its object is 2, because 2027 is the third of the
    // three years.
    EXPECT_EQ(year->VisibleTerms()->Objects(0).AsInteger(), 2);   // the index in the terms
    EXPECT_EQ(Lines(year->VisibleColumns()), QStringList({"Лимиты", "Ассигнования"}));
    // IsVisibleColumn follows the ticks at once, without Apply. Restore then drops this tick and
    // returns to the state last applied, with 2027 alone.
    year->cbVisTerms->ClickCheck(1);
    EXPECT_TRUE(year->IsVisibleColumn("ASSIGN_AMT2"));
    year->actRestoreExecute(year->actRestore);
    EXPECT_FALSE(year->IsVisibleColumn("ASSIGN_AMT2"));
    EXPECT_EQ(Ticked(year->cbVisTerms), QStringList({"2027 год"}));
    EXPECT_FALSE(year->Changed());
}

TEST_F(TermSetup, CurrentTermsAndEditColumnsAreTickedAndLocked)
{
    auto month = Frame(tkMonth);
    // Ticks everything first, so that the following checks show which of the ticks the edit mode
    // locks and which it leaves free.
    month->SetShowAllColumns(true);
    month->Restore();
    month->SetEditMode(emLim);
    EXPECT_EQ(Ticked(month->cbVisCols), QStringList({"Кассовый прогноз*", "Кассовый план"}));
    // Change mode adds the twin of the edited column, ticked and locked like the column itself.
    // Leaving the mode must take that tick away again and leave the other two as they were.
    month->SetChangeMode(true);
    EXPECT_EQ(Ticked(month->cbVisCols), QStringList({"Кассовый прогноз*", "Кассовый прогноз  (Изменение)*", "Кассовый план"}));
    month->SetChangeMode(false);
    EXPECT_EQ(Ticked(month->cbVisCols), QStringList({"Кассовый прогноз*", "Кассовый план"}));
    month->cbVisCols->ClickCheck(0);   // locked: the click is ignored
    // The number at the end of the field is the term's: 31 is Февраль and 32 is Март below, so 30
    // is the month before them. Had the click unticked the locked column, this field would be
    // gone.
    EXPECT_TRUE(month->IsVisibleColumn("PLAN_AMT30"));

    month->SetShowAllColumns(false);
    // Clears what the first half left. No term is ticked after this, so a tick seen below comes
    // from SetCurrentTerm.
    month->GetDefaults();
    month->Restore();
    month->SetCurrentTerm(31);
    EXPECT_EQ(Ticked(month->cbVisTerms), QStringList({"Февраль*"}));
    EXPECT_EQ(Lines(month->VisibleTerms()), QStringList({"Февраль"}));   // applied at once
    // A negative number names no term, and the lock set before stays where it is.
    month->SetCurrentTerm(-1);
    EXPECT_EQ(Ticked(month->cbVisTerms), QStringList({"Февраль*"}));
    month->SetCurrentTerm(32);   // the old lock goes, the old tick with it
    EXPECT_EQ(Ticked(month->cbVisTerms), QStringList({"Март*"}));

    auto year = Frame(tkYear);
    // One of the three entries counts. Number 2 is the year 2026; 31 is a month and so of another
    // kind than this frame, and 9 is a year that is not among the frame's terms.
    year->SetCurrentTerms({{"x", 2, tkYear, 0}, {"y", 31, tkMonth, 0}, {"z", 9, tkYear, 0}});
    EXPECT_EQ(Ticked(year->cbVisTerms), QStringList({"2026 год*"}));
    // An empty list acts like -1 for a single term: the lock and its tick stay.
    year->SetCurrentTerms({});
    EXPECT_EQ(Ticked(year->cbVisTerms), QStringList({"2026 год*"}));
}

TEST_F(TermSetup, SelectAllAndNoneWorkOnTheActiveTabKeepLocksAndReachTheColumnList)
{
    TOptions options;
    options.UseEditorSetup = true;
    TLineFrame* frame = NewFrame(emAss, options);
    Tfrm_ExpBudgetSetup* setup = frame->EditorSetup();
    // Locks Апрель on the month tab, which gives "Отменить все" a tick that it has to keep.
    frame->SetCurrentMonthTerm(33);
    // The active page decides which tab the two menu commands work on, so it must be set before
    // they are clicked.
    setup->SetActivePage(setup->tbsMonthTerm);
    setup->UnCheckAllClick(setup->UnCheckAll);
    EXPECT_EQ(Ticked(setup->fr_MonthTermSetup->cbVisTerms), QStringList({"Апрель*"}));
    // The year tab is not the active one: as many years are ticked as there are items, so clearing
    // the months did not touch it.
    EXPECT_EQ(setup->fr_YearTermSetup->cbVisTerms->Count(), Ticked(setup->fr_YearTermSetup->cbVisTerms).size());
    // The column list has followed without a call of Apply. The field of the locked month 33 stays
    // selected, that of month 34 goes with its tick.
    EXPECT_TRUE(setup->fr_GridSetupList->IsSelected("PLAN_AMT33"));
    EXPECT_FALSE(setup->fr_GridSetupList->IsSelected("PLAN_AMT34"));
    setup->CheckAllClick(setup->CheckAll);
    EXPECT_EQ(Ticked(setup->fr_MonthTermSetup->cbVisTerms).size(), 12);
    EXPECT_TRUE(setup->fr_GridSetupList->IsSelected("PLAN_AMT34"));
    EXPECT_EQ(setup->PeriodMenu->Items()->Items(0)->Caption(), "Выделить все");
    EXPECT_EQ(setup->PeriodMenu->Items()->Items(1)->Caption(), "Отменить все");
}

TEST_F(TermSetup, TheGridsChangeModeReachesTheTermTabs)
{
    TOptions options;
    options.UseEditorSetup = true;
    TLineFrame* frame = NewFrame(emLim, options);
    Tfrm_ExpBudgetSetup* setup = frame->EditorSetup();
    TCheckListBox* months = setup->fr_MonthTermSetup->cbVisCols;
    // The twin is found by its caption, so the test does not depend on its position in the list.
    // The assertion after the loop ends the test before -1 could be used as an index.
    int twin = -1;
    for (int i = 0; i < months->Count(); ++i)
        if (months->ItemText(i).contains("(Изменение)"))
            twin = i;
    ASSERT_GE(twin, 0);
    // The twin of the edited column is locked, ticked exactly in change mode.
    EXPECT_FALSE(months->ItemEnabled(twin));
    // The mode is set on the line frame, not on the dialog. It has to pass to the month tab and on
    // to the dialog's column list, where the twin's field DPLAN_AMT33 becomes selected.
    frame->SetChangeMode(true);
    EXPECT_TRUE(months->Checked(twin));
    EXPECT_FALSE(months->ItemEnabled(twin));
    EXPECT_TRUE(setup->fr_GridSetupList->IsSelected("DPLAN_AMT33"));
    // Only the twin goes. The field of the edited column itself, PLAN_AMT33, must stay selected.
    frame->SetChangeMode(false);
    EXPECT_FALSE(months->Checked(twin));
    EXPECT_FALSE(setup->fr_GridSetupList->IsSelected("DPLAN_AMT33"));
    EXPECT_TRUE(setup->fr_GridSetupList->IsSelected("PLAN_AMT33"));
}

TEST_F(TermSetup, FormParamsReadBackWithDefaultsForWhatIsMissingOrBad)
{
    TOptions options;
    options.UseEditorSetup = true;
    TLineFrame* frame = NewFrame(emNone, options);
    Tfrm_ExpBudgetSetup* setup = frame->EditorSetup();
    struct TCase
    {
        QStringList lines;
        bool hideNull;
        TColor color;
        int yearTicks;
        int monthTicks;
    };
    // A missing key and the value NULL differ: with no lines all 3 years and 12 months are ticked,
    // while NULL for the year terms and their columns leaves no year. The colour 255 is clRed,
    // since the low byte of a TColor is red. In the text with Март the quotes make "Март;Нет" one
    // caption, which matches no month, so Май alone is left.
    const TCase cases[] = {
        {{}, false, clWindowText, 3, 12},
        {{"VisibleYearTerms=NULL", "VisibleYearTermColumns=NULL"}, false, clWindowText, 0, 12},
        {{"HideNullLines=1", "NegativeAmtColor=255", "VisibleYearTerms=\"2026 год\"", "VisibleYearTermColumns=Лимиты"},
         true, clRed, 1, 12},
        // A saved caption that no longer exists is dropped.
        {{"HideNullLines=abc", "NegativeAmtColor=abc", "VisibleMonthTerms=\"Март;Нет\";Май", "VisibleMonthTermColumns=NULL"},
         false, clWindowText, 3, 1},
        // Cut short: what can be read.
        {{"VisibleYearTerms=\"2026 год", "VisibleYearTermColumns=Лимиты"}, false, clWindowText, 1, 12},
        // Only the terms saved: the columns' key is missing, so every term and column shows.
        {{"VisibleYearTerms=NULL"}, false, clWindowText, 3, 12},
    };
    for (const TCase& c : cases) {
        const std::string name = c.lines.join(' ').toStdString();
        // The dialog is used again for each case. Switching this off on the three tabs makes sure
        // that a full list comes from reading the parameters and is not left from the case before.
        for (Tfr_TermSetup* f : {setup->fr_YearTermSetup, setup->fr_MonthTermSetup, setup->fr_CurYearTermSetup})
            f->SetShowAllColumns(false);
        TStringList params;
        for (const QString& line : c.lines)
            params.Add(line);
        setup->SetFormParams(params);
        EXPECT_EQ(setup->HideNullLines(), c.hideNull) << name;
        EXPECT_EQ(setup->NegativeAmtColor(), c.color) << name;
        EXPECT_EQ(Ticked(setup->fr_YearTermSetup->cbVisTerms).size(), c.yearTicks) << name;
        EXPECT_EQ(Ticked(setup->fr_MonthTermSetup->cbVisTerms).size(), c.monthTicks) << name;
    }
    // Captions with blanks and delimiters survive the text.
    setup->fr_MonthTermSetup->cbVisTerms->SetChecked(0, false);
    setup->Apply();
    TStringList written;
    setup->GetFormParams(written);
    EXPECT_EQ(written.Values("VisibleYearTermColumns"), "Лимиты;Ассигнования");
    // The last case has left all three years ticked. A caption with a blank is written in quotes
    // and the items are joined by semicolons; the one-word captions of the columns above need no
    // quotes.
    EXPECT_EQ(written.Values("VisibleYearTerms"), "\"2025 год\";\"2026 год\";\"2027 год\"");
    EXPECT_EQ(written.Values("HideNullLines"), "0");
    EXPECT_EQ(written.Values("NegativeAmtColor"), QString::number(clWindowText));
    TStringList defaults;
    // The defaults leave the key out instead of writing all the captions. As the first case of the
    // table shows, a missing key reads back as everything visible.
    setup->GetDefaultFormParams(defaults);
    EXPECT_EQ(defaults.IndexOfName("VisibleYearTerms"), -1);
}

TEST_F(TermSetup, ProfilesKeepTheSettingsAndOneNamingUnknownColumnsIsRefused)
{
    TOptions options;
    options.UseEditorSetup = true;
    TLineFrame* frame = NewFrame(emNone, options);
    Tfrm_ExpBudgetSetup* setup = frame->EditorSetup();
    // All the years are ticked at the start, so this click takes the third one off.
    setup->fr_YearTermSetup->cbVisTerms->ClickCheck(2);
    setup->cbxHideNullLines->SetChecked(true);
    setup->fr_ProfileSetup->SetNewProfileName("Без третьего года");
    // Saves the settings as they stand under the new name. The field of the unticked year is no
    // longer selected in the column list.
    setup->fr_ProfileSetup->actAdd->Execute();
    EXPECT_FALSE(setup->fr_GridSetupList->IsSelected("ASSIGN_AMT3"));

    // Moves the dialog away from the saved settings. Without this step the checks after actApply
    // would hold even if the profile did nothing.
    setup->RestoreDefaults();
    setup->Apply();
    EXPECT_TRUE(setup->fr_GridSetupList->IsSelected("ASSIGN_AMT3"));
    // The current profile is the one that actApply takes, so the test stops here if it cannot be
    // chosen.
    ASSERT_TRUE(setup->fr_ProfileSetup->SetCurrentProfile("Без третьего года"));
    setup->fr_ProfileSetup->actApply->Execute();
    EXPECT_TRUE(setup->HideNullLines());
    EXPECT_FALSE(setup->fr_GridSetupList->IsSelected("ASSIGN_AMT3"));
    // The profile has to reach the line grid too, not just the dialog's option and its column
    // list.
    EXPECT_FALSE(frame->LineGrid->Columns().ColumnByName("ASSIGN_AMT3")->Visible());

    // A profile kept by another set-up: a field this grid does not have.
    TStringList foreign;
    // The added line contains the delimiter itself, so DelimitedText puts it in quotes and it
    // reads back as one line, not two.
    foreign.SetDelimiter(';');
    foreign.Add("Columns=ID;NO_SUCH_FIELD");
    setup->fr_ProfileSetup->SetNewProfileName("Чужой");
    setup->fr_ProfileSetup->Add(foreign.DelimitedText());
    const int shown = frame->LineGrid->Columns().VisibleCount();
    // The answer must be waiting before Execute, because the message box is shown and answered
    // inside that call.
    TestHost().MessageBox().QueueAnswer(1);
    setup->fr_ProfileSetup->actApply->Execute();
    ASSERT_EQ(TestHost().MessageBox().Calls().size(), 1u);
    EXPECT_TRUE(TestHost().MessageBox().Calls()[0].Text.contains("NO_SUCH_FIELD"));
    // The refused profile changes nothing, although one of the two fields it names, ID, does
    // exist.
    EXPECT_EQ(frame->LineGrid->Columns().VisibleCount(), shown);
}

} // namespace

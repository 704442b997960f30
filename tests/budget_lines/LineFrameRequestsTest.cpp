// The per-line control requests of the lines grid: what each action sends, what
// it writes into the grid afterwards, and that a failed or refused request
// writes nothing.
#include "LineFrameFixture.h"

#include "budget_lines/ContractControls_Form.h"
#include "budget_lines/DirectionControls_Form.h"
#include "budget_lines/DisabledChecks_Form.h"
#include "budget_lines/YearLimitPeriods_Form.h"

#include "Brondal/Nerror.h"
#include "Quarn2Veskar/Budgconstraint.h"
#include "Quarn2Veskar/Quarn2Sys_dm.h"
#include "services/ModalRunner.h"
#include "xml/XmlCompare.h"

#include <functional>

namespace {

using namespace LineFixture;

// XmlDifference returns an empty string for equal documents, so a failure prints the difference
// itself and not two long texts.
#define EXPECT_XML_EQ(actual, expected) EXPECT_EQ(XmlDifference((actual), QString(expected)), QString())

// Queues the user's work in the next dialog of type T; ok = leave it with OK.
template <class T>
void ScriptDialog(std::function<void(T&)> work, bool ok = true, QString* input = nullptr)
{
    // The handler stands in for the user in the next modal dialog, so it must be queued before the
    // action that opens one.
    TestHost().ModalRunner().QueueHandler([work, ok, input](QWidget* form) {
        auto* dialog = dynamic_cast<T*>(form);
        // EXPECT_NE records the failure and goes on, so the null pointer needs its own way out; an
        // ASSERT can't be used in a lambda that returns int. mrCancel lets the action end as if
        // the user had left the dialog.
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return int(mrCancel);
        // Read before the work changes the dialog, so it holds what the action filled in.
        if (input)
            *input = dialog->GetXMLData();
        if (work)
            work(*dialog);
        if (!ok)
            return int(mrCancel);
        // The dialog's own OK action sets the modal result, so what is returned is the dialog's
        // verdict rather than an assumed mrOk.
        dialog->OkAction()->Execute();
        return dialog->ModalResult();
    });
}

// "x" checked, "?" mixed, "." unchecked, item by item.
QString States(const TfrmDirectionControls& dialog)
{
    QString text;
    // The three literals join into ".x?" before the index applies, so state 0 gives a dot, 1 an x
    // and 2 a question mark.
    for (int i = 0; i < dialog.clbDirectionClasses->Count(); ++i)
        text += "." "x" "?"[dialog.clbDirectionClasses->State(i)];
    return text;
}

// The request tests load lines, script the dialog, execute an action and compare three places: the
// server's request log, the editing store and the origin store. Negative IDs mark unsaved lines.
// Load starts a new frame and empties the log last, so Requests() holds what the action sent and
// nothing from the loading.
class LineFrameRequests : public LineFrameFixture
{
protected:
    // Saved lines 1 to 3 and the unsaved line -4, loaded in emNone.
    void Load(std::initializer_list<std::pair<qint64, TCells>> lines)
    {
        int n = 0;
        // The counter gives every line its own code, 0101, 0102 and so on, so lines of one load
        // differ in more than their ID.
        for (const auto& [id, cells] : lines)
            AddLine(id, {11, QStringLiteral("01%1").arg(++n, 2, 10, QChar('0')), "851"}, cells);
        frame = NewFrame(emNone);
        frame->RefreshData(EstimateID, true);
        Server().ClearLog();
    }
    void LoadFourLines()
    {
        Load({{1, {{"DISABLED_CHECKS", "1"}, {"DIRECTION_CONTROL", "3"}, {"CONGOODS", "0"}, {"YEAR_LIM_PERIOD", "2"}}},
              {2, {{"DISABLED_CHECKS", "2"}, {"DIRECTION_CONTROL", "6"}}},
              {3, {{"DISABLED_CHECKS", "0"}}},
              {-4, {{"DISABLED_CHECKS", "8"}}}});
    }

    void GoTo(qint64 id) { ASSERT_TRUE(frame->cdsB->Locate("ID", Variant(id))); }
    // A field of the line with this ID, in the editing store or the origin store.
    QString Value(qint64 id, const QString& field, TNDataStore* store = nullptr) const
    {
        return LineValue(store ? store : frame->EditingStore, id, field);
    }
    QStringList Requests() const { return Server().RequestLog(); }

    TLineFrame* frame = nullptr;
};

// ---- single-line writes -------------------------------------------------------------

struct TSingleCase
{
    const char* Name;
    std::function<void(TLineFrame&)> Execute;
    std::function<void()> Script;   // queues the dialog's work
    const char* DialogInput;        // what the dialog was given
    const char* Request;            // what went to the server
    std::vector<std::pair<const char*, const char*>> Written;   // fields of line 1 afterwards
};

std::vector<TSingleCase> SingleCases()
{
    return {
        {"disabled checks", [](TLineFrame& f) { f.actDisabledChecks->Execute(); },
         [] { ScriptDialog<TfrmDisabledChecks>([](auto& d) { d.SetChecks(0x5); }); },
         R"(<BUDGETLINE ID="1" DISABLED_CHECKS="1"/>)",
         R"(<BUDGETLINE action="change_checks" ID="1" DISABLED_CHECKS="5"/>)",
         {{"DISABLED_CHECKS", "5"}}},
        {"contract controls", [](TLineFrame& f) { f.actContractControls->Execute(); },
         [] { ScriptDialog<TfrmContractControls>([](auto& d) { d.SetConGoodsPrice(1); d.SetConStage(1); }); },
         R"(<BUDGETLINE ID="1" CONGOODS="0" CONGOODS_PRICE="" CONSTAGE=""/>)",
         R"(<BUDGETLINE action="change_contract_controls" ID="1" CONGOODS="1" CONGOODS_PRICE="1" CONSTAGE="1"/>)",
         {{"CONGOODS", "1"}, {"CONGOODS_PRICE", "1"}, {"CONSTAGE", "1"}}},
        {"year-limit period", [](TLineFrame& f) { f.actYearLimPeriod->Execute(); },
         [] { ScriptDialog<TfrmYearLimitPeriods>([](auto& d) { d.rgMain->SetItemIndex(0); }); },
         R"(<BUDGETLINE ID="1" YEAR_LIM_PERIOD="2"/>)",
         R"(<BUDGETLINE action="change_year_lim_period" ID="1" YEAR_LIM_PERIOD="0"/>)",
         {{"YEAR_LIM_PERIOD", "0"}}},
        {"direction control", [](TLineFrame& f) { f.actDirectionControl->Execute(); },
         [] {
             ScriptDialog<TfrmDirectionControls>([](auto& d) {
                 EXPECT_EQ(d.windowTitle(), "Контроль расходных обязательств");
                 // A list position is the bit number: 3 without bit 0 leaves 2, and bit 27 adds
                 // 134217728, which makes the 134217730 sent.
                 d.clbDirectionClasses->SetChecked(0, false);
                 d.clbDirectionClasses->SetChecked(27, true);
             });
         },
         R"(<BUDGETLINE DIRECTION_CONTROL="3"/>)",
         R"(<BUDGETLINE action="change_direction_control" ID="1" DIRECTION_CONTROL="134217730"/>)",
         {{"DIRECTION_CONTROL", "134217730"}}},
    };
}

TEST_F(LineFrameRequests, EachSingleLineActionSendsItsRequestThenWritesTheLine)
{
    // Run with the flag both down and up: these writes are already on the server, so they must
    // neither raise the flag nor clear it for other edits.
    for (const bool changedBefore : {false, true}) {
        for (const TSingleCase& c : SingleCases()) {
            SCOPED_TRACE(std::string(c.Name) + (changedBefore ? ", lines changed before" : ""));
            // The old frame goes first and the table is emptied, as LoadFourLines adds the same
            // IDs again.
            FFrames.clear();
            Server().Table(LinesProvider)->Clear();
            LoadFourLines();
            GoTo(1);
            frame->SetBudgetLinesChanged(changedBefore);
            c.Script();
            c.Execute(*frame);
            ASSERT_EQ(Requests().size(), 1);
            EXPECT_XML_EQ(Requests()[0], c.Request);
            for (const auto& [field, value] : c.Written) {
                EXPECT_EQ(Value(1, field), value) << field;
                // Mirrored into the store the grid is rebuilt from on a cancel.
                EXPECT_EQ(Value(1, field, frame->OriginStore), value) << field;
            }
            EXPECT_EQ(frame->cdsB->State(), dsBrowse);
            EXPECT_EQ(frame->cdsBID->AsLargeInt(), 1);
            EXPECT_EQ(frame->IsBudgetLinesChanged(), changedBefore);
            // A handler left in the queue would mean that the dialog didn't open.
            EXPECT_EQ(TestHost().ModalRunner().PendingHandlers(), 0);
        }
    }
}

TEST_F(LineFrameRequests, EachDialogIsFilledFromTheCurrentLine)
{
    LoadFourLines();
    GoTo(1);
    for (const TSingleCase& c : SingleCases()) {
        SCOPED_TRACE(c.Name);
        QString input;
        TestHost().ModalRunner().QueueHandler([&input](QWidget* form) {
            input = dynamic_cast<TStdObjectForm&>(*form).GetXMLData();
            return int(mrCancel);
        });
        // One load serves all the cases because each dialog is cancelled and the line stays as it
        // was.
        c.Execute(*frame);
        EXPECT_XML_EQ(input, c.DialogInput);
    }
    // Cancel sends nothing and writes nothing.
    EXPECT_TRUE(Requests().isEmpty());
    EXPECT_EQ(Value(1, "DISABLED_CHECKS"), "1");
}

TEST_F(LineFrameRequests, DisabledChecksOfAnUnsavedLineSendNothing)
{
    LoadFourLines();
    GoTo(-4);
    // The dialog is left with OK, so it's the unsaved line and not a cancel that stops the request
    // and the local write.
    ScriptDialog<TfrmDisabledChecks>([](auto& d) { d.SetChecks(1); });
    frame->actDisabledChecks->Execute();
    EXPECT_TRUE(Requests().isEmpty());
    EXPECT_EQ(Value(-4, "DISABLED_CHECKS"), "8");
}

TEST_F(LineFrameRequests, OtherSingleLineWritesSendTheIdOfAnUnsavedLine)
{
    LoadFourLines();
    GoTo(-4);
    // Same kind of line as in the test above, other outcome: the negative ID goes to the server
    // and the value is written. The chosen position is the value itself, so item 5 is sent as 5.
    ScriptDialog<TfrmYearLimitPeriods>([](auto& d) { d.rgMain->SetItemIndex(5); });
    frame->actYearLimPeriod->Execute();
    ASSERT_EQ(Requests().size(), 1);
    EXPECT_XML_EQ(Requests()[0], R"(<BUDGETLINE action="change_year_lim_period" ID="-4" YEAR_LIM_PERIOD="5"/>)");
    EXPECT_EQ(Value(-4, "YEAR_LIM_PERIOD"), "5");
}

// A line that the filter hides once written: the cursor moves on, the copy
// into the origin still goes to the written line.
TEST_F(LineFrameRequests, TheOriginCopyFollowsTheWrittenLineNotTheCursor)
{
    LoadFourLines();
    frame->cdsB->OnFilterRecord = [this](TNDataSet*, bool& accept) {
        accept = frame->cdsBDISABLED_CHECKS->AsLargeInt() != 5;
    };
    frame->cdsB->SetFiltered(true);
    GoTo(1);
    ScriptDialog<TfrmDisabledChecks>([](auto& d) { d.SetChecks(5); });
    frame->actDisabledChecks->Execute();
    EXPECT_NE(frame->cdsBID->AsLargeInt(), 1);
    EXPECT_EQ(Value(1, "DISABLED_CHECKS", frame->OriginStore), "5");
    EXPECT_EQ(Value(2, "DISABLED_CHECKS", frame->OriginStore), "2");
}

// ---- failures ---------------------------------------------------------------------------

struct TFailure
{
    const char* Name;
    std::function<void()> Script;
};

// Three ways to fail: a transport error, a readable answer that carries an error, and an answer
// that can't be parsed. Each is set up for the next request.
const TFailure kFailures[] = {
    {"transport failure", [] { TestHost().Server().FailNext(); }},
    {"refused", [] { TestHost().Server().AnswerNext({}, EmulatedServer::ErrorAnswer("Нет прав на изменение строки")); }},
    {"answer not XML", [] { TestHost().Server().AnswerNext({}, "<RESULT"); }},
};

TEST_F(LineFrameRequests, AFailedOrRefusedRequestChangesNothingInTheGrid)
{
    for (const TFailure& failure : kFailures) {
        for (const TSingleCase& c : SingleCases()) {
            SCOPED_TRACE(std::string(failure.Name) + ", " + c.Name);
            FFrames.clear();
            Server().Table(LinesProvider)->Clear();
            LoadFourLines();
            GoTo(1);
            // The five fields joined in one string, 1023 for the line as loaded: DISABLED_CHECKS
            // 1, CONGOODS 0, an empty CONGOODS_PRICE, YEAR_LIM_PERIOD 2 and DIRECTION_CONTROL 3.
            const QString before = Value(1, "DISABLED_CHECKS") + Value(1, "CONGOODS") + Value(1, "CONGOODS_PRICE") +
                                   Value(1, "YEAR_LIM_PERIOD") + Value(1, "DIRECTION_CONTROL");
            c.Script();
            // Armed after the load and right before the action, so that the action's request is
            // the one that fails.
            failure.Script();
            EXPECT_THROW(c.Execute(*frame), Exception);
            for (TNDataStore* store : {frame->EditingStore, frame->OriginStore})
                EXPECT_EQ(Value(1, "DISABLED_CHECKS", store) + Value(1, "CONGOODS", store) +
                              Value(1, "CONGOODS_PRICE", store) + Value(1, "YEAR_LIM_PERIOD", store) +
                              Value(1, "DIRECTION_CONTROL", store),
                          before);
            EXPECT_EQ(frame->cdsB->State(), dsBrowse);
            EXPECT_FALSE(frame->IsBudgetLinesChanged());
        }
    }
}

// ---- disabled checks of all lines ---------------------------------------------------------

TEST_F(LineFrameRequests, AllLinesDisabledChecksSendOneRequestPerSavedLine)
{
    LoadFourLines();
    // A descending index makes two things visible: the requests still go out in rising ID order,
    // and the index has to be put back afterwards.
    frame->cdsB->SetIndexFields("-ID");
    GoTo(2);
    ScriptDialog<TfrmDisabledChecks>([](auto& d) {
        EXPECT_EQ(d.Checks(), 2);   // filled from the current line
        d.SetChecks(0x11);
    });
    frame->actAllDisabledChecks->Execute();

    // Line -4 isn't saved, so it gets no request and keeps its 8.
    ASSERT_EQ(Requests().size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_XML_EQ(Requests()[i],
                      QStringLiteral(R"(<BUDGETLINE action="change_checks" ID="%1" DISABLED_CHECKS="17"/>)").arg(i + 1));
    for (qint64 id : {1, 2, 3})
        EXPECT_EQ(Value(id, "DISABLED_CHECKS"), "17") << id;
    EXPECT_EQ(Value(-4, "DISABLED_CHECKS"), "8");
    EXPECT_EQ(frame->cdsBID->AsLargeInt(), 2);
    EXPECT_EQ(frame->cdsB->IndexFields(), "-ID");
    EXPECT_FALSE(frame->cdsB->ControlsDisabled());
    EXPECT_FALSE(frame->IsBudgetLinesChanged());
}

TEST_F(LineFrameRequests, AllLinesDisabledChecksKeepEachLinesUnlistedChecks)
{
    // The limit-document module is off: its checks (bits 24 to 31) are not listed.
    Quarn2SysDM->SetLimDocModuleEnabled(false);
    const qint64 limDoc24 = qint64(1) << 24;
    const qint64 limDoc25 = qint64(1) << 25;
    Load({{1, {{"DISABLED_CHECKS", QString::number(1 | limDoc24)}}},
          {2, {{"DISABLED_CHECKS", QString::number(2 | limDoc25)}}},
          {3, {{"DISABLED_CHECKS", "0"}}}});
    GoTo(1);
    ScriptDialog<TfrmDisabledChecks>([](auto& d) {
        EXPECT_EQ(d.clbBudgControls->Count(), 24);
        d.SetChecks(0x11);
    });
    frame->actAllDisabledChecks->Execute();

    const qint64 expected[] = {0x11 | limDoc24, 0x11 | limDoc25, 0x11};
    ASSERT_EQ(Requests().size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_XML_EQ(Requests()[i], QStringLiteral(R"(<BUDGETLINE action="change_checks" ID="%1" DISABLED_CHECKS="%2"/>)")
                                         .arg(i + 1)
                                         .arg(expected[i]));
        EXPECT_EQ(Value(i + 1, "DISABLED_CHECKS"), QString::number(expected[i])) << i + 1;
    }
}

TEST_F(LineFrameRequests, AllLinesDisabledChecksStopAtTheFirstRefusal)
{
    LoadFourLines();
    GoTo(3);
    int calls = 0;
    Server().On("BUDGETLINE", "change_checks", [&calls](const IXMLDOMElement&) {
        return ++calls == 2 ? EmulatedServer::ErrorAnswer("Строка заблокирована") : QStringLiteral("<RESULT/>");
    });
    ScriptDialog<TfrmDisabledChecks>([](auto& d) { d.SetChecks(4); });
    EXPECT_THROW(frame->actAllDisabledChecks->Execute(), ENError);

    EXPECT_EQ(Requests().size(), 2);
    EXPECT_EQ(Value(1, "DISABLED_CHECKS"), "4");
    EXPECT_EQ(Value(2, "DISABLED_CHECKS"), "2");
    EXPECT_EQ(Value(3, "DISABLED_CHECKS"), "0");
    EXPECT_EQ(frame->cdsBID->AsLargeInt(), 3);
    EXPECT_EQ(frame->cdsB->State(), dsBrowse);
    EXPECT_FALSE(frame->cdsB->ControlsDisabled());
}

// ---- direction control of all lines -------------------------------------------------------

class LineFrameDirectionAll : public LineFrameRequests
{
protected:
    // Saved lines {0, 1} and {1, 2, 40}, and an unsaved line.
    void SetUp() override
    {
        LineFrameRequests::SetUp();
        Load({{1, {{"DIRECTION_CONTROL", "3"}}},
              {2, {{"DIRECTION_CONTROL", QString::number(6 + (qint64(1) << 40))}}},
              {-3, {{"DIRECTION_CONTROL", "1"}}}});
        GoTo(2);
    }
    QString Task(const QString& first, const QString& second) const
    {
        // The saved lines travel in one TASK in ID order, so a single answer covers them all; the
        // unsaved line has no element.
        return QStringLiteral(R"(<TASK><BUDGETLINE action="change_direction_control" ID="1" DIRECTION_CONTROL="%1"/>)"
                              R"(<BUDGETLINE action="change_direction_control" ID="2" DIRECTION_CONTROL="%2"/></TASK>)")
            .arg(first, second);
    }
};

TEST_F(LineFrameDirectionAll, ShowsCommonClassesCheckedAndOthersMixed)
{
    QString input;
    ScriptDialog<TfrmDirectionControls>(
        [](auto& d) {
            EXPECT_EQ(d.windowTitle(), "Контроль расходных обязательств по всем строкам");
            EXPECT_TRUE(d.isDirectionControlAll);
            EXPECT_EQ(States(d), "?x?" + QString(25, '.'));
        },
        true, &input);
    frame->actDirectionControlAll->Execute();
    EXPECT_XML_EQ(input, R"(<BUDGETLINE DIRECTION_CONTROL="0"/>)");
    // Unchanged, each line keeps its own classes; bit 40 is no class and goes.
    ASSERT_EQ(Requests().size(), 1);
    EXPECT_XML_EQ(Requests()[0], Task("3", "6"));
    EXPECT_EQ(Value(1, "DIRECTION_CONTROL"), "3");
    EXPECT_EQ(Value(2, "DIRECTION_CONTROL"), "6");
    EXPECT_EQ(Value(2, "DIRECTION_CONTROL", frame->OriginStore), "6");
    EXPECT_EQ(Value(-3, "DIRECTION_CONTROL"), "1");
    EXPECT_EQ(frame->cdsBID->AsLargeInt(), 2);
    EXPECT_FALSE(frame->cdsB->ControlsDisabled());
    EXPECT_FALSE(frame->IsBudgetLinesChanged());
}

TEST_F(LineFrameDirectionAll, CheckedClassesGoOnEveryLineAndUncheckedOnesOff)
{
    ScriptDialog<TfrmDirectionControls>([](auto& d) {
        d.clbDirectionClasses->SetChecked(5, true);
        d.clbDirectionClasses->SetChecked(1, false);
    });
    frame->actDirectionControlAll->Execute();
    ASSERT_EQ(Requests().size(), 1);
    EXPECT_XML_EQ(Requests()[0], Task("33", "36"));
    EXPECT_EQ(Value(1, "DIRECTION_CONTROL"), "33");
    EXPECT_EQ(Value(2, "DIRECTION_CONTROL"), "36");
    EXPECT_EQ(Value(1, "DIRECTION_CONTROL", frame->OriginStore), "33");
}

TEST_F(LineFrameDirectionAll, ARefusedBatchLeavesTheLinesAsTheyWere)
{
    // One frame serves all three failures, since a refused batch must leave the values, the cursor
    // and the index as the next pass expects them.
    for (const TFailure& failure : kFailures) {
        SCOPED_TRACE(failure.Name);
        ScriptDialog<TfrmDirectionControls>([](auto& d) { d.clbDirectionClasses->SetChecked(5, true); });
        failure.Script();
        EXPECT_THROW(frame->actDirectionControlAll->Execute(), Exception);
        EXPECT_EQ(Value(1, "DIRECTION_CONTROL"), "3");
        // Bit 40 is still there: the lines are rewritten once the server has taken the batch, not
        // while it's being built.
        EXPECT_EQ(Value(2, "DIRECTION_CONTROL"), QString::number(6 + (qint64(1) << 40)));
        EXPECT_EQ(frame->cdsBID->AsLargeInt(), 2);
        EXPECT_EQ(frame->cdsB->IndexFields(), "ID");
        EXPECT_FALSE(frame->cdsB->ControlsDisabled());
        EXPECT_FALSE(frame->IsBudgetLinesChanged());
    }
}

// The server took the batch, but a line cannot be written locally (here a
// unique index the second value would break): the lines come again from the
// server, so that the grid shows what the server holds, and the error goes on.
TEST_F(LineFrameDirectionAll, ALocalWriteThatFailsAfterTheServerTookTheBatchReloadsTheLines)
{
    // The emulated server stores the batch in its table before it answers, so the reload below has
    // new values to bring.
    Server().On("TASK", "", [](const IXMLDOMElement& task) {
        TEmulatedTable& lines = *TestHost().Server().Table(LinesProvider);
        for (IXMLDOMElement line : task.childElements())
            lines.SetValue(lines.FindRow("ID", line.attribute("ID")), "DIRECTION_CONTROL",
                           line.attribute("DIRECTION_CONTROL"));
        return QStringLiteral("<RESULT/>");
    });
    frame->EditingStore->IndexDefs().Add("DIRECTION_CONTROL", true);
    ScriptDialog<TfrmDirectionControls>([](auto& d) {
        for (int i = 0; i < 3; ++i)
            d.clbDirectionClasses->SetChecked(i, true);   // both lines get {0, 1, 2}
    });
    EXPECT_THROW(frame->actDirectionControlAll->Execute(), ENError);
    // Load emptied the log, so this one fetch is the reload after the failed write.
    EXPECT_EQ(Server().FetchCount(LinesProvider), 1);
    for (TNDataStore* store : {frame->EditingStore, frame->OriginStore}) {
        EXPECT_EQ(Value(1, "DIRECTION_CONTROL", store), "7");
        EXPECT_EQ(Value(2, "DIRECTION_CONTROL", store), "7");
    }
    EXPECT_EQ(frame->cdsBID->AsLargeInt(), 2);
    EXPECT_FALSE(frame->cdsB->ControlsDisabled());
    EXPECT_FALSE(frame->IsBudgetLinesChanged());
}

TEST_F(LineFrameRequests, AllLinesDirectionControlWithoutSavedLinesSendsAnEmptyTask)
{
    Load({{-1, {{"DIRECTION_CONTROL", "7"}}}});
    // The unsaved line holds 7 and still every class is unchecked, because saved lines alone are
    // counted. The request goes out even with nothing in it.
    ScriptDialog<TfrmDirectionControls>([](auto& d) { EXPECT_EQ(States(d), QString(28, '.')); });
    frame->actDirectionControlAll->Execute();
    ASSERT_EQ(Requests().size(), 1);
    EXPECT_XML_EQ(Requests()[0], "<TASK/>");
    EXPECT_EQ(Value(-1, "DIRECTION_CONTROL"), "7");
}

// ---- grid hooks -------------------------------------------------------------------------------

TEST_F(LineFrameRequests, EnterMovesThroughEditableBcdColumnsOnly)
{
    frame = NewFrame(emExpAssignment);
    frame->cdsB->AddField<TCurrencyField>("DISTRIB_AMT_CUR");
    const std::pair<const char*, bool> cases[] = {
        {"DISTRIB_AMT1", true},          // editable BCD
        {"DISTRIB_AMT_CUR", false},      // editable, but currency
        {"DISTRIB_AMT", false},          // BCD, but the total is read-only
        {"DISTRIB_AMT_MISSING", false},  // editable by name, but no such field
    };
    for (const auto& [name, expected] : cases) {
        // Each name except the missing one must exist, otherwise a false result could come from an
        // absent field and not from its type or its read-only state.
        ASSERT_TRUE(std::string(name) == "DISTRIB_AMT_MISSING" || frame->cdsB->FindField(name)) << name;
        EXPECT_EQ(frame->IsColEnterAsTab(name), expected) << name;
    }
}

TEST_F(LineFrameRequests, DisabledChecksShowAsTheListOfSwitchedOffChecks)
{
    using namespace Budgconstraint;
    const qint64 checks = ConstraintMask(BudgConstraints[0]) | ConstraintMask(BudgConstraints[3]) |
                          ConstraintMask(LimDocsConstraints[0]);
    Load({{1, {{"DISABLED_CHECKS", QString::number(checks)}}}, {2, {}}});
    GoTo(1);
    // The captions are joined by semicolons with none at the end, budget checks first.
    const QString expected = QString::fromUtf8(Budgconstraint::BudgConstraints[0].Caption) + ";" +
                             QString::fromUtf8(Budgconstraint::BudgConstraints[3].Caption) + ";" +
                             QString::fromUtf8(Budgconstraint::LimDocsConstraints[0].Caption);
    EXPECT_EQ(frame->cdsBDISABLED_CHECKS->DisplayText(), expected);
    // The list is for display; the field's Text stays empty even though checks are set.
    EXPECT_EQ(frame->cdsBDISABLED_CHECKS->Text(), "");
    GoTo(2);
    EXPECT_EQ(frame->cdsBDISABLED_CHECKS->DisplayText(), "");
}

} // namespace

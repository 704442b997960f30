// Bringing of limits and assignments: the new bits of each action, the two
// protective checks with their refusals, and what reaches the server.
#include "LineSettingsFixture.h"

#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Expbudget_utils.h"
#include "Veskar/Std_dm.h"

namespace {

using namespace LineFixture;

// The tests compare this text with the whole message of the exception, so every character counts,
// including the escaped quotes.
const QString kFlagsLost = QStringLiteral(
    "Данное действие не может быть выполнено, так как приведет к появлению бюджетной строки без признаков "
    "\"Доведение ассигнований\" и \"Доведение лимитов\"");

// The description is inserted at %1. The last refusal test passes an empty QString because the
// grid there has no recipient field.
QString LimitsInUse(const QString& description)
{
    return QStringLiteral("По строке %1] имеются бюджетные или денежные обязательства, которые принимаются в пределах "
                          "доведенных лимитов бюджетных обязательств.")
        .arg(description);
}

// The description of line n of the fixture (KFSR "01n").
QString Description(int n)
{
    // The parts come from different places: the estimate caption from LoadBring, the recipient
    // from the caption SetUp gives organisation 11, and the two codes from the EXPENSE_KBK
    // profile. Changing one of those means changing this text. The number is padded to two digits,
    // so n = 2 gives KFSR 0102.
    return QStringLiteral("[Бланк расходов: Бланк учреждения 101\r\nБюджетополучатель: Школа № 11\r\n"
                          "KFSR: 01%1; KVR: 851]")
        .arg(n, 2, 10, QChar('0'));
}

// One row of the table test: the starting state, the action to run and everything expected
// afterwards. An empty Refusal selects the branch that expects exactly one request; a filled one
// expects the exception and no request.
struct TBringCase
{
    const char* Name;
    // The component name, resolved with FindComponent, so a misspelt name fails only at run time.
    const char* Action;
    const char* Kind;                  // of the estimate of every line
    // A nullptr leaves the cell out of the line, which is how the Null case is made.
    std::vector<const char*> Start;    // BRING_LIM_ASS of lines 1, 2, 3
    std::vector<int> Obligations;      // lines that carry obligations within brought limits
    const char* Children;              // the VIEWDOC children sent, "" when nothing is sent
    const char* After;                 // the field of lines 1, 2, 3 in the grid, then in OriginStore
    QString Refusal;                   // "" when none
    int Asked;                         // lines CanDisableLim was asked for
};

// In BRING_LIM_ASS bit 1 stands for limits and bit 2 for assignments. The single-line actions flip
// their bit, the "All" actions set or clear it on each saved line, and higher bits are dropped: 5
// with assignments flipped becomes 3, and 6 with limits set becomes 3. Kind "1" is subject to both
// checks, while kinds "2" and "3" are exempt.
std::vector<TBringCase> BringCases()
{
    return {
        {"line would lose both", "actBring_Lim", "1", {"1"}, {}, "", "1|1", kFlagsLost, 0},
        {"exempt kind may lose both", "actBring_Lim", "2", {"1"}, {}, "1=0", "0|0", {}, 0},
        {"withdrawing limits asks first", "actBring_Lim", "1", {"3"}, {}, "1=2", "2|2", {}, 1},
        {"withdrawing limits refused", "actBring_Lim", "1", {"3"}, {1}, "", "3|3", LimitsInUse(Description(1)), 1},
        {"exempt kind is not asked", "actBring_Lim", "3", {"3"}, {1}, "1=2", "2|2", {}, 0},
        {"granting limits asks nothing", "actBring_Lim", "1", {"2"}, {1}, "1=3", "3|3", {}, 0},
        {"Null reads as 0", "actBring_Ass", "1", {nullptr}, {}, "1=2", "2|2", {}, 0},
        {"assignments reversed", "actBring_Ass", "1", {"3"}, {}, "1=1", "1|1", {}, 0},
        {"other bits dropped", "actBring_Ass", "1", {"5"}, {}, "1=3", "3|3", {}, 0},
        {"all lose assignments, one would lose both", "actAllDisableBring_Ass", "1", {"1", "2", "3"}, {}, "",
         "1,2,3|1,2,3", kFlagsLost, 0},
        {"all get limits", "actAllBring_Lim", "1", {"0", "2", "6"}, {}, "1=1 2=3 3=3", "1,3,3|1,3,3", {}, 0},
        {"all get assignments", "actAllBring_Ass", "1", {"0", "1", "5"}, {}, "1=2 2=3 3=3", "2,3,3|2,3,3", {}, 0},
        {"all lose limits, every line asked", "actAllDisableBring_Lim", "1", {"3", "2", "3"}, {}, "1=2 2=2 3=2",
         "2,2,2|2,2,2", {}, 3},
        {"all lose limits, the second is refused", "actAllDisableBring_Lim", "1", {"3", "3", "2"}, {2}, "",
         "3,3,2|3,3,2", LimitsInUse(Description(2)), 2},
        {"all exempt lines lose limits unasked", "actAllDisableBring_Lim", "3", {"1", "3"}, {1}, "1=0 2=2",
         "0,2|0,2", {}, 0},
    };
}

class LineFrameBringing : public LineSettingsFixture
{
protected:
    void SetUp() override
    {
        LineSettingsFixture::SetUp();
        // These two segments are the ones that appear in the refusal's line description.
        Budget_dm::SetProfile("EXPENSE_KBK", {"KFSR_CODE", "KVR_CODE"});
        StdDM->SetOrgCaption(11, QStringLiteral("Школа № 11"));
        Server().AddTable(QString::fromLatin1(Expbudget_utils::LimitObligationsProvider),
                          {"RECIPIENT_ID", "KFSR_CODE", "KVR_CODE", "OBLIGATION_KIND"});
    }
    // The estimate in the host's estimate store.
    void SetEstimate(qint64 id, const QString& caption, const QString& kind)
    {
        // The table is created on first use and a known ID reuses its row, so successive cases can
        // give the same estimate another kind.
        TEmulatedTable* table = Server().Table("ESTIMATE");
        if (!table)
            table = &Server().AddTable("ESTIMATE", {"ID", "ESTKIND_ID", "CAPTION"});
        int row = table->FindRow("ID", QString::number(id));
        if (row < 0)
            row = table->AddRow({QString::number(id)});
        table->SetValue(row, "ESTKIND_ID", kind);
        table->SetValue(row, "CAPTION", caption);
        // The row may have been rewritten since the store last read it, and the kind decides
        // whether a line is exempt.
        ExpenseDM->Estimate()->Refetch();
        ExpenseDM->SetEstimate(id, BudgetID, caption);
    }
    void TearDown() override
    {
        StdDM->Reset();
        LineSettingsFixture::TearDown();
    }

    // Lines with these bits (and the unsaved -9 with 0); obligations on the given lines.
    void LoadBring(const TBringCase& c)
    {
        SetEstimate(EstimateID, QStringLiteral("Бланк учреждения 101"), QString::fromLatin1(c.Kind));
        std::vector<TLine> lines;
        for (size_t i = 0; i < c.Start.size(); ++i) {
            // IDs run from 1 in the order of Start, which lets Obligations and Bits address lines
            // by number.
            lines.push_back({qint64(i + 1), {}});
            if (c.Start[i])
                lines.back().Cells.emplace_back("BRING_LIM_ASS", c.Start[i]);
        }
        // One server serves all cases of the loop, so the lines and obligations of the previous
        // case have to go first.
        Server().Table(LinesProvider)->Clear();
        Server().Table(QString::fromLatin1(Expbudget_utils::LimitObligationsProvider))->Clear();
        LoadLines(lines);
        for (int n : c.Obligations)
            AddObligation(n);
        // Emptied after loading, so that the requests and fetches checked later are those of the
        // action alone.
        Server().ClearLog();
    }
    void LoadLines(std::vector<TLine> lines)
    {
        // The unsaved line goes into every load to show that the actions neither change nor send
        // it.
        lines.push_back({-9, {{"BRING_LIM_ASS", "0"}}});
        Load(lines);
    }
    void AddObligation(int n)
    {
        // The values must equal the key of line n, for instance 11, 0102, 851 for n = 2; otherwise
        // the check finds no obligation and nothing is refused.
        Server().Table(QString::fromLatin1(Expbudget_utils::LimitObligationsProvider))
            ->AddRow({"11", QStringLiteral("01%1").arg(n, 2, 10, QChar('0')), "851", "0"});
    }
    QString Bits(int lines) const
    {
        // Lines are read by ID, not by grid position, and the unsaved line is left out. Three
        // lines at 3, 3, 2 in both stores give "3,3,2|3,3,2".
        QStringList editing, origin;
        for (int id = 1; id <= lines; ++id) {
            editing += Value(id, "BRING_LIM_ASS");
            origin += Value(id, "BRING_LIM_ASS", frame->OriginStore);
        }
        return editing.join(u',') + u'|' + origin.join(u',');
    }
};

TEST_F(LineFrameBringing, EachActionChecksThenSendsTheNewBits)
{
    for (const TBringCase& c : BringCases()) {
        SCOPED_TRACE(c.Name);
        // The previous case's frame is dropped before its tables are refilled.
        FFrames.clear();
        LoadBring(c);
        GoTo(1);
        auto* action = dynamic_cast<TAction*>(frame->FindComponent(QString::fromLatin1(c.Action)));
        ASSERT_NE(action, nullptr);
        if (c.Refusal.isEmpty()) {
            action->Execute();
            const IXMLDOMElement request = OnlyRequest();
            ASSERT_FALSE(request.isNull());
            EXPECT_EQ(request.attribute("action"), "change_bring_lim_ass");
            EXPECT_EQ(Children(request, "VIEWDOC", "BRING_LIM_ASS").join(u' '), c.Children);
        } else {
            try {
                action->Execute();
                // Reached only when the action returns normally; without it a missing refusal
                // would pass unnoticed.
                ADD_FAILURE() << "no refusal";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), c.Refusal);
            }
            EXPECT_TRUE(Requests().isEmpty());
        }
        // After a success both stores hold the new bits, which is why the frame reports no unsaved
        // change below. After a refusal both still hold the old ones.
        EXPECT_EQ(Bits(int(c.Start.size())), c.After);
        EXPECT_EQ(Value(-9, "BRING_LIM_ASS"), "0");
        EXPECT_EQ(Server().FetchCount(QString::fromLatin1(Expbudget_utils::LimitObligationsProvider)), c.Asked);
        // The current line and the enabled controls must survive the "All" actions and the
        // exceptions too.
        EXPECT_EQ(frame->cdsBID->AsLargeInt(), 1);
        EXPECT_FALSE(frame->cdsB->ControlsDisabled());
        EXPECT_FALSE(frame->IsBudgetLinesChanged());
    }
}

TEST_F(LineFrameBringing, TheCheckAsksTheServerWithTheLineKey)
{
    // Only Kind, Start and Obligations matter to LoadBring; the other members are fillers.
    LoadBring({"", "actBring_Lim", "1", {"1", "3"}, {}, "", "", {}, 0});
    GoTo(2);
    frame->actBring_Lim->Execute();
    const EmulatedServer::TFetch& fetch = LastFetch(QString::fromLatin1(Expbudget_utils::LimitObligationsProvider));
    EXPECT_EQ(fetch.Param("RECIPIENT_ID"), "11");
    EXPECT_EQ(fetch.Param("KFSR_CODE"), "0102");
    EXPECT_EQ(fetch.Param("KVR_CODE"), "851");
    EXPECT_EQ(fetch.Param("OBLIGATION_KIND"), "0");
    QString expected = RowXml(2, "VIEWDOC");
    expected.replace(QStringLiteral("BRING_LIM_ASS=\"3\""), QStringLiteral("BRING_LIM_ASS=\"2\""));
    EXPECT_XML_EQ(Requests().last(),
                  QStringLiteral("<BUDGETLINE action=\"change_bring_lim_ass\">%1</BUDGETLINE>").arg(expected));
}

TEST_F(LineFrameBringing, TheRequestIsTheDomTextOfTheRowsByteForByte)
{
    LoadBring({"", "actAllBring_Ass", "1", {"1", "3"}, {}, "", "", {}, 0});
    PutAwkwardCells({1, 2});
    const QString expected = DomRowRequest("change_bring_lim_ass", "VIEWDOC", {{1, 3}, {2, 3}}, {"BRING_LIM_ASS"});
    frame->actAllBring_Ass->Execute();
    ASSERT_EQ(Requests().size(), 1);
    // Compared as plain text, so attribute order and escaping count, unlike in an XML comparison.
    EXPECT_EQ(Requests()[0].toStdString(), expected.toStdString());
}

TEST_F(LineFrameBringing, AllLinesOverAGridWithoutSavedLinesSendNothing)
{
    SetEstimate(EstimateID, QString(), QStringLiteral("1"));
    LoadLines({});
    // With kind "1", an unsaved line at 0 would be refused by the disabling actions if they
    // counted it, so their quiet return shows that it is skipped.
    for (TAction* action : {frame->actAllBring_Lim, frame->actAllDisableBring_Ass, frame->actAllDisableBring_Lim})
        action->Execute();
    EXPECT_TRUE(Requests().isEmpty());
    EXPECT_EQ(Value(-9, "BRING_LIM_ASS"), "0");
}

TEST_F(LineFrameBringing, AnExemptLineAmongOthersIsPassedOver)
{
    // Line 2 belongs to an estimate of kind "2": it may lose both permissions.
    SetEstimate(EstimateID, QStringLiteral("Бланк учреждения 101"), QStringLiteral("1"));
    SetEstimate(OtherEstimateID, QStringLiteral("Бланк 102"), QStringLiteral("2"));
    LoadLines({{1, {{"BRING_LIM_ASS", "3"}}}, {2, {{"BRING_LIM_ASS", "1"}}}});
    const int record = FindLine(frame->EditingStore, {11, "0102", "851"});
    frame->EditingStore->SetValue(frame->EditingStore->GetFieldIndex("ESTIMATE_ID"), record, Variant(OtherEstimateID));
    frame->actAllDisableBring_Lim->Execute();
    EXPECT_EQ(Children(OnlyRequest(), "VIEWDOC", "BRING_LIM_ASS").join(u' '), "1=2 2=0");
    EXPECT_EQ(Server().FetchCount(QString::fromLatin1(Expbudget_utils::LimitObligationsProvider)), 1);
}

TEST_F(LineFrameBringing, WithoutRecipientTheRefusalHasAnEmptyDescription)
{
    Budget_dm::SetProfile("EXPENSE_LINE", {"KFSR_CODE", "KVR_CODE"});
    SetEstimate(EstimateID, QString(), QStringLiteral("1"));
    Server().AddTable(QString::fromLatin1(Expbudget_utils::LimitObligationsProvider), {"KFSR_CODE", "KVR_CODE"})
        .AddRow({"0101", "851"});
    LoadLines({{1, {{"BRING_LIM_ASS", "3"}}}});
    // Guards the premise: with a recipient field in the grid the description would not be empty.
    ASSERT_EQ(frame->cdsB->FindField("RECIPIENT_ID"), nullptr);
    GoTo(1);
    try {
        frame->actBring_Lim->Execute();
        ADD_FAILURE() << "no refusal";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), LimitsInUse(QString()));
    }
}

TEST_F(LineFrameBringing, AFailedOrRefusedRequestChangesNothing)
{
    SetEstimate(EstimateID, QString(), QStringLiteral("1"));
    for (const TRequestFailure& failure : RequestFailures()) {
        for (const char* action : {"actBring_Ass", "actAllBring_Lim"}) {
            SCOPED_TRACE(std::string(failure.Name) + ", " + action);
            FFrames.clear();
            Server().Table(LinesProvider)->Clear();
            // Neither action can meet a refusal of the checks here, since both only add bits, so
            // the exception comes from the scripted failure.
            LoadLines({{1, {{"BRING_LIM_ASS", "1"}}}, {2, {{"BRING_LIM_ASS", "2"}}}});
            GoTo(1);
            // Scripted after the load, which has to succeed.
            failure.Script();
            EXPECT_THROW(dynamic_cast<TAction*>(frame->FindComponent(action))->Execute(), Exception);
            EXPECT_EQ(Bits(2), "1,2|1,2");
            EXPECT_FALSE(frame->IsBudgetLinesChanged());
            EXPECT_EQ(frame->cdsB->State(), dsBrowse);
        }
    }
}

} // namespace

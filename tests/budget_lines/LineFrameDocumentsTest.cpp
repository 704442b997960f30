// What leaves the lines grid for the host: the show-documents list per command
// and column, which show actions appear, the create submenu and its DOCUMENT
// packet, the host's amount editors, line information, filter and print.
#include "LineSettingsFixture.h"

#include "budget_lines/ExpFilter_Frame.h"

#include "Brondal/NColumn.h"
#include "Quarn2Veskar/Docutils.h"
#include "Quarn2Veskar/Quarn2Sys_dm.h"
#include "Veskar/ReferenceEdit.h"
#include "rtl/StringList.h"

namespace {

using namespace LineFixture;

// Each test plays the host. LoadLines builds a frame on two lines and wires a callback that copies
// the frame's show list into `shown`; Focus then picks the column, which decides the field name,
// caption and permitted actions. A command is executed and its effect is read back from `shown`,
// from the action properties, or from what the test host recorded (window tree events, window
// calls). The server, rights and window tree all come from TestHost(), so helpers reset them
// before a frame is built, and recorded events are cleared just before the step under test.
const QString kWindow = QStringLiteral("\\EXPBUDGETEDITOR\\Lines");

class LineFrameDocuments : public LineSettingsFixture
{
protected:
    // The direction finder is set on Docutils and not on a frame, so a lambda left there would
    // still answer in the next test. It is dropped before the base class tears down the rest.
    void TearDown() override
    {
        Docutils::SetDirectionFinder({});
        LineSettingsFixture::TearDown();
    }
    // The saved line 812 (KFSR 0101) and the new line -3 (KFSR 0102), in the mode.
    void LoadLines(TEditMode mode = emAss, bool withCallback = true, bool changeMode = false)
    {
        window = TestHost().Tree().AddWindow(kWindow);
        TOptions options;
        options.Obj = window;
        options.OnGetEstimateId = [] { return EstimateID; };
        // The list arrives as CRLF text. Splitting it and dropping empty parts gives a plain list
        // that compares entry by entry. Without the callback `shown` keeps whatever it held.
        if (withCallback)
            options.OnShowDocuments = [this](TStringList* list) { shown = list->Text().split("\r\n", Qt::SkipEmptyParts); };
        // Load adds its lines to the provider's table, so without this clearing a second call in
        // the same test would leave 812 and -3 there twice.
        Server().Table(LinesProvider)->Clear();
        FFrames.clear();
        Load({{812, {{"ORG_ID", "11"}}}, {-3, {}}}, mode, options);
        // The frame exists only after Load, so the change mode and the notify handler are set
        // here. GoTo comes last, so that a test starts on the saved line whatever the load
        // selected.
        frame->SetChangeMode(changeMode);
        window->SetNotifyHandler(frame);
        GoTo(812);
    }
    // An ASSERT in here leaves only this helper; the calling test goes on with the column it had.
    // The field is read back because later expectations depend on the selection having really
    // moved.
    void Focus(const QString& field)
    {
        TNColumn* column = frame->LineGrid->Columns().ColumnByName(field);
        ASSERT_NE(column, nullptr) << field.toStdString();
        column->SetVisible(true);
        frame->LineGrid->SetSelectedField(frame->cdsB->FieldByName(field));
        ASSERT_EQ(frame->LineGrid->SelectedField()->FieldName(), field);
    }
    // Captions of the visible show actions: one line, all lines, postings of one, of all.
    // The filter panel's parameter list, as the list starts with it.
    QStringList FilterLines() const
    {
        // The panel gives its parameters as comma text. Going through a string list brings them
        // into the shape of `shown`, so expectations follow the panel and check where the filter
        // stands in the list, not what it contains.
        TStringList filter;
        filter.SetCommaText(frame->FilterFrame->GetFilterParams(nullptr));
        return filter.Text().split("\r\n", Qt::SkipEmptyParts);
    }
    // The array order is fixed, so expected strings list the captions in that order joined by a
    // bar. An empty result means that none of the four actions is visible.
    QString ShowActions() const
    {
        QStringList captions;
        for (TAction* a : {frame->ShowOneBLineDocAction, frame->ShowAllBLinesDocAction, frame->ShowOneBLineMemAction,
                           frame->ShowAllBLinesMemAction})
            if (a->Visible())
                captions += a->Caption();
        return captions.join(u'|');
    }

    TTestClientObject* window = nullptr;
    // Holds the list of the latest callback, replaced as a whole on each call.
    QStringList shown;
};

// ---- the show-documents list ------------------------------------------------------------

TEST_F(LineFrameDocuments, EachCommandHandsTheHostItsList)
{
    // The middle part is the same for all seven commands, because the column stays on ASSIGN_AMT21
    // throughout; FIELDNAME and CAPTION follow that column.
    const QStringList tail = {"PROVIDER=EXPBLINESDOCS", "FIELDNAME=ASSIGN_AMT21", "ORIGIN_PROVIDER=EXPBUDGETLINES",
                              "CAPTION=Лимиты", "EXDOCCLASS_ID_LIST=14,15"};
    struct TCase
    {
        const char* Action;
        qint64 Line;
        // Head says which lines are meant, End which documents. The expected list is Head, the
        // common tail and End: for line -3 that is 3 + 5 + 1 = 9 entries.
        QStringList Head;
        QStringList End;
    };
    // PARENT_DOC is the value of ParentDocBits for the mode and column. ASSIGN_AMT21 in emAss
    // gives 2, and the document commands add 1, hence 3; both kinds of postings stay at 2 and
    // differ by the extra BUDGMEM=1.
    const TCase cases[] = {
        {"ShowOneBLineDocAction", 812, {"BUDGETLINE_ID=812"}, {"PARENT_DOC=3"}},
        {"ShowOneBLineMemAction", 812, {"BUDGETLINE_ID=812"}, {"PARENT_DOC=2"}},
        {"ShowOneBLineBudgMemAction", 812, {"BUDGETLINE_ID=812"}, {"BUDGMEM=1", "PARENT_DOC=2"}},
        // A line not on the server goes by its key.
        {"ShowOneBLineDocAction", -3, {"RECIPIENT_ID=11", "KFSR_CODE=0102", "KVR_CODE=851"}, {"PARENT_DOC=3"}},
        // All lines: the filter, then the estimate of the current line.
        {"ShowAllBLinesDocAction", 812, {"*filter", "ESTIMATE_ID=101"}, {"PARENT_DOC=3"}},
        {"ShowAllBLinesMemAction", 812, {"*filter", "ESTIMATE_ID=101"}, {"PARENT_DOC=2"}},
        {"ShowAllBLinesBudgMemAction", 812, {"*filter", "ESTIMATE_ID=101"}, {"BUDGMEM=1", "PARENT_DOC=2"}},
    };
    LoadLines();
    Focus("ASSIGN_AMT21");
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Action) + " on " + std::to_string(c.Line));
        GoTo(c.Line);
        // Cleared for each case, so a command that never calls the host shows up as an empty list
        // instead of passing with the previous one.
        shown.clear();
        dynamic_cast<TAction*>(frame->FindComponent(c.Action))->Execute();
        QStringList head = c.Head;
        // "*filter" is a marker of this table only. It is replaced by the panel's current
        // parameters, which may be any number of entries.
        if (head.first() == u"*filter")
            head = FilterLines() + head.mid(1);
        EXPECT_EQ(shown, head + tail + c.End);
    }
}

TEST_F(LineFrameDocuments, GroupModeAndTheFilterGoInFront)
{
    LoadLines();
    Focus("ASSIGN_AMT21");
    frame->FilterFrame->KFSR_CODE->SetValue(Variant(QStringLiteral("0101")));
    // The group fields are set before group mode is switched on. The line then goes by the values
    // of these fields in place of BUDGETLINE_ID.
    frame->EditingStore->GetParam("GROUP_FIELDS").SetAsString("KFSR_CODE;KVR_CODE");
    frame->SetGroupMode(true);
    frame->ShowOneBLineDocAction->Execute();
    const QStringList filter = FilterLines();
    // Guards the comparison below: with an empty filter it would check the group fields alone.
    ASSERT_TRUE(filter.contains("KFSR_CODE=0101"));
    // KFSR_CODE=0101 is expected twice, once from the filter and once as a group field of the
    // current line. Only the front is compared, as the rest is covered by the test above.
    EXPECT_EQ(shown.mid(0, filter.size() + 2), filter + QStringList({"KFSR_CODE=0101", "KVR_CODE=851"}));
    // All lines with the filter's estimates: no estimate line of its own.
    frame->SetGroupMode(false);
    frame->FilterFrame->KFSR_CODE->SetValue(Variant());
    // The code filter was emptied first, so the estimates are the only filter entry and must come
    // out as the very first line of the list.
    frame->FilterFrame->reEstimate->SetValue(Variant(QStringLiteral("101,102")));
    frame->ShowAllBLinesDocAction->Execute();
    EXPECT_EQ(shown.first(), "ESTIMATE_ID_LIST=101,102");
    EXPECT_FALSE(shown.contains("ESTIMATE_ID=101"));
}

TEST_F(LineFrameDocuments, TheModeBitMarksTheAmountTheDocumentEdits)
{
    using ExpBudgetLine_Frame::ParentDocBits;
    struct TCase
    {
        TEditMode Mode;
        bool ChangeMode;
        const char* Field;
        int Postings;   // the bits for postings; documents add 1
    };
    // The bit follows the mode: 2 for emAss and emDistrib, 4 for emLim, 8 for emExpCash, 16 for
    // emExpAssignment, and 0 when the column is not what the mode edits. Change mode moves the bit
    // from the plain amount to its D column: PLAN_AMT31 in emLim gives 4, then 0, while
    // DPLAN_AMT31 gives 4.
    const TCase cases[] = {
        {emAss, false, "ASSIGN_AMT21", 2},     {emAss, true, "ASSIGN_AMT21", 0},
        {emAss, true, "DASSIGN_AMT21", 2},     {emDistrib, false, "DISTRIB_AMT23", 2},
        {emDistrib, false, "DYEAR_AMT", 2},    {emDistrib, false, "DDISTRIB_YEAR_AMT", 2},
        {emAss, false, "YEAR_AMT", 0},         {emLim, false, "PLAN_AMT31", 4},
        {emLim, true, "PLAN_AMT31", 0},        {emLim, true, "DPLAN_AMT31", 4},
        {emExpCash, false, "EXP_CASH_AMT30", 8}, {emExpCash, true, "EXP_CASH_AMT30", 0},
        {emExpCash, true, "DEXP_CASH_AMT30", 8}, {emExpAssignment, false, "ASSIGN_AMT2", 16},
        {emExpAssignment, false, "DISTRIB_AMT", 16}, {emExpAssignment, true, "DISTRIB_AMT", 0},
        {emExpAssignment, true, "DDISTRIB_AMT1", 16}, {emExpAssignment, false, "ASSIGN_AMT20", 0},
        {emNone, false, "ASSIGN_AMT21", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Field) + (c.ChangeMode ? " in change mode" : ""));
        // Both kinds of postings share one result. The document bit is added even to 0, so emNone
        // gives 0, 0 and 1, and PLAN_AMT31 in emLim gives 4, 4 and 5.
        EXPECT_EQ(ParentDocBits(c.Mode, c.ChangeMode, sdtMemOrder, c.Field), c.Postings);
        EXPECT_EQ(ParentDocBits(c.Mode, c.ChangeMode, sdtBudgMem, c.Field), c.Postings);
        EXPECT_EQ(ParentDocBits(c.Mode, c.ChangeMode, sdtDocument, c.Field), c.Postings | 1);
    }
}

TEST_F(LineFrameDocuments, TheFocusedColumnDecidesTheShowActionsAndTheirCaptions)
{
    LoadLines();
    // The marker is what brings in the two postings actions: ASSIGN_AMT22 shows four captions
    // below, and the unmarked ASSIGN_AMT21 only two.
    frame->LineGrid->Columns().ColumnByName("ASSIGN_AMT22")->SetPostingsMarker(1);
    const std::pair<const char*, QString> cases[] = {
        {"ASSIGN_AMT21", "Документы по строке (Лимиты)|Документы по всем строкам (Лимиты)"},
        {"ASSIGN_AMT22", "Документы по строке (Лимиты)|Документы по всем строкам (Лимиты)|"
                         "Проводки по строке (Лимиты)|Проводки по всем строкам (Лимиты)"},
        {"DISTRIB_AMT20", "Документы по строке (Ассигнования)|Документы по всем строкам (Ассигнования)"},
        {"YEAR_AMT", "Документы по строке (Лимиты на год)|Документы по всем строкам (Лимиты на год)"},
        {"BUDGET_ID", ""},
    };
    for (const auto& [field, actions] : cases) {
        SCOPED_TRACE(field);
        Focus(field);
        // The permit is true exactly when some show action is expected. It is asked before
        // ShowActions reads the visibility, so the actions are read after the check for this
        // column.
        EXPECT_EQ(frame->CheckShowDocPermit(), !actions.isEmpty());
        EXPECT_EQ(ShowActions(), actions);
    }
    // The default item is the first only without a document mode.
    Focus("ASSIGN_AMT21");
    frame->CheckShowDocPermit();
    EXPECT_FALSE(frame->ShowOneBLineDocMenuItem->Default());
    // Set-up only while no line changed; line information not in group mode.
    EXPECT_TRUE(frame->SetupColumnsAction->Visible());
    EXPECT_TRUE(frame->InfoAction->Enabled());
    // Both flags are raised before one check. The changed lines hide the column set-up, and group
    // mode disables the line information.
    frame->SetBudgetLinesChanged(true);
    frame->SetGroupMode(true);
    frame->CheckShowDocPermit();
    EXPECT_FALSE(frame->SetupColumnsAction->Visible());
    EXPECT_FALSE(frame->RestoreColumnsAction->Visible());
    EXPECT_FALSE(frame->InfoAction->Enabled());

    // Without the host's callback nothing is shown.
    LoadLines(emNone, false);
    Focus("YEAR_AMT");
    // YEAR_AMT had its document actions above, so the refusal here comes from the missing callback
    // and not from the column.
    EXPECT_FALSE(frame->CheckShowDocPermit());
    EXPECT_EQ(ShowActions(), "");
    // An action can still be executed while it is hidden, so the command itself has to cope with
    // having no callback.
    frame->ShowOneBLineDocAction->Execute();
    EXPECT_TRUE(shown.isEmpty());
    LoadLines(emNone);
    Focus("YEAR_AMT");
    frame->CheckShowDocPermit();
    EXPECT_TRUE(frame->ShowOneBLineDocMenuItem->Default());
}

// ---- the create submenu ---------------------------------------------------------------

class LineFrameCreateDocument : public LineFrameDocuments
{
protected:
    // The order of the classes here is the order of the submenu items, and tests address them by
    // index: 0 is class 17, 1 is class 11, 2 is class 3 and 3 is class 127. Only class 11 gets a
    // rights record.
    void SetUp() override
    {
        LineFrameDocuments::SetUp();
        TSysDM& sys = TestHost().SysDMFixture();
        for (const auto& [id, caption, name] : {std::tuple{17, "Кассовый прогноз", "CASHPLAN"},
                                                std::tuple{11, "Бюджетное обязательство", "OBLIGATION"},
                                                std::tuple{3, "Заявка на оплату", "PAYORDER"},
                                                std::tuple{127, "Расходное расписание", "EXPSCHEDULE"}})
            sys.AddDocumentClass({id, QString::fromUtf8(caption), QString::fromLatin1(name)});
        sys.AddDocumentRight({11, 0, "insert"});
        AllowAll();
    }
    // Every class may be created; estimate 101 of kind 1 has no children.
    static void AllowAll()
    {
        // Called again between cases to undo what the last one changed. The table is put up anew
        // with its single row, so a child estimate or another kind does not carry over, and the
        // refetch brings the client's estimates in line with it.
        TestHost().SysDMFixture().SetDocEditorsAllowed(true);
        Quarn2SysDM->SetLimDocModuleEnabled(true);
        TestHost().Server().AddTable("ESTIMATE", {"ID", "PARENT_ID", "ESTKIND_ID", "CAPTION"})
            .AddRow({"101", "0", "1", "Бланк"});
        ExpenseDM->Estimate()->Refetch();
    }
    // "caption+" or "caption-" per item of the create submenu, after the menu opened.
    QString CreateItems()
    {
        // Calls the popup handler directly, without showing a menu. Disabled items are listed too,
        // with a minus, so an empty result means that the submenu has no items at all.
        frame->GridMenuPopup(frame->GridMenu);
        QStringList items;
        for (int i = 0; i < frame->miCreate->Count(); ++i)
            items += frame->miCreate->Items(i)->Caption() + (frame->miCreate->Items(i)->Enabled() ? u'+' : u'-');
        return items.join(u'|');
    }
};

TEST_F(LineFrameCreateDocument, TheSubmenuOffersTheHostsClassesByRightsAndSettings)
{
    struct TCase
    {
        const char* Name;
        std::function<void()> Set;
        const char* Items;
    };
    // Each restriction touches its own classes: the editor right takes away all but class 17, the
    // module only class 17, and an estimate of kind 2 only class 11.
    const TCase cases[] = {
        {"all allowed", [] {}, "Кассовый прогноз+|Бюджетное обязательство+|Заявка на оплату+|Расходное расписание+"},
        {"editors not allowed", [] { TestHost().SysDMFixture().SetDocEditorsAllowed(false); },
         "Кассовый прогноз+|Бюджетное обязательство-|Заявка на оплату-|Расходное расписание-"},
        {"no cash-forecast module", [] { Quarn2SysDM->SetLimDocModuleEnabled(false); },
         "Кассовый прогноз-|Бюджетное обязательство+|Заявка на оплату+|Расходное расписание+"},
        {"an estimate of kind 2", [] { TestHost().Server().Table("ESTIMATE")->SetValue(0, "ESTKIND_ID", "2"); },
         "Кассовый прогноз+|Бюджетное обязательство-|Заявка на оплату+|Расходное расписание+"},
        // The children restrict the items, and the opening menu's update sets them again.
        {"an estimate with children", [] { TestHost().Server().Table("ESTIMATE")->AddRow({"105", "101", "1", "Дочерний"}); },
         "Кассовый прогноз+|Бюджетное обязательство+|Заявка на оплату+|Расходное расписание+"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        AllowAll();
        c.Set();
        // The case changed the server after AllowAll had fetched, so the estimates are read once
        // more before the frame is built.
        ExpenseDM->Estimate()->Refetch();
        LoadLines();
        EXPECT_EQ(CreateItems(), c.Items);
    }
    AllowAll();
    // FillCreateMenu alone leaves only class 17 enabled under an estimate with children.
    TestHost().Server().Table("ESTIMATE")->AddRow({"105", "101", "1", "Дочерний"});
    ExpenseDM->Estimate()->Refetch();
    LoadLines();
    // Called without the popup handler, so the restriction by child estimates can be seen before
    // the menu's update replaces it.
    frame->FillCreateMenu(frame->miCreate);
    QString enabled;
    for (int i = 0; i < frame->miCreate->Count(); ++i)
        enabled += frame->miCreate->Items(i)->Enabled() ? u'+' : u'-';
    EXPECT_EQ(enabled, "+---");
    // The tag carries the document class id, which ties an item to its class independently of the
    // caption.
    EXPECT_EQ(frame->miCreate->Items(1)->Tag(), 11);
}

TEST_F(LineFrameCreateDocument, ALineWithoutAnEstimateOffersNothing)
{
    LoadLines();
    // Written straight into the store at the current record, so only this line loses its estimate
    // while the estimate table stays as it was.
    frame->EditingStore->SetValue(frame->EditingStore->GetFieldIndex("ESTIMATE_ID"), frame->cdsB->RecordIndex(), Variant());
    EXPECT_EQ(CreateItems(), "");
}

TEST_F(LineFrameCreateDocument, AClassItemOpensTheHostsEditorWithTheDocumentPacket)
{
    // Answers only for kind 2 and class 11. The 4001 in the packet therefore shows that the finder
    // was given an element already carrying the class id; other classes get 0.
    Docutils::SetDirectionFinder([](const IXMLDOMElement& line, int kind) {
        return kind == 2 && line.attribute("DOCUMENTCLASS_ID") == u"11" ? 4001 : 0;
    });
    LoadLines();
    // The items exist only once the menu has been opened, so this must precede the click.
    CreateItems();
    TestHost().Tree().ClearEvents();
    frame->miCreate->Items(1)->Click();   // class 11
    const QString editor = kWindow + "\\OBLIGATION\\Create";
    // The order matters: the editor object receives its packet before it is shown.
    EXPECT_EQ(TestHost().Tree().EventLines(), QStringList({"create " + editor, "xml " + editor, "show " + editor}));
    EXPECT_XML_EQ(TestHost().Tree().Find(editor)->GetXML(),
                  R"(<DOCUMENT DocAction="Insert" BUDGET_ID="7" DOCUMENTCLASS_ID="11" ESTIMATE_ID="101" ORG_ID="11")"
                  R"( RECIPIENT_ID="11" KFSR_CODE="0101" KVR_CODE="851" DIRECTION_ID="4001"/>)");
    // Opened again, the same editor object is used; a class without an obligation sends it empty.
    TestHost().Tree().ClearEvents();
    frame->miCreate->Items(2)->Click();   // class 3
    frame->miCreate->Items(1)->Click();
    // Two clicks but one creation, that of the class 3 editor; class 11 reuses its object. The
    // filter is case-sensitive, so the "Create" that ends each path does not count as a match.
    EXPECT_EQ(TestHost().Tree().EventLines().filter("create").size(), 1);
    // The finder's 0 goes out as an empty attribute, not as "0" and not left out.
    EXPECT_TRUE(TestHost().Tree().Find(kWindow + "\\PAYORDER\\Create")->GetXML().contains("DIRECTION_ID=\"\""));
}

TEST_F(LineFrameCreateDocument, AFailedPacketRemovesTheEditorObject)
{
    // The return type is spelled out because a body that only throws would otherwise give a lambda
    // returning void.
    Docutils::SetDirectionFinder([](const IXMLDOMElement&, int) -> qint64 { throw Exception("Нет службы"); });
    LoadLines();
    CreateItems();
    TestHost().Tree().ClearEvents();
    EXPECT_THROW(frame->miCreate->Items(1)->Click(), Exception);
    // The object is created before its packet is built, so a failure in between has to take it
    // away again. The exception still reaches the caller, and neither "xml" nor "show" is
    // recorded.
    EXPECT_EQ(TestHost().Tree().EventLines(),
              QStringList({"create " + kWindow + "\\OBLIGATION\\Create", "remove " + kWindow + "\\OBLIGATION\\Create"}));
}

// ---- editors, line information, filter and print -----------------------------------------

TEST_F(LineFrameDocuments, TheHostsWindowsGetTheLine)
{
    LoadLines();
    TRecordingExpBudgetWindows& windows = TestHost().ExpBudgetWindows();
    const QString key = "RECIPIENT_ID=11,KFSR_CODE=0101,KVR_CODE=851";
    for (TAction* action : {frame->ShowAssEdtorAction, frame->ShowLimEditorAction, frame->ShowDistribEditorAction,
                            frame->ShowExpCashEditorAction}) {
        // Refused first and allowed second, so that the action is enabled when it is executed
        // below. Enabled is recomputed by Update.
        TestHost().SysDMFixture().SetDocEditorsAllowed(false);
        action->Update();
        EXPECT_FALSE(action->Enabled());
        TestHost().SysDMFixture().SetDocEditorsAllowed(true);
        action->Update();
        EXPECT_TRUE(action->Enabled());
        action->Execute();
    }
    frame->InfoAction->Execute();
    frame->PrintSetupAction->Execute();
    // The editors get the line's id together with its key, the information window gets the budget
    // with the key and no line id. For the report the expected text comes from the frame's own
    // filter and parameters, so only the passing on is checked.
    EXPECT_EQ(windows.Calls, QStringList({"editor Ass ID=812," + key, "editor Lim ID=812," + key,
                                          "editor Distrib ID=812," + key, "editor Cash ID=812," + key,
                                          "infokey BUDGET_ID=7," + key,
                                          "report |" + frame->FilterFrame->GetFilterXML(true) + '|' + frame->ReportParams()}));
}

TEST_F(LineFrameDocuments, TheFilterPanelShowsAndClears)
{
    LoadLines();
    frame->FilterAction->SetChecked(false);
    frame->FilterAction->Execute();   // auto-check: on
    // The frame itself is never shown here, so isVisible would be false either way; visibility is
    // asked relative to the frame.
    EXPECT_TRUE(frame->FilterPanel->isVisibleTo(frame));
    frame->FilterAction->Execute();
    EXPECT_FALSE(frame->FilterPanel->isVisibleTo(frame));
    // The enabled state follows whether the filter is empty, and is brought up to date only by
    // Update.
    frame->ClearFilterAction->Update();
    EXPECT_FALSE(frame->ClearFilterAction->Enabled());
    frame->FilterFrame->KFSR_CODE->SetValue(Variant(QStringLiteral("0101")));
    frame->ClearFilterAction->Update();
    EXPECT_TRUE(frame->ClearFilterAction->Enabled());
    frame->ClearFilterAction->Execute();
    EXPECT_TRUE(frame->FilterFrame->GetIsEmpty());
}

} // namespace

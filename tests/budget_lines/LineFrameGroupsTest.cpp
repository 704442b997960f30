// Line groups: the reference each action opens through the client object, the
// pick coming back as event 0, the request it sends and what it writes.
#include "LineSettingsFixture.h"

#include "services/Cursor.h"

namespace {

using namespace LineFixture;

// Drives the group actions through both of their halves: the action opens a reference as a child
// of the frame's client object, and the code chosen there comes back as an event that makes the
// frame send a request and write the stores. The emulated object tree records what was opened and
// delivers the pick, while the emulated server records the request. The frame tells by the child's
// path which action the pick belongs to, so the path suffixes here have to match those the frame
// uses. Unlike the flag actions, the all-lines group actions include unsaved and filtered-out
// lines.
const QString kWindow = QStringLiteral("\\EXPBUDGETEDITOR\\Lines");

class LineFrameGroups : public LineSettingsFixture
{
protected:
    void SetUp() override
    {
        LineSettingsFixture::SetUp();
        // Group 7 is the code the tests pick; it has to be in the table before LoadLineGroups
        // reads it, or the caption columns would have no name to show for it.
        Server().Table(QString::fromLatin1(TExpenseDM::LineGroupProvider))->AddRow({"7", "Коммунальные услуги"});
        ExpenseDM->LoadLineGroups();
    }

    // Saved lines 1 to 3, the unsaved -4 and the saved 5 hidden by the grid's
    // filter; line 2 (groups 2 and 4) is current.
    void LoadGroups(const TOptions& extra = {})
    {
        // The window has to exist before Load, because the frame receives it as its client object
        // on creation.
        window = TestHost().Tree().AddWindow(kWindow);
        TOptions options = extra;
        options.Obj = window;
        Load({{1, {{"LINEGROUP_CODE", "1"}, {"MEMGROUP_CODE", "3"}}},
              {2, {{"LINEGROUP_CODE", "2"}, {"MEMGROUP_CODE", "4"}}},
              {3, {{"LINEGROUP_CODE", "0"}}},
              {-4, {{"LINEGROUP_CODE", "1"}}},
              {5, {{"LINEGROUP_CODE", "2"}}}},
             emNone, options);
        // Routes the results delivered by the tree to the frame's NotifyEvent.
        window->SetNotifyHandler(frame);
        frame->cdsB->OnFilterRecord = [this](TNDataSet*, bool& accept) { accept = frame->cdsBID->AsLargeInt() != 5; };
        frame->cdsB->SetFiltered(false);
        frame->cdsB->SetFiltered(true);
        GoTo(2);
        // Drops what loading recorded, so a test sees the events of its own actions alone.
        TestHost().Tree().ClearEvents();
    }
    // The suffix "/LineGroupRef" gives the window's path, a backslash and then
    // "LineFrame/LineGroupRef"; the slash is part of the child's own name.
    TTestClientObject* Child(const char* suffix) const
    {
        return TestHost().Tree().Find(kWindow + "\\LineFrame" + QLatin1String(suffix));
    }
    // Opens the reference through the action and returns the pick of code.
    uint16_t Pick(TAction* action, const char* suffix, const Variant& code)
    {
        action->Execute();
        TTestClientObject* child = Child(suffix);
        EXPECT_NE(child, nullptr) << suffix;
        if (!child)
            return 0;
        // The child is reused between picks, so an earlier choice is removed first; with a Null
        // code the pick then carries no CODE at all.
        child->ClearChosen();
        if (!code.IsNull())
            child->SetChosenField("CODE", code);
        // The result is the handled flag as the frame left it.
        return TestHost().Tree().deliverResult(child, NE_CHILD_RESULT);
    }
    QStringList Events() const
    {
        QStringList lines;
        for (const TClientObjectEvent& e : TestHost().Tree().Events()) {
            // Cuts the window's path and the backslash after it, which leaves lines such as
            // "create LineFrame/LineGroupRef LINEGROUP/LINEGROUPS".
            QString line = e.Op + u' ' + e.Path.mid(kWindow.size() + 1);
            if (e.Op == u"create")
                line += u' ' + e.Kind + u'/' + e.Selector;
            if (e.Op == u"locate")
                line += u' ' + e.Text;
            lines += line;
        }
        return lines;
    }

    // Null until LoadGroups runs; a test that calls Load directly works without a window.
    TTestClientObject* window = nullptr;
};

struct TOpenCase
{
    const char* Action;
    const char* Suffix;
    const char* Selector;
    const char* Locate;   // "" when the reference is not positioned
};

TEST_F(LineFrameGroups, EachActionOpensItsReferencePositionedOnTheLine)
{
    const TOpenCase cases[] = {
        {"actLineGroupChange", "/LineGroupRef", "LINEGROUPS", "CODE=2"},
        {"actAllLineGroupChange", "/AllLineGroupRef", "LINEGROUPS", "CODE=2"},
        {"actMemGroupChange", "/MemGroupRef", "MEMGROUPS", "CODE=4"},
        {"actAllMemGroupChange", "/AllMemGroupRef", "MEMGROUPS", "CODE=4"},
    };
    // Loaded once for all cases: each action has a reference of its own, so each still shows a
    // full create, bind, locate and show.
    LoadGroups();
    for (const TOpenCase& c : cases) {
        SCOPED_TRACE(c.Action);
        TestHost().Tree().ClearEvents();
        dynamic_cast<TAction*>(frame->FindComponent(c.Action))->Execute();
        const QString child = QStringLiteral("LineFrame") + QLatin1String(c.Suffix);
        // The order matters as well as the set: the reference is positioned before it is shown.
        EXPECT_EQ(Events(), QStringList({"create " + child + " LINEGROUP/" + c.Selector, "bind " + child,
                                         "locate " + child + ' ' + c.Locate, "show " + child}));
        EXPECT_EQ(Child(c.Suffix)->GetPath(), child);   // what the pick is recognised by
    }
    // A second open reuses the reference.
    TestHost().Tree().ClearEvents();
    frame->actLineGroupChange->Execute();
    EXPECT_EQ(Events(), QStringList({"locate LineFrame/LineGroupRef CODE=2", "show LineFrame/LineGroupRef"}));
    // Once in the loop above and once here, on the same child.
    EXPECT_EQ(Child("/LineGroupRef")->ShowCount(), 2);
    // Opening a reference sends nothing; the request waits for the pick.
    EXPECT_TRUE(Requests().isEmpty());
}

TEST_F(LineFrameGroups, BothGroupsStartOnTheCodeOfTheSelectedCaptionColumn)
{
    LoadGroups();
    // Made visible so that the selection below can land on it; the ASSERT in the loop confirms
    // that it did.
    frame->LineGrid->Columns().ColumnByName("LineGroupCode_Caption")->SetVisible(true);
    const std::pair<TField*, const char*> cases[] = {
        {frame->cdsBMemGroupCode_Caption, "CODE=4"},
        {frame->cdsBLineGroupCode_Caption, "CODE=2"},
        {frame->cdsBBUDGET_ID, nullptr},
    };
    // One reference serves all three rounds, so the last one also shows that with an unrelated
    // column selected the reference is opened without being positioned.
    for (const auto& [field, locate] : cases) {
        SCOPED_TRACE(field->FieldName().toStdString());
        frame->LineGrid->SetSelectedField(field);
        ASSERT_EQ(frame->LineGrid->SelectedField(), field);
        TestHost().Tree().ClearEvents();
        frame->actAllGroupChange->Execute();
        QStringList expected;
        if (locate)
            expected += QStringLiteral("locate LineFrame/AllGroupRef ") + locate;
        expected += QStringLiteral("show LineFrame/AllGroupRef");
        QStringList events = Events();
        // Creation and binding happen on the first opening alone; without them the three rounds
        // compare alike.
        events.removeIf([](const QString& e) { return e.startsWith("create") || e.startsWith("bind"); });
        EXPECT_EQ(events, expected);
    }
    EXPECT_EQ(Child("/AllGroupRef")->Selector(), "");
}

struct TPickCase
{
    const char* Action;
    const char* Suffix;
    const char* Children;    // "ID=LINEGROUP_CODE/MEMGROUP_CODE" of the EXDOC children (the whole row goes)
    const char* LineGroups;  // LINEGROUP_CODE of lines 1, 2, 3, -4, 5, then in OriginStore
    const char* MemGroups;   // MEMGROUP_CODE likewise
};

TEST_F(LineFrameGroups, APickIsSentThenWrittenIntoTheStores)
{
    const TPickCase cases[] = {
        {"actLineGroupChange", "/LineGroupRef", "2=7/4", "1,7,0,1,2|1,7,0,1,2", "3,4,,,|3,4,,,"},
        {"actMemGroupChange", "/MemGroupRef", "2=2/7", "1,2,0,1,2|1,2,0,1,2", "3,7,,,|3,7,,,"},
        {"actAllGroupChange", "/AllGroupRef", "2=7/7", "1,7,0,1,2|1,7,0,1,2", "3,7,,,|3,7,,,"},
        {"actAllLineGroupChange", "/AllLineGroupRef", "1=7/3 2=7/4 3=7/ -4=7/ 5=7/", "7,7,7,7,7|7,7,7,7,7",
         "3,4,,,|3,4,,,"},
        {"actAllMemGroupChange", "/AllMemGroupRef", "1=1/7 2=2/7 3=0/7 -4=1/7 5=2/7", "1,2,0,1,2|1,2,0,1,2",
         "7,7,7,7,7|7,7,7,7,7"},
    };
    for (const bool changedBefore : {false, true}) {
        for (const TPickCase& c : cases) {
            SCOPED_TRACE(std::string(c.Action) + (changedBefore ? ", lines changed before" : ""));
            FFrames.clear();
            Server().Table(LinesProvider)->Clear();
            int dataChanges = 0;
            TOptions options;
            options.OnDataChange = [&dataChanges](TComponent*) { ++dataChanges; };
            LoadGroups(options);
            frame->SetBudgetLinesChanged(changedBefore);
            // Loading and setting the changed mark may already have called the handler, so the
            // count restarts right before the pick.
            dataChanges = 0;
            // "/AllGroupRef" matches neither prefix: despite its name that action sets both groups
            // of the current line, hence its single child "2=7/7".
            const bool allLines = QByteArray(c.Suffix).startsWith("/AllL") || QByteArray(c.Suffix).startsWith("/AllM");
            const uint16_t processed = Pick(dynamic_cast<TAction*>(frame->FindComponent(c.Action)), c.Suffix,
                                            Variant(QStringLiteral("7")));

            const IXMLDOMElement request = OnlyRequest();
            ASSERT_FALSE(request.isNull());
            EXPECT_EQ(request.attribute("action"), "change_linegroup");
            QStringList children;
            for (const IXMLDOMElement& e : request.childElements()) {
                EXPECT_EQ(e.tagName(), "EXDOC");
                children += e.attribute("ID") + u'=' + e.attribute("LINEGROUP_CODE") + u'/' + e.attribute("MEMGROUP_CODE");
            }
            // The all-lines cases list -4 and 5 too, so neither a missing server ID nor the grid's
            // filter keeps a line out.
            EXPECT_EQ(children.join(u' '), c.Children);
            EXPECT_EQ(Values({1, 2, 3, -4, 5}, "LINEGROUP_CODE"), c.LineGroups);
            EXPECT_EQ(Values({1, 2, 3, -4, 5}, "MEMGROUP_CODE"), c.MemGroups);
            EXPECT_EQ(frame->IsBudgetLinesChanged(), changedBefore);
            // A post tells the host; the all-lines write goes straight into the stores.
            EXPECT_EQ(dataChanges > 0, !allLines);
            EXPECT_EQ(frame->cdsBID->AsLargeInt(), 2);
            // The frame acts on the pick but leaves the handled flag at 0.
            EXPECT_EQ(processed, 0);
            // The wait cursor is released again once the request is done.
            EXPECT_EQ(Services::WaitDepth(), 0);
        }
    }
}

} // namespace

namespace {

TEST_F(LineFrameGroups, TheSingleLineRequestCarriesTheWholeRow)
{
    LoadGroups();
    QString expected = RowXml(2, "EXDOC");
    expected.replace(QStringLiteral("LINEGROUP_CODE=\"2\""), QStringLiteral("LINEGROUP_CODE=\"7\""));
    // The code comes as a number here and as text in the test above; both are accepted.
    Pick(frame->actLineGroupChange, "/LineGroupRef", Variant(qint64(7)));
    ASSERT_EQ(Requests().size(), 1);
    EXPECT_XML_EQ(Requests()[0], QStringLiteral("<BUDGETLINE action=\"change_linegroup\">%1</BUDGETLINE>").arg(expected));
    // The caption follows the new code through the groups loaded in SetUp.
    EXPECT_EQ(frame->cdsBLineGroupCode_Caption->DisplayText(), "Коммунальные услуги");
}

TEST_F(LineFrameGroups, TheRequestIsTheDomTextOfTheRowsByteForByte)
{
    LoadGroups();
    PutAwkwardCells({1, 2, -4});
    // Each pair is a line's ID and the code it is to carry, in the order of the request.
    const QString all = DomRowRequest("change_linegroup", "EXDOC", {{1, 7}, {2, 7}, {3, 7}, {-4, 7}, {5, 7}},
                                      {"LINEGROUP_CODE"});
    Pick(frame->actAllLineGroupChange, "/AllLineGroupRef", Variant(qint64(7)));
    const QString one = DomRowRequest("change_linegroup", "EXDOC", {{2, 8}}, {"LINEGROUP_CODE", "MEMGROUP_CODE"});
    Pick(frame->actAllGroupChange, "/AllGroupRef", Variant(qint64(8)));
    ASSERT_EQ(Requests().size(), 2);
    EXPECT_EQ(Requests()[0].toStdString(), all.toStdString());
    EXPECT_EQ(Requests()[1].toStdString(), one.toStdString());
}

TEST_F(LineFrameGroups, APickWithoutAReadableCodeIsNoGroup)
{
    // "7 " is no number by the run-time library's rule: a trailing blank is not trimmed.
    for (const Variant& code :
         {Variant::Null(), Variant(QStringLiteral("abc")), Variant(QString()), Variant(QStringLiteral("7 "))}) {
        SCOPED_TRACE(VarToStr(code).toStdString());
        FFrames.clear();
        Server().Table(LinesProvider)->Clear();
        LoadGroups();
        Pick(frame->actMemGroupChange, "/MemGroupRef", code);
        EXPECT_EQ(Children(OnlyRequest(), "EXDOC", "MEMGROUP_CODE"), QStringList{"2=0"});
        EXPECT_EQ(Value(2, "MEMGROUP_CODE"), "0");
        EXPECT_EQ(frame->cdsBMEMGROUP_CODE->DisplayText(), "");
        EXPECT_EQ(frame->cdsBMemGroupCode_Caption->DisplayText(), "");
    }
}

TEST_F(LineFrameGroups, AFailedOrRefusedRequestChangesNothing)
{
    for (const TRequestFailure& failure : RequestFailures()) {
        // The two actions cover both ways of writing: a post of the current line, and the write
        // straight into the stores for all lines.
        for (const auto& [action, suffix] : {std::pair{"actAllGroupChange", "/AllGroupRef"},
                                             std::pair{"actAllLineGroupChange", "/AllLineGroupRef"}}) {
            SCOPED_TRACE(std::string(failure.Name) + ", " + action);
            FFrames.clear();
            Server().Table(LinesProvider)->Clear();
            LoadGroups();
            failure.Script();
            // The exception has to pass out through the event delivery to the caller; swallowed in
            // the frame, it would leave the user believing that the group was changed.
            EXPECT_THROW(Pick(dynamic_cast<TAction*>(frame->FindComponent(action)), suffix, Variant(qint64(7))),
                         Exception);
            EXPECT_EQ(Values({1, 2, 3, -4, 5}, "LINEGROUP_CODE"), "1,2,0,1,2|1,2,0,1,2");
            EXPECT_EQ(Values({1, 2}, "MEMGROUP_CODE"), "3,4|3,4");
            // The wait cursor must be released on the error path too, or it would stay on after
            // the message.
            EXPECT_EQ(Services::WaitDepth(), 0);
            EXPECT_EQ(frame->cdsB->State(), dsBrowse);
        }
    }
}

TEST_F(LineFrameGroups, OtherEventsSendersAndPathsAreIgnored)
{
    LoadGroups();
    frame->actLineGroupChange->Execute();
    TTestClientObject* child = Child("/LineGroupRef");
    // With a valid code in place, an ignored event cannot be explained by a missing choice.
    child->SetChosenField("CODE", Variant(qint64(7)));
    // Another event code; the handled flag stays as the host set it.
    for (const uint16_t given : {uint16_t(0), kProcessed}) {
        uint16_t processed = given;
        frame->NotifyEvent(child, NE_REFRESH, Variant(), processed);
        EXPECT_EQ(processed, given);
        processed = given;
        frame->NotifyEvent(child, NE_CHILD_RESULT, Variant(), processed);
        EXPECT_EQ(processed, given);
    }
    // Each round sends one request for its NE_CHILD_RESULT and none for its NE_REFRESH.
    EXPECT_EQ(Requests().size(), 2);   // the two picks above
    Server().ClearLog();
    // A sender that is no reference, and a reference under another path.
    child->SetSupports(true, false);
    TestHost().Tree().deliverResult(child, NE_CHILD_RESULT);
    // Restored so that the remaining checks do not depend on the previous one.
    child->SetSupports(true, true);
    // The path has the right ending but another frame's name in front, so matching the suffix
    // alone would wrongly accept it.
    IClientObject* other = window->CreateChild({"LINEGROUP", "OtherFrame/LineGroupRef", window, {}, {}});
    dynamic_cast<TTestClientObject*>(other)->SetChosenField("CODE", Variant(qint64(7)));
    TestHost().Tree().deliverResult(other, NE_CHILD_RESULT);
    uint16_t processed = 0;
    // A result without a sender has to be ignored, not dereferenced.
    frame->NotifyEvent(nullptr, NE_CHILD_RESULT, Variant(), processed);
    EXPECT_TRUE(Requests().isEmpty());
}

TEST_F(LineFrameGroups, WithoutAClientObjectTheReferenceCannotOpen)
{
    Load({{1, {}}});
    // No window is given here, so the action has no parent to create the reference under and
    // raises an exception instead of doing nothing.
    EXPECT_THROW(frame->actLineGroupChange->Execute(), Exception);
    EXPECT_TRUE(Requests().isEmpty());
}

TEST_F(LineFrameGroups, AGroupCodeOfZeroOrNoneShowsEmpty)
{
    Load({{1, {{"LINEGROUP_CODE", "0"}}}, {2, {}}, {3, {{"LINEGROUP_CODE", "7"}, {"MEMGROUP_CODE", "0"}}}});
    const std::tuple<qint64, const char*, const char*> cases[] = {{1, "", ""}, {2, "", ""}, {3, "7", ""}};
    for (const auto& [id, lineGroup, memGroup] : cases) {
        GoTo(id);
        EXPECT_EQ(frame->LINEGROUP->DisplayText(), lineGroup) << id;
        EXPECT_EQ(frame->cdsBMEMGROUP_CODE->DisplayText(), memGroup) << id;
    }
    EXPECT_EQ(frame->cdsBLineGroupCode_Caption->DisplayText(), "Коммунальные услуги");
}

} // namespace

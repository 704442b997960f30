/*
 * Checks the test host: its tree of client windows and objects, and its scripted answers for
 * message boxes, dialogs and modal runs. Tests add a window by path, create children through the
 * window or its controller, and read back the recorded events. Results delivered for a child go to
 * the notify handler of its parent window. Unexpected use is reported through OnFailure, so a test
 * that provokes it first replaces that callback with one that collects messages, and clears the
 * recorded failures at the end.
 */
#include "host/testing/TestHost.h"

#include <gtest/gtest.h>

namespace {
// Stores what it is told and, while Handles is on, marks the event as processed. Sender is a
// borrowed pointer, good for comparing identity.
class TRecordingWindow : public INotifyHandler
{
public:
    struct TEvent { IClientObject* Sender; uint32_t Code; Variant Data; };
    void NotifyEvent(IClientObject* Sender, uint32_t EventCode, const Variant& Data, uint16_t& Processed) override
    {
        Events.push_back({Sender, EventCode, Data});
        // When Handles is off, Processed keeps the value the caller gave it, which comes back as 0
        // from notify below.
        if (Handles)
            Processed = kProcessed;
    }
    std::vector<TEvent> Events;
    bool Handles = true;
};
}

TEST(ClientTree, LookupIsNilWhenAbsentAndFollowsThePathGrammar)
{
    TTestClientTree& tree = TestHost().Tree();
    TTestClientObject* lines = tree.AddWindow(QStringLiteral("\\EXPBUDGETEDITOR\\Lines"));
    EXPECT_EQ(lines->GetPath(), QStringLiteral("\\EXPBUDGETEDITOR\\Lines"));
    // A failed lookup returns nullptr and records no failure, as the check at the end of the test
    // confirms.
    EXPECT_EQ(lines->FindChild(QStringLiteral("none")), nullptr);
    EXPECT_EQ(lines->FindChild(QString()), nullptr);

    // "/" belongs to the name: one child, reported under exactly that text.
    IClientObject* ref = lines->CreateChild({QStringLiteral("LINEGROUP"), QStringLiteral("LineFrame/LineGroupRef"), nullptr,
                                             QString(), QStringLiteral("LINEGROUPS")});
    EXPECT_EQ(ref->GetPath(), QStringLiteral("LineFrame/LineGroupRef"));
    EXPECT_EQ(lines->FindChild(QStringLiteral("LineFrame/LineGroupRef")), ref);
    EXPECT_EQ(lines->FindChild(QStringLiteral("LineFrame")), nullptr);
    EXPECT_EQ(lines->ChildCount(), 1);

    // The controller's "DocName\Create" is a grandchild, found relative to the window
    // and filed under "\<kind>\<name>".
    IClientObject* create = lines->Controller()->CreateObject(QStringLiteral("LIMDOC"), QStringLiteral("Create"), lines, QString());
    EXPECT_EQ(create->GetPath(), QStringLiteral("LIMDOC\\Create"));
    // One object answers to three spellings: relative to its window, as the full path from the
    // root, and in the controller's own list with a leading backslash.
    EXPECT_EQ(lines->FindChild(QStringLiteral("LIMDOC\\Create")), create);
    EXPECT_EQ(lines->FindChild(QStringLiteral("\\EXPBUDGETEDITOR\\Lines\\LIMDOC\\Create")), create);
    EXPECT_EQ(lines->Controller()->FindObject(QStringLiteral("\\LIMDOC\\Create")), create);
    EXPECT_EQ(lines->Controller()->FindObject(QStringLiteral("\\LIMDOC\\LimDocCreate")), nullptr);

    // RemoveChild takes the path relative to the window and also drops the controller's entry. A
    // second removal returns false and is not a failure.
    EXPECT_TRUE(lines->RemoveChild(create->GetPath()));
    EXPECT_EQ(lines->FindChild(QStringLiteral("LIMDOC\\Create")), nullptr);
    EXPECT_EQ(lines->Controller()->FindObject(QStringLiteral("\\LIMDOC\\Create")), nullptr);
    EXPECT_FALSE(lines->RemoveChild(QStringLiteral("LIMDOC\\Create")));
    EXPECT_TRUE(TestHost().Failures().isEmpty());
}

TEST(ClientTree, RecordsInOrderAndDeliversResults)
{
    TTestClientTree& tree = TestHost().Tree();
    TTestClientObject* window = tree.AddWindow(QStringLiteral("\\ADJ\\Form"));
    TRecordingWindow handler;
    // The window gets a plain pointer, so the handler must stay alive while events can still
    // arrive.
    window->SetNotifyHandler(&handler);

    IClientObject* editor = window->CreateChild({QStringLiteral("EXPLINE"), QStringLiteral("Frame.Line_New"), nullptr,
                                                 QStringLiteral("A=1"), QString()});
    editor->PutXML(QStringLiteral("<LINE/>"));
    editor->Show();
    // Event lines carry the full path, unlike GetPath, which gives the name relative to the
    // parent. The dot is part of the name.
    EXPECT_EQ(tree.EventLines(), (QStringList{QStringLiteral("create \\ADJ\\Form\\Frame.Line_New"),
                                              QStringLiteral("xml \\ADJ\\Form\\Frame.Line_New"),
                                              QStringLiteral("show \\ADJ\\Form\\Frame.Line_New")}));
    EXPECT_EQ(tree.Events()[0].Params, QStringLiteral("A=1"));

    // The parent's handler gets the event with the child as sender, and its verdict is the return
    // value.
    EXPECT_EQ(tree.deliverResult(editor, NE_CHILD_RESULT, Variant(QStringLiteral("7"))), kProcessed);
    ASSERT_EQ(handler.Events.size(), 1u);
    EXPECT_EQ(handler.Events[0].Sender, editor);
    EXPECT_EQ(handler.Events[0].Code, NE_CHILD_RESULT);
    handler.Handles = false;
    EXPECT_EQ(tree.notify(window, window, NE_REFRESH), 0);

    // A reference's pick: the chosen record as the test sets it.
    IReference* pick = ClientObjects::OpenReference(window, QStringLiteral("DIRECTION"), QStringLiteral("Direction_fromTForm"), QString());
    ASSERT_NE(pick, nullptr);
    // OpenReference makes a child under the given name. The cast gives access to the test-side
    // setters and relies on the tree creating TTestClientObject instances.
    auto* ref = static_cast<TTestClientObject*>(window->FindChild(QStringLiteral("Direction_fromTForm")));
    ASSERT_NE(ref, nullptr);
    ref->SetChosenField(QStringLiteral("CODE"), Variant(QStringLiteral("0102")));
    // Field names are matched without regard to case, and a field that was not set reads as Null.
    EXPECT_EQ(ref->GetFieldValue(QStringLiteral("code")).ToString(), QStringLiteral("0102"));
    EXPECT_TRUE(ref->GetFieldValue(QStringLiteral("ID")).IsNull());
    // Locate succeeds although no such fields were set; it records the names and values as one
    // text.
    EXPECT_TRUE(ref->Locate(QStringLiteral("A;B"), VarArrayOf({Variant(QStringLiteral("1")), Variant(QStringLiteral("2"))})));
    EXPECT_EQ(tree.Events().back().Text, QStringLiteral("A;B=1;2"));

    // A detached child reports to nobody.
    EXPECT_TRUE(window->DetachChild(ref));
    QStringList seen;
    TestHost().OnFailure = [&](const QString& m) { seen << m; };
    // The detached object can still be used, but it has no parent to receive the result: the
    // delivery returns 0 and records one failure.
    EXPECT_EQ(tree.deliverResult(ref, NE_CHILD_RESULT), 0);
    EXPECT_EQ(seen.size(), 1);
    TestHost().ClearFailures();
}

TEST(ClientTree, NamesAreUniqueAmongOneParentsChildrenOnly)
{
    TTestClientTree& tree = TestHost().Tree();
    TTestClientObject* first = tree.AddWindow(QStringLiteral("\\TREE\\First"));
    TTestClientObject* second = tree.AddWindow(QStringLiteral("\\TREE\\Second"));
    IClientController* controller = first->Controller();
    // The name must be unique under its parent, not across the tree, so the same kind and name may
    // appear under both windows.
    IClientObject* a = controller->CreateObject(QStringLiteral("ESTIMATE"), QStringLiteral("Edit_5"), first, QString());
    IClientObject* b = controller->CreateObject(QStringLiteral("ESTIMATE"), QStringLiteral("Edit_5"), second, QString());
    EXPECT_NE(a, b);
    EXPECT_EQ(first->FindChild(QStringLiteral("ESTIMATE\\Edit_5")), a);
    EXPECT_EQ(second->FindChild(QStringLiteral("ESTIMATE\\Edit_5")), b);
    EXPECT_EQ(controller->FindObject(QStringLiteral("\\ESTIMATE\\Edit_5")), b);   // the latest filed
    // Entries with the same path are stacked: removing the latest one uncovers the object filed
    // before it.
    ASSERT_TRUE(controller->RemoveObject(QStringLiteral("\\ESTIMATE\\Edit_5")));
    EXPECT_EQ(controller->FindObject(QStringLiteral("\\ESTIMATE\\Edit_5")), a);

    // A second object under one parent is refused with a code that is not
    // "deleted by another user" (-1, -2).
    const auto refusal = [](auto create) {
        try {
            create();
        } catch (const EOleException& e) {
            return e.ErrorCode();
        }
        return 0;
    };
    EXPECT_EQ(refusal([&] { controller->CreateObject(QStringLiteral("ESTIMATE"), QStringLiteral("Edit_5"), first, QString()); }),
              TTestClientTree::kNameTaken);
    // CreateChild and the controller share one set of names: the kind and name given to
    // CreateObject above already occupy ESTIMATE\\Edit_5.
    EXPECT_EQ(refusal([&] { first->CreateChild({QStringLiteral("K"), QStringLiteral("ESTIMATE\\Edit_5"), nullptr, QString(), QString()}); }),
              TTestClientTree::kNameTaken);
    EXPECT_EQ(refusal([&] { first->CreateChild({QStringLiteral("K"), QString(), nullptr, QString(), QString()}); }),
              TTestClientTree::kNameMissing);
    // Refusals reach the caller as exceptions and are not recorded as host failures.
    EXPECT_TRUE(TestHost().Failures().isEmpty());
}

TEST(ClientTree, UseAfterRemovalIsRecorded)
{
    TTestClientTree& tree = TestHost().Tree();
    TTestClientObject* window = tree.AddWindow(QStringLiteral("\\W"));
    IClientObject* child = window->CreateChild({QStringLiteral("K"), QStringLiteral("C"), nullptr, QString(), QString()});
    // The refused duplicate leaves the first child in place, so the removal below still finds it.
    EXPECT_THROW(window->CreateChild({QStringLiteral("K"), QStringLiteral("C"), nullptr, QString(), QString()}), EOleException);
    ASSERT_TRUE(window->RemoveChild(QStringLiteral("C")));
    QStringList seen;
    TestHost().OnFailure = [&](const QString& m) { seen << m; };
    // The tree keeps a removed object alive, so a late call can be recorded as a failure; it does
    // not throw.
    child->Show();
    EXPECT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].contains(QStringLiteral("removed")));
    TestHost().ClearFailures();
}

TEST(TestHostServices, UnexpectedCallsAreFailuresScriptedOnesAreNot)
{
    QStringList seen;
    TestHost().OnFailure = [&](const QString& m) { seen << m; };
    // Answers are used up in the order they were queued, one for each box.
    TestHost().MessageBox().QueueAnswers({IDNO, IDOK});
    EXPECT_EQ(Services::MessageBox()->show(QStringLiteral("Q1"), MB_YESNO), IDNO);
    EXPECT_EQ(Services::MessageBox()->show(QStringLiteral("Q2"), MB_OK), IDOK);
    EXPECT_TRUE(seen.isEmpty());
    // The queue is empty now, so the box is answered with IDCANCEL and a failure is recorded. The
    // modal run and the dialog below do the same, which makes three.
    EXPECT_EQ(Services::MessageBox()->show(QStringLiteral("Q3"), MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(Services::ModalRunner()->runModal(nullptr), mrCancel);
    // IDCANCEL comes back although the dialog offers no button with that value.
    EXPECT_EQ(TfrmMsgDlg::ShowDlg(QStringLiteral("T"), QStringLiteral("C"), mtWarning, {{QStringLiteral("Да"), 6}}), IDCANCEL);
    EXPECT_EQ(seen.size(), 3);
    // Scripted and unexpected boxes are both logged; the dialog keeps its own calls and its own
    // queue.
    EXPECT_EQ(TestHost().MessageBox().Calls().size(), 3u);

    TestHost().MessageDialog().QueueAnswer(6);
    EXPECT_EQ(TfrmMsgDlg::ShowDlg(QStringLiteral("T"), QStringLiteral("C"), mtWarning,
                                  {{QStringLiteral("Да"), 6}, {QStringLiteral("Отмена"), 2}}), 6);
    EXPECT_EQ(TestHost().MessageDialog().Calls().back().Buttons.size(), 2u);
    TestHost().ClearFailures();
}

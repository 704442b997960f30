/*
 * Checks how TAction runs its handlers and how TActionLink keeps a QAction in step with it.
 * Execute calls OnUpdate first and goes on to OnExecute only if the action is then enabled. The
 * link carries caption, state and short cut to Qt and turns a Qt trigger into a run of the action.
 * The last test converts short cut codes to key sequences and back.
 */
#include "controls/Actions.h"
#include "host/testing/TestHost.h"

#include <QAction>
#include <gtest/gtest.h>

TEST(Action, ExecuteRunsUpdateFirstAndOnlyWhenEnabled)
{
    TActionList list(nullptr);
    auto* action = new TAction(&list);
    action->SetActionList(&list);
    std::vector<QString> log;
    bool enable = false;
    // Reads enable anew at each run, so the test can switch the action on between two Execute
    // calls.
    action->OnUpdate = [&](TComponent* sender) {
        log.push_back(QStringLiteral("update"));
        static_cast<TAction*>(sender)->SetEnabled(enable);
    };
    action->OnExecute = [&](TComponent* sender) {
        EXPECT_EQ(sender, action);
        log.push_back(QStringLiteral("execute"));
    };
    // The first call logs "update" and stops there, returning false; the second logs "update" and
    // "execute". Together they make the three entries compared below.
    EXPECT_FALSE(action->Execute());
    enable = true;
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("update"), QStringLiteral("update"), QStringLiteral("execute")}));

    log.clear();
    // Updating the list runs OnUpdate alone and executes nothing.
    list.updateActions();
    EXPECT_EQ(log, std::vector<QString>{QStringLiteral("update")});
}

TEST(Action, AutoCheckTogglesBeforeExecutePlainCheckedDoesNot)
{
    TAction autoCheck(nullptr);
    autoCheck.SetAutoCheck(true);
    bool seen = false;
    // Records the state as the handler sees it: the toggle has already happened when OnExecute
    // starts.
    autoCheck.OnExecute = [&](TComponent*) { seen = autoCheck.Checked(); };
    autoCheck.Execute();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(autoCheck.Checked());
    autoCheck.Execute();
    EXPECT_FALSE(autoCheck.Checked());

    // The handler reverses a plain action itself; a trigger through Qt must not add a second toggle.
    TAction plain(nullptr);
    plain.OnExecute = [&](TComponent*) { plain.SetChecked(!plain.Checked()); };
    QAction qaction(QStringLiteral("Фильтр"));
    qaction.setObjectName(QStringLiteral("FilterAction"));
    // With the third argument left out, the action takes its name and caption from the QAction.
    new TActionLink(&plain, &qaction);
    EXPECT_EQ(plain.Name(), QStringLiteral("FilterAction"));
    EXPECT_EQ(plain.Caption(), QStringLiteral("Фильтр"));
    qaction.trigger();
    EXPECT_TRUE(plain.Checked());
    EXPECT_TRUE(qaction.isChecked());
    qaction.trigger();
    EXPECT_FALSE(plain.Checked());
    EXPECT_FALSE(qaction.isChecked());
}

TEST(Action, QActionFollowsTheActionAndTriggersAreGuarded)
{
    // Declared outside the inner scope so that it outlives the action and can be triggered after
    // the action is destroyed.
    QAction qaction;
    {
        TAction action(nullptr);
        // Set before the link exists, so the link has to copy the present state; the caption and
        // enabled flag set after it test the later changes.
        action.SetShortCut(116);   // F5
        new TActionLink(&action, &qaction, false);
        action.SetCaption(QStringLiteral("Обновить"));
        action.SetEnabled(false);
        EXPECT_EQ(qaction.text(), QStringLiteral("Обновить"));
        EXPECT_FALSE(qaction.isEnabled());
        EXPECT_EQ(qaction.shortcut(), QKeySequence(Qt::Key_F5));
        action.SetEnabled(true);
        // A trigger comes from Qt's event code, where an exception must not escape. The link
        // catches it and the message ends up in the host's error list.
        action.OnExecute = [](TComponent*) { throw Exception(QStringLiteral("Ошибка")); };
        qaction.trigger();
        ASSERT_EQ(TestHost().Errors().Errors().size(), 1u);
        EXPECT_EQ(TestHost().Errors().Errors()[0].Message, QStringLiteral("Ошибка"));
    }
    qaction.trigger();   // the action is gone: nothing runs
    EXPECT_EQ(TestHost().Errors().Errors().size(), 1u);
}

TEST(ShortCut, DelphiCodesAndKeySequences)
{
    struct Case { TShortCut Code; QKeySequence Keys; };
    // A code is a key number with the modifier flags added. Letters use their upper-case
    // character, and the function keys count up from 112 for F1, so 115 is F4 and 119 is F8.
    const Case cases[] = {
        {scCtrl | scShift | 'C', QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
        {scCtrl | 'R', QKeySequence(Qt::CTRL | Qt::Key_R)},
        {scAlt | 8, QKeySequence(Qt::ALT | Qt::Key_Backspace)},
        {115, QKeySequence(Qt::Key_F4)},
        {119, QKeySequence(Qt::Key_F8)},
        {scCtrl | 45, QKeySequence(Qt::CTRL | Qt::Key_Insert)},
    };
    for (const Case& c : cases) {
        // Each row is checked in both directions, so a key that converts one way only would fail.
        EXPECT_EQ(ShortCutToKeySequence(c.Code), c.Keys) << c.Code;
        EXPECT_EQ(KeySequenceToShortCut(c.Keys), c.Code) << c.Code;
    }
    // Zero stands for no short cut and gives an empty sequence.
    EXPECT_TRUE(ShortCutToKeySequence(0).isEmpty());
}

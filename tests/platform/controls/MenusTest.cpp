/*
 * Checks the tree of TMenuItem under a TPopupMenu: how it is filled, ordered, clicked and freed. A
 * popup runs OnPopup, which may rebuild the items, and then updates their actions; the Qt menu
 * goes through the same steps when it is about to show. An item belongs to an owner that frees it
 * and also sits in a parent's list, so the tests look at both when one goes away.
 */
#include "controls/Menus.h"
#include "host/testing/TestHost.h"

#include <QMenu>
#include <gtest/gtest.h>

namespace {
// Lists the direct children only; a submenu has to be passed in separately.
QStringList Captions(const TMenuItem* parent)
{
    QStringList out;
    for (int i = 0; i < parent->Count(); ++i)
        out << parent->Items(i)->Caption();
    return out;
}

// The owner and the parent are separate: the first is responsible for freeing the item, the second
// decides where it appears.
TMenuItem* AddItem(TComponent* owner, TMenuItem* parent, const QString& caption)
{
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    parent->Add(item);
    return item;
}
}

TEST(PopupMenu, RebuiltOnEveryPopupAfterItsActionsUpdate)
{
    TComponent form(nullptr);
    auto* menu = new TPopupMenu(&form);
    auto* copy = new TAction(&form);
    copy->SetCaption(QStringLiteral("Копировать"));
    int updates = 0;
    // Disabled after the first update and enabled from the second on, so the item's state tells
    // how often the update has run.
    copy->OnUpdate = [&](TComponent*) { ++updates; copy->SetEnabled(updates > 1); };
    int popups = 0;
    menu->OnPopup = [&](TComponent* sender) {
        EXPECT_EQ(sender, menu);
        ++popups;
        // Without the Clear, the second popup would add three more items to the three already
        // there.
        menu->Items()->Clear();
        auto* item = new TMenuItem(menu);
        item->SetAction(copy);
        menu->Items()->Add(item);
        AddItem(menu, menu->Items(), QStringLiteral("-"));
        TMenuItem* create = AddItem(menu, menu->Items(), QStringLiteral("Создать"));
        // The child turns its parent into a submenu, and its number shows which popup built it.
        AddItem(menu, create, QStringLiteral("Документ %1").arg(popups));
        create->SetDefault(true);
    };
    menu->PreparePopup();
    EXPECT_EQ(Captions(menu->Items()), (QStringList{QStringLiteral("Копировать"), QStringLiteral("-"), QStringLiteral("Создать")}));
    EXPECT_TRUE(menu->Items()->Items(1)->IsLine());
    // The item gets its action only inside OnPopup, so this state shows that the update ran
    // afterwards.
    EXPECT_FALSE(menu->Items()->Items(0)->Enabled());

    // The Qt menu calls the same preparation on aboutToShow.
    QMenu* qmenu = menu->CreateQMenu(nullptr);
    emit qmenu->aboutToShow();
    // The count is 2, one for PreparePopup and one for aboutToShow, so CreateQMenu alone does not
    // run OnPopup.
    EXPECT_EQ(popups, 2);
    EXPECT_TRUE(menu->Items()->Items(0)->Enabled());
    ASSERT_EQ(qmenu->actions().size(), 3);
    EXPECT_TRUE(qmenu->actions()[1]->isSeparator());
    EXPECT_EQ(qmenu->defaultAction(), qmenu->actions()[2]);
    EXPECT_EQ(Captions(menu->Items()->Items(2)), QStringList{QStringLiteral("Документ 2")});
    // Created without a parent, so nothing else deletes it.
    delete qmenu;
}

TEST(MenuItem, InsertRemoveAndFreeing)
{
    TPopupMenu menu(nullptr);
    for (const char* c : {"a", "b", "c", "d", "e", "f"})
        AddItem(&menu, menu.Items(), QString::fromUtf8(c));
    TMenuItem* x = AddItem(&menu, menu.Items(), QStringLiteral("x"));
    // Inserting an item the menu already holds moves it: x goes from index 6 to 5, in front of f,
    // and is not listed twice.
    menu.Items()->Insert(5, x);
    EXPECT_EQ(Captions(menu.Items()).join(QString()), QStringLiteral("abcdexf"));
    EXPECT_EQ(menu.Items()->Find(QStringLiteral("X")), x);
    // Freed through its owner, the item leaves the menu.
    TComponent::Free(x);
    EXPECT_EQ(menu.Items()->Count(), 6);
    EXPECT_EQ(menu.ComponentCount(), 6);
    // Clear frees the items as well as unlisting them, so the owner's component count also drops
    // to 0.
    menu.Items()->Clear();
    EXPECT_EQ(menu.Items()->Count(), 0);
    EXPECT_EQ(menu.ComponentCount(), 0);
}

TEST(MenuItem, AFormFreesAnItemThatAMenuMadeLaterHolds)
{
    // The menu, freed first, frees the item it holds; the form must not free it again.
    auto* form = new TComponent(nullptr);
    auto* item = new TMenuItem(form);
    auto* menu = new TPopupMenu(form);
    menu->Items()->Add(item);
    // There is nothing to compare here: the test passes if this call ends without a crash.
    TComponent::Free(form);
}

TEST(MenuItem, ClickRunsOnClickOrTheAction)
{
    TAction action(nullptr);
    int executed = 0;
    action.OnExecute = [&](TComponent*) { ++executed; };
    TMenuItem item(nullptr);
    item.SetAction(&action);
    item.Click();
    EXPECT_EQ(executed, 1);
    int clicked = 0;
    // Once the item has its own OnClick, that handler runs in place of the action, whose count
    // stays at 1.
    item.OnClick = [&](TComponent*) { ++clicked; };
    item.Click();
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(executed, 1);
}

TEST(MenuItem, ACaptionSetAfterTheActionStaysTheItemsOwn)
{
    TAction action(nullptr);
    action.SetCaption(QStringLiteral("Обновить"));
    action.SetHint(QStringLiteral("Обновить данные"));
    TMenuItem item(nullptr);
    // A caption set before the action is overwritten by SetAction; one set afterwards belongs to
    // the item and no longer follows the action.
    item.SetCaption(QStringLiteral("до привязки"));
    item.SetAction(&action);
    EXPECT_EQ(item.Caption(), QStringLiteral("Обновить"));
    item.SetCaption(QStringLiteral("&Обновить список"));
    action.SetCaption(QStringLiteral("Обновить всё"));
    EXPECT_EQ(item.Caption(), QStringLiteral("&Обновить список"));
    // Only the caption was detached: the item has no hint of its own and still gives the action's.
    EXPECT_EQ(item.Hint(), QStringLiteral("Обновить данные"));
}

/*
 * Drives a class list window with simulated keys and clicks and checks what reaches its two
 * callbacks. The open callback logs the chosen class name and returns a message, empty when there
 * is nothing to report; the close callback counts.
 */
#include "host/demo/ClassListWindow.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct TOpened
{
    QStringList Classes;
    int Closed = 0;
};

// The callbacks hold log by reference, so it must outlive the window. Both tests declare the log
// first, and it is destroyed last.
std::unique_ptr<TClassListWindow> MakeWindow(TOpened& log)
{
    auto window = std::make_unique<TClassListWindow>(
        QStringList{QStringLiteral("TLineFrame"), QStringLiteral("TPlanningDM"), QStringLiteral("TEstTreeFrame")},
        [&log](const QString& name) {
            log.Classes += name;
            return name == QLatin1String("TPlanningDM") ? QStringLiteral("У класса TPlanningDM нет окна") : QString();
        },
        [&log] { ++log.Closed; });
    // Set before show(), so the window takes focus and events without appearing on a screen.
    window->setAttribute(Qt::WA_DontShowOnScreen, true);
    window->show();
    QApplication::processEvents();
    return window;
}

} // namespace

TEST(ClassListWindow, EnterAndDoubleClickOpenTheChosenClass)
{
    TOpened log;
    auto window = MakeWindow(log);
    QListWidget* list = window->List();
    list->setFocus();
    list->setCurrentRow(2);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(log.Classes, QStringList{QStringLiteral("TEstTreeFrame")});

    // A double click on a row opens that row's class, a single click nothing.
    const QRect row = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(log.Classes.size(), 1);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_EQ(log.Classes.size(), 2);
    EXPECT_EQ(log.Classes[1], QStringLiteral("TLineFrame"));
    EXPECT_EQ(log.Closed, 0);
}

TEST(ClassListWindow, AClassWithoutAWindowSaysSoAndClosingEndsTheDemo)
{
    TOpened log;
    auto window = MakeWindow(log);
    window->List()->setCurrentRow(1);
    QTest::keyClick(window->List(), Qt::Key_Enter);
    EXPECT_EQ(log.Classes, QStringList{QStringLiteral("TPlanningDM")});
    // The text returned by the open callback ends up as the window's status.
    EXPECT_EQ(window->Status(), QStringLiteral("У класса TPlanningDM нет окна"));

    window->close();
    EXPECT_EQ(log.Closed, 1);
}

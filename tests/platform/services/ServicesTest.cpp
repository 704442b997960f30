/*
 * Exercises the desktop services with the test host behind them: registry keys and values, message
 * box flags, the hourglass and wait counters, and the clipboard. The cursor, the nesting depths
 * and the wait indicator are state that outlives a single call, so the tests set a known start or
 * put things back before they end.
 */
#include "host/testing/TestHost.h"
#include "services/Cursor.h"
#include "services/MessageBox.h"
#include "services/Settings.h"

#include <gtest/gtest.h>

TEST(Registry, OpenKeyCreatesOnlyWhenAsked)
{
    TRegistry reg;
    // Without the create flag a missing key is a plain false, and the current path stays where it
    // was.
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\Software\\Quarn2\\Forms\\TFoo"), false));
    EXPECT_TRUE(reg.CurrentPath().isEmpty());
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Quarn2\\Forms\\TFoo"), true));
    // The leading backslash marks a path from the root and is not kept in CurrentPath.
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Quarn2\\Forms\\TFoo"));
    // Parents exist once a key below them does; keys compare case-insensitively.
    TRegistry other;
    EXPECT_TRUE(other.OpenKey(QStringLiteral("\\software\\quarn2"), false));
    // A relative key continues from the current one.
    EXPECT_TRUE(other.OpenKey(QStringLiteral("Forms\\tfoo"), false));
    // Lowered before comparing, so the test does not settle which spelling of the key is returned.
    EXPECT_EQ(other.CurrentPath().toLower(), QStringLiteral("software\\quarn2\\forms\\tfoo"));
}

TEST(Registry, MissingValues)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\K"), true));
    // An absent text reads as an empty string, but an absent integer raises, as does text that is
    // no number. Code reading integers has to be ready for the exception.
    EXPECT_EQ(reg.ReadString(QStringLiteral("absent")), QString());
    EXPECT_THROW(reg.ReadInteger(QStringLiteral("absent")), ERegistryException);
    reg.WriteString(QStringLiteral("Text"), QStringLiteral("не число"));
    EXPECT_THROW(reg.ReadInteger(QStringLiteral("Text")), ERegistryException);
    reg.WriteInteger(QStringLiteral("Level"), 3);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("level")), 3);
    EXPECT_EQ(reg.ReadString(QStringLiteral("Level")), QStringLiteral("3"));
    // Level is listed before Text although it was written later.
    EXPECT_EQ(reg.GetValueNames(), (QStringList{QStringLiteral("Level"), QStringLiteral("Text")}));
    // What was written went to the test host's store.
    EXPECT_TRUE(TestHost().Settings().readValue(QStringLiteral("k"), QStringLiteral("LEVEL")).has_value());
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("\\K")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\K")));
}

TEST(MessageBoxFlags, ButtonsAndHeadlessAnswer)
{
    // Safe is the answer used when nobody can be asked. In the table it is Cancel where that
    // button exists, otherwise No, otherwise OK. The icon bits share the same int and must not
    // affect the buttons.
    struct Case { int Flags; std::vector<int> Buttons; int Safe; };
    const Case cases[] = {
        {MB_OK | MB_ICONERROR, {IDOK}, IDOK},
        {MB_YESNO, {IDYES, IDNO}, IDNO},
        {MB_YESNOCANCEL | MB_ICONQUESTION, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, IDNO},
        {MB_OK | MB_ICONWARNING, {IDOK}, IDOK},
        {MB_OKCANCEL | MB_ICONWARNING, {IDOK, IDCANCEL}, IDCANCEL},
        {MB_YESNOCANCEL | MB_ICONWARNING, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
        {MB_YESNO | MB_ICONWARNING, {IDYES, IDNO}, IDNO},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Services::MessageBoxButtons(c.Flags), c.Buttons) << c.Flags;
        EXPECT_EQ(Services::SafeMessageBoxAnswer(c.Flags), c.Safe) << c.Flags;
    }
}

TEST(Cursor, HourGlassRestoresOnExceptionAndNests)
{
    Services::SetScreenCursor(crArrow);
    try {
        // The depth goes 1, 2, then back to 1 when the inner guard ends, so the hourglass stays.
        // The throw unwinds the outer guard before the handler is entered, which restores the
        // arrow.
        HourGlassGuard outer;
        EXPECT_EQ(Services::ScreenCursor(), crHourGlass);
        {
            HourGlassGuard inner;
            EXPECT_EQ(Services::HourGlassDepth(), 2);
        }
        EXPECT_EQ(Services::ScreenCursor(), crHourGlass);
        throw Exception(QStringLiteral("сбой"));
    } catch (const Exception&) {
    }
    EXPECT_EQ(Services::ScreenCursor(), crArrow);
    EXPECT_EQ(Services::HourGlassDepth(), 0);
}

TEST(Cursor, WaitIndicatorSwitchesOnOuterPairOnly)
{
    struct TLog : IWaitIndicator {
        std::vector<bool> Calls;
        void setWaiting(bool w) override { Calls.push_back(w); }
    } log;
    Services::SetWaitIndicator(&log);
    // WaitOn and WaitGuard share one counter, which runs 1, 2, 1, 0. The indicator is called when
    // it leaves 0 and when it returns there, hence one true and one false. The extra WaitOff
    // leaves the counter at 0 and not at -1.
    Services::WaitOn();
    {
        WaitGuard inner;
        EXPECT_EQ(Services::WaitDepth(), 2);
    }
    Services::WaitOff();
    Services::WaitOff();   // unmatched: ignored
    // The log is a local object, so it is detached before it goes out of scope.
    Services::SetWaitIndicator(nullptr);
    EXPECT_EQ(Services::WaitDepth(), 0);
    EXPECT_EQ(log.Calls, (std::vector<bool>{true, false}));
}

TEST(Clipboard, TextFormat)
{
    TMemoryClipboard& clipboard = TestHost().Clipboard();
    // Relies on nothing having put text on the host's clipboard earlier in the run.
    EXPECT_FALSE(Services::Clipboard()->hasFormat(CF_TEXT));
    Services::Clipboard()->setAsText(QStringLiteral("a\tb"));
    EXPECT_TRUE(clipboard.hasFormat(CF_TEXT));
    EXPECT_FALSE(clipboard.hasFormat(2));
    EXPECT_EQ(clipboard.asText(), QStringLiteral("a\tb"));
}

/*
 * Holds the install points of the host services, their headless defaults and the shared cursor
 * state. Each getter and setter pair goes through one seam, which serves the installed object or
 * else the default, so module code can call a service without checking for null; the step sink is
 * the exception and has no default. Cursor and wait calls update the shared state first and tell
 * the display or indicator only on a real change. ResetAll brings everything back to the defaults.
 */
#include "services/Clipboard.h"
#include "services/Cursor.h"
#include "services/Environment.h"
#include "services/ErrorSink.h"
#include "services/Input.h"
#include "services/MessageBox.h"
#include "services/ModalRunner.h"
#include "services/ReportRunner.h"
#include "services/Seam.h"
#include "services/Settings.h"
#include "services/StepTrace.h"
#include "services/TextMetrics.h"
#include "services/Services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QtDebug>

namespace {

class THeadlessMessageBox final : public IMessageBox
{
public:
    int show(const QString& text, int flags) override
    {
        const int answer = Services::SafeMessageBoxAnswer(flags);
        // The flags are logged in hex and the answer in decimal: 0x24, a yes/no question, logs 24
        // and the answer 7 (IDNO).
        qInfo().noquote() << "message box" << Qt::hex << flags << ":" << text << "->" << Qt::dec << answer;
        return answer;
    }
};

class THeadlessMessageDialog final : public IMessageDialog
{
public:
    int showDlg(const QString& text, const QString& caption, int, const std::vector<TMsgDlgButton>& buttons) override
    {
        qInfo().noquote() << "message dialog" << caption << ":" << text;
        // Answers with the last button's number, whatever its caption; with no buttons the answer
        // is IDCANCEL.
        return buttons.empty() ? IDCANCEL : buttons.back().Result;
    }
};

class THeadlessModalRunner final : public IModalRunner
{
public:
    int runModal(QWidget*) override { return mrCancel; }
};

class TLogErrorSink final : public IErrorSink
{
public:
    void report(const TErrorInfo& error) override
    {
        qWarning().noquote() << error.ClassName << ":" << error.Message;
    }
};

class TNoScreenCursor final : public IScreenCursor
{
public:
    void apply(TCursor) override {}
};

class TNoWaitIndicator final : public IWaitIndicator
{
public:
    void setWaiting(bool) override {}
};

class TNoKeyboard final : public IKeyboard
{
public:
    bool isCtrlDown() const override { return false; }
};

class TNoMouse final : public IMouse
{
public:
    QPoint cursorPos() const override { return {}; }
};

class TDefaultTextMetrics final : public ITextMetrics
{
public:
    int textWidth(const QFont& font, const QString& text) const override
    {
        // QFontMetrics needs a QGuiApplication. Under a plain QCoreApplication, or with no
        // application object, the fixed metrics answer instead, so widths can differ between the
        // two kinds of run.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return QFontMetrics(font).horizontalAdvance(text);
        return FFixed.textWidth(font, text);
    }

private:
    TFixedTextMetrics FFixed;
};

class TDefaultEnvironment final : public IEnvironment
{
public:
    QString programFolder() const override
    {
        // applicationDirPath needs an application object; without one the current directory stands
        // in.
        const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
        return QDir::toNativeSeparators(dir) + QDir::separator();
    }
    bool themesEnabled() const override { return true; }
    int osMajorVersion() const override { return 6; }
};

// Makes one seam for each pair of template arguments. The fallback is declared before the seam
// that points to it, and both are built on first use, so a service can be requested even during
// static initialisation.
template <class Interface, class Default>
TSeam<Interface>& SeamOf()
{
    static Default fallback;
    static TSeam<Interface> seam(&fallback);
    return seam;
}

// These wrappers fix the pair of types for getter and setter alike. Calling SeamOf elsewhere with
// another default would create a second, unrelated seam.
auto& MessageBoxSeam() { return SeamOf<IMessageBox, THeadlessMessageBox>(); }
auto& MessageDialogSeam() { return SeamOf<IMessageDialog, THeadlessMessageDialog>(); }
auto& ModalRunnerSeam() { return SeamOf<IModalRunner, THeadlessModalRunner>(); }
auto& ClipboardSeam() { return SeamOf<IClipboard, TMemoryClipboard>(); }
auto& SettingsSeam() { return SeamOf<ISettingsStore, TMemorySettingsStore>(); }
auto& ErrorSinkSeam() { return SeamOf<IErrorSink, TLogErrorSink>(); }
auto& ScreenCursorSeam() { return SeamOf<IScreenCursor, TNoScreenCursor>(); }
auto& WaitIndicatorSeam() { return SeamOf<IWaitIndicator, TNoWaitIndicator>(); }
auto& KeyboardSeam() { return SeamOf<IKeyboard, TNoKeyboard>(); }
auto& MouseSeam() { return SeamOf<IMouse, TNoMouse>(); }
auto& TextMetricsSeam() { return SeamOf<ITextMetrics, TDefaultTextMetrics>(); }
auto& EnvironmentSeam() { return SeamOf<IEnvironment, TDefaultEnvironment>(); }

class TDefaultReportRunner final : public IReportRunner
{
public:
    // False sends the caller on to runReport, which does nothing here.
    bool runReportFile(const QString&, const QString&, int) override { return false; }
    void runReport(const TReportRun&) override {}
};
auto& ReportRunnerSeam() { return SeamOf<IReportRunner, TDefaultReportRunner>(); }

// Cursor is the last value requested, HourGlassDepth counts live HourGlassGuards and WaitDepth
// counts open WaitOn calls.
struct TCursorState
{
    TCursor Cursor = crDefault;
    int HourGlassDepth = 0;
    int WaitDepth = 0;
};

TCursorState& CursorState()
{
    static TCursorState state;
    return state;
}

} // namespace

namespace Services {

// The low four bits hold a number, not separate flags: 0x24 & 0x0F = 4, which is MB_YESNO. Unknown
// values fall back to OK alone, so the list is never empty.
std::vector<int> MessageBoxButtons(int flags)
{
    switch (flags & MB_BUTTONMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

int SafeMessageBoxAnswer(int flags)
{
    const std::vector<int> buttons = MessageBoxButtons(flags);
    // The outer loop runs over the preferences, so Cancel wins wherever it stands. MB_YESNOCANCEL
    // gives IDCANCEL, and MB_YESNO has no Cancel and gives IDNO.
    for (int preferred : {IDCANCEL, IDNO})
        for (int b : buttons)
            if (b == preferred)
                return b;
    // Reached for MB_OK and MB_ABORTRETRYIGNORE, giving IDOK and IDABORT. front() relies on the
    // list having at least one entry.
    return buttons.front();
}

// The getters below look the service up on each call. A caller that stores the pointer keeps using
// the old service after a later SetX.
IMessageBox* MessageBox() { return MessageBoxSeam().Get(); }
void SetMessageBox(IMessageBox* box) { MessageBoxSeam().Set(box); }
IMessageDialog* MessageDialog() { return MessageDialogSeam().Get(); }
void SetMessageDialog(IMessageDialog* dialog) { MessageDialogSeam().Set(dialog); }
IModalRunner* ModalRunner() { return ModalRunnerSeam().Get(); }
void SetModalRunner(IModalRunner* runner) { ModalRunnerSeam().Set(runner); }
IClipboard* Clipboard() { return ClipboardSeam().Get(); }
void SetClipboard(IClipboard* clipboard) { ClipboardSeam().Set(clipboard); }
ISettingsStore* Settings() { return SettingsSeam().Get(); }
void SetSettings(ISettingsStore* store) { SettingsSeam().Set(store); }
IErrorSink* ErrorSink() { return ErrorSinkSeam().Get(); }
void SetErrorSink(IErrorSink* sink) { ErrorSinkSeam().Set(sink); }
IScreenCursor* ScreenCursorDisplay() { return ScreenCursorSeam().Get(); }
void SetScreenCursorDisplay(IScreenCursor* display) { ScreenCursorSeam().Set(display); }
IWaitIndicator* WaitIndicator() { return WaitIndicatorSeam().Get(); }
void SetWaitIndicator(IWaitIndicator* indicator) { WaitIndicatorSeam().Set(indicator); }
IKeyboard* Keyboard() { return KeyboardSeam().Get(); }
void SetKeyboard(IKeyboard* keyboard) { KeyboardSeam().Set(keyboard); }
IMouse* Mouse() { return MouseSeam().Get(); }
void SetMouse(IMouse* mouse) { MouseSeam().Set(mouse); }
ITextMetrics* TextMetrics() { return TextMetricsSeam().Get(); }
void SetTextMetrics(ITextMetrics* metrics) { TextMetricsSeam().Set(metrics); }
IEnvironment* Environment() { return EnvironmentSeam().Get(); }
void SetEnvironment(IEnvironment* environment) { EnvironmentSeam().Set(environment); }
IReportRunner* ReportRunner() { return ReportRunnerSeam().Get(); }
void SetReportRunner(IReportRunner* runner) { ReportRunnerSeam().Set(runner); }

namespace {
// A plain pointer without a fallback: StepSink returns null until a sink is installed, so callers
// must check it.
IStepSink* InstalledStepSink = nullptr;
}
IStepSink* StepSink() { return InstalledStepSink; }
void SetStepSink(IStepSink* sink) { InstalledStepSink = sink; }

void ResetAll()
{
    // Null makes a seam serve its default again; the object installed before is not deleted.
    SetMessageBox(nullptr);
    SetMessageDialog(nullptr);
    SetModalRunner(nullptr);
    SetClipboard(nullptr);
    SetSettings(nullptr);
    SetErrorSink(nullptr);
    SetScreenCursorDisplay(nullptr);
    SetWaitIndicator(nullptr);
    SetKeyboard(nullptr);
    SetMouse(nullptr);
    SetTextMetrics(nullptr);
    SetEnvironment(nullptr);
    SetReportRunner(nullptr);
    SetStepSink(nullptr);
    ResetCursorState();
}

short GetKeyState(int virtualKey)
{
    bool down = false;
    if (virtualKey == VK_CONTROL)
        down = Keyboard()->isCtrlDown();
    else if (virtualKey == VK_SHIFT)
        down = Keyboard()->isShiftDown();
    // As a short, 0x8000 is negative, so both a test for < 0 and a mask with 0x8000 work. Keys
    // other than Ctrl and Shift, VK_MENU included, read as up.
    return down ? short(0x8000) : short(0);
}

TCursor ScreenCursor() { return CursorState().Cursor; }

void SetScreenCursor(TCursor cursor)
{
    // Setting the same cursor again does not reach the display, so nested hour-glass guards apply
    // it once.
    if (CursorState().Cursor == cursor)
        return;
    CursorState().Cursor = cursor;
    ScreenCursorDisplay()->apply(cursor);
}

int HourGlassDepth() { return CursorState().HourGlassDepth; }

void WaitOn()
{
    // The post-increment compares the old depth: only the step from 0 to 1 switches the indicator
    // on.
    if (CursorState().WaitDepth++ == 0)
        WaitIndicator()->setWaiting(true);
}

void WaitOff()
{
    // Without this check the depth would fall to -1, and the next WaitOn would not see 0 and would
    // leave the indicator off.
    if (CursorState().WaitDepth == 0)
        return;
    if (--CursorState().WaitDepth == 0)
        WaitIndicator()->setWaiting(false);
}

int WaitDepth() { return CursorState().WaitDepth; }

void ResetCursorState() { CursorState() = TCursorState{}; }

} // namespace Services

// The cursor is saved in the initialiser, before the body replaces it. A nested guard therefore
// saves crHourGlass, and its end changes nothing; the outer guard brings back the first cursor.
HourGlassGuard::HourGlassGuard() : FSaved(Services::ScreenCursor())
{
    ++CursorState().HourGlassDepth;
    Services::SetScreenCursor(crHourGlass);
}

HourGlassGuard::~HourGlassGuard()
{
    // Restores the saved value even if the cursor was changed meanwhile, so guards must end in
    // reverse order, as nested scopes do.
    Services::SetScreenCursor(FSaved);
    --CursorState().HourGlassDepth;
}

int TfrmMsgDlg::ShowDlg(const QString& text, const QString& caption, int dlgType,
                        const std::vector<TMsgDlgButton>& buttons)
{
    // The seam is read on each call, so a dialog installed later takes effect at once.
    return Services::MessageDialog()->showDlg(text, caption, dlgType, buttons);
}

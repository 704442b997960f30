#include "host/testing/TestHost.h"

#include "Brondal/Utils.h"
#include "services/Services.h"

#include <QWidget>

namespace {
// Returned by reference because the constructor and the destructor both assign the slot.
TTestHost*& CurrentHost()
{
    static TTestHost* host = nullptr;
    return host;
}
}

int TTestMessageBox::show(const QString& text, int flags)
{
    int answer = 0;
    if (FAnswers.empty()) {
        answer = Services::SafeMessageBoxAnswer(flags);
        FFail(QStringLiteral("unexpected message box (flags 0x%1): %2").arg(flags, 0, 16).arg(text));
    } else {
        answer = FAnswers.front();
        FAnswers.pop_front();
    }
    FCalls.push_back({text, flags, answer});
    return answer;
}

int TTestMessageDialog::showDlg(const QString& text, const QString& caption, int dlgType,
                                const std::vector<TMsgDlgButton>& buttons)
{
    int answer = IDCANCEL;
    if (FAnswers.empty()) {
        FFail(QStringLiteral("unexpected message dialog \"%1\": %2").arg(caption, text));
    } else {
        answer = FAnswers.front();
        FAnswers.pop_front();
    }
    FCalls.push_back({text, caption, dlgType, buttons, answer});
    return answer;
}

int TTestModalRunner::runModal(QWidget* form)
{
    FRuns << (form ? form->objectName() : QString());
    if (FHandlers.empty()) {
        FFail(QStringLiteral("unexpected modal run of %1").arg(form ? form->objectName() : QStringLiteral("nil")));
        return mrCancel;
    }
    // Taken off the queue before it runs, so a modal run started inside the handler gets the next
    // handler, not this one again.
    THandler handler = std::move(FHandlers.front());
    FHandlers.pop_front();
    return handler(form);
}

void TRecordingExpBudgetWindows::ShowEditor(TExpBudgetEditor Editor, const QString& Params)
{
    // Indexed by the enum's value: a new editor kind needs its name here at the same position.
    static const char* const names[] = {"Ass", "Lim", "Distrib", "Cash"};
    Calls << QStringLiteral("editor %1 %2").arg(QLatin1String(names[int(Editor)]), Params);
}

TTestHost::TTestHost()
    : FMessageBox(Failer())
    , FMessageDialog(Failer())
    , FModalRunner(Failer())
    , FTree(std::make_unique<TTestClientTree>())
    , FPreviousConnection(Servintf::Connection())
    , FPrevious(CurrentHost())
{
    // Must precede the setters below, or it would undo them.
    Services::ResetAll();
    Servintf::SetConnection(&FServer);
    FTree->OnFailure = Failer();
    Services::SetMessageBox(&FMessageBox);
    Services::SetMessageDialog(&FMessageDialog);
    Services::SetModalRunner(&FModalRunner);
    Services::SetClipboard(&FClipboard);
    Services::SetSettings(&FSettings);
    Services::SetErrorSink(&FErrors);
    Services::SetKeyboard(&FKeyboard);
    Services::SetMouse(&FMouse);
    Services::SetTextMetrics(&FTextMetrics);
    Services::SetEnvironment(&FEnvironment);
    SetSysDM(&FSysDM);
    SetCacheManager(&FCache);
    Expbudget_utils::SetExpBudgetWindows(&FExpBudgetWindows);
    Utils::ResetGen_ID();
    CurrentHost() = this;
}

TTestHost::~TTestHost()
{
    Services::ResetAll();
    SetSysDM(nullptr);
    SetCacheManager(nullptr);
    // A window object that a test installed in place of this one is left alone.
    if (Expbudget_utils::ExpBudgetWindows() == &FExpBudgetWindows)
        Expbudget_utils::SetExpBudgetWindows(nullptr);
    Servintf::SetConnection(FPreviousConnection);
    // Hosts therefore have to be destroyed in the reverse order of their creation.
    CurrentHost() = FPrevious;
}

TTestHost* TTestHost::Current() { return CurrentHost(); }

std::function<void(const QString&)> TTestHost::Failer()
{
    return [this](const QString& message) { Fail(message); };
}

void TTestHost::Fail(const QString& message)
{
    // Recorded first, so the message is kept even when OnFailure throws.
    FFailures << message;
    if (OnFailure)
        OnFailure(message);
}

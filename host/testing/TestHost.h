#pragma once
// The scripted host the tests run against. It installs the emulated application
// server (empty: a test loads the tables it needs), recording, scriptable
// stand-ins for every host service and a fresh system data module; its
// destructor puts the headless defaults back. Unexpected calls (a message box
// nobody queued an answer for, a modal run without a handler, misuse of the
// client-object tree) are recorded in Failures() and passed to OnFailure, which
// the test runner turns into a test failure.

#include "host/server/EmulatedServer.h"
#include "host/testing/TestClientTree.h"
#include "services/Clipboard.h"
#include "services/Cursor.h"
#include "services/Environment.h"
#include "services/ErrorSink.h"
#include "services/Input.h"
#include "services/MessageBox.h"
#include "services/ModalRunner.h"
#include "services/Settings.h"
#include "services/TextMetrics.h"
#include "Veskar/StdCachedDM.h"
#include "Quarn2Veskar/Expbudget_utils.h"
#include "Veskar/SysDM.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

class TTestMessageBox final : public IMessageBox
{
public:
    struct TCall { QString Text; int Flags = 0; int Answer = 0; };

    explicit TTestMessageBox(std::function<void(const QString&)> fail) : FFail(std::move(fail)) {}
    // Answers for the next message boxes, in order.
    void QueueAnswer(int answer) { FAnswers.push_back(answer); }
    void QueueAnswers(std::initializer_list<int> answers) { FAnswers.insert(FAnswers.end(), answers); }
    int PendingAnswers() const { return int(FAnswers.size()); }
    const std::vector<TCall>& Calls() const { return FCalls; }
    void Clear() { FAnswers.clear(); FCalls.clear(); }

    int show(const QString& text, int flags) override;

private:
    std::function<void(const QString&)> FFail;
    std::deque<int> FAnswers;
    std::vector<TCall> FCalls;
};

class TTestMessageDialog final : public IMessageDialog
{
public:
    struct TCall { QString Text; QString Caption; int DlgType = 0; std::vector<TMsgDlgButton> Buttons; int Answer = 0; };

    explicit TTestMessageDialog(std::function<void(const QString&)> fail) : FFail(std::move(fail)) {}
    void QueueAnswer(int answer) { FAnswers.push_back(answer); }
    const std::vector<TCall>& Calls() const { return FCalls; }
    void Clear() { FAnswers.clear(); FCalls.clear(); }

    int showDlg(const QString& text, const QString& caption, int dlgType, const std::vector<TMsgDlgButton>& buttons) override;

private:
    std::function<void(const QString&)> FFail;
    std::deque<int> FAnswers;
    std::vector<TCall> FCalls;
};

class TTestModalRunner final : public IModalRunner
{
public:
    // Works the dialog through its public operations and returns its modal result.
    using THandler = std::function<int(QWidget* form)>;

    explicit TTestModalRunner(std::function<void(const QString&)> fail) : FFail(std::move(fail)) {}
    void QueueHandler(THandler handler) { FHandlers.push_back(std::move(handler)); }
    int PendingHandlers() const { return int(FHandlers.size()); }
    // The objectName of every form run, in order.
    const QStringList& Runs() const { return FRuns; }
    void Clear() { FHandlers.clear(); FRuns.clear(); }

    int runModal(QWidget* form) override;

private:
    std::function<void(const QString&)> FFail;
    std::deque<THandler> FHandlers;
    QStringList FRuns;
};

class TRecordingErrorSink final : public IErrorSink
{
public:
    void report(const TErrorInfo& error) override { FErrors.push_back(error); }
    const std::vector<TErrorInfo>& Errors() const { return FErrors; }
    void Clear() { FErrors.clear(); }

private:
    std::vector<TErrorInfo> FErrors;
};

class TTestKeyboard final : public IKeyboard
{
public:
    bool isCtrlDown() const override { return CtrlDown; }
    bool isShiftDown() const override { return ShiftDown; }
    bool CtrlDown = false;
    bool ShiftDown = false;
};

class TTestMouse final : public IMouse
{
public:
    QPoint cursorPos() const override { return Pos; }
    QPoint Pos;
};

class TTestEnvironment final : public IEnvironment
{
public:
    QString programFolder() const override { return ProgramFolder; }
    bool themesEnabled() const override { return ThemesEnabled; }
    int osMajorVersion() const override { return OsMajorVersion; }
    QString ProgramFolder = QStringLiteral("/opt/quarn2/");
    bool ThemesEnabled = true;
    int OsMajorVersion = 6;
};

// The host's line windows and print, recorded: "editor Ass <params>", "info <id>",
// "infokey <key>", "report <name>|<filter XML>|<params>".
class TRecordingExpBudgetWindows final : public IExpBudgetWindows
{
public:
    void ShowEditor(TExpBudgetEditor Editor, const QString& Params) override;
    void ShowLineInfo(qint64 ID) override { Calls << QStringLiteral("info %1").arg(ID); }
    void ShowLineInfoByKey(const QString& Key) override { Calls << QStringLiteral("infokey ") + Key; }
    void ShowReport(const QString& ReportName, const QString& FilterXml, const QString& Params) override
    {
        Calls << QStringLiteral("report ") + ReportName + u'|' + FilterXml + u'|' + Params;
    }
    QStringList Calls;
};

class TTestHost
{
public:
    TTestHost();
    ~TTestHost();
    TTestHost(const TTestHost&) = delete;
    TTestHost& operator=(const TTestHost&) = delete;

    // The host installed last, or nullptr.
    static TTestHost* Current();

    TTestMessageBox& MessageBox() { return FMessageBox; }
    TTestMessageDialog& MessageDialog() { return FMessageDialog; }
    TTestModalRunner& ModalRunner() { return FModalRunner; }
    TMemoryClipboard& Clipboard() { return FClipboard; }
    TMemorySettingsStore& Settings() { return FSettings; }
    TRecordingErrorSink& Errors() { return FErrors; }
    TTestKeyboard& Keyboard() { return FKeyboard; }
    TTestMouse& Mouse() { return FMouse; }
    TFixedTextMetrics& TextMetrics() { return FTextMetrics; }
    TTestEnvironment& Environment() { return FEnvironment; }
    TTestClientTree& Tree() { return *FTree; }
    TSysDM& SysDMFixture() { return FSysDM; }
    TRecordingExpBudgetWindows& ExpBudgetWindows() { return FExpBudgetWindows; }
    EmulatedServer& Server() { return FServer; }
    // The host's cache manager: reads the stores of the data modules added to
    // it from the emulated server.
    TCacheManager& Cache() { return FCache; }

    // Unexpected calls so far.
    const QStringList& Failures() const { return FFailures; }
    void ClearFailures() { FFailures.clear(); }
    // Told of each unexpected call as it happens (the test runner fails the test).
    std::function<void(const QString&)> OnFailure;

private:
    void Fail(const QString& message);
    std::function<void(const QString&)> Failer();

    QStringList FFailures;
    TTestMessageBox FMessageBox;
    TTestMessageDialog FMessageDialog;
    TTestModalRunner FModalRunner;
    TMemoryClipboard FClipboard;
    TMemorySettingsStore FSettings;
    TRecordingErrorSink FErrors;
    TTestKeyboard FKeyboard;
    TTestMouse FMouse;
    TFixedTextMetrics FTextMetrics;
    TTestEnvironment FEnvironment;
    std::unique_ptr<TTestClientTree> FTree;
    TSysDM FSysDM;
    TRecordingExpBudgetWindows FExpBudgetWindows;
    EmulatedServer FServer;
    TCacheManager FCache;
    IAppServerConnection* FPreviousConnection;
    TTestHost* FPrevious;
};

// The installed test host; the test runner installs a fresh one for every test.
inline TTestHost& TestHost() { return *TTestHost::Current(); }

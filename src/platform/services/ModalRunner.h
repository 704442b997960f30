#pragma once
// Modal runs of dialogs. Production calls exec(); the test host runs a handler
// that works the dialog through its public operations and returns its result.

class QWidget;

constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

class IModalRunner
{
public:
    virtual ~IModalRunner() = default;
    virtual int runModal(QWidget* form) = 0;
};

namespace Services {
// Headless default: the dialog is not shown and the run ends with mrCancel.
IModalRunner* ModalRunner();
void SetModalRunner(IModalRunner* runner);
}

#include "host/demo/LineControlsDemo.h"

#include "budget_lines/DisabledChecks_Form.h"
#include "budget_lines/ExpBudgetLine_Frame.h"
#include "host/demo/LinesGridWindow.h"
#include "host/demo/Snapshot.h"
#include "rtl/Exceptions.h"
#include "services/ModalRunner.h"

#include <QApplication>
#include <QTextStream>

namespace {

// Stands in for the user at the dialog: renders it, ticks the first two
// checks and leaves with OK.
class TDisabledChecksUser final : public IModalRunner
{
public:
    explicit TDisabledChecksUser(QString dir) : FDir(std::move(dir)) {}
    int runModal(QWidget* form) override
    {
        auto* dialog = dynamic_cast<TfrmDisabledChecks*>(form);
        if (!dialog)
            return mrCancel;
        dialog->setObjectName(QStringLiteral("DisabledChecks"));
        dialog->clbBudgControls->SetChecked(0, true);
        dialog->clbBudgControls->SetChecked(1, true);
        Files << Snapshot::Render(*dialog, FDir);
        dialog->OkAction()->Execute();
        return dialog->ModalResult();
    }
    QStringList Files;

private:
    QString FDir;
};

} // namespace

QStringList LineControlsDemo::Run(TLinesGridWindow& window, const QString& dir, QTextStream& out)
{
    TLineFrame* frame = window.Frame();
    if (!frame)
        return {};
    // As the user does: the cell of the line's checks first, then its command.
    window.setAttribute(Qt::WA_DontShowOnScreen, true);
    window.show();
    QApplication::processEvents();
    frame->LineGrid->SetSelectedField(frame->cdsBDISABLED_CHECKS);
    frame->LineGrid->scrollTo(frame->LineGrid->currentIndex(), QAbstractItemView::PositionAtCenter);

    TDisabledChecksUser user(dir);
    IModalRunner* previous = Services::ModalRunner();
    Services::SetModalRunner(&user);
    try {
        frame->actDisabledChecks->Execute();
    } catch (const Exception& e) {
        out << "Отключение проверок не выполнено: " << e.Message() << Qt::endl;
    }
    Services::SetModalRunner(previous);

    const QString name = window.objectName();
    window.setObjectName(name + QStringLiteral("_DisabledChecks"));
    user.Files << Snapshot::Render(window, dir);
    window.setObjectName(name);
    out << "Строка " << frame->cdsBID->AsString() << ", отключённые проверки: "
        << frame->cdsBDISABLED_CHECKS->DisplayText() << Qt::endl
        << window.Text() << Qt::endl;
    return user.Files;
}

#include "host/demo/LineControlsDemo.h"

#include "budget_lines/DisabledChecks_Form.h"
#include "budget_lines/ExpBudgetLine_Frame.h"
#include "budget_lines/SetupTerms_Form.h"
#include "host/demo/PluginLoader.h"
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
    // A form of another type is cancelled without a picture. The expected dialog must list at
    // least two checks, because items 0 and 1 are ticked.
    int runModal(QWidget* form) override
    {
        auto* dialog = dynamic_cast<TfrmDisabledChecks*>(form);
        if (!dialog)
            return mrCancel;
        dialog->setObjectName(QStringLiteral("DisabledChecks"));
        dialog->clbBudgControls->SetChecked(0, true);
        dialog->clbBudgControls->SetChecked(1, true);
        // Rendered after the ticks and before OK, so the picture shows the choice made.
        Files << Snapshot::Render(*dialog, FDir);
        // Goes through the dialog's own OK action, and the result returned is whatever that action
        // left in ModalResult, not a fixed mrOk.
        dialog->OkAction()->Execute();
        return dialog->ModalResult();
    }
    QStringList Files;

private:
    QString FDir;
};

// Stands in for the user at any other line dialog: renders it under its class
// name and leaves with Cancel, so the line keeps its values.
class TLookingUser final : public IModalRunner
{
public:
    explicit TLookingUser(QString dir) : FDir(std::move(dir)) {}
    int runModal(QWidget* form) override
    {
        // The runner receives a plain QWidget, so the class name is reached by a cross-cast; a
        // form that is not a TComponent keeps its object name.
        if (auto* component = dynamic_cast<TComponent*>(form))
            form->setObjectName(component->ClassName());
        Files << Snapshot::Render(*form, FDir);
        return mrCancel;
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
    // Shown without appearing on screen, with events processed, so the grid is laid out before
    // scrollTo centres the cell.
    window.show();
    QApplication::processEvents();
    frame->LineGrid->SetSelectedField(frame->cdsBDISABLED_CHECKS);
    frame->LineGrid->scrollTo(frame->LineGrid->currentIndex(), QAbstractItemView::PositionAtCenter);

    TDisabledChecksUser user(dir);
    IModalRunner* previous = Services::ModalRunner();
    // user is a local object, so the previous runner must be restored before the function returns.
    Services::SetModalRunner(&user);
    try {
        frame->actDisabledChecks->Execute();
    } catch (const Exception& e) {
        out << "Отключение проверок не выполнено: " << e.Message() << Qt::endl;
    }
    Services::SetModalRunner(previous);

    const QString name = window.objectName();
    // Gives this picture a name of its own; the window gets its usual name back right after
    // rendering.
    window.setObjectName(name + QStringLiteral("_DisabledChecks"));
    user.Files << Snapshot::Render(window, dir);
    window.setObjectName(name);
    // Also printed after a caught error, with the values the line then holds.
    out << "Строка " << frame->cdsBID->AsString() << ", отключённые проверки: "
        << frame->cdsBDISABLED_CHECKS->DisplayText() << Qt::endl
        << window.Text() << Qt::endl;
    return user.Files;
}

QStringList LineControlsDemo::RunOtherDialogs(TLinesGridWindow& window, const QString& dir, QTextStream& out)
{
    TLineFrame* frame = window.Frame();
    if (!frame)
        return {};
    TLookingUser user(dir);
    IModalRunner* previous = Services::ModalRunner();
    Services::SetModalRunner(&user);
    // Each action has its own try, so one that fails is reported and the next still runs. The
    // shared user gathers the pictures in this order.
    for (TAction* action : {frame->actContractControls, frame->actYearLimPeriod, frame->actDirectionControl}) {
        try {
            action->Execute();
        } catch (const Exception& e) {
            out << action->Caption() << ": " << e.Message() << Qt::endl;
        }
    }
    Services::SetModalRunner(previous);
    return user.Files;
}

QString LineControlsDemo::RenderSetupTerms(const PluginLoader& plugin, const QString& dir)
{
    const TExportedClass* exported = plugin.Find("TSetupTermsForm");
    if (!exported)
        return {};
    // The local owner takes the created form, so both later returns leave the freeing to it.
    TComponent owner(nullptr);
    auto* form = dynamic_cast<TSetupTermsForm*>(exported->Create(&owner));
    if (!form)
        return {};
    // The host fills the list with its terms, the used ones ticked.
    const char* terms[] = {"Очередной год", "Первый год планового периода", "Второй год планового периода",
                           "Текущий год"};
    for (int i = 0; i < int(std::size(terms)); ++i) {
        // Terms are numbered from 1, so the list holds 1 to 4; the first three are ticked and the
        // current year, number 4, is not.
        form->TermsListBox->AddItem(QString::fromUtf8(terms[i]), i + 1);
        form->TermsListBox->SetChecked(i, i < 3);
    }
    form->setObjectName(form->ClassName());
    return Snapshot::Render(*form, dir);
}

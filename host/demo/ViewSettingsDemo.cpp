/*
 * Drives one lines window through a change of its view and takes a picture at each stage, then
 * opens a second window to show what was kept. The windows and the dialog are renamed before each
 * Snapshot::Render, because the object name becomes the file name. The set-up dialog is not shown
 * modally: a TScriptedRun is installed as the global modal runner for the single CallSetup call
 * and does the user's clicks.
 */
#include "host/demo/ViewSettingsDemo.h"

#include "Brondal/NColumn.h"
#include "Veskar/ListSelect_Frame.h"
#include "Veskar/ReferenceEdit.h"
#include "Veskar/StdCtrls.h"
#include "budget_lines/ExpBudgetLine_Frame.h"
#include "budget_lines/ExpBudgetSetup_Form.h"
#include "budget_lines/ExpFilter_Frame.h"
#include "budget_lines/TermSetup_Frame.h"
#include "host/demo/BlankDemo.h"
#include "host/demo/LinesGridWindow.h"
#include "host/demo/SampleBudget.h"
#include "host/demo/Snapshot.h"
#include "services/ModalRunner.h"

#include <QTabWidget>
#include <QTextStream>
#include <functional>

namespace {

// The user's work in the set-up dialog, in place of a modal run.
class TScriptedRun final : public IModalRunner
{
public:
    explicit TScriptedRun(std::function<int()> work) : FWork(std::move(work)) {}
    // No event loop starts here and the widget is ignored. The work's return value serves as the
    // modal result, so the caller goes on at once.
    int runModal(QWidget*) override { return FWork(); }

private:
    std::function<int()> FWork;
};

// A column missing from the grid is reported as hidden too.
QString Shown(TLineFrame& frame, const QString& field)
{
    const TNColumn* column = frame.LineGrid->Columns().ColumnByName(field);
    return column && column->Visible() ? QStringLiteral("показана") : QStringLiteral("скрыта");
}

} // namespace

namespace ViewSettingsDemo {

QStringList Run(const PluginLoader& plugin, const QString& dir, QTextStream& out)
{
    QStringList files;
    BlankDemo::RegisterCodeMasks();
    QString error;
    auto window = TLinesGridWindow::Create(plugin, emNone, SampleBudget::EstimateID, &error, nullptr, true);
    // Failure is reported in the output and by an empty file list, not by an exception.
    if (!window) {
        out << "Настройка просмотра не показана: " << error << Qt::endl;
        return files;
    }
    window->SetFirstShownField(QString());   // the profile's columns come first
    TLineFrame& frame = *window->Frame();
    Tfrm_ExpBudgetSetup* setup = frame.EditorSetup();

    // The filter panel with a classification code and two expense kinds chosen.
    TExpFilterFrame& filter = *frame.FilterFrame;
    // Each filter field takes its value and its display text separately, 0102 against 01.02.
    // FilterChanged is called once, after both fields are filled.
    filter.KFSR_CODE->SetValue(Variant(QStringLiteral("0102")));
    filter.KFSR_CODE->SetText(QStringLiteral("01.02"));
    filter.KVR_CODE->SetValue(Variant(QStringLiteral("851,244")));
    filter.KVR_CODE->SetText(QStringLiteral("851, 244"));
    filter.FilterChanged(QStringLiteral("KVR_CODE"));
    frame.FilterAction->SetChecked(true);
    frame.FilterPanel->show();
    window->setObjectName(QStringLiteral("ViewSettings_FilterPanel"));
    window->setWindowTitle(QStringLiteral("Строки бланка расходов с фильтром"));
    files += Snapshot::Render(*window, dir);
    out << "Фильтр: " << frame.getDataStoreParams() << Qt::endl << window->Text() << Qt::endl;

    // Every tab of the set-up dialog, the years tab first.
    setup->resize(640, 460);
    // The years page is listed up front and skipped in the loop, so it is rendered once. The other
    // pages are taken only if their tab is visible.
    QList<QWidget*> pages = {setup->tbsYearTerm};
    for (int i = 0; i < setup->PageControl->count(); ++i)
        if (setup->PageControl->isTabVisible(i) && setup->PageControl->widget(i) != setup->tbsYearTerm)
            pages += setup->PageControl->widget(i);
    for (QWidget* page : pages) {
        // The page must be active before the grab, or the picture would show another tab under
        // this page's name.
        setup->SetActivePage(page);
        setup->setObjectName(QStringLiteral("ViewSetup_") + page->objectName());
        files += Snapshot::Render(*setup, dir);
    }

    // The user hides the second year and the recipient column, then presses OK.
    const QString year = setup->fr_YearTermSetup->cbVisTerms->ItemText(1);
    // Nothing runs at this point: the lambda is called from inside CallSetup. Index 1 is the
    // second year, counted from zero, the same one whose text was read above for the printout.
    TScriptedRun run([setup] {
        setup->SetActivePage(setup->tbsYearTerm);
        setup->fr_YearTermSetup->cbVisTerms->ClickCheck(1);
        setup->fr_GridSetupList->UnselectItems({QStringLiteral("RECIPIENT_ID")});
        return mrOk;
    });
    // The runner is global while run lives on this stack frame, so the previous one is put back
    // right after the call; a pointer left behind would dangle once the function returns.
    IModalRunner* previous = Services::ModalRunner();
    Services::SetModalRunner(&run);
    const bool applied = frame.CallSetup();
    Services::SetModalRunner(previous);
    window->setObjectName(QStringLiteral("ViewSettings_AfterSetup"));
    window->setWindowTitle(QStringLiteral("Строки бланка расходов после настройки"));
    files += Snapshot::Render(*window, dir);
    out << "Настройка применена: " << (applied ? "да" : "нет") << "; скрыт " << year
        << "; колонка ASSIGN_AMT2 " << Shown(frame, QStringLiteral("ASSIGN_AMT2")) << ", RECIPIENT_ID "
        << Shown(frame, QStringLiteral("RECIPIENT_ID")) << Qt::endl
        << window->Text() << Qt::endl;

    // A second window of the same grid reads the saved settings.
    auto again = TLinesGridWindow::Create(plugin, emNone, SampleBudget::EstimateID, &error, nullptr, true);
    // The first window is still open here, so what the second one shows cannot depend on the first
    // being closed. If creation fails, the files gathered so far are returned.
    if (again) {
        again->SetFirstShownField(QString());
        again->setObjectName(QStringLiteral("ViewSettings_Restored"));
        again->setWindowTitle(QStringLiteral("Строки бланка расходов с сохранённой настройкой"));
        files += Snapshot::Render(*again, dir);
        // The flag columns, each state with a glyph of its own.
        again->SetFirstShownField(QStringLiteral("LINESCOPE_IMAGEINDEX"));
        again->setObjectName(QStringLiteral("ViewSettings_FlagColumns"));
        files += Snapshot::Render(*again, dir);
        // The same two columns as in the printout after the set-up, so the two lines of output can
        // be compared.
        out << "Сохранённая настройка: колонка ASSIGN_AMT2 " << Shown(*again->Frame(), QStringLiteral("ASSIGN_AMT2"))
            << ", RECIPIENT_ID " << Shown(*again->Frame(), QStringLiteral("RECIPIENT_ID")) << Qt::endl;
    }
    return files;
}

} // namespace ViewSettingsDemo

/*
 * Puts the exported lines grid into a plain host window and loads one estimate into it. Create
 * does the set-up in a fixed order: notification handler, Init, profile, edit right, data; an
 * Exception on the way gives nullptr and its message. The window owns the frame and frees it. The
 * first show places the grid on an amount field, once the layout has given it its size.
 */
#include "host/demo/LinesGridWindow.h"

#include "budget_lines/ExpBudgetLine_Frame.h"
#include "host/demo/GridText.h"
#include "host/demo/PluginLoader.h"
#include "host/testing/BudgetClientSetup.h"
#include "rtl/Exceptions.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

const char* ModeName(TEditMode mode)
{
    switch (mode) {
    case emNone: return "emNone";
    case emDistrib: return "emDistrib";
    case emAss: return "emAss";
    case emLim: return "emLim";
    case emExpCash: return "emExpCash";
    case emExpAssignment: return "emExpAssignment";
    }
    return "";
}

} // namespace

std::unique_ptr<TLinesGridWindow> TLinesGridWindow::Create(const PluginLoader& plugin, TEditMode mode,
                                                            qint64 estimateID, QString* error, IClientObject* obj,
                                                            bool useEditorSetup)
{
    const TExportedClass* exported = plugin.Find("TLineFrame");
    if (!exported) {
        *error = QStringLiteral("в модуле нет класса TLineFrame");
        return nullptr;
    }
    std::unique_ptr<TLinesGridWindow> window(new TLinesGridWindow);
    window->setObjectName(QStringLiteral("LinesGrid_%1").arg(QString::fromLatin1(ModeName(mode))));
    window->setWindowTitle(QStringLiteral("Строки бланка расходов (%1)").arg(QString::fromLatin1(ModeName(mode))));
    try {
        TComponent* component = exported->Create(nullptr);
        window->FFrame = dynamic_cast<TLineFrame*>(component);
        if (!window->FFrame) {
            // FFrame is null here, so the window's destructor cannot release this component.
            TComponent::Free(component);
            *error = QStringLiteral("TLineFrame из модуля не является рамкой строк");
            return nullptr;
        }
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(window->FFrame);
        if (obj)
            obj->SetNotifyHandler(window->FFrame);
        window->FFrame->Init(obj, mode, nullptr, false, {}, {}, {}, {}, useEditorSetup, QStringLiteral("LinesGrid"), {},
                             fvtNon, false, nullptr, {}, {});
        window->FFrame->ApplyProfile();   // the host applies the budget profile after Init
        // Set before the first show, because FirstAmountField asks CanEdit when it picks the
        // starting cell.
        window->FFrame->SetCanEdit(mode != emNone);
        window->FFrame->RefreshData(estimateID, false);
    } catch (const Exception& e) {
        *error = e.Message();
        return nullptr;
    }
    window->resize(1400, 720);
    return window;
}

TLinesGridWindow::~TLinesGridWindow()
{
    // Done while the frame is still a child of the window; QWidget's destructor deletes only the
    // children that remain after this body.
    TComponent::Free(FFrame);
}

void TLinesGridWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!FFrame)
        return;
    // The pending layout and posted events are worked off first, so the grid is scrolled at its
    // real size.
    layout()->activate();
    QCoreApplication::sendPostedEvents();
    TNDBGrid* grid = FFrame->LineGrid;
    // Later shows skip this and keep the current cell; a field set by SetFirstShownField is still
    // brought to the left edge on each show.
    if (!FPlaced)
        grid->ShowFromFirstColumn(FirstAmountField(*FFrame));
    FPlaced = true;
    if (TNColumn* column = grid->Columns().ColumnByName(FFirstShownField)) {
        grid->horizontalScrollBar()->setValue(0);   // LeftCol() is then the first column's raw index
        // If LeftCol() is 1 after the scroll and the column has visible index 3, the grid starts
        // at 4.
        grid->SetLeftCol(grid->LeftCol() + grid->Columns().VisibleIndexOf(column));
    }
}

TField* TLinesGridWindow::FirstAmountField(const TLineFrame& frame)
{
    // The first amount the user may edit, else the first amount shown.
    TField* firstAmount = nullptr;
    const TNColumns& columns = frame.LineGrid->Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        const TNColumn* column = columns.Items(i);
        if (!column->Visible() || !column->Field() || !column->FieldName().contains(QLatin1String("_AMT")))
            continue;
        // With a read-only amount followed by an editable one, the second is returned. In a frame
        // that cannot be edited the first visible amount wins, and with no amount column the
        // result is null.
        if (frame.CanEdit() && frame.IsCanColEdit(column->FieldName()))
            return column->Field();
        if (!firstAmount)
            firstAmount = column->Field();
    }
    return firstAmount;
}

QString TLinesGridWindow::Text() const
{
    return FFrame ? GridText::Render(*FFrame->LineGrid) : QString();
}

#include "host/demo/LinesPasteDemo.h"

#include "budget_lines/ExpBudgetLine_Frame.h"
#include "Brondal/NColumn.h"
#include "host/demo/GridText.h"
#include "host/demo/PluginLoader.h"
#include "host/demo/SampleBudget.h"
#include "host/demo/Snapshot.h"
#include "rtl/Exceptions.h"
#include "rtl/StringList.h"
#include "services/Clipboard.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTextStream>
#include <QVBoxLayout>
#include <memory>

namespace {

struct TFrameDeleter
{
    void operator()(TLineFrame* frame) const { TComponent::Free(frame); }
};
using TFramePtr = std::unique_ptr<TLineFrame, TFrameDeleter>;

// A limits grid of one estimate, made through the class table and set up as a host does.
TFramePtr NewLimitsFrame(const TExportedClass& exported, qint64 estimate, TOnShowDocuments showDocuments)
{
    TFramePtr frame(dynamic_cast<TLineFrame*>(exported.Create(nullptr)));
    if (!frame)
        throw Exception(QStringLiteral("TLineFrame из модуля не является рамкой строк"));
    frame->Init(nullptr, emAss, nullptr, false, {}, std::move(showDocuments), {}, {}, false, QString(),
                [estimate] { return estimate; }, fvtNon, false, nullptr, {}, {});
    frame->ApplyProfile();   // the host applies the budget profile after Init, and keeps the lines' estimate
    for (TNDataStore* store : {frame->EditingStore, frame->OriginStore})
        if (!store->FieldData().Find(QStringLiteral("ESTIMATE_ID")))
            store->FieldData().Add(QStringLiteral("ESTIMATE_ID"), dtLong);
    if (!frame->cdsB->FindField(QStringLiteral("ESTIMATE_ID")))
        frame->cdsB->AddField<TLargeintField>(QStringLiteral("ESTIMATE_ID"))->SetVisible(false);
    frame->SetCanEdit(true);
    frame->RefreshData(estimate, false);
    return frame;
}

// The menu as a user sees it: prepared, filled and rendered.
QString RenderMenu(TPopupMenu* menu, QWidget* parent, const QString& name, const QString& dir, QTextStream& out)
{
    std::unique_ptr<QMenu> shown(new QMenu(parent));
    shown->setObjectName(name);
    menu->PreparePopup();
    menu->FillQMenu(shown.get());
    shown->adjustSize();
    QStringList items;
    for (QAction* action : shown->actions()) {
        if (action->isSeparator() && (items.isEmpty() || items.last() == u"—"))
            continue;   // collapsed, as the menu shows it
        items += action->isSeparator() ? QStringLiteral("—") : action->text() + (action->isEnabled() ? "" : " (недоступно)");
    }
    out << name << ": " << items.join(QStringLiteral("; ")) << Qt::endl;
    return Snapshot::Render(*shown, dir);
}

// A right click into the grid at a cell of the row (0: the title row).
void RightClick(TLineFrame& frame, int row)
{
    TNDBGrid* grid = frame.LineGrid;
    const int x = grid->viewport()->x() + 20;
    const int y = row == 0 ? grid->horizontalHeader()->y() + 3 : grid->viewport()->y() + 5;
    bool handled = false;
    grid->OnContextPopup(grid, QPoint(x, y), handled);
}

} // namespace

QStringList LinesPasteDemo::Run(const PluginLoader& plugin, const QString& dir, QTextStream& out)
{
    const TExportedClass* exported = plugin.Find("TLineFrame");
    if (!exported) {
        out << "Копирование строк не показано: в модуле нет класса TLineFrame" << Qt::endl;
        return {};
    }
    QStringList files;
    QStringList shownDocuments;
    try {
        QWidget window;
        window.setObjectName(QStringLiteral("LinesPaste"));
        window.setWindowTitle(QStringLiteral("Копирование строк между бланками расходов"));
        auto* layout = new QVBoxLayout(&window);
        TFramePtr source = NewLimitsFrame(*exported, SampleBudget::EstimateID, [&](TStringList* list) {
            shownDocuments = list->Text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        });
        TFramePtr target = NewLimitsFrame(*exported, SampleBudget::OtherEstimateID, {});
        layout->addWidget(new QLabel(QStringLiteral("Бланк %1").arg(SampleBudget::EstimateID)));
        layout->addWidget(source.get());
        layout->addWidget(new QLabel(QStringLiteral("Бланк %1").arg(SampleBudget::OtherEstimateID)));
        layout->addWidget(target.get());
        window.resize(1400, 900);
        window.setAttribute(Qt::WA_DontShowOnScreen, true);
        window.show();
        QApplication::processEvents();

        // Two lines of the first grid, as the user picks them, go to the clipboard...
        TBMListEh& selection = source->LineGrid->SelectedRows();
        for (int record : {0, 2})
            selection.SetSelected(source->EditingStore->GetRowID(record), true);
        source->CopyAction->Execute();
        // ...and into the second grid: lines it does not hold become its new lines.
        target->PasteActionUpdate(target->PasteAction);
        const int before = target->EditingStore->GetRecordCount();
        if (target->PasteAction->Enabled())
            target->PasteAction->Execute();
        // The pasted lines stand out as selected rows of the second grid.
        for (int record = before; record < target->EditingStore->GetRecordCount(); ++record)
            target->LineGrid->SelectedRows().SetSelected(target->EditingStore->GetRowID(record), true);
        out << "Вставлено строк в бланк " << SampleBudget::OtherEstimateID << ": "
            << target->EditingStore->GetRecordCount() - before << Qt::endl
            << GridText::Render(*target->LineGrid) << Qt::endl;

        // The context menu on a limits cell of a line, and on the title row.
        source->LineGrid->SetSelectedField(source->cdsB->FindField(QStringLiteral("ASSIGN_AMT20")));
        source->LineGrid->SelectedRows().Clear();
        source->cdsB->Locate(QStringLiteral("ID"), Variant(qint64(1001)));
        RightClick(*source, 1);
        files << RenderMenu(source->LineGrid->PopupMenu(), &window, QStringLiteral("LinesPaste_GridMenu"), dir, out);
        RightClick(*source, 0);
        files << RenderMenu(source->LineGrid->PopupMenu(), &window, QStringLiteral("LinesPaste_TitleMenu"), dir, out);

        // "Документы по строке" of that cell: the list the host receives.
        source->GridMenu->PreparePopup();
        source->ShowOneBLineDocAction->Execute();
        out << "Список показа документов: " << shownDocuments.join(QStringLiteral(", ")) << Qt::endl;

        files.prepend(Snapshot::Render(window, dir));
    } catch (const Exception& e) {
        out << "Копирование строк не выполнено: " << e.Message() << Qt::endl;
    }
    return files;
}

/*
 * Puts an already loaded lines grid through two edits, the scope flag of its first line and the
 * budget group of all lines, then prints and pictures the result. Both edits go through the
 * frame's own actions, each after the grid's selected field has been set. The group pick is played
 * by the test tree, which delivers the reference's result in place of a user. Each edit is guarded
 * on its own, so an Exception in one is printed and the other edit and the snapshot still follow.
 */
#include "host/demo/LineSettingsDemo.h"

#include "budget_lines/ExpBudgetLine_Frame.h"
#include "Brondal/NColumn.h"
#include "host/demo/LinesGridWindow.h"
#include "host/demo/Snapshot.h"
#include "host/testing/TestClientTree.h"
#include "rtl/Exceptions.h"

#include <QApplication>
#include <QScrollBar>
#include <QTextStream>

namespace {

// The group the user picks in the reference.
constexpr qint64 kPickedGroup = 1;

// Catches Exception only; anything else thrown by the work leaves Run.
bool Guarded(QTextStream& out, const QString& what, const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const Exception& e) {
        out << what << " не выполнено: " << e.Message() << Qt::endl;
        return false;
    }
}

} // namespace

QStringList LineSettingsDemo::Run(TLinesGridWindow& window, TTestClientTree& tree, const QString& dir,
                                  QTextStream& out)
{
    TLineFrame* frame = window.Frame();
    IClientObject* obj = frame ? frame->GetObj() : nullptr;
    // The client object is required because the group reference is looked up among its children;
    // an empty list means nothing was rendered.
    if (!obj || !frame->cdsB->Active() || frame->cdsB->IsEmpty())
        return {};
    // Has to precede show(), so that the window is laid out without appearing on screen.
    window.setAttribute(Qt::WA_DontShowOnScreen, true);
    window.show();
    QApplication::processEvents();

    // The scope flag of the first line, from its column's command as the
    // context menu offers it.
    frame->cdsB->First();
    frame->LineGrid->SetSelectedField(frame->cdsBLINESCOPE_IMAGEINDEX);
    frame->SetLineControlCommands(frame->LineGrid->SelectedField());
    // Read before the action runs, because the printed line sets the old value against the new
    // one.
    const QString before = frame->cdsBLINESCOPE->AsString();
    if (Guarded(out, QStringLiteral("Контроль БО и ДО"), [&] { frame->actLineScope->Execute(); }))
        out << "Строка " << frame->cdsBID->AsString() << ", " << frame->actLineScope->Caption() << ": " << before
            << " -> " << frame->cdsBLINESCOPE->AsString() << Qt::endl;

    // The budget group of all lines: the reference opens, the user picks, the
    // host reports the pick to the frame.
    frame->LineGrid->SetSelectedField(frame->cdsBMemGroupCode_Caption);
    Guarded(out, QStringLiteral("Группа по бюджету для всех строк"), [&] {
        frame->actAllLineGroupChange->Execute();
        // A missing child and one of another type both give null here, and the group step then
        // ends without a pick or a message.
        auto* reference = dynamic_cast<TTestClientObject*>(obj->FindChild(frame->Name() + "/AllLineGroupRef"));
        if (!reference)
            return;
        // The choice is stored before the result is delivered, since delivery carries only the
        // reference and the notification code.
        reference->SetChosenField(QStringLiteral("CODE"), Variant(kPickedGroup));
        tree.deliverResult(reference, NE_CHILD_RESULT);
        out << frame->actAllLineGroupChange->Caption() << ": " << kPickedGroup << ", "
            << frame->cdsBLineGroupCode_Caption->DisplayText() << Qt::endl;
    });

    // The snapshot shows the group captions and the flag icons side by side.
    TNColumns& columns = frame->LineGrid->Columns();
    for (const char* name : {"TERRITORY_ID", "ORG_ID", "DASSIGN_AMT", "DDISTRIB_AMT", "recipient_territory_caption"})
        if (TNColumn* column = columns.ColumnByName(QString::fromLatin1(name)))
            column->SetVisible(false);
    if (TNColumn* caption = columns.ColumnByName(QStringLiteral("LineGroupCode_Caption"))) {
        caption->SetVisible(true);
        caption->SetWidth(150);
    }
    QApplication::processEvents();
    frame->LineGrid->horizontalScrollBar()->setValue(0);

    const QString name = window.objectName();
    // The suffixed name lasts only for the render: LinesGrid_emAss becomes
    // LinesGrid_emAss_LineSettings and then gets its own name back.
    window.setObjectName(name + QStringLiteral("_LineSettings"));
    QStringList files{Snapshot::Render(window, dir)};
    window.setObjectName(name);
    out << window.Text() << Qt::endl;
    return files;
}

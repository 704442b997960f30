// Moving and copying estimates by drag and drop: the server does the work; the
// tree is reloaded from it and the estimate the answer names selected.
#include "Brondal/Nerror.h"
#include "Brondal/Servintf.h"
#include "Brondal/Utils.h"
#include "documents/EstimateTree_Filter.h"
#include "documents/EstimateTree_Frame.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"
#include "services/Input.h"
#include "tovel_lib_rt/Xmlutils.h"

namespace {

// Sends one ESTIMATEOPERATION and gives the ID its answer names (0 when none).
// An error answer raises its message: nothing is reloaded then.
qint64 ExecEstimateOperation(const IXMLDOMElement& Request)
{
    const QString answer = Servintf::ExecXML(Request);
    const IXMLDOMDocument doc = Xmlutils::LoadFromXML(answer, true);
    const IXMLDOMElement root = doc.documentElement();
    // An answer with no root element counts as one that names no ID; it is not treated as an
    // error.
    if (!root)
        return 0;
    QString message;
    if (Servintf::IsErrorAnswer(doc, &message))
        throw ENError(message, -1);
    // A missing or non-numeric ID also becomes 0, which ReloadAfterOperation takes as nothing to
    // select.
    return StrToInt64Def(root.attribute(QStringLiteral("ID")), 0);
}

// Builds the request that moves and copies share. TargetID is text, not a number, so that a caller
// can send an empty target. CompareResult is -1 for a move, which compares no blanks, and the
// answer of CompareEstimateBlanks for a copy.
IXMLDOMElement OperationElement(const QString& Action, qint64 SourceID, const QString& TargetID,
                                int CompareResult)
{
    IXMLDOMDocument doc = NewDocument();
    IXMLDOMElement request = doc.createElement(QStringLiteral("ESTIMATEOPERATION"));
    request.setAttribute(QStringLiteral("action"), Action);
    request.setAttribute(QStringLiteral("SOURCE_ID"), QString::number(SourceID));
    request.setAttribute(QStringLiteral("TARGET_ID"), TargetID);
    request.setAttribute(QStringLiteral("ESTIMATECOMPARERESULT"), QString::number(CompareResult));
    return request;
}

// A TargetID of 0 goes out as an empty TARGET_ID, never as the text "0"; 57 goes out as "57".
qint64 SendEstimateOperation(int CompareResult, qint64 SourceID, qint64 TargetID)
{
    return ExecEstimateOperation(
        OperationElement(QStringLiteral("move"), SourceID,
                         TargetID == 0 ? QString() : QString::number(TargetID), CompareResult));
}

bool HasBlank(TEstimateNode* Node)
{
    return Node->Blank()->Loaded();
}

} // namespace

// The common gate for dragging, moving and copying. A node without a parent cannot be dragged, and
// its present parent is refused as a target, for a copy too. A target deeper inside Node passes
// here, so callers must test that themselves: TreeDragOver climbs the parents, the operations ask
// HasAsParent.
bool TEstTreeFrame::CanSetParent(TEstimateNode* Node, TEstimateNode* NewParent) const
{
    return Node && !Node->ReadOnly() && Node->Parent() && NewParent &&
           Node->Parent() != NewParent && NewParent != Node;
}

void TEstTreeFrame::TreeDragOver(QObject*, QObject*, int X, int Y, TDragState, bool& Accept)
{
    TEstimateNode* dragged = CurrentEstimateNode();
    auto* target = static_cast<TEstimateNode*>(Tree->GetNodeAt(X, Y));
    Accept = CanSetParent(dragged, target);
    // Climbs from the target to the root; meeting the dragged node means it would land inside
    // itself. In a chain A > B > C, dragging A over C finds A on the third step. Without a target
    // CanSetParent has already refused.
    for (TTreeNode* p = target; Accept && p; p = p->Parent())
        if (p == dragged)
            Accept = false;
}

void TEstTreeFrame::TreeBeforeNodeMove(QObject*, TQvDragType& DragType, TTreeNode* DragNode,
                                       TTreeNode* DropNode)
{
    auto* node = static_cast<TEstimateNode*>(DragNode);
    auto* target = static_cast<TEstimateNode*>(DropNode);
    // The 0x8000 bit of GetKeyState is set while the key is held, so Ctrl turns a move into a
    // copy.
    if (DragType == dtCopy || (Services::GetKeyState(VK_CONTROL) & 0x8000))
        CopyEstimate(node, target);
    else if (DragType == dtMove)
        MoveEstimate(node, target);
    Abort(); // the tree never moves a node itself
}

void TEstTreeFrame::MoveEstimate(TEstimateNode* Node, TEstimateNode* NewParent)
{
    // Checked again whatever TreeDragOver accepted, before the server is asked to change anything.
    if (!CanSetParent(Node, NewParent) || NewParent->HasAsParent(Node))
        throw Exception(QStringLiteral("Некорректный перенос"));
    // Only the ID is carried past the reload; ReloadAfterOperation looks the parent up again by
    // it, so no node pointer from before the reload is used after it.
    const qint64 parentID = NewParent->ID;
    const qint64 newID = SendEstimateOperation(-1, Node->ID, parentID);
    ReloadAfterOperation(newID, parentID);
}

void TEstTreeFrame::CopyEstimate(TEstimateNode* Node, TEstimateNode* NewParent)
{
    // A copy into its own subtree is refused like a move there.
    if (!CanSetParent(Node, NewParent) || NewParent->HasAsParent(Node))
        throw Exception(QStringLiteral("Некорректное копирование"));
    const qint64 parentID = NewParent->ID;
    // Compared before anything is sent: a refusal by the user leaves CompareEstimateBlanks by
    // exception, and the server then gets no request.
    const int compare = CompareEstimateBlanks(Node, NewParent, true);
    const qint64 newID = ExecEstimateOperation(
        OperationElement(QStringLiteral("copy"), Node->ID, QString::number(parentID), compare));
    ReloadAfterOperation(newID, parentID);
}

void TEstTreeFrame::ReloadAfterOperation(qint64 NewID, qint64 ParentID)
{
    // The picker's budget, as the refresh action; the host's restrictions again.
    RefreshTree(FFilter->BudgetID(), true);
    SetNodeProtection();
    Tree->Repaint();
    if (TEstimateNode* parent = GetEstimateNodeByID(ParentID))
        parent->Expand(false);
    // The reloaded tree may not hold the new estimate, just as it may not hold the parent above;
    // the lookup then gives null and the selection stays as the reload left it.
    if (NewID != 0)
        if (TEstimateNode* node = GetEstimateNodeByID(NewID))
            Tree->SetSelected(node);
}

// Gives the ESTIMATECOMPARERESULT: 1 when the source is to take the target's blank, 2 when the
// source's blank is to be brought into line with the target's, -1 when no rule pair conflicts.
// Refusals leave by exception, so a caller that gets a number may go on. CopyFlag changes only the
// wording of the messages.
int TEstTreeFrame::CompareEstimateBlanks(TEstimateNode* Source, TEstimateNode* Target,
                                         bool CopyFlag)
{
    // Form 1 is the nominative, any other value the genitive; capital is for a word that opens a
    // sentence.
    auto word = [CopyFlag](int form, bool capital) {
        QString w = CopyFlag
                        ? (form == 1 ? QStringLiteral("копируемая") : QStringLiteral("копируемой"))
                        : (form == 1 ? QStringLiteral("перетаскиваемая")
                                     : QStringLiteral("перетаскиваемой"));
        if (capital)
            w[0] = w[0].toUpper();
        return w;
    };
    const QString w1 = word(1, true);
    const QString w2 = word(2, false);
    const QString source = Source->Caption();
    const QString target = Target->Caption();
    const bool sourceHas = HasBlank(Source);
    const bool targetHas = HasBlank(Target);
    if (!sourceHas && !targetHas)
        throw Exception(
            QStringLiteral("%1 бланк расходов \"%2\" и выбранная \"%3\" не имеют бланков. "
                           "Сохранение будет невозможным. Операция отменена")
                .arg(w1, source, target));
    // The target is sure to have a blank here, since the case where both lack one was refused
    // above.
    if (!sourceHas) {
        switch (Utils::ShowMessage(
            QStringLiteral("%1 бланк расходов \"%2\" не имеет бланка. Присвоить ей (и всем "
                           "нижестоящим бланк расходовм) бланк выбраннго бланка расходов \"%3\" ?")
                .arg(w1, source, target),
            MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES:
            return 1;
        case IDNO:
            throw Exception(
                QStringLiteral(
                    "Операция не может быть выполнена, вследствии отсутствия бланка у ") +
                w2 + QStringLiteral(" бланка расходов"));
        default:
            Abort();
        }
    }
    // Past this check both blanks are loaded, which the walk over their rules below relies on.
    if (!targetHas)
        throw Exception(
            QStringLiteral(
                "У выбранного бланка расходов \"%1\" нет бланка. Для выполнения этой операции "
                "необходимо, что бы у вышеуказанного бланка расходов имелся заполненный бланк")
                .arg(target));
    // Every pair is asked about: a source rule must lie inside every target rule.
    for (const TRule* s : *Source->Blank()->Rules())
        for (const TRule* t : *Target->Blank()->Rules()) {
            // The target's rule is asked about the source's, not the other way round; swapping
            // them would change the meaning of the result. Results 1 and 2 count as a fit.
            const int relation = t->CompareTo(s);
            if (relation == 2 || relation == 1)
                continue;
            switch (Utils::ShowMessage(
                QStringLiteral("Шаблон бланка расходов \"%1\" не соответствует бланку бланка "
                               "расходов \"%2\". Привести в соответствие шаблон бланка расходов "
                               "\"%3\" и все нижестоящие бланки расходов ?")
                    .arg(source, target, source),
                MB_YESNOCANCEL | MB_ICONQUESTION)) {
            // One Yes settles the whole comparison: the remaining pairs are not looked at.
            case IDYES:
                return 2;
            case IDNO:
                throw Exception(
                    QStringLiteral(
                        "Операция не может быть выполнена, вследствии несоответствия бланков ") +
                    w2 + QStringLiteral(" и выбранной бланков расходов"));
            default:
                Abort();
            }
        }
    // Also reached when either rule list is empty, as there is then no pair to compare.
    return -1;
}

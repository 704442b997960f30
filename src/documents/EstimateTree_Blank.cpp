// The estimate of a node and its blank, loaded on first use, and the edits of
// the current estimate's blank rules, checked against the parent's blank and
// the direct subordinates' blanks. Nothing here writes to the server.
#include "documents/EstimateTree_Frame.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <memory>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

// ---- TEstimateNode ----

QString TEstimateNode::EstimateXml()
{
    // The text is fetched once and kept until LoadNodeAttributes clears it. A text of blanks
    // counts as not fetched, so the next call asks again.
    if (FEstimateXml.trimmed().isEmpty())
        FEstimateXml = PlanDoc_Utils::LoadEstimate(ID, Currency::FromUnits(Version)).xml();
    return FEstimateXml;
}

IXMLDOMElement TEstimateNode::GetAsElement()
{
    // Each call parses a new document, so a caller's changes to the element reach neither the
    // cached text nor the blank.
    IXMLDOMDocument doc = NewDocument();
    doc.loadXML(EstimateXml());
    return doc.documentElement();
}

TBlank* TEstimateNode::Blank()
{
    // SetLoaded(false) is enough to force a rebuild here. Only the first ESTBLANK counts; without
    // one, XmlToTree gets a null element.
    if (!FBlank->Loaded()) {
        const IXMLDOMElement root = GetAsElement();
        IXMLDOMElement blank;
        if (root) {
            const IXMLDOMNodeList found = root.getElementsByTagName(QStringLiteral("ESTBLANK"));
            if (found.length() > 0)
                blank = found.item(0).asElement();
        }
        FBlank->XmlToTree(blank);
    }
    return FBlank.get();
}

std::unique_ptr<TBlank> TEstimateNode::SetBlank(std::unique_ptr<TBlank> Value)
{
    // After the swap Value holds the former blank, which passes to the caller. Value must not be
    // null on entry, because Blank() dereferences FBlank without a test.
    std::swap(FBlank, Value);
    return Value;
}

// Tests each direct child's rules against this node's rules and returns true at the first child
// rule left uncovered, or throws if RaiseException is set. CompRule replaces the own rule with the
// same RowID, so an edit can be tried before it is made; with IgnoreRule that rule is left out
// instead, which tries a deletion.
bool TEstimateNode::CheckLowerBlank(const TRule* CompRule, bool RaiseException, bool IgnoreRule)
{
    std::vector<TRule*> own;
    Blank()->GetAllRules(own);
    for (TTreeNode* child = getFirstChild(); child; child = child->getNextSibling()) {
        std::vector<TRule*> lower;
        static_cast<TEstimateNode*>(child)->Blank()->GetAllRules(lower);
        // 0 means covered so far, 1 that no own rule relates to the lower rule, 2 that one relates
        // but fails CompareDetail. Once 2 is reached, an unrelated rule cannot lower it to 1, yet
        // a later rule that passes both tests still resets it to 0.
        int state = 0;
        const TRule* uncovered = nullptr;
        const TRule* detailed = nullptr;
        for (const TRule* c : lower) {
            // Stopping at the first failure keeps uncovered and detailed pointing at the rules the
            // message names.
            if (state != 0)
                break;
            state = 1;
            uncovered = c;
            for (const TRule* r : own) {
                if (CompRule && r->RowID() == CompRule->RowID()) {
                    if (IgnoreRule)
                        continue;
                    r = CompRule;
                }
                const int relation = r->CompareTo(c);
                if (relation == 2 || relation == 1) {
                    if (r->CompareDetail(c)) {
                        state = 0;
                        break;
                    }
                    state = 2;
                    detailed = r;
                } else if (state != 2) {
                    state = 1;
                }
            }
        }
        if (state == 0)
            continue;
        if (!RaiseException)
            return true;
        if (state == 1)
            throw Exception(QStringLiteral("Обнаружено несоответствие правила") + kCrLf +
                            uncovered->AsString() + kCrLf +
                            QStringLiteral(" нижестоящего бланка расходов правилу") + kCrLf +
                            (CompRule ? CompRule->AsString() : QString()));
        throw Exception(QStringLiteral("Правило:") + kCrLf + detailed->AsString() + kCrLf +
                        QStringLiteral("более подробно чем нижестоящее правило:") + kCrLf +
                        uncovered->AsString());
    }
    return false;
}

// ---- TEstTreeFrame ----

IXMLDOMElement TEstTreeFrame::GetEstimateElement()
{
    TEstimateNode* node = CurrentEstimateNode();
    return node ? node->GetAsElement() : IXMLDOMElement();
}

void TEstTreeFrame::CancelEditBlank(TEstimateNode* Node)
{
    // Only marked: the next Blank() rebuilds it from the cached text, so a node
    // never read asks nothing of the server here.
    if (Node)
        Node->FBlank->SetLoaded(false);
}

std::unique_ptr<TRule> TEstTreeFrame::RuleFromElement(const IXMLDOMElement& Elem) const
{
    const Variant id = Elem ? Elem.getAttribute(QStringLiteral("ID")) : Variant::Null();
    if (id.IsNull())
        throw Exception(QStringLiteral("Отсутствует идентификатор правила в XML:") + kCrLf +
                        (Elem ? Elem.xml() : QString()));
    auto rule = std::make_unique<TRule>(StrToInt64(id.ToString()));
    rule->AssignFromXml(Elem);
    // A top-level estimate has no parent, so its rules skip this check. If the check raises, the
    // unique_ptr frees the rule and no blank has been touched.
    if (TEstimateNode* parent = ParentEstimateNode())
        parent->Blank()->Rules()->CheckDetailRule(rule.get(), true);
    return rule;
}

void TEstTreeFrame::AddNewRule(const IXMLDOMElement& Elem)
{
    TEstimateNode* node = CurrentEstimateNode();
    if (!node)
        throw Exception(QStringLiteral("Не выбран бланк расходов"));
    std::unique_ptr<TRule> rule = RuleFromElement(Elem);
    TBlank* blank = node->Blank();
    blank->AddToTree_Check(rule.get(), false); // raises for an equal or intersecting rule
    rule.release();                            // the blank owns it now
    // An empty blank that now holds a rule stays as edited until cancelled.
    blank->SetLoaded(true);
}

void TEstTreeFrame::UpdateRule(const IXMLDOMElement& Elem)
{
    TEstimateNode* node = CurrentEstimateNode();
    if (!node)
        throw Exception(QStringLiteral("Не выбран бланк расходов"));
    std::unique_ptr<TRule> rule = RuleFromElement(Elem);
    TBlank* blank = node->Blank();
    // Looked up before the new rule is placed, because afterwards two rules carry this RowID. Null
    // means the ID is new to the blank, and the update then works as an addition.
    TRule* old = blank->GetRuleByID(rule->RowID());
    // Run before the blank changes, so a conflict with a subordinate's rule raises while the old
    // rule is still in place.
    if (node->HasChildren())
        node->CheckLowerBlank(rule.get(), true, false);
    blank->AddToTree_Check(rule.get(), false);
    TRule* placed = rule.release();
    if (old) {
        if (!blank->Rules()->RemoveRule(old)) {
            // Placed already: take the new rule out again, so the blank is as it was.
            blank->Rules()->RemoveRule(placed);
            delete placed;
            throw Exception(QStringLiteral("Ошибка при удалении старого правила"));
        }
        delete old;
    }
    blank->SetLoaded(true);
}

void TEstTreeFrame::DeleteRule(qint64 RowID)
{
    TEstimateNode* node = CurrentEstimateNode();
    if (!node)
        throw Exception(QStringLiteral("Не выбран бланк расходов"));
    TBlank* blank = node->Blank();
    TRule* rule = blank->GetRuleByID(RowID);
    if (!rule)
        throw Exception(QStringLiteral("В дереве не найдено удаляемое правило"));
    // Asks whether the subordinates' rules stay covered without this rule. RaiseException is false
    // so that the message about deletion is shown instead of the general one.
    if (node->HasChildren() && node->CheckLowerBlank(rule, false, true))
        throw Exception(QStringLiteral(
            "Невозможно удалить шаблон, так как он используется в шаблонах нижестоящих "
            "бланков расходов"));
    // Freed only once detached; deleting a rule the tree still holds would leave a dangling
    // pointer.
    if (blank->Rules()->RemoveRule(rule))
        delete rule;
}

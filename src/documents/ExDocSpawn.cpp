/*
 * Holds the table of per-document spawns and builds the XML the windows send for them, without
 * sending anything itself. Both request builders return the root element of a fresh document,
 * which a caller can reach through ownerDocument. MergeAnswer works on the way back, joining the
 * answers of several requests into one document.
 */
#include "documents/ExDocSpawn.h"

namespace ExDocSpawn {

// The list form assigns these entries to its actions by position, so order and number must match
// its array. The table is built on the first call and lives until the program ends, so references
// to it stay valid.
const std::vector<TListSpawn>& ListSpawns()
{
    static const std::vector<TListSpawn> spawns = {
        {"actSpawn_BudgDistrib", "Создать уведомление об ассигнованиях", "EXDOC",
         "spawn_budgdistrib", 0},
        {"actSpawn_BudgDistribAdv", "Создать уведомление об изменении бюджетных ассигнований",
         "EXDOC", "spawn_exdoc", 107},
        {"actSpawn_Exdoc", "Создать уведомление о лимитах", "BUDGDISTRIB", "spawn_exdoc", 14},
        {"actSpawn_ExdocAdv", "Создать уведомление об изменении лимитов", "BUDGDISTRIB",
         "spawn_exdoc", 15},
        {"actSpawnLimDoc", "Создать кассовый план", "BUDGDISTRIB", "spawn_limdoc", 17},
    };
    return spawns;
}

QString UpperCaption() { return QStringLiteral("Создать для вышестоящей бланка расходов"); }

QString LimDocCaption() { return QStringLiteral("Создать кассовый план"); }

IXMLDOMElement DocumentRequest(const QString& Tag, const QString& ID, const QString& Version,
                               const QString& Action, int ClassNum, int SpawnClass, TAttrOrder Order)
{
    IXMLDOMDocument doc = CoDOMDocument::Create();
    IXMLDOMElement element = doc.appendChild(doc.createElement(Tag));
    element.setAttribute(QStringLiteral("ID"), ID);
    element.setAttribute(QStringLiteral("VERSION"), Version);
    // XML gives attribute order no meaning; the two branches only fix the place of action in the
    // written text.
    if (Order == TAttrOrder::Editor)
        element.setAttribute(QStringLiteral("action"), Action);
    element.setAttribute(QStringLiteral("class"), QString::number(ClassNum));
    if (Order == TAttrOrder::List)
        element.setAttribute(QStringLiteral("action"), Action);
    element.setAttribute(QStringLiteral("spawn_class"), QString::number(SpawnClass));
    return element;
}

IXMLDOMElement UpperRequest(int ClassNum, const std::vector<TDocKey>& Documents)
{
    IXMLDOMDocument doc = CoDOMDocument::Create();
    IXMLDOMElement exdoc = doc.appendChild(doc.createElement(QStringLiteral("EXDOC")));
    exdoc.setAttribute(QStringLiteral("action"), QStringLiteral("spawn_upper"));
    exdoc.setAttribute(QStringLiteral("class"), QString::number(ClassNum));
    for (const TDocKey& key : Documents) {
        IXMLDOMElement item = exdoc.appendChild(doc.createElement(QStringLiteral("EXDOCS")));
        item.setAttribute(QStringLiteral("ID"), key.ID);
        // Only a null version is left out; an empty but non-null one is written as an empty
        // attribute.
        if (!key.Version.isNull())
            item.setAttribute(QStringLiteral("VERSION"), key.Version);
    }
    return exdoc;
}

void MergeAnswer(IXMLDOMDocument& Result, const IXMLDOMElement& AnswerRoot)
{
    if (!AnswerRoot || !AnswerRoot.hasChildNodes() || !AnswerRoot.firstChild().hasChildNodes())
        return;
    IXMLDOMElement root = Result.documentElement();
    if (!root) {
        // The first answer is copied through its text, so Result does not depend on the answer's
        // document.
        Result.loadXML(AnswerRoot.xml());
        return;
    }
    IXMLDOMNode target = root.firstChild();
    // Clones are appended, so the answer keeps its sibling chain and the loop can go on. If Result
    // holds entries a and b and the answer holds c, the first child ends up with a, b, c.
    for (IXMLDOMNode child = AnswerRoot.firstChild().firstChild(); child; child = child.nextSibling())
        target.appendChild(child.cloneNode(true));
}

} // namespace ExDocSpawn

// Blanks and rules from XML: a blank element of any content builds a tree or
// is refused with a message; the tree written with TreeToXml reads back as the
// same tree, and each rule's attributes read back as the same rule.
#include "FuzzSupport.h"

#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Quarn2Veskar/Client_dm.h"
#include "Veskar/Std_dm.h"
#include "Veskar/SysDM.h"
#include "reference/PlanDoc_Utils.h"
#include "rtl/Exceptions.h"

#include <set>
#include <vector>

namespace {

// Three segments of the three kinds of code mask, a default grant and an organisation.
void SetUpBudgetClient()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Budgetcodeutils::SetCodeType(QStringLiteral("KFSR"), QStringLiteral("22"), QStringLiteral("КФСР"));
    Budgetcodeutils::SetCodeType(QStringLiteral("KCSR"), QStringLiteral("$34"), QStringLiteral("КЦСР"));
    Budgetcodeutils::SetCodeType(QStringLiteral("KVR"), QStringLiteral("3"), QStringLiteral("КВР"));
    Budget_dm::SetProfile(QStringLiteral("EXPENSE_KBK_ONLY"),
                          {QStringLiteral("KFSR_CODE"), QStringLiteral("KCSR_CODE"), QStringLiteral("KVR_CODE")});
    static TSysDM sysDM;
    sysDM.SetBudgetID(7);
    SetSysDM(&sysDM);
    static TClientDM clientDM;
    clientDM.SetDefPurposefulGrant(7, 44);
    InstallClientDM(&clientDM);
    static TStdDM stdDM;
    stdDM.SetOrgCaption(5, QStringLiteral("Школа №1"));
    InstallStdDM(&stdDM);
}

QString TreeXml(const TBlank& blank)
{
    IXMLDOMDocument doc = NewDocument();
    IXMLDOMElement root = doc.appendChild(doc.createElement(QStringLiteral("ESTBLANK")));
    blank.TreeToXml(root);
    return doc.xml();
}

QString RuleXml(const TRule& rule)
{
    IXMLDOMDocument doc = NewDocument();
    IXMLDOMElement element = doc.appendChild(doc.createElement(QStringLiteral("RULE")));
    rule.AssignToXml(element);
    return doc.xml();
}

// A valid blank: no rule flagged as equal to or crossing another, no ID twice.
// Only such a blank has one tree whatever the order its rules are read in.
bool IsValid(const TBlank& blank)
{
    std::vector<TRule*> rules;
    blank.GetAllRules(rules);
    std::set<qint64> ids;
    for (const TRule* rule : rules)
        if (rule->HasEqualsRules || rule->HasIntersection || !ids.insert(rule->RowID()).second)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpBudgetClient();
    IXMLDOMDocument doc = NewDocument();
    if (!doc.loadXML(Fuzz::Bytes(data, size)))
        return 0;

    for (IXMLDOMElement element : doc.documentElement().childElements()) {
        TRule rule(-1);
        rule.AssignFromXml(element);
        const QString written = RuleXml(rule);
        IXMLDOMDocument read = NewDocument();
        FUZZ_CHECK(read.loadXML(written), written);
        TRule again(-1);
        again.AssignFromXml(read.documentElement());
        FUZZ_CHECK(RuleXml(again) == written, written);
        FUZZ_CHECK(again.CompareTo(&rule) == 2 && rule.CompareTo(&again) == 2, written);
        rule.AsString();
    }

    TBlank blank;
    try {
        blank.XmlToTree(doc.documentElement());
    } catch (const Exception&) {
        return 0;
    }
    if (!IsValid(blank))
        return 0;
    const QString written = TreeXml(blank);
    IXMLDOMDocument read = NewDocument();
    FUZZ_CHECK(read.loadXML(written), written);
    TBlank again;
    again.XmlToTree(read.documentElement());
    FUZZ_CHECK(TreeXml(again) == written, written + QStringLiteral("\n-- read back as --\n") + TreeXml(again));
    return 0;
}

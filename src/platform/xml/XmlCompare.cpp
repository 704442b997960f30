/*
 * Finds the first difference between two XML trees and describes it as a path plus the two
 * differing values, or returns an empty string when they match. The text overload parses both
 * sides and hands the documents to the node overload, which starts a fresh TTreeComparison at
 * their root elements. There, Run takes child pairs from a stack of levels, and Compare checks one
 * pair and pushes a new level when it has children.
 */
#include "xml/XmlCompare.h"

#include <QList>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

using Attributes = QList<std::pair<QString, QString>>;

Attributes attributesOf(const IXMLDOMElement& e)
{
    Attributes result;
    for (XmlAttribute a : e.attributes())
        result.append({a.name(), a.value()});
    return result;
}

QString describe(const Attributes& attrs)
{
    QStringList parts;
    for (const auto& [name, value] : attrs)
        parts << QStringLiteral("%1=\"%2\"").arg(name, value);
    return parts.join(QLatin1Char(' '));
}

// Compares node by node in document order, without recursion: a document may
// nest as deep as the parser takes it. Each level keeps only its own step of
// the path; the whole path is put together for a difference only.
class TTreeComparison
{
public:
    explicit TTreeComparison(XmlAttributeOrder order) : FOrder(order) {}

    // Expects FLevels to be empty: a difference ends the loop with levels still on the stack, so
    // one object serves one Run.
    QString Run(const IXMLDOMNode& a, const IXMLDOMNode& b)
    {
        QString diff = Compare(a, b, QString());
        while (diff.isEmpty() && !FLevels.empty()) {
            TLevel& level = FLevels.back();
            // Checking A alone is enough, since Compare queues only lists of equal length.
            if (level.Next == level.A.length()) {
                FLevels.pop_back();
                continue;
            }
            // Next moves on before Compare is called, because Compare may push onto FLevels and
            // reallocate it, which leaves the level reference dangling.
            const int i = level.Next++;
            const IXMLDOMNode ai = level.A.item(i), bi = level.B.item(i);
            diff = Compare(ai, bi, QStringLiteral("[%1]").arg(i));
        }
        return diff;
    }

private:
    struct TLevel
    {
        IXMLDOMNodeList A, B;
        QString Step;
        int Next = 0;
    };

    // Joins the steps of the open levels with the current one: the second child b of root a gives
    // "/a" + "[1]/b", so "/a[1]/b". Indexes start at 0 and count text nodes too.
    QString PathTo(const QString& step) const
    {
        QString path;
        for (const TLevel& level : FLevels)
            path += level.Step;
        return path + step;
    }

    // The two nodes themselves; children of equal elements are queued.
    QString Compare(const IXMLDOMNode& a, const IXMLDOMNode& b, const QString& step)
    {
        // Two null nodes count as equal, so two documents without a root do not differ.
        if (!a || !b)
            return bool(a) == bool(b) ? QString() : QStringLiteral("%1: one node is missing").arg(PathTo(step));
        if (a.nodeType() != b.nodeType() || a.nodeName() != b.nodeName())
            return QStringLiteral("%1: node %2 vs %3").arg(PathTo(step), a.nodeName(), b.nodeName());
        const QString here = a.nodeType() == DOMNodeType::NODE_ELEMENT ? step + QLatin1Char('/') + a.nodeName() : step;

        if (a.nodeType() == DOMNodeType::NODE_TEXT || a.nodeType() == DOMNodeType::NODE_CDATA_SECTION) {
            if (a.text() != b.text())
                return QStringLiteral("%1: text \"%2\" vs \"%3\"").arg(PathTo(here), a.text(), b.text());
            return {};
        }
        if (a.nodeType() == DOMNodeType::NODE_ELEMENT) {
            Attributes aa = attributesOf(IXMLDOMElement(a));
            Attributes ba = attributesOf(IXMLDOMElement(b));
            // Sorting both copies makes x="1" y="2" equal to y="2" x="1"; the message then lists
            // them sorted as well.
            if (FOrder == XmlAttributeOrder::Ignore) {
                std::sort(aa.begin(), aa.end());
                std::sort(ba.begin(), ba.end());
            }
            if (aa != ba)
                return QStringLiteral("%1: attributes [%2] vs [%3]").arg(PathTo(here), describe(aa), describe(ba));
        }
        IXMLDOMNodeList ac = a.childNodes();
        IXMLDOMNodeList bc = b.childNodes();
        if (ac.length() != bc.length())
            return QStringLiteral("%1: %2 children vs %3").arg(PathTo(here)).arg(ac.length()).arg(bc.length());
        if (ac.length() > 0)
            FLevels.push_back({std::move(ac), std::move(bc), here});
        return {};
    }

    XmlAttributeOrder FOrder;
    std::vector<TLevel> FLevels;
};

} // namespace

QString XmlDifference(const IXMLDOMNode& a, const IXMLDOMNode& b, XmlAttributeOrder order)
{
    const auto document = [](const IXMLDOMNode& n) { return n && n.nodeType() == DOMNodeType::NODE_DOCUMENT; };
    // Only the root elements are compared; a document against an element falls through and differs
    // by node type.
    if (document(a) && document(b))
        return TTreeComparison(order).Run(a.firstChildElement(), b.firstChildElement());
    return TTreeComparison(order).Run(a, b);
}

QString XmlDifference(const QString& a, const QString& b, XmlAttributeOrder order)
{
    IXMLDOMDocument da = NewDocument();
    IXMLDOMDocument db = NewDocument();
    // The message is never empty, so even two identical malformed texts are unequal; a is reported
    // first.
    if (!da.loadXML(a))
        return QStringLiteral("malformed XML: %1").arg(a);
    if (!db.loadXML(b))
        return QStringLiteral("malformed XML: %1").arg(b);
    return XmlDifference(da, db, order);
}

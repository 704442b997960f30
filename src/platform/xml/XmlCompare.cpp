/*
 * Compares two XML trees node by node and reports the first difference as a readable message with
 * a path. The text overload parses both sides and hands the documents to the node overload, which
 * picks the starting nodes for the recursive comparison. An empty string means equal at each
 * level, so the first non-empty result travels straight up to the caller.
 */
#include "xml/XmlCompare.h"

#include <QList>
#include <algorithm>
#include <utility>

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

QString compareNodes(const IXMLDOMNode& a, const IXMLDOMNode& b, XmlAttributeOrder order, const QString& path)
{
    // Two empty handles count as equal, so two documents without a root do as well.
    if (!a || !b)
        return bool(a) == bool(b) ? QString() : QStringLiteral("%1: one node is missing").arg(path);
    if (a.nodeType() != b.nodeType() || a.nodeName() != b.nodeName())
        return QStringLiteral("%1: node %2 vs %3").arg(path, a.nodeName(), b.nodeName());
    const QString here = a.nodeType() == DOMNodeType::NODE_ELEMENT ? path + QLatin1Char('/') + a.nodeName() : path;

    if (a.nodeType() == DOMNodeType::NODE_TEXT || a.nodeType() == DOMNodeType::NODE_CDATA_SECTION) {
        if (a.text() != b.text())
            return QStringLiteral("%1: text \"%2\" vs \"%3\"").arg(here, a.text(), b.text());
        return {};
    }
    if (a.nodeType() == DOMNodeType::NODE_ELEMENT) {
        Attributes aa = attributesOf(IXMLDOMElement(a));
        Attributes ba = attributesOf(IXMLDOMElement(b));
        // Sorting both lists by name, then value, makes the written order irrelevant; with Compare
        // they stay as written.
        if (order == XmlAttributeOrder::Ignore) {
            std::sort(aa.begin(), aa.end());
            std::sort(ba.begin(), ba.end());
        }
        if (aa != ba)
            return QStringLiteral("%1: attributes [%2] vs [%3]").arg(here, describe(aa), describe(ba));
    }
    const IXMLDOMNodeList ac = a.childNodes();
    const IXMLDOMNodeList bc = b.childNodes();
    // Equal lengths are settled first, so the loop can use one index for both lists.
    if (ac.length() != bc.length())
        return QStringLiteral("%1: %2 children vs %3").arg(here).arg(ac.length()).arg(bc.length());
    for (int i = 0; i < ac.length(); ++i) {
        // The index counts children of every kind from 0: an element b that is the second child of
        // root a gets the path "/a[1]" and reports its own differences under "/a[1]/b".
        QString diff = compareNodes(ac.item(i), bc.item(i), order, QStringLiteral("%1[%2]").arg(here).arg(i));
        if (!diff.isEmpty())
            return diff;
    }
    return {};
}

} // namespace

QString XmlDifference(const IXMLDOMNode& a, const IXMLDOMNode& b, XmlAttributeOrder order)
{
    const auto document = [](const IXMLDOMNode& n) { return n && n.nodeType() == DOMNodeType::NODE_DOCUMENT; };
    // Only a pair of documents is reduced to its roots; a document against an element differs by
    // node type.
    if (document(a) && document(b))
        return compareNodes(a.firstChildElement(), b.firstChildElement(), order, QString());
    return compareNodes(a, b, order, QString());
}

QString XmlDifference(const QString& a, const QString& b, XmlAttributeOrder order)
{
    IXMLDOMDocument da = NewDocument();
    IXMLDOMDocument db = NewDocument();
    if (!da.loadXML(a))
        return QStringLiteral("malformed XML: %1").arg(a);
    if (!db.loadXML(b))
        return QStringLiteral("malformed XML: %1").arg(b);
    return XmlDifference(da, db, order);
}

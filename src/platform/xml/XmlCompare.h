#pragma once
// Tree comparison of XML, for tests and for checks of what was sent: element
// names, attributes (as a set unless the order is asked for), text and the
// order of children. Documents compare by their content.

#include "xml/XmlDom.h"

enum class XmlAttributeOrder { Ignore, Compare };

// Empty when the trees are equal, else where and how they first differ.
QString XmlDifference(const IXMLDOMNode& a, const IXMLDOMNode& b,
                      XmlAttributeOrder order = XmlAttributeOrder::Ignore);
// Text forms are parsed first; a malformed text equals nothing.
QString XmlDifference(const QString& a, const QString& b,
                      XmlAttributeOrder order = XmlAttributeOrder::Ignore);

inline bool XmlEqual(const IXMLDOMNode& a, const IXMLDOMNode& b, XmlAttributeOrder order = XmlAttributeOrder::Ignore)
{
    return XmlDifference(a, b, order).isEmpty();
}
inline bool XmlEqual(const QString& a, const QString& b, XmlAttributeOrder order = XmlAttributeOrder::Ignore)
{
    return XmlDifference(a, b, order).isEmpty();
}

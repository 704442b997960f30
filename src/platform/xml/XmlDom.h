#pragma once
// The XML DOM in the shape the module's code expects of the host's DOM, over
// pugixml (which keeps attribute order and escapes text).
//
// Handles. IXMLDOMNode, IXMLDOMElement, IXMLDOMDocument and IXMLDOMNodeList are
// cheap value handles: copying one copies a pointer and a shared reference to
// the document, so a node keeps its whole document alive and a document is
// freed with its last handle. A default-constructed handle is null
// (`operator bool` is false); using a null handle raises EXmlError. Handles
// compare by identity (the same node), never by content: use XmlEqual
// (xml/XmlCompare.h) to compare trees.
//
// Nodes never die before their document. A node created with createElement or
// cloneNode, or left behind by loadXML, is detached (parentNode() is null) and
// stays usable; appendChild attaches it. appendChild of a node that has a parent
// moves it. A node of another document is imported: a deep copy is appended and
// returned, and the original leaves its own parent (so use the returned handle).
//
// Conversions. IXMLDOMElement(node) is null when the node is not an element
// (the Delphi `Supports` form); node.asElement() does the same.
//
// Lists. childNodes() and getElementsByTagName() are snapshots taken at the
// call: hold the list in a variable for a loop (each call walks the children).
// childElements() iterates element children only, skipping text nodes; the
// loop body may move the current child elsewhere.
//
// Text forms. setAttribute writes the value's text: Int64 as decimal, Booleans
// as "1"/"0", a Variant through VarToStr except Booleans ("1"/"0"); setting an
// existing attribute keeps its position. getAttribute gives Null when the
// attribute is absent and "" when it is empty. xml() is MSXML-like: no XML
// declaration, attributes in insertion order within double quotes, & < > "
// escaped, empty elements as <A/>, no trailing newline. loadXML drops
// whitespace-only text nodes and returns false on malformed text (also on more
// than one root element), leaving the document empty.

#include "rtl/Exceptions.h"
#include "rtl/Variant.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <concepts>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

namespace pugi { struct xml_node_struct; struct xml_attribute_struct; }

// Misuse of the DOM: a null handle, an invalid name, a second root element.
QUARN2_DECLARE_EXCEPTION(EXmlError, Exception)

struct XmlDocumentData;   // the shared document state (XmlDom.cpp)
class IXMLDOMElement;
class IXMLDOMDocument;
class IXMLDOMNodeList;
class XmlElementRange;
class XmlAttributeRange;

// MSXML's DOMNodeType values for the kinds this DOM produces.
enum class DOMNodeType { NODE_INVALID = 0, NODE_ELEMENT = 1, NODE_TEXT = 3, NODE_CDATA_SECTION = 4,
                         NODE_COMMENT = 8, NODE_DOCUMENT = 9, NODE_OTHER = 99 };

class IXMLDOMNode
{
public:
    IXMLDOMNode() = default;

    explicit operator bool() const { return FNode != nullptr; }
    bool isNull() const { return FNode == nullptr; }
    friend bool operator==(const IXMLDOMNode& a, const IXMLDOMNode& b) { return a.FNode == b.FNode; }

    DOMNodeType nodeType() const;
    // The tag of an element; "#text", "#cdata-section", "#comment", "#document" otherwise.
    QString nodeName() const;
    // All text below the node, concatenated in document order.
    QString text() const;
    // Replaces the node's children with one text node (a text node: its value).
    void setText(const QString& value);
    // The node's serialised text (for a document: its whole content).
    QString xml() const;
    // The same text in UTF-8 (what a request goes to the server as).
    QByteArray xmlUtf8() const;

    IXMLDOMNode parentNode() const;          // null for a document and a detached node
    IXMLDOMDocument ownerDocument() const;   // null for a document itself
    IXMLDOMNodeList childNodes() const;
    IXMLDOMNode firstChild() const;
    IXMLDOMNode lastChild() const;
    IXMLDOMNode nextSibling() const;
    IXMLDOMNode previousSibling() const;
    bool hasChildNodes() const;
    XmlElementRange childElements() const;
    IXMLDOMElement firstChildElement() const;

    // Appends (moving or importing, see above) and returns the appended node.
    IXMLDOMNode appendChild(const IXMLDOMNode& child);
    // Detaches child from this node and returns it; raises when it is not a child.
    IXMLDOMNode removeChild(const IXMLDOMNode& child);
    // A detached copy in the same document; deep copies the subtree.
    IXMLDOMNode cloneNode(bool deep) const;

    IXMLDOMElement asElement() const;

protected:
    IXMLDOMNode(std::shared_ptr<XmlDocumentData> doc, pugi::xml_node_struct* node)
        : FDoc(std::move(doc)), FNode(node) {}
    pugi::xml_node_struct* checked() const;

    std::shared_ptr<XmlDocumentData> FDoc;
    pugi::xml_node_struct* FNode = nullptr;

    friend struct XmlDomAccess;
};

class IXMLDOMElement : public IXMLDOMNode
{
public:
    IXMLDOMElement() = default;
    // Null when node is not an element.
    explicit IXMLDOMElement(const IXMLDOMNode& node);

    QString tagName() const { return nodeName(); }

    // Null when absent, the text otherwise ("" when empty).
    Variant getAttribute(const QString& name) const;
    // The text; a null QString when absent (cheaper than a Variant on hot paths).
    QString attribute(const QString& name) const;
    bool hasAttribute(const QString& name) const;

    void setAttribute(const QString& name, const QString& value);
    void setAttribute(const QString& name, const char* value) { setAttribute(name, QString::fromUtf8(value)); }
    void setAttribute(const QString& name, QStringView value);
    // Exactly bool: a double or an enum must not pass for a Boolean.
    template <std::same_as<bool> B>
    void setAttribute(const QString& name, B value) { setAttribute(name, value ? QStringView(u"1") : QStringView(u"0")); }
    void setAttribute(const QString& name, const Variant& value);
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    void setAttribute(const QString& name, T value)
    {
        if constexpr (std::is_unsigned_v<T>)
            setAttribute(name, QString::number(static_cast<quint64>(value)));
        else
            setAttribute(name, QString::number(static_cast<qint64>(value)));
    }
    void removeAttribute(const QString& name);

    XmlAttributeRange attributes() const;
    int attributeCount() const;
    // The zero-terminated UTF-8 name and value of each attribute in their
    // order, valid while the element keeps it: one call for a reader of every
    // attribute of many elements. out is emptied first.
    struct AttributeText
    {
        const char* Name;
        const char* Value;
    };
    void attributeTexts(std::vector<AttributeText>& out) const;

    // Descendant elements with this tag ("*" = all) in document order, not the element itself.
    IXMLDOMNodeList getElementsByTagName(const QString& name) const;

    // Visits the element and then its descendant elements in document order,
    // without recursion, however deep they nest; where visit gives false, the
    // elements below that one are skipped.
    void forEachElement(const std::function<bool(const IXMLDOMElement&)>& visit) const;

    // Also appends an element handle as an element.
    IXMLDOMElement appendChild(const IXMLDOMElement& child) { return IXMLDOMElement(IXMLDOMNode::appendChild(child)); }
    using IXMLDOMNode::appendChild;
    IXMLDOMElement cloneNode(bool deep) const { return IXMLDOMElement(IXMLDOMNode::cloneNode(deep)); }

    // Adds the attribute without looking for an existing one: only for an
    // element known not to carry it (a fresh row element on a hot path).
    void appendAttribute(const QString& name, QStringView value);

private:
    IXMLDOMElement(std::shared_ptr<XmlDocumentData> doc, pugi::xml_node_struct* node)
        : IXMLDOMNode(std::move(doc), node) {}
    friend struct XmlDomAccess;
};

class IXMLDOMDocument : public IXMLDOMNode
{
public:
    IXMLDOMDocument() = default;   // null; CoDOMDocument::Create() makes a document

    // Replaces the whole content; false on malformed text, the document then empty.
    bool loadXML(const QString& text);
    bool loadXML(QByteArrayView utf8);
    bool loadXML(const char* utf8) { return loadXML(QByteArrayView(utf8)); }
    // The root element; null for an empty document.
    IXMLDOMElement documentElement() const;
    // Makes root the document's root element (replacing any old one, which is detached).
    void setDocumentElement(const IXMLDOMElement& root);

    IXMLDOMElement createElement(const QString& tagName);
    IXMLDOMNode createTextNode(const QString& text);

    // Also includes the root element.
    IXMLDOMNodeList getElementsByTagName(const QString& name) const;

    // The first appended element becomes the root; a second root raises EXmlError.
    IXMLDOMElement appendChild(const IXMLDOMElement& child) { return IXMLDOMElement(IXMLDOMNode::appendChild(child)); }
    using IXMLDOMNode::appendChild;
    // A new, independent document with a copy of the content (deep) or empty.
    IXMLDOMDocument cloneNode(bool deep) const;

private:
    explicit IXMLDOMDocument(std::shared_ptr<XmlDocumentData> doc);
    friend struct XmlDomAccess;
    friend IXMLDOMDocument NewDocument();
};

// A new empty document: documentElement() is null.
IXMLDOMDocument NewDocument();
namespace CoDOMDocument {
inline IXMLDOMDocument Create() { return NewDocument(); }
}

class IXMLDOMNodeList
{
public:
    IXMLDOMNodeList() = default;
    int length() const { return int(FNodes.size()); }
    // Null when index is out of range (as MSXML's item).
    IXMLDOMNode item(int index) const;

    class iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = IXMLDOMNode;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = IXMLDOMNode;
        iterator() = default;
        IXMLDOMNode operator*() const { return FList->item(FIndex); }
        iterator& operator++() { ++FIndex; return *this; }
        iterator operator++(int) { iterator old = *this; ++FIndex; return old; }
        bool operator==(const iterator& other) const { return FIndex == other.FIndex; }
    private:
        friend class IXMLDOMNodeList;
        iterator(const IXMLDOMNodeList* list, int index) : FList(list), FIndex(index) {}
        const IXMLDOMNodeList* FList = nullptr;
        int FIndex = 0;
    };
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, length()); }

private:
    std::shared_ptr<XmlDocumentData> FDoc;
    std::vector<pugi::xml_node_struct*> FNodes;
    friend struct XmlDomAccess;
};

// The element children of a node, in order.
class XmlElementRange
{
public:
    class iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = IXMLDOMElement;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = IXMLDOMElement;
        iterator() = default;
        IXMLDOMElement operator*() const;
        iterator& operator++();
        iterator operator++(int) { iterator old = *this; ++*this; return old; }
        bool operator==(const iterator& other) const { return FNode == other.FNode; }
    private:
        friend class XmlElementRange;
        iterator(const std::shared_ptr<XmlDocumentData>* doc, pugi::xml_node_struct* node);
        const std::shared_ptr<XmlDocumentData>* FDoc = nullptr;
        pugi::xml_node_struct* FNode = nullptr;
        pugi::xml_node_struct* FNext = nullptr;   // taken early, so the body may move FNode away
    };
    iterator begin() const;
    iterator end() const { return iterator(&FDoc, nullptr); }
    int count() const;

private:
    std::shared_ptr<XmlDocumentData> FDoc;
    pugi::xml_node_struct* FParent = nullptr;
    friend struct XmlDomAccess;
};

// One attribute of an element, valid while the element keeps it.
class XmlAttribute
{
public:
    QString name() const;
    QString value() const;
    // Raw UTF-8 views into the document, for hot paths.
    QByteArrayView nameUtf8() const;
    QByteArrayView valueUtf8() const;
    // The same ending in a NUL, not measured.
    const char* nameData() const;
    const char* valueData() const;
private:
    friend class XmlAttributeRange;
    explicit XmlAttribute(pugi::xml_attribute_struct* a) : FAttr(a) {}
    pugi::xml_attribute_struct* FAttr;
};

// The attributes of an element in their order. Hold the element while iterating.
class XmlAttributeRange
{
public:
    class iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = XmlAttribute;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = XmlAttribute;
        iterator() = default;
        XmlAttribute operator*() const { return XmlAttribute(FAttr); }
        iterator& operator++();
        iterator operator++(int) { iterator old = *this; ++*this; return old; }
        bool operator==(const iterator& other) const { return FAttr == other.FAttr; }
    private:
        friend class XmlAttributeRange;
        explicit iterator(pugi::xml_attribute_struct* a) : FAttr(a) {}
        pugi::xml_attribute_struct* FAttr = nullptr;
    };
    iterator begin() const { return iterator(FFirst); }
    iterator end() const { return iterator(nullptr); }
private:
    friend struct XmlDomAccess;
    std::shared_ptr<XmlDocumentData> FDoc;
    pugi::xml_attribute_struct* FFirst = nullptr;
};

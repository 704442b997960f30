#include "xml/XmlDom.h"

#include "xml/XmlWriter.h"

#include <QHash>
#include <QStringEncoder>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <pugixml.hpp>

// Every node of a document is allocated by its pugi document, and pugi frees a
// node only when it leaves the tree. So detached nodes are kept as children of
// one hidden element at the document level: handles to them stay valid, and
// moves between them and the tree stay within one pugi document. Every walk
// over the document's own children skips that element.
// Attribute names a document gives many elements (the fields of rows). Each is
// parsed once into a text the document owns, and an attribute copied from that
// prototype shares the parsed name where one set by name would hold a copy:
// the name takes no memory per attribute, and is checked and converted once.
class TXmlAttributeNames
{
public:
    // The prototype of name, made on first use; null once the pool is full.
    pugi::xml_attribute_struct* Find(pugi::xml_node area, const QString& name)
    {
        if (FNext < FEntries.size() && FEntries[FNext].Name == name)
            return FEntries[FNext++].Proto;
        const auto found = FIndex.constFind(name);
        if (found != FIndex.cend()) {
            FNext = size_t(*found) + 1;
            return FEntries[size_t(*found)].Proto;
        }
        if (FEntries.size() >= MaxNames)
            return nullptr;
        return Add(area, name);
    }
    // The prototypes' element, so that a reset document can tell it from content.
    bool Holds(pugi::xml_node node) const { return FHolder && node == FHolder; }
    void Clear()
    {
        FHolder = pugi::xml_node();
        FEntries.clear();
        FIndex.clear();
        FNext = 0;
    }

private:
    pugi::xml_attribute_struct* Add(pugi::xml_node area, const QString& name);

    // Rows of one kind are few; a document naming ever new attributes sets the rest by name.
    static constexpr size_t MaxNames = 4096;
    struct TEntry
    {
        QString Name;
        pugi::xml_attribute_struct* Proto;
    };
    pugi::xml_node FHolder;   // in the detached area
    std::vector<TEntry> FEntries;
    QHash<QString, int> FIndex;
    size_t FNext = 0;   // the entry after the one last found: rows name their attributes in one order
};

struct XmlDocumentData
{
    QByteArray Text;   // the text last parsed in place, which the nodes point into
    pugi::xml_document Doc;
    pugi::xml_node Detached;   // created on first need
    TXmlAttributeNames Names;

    // The area is recognised by node identity, not by its name. It is appended wherever the
    // document ends at that moment, so it can stand before or after the root: createElement on a
    // fresh document creates it first, and the root appended later follows it.
    pugi::xml_node detachedArea()
    {
        if (!Detached)
            Detached = Doc.append_child("#detached");
        return Detached;
    }
    bool isDetachedArea(pugi::xml_node node) const { return Detached && node == Detached; }
    // For walks over a pugi document that has no detached area.
    static const XmlDocumentData& none() { static const XmlDocumentData empty; return empty; }

    // Nothing was ever created in the document, so no node handle can point into it.
    bool pristine() const
    {
        for (pugi::xml_node child = Doc.first_child(); child; child = child.next_sibling()) {
            if (!isDetachedArea(child))
                return false;
            for (pugi::xml_node kept = child.first_child(); kept; kept = kept.next_sibling())
                if (!Names.Holds(kept))
                    return false;
        }
        return true;
    }
    // Empties the document, names and all, for a parse in place.
    void reset()
    {
        Doc.reset();
        Detached = pugi::xml_node();
        Names.Clear();
        Text = QByteArray();
    }
};

// Lets the free functions below build handles from pugi nodes and take handles apart again.
struct XmlDomAccess
{
    static IXMLDOMNode node(const std::shared_ptr<XmlDocumentData>& doc, pugi::xml_node n)
    {
        // A null pugi node becomes an empty handle, so callers can pass on the result of a failed
        // search unchecked.
        return n ? IXMLDOMNode(doc, n.internal_object()) : IXMLDOMNode();
    }
    static IXMLDOMElement element(const std::shared_ptr<XmlDocumentData>& doc, pugi::xml_node n)
    {
        // The type of a null pugi node is node_null, so a failed search and a node of another kind
        // both end as an empty element.
        return n.type() == pugi::node_element ? IXMLDOMElement(doc, n.internal_object()) : IXMLDOMElement();
    }
    static IXMLDOMDocument document(const std::shared_ptr<XmlDocumentData>& doc) { return IXMLDOMDocument(doc); }
    static pugi::xml_node raw(const IXMLDOMNode& n) { return pugi::xml_node(n.FNode); }
    static const std::shared_ptr<XmlDocumentData>& data(const IXMLDOMNode& n) { return n.FDoc; }
    static IXMLDOMNodeList list(const std::shared_ptr<XmlDocumentData>& doc, std::vector<pugi::xml_node_struct*> nodes)
    {
        IXMLDOMNodeList result;
        result.FDoc = doc;
        result.FNodes = std::move(nodes);
        return result;
    }
    static XmlElementRange elements(const std::shared_ptr<XmlDocumentData>& doc, pugi::xml_node parent)
    {
        XmlElementRange result;
        result.FDoc = doc;
        result.FParent = parent.internal_object();
        return result;
    }
    static XmlAttributeRange attributes(const std::shared_ptr<XmlDocumentData>& doc, pugi::xml_node n)
    {
        XmlAttributeRange result;
        result.FDoc = doc;
        result.FFirst = n.first_attribute().internal_object();
        return result;
    }
};

namespace {

// Whitespace-only text dropped; as a fragment, so that text beside the root
// stays in the tree and wellFormedTop can refuse it.
constexpr unsigned ParseFlags = pugi::parse_default | pugi::parse_fragment;

// UTF-8 text in a buffer reused between calls: names and values cross into
// pugi without an allocation each.
class Utf8Scratch
{
public:
    const char* convert(QStringView text) { return convertSized(text).data(); }
    // The text up to its first NUL (where a DOM value ends), NUL-terminated.
    std::string_view convertSized(QStringView text)
    {
        const qsizetype n = text.size();
        reserve(size_t(n) * 3 + 1);
        char* const start = FData.get();
        char* out = start;
        const char16_t* in = text.utf16();
        qsizetype i = 0;
        for (; i < n && char16_t(in[i] - 1) < 0x7F; ++i)
            *out++ = char(in[i]);
        if (i < n && in[i] != 0) {
            QStringEncoder encoder(QStringEncoder::Utf8);
            char* rest = out;
            out = encoder.appendToBuffer(out, text.mid(i));
            *out = '\0';
            out = rest + std::strlen(rest);
        }
        *out = '\0';
        return std::string_view(start, size_t(out - start));
    }

private:
    // Growing discards the old content, which is fine because convert writes its result from the
    // start. At least doubling the capacity keeps reallocations rare.
    void reserve(size_t size)
    {
        if (size <= FCapacity)
            return;
        FCapacity = std::max(size, FCapacity * 2);
        FData.reset(new char[FCapacity]);
    }
    std::unique_ptr<char[]> FData;
    size_t FCapacity = 0;
};

// Names and values need separate buffers: setAttribute still holds the converted name while it
// converts the value.
Utf8Scratch& nameBuffer() { static Utf8Scratch b; return b; }
Utf8Scratch& valueBuffer() { static Utf8Scratch b; return b; }

const char* checkedName(QStringView name)
{
    TXmlWriter::CheckName(name);
    return nameBuffer().convert(name);
}

// Sets an attribute's value (a value ends at its first NUL).
void setValue(pugi::xml_attribute a, QStringView value)
{
    const std::string_view utf8 = valueBuffer().convertSized(value);
    a.set_value(utf8.data(), utf8.size());
}

QString fromUtf8(const char* text) { return QString::fromUtf8(text, qsizetype(std::strlen(text))); }

// The MSXML-like text form, written by the one XML text writer. Writes a
// node's start: a leaf whole, an element up to its children. True when the
// element's children and end tag are still to come.
template <typename Writer>
bool serializeStart(Writer& out, pugi::xml_node node)
{
    switch (node.type()) {
    case pugi::node_pcdata:
        out.TextUtf8(node.value());
        return false;
    case pugi::node_cdata:
        out.RawUtf8("<![CDATA[");
        out.RawUtf8(node.value());
        out.RawUtf8("]]>");
        return false;
    case pugi::node_comment:
        out.RawUtf8("<!--");
        out.RawUtf8(node.value());
        out.RawUtf8("-->");
        return false;
    case pugi::node_element:
        break;
    default:
        return false;
    }
    out.StartElement(node.name());
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        out.AttributeUtf8(a.name(), a.value());
    if (!node.first_child()) {
        out.EndElement();
        return false;
    }
    out.BeginContent();
    return true;
}

// The node and its subtree, walked without recursion: a document may nest as
// deep as the parser takes it.
template <typename Writer>
void serialize(Writer& out, pugi::xml_node top)
{
    pugi::xml_node node = top;
    for (;;) {
        if (serializeStart(out, node)) {
            node = node.first_child();
            continue;
        }
        for (;;) {
            if (node == top)
                return;
            if (pugi::xml_node next = node.next_sibling()) {
                node = next;
                break;
            }
            node = node.parent();
            out.EndElement();
        }
    }
}

[[noreturn]] void raiseNull() { throw EXmlError(QStringLiteral("Обращение к пустому узлу XML")); }

bool isDocument(pugi::xml_node n) { return n.type() == pugi::node_document; }

} // namespace

pugi::xml_attribute_struct* TXmlAttributeNames::Add(pugi::xml_node area, const QString& name)
{
    const std::string utf8 = checkedName(name);
    if (!FHolder)
        FHolder = area.append_child("#names");
    const std::string text = "<n " + utf8 + "=\"\"/>";
    if (!FHolder.append_buffer(text.data(), text.size(), pugi::parse_minimal, pugi::encoding_utf8))
        return nullptr;
    const pugi::xml_attribute proto = FHolder.last_child().first_attribute();
    if (!proto || utf8 != proto.name())
        return nullptr;
    FIndex.insert(name, int(FEntries.size()));
    FEntries.push_back({name, proto.internal_object()});
    FNext = FEntries.size();
    return proto.internal_object();
}

namespace {

// node, or the first node from it in the direction of step that is not the
// document's detached area.
pugi::xml_node skipDetached(const XmlDocumentData& d, pugi::xml_node node,
                            pugi::xml_node (pugi::xml_node::*step)() const)
{
    while (node && d.isDetachedArea(node))
        node = (node.*step)();
    return node;
}
// Children of a node as the DOM shows them: at the document level without the
// detached area.
pugi::xml_node visibleFirst(const XmlDocumentData& d, pugi::xml_node parent)
{
    return skipDetached(d, parent.first_child(), &pugi::xml_node::next_sibling);
}
pugi::xml_node visibleLast(const XmlDocumentData& d, pugi::xml_node parent)
{
    return skipDetached(d, parent.last_child(), &pugi::xml_node::previous_sibling);
}
pugi::xml_node visibleNext(const XmlDocumentData& d, pugi::xml_node node)
{
    return skipDetached(d, node.next_sibling(), &pugi::xml_node::next_sibling);
}
pugi::xml_node visiblePrevious(const XmlDocumentData& d, pugi::xml_node node)
{
    return skipDetached(d, node.previous_sibling(), &pugi::xml_node::previous_sibling);
}
// True for the top node of a detached subtree only. A node deeper inside has an ordinary parent
// and navigates as it would in the tree.
bool isDetached(const XmlDocumentData& d, pugi::xml_node node)
{
    return !isDocument(node) && (!node.parent() || d.isDetachedArea(node.parent()));
}

// The first element found is the root: loading demands exactly one, and appendChild refuses a
// second.
pugi::xml_node rootElement(const XmlDocumentData& d)
{
    for (pugi::xml_node child = visibleFirst(d, d.Doc); child; child = visibleNext(d, child))
        if (child.type() == pugi::node_element)
            return child;
    return {};
}

// Pre-order walk of the descendants of top (not top itself), without recursion.
template <typename Visit>
void forEachDescendant(const XmlDocumentData& d, pugi::xml_node top, Visit visit)
{
    pugi::xml_node cur = visibleFirst(d, top);
    while (cur) {
        // The visitor runs before the links of cur are read, so it may remove siblings that
        // follow, as mergeFollowingText does. It must not remove cur itself.
        visit(cur);
        if (pugi::xml_node child = cur.first_child()) {
            cur = child;
            continue;
        }
        // Without a child the walk takes the next sibling, or climbs until an ancestor has one.
        // Stopping at top keeps it from running on into the siblings of top.
        while (cur && cur != top) {
            // The hidden area can only be a direct child of the document, so just this level needs
            // the filtered step.
            pugi::xml_node next = cur.parent() == top ? visibleNext(d, cur) : cur.next_sibling();
            if (next) {
                cur = next;
                break;
            }
            cur = cur.parent();
        }
        if (cur == top)
            break;
    }
}

bool isText(pugi::xml_node node) { return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata; }

void appendText(const XmlDocumentData& d, pugi::xml_node node, QString& out)
{
    if (isText(node)) {
        out += fromUtf8(node.value());
        return;
    }
    std::string utf8;
    forEachDescendant(d, node, [&](pugi::xml_node n) {
        if (isText(n))
            utf8 += n.value();
    });
    out += QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// Names are compared as whole UTF-8 strings, prefix and letter case included; "*" takes every
// element. The matches are collected up front, so edits made afterwards do not change the list.
std::vector<pugi::xml_node_struct*> elementsByTagName(const XmlDocumentData& d, pugi::xml_node top, const QString& name)
{
    std::vector<pugi::xml_node_struct*> found;
    const bool all = name == QLatin1String("*");
    const std::string wanted = name.toStdString();
    forEachDescendant(d, top, [&](pugi::xml_node n) {
        if (n.type() == pugi::node_element && (all || wanted == n.name()))
            found.push_back(n.internal_object());
    });
    return found;
}

bool wellFormedTop(const pugi::xml_document& doc);

// Finds an attribute given twice. Rows of one kind list the same names in the
// same order: a list the same as the last one found clean needs no sort.
class TDuplicateAttributes
{
public:
    bool In(pugi::xml_node element)
    {
        if (SameAsLastClean(element))
            return false;
        FNames.clear();
        for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute())
            FNames.emplace_back(a.name());
        if (FNames.size() < 2)
            return false;
        if (FNames.size() <= 12) {
            for (size_t i = 0; i < FNames.size(); ++i)
                for (size_t j = i + 1; j < FNames.size(); ++j)
                    if (FNames[i] == FNames[j])
                        return true;
            return false;
        }
        FSorted = FNames;
        std::sort(FSorted.begin(), FSorted.end());
        if (std::adjacent_find(FSorted.begin(), FSorted.end()) != FSorted.end())
            return true;
        FLastClean.swap(FNames);
        return false;
    }

private:
    bool SameAsLastClean(pugi::xml_node element) const
    {
        if (FLastClean.empty())
            return false;
        size_t i = 0;
        for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute(), ++i)
            if (i == FLastClean.size() || std::strcmp(a.name(), FLastClean[i].data()) != 0)
                return false;
        return i == FLastClean.size();
    }

    // Views into the document being checked, each ending at a NUL.
    std::vector<std::string_view> FNames, FSorted, FLastClean;
};

// Text split by a comment or processing instruction the parser dropped becomes
// one text node again, so that writing and reading give the same tree.
void mergeFollowingText(pugi::xml_node text)
{
    pugi::xml_node next = text.next_sibling();
    if (!next || next.type() != pugi::node_pcdata)
        return;
    std::string merged = text.value();
    // The next sibling is fetched from text again each round, because remove_child frees the node
    // just merged. Any other kind of node ends the run: "a", "b", an element, "c" becomes "ab",
    // the element, "c".
    for (; next && next.type() == pugi::node_pcdata; next = text.next_sibling()) {
        merged += next.value();
        text.parent().remove_child(next);
    }
    text.set_value(merged.c_str());
}

// The parsed document is acceptable as MSXML would take it: one root element,
// no text beside it, no attribute given twice (which pugixml lets through).
bool wellFormed(pugi::xml_document& doc)
{
    bool duplicates = false;
    TDuplicateAttributes check;
    forEachDescendant(XmlDocumentData::none(), doc, [&](pugi::xml_node n) {
        if (n.type() == pugi::node_pcdata)
            mergeFollowingText(n);
        else if (!duplicates && n.type() == pugi::node_element)
            duplicates = check.In(n);
    });
    return !duplicates && wellFormedTop(doc);
}

// Well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF): what the parser would otherwise take byte by byte.
bool validUtf8(QByteArrayView text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end) {
        // ASCII runs, eight bytes at a time.
        while (end - p >= 8) {
            // Copied with memcpy because p may be unaligned. A top bit set in any of the eight
            // bytes means a non-ASCII byte, and the code below then goes on one character at a
            // time.
            quint64 word;
            std::memcpy(&word, p, sizeof word);
            if (word & 0x8080808080808080ull)
                break;
            p += 8;
        }
        if (p == end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // The lead byte gives the length and may narrow the second byte: E0 and F0 raise its lower
        // bound against overlong forms, ED lowers the upper one against surrogates, F4 against
        // values past the last code point. C0, C1 and F5 upward match no branch. So C3 A9 passes
        // as two bytes, while ED A0 80 fails because A0 is above 9F.
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;   // the range of the second byte
        if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else
            return false;
        // The remaining length is tested first, so a sequence cut off at the end is refused before
        // its second byte is read.
        if (end - p < length || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < length; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return false;
        p += length;
    }
    return true;
}

// Needs exactly one root: empty input counts 0 and two elements side by side count 2, and both are
// refused. Text or CDATA at this level fails at once.
bool wellFormedTop(const pugi::xml_document& doc)
{
    int roots = 0;
    for (pugi::xml_node child = doc.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element)
            ++roots;
        else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            return false;
    }
    return roots == 1;
}

// Parses text, which the parse changes and the document's content then points into.
bool parseInto(pugi::xml_document& doc, QByteArray& text)
{
    const pugi::xml_parse_result result =
        doc.load_buffer_inplace(text.data(), size_t(text.size()), ParseFlags, pugi::encoding_utf8);
    if (!result || !wellFormed(doc)) {
        doc.reset();
        return false;
    }
    return true;
}

// Moves every visible top-level node into the detached area.
void detachContent(XmlDocumentData& d)
{
    // The nodes are gathered before any is moved: append_move changes the sibling links, and
    // stepping on from a moved node would lead through the hidden area.
    std::vector<pugi::xml_node> content;
    for (pugi::xml_node child = visibleFirst(d, d.Doc); child; child = visibleNext(d, child))
        content.push_back(child);
    if (content.empty())
        return;
    pugi::xml_node area = d.detachedArea();
    for (pugi::xml_node child : content)
        area.append_move(child);
}

// Replaces the document's content by the parsed text; false (and an empty
// document) when the text is not acceptable.
bool loadInto(XmlDocumentData& d, QByteArray text)
{
    if (d.pristine()) {
        // The common case, a fresh document: parse in place, the content
        // pointing into the text the document keeps.
        d.reset();
        d.Text = std::move(text);
        if (parseInto(d.Doc, d.Text))
            return true;
        d.Text = QByteArray();
        return false;
    }
    // Handles may point into the old content: keep it, detached.
    pugi::xml_document parsed;
    const bool ok = parseInto(parsed, text);
    detachContent(d);
    if (ok)
        for (pugi::xml_node child = parsed.first_child(); child; child = child.next_sibling())
            d.Doc.append_copy(child);
    return ok;
}

} // namespace

// ---------------------------------------------------------------- IXMLDOMNode

pugi::xml_node_struct* IXMLDOMNode::checked() const
{
    if (!FNode)
        raiseNull();
    return FNode;
}

// Can be asked of an empty handle: it reports NODE_INVALID where most other methods raise an
// error.
DOMNodeType IXMLDOMNode::nodeType() const
{
    switch (pugi::xml_node(FNode).type()) {
    case pugi::node_null: return DOMNodeType::NODE_INVALID;
    case pugi::node_element: return DOMNodeType::NODE_ELEMENT;
    case pugi::node_pcdata: return DOMNodeType::NODE_TEXT;
    case pugi::node_cdata: return DOMNodeType::NODE_CDATA_SECTION;
    case pugi::node_comment: return DOMNodeType::NODE_COMMENT;
    case pugi::node_document: return DOMNodeType::NODE_DOCUMENT;
    default: return DOMNodeType::NODE_OTHER;
    }
}

QString IXMLDOMNode::nodeName() const
{
    pugi::xml_node n(checked());
    switch (n.type()) {
    case pugi::node_element: return fromUtf8(n.name());
    case pugi::node_pcdata: return QStringLiteral("#text");
    case pugi::node_cdata: return QStringLiteral("#cdata-section");
    case pugi::node_comment: return QStringLiteral("#comment");
    case pugi::node_document: return QStringLiteral("#document");
    default: return fromUtf8(n.name());
    }
}

QString IXMLDOMNode::text() const
{
    pugi::xml_node n(checked());
    QString out;
    if (isDocument(n)) {
        if (pugi::xml_node root = rootElement(*FDoc))
            appendText(*FDoc, root, out);
    } else {
        appendText(*FDoc, n, out);
    }
    return out;
}

void IXMLDOMNode::setText(const QString& value)
{
    pugi::xml_node n(checked());
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
        // A text or CDATA node keeps its identity and kind; only its value is replaced.
        n.set_value(valueBuffer().convert(value));
        return;
    }
    if (n.type() != pugi::node_element)
        throw EXmlError(QStringLiteral("Текст можно задать только элементу"));
    // Children may be held by handles: detach rather than free them.
    pugi::xml_node area = FDoc->detachedArea();
    // Each move takes away the front child, so first_child yields the next one until none is left.
    while (pugi::xml_node child = n.first_child())
        area.append_move(child);
    // An empty value adds no text node, so the element ends up without children and is written
    // self-closing.
    if (!value.isEmpty())
        n.append_child(pugi::node_pcdata).set_value(valueBuffer().convert(value));
}

namespace {
// The node's text; a document's is its content's.
template <typename Writer>
void serializeNode(const XmlDocumentData& d, pugi::xml_node n, Writer& out)
{
    if (isDocument(n)) {
        for (pugi::xml_node child = visibleFirst(d, n); child; child = visibleNext(d, child))
            serialize(out, child);
    } else {
        serialize(out, n);
    }
}

} // namespace

QByteArray IXMLDOMNode::xmlUtf8() const
{
    TXmlWriter out;
    serializeNode(*FDoc, pugi::xml_node(checked()), out);
    return out.TakeUtf8();
}

// Written in UTF-16 at once, without the UTF-8 text in between.
QString IXMLDOMNode::xml() const
{
    TXmlTextWriter out;
    serializeNode(*FDoc, pugi::xml_node(checked()), out);
    QString text = out.TakeText();
    // As the text's decoding from UTF-8 always did: a leading byte order mark goes.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// The root element's parent is the document. The top of a detached subtree reports no parent,
// although pugi keeps it under the hidden element.
IXMLDOMNode IXMLDOMNode::parentNode() const
{
    pugi::xml_node n(checked());
    if (isDetached(*FDoc, n))
        return {};
    return XmlDomAccess::node(FDoc, n.parent());
}

// A detached node still names its document, since it lives in that document's memory. A document
// itself has no owner.
IXMLDOMDocument IXMLDOMNode::ownerDocument() const
{
    pugi::xml_node n(checked());
    if (isDocument(n))
        return {};
    return XmlDomAccess::document(FDoc);
}

// Takes a snapshot: children added or removed later do not show in the list, whereas childElements
// walks the live tree.
IXMLDOMNodeList IXMLDOMNode::childNodes() const
{
    pugi::xml_node n(checked());
    std::vector<pugi::xml_node_struct*> nodes;
    for (pugi::xml_node child = visibleFirst(*FDoc, n); child; child = visibleNext(*FDoc, child))
        nodes.push_back(child.internal_object());
    return XmlDomAccess::list(FDoc, std::move(nodes));
}

IXMLDOMNode IXMLDOMNode::firstChild() const
{
    pugi::xml_node n(checked());
    return XmlDomAccess::node(FDoc, visibleFirst(*FDoc, n));
}

IXMLDOMNode IXMLDOMNode::lastChild() const
{
    pugi::xml_node n(checked());
    return XmlDomAccess::node(FDoc, visibleLast(*FDoc, n));
}

// Unrelated detached nodes are physical siblings inside the hidden area; the test keeps them from
// showing up as neighbours of each other.
IXMLDOMNode IXMLDOMNode::nextSibling() const
{
    pugi::xml_node n(checked());
    return isDetached(*FDoc, n) ? IXMLDOMNode() : XmlDomAccess::node(FDoc, visibleNext(*FDoc, n));
}

IXMLDOMNode IXMLDOMNode::previousSibling() const
{
    pugi::xml_node n(checked());
    return isDetached(*FDoc, n) ? IXMLDOMNode() : XmlDomAccess::node(FDoc, visiblePrevious(*FDoc, n));
}

bool IXMLDOMNode::hasChildNodes() const
{
    pugi::xml_node n(checked());
    return bool(visibleFirst(*FDoc, n));
}

XmlElementRange IXMLDOMNode::childElements() const { return XmlDomAccess::elements(FDoc, pugi::xml_node(checked())); }

IXMLDOMElement IXMLDOMNode::firstChildElement() const
{
    pugi::xml_node n(checked());
    for (pugi::xml_node child = visibleFirst(*FDoc, n); child; child = visibleNext(*FDoc, child))
        if (child.type() == pugi::node_element)
            return XmlDomAccess::element(FDoc, child);
    return {};
}

// Within one document this moves the node, so it leaves its old place, and appending an existing
// child again makes it the last. All checks come before the first change, so a refusal leaves both
// trees as they were. Callers should go on with the returned handle: after an import it refers to
// the copy, while child still refers to the original.
IXMLDOMNode IXMLDOMNode::appendChild(const IXMLDOMNode& child)
{
    pugi::xml_node parent(checked());
    pugi::xml_node moved(child.checked());
    if (parent.type() != pugi::node_element && !isDocument(parent))
        throw EXmlError(QStringLiteral("Узел этого типа не может иметь дочерних узлов"));
    if (isDocument(moved))
        throw EXmlError(QStringLiteral("Документ нельзя вставить в другой узел"));
    if (isDocument(parent)) {
        if (moved.type() != pugi::node_element)
            throw EXmlError(QStringLiteral("На верхнем уровне документа допускается только элемент"));
        pugi::xml_node root = rootElement(*FDoc);
        // Appending the present root again is allowed; only a different element would be a second
        // root.
        if (root && root != moved)
            throw EXmlError(QStringLiteral("У документа уже есть корневой элемент"));
    }
    // Climbs from parent to the top. Meeting moved on the way means parent is that node or lies
    // inside it, and the move would tie the subtree into a loop.
    for (pugi::xml_node up = parent; up; up = up.parent())
        if (up == moved)
            throw EXmlError(QStringLiteral("Узел нельзя вставить внутрь него самого"));

    if (child.FDoc == FDoc)
        return XmlDomAccess::node(FDoc, parent.append_move(moved));

    // Another document: import a copy and take the original out of its tree.
    pugi::xml_node copy = parent.append_copy(moved);
    // An original that is already the top of a detached subtree can stay where it is.
    if (!isDetached(*child.FDoc, moved))
        child.FDoc->detachedArea().append_move(moved);
    return XmlDomAccess::node(FDoc, copy);
}

IXMLDOMNode IXMLDOMNode::removeChild(const IXMLDOMNode& child)
{
    pugi::xml_node parent(checked());
    pugi::xml_node node(child.checked());
    // Only a direct child in the same document is accepted; a node deeper down or one already
    // detached raises the error.
    if (child.FDoc != FDoc || node.parent() != parent || FDoc->isDetachedArea(node))
        throw EXmlError(QStringLiteral("Удаляемый узел не является дочерним узлом"));
    // The move keeps the node object, so child stays usable and can be put back with appendChild.
    FDoc->detachedArea().append_move(node);
    return child;
}

// The clone starts out detached in the same document and shows in the tree only once it is
// appended. A document is passed on to its own cloneNode, which makes a separate document.
IXMLDOMNode IXMLDOMNode::cloneNode(bool deep) const
{
    pugi::xml_node n(checked());
    if (isDocument(n))
        return IXMLDOMDocument(XmlDomAccess::document(FDoc)).cloneNode(deep);
    pugi::xml_node area = FDoc->detachedArea();
    if (deep)
        return XmlDomAccess::node(FDoc, area.append_copy(n));
    // A shallow clone takes name, value and attributes but no children. Both setters are called
    // for every type; pugi ignores the one that a type has no use for.
    pugi::xml_node copy = area.append_child(n.type());
    copy.set_name(n.name());
    copy.set_value(n.value());
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        copy.append_copy(a);
    return XmlDomAccess::node(FDoc, copy);
}

IXMLDOMElement IXMLDOMNode::asElement() const { return IXMLDOMElement(*this); }

// ------------------------------------------------------------- IXMLDOMElement

IXMLDOMElement::IXMLDOMElement(const IXMLDOMNode& node)
{
    // The conversion does not throw: from an empty handle or a node of another kind it gives an
    // empty element, which callers can test.
    if (XmlDomAccess::raw(node).type() == pugi::node_element) {
        FDoc = XmlDomAccess::data(node);
        FNode = XmlDomAccess::raw(node).internal_object();
    }
}

// A missing attribute gives Variant::Null(). Lookups convert the name without checkedName, so an
// ill-formed name raises nothing here, unlike in setAttribute.
Variant IXMLDOMElement::getAttribute(const QString& name) const
{
    pugi::xml_attribute a = pugi::xml_node(checked()).attribute(nameBuffer().convert(name));
    if (!a)
        return Variant::Null();
    return Variant(fromUtf8(a.value()));
}

// The form for callers that want no Variant: a missing attribute gives a null QString.
QString IXMLDOMElement::attribute(const QString& name) const
{
    pugi::xml_attribute a = pugi::xml_node(checked()).attribute(nameBuffer().convert(name));
    if (!a)
        return {};
    const char* value = a.value();
    return *value ? fromUtf8(value) : QString(QLatin1String(""));
}

bool IXMLDOMElement::hasAttribute(const QString& name) const
{
    return bool(pugi::xml_node(checked()).attribute(nameBuffer().convert(name)));
}

void IXMLDOMElement::setAttribute(const QString& name, QStringView value)
{
    pugi::xml_node n(checked());
    if (pugi::xml_attribute a = n.attribute(checkedName(name)))
        setValue(a, value);
    else
        appendAttribute(name, value);
}

void IXMLDOMElement::setAttribute(const QString& name, const QString& value) { setAttribute(name, QStringView(value)); }

// The kind decides the text form: strings are used as they stand, and kinds other than Boolean and
// String go through VarToStr.
void IXMLDOMElement::setAttribute(const QString& name, const Variant& value)
{
    if (value.kind() == Variant::Kind::Boolean)
        setAttribute(name, value.AsBool());
    else if (value.kind() == Variant::Kind::String)
        setAttribute(name, QStringView(value.AsString()));
    else
        setAttribute(name, VarToStr(value));
}

void IXMLDOMElement::appendAttribute(const QString& name, QStringView value)
{
    pugi::xml_node n(checked());
    pugi::xml_attribute a;
    if (pugi::xml_attribute_struct* proto = FDoc->Names.Find(FDoc->detachedArea(), name))
        a = n.append_copy(pugi::xml_attribute(proto));   // the name shared, the value empty
    else
        a = n.append_attribute(checkedName(name));
    if (!value.isEmpty())
        setValue(a, value);
}

// Removing an absent attribute does nothing. Unlike a removed node, a removed attribute is freed
// at once, so an XmlAttribute that refers to it must not be used afterwards.
void IXMLDOMElement::removeAttribute(const QString& name)
{
    pugi::xml_node(checked()).remove_attribute(nameBuffer().convert(name));
}

void IXMLDOMElement::forEachElement(const std::function<bool(const IXMLDOMElement&)>& visit) const
{
    const pugi::xml_node top(checked());
    const auto nextElement = [](pugi::xml_node n) {
        while (n && n.type() != pugi::node_element)
            n = n.next_sibling();
        return n;
    };
    pugi::xml_node cur = top;
    while (cur) {
        if (visit(XmlDomAccess::element(FDoc, cur))) {
            if (pugi::xml_node child = nextElement(cur.first_child())) {
                cur = child;
                continue;
            }
        }
        while (cur != top) {
            if (pugi::xml_node next = nextElement(cur.next_sibling())) {
                cur = next;
                break;
            }
            cur = cur.parent();
        }
        if (cur == top)
            break;
    }
}

XmlAttributeRange IXMLDOMElement::attributes() const { return XmlDomAccess::attributes(FDoc, pugi::xml_node(checked())); }

// Walks the attribute list on each call, so a loop should keep the result.
int IXMLDOMElement::attributeCount() const
{
    int count = 0;
    for (pugi::xml_attribute a = pugi::xml_node(checked()).first_attribute(); a; a = a.next_attribute())
        ++count;
    return count;
}

void IXMLDOMElement::attributeTexts(std::vector<AttributeText>& out) const
{
    out.clear();
    for (pugi::xml_attribute a = pugi::xml_node(checked()).first_attribute(); a; a = a.next_attribute())
        out.push_back({a.name(), a.value()});
}

// Searches below this element only; the element itself is not in the result even when its name
// matches.
IXMLDOMNodeList IXMLDOMElement::getElementsByTagName(const QString& name) const
{
    pugi::xml_node n(checked());
    return XmlDomAccess::list(FDoc, elementsByTagName(*FDoc, n, name));
}

// ------------------------------------------------------------ IXMLDOMDocument

IXMLDOMDocument::IXMLDOMDocument(std::shared_ptr<XmlDocumentData> doc)
{
    // Must be read before the next line moves doc away and leaves it empty.
    FNode = doc->Doc.internal_object();
    FDoc = std::move(doc);
}

IXMLDOMDocument NewDocument() { return IXMLDOMDocument(std::make_shared<XmlDocumentData>()); }

bool IXMLDOMDocument::loadXML(const QString& text)
{
    checked();
    // QString's UTF-8 is always well formed.
    return loadInto(*FDoc, text.toUtf8());
}

bool IXMLDOMDocument::loadXML(QByteArrayView utf8)
{
    checked();
    if (!validUtf8(utf8)) {
        loadInto(*FDoc, QByteArray());   // empties the document as any failed load does
        return false;
    }
    return loadInto(*FDoc, utf8.toByteArray());
}

IXMLDOMElement IXMLDOMDocument::documentElement() const
{
    checked();
    return XmlDomAccess::element(FDoc, rootElement(*FDoc));
}

void IXMLDOMDocument::setDocumentElement(const IXMLDOMElement& root)
{
    checked();
    // The old root has to leave first, because appendChild refuses a second one. It is detached,
    // not freed, so handles to it still work. When root is already the document element, this step
    // is skipped.
    if (pugi::xml_node old = rootElement(*FDoc); old && old != XmlDomAccess::raw(root))
        FDoc->detachedArea().append_move(old);
    appendChild(root);
}

// The name is checked before anything is created. The new element waits in the hidden area, so it
// has no parentNode() until it is appended.
IXMLDOMElement IXMLDOMDocument::createElement(const QString& tagName)
{
    checked();
    const char* name = checkedName(tagName);
    return XmlDomAccess::element(FDoc, FDoc->detachedArea().append_child(name));
}

IXMLDOMNode IXMLDOMDocument::createTextNode(const QString& text)
{
    checked();
    pugi::xml_node node = FDoc->detachedArea().append_child(pugi::node_pcdata);
    node.set_value(valueBuffer().convert(text));
    return XmlDomAccess::node(FDoc, node);
}

// Starts at the document node, so the root itself can match; detached nodes are left out by the
// walk.
IXMLDOMNodeList IXMLDOMDocument::getElementsByTagName(const QString& name) const
{
    checked();
    return XmlDomAccess::list(FDoc, elementsByTagName(*FDoc, FDoc->Doc, name));
}

// The copy has its own memory and shares no nodes with this document. Detached nodes are not
// carried over, and a shallow clone is an empty document.
IXMLDOMDocument IXMLDOMDocument::cloneNode(bool deep) const
{
    checked();
    IXMLDOMDocument copy = NewDocument();
    if (deep)
        for (pugi::xml_node child = visibleFirst(*FDoc, FDoc->Doc); child; child = visibleNext(*FDoc, child))
            copy.FDoc->Doc.append_copy(child);
    return copy;
}

// ------------------------------------------------------------------ the lists

IXMLDOMNode IXMLDOMNodeList::item(int index) const
{
    // An index outside the list gives an empty handle instead of an error.
    if (index < 0 || index >= length())
        return {};
    return XmlDomAccess::node(FDoc, pugi::xml_node(FNodes[size_t(index)]));
}

namespace {
// Returns n itself when it qualifies. To pugi the hidden area is an element like others, so the
// type test alone would let it through.
pugi::xml_node nextElement(pugi::xml_node n, const XmlDocumentData& d)
{
    while (n && (n.type() != pugi::node_element || d.isDetachedArea(n)))
        n = n.next_sibling();
    return n;
}
}

XmlElementRange::iterator::iterator(const std::shared_ptr<XmlDocumentData>* doc, pugi::xml_node_struct* node)
    : FDoc(doc), FNode(node)
{
    // The following element is looked up before the loop body sees the current one, so the body
    // may remove the current element but must leave the following one in place. FDoc points at the
    // range's own shared pointer, so the range has to outlive its iterators.
    if (FNode)
        FNext = nextElement(pugi::xml_node(FNode).next_sibling(), **FDoc).internal_object();
}

IXMLDOMElement XmlElementRange::iterator::operator*() const { return XmlDomAccess::element(*FDoc, pugi::xml_node(FNode)); }

XmlElementRange::iterator& XmlElementRange::iterator::operator++()
{
    FNode = FNext;
    FNext = FNode ? nextElement(pugi::xml_node(FNode).next_sibling(), **FDoc).internal_object() : nullptr;
    return *this;
}

XmlElementRange::iterator XmlElementRange::begin() const
{
    // A range without a parent may have no document either; leaving here keeps the next line from
    // dereferencing it.
    if (!FParent)
        return end();
    return iterator(&FDoc, nextElement(pugi::xml_node(FParent).first_child(), *FDoc).internal_object());
}

int XmlElementRange::count() const
{
    int n = 0;
    for (auto it = begin(); it != end(); ++it)
        ++n;
    return n;
}

QString XmlAttribute::name() const { return fromUtf8(pugi::xml_attribute(FAttr).name()); }
QString XmlAttribute::value() const { return fromUtf8(pugi::xml_attribute(FAttr).value()); }
QByteArrayView XmlAttribute::nameUtf8() const { return QByteArrayView(pugi::xml_attribute(FAttr).name()); }
QByteArrayView XmlAttribute::valueUtf8() const { return QByteArrayView(pugi::xml_attribute(FAttr).value()); }
const char* XmlAttribute::nameData() const { return pugi::xml_attribute(FAttr).name(); }
const char* XmlAttribute::valueData() const { return pugi::xml_attribute(FAttr).value(); }

// The step reads the link of the current attribute, so, unlike with elements, a loop body must not
// remove the attribute it is visiting.
XmlAttributeRange::iterator& XmlAttributeRange::iterator::operator++()
{
    FAttr = pugi::xml_attribute(FAttr).next_attribute().internal_object();
    return *this;
}

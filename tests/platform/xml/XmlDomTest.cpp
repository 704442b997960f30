/*
 * Exercises the DOM classes and the XML comparison: loading, building, moving, cloning and walking
 * trees. The DOM objects are handles, so several variables may refer to one node, and a node stays
 * usable after its document is reloaded or the last document variable is gone. Most checks compare
 * the written text exactly, which also fixes attribute order and escaping. The later tests use
 * trees deep enough to rule out recursion.
 */
#include "xml/XmlCompare.h"
#include "xml/XmlDom.h"

#include <gtest/gtest.h>
#include <ostream>

// Lets gtest print a readable string when a comparison fails. It stands outside the unnamed
// namespace because gtest finds it through the namespace of QString.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

IXMLDOMDocument load(const QString& text)
{
    IXMLDOMDocument doc = CoDOMDocument::Create();
    // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void. After a
    // failed load the document is still returned and the test goes on.
    EXPECT_TRUE(doc.loadXML(text)) << text.toStdString();
    return doc;
}

// Describes a list by each element's N attribute, or by its node name when it has none, so an
// expected list can mix "1" and "X".
QStringList names(const IXMLDOMNodeList& list)
{
    QStringList result;
    for (IXMLDOMNode n : list)
        result << (IXMLDOMElement(n).hasAttribute("N") ? IXMLDOMElement(n).attribute("N") : n.nodeName());
    return result;
}

TEST(XmlDom, NewDocumentIsEmpty)
{
    IXMLDOMDocument doc = CoDOMDocument::Create();
    EXPECT_TRUE(bool(doc));
    // The document handle itself is valid; only the root is missing, and a missing node is a
    // handle that tests false.
    EXPECT_FALSE(doc.documentElement());
    EXPECT_FALSE(doc.hasChildNodes());
    EXPECT_EQ(doc.xml(), QString());
    EXPECT_EQ(doc.getElementsByTagName("*").length(), 0);
}

// Callers can tell a missing attribute from an empty one in both forms: getAttribute gives a Null
// variant or an empty string, and attribute gives a null or an empty QString.
TEST(XmlDom, GetAttributeNullWhenAbsentEmptyTextWhenEmpty)
{
    IXMLDOMElement root = load(R"(<R A="" B="x"/>)").documentElement();
    EXPECT_TRUE(VarIsNull(root.getAttribute("C")));
    const Variant empty = root.getAttribute("A");
    EXPECT_FALSE(VarIsNull(empty));
    EXPECT_TRUE(empty.IsString());
    EXPECT_EQ(empty.AsString(), QString());
    EXPECT_EQ(root.getAttribute("B").AsString(), "x");
    // isNull is needed because a null QString compares equal to an empty one.
    EXPECT_TRUE(root.attribute("C").isNull());
    EXPECT_FALSE(root.attribute("A").isNull());
    EXPECT_TRUE(root.hasAttribute("A"));
    EXPECT_FALSE(root.hasAttribute("C"));
}

TEST(XmlDom, LoadXmlRejectsMalformedTextAndLeavesTheDocumentEmpty)
{
    for (const char* bad : {"", "   ", "<A>", "<A></B>", "text", "<A/><B/>", "<A/>tail", "<A B=\"1\" B=\"2\"/>", "<A B=1/>"}) {
        // Starts from a filled document each time, to show that a failed load still throws the
        // former content away.
        IXMLDOMDocument doc = load("<OLD X=\"1\"><C/></OLD>");
        IXMLDOMElement old = doc.documentElement();
        EXPECT_FALSE(doc.loadXML(QString::fromUtf8(bad))) << bad;
        EXPECT_FALSE(doc.documentElement()) << bad;
        EXPECT_EQ(doc.xml(), QString()) << bad;
        // A handle into the replaced content stays usable.
        EXPECT_EQ(old.xml(), R"(<OLD X="1"><C/></OLD>)");
        // The old root had the document as its parent; being replaced cuts that link and leaves
        // its own subtree whole.
        EXPECT_FALSE(old.parentNode());
    }
}

// Passes raw bytes, because a QString would already have been decoded and could not carry these
// faults to the parser.
TEST(XmlDom, LoadXmlRefusesBytesThatAreNotUtf8)
{
    const QByteArray bad[] = {
        QByteArray("<A \xFF=\"1\"/>"),         // a byte that starts nothing
        QByteArray("<A B=\"\xC0\xAF\"/>"),    // an overlong "/"
        QByteArray("<A B=\"\xED\xA0\x80\"/>"),   // a surrogate
        QByteArray("<A B=\"\xF4\x90\x80\x80\"/>"),   // past U+10FFFF
        QByteArray("<A>\xD0</A>"),               // cut short
    };
    for (const QByteArray& bytes : bad) {
        IXMLDOMDocument doc = load("<OLD/>");
        // Printed as hexadecimal, since the bytes are not valid text.
        EXPECT_FALSE(doc.loadXML(QByteArrayView(bytes))) << bytes.toHex().toStdString();
        EXPECT_FALSE(doc.documentElement());
    }
    IXMLDOMDocument doc = CoDOMDocument::Create();
    // The valid counterpart: a two-byte letter as the attribute name and a four-byte character as
    // its value, which QString holds as a surrogate pair.
    ASSERT_TRUE(doc.loadXML(QByteArrayView(QByteArray("<A \xD0\xBA=\"\xF0\x9F\x98\x80\"/>"))));
    EXPECT_EQ(doc.documentElement().attribute(QStringLiteral("к")), QStringLiteral("\U0001F600"));
}

// Comments and processing instructions are not kept in the tree. If "a" and "b" stayed two nodes,
// the document would be written as "ab" and come back with one, so a round trip would change the
// child count.
TEST(XmlDom, TextAroundADroppedCommentIsOneNode)
{
    for (const char* text : {"<A>a<!--c-->b</A>", "<A>a<?pi x?>b<!--c-->c</A>"}) {
        SCOPED_TRACE(text);
        IXMLDOMDocument doc = load(QString::fromUtf8(text));
        IXMLDOMElement root = doc.documentElement();
        EXPECT_EQ(root.childNodes().length(), 1);
        // Written and read again, the tree is the same.
        IXMLDOMDocument again = load(doc.xml());
        EXPECT_EQ(again.xml(), doc.xml());
        EXPECT_EQ(again.documentElement().childNodes().length(), 1);
        EXPECT_EQ(again.documentElement().text(), root.text());
    }
    // Joining stops at elements: "y" and "z" merge, while "x" stays apart before B.
    EXPECT_EQ(load("<A>x<!--c--><B/>y<!--d-->z</A>").xml(), "<A>x<B/>yz</A>");
}

TEST(XmlDom, LoadXmlReplacesContentAndDropsWhitespaceText)
{
    IXMLDOMDocument doc = CoDOMDocument::Create();
    doc.appendChild(doc.createElement("TASK"));
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<?xml version=\"1.0\"?>\n<RESULT>\n  <ROW ID=\"1\"/>\n  <T> кот </T>\n</RESULT>\n")));
    IXMLDOMElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), "RESULT");
    // The three runs of whitespace around ROW and T make no nodes; kept, they would bring the
    // count to 5. The spaces inside T stay, because that text holds other characters as well.
    EXPECT_EQ(root.childNodes().length(), 2);
    EXPECT_EQ(root.text(), " кот ");
    EXPECT_EQ(doc.xml(), R"(<RESULT><ROW ID="1"/><T> кот </T></RESULT>)");
    EXPECT_EQ(doc.getElementsByTagName("TASK").length(), 0);
}

TEST(XmlDom, GetElementsByTagNameInDocumentOrder)
{
    IXMLDOMDocument doc = load(R"(<ROW N="r"><ROW N="1"><ROW N="2"/></ROW><X><ROW N="3"/></X><ROW N="4"/></ROW>)");
    // A search from an element leaves out the element itself, so "r" is missing here, while the
    // same search from the document finds it.
    EXPECT_EQ(names(doc.documentElement().getElementsByTagName("ROW")), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(names(doc.getElementsByTagName("ROW")), QStringList({"r", "1", "2", "3", "4"}));
    EXPECT_EQ(names(doc.documentElement().getElementsByTagName("*")), QStringList({"1", "2", "X", "3", "4"}));
    EXPECT_EQ(doc.getElementsByTagName("NONE").length(), 0);
    // An index past the end gives an empty handle and does not raise.
    EXPECT_FALSE(doc.getElementsByTagName("NONE").item(0));
}

TEST(XmlDom, AttributesKeepInsertionOrderAndPositionOnReset)
{
    IXMLDOMDocument doc = CoDOMDocument::Create();
    IXMLDOMElement e = doc.createElement("REFERENCE");
    e.setAttribute("ref_name", "ESTIMATE");
    e.setAttribute("action", QStringLiteral("read"));
    // This is 2^53 + 1, which a double cannot hold, so it would come out changed if integers were
    // written by way of a double.
    e.setAttribute("ID", qint64(9007199254740993));
    // Setting an existing name replaces the value in place; the attribute stays first and is not
    // moved to the end.
    e.setAttribute("ref_name", QStringLiteral("OTHER"));
    e.setAttribute("F", true);
    e.setAttribute("G", false);
    e.setAttribute("N", 42);
    e.setAttribute("V", Variant(true));
    // A Null variant writes an empty attribute and does not remove it, so reading W back would no
    // longer give Null.
    e.setAttribute("W", Variant::Null());
    e.setAttribute("D", 2.5);   // not taken for a Boolean
    EXPECT_EQ(e.xml(), R"(<REFERENCE ref_name="OTHER" action="read" ID="9007199254740993" F="1" G="0" N="42" V="1" W="" D="2.5"/>)");
    e.removeAttribute("action");
    // Removing a name that is not there does nothing, so the count goes from 9 to 8 for the two
    // calls.
    e.removeAttribute("absent");
    EXPECT_TRUE(VarIsNull(e.getAttribute("action")));
    EXPECT_EQ(e.attributeCount(), 8);
    EXPECT_EQ(e.xml(), R"(<REFERENCE ref_name="OTHER" ID="9007199254740993" F="1" G="0" N="42" V="1" W="" D="2.5"/>)");
}

// Rows name their attributes alike, and the document keeps each name once for
// all of them: every row still has its own values, in its own order, through
// a reset, a move to another document, a copy, a reload and the end of the
// document it came from.
TEST(XmlDom, AttributesNamedAlikeKeepTheirOwnValues)
{
    IXMLDOMDocument doc = CoDOMDocument::Create();
    IXMLDOMElement root = doc.appendChild(doc.createElement("DATA"));
    for (int r = 0; r < 3; ++r) {
        IXMLDOMElement row = root.appendChild(doc.createElement("ROW"));
        row.appendAttribute("ID", QString::number(r));
        // Only the middle row gets the characters that need escaping, so a value leaking between
        // rows that share the name would show.
        row.appendAttribute(QStringLiteral("ИМЯ"), r == 1 ? QStringView(u"ф&\"<") : QStringView(u"x"));
        row.appendAttribute("E", u"");
        row.appendAttribute("Z", QStringView(u"a\0b", 3));   // a value ends at its first NUL
    }
    IXMLDOMElement first = root.firstChildElement();
    // Changes a value under a name shared by all three rows; the other rows must keep 1 and 2.
    first.setAttribute("ID", QStringLiteral("10"));
    first.setAttribute("E", QStringLiteral("e"));
    IXMLDOMElement last = IXMLDOMElement(root.lastChild());
    last.appendAttribute("Z2", u"y");
    EXPECT_THROW(last.appendAttribute("1Z", u"y"), EXmlError);
    // Asked a second time because names are remembered per document: the first refusal must not
    // leave the bad name behind as a known one.
    EXPECT_THROW(last.appendAttribute("1Z", u"y"), EXmlError);
    const QString rows = QStringLiteral(R"(<DATA><ROW ID="10" ИМЯ="x" E="e" Z="a"/><ROW ID="1" ИМЯ="ф&amp;&quot;&lt;" E="" Z="a"/>)"
                                        R"(<ROW ID="2" ИМЯ="x" E="" Z="a" Z2="y"/></DATA>)");
    EXPECT_EQ(doc.xml(), rows);
    EXPECT_EQ(load(rows).xml(), rows);

    IXMLDOMElement copy = last.cloneNode(true);
    copy.setAttribute("ID", QStringLiteral("3"));
    IXMLDOMDocument other = CoDOMDocument::Create();
    IXMLDOMElement moved = other.appendChild(root.cloneNode(true));
    moved.appendChild(copy);
    // Together with the next line this lets go of every handle into the first document. What was
    // imported into the other one must not depend on names or values kept there.
    doc = {};
    root = first = last = copy = {};
    EXPECT_EQ(other.xml(), QString(rows).replace("</DATA>", R"(<ROW ID="3" ИМЯ="x" E="" Z="a" Z2="y"/></DATA>)"));

    // Reloading swaps the content under the document, while "moved" still points into the old
    // tree. Both then have to find their own attribute names, which the checks below confirm for
    // each.
    ASSERT_TRUE(other.loadXML(QStringLiteral(R"(<R ID="7"/>)")));
    other.documentElement().appendAttribute("ID2", u"8");
    IXMLDOMElement added = other.documentElement().appendChild(other.createElement("ROW"));
    added.appendAttribute("ID", u"9");
    EXPECT_EQ(other.xml(), R"(<R ID="7" ID2="8"><ROW ID="9"/></R>)");
    // Eighteen characters reach just past the closing quote of the first ID.
    EXPECT_EQ(moved.xml().left(18), R"(<DATA><ROW ID="10")");

    // A byte order mark inside the text is a character like any other.
    IXMLDOMElement mark = other.createElement("B");
    mark.setAttribute("V", QString(QChar(0xFEFF)) + "v");
    EXPECT_EQ(mark.xml(), QString("<B V=\"") + QChar(0xFEFF) + "v\"/>");
    EXPECT_EQ(mark.xmlUtf8(), QByteArray("<B V=\"\xEF\xBB\xBFv\"/>"));
    // Character references to no character read as the parser writes them; both texts agree.
    IXMLDOMDocument odd = load(QStringLiteral("<A V=\"&#xD800;x&#x110000;\">&#xDFFF;&amp;&#1;</A>"));
    // Compares the two writers with each other and not with a fixed text: lone surrogates and the
    // out-of-range reference must come out alike from xml and xmlUtf8.
    EXPECT_EQ(odd.xml(), QString::fromUtf8(odd.xmlUtf8()));
}

TEST(XmlDom, XmlTextEscapesAndRoundTrips)
{
    IXMLDOMDocument doc = CoDOMDocument::Create();
    IXMLDOMElement e = doc.appendChild(doc.createElement("A"));
    e.setAttribute("T", QStringLiteral("a&b<c>d\"e'ф"));
    e.setText(QStringLiteral("x<y & z>\"w\""));
    const QString text = doc.xml();
    // The double quote is escaped only inside an attribute, where it would end the value; in
    // element text it stays as it is. The apostrophe is left alone, since values are written in
    // double quotes.
    EXPECT_EQ(text, "<A T=\"a&amp;b&lt;c&gt;d&quot;e'ф\">x&lt;y &amp; z&gt;\"w\"</A>");
    IXMLDOMDocument back = load(text);
    EXPECT_EQ(back.documentElement().attribute("T"), QStringLiteral("a&b<c>d\"e'ф"));
    EXPECT_EQ(back.documentElement().text(), QStringLiteral("x<y & z>\"w\""));
}

TEST(XmlDom, InvalidNamesRaise)
{
    IXMLDOMDocument doc = CoDOMDocument::Create();
    EXPECT_THROW(doc.createElement(""), EXmlError);
    EXPECT_THROW(doc.createElement("a b"), EXmlError);
    EXPECT_THROW(doc.createElement("1A"), EXmlError);
    IXMLDOMElement e = doc.createElement("ЗАПИСЬ");
    // Names are checked when set. One holding a quote and an equals sign would be written as
    // markup and change the tag.
    EXPECT_THROW(e.setAttribute("x=\"1\"", "v"), EXmlError);
    // Using an empty handle raises an exception that can be caught.
    EXPECT_THROW(IXMLDOMElement().getAttribute("A"), EXmlError);
}

// A clone belongs to the same document but has no parent until it is appended. A deep clone takes
// the children along, a shallow one only the attributes, and later changes to the clone do not
// reach the source.
TEST(XmlDom, CloneNodeIsDetachedAndIndependent)
{
    IXMLDOMDocument doc = load(R"(<TASK><REFERENCE ref_name="X" action="delete"><C/></REFERENCE></TASK>)");
    IXMLDOMElement tpl = doc.documentElement().firstChildElement();
    IXMLDOMElement deep = tpl.cloneNode(true);
    IXMLDOMElement shallow = tpl.cloneNode(false);
    EXPECT_FALSE(deep.parentNode());
    // Handles compare by node and not by content: the clone has equal text here and still is not
    // equal.
    EXPECT_FALSE(deep == tpl);
    EXPECT_EQ(deep.ownerDocument(), doc);
    deep.setAttribute("ID", 5);
    EXPECT_TRUE(VarIsNull(tpl.getAttribute("ID")));
    EXPECT_EQ(deep.xml(), R"(<REFERENCE ref_name="X" action="delete" ID="5"><C/></REFERENCE>)");
    EXPECT_EQ(shallow.xml(), R"(<REFERENCE ref_name="X" action="delete"/>)");
    doc.documentElement().appendChild(deep);
    EXPECT_EQ(doc.xml(), R"(<TASK><REFERENCE ref_name="X" action="delete"><C/></REFERENCE><REFERENCE ref_name="X" action="delete" ID="5"><C/></REFERENCE></TASK>)");

    // A cloned document is a separate tree with its own root, so the attribute set on it below
    // does not appear in the source.
    IXMLDOMDocument copy = doc.cloneNode(true);
    EXPECT_EQ(copy.xml(), doc.xml());
    copy.documentElement().setAttribute("Z", 1);
    EXPECT_FALSE(doc.documentElement().hasAttribute("Z"));
}

TEST(XmlDom, ParentNodeOwnerDocumentAndChildren)
{
    IXMLDOMDocument doc = load(R"(<R><A/>text<B/></R>)");
    IXMLDOMElement root = doc.documentElement();
    EXPECT_EQ(root.parentNode(), doc);
    EXPECT_EQ(root.parentNode().nodeType(), DOMNodeType::NODE_DOCUMENT);
    EXPECT_FALSE(doc.parentNode());
    // The document is the top: it has neither a parent nor an owner, although its nodes report it
    // as theirs.
    EXPECT_FALSE(doc.ownerDocument());
    const IXMLDOMNodeList kids = root.childNodes();
    ASSERT_EQ(kids.length(), 3);
    EXPECT_EQ(kids.item(1).nodeType(), DOMNodeType::NODE_TEXT);
    // Turning a node that is no element into an element handle gives an empty handle, so the
    // result can be tested as a type check.
    EXPECT_FALSE(IXMLDOMElement(kids.item(1)));
    EXPECT_EQ(kids.item(2).parentNode(), root);
    EXPECT_EQ(root.firstChild().nodeName(), "A");
    EXPECT_EQ(root.firstChild().ownerDocument(), doc);
    QStringList elementNames;
    // This walk skips the text node, which childNodes above counts: 2 elements against 3 children.
    for (IXMLDOMElement e : root.childElements())
        elementNames << e.tagName();
    EXPECT_EQ(elementNames, QStringList({"A", "B"}));
    EXPECT_EQ(root.childElements().count(), 2);
    EXPECT_FALSE(IXMLDOMElement(kids.item(0)).hasChildNodes());
}

TEST(XmlDom, AppendChildMovesWithinAndImportsAcrossDocuments)
{
    IXMLDOMDocument doc = load(R"(<R><A/><B><C/></B></R>)");
    IXMLDOMElement root = doc.documentElement();
    IXMLDOMElement a = root.firstChildElement();
    IXMLDOMElement b = IXMLDOMElement(a.nextSibling());
    // Within one document, appending moves the node: A leaves its old place and existing handles
    // go on pointing to it.
    EXPECT_EQ(b.appendChild(a), a);      // moves, keeps identity
    EXPECT_EQ(a.parentNode(), b);
    EXPECT_EQ(doc.xml(), R"(<R><B><C/><A/></B></R>)");
    // Allowing this would make the root a descendant of itself and cut the tree off from the
    // document.
    EXPECT_THROW(a.appendChild(root), EXmlError);   // into its own subtree
    EXPECT_THROW(doc.appendChild(doc.createElement("SECOND")), EXmlError);

    IXMLDOMDocument other = CoDOMDocument::Create();
    // Across documents the node is recreated and removed from its source. The old handle refers to
    // a different, parentless node, so later changes must go through the returned one.
    IXMLDOMElement imported = other.appendChild(b);
    EXPECT_FALSE(imported == b);
    EXPECT_EQ(imported.ownerDocument(), other);
    EXPECT_EQ(other.xml(), R"(<B><C/><A/></B>)");
    EXPECT_EQ(doc.xml(), R"(<R/>)");
    EXPECT_FALSE(b.parentNode());

    // Building a request the usual way: create, append, then set.
    IXMLDOMDocument req = CoDOMDocument::Create();
    IXMLDOMElement line = req.createElement("BUDGETLINE");
    req.appendChild(line);
    // Set after the append and still visible in the request, because within one document the
    // appended node is the same one the handle holds. In C++ a bare literal converts to bool more
    // readily than to a string class, so this also shows that the text is stored and not "1".
    line.setAttribute("action", "change_checks");
    IXMLDOMElement row = req.createElement("VIEWDOC");
    line.appendChild(row);
    row.setAttribute("ID", 7);
    EXPECT_EQ(req.documentElement().xml(), R"(<BUDGETLINE action="change_checks"><VIEWDOC ID="7"/></BUDGETLINE>)");
    EXPECT_EQ(req.documentElement().childNodes().length(), 1);
}

TEST(XmlDom, ChildElementsLoopMayMoveTheCurrentChild)
{
    IXMLDOMDocument doc = load(R"(<R><S><A/><B/><C/></S><T/></R>)");
    IXMLDOMElement s = doc.documentElement().firstChildElement();
    IXMLDOMElement t = IXMLDOMElement(s.nextSibling());
    // The loop must not look for the next child from the current one after the body has run. Once
    // A sits in T it has no next sibling there, so the walk would end with B and C still in S.
    for (IXMLDOMElement e : s.childElements())
        t.appendChild(e);
    EXPECT_EQ(doc.xml(), R"(<R><S/><T><A/><B/><C/></T></R>)");
}

TEST(XmlDom, LoadIntoUsedDocumentKeepsOldHandlesValid)
{
    IXMLDOMDocument doc = CoDOMDocument::Create();
    IXMLDOMElement task = doc.createElement("TASK");
    doc.appendChild(task);
    IXMLDOMElement line = doc.createElement("BUDGETLINE");
    task.appendChild(line);
    // Replaces the content while "task" and "line" still refer to it. The old tree stays
    // connected, and a later change to it must not show up in the new content.
    ASSERT_TRUE(doc.loadXML(QStringLiteral(R"(<RESULT OK="1"/>)")));
    EXPECT_EQ(doc.documentElement().xml(), R"(<RESULT OK="1"/>)");
    EXPECT_EQ(task.xml(), R"(<TASK><BUDGETLINE/></TASK>)");
    EXPECT_FALSE(task.parentNode());
    EXPECT_EQ(line.parentNode(), task);
    line.setAttribute("ID", 1);
    EXPECT_EQ(doc.xml(), R"(<RESULT OK="1"/>)");
}

TEST(XmlDom, SetDocumentElementAndRemoveChild)
{
    IXMLDOMDocument doc = load("<OLD/>");
    IXMLDOMElement old = doc.documentElement();
    // Replaces the root in one step, where appendChild on a document that already has a root
    // raises. The old root is only detached and can be placed again, as happens next.
    doc.setDocumentElement(doc.createElement("NEW"));
    EXPECT_EQ(doc.xml(), "<NEW/>");
    EXPECT_FALSE(old.parentNode());
    IXMLDOMElement kid = doc.documentElement().appendChild(old);
    EXPECT_EQ(doc.documentElement().removeChild(kid), old);
    EXPECT_EQ(doc.xml(), "<NEW/>");
    // The node is no longer a child after the first removal, so a second one raises instead of
    // passing silently.
    EXPECT_THROW(doc.documentElement().removeChild(kid), EXmlError);
}

TEST(XmlDom, HandlesKeepTheirDocumentAlive)
{
    // Declared outside the block, so the element outlives the only document variable. Its parent
    // and owner must still be reachable through it afterwards.
    IXMLDOMElement e;
    {
        IXMLDOMDocument doc = load(R"(<A><B X="1"/></A>)");
        e = doc.documentElement().firstChildElement();
    }
    EXPECT_EQ(e.getAttribute("X").AsString(), "1");
    EXPECT_EQ(e.parentNode().nodeName(), "A");
    EXPECT_EQ(e.ownerDocument().xml(), R"(<A><B X="1"/></A>)");
}

TEST(XmlCompare, IgnoresAttributeOrderUnlessAsked)
{
    EXPECT_TRUE(XmlEqual(QString(R"(<A x="1" y="2"><B/></A>)"), QString(R"(<A y="2" x="1"><B/></A>)")));
    // Attribute order matters only with this argument; the order of child elements always does, as
    // the next check shows.
    EXPECT_FALSE(XmlEqual(QString(R"(<A x="1" y="2"/>)"), QString(R"(<A y="2" x="1"/>)"), XmlAttributeOrder::Compare));
    EXPECT_FALSE(XmlEqual(QString(R"(<A><B/><C/></A>)"), QString(R"(<A><C/><B/></A>)")));
    EXPECT_FALSE(XmlEqual(QString(R"(<A x="1"/>)"), QString(R"(<A x="2"/>)")));
    EXPECT_FALSE(XmlEqual(QString("<A>t</A>"), QString("<A>u</A>")));
    // Text that does not parse counts as different.
    EXPECT_FALSE(XmlEqual(QString("<A/>"), QString("<A")));
    EXPECT_EQ(XmlDifference(QString(R"(<A><B x="1"/></A>)"), QString(R"(<A><B x="2"/></A>)")),
              R"(/A[0]/B: attributes [x="1"] vs [x="2"])");
    // The number in brackets is the position among all children, text included: "t" is child 0, so
    // B is child 1. The path ends at the element where the difference lies.
    EXPECT_EQ(XmlDifference(QString("<A>t<B/></A>"), QString("<A>t<B><C/></B></A>")), "/A[1]/B: 0 children vs 1");
}

// Text of elements nested depth deep, the innermost holding "x", each level a
// tag of its own ("L0", "L1", ...).
QString Nested(int depth, const QString& inner = QStringLiteral("x"))
{
    QString text;
    // Enough for each level: the opening tag takes 10 characters and the closing tag 5. Names
    // repeat every seven levels, so the digit stays a single one.
    text.reserve(depth * 16);
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("<L%1 n=\"%1\">").arg(i % 7);
    text += inner;
    // Runs backwards, because the innermost element has to be closed first.
    for (int i = depth - 1; i >= 0; --i)
        text += QStringLiteral("</L%1>").arg(i % 7);
    return text;
}

TEST(XmlDom, EveryWalkTakesADocumentAsDeepAsTheParserDoes)
{
    // Deep enough to overflow the stack of a walk that recurses.
    const int depth = 200'000;
    const QString text = Nested(depth);
    IXMLDOMDocument doc = load(text);
    EXPECT_EQ(doc.xml(), text);
    EXPECT_EQ(doc.text(), "x");
    // 200000 is 7 * 28571 + 3, and the three levels left over are named L0 to L2. L3 therefore
    // occurs exactly 28571 times, which is what the integer division gives.
    EXPECT_EQ(doc.documentElement().getElementsByTagName("L3").length(), depth / 7);

    int visited = 0;
    doc.documentElement().forEachElement([&](const IXMLDOMElement& e) {
        ++visited;
        return e.tagName() != "L5"; // nothing below the first L5
    });
    // L0 to L5 are visited: the element whose callback returns false is itself counted, and only
    // what lies below it is skipped.
    EXPECT_EQ(visited, 6);

    IXMLDOMDocument other = load(Nested(depth, "y"));
    EXPECT_TRUE(XmlEqual(doc, load(text)));
    // Only the end is compared, because the path before it names every level of the tree.
    EXPECT_TRUE(XmlDifference(doc, other).endsWith(R"(: text "x" vs "y")"));
    EXPECT_TRUE(XmlEqual(doc.cloneNode(true), doc));
}

TEST(XmlDom, ForEachElementVisitsInDocumentOrder)
{
    IXMLDOMDocument doc = load(R"(<A N="a">t<B N="b"><C N="c"/></B><!--x--><D N="d"><E N="e"/></D><F N="f"/></A>)");
    QStringList seen;
    doc.documentElement().forEachElement([&](const IXMLDOMElement& e) {
        seen << e.attribute("N");
        // Returning false skips the children and does not stop the walk: E is left out, but F, the
        // next sibling of D, is still visited.
        return e.tagName() != "D";
    });
    EXPECT_EQ(seen, (QStringList{"a", "b", "c", "d", "f"}));
    seen.clear();
    // The walk includes its starting element but not the siblings, so D and F do not appear
    // although they follow B in the document.
    IXMLDOMElement(doc.documentElement().firstChildElement()).forEachElement([&](const IXMLDOMElement& e) {
        seen << e.attribute("N");
        return true;
    });
    EXPECT_EQ(seen, (QStringList{"b", "c"})); // the walk stays below where it began
}

} // namespace

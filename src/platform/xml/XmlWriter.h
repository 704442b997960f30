#pragma once
// XML text written straight into UTF-8, in the DOM's own text form
// (IXMLDOMNode::xml, which writes through it): attributes in the order given,
// within double quotes, & < > " escaped in attributes (tab and line breaks as
// character references, so they survive a reload), & < > in text, an element
// without content as <A/>, no declaration. A value ends at its first NUL, as a
// DOM value does. Requests of many rows are written so, without a tree in
// between.

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <cstring>
#include <vector>

class TXmlWriter
{
public:
    // The name in UTF-8, checked as the DOM checks an element's or an
    // attribute's name: raises EXmlError when it is no XML name. Check a name
    // once and write it many times.
    static QByteArray Name(QStringView name);
    static void CheckName(QStringView name);

    void Reserve(qsizetype bytes);

    // "<name"; the names below are checked ones (Name) or the DOM's own, and an
    // element's name stays valid until its EndElement.
    void StartElement(QByteArrayView name);
    void Attribute(QByteArrayView name, QStringView value);
    void Attribute(QByteArrayView name, qint64 value);
    void AttributeUtf8(QByteArrayView name, QByteArrayView value);
    // Ends the open start tag: content follows.
    void BeginContent();
    void TextUtf8(QByteArrayView value);
    // Unescaped text (the DOM's CDATA sections and comments).
    void RawUtf8(QByteArrayView text);
    // "/>" when the element got no content, else "</name>".
    void EndElement();

    QByteArray Utf8() const { return FOut.left(FSize); }
    QByteArray TakeUtf8();

private:
    // Room for n more bytes; the text goes in by hand, with no call per piece.
    char* Room(qsizetype n);
    void Put(const char* data, qsizetype n) { std::memcpy(Room(n), data, size_t(n)); FSize += n; }
    void Put(QByteArrayView text) { Put(text.data(), text.size()); }
    void Put(char c) { *Room(1) = c; ++FSize; }
    void PutEscape(unsigned char c);
    void EscapedUtf8(const char* text, qsizetype size, bool attribute);
    void Escaped(QStringView value, bool attribute);

    QByteArray FOut;                     // FSize bytes written, the rest room
    qsizetype FSize = 0;
    std::vector<QByteArrayView> FOpen;   // the names of the open elements
    bool FStartOpen = false;
    QByteArray FScratch;                 // a value's UTF-8 when it is not ASCII
};

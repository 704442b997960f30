#pragma once
// XML text written straight into UTF-8 (TXmlWriter) or UTF-16 (TXmlTextWriter,
// a QString), in the DOM's own text form (IXMLDOMNode::xml and xmlUtf8, which
// write through it): attributes in the order given, within double quotes,
// & < > " escaped in attributes (tab and line breaks as character references,
// so they survive a reload), & < > in text, an element without content as
// <A/>, no declaration. A value ends at its first NUL, as a DOM value does.
// Requests of many rows are written so, without a tree in between.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <concepts>
#include <cstring>
#include <type_traits>
#include <vector>

template <typename Unit>
class TBasicXmlWriter
{
public:
    using TText = std::conditional_t<std::is_same_v<Unit, char16_t>, QString, QByteArray>;

    // The name in UTF-8, checked as the DOM checks an element's or an
    // attribute's name: raises EXmlError when it is no XML name. Check a name
    // once and write it many times.
    static QByteArray Name(QStringView name);
    static void CheckName(QStringView name);

    void Reserve(qsizetype units);

    // "<name"; the names below are checked ones (Name) or the DOM's own, in
    // UTF-8, and an element's name stays valid until its EndElement.
    void StartElement(QByteArrayView name);
    void Attribute(QByteArrayView name, QStringView value);
    void Attribute(QByteArrayView name, qint64 value);
    void AttributeUtf8(QByteArrayView name, QByteArrayView value);
    // The same with the name and the value ending at their NUL (the DOM's
    // own texts), measured as they are written.
    void AttributeUtf8(const char* name, const char* value);
    // Ends the open start tag: content follows.
    void BeginContent();
    void TextUtf8(QByteArrayView value);
    // Unescaped text (the DOM's CDATA sections and comments).
    void RawUtf8(QByteArrayView text);
    // "/>" when the element got no content, else "</name>".
    void EndElement();

    TText Text() const { return FOut.left(FSize); }
    TText TakeText();
    // The UTF-8 writer's text.
    template <std::same_as<char> U = Unit>
    QByteArray Utf8() const { return Text(); }
    template <std::same_as<char> U = Unit>
    QByteArray TakeUtf8() { return TakeText(); }

private:
    // Room for n more units; the text goes in by hand, with no call per piece.
    Unit* Room(qsizetype n)
    {
        if (FSize + n > FCapacity)
            Grow(n);
        return FData + FSize;
    }
    void Grow(qsizetype n);
    void SetCapacity(qsizetype units);
    void PutAscii(const char* text, qsizetype n);
    void PutAscii(char c) { *Room(1) = Unit(c); ++FSize; }
    // UTF-8 text, as it is or decoded into UTF-16.
    void PutUtf8(const char* text, qsizetype n);
    void PutEscape(unsigned char c);
    void EscapedUtf8(const char* text, qsizetype size, bool attribute);
    void EscapedUtf8(const char* text, bool attribute);
    void Escaped(QStringView value, bool attribute);

    TText FOut;            // FSize units written, the rest room
    Unit* FData = nullptr; // FOut's units
    qsizetype FSize = 0;
    qsizetype FCapacity = 0;
    std::vector<QByteArrayView> FOpen;   // the names of the open elements
    bool FStartOpen = false;
    QByteArray FScratch;                 // a value's UTF-8 when it is not ASCII
};

using TXmlWriter = TBasicXmlWriter<char>;
using TXmlTextWriter = TBasicXmlWriter<char16_t>;

extern template class TBasicXmlWriter<char>;
extern template class TBasicXmlWriter<char16_t>;

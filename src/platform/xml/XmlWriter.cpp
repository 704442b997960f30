#include "xml/XmlWriter.h"

#include "xml/XmlDom.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <charconv>

namespace {

bool isNameStart(char16_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0xC0;
}
bool isNameChar(char16_t c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7;
}

constexpr bool needsEscape(unsigned char c, bool attribute)
{
    if (c >= 0x20)
        return c == '&' || c == '<' || c == '>' || (attribute && c == '"');
    return attribute || (c != '\t' && c != '\n' && c != '\r');
}

// The bytes that end a run of text written as it is: NUL and what needsEscape
// takes, for text (bit 0) and for attributes (bit 1).
constexpr std::array<unsigned char, 256> RunEnds = [] {
    std::array<unsigned char, 256> ends{};
    for (int c = 0; c < 256; ++c)
        ends[size_t(c)] = (c == 0 || needsEscape(static_cast<unsigned char>(c), false) ? 1 : 0)
                          | (c == 0 || needsEscape(static_cast<unsigned char>(c), true) ? 2 : 0);
    return ends;
}();

bool isAscii(const char* text, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

} // namespace

template <typename Unit>
void TBasicXmlWriter<Unit>::CheckName(QStringView name)
{
    bool valid = !name.isEmpty() && isNameStart(name.front().unicode());
    for (qsizetype i = 1; valid && i < name.size(); ++i)
        valid = isNameChar(name[i].unicode());
    if (!valid)
        throw EXmlError(QStringLiteral("Недопустимое имя XML: \"%1\"").arg(name));
}

template <typename Unit>
QByteArray TBasicXmlWriter<Unit>::Name(QStringView name)
{
    CheckName(name);
    return name.toUtf8();
}

template <typename Unit>
void TBasicXmlWriter<Unit>::Reserve(qsizetype units)
{
    if (units > FCapacity)
        SetCapacity(units);
}

template <typename Unit>
void TBasicXmlWriter<Unit>::Grow(qsizetype n)
{
    SetCapacity(std::max(FSize + n, FCapacity * 2));
}

template <typename Unit>
void TBasicXmlWriter<Unit>::SetCapacity(qsizetype units)
{
    FOut.resize(units);
    FCapacity = FOut.size();
    FData = reinterpret_cast<Unit*>(FOut.data());
}

template <typename Unit>
typename TBasicXmlWriter<Unit>::TText TBasicXmlWriter<Unit>::TakeText()
{
    FOut.resize(FSize);
    FSize = FCapacity = 0;
    FData = nullptr;
    return std::move(FOut);
}

template <typename Unit>
void TBasicXmlWriter<Unit>::PutAscii(const char* text, qsizetype n)
{
    Unit* out = Room(n);
    if constexpr (std::is_same_v<Unit, char>)
        std::memcpy(out, text, size_t(n));
    else
        for (qsizetype i = 0; i < n; ++i)
            out[i] = char16_t(static_cast<unsigned char>(text[i]));
    FSize += n;
}

template <typename Unit>
void TBasicXmlWriter<Unit>::PutUtf8(const char* text, qsizetype n)
{
    if constexpr (std::is_same_v<Unit, char>) {
        PutAscii(text, n);
    } else {
        if (isAscii(text, n)) {
            PutAscii(text, n);
            return;
        }
        // A text takes no more UTF-16 units than UTF-8 bytes; a BOM in
        // the middle of the text is a character like any other.
        QChar* out = reinterpret_cast<QChar*>(Room(n));
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        FSize += decoder.appendToBuffer(out, QByteArrayView(text, n)) - out;
    }
}

template <typename Unit>
void TBasicXmlWriter<Unit>::PutEscape(unsigned char c)
{
    switch (c) {
    case '&': PutAscii("&amp;", 5); return;
    case '<': PutAscii("&lt;", 4); return;
    case '>': PutAscii("&gt;", 4); return;
    case '"': PutAscii("&quot;", 6); return;
    default: {
        char digits[8] = {'&', '#'};
        char* end = std::to_chars(digits + 2, digits + sizeof digits - 1, int(c)).ptr;
        *end++ = ';';
        PutAscii(digits, end - digits);
    }
    }
}

template <typename Unit>
void TBasicXmlWriter<Unit>::StartElement(QByteArrayView name)
{
    BeginContent();
    PutAscii('<');
    PutUtf8(name.data(), name.size());
    FOpen.push_back(name);
    FStartOpen = true;
}

template <typename Unit>
void TBasicXmlWriter<Unit>::Attribute(QByteArrayView name, QStringView value)
{
    PutAscii(' ');
    PutUtf8(name.data(), name.size());
    PutAscii("=\"", 2);
    Escaped(value, true);
    PutAscii('"');
}

template <typename Unit>
void TBasicXmlWriter<Unit>::Attribute(QByteArrayView name, qint64 value)
{
    PutAscii(' ');
    PutUtf8(name.data(), name.size());
    char digits[24] = {'=', '"'};
    char* end = std::to_chars(digits + 2, digits + sizeof digits - 1, value).ptr;
    *end++ = '"';
    PutAscii(digits, end - digits);
}

template <typename Unit>
void TBasicXmlWriter<Unit>::AttributeUtf8(QByteArrayView name, QByteArrayView value)
{
    PutAscii(' ');
    PutUtf8(name.data(), name.size());
    PutAscii("=\"", 2);
    EscapedUtf8(value.data(), value.size(), true);
    PutAscii('"');
}

template <typename Unit>
void TBasicXmlWriter<Unit>::AttributeUtf8(const char* name, const char* value)
{
    const qsizetype length = qsizetype(std::strlen(name));
    Unit* out = Room(length + 3);
    *out++ = ' ';
    if (isAscii(name, length)) {
        for (qsizetype i = 0; i < length; ++i)
            out[i] = Unit(name[i]);
        out += length;
        *out++ = '=';
        *out++ = '"';
        FSize += length + 3;
    } else {
        ++FSize;
        PutUtf8(name, length);
        PutAscii("=\"", 2);
    }
    EscapedUtf8(value, true);
    PutAscii('"');
}

template <typename Unit>
void TBasicXmlWriter<Unit>::BeginContent()
{
    if (FStartOpen) {
        PutAscii('>');
        FStartOpen = false;
    }
}

template <typename Unit>
void TBasicXmlWriter<Unit>::TextUtf8(QByteArrayView value)
{
    BeginContent();
    EscapedUtf8(value.data(), value.size(), false);
}

template <typename Unit>
void TBasicXmlWriter<Unit>::RawUtf8(QByteArrayView text)
{
    BeginContent();
    PutUtf8(text.data(), text.size());
}

template <typename Unit>
void TBasicXmlWriter<Unit>::EndElement()
{
    if (FOpen.empty())
        throw EXmlError(QStringLiteral("Нет открытого элемента XML"));
    if (FStartOpen) {
        PutAscii("/>", 2);
        FStartOpen = false;
    } else {
        PutAscii("</", 2);
        PutUtf8(FOpen.back().data(), FOpen.back().size());
        PutAscii('>');
    }
    FOpen.pop_back();
}

template <typename Unit>
void TBasicXmlWriter<Unit>::EscapedUtf8(const char* text, qsizetype size, bool attribute)
{
    const char* run = text;
    const char* end = text + size;
    for (const char* p = text;; ++p) {
        const unsigned char c = p == end ? 0 : static_cast<unsigned char>(*p);
        if (c == 0) {
            PutUtf8(run, p - run);
            return;
        }
        if (needsEscape(c, attribute)) {
            PutUtf8(run, p - run);
            PutEscape(c);
            run = p + 1;
        }
    }
}

template <typename Unit>
void TBasicXmlWriter<Unit>::EscapedUtf8(const char* text, bool attribute)
{
    const unsigned char stop = attribute ? 2 : 1;
    for (;;) {
        const char* p = text;
        while (!(RunEnds[static_cast<unsigned char>(*p)] & stop))
            ++p;
        PutUtf8(text, p - text);
        if (*p == 0)
            return;
        PutEscape(static_cast<unsigned char>(*p));
        text = p + 1;
    }
}

template <typename Unit>
void TBasicXmlWriter<Unit>::Escaped(QStringView value, bool attribute)
{
    const char16_t* in = value.utf16();
    const qsizetype n = value.size();
    qsizetype ascii = 0;
    while (ascii < n && in[ascii] < 0x80 && in[ascii] != 0)
        ++ascii;
    if (ascii == n || in[ascii] == 0) {
        // The usual value: ASCII, escaped as it is read.
        auto copy = [&](qsizetype from, qsizetype to) {
            Unit* out = Room(to - from);
            for (qsizetype k = from; k < to; ++k)
                *out++ = Unit(in[k]);
            FSize += to - from;
        };
        qsizetype run = 0;
        for (qsizetype i = 0; i < ascii; ++i) {
            const auto c = static_cast<unsigned char>(in[i]);
            if (needsEscape(c, attribute)) {
                copy(run, i);
                PutEscape(c);
                run = i + 1;
            }
        }
        copy(run, ascii);
        return;
    }
    // As the DOM stores a value: the ASCII lead as it is, the rest through the encoder.
    FScratch.resize(n * 3);
    char* out = FScratch.data();
    for (qsizetype i = 0; i < ascii; ++i)
        *out++ = char(in[i]);
    QStringEncoder encoder(QStringEncoder::Utf8);
    out = encoder.appendToBuffer(out, value.mid(ascii));
    EscapedUtf8(FScratch.constData(), out - FScratch.constData(), attribute);
}

template class TBasicXmlWriter<char>;
template class TBasicXmlWriter<char16_t>;

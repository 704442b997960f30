#include "xml/XmlWriter.h"

#include "xml/XmlDom.h"

#include <QStringEncoder>
#include <algorithm>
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

bool needsEscape(unsigned char c, bool attribute)
{
    if (c >= 0x20)
        return c == '&' || c == '<' || c == '>' || (attribute && c == '"');
    return attribute || (c != '\t' && c != '\n' && c != '\r');
}

} // namespace

void TXmlWriter::CheckName(QStringView name)
{
    bool valid = !name.isEmpty() && isNameStart(name.front().unicode());
    for (qsizetype i = 1; valid && i < name.size(); ++i)
        valid = isNameChar(name[i].unicode());
    if (!valid)
        throw EXmlError(QStringLiteral("Недопустимое имя XML: \"%1\"").arg(name));
}

QByteArray TXmlWriter::Name(QStringView name)
{
    CheckName(name);
    return name.toUtf8();
}

void TXmlWriter::Reserve(qsizetype bytes)
{
    if (bytes > FOut.size())
        FOut.resize(bytes);
}

char* TXmlWriter::Room(qsizetype n)
{
    if (FSize + n > FOut.size())
        FOut.resize(std::max(FSize + n, FOut.size() * 2));
    return FOut.data() + FSize;
}

QByteArray TXmlWriter::TakeUtf8()
{
    FOut.resize(FSize);
    FSize = 0;
    return std::move(FOut);
}

void TXmlWriter::PutEscape(unsigned char c)
{
    switch (c) {
    case '&': Put("&amp;", 5); return;
    case '<': Put("&lt;", 4); return;
    case '>': Put("&gt;", 4); return;
    case '"': Put("&quot;", 6); return;
    default: {
        char digits[8] = {'&', '#'};
        char* end = std::to_chars(digits + 2, digits + sizeof digits - 1, int(c)).ptr;
        *end++ = ';';
        Put(digits, end - digits);
    }
    }
}

void TXmlWriter::StartElement(QByteArrayView name)
{
    BeginContent();
    Put('<');
    Put(name);
    FOpen.push_back(name);
    FStartOpen = true;
}

void TXmlWriter::Attribute(QByteArrayView name, QStringView value)
{
    Put(' ');
    Put(name);
    Put("=\"", 2);
    Escaped(value, true);
    Put('"');
}

void TXmlWriter::Attribute(QByteArrayView name, qint64 value)
{
    char* out = Room(name.size() + 24);
    *out++ = ' ';
    std::memcpy(out, name.data(), size_t(name.size()));
    out += name.size();
    *out++ = '=';
    *out++ = '"';
    out = std::to_chars(out, out + 20, value).ptr;
    *out++ = '"';
    FSize = out - FOut.data();
}

void TXmlWriter::AttributeUtf8(QByteArrayView name, QByteArrayView value)
{
    Put(' ');
    Put(name);
    Put("=\"", 2);
    EscapedUtf8(value.data(), value.size(), true);
    Put('"');
}

void TXmlWriter::BeginContent()
{
    if (FStartOpen) {
        Put('>');
        FStartOpen = false;
    }
}

void TXmlWriter::TextUtf8(QByteArrayView value)
{
    BeginContent();
    EscapedUtf8(value.data(), value.size(), false);
}

void TXmlWriter::RawUtf8(QByteArrayView text)
{
    BeginContent();
    Put(text);
}

void TXmlWriter::EndElement()
{
    if (FOpen.empty())
        throw EXmlError(QStringLiteral("Нет открытого элемента XML"));
    if (FStartOpen) {
        Put("/>", 2);
        FStartOpen = false;
    } else {
        Put("</", 2);
        Put(FOpen.back());
        Put('>');
    }
    FOpen.pop_back();
}

void TXmlWriter::EscapedUtf8(const char* text, qsizetype size, bool attribute)
{
    const char* run = text;
    const char* end = text + size;
    for (const char* p = text;; ++p) {
        const unsigned char c = p == end ? 0 : static_cast<unsigned char>(*p);
        if (c == 0) {
            Put(run, p - run);
            return;
        }
        if (needsEscape(c, attribute)) {
            Put(run, p - run);
            PutEscape(c);
            run = p + 1;
        }
    }
}

void TXmlWriter::Escaped(QStringView value, bool attribute)
{
    const char16_t* in = value.utf16();
    const qsizetype n = value.size();
    qsizetype ascii = 0;
    while (ascii < n && in[ascii] < 0x80 && in[ascii] != 0)
        ++ascii;
    if (ascii == n || in[ascii] == 0) {
        // The usual value: ASCII, escaped as it is read.
        auto copy = [&](qsizetype from, qsizetype to) {
            char* out = Room(to - from);
            for (qsizetype k = from; k < to; ++k)
                *out++ = char(in[k]);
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

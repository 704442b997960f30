// Deep nesting: a server answer of thousands of nested elements, the levels'
// tags taken in turn from the first bytes (message, change and document tags
// among them), the rest of the input innermost, as markup when it parses and
// as text when not. Every walk over the document gets through it: the text
// written reads back to the same text, the element walk meets every element,
// and the messages, changed classes and documents are read without a crash.
// The stack is held to 256 KB, as small to the depth as the usual 8 MB are to
// a quarter of a million levels: a walk that recurses overflows it as it would
// a deep answer's, and an input takes milliseconds (a million levels on the
// full stack took over a second each).
#include "FuzzSupport.h"

#include "Brondal/Nerror.h"
#include "Quarn2Veskar/Expbudget_utils.h"
#include "Veskar/Docprocessing.h"
#include "xml/XmlDom.h"

#include <sys/resource.h>

#include <algorithm>
#include <array>

namespace {

constexpr int Depth = 8192;
// 32 bytes a level: less than a recursive call takes (return address, frame
// and the node it walks).
constexpr rlim_t StackSize = Depth * 32;

const std::array<const char*, 8> Tags = {"G", "ERROR", "WARNING", "INFO", "CHANGED", "DOCUMENT", "RESULT", "g"};

QString Nested(const std::vector<const char*>& levels, const QString& inner)
{
    QByteArray text;
    text.reserve(Depth * 20);
    for (int i = 0; i < Depth; ++i)
        text.append('<').append(levels[size_t(i) % levels.size()]).append('>');
    text.append(inner.toUtf8());
    for (int i = Depth - 1; i >= 0; --i)
        text.append("</").append(levels[size_t(i) % levels.size()]).append('>');
    return QString::fromUtf8(text);
}

// The content as character data: markup escaped, characters XML does not
// carry (controls other than tab and line ends) left out.
QString Escaped(const QString& text)
{
    QString out;
    for (QChar c : text) {
        if (c == u'&')
            out += QLatin1String("&amp;");
        else if (c == u'<')
            out += QLatin1String("&lt;");
        else if (c == u'>')
            out += QLatin1String("&gt;");
        else if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r')
            out += c;
    }
    return out;
}

void Check(const uint8_t* data, size_t size)
{
    // Up to four level tags, then the innermost content.
    const size_t tagBytes = std::min<size_t>(size, 4);
    std::vector<const char*> levels;
    for (size_t i = 0; i < tagBytes; ++i)
        levels.push_back(Tags[data[i] % Tags.size()]);
    if (levels.empty())
        levels.push_back(Tags[0]);
    const QString inner = Fuzz::Text(data + tagBytes, size - tagBytes);

    QString answer = Nested(levels, inner);
    IXMLDOMDocument doc = NewDocument();
    if (!doc.loadXML(answer)) {
        answer = Nested(levels, Escaped(inner));
        FUZZ_CHECK(doc.loadXML(answer), inner);
    }

    const QString written = doc.xml();
    IXMLDOMDocument again = NewDocument();
    FUZZ_CHECK(again.loadXML(written), inner);
    FUZZ_CHECK(again.xml() == written, inner);
    FUZZ_CHECK(again.text() == doc.text(), inner);

    const IXMLDOMElement root = doc.documentElement();
    int walked = 0;
    root.forEachElement([&walked](const IXMLDOMElement&) {
        ++walked;
        return true;
    });
    FUZZ_CHECK(walked == root.getElementsByTagName(QStringLiteral("*")).length() + 1, inner);

    try {
        Expbudget_utils::ProcessResult(root, nullptr, smDefault);
        docProc->parseChangedClasses(root);
    } catch (const ENError& e) {
        FUZZ_CHECK(!e.Message().isEmpty(), inner);
    }
}

} // namespace

// The main stack grows only up to the soft limit in force when it grows, so
// lowering it here bounds every input's walk.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    rlimit limit{};
    getrlimit(RLIMIT_STACK, &limit);
    limit.rlim_cur = StackSize;
    setrlimit(RLIMIT_STACK, &limit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Check(data, size);
    return 0;
}

// The DOM's reader: any bytes either load or are refused; what loads is
// written and read back to the same text, and every attribute listed can be
// read by its name.
#include "FuzzSupport.h"

#include "xml/XmlDom.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IXMLDOMDocument doc = NewDocument();
    if (!doc.loadXML(Fuzz::Bytes(data, size)))
        return 0;
    const QString written = doc.xml();
    IXMLDOMDocument again = NewDocument();
    FUZZ_CHECK(again.loadXML(written), written);
    FUZZ_CHECK(again.xml() == written, written + QStringLiteral("\n-- read back as --\n") + again.xml());
    for (IXMLDOMNode node : doc.getElementsByTagName(QStringLiteral("*"))) {
        const IXMLDOMElement element(node);
        for (const XmlAttribute& attribute : element.attributes())
            FUZZ_CHECK(element.getAttribute(attribute.name()).ToString() == attribute.value(), attribute.name());
    }
    return 0;
}

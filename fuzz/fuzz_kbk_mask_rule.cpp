// The KBK mask editor reading a rule element of any content: the masks it
// shows, written onto its rule element and read back from the rule built of
// that element, are the same masks.
#include "FuzzSupport.h"

#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Veskar/ReferenceEdit.h"
#include "host/testing/TestHost.h"
#include "reference/PlanDoc_Utils.h"
#include "reference/StdKBKMaskEdit_Frame.h"
#include "rtl/Exceptions.h"
#include "xml/XmlDom.h"

#include <memory>

namespace {

// The host with the eight segments' code masks and the rule's profile.
TTestHost& Host()
{
    static std::unique_ptr<TTestHost> host = [] {
        auto made = std::make_unique<TTestHost>();
        const struct { const char* type; const char* mask; } codes[] = {
            {"KFSR", "22"}, {"KCSR", "2125"}, {"KVR", "3"}, {"KESR", "3"},
            {"KADMR", "3"}, {"KDF", "2"},     {"KDE", "3"}, {"KDR", "3"},
        };
        for (const auto& c : codes)
            Budgetcodeutils::SetCodeType(QString::fromLatin1(c.type), QString::fromLatin1(c.mask),
                                         QString::fromLatin1(c.type));
        const QStringList fields{"KFSR_CODE", "KCSR_CODE", "KVR_CODE", "KESR_CODE",
                                 "KADMR_CODE", "KDF_CODE", "KDE_CODE", "KDR_CODE"};
        Budget_dm::SetProfile(QStringLiteral("EXPENSE_KBK"), fields);
        Budget_dm::SetProfile(QStringLiteral("EXPENSE_KBK_ONLY"), fields);
        return made;
    }();
    return *host;
}

Tfr_StdKBKMaskEdit* Frame()
{
    static Tfr_StdKBKMaskEdit* frame = Create<Tfr_StdKBKMaskEdit>(nullptr);
    return frame;
}

// The editors' masks as the frame writes them, one "NAME=mask" a line.
QString Masks(Tfr_StdKBKMaskEdit* frame)
{
    IXMLDOMDocument doc = NewDocument();
    IXMLDOMElement masks = doc.appendChild(doc.createElement(QStringLiteral("MASKS")));
    frame->WriteKBKToXML(masks);
    QString text;
    for (const XmlAttribute& attribute : masks.attributes())
        text += attribute.name() + QLatin1Char('=') + attribute.value() + QLatin1Char('\n');
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::EnsureApplication();
    Host();
    Frame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IXMLDOMDocument doc = NewDocument();
    if (!doc.loadXML(Fuzz::Bytes(data, size)))
        return 0;   // the DOM's own target covers what does not load
    const QString text = doc.xml();
    Tfr_StdKBKMaskEdit* frame = Frame();
    frame->InitMaskEditors();
    frame->ReadKBKFromXML(doc.documentElement());
    const QString read = Masks(frame);

    // The rule element written and the rule built from it.
    frame->PrepareRuleObj();
    IXMLDOMDocument ruleDoc = NewDocument();
    IXMLDOMElement rule = ruleDoc.appendChild(ruleDoc.createElement(QStringLiteral("RULE")));
    frame->RuleObj->AssignToXml(rule);
    const IXMLDOMElement written = frame->RuleXML.cloneNode(true);   // the editors' reset rewrites RULEXML

    frame->InitMaskEditors();
    frame->ReadKBKFromXML(written);
    FUZZ_CHECK(Masks(frame) == read, text + QStringLiteral("\n-- read as --\n") + read + QStringLiteral("-- from RULEXML --\n") + Masks(frame));
    frame->InitMaskEditors();
    frame->ReadKBKFromXML(rule);
    FUZZ_CHECK(Masks(frame) == read, text + QStringLiteral("\n-- read as --\n") + read + QStringLiteral("-- from the rule --\n") + Masks(frame));
    return 0;
}

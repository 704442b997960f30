/*
 * Loads a sample estimate through an emulated server and prints the rules of its blank as an
 * indented tree. RegisterCodeMasks and AnswerEstimateReads prepare the shared code tables and the
 * server, and can be called on their own by other demos. PrintSampleBlank calls both, makes the
 * server the current connection for the length of the call, then loads, parses and prints. The two
 * preparing functions leave their effects in place, while the connection is put back on every way
 * out.
 */
#include "host/demo/BlankDemo.h"

#include "Brondal/AppServerConnection.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Quarn2Veskar/Client_dm.h"
#include "Veskar/Std_dm.h"
#include "host/demo/SampleBudget.h"
#include "host/server/EmulatedServer.h"
#include "reference/PlanDoc_Utils.h"
#include "rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace BlankDemo {

// The segment masks of the sample budget's codes (mask grammar in Budgetcodeutils.h).
void RegisterCodeMasks()
{
    const struct {
        const char* type;
        const char* mask;
        const char* label;
    } codes[] = {
        {"KFSR", "22", "КФСР"}, {"KCSR", "2125", "КЦСР"}, {"KVR", "3", "КВР"},
        {"KESR", "3", "КЭСР"},  {"KADMR", "3", "КАДМР"},  {"KDF", "2", "КДФ"},
        {"KDE", "3", "КДЭ"},    {"KDR", "3", "КДР"},
    };
    // Only types without a mask are registered, so a mask set by the host stays and a repeated
    // call changes nothing.
    for (const auto& c : codes)
        if (Budgetcodeutils::GetCodeMask(QString::fromLatin1(c.type)).isEmpty())
            Budgetcodeutils::SetCodeType(QString::fromLatin1(c.type), QString::fromLatin1(c.mask),
                                         QString::fromUtf8(c.label));
    // The recipient and the grant the sample rules fix, unless the host knows them.
    if (StdDM->GetOrgCaption(11).isEmpty())
        StdDM->SetOrgCaption(11, QStringLiteral("Администрация района"));
    if (ClientDM->GetPurposefulgrantCode(7).isEmpty())
        ClientDM->SetPurposefulgrantCode(7, QStringLiteral("007"));
}

namespace {

const char* EstimateFile = "estimate_blank.xml";

} // namespace

// Answers the estimate read with the sample estimate of that ID.
void AnswerEstimateReads(EmulatedServer& Server, const QString& SampleDir)
{
    // The file is read once, at registration. If it is missing or not valid XML, an Exception is
    // thrown before any handler is installed.
    QFile file(QDir(SampleDir).filePath(QString::fromLatin1(EstimateFile)));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Не найден файл примера: ") + file.fileName());
    IXMLDOMDocument estimates = NewDocument();
    if (!estimates.loadXML(QByteArrayView(file.readAll())))
        throw Exception(QStringLiteral("Неверный XML в файле примера: ") + file.fileName());
    // The handler captures the document by value, so it can go on answering after this function
    // has returned.
    Server.On(QStringLiteral("REFERENCE"), QStringLiteral("read"),
              [estimates](const IXMLDOMElement& request) {
                  // IDs are compared as text, and the first estimate that matches is returned
                  // whole, with its blank.
                  if (request.attribute(QStringLiteral("ref_name")) == QLatin1String("ESTIMATE"))
                      for (const IXMLDOMElement& estimate :
                           estimates.documentElement().childElements())
                          if (estimate.attribute(QStringLiteral("ID")) ==
                              request.attribute(QStringLiteral("ID")))
                              return estimate.xml();
                  // Reached both for an ID that isn't in the sample and for a request naming any
                  // other reference.
                  return EmulatedServer::ErrorAnswer(QStringLiteral("Запись не найдена"));
              });
}

namespace {

// Prints each rule before its children, two spaces per level: depth 1 is indented by 2, its
// children by 4. The list pointer is dereferenced at each level, so a rule without children must
// return an empty list, not null.
void PrintRules(const TRuleList* Rules, int Depth, QTextStream& Out)
{
    for (const TRule* rule : *Rules) {
        Out << QString(Depth * 2, QLatin1Char(' ')) << rule->AsString() << Qt::endl;
        PrintRules(rule->Children(), Depth + 1, Out);
    }
}

// The server connection for the scope of one call.
class TConnectionScope {
public:
    // The previous connection is saved in the initialiser, before the body replaces it.
    explicit TConnectionScope(IAppServerConnection* Connection) : FPrevious(Servintf::Connection())
    {
        Servintf::SetConnection(Connection);
    }
    // Runs during exception unwinding too, so a failed load doesn't leave the demo's server as the
    // connection.
    ~TConnectionScope() { Servintf::SetConnection(FPrevious); }
    // A copy would restore the connection a second time, at the wrong moment.
    TConnectionScope(const TConnectionScope&) = delete;
    TConnectionScope& operator=(const TConnectionScope&) = delete;

private:
    IAppServerConnection* FPrevious;
};

} // namespace

void PrintSampleBlank(EmulatedServer& Server, const QString& SampleDir, QTextStream& Out)
{
    try {
        RegisterCodeMasks();
        AnswerEstimateReads(Server, SampleDir);
        // Must stand before LoadEstimate, which is given no server and relies on the current
        // connection.
        TConnectionScope connection(&Server);
        const IXMLDOMElement estimate = PlanDoc_Utils::LoadEstimate(SampleBudget::EstimateID);
        TBlank blank;
        // The first ESTBLANK element is taken as the root of the tree.
        blank.XmlToTree(
            IXMLDOMElement(estimate.getElementsByTagName(QStringLiteral("ESTBLANK")).item(0)));
        Out << QStringLiteral("Бланк расходов «%1» (ID = %2):")
                   .arg(estimate.attribute(QStringLiteral("CAPTION")))
                   .arg(SampleBudget::EstimateID)
            << Qt::endl;
        PrintRules(blank.Rules(), 1, Out);
    } catch (const Exception& e) {
        Out << QStringLiteral("Бланк расходов не показан: ") << e.Message() << Qt::endl;
    }
}

void PrintSampleBlank(const QString& SampleDir, QTextStream& Out)
{
    // The inner call restores the connection before it returns, so nothing points to this local
    // server once it is destroyed.
    EmulatedServer server;
    PrintSampleBlank(server, SampleDir, Out);
}

} // namespace BlankDemo

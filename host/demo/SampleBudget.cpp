/*
 * Fills the budget-client modules, the system module and the emulated server with matching sample
 * data. LoadExpenseModules does the client part alone; Load runs it first, then adds the settings
 * and rights and the server's tables. Order matters where a step reads what an earlier one stored:
 * the line groups are requested from the server, so the provider tables of the budget go in before
 * them.
 */
#include "host/demo/SampleBudget.h"

#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Client_dm.h"
#include "Quarn2Veskar/Expense_dm.h"
#include "Veskar/SysDM.h"
#include "host/demo/BlankDemo.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"
#include "host/server/EmulatedServer.h"
#include "xml/XmlDom.h"
#include "host/testing/BudgetClientSetup.h"

#include <QFile>

namespace SampleBudget {

namespace {

// The client set-up and both budget profiles are built from this one list, so a code added or
// moved here changes all three together.
const QStringList CodeFields{QStringLiteral("KFSR_CODE"),  QStringLiteral("KCSR_CODE"), QStringLiteral("KVR_CODE"),
                             QStringLiteral("KESR_CODE"),  QStringLiteral("KADMR_CODE"), QStringLiteral("KDF_CODE"),
                             QStringLiteral("KDE_CODE"),   QStringLiteral("KDR_CODE")};

// The system module's document classes from sample/document_classes.xml.
void LoadDocumentClasses(TSysDM& sysDM, const QString& fileName)
{
    // An unreadable file and malformed XML end in the same exception, which names the file; the ||
    // keeps an unopened file from being read.
    QFile file(fileName);
    IXMLDOMDocument doc = NewDocument();
    if (!file.open(QIODevice::ReadOnly) || !doc.loadXML(QByteArrayView(file.readAll())))
        throw Exception(QStringLiteral("Не прочитан файл классов документов: ") + fileName);
    // An ID that is not a number is stored as 0; the element is not skipped.
    for (const IXMLDOMElement& item : doc.documentElement().childElements())
        sysDM.AddDocumentClass({StrToInt64Def(item.attribute(QStringLiteral("ID")), 0),
                                item.attribute(QStringLiteral("CAPTION")), QString()});
}

} // namespace

void LoadExpenseModules()
{
    // Ten fields in this order: the recipient, the eight codes, the grant.
    BudgetClientSetup::Install(FinYear, QStringList{QStringLiteral("RECIPIENT_ID")} + CodeFields
                                            + QStringList{QStringLiteral("PURPOSEFULGRANT_ID")});
    ClientDM->AddTerritory(22, QStringLiteral("Северный район"));
    ClientDM->AddTerritory(23, QStringLiteral("Южный район"));
    // This profile has nine fields, the eight codes and the grant; the next one has the codes
    // alone.
    Budget_dm::SetProfile(QStringLiteral("EXPENSE_KBK"), CodeFields + QStringList{QStringLiteral("PURPOSEFULGRANT_ID")});
    Budget_dm::SetProfile(QStringLiteral("EXPENSE_KBK_ONLY"), CodeFields);
}

void Load(EmulatedServer& server, TSysDM& sysDM, const QString& sampleDir)
{
    // Must stay ahead of the line group loading below, which goes through ExpenseDM.
    LoadExpenseModules();
    sysDM.SetBudgetID(BudgetID);
    sysDM.SetFinYear(FinYear);
    sysDM.SetSysParam(QStringLiteral("budget.year_lim_period"), QStringLiteral("0"));
    sysDM.SetDocEditorsAllowed(true);
    LoadDocumentClasses(sysDM, sampleDir + QStringLiteral("/document_classes.xml"));
    // The code types with their captions, which every window's code columns show.
    BlankDemo::RegisterCodeMasks();
    // The demo's user may change every per-line setting.
    for (const char* right : {"BudgetLine.MayChangeScope", "BudgetLine.MayChangeBringLimAss",
                              "BudgetLine.MayChangeBlockExpense", "BudgetLine.MaySetControl",
                              "BudgetLine.MayChangeDirectionControl"})
        sysDM.SetSysRight(QString::fromLatin1(right), true);
    // The server has to be the current connection before Load is called, as main arranges, because
    // the line groups are read back through it right after these two files.
    server.LoadProvidersFile(sampleDir + QStringLiteral("/budget.xml"));
    server.LoadProvidersFile(sampleDir + QStringLiteral("/adjustment.xml"));
    // The line groups come from the server, as the host's cache reads them.
    ExpenseDM->LoadLineGroups();
    sysDM.SetSysUserID(SysUserID);
    server.LoadProvidersFile(sampleDir + QStringLiteral("/planning.xml"));
    server.LoadProvidersFile(sampleDir + QStringLiteral("/codes.xml"));
    // The sample budget is planned in full.
    server.On(QStringLiteral("PUBLIC"), QStringLiteral("is_full_planning"),
              [](const IXMLDOMElement&) { return QStringLiteral("<RESULT VALUE=\"1\"/>"); });
}

} // namespace SampleBudget

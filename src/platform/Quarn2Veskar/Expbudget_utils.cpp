/*
 * Carries NAME=VALUE text into store params, asks the server about a line's obligations, and turns
 * a server answer into message boxes or an exception. Param text goes through ParsePairs and then
 * ApplyPairs; CanDisableLim takes its pairs from the data set's profile key instead and hands them
 * to the same ApplyPairs. No state is kept here between calls: the commit state comes from
 * BudgetDM and the code masks from Budgetcodeutils.
 */
#include "Quarn2Veskar/Expbudget_utils.h"

#include "rtl/SysUtils.h"

#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Brondal/Nerror.h"
#include "Brondal/Servintf.h"
#include "Brondal/Utils.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "services/TextMetrics.h"
#include "rtl/StringList.h"
#include "xml/XmlDom.h"

namespace {


// Whether the text holds at least one NAME=VALUE pair; the pairs parsed into list.
bool ParsePairs(const QString& text, TStringList& list)
{
    if (text.trimmed().isEmpty())
        return false;
    // The list receives every item, also those without a name; one named item is enough for true,
    // so ApplyPairs has to skip the rest itself.
    list.SetCommaText(text);
    for (int i = 0; i < list.Count(); ++i)
        if (!list.Names(i).isEmpty())
            return true;
    return false;
}

void ApplyPairs(TNDataStore* store, const TStringList& pairs)
{
    for (int i = 0; i < pairs.Count(); ++i) {
        const QString name = pairs.Names(i);
        if (!name.isEmpty())
            store->GetParam(name).SetAsString(pairs.ValueFromIndex(i));
    }
}

} // namespace

namespace Expbudget_utils {

bool SetDataStoreParams(TNDataStore* Store, const QString& Text, bool ClearFirst, const QString& Extra)
{
    TStringList pairs;
    if (!Store || !ParsePairs(Text, pairs))
        return false;
    // Clearing waits until Text has parsed, so text without a pair leaves the old param values in
    // place.
    if (ClearFirst)
        Store->Params().ClearValues();
    ApplyPairs(Store, pairs);
    // Extra goes last, so it wins over Text for the same name: "A=1" with Extra "A=2" leaves A at
    // 2. An Extra without pairs is ignored and the result stays true.
    TStringList extra;
    if (ParsePairs(Extra, extra))
        ApplyPairs(Store, extra);
    return true;
}

void CloseNDataSet(TNDataSet* DataSet)
{
    if (DataSet && DataSet->Active())
        DataSet->Close();
}

bool IsBudgetCommited(qint64 BudgetID)
{
    return BudgetDM->IsBudgetCommited(BudgetID);
}

bool CanDisableLim(const QStringList& KeyFields, TNDataSet* DataSet, const QString& Kind)
{
    TStringList pairs;
    Budget_dm::GetProfileKey(KeyFields, DataSet, &pairs);
    TNDataStore obligations;
    obligations.SetProviderName(QString::fromLatin1(LimitObligationsProvider));
    ApplyPairs(&obligations, pairs);
    // Set after the key pairs, so that Kind decides this param even if the profile key should hold
    // the same name.
    obligations.GetParam(QStringLiteral("OBLIGATION_KIND")).SetAsString(Kind);
    obligations.Open();
    return obligations.GetRecordCount() == 0;
}

void ProcessResult(const IXMLDOMElement& Root, IClientObject*, TShowMethods ShowMethods)
{
    if (!Root)
        throw ENError(QStringLiteral("Сервер вернул некорректный ответ"));
    Servintf::TServerMessages messages = Servintf::CollectMessages(Root);
    if (ShowMethods.testFlag(smDefault)) {
        // Blank texts are dropped first, so a list holding nothing else opens no empty box.
        messages.Warnings.removeAll(QString());
        messages.Infos.removeAll(QString());
        if (!messages.Warnings.isEmpty())
            Utils::ShowMessage(messages.Warnings.join(CRLF), MB_OK | MB_ICONWARNING);
        if (!messages.Infos.isEmpty())
            Utils::ShowMessage(messages.Infos.join(CRLF), MB_OK | MB_ICONINFORMATION);
    }
    // The throw comes last because it leaves the function: raised earlier, it would keep the
    // warnings and information from being shown.
    if (!messages.Errors.isEmpty())
        throw ENError(messages.Errors.join(CRLF));
}

} // namespace Expbudget_utils

namespace Expbudget_utils {

int GetMaskWidthOnCanvas(const QString& RefName, const QFont& Font)
{
    const QString mask = Budgetcodeutils::GetCodeMask(RefName);
    // A code of zeros is measured, so the width depends on the mask and the font and not on any
    // real code.
    const QString code = mask.isEmpty() ? QStringLiteral("0000")
                                        : Budgetcodeutils::FormatCode(mask, Budgetcodeutils::GetZeroCode(mask));
    return Services::TextMetrics()->textWidth(Font, code);
}

int GetMaxMaskWidthOnCanvas(const QString& RefName, const QFont& Font) { return GetMaskWidthOnCanvas(RefName, Font); }

} // namespace Expbudget_utils

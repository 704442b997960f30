/*
 * Asks the server for an estimate's XML, tests request flags, and supplies captions, owner paths,
 * mask matching and the locking of a grant editor. The routines keep no state between calls: each
 * works on the data set, element or editor it is handed, apart from the server request and the
 * default grant looked up through the data modules. The two data set tests share one cell lookup
 * and read the row through the store behind the data set. Only the grant routine changes what it
 * is given; a failed estimate read raises, while a failed cell lookup just answers false.
 */
#include "reference/PlanDoc_Utils.h"

#include "Brondal/Fields.h"
#include "Brondal/NDataSet.h"
#include "Brondal/Nerror.h"
#include "Brondal/Servintf.h"
#include "Brondal/Utils.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Quarn2Veskar/Budgtreeutils.h"
#include "Quarn2Veskar/Client_dm.h"
#include "Quarn2Veskar/Expressions.h"
#include "Veskar/ReferenceEdit.h"
#include "Veskar/Std_dm.h"
#include "Veskar/SysDM.h"
#include "rtl/Component.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <deque>

// ---- shared routines ----------------------------------------------------------

namespace {

// The store cell of the data set's current row; false when there is none.
bool CurrentStoreCell(TNDataSet* DataSet, const QString& FieldName, TNDataStore*& Store, int& Field, int& Record)
{
    // The output arguments are usable only after a true result; on false some may be unset or hold
    // -1.
    Store = DataSet ? DataSet->DataStore() : nullptr;
    if (!Store)
        return false;
    Field = Store->GetFieldIndex(FieldName);
    return Field >= 0 && Store->GetByRowID(DataSet->GetRowID(), Record);
}

}

namespace PlanDoc_Utils {

IXMLDOMElement LoadEstimate(qint64 ID, Currency)
{
    IXMLDOMDocument doc = NewDocument();
    IXMLDOMElement request = doc.appendChild(doc.createElement(QStringLiteral("REFERENCE")));
    request.setAttribute(QStringLiteral("ref_name"), QStringLiteral("ESTIMATE"));
    request.setAttribute(QStringLiteral("action"), QStringLiteral("read"));
    request.setAttribute(QStringLiteral("ID"), ID);
    // An empty answer, or a root that is no record (no ID), means the server
    // did not return the estimate.
    const auto notReturned = [ID] { return ENError(QStringLiteral("Сервер не вернул бланк расходов (ID = %1)").arg(ID), -1); };
    // Blank text is tested before parsing, so an empty answer is reported with the estimate's ID.
    const QString text = Servintf::ExecXML(request);
    if (text.trimmed().isEmpty())
        throw notReturned();
    IXMLDOMElement estimate = Servintf::ParseResult(text).documentElement();
    if (!estimate || !estimate.hasAttribute(QStringLiteral("ID")))
        throw notReturned();
    return estimate;
}

bool HasNewRequestLine(TNDataSet* DataSet)
{
    TNDataStore* store = nullptr;
    int field = -1;
    int record = -1;
    if (!CurrentStoreCell(DataSet, QStringLiteral("REQUEST_FLAG"), store, field, record))
        return false;
    // A value that does not convert to a number counts as 0, hence as no request.
    return VarToInt64Def(store->GetValue(field, record), 0) > 0;
}

bool HasRequestTerm(const QString& Term, TNDataSet* DataSet)
{
    TNDataStore* store = nullptr;
    int field = -1;
    int record = -1;
    if (!CurrentStoreCell(DataSet, QStringLiteral("REQUEST_FLAG_LIM"), store, field, record))
        return false;
    // Pos counts from 1 and gives 0 when the text is absent, so a match at the very start still
    // passes.
    return Pos(Term, store->GetAsString(field, record)) > 0;
}

bool IsRequestLine(const IXMLDOMElement& Element)
{
    return Utils::GetIntAttr(Element, QStringLiteral("REQUEST_FLAG")) > 0;
}

QString GetFieldCaption(const QString& FieldName, const QString& DefaultCaption)
{
    static const std::pair<const char*, const char*> captions[] = {
        {"FINANCE_AMT", "Финансирование"},
        {"EXPTREASURY_AMT", "Расход по ЛС"},
        {"EXPCASH_AMT", "Кассовый расход"},
        {"DEMANDED_AMT", "Истребовано"},
        {"BILLPAYABLE_AMT", "Кредиторская задолженность по БО"},
        {"EXPORG_AMT", "Расход"},
    };
    // Names match exactly, case included; the Cyrillic captions need fromUtf8, since Latin-1
    // decoding would garble them.
    for (const auto& [name, caption] : captions)
        if (FieldName == QLatin1String(name))
            return QString::fromUtf8(caption);
    return DefaultCaption;
}

bool VarIsEmptyStr(const Variant& Value)
{
    return Trim(VarToStr(Value)).isEmpty();
}

void SetGroupPurposefulgrantMask(const TRule* Rule, TDBReferenceEdit* Edit, bool aIsReadOnly)
{
    // These defaults hold without a rule or for kind 0: the caller's lock stays, a grant is
    // required, and id -1 means that no grant is fixed.
    bool readOnly = aIsReadOnly;
    bool required = true;
    qint64 id = -1;
    if (Rule) {
        switch (Rule->Purposefulgrant_kind) {
        case 0:
            break;
        case 1:
            readOnly = true;
            required = false;
            id = Rule->GetDefPurposefulGrantId();
            break;
        case 2:
            readOnly = true;
            required = false;
            // When the rule's own id does not convert, its default grant is used.
            id = VarToInt64Def(Rule->Purposefulgrant_id, Rule->GetDefPurposefulGrantId());
            break;
        default:
            readOnly = false;
            required = false;
            id = 0;
            break;
        }
    }
    TField* field = Edit ? Edit->Field() : nullptr;
    if (!field)
        return;
    Edit->SetReadOnly(readOnly);
    field->SetRequired(required);
    // An id of 0 or more overwrites the field, while -1 only fills an empty one with the budget's
    // default grant, keeping a grant already chosen.
    if (id >= 0)
        field->SetAsString(QString::number(id));
    else if (id == -1 && field->AsString().isEmpty())
        field->SetAsString(QString::number(ClientDM->GetDefPurposefulGrant(SysDM->BudgetID())));
}

QString GetOwnerPath(const TComponent* Component)
{
    if (!Component)
        return QString();
    QString path = Component->Name() + QLatin1Char('.');
    for (const TComponent* owner = Component->Owner(); owner; owner = owner->Owner())
        path.prepend(owner->Name() + QLatin1Char('.'));
    // Every name was added with a dot, so "Main.Grid." loses its last character and becomes
    // "Main.Grid".
    path.chop(1);
    return path;
}

bool MatchStr(const QString& Value, const QString& Mask, QChar Wildcard)
{
    qsizetype i = 0;
    for (; i < Value.size() && i < Mask.size(); ++i)
        if (Mask[i] != Wildcard && Mask[i] != Value[i])
            return false;
    // Both strings must be used up: with wildcard "*", "0104" fits "01*4", but "010" stops at 3 of
    // 4 and fails. Two empty strings match.
    return i == Value.size() && i == Mask.size();
}

}

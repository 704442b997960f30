/*
 * Serves planning reference data from cached views and works out which version, variant or
 * permission applies. The constructor builds stores and views from a form definition and binds the
 * named ones to members; Init then sets the query parameters, and CacheLoaded registers the OKVED
 * store as a code type, which the destructor takes back. The lookup methods read the views, so
 * they depend on that sequence. TPlanningDMRef hands out an installed module or, without one, a
 * module made on first use.
 */
#include "reference/Planning_DM.h"

#include "Brondal/DataModuleDef.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Brondal/Servintf.h"
#include "Brondal/Utils.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Veskar/SysDM.h"
#include "rtl/SysUtils.h"

#include <QSet>

namespace {

const QString Definition = QStringLiteral(":/forms/Planning_DM.xml");
const QString BudgetParam = QStringLiteral("BUDGET_ID");
const QString DirectionProvider = QStringLiteral("PL_DIRECTION");
const QString IdField = QStringLiteral("ID");

// Stores whose BUDGET_ID the module leaves empty.
const QSet<QString>& WithoutBudget()
{
    static const QSet<QString> providers{QStringLiteral("PL_OBJPROP"),           QStringLiteral("PLANINDOCTYPE"),
                                         QStringLiteral("PLPFP_SRCTYPE"),        QStringLiteral("PL_CORRFACTOR_CAPTION"),
                                         QStringLiteral("PLANINNORMASSIGNKIND"), QStringLiteral("PL_FAIP_OBJ")};
    return providers;
}

template <class T>
T* Named(const TComponent* owner, const char* name)
{
    // A component of another class gives a null pointer, not an error, so a mismatch with the
    // definition shows up only where the member is used.
    return dynamic_cast<T*>(owner->FindComponent(QString::fromLatin1(name)));
}

// A lookup's text result as a number; Default for Null and for what is no number.
qint64 IdOf(const Variant& value, qint64 Default = 0)
{
    return StrToInt64Def(VarToStr(value), Default);
}

} // namespace

TPlanningDM::TPlanningDM(TComponent* owner)
    : TStdCachedDM(owner)
{
    SetName(QStringLiteral("PlanningDM"));
    // The components must exist before Named can find them, so the definition is built first.
    // FStores is kept for Init, which goes through the stores.
    DataModuleDef::TBuilt built = DataModuleDef::Build(this, Definition);
    FStores = std::move(built.Stores);
    FViews = std::move(built.Views);
    ndsPlLawAct = Named<TNDataStore>(this, "ndsPlLawAct");
    cdsPlLawAct = Named<TNDataSet>(this, "cdsPlLawAct");
    ndsPlDirection = Named<TNDataStore>(this, "ndsPlDirection");
    cdsPlDirection = Named<TNDataSet>(this, "cdsPlDirection");
    ndsPlPermission = Named<TNDataStore>(this, "ndsPlPermission");
    cdsPlPermission = Named<TNDataSet>(this, "cdsPlPermission");
    SpVerTree = Named<TNDataStore>(this, "SpVerTree");
    cdsSpVerTree = Named<TNDataSet>(this, "cdsSpVerTree");
    SpVariant = Named<TNDataStore>(this, "SpVariant");
    cdsSpVariant = Named<TNDataSet>(this, "cdsSpVariant");
    ndsIBVer = Named<TNDataStore>(this, "ndsIBVer");
    cdsIBVer = Named<TNDataSet>(this, "cdsIBVer");
    OKVED = Named<TNDataStore>(this, "OKVED");
    OnCheckForDataStoreChanged = [this](TNDataStore* store, const TNChangeData& changes) {
        return CheckForDataStoreChanged(store, changes);
    };
}

TPlanningDM::~TPlanningDM()
{
    // Another module may have registered its own store since; the entry is cleared only while it
    // still points at this one.
    if (Budgetcodeutils::GetCodeTypeStore(QStringLiteral("OKVED")) == OKVED)
        Budgetcodeutils::RegisterCodeType(QStringLiteral("OKVED"), nullptr, true);
}

void TPlanningDM::Init(ICacheManager* Manager)
{
    TStdCachedDM::Init(Manager);
    const QString budget = QString::number(Manager ? Manager->BudgetID() : 0);
    for (TNDataStore* store : FStores) {
        const QString& provider = store->ProviderName();
        // The direction store is left out here because its parameters depend on the planning mode
        // and are set together below.
        if (provider == DirectionProvider || WithoutBudget().contains(provider))
            continue;
        if (TNParam* param = store->Params().Find(BudgetParam))
            param->SetAsString(budget);
    }
    TNParams& direction = ndsPlDirection->Params();
    // Each branch sets or clears all three parameters, so a second Init in the other mode leaves
    // no leftovers. Full planning selects by budget; otherwise the financial year is passed and
    // the budget is left empty.
    if (IsFullPlannig()) {
        direction.GetParam(BudgetParam).SetAsString(budget);
        direction.GetParam(QStringLiteral("FINYEAR")).Clear();
        direction.GetParam(QStringLiteral("DISABLE_SECURITY_CHECK")).Clear();
    } else {
        direction.GetParam(BudgetParam).Clear();
        direction.GetParam(QStringLiteral("FINYEAR")).SetAsString(QString::number(SysDM->FinYear()));
        direction.GetParam(QStringLiteral("DISABLE_SECURITY_CHECK")).SetAsString(QStringLiteral("1"));
    }
}

void TPlanningDM::CacheLoaded(ICacheManager* Manager)
{
    TStdCachedDM::CacheLoaded(Manager);
    Budgetcodeutils::RegisterCodeType(QStringLiteral("OKVED"), OKVED, true);
}

bool TPlanningDM::IsFullPlannig()
{
    // Asks the server on each call. An answer without a root element or with a VALUE other than
    // "1" counts as no.
    const IXMLDOMDocument answer = Servintf::ParseResult(Servintf::ExecXML(QStringLiteral("<PUBLIC action=\"is_full_planning\"/>")));
    const IXMLDOMElement root = answer.documentElement();
    return root && Utils::GetAttrValue(root, QStringLiteral("VALUE")) == QLatin1String("1");
}

qint64 TPlanningDM::GetActualVerTreeID(const QString& aOwner)
{
    // The field names joined by semicolons and the values in the array must be in the same order.
    // No match gives 0.
    return IdOf(cdsSpVerTree->Lookup(QStringLiteral("OWNER;ACTUAL_FLAG"), VarArrayOf({Variant(aOwner), Variant(QStringLiteral("1"))}), IdField));
}

qint64 TPlanningDM::GetApprovedVerTreeID(const QString& aOwner)
{
    return IdOf(cdsSpVerTree->Lookup(QStringLiteral("OWNER;APPROVED"), VarArrayOf({Variant(aOwner), Variant(QStringLiteral("1"))}), IdField));
}

// The unnamed arguments play no part in the result; these wrappers only fix the owner text.
qint64 TPlanningDM::GetActualExpVerTreeeID(qint64, bool) { return GetActualVerTreeID(QStringLiteral("EXPENSE")); }
qint64 TPlanningDM::GetActualIncVerTreeeID(qint64, bool) { return GetActualVerTreeID(QStringLiteral("INCOME")); }
qint64 TPlanningDM::GetActualSrcVerTreeeID(qint64, bool) { return GetActualVerTreeID(QStringLiteral("SOURCE")); }
qint64 TPlanningDM::GetApprovedExpVerTreeID() { return GetApprovedVerTreeID(QStringLiteral("EXPENSE")); }
qint64 TPlanningDM::GetApprovedIncVerTreeID() { return GetApprovedVerTreeID(QStringLiteral("INCOME")); }
qint64 TPlanningDM::GetApprovedSrcVerTreeID() { return GetApprovedVerTreeID(QStringLiteral("SOURCE")); }

qint64 TPlanningDM::GetActualIBVerID()
{
    return IdOf(cdsIBVer->Lookup(QStringLiteral("ACTIVE_FLAG"), Variant(QStringLiteral("1")), IdField));
}

qint64 TPlanningDM::GetActualUsersVariantID(const QString& aOwner)
{
    return IdOf(cdsSpVariant->Lookup(QStringLiteral("SYSUSER_ID;OWNER;ACTUAL_FLAG"),
                                     VarArrayOf({Variant(SysDM->SysUserID()), Variant(aOwner), Variant(QStringLiteral("1"))}),
                                     IdField));
}

QString TPlanningDM::GetPermissionCodeByDirectionID(qint64 plDirectionID)
{
    const Variant permission = cdsPlDirection->Lookup(IdField, Variant(plDirectionID), QStringLiteral("PL_PERMISSION_ID"));
    if (permission.IsNull())
        return QString();
    return VarToStr(cdsPlPermission->Lookup(IdField, permission, QStringLiteral("CODE_CAPTION")));
}

QString TPlanningDM::GetPermissionCodeCaptionByDirectionID(qint64 plDirectionID)
{
    // Reads the views of the module PlanningDM refers to, which need not be this one. The blank is
    // added even when the code or the caption is empty.
    TPlanningDM* module = PlanningDM;
    const Variant permission = module->cdsPlDirection->Lookup(IdField, Variant(plDirectionID), QStringLiteral("PL_PERMISSION_ID"));
    if (permission.IsNull())
        return QString();
    return VarToStr(module->cdsPlPermission->Lookup(IdField, permission, QStringLiteral("CODE_CAPTION"))) + QLatin1Char(' ')
           + VarToStr(module->cdsPlPermission->Lookup(IdField, permission, QStringLiteral("CAPTION")));
}

int TPlanningDM::GetPlPermissionAccessToPpo(qint64 ID)
{
    const Variant mode = cdsPlPermission->Lookup(IdField, Variant(QString::number(ID)), QStringLiteral("ACCESS_MODE"));
    return StrToIntDef(VarToStr(mode), 0);
}

qint64 TPlanningDM::GetMnRefDefaultValue(TNDataSet* cds)
{
    // Here -1, not 0, says that there is no default, whether the data set, the IS_DEFAULT field or
    // a marked row is missing.
    if (!cds || !cds->FindField(QStringLiteral("IS_DEFAULT")))
        return -1;
    return IdOf(cds->Lookup(QStringLiteral("IS_DEFAULT"), Variant(1), IdField), -1);
}

bool TPlanningDM::CheckForDataStoreChanged(TNDataStore*, const TNChangeData& ChangeData)
{
    // One row with a Kind below 4 is enough; an empty list or only higher kinds gives false.
    for (const TNChangeRow& change : ChangeData)
        if (change.Kind < 4)
            return true;
    return false;
}

// ---- the global ---------------------------------------------------------------

namespace {
TPlanningDM* g_Installed = nullptr;
}

TPlanningDM* TPlanningDMRef::Get()
{
    // An installed module comes first. The built-in one is created only when it is first needed,
    // and it remains as the fallback after InstallPlanningDM(nullptr).
    if (g_Installed)
        return g_Installed;
    static TPlanningDM* builtIn = new TPlanningDM;   // lives as long as the process
    return builtIn;
}

const TPlanningDMRef PlanningDM;

void InstallPlanningDM(TPlanningDM* Module)
{
    // Only the pointer is stored: the previous module is not deleted here, and pointers taken
    // earlier do not follow the change.
    g_Installed = Module;
}

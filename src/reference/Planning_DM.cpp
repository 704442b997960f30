#include "reference/Planning_DM.h"

#include "Brondal/Fields.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"

#include <initializer_list>

namespace {

struct TStoreField
{
    const char* Name;
    TNDataType Type;
    int Size = 0;
};

constexpr int DefaultTextSize = 255;

// A store read whole from its provider, indexed on ID; ID and VERSION are
// always fetched.
TNDataStore* NewStore(TComponent* owner, const char* name, const char* provider, bool headersUtilized,
                      std::initializer_list<TStoreField> fields, std::initializer_list<const char*> params = {})
{
    auto* store = new TNDataStore(owner);
    store->SetName(QString::fromLatin1(name));
    store->SetProviderName(QString::fromLatin1(provider));
    store->SetIndexFields(QStringLiteral("ID"));
    store->SetPacketSize(-1);
    store->HeadData().Add(QStringLiteral("RECORD_COUNT"), dtLong);
    store->SetHeadersUtilized(headersUtilized);
    for (const TStoreField& f : fields) {
        const int size = f.Type == dtString && f.Size == 0 ? DefaultTextSize : f.Size;
        TNFieldDataItem& item = store->FieldData().Add(QString::fromLatin1(f.Name), f.Type, size);
        const QLatin1String fieldName(f.Name);
        item.FetchRequired = fieldName == QLatin1String("ID") || fieldName == QLatin1String("VERSION");
    }
    store->IndexDefs().Add(QStringLiteral("ID"));
    for (const char* param : params)
        store->Params().Add(QString::fromLatin1(param));
    return store;
}

// A view over the store, indexed on ID, with one persistent field per store field.
TNDataSet* NewView(TComponent* owner, const char* name, TNDataStore* store)
{
    auto* view = new TNDataSet(owner);
    view->SetName(QString::fromLatin1(name));
    view->SetValidateRequiredFields(true);
    const TNFieldData& defs = store->FieldData();
    for (int i = 0; i < defs.Count(); ++i) {
        const TNFieldDataItem& def = defs.Items(i);
        switch (def.DataType()) {
        case dtLong:
            view->AddField<TLargeintField>(def.Name(), fkData, owner);
            break;
        case dtCurrency:
            view->AddField<TBCDField>(def.Name(), fkData, owner);
            break;
        case dtBCD:
            view->AddField<TFMTBCDField>(def.Name(), fkData, owner);
            break;
        case dtDateTime:
            view->AddField<TDateTimeField>(def.Name(), fkData, owner);
            break;
        default:
            view->AddField<TWideStringField>(def.Name(), fkData, owner)->SetSize(def.Size());
            break;
        }
    }
    view->SetDataStore(store);
    view->SetIndexFieldNames(QStringLiteral("ID"));
    return view;
}

TPlanningDM* BuiltIn()
{
    static TPlanningDM* module = new TPlanningDM;   // lives as long as the process
    return module;
}

} // namespace

TPlanningDM::TPlanningDM(TComponent* owner)
    : TComponent(owner)
{
    SetName(QStringLiteral("PlanningDM"));
    ndsPlLawAct = NewStore(this, "ndsPlLawAct", "PL_LAWACT", true,
                           {{"ID", dtLong}, {"VERSION", dtLong}, {"PL_LAWACTTYPE_ID", dtLong},
                            {"ACT_DATE", dtDateTime}, {"ACT_NUMBER", dtString, 20}, {"CAPTION", dtString},
                            {"START_DATE", dtDateTime}, {"END_DATE", dtDateTime},
                            {"PL_LAWWRITER_ID_LIST", dtString}, {"PL_LAWACTTYPE_NAME", dtString},
                            {"SORT_CODE", dtString}, {"PPO_ID", dtLong}});
    cdsPlLawAct = NewView(this, "cdsPlLawAct", ndsPlLawAct);

    ndsPlDirection = NewStore(this, "ndsPlDirection", "PL_DIRECTION", false,
                              {{"ID", dtLong}, {"VERSION", dtLong}, {"PL_PERMISSION_ID", dtLong},
                               {"KFSR_CODE", dtString, 15}, {"KCSR_CODE", dtString, 15}, {"KVR_CODE", dtString, 15},
                               {"KESR_CODE", dtString, 15}, {"KADMR_CODE", dtString, 15}, {"KDF_CODE", dtString, 15},
                               {"KDE_CODE", dtString, 15}, {"KDR_CODE", dtString, 15}, {"FSR_ID", dtLong}},
                              {"BUDGET_ID", "FINYEAR", "DISABLE_SECURITY_CHECK"});
    cdsPlDirection = NewView(this, "cdsPlDirection", ndsPlDirection);

    ndsPlPermission = NewStore(this, "ndsPlPermission", "PL_PERMISSION", true,
                               {{"ID", dtLong}, {"VERSION", dtLong}, {"CODE", dtString}, {"CAPTION", dtString},
                                {"DESCRIPTION", dtString}, {"CODE_BUDGLEVEL", dtString},
                                {"CODE_PLAN_DIRECT_GROUP_ID", dtLong}, {"CODE_NUMBER", dtString},
                                {"CODE_CAPTION", dtString}, {"PPO_ID", dtLong}, {"CLOSE_DATE", dtDateTime},
                                {"ACCESS_MODE", dtLong}, {"PARENT_ID", dtLong}});
    ndsPlPermission->SetAllowChangeData(true);
    cdsPlPermission = NewView(this, "cdsPlPermission", ndsPlPermission);
}

TPlanningDM::~TPlanningDM() = default;

TPlanningDM* PlanningDM = BuiltIn();

void InstallPlanningDM(TPlanningDM* Module)
{
    PlanningDM = Module ? Module : BuiltIn();
}

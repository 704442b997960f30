#pragma once
// The planning reference data module: 110 cached stores of the planning
// dictionaries, each filled from one server provider by the host's cache
// manager, and 93 views over them, laid down in forms/Planning_DM.xml. The
// module sets the stores' params (Init), registers the activity classifier as
// a code type once the cache is loaded, and answers a handful of lookups.
//
// `PlanningDM` is the global instance the host assigns. A built-in, empty
// instance serves until then, so a lookup without a host finds nothing.

#include "Veskar/StdCachedDM.h"

class TNDataSet;
class TNDataStore;

class TPlanningDM : public TStdCachedDM
{
public:
    explicit TPlanningDM(TComponent* owner = nullptr);
    ~TPlanningDM() override;
    QString ClassName() const override { return QStringLiteral("TPlanningDM"); }

    // Inherited step, then "OKVED" becomes the dictionary of code type "OKVED".
    void CacheLoaded(ICacheManager* Manager) override;

    // Asks the server whether the budget is planned in full: <PUBLIC action="is_full_planning"/>.
    bool IsFullPlannig();

    // Version trees of an owner ("EXPENSE", "INCOME", "SOURCE"): the ID of the
    // actual (approved) one; 0 when none.
    qint64 GetActualVerTreeID(const QString& aOwner);
    qint64 GetApprovedVerTreeID(const QString& aOwner);
    // The arguments are the host's and are not used.
    qint64 GetActualExpVerTreeeID(qint64 EstID = 0, bool aParentMode = false);
    qint64 GetActualIncVerTreeeID(qint64 EstID = 0, bool aParentMode = false);
    qint64 GetActualSrcVerTreeeID(qint64 EstID = 0, bool aParentMode = false);
    qint64 GetApprovedExpVerTreeID();
    qint64 GetApprovedIncVerTreeID();
    qint64 GetApprovedSrcVerTreeID();
    // The active investment-budget version; 0 when none.
    qint64 GetActualIBVerID();
    // The current user's actual variant of an owner; 0 when none.
    qint64 GetActualUsersVariantID(const QString& aOwner);

    // The permission code of an expenditure obligation; empty when it has no permission.
    QString GetPermissionCodeByDirectionID(qint64 plDirectionID);
    // Code, a blank and caption of that permission; reads the global PlanningDM.
    QString GetPermissionCodeCaptionByDirectionID(qint64 plDirectionID);
    // ACCESS_MODE of a permission; 0 when none.
    int GetPlPermissionAccessToPpo(qint64 ID);
    // The ID of the data set's row with IS_DEFAULT = 1; -1 without such a field or row.
    qint64 GetMnRefDefaultValue(TNDataSet* cds);
    // True when a change row's kind is below 4 (a local insert, edit or delete).
    bool CheckForDataStoreChanged(TNDataStore* DataStore, const TNChangeData& ChangeData);

    // The stores and views the lookups and the planning routines read.
    TNDataStore* ndsPlLawAct;
    TNDataSet* cdsPlLawAct;
    TNDataStore* ndsPlDirection;
    TNDataSet* cdsPlDirection;
    TNDataStore* ndsPlPermission;
    TNDataSet* cdsPlPermission;
    TNDataStore* SpVerTree;
    TNDataSet* cdsSpVerTree;
    TNDataStore* SpVariant;
    TNDataSet* cdsSpVariant;
    TNDataStore* ndsIBVer;
    TNDataSet* cdsIBVer;
    TNDataStore* OKVED;

    // Every store and view, in definition order.
    const std::vector<TNDataStore*>& Stores() const { return FStores; }
    const std::vector<TNDataSet*>& Views() const { return FViews; }

protected:
    // The cache manager's budget into BUDGET_ID (Algorithms: the exceptions and
    // the obligations' branch); reads no store.
    void Init(ICacheManager* Manager) override;

private:
    std::vector<TNDataStore*> FStores;
    std::vector<TNDataSet*> FViews;
};

// `PlanningDM->...` reads the installed module, or the built-in empty one,
// made on first use. Installing nullptr goes back to the built-in instance
// (test isolation). The installed module is not owned here.
struct TPlanningDMRef
{
    TPlanningDM* operator->() const { return Get(); }
    operator TPlanningDM*() const { return Get(); }
    static TPlanningDM* Get();
};
extern const TPlanningDMRef PlanningDM;
void InstallPlanningDM(TPlanningDM* Module);

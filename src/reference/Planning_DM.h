#pragma once
// The planning reference data module: cached stores of the planning
// dictionaries, each filled from one server provider by the host's cache
// manager, and a view over each. This holds the stores the shared planning
// routines read (law acts, expenditure obligations and their permissions);
// the module's other stores, its Init and its lookups join them here.
//
// `PlanningDM` is the global instance the host assigns. A built-in, empty
// instance serves until then, so a lookup without a host finds nothing.

#include "rtl/Component.h"

class TNDataSet;
class TNDataStore;

class TPlanningDM : public TComponent
{
public:
    explicit TPlanningDM(TComponent* owner = nullptr);
    ~TPlanningDM() override;
    QString ClassName() const override { return QStringLiteral("TPlanningDM"); }

    // Law acts ("PL_LAWACT").
    TNDataStore* ndsPlLawAct;
    TNDataSet* cdsPlLawAct;
    // Expenditure obligations ("PL_DIRECTION").
    TNDataStore* ndsPlDirection;
    TNDataSet* cdsPlDirection;
    // Permissions of the obligations ("PL_PERMISSION").
    TNDataStore* ndsPlPermission;
    TNDataSet* cdsPlPermission;
};

// Never null; installing nullptr goes back to the built-in instance (test
// isolation). The installed module is not owned here.
extern TPlanningDM* PlanningDM;
void InstallPlanningDM(TPlanningDM* Module);

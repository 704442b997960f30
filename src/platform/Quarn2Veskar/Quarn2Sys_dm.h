#pragma once
// The budget client's system data module: module availability and the user's
// rights over budget amounts, as the host's session knows them.
// `Quarn2SysDM` is the global instance: a built-in one (everything off) serves
// until the host installs its own.

class TQuarn2SysDM
{
public:
    // The cash-forecast (limit-document) module is available.
    bool LimDocModuleEnabled() const { return FLimDocModuleEnabled; }
    // The user may change allocations (the DISTRIB_AMT columns).
    bool CanChangeAssign() const { return FCanChangeAssign; }
    // The user may change limits (the ASSIGN_AMT columns).
    bool CanChangeLimit() const { return FCanChangeLimit; }
    // Changing the budget group, or the memorial group, of lines is denied.
    bool DenyGroupBudget() const { return FDenyGroupBudget; }
    bool DenyGroupMem() const { return FDenyGroupMem; }

    void SetLimDocModuleEnabled(bool Value) { FLimDocModuleEnabled = Value; }
    void SetCanChangeAssign(bool Value) { FCanChangeAssign = Value; }
    void SetCanChangeLimit(bool Value) { FCanChangeLimit = Value; }
    void SetDenyGroupBudget(bool Value) { FDenyGroupBudget = Value; }
    void SetDenyGroupMem(bool Value) { FDenyGroupMem = Value; }

    void Reset() { *this = TQuarn2SysDM(); }

private:
    bool FLimDocModuleEnabled = false;
    bool FCanChangeAssign = false;
    bool FCanChangeLimit = false;
    bool FDenyGroupBudget = false;
    bool FDenyGroupMem = false;
};

// Never null; installing nullptr goes back to the built-in instance.
extern TQuarn2SysDM* Quarn2SysDM;
void InstallQuarn2SysDM(TQuarn2SysDM* Module);

#pragma once
// TEstimateFilter: the two questions the estimates tree asks of every estimate
// row. Visible: the user's filter (the panel) and the host's invisible kinds;
// the tree's data set filters by it. Enabled: the host's restrictions, read
// once from the Init text; a row that fails may be shown but not chosen.
// Filter (the framework's hook) is both. Rows are compared as texts.

#include "Veskar/Filter.h"
#include "documents/EstimateParams.h"

#include <QString>
#include <array>

class TNDataStore;
class TNRowRef;

class TEstimateFilter : public TFilter {
public:
    TEstimateFilter(const QString& Params, qint64 BudgetID, TNDataStore* DataStore);

    // The host's keys (Init text); NAME=VALUE lists and bare words.
    void Restore(const QString& Params);
    // The user filter's keys; every key is read, so an absent one resets its field.
    void Merge(const QString& Params);

    void Visible(TNDataStore* DataStore, const TNRowRef& Row, bool& Accept) const;
    void Enabled(TNDataStore* DataStore, const TNRowRef& Row, bool& Accept) const;
    void Filter(TNDataStore* DataStore, const TNRowRef& Row, bool& Accept) override;

    // The store's column of FieldName; raises "Не найдено поле "<name>"".
    static int getCheckFieldIndex(const TNDataStore* DataStore, const QString& FieldName);

    qint64 BudgetID() const { return FBudgetID; }
    void SetBudgetID(qint64 Value) { FBudgetID = Value; }
    bool ActualOnly() const { return FActualOnly; }
    bool InterBudgTrans() const { return FInterBudgTrans; }
    void SetInterBudgTrans(bool Value) { FInterBudgTrans = Value; }
    int AccTypesReadOnly() const { return FAccTypesReadOnly; }
    const TIdList& UserFilterOrgAccTypeIDs() const { return FUserFilterOrgAccTypeID_List; }
    const QString& InitParams() const { return FInitParams; }

private:
    enum TColumn {
        cID,
        cPARENT_ID,
        cBUDGET_ID,
        cESTKIND_ID,
        cACTUAL_FLAG,
        cORG_ID,
        cESTYPE,
        cFACE_ACC,
        cINTER_BUDG_TRANS_FLAG,
        cBUDGET_TYPE,
        cDIRECT_APPR_POF_FLAG,
        cUSE_FIN_FLAG,
        cACCEPT_FLAG,
        cUPPER70N,
        cACCESS_MODE,
        cColumnCount
    };
    void SetInitParams() { Restore(FInitParams); }
    bool HasChildRows(TNDataStore* DataStore, const TNRowRef& Row) const;
    QString AccountType(const TNRowRef& Row) const;

    qint64 FBudgetID;
    TIdList FParentID_OnlyList;
    TIdList FParentID_OR_DirectApprFlagChecked_OnlyList;
    TIdList FEstID_OnlyList;
    TIdList FEstKindID_OnlyList;
    TIdList FVEstKindID_ExcludeList;
    TIdList FFaceAccID;
    TIdList FEstKindID_ExcludeList;
    TIdList FUseFin_flag_OnlyList;
    TIdList FOrgID_OnlyList;
    TIdList FOrgAccTypeID_OnlyList;
    int FAccTypesReadOnly = 0;
    TIdList FAcceptFlag_OnlyList;
    TIdList FDirectApprPofFlag_OnlyList;
    TIdList FActualFlag_OnlyList;
    bool FLowestOnly = false;
    bool FActualOnly = false;
    bool FUpper70nOnly = false;
    TIdList FUserFilterOrgID_List;
    TIdList FUserFilterEstKindID_List;
    TIdList FUserFilterOrgAccTypeID_List;
    int FEstType = -1;
    bool FEstKindRevers = false;
    QString FInitParams;
    int FBudgetType = 0;
    bool FInterBudgTrans = false;
    bool FTransfertEnabledOnly = false;
    std::array<int, cColumnCount> FColumns{};
};

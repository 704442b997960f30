/*
 * Decides for an estimate row whether it passes the user's filter and whether the host lets it be
 * chosen. The constructor reads the host's keys and resolves the columns by name once, so the row
 * tests work with plain indexes; Merge later replaces the user's part. Visible narrows the answer
 * it is handed, while Enabled starts a fresh one, which fixes their order in Filter. Values are
 * compared as exact texts, and an empty list sets no restriction.
 */
#include "documents/EstimateTree_Filter.h"

#include "Brondal/NDataStore.h"
#include "Quarn2Veskar/Quarn2Std_dm.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

namespace {
// The order must match TColumn, because the constructor pairs the two by position: cORG_ID is 5
// and so is "ORG_ID" here. A name out of place would make the tests read another column without
// any error.
const char* const kColumnNames[] = {
    "ID",
    "PARENT_ID",
    "BUDGET_ID",
    "ESTKIND_ID",
    "ACTUAL_FLAG",
    "ORG_ID",
    "ESTYPE",
    "FACE_ACC",
    "INTER_BUDG_TRANS_FLAG",
    "BUDGET_TYPE",
    "DIRECT_APPR_POF_FLAG",
    "USE_FIN_FLAG",
    "ACCEPT_FLAG",
    "UPPER70N",
    "ACCESS_MODE",
};

const QString kOne = QStringLiteral("1");
} // namespace

TEstimateFilter::TEstimateFilter(const QString& Params, qint64 BudgetID, TNDataStore* DataStore)
    : FBudgetID(BudgetID), FInitParams(Params)
{
    SetInitParams();
    for (int c = 0; c < cColumnCount; ++c)
        FColumns[size_t(c)] = getCheckFieldIndex(DataStore, QString::fromLatin1(kColumnNames[c]));
}

int TEstimateFilter::getCheckFieldIndex(const TNDataStore* DataStore, const QString& FieldName)
{
    // A null store gives -1 as well and raises the same error, so a constructed filter holds a
    // valid index for every column.
    const int index = DataStore ? DataStore->GetFieldIndex(FieldName) : -1;
    if (index < 0)
        throw Exception(QStringLiteral("Не найдено поле \"") + FieldName + QLatin1Char('"'));
    return index;
}

void TEstimateFilter::Restore(const QString& Params)
{
    const TEstimateParams p(Params);
    p.ReadList(QStringLiteral("PARENT_LIST"), FParentID_OnlyList);
    p.ReadList(QStringLiteral("PARENT_LIST_OR_DIRECTAPPRFLAG_CHECKED"),
               FParentID_OR_DirectApprFlagChecked_OnlyList);
    p.ReadList(QStringLiteral("ESTIMATE_LIST"), FEstID_OnlyList);
    p.ReadList(QStringLiteral("ESTKIND_ID"), FEstKindID_OnlyList);
    p.ReadList(QStringLiteral("ESTKIND_ID_EXCLUDE"), FEstKindID_ExcludeList);
    p.ReadList(QStringLiteral("ESTKIND_ID_INVISIBLE"), FVEstKindID_ExcludeList);
    p.ReadList(QStringLiteral("USEFIN_FLAG"), FUseFin_flag_OnlyList);
    p.ReadList(QStringLiteral("ORG_ID"), FOrgID_OnlyList);
    p.ReadList(QStringLiteral("ORGACCTYPE_ID"), FOrgAccTypeID_OnlyList);
    p.ReadList(QStringLiteral("ACCEPT_FLAG"), FAcceptFlag_OnlyList);
    p.ReadList(QStringLiteral("DIRECT_APPR_POF_FLAG"), FDirectApprPofFlag_OnlyList);
    p.ReadList(QStringLiteral("ACTUAL_FLAG"), FActualFlag_OnlyList);
    // Flags count here only as bare words, so "ACTUAL" sets the flag and "ACTUAL=1" does not.
    // Merge reads ACTUAL and INTER_BUDG_TRANS_FLAG the other way round.
    FLowestOnly = p.HasWord(QStringLiteral("LOWEST"));
    FActualOnly = p.HasWord(QStringLiteral("ACTUAL"));
    FUpper70nOnly = p.HasWord(QStringLiteral("UPPER70N"));
    p.ReadList(QStringLiteral("USERFILTER_ORG_ID_LIST"), FUserFilterOrgID_List);
    p.ReadList(QStringLiteral("USERFILTER_FACE_ACC_ID_LIST"), FFaceAccID);
    p.ReadList(QStringLiteral("USERFILTER_ORGACCTYPE_ID_LIST"), FUserFilterOrgAccTypeID_List);
    FAccTypesReadOnly = p.IntValue(QStringLiteral("AccTypesReadOnly"), 0);
    p.ReadList(QStringLiteral("USERFILTER_ESTKIND_ID_LIST"), FUserFilterEstKindID_List);
    FEstKindRevers = p.HasWord(QStringLiteral("USERFILTER_ESKINDREVERS"));
    FInterBudgTrans = p.HasWord(QStringLiteral("INTER_BUDG_TRANS_FLAG"));
    FTransfertEnabledOnly = p.HasWord(QStringLiteral("TRANSFERT_ENABLED"));
    FEstType = p.IntValue(QStringLiteral("USERFILTER_ESTYPE"), -1);
    FBudgetType = p.IntValue(QStringLiteral("USERFILTER_BUDGETTYPE"), 0);
}

void TEstimateFilter::Merge(const QString& Params)
{
    const TEstimateParams p(Params);
    p.ReadList(QStringLiteral("USERFILTER_ORG_ID_LIST"), FUserFilterOrgID_List);
    p.ReadList(QStringLiteral("USERFILTER_ORGACCTYPE_ID_LIST"), FUserFilterOrgAccTypeID_List);
    p.ReadList(QStringLiteral("USERFILTER_FACE_ACC_ID_LIST"), FFaceAccID);
    p.ReadList(QStringLiteral("USERFILTER_ESTKIND_ID_LIST"), FUserFilterEstKindID_List);
    // The flags in this method need the form NAME=1; a bare word or any other value clears them.
    FEstKindRevers = p.Value(QStringLiteral("USERFILTER_ESTKINDREVERS")) == kOne;
    FEstType = p.IntValue(QStringLiteral("USERFILTER_ESTYPE"), -1);
    FActualOnly = p.Value(QStringLiteral("ACTUAL")) == kOne;
    // Without the key the budget becomes -1, which Visible takes as no restriction by budget.
    FBudgetID = p.Int64Value(QStringLiteral("USERFILTER_BUDGET_ID"), -1);
    FBudgetType = p.IntValue(QStringLiteral("USERFILTER_BUDGETTYPE"), 0);
    FInterBudgTrans = p.Value(QStringLiteral("INTER_BUDG_TRANS_FLAG")) == kOne;
}

QString TEstimateFilter::AccountType(const TNRowRef& Row) const
{
    // The columns hold no account type, so it is looked up from the row's FACE_ACC.
    return QUARN2StdDM->GetOrgAccTypeID(Row[FColumns[cFACE_ACC]]);
}

void TEstimateFilter::Visible(TNDataStore*, const TNRowRef& Row, bool& Accept) const
{
    auto col = [&](TColumn c) { return Row[FColumns[size_t(c)]]; };
    Accept = Accept && (FBudgetID < 0 || col(cBUDGET_ID) == QString::number(FBudgetID));
    Accept = Accept &&
             (FVEstKindID_ExcludeList.IsEmpty() || !FVEstKindID_ExcludeList.Has(col(cESTKIND_ID)));
    Accept = Accept && (!FActualOnly || col(cACTUAL_FLAG) == kOne);
    Accept = Accept && (FUserFilterOrgID_List.IsEmpty() || FUserFilterOrgID_List.Has(col(cORG_ID)));
    Accept = Accept && (FFaceAccID.IsEmpty() || FFaceAccID.Has(col(cFACE_ACC)));
    // -1 switches this test off, so 0 remains usable as a type to filter by. For the budget type
    // below, 0 and less mean no restriction.
    Accept = Accept && (FEstType == -1 || col(cESTYPE) == QString::number(FEstType));
    Accept = Accept && (FUserFilterOrgAccTypeID_List.IsEmpty() ||
                        FUserFilterOrgAccTypeID_List.Has(AccountType(Row)));
    // With the list "3,5", a row of kind 3 passes normally and is refused when reversed, while
    // kind 4 does the opposite. An empty list must skip this block, or the plain form would refuse
    // every row.
    if (Accept && !FUserFilterEstKindID_List.IsEmpty()) {
        const bool listed = FUserFilterEstKindID_List.Has(col(cESTKIND_ID));
        Accept = FEstKindRevers ? !listed : listed;
    }
    Accept = Accept && (!FInterBudgTrans || col(cINTER_BUDG_TRANS_FLAG) == kOne);
    Accept = Accept && (FBudgetType <= 0 || col(cBUDGET_TYPE) == QString::number(FBudgetType));
}

void TEstimateFilter::Enabled(TNDataStore* DataStore, const TNRowRef& Row, bool& Accept) const
{
    auto col = [&](TColumn c) { return Row[FColumns[size_t(c)]]; };
    auto inList = [&](const TIdList& list, TColumn c) {
        return list.IsEmpty() || list.Has(col(c));
    };
    // Assigned, not combined with the incoming value: whatever Accept held before the call is
    // lost.
    Accept = inList(FParentID_OnlyList, cPARENT_ID);
    // A row whose parent is not listed still passes when its DIRECT_APPR_POF_FLAG is 1; an
    // unreadable flag counts as 0.
    Accept = Accept && (FParentID_OR_DirectApprFlagChecked_OnlyList.IsEmpty() ||
                        FParentID_OR_DirectApprFlagChecked_OnlyList.Has(col(cPARENT_ID)) ||
                        StrToIntDef(col(cDIRECT_APPR_POF_FLAG), 0) == 1);
    Accept = Accept && inList(FEstID_OnlyList, cID);
    Accept = Accept && inList(FEstKindID_OnlyList, cESTKIND_ID);
    Accept = Accept &&
             (FOrgAccTypeID_OnlyList.IsEmpty() || FOrgAccTypeID_OnlyList.Has(AccountType(Row)));
    // The same list is tested in Visible, so a face account set by the user narrows both answers.
    Accept = Accept && inList(FFaceAccID, cFACE_ACC);
    Accept = Accept && !FEstKindID_ExcludeList.Has(col(cESTKIND_ID));
    Accept = Accept && inList(FUseFin_flag_OnlyList, cUSE_FIN_FLAG);
    Accept = Accept && inList(FOrgID_OnlyList, cORG_ID);
    Accept = Accept && inList(FAcceptFlag_OnlyList, cACCEPT_FLAG);
    Accept = Accept && inList(FDirectApprPofFlag_OnlyList, cDIRECT_APPR_POF_FLAG);
    Accept = Accept && inList(FActualFlag_OnlyList, cACTUAL_FLAG);
    // Needs an index search, which the short circuit spares for rows already refused.
    Accept = Accept && (!FLowestOnly || !HasChildRows(DataStore, Row));
    // The access mode is required whatever the parameters say; an empty or unreadable one counts
    // as 0 and refuses the row.
    Accept =
        Accept && (!FUpper70nOnly || col(cUPPER70N) == kOne) && StrToIntDef(col(cACCESS_MODE), 0) > 0;
    Accept = Accept && (!FTransfertEnabledOnly || col(cINTER_BUDG_TRANS_FLAG) == kOne);
}

void TEstimateFilter::Filter(TNDataStore* DataStore, const TNRowRef& Row, bool& Accept)
{
    Accept = true;
    Visible(DataStore, Row, Accept);
    // Enabled overwrites Accept, so calling it for a row Visible refused could let that row back
    // in.
    if (Accept)
        Enabled(DataStore, Row, Accept);
}

// The store holds every estimate fetched, whatever the data set shows.
bool TEstimateFilter::HasChildRows(TNDataStore* DataStore, const TNRowRef& Row) const
{
    // The row knows its store only as const, while the index calls need a mutable one; nothing is
    // changed through it.
    TNDataStore* store = DataStore ? DataStore : const_cast<TNDataStore*>(Row.Store());
    TNIndexDef* index = store->IndexDefs().FindKey(QStringLiteral("PARENT_ID;ID"));
    const QString id = Row[FColumns[cID]];
    // Searches by the first part of the key alone: for estimate 7 it looks for a row with
    // PARENT_ID 7. The parent is compared again below, so a position that does not belong to the
    // key is not taken for a child.
    const int position = index->FindByKey(QStringList{id});
    if (position < 0 || position >= index->Count())
        return false;
    return store->GetAsString(FColumns[cPARENT_ID], index->Get(position)) == id;
}

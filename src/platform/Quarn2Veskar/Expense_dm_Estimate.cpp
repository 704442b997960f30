// The estimate store and the estimate kinds of the expense data module.
#include "Brondal/Fields.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Quarn2Veskar/Expense_dm.h"

// Later calls return the same store, so the queries and cds_Estimate_ work on one set of rows.
// Opening is left to the caller.
TNDataStore* TExpenseDM::Estimate()
{
    if (FEstimateStore)
        return FEstimateStore.get();
    FEstimateStore = std::make_unique<TNDataStore>();
    FEstimateStore->SetName(QStringLiteral("Estimate"));
    FEstimateStore->SetProviderName(QStringLiteral("ESTIMATE"));
    // The getters find their columns by these names: ESTKIND_ID, FINSOURCE_ID and ORG_ID must stay
    // in the list, as must ID and PARENT_ID for the index searches.
    static const char* const kLongFields[] = {
        "ID",
        "VERSION",
        "BUDGET_ID",
        "ESTKIND_ID",
        "ORG_ID",
        "PARENT_ID",
        "ACCEPT_FLAG",
        "ACTUAL_FLAG",
        "TREASURY_FLAG",
        "MSGSITE_ID",
        "ACCESS_MODE",
        "READONLY",
        "USE_FIN_FLAG",
        "UPPER70N",
        "BUDGET_TYPE",
        "INTER_BUDG_TRANS_FLAG",
        "DIRECT_APPR_POF_FLAG",
        "FACE_ACC",
        "ESTYPE",
        "FINSOURCE_ID",
    };
    for (const char* name : kLongFields)
        FEstimateStore->FieldData().Add(QString::fromLatin1(name), dtLong);
    FEstimateStore->FieldData().Add(QStringLiteral("CAPTION"), dtString, 512);
    return FEstimateStore.get();
}

TNDataSet* TExpenseDM::cds_EstKind_()
{
    // CreateEstKinds makes the store and the data set together, so testing the data set covers
    // both.
    if (!FEstKind_cds)
        CreateEstKinds();
    return FEstKind_cds.get();
}

TNDataSet* TExpenseDM::cds_Estimate_()
{
    if (!FEstimate_cds) {
        FEstimate_cds = std::make_unique<TNDataSet>();
        FEstimate_cds->SetName(QStringLiteral("cds_Estimate_"));
        FEstimate_cds->AddField<TLargeintField>(QStringLiteral("ID"));
        FEstimate_cds->AddField<TStringField>(QStringLiteral("CAPTION"))->SetSize(512);
        FEstimate_cds->AddField<TLargeintField>(QStringLiteral("ESTKIND_ID"));
        // The row's ESTKIND_ID is matched with ID in the kinds, and that row's CAPTION is shown: a
        // row with kind 3 gets the caption of the kind whose ID is 3.
        auto* kind = FEstimate_cds->AddField<TStringField>(QStringLiteral("lkEstKindCaption"), fkLookup);
        kind->SetSize(100);
        // Makes and opens the kinds if nobody has asked for them yet, so the lookup has an open
        // data set behind it.
        kind->SetLookupDataSet(cds_EstKind_());
        kind->SetKeyFields(QStringLiteral("ESTKIND_ID"));
        kind->SetLookupKeyFields(QStringLiteral("ID"));
        kind->SetLookupResultField(QStringLiteral("CAPTION"));
        FEstimate_cds->SetDataStore(Estimate());
    }
    // Tested apart from the construction, so a data set that was closed in the meantime is opened
    // again.
    if (!FEstimate_cds->Active())
        FEstimate_cds->Open();
    return FEstimate_cds.get();
}

// The store is opened before the data set is attached and opened over it; both start without rows,
// which AddEstKind supplies.
void TExpenseDM::CreateEstKinds()
{
    FEstKindStore = std::make_unique<TNDataStore>();
    FEstKindStore->SetName(QStringLiteral("EstKind_ds"));
    FEstKindStore->FieldData().Add(QStringLiteral("ID"), dtLong);
    FEstKindStore->FieldData().Add(QStringLiteral("CAPTION"), dtString, 100);
    FEstKindStore->SetIndexFields(QStringLiteral("ID"));
    FEstKindStore->Open();
    FEstKind_cds = std::make_unique<TNDataSet>();
    FEstKind_cds->SetName(QStringLiteral("cds_EstKind_"));
    FEstKind_cds->AddField<TLargeintField>(QStringLiteral("ID"));
    FEstKind_cds->AddField<TStringField>(QStringLiteral("CAPTION"))->SetSize(100);
    FEstKind_cds->SetDataStore(FEstKindStore.get());
    FEstKind_cds->Open();
}

void TExpenseDM::AddEstKind(qint64 ID, const QString& Caption)
{
    // Called for its effect only: it guarantees that FEstKindStore exists.
    cds_EstKind_();
    // The cells follow the order in which the store's fields were added: ID, then CAPTION.
    FEstKindStore->AddRow(TNRow{QString::number(ID), Caption});
}

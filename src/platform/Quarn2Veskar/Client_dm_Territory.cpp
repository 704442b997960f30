// The territories dictionary of the client data module (declared in Client_dm.h).
#include "Quarn2Veskar/Client_dm.h"

#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"

TClientDM::TClientDM() = default;
TClientDM::~TClientDM() = default;

TNDataSet* TClientDM::cds_Territory_()
{
    if (!FTerritory) {
        FTerritoryStore = std::make_unique<TNDataStore>();
        FTerritoryStore->SetName(QStringLiteral("ds_Territory_"));
        FTerritoryStore->FieldData().Add(QStringLiteral("ID"), dtLong);
        FTerritoryStore->FieldData().Add(QStringLiteral("CAPTION"), dtString, 255);
        FTerritoryStore->SetIndexFields(QStringLiteral("ID"));
        FTerritory = std::make_unique<TNDataSet>();
        FTerritory->SetName(QStringLiteral("cds_Territory_"));
        FTerritory->AddField<TLargeintField>(QStringLiteral("ID"));
        FTerritory->AddField<TStringField>(QStringLiteral("CAPTION"))->SetSize(255);
        FTerritory->SetDataStore(FTerritoryStore.get());
    }
    if (!FTerritoryStore->Active())
        FTerritoryStore->Open();
    if (!FTerritory->Active())
        FTerritory->Open();
    return FTerritory.get();
}

void TClientDM::AddTerritory(qint64 ID, const QString& Caption)
{
    cds_Territory_();
    FTerritoryStore->AddRow(TNRow{QString::number(ID), Caption});
}

void TClientDM::ResetTerritories()
{
    FTerritory.reset();
    FTerritoryStore.reset();
}

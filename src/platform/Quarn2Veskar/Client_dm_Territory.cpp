// The dictionaries of the client data module (declared in Client_dm.h): the
// territories (ID, CAPTION) and the accounts (ID, ACCOUNT_NUMBER).
#include "Quarn2Veskar/Client_dm.h"

#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"

// Constructor and destructor are defined here, where TNDataStore and TNDataSet are complete types;
// the unique_ptr members cannot delete types the header only forward-declares.
TClientDM::TClientDM() = default;
TClientDM::~TClientDM() = default;

TNDataSet* TClientDM::TDictionary::Get(const QString& Name, const QString& TextField, int TextSize)
{
    // View stands for the whole pair: both objects are built on the first call, and later calls
    // ignore the arguments and reuse them. After Reset the next call builds an empty pair.
    if (!View) {
        Store = std::make_unique<TNDataStore>();
        Store->SetName(QStringLiteral("ds_") + Name + QLatin1Char('_'));
        Store->FieldData().Add(QStringLiteral("ID"), dtLong);
        Store->FieldData().Add(TextField, dtString, TextSize);
        Store->SetIndexFields(QStringLiteral("ID"));
        View = std::make_unique<TNDataSet>();
        View->SetName(QStringLiteral("cds_") + Name + QLatin1Char('_'));
        View->AddField<TLargeintField>(QStringLiteral("ID"));
        View->AddField<TStringField>(TextField)->SetSize(TextSize);
        View->SetDataStore(Store.get());
    }
    if (!Store->Active())
        Store->Open();
    if (!View->Active())
        View->Open();
    return View.get();
}

void TClientDM::TDictionary::Reset()
{
    // The view goes before the store it reads from. Pointers handed out by Get dangle after this.
    View.reset();
    Store.reset();
}

TNDataSet* TClientDM::cds_Territory_() { return FTerritory.Get(QStringLiteral("Territory"), QStringLiteral("CAPTION"), 255); }

void TClientDM::AddTerritory(qint64 ID, const QString& Caption)
{
    // Called for its side effect: it creates and opens the store that the next line dereferences.
    // The row's values follow the field order set in Get, ID first and text second.
    cds_Territory_();
    FTerritory.Store->AddRow(TNRow{QString::number(ID), Caption});
}

TNDataSet* TClientDM::cds_Account_() { return FAccount.Get(QStringLiteral("Account"), QStringLiteral("ACCOUNT_NUMBER"), 35); }

void TClientDM::AddAccount(qint64 ID, const QString& AccountNumber)
{
    cds_Account_();
    FAccount.Store->AddRow(TNRow{QString::number(ID), AccountNumber});
}

void TClientDM::ResetTerritories()
{
    FTerritory.Reset();
    FAccount.Reset();
}

#pragma once
// The budget client's data module: purposeful grants of the budgets, and the
// territories (ID, CAPTION) and accounts (ID, ACCOUNT_NUMBER) the grids look
// captions up in.
// `ClientDM` is the global instance: a built-in, empty one serves until the
// host installs its own; the host (or a test) fills it, module code reads it.

#include <QHash>
#include <QString>
#include <memory>

class TNDataStore;
class TNDataSet;

class TClientDM
{
public:
    TClientDM();
    virtual ~TClientDM();
    TClientDM(const TClientDM&) = delete;
    TClientDM& operator=(const TClientDM&) = delete;

    // The budget's default purposeful grant; 0 when the budget has none.
    virtual qint64 GetDefPurposefulGrant(qint64 BudgetID) const { return FDefGrants.value(BudgetID, 0); }
    // The grant's code text; empty for an unknown grant.
    virtual QString GetPurposefulgrantCode(qint64 ID) const { return FGrantCodes.value(ID); }

    void SetDefPurposefulGrant(qint64 BudgetID, qint64 GrantID) { FDefGrants.insert(BudgetID, GrantID); }
    void SetPurposefulgrantCode(qint64 ID, const QString& Code) { FGrantCodes.insert(ID, Code); }

    // Territories (ID, CAPTION), opened when closed.
    TNDataSet* cds_Territory_();
    void AddTerritory(qint64 ID, const QString& Caption);
    // Accounts (ID, ACCOUNT_NUMBER), opened when closed.
    TNDataSet* cds_Account_();
    void AddAccount(qint64 ID, const QString& AccountNumber);

    void Reset()
    {
        FDefGrants.clear();
        FGrantCodes.clear();
        ResetTerritories();
    }

private:
    void ResetTerritories();

    QHash<qint64, qint64> FDefGrants;
    QHash<qint64, QString> FGrantCodes;
    // An (ID, text) dictionary made on first use.
    struct TDictionary
    {
        TNDataSet* Get(const QString& Name, const QString& TextField, int TextSize);
        void Reset();
        std::unique_ptr<TNDataStore> Store;
        std::unique_ptr<TNDataSet> View;   // declared after its store: freed first
    };
    TDictionary FTerritory;
    TDictionary FAccount;
};

// Never null; installing nullptr goes back to the built-in instance.
extern TClientDM* ClientDM;
void InstallClientDM(TClientDM* Module);

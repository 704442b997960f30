#pragma once
// The budget client's standard data module: the organisation accounts and the
// account type of each (ID -> ORGACCTYPE_ID), which the estimate filters look
// up. `QUARN2StdDM` is the global instance: a built-in, empty one serves until
// the host installs its own; the host (or a test) fills it, module code reads it.

#include <QHash>
#include <QString>

class TQuarn2StdDM {
public:
    virtual ~TQuarn2StdDM() = default;

    // The account's ORGACCTYPE_ID as text; "" for an account without a type or unknown.
    virtual QString GetOrgAccTypeID(const QString& AccountID) const
    {
        return FAccTypes.value(AccountID);
    }
    void AddOrgAccount(qint64 ID, qint64 OrgAccTypeID)
    {
        FAccTypes.insert(QString::number(ID), QString::number(OrgAccTypeID));
    }

    void Reset() { FAccTypes.clear(); }

private:
    QHash<QString, QString> FAccTypes; // by the account ID's text
};

// Never null; installing nullptr goes back to the built-in instance.
extern TQuarn2StdDM* QUARN2StdDM;
void InstallQuarn2StdDM(TQuarn2StdDM* Module);

#pragma once
// The code dictionaries data module: one store per budget classification code
// dictionary (KCSR, KADM, KFSR, KDR, KDF, KVR, KDE, KDD, KDI, KES, KD, KI, KDT),
// each read for the budget in its BUDGET_ID param when a code tree activates
// it, and the code types with their tree masks: `CodeType` for one budget,
// `CodeTypeAll` as the server answers an empty BUDGET_ID, for mask lookups by
// name and budget. The stores are laid down in forms/Service_DM.xml.
//
// One instance lives in `ServiceDM`, made on first use (EnsureServiceDM) with
// the application object as owner.

#include "rtl/Component.h"

class TNDataSet;
class TNDataStore;

class TServiceDM : public TComponent
{
public:
    explicit TServiceDM(TComponent* owner = nullptr);
    ~TServiceDM() override;
    QString ClassName() const override { return QStringLiteral("TServiceDM"); }
    void AfterConstruction() override;

    // OnCreate: opens both code-type data sets (reads the code types).
    void DataModuleCreate(TComponent* Sender);

    // The first store of the module named Name, in any case; nullptr when none.
    TNDataStore* FindStore(const QString& Name) const;
    // The tree mask of a code type in a budget; empty when there is none.
    // "KADMR", "KADMI", "KADMD" read as "KADM", "KESR", "KESI", "KESD" as "KES".
    QString GetCodeMask(const QString& TypeName, qint64 BudgetId);
    TNDataStore* GetCodeTypeDataStore() const { return CodeType; }
    // Reads the code types of the budget into CodeType and opens cds_CodeType_.
    void ReloadCodeType(const QString& BudgetId);

    TNDataStore* CodeType;
    TNDataStore* CodeTypeAll;
    TNDataSet* cds_CodeType_;
    TNDataSet* cds_CodeTypeAll_;
};

// The instance; nullptr until first use.
extern TServiceDM* ServiceDM;
// ServiceDM, made first (owned by the application object) when it is nullptr.
TServiceDM* EnsureServiceDM();
// Frees the instance (tests).
void ResetServiceDM();

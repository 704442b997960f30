#pragma once
// TExpFilterFrame: the filter panel of the expense budget lines grid. It
// registers the filter keys of the lines stores over the budget-client base
// frame and adds the estimate-type, zero-line and current-budget params.
// The profile-driven layout of the classification editors is not built yet:
// every editor keeps its place.

#include "Quarn2Veskar/Linefilter_frame.h"

#include <QString>

class QComboBox;
class QLabel;
class TCheckBox;
class TReferenceEdit;

class TExpFilterFrame : public TCustomFilterFrame
{
    Q_OBJECT
public:
    explicit TExpFilterFrame(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("TExpFilterFrame"); }

    void Init(IClientObject* AObj, TNotifyEvent AOnFilterChange, TBeforeFilterChangeEvent AOnBeforeFilterChange) override;
    // The base frame's params plus ESTYPE (always present), NOT_NULL=1 when zero
    // lines are hidden and, unless the filter works across budgets, BUDGET_ID.
    QString GetFilterParams(TStrings* aList) override;

    // "" for "Все" or nothing chosen, else the item index minus 1.
    QString GetEstTypeStr() const;

    bool HideNullLines() const { return FHideNullLines; }
    void SetHideNullLines(bool Value) { FHideNullLines = Value; }

    // Controls (reference editors are non-visual components here).
    QLabel* Label8 = nullptr;
    TReferenceEdit* reRecipient = nullptr;
    TCheckBox* chbRecipient = nullptr;
    QLabel* Label9 = nullptr;
    TReferenceEdit* reEstimate = nullptr;
    TCheckBox* chbEstimate = nullptr;
    QLabel* EstKindListLabel = nullptr;
    TReferenceEdit* ESTKIND_ID = nullptr;
    TCheckBox* chbEstKind = nullptr;
    QLabel* LabelF = nullptr;
    TReferenceEdit* KFSR_CODE = nullptr;
    TCheckBox* chbKFSR = nullptr;
    QLabel* Label1 = nullptr;
    TReferenceEdit* KCSR_CODE = nullptr;
    TCheckBox* chbKCSR = nullptr;
    QLabel* Label3 = nullptr;
    TReferenceEdit* KVR_CODE = nullptr;
    TCheckBox* chbKVR = nullptr;
    QLabel* Label4 = nullptr;
    TReferenceEdit* KESR_CODE = nullptr;
    TCheckBox* chbKESR = nullptr;
    QLabel* Label5 = nullptr;
    TReferenceEdit* KADMR_CODE = nullptr;
    TCheckBox* chbKADMR = nullptr;
    QLabel* Label2 = nullptr;
    TReferenceEdit* KDF_CODE = nullptr;
    TCheckBox* chbKDF = nullptr;
    QLabel* Label6 = nullptr;
    TReferenceEdit* KDE_CODE = nullptr;
    TCheckBox* chbKDE = nullptr;
    QLabel* Label7 = nullptr;
    TReferenceEdit* KDR_CODE = nullptr;
    TCheckBox* chbKDR = nullptr;
    QLabel* lblPURPOSEFULGRANT = nullptr;
    TReferenceEdit* PURPOSEFULGRANT_ID = nullptr;
    TCheckBox* chkPURPOSEFULGRANT = nullptr;
    QLabel* Label11 = nullptr;
    TReferenceEdit* FSR_ID = nullptr;
    TCheckBox* chbFSR = nullptr;
    QLabel* lblEsType = nullptr;
    QComboBox* cbxEstype = nullptr;
    QLabel* lblTerritory = nullptr;
    TReferenceEdit* reTerritory = nullptr;
    TCheckBox* chkTerritory = nullptr;
    QLabel* Label10 = nullptr;
    TReferenceEdit* reOrg = nullptr;
    TCheckBox* chkOrg = nullptr;
    QLabel* lblBudget = nullptr;
    TReferenceEdit* reBudget = nullptr;
    TCheckBox* chbBudget = nullptr;
    QLabel* lblTerritoryRecipient = nullptr;
    TReferenceEdit* reTerritoryRecipient = nullptr;
    TCheckBox* chkTerritoryRecipient = nullptr;
    TCheckBox* chbDemandedHide = nullptr;

protected:
    void CreateFields() override;

private:
    // A label, a reference editor and its check box, in the panel's flow.
    TReferenceEdit* AddEditor(const QString& Name, const QString& LabelText, const QString& RefName,
                              const QString& KeyField, const QString& ResultField, QLabel*& Label, TCheckBox*& CheckBox,
                              const QString& CheckBoxName);

    bool FHideNullLines = false;
    int FNextColumn = 0;
};

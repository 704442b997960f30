#pragma once
// TExpFilterFrame: the filter panel of the expense budget lines grid. Over the
// budget-client base frame it registers the filter keys of the lines stores,
// lays the classification editors out by the budget profile "EXPENSE_KBK" (an
// unused coordinate takes no room), and adds the estimate-type, zero-line and
// current-budget params. The controls are its form definition's
// (forms/ExpFilter_Frame.ui).

#include "Quarn2Veskar/Linefilter_frame.h"

#include <QString>

#include "ui_ExpFilter_Frame.h"

class TExpFilterFrame : public TCustomFilterFrame, public Ui::TExpFilterFrame
{
    Q_OBJECT
public:
    explicit TExpFilterFrame(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("TExpFilterFrame"); }

    // True when the base filter is empty and the estimate type is "Все".
    bool GetIsEmpty() override;
    // The base flag, then the reference parameters of the code, grant and
    // financing-source editors: "MULTISELECT=1" or none.
    void SetMultiSelectKBK(bool Value) override;
    // CreateFields, the base Init, the profile layout, the captions; the budget
    // editor shows only when the filter works across budgets.
    void Init(IClientObject* AObj, TNotifyEvent AOnFilterChange, TBeforeFilterChangeEvent AOnBeforeFilterChange) override;
    // The base clear, the estimate type back to "Все" (with a change
    // notification for it), chbDemandedHide unchecked.
    void ClearFilter() override;
    // The base frame's params plus ESTYPE (always present), NOT_NULL=1 when
    // zero lines are hidden and, unless the filter works across budgets,
    // BUDGET_ID of the current budget. aList, when given, holds them too.
    QString GetFilterParams(TStrings* aList) override;
    // The same keys appended to the base text, for the host's category trees.
    QString GetFilterParamsForCategories();

    // "" for "Все" or nothing chosen, else the item index minus 1.
    QString GetEstTypeStr() const;

    bool HideNullLines() const { return FHideNullLines; }
    void SetHideNullLines(bool Value) { FHideNullLines = Value; }

    // Handlers of the form definition.
    void ESTKIND_IDRefToEdit(TCustomReferenceEdit* Sender, Variant& LookupResult, bool ToReference);
    void cbxEstypeChange(QObject* Sender);
    void FSR_IDKeyPress(TCustomReferenceEdit* Sender, QChar& Key);

protected:
    void CreateFields() override;

private:
    void LayoutClassification();
    void PlaceTerritory();

    bool FHideNullLines = false;
};

#pragma once
// TExpDocListForm: the budget client's list of expense documents. Over the
// framework's document list it adds the estimate filter (with the child
// estimates), the signature filter group (disabled and hidden until a list
// turns it on), the budget-code filter (one editor per code field of the
// "EXPENSE_KBK" profile, each a comma list of codes), the headers-mode switch
// and the line-marker field a list writes for each row.
//
// Store parameters added to the framework's:
//   ESTIMATE_ID          the estimates chosen (a comma list of IDs)
//   SHOW_CHILD_ESTIMATE  "1" with the child estimates, else "0"
//   SIGN_CNT, SIGN_ONLY_VALID  the signature filter, only while its group is enabled
//   <field>_LIST         the codes typed for a profile field, blanks and empty items dropped

#include "Veskar/StdDocListForm.h"

#include <vector>

class QGroupBox;
class TCheckBox;

class TExpDocListForm : public TStdDocListForm
{
    Q_OBJECT
public:
    explicit TExpDocListForm(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("TExpDocListForm"); }

    void SetDataStoreParams(TNDataStore* Store) override;
    void GridGetSortField(TNDBGrid* Sender, TField*& Field) override;
    // The editor of a profile field's codes; nullptr when the profile lacks it.
    QLineEdit* KBKFilterEdit(const QString& FieldName) const;

    // The headers-mode switch (auto-check; disabled and hidden as designed).
    TAction* act_HeadersMode = nullptr;
    // -1: a document of one line; 0/1: a line of a longer document, headers mode on/off.
    TField* cdsLineMarker = nullptr;
    QLabel* lbl_Estimate = nullptr;
    TReferenceEdit* fltr_Estimate = nullptr;
    TCheckBox* chk_ShowChildEstimate = nullptr;
    QGroupBox* grp_Signatures = nullptr;
    QLineEdit* fltr_SignCnt = nullptr;
    TCheckBox* chk_SignOnlyValid = nullptr;
    QWidget* pnl_KBKFilter = nullptr;

protected:
    void FormCreate() override;

private:
    void BuildKBKFilter();

    std::vector<std::pair<QString, QLineEdit*>> FKBKEdits;
};

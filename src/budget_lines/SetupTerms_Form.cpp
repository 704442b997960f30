/*
 * Builds the dialog from its generated layout and turns a click on OK or Cancel into mrOk or
 * mrCancel.
 */
#include "budget_lines/SetupTerms_Form.h"

#include "services/ModalRunner.h"

#include <QPushButton>

TSetupTermsForm::TSetupTermsForm(TComponent* owner, QWidget* parent) : TStdCustomForm(owner, parent)
{
    // Comes first because it creates the buttons connected below.
    setupUi(this);
    SetName(QStringLiteral("SetupTermsForm"));
    connect(OKButton, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

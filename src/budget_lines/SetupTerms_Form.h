#pragma once
// TSetupTermsForm: the plain dialog of the order and use of planning periods.
// The host fills TermsListBox, shows the dialog and reads the list back; the
// dialog has no behaviour of its own beyond OK and Cancel.

#include "Veskar/StdForms.h"

#include "ui_SetupTerms_Form.h"

class TSetupTermsForm : public TStdCustomForm, public Ui::TSetupTermsForm
{
    Q_OBJECT
public:
    explicit TSetupTermsForm(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("TSetupTermsForm"); }
};

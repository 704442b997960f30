#pragma once
// The period in which the annual cash plan is brought down to one budget line:
// 0 the system setting, 1 none, 2 quarter, 3 half-year, 4 nine months, 5 year.
// Reads and writes YEAR_LIM_PERIOD; OK ends the run with 1 at once.

#include "Veskar/StdForms.h"

#include "ui_YearLimitPeriods_Form.h"

class TfrmYearLimitPeriods : public TStdDocumentForm, private Ui::TfrmYearLimitPeriods
{
    Q_OBJECT
public:
    explicit TfrmYearLimitPeriods(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("TfrmYearLimitPeriods"); }

    using Ui::TfrmYearLimitPeriods::rgMain;

    // The chosen item's index.
    int YearLimPeriod() const { return rgMain->ItemIndex(); }

    void XMLToForm(const IXMLDOMElement& Element) override;
    void FormToXML(IXMLDOMElement& Element) override;
    // Only the modal result: the period is read through YearLimPeriod.
    void OkActionExecute(TComponent* Sender) override;
};

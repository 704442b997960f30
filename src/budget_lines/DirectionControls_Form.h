#pragma once
// The document classes for which entering an expenditure obligation is
// controlled, for one budget line or for all lines at once. Item i is the i-th
// class of Quarnconst::DirectionClasses and bit i of every mask. For all lines
// the items are three-state: checked when every line has the class, unchecked
// when none has it, mixed otherwise; the user switches an item between checked
// and unchecked only. Reads and writes DIRECTION_CONTROL; OK ends the run with 1.

#include "Veskar/StdForms.h"

#include "ui_DirectionControls_Form.h"

class TfrmDirectionControls : public TStdDocumentForm, private Ui::TfrmDirectionControls
{
    Q_OBJECT
public:
    explicit TfrmDirectionControls(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("TfrmDirectionControls"); }

    using Ui::TfrmDirectionControls::clbDirectionClasses;
    using Ui::TfrmDirectionControls::lblDirectionClasses;

    // Set by the lines grid before SetXMLData: classes set in all edited lines,
    // classes set in at least one of them, and whether all lines are edited.
    qint64 CheckedMask = 0;
    qint64 NotCheckedMask = 0;
    bool isDirectionControlAll = false;

    // The bits of the checked items.
    qint64 DirectionControl() const;
    // For all lines shows the two masks (Value unused); otherwise checks the items
    // of Value's bits and leaves the others as they are.
    void SetDirectionControl(qint64 Value);
    // The bits of the mixed items.
    qint64 GrayMask() const;

    void XMLToForm(const IXMLDOMElement& Element) override;
    void FormToXML(IXMLDOMElement& Element) override;
    void Save() override;
    void OkActionExecute(TComponent* Sender) override;

protected:
    void FormCreate() override;

private:
    qint64 MaskOf(int state) const;
};

#pragma once
// The host's KBK mask dialog: the mask editor frame over the document's eight
// segment masks, moved between the document element and the editors; the
// masks are also the dialog's form parameters.

#include "Veskar/StdDocDBForms.h"

class Tfr_StdKBKMaskEdit;

class TfrmStdKBKMaskEdit : public TStdSimpleDocDBForm
{
    Q_OBJECT
public:
    explicit TfrmStdKBKMaskEdit(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("TfrmStdKBKMaskEdit"); }

    void XMLToForm(const IXMLDOMElement& Element) override;
    void FormToXML(IXMLDOMElement& Element) override;
    void GetFormParams(TStrings& Params) override;
    void SetFormParams(const TStrings& Params) override;

    Tfr_StdKBKMaskEdit* fr_KBKMaskEdit;
};

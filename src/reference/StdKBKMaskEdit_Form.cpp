/*
 * Declares the eight mask fields on the document's store and dataset, shows the mask frame as the
 * dialog's content, and passes each load, save and parameter call to the base class first and then
 * to the frame.
 */
#include "reference/StdKBKMaskEdit_Form.h"

#include "Brondal/Fields.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "reference/StdKBKMaskEdit_Frame.h"

#include <QVBoxLayout>

TfrmStdKBKMaskEdit::TfrmStdKBKMaskEdit(TComponent* owner, QWidget* parent)
    : TStdSimpleDocDBForm(owner, parent)
{
    SetName(QStringLiteral("frmStdKBKMaskEdit"));
    SetCaption(QStringLiteral("Маска КБК"));
    const struct { const char* field; const char* label; } masks[] = {
        {"KFSR_MASK", "КФСР"},  {"KCSR_MASK", "КЦСР"},    {"KVR_MASK", "КВР"},      {"KESR_MASK", "КОСГУ"},
        {"KADMR_MASK", "КВСР"}, {"KDF_MASK", "Доп. ФК"}, {"KDE_MASK", "Доп. ЭК"}, {"KDR_MASK", "Доп. КР"},
    };
    for (const auto& m : masks) {
        const QString name = QString::fromLatin1(m.field);
        // The store and the dataset each get the field under the same name and with the same size
        // of 15, so a change of name or size has to reach both.
        str_Doc->FieldData().Add(name, dtString, 15);
        TField* field = cds_Doc_->AddField<TWideStringField>(name, fkData, this);
        field->SetName(QStringLiteral("cds_Doc_") + name);
        field->SetSize(15);
        field->SetDisplayLabel(QString::fromUtf8(m.label));
    }
    str_Doc->SetIndexFields(QStringLiteral("KFSR_MASK"));

    fr_KBKMaskEdit = Create<Tfr_StdKBKMaskEdit>(this, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fr_KBKMaskEdit);
}

void TfrmStdKBKMaskEdit::XMLToForm(const IXMLDOMElement& Element)
{
    TStdSimpleDocDBForm::XMLToForm(Element);
    fr_KBKMaskEdit->ReadKBKFromXML(Element);
}

void TfrmStdKBKMaskEdit::FormToXML(IXMLDOMElement& Element)
{
    // The base writes first, so for the mask attributes the frame's values are the ones that
    // remain in Element.
    TStdSimpleDocDBForm::FormToXML(Element);
    fr_KBKMaskEdit->WriteKBKToXML(Element);
}

void TfrmStdKBKMaskEdit::GetFormParams(TStrings& Params)
{
    TStdSimpleDocDBForm::GetFormParams(Params);
    fr_KBKMaskEdit->GetParams(&Params);
}

void TfrmStdKBKMaskEdit::SetFormParams(const TStrings& Params)
{
    TStdSimpleDocDBForm::SetFormParams(Params);
    fr_KBKMaskEdit->SetParams(&Params);
}

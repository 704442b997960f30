#pragma once
// The reference editor's non-visual model: which dictionary it shows, its key
// value and text, its edit mask and the conversion hook between the two.
// The widget adapts this model; code and tests drive the model directly.

#include "rtl/Component.h"
#include "rtl/MaskEdit.h"
#include "rtl/Variant.h"

#include <functional>

class TCustomReferenceEdit : public TComponent
{
public:
    // ToReference false: LookupResult holds the value and becomes the text to
    // show; true: it holds the typed text and becomes the value it stands for.
    using TRefToEditEvent = std::function<void(TCustomReferenceEdit* Sender, Variant& LookupResult, bool ToReference)>;

    explicit TCustomReferenceEdit(TComponent* owner = nullptr) : TComponent(owner) {}
    QString ClassName() const override { return QStringLiteral("TCustomReferenceEdit"); }

    // The dictionary (code type) the editor shows, such as "KFSR".
    const QString& RefName() const { return FRefName; }
    void SetRefName(const QString& Value) { FRefName = Value; }

    // Field names of the reference: the key, the shown result, and the field
    // whose value a committed text stands for.
    const QString& KeyField() const { return FKeyField; }
    void SetKeyField(const QString& Value) { FKeyField = Value; }
    const QString& ResultField() const { return FResultField; }
    void SetResultField(const QString& Value) { FResultField = Value; }
    const QString& LookupResultField() const { return FLookupResultField; }
    void SetLookupResultField(const QString& Value) { FLookupResultField = Value; }

    // The key value (several IDs arrive as one comma text). Setting the value
    // or the text from code does not run the hook.
    virtual Variant Value() const { return FValue; }
    virtual void SetValue(const Variant& Value) { FValue = Value; }
    // The text goes through the edit mask when one is set (rtl/MaskEdit.h):
    // Text has " " in empty positions, EditText the mask's blank character.
    QString Text() const { return FMaskModel.Text(); }
    void SetText(const QString& Value) { FMaskModel.SetText(Value); }
    QString EditText() const { return FMaskModel.EditText(); }
    bool Modified() const { return FMaskModel.Modified(); }

    const QString& EditMask() const { return FMaskModel.EditMask(); }
    void SetEditMask(const QString& Value) { FMaskModel.SetEditMask(Value); }
    // The editor's text and mask; the widget shows it and the user types into it.
    TMaskEditModel& MaskModel() { return FMaskModel; }
    bool ReadOnly() const { return FReadOnly; }
    virtual void SetReadOnly(bool Value)
    {
        FReadOnly = Value;
        FMaskModel.SetReadOnly(Value);
    }
    const QString& RefParams() const { return FRefParams; }
    void SetRefParams(const QString& Value) { FRefParams = Value; }

    const TRefToEditEvent& OnRefToEdit() const { return FOnRefToEdit; }
    void SetOnRefToEdit(TRefToEditEvent Handler) { FOnRefToEdit = std::move(Handler); }
    // Runs the hook when one is set.
    void DoRefToEdit(Variant& LookupResult, bool ToReference)
    {
        if (FOnRefToEdit)
            FOnRefToEdit(this, LookupResult, ToReference);
    }

private:
    QString FRefName;
    QString FKeyField = QStringLiteral("ID");
    QString FResultField = QStringLiteral("CAPTION");
    QString FLookupResultField = QStringLiteral("ID");
    Variant FValue = Variant::Null();
    TMaskEditModel FMaskModel;
    bool FReadOnly = false;
    QString FRefParams;
    TRefToEditEvent FOnRefToEdit;
};

class TReferenceEdit : public TCustomReferenceEdit
{
public:
    using TCustomReferenceEdit::TCustomReferenceEdit;
    QString ClassName() const override { return QStringLiteral("TReferenceEdit"); }
};

class TField;

// A reference editor bound to a data field.
class TDBReferenceEdit : public TCustomReferenceEdit
{
public:
    using TCustomReferenceEdit::TCustomReferenceEdit;
    QString ClassName() const override { return QStringLiteral("TDBReferenceEdit"); }

    const QString& DataField() const { return FDataField; }
    void SetDataField(const QString& Value) { FDataField = Value; }
    // The bound field; nullptr when the editor has none.
    TField* Field() const { return FField; }
    void SetField(TField* Value) { FField = Value; }

private:
    QString FDataField;
    TField* FField = nullptr;
};

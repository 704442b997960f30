#pragma once
// The field family of TNDataSet. A field is a component (owned by the form that
// declares it, or by its data set) bound to one data set. Data fields read and
// write the store column of the same name through the data set's current record;
// calculated fields hold what OnCalcFields puts into them; lookup fields show
// LookupResultField of the LookupDataSet row whose LookupKeyFields equal KeyFields.

#include "rtl/Component.h"
#include "rtl/Variant.h"

#include <QString>
#include <functional>

class TNDataSet;

enum TFieldKind { fkData, fkCalculated, fkLookup };
enum TFieldType {
    ftUnknown, ftString, ftWideString, ftWideMemo, ftInteger, ftLargeint,
    ftCurrency, ftBCD, ftFMTBcd, ftDateTime
};
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TField : public TComponent
{
public:
    explicit TField(TComponent* owner = nullptr);
    ~TField() override;
    QString ClassName() const override { return QStringLiteral("TField"); }
    virtual TFieldType DataType() const = 0;
    bool IsNumeric() const;

    // Definition
    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& name);
    // The caption; the field name when none was given.
    QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const QString& label) { FDisplayLabel = label; Changed(); }
    TFieldKind FieldKind() const { return FFieldKind; }
    void SetFieldKind(TFieldKind kind) { FFieldKind = kind; }
    bool Calculated() const { return FFieldKind == fkCalculated; }
    bool Lookup() const { return FFieldKind == fkLookup; }
    int Size() const { return FSize; }
    void SetSize(int size) { FSize = size; }
    int DisplayWidth() const { return FDisplayWidth > 0 ? FDisplayWidth : (FSize > 0 ? FSize : 10); }
    void SetDisplayWidth(int width) { FDisplayWidth = width; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible) { FVisible = visible; Changed(); }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    bool Required() const { return FRequired; }
    void SetRequired(bool required) { FRequired = required; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment alignment) { FAlignment = alignment; Changed(); }
    // Text of the value a new record starts with ("0"); empty = Null.
    const QString& DefaultExpression() const { return FDefaultExpression; }
    void SetDefaultExpression(const QString& text) { FDefaultExpression = text; }
    // Delphi number formats (",0.00;-,0.00;"); empty = the plain form.
    const QString& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString& format) { FDisplayFormat = format; Changed(); }
    const QString& EditFormat() const { return FEditFormat; }
    void SetEditFormat(const QString& format) { FEditFormat = format; }

    // Lookup definition
    TNDataSet* LookupDataSet() const { return FLookupDataSet; }
    void SetLookupDataSet(TNDataSet* dataSet) { FLookupDataSet = dataSet; }
    const QString& KeyFields() const { return FKeyFields; }
    void SetKeyFields(const QString& fields) { FKeyFields = fields; }
    const QString& LookupKeyFields() const { return FLookupKeyFields; }
    void SetLookupKeyFields(const QString& fields) { FLookupKeyFields = fields; }
    const QString& LookupResultField() const { return FLookupResultField; }
    void SetLookupResultField(const QString& field) { FLookupResultField = field; }

    // Binding: adds the field to the data set's field list (removes it from the old one).
    TNDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TNDataSet* dataSet);
    // Position in the data set's field list (-1 when unbound).
    int Index() const;

    // Values of the data set's active record. Writing needs edit or insert state
    // (calculated fields: inside OnCalcFields); a value that does not convert to
    // the field's type raises EConvertError naming the field. OnChange runs after
    // the value is set, with OldValue still readable.
    Variant Value() const;
    void SetValue(const Variant& value);
    // The stored value before the current edit (Null for a new record).
    Variant OldValue() const;
    bool IsNull() const { return Value().IsNull(); }
    void Clear() { SetValue(Variant::Null()); }
    QString AsString() const;
    void SetAsString(const QString& text);
    int AsInteger() const;
    void SetAsInteger(int value) { SetValue(Variant(value)); }
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 value) { SetValue(Variant(value)); }
    Currency AsCurrency() const;
    void SetAsCurrency(Currency value) { SetValue(Variant(value)); }
    TBcd AsBCD() const;
    void SetAsBCD(const TBcd& value) { SetValue(Variant(value)); }
    double AsFloat() const;
    void SetAsFloat(double value) { SetValue(Variant(value)); }
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime value) { SetValue(Variant(value)); }

    // The edit text (OnGetText with DisplayText false, else EditFormat or the plain form).
    QString Text() const;
    // Through OnSetText when bound, else AsString.
    void SetText(const QString& text);
    // The shown text (OnGetText with DisplayText true, else DisplayFormat).
    QString DisplayText() const;

    std::function<void(TField* sender)> OnChange;
    std::function<void(TField* sender, QString& text, bool displayText)> OnGetText;
    std::function<void(TField* sender, const QString& text)> OnSetText;

    // For the data set: the value converted to this field's type; raises EConvertError.
    virtual Variant Coerce(const Variant& value) const = 0;
    // The text of a value without the event handlers.
    virtual QString FormatValue(const Variant& value, bool display) const;

private:
    void Changed();

    QString FFieldName;
    QString FDisplayLabel;
    TFieldKind FFieldKind = fkData;
    int FSize = 0;
    int FDisplayWidth = 0;
    bool FVisible = true;
    bool FReadOnly = false;
    bool FRequired = false;
    TAlignment FAlignment = taLeftJustify;
    QString FDefaultExpression;
    QString FDisplayFormat;
    QString FEditFormat;
    TNDataSet* FLookupDataSet = nullptr;
    QString FKeyFields;
    QString FLookupKeyFields;
    QString FLookupResultField;
    TNDataSet* FDataSet = nullptr;

protected:
    void SetDefaultAlignment(TAlignment alignment) { FAlignment = alignment; }
};

// Variant of QString.
class TStringField : public TField
{
public:
    explicit TStringField(TComponent* owner = nullptr) : TField(owner) { SetSize(20); }
    QString ClassName() const override { return QStringLiteral("TStringField"); }
    TFieldType DataType() const override { return ftString; }
    Variant Coerce(const Variant& value) const override;
};

class TWideStringField : public TStringField
{
public:
    using TStringField::TStringField;
    QString ClassName() const override { return QStringLiteral("TWideStringField"); }
    TFieldType DataType() const override { return ftWideString; }
};

class TWideMemoField : public TStringField
{
public:
    explicit TWideMemoField(TComponent* owner = nullptr) : TStringField(owner) { SetSize(0); }
    QString ClassName() const override { return QStringLiteral("TWideMemoField"); }
    TFieldType DataType() const override { return ftWideMemo; }
};

// Variant of qint64.
class TLargeintField : public TField
{
public:
    explicit TLargeintField(TComponent* owner = nullptr) : TField(owner) { SetDefaultAlignment(taRightJustify); }
    QString ClassName() const override { return QStringLiteral("TLargeintField"); }
    TFieldType DataType() const override { return ftLargeint; }
    Variant Coerce(const Variant& value) const override;
};

// Variant of int (32 bits; a wider value raises EConvertError).
class TIntegerField : public TField
{
public:
    explicit TIntegerField(TComponent* owner = nullptr) : TField(owner) { SetDefaultAlignment(taRightJustify); }
    QString ClassName() const override { return QStringLiteral("TIntegerField"); }
    TFieldType DataType() const override { return ftInteger; }
    Variant Coerce(const Variant& value) const override;
};

// Variant of Currency.
class TCurrencyField : public TField
{
public:
    explicit TCurrencyField(TComponent* owner = nullptr) : TField(owner) { SetDefaultAlignment(taRightJustify); }
    QString ClassName() const override { return QStringLiteral("TCurrencyField"); }
    TFieldType DataType() const override { return ftCurrency; }
    Variant Coerce(const Variant& value) const override;
    QString FormatValue(const Variant& value, bool display) const override;
};

// The view of a store dtCurrency column: a Currency value, with precision and scale.
class TBCDField : public TCurrencyField
{
public:
    using TCurrencyField::TCurrencyField;
    QString ClassName() const override { return QStringLiteral("TBCDField"); }
    TFieldType DataType() const override { return ftBCD; }
    int Precision = 18;
};

// The view of a store dtBCD column: a TBcd value.
class TFMTBCDField : public TField
{
public:
    explicit TFMTBCDField(TComponent* owner = nullptr) : TField(owner) { SetDefaultAlignment(taRightJustify); }
    QString ClassName() const override { return QStringLiteral("TFMTBCDField"); }
    TFieldType DataType() const override { return ftFMTBcd; }
    Variant Coerce(const Variant& value) const override;
    QString FormatValue(const Variant& value, bool display) const override;
    int Precision = 38;
    int Scale = 0;   // 0 = keep the value's own scale
};

// Variant of TDateTime.
class TDateTimeField : public TField
{
public:
    using TField::TField;
    QString ClassName() const override { return QStringLiteral("TDateTimeField"); }
    TFieldType DataType() const override { return ftDateTime; }
    Variant Coerce(const Variant& value) const override;
    QString FormatValue(const Variant& value, bool display) const override;
};

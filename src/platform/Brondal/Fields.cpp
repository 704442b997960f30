/*
 * Fields hold no values of their own: reads and writes go to the data set they are bound to, and
 * the typed accessors convert what comes back. Each descendant supplies Coerce, which turns input
 * into its own type, Null or an EConvertError, and those with number or date formats also supply
 * FormatValue. Text and DisplayText format the current value first and then let OnGetText replace
 * the result.
 */
#include "Brondal/Fields.h"

#include "Brondal/NDataSet.h"
#include "rtl/SysUtils.h"

namespace {
[[noreturn]] void RaiseConvert(const TField* field, const Variant& value)
{
    // Both arguments are given in one arg call, so a value that itself contains "%2" is not
    // expanded. Cleared values and arrays appear as empty text.
    throw EConvertError(QStringLiteral("Недопустимое значение \"%1\" для поля \"%2\"")
                            .arg(VarIsClear(value) || value.IsArray() ? QString() : VarToStr(value), field->FieldName()));
}

bool IsClearOrBlank(const Variant& value)
{
    return VarIsClear(value) || (value.IsString() && value.AsString().trimmed().isEmpty());
}

// The plain number text in the current decimal separator.
QString LocalNumber(const QString& canonical)
{
    QString text = canonical;
    text.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
    return text;
}

// Number text as the user types it: either separator.
Variant NormalizeNumberText(const Variant& value)
{
    if (!value.IsString())
        return value;
    QString text = value.AsString().trimmed();
    // Grouping goes before the comma is turned into a point. With ',' as the thousand separator,
    // "1,234.5" becomes "1234.5"; the other order would give "1.234.5".
    text.remove(FormatSettings().ThousandSeparator);
    text.remove(QLatin1Char(' '));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return Variant(text);
}
} // namespace

TField::TField(TComponent* owner) : TComponent(owner) {}

TField::~TField()
{
    // The derived part is already destroyed here, so FieldRemoved must not call DataType or Coerce
    // on this field: both are pure virtual in TField.
    if (FDataSet)
        FDataSet->FieldRemoved(this);
}

bool TField::IsNumeric() const
{
    switch (DataType()) {
    case ftInteger: case ftLargeint: case ftCurrency: case ftBCD: case ftFMTBcd: return true;
    default: return false;
    }
}

void TField::SetFieldName(const QString& name)
{
    FFieldName = name;
    if (FDataSet)
        FDataSet->FieldPropertiesChanged();
}

// Called by the setters of label, visibility, alignment and display format; the others, such as
// SetReadOnly, change the field without telling the data set.
void TField::Changed()
{
    if (FDataSet)
        FDataSet->FieldPropertiesChanged();
}

void TField::SetDataSet(TNDataSet* dataSet)
{
    if (dataSet == FDataSet)
        return;
    if (FDataSet)
        FDataSet->FieldRemoved(this);
    // Set between the two calls, so the field still points to the old data set during FieldRemoved
    // and to the new one during FieldAdded.
    FDataSet = dataSet;
    if (FDataSet)
        FDataSet->FieldAdded(this);
}

int TField::Index() const
{
    if (!FDataSet)
        return -1;
    for (int i = 0; i < FDataSet->FieldCount(); ++i)
        if (FDataSet->Fields(i) == this)
            return i;
    return -1;
}

Variant TField::Value() const { return FDataSet ? FDataSet->FieldValue(this) : Variant::Null(); }

void TField::SetValue(const Variant& value)
{
    // Reading an unbound field gives Null, but writing one raises.
    if (!FDataSet)
        throw EDatabaseError(QStringLiteral("Поле \"%1\" не связано с набором данных").arg(FFieldName));
    FDataSet->SetFieldValue(this, value);
}

Variant TField::OldValue() const { return FDataSet ? FDataSet->FieldOldValue(this) : Variant::Null(); }

QString TField::AsString() const { return VarToStr(Value()); }
void TField::SetAsString(const QString& text) { SetValue(Variant(text)); }
// These accessors pass zero or an empty value as the fallback, so a result of 0 does not tell a
// stored zero from Null; test IsNull for that.
int TField::AsInteger() const { return Value().ToIntDef(0); }
qint64 TField::AsLargeInt() const { return Value().ToInt64Def(0); }
Currency TField::AsCurrency() const { return Value().ToCurrencyDef(Currency()); }
TBcd TField::AsBCD() const { return Value().ToBcdDef(TBcd()); }
double TField::AsFloat() const { return Value().ToDoubleDef(0); }
TDateTime TField::AsDateTime() const { return Value().ToDateTimeDef(TDateTime()); }

QString TField::FormatValue(const Variant& value, bool) const { return VarToStr(value); }

QString TField::Text() const
{
    QString text = FormatValue(Value(), false);
    if (OnGetText)
        OnGetText(const_cast<TField*>(this), text, false);
    return text;
}

void TField::SetText(const QString& text)
{
    // A handler replaces the default write, so it has to set the value itself.
    if (OnSetText)
        OnSetText(this, text);
    else
        SetAsString(text);
}

QString TField::DisplayText() const
{
    QString text = FormatValue(Value(), true);
    if (OnGetText)
        OnGetText(const_cast<TField*>(this), text, true);
    return text;
}

// ---- descendants ----------------------------------------------------------------

Variant TStringField::Coerce(const Variant& value) const
{
    // Blank text is not tested for here, unlike in the number and date fields: a string of spaces
    // stays a string.
    if (VarIsClear(value))
        return Variant::Null();
    if (value.IsArray())
        RaiseConvert(this, value);
    return Variant(VarToStr(value));
}

Variant TLargeintField::Coerce(const Variant& value) const
{
    if (IsClearOrBlank(value))
        return Variant::Null();
    qint64 v = 0;
    if (value.IsString() ? !TryStrToInt64(value.AsString(), v) : !value.TryToInt64(v))
        RaiseConvert(this, value);
    return Variant(v);
}

Variant TIntegerField::Coerce(const Variant& value) const
{
    if (IsClearOrBlank(value))
        return Variant::Null();
    qint64 v = 0;
    if (value.IsString() ? !TryStrToInt64(value.AsString(), v) : !value.TryToInt64(v))
        RaiseConvert(this, value);
    // Parsing in 64 bits first lets the range be checked before narrowing: 2147483648 parses,
    // exceeds the int maximum of 2147483647 and raises instead of wrapping.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        RaiseConvert(this, value);
    return Variant(int(v));
}

Variant TCurrencyField::Coerce(const Variant& value) const
{
    if (IsClearOrBlank(value))
        return Variant::Null();
    Currency c;
    if (!NormalizeNumberText(value).TryToCurrency(c))
        RaiseConvert(this, value);
    return Variant(c);
}

QString TCurrencyField::FormatValue(const Variant& value, bool display) const
{
    // Null shows as empty text, not as a zero amount.
    if (VarIsClear(value))
        return QString();
    const Currency c = value.ToCurrencyDef(Currency());
    const QString& format = display ? DisplayFormat() : EditFormat();
    if (!format.isEmpty())
        return FormatCurr(format, c);
    return LocalNumber(CurrToStr(c));
}

Variant TFMTBCDField::Coerce(const Variant& value) const
{
    if (IsClearOrBlank(value))
        return Variant::Null();
    TBcd b;
    if (!NormalizeNumberText(value).TryToBcd(b))
        RaiseConvert(this, value);
    // With Scale 2, a value of 1.5 at scale 1 is rescaled to 1.50.
    if (Scale > 0 && b.Scale() != Scale)
        b = b.Rescaled(Scale);
    return Variant(b);
}

QString TFMTBCDField::FormatValue(const Variant& value, bool display) const
{
    if (VarIsClear(value))
        return QString();
    const TBcd b = value.ToBcdDef(TBcd());
    const QString& format = display ? DisplayFormat() : EditFormat();
    if (!format.isEmpty())
        return FormatBcd(format, b);
    return LocalNumber(BcdToStr(b));
}

Variant TDateTimeField::Coerce(const Variant& value) const
{
    if (IsClearOrBlank(value))
        return Variant::Null();
    TDateTime d;
    if (!value.TryToDateTime(d))
        RaiseConvert(this, value);
    return Variant(d);
}

QString TDateTimeField::FormatValue(const Variant& value, bool display) const
{
    if (VarIsClear(value))
        return QString();
    const TDateTime d = value.ToDateTimeDef(TDateTime());
    const QString& format = display ? DisplayFormat() : EditFormat();
    if (!format.isEmpty())
        return FormatDateTime(format, d);
    // The plain form has the date only; showing a time of day takes a DisplayFormat or EditFormat.
    return DateToStr(d);
}

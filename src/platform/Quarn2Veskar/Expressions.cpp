#include "Quarn2Veskar/Expressions.h"

QString TXMLValueAccessor::GetAsString(const QString& FieldName)
{
    const QString text = FElement.attribute(FieldName);
    return text.isNull() ? QString(QLatin1String("")) : text;
}

Variant TFieldValueExpression::Evaluate(TAbstractValueAccessor* Accessor, int)
{
    return Accessor ? Accessor->GetValue(FFieldName) : Variant::Null();
}

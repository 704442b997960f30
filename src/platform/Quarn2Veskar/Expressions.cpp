/*
 * Lets calculated fields read and write values by name over an XML element, a store row or a data
 * set. TCalcField evaluates its expression through an accessor and writes the result back through
 * that same accessor. The store row accessor collects writes in memory, answers later reads from
 * them and sends them to the store only on Save, whereas the data set accessor writes to the field
 * at once.
 */
#include "Quarn2Veskar/Expressions.h"

#include "Brondal/NDataSet.h"

#include "Brondal/NDataStore.h"

QString TXMLValueAccessor::GetAsString(const QString& FieldName)
{
    const QString text = FElement.attribute(FieldName);
    // A missing attribute comes back as an empty but non-null string, so callers see one form of
    // "no value".
    return text.isNull() ? QString(QLatin1String("")) : text;
}

Variant TFieldValueExpression::Evaluate(TAbstractValueAccessor* Accessor, int)
{
    // Without an accessor the result is Null; the row number plays no part in a plain field value.
    return Accessor ? Accessor->GetValue(FFieldName) : Variant::Null();
}

// ---- store rows -------------------------------------------------------------------

TDataStoreRowAccessor::TDataStoreRowAccessor(TNDataStore* Store, int RecordIndex)
    : FStore(Store), FRecordIndex(RecordIndex)
{
}

QString TDataStoreRowAccessor::Cell(int FieldIndex) const
{
    // FDirty has to be tested first: the two vectors get their size only on the first write, and
    // indexing them before that would run out of bounds.
    if (FDirty && FWritten[size_t(FieldIndex)])
        return FValues[size_t(FieldIndex)].ToString();
    return FStore->GetItem(FieldIndex, FRecordIndex);
}

Variant TDataStoreRowAccessor::GetValue(const QString& FieldName)
{
    const int index = FStore->GetFieldIndex(FieldName);
    if (index < 0)
        return Variant::Null();
    // A pending write hides the stored value, so a calculation sees the results of earlier ones
    // before Save.
    if (FDirty && FWritten[size_t(index)])
        return FValues[size_t(index)];
    return FStore->GetValue(index, FRecordIndex);
}

QString TDataStoreRowAccessor::GetAsString(const QString& FieldName)
{
    const int index = FStore->GetFieldIndex(FieldName);
    if (index < 0)
        return QString(QLatin1String(""));
    const QString text = Cell(index);
    return text.isNull() ? QString(QLatin1String("")) : text;
}

void TDataStoreRowAccessor::SetAsString(const QString& FieldName, const QString& Value)
{
    const int index = FStore->GetFieldIndex(FieldName);
    if (index < 0)
        return;
    // The first write since creation or the last Save sizes both buffers to the field count and
    // clears old marks, so values already saved are not sent again.
    if (!FDirty) {
        FValues.assign(size_t(FStore->FieldCount()), Variant());
        FWritten.assign(size_t(FStore->FieldCount()), false);
        FDirty = true;
    }
    // Empty text is kept as Null, so writing "" clears the cell.
    FValues[size_t(index)] = Value.isEmpty() ? Variant::Null() : Variant(Value);
    FWritten[size_t(index)] = true;
}

void TDataStoreRowAccessor::Save()
{
    if (!FDirty)
        return;
    // All pending values go in one call, with FWritten marking the fields that were set. The flag
    // drops only afterwards, so if the update throws, the writes stay pending.
    FStore->UpdateRowValues(FRecordIndex, FValues, FWritten, nullptr);
    FDirty = false;
}

// ---- calculated fields ---------------------------------------------------------------

TCalcField::TCalcField(QString Name, QString Caption, TFieldValueExpression* Expression)
    : FName(std::move(Name)), FCaption(std::move(Caption)), FExpression(Expression)
{
}

// The field owns its expression, so one expression object must not be given to two fields.
TCalcField::~TCalcField() { delete FExpression; }

void TCalcField::Evaluate(TAbstractValueAccessor* Accessor, int RowID)
{
    const Variant value = FExpression ? FExpression->Evaluate(Accessor, RowID) : Variant::Null();
    // Accessor must not be null here. A Null result travels as empty text: over a store row, a
    // missing source field gives Null, then "", and is stored as Null again.
    Accessor->SetAsString(FName, VarToStr(value));
}

Variant TDataSetValueAccessor::GetValue(const QString& FieldName)
{
    // The prefix is put before the name, so with prefix "A_" the name "SUM" reads field "A_SUM".
    const TField* field = FDataSet ? FDataSet->FindField(FPrefix + FieldName) : nullptr;
    return field ? field->Value() : Variant::Null();
}

void TDataSetValueAccessor::SetAsString(const QString& FieldName, const QString& Value)
{
    TField* field = FDataSet ? FDataSet->FindField(FPrefix + FieldName) : nullptr;
    if (!field)
        return;
    // The row must be in edit state before the field is set. Nothing is posted here; that is left
    // to the caller.
    FDataSet->Edit();
    field->SetAsString(Value);
}

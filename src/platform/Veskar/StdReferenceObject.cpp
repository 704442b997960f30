/*
 * Parses the initialisation text into parameters and turns field values into record IDs through an
 * index on the store, opening the store when a lookup finds it closed.
 */
#include "Veskar/StdReferenceObject.h"

#include "Brondal/NDataStore.h"
#include "Brondal/Nerror.h"
#include "rtl/SysUtils.h"

void TStdReferenceObject::InternalInit(const QString& InitText)
{
    FParams.SetCommaText(InitText);
    if (!FDataStore)
        throw ENError(QStringLiteral("Не найден справочник \"%1\"").arg(FRefName));
}

void TStdReferenceObject::Select(const QString& FieldName, const Variant& Value, Variant& Result)
{
    // Set first, so a null value, no store, an unknown field or no match all answer 0.
    Result = Variant(qint64(0));
    if (!FDataStore || Value.IsNull())
        return;
    if (!FDataStore->Active())
        FDataStore->Open();
    const int field = FDataStore->GetFieldIndex(FieldName);
    const int id = FDataStore->GetFieldIndex(QStringLiteral("ID"));
    if (field < 0 || id < 0)
        return;
    TNIndexDef* index = FDataStore->IndexDefs().FindKey(FieldName, true, true);
    QStringList found;
    for (const QString& item : VarToStr(Value).split(QLatin1Char(','))) {
        const int position = index->FindByKey(item.trimmed());
        if (position >= 0)
            found << FDataStore->GetAsString(id, index->Get(position));
    }
    // One match gives a number, several a text; repeats are kept, so "A,A" matching ID 5 gives
    // "5,5".
    if (found.size() == 1)
        Result = Variant(StrToInt64Def(found.first(), 0));
    else if (!found.isEmpty())
        Result = Variant(found.join(QLatin1Char(',')));
}

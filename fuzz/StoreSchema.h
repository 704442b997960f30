#pragma once
// One store layout for the store readers: every field type, a key index, a
// local field and a header value.

#include "Brondal/NDataStore.h"

namespace Fuzz {

inline void DefineStore(TNDataStore& store)
{
    store.FieldData().Add(QStringLiteral("ID"), dtLong);
    store.FieldData().Add(QStringLiteral("NAME"), dtString, 40);
    store.FieldData().Add(QStringLiteral("AMT"), dtCurrency);
    store.FieldData().Add(QStringLiteral("DOC_DATE"), dtDateTime);
    store.FieldData().Add(QStringLiteral("PRICE"), dtBCD, 0, 6, 20);
    store.FieldData().Add(QStringLiteral("DAMT"), dtCurrency).LocalOnly = true;
    store.HeadData().Add(QStringLiteral("RECORD_COUNT"), dtLong);
    store.IndexDefs().Add(QStringLiteral("NAME;ID"));
}

} // namespace Fuzz

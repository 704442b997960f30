#pragma once
// One store layout for the store readers: every field type, a key index, a
// local field and a header value.

#include "FuzzSupport.h"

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

// The store's rows as XML.
inline QString RowsXml(const TNDataStore& store)
{
    IXMLDOMDocument doc = NewDocument();
    IXMLDOMElement root = doc.appendChild(doc.createElement(QStringLiteral("DATA")));
    store.GetXMLData(root);
    return doc.xml();
}

// The rows written out and read into a fresh store give the same XML again.
inline void CheckRowsRoundTrip(const TNDataStore& store)
{
    const QString written = RowsXml(store);
    IXMLDOMDocument rows = NewDocument();
    FUZZ_CHECK(rows.loadXML(written), written);
    TNDataStore again;
    DefineStore(again);
    again.Open();
    again.PutXMLData(rows.documentElement());
    FUZZ_CHECK(RowsXml(again) == written, written + QStringLiteral("\n-- read back as --\n") + RowsXml(again));
}

} // namespace Fuzz

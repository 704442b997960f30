// The store's XML rows: row elements of any content are taken into a store
// of every field type or refused whole; the rows written out and read into a
// fresh store give the same XML again, and the key index finds every row.
#include "FuzzSupport.h"
#include "StoreSchema.h"

#include "rtl/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IXMLDOMDocument doc = NewDocument();
    if (!doc.loadXML(Fuzz::Bytes(data, size)))
        return 0;
    TNDataStore store;
    Fuzz::DefineStore(store);
    store.Open();
    try {
        store.PutXMLData(doc.documentElement());
    } catch (const Exception&) {
        FUZZ_CHECK(store.GetRecordCount() == 0, doc.xml());   // refused whole
    }
    for (IXMLDOMElement row : doc.documentElement().childElements()) {
        try {
            store.AddXMLRow(row);
        } catch (const Exception&) {
        }
    }

    Fuzz::CheckRowsRoundTrip(store);

    TNIndexDef* index = store.IndexDefs().FindKey(QStringLiteral("NAME;ID"), true, true);
    FUZZ_CHECK(index != nullptr, QString());
    for (int record = 0; record < store.GetRecordCount(); ++record) {
        const QStringList key{store.GetAsString(1, record), store.GetAsString(0, record)};
        const int position = index->FindByKey(key);
        FUZZ_CHECK(position >= 0 && position < store.GetRecordCount(), key.join(u';'));
    }
    return 0;
}

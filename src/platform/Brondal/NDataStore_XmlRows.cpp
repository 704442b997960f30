// TNXMLRowWriter: store rows written as XML text without a DOM tree between.
#include "Brondal/NDataStore_Cells.h"

#include "Brondal/Nerror.h"

#include <algorithm>

using namespace StoreCells;

// Resolves the attribute plan once, so that Write only walks FColumns. Store fields come first, in
// field order. An entry takes its value from the store column Field, or from position Set of the
// values given to Write; -1 means no such source.
TNXMLRowWriter::TNXMLRowWriter(const TNDataStore& store, const QString& tag, const QStringList& setNames)
    : FStore(store), FTag(TXmlWriter::Name(tag)), FSetCount(size_t(setNames.size()))
{
    const TNFieldData& fields = store.FieldData();
    for (int f = 0; f < int(store.FColumns.size()); ++f)
        FColumns.push_back({TXmlWriter::Name(fields.Items(f).Name()), f, -1});
    const size_t fieldColumns = FColumns.size();
    for (int k = 0; k < int(setNames.size()); ++k) {
        // As setAttribute: the first attribute of exactly that name, else a new one at the end.
        const QByteArray name = TXmlWriter::Name(setNames[k]);
        // Names are compared in their written form, case included. With fields ID, NAME and
        // setNames NAME, POS, the row is ID from the store, NAME from values[0] in its old place,
        // then POS from values[1].
        auto same = std::find_if(FColumns.begin(), FColumns.end(), [&](const TColumn& c) { return c.Name == name; });
        if (same == FColumns.end())
            FColumns.push_back({name, -1, k});
        else
            same->Set = k;
    }
    // Only an estimate: tag ROW with the single field ID gives 3 + 4 + 2 + 4 + 12 = 25.
    FSizeHint = FTag.size() + 4;
    for (size_t c = 0; c < FColumns.size(); ++c)
        FSizeHint += FColumns[c].Name.size() + 4 + (c < fieldColumns ? 12 : 20);
}

void TNXMLRowWriter::Write(TXmlWriter& out, int index, const std::vector<qint64>& values) const
{
    FStore.CheckRecord(index);
    // Checked before the element is opened, so a refused row writes nothing, and the Set positions
    // below stay within values.
    if (values.size() != FSetCount)
        throw ENError(QStringLiteral("Неверное число значений строки XML"));
    const std::vector<TNStoreColumn>& columns = FStore.FColumns;
    const size_t row = size_t(index);
    out.StartElement(FTag);
    for (const TColumn& c : FColumns) {
        if (c.Set >= 0) {
            out.Attribute(c.Name, values[size_t(c.Set)]);
            continue;
        }
        const TNStoreColumn& col = columns[size_t(c.Field)];
        // Tested before the type: a Null is written as an empty attribute, not left out.
        if (col.Nulls[row])
            out.Attribute(c.Name, QStringView(u""));
        else if (col.Type == dtLong)
            out.Attribute(c.Name, col.Nums[row]);
        else if (col.Type == dtString || col.Type == dtUnknown)
            out.Attribute(c.Name, QStringView(col.Texts[row]));
        else
            out.Attribute(c.Name, QStringView(CellText(col, row)));
    }
    out.EndElement();
}

// The change rows of a store open for changes, and sending them to the server.
#include "Brondal/NDataStore_Cells.h"

#include "Brondal/Servintf.h"

namespace {

// Kinds other than these three give an empty text, which ApplyUpdates takes as a row not to be
// sent.
QString ActionOf(quint8 kind)
{
    switch (kind) {
    case ckInsert: return QStringLiteral("insert");
    case ckModify: return QStringLiteral("update");
    case ckDelete: return QStringLiteral("delete");
    default: return QString();
    }
}

} // namespace

// Holds the shared columns and a record number; no cell becomes text until it is asked for.
TNChangeCells::TNChangeCells(std::shared_ptr<const TNColumnsAsWere> columns, int record)
    : FColumns(std::move(columns)), FRecord(record)
{
}

size_t TNChangeCells::size() const
{
    return FColumns ? FColumns->Columns.size() : FTexts.size();
}

QString TNChangeCells::operator[](size_t field) const
{
    return FColumns ? StoreCells::CellText(FColumns->Columns.at(field), size_t(FRecord)) : FTexts.at(field);
}

TNRow TNChangeCells::Texts() const
{
    // Without columns the row was stored as texts already; with them each cell is converted
    // through operator[].
    if (!FColumns)
        return FTexts;
    TNRow texts(size());
    for (size_t f = 0; f < texts.size(); ++f)
        texts[f] = (*this)[f];
    return texts;
}

void TNDataStore::RecordChange(TNChangeKind kind, int record)
{
    if (!FAllowChangeData || FBulkLoad)   // rows a load brings are no local changes
        return;
    // The record is read at this moment, so for ckDelete it must still be in the store when this
    // runs.
    FChangeData.push_back(TNChangeRow{quint8(kind), GetRowID(record), GetRow(record)});
}

void TNDataStore::ApplyUpdates()
{
    if (FChangeData.empty())
        return;
    if (IsLocal()) {   // nobody to tell
        FChangeData.clear();
        return;
    }
    IXMLDOMDocument request = NewDocument();
    IXMLDOMElement task = request.appendChild(request.createElement(QStringLiteral("TASK")));
    for (const TNChangeRow& change : FChangeData) {
        const QString action = ActionOf(change.Kind);
        if (action.isEmpty())
            continue;   // a notice, not a local change
        IXMLDOMElement item = task.appendChild(request.createElement(FProviderName));
        item.setAttribute(QStringLiteral("action"), action);
        // Stops at the shorter of the two: a row recorded with 3 cells sends at most 3 attributes,
        // even if the store has 5 fields.
        for (int f = 0; f < FFieldData.Count() && size_t(f) < change.Row.size(); ++f)
            if (!FFieldData.Items(f).LocalOnly)
                item.setAttribute(FFieldData.Items(f).Name(), change.Row[size_t(f)].isNull() ? QString(QLatin1String(""))
                                                                                           : change.Row[size_t(f)]);
    }
    // The change rows are cleared only after both calls return; an exception from either keeps
    // them for a later call.
    Servintf::ParseResult(Servintf::ExecXML(request));
    FChangeData.clear();
}

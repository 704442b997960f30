/*
 * Turns a multi-row grid selection into one PAYDETAIL request and hands it to Docprocessing. Init
 * stores the grid and the client object, and CheckBound guards AttachToMenu and BuildRequest, so
 * an action made by the one-argument constructor must go through Init first. Execute builds the
 * whole request before sending, so a refused selection raises and nothing goes out.
 */
#include "documents/SumPayDetailSpawn_Action.h"

#include "Brondal/NDBGrid.h"
#include "Veskar/Docprocessing.h"
#include "documents/SpawnActionMenu.h"
#include "rtl/Exceptions.h"

#include <QSet>

namespace {
// Compared as text with the trimmed DISPSTATUS_ID, so " 10" matches and "010" does not.
const QString kStatusFinished = QStringLiteral("10");
}

Tact_SumPayDetailSpawn::Tact_SumPayDetailSpawn(TComponent* AOwner) : TCustomAction(AOwner)
{
    SetCaption(QStringLiteral("Создать сводное Уведомление об уточнении платежа"));
    SetHint(Caption());
}

Tact_SumPayDetailSpawn::Tact_SumPayDetailSpawn(TComponent* AOwner, TNDBGrid* Grid, IClientObject* ClientObject)
    : Tact_SumPayDetailSpawn(AOwner)
{
    Init(Grid, ClientObject);
}

void Tact_SumPayDetailSpawn::Init(TNDBGrid* Grid, IClientObject* ClientObject)
{
    FParentalGrid = Grid;
    FClientObject = ClientObject;
    CheckBound();
}

void Tact_SumPayDetailSpawn::CheckBound() const
{
    if (!FParentalGrid)
        throw EInvalidArgument(QStringLiteral("Не задан список порождающих документов"));
    if (!FClientObject)
        throw EInvalidArgument(QStringLiteral("Не задан клиентский объект"));
}

// Counts rows, not documents: two rows of one document still get the item, and BuildRequest
// refuses them later.
void Tact_SumPayDetailSpawn::AttachToMenu(TPopupMenu* Menu)
{
    CheckBound();
    if (!Menu)
        throw EInvalidArgument(QStringLiteral("Не задано меню"));
    if (FParentalGrid->SelectedRows().Count() > 1)
        SpawnActionMenu::Append(Menu, this);
}

IXMLDOMElement Tact_SumPayDetailSpawn::BuildRequest() const
{
    CheckBound();
    IXMLDOMDocument doc = CoDOMDocument::Create();
    IXMLDOMElement root = doc.createElement(QStringLiteral("PAYDETAIL"));
    doc.appendChild(root);
    root.setAttribute(QStringLiteral("action"), "spawn_summary");

    TNDataSet* dataSet = FParentalGrid->DataSet();
    // Without a data set or a store the walk is skipped, ids stays empty and the check at the end
    // raises.
    TNDataStore* store = dataSet ? dataSet->DataStore() : nullptr;
    const TBMListEh& selection = FParentalGrid->SelectedRows();
    QString documentClass;
    QString ids;
    if (store && selection.Count() > 0) {
        // Field indexes once; the walk is linear in the selection.
        const int idField = store->GetFieldIndex(QStringLiteral("ID"));
        const int documentField = store->GetFieldIndex(QStringLiteral("DOCUMENT_ID"));
        const int classField = store->GetFieldIndex(QStringLiteral("DOCUMENTCLASS_ID"));
        const int statusField = store->GetFieldIndex(QStringLiteral("DISPSTATUS_ID"));
        if (idField < 0 || documentField < 0 || classField < 0 || statusField < 0)
            throw Exception(QStringLiteral("В списке документов нет полей ID, DOCUMENT_ID, DOCUMENTCLASS_ID, DISPSTATUS_ID"));
        QSet<QString> documentsMet;
        documentsMet.reserve(selection.Count());
        for (TBookmark bookmark : selection.Bookmarks()) {
            int record = -1;
            // A bookmark whose row is no longer in the store is passed over, not treated as an
            // error.
            if (!store->GetByRowID(dataSet->BookmarkToRowID(bookmark), record))
                continue;
            // Tested before the duplicate check, so an unfinished row stops the request even when
            // its document has already been taken.
            if (store->GetAsString(statusField, record).trimmed() != kStatusFinished)
                throw Exception(QStringLiteral(
                    "Включать в Сводное уведомление об уточнении принадлежности платежа можно только документы на статусе \"Обработка завершена\""));
            documentClass = store->GetAsString(classField, record);
            const QString document = store->GetAsString(documentField, record);
            // One ID per document, that of its first selected row: rows 5 and 6 of document 70 and
            // row 7 of document 71 give "5,7,".
            if (documentsMet.contains(document))
                continue;
            documentsMet.insert(document);
            ids += store->GetAsString(idField, record);
            ids += QLatin1Char(',');
        }
    }
    ids.chop(1);
    // With the trailing comma chopped, a remaining comma means at least two documents: "5,7"
    // passes, while "5" and an empty list raise.
    if (!ids.contains(QLatin1Char(',')))
        throw Exception(QStringLiteral("Выделенные строки относятся к одному документу"));
    root.setAttribute(QStringLiteral("class"), documentClass);
    root.setAttribute(QStringLiteral("parentalIDs"), ids);
    return root;
}

bool Tact_SumPayDetailSpawn::Execute()
{
    Docprocessing::ExecXMLProcessDocResult(BuildRequest(), FClientObject, 0);
    return true;
}

/*
 * A menu action that asks the server to create LIMDOC documents from the selected expense
 * documents. It needs a key provider and a client object, given through Init or the longer
 * constructor, before it can be executed. Execute then fetches the keys, builds one TASK and
 * passes it to document processing, while attachToMenu creates the action and adds it to a menu.
 */
#include "documents/LimDocAdvSpawn_Action.h"

#include "Quarn2Veskar/Docutils.h"
#include "Quarn2Veskar/Quarn2Sys_dm.h"
#include "Veskar/Docprocessing.h"
#include "documents/SpawnActionMenu.h"
#include "rtl/Exceptions.h"

namespace {

void CheckArguments(const IDocumentKeysProvider* KeysProvider, const IClientObject* ClientObject)
{
    if (!KeysProvider)
        throw EInvalidArgument(QStringLiteral("Не задан поставщик ключей выбранных документов"));
    if (!ClientObject)
        throw EInvalidArgument(QStringLiteral("Не задан клиентский объект"));
}

} // namespace

Tact_LimDocAdviceSpawn::Tact_LimDocAdviceSpawn(TComponent* AOwner) : TCustomAction(AOwner)
{
    SetCaption(QStringLiteral("Создать кассовый прогноз"));
    SetHint(Caption());
}

Tact_LimDocAdviceSpawn::Tact_LimDocAdviceSpawn(TComponent* AOwner, IDocumentKeysProvider* KeysProvider,
                                               IClientObject* ClientObject)
    : Tact_LimDocAdviceSpawn(AOwner)
{
    Init(KeysProvider, ClientObject);
}

void Tact_LimDocAdviceSpawn::Init(IDocumentKeysProvider* KeysProvider, IClientObject* ClientObject)
{
    // Both arguments are checked before either is stored, so a failed call leaves the earlier pair
    // in place.
    CheckArguments(KeysProvider, ClientObject);
    FSelectedDocKeysProvider = KeysProvider;
    FClientObject = ClientObject;
}

// Writes one LIMDOC per key, in the given order and without removing duplicates: keys 5 and 8 give
// two elements with DOCUMENT_ID 5 and 8.
IXMLDOMElement Tact_LimDocAdviceSpawn::BuildRequest(const std::vector<qint64>& Keys)
{
    IXMLDOMDocument doc = CoDOMDocument::Create();
    IXMLDOMElement task = doc.createElement(QStringLiteral("TASK"));
    doc.appendChild(task);
    for (qint64 key : Keys) {
        IXMLDOMElement limDoc = doc.createElement(QStringLiteral("LIMDOC"));
        limDoc.setAttribute(QStringLiteral("action"), "spawn_from_expensedoc");
        limDoc.setAttribute(QStringLiteral("DOCUMENT_ID"), QString::number(key));
        task.appendChild(limDoc);
    }
    return task;
}

bool Tact_LimDocAdviceSpawn::Execute()
{
    // Checked again because the short constructor does not call Init.
    CheckArguments(FSelectedDocKeysProvider, FClientObject);
    const std::vector<qint64> keys = FSelectedDocKeysProvider->GetSelectedDocKeys();
    // With nothing selected no request is sent, and false tells the caller so.
    if (keys.empty())
        return false;
    Docprocessing::ExecXMLProcessDocResult(BuildRequest(keys), FClientObject, 0);
    return true;
}

Tact_LimDocAdviceSpawn* attachToMenu(TPopupMenu* Menu, IDocumentKeysProvider* KeysProvider, IClientObject* ClientObject)
{
    // The module test comes first: with the module off the result is null, even for a missing
    // menu, so callers must expect a null action.
    if (!Quarn2SysDM->LimDocModuleEnabled())
        return nullptr;
    if (!Menu)
        throw EInvalidArgument(QStringLiteral("Не задано меню"));
    auto* action = new Tact_LimDocAdviceSpawn(static_cast<TComponent*>(nullptr), KeysProvider, ClientObject);
    SpawnActionMenu::Append(Menu, action);
    return action;
}

#pragma once
// The cash-forecast action of the host's expense document lists: one LIMDOC
// spawn request per selected document, in one TASK, handed to document
// processing.

#include "controls/Actions.h"

class IClientObject;
class IDocumentKeysProvider;
class IXMLDOMElement;
class TPopupMenu;

class Tact_LimDocAdviceSpawn : public TCustomAction
{
public:
    // Raises EInvalidArgument for a missing provider or client object.
    Tact_LimDocAdviceSpawn(TComponent* AOwner, IDocumentKeysProvider* KeysProvider, IClientObject* ClientObject);
    // The class table's route: created unbound, bound by Init before use.
    explicit Tact_LimDocAdviceSpawn(TComponent* AOwner);
    void Init(IDocumentKeysProvider* KeysProvider, IClientObject* ClientObject);
    QString ClassName() const override { return QStringLiteral("Tact_LimDocAdviceSpawn"); }

    // False, and nothing sent, when no document is selected.
    bool Execute() override;
    // The request for the given keys (a TASK element).
    static IXMLDOMElement BuildRequest(const std::vector<qint64>& Keys);

private:
    IDocumentKeysProvider* FSelectedDocKeysProvider = nullptr;
    IClientObject* FClientObject = nullptr;
};

// Only with the cash-forecast module enabled: a separator and an item bound to a
// new ownerless action (the host frees it) on the menu's top level. Returns the
// action, or nullptr (menu untouched) when the module is disabled.
Tact_LimDocAdviceSpawn* attachToMenu(TPopupMenu* Menu, IDocumentKeysProvider* KeysProvider, IClientObject* ClientObject);

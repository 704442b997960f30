#pragma once
// The summary payment-clarification notice action of the host's document
// lists: one PAYDETAIL spawn request over the selected rows of at least two
// documents, all with processing finished.

#include "controls/Actions.h"

class IClientObject;
class IXMLDOMElement;
class TNDBGrid;
class TPopupMenu;

class Tact_SumPayDetailSpawn : public TCustomAction
{
public:
    // Raises EInvalidArgument for a missing grid or client object.
    Tact_SumPayDetailSpawn(TComponent* AOwner, TNDBGrid* Grid, IClientObject* ClientObject);
    // The class table's route: created unbound, bound by Init before use.
    explicit Tact_SumPayDetailSpawn(TComponent* AOwner);
    void Init(TNDBGrid* Grid, IClientObject* ClientObject);
    QString ClassName() const override { return QStringLiteral("Tact_SumPayDetailSpawn"); }

    // A separator and an item for this action, when more than one row is selected.
    void AttachToMenu(TPopupMenu* Menu);
    bool Execute() override;
    // The request for the grid's selection; raises when a row is not finished or
    // the rows belong to one document.
    IXMLDOMElement BuildRequest() const;

private:
    void CheckBound() const;

    TNDBGrid* FParentalGrid = nullptr;
    IClientObject* FClientObject = nullptr;
};

#pragma once
// Document utilities of the budget client: the expenditure obligations
// (directions) of document lines.

#include "rtl/Variant.h"

#include <QString>
#include <functional>
#include <vector>

class IXMLDOMElement;
class TNDataSet;

namespace Docutils {

// The parameters of the direction reference for the data set's current line:
// its budget ("BUDGET_ID") and, for each classification field the line has and
// fills, NAME=VALUE; Kind is the document kind (2: an expense adjustment), and
// OnlyActual restricts the reference to actual obligations ("ACTUAL=1").
QString getDirectionRefParams(TNDataSet* DataSet, int Kind, bool OnlyActual);

// Sets DIRECTION_ID of the data set's lines listed as children of Root (each
// child the line's row, identified by "ID") to the obligation the host's
// direction service finds for it. The service is the host's; without one,
// nothing changes. Returns how many lines got an obligation.
using TDirectionFinder = std::function<qint64(const IXMLDOMElement& Line, int Kind)>;
int setDirectionIDForEditors(const IXMLDOMElement& Root, TNDataSet* DataSet, int Kind, int Mode, bool Ask,
                             bool ShowResult);
void SetDirectionFinder(TDirectionFinder Finder);

// The obligation the host's direction service finds for the data set's
// current line (its classification fields and RECIPIENT_ID, with the document
// class as DOCUMENTCLASS_ID) in a document of the kind; Null when there is
// no service, no line or none is found.
Variant getDirectionIDByDocLine(TNDataSet* DataSet, int Kind, qint64 ClassID, bool OnlyActual);

// The obligation as one text: "№ <number> от <date> <caption>", each part left
// out when empty ("" when all are).
QString GetDirectionData(const QString& Number, const QString& Date, const QString& Caption);

}

// Gives the keys (document IDs) of the documents selected in a host's list, in
// the list's order.
class IDocumentKeysProvider
{
public:
    virtual ~IDocumentKeysProvider() = default;
    virtual std::vector<qint64> GetSelectedDocKeys() = 0;
};

#pragma once
// The stores and views of a data module, laid down as a data file and built by
// one loader. A module whose form definition holds many stores keeps them in an
// XML file (a Qt resource) instead of code:
//
//   <DATAMODULE FETCHREQUIRED="ID;VERSION">
//     <DEFAULTS INDEXFIELDS="ID" INDEXDEFS="ID" PACKETSIZE="-1" HEADERS="1" VIEWINDEX="ID">
//       <HEADER NAME="RECORD_COUNT" TYPE="long"/>
//     </DEFAULTS>
//     <STORE NAME="ndsPlDirection" PROVIDER="PL_DIRECTION" HEADERS="0" KEYFIELDS="ID" ALLOWCHANGE="1">
//       <PARAM NAME="BUDGET_ID" TYPE="long"/>
//       <FIELD NAME="ID" TYPE="long"/>
//       <FIELD NAME="CAPTION" TYPE="string" SIZE="255" LABEL="Наименование" MEMO="1"/>
//       <FIELD NAME="RATE" TYPE="bcd" PRECISION="18" SCALE="6"/>
//       <VIEW NAME="cdsPlDirection" READONLY="1" INDEX="PARENT_ID;ID"/>
//     </STORE>
//   </DATAMODULE>
//
// A store attribute left out takes the DEFAULTS value. INDEXDEFS lists the
// index definitions, each a ";"-list of fields, separated by ","; HEADERS is
// HeadersUtilized; FETCHREQUIRED names the fields marked fetch-required in every
// store. Field types: long, string, currency, bcd, datetime. A view gets one
// persistent field per store field (64-bit integer, wide string of the same
// size or wide memo, BCD, FMT BCD, date-time), owned by the module, with the
// field's LABEL as its display label, and ValidateRequiredFields on.
//
// A definition is parsed once per path and kept; building a module from it
// makes the components only. A malformed file raises ENError.

#include <QString>
#include <vector>

class TComponent;
class TNDataSet;
class TNDataStore;

namespace DataModuleDef {

struct TBuilt
{
    std::vector<TNDataStore*> Stores;   // in file order
    std::vector<TNDataSet*> Views;
};

// Creates the definition's stores and views as components of owner.
TBuilt Build(TComponent* owner, const QString& path);

}

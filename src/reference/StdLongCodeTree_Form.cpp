/*
 * Adds a 64-bit integer CODE field to the inherited dataset and passes it to the base class's
 * refresh by field type.
 */
#include "reference/StdLongCodeTree_Form.h"

#include "Brondal/Fields.h"
#include "Brondal/NDataSet.h"

TfrmStdLongCodeTree::TfrmStdLongCodeTree(TComponent* owner, QWidget* parent)
    : TfrmStdCodeTree(owner, parent)
{
    cdsCODE = cds->AddField<TLargeintField>(QStringLiteral("CODE"), fkData, this);
    cdsCODE->SetName(QStringLiteral("cdsCODE"));
}

void TfrmStdLongCodeTree::RefreshTree() { RefreshTreeByFldType(cdsCODE); }

/*
 * Adds a text CODE field, 15 characters in both size and display width, to the inherited dataset
 * and refreshes the tree through that field.
 */
#include "reference/StdStringCodeTree_Form.h"

#include "Brondal/Fields.h"
#include "Brondal/NDataSet.h"

TfrmStdStringCodeTree::TfrmStdStringCodeTree(TComponent* owner, QWidget* parent)
    : TfrmStdCodeTree(owner, parent)
{
    cdsCODE = cds->AddField<TWideStringField>(QStringLiteral("CODE"), fkData, this);
    cdsCODE->SetName(QStringLiteral("cdsCODE"));
    cdsCODE->SetSize(15);
    cdsCODE->SetDisplayWidth(15);
}

void TfrmStdStringCodeTree::RefreshTree() { RefreshTreeByFldType(cdsCODE); }

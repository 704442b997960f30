// The estimate queries and the defaults a new document line gets.
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Quarn2Veskar/Client_dm.h"
#include "Quarn2Veskar/Expense_dm.h"
#include "Veskar/SysDM.h"
#include "xml/XmlDom.h"

// Opens the store when needed and searches its ID index, whose keys are texts, hence the
// conversion of the number.
int TExpenseDM::EstimateRecord(qint64 ID)
{
    TNDataStore* store = Estimate();
    if (!store->Active())
        store->Open();
    TNIndexDef* index = store->IndexDefs().FindKey(QStringLiteral("ID"));
    const int position = index->FindByKey(QString::number(ID));
    // FindByKey answers with a place in the index's order, not a record number; Get translates it
    // into the record the cell getters take.
    return position < 0 ? -1 : index->Get(position);
}

QString TExpenseDM::GetEstimateKind(qint64 ID)
{
    // This call has already made the store through Estimate(), so FEstimateStore can be used
    // directly below.
    const int record = EstimateRecord(ID);
    return record < 0
               ? QString()
               : FEstimateStore->GetAsString(FEstimateStore->GetFieldIndex("ESTKIND_ID"), record);
}

// Searches the PARENT_ID index for the ID itself, so the estimate need not have a record of its
// own in the store.
bool TExpenseDM::IsEstimateHasChildren(qint64 ID)
{
    TNDataStore* store = Estimate();
    if (!store->Active())
        store->Open();
    return store->IndexDefs().FindKey(QStringLiteral("PARENT_ID"))->FindExact(QString::number(ID)) >= 0;
}

qint64 TExpenseDM::GetEstimateFinSource(qint64 ID)
{
    const int record = EstimateRecord(ID);
    return record < 0 ? 0
                      : FEstimateStore->GetAsLargeInt(FEstimateStore->GetFieldIndex("FINSOURCE_ID"),
                                                      record);
}

qint64 TExpenseDM::GetEstimateOrg(qint64 ID)
{
    const int record = EstimateRecord(ID);
    return record < 0 ? 0 : FEstimateStore->GetAsLargeInt(FEstimateStore->GetFieldIndex(QStringLiteral("ORG_ID")), record);
}

namespace Expense_dm {

// Whatever the field held is overwritten, unlike the financing source below, which is written only
// into an empty or "0" field.
void SetDefaultExpPurposefulGrant(TNDataSet* DataSet)
{
    TField* field = DataSet ? DataSet->FindField(QStringLiteral("PURPOSEFULGRANT_ID")) : nullptr;
    if (!field)
        return;
    DataSet->Edit();
    field->SetAsLargeInt(ClientDM->GetDefPurposefulGrant(SysDM->BudgetID()));
}

// The line's financing source; "0" is what a line reset to no classification holds.
const QString kLineFinSource = QStringLiteral("FSR_ID");

bool NoFinSource(const QString& Text)
{
    return Text.isEmpty() || Text == QLatin1String("0");
}

void SetDefaultFinSource(TNDataSet* DataSet, qint64 EstimateID)
{
    TField* field = DataSet ? DataSet->FindField(kLineFinSource) : nullptr;
    const qint64 source = ExpenseDM->GetEstimateFinSource(EstimateID);
    // With a default source of 5, an FSR_ID of "" or "0" becomes 5 while "12" stays. The test
    // comes before Edit, so a row that needs no default is not put in edit state.
    if (!field || source <= 0 || !NoFinSource(field->AsString()))
        return;
    DataSet->Edit();
    field->SetAsLargeInt(source);
}

// Same rule as for a data set row, but the attribute is written directly, as an element has no
// edit state.
void SetDefaultFinSource(IXMLDOMElement& Element, qint64 Estimate)
{
    const qint64 source = ExpenseDM->GetEstimateFinSource(Estimate);
    if (source > 0 && NoFinSource(Element.attribute(kLineFinSource)))
        Element.setAttribute(kLineFinSource, source);
}

} // namespace Expense_dm

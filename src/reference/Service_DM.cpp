/*
 * Loads the code dictionary stores from an XML definition as components of the module, finds them
 * by name and answers mask lookups. AfterConstruction opens the two code-type views, because
 * GetCodeMask reads one of them. ReloadCodeType can later switch the other to a different budget.
 */
#include "reference/Service_DM.h"

#include "Brondal/DataModuleDef.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "rtl/Variant.h"

TServiceDM* ServiceDM = nullptr;

namespace {

template <class T>
T* Named(const TComponent* owner, const char* name)
{
    return dynamic_cast<T*>(owner->FindComponent(QString::fromLatin1(name)));
}

} // namespace

TServiceDM::TServiceDM(TComponent* owner)
    : TComponent(owner)
{
    SetName(QStringLiteral("ServiceDM"));
    DataModuleDef::Build(this, QStringLiteral(":/forms/Service_DM.xml"));
    CodeType = Named<TNDataStore>(this, "CodeType");
    CodeTypeAll = Named<TNDataStore>(this, "CodeTypeAll");
    cds_CodeType_ = Named<TNDataSet>(this, "cds_CodeType_");
    cds_CodeTypeAll_ = Named<TNDataSet>(this, "cds_CodeTypeAll_");
}

TServiceDM::~TServiceDM()
{
    // Clears the global if it points here, so it doesn't dangle when the owner frees the module.
    // Another instance leaves it alone.
    if (ServiceDM == this)
        ServiceDM = nullptr;
}

void TServiceDM::AfterConstruction()
{
    TComponent::AfterConstruction();
    DataModuleCreate(this);
}

void TServiceDM::DataModuleCreate(TComponent*)
{
    cds_CodeType_->Open();
    cds_CodeTypeAll_->Open();
}

TNDataStore* TServiceDM::FindStore(const QString& Name) const
{
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* store = dynamic_cast<TNDataStore*>(Components(i)))
            if (store->Name().compare(Name, Qt::CaseInsensitive) == 0)
                return store;
    return nullptr;
}

QString TServiceDM::GetCodeMask(const QString& TypeName, qint64 BudgetId)
{
    // GetDictionaryName first maps the type name to the name the dictionary is stored under; the
    // row must then match both that name and the budget.
    return VarToStr(cds_CodeTypeAll_->Lookup(QStringLiteral("NAME;BUDGET_ID"),
                                             VarArrayOf({Variant(Budgetcodeutils::GetDictionaryName(TypeName)), Variant(BudgetId)}),
                                             QStringLiteral("TREE_MASK")));
}

void TServiceDM::ReloadCodeType(const QString& BudgetId)
{
    // Closed first, so that Open below reads again with the new budget instead of keeping the old
    // rows.
    if (CodeType->Active())
        CodeType->Close();
    CodeType->GetParam(QStringLiteral("BUDGET_ID")).SetAsString(BudgetId);
    CodeType->Open();
    cds_CodeType_->Open();
}

TServiceDM* EnsureServiceDM()
{
    if (!ServiceDM)
        ServiceDM = Create<TServiceDM>(Application());
    return ServiceDM;
}

void ResetServiceDM()
{
    TComponent::Free(ServiceDM);
    ServiceDM = nullptr;
}

/*
 * Finds, loads and refreshes the data stores that modules own as components. TCacheManager keeps
 * module pointers in the order they were added and works through them in that order; each module
 * finds its stores by walking its components. Views open in CacheLoaded, after the module's reads,
 * and Refresh does not call it again.
 */
#include "Veskar/StdCachedDM.h"

#include "Brondal/NDataSet.h"

#include <algorithm>

ICacheManager* CacheManager = nullptr;

void SetCacheManager(ICacheManager* Manager)
{
    CacheManager = Manager;
}

std::vector<TNDataStore*> TStdCachedDM::DataStores() const
{
    std::vector<TNDataStore*> stores;
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* store = dynamic_cast<TNDataStore*>(Components(i)))
            stores.push_back(store);
    return stores;
}

TNDataStore* TStdCachedDM::FindDataStore(const QString& Name) const
{
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* store = dynamic_cast<TNDataStore*>(Components(i)))
            if (store->Name().compare(Name, Qt::CaseInsensitive) == 0)
                return store;
    return nullptr;
}

void TStdCachedDM::Init(ICacheManager* Manager)
{
    FCacheManager = Manager;
}

void TStdCachedDM::CacheLoaded(ICacheManager*)
{
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* view = dynamic_cast<TNDataSet*>(Components(i)))
            if (view->DataStore() && view->DataStore()->Active())
                view->Open();
}

TNDataStore* TCacheManager::FindStore(const QString& Name) const
{
    // Component names win across all modules before a provider name is tried: a store named ACC in
    // the second module is found ahead of one in the first whose provider is ACC.
    for (TStdCachedDM* module : FModules)
        if (TNDataStore* store = module->FindDataStore(Name))
            return store;
    for (TStdCachedDM* module : FModules)
        for (TNDataStore* store : module->DataStores())
            if (store->ProviderName().compare(Name, Qt::CaseInsensitive) == 0)
                return store;
    return nullptr;
}

void TCacheManager::AddModule(TStdCachedDM* Module)
{
    if (!Module || std::find(FModules.begin(), FModules.end(), Module) != FModules.end())
        return;
    // Init runs before the module is listed, so if it raises, the module stays out.
    Module->Init(this);
    FModules.push_back(Module);
}

void TCacheManager::RemoveModule(TStdCachedDM* Module)
{
    FModules.erase(std::remove(FModules.begin(), FModules.end(), Module), FModules.end());
}

void TCacheManager::Load()
{
    for (TStdCachedDM* module : FModules) {
        for (TNDataStore* store : module->DataStores())
            if (!store->IsLocal())
                store->Refetch();
        // Only this module and those added earlier have been read by now, so a module that needs
        // another's stores must be added after it.
        module->CacheLoaded(this);
    }
}

std::vector<TNDataStore*> TCacheManager::Refresh()
{
    std::vector<TNDataStore*> kept;
    for (TStdCachedDM* module : FModules)
        for (TNDataStore* store : module->DataStores()) {
            if (store->IsLocal() || !store->Active())
                continue;
            // An installed handler replaces the default test entirely, even when change rows
            // exist.
            const bool changed = module->OnCheckForDataStoreChanged
                                     ? module->OnCheckForDataStoreChanged(store, store->ChangeData())
                                     : !store->ChangeData().empty();
            if (changed)
                kept.push_back(store);
            else
                store->Refetch();
        }
    return kept;
}

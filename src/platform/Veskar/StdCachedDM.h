#pragma once
// The framework's cached data module and the host's cache manager.
//
// A cached data module holds stores that the host's cache manager fills from
// their providers: the manager hands the module itself (Init), reads every
// store that has a provider, and then tells the module that the cache is
// loaded (CacheLoaded), whose inherited step opens the module's views over the
// stores now read. The module never reads or refreshes its stores itself.
//
// Refreshing asks the module, per store, whether the store holds local changes
// (OnCheckForDataStoreChanged over the store's change rows; by default: any
// change row); a changed store is left as it is so that nothing is lost.

#include "Brondal/NDataStore.h"
#include "rtl/Component.h"

#include <QString>
#include <functional>
#include <vector>

class TNDataSet;
class TStdCachedDM;

// What a cached data module (and a code tree) asks of the host's cache manager.
class ICacheManager
{
public:
    virtual ~ICacheManager() = default;
    // The budget the cache is read for.
    virtual qint64 BudgetID() const = 0;
    // A store of the cached modules by its component name, else by its provider
    // name, without regard to case; nullptr when none.
    virtual TNDataStore* FindStore(const QString& Name) const = 0;
};

// The host's cache manager; nullptr until the host installs one.
extern ICacheManager* CacheManager;
void SetCacheManager(ICacheManager* Manager);

class TStdCachedDM : public TComponent
{
public:
    explicit TStdCachedDM(TComponent* owner = nullptr) : TComponent(owner) {}
    QString ClassName() const override { return QStringLiteral("TStdCachedDM"); }

    // The stores of the module, in creation order.
    std::vector<TNDataStore*> DataStores() const;
    // The store of that component name (any case); nullptr when none.
    TNDataStore* FindDataStore(const QString& Name) const;
    ICacheManager* GetCacheManager() const { return FCacheManager; }

    // The cache is loaded: opens every view whose store is active.
    virtual void CacheLoaded(ICacheManager* Manager);

    // Asked before the manager refreshes a store: true when the store holds
    // changes a refresh would lose.
    std::function<bool(TNDataStore* DataStore, const TNChangeData& ChangeData)> OnCheckForDataStoreChanged;

protected:
    friend class TCacheManager;
    // Keeps the manager; a module sets its stores' params here.
    virtual void Init(ICacheManager* Manager);

private:
    ICacheManager* FCacheManager = nullptr;
};

// The cache manager the hosts install: cached data modules are added to it,
// Load reads them, Refresh reads them again.
class TCacheManager : public ICacheManager
{
public:
    qint64 BudgetID() const override { return FBudgetID; }
    void SetBudgetID(qint64 BudgetID) { FBudgetID = BudgetID; }
    TNDataStore* FindStore(const QString& Name) const override;

    // Runs the module's Init; the module is not owned and must be removed
    // (or the manager cleared) before it goes away.
    void AddModule(TStdCachedDM* Module);
    void RemoveModule(TStdCachedDM* Module);
    void Clear() { FModules.clear(); }
    const std::vector<TStdCachedDM*>& Modules() const { return FModules; }

    // Reads every store with a provider of every module, then CacheLoaded.
    // A read that fails goes on to the caller; the stores read so far stay.
    void Load();
    // Reads the stores again, except those their module reports changed.
    // Returns the stores left as they were.
    std::vector<TNDataStore*> Refresh();

private:
    qint64 FBudgetID = 0;
    std::vector<TStdCachedDM*> FModules;
};

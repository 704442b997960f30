// Loads the plug-in the way a host does: dlopen, the exports, one class created with an owner.
#include "host/testing/TestHost.h"
#include "module/ClassTable.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

struct Plugin
{
    // RTLD_NOW resolves all symbols at once, so a missing one fails here and not at a later call.
    // RTLD_LOCAL keeps the plug-in's symbols from serving other libraries.
    void* handle = dlopen(QUARN2_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ~Plugin() { if (handle) dlclose(handle); }
    // A missing export gives a null pointer, so the results must be checked before they are
    // called.
    template <class F> F get(const char* name) { return reinterpret_cast<F>(dlsym(handle, name)); }
};

TEST(PluginLoad, InitializeCreateFreeFinalize)
{
    Plugin plugin;
    ASSERT_NE(plugin.handle, nullptr) << dlerror();

    auto initialize = plugin.get<ClassTable::InitializeProc>("Initialize");
    auto finalize = plugin.get<ClassTable::FinalizeProc>("Finalize");
    auto classes = plugin.get<ClassTable::ExportedClassesProc>("ExportedClasses");
    auto find = plugin.get<ClassTable::FindExportedClassProc>("FindExportedClass");
    ASSERT_TRUE(initialize && finalize && classes && find);

    // Data modules read their providers when they are made (the code types).
    TestHost().Server().SetUnknownProvidersEmpty(true);
    initialize();
    int count = 0;
    ASSERT_NE(classes(&count), nullptr);
    EXPECT_GT(count, 0);
    EXPECT_EQ(find("NoSuchClass"), nullptr);

    const TExportedClass* exported = classes(&count);
    for (int i = 0; i < count; ++i) {
        const TExportedClass* byName = find(exported[i].Name);
        // The lookup must return the address of the table entry itself, not of an equal copy.
        ASSERT_EQ(byName, &exported[i]) << exported[i].Name;

        TComponent owner(nullptr);
        TComponent* object = byName->Create(&owner);
        ASSERT_NE(object, nullptr) << exported[i].Name;
        EXPECT_EQ(object->Owner(), &owner);
        EXPECT_EQ(object->ClassName(), QString::fromUtf8(exported[i].Name));
        EXPECT_EQ(owner.ComponentCount(), 1);
        // Free also takes the object off its owner's list; otherwise the owner's destructor would
        // find a deleted object there.
        TComponent::Free(object);
        EXPECT_EQ(owner.ComponentCount(), 0);
    }
    finalize();
}

} // namespace

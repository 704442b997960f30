// Loads the plug-in the way a host does: dlopen, the exports, each class created with an owner
// or, for the type-information entries, refused.
#include "host/testing/TestHost.h"
#include "module/ClassTable.h"
#include "rtl/Exceptions.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// Holds the library for one test. RTLD_NOW makes an unresolved symbol fail the load and not some
// later call. Function pointers and class entries taken from the library are valid only until the
// destructor closes it.
struct Plugin
{
    void* handle = dlopen(QUARN2_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ~Plugin() { if (handle) dlclose(handle); }
    // dlsym gives an untyped address, so F must match the real signature of the export. A missing
    // name gives null, which the test checks before the first call.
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
    auto create = plugin.get<ClassTable::CreateExportedClassProc>("CreateExportedClass");
    ASSERT_TRUE(initialize && finalize && classes && find && create);

    // Data modules read their providers when they are made (the code types).
    TestHost().Server().SetUnknownProvidersEmpty(true);
    initialize();
    int count = 0;
    ASSERT_NE(classes(&count), nullptr);
    EXPECT_EQ(count, 46);
    EXPECT_EQ(find("NoSuchClass"), nullptr);
    TComponent none(nullptr);
    // An unknown name is null for the lookup but an exception for creation.
    EXPECT_THROW(create("NoSuchClass", &none), Exception);

    // The host creates 31 classes; of the module's own 15 it reads the type only.
    const TExportedClass* exported = classes(&count);
    QStringList typeOnly;
    int creatable = 0;
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(exported[i].Name);
        SCOPED_TRACE(name.toStdString());
        // Compares addresses, so each name must lead back to its own entry; two entries with one
        // name would fail here.
        ASSERT_EQ(find(exported[i].Name), &exported[i]);
        EXPECT_FALSE(QString::fromUtf8(exported[i].BaseName).isEmpty());

        TComponent owner(nullptr);
        // A null Create marks an entry that offers type information only. Asking for an object
        // must throw and leave nothing in the owner.
        if (!exported[i].Create) {
            typeOnly << name;
            try {
                create(exported[i].Name, &owner);
                // Not FAIL(), which would leave the test and skip the remaining classes.
                ADD_FAILURE() << "created";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Класс \"%1\" создаёт сам модуль: хосту доступны только "
                                                      "сведения о его типе").arg(name));
            }
            EXPECT_EQ(owner.ComponentCount(), 0);
            continue;
        }
        ++creatable;
        TComponent* object = create(exported[i].Name, &owner);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->Owner(), &owner);
        EXPECT_EQ(object->ClassName(), name);
        EXPECT_EQ(owner.ComponentCount(), 1);
        // Freeing the object must also take it off its owner's list, since the owner is destroyed
        // at the end of this pass.
        TComponent::Free(object);
        EXPECT_EQ(owner.ComponentCount(), 0);
    }
    EXPECT_EQ(creatable, 31);
    // Collected in table order, so moving an entry in the class table changes this list too.
    EXPECT_EQ(typeOnly, QStringList({"TRule", "TRuleList", "TBlank", "TCodeNode", "TDirectionExpression",
                                     "TCustomGridCrack", "TFieldCrack", "TFieldChangeHandler", "TDBChangeHandler",
                                     "TDeltaColumn", "TChangeHandler", "TTotalCalculator", "TDeltaCalculator",
                                     "TEstimateNode", "TEstimateFilter"}));
    EXPECT_STREQ(find("TEstimateFilter")->BaseName, "TFilter");
    EXPECT_STREQ(find("TLineFrame")->BaseName, "TStdFrame");
    finalize();
}

} // namespace

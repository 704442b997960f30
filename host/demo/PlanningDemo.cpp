/*
 * Creates the planning data module from the plug-in, fills it through the cache manager and prints
 * what its lookups return. LoadPlanningDM comes first: it installs the module for general use only
 * after the cache has loaded, and its result, when not null, is what PrintLookups works on. The
 * printing half only queries the module, with fixed sample identifiers.
 */
#include "host/demo/PlanningDemo.h"

#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Veskar/StdCachedDM.h"
#include "host/demo/PluginLoader.h"
#include "reference/Planning_DM.h"
#include "rtl/Exceptions.h"

#include <QTextStream>

namespace PlanningDemo {

// The owner is passed to the class table's Create, so the caller gets a pointer to use and not one
// to delete.
TPlanningDM* LoadPlanningDM(const PluginLoader& Plugin, TComponent* Owner, TCacheManager& Cache, QTextStream& Out)
{
    const TExportedClass* cls = Plugin.Find("TPlanningDM");
    if (!cls) {
        Out << "Модуль не экспортирует TPlanningDM" << Qt::endl;
        return nullptr;
    }
    auto* module = dynamic_cast<TPlanningDM*>(cls->Create(Owner));
    if (!module)
        return nullptr;
    try {
        // The module has to be registered before Load, which takes no argument and works on what
        // the cache already holds.
        Cache.AddModule(module);
        Cache.Load();
    } catch (const std::exception& e) {
        Out << "Справочники планирования не загружены: " << e.what() << Qt::endl;
        // Taken out of the cache before it is freed, so that the cache does not keep a pointer to
        // a destroyed module.
        Cache.RemoveModule(module);
        TComponent::Free(module);
        return nullptr;
    }
    // Reached only after a successful load, so a module that failed to load is never installed.
    InstallPlanningDM(module);
    // The printed row count is the sum over all stores of the module: stores of 3, 0 and 5 records
    // give 8.
    int rows = 0;
    for (TNDataStore* store : module->Stores())
        rows += store->GetRecordCount();
    Out << "Справочники планирования: хранилищ " << module->Stores().size() << ", представлений "
        << module->Views().size() << ", строк " << rows << "; РО читаются по бюджету "
        << module->ndsPlDirection->Params().ParamValue("BUDGET_ID") << Qt::endl;
    return module;
}

void PrintLookups(TPlanningDM& Module, QTextStream& Out)
{
    Out << "Полное планирование: " << (Module.IsFullPlannig() ? "да" : "нет") << Qt::endl;
    Out << "Актуальные деревья версий: расходы " << Module.GetActualExpVerTreeeID() << ", доходы "
        << Module.GetActualIncVerTreeeID() << ", источники " << Module.GetActualSrcVerTreeeID() << Qt::endl;
    Out << "Утверждённые деревья версий: расходы " << Module.GetApprovedExpVerTreeID() << ", доходы "
        << Module.GetApprovedIncVerTreeID() << ", источники " << Module.GetApprovedSrcVerTreeID() << Qt::endl;
    Out << "Активная версия инвестиционного бюджета: " << Module.GetActualIBVerID() << Qt::endl;
    Out << "Актуальный вариант пользователя (расходы): " << Module.GetActualUsersVariantID("EXPENSE")
        << ", (доходы): " << Module.GetActualUsersVariantID("INCOME") << Qt::endl;
    for (qint64 direction : {100, 101, 102, 999})
        Out << "РО " << direction << ": код полномочия \"" << Module.GetPermissionCodeByDirectionID(direction)
            << "\", код и наименование \"" << Module.GetPermissionCodeCaptionByDirectionID(direction) << "\"" << Qt::endl;
    for (qint64 permission : {10, 11, 77})
        Out << "Доступ к полномочию " << permission << ": " << Module.GetPlPermissionAccessToPpo(permission) << Qt::endl;
    // Looked up by component name, while the version tree set printed beside it is reached as a
    // member.
    auto* valueTypes = dynamic_cast<TNDataSet*>(Module.FindComponent("cdsMnValuetype"));
    Out << "Значение по умолчанию: типы значений " << Module.GetMnRefDefaultValue(valueTypes)
        << ", деревья версий " << Module.GetMnRefDefaultValue(Module.cdsSpVerTree) << Qt::endl;
    // The OKVED check compares pointers: it says yes only if the code type table returns this
    // module's own store, not merely one with equal contents.
    Out << "Изменены разрешения: " << (Module.CheckForDataStoreChanged(Module.ndsPlPermission, Module.ndsPlPermission->ChangeData()) ? "да" : "нет")
        << "; ОКВЭД как тип кодов: "
        << (Budgetcodeutils::GetCodeTypeStore("OKVED") == Module.OKVED ? "зарегистрирован" : "нет") << Qt::endl;
}

}

/*
 * Holds the module's table of exported classes and the C functions through which a host reads it
 * and creates from it. A host walks the rows with ExportedClasses or looks one up with
 * FindExportedClass; CreateExportedClass uses the same lookup and then calls the row's factory
 * with the owner. A row with a null factory can be found and read but not created. The table is
 * constant, so the functions share no changing state and need no set order of calls.
 */
#include "module/ClassTable.h"

#include "budget_lines/ContractControls_Form.h"
#include "budget_lines/DirectionControls_Form.h"
#include "budget_lines/DisabledChecks_Form.h"
#include "budget_lines/ExpBudgetLine_Frame.h"
#include "budget_lines/ExpBudgetSetup_Form.h"
#include "budget_lines/ExpFilter_Frame.h"
#include "budget_lines/SetupTerms_Form.h"
#include "budget_lines/TermSetup_Frame.h"
#include "budget_lines/YearLimitPeriods_Form.h"
#include "budget_lines/adjustment/AdjustmentBase_Form.h"
#include "budget_lines/adjustment/DeltaBudgetLineEdit_Frame.h"
#include "budget_lines/adjustment/EditableExpBudgetLines_Frame.h"
#include "budget_lines/adjustment/ExpBudgetLines_Frame.h"
#include "budget_lines/adjustment/TreeBudgetLineEdit_Frame.h"
#include "documents/BudgetCodeAssDocument_Form.h"
#include "documents/BudgetCodeDocument_Form.h"
#include "documents/EstimateTree_Filter.h"
#include "documents/EstimateTree_Frame.h"
#include "documents/ExDocDoc_Form.h"
#include "documents/ExDocList_Form.h"
#include "documents/LimDocAdvSpawn_Action.h"
#include "documents/LineDocumentStdList_Form.h"
#include "documents/SumPayDetailSpawn_Action.h"
#include "reference/PlanDoc_Utils.h"
#include "reference/Planning_DM.h"
#include "reference/Service_DM.h"
#include "reference/StdKBKMaskEdit_Form.h"
#include "reference/StdCodeTree_Form.h"
#include "reference/StdKBKMaskEdit_Frame.h"
#include "reference/StdLongCodeTree_Form.h"
#include "reference/StdStringCodeTree_Form.h"
#include "reference/EstBlankProcessor.h"
#include "rtl/Exceptions.h"

#include <QString>
#include <iterator>
#include <type_traits>

// The type information of the module's own classes names the bases they have.
static_assert(std::is_base_of_v<TStdRefTreeNode, TCodeNode>);
// BaseName in the table is plain text the compiler cannot check, so the build stops here if a
// class no longer derives from the base its row names. Change the assertion and the row together.
// An indirect base also satisfies is_base_of, so a class inserted between the two still compiles
// and its row must be edited by hand.
static_assert(std::is_base_of_v<TFieldValueExpression, TDirectionExpression>);
static_assert(std::is_base_of_v<TFieldChangeHandler, TDBChangeHandler>);
static_assert(std::is_base_of_v<TFieldChangeHandler, TChangeHandler>);
// The rows of both calculators name the nearest base, so a host can follow BaseName from row to
// row: TTotalCalculator, TChangeHandler, TFieldChangeHandler, TObject.
static_assert(std::is_base_of_v<TChangeHandler, TTotalCalculator>);
static_assert(std::is_base_of_v<TChangeHandler, TDeltaCalculator>);
static_assert(std::is_base_of_v<TTreeNode, TEstimateNode>);
static_assert(std::is_base_of_v<TFilter, TEstimateFilter>);

// Every exported class of the module, in the order of its subsystems: first
// the classes the host creates, each window, frame, data module and action
// with its own line, then the module's own classes, whose type the host may
// read but which it never creates.
static const TExportedClass kExportedClasses[] = {
    {"TPlanningDM", "TStdCachedDM", TExportedKind::DataModule, &ClassTable::Factory<TPlanningDM>},
    {"TServiceDM", "TDataModule", TExportedKind::DataModule, &ClassTable::Factory<TServiceDM>},
    {"TfrmStdCodeTree", "TStdItemsTreeReferenceForm", TExportedKind::Form, &ClassTable::Factory<TfrmStdCodeTree>},
    {"TfrmStdStringCodeTree", "TfrmStdCodeTree", TExportedKind::Form, &ClassTable::Factory<TfrmStdStringCodeTree>},
    {"TfrmStdLongCodeTree", "TfrmStdCodeTree", TExportedKind::Form, &ClassTable::Factory<TfrmStdLongCodeTree>},
    {"TStdCodeReference", "TStdReferenceObject", TExportedKind::Object, &ClassTable::Factory<TStdCodeReference>},
    {"Tfr_StdKBKMaskEdit", "TStdFrame", TExportedKind::Frame, &ClassTable::Factory<Tfr_StdKBKMaskEdit>},
    {"TfrmStdKBKMaskEdit", "TStdSimpleDocDBForm", TExportedKind::Dialog, &ClassTable::Factory<TfrmStdKBKMaskEdit>},
    {"TEstimateBlankProcessor", "TObject", TExportedKind::Object, &ClassTable::Factory<TEstimateBlankProcessor>},
    {"TfrmDisabledChecks", "TStdDocumentForm", TExportedKind::Dialog, &ClassTable::Factory<TfrmDisabledChecks>},
    {"TfrmContractControls", "TStdDocumentForm", TExportedKind::Dialog, &ClassTable::Factory<TfrmContractControls>},
    {"TfrmYearLimitPeriods", "TStdDocumentForm", TExportedKind::Dialog, &ClassTable::Factory<TfrmYearLimitPeriods>},
    {"TfrmDirectionControls", "TStdDocumentForm", TExportedKind::Dialog, &ClassTable::Factory<TfrmDirectionControls>},
    {"TLineFrame", "TStdFrame", TExportedKind::Frame, &ClassTable::Factory<TLineFrame>},
    {"TExpFilterFrame", "TCustomFilterFrame", TExportedKind::Frame, &ClassTable::Factory<TExpFilterFrame>},
    {"Tfrm_ExpBudgetSetup", "Tfrm_StdEditorSetup", TExportedKind::Dialog, &ClassTable::Factory<Tfrm_ExpBudgetSetup>},
    {"Tfr_TermSetup", "TStdFrame", TExportedKind::Frame, &ClassTable::Factory<Tfr_TermSetup>},
    {"TSetupTermsForm", "TStdCustomForm", TExportedKind::Dialog, &ClassTable::Factory<TSetupTermsForm>},
    {"TfrExpBudgetLines", "TStdFrame", TExportedKind::Frame, &ClassTable::Factory<TfrExpBudgetLines>},
    {"TfrEditableExpBudgetLines", "TfrExpBudgetLines", TExportedKind::Frame, &ClassTable::Factory<TfrEditableExpBudgetLines>},
    {"TfrDeltaBudgetLineEdit", "TfrEditableExpBudgetLines", TExportedKind::Frame, &ClassTable::Factory<TfrDeltaBudgetLineEdit>},
    {"TfrTreeBudgetLineEdit", "TfrDeltaBudgetLineEdit", TExportedKind::Frame, &ClassTable::Factory<TfrTreeBudgetLineEdit>},
    {"TfrmAdjustmentBase", "TStdCustomForm", TExportedKind::Form, &ClassTable::Factory<TfrmAdjustmentBase>},
    {"TEstTreeFrame", "TStdFrame", TExportedKind::Frame, &ClassTable::Factory<TEstTreeFrame>},
    {"TBudgetCodeDocumentForm", "TStdSimpleDocDBForm", TExportedKind::Form, &ClassTable::Factory<TBudgetCodeDocumentForm>},
    {"TBudgetCodeAssDocumentForm", "TBudgetCodeDocumentForm", TExportedKind::Form, &ClassTable::Factory<TBudgetCodeAssDocumentForm>},
    {"TExDocDocForm", "TStdDocDBForm", TExportedKind::Form, &ClassTable::Factory<TExDocDocForm>},
    {"TExDocListForm", "TExpDocListForm", TExportedKind::Form, &ClassTable::Factory<TExDocListForm>},
    {"TfrmLineDocumentStdList", "TStdListForm", TExportedKind::Form, &ClassTable::Factory<TfrmLineDocumentStdList>},
    {"Tact_LimDocAdviceSpawn", "TCustomAction", TExportedKind::Action, &ClassTable::Factory<Tact_LimDocAdviceSpawn>},
    {"Tact_SumPayDetailSpawn", "TCustomAction", TExportedKind::Action, &ClassTable::Factory<Tact_SumPayDetailSpawn>},
    // Type information only: the module makes these itself, the host never does.
    {"TRule", "TObject", TExportedKind::Object, nullptr},
    {"TRuleList", "TList", TExportedKind::Object, nullptr},
    {"TBlank", "TObject", TExportedKind::Object, nullptr},
    {"TCodeNode", "TStdRefTreeNode", TExportedKind::Object, nullptr},
    {"TDirectionExpression", "TFieldValueExpression", TExportedKind::Object, nullptr},
    {"TCustomGridCrack", "TCustomGrid", TExportedKind::Object, nullptr},
    {"TFieldCrack", "TField", TExportedKind::Object, nullptr},
    {"TFieldChangeHandler", "TObject", TExportedKind::Object, nullptr},
    {"TDBChangeHandler", "TFieldChangeHandler", TExportedKind::Object, nullptr},
    {"TDeltaColumn", "TObject", TExportedKind::Object, nullptr},
    {"TChangeHandler", "TFieldChangeHandler", TExportedKind::Object, nullptr},
    {"TTotalCalculator", "TChangeHandler", TExportedKind::Object, nullptr},
    {"TDeltaCalculator", "TChangeHandler", TExportedKind::Object, nullptr},
    {"TEstimateNode", "TTreeNode", TExportedKind::Object, nullptr},
    {"TEstimateFilter", "TFilter", TExportedKind::Object, nullptr},
};

extern "C" {

// Empty because the table is constant data, ready once the module is loaded; the symbol must still
// exist for a host that resolves it through InitializeProc.
void Initialize() {}

// Components made by CreateExportedClass are not tracked in this unit, so this call does not free
// them.
void Finalize() {}

// The result points into the static table: it stays valid while the module is loaded and must not
// be freed. No end marker closes the array, so a caller that walks it needs the count.
const TExportedClass* ExportedClasses(int* count)
{
    if (count)
        *count = int(std::size(kExportedClasses));
    return kExportedClasses;
}

// Returns the first match in table order, so of two names differing only in case the later one
// could not be reached.
const TExportedClass* FindExportedClass(const char* name)
{
    // A null name becomes an empty string, which equals no row's name, so the scan ends at
    // nullptr.
    const QString wanted = QString::fromUtf8(name);
    for (const TExportedClass& c : kExportedClasses)
        if (wanted.compare(QString::fromUtf8(c.Name), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// For example, "tlineframe" finds the TLineFrame row and runs its factory, "TRule" finds a row
// without a factory and raises, and a name in no row raises at the first test. Both failures leave
// the extern "C" function as C++ exceptions, which the caller must be able to catch.
TComponent* CreateExportedClass(const char* name, TComponent* owner)
{
    const TExportedClass* exported = FindExportedClass(name);
    // Has to come before the next test, which reads through the pointer. The message quotes the
    // caller's spelling, as there is no row to take a name from.
    if (!exported)
        throw Exception(QStringLiteral("Модуль не экспортирует класс \"%1\"").arg(QString::fromUtf8(name)));
    // The null factory decides, not Kind: TStdCodeReference and TRule are both Object rows, but
    // only the first can be created.
    if (!exported->Create)
        throw Exception(QStringLiteral("Класс \"%1\" создаёт сам модуль: хосту доступны только сведения о его типе")
                            .arg(QString::fromUtf8(exported->Name)));
    return exported->Create(owner);
}
}

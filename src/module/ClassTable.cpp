/*
 * Publishes the module's creatable classes as one constant table of name, kind and factory
 * function. Each entry takes its own instantiation of ClassTable::Factory, so all the factories
 * share one signature and a host can create a class knowing just its name and TComponent.
 * ExportedClasses hands out the whole table and FindExportedClass a single entry. Both return
 * pointers into static storage, which the caller must not free and which stay valid while the
 * module is loaded.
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
#include "documents/EstimateTree_Frame.h"
#include "documents/ExDocDoc_Form.h"
#include "documents/ExDocList_Form.h"
#include "documents/LimDocAdvSpawn_Action.h"
#include "documents/LineDocumentStdList_Form.h"
#include "documents/SumPayDetailSpawn_Action.h"
#include "reference/Planning_DM.h"
#include "reference/Service_DM.h"
#include "reference/StdKBKMaskEdit_Form.h"
#include "reference/StdKBKMaskEdit_Frame.h"
#include "reference/StdLongCodeTree_Form.h"
#include "reference/StdStringCodeTree_Form.h"
#include "reference/EstBlankProcessor.h"

#include <QString>
#include <iterator>

// Every exported class of the module, in the order of its subsystems.
// Each window, frame, data module and action adds its own line here.
static const TExportedClass kExportedClasses[] = {
    {"TPlanningDM", TExportedKind::DataModule, &ClassTable::Factory<TPlanningDM>},
    {"TServiceDM", TExportedKind::DataModule, &ClassTable::Factory<TServiceDM>},
    {"TfrmStdCodeTree", TExportedKind::Form, &ClassTable::Factory<TfrmStdCodeTree>},
    {"TfrmStdStringCodeTree", TExportedKind::Form, &ClassTable::Factory<TfrmStdStringCodeTree>},
    {"TfrmStdLongCodeTree", TExportedKind::Form, &ClassTable::Factory<TfrmStdLongCodeTree>},
    {"TStdCodeReference", TExportedKind::Object, &ClassTable::Factory<TStdCodeReference>},
    {"Tfr_StdKBKMaskEdit", TExportedKind::Frame, &ClassTable::Factory<Tfr_StdKBKMaskEdit>},
    {"TfrmStdKBKMaskEdit", TExportedKind::Dialog, &ClassTable::Factory<TfrmStdKBKMaskEdit>},
    {"TEstimateBlankProcessor", TExportedKind::Object, &ClassTable::Factory<TEstimateBlankProcessor>},
    {"TfrmDisabledChecks", TExportedKind::Dialog, &ClassTable::Factory<TfrmDisabledChecks>},
    {"TfrmContractControls", TExportedKind::Dialog, &ClassTable::Factory<TfrmContractControls>},
    {"TfrmYearLimitPeriods", TExportedKind::Dialog, &ClassTable::Factory<TfrmYearLimitPeriods>},
    {"TfrmDirectionControls", TExportedKind::Dialog, &ClassTable::Factory<TfrmDirectionControls>},
    {"TLineFrame", TExportedKind::Frame, &ClassTable::Factory<TLineFrame>},
    {"TExpFilterFrame", TExportedKind::Frame, &ClassTable::Factory<TExpFilterFrame>},
    {"Tfrm_ExpBudgetSetup", TExportedKind::Dialog, &ClassTable::Factory<Tfrm_ExpBudgetSetup>},
    {"Tfr_TermSetup", TExportedKind::Frame, &ClassTable::Factory<Tfr_TermSetup>},
    {"TSetupTermsForm", TExportedKind::Dialog, &ClassTable::Factory<TSetupTermsForm>},
    {"TfrExpBudgetLines", TExportedKind::Frame, &ClassTable::Factory<TfrExpBudgetLines>},
    {"TfrEditableExpBudgetLines", TExportedKind::Frame, &ClassTable::Factory<TfrEditableExpBudgetLines>},
    {"TfrDeltaBudgetLineEdit", TExportedKind::Frame, &ClassTable::Factory<TfrDeltaBudgetLineEdit>},
    {"TfrTreeBudgetLineEdit", TExportedKind::Frame, &ClassTable::Factory<TfrTreeBudgetLineEdit>},
    {"TfrmAdjustmentBase", TExportedKind::Form, &ClassTable::Factory<TfrmAdjustmentBase>},
    {"TEstTreeFrame", TExportedKind::Frame, &ClassTable::Factory<TEstTreeFrame>},
    {"TBudgetCodeDocumentForm", TExportedKind::Form, &ClassTable::Factory<TBudgetCodeDocumentForm>},
    {"TBudgetCodeAssDocumentForm", TExportedKind::Form, &ClassTable::Factory<TBudgetCodeAssDocumentForm>},
    {"TExDocDocForm", TExportedKind::Form, &ClassTable::Factory<TExDocDocForm>},
    {"TExDocListForm", TExportedKind::Form, &ClassTable::Factory<TExDocListForm>},
    {"TfrmLineDocumentStdList", TExportedKind::Form, &ClassTable::Factory<TfrmLineDocumentStdList>},
    {"Tact_LimDocAdviceSpawn", TExportedKind::Action, &ClassTable::Factory<Tact_LimDocAdviceSpawn>},
    {"Tact_SumPayDetailSpawn", TExportedKind::Action, &ClassTable::Factory<Tact_SumPayDetailSpawn>},
};

extern "C" {

// Exported although empty, so that a host resolving the name with dlsym finds it. The extern "C"
// linkage keeps the symbol name plain, and the signature has to stay in step with InitializeProc
// in the header.
void Initialize() {}

// The counterpart of Initialize: the table is static, so there is nothing to release here.
void Finalize() {}

// The array has no terminating entry, so a caller that walks it needs the count. Passing nullptr
// for count is allowed and gives just the address of the first entry.
const TExportedClass* ExportedClasses(int* count)
{
    // Taken from the array itself, so a line added to the table changes the count with no other
    // edit.
    if (count)
        *count = int(std::size(kExportedClasses));
    return kExportedClasses;
}

// A linear search in table order, where the first match wins; two names differing in case alone
// would leave the later one unreachable. "tlineframe" finds the TLineFrame entry, as Delphi
// identifiers ignore case.
const TExportedClass* FindExportedClass(const char* name)
{
    // Converted once, outside the loop. A null name becomes a null QString, which equals no entry,
    // so the result is nullptr.
    const QString wanted = QString::fromUtf8(name);
    for (const TExportedClass& c : kExportedClasses)
        if (wanted.compare(QString::fromUtf8(c.Name), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}
}

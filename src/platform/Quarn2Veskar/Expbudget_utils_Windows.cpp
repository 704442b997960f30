/*
 * Passes requests for the budget line windows on to the one installed host object, and prepares
 * code fields and reference editors for use. The window routines share a single pointer and do
 * nothing while it is null.
 */
#include "Quarn2Veskar/Expbudget_utils.h"

#include "Brondal/Fields.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Veskar/ClientObject.h"
#include "Veskar/ReferenceEdit.h"

namespace {
// Borrowed, never deleted here: the host must install another object or nullptr before this one
// goes away.
IExpBudgetWindows* g_Windows = nullptr;

void Show(TExpBudgetEditor Editor, const QString& Params)
{
    if (g_Windows)
        g_Windows->ShowEditor(Editor, Params);
}
} // namespace

namespace Expbudget_utils {

IExpBudgetWindows* ExpBudgetWindows() { return g_Windows; }
void SetExpBudgetWindows(IExpBudgetWindows* Windows) { g_Windows = Windows; }

void ShowExpBudgetAssEditor(const QString& Params) { Show(TExpBudgetEditor::Ass, Params); }
void ShowExpBudgetLimEditor(const QString& Params) { Show(TExpBudgetEditor::Lim, Params); }
void ShowExpBudgetDistribEditor(const QString& Params) { Show(TExpBudgetEditor::Distrib, Params); }
void ShowExpBudgetCashEditor(const QString& Params) { Show(TExpBudgetEditor::Cash, Params); }

void ShowExpBudgetReport(const QString& ReportName, const QString& FilterXml, const QString& Params)
{
    if (g_Windows)
        g_Windows->ShowReport(ReportName, FilterXml, Params);
}

void ShowExpBudgetLineInfo(qint64 ID)
{
    if (g_Windows)
        g_Windows->ShowLineInfo(ID);
}

void ShowExpBudgetLineInfo(const QString& Key)
{
    if (g_Windows)
        g_Windows->ShowLineInfoByKey(Key);
}

void FormatCodeFieldView(TField* Field)
{
    if (!Field)
        return;
    // The laid-out code: its positions and a separator between groups.
    const QString mask = Budgetcodeutils::GetCodeMaskForField(Field->FieldName());
    // Mask "$22" needs 4 positions and 1 separator, so the width is 5. With no known mask the sum
    // would be -1, so the field keeps its own width.
    if (const int length = Budgetcodeutils::GetMaskLength(mask); length > 0)
        Field->SetDisplayWidth(length + int(Budgetcodeutils::GetMaskGroups(mask).size()) - 1);
    // The mask is looked up again for each text, so a later registration changes the text but not
    // the width set above.
    Field->OnGetText = [](TField* Sender, QString& Text, bool DisplayText) {
        Text = Budgetcodeutils::FormatCodeFieldEx(Sender, DisplayText);
    };
}

bool AutoSetIfOne(TCustomReferenceEdit* Editor, bool)
{
    if (!Editor)
        return false;
    IReference* reference = Editor->PrepareReference();
    // The record must be chosen in the reference before Pick takes it over; on false the editor is
    // not touched.
    if (!reference || !reference->ChooseOnlyRecord())
        return false;
    Editor->Pick(reference);
    return true;
}

} // namespace Expbudget_utils

// The context menu of the lines grid: which menu a right click opens, and the
// per-line control commands it offers: exactly those of the focused column,
// enabled by the user's rights and the system settings for a line that may
// take settings here, checked from the line (the handlers test nothing again).
// Also the host's read and locate services on the current line.
#include "budget_lines/ExpBudgetLine_Frame.h"

#include "Brondal/DataSetUtils.h"
#include "Quarn2Veskar/Quarn2Sys_dm.h"
#include "Quarn2Veskar/Quarnutils.h"
#include "Veskar/SysDM.h"

namespace {

bool HasRight(const char* Name)
{
    return SysDM->HasSysRight(QString::fromLatin1(Name));
}

// With no focused column Selected is null and the answer is false, so a caller then treats its
// whole command group as hidden.
bool Is(const TField* Selected, const char* FieldName)
{
    return Selected && Selected->FieldName().compare(QLatin1String(FieldName), Qt::CaseInsensitive) == 0;
}

void SetEnabled(bool Enabled, std::initializer_list<TCustomAction*> Actions)
{
    for (TCustomAction* action : Actions)
        action->SetEnabled(Enabled);
}

// An empty field counts as 0, so a line without a value has no bits set and also differs from 2,
// which the scope commands test for.
qint64 LineValue(const TField* Field)
{
    return Field->IsNull() ? 0 : Field->AsLargeInt();
}

} // namespace

// Combines the tests that hold for the line as a whole; rights and system settings are added per
// command in SetLineControlCommands.
bool TLineFrame::CanChangeLine() const
{
    if (FIsReference)
        return false;
    // An ID of 0 or below counts as unsaved. Such a line is refused only in the two document
    // editors named below; under another editor name it goes on to the budget test.
    const bool saved = cdsBID->AsLargeInt() > 0;
    if (!saved && (FEditorName == u"AssDocLineFrame" || FEditorName == u"LimDocLineFrame"))
        return false;
    // The null test comes first so that a line without a budget is refused whatever number an
    // empty field would read as.
    return !cdsBBUDGET_ID->IsNull() && cdsBBUDGET_ID->AsLargeInt() == SysDM->BudgetID();
}

// Works in independent blocks, one per column or pair of columns. Each block sets visibility on
// every call, but enabled and checked states only when its group is shown, so a hidden action may
// still carry the state of an earlier line. Anything that reads these states must test visibility
// first.
void TLineFrame::SetLineControlCommands(TField* Selected)
{
    const bool canChange = CanChangeLine();

    {   // control of budget and monetary obligations
        const bool shown = Is(Selected, "LINESCOPE_IMAGEINDEX");
        // The value 2 means the assignments bit alone (see the bit tests below). With 2 the two
        // commands that set the scope disappear while actAllLineDescope stays; with 0, 1 or 3 all
        // three are shown.
        const bool scopeShown = shown && LineValue(cdsBBRING_LIM_ASS) != 2;
        Quarnutils::SetObjectsVisibility(scopeShown, {actLineScope, actAllLineScope});
        actAllLineDescope->SetVisible(shown);
        if (shown) {
            SetEnabled(canChange && HasRight("BudgetLine.MayChangeScope"),
                       {actLineScope, actAllLineScope, actAllLineDescope});
            actLineScope->SetChecked(ExpBudgetLine_Frame::FlagMark(cdsBLINESCOPE, false));
        }
    }
    {   // bringing of limits and assignments
        const bool shown = Is(Selected, "BRING_LIM_ASS_IMAGEINDEX");
        // A named list keeps its array alive to the end of the block, so the same actions can be
        // passed to both the visibility and the enabling call and cannot drift apart.
        const std::initializer_list<TCustomAction*> bring = {actBring_Ass, actAllBring_Ass, actAllDisableBring_Ass,
                                                             actBring_Lim, actAllBring_Lim, actAllDisableBring_Lim};
        Quarnutils::SetObjectsVisibility(shown, bring);
        if (shown) {
            SetEnabled(canChange && HasRight("BudgetLine.MayChangeBringLimAss"), bring);
            // Bit 1 stands for limits and bit 2 for assignments: 3 checks both actions, 2 only
            // actBring_Ass, and an empty field neither.
            const qint64 bits = LineValue(cdsBBRING_LIM_ASS);
            actBring_Lim->SetChecked(bits & 1);
            actBring_Ass->SetChecked(bits & 2);
        }
    }
    {   // expense block and complete block
        const bool shown = Is(Selected, "BLOCK_EXPENSE_IMAGEINDEX");
        const std::initializer_list<TCustomAction*> block = {actBlockExpense, actAllBlockExpense,
                                                             actAllUnBlockExpense, actBlockComplete,
                                                             actBlockCompleteAll, actUnBlockCompleteAll};
        Quarnutils::SetObjectsVisibility(shown, block);
        if (shown) {
            // One column and one right govern two separate marks, the expense block and the
            // complete block; each check mark is read from its own field below.
            SetEnabled(canChange && HasRight("BudgetLine.MayChangeBlockExpense"), block);
            actBlockExpense->SetChecked(ExpBudgetLine_Frame::FlagMark(cdsBBLOCK_EXPENSE, false));
            actBlockComplete->SetChecked(ExpBudgetLine_Frame::FlagMark(cdsBCOMPLETE_BLOCK, false));
        }
    }
    {   // savings on purchases; the mark means they are allowed
        const bool shown = Is(Selected, "BLOCK_ECONOMY_IMAGEINDEX");
        const std::initializer_list<TCustomAction*> economy = {actBlockEconomy, actBlockEconomyAll,
                                                               actUnBlockEconomyAll};
        Quarnutils::SetObjectsVisibility(shown, economy);
        if (shown) {
            SetEnabled(canChange && HasRight("BudgetLine.MaySetControl"), economy);
            // This mark is read with true as the second argument, unlike the other FlagMark calls
            // in this method, which pass false. Keep that difference when copying a block.
            actBlockEconomy->SetChecked(ExpBudgetLine_Frame::FlagMark(cdsBBLOCK_ECONOMY, true));
        }
    }
    {   // expenditure-obligation control
        const bool shown = Is(Selected, "DIRECTION_CONTROL_IMAGEINDEX");
        Quarnutils::SetObjectsVisibility(shown, {actDirectionControl, actDirectionControlAll});
        if (shown)
            SetEnabled(canChange && HasRight("BudgetLine.MayChangeDirectionControl"),
                       {actDirectionControl, actDirectionControlAll});
    }
    {   // period of the annual cash plan
        const bool shown = Is(Selected, "YEAR_LIM_PERIOD_CAPTION");
        actYearLimPeriod->SetVisible(shown);
        // No user right is asked here: besides the line itself, only the system parameter decides,
        // and any text other than "0" enables the command.
        if (shown)
            actYearLimPeriod->SetEnabled(
                canChange
                && SysDM->GetSysParamValue(QStringLiteral("budget.year_lim_period"), false, QStringLiteral("0")) != u"0");
    }
    {   // disabled checks
        // The permission to change checks decides visibility, not just enabling, so without it the
        // group is absent rather than greyed. The calculated checks image asks the same function.
        const bool shown = Is(Selected, "DISABLED_CHECKS") && DisabledChecksChangeAllowed();
        Quarnutils::SetObjectsVisibility(shown, {actDisabledChecks, actAllDisabledChecks});
        if (shown)
            SetEnabled(canChange && HasRight("BudgetLine.MaySetControl"), {actDisabledChecks, actAllDisabledChecks});
    }
    {   // contract controls
        const bool shown = Is(Selected, "CONTRACT_CONTROLS");
        actContractControls->SetVisible(shown);
        if (shown)
            actContractControls->SetEnabled(canChange);
    }
    {   // budget and accounting groups
        // Full access to the LINEGROUP reference is the one access test for both kinds of group,
        // so it is made once for both branches below.
        const bool groupsOpen =
            canChange && SysDM->GetReferenceAccessMode(QStringLiteral("LINEGROUP")) == TReferenceAccessMode::ramFull;
        // The column is recognised either by the code's field name or by being the caption field
        // itself. A system-wide denial of this group hides its commands even on the right column.
        const bool lineGroups = (Is(Selected, "LINEGROUP_CODE") || Selected == cdsBLineGroupCode_Caption)
                                && !Quarn2SysDM->DenyGroupBudget();
        const bool memGroups = (Is(Selected, "MEMGROUP_CODE") || Selected == cdsBMemGroupCode_Caption)
                               && !Quarn2SysDM->DenyGroupMem();
        Quarnutils::SetObjectsVisibility(lineGroups, {actLineGroupChange, actAllLineGroupChange});
        Quarnutils::SetObjectsVisibility(memGroups, {actMemGroupChange, actAllMemGroupChange});
        if (lineGroups) {
            SetEnabled(groupsOpen, {actLineGroupChange, actAllLineGroupChange});
            // The joint command needs both groups allowed. DenyGroupBudget was already ruled out
            // by lineGroups, so only the other denial is left to test; the branch for memGroups
            // mirrors this.
            actAllGroupChange->SetEnabled(groupsOpen && !Quarn2SysDM->DenyGroupMem());
        }
        if (memGroups) {
            SetEnabled(groupsOpen, {actMemGroupChange, actAllMemGroupChange});
            actAllGroupChange->SetEnabled(groupsOpen && !Quarn2SysDM->DenyGroupBudget());
        }
        // Reads back the visibility set earlier in this block, so it must stay after both
        // SetObjectsVisibility calls.
        actAllGroupChange->SetVisible(actLineGroupChange->Visible() || actMemGroupChange->Visible());
    }
}

// ---- the context menu and the host's read and locate services ---------------------------

void TLineFrame::BindGridMenu()
{
    LineGrid->SetPopupMenu(GridMenu);
    LineGrid->OnContextPopup = [this](TComponent* Sender, const QPoint& MousePos, bool& Handled) {
        LineGridContextPopup(Sender, MousePos, Handled);
    };
    // Both menus share one handler, since either may be the one a right click opens.
    GridMenu->OnPopup = [this](TComponent* s) { GridMenuPopup(s); };
    pm_SetupFields->OnPopup = [this](TComponent* s) { GridMenuPopup(s); };
}

void TLineFrame::LineGridContextPopup(TComponent*, const QPoint& MousePos, bool&)
{
    // The clicked cell is kept in a member, so it outlives this call.
    FCell = LineGrid->MouseCoord(MousePos.x(), MousePos.y());
    // The title row offers the view set-up; a data row the line's commands.
    LineGrid->SetPopupMenu(FCell.Y >= 0 && FCell.Y < LineGrid->GetTopDataOffset() ? pm_SetupFields : GridMenu);
    // The commands follow the focused field, not the column found in FCell, and are set even when
    // the title menu was chosen.
    SetLineControlCommands(LineGrid->SelectedField());
}

// Runs at each opening, so the entries under miCreate and the state of actCreateDoc are refreshed
// every time rather than once at binding.
void TLineFrame::GridMenuPopup(TComponent*)
{
    CheckShowDocPermit();
    FillCreateMenu(miCreate);
    actCreateDocUpdate(actCreateDoc);
}

QString TLineFrame::GetFieldNames() const
{
    return Utils::GetFieldNames(cdsB);
}

Variant TLineFrame::GetFieldValues(const QString& FieldNames) const
{
    return cdsB->FieldValues(FieldNames);
}

// A closed data set answers false without a search. A successful search moves cdsB to the found
// row, which the frame's other methods then treat as the current line.
bool TLineFrame::Select(const QString& KeyFields, const Variant& KeyValues)
{
    return cdsB->Active() && cdsB->Locate(KeyFields, KeyValues);
}

// Bringing of limits (bit 0 of BRING_LIM_ASS) and of assignments (bit 1) down
// to a line. Lines of an estimate kind other than "2" and "3" must keep one of
// the two permissions, and lose the first only when no obligation was taken
// within brought limits; both checks run before anything is sent or changed.
#include "budget_lines/ExpBudgetLine_Frame.h"

#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Expbudget_utils.h"
#include "Veskar/Std_dm.h"
#include "rtl/Exceptions.h"
#include "xml/XmlDom.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Lines of these kinds may end up with neither permission and are not asked about obligations.
bool IsExemptKind(const QString& Kind)
{
    return Kind == u"2" || Kind == u"3";
}

[[noreturn]] void RaiseBringFlagsLost()
{
    throw Exception(QStringLiteral("Данное действие не может быть выполнено, так как приведет к появлению бюджетной "
                                   "строки без признаков \"Доведение ассигнований\" и \"Доведение лимитов\""));
}

[[noreturn]] void RaiseLimitsInUse(const QString& Description)
{
    throw Exception(QStringLiteral("По строке %1] имеются бюджетные или денежные обязательства, которые принимаются "
                                   "в пределах доведенных лимитов бюджетных обязательств.")
                        .arg(Description));
}

const QStringList& LineKeyList()
{
    static const QStringList list{QStringLiteral("#EXPENSE_LINE")};
    return list;
}

// The rule of one action over the old value m; other bits are dropped.
struct TBringRule
{
    // A pointer to member, so one static table serves every frame; it is resolved against the
    // frame when used.
    TAction* TLineFrame::*Action;
    bool AllLines;
    qint64 (*Apply)(qint64 m);
};

// The single-line rules toggle their bit and keep the other: for limits 3 becomes 2 and 2 becomes
// 3. The all-lines rules set or clear it whatever it was: enabling limits turns 0 into 1 and
// leaves 3 as it is.
const TBringRule kBringRules[] = {
    {&TLineFrame::actBring_Lim, false, [](qint64 m) { return (m & 2) | ((m & 1) ^ 1); }},
    {&TLineFrame::actAllBring_Lim, true, [](qint64 m) { return (m & 2) | 1; }},
    {&TLineFrame::actAllDisableBring_Lim, true, [](qint64 m) { return m & 2; }},
    {&TLineFrame::actBring_Ass, false, [](qint64 m) { return (m & 1) | ((m & 2) ^ 2); }},
    {&TLineFrame::actAllBring_Ass, true, [](qint64 m) { return (m & 1) | 2; }},
    {&TLineFrame::actAllDisableBring_Ass, true, [](qint64 m) { return m & 1; }},
};

} // namespace

void TLineFrame::BindBringing()
{
    // One handler serves all the actions and finds the rule again by comparing Sender with each
    // action.
    for (const TBringRule& rule : kBringRules)
        (this->*rule.Action)->OnExecute = [this](TComponent* Sender) { actBring_Execute(Sender); };
}

QString TLineFrame::GetBudgetLineDescription() const
{
    // Without both fields the description is empty; a null ID is looked up as -1.
    const TField* estimate = cdsB->FindField(QStringLiteral("ESTIMATE_ID"));
    const TField* recipient = cdsB->FindField(QStringLiteral("RECIPIENT_ID"));
    if (!estimate || !recipient)
        return QString();
    return QStringLiteral("[Бланк расходов: ") + ExpenseDM->GetEstimateCaption(VarToInt64Def(estimate->Value(), -1))
           + CRLF + QStringLiteral("Бюджетополучатель: ")
           + StdDM->GetOrgCaption(VarToInt64Def(recipient->Value(), -1)) + CRLF
           + Budget_dm::GetProfileKeyDescription(QStringLiteral("EXPENSE_KBK"), cdsB, QStringLiteral("; "),
                                                 QStringLiteral(": "))
           + u']';
}

void TLineFrame::actBring_Execute(TComponent* Sender)
{
    const TBringRule* rule = nullptr;
    for (const TBringRule& r : kBringRules)
        if (this->*r.Action == Sender)
            rule = &r;
    if (!rule)
        return;
    const bool withdrawsLimits = rule->Action == &TLineFrame::actAllDisableBring_Lim;
    // Settles a pending edit first, because the code below reads stored values.
    cdsB->CheckBrowseMode();

    std::vector<int> records;
    std::vector<qint64> values;
    if (rule->AllLines) {
        records = SavedLineRecords();
        const int bringColumn = GetCachedFiledIndex(EditingStore, QStringLiteral("BRING_LIM_ASS"));
        const int estimateColumn = GetCachedFiledIndex(EditingStore, QStringLiteral("ESTIMATE_ID"));
        auto kindOf = [&](int record) {
            return ExpenseDM->GetEstimateKind(
                estimateColumn < 0 ? 0 : VarToInt64Def(EditingStore->GetValue(estimateColumn, record), 0));
        };
        values.reserve(records.size());
        // Computes and checks every new value before anything is sent, so one bad line stops the
        // whole action. Withdrawing limits turns 3 into 2, which passes, but 1 into 0, which is
        // refused unless the kind is exempt. values stays parallel to records.
        for (int record : records) {
            const qint64 next = rule->Apply(VarToInt64Def(EditingStore->GetValue(bringColumn, record), 0));
            if (next == 0 && !IsExemptKind(kindOf(record)))
                RaiseBringFlagsLost();
            values.push_back(next);
        }
        if (withdrawsLimits) {
            // Every saved line of a kind that is not exempt is asked, with cdsB
            // standing on it; the refusal names the line the walk stopped on.
            bool refused = false;
            QString description;
            // The walk moves the cursor, so the user's row is remembered and the controls are
            // frozen meanwhile.
            const qint64 current = cdsB->GetRowID();
            cdsB->DisableControls();
            try {
                for (int record : records) {
                    if (IsExemptKind(kindOf(record)))
                        continue;
                    // CanDisableLim is handed the dataset, not a record number, so the cursor has
                    // to stand on the line in question.
                    cdsB->SetCurrentRow(cdsB->RowOfRecord(record));
                    refused = !Expbudget_utils::CanDisableLim(LineKeyList(), cdsB, QStringLiteral("0"));
                    if (refused) {
                        // Taken while the cursor is still on the refused line; after the return to
                        // the user's row it would describe the wrong one.
                        description = GetBudgetLineDescription();
                        break;
                    }
                }
            } catch (...) {
                // The cursor and the controls are restored on this path too, or an exception would
                // leave the grid frozen on another line.
                cdsB->LocateByRowID(current);
                cdsB->EnableControls();
                throw;
            }
            cdsB->LocateByRowID(current);
            cdsB->EnableControls();
            // Raised only after the restore above, which this throw would otherwise skip.
            if (refused)
                RaiseLimitsInUse(description);
        }
    } else {
        const TField* estimate = cdsB->FindField(QStringLiteral("ESTIMATE_ID"));
        const bool exempt = IsExemptKind(ExpenseDM->GetEstimateKind(estimate ? VarToInt64Def(estimate->Value(), 0) : 0));
        const qint64 old = VarToInt64Def(cdsBBRING_LIM_ASS->Value(), 0);
        const qint64 next = rule->Apply(old);
        if (!exempt && next == 0)
            RaiseBringFlagsLost();
        // Asked only when the toggle really takes limits away: 3 to 2 asks, 2 to 3 does not. The
        // cursor already stands on the line, so no walk is needed.
        if (rule->Action == &TLineFrame::actBring_Lim && (old & 1) && !exempt
            && !Expbudget_utils::CanDisableLim(LineKeyList(), cdsB, QStringLiteral("0")))
            RaiseLimitsInUse(GetBudgetLineDescription());
        int record = -1;
        // If the store has no record for this row, nothing is sent and only the current line's
        // field is changed below.
        if (EditingStore->GetByRowID(cdsB->GetRowID(), record)) {
            records = {record};
            values = {next};
        }
        if (!records.empty())
            SaveFlags(EditingStore, records, QStringLiteral("BRING_LIM_ASS"), QStringLiteral("change_bring_lim_ass"),
                      values);
        // Comes after SaveFlags, so a save that throws leaves the shown line with its old value.
        WriteCurrentLine({{cdsBBRING_LIM_ASS, next}});
        return;
    }
    // With no saved lines there is nothing to send or show.
    if (records.empty())
        return;
    SaveFlags(EditingStore, records, QStringLiteral("BRING_LIM_ASS"), QStringLiteral("change_bring_lim_ass"), values);
    // Uses the values computed in the first pass, in the same order as records, and runs only once
    // the save has returned.
    WriteLinesColumn(records, cdsBBRING_LIM_ASS, values);
}

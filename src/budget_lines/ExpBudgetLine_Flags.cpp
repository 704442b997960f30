// The four on/off flags of a line (LINESCOPE, BLOCK_EXPENSE, COMPLETE_BLOCK,
// BLOCK_ECONOMY), and the all-lines write-back that the flags, the bringing of
// limits and assignments and the groups share. As for every per-line setting,
// the server is asked first: the lines change, in the grid and in OriginStore,
// only once the answer was processed, so a refused request changes nothing.
#include "budget_lines/ExpBudgetLine_Frame.h"

#include "rtl/SysUtils.h"
#include "xml/XmlDom.h"

#include <algorithm>

// A null field reads as 0, so an unset flag has no mark when read plainly and has one when Invert
// is set. The two readings are not exact opposites: a value of 2 gives false either way, since the
// plain reading wants 1 and the inverted one wants 0.
bool ExpBudgetLine_Frame::FlagMark(const TField* Field, bool Invert)
{
    const qint64 value = Field->IsNull() ? 0 : Field->AsLargeInt();
    return Invert ? value == 0 : value == 1;
}

void TLineFrame::BindLineFlags()
{
    // The actions must exist by now, so CreateActions has to run before this. The table is local,
    // so each lambda takes its own copy of the member pointer; a reference to the loop variable
    // would dangle once the method returns.
    const std::pair<TAction*, void (TLineFrame::*)(TComponent*)> handlers[] = {
        {actLineScope, &TLineFrame::actLineScopeExecute},
        {actAllLineScope, &TLineFrame::actAllLineScopeExecute},
        {actAllLineDescope, &TLineFrame::actAllLineDescopeExecute},
        {actBlockExpense, &TLineFrame::actBlockExpenseExecute},
        {actAllBlockExpense, &TLineFrame::actAllBlockExpenseExecute},
        {actAllUnBlockExpense, &TLineFrame::actAllUnBlockExpenseExecute},
        {actBlockComplete, &TLineFrame::actBlockCompleteExecute},
        {actBlockCompleteAll, &TLineFrame::actBlockCompleteAllExecute},
        {actUnBlockCompleteAll, &TLineFrame::actUnBlockCompleteAllExecute},
        {actBlockEconomy, &TLineFrame::actBlockEconomyExecute},
        {actBlockEconomyAll, &TLineFrame::actBlockEconomyAllExecute},
        {actUnBlockEconomyAll, &TLineFrame::actUnBlockEconomyAllExecute},
    };
    for (const auto& [action, handler] : handlers)
        action->OnExecute = [this, execute = handler](TComponent* Sender) { (this->*execute)(Sender); };
}

// ---- the twelve handlers ------------------------------------------------------------------

void TLineFrame::actLineScopeExecute(TComponent* Sender)
{
    // Value stays empty because the single-line path works out the new flag from the line itself
    // and does not read this argument.
    ExecuteChangeFlagAction(dynamic_cast<TAction*>(Sender), cdsBLINESCOPE, QStringLiteral("change_linescope"), false,
                            QString(), false);
}

void TLineFrame::actAllLineScopeExecute(TComponent* Sender)
{
    ExecuteChangeFlagAction(dynamic_cast<TAction*>(Sender), cdsBLINESCOPE, QStringLiteral("change_linescope"), true,
                            QStringLiteral("1"), false);
}

void TLineFrame::actAllLineDescopeExecute(TComponent* Sender)
{
    ExecuteChangeFlagAction(dynamic_cast<TAction*>(Sender), cdsBLINESCOPE, QStringLiteral("change_linescope"), true,
                            QStringLiteral("0"), false);
}

void TLineFrame::actBlockExpenseExecute(TComponent* Sender)
{
    ExecuteChangeFlagAction(dynamic_cast<TAction*>(Sender), cdsBBLOCK_EXPENSE, QStringLiteral("change_block_expense"),
                            false, QString(), false);
}

void TLineFrame::actAllBlockExpenseExecute(TComponent* Sender)
{
    ExecuteChangeFlagAction(dynamic_cast<TAction*>(Sender), cdsBBLOCK_EXPENSE, QStringLiteral("change_block_expense"),
                            true, QStringLiteral("1"), false);
}

void TLineFrame::actAllUnBlockExpenseExecute(TComponent* Sender)
{
    ExecuteChangeFlagAction(dynamic_cast<TAction*>(Sender), cdsBBLOCK_EXPENSE, QStringLiteral("change_block_expense"),
                            true, QStringLiteral("0"), false);
}

void TLineFrame::actBlockCompleteExecute(TComponent* Sender)
{
    ExecuteChangeFlagAction(dynamic_cast<TAction*>(Sender), cdsBCOMPLETE_BLOCK,
                            QStringLiteral("change_complete_block"), false, QString(), false);
}

void TLineFrame::actBlockCompleteAllExecute(TComponent* Sender)
{
    ExecuteChangeFlagAction(dynamic_cast<TAction*>(Sender), cdsBCOMPLETE_BLOCK,
                            QStringLiteral("change_complete_block"), true, QStringLiteral("1"), false);
}

void TLineFrame::actUnBlockCompleteAllExecute(TComponent* Sender)
{
    ExecuteChangeFlagAction(dynamic_cast<TAction*>(Sender), cdsBCOMPLETE_BLOCK,
                            QStringLiteral("change_complete_block"), true, QStringLiteral("0"), false);
}

void TLineFrame::actBlockEconomyExecute(TComponent* Sender)
{
    // The check mark means that savings are allowed (BLOCK_ECONOMY 0).
    ExecuteChangeFlagAction(dynamic_cast<TAction*>(Sender), cdsBBLOCK_ECONOMY, QStringLiteral("change_block_economy"),
                            false, QString(), true);
}

void TLineFrame::actBlockEconomyAllExecute(TComponent* Sender)
{
    // Value is what gets stored, not the state of a mark: 1 forbids savings on the lines, and 0 in
    // the handler below allows them. Invert is not read in the all-lines path, so false here does
    // not clash with the true of the single-line handler.
    ExecuteChangeFlagAction(dynamic_cast<TAction*>(Sender), cdsBBLOCK_ECONOMY, QStringLiteral("change_block_economy"),
                            true, QStringLiteral("1"), false);
}

void TLineFrame::actUnBlockEconomyAllExecute(TComponent* Sender)
{
    ExecuteChangeFlagAction(dynamic_cast<TAction*>(Sender), cdsBBLOCK_ECONOMY, QStringLiteral("change_block_economy"),
                            true, QStringLiteral("0"), false);
}

// ---- the change -------------------------------------------------------------------------

void TLineFrame::ExecuteChangeFlagAction(TAction* Action, TLargeintField* Field, const QString& ActionName,
                                         bool AllLines, const QString& Value, bool Invert)
{
    if (!AllLines) {
        // The new value is the line's own mark reversed, not the action's: a
        // mark left over from a refused request or set for another line would
        // otherwise write the flag the line already has.
        cdsB->CheckBrowseMode();
        // The next line turns the mark back into a stored value. BLOCK_ECONOMY 0 with Invert: the
        // mark is on, so it goes off, and false != true stores 1. LINESCOPE 0 or null without
        // Invert: the mark is off, so it goes on, and true != false stores 1.
        const bool mark = !ExpBudgetLine_Frame::FlagMark(Field, Invert);
        const qint64 next = mark != Invert ? 1 : 0;
        int record = -1;
        if (EditingStore->GetByRowID(cdsB->GetRowID(), record))
            SaveFlags(EditingStore, {record}, Field->FieldName(), ActionName, {next});
        // SaveFlags returns nothing, so a refusal can hold back this write only by an exception
        // that leaves the method. Keep the write and the check mark after the request, and do not
        // swallow exceptions in between.
        WriteCurrentLine({{Field, next}});
        // Action is null when the sender was not a TAction, as dynamic_cast then yields null. The
        // flag is changed all the same and just the mark is left alone.
        if (Action)
            Action->SetChecked(mark);
        return;
    }
    const std::vector<int> records = SavedLineRecords();
    if (records.empty())
        return;
    // Values[i] belongs to Records[i]; here the same number is repeated for the whole list. Text
    // that is not a number would be stored as 0.
    const std::vector<qint64> values(records.size(), StrToInt64Def(Value, 0));
    SaveFlags(EditingStore, records, Field->FieldName(), ActionName, values);
    WriteLinesColumn(records, Field, values);
}

void TLineFrame::SaveFlags(TNDataStore* Store, const std::vector<int>& Rows, const QString& FieldName,
                           const QString& ActionName, const std::vector<qint64>& Values)
{
    if (Rows.empty())
        return;
    SendRowRequest(Store, ActionName, QStringLiteral("VIEWDOC"), Rows, {FieldName}, Values);
}

void TLineFrame::SetOriginFlag(const std::vector<int>& Rows, const QString& FieldName)
{
    CopyFieldsToOrigin(Rows, {FieldName});
}

// ---- the all-lines write-back -------------------------------------------------------------

std::vector<int> TLineFrame::SavedLineRecords()
{
    // The result holds record numbers of EditingStore, not grid rows. It is empty when the data
    // set is closed or the store has no ID column, and the flag change then ends without a
    // request.
    std::vector<int> records;
    if (!cdsB->Active())
        return records;
    // A pending edit goes in first, as moving through the lines would post it.
    cdsB->CheckBrowseMode();
    const int idColumn = GetCachedFiledIndex(EditingStore, QStringLiteral("ID"));
    if (idColumn < 0)
        return records;
    // The ID stands first in the pair so that the plain sort orders by it: (30, 0), (10, 4), (20,
    // 2) comes out as records 4, 2, 0.
    std::vector<std::pair<qint64, int>> lines;
    const int rows = cdsB->RecordCount();
    lines.reserve(size_t(rows));
    for (int row = 0; row < rows; ++row) {
        const int record = cdsB->RowRecord(row);
        if (record < 0)
            continue;
        // A line whose ID is 0 or below does not count as saved and is left out of the request and
        // of the write-back.
        const qint64 id = EditingStore->GetAsLargeInt(idColumn, record);
        if (id > 0)
            lines.emplace_back(id, record);
    }
    // The grid may be sorted by another column; the lines go in ID order.
    if (!std::is_sorted(lines.begin(), lines.end()))
        std::sort(lines.begin(), lines.end());
    records.reserve(lines.size());
    for (const auto& line : lines)
        records.push_back(line.second);
    return records;
}

void TLineFrame::WriteLinesColumn(const std::vector<int>& Records, TField* Field, const std::vector<qint64>& Values)
{
    // Values needs at least as many entries as Records, as both are read by the same index. Record
    // numbers are turned into row IDs here, and each line gets a single value because the field
    // list passed below holds a single name.
    std::vector<TLineValues> lines;
    lines.reserve(Records.size());
    for (size_t i = 0; i < Records.size(); ++i)
        lines.push_back({EditingStore->GetRowID(Records[i]), {Variant(Values[i])}});
    WriteAcceptedLines({Field->FieldName()}, lines);
}

/*
 * Turns a 64-bit set of switched-off checks into readable text, and into a check list and back.
 * The two tables give each check its bit and caption, and ConstraintMask makes the mask that both
 * the text function and the helper work with. The helper's constructor fills the list and records
 * the listed bits; SetChecks then loads a set into the items and GetChecks reads it out. A list
 * item carries its mask as the item object, so items are matched by bit and not by position.
 */
#include "Quarn2Veskar/Budgconstraint.h"

#include "Veskar/StdCtrls.h"

#include <QStringList>

namespace Budgconstraint {

// The mask comes from Bit, not from the position, so moving an entry changes only the order of
// captions and items, while changing a Bit changes what an already stored set means.
const std::array<TBudgConstraint, 24> BudgConstraints = {{
    {0, "Превышение лимитов бюджетных обязательств"},
    {1, "Превышение бюджетных ассигнований"},
    {2, "Превышение кассового плана по расходам"},
    {3, "Превышение остатка по бюджетной строке"},
    {4, "Превышение лимитов по кварталам"},
    {5, "Превышение лимитов по месяцам"},
    {6, "Превышение ассигнований по кварталам"},
    {7, "Превышение ассигнований по месяцам"},
    {8, "Отрицательный остаток лимитов"},
    {9, "Отрицательный остаток ассигнований"},
    {10, "Превышение распределенных лимитов над доведенными"},
    {11, "Превышение распределенных ассигнований над доведенными"},
    {12, "Превышение бюджетных обязательств над лимитами"},
    {13, "Превышение денежных обязательств над бюджетными"},
    {14, "Превышение заявок на оплату над кассовым планом"},
    {15, "Превышение заявок на оплату над лимитами"},
    {16, "Превышение расходов над источниками финансирования"},
    {17, "Превышение годовой суммы над суммой кварталов"},
    {18, "Несоответствие суммы кварталов годовой сумме"},
    {19, "Несоответствие суммы месяцев сумме квартала"},
    {20, "Превышение расходов первого года планового периода"},
    {21, "Превышение расходов второго года планового периода"},
    {22, "Превышение зарезервированных средств"},
    {23, "Превышение остатка на лицевом счете"},
}};

// Bit 31 gives the mask 2147483648, which stays positive because ConstraintMask shifts a qint64
// and not an int.
const std::array<TBudgConstraint, 8> LimDocsConstraints = {{
    {24, "Превышение кассового прогноза по году"},
    {25, "Превышение кассового прогноза по кварталам"},
    {26, "Превышение кассового прогноза по месяцам"},
    {27, "Отрицательный остаток кассового прогноза"},
    {28, "Превышение кассового прогноза над лимитами"},
    {29, "Превышение кассового прогноза над ассигнованиями"},
    {30, "Превышение заявок на оплату над кассовым прогнозом"},
    {31, "Несоответствие кассового прогноза кассовому плану"},
}};

QString DisabledChecksString(qint64 Value, TBudgConstraintTable Checks,
                             TBudgConstraintTable LimDocsChecks, bool LimDocsOn,
                             bool ListUnknownBits, const QString& Separator)
{
    QStringList parts;
    qint64 named = 0;
    const auto collect = [&](TBudgConstraintTable table) {
        for (const TBudgConstraint& constraint : table) {
            // A collected table's bits count as named whether or not they are set in Value, so the
            // loop over bit numbers below reports just those without a caption.
            named |= ConstraintMask(constraint);
            if (Value & ConstraintMask(constraint))
                parts.append(QString::fromUtf8(constraint.Caption));
        }
    };
    collect(Checks);
    // When this table is skipped its bits stay unnamed: Value 0x1000001 gives the caption of bit 0
    // and then, with ListUnknownBits, the text "24".
    if (LimDocsOn)
        collect(LimDocsChecks);
    if (ListUnknownBits)
        for (int bit = 0; bit < 64; ++bit)
            if ((Value & ~named) & (qint64(1) << bit))
                parts.append(QString::number(bit));
    return parts.join(Separator);
}

} // namespace Budgconstraint

TExBudgConstraintCheckHelper::TExBudgConstraintCheckHelper(TCheckListBox* CheckListBox,
                                                           TBudgConstraintTable BudgConstraints,
                                                           TBudgConstraintTable LimDocsConstraints,
                                                           bool LimDocsOn, bool ShowBudgConstraints,
                                                           bool KeepUnlistedChecks)
    : FCheckListBox(CheckListBox), FKeepUnlistedChecks(KeepUnlistedChecks)
{
    FCheckListBox->Clear();
    if (ShowBudgConstraints)
        AddItems(BudgConstraints);
    if (LimDocsOn)
        AddItems(LimDocsConstraints);
}

void TExBudgConstraintCheckHelper::AddItems(TBudgConstraintTable Table)
{
    for (const TBudgConstraint& constraint : Table) {
        FCheckListBox->AddItem(QString::fromUtf8(constraint.Caption), Budgconstraint::ConstraintMask(constraint));
        FListedMask |= Budgconstraint::ConstraintMask(constraint);
    }
}

qint64 TExBudgConstraintCheckHelper::GetChecks() const
{
    // FUnlisted is 0 until SetChecks has run, so before that the result holds checked items only.
    qint64 result = FKeepUnlistedChecks ? FUnlisted : 0;
    for (int i = 0; i < FCheckListBox->Count(); ++i)
        if (FCheckListBox->Checked(i))
            result |= FCheckListBox->ItemObject(i);
    return result;
}

void TExBudgConstraintCheckHelper::SetChecks(qint64 Value)
{
    // With only the budget's checks listed, FListedMask is 0xFFFFFF. SetChecks(0x1000003) then
    // checks the items of bits 0 and 1 and stores 0x1000000 here; GetChecks gives 0x1000003 with
    // FKeepUnlistedChecks and 0x3 without.
    FUnlisted = Value & ~FListedMask;
    for (int i = 0; i < FCheckListBox->Count(); ++i)
        FCheckListBox->SetChecked(i, (Value & FCheckListBox->ItemObject(i)) != 0);
}

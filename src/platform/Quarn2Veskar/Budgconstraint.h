#pragma once
// Budget-constraint checks that can be switched off for a budget line. A line
// keeps the switched-off checks as one 64-bit set (DISABLED_CHECKS); each check
// owns one bit. The budget's own checks take bits 0 to 23, the checks of the
// limit-document (cash-forecast) module bits 24 to 31.

#include <QString>
#include <array>
#include <span>

class TCheckListBox;

struct TBudgConstraint
{
    int Bit;               // the check's bit in the set
    const char* Caption;   // UTF-8
};

using TBudgConstraintTable = std::span<const TBudgConstraint>;

namespace Budgconstraint {

extern const std::array<TBudgConstraint, 24> BudgConstraints;
extern const std::array<TBudgConstraint, 8> LimDocsConstraints;

inline qint64 ConstraintMask(const TBudgConstraint& constraint) { return qint64(1) << constraint.Bit; }

// The captions of the checks switched off in Value, in table order, joined with
// Separator. The limit-document checks count only when LimDocsOn. With
// ListUnknownBits, set bits that no counted check owns follow as their numbers.
QString DisabledChecksString(qint64 Value, TBudgConstraintTable BudgConstraints,
                             TBudgConstraintTable LimDocsConstraints, bool LimDocsOn,
                             bool ListUnknownBits, const QString& Separator);

} // namespace Budgconstraint

// Lists the checks in a check list (an item per check, checked = switched off)
// and turns the checked items into the bit set and back.
//   LimDocsOn             the limit-document checks are listed too
//   ShowBudgConstraints   the budget's checks are listed
//   KeepUnlistedChecks    bits of checks that are not listed survive a round trip
//                         (a set written and read back keeps them)
class TExBudgConstraintCheckHelper
{
public:
    TExBudgConstraintCheckHelper(TCheckListBox* CheckListBox, TBudgConstraintTable BudgConstraints,
                                 TBudgConstraintTable LimDocsConstraints, bool LimDocsOn,
                                 bool ShowBudgConstraints, bool KeepUnlistedChecks);
    virtual ~TExBudgConstraintCheckHelper() = default;

    TExBudgConstraintCheckHelper(const TExBudgConstraintCheckHelper&) = delete;
    TExBudgConstraintCheckHelper& operator=(const TExBudgConstraintCheckHelper&) = delete;

    // The set of the checked items (with the kept unlisted bits).
    virtual qint64 GetChecks() const;
    // Checks exactly the items whose bit is in Value.
    virtual void SetChecks(qint64 Value);

    TCheckListBox* CheckListBox() const { return FCheckListBox; }
    // The bits of the listed checks.
    qint64 ListedMask() const { return FListedMask; }

private:
    void AddItems(TBudgConstraintTable Table);

    TCheckListBox* FCheckListBox;
    bool FKeepUnlistedChecks;
    qint64 FListedMask = 0;
    qint64 FUnlisted = 0;
};

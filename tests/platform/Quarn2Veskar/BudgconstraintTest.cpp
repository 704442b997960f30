// The constraint-check tables, their display text and the check-list helper;
// the direction-class table.
#include "Quarn2Veskar/Budgconstraint.h"
#include "Quarn2Veskar/Quarnconst.h"
#include "Veskar/StdCtrls.h"

#include <gtest/gtest.h>
#include <set>

namespace {

using namespace Budgconstraint;

QString Caption(const TBudgConstraint& c) { return QString::fromUtf8(c.Caption); }

TEST(Budgconstraint, TablesOwnDistinctBits)
{
    // Sets drop duplicates. The helper test below counts 24 and 8 items in the two tables, so 32
    // distinct values mean that no bit and no caption is used twice, within a table or across
    // both.
    std::set<int> bits;
    std::set<QString> captions;
    for (const auto& c : BudgConstraints) { bits.insert(c.Bit); captions.insert(Caption(c)); }
    for (const auto& c : LimDocsConstraints) { bits.insert(c.Bit); captions.insert(Caption(c)); }
    EXPECT_EQ(bits.size(), 32u);
    EXPECT_EQ(captions.size(), 32u);
    EXPECT_EQ(*bits.rbegin(), 31);
}

TEST(Budgconstraint, DisabledChecksString)
{
    const QString b0 = Caption(BudgConstraints[0]), b2 = Caption(BudgConstraints[2]);
    const QString l0 = Caption(LimDocsConstraints[0]);
    // Bit 24 belongs to the first limits row and bit 40 to neither table. The operand is widened
    // before the shift, because 1 << 40 does not fit an int.
    const qint64 lim0 = qint64(1) << 24, unknown = qint64(1) << 40;
    struct TCase { qint64 value; bool limDocs; bool unknownBits; QString text; };
    // The value 5 has bits 0 and 2, which gives the captions b0 and b2. Bit 24 shows its caption
    // only when the limits table is switched on; otherwise it is left out or, with unknownBits
    // set, printed as a number. So bits 0, 24 and 40 without the limits table read as b0;24;40.
    const TCase cases[] = {
        {0, false, false, ""},
        {5, false, false, b0 + ";" + b2},
        {5 | lim0, false, false, b0 + ";" + b2},
        {5 | lim0, true, false, b0 + ";" + b2 + ";" + l0},
        {1 | unknown, true, false, b0},
        {1 | unknown | lim0, false, true, b0 + ";24;40"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DisabledChecksString(c.value, BudgConstraints, LimDocsConstraints, c.limDocs, c.unknownBits, ";"), c.text)
            << c.value << " " << c.limDocs << " " << c.unknownBits;
}

TEST(TExBudgConstraintCheckHelper, FillsTheListByItsFlags)
{
    struct TCase { bool limDocs, budget; int count; QString first; };
    const TCase cases[] = {
        {false, true, 24, Caption(BudgConstraints[0])},
        {true, true, 32, Caption(BudgConstraints[0])},
        {true, false, 8, Caption(LimDocsConstraints[0])},
    };
    for (const TCase& c : cases) {
        TCheckListBox list;
        list.AddItem("stale");
        // The constructor clears the list before filling it, so "stale" must not be counted.
        // Budget rows come first, then limits rows: 24 + 8 = 32.
        TExBudgConstraintCheckHelper helper(&list, BudgConstraints, LimDocsConstraints, c.limDocs, c.budget, true);
        ASSERT_EQ(list.Count(), c.count);
        EXPECT_EQ(list.ItemText(0), c.first);
    }
}

TEST(TExBudgConstraintCheckHelper, SetAndGetTheBitSet)
{
    TCheckListBox list;
    TExBudgConstraintCheckHelper keep(&list, BudgConstraints, LimDocsConstraints, false, true, true);
    // Neither bit has an item here: 24 belongs to the limits table, which is off, and 50 to no
    // table.
    const qint64 unlisted = qint64(1) << 24 | qint64(1) << 50;
    keep.SetChecks(0b1010 | unlisted);
    EXPECT_TRUE(list.Checked(1));
    EXPECT_TRUE(list.Checked(3));
    EXPECT_FALSE(list.Checked(0));
    // With the last constructor argument true, bits without an item survive the round trip, so
    // saving does not lose what the list cannot show.
    EXPECT_EQ(keep.GetChecks(), 0b1010 | unlisted);
    keep.SetChecks(1);   // exactly the set: the old items go
    EXPECT_FALSE(list.Checked(1));
    EXPECT_EQ(keep.GetChecks(), 1);
    // Item 23 is the last budget row and stands for bit 23.
    list.ClickCheck(23);
    EXPECT_EQ(keep.GetChecks(), 1 | qint64(1) << 23);

    TCheckListBox list2;
    // With that argument false, bits 24 and 50 are dropped and only the listed bit 1 comes back.
    TExBudgConstraintCheckHelper drop(&list2, BudgConstraints, LimDocsConstraints, false, true, false);
    drop.SetChecks(0b10 | unlisted);
    EXPECT_EQ(drop.GetChecks(), 0b10);
}

TEST(Quarnconst, DirectionClasses)
{
    const auto& classes = Quarnconst::DirectionClasses;
    // The set size proves 28 distinct ids; the loop then checks membership without relying on
    // their order.
    EXPECT_EQ(std::set<qint64>(classes.begin(), classes.end()).size(), 28u);
    for (qint64 id : {11, 48, 14, 15})
        EXPECT_NE(std::find(classes.begin(), classes.end(), id), classes.end()) << id;
}

} // namespace

// Row elements converted between amounts and changes, and the edit mode a
// change field belongs to.
#include "LineFrameFixture.h"

#include "xml/XmlDom.h"

namespace {

using namespace LineFixture;

using TAttributes = std::vector<std::pair<QString, QString>>;

struct TConversion
{
    const char* Name;
    TAttributes Row;
    bool ToChangeMode;
    TAttributes Present;     // afterwards, with these texts
    QStringList Absent;      // afterwards, not there
};

class LineFrameChangeMode : public LineFrameFixture
{
};

TEST_F(LineFrameChangeMode, RowConversionMovesThePairsOfTheDirection)
{
    const TConversion cases[] = {
        {"plain into change", {{"ASSIGN_AMT2", "15"}}, true,
         {{"DASSIGN_AMT2", "15"}, {"change_mode", "1"}, {"DASSIGN_AMT1", ""}}, {"ASSIGN_AMT2", "ASSIGN_AMT1"}},
        // No mode attribute: every pair moves, whatever the targets held.
        {"no mode text", {{"DPLAN_AMT31", "9"}, {"PLAN_AMT31", "4"}}, true, {{"DPLAN_AMT31", "4"}}, {"PLAN_AMT31"}},
        // Already in change mode: a D value that is there stays; a missing one
        // takes its source's text.
        {"already in change mode",
         {{"change_mode", "1"}, {"DASSIGN_AMT1", "7"}, {"ASSIGN_AMT1", "3"}, {"ASSIGN_AMT2", "15"}}, true,
         {{"DASSIGN_AMT1", "7"}, {"ASSIGN_AMT1", "3"}, {"DASSIGN_AMT2", "15"}, {"DEXP_CASH_AMT_Q1", ""}},
         {"ASSIGN_AMT2", "EXP_CASH_AMT_Q1"}},
        {"terms and quarters", {{"EXP_CASH_AMT30", "1"}, {"EXP_CASH_AMT_Q4", "2"}, {"DISTRIB_AMT3", "3"}}, true,
         {{"DEXP_CASH_AMT30", "1"}, {"DEXP_CASH_AMT_Q4", "2"}, {"DDISTRIB_AMT3", "3"}},
         {"EXP_CASH_AMT30", "EXP_CASH_AMT_Q4", "DISTRIB_AMT3"}},
        // The way back is no mirror: allocations stay, DLIMIT moves.
        {"back to plain",
         {{"change_mode", "1"}, {"DDISTRIB_AMT1", "5"}, {"DLIMIT_AMT2", "6"}, {"DASSIGN_AMT3", "7"}}, false,
         {{"DDISTRIB_AMT1", "5"}, {"LIMIT_AMT2", "6"}, {"ASSIGN_AMT3", "7"}, {"change_mode", "0"}},
         {"DLIMIT_AMT2", "DASSIGN_AMT3", "DISTRIB_AMT1"}},
    };
    TLineFrame* frame = NewFrame(emAss);
    for (const TConversion& c : cases) {
        SCOPED_TRACE(c.Name);
        IXMLDOMDocument doc = CoDOMDocument::Create();
        IXMLDOMElement row = doc.appendChild(doc.createElement("ROW"));
        for (const auto& [name, value] : c.Row)
            row.setAttribute(name, value);
        frame->ChangeXMLRowChangeMode(row, c.ToChangeMode);
        for (const auto& [name, value] : c.Present) {
            EXPECT_TRUE(row.hasAttribute(name)) << name.toStdString();
            EXPECT_EQ(row.attribute(name), value) << name.toStdString();
        }
        for (const QString& name : c.Absent)
            EXPECT_FALSE(row.hasAttribute(name)) << name.toStdString();
    }
}

TEST_F(LineFrameChangeMode, ChangeFieldBelongsToItsEditMode)
{
    struct TCase
    {
        const char* Field;
        bool StartsWithPlan;
        TEditMode Mode;
    };
    const TCase cases[] = {
        {"DASSIGN_AMT", false, emExpAssignment},
        {"DDISTRIB_AMT", false, emExpAssignment},
        {"DASSIGN_AMT3", true, emExpAssignment},
        {"DASSIGN_AMT20", false, emNone},    // a listed name followed by a further digit
        {"DDISTRIB_AMT11", false, emNone},
        {"DEXP_CASH_AMT30", false, emExpCash},
        {"XDEXP_CASH_AMT_Q1", false, emExpCash},   // at any position
        {"DPLAN_AMT31", false, emNone},
        {"DPLAN_AMT31", true, emLim},
        {"DPLAN_AMT10", false, emLim},
        {"DPLAN_AMT10", true, emLim},
        {"ASSIGN_AMT1", true, emNone},
    };
    TLineFrame* frame = NewFrame(emAss);
    for (const TCase& c : cases)
        EXPECT_EQ(frame->IsChangeModeField(c.Field, c.StartsWithPlan), c.Mode)
            << c.Field << (c.StartsWithPlan ? " plan" : "");
}

} // namespace

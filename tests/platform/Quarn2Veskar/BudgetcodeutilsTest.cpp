// The code-mask grammar of the budget client, pinned as one table.
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Quarn2Veskar/Budgtreeutils.h"
#include "Brondal/NDataStore.h"
#include "Veskar/ReferenceEdit.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

using namespace Budgetcodeutils;

// The call is wrapped in a function so that a row can be listed as data and run later, and a
// mismatch is reported under the row's own label.
struct TMaskCase
{
    const char* Routine;
    std::function<QString()> Call;
    QString Expected;
};

// FormatCode first removes the dots already in the code, then pads it on the left to the total
// width of the mask, and then cuts it into groups from the left. With mask "22", "102" becomes
// "0102" and then "01.02". Surplus characters stay in the last group, so "010203" gives "01.0203".
// An empty code is padded to all fill characters, while an empty mask returns the code as it came,
// dots included.
TEST(BudgetcodeutilsTest, MaskGrammarTable)
{
    // A segment mask such as "$34" has groups of 3 and 4, so its length is 7; a tree mask such as
    // "00.000" counts its zeros, giving 5. FormatCodeNoDots pads in the same way but leaves the
    // separators out: "****" under "$34" becomes "000****". An edit mask repeats the given
    // character once per position, escapes each dot with a backslash and ends with the blank
    // character: "$22" with "c" and "_" gives cc\.cc;1;_.
    const TMaskCase cases[] = {
        // segment masks: one digit per group
        {"FormatCode full code", [] { return FormatCode("22", "0102"); }, "01.02"},
        {"FormatCode '$' skipped", [] { return FormatCode("$22", "0102"); }, "01.02"},
        {"FormatCode short code left-padded", [] { return FormatCode("22", "102"); }, "01.02"},
        {"FormatCode keeps '*' and '-'", [] { return FormatCode("22", "0-**"); }, "0-.**"},
        {"FormatCode drops given dots", [] { return FormatCode("$34", "012.3456"); }, "012.3456"},
        {"FormatCode excess stays in the last group", [] { return FormatCode("22", "010203"); }, "01.0203"},
        {"FormatCode one group has no dots", [] { return FormatCode("3", "12"); }, "012"},
        {"FormatCode without dots", [] { return FormatCode("22", "0102", '0', false); }, "0102"},
        {"FormatCode other fill", [] { return FormatCode("22", "1", '_'); }, "__._1"},
        {"FormatCode empty mask keeps the code", [] { return FormatCode("", "01.2"); }, "01.2"},
        {"FormatCode empty code", [] { return FormatCode("22", ""); }, "00.00"},
        // tree masks: "0" positions, "." groups
        {"FormatCode tree mask", [] { return FormatCode("0.0.0", "111"); }, "1.1.1"},
        {"FormatCode tree mask groups", [] { return FormatCode("00.000", "12345"); }, "12.345"},
        {"FormatCodeNoDots", [] { return FormatCodeNoDots("22", "01.02"); }, "0102"},
        {"FormatCodeNoDots pads", [] { return FormatCodeNoDots("22", "1"); }, "0001"},
        {"FormatCodeNoDots without padding", [] { return FormatCodeNoDots("22", "1", '0', false); }, "1"},
        {"FormatCodeNoDots keeps '*'", [] { return FormatCodeNoDots("$34", "****"); }, "000****"},
        {"RemoveDots", [] { return RemoveDots("01.02.3"); }, "01023"},
        {"GetEmptyMask segment", [] { return Budgtreeutils::GetEmptyMask("$34"); }, "*******"},
        {"GetEmptyMask tree", [] { return Budgtreeutils::GetEmptyMask("0.00"); }, "***"},
        {"GetEmptyMask empty", [] { return Budgtreeutils::GetEmptyMask(""); }, ""},
        {"MakeCodeEditMask plain", [] { return MakeCodeEditMask("22", "9", "*", false); }, "9999;1;*"},
        {"MakeCodeEditMask dotted", [] { return MakeCodeEditMask("$22", "c", "_", true); }, "cc\\.cc;1;_"},
        {"MakeCodeEditMask tree", [] { return MakeCodeEditMask("0.0.0", "9", "*", true); }, "9\\.9\\.9;1;*"},
        {"MakeCodeEditMask empty", [] { return MakeCodeEditMask("", "9", "*", false); }, ";1;*"},
        {"NormalizeCode dotted", [] { return NormalizeCode("00.000", "12.345"); }, "12345"},
        {"NormalizeCode pads", [] { return NormalizeCode("0.0.0", "11"); }, "011"},
        {"GetZeroCode", [] { return GetZeroCode("00.000"); }, "00000"},
        {"GetMaskLength segment", [] { return QString::number(GetMaskLength("$34")); }, "7"},
        {"GetMaskLength tree", [] { return QString::number(GetMaskLength("00.000")); }, "5"},
        {"GetMaskLength empty", [] { return QString::number(GetMaskLength("")); }, "0"},
        {"GetEditMaskCharByDictionary", [] { return GetEditMaskCharByDictionary('3', "9"); }, "9"},
    };
    for (const TMaskCase& c : cases)
        EXPECT_EQ(c.Call(), c.Expected) << c.Routine;
}

TEST(BudgetcodeutilsTest, MaskKinds)
{
    EXPECT_TRUE(IsSegmentMask("22"));
    EXPECT_TRUE(IsSegmentMask("$34"));
    // "$" alone: a segment mask without groups, not a tree mask of one position.
    EXPECT_TRUE(IsSegmentMask("$"));
    // With no groups there is no width to pad to, so FormatCode returns "12" unchanged.
    EXPECT_TRUE(GetMaskGroups("$").isEmpty());
    EXPECT_EQ(GetMaskLength("$"), 0);
    EXPECT_EQ(FormatCode("$", "12"), "12");
    EXPECT_FALSE(IsSegmentMask("0.0"));
    EXPECT_FALSE(IsSegmentMask("203"));   // "0" is a tree position
    EXPECT_FALSE(IsSegmentMask(""));
}

// The code types are kept outside the fixture, so they are cleared on both sides: no test sees
// entries of an earlier one or leaves its own behind.
class CodeTypeRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearCodeTypes(); }
    void TearDown() override { ClearCodeTypes(); }
};

TEST_F(CodeTypeRegistryTest, TypesAndFields)
{
    SetCodeType("KFSR", "22", "КФСР");
    SetCodeType("KADM", "3");
    // This field needs an explicit link because its name does not lead to KADM. KFSR_CODE, checked
    // below, finds the type KFSR without one.
    SetFieldCodeType("KADMR_CODE", "KADM");

    EXPECT_EQ(GetCodeMask("KFSR"), "22");
    EXPECT_EQ(GetCodeMask("KESR"), "");
    EXPECT_EQ(GetCodeMaskForField("KFSR_CODE"), "22");
    EXPECT_EQ(GetCodeMaskForField("KADMR_CODE"), "3");
    EXPECT_EQ(GetCodeLabel("KFSR"), "КФСР");
    EXPECT_EQ(GetCodeLabel("KADM"), "KADM");   // no label: the type name

    TNDataStore firstStore;
    TNDataStore secondStore;
    TNDataStore* first = &firstStore;
    TNDataStore* second = &secondStore;
    // The last argument decides whether an existing entry is replaced: false keeps the first
    // store, true puts the second in its place.
    RegisterCodeType("OKVED", first, true);
    RegisterCodeType("OKVED", second, false);
    EXPECT_EQ(GetCodeTypeStore("OKVED"), first);
    RegisterCodeType("OKVED", second, true);
    EXPECT_EQ(GetCodeTypeStore("OKVED"), second);
}

TEST_F(CodeTypeRegistryTest, UnrestrictedCodeEditorHook)
{
    SetCodeType("KFSR", "22");
    TReferenceEdit edit;
    edit.SetRefName("KFSR");

    Variant value = QStringLiteral("102");
    // The hook rewrites the value in place. It turns "102" into "01.02", and the second call
    // starts from that text and takes the dot out again, leaving "0102".
    CodeEditRefToEdit(&edit, value, false);
    EXPECT_EQ(VarToStr(value), "01.02");
    CodeEditRefToEdit(&edit, value, true);
    EXPECT_EQ(VarToStr(value), "0102");

    // Null must stay null; padding it would turn a missing code into a code of zeros.
    Variant none = Variant::Null();
    CodeEditRefToEdit(&edit, none, false);
    EXPECT_TRUE(VarIsNull(none));
}

// A code editor masked by its segment's code mask: the shown code fits the
// mask (no separators in an undotted one), and only digits get in.
TEST_F(CodeTypeRegistryTest, MaskedCodeEditors)
{
    SetCodeType("KFSR", "22");
    // Typing starts at the first position and overwrites. On "0102" the input "9x" replaces the
    // first digit and the mask refuses x, which gives "9102". The "c" mask lets "*" and "-"
    // through, so the same text becomes "*-02".
    const struct
    {
        QString editMask;
        QString shown;
        QString typed;
        QString text;
        QString editText;
    } cases[] = {
        {MakeCodeEditMask("22", "9", "*", false), "0102", "", "0102", "0102"},
        {MakeCodeEditMask("22", "9", "*", true), "01.02", "", "01.02", "01.02"},
        {MakeCodeEditMask("22", "9", "*", false), "0102", "9x", "9102", "9102"},
        {MakeCodeEditMask("22", "c", "_", false), "0102", "*-", "*-02", "*-02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.editMask.toStdString() + " " + c.typed.toStdString());
        TReferenceEdit edit;
        edit.SetRefName("KFSR");
        edit.SetEditMask(c.editMask);
        Variant value = QStringLiteral("102");
        // The last argument is false in every row, so whether the dot appears depends on the edit
        // mask set above: a dotted mask gets "01.02", an undotted one "0102".
        CodeEditRefToEdit(&edit, value, false);
        EXPECT_EQ(VarToStr(value), c.shown);
        // The text has to be in place before typing, since the typed characters replace existing
        // ones.
        edit.SetText(VarToStr(value));
        edit.MaskModel().TypeText(c.typed);
        EXPECT_EQ(edit.Text(), c.text);
        EXPECT_EQ(edit.EditText(), c.editText);
    }
}

TEST(BudgetDmTest, ProfileFieldLists)
{
    // Profiles are held by Budget_dm itself, so the table is emptied before and after.
    Budget_dm::ClearProfiles();
    // The leading "#" is not part of a profile's name: one profile is stored without it and the
    // other with it, and both are found by a "#" reference.
    Budget_dm::SetProfile("EXPENSE_KBK_ONLY", {"KFSR_CODE", "KCSR_CODE"});
    Budget_dm::SetProfile("#EXPENSE_LINE", {"ESTIMATE_ID", "KFSR_CODE"});

    EXPECT_EQ(Budget_dm::GetProfileFields("#EXPENSE_KBK_ONLY", ","), "KFSR_CODE,KCSR_CODE");
    // The "#" also starts a new item by itself, so no separator is needed between ORG_ID and the
    // profile.
    EXPECT_EQ(Budget_dm::GetProfileFields("ORG_ID#EXPENSE_LINE", ";"), "ORG_ID;ESTIMATE_ID;KFSR_CODE");
    // Input may mix semicolons, commas and blanks, while the output uses only the given separator.
    // An unknown profile contributes nothing, not even an empty item.
    EXPECT_EQ(Budget_dm::GetProfileFields("RECIPIENT_ID; #EXPENSE_KBK_ONLY,#UNKNOWN", ";"),
              "RECIPIENT_ID;KFSR_CODE;KCSR_CODE");
    EXPECT_EQ(Budget_dm::GetProfileFields("", ";"), "");
    Budget_dm::ClearProfiles();
}

}

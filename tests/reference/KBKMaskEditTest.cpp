// The KBK mask editor: editors laid out by the segments' code masks, padding
// and refusals, the rule element, parameters and the dialog around the frame.
#include "Brondal/NDataStore.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Veskar/ReferenceEdit.h"
#include "host/testing/TestHost.h"
#include "reference/PlanDoc_Utils.h"
#include "reference/StdKBKMaskEdit_Form.h"
#include "reference/StdKBKMaskEdit_Frame.h"
#include "rtl/Exceptions.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Order matters: the numbered labels on the frame follow it, and the hidden-segment test drops
// KDR_CODE with mid(0, 7), which works only while that entry stays last.
const QStringList KbkFields{"KFSR_CODE", "KCSR_CODE", "KVR_CODE", "KESR_CODE",
                            "KADMR_CODE", "KDF_CODE", "KDE_CODE", "KDR_CODE"};

// Each test gets a new frame laid out from global code types and profiles. These must be in place
// before the frame is created, so a test that needs another profile has to free Frame and create
// it again.
class KBKMaskEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The digits of a mask are group widths, and their sum is the number of positions: "22"
        // gives 4 and "2125" gives 2 + 1 + 2 + 5 = 10. KMASK is not in KbkFields, so it gets no
        // editor of its own; a test points the KFSR editor at it.
        const struct { const char* type; const char* mask; const char* label; } codes[] = {
            {"KFSR", "22", "КФСР"}, {"KCSR", "2125", "КЦСР"}, {"KVR", "3", "КВР"},   {"KESR", "3", "КОСГУ"},
            {"KADMR", "3", "КВСР"}, {"KDF", "2", "Доп. ФК"},  {"KDE", "3", "Доп. ЭК"}, {"KDR", "3", "Доп. КР"},
            {"KMASK", "$23", "Пробный"},
        };
        for (const auto& c : codes)
            Budgetcodeutils::SetCodeType(c.type, c.mask, QString::fromUtf8(c.label));
        Budget_dm::SetProfile("EXPENSE_KBK", KbkFields);
        Budget_dm::SetProfile("EXPENSE_KBK_ONLY", KbkFields);   // the rule's segments
        // The fields come before the rows because AddRow passes bare values in field order, ID
        // then CODE. Only "0102" and "0104" exist, which is why a click on "0199" is refused.
        Dictionary.FieldData().Add("ID", dtLong);
        Dictionary.FieldData().Add("CODE", dtString, 15);
        Dictionary.AddRow({"1", "0102"});
        Dictionary.AddRow({"2", "0104"});
        Dictionary.Open();
        // Only KFSR gets a lookup store. The address of a fixture member is passed, and since
        // gtest runs TearDown before it destroys the fixture, the store is still alive when the
        // frame is freed.
        Budgetcodeutils::RegisterCodeType("KFSR", &Dictionary);
        Frame = Create<Tfr_StdKBKMaskEdit>(nullptr);
    }
    void TearDown() override
    {
        // The frame was created without an owner, so it is freed here, while its code types and
        // profiles still exist. A test that replaces Frame must leave a valid pointer for this
        // call.
        TComponent::Free(Frame);
        Budgetcodeutils::ClearCodeTypes();
        Budget_dm::ClearProfiles();
    }
    // The user types into an editor and leaves it.
    static void Type(TCustomReferenceEdit* editor, const QString& text)
    {
        if (text.isEmpty())
            editor->SetText(text);   // the user clears it
        else
            editor->TypeText(text);
        // Leaving the editor triggers the padding and the group checks. A refusal is thrown from
        // here through Type to the caller, and the tests rely on that.
        editor->Exit();
    }

    TNDataStore Dictionary;
    Tfr_StdKBKMaskEdit* Frame = nullptr;
};

TEST_F(KBKMaskEditTest, EditorsStartEmptyAndTheRuleElementHasEveryMask)
{
    // An untouched editor shows one star per position, so the KFSR mask "22" gives four and the
    // KCSR mask "2125" gives ten.
    EXPECT_EQ(Frame->edtKFSR_MASK->Text(), "****");
    EXPECT_EQ(Frame->edtKCSR_MASK->Text(), "**********");
    EXPECT_EQ(Frame->edtKFSR_MASK->EditMask(), "cccc;1;_");
    EXPECT_EQ(Frame->edtKADMR_MASK->RefName(), "KADMR");
    EXPECT_EQ(Frame->KBKEditorsList->Count(), 8);
    // The whole string is compared, so the attribute order counts, and it differs from the order
    // of KbkFields. An all-star mask is written as an empty value, not left out.
    EXPECT_EQ(Frame->RuleXML.xml(),
              R"(<RULEXML KFSR_MASK="" KVR_MASK="" KADMR_MASK="" KDE_MASK="" KCSR_MASK="" KESR_MASK="" KDF_MASK="" )"
              R"(KDR_MASK="" CAPTION="" RECIPIENT_ID="0" RECIPIENT_KIND="0"/>)");
    EXPECT_EQ(Frame->Label5->text(), "КВСР");   // from the profile
    // isVisibleTo tells whether the label would appear if the frame were shown, so the check works
    // without a window on screen.
    EXPECT_TRUE(Frame->Label8->isVisibleTo(Frame));
}

// Short text is filled up to the full range: with "-" if it ends in "-", otherwise with "*". The
// groups are checked after filling, so "0" becomes "0***" and its first group "0*" is refused.
TEST_F(KBKMaskEditTest, LeavingPadsToTheSegmentsRange)
{
    // KFSR "22": two groups of two.
    struct { const char* typed; const char* shown; const char* error; } cases[] = {
        {"01", "01**", ""}, {"01*", "01**", ""}, {"01-", "01--", ""}, {"", "****", ""}, {"0102", "0102", ""},
        {"01--", "01--", ""},
        // The padding fills a group that already holds a digit: refused, and the text stays.
        {"0", "0***", "Ошибка ввода [0*]: (*) недопустим с цифрой или (-) в одной группе маски"},
        {"0-", "----", ""},   // its normal form "--", then filled
    };
    for (const auto& c : cases) {
        QString error;
        try {
            Type(Frame->edtKFSR_MASK, c.typed);
        } catch (const Exception& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.typed;
        // Checked after a refusal too: the editor then keeps the padded text, not what was typed.
        EXPECT_EQ(Frame->edtKFSR_MASK->Text(), c.shown) << c.typed;
    }
    // Range 5 of "$23": two digits and a "-" become two digits and three "-".
    Frame->edtKFSR_MASK->SetRefName("KMASK");
    // The editor was laid out for four positions and KMASK needs 2 + 3 = 5, so the edit masks are
    // set again before anything is typed.
    Frame->SetEditMaskForAllKBKEditors();
    Type(Frame->edtKFSR_MASK, "12-");
    EXPECT_EQ(Frame->edtKFSR_MASK->Text(), "12---");
    Type(Frame->edtKFSR_MASK, "12");
    EXPECT_EQ(Frame->edtKFSR_MASK->Text(), "12***");
}

TEST_F(KBKMaskEditTest, AClickRefusesCodesOutsideTheDictionaryAndForeignCharacters)
{
    const QString foreign = "В маске КБК допускается ввод цифр и символов \"-\" и \"*\". Ввод остальных символов недопустим";
    struct { const char* typed; QString error; const char* written; } cases[] = {
        {"0102", "", "0102"},
        {"0199", "Введенного значения не существует в справочнике", "0102"},
        {"01a*", foreign, "0102"},
        {"01**", "", "01**"},   // a mask is not looked up
        {"", "", "01**"},       // nothing typed: nothing happens
    };
    for (const auto& c : cases) {
        // The rows share one frame, so the written value carries over: "0102" survives the two
        // refusals after it, and "01**" survives the empty click.
        Frame->edtKFSR_MASK->SetText(c.typed);
        // Cleared first so that the flag seen after the click comes from the handler, which sets
        // it only when it refuses.
        Frame->edtKFSR_MASK->SetModified(false);
        QString error;
        try {
            Frame->edtKFSR_MASKClick(Frame->edtKFSR_MASK);
        } catch (const Exception& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, c.error) << c.typed;
        EXPECT_EQ(Frame->edtKFSR_MASK->Modified(), !c.error.isEmpty()) << c.typed;
        EXPECT_EQ(Frame->RuleXML.attribute("KFSR_MASK"), c.written) << c.typed;   // a refusal keeps the last rule
    }
    // The rule follows the element.
    TRule written;
    written.AssignFromXml(Frame->RuleXML);
    IXMLDOMDocument doc = NewDocument();
    IXMLDOMElement out = doc.appendChild(doc.createElement("R"));
    // The rule object is written to a fresh element, which shows that the last accepted click
    // reached the object as well as RuleXML.
    Frame->RuleObj->AssignToXml(out);
    EXPECT_EQ(out.attribute("KFSR_MASK"), "01**");
}

// A refused click has already reported the error, so the next Exit lets the same text pass without
// a second exception. That Exit also uses up the exemption, so the last Type, which has no click
// before it, throws again.
TEST_F(KBKMaskEditTest, LeavingAfterARefusedClickChecksNothingAgain)
{
    for (const char* typed : {"01a*", "0199"}) {
        Frame->edtKFSR_MASK->TypeText(typed);
        EXPECT_THROW(Frame->edtKFSR_MASK->Click(), Exception) << typed;
        EXPECT_TRUE(Frame->edtKFSR_MASK->Modified());
        EXPECT_NO_THROW(Frame->edtKFSR_MASK->Exit()) << typed;
        EXPECT_EQ(Frame->edtKFSR_MASK->Text(), typed);
    }
    // The refusal counts for one leave only.
    EXPECT_THROW(Type(Frame->edtKFSR_MASK, "01a*"), Exception);
}

TEST_F(KBKMaskEditTest, GroupsAndCodesAsTheRulesSay)
{
    // The first character sets the kind of the group, and the message names the later one that
    // clashes: "1*" blames the star, "*1" the digit.
    struct { const char* group; int kind; const char* error; } groups[] = {
        {"", -1, ""}, {"12", 1, ""}, {"**", 2, ""}, {"--", 3, ""},
        {"1*", 0, "Ошибка ввода [1*]: (*) недопустим с цифрой или (-) в одной группе маски"},
        {"*1", 0, "Ошибка ввода [*1]: цифра недопустима с (*) или (-) в одной группе маски"},
        {"1-", 0, "Ошибка ввода [1-]: (-) недопустим с цифрой или (*) в одной группе маски"},
    };
    for (const auto& g : groups) {
        QString error;
        // CheckGroup returns -1, 1, 2 or 3 in the accepted rows, so a 0 left here means that it
        // threw before returning.
        int kind = 0;
        try {
            kind = Tfr_StdKBKMaskEdit::CheckGroup(g.group);
        } catch (const Exception& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, QString::fromUtf8(g.error)) << g.group;
        EXPECT_EQ(kind, g.kind) << g.group;
    }
    // KCSR "2125": groups of 2, 1, 2 and 5.
    struct { const char* text; const char* result; const char* error; } codes[] = {
        {"0110000000", "011-------", ""},      // trailing zero groups become "-"
        {"011000000-", "011-------", ""},
        {"01*-------", "01*-------", ""},
        {"**10000000", "", "Ошибка ввода: символы (*) и (-) недопустимы перед цифрой."},
        {"--10000000", "", "Ошибка ввода: символы (*) и (-) недопустимы перед цифрой."},
        {"01-**-----", "", "Ошибка ввода: символ (-) недопустим перед символом (*)."},
        {"011-1*****", "", "Ошибка ввода группировочных символов (-)."},
        {"011-0*****", "", "Ошибка ввода [-0]: цифра недопустима с (*) или (-) в одной группе маски"},
        {"010-------", "01--------", ""},
        {"", "", ""},
    };
    // Each text is cut by the widths 2, 1, 2, 5. "0110000000" splits into 01, 1, 00 and 00000, and
    // the two trailing zero groups turn into dashes. In "010-------" the one-digit zero group
    // before the dashes turns too. "01*-------" passes because dashes may follow a star, while the
    // reverse order is refused.
    for (const auto& c : codes) {
        QString error, result;
        try {
            result = Tfr_StdKBKMaskEdit::CheckCode("KCSR", c.text);
        } catch (const Exception& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.text;
        if (error.isEmpty()) {
            EXPECT_EQ(result, c.result) << c.text;
        }
    }
    // The range is the sum of the digits, and the leading "$" adds nothing.
    EXPECT_EQ(Tfr_StdKBKMaskEdit::GetMaskRange("$2125"), 10);
    EXPECT_EQ(Tfr_StdKBKMaskEdit::GetMaskRange(""), 0);
}

TEST_F(KBKMaskEditTest, LeavingWithABadMaskRefusesAndKeepsTheText)
{
    // The text already fills all ten positions, so no padding takes part: the refusal comes from
    // the star group standing before the digit group "1".
    EXPECT_THROW(Type(Frame->edtKCSR_MASK, "**10000000"), Exception);
    EXPECT_EQ(Frame->edtKCSR_MASK->Text(), "**10000000");
}

TEST_F(KBKMaskEditTest, MasksGoToXmlAndParametersAllStarAsEmpty)
{
    Frame->edtKFSR_MASK->SetText("01**");
    Frame->edtKVR_MASK->SetText("***");
    IXMLDOMDocument doc = NewDocument();
    IXMLDOMElement element = doc.appendChild(doc.createElement("DATA"));
    Frame->WriteKBKToXML(element);
    EXPECT_EQ(element.attribute("KFSR_MASK"), "01**");
    EXPECT_EQ(element.attribute("KVR_MASK"), "");
    EXPECT_TRUE(element.hasAttribute("KDR_MASK"));

    element.setAttribute("KVR_MASK", "85*");
    element.removeAttribute("KFSR_MASK");
    Frame->ReadKBKFromXML(element);
    EXPECT_EQ(Frame->edtKVR_MASK->Text(), "85*");
    EXPECT_EQ(Frame->edtKFSR_MASK->Text(), "****");   // missing reads as the empty mask

    TStringList params;
    // Seeded so that the later lookup proves removal: GetParams deletes the entry of an all-star
    // mask and does not leave the old value behind.
    params.SetValue(PlanDoc_Utils::GetOwnerPath(Frame->edtKDR_MASK), "stale");
    Frame->GetParams(&params);
    EXPECT_EQ(params.Values(PlanDoc_Utils::GetOwnerPath(Frame->edtKVR_MASK)), "85*");
    EXPECT_EQ(params.IndexOfName(PlanDoc_Utils::GetOwnerPath(Frame->edtKDR_MASK)), -1);   // empty removes
    Frame->edtKVR_MASK->SetText("***");
    // KVR returns from its stored entry, while KDR has none and falls back to all stars.
    Frame->SetParams(&params);
    EXPECT_EQ(Frame->edtKVR_MASK->Text(), "85*");
    EXPECT_EQ(Frame->edtKDR_MASK->Text(), "***");
    // A null list and an empty element must be tolerated; the test passes if both calls simply
    // return.
    Frame->GetParams(nullptr);
    Frame->WriteKBKToXML(IXMLDOMElement());
}

TEST_F(KBKMaskEditTest, ASegmentTheProfileLacksIsHiddenYetWritten)
{
    // The frame from SetUp was laid out with all eight segments, so it is replaced after the
    // profile changes. The KDR editor still exists in the new one, hidden, and still supplies its
    // attribute.
    TComponent::Free(Frame);
    Budget_dm::SetProfile("EXPENSE_KBK", KbkFields.mid(0, 7));   // no KDR_CODE
    Frame = Create<Tfr_StdKBKMaskEdit>(nullptr);
    EXPECT_FALSE(Frame->Label8->isVisibleTo(Frame));
    EXPECT_FALSE(Frame->edtKDR_MASK->isVisibleTo(Frame));
    EXPECT_TRUE(Frame->edtKESR_MASK->isVisibleTo(Frame));
    EXPECT_EQ(Frame->Label4->text(), "КОСГУ");
    EXPECT_EQ(Frame->edtKDR_MASK->Text(), "***");
    EXPECT_TRUE(Frame->RuleXML.hasAttribute("KDR_MASK"));
}

TEST_F(KBKMaskEditTest, ThePickAndTheTypedCodeShowTheCodeAsAMask)
{
    Variant pick("0100");
    // The handler rewrites the variant in place. With false it turns a code into a mask, so "0100"
    // splits into 01 and 00 and becomes "01--"; with true, as below, it turns a mask into a code,
    // with zeros in place of the stars.
    Frame->edtKFSR_MASKRefToEdit(Frame->edtKFSR_MASK, pick, false);
    EXPECT_EQ(VarToStr(pick), "01--");
    EXPECT_EQ(Frame->edtKFSR_MASK->Text(), "01--");
    Type(Frame->edtKCSR_MASK, "0110000000");
    EXPECT_EQ(Frame->edtKCSR_MASK->Text(), "011-------");
    Type(Frame->edtKFSR_MASK, "0100");
    EXPECT_EQ(Frame->edtKFSR_MASK->Text(), "01--");
    Variant typed("01**");
    Frame->edtKFSR_MASK->SetText("01**");
    Frame->edtKFSR_MASKRefToEdit(Frame->edtKFSR_MASK, typed, true);
    EXPECT_EQ(VarToStr(typed), "0100");
}

TEST_F(KBKMaskEditTest, TheDialogMovesTheMasksBetweenDocumentAndEditors)
{
    auto* dialog = Create<TfrmStdKBKMaskEdit>(nullptr);
    dialog->SetXMLData(R"(<RULE KFSR_MASK="01**" KVR_MASK="" KCSR_MASK="91********"/>)");
    EXPECT_EQ(dialog->fr_KBKMaskEdit->edtKFSR_MASK->Text(), "01**");
    EXPECT_EQ(dialog->fr_KBKMaskEdit->edtKVR_MASK->Text(), "***");
    EXPECT_EQ(dialog->cds_Doc_->FieldByName("KESR_MASK")->DisplayLabel(), "КОСГУ");
    dialog->fr_KBKMaskEdit->edtKVR_MASK->SetText("85*");
    IXMLDOMElement element = dialog->Element();
    // Editor changes reach the element through this call: KVR carries the new "85*", and the
    // untouched KDR is written as empty.
    dialog->FormToXML(element);
    EXPECT_EQ(element.attribute("KVR_MASK"), "85*");
    EXPECT_EQ(element.attribute("KFSR_MASK"), "01**");
    EXPECT_EQ(element.attribute("KDR_MASK"), "");
    TStringList params;
    dialog->GetFormParams(params);
    // KFSR, KVR and KCSR hold masks; the five all-star segments add no entry.
    EXPECT_EQ(params.Count(), 3);
    TComponent::Free(dialog);
}

} // namespace

// The base filter panel: the parameter list it writes, and its notifications.
#include "Quarn2Veskar/Linefilter_frame.h"
#include "Veskar/ReferenceEdit.h"
#include "Veskar/StdCtrls.h"
#include "rtl/StringList.h"

#include <gtest/gtest.h>

namespace {

// Registers two field definitions that differ on purpose: a numeric one without an exception box
// and a text one with a box and a control kind. Between them the tests reach the plain, list and
// exception forms of a parameter.
class TTwoFieldFilter : public TCustomFilterFrame
{
public:
    explicit TTwoFieldFilter(TComponent* owner) : TCustomFilterFrame(owner), Recipient(this), Kfsr(this) {}

    TReferenceEdit Recipient;
    TReferenceEdit Kfsr;
    TCheckBox KfsrExcept;
    int CreateFieldsRuns = 0;

protected:
    // Hands the frame pointers to controls that are members of this object, so the definitions are
    // usable only while the filter lives. The counter lets a test see how often the frame asks for
    // its fields.
    void CreateFields() override
    {
        ++CreateFieldsRuns;
        AddFieldDef(QStringLiteral("RECIPIENT_ID"), fdkNumeric, &Recipient, nullptr);
        AddFieldDef(QStringLiteral("KFSR_CODE"), fdkText, &Kfsr, &KfsrExcept, fckClassificationCode, true);
    }
};

TEST(FilterFrameTest, FilterParamsFormat)
{
    struct Case { const char* recipient; const char* kfsr; bool except; const char* params; };
    // One value is written as NAME=value, several as NAME_LIST=a,b, and a field without values
    // writes nothing, not even its exception flag. Blank items are dropped before they are
    // counted: "5, ,6," leaves 5 and 6 and becomes a list, while ",7," leaves one item and keeps
    // the plain name. A pair holding a comma or a space is quoted whole, as with "01 02".
    const Case cases[] = {
        {nullptr, nullptr, false, ""},
        {nullptr, nullptr, true, ""},
        {"5", nullptr, false, "RECIPIENT_ID=5"},
        {" 5 ", "", true, "RECIPIENT_ID=5"},
        {"5,6", nullptr, false, "\"RECIPIENT_ID_LIST=5,6\""},
        {"5, ,6,", nullptr, false, "\"RECIPIENT_ID_LIST=5,6\""},
        {",7,", nullptr, false, "RECIPIENT_ID=7"},
        {nullptr, "0102", false, "KFSR_CODE=0102"},
        {nullptr, "0102", true, "KFSR_CODE=0102,KFSR_CODE_EXCEPT=1"},
        {"5", "0102,0103", true, "RECIPIENT_ID=5,\"KFSR_CODE_LIST=0102,0103\",KFSR_CODE_EXCEPT=1"},
        {nullptr, "01 02", false, "\"KFSR_CODE=01 02\""},
    };
    for (const Case& c : cases) {
        TTwoFieldFilter filter(nullptr);
        filter.Init(nullptr, nullptr, nullptr);
        // A null pointer in the table becomes a Null variant and "" an empty string. The two are
        // different inputs, and both must count as not filled.
        filter.Recipient.SetValue(c.recipient ? Variant(c.recipient) : Variant::Null());
        filter.Kfsr.SetValue(c.kfsr ? Variant(c.kfsr) : Variant::Null());
        filter.KfsrExcept.SetChecked(c.except);
        TStringList list;
        // The leftover entry must be gone afterwards: the list is replaced, not appended to, or
        // its comma text would differ from the returned string.
        list.Add(QStringLiteral("OLD=1"));
        const QString params = filter.GetFilterParams(&list);
        EXPECT_EQ(params, QString::fromUtf8(c.params)) << c.recipient << " / " << c.kfsr;
        EXPECT_EQ(list.CommaText(), params);
        EXPECT_EQ(filter.GetIsEmpty(), params.isEmpty());
    }
}

TEST(FilterFrameTest, FilterParamsRoundTripThroughCommaText)
{
    TTwoFieldFilter filter(nullptr);
    filter.Init(nullptr, nullptr, nullptr);
    filter.Recipient.SetValue(Variant(qint64(12)));
    filter.Kfsr.SetValue(Variant("0102,0103"));
    TStringList parsed;
    // Quoting the whole pair is what keeps the comma in 0102,0103 from splitting it into two
    // entries. The number 12 was set as an integer and comes back as plain text.
    parsed.SetCommaText(filter.GetFilterParams(nullptr));
    EXPECT_EQ(parsed.Values(QStringLiteral("RECIPIENT_ID")), QStringLiteral("12"));
    EXPECT_EQ(parsed.Values(QStringLiteral("KFSR_CODE_LIST")), QStringLiteral("0102,0103"));
}

TEST(FilterFrameTest, InitCreatesFieldsOnceAndClearEmpties)
{
    TTwoFieldFilter filter(nullptr);
    filter.Init(nullptr, nullptr, nullptr);
    // A second Init must not register the fields again, otherwise there would be four definitions
    // instead of two.
    filter.Init(nullptr, nullptr, nullptr);
    EXPECT_EQ(filter.CreateFieldsRuns, 1);
    EXPECT_EQ(filter.FieldDefCount(), 2);
    // The lower-case name shows that the lookup ignores case. The assertion stops the test before
    // the next line dereferences the result.
    ASSERT_NE(filter.FindFieldDef(QStringLiteral("kfsr_code")), nullptr);
    EXPECT_EQ(filter.FindFieldDef(QStringLiteral("KFSR_CODE"))->ControlKind, fckClassificationCode);

    filter.Recipient.SetValue(Variant("5"));
    // The box is ticked as well, because clearing has to reset the exception flag along with the
    // value.
    filter.KfsrExcept.SetChecked(true);
    filter.ClearFilter();
    EXPECT_TRUE(filter.GetIsEmpty());
    EXPECT_FALSE(filter.KfsrExcept.Checked());
    EXPECT_TRUE(filter.GetFilterParams(nullptr).isEmpty());
}

TEST(FilterFrameTest, ChangeNotificationCanBeVetoed)
{
    TTwoFieldFilter filter(nullptr);
    QStringList seen;
    bool allow = true;
    // Both handlers capture the locals by reference, so changing allow later alters the answer
    // without another Init. The log they share also records the order in which they run.
    filter.Init(
        nullptr, [&](TComponent* sender) { seen += sender == &filter ? QStringLiteral("changed") : QStringLiteral("?"); },
        [&](TComponent*, const QString& control, bool& ok) {
            seen += control;
            ok = allow;
        });
    EXPECT_TRUE(filter.FilterChanged(QStringLiteral("KFSR_CODE")));
    allow = false;
    EXPECT_FALSE(filter.FilterChanged(QStringLiteral("cbxEstype")));
    // The permission handler runs first with the control's name, and the change handler follows
    // only if it agreed. The refused second call therefore adds cbxEstype but no further
    // "changed".
    EXPECT_EQ(seen, QStringList({QStringLiteral("KFSR_CODE"), QStringLiteral("changed"), QStringLiteral("cbxEstype")}));
}

} // namespace

namespace {

TEST(FilterFrameTest, FilterXmlListsTheFilledDefinitions)
{
    TTwoFieldFilter filter(nullptr);
    filter.Init(nullptr, nullptr, nullptr);
    // With nothing filled in, the root element stands alone. RECIPIENT_ID stays empty throughout
    // and must not produce a FIELD below either.
    EXPECT_EQ(filter.GetFilterXML(true), QStringLiteral("<FILTER/>"));
    filter.FindFieldDef(QStringLiteral("KFSR_CODE"))->Caption = QStringLiteral("КФСР");
    filter.Kfsr.SetValue(Variant("0102,0103"));
    // The shown text is set after the value and differs from it in its dots, so the test can tell
    // which of the two lands in VALUE and which in TEXT.
    filter.Kfsr.SetText(QStringLiteral("01.02,01.03"));
    filter.KfsrExcept.SetChecked(true);
    // The argument decides only whether CAPTION and TEXT are added; name, value and exception flag
    // are the same in both forms.
    EXPECT_EQ(filter.GetFilterXML(false),
              QStringLiteral("<FILTER><FIELD NAME=\"KFSR_CODE\" VALUE=\"0102,0103\" EXCEPT=\"1\"/></FILTER>"));
    EXPECT_EQ(filter.GetFilterXML(true),
              QStringLiteral("<FILTER><FIELD NAME=\"KFSR_CODE\" VALUE=\"0102,0103\" EXCEPT=\"1\" CAPTION=\"КФСР\" "
                             "TEXT=\"01.02,01.03\"/></FILTER>"));
}

} // namespace

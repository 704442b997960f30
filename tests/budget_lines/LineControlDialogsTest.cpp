// The four line-control dialogs: BUDGETLINE attributes in -> controls, controls
// -> attributes out, and a modal run through the scripted host.
#include "budget_lines/ContractControls_Form.h"
#include "budget_lines/DirectionControls_Form.h"
#include "budget_lines/DisabledChecks_Form.h"
#include "budget_lines/YearLimitPeriods_Form.h"

#include "Quarn2Veskar/Budgconstraint.h"
#include "Quarn2Veskar/Quarn2Sys_dm.h"
#include "Quarn2Veskar/Quarnconst.h"
#include "host/testing/TestHost.h"
#include "xml/XmlCompare.h"

#include <QRadioButton>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// Owns a dialog for the length of a scope. The form is made by Create and released by
// TComponent::Free, so the pointer carries that function as its deleter instead of using delete.
template <class T>
struct TDialog
{
    std::unique_ptr<T, void (*)(T*)> form{Create<T>(nullptr), [](T* f) { TComponent::Free(f); }};
    T* operator->() const { return form.get(); }
    T* get() const { return form.get(); }
};

// <BUDGETLINE .../> with the attributes that are given, in order.
QString LineXml(std::initializer_list<std::pair<const char*, std::optional<QString>>> attributes)
{
    // A nullopt value leaves the attribute out, while an empty text writes it as empty. The tables
    // below use both, since a dialog has to read either one.
    IXMLDOMDocument doc = CoDOMDocument::Create();
    IXMLDOMElement root = doc.appendChild(doc.createElement(QStringLiteral("BUDGETLINE")));
    for (const auto& [name, value] : attributes)
        if (value)
            root.setAttribute(QString::fromUtf8(name), *value);
    return doc.xml();
}

// The result of OK: what the dialog wrote onto its element.
template <class T>
QString OkXml(T* form)
{
    // Runs the OK action directly, without a modal loop, so the result and the element can be read
    // straight after it.
    form->OkAction()->Execute();
    EXPECT_EQ(form->ModalResult(), mrOk);
    return form->GetXMLData();
}

// XmlDifference returns an empty text for equal documents, so a failure prints the difference
// itself. The order of attributes counts, which makes these checks cover the writing order as
// well.
#define EXPECT_XML_EQ(actual, expected) \
    EXPECT_EQ(XmlDifference((actual), (expected), XmlAttributeOrder::Compare), QString())

// ---- TfrmDisabledChecks ----

class DisabledChecksDialog : public ::testing::Test
{
protected:
    // The module switch set in the first test lives in a shared object and would otherwise
    // lengthen the list in later tests.
    void TearDown() override { Quarn2SysDM->Reset(); }
};

TEST_F(DisabledChecksDialog, ListsTheChecksOfTheTables)
{
    {
        // The inner scope frees this dialog before the switch is changed. The longer list is then
        // checked on a newly created one.
        TDialog<TfrmDisabledChecks> dlg;
        EXPECT_EQ(dlg->windowTitle(), "Отключение контролей для строки");
        ASSERT_EQ(dlg->clbBudgControls->Count(), 24);
        EXPECT_EQ(dlg->clbBudgControls->ItemText(0), QString::fromUtf8(Budgconstraint::BudgConstraints[0].Caption));
    }
    Quarn2SysDM->SetLimDocModuleEnabled(true);
    TDialog<TfrmDisabledChecks> dlg;
    // The 8 limit-document checks follow the 24 budget ones, so the last of them, index 7 in its
    // own table, is item 24 + 7 = 31.
    ASSERT_EQ(dlg->clbBudgControls->Count(), 32);
    EXPECT_EQ(dlg->clbBudgControls->ItemText(31), QString::fromUtf8(Budgconstraint::LimDocsConstraints[7].Caption));
}

TEST_F(DisabledChecksDialog, ReadsTheSetAndWritesItBack)
{
    // Item i stands for bit i: 5 is 1 + 4, items 0 and 2, and 8388608 is 2^23, the last of 24
    // items. Text that is not wholly a number reads as 0, so "12x" does not become 12. 16777217 is
    // 2^24 + 1, and its upper bit has no item but must still be written back.
    struct TCase { std::optional<QString> in; qint64 checks; std::vector<int> checkedItems; const char* out; };
    const TCase cases[] = {
        {"", 0, {}, "0"},
        {"abc", 0, {}, "0"},
        {"12x", 0, {}, "0"},
        {std::nullopt, 0, {}, "0"},
        {"5", 5, {0, 2}, "5"},
        {"8388608", 8388608, {23}, "8388608"},
        // Bits of checks the list does not show (the limit-document ones here) survive.
        {"16777217", 16777217, {0}, "16777217"},
        {"-1", -1, {}, "-1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.in.value_or("<none>").toStdString());
        TDialog<TfrmDisabledChecks> dlg;
        dlg->SetXMLData(LineXml({{"ID", "7"}, {"DISABLED_CHECKS", c.in}}));
        EXPECT_EQ(dlg->Checks(), c.checks);
        // Minus one has every bit set, so its empty item list is no expectation and the item check
        // is skipped for it.
        if (c.checks != -1)
            for (int i = 0; i < dlg->clbBudgControls->Count(); ++i) {
                const bool expected = std::find(c.checkedItems.begin(), c.checkedItems.end(), i) != c.checkedItems.end();
                EXPECT_EQ(dlg->clbBudgControls->Checked(i), expected) << "item " << i;
            }
        // ID comes first because the dialog changes or appends its own attribute and keeps the
        // others. The case without the attribute therefore gets it at the end, with "0".
        EXPECT_XML_EQ(OkXml(dlg.get()), QStringLiteral("<BUDGETLINE ID=\"7\" DISABLED_CHECKS=\"%1\"/>").arg(c.out));
    }
}

TEST_F(DisabledChecksDialog, UserClicksChangeTheSet)
{
    TDialog<TfrmDisabledChecks> dlg;
    dlg->SetXMLData(LineXml({{"ID", "7"}, {"DISABLED_CHECKS", "1"}}));
    // Starting from 1, the first click takes bit 0 away and the second adds bit 3, which leaves 8.
    dlg->clbBudgControls->ClickCheck(0);
    dlg->clbBudgControls->ClickCheck(3);
    EXPECT_EQ(dlg->Checks(), 8);
    // SetChecks replaces the whole set: 6 ticks items 1 and 2 and clears item 3 ticked above.
    dlg->SetChecks(6);
    EXPECT_TRUE(dlg->clbBudgControls->Checked(1));
    EXPECT_FALSE(dlg->clbBudgControls->Checked(3));
    EXPECT_EQ(dlg->Checks(), 6);
}

TEST_F(DisabledChecksDialog, ModalRunOkAndCancel)
{
    TDialog<TfrmDisabledChecks> dlg;
    const QString input = LineXml({{"ID", "7"}, {"DISABLED_CHECKS", "2"}});
    dlg->SetXMLData(input);

    // The handler has to be queued before ShowModal, which runs it in place of a user. It returns
    // the form's modal result, and ShowModal passes that on.
    TestHost().ModalRunner().QueueHandler([](QWidget* w) {
        auto* form = static_cast<TfrmDisabledChecks*>(w);
        form->clbBudgControls->ClickCheck(4);
        form->OkAction()->Execute();
        return form->ModalResult();
    });
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    // Item 4 adds 2^4 = 16 to the 2 that was loaded.
    EXPECT_EQ(dlg->Checks(), 2 + 16);
    EXPECT_XML_EQ(dlg->GetXMLData(), QStringLiteral("<BUDGETLINE ID=\"7\" DISABLED_CHECKS=\"18\"/>"));

    TDialog<TfrmDisabledChecks> cancelled;
    cancelled->SetXMLData(input);
    TestHost().ModalRunner().QueueHandler([](QWidget* w) {
        auto* form = static_cast<TfrmDisabledChecks*>(w);
        form->clbBudgControls->ClickCheck(4);
        form->CancelAction()->Execute();
        return form->ModalResult();
    });
    EXPECT_EQ(cancelled->ShowModal(), mrCancel);
    // The same click followed by Cancel leaves the element as it was loaded. The set reaches the
    // XML on OK, not on the click.
    EXPECT_XML_EQ(cancelled->GetXMLData(), input);
}

// ---- TfrmContractControls ----

TEST(ContractControlsDialog, ReadsTheFlagsWithTheImplication)
{
    using O = std::optional<QString>;
    // The expected numbers are the flags after reading. A flag is on only for the exact text "1":
    // "01", " 1" and "2" all read as 0. A price flag of "1" turns goods on even where the goods
    // attribute is "0" or missing.
    struct TCase { O goods, price, stage; int expGoods, expPrice, expStage; };
    const TCase cases[] = {
        {"1", "1", "1", 1, 1, 1},
        {"1", "0", "0", 1, 0, 0},
        // Checking the price box checks the goods box.
        {"0", "1", "0", 1, 1, 0},
        {std::nullopt, "1", std::nullopt, 1, 1, 0},
        {"0", "0", "1", 0, 0, 1},
        {std::nullopt, std::nullopt, std::nullopt, 0, 0, 0},
        {"abc", "", "2", 0, 0, 0},
        {" 1", "01", "1 ", 0, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.goods.value_or("-").toStdString() << "/"
                                          << c.price.value_or("-").toStdString() << "/"
                                          << c.stage.value_or("-").toStdString());
        TDialog<TfrmContractControls> dlg;
        dlg->SetXMLData(LineXml({{"ID", "3"}, {"CONGOODS", c.goods}, {"CONGOODS_PRICE", c.price}, {"CONSTAGE", c.stage}}));
        EXPECT_EQ(dlg->ConGoods(), c.expGoods);
        EXPECT_EQ(dlg->ConGoodsPrice(), c.expPrice);
        EXPECT_EQ(dlg->ConStage(), c.expStage);
        // The box itself must agree with the value, so the implied goods flag is visible to the
        // user too.
        EXPECT_EQ(dlg->cbConGoods->Checked(), c.expGoods == 1);
    }
}

TEST(ContractControlsDialog, WritesTheFlagsInOrder)
{
    TDialog<TfrmContractControls> dlg;
    EXPECT_EQ(dlg->windowTitle(), "Контроль договоров/ДО");
    // None of the three attributes is present here, yet OK writes all three, with "0" for an
    // unticked box.
    dlg->SetXMLData(LineXml({{"ID", "3"}}));
    EXPECT_XML_EQ(OkXml(dlg.get()),
                  QStringLiteral("<BUDGETLINE ID=\"3\" CONGOODS=\"0\" CONGOODS_PRICE=\"0\" CONSTAGE=\"0\"/>"));

    TDialog<TfrmContractControls> changed;
    changed->SetXMLData(LineXml({{"ID", "3"}, {"CONGOODS", "1"}, {"CONGOODS_PRICE", "0"}, {"CONSTAGE", "0"}}));
    // The setters change the boxes alone; the element still holds the loaded values until OK
    // writes them.
    changed->SetConGoodsPrice(1);
    changed->SetConStage(1);
    EXPECT_XML_EQ(OkXml(changed.get()),
                  QStringLiteral("<BUDGETLINE ID=\"3\" CONGOODS=\"1\" CONGOODS_PRICE=\"1\" CONSTAGE=\"1\"/>"));
}

TEST(ContractControlsDialog, ImplicationHoldsForCodeAndUser)
{
    TDialog<TfrmContractControls> dlg;
    // The rule works in both directions: turning price on turns goods on, and turning goods off
    // below turns price off. Price without goods can therefore not be reached either way.
    dlg->SetConGoodsPrice(1);   // code
    EXPECT_EQ(dlg->ConGoods(), 1);
    dlg->SetConGoods(0);
    EXPECT_EQ(dlg->ConGoodsPrice(), 0);
    // A value other than 1 counts as off, so 5 does not tick the box.
    dlg->SetConGoods(5);        // only 1 checks
    EXPECT_EQ(dlg->ConGoods(), 0);

    // Clicks must follow the same rule as the setters, so the sequence is repeated through the
    // boxes.
    dlg->cbConGoodsPrice->click();   // user
    EXPECT_EQ(dlg->ConGoods(), 1);
    EXPECT_EQ(dlg->ConGoodsPrice(), 1);
    dlg->cbConGoods->click();
    EXPECT_EQ(dlg->ConGoods(), 0);
    EXPECT_EQ(dlg->ConGoodsPrice(), 0);
    // Goods alone may be on; stage is independent.
    dlg->cbConGoods->click();
    // Goods was just turned on by itself, and that must not bring price along. Stage changes
    // neither of them.
    dlg->cbConStage->click();
    EXPECT_EQ(dlg->ConGoods(), 1);
    EXPECT_EQ(dlg->ConGoodsPrice(), 0);
    EXPECT_EQ(dlg->ConStage(), 1);
}

TEST(ContractControlsDialog, ModalRunReturnsOk)
{
    TDialog<TfrmContractControls> dlg;
    dlg->SetXMLData(LineXml({{"ID", "3"}, {"CONGOODS", "0"}, {"CONGOODS_PRICE", "0"}, {"CONSTAGE", "1"}}));
    TestHost().ModalRunner().QueueHandler([](QWidget* w) {
        auto* form = static_cast<TfrmContractControls*>(w);
        // Only price is clicked, so the goods flag read after the run comes from the implication.
        // Stage keeps its loaded value.
        form->cbConGoodsPrice->click();
        form->OkAction()->Execute();
        return form->ModalResult();
    });
    ASSERT_EQ(dlg->ShowModal(), mrOk);
    EXPECT_EQ(dlg->ConGoods(), 1);
    EXPECT_EQ(dlg->ConGoodsPrice(), 1);
    EXPECT_EQ(dlg->ConStage(), 1);
}

// ---- TfrmYearLimitPeriods ----

TEST(YearLimitPeriodsDialog, OffersTheSixPeriods)
{
    TDialog<TfrmYearLimitPeriods> dlg;
    EXPECT_EQ(dlg->windowTitle(), "Период доведения годового кассового плана");
    EXPECT_EQ(dlg->rgMain->Items(), QStringList({"Использовать системную настройку", "Нет", "Квартал", "Полугодие",
                                                 "9 месяцев", "Год"}));
    // With no XML loaded, the first item, the system setting, is selected.
    EXPECT_EQ(dlg->YearLimPeriod(), 0);
}

TEST(YearLimitPeriodsDialog, ReadsThePeriod)
{
    // The number is the item index. Missing, empty or unreadable text falls back to 0, the system
    // setting. 9 is held to the last item, 5, while a negative such as -7 becomes -1, no
    // selection.
    struct TCase { std::optional<QString> in; int index; };
    const TCase cases[] = {
        {"3", 3}, {"0", 0}, {"5", 5}, {"", 0}, {"abc", 0}, {std::nullopt, 0},
        // Outside the items: the radio group clamps.
        {"9", 5}, {"-7", -1},
        // The low 32 bits: 2^32 + 2.
        {"4294967298", 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.in.value_or("<none>").toStdString());
        TDialog<TfrmYearLimitPeriods> dlg;
        dlg->SetXMLData(LineXml({{"ID", "1"}, {"YEAR_LIM_PERIOD", c.in}}));
        EXPECT_EQ(dlg->YearLimPeriod(), c.index);
        // With index -1 the comparison is false for all the buttons, so this also proves that none
        // is checked.
        for (int i = 0; i < dlg->rgMain->Count(); ++i)
            EXPECT_EQ(dlg->rgMain->Button(i)->isChecked(), i == c.index) << "button " << i;
    }
}

TEST(YearLimitPeriodsDialog, WritesTheChosenIndex)
{
    TDialog<TfrmYearLimitPeriods> dlg;
    const QString input = LineXml({{"ID", "1"}, {"YEAR_LIM_PERIOD", "3"}});
    dlg->SetXMLData(input);
    dlg->rgMain->Button(4)->click();
    EXPECT_EQ(dlg->YearLimPeriod(), 4);

    IXMLDOMDocument doc = CoDOMDocument::Create();
    doc.loadXML(input);
    IXMLDOMElement root = doc.documentElement();
    // The period is written onto an element handed in by the caller, here a second document parsed
    // from the same input. The dialog's own element keeps the loaded 3, as the last check shows.
    dlg->FormToXML(root);
    EXPECT_XML_EQ(doc.xml(), QStringLiteral("<BUDGETLINE ID=\"1\" YEAR_LIM_PERIOD=\"4\"/>"));

    // OK only ends the run: the caller reads YearLimPeriod.
    dlg->OkAction()->Execute();
    EXPECT_EQ(dlg->ModalResult(), mrOk);
    EXPECT_XML_EQ(dlg->GetXMLData(), input);
}

TEST(YearLimitPeriodsDialog, ModalRunReturnsOkWithTheSystemSetting)
{
    TDialog<TfrmYearLimitPeriods> dlg;
    dlg->SetXMLData(LineXml({{"ID", "1"}, {"YEAR_LIM_PERIOD", "2"}}));
    TestHost().ModalRunner().QueueHandler([](QWidget* w) {
        auto* form = static_cast<TfrmYearLimitPeriods*>(w);
        // Item 0 is a valid choice, so a result of 0 after OK means the system setting and not a
        // cancelled run. A caller has to tell the two apart by the modal result.
        form->rgMain->Button(0)->click();
        form->OkAction()->Execute();
        return form->ModalResult();
    });
    ASSERT_EQ(dlg->ShowModal(), mrOk);
    EXPECT_EQ(dlg->YearLimPeriod(), 0);
}

// ---- TfrmDirectionControls ----

class DirectionControlsDialog : public ::testing::Test
{
protected:
    // The host gets its classes before a dialog is created, because the item captions come from
    // it. Classes 11 and 48 carry host names that the dialog replaces with its own, and 91 is left
    // out to show the fallback to the ID.
    void SetUp() override
    {
        TSysDM& sys = TestHost().SysDMFixture();
        sys.AddDocumentClass({11, "Заявка на оплату (хост)", {}});
        sys.AddDocumentClass({48, "Заявка на оплату (хост)", {}});
        sys.AddDocumentClass({14, "Уведомление о лимитах", {}});
        for (qint64 id : Quarnconst::DirectionClasses)
            if (id != 11 && id != 48 && id != 14 && id != 91)
                sys.AddDocumentClass({id, QStringLiteral("Класс %1").arg(id), {}});
    }

    // "x" checked, "?" mixed, "." unchecked, item by item.
    static QString States(const TfrmDirectionControls* dlg)
    {
        QString text;
        // The three literals join into ".x?", which is indexed by the state: 0 unchecked, 1
        // checked, 2 mixed. The result can be compared as one text for the whole list.
        for (int i = 0; i < dlg->clbDirectionClasses->Count(); ++i)
            text += "." "x" "?"[dlg->clbDirectionClasses->State(i)];
        return text;
    }
};

TEST_F(DirectionControlsDialog, ListsTheClassesInTableOrder)
{
    TDialog<TfrmDirectionControls> dlg;
    EXPECT_EQ(dlg->windowTitle(), "Контроль расходных обязательств");
    EXPECT_EQ(dlg->lblDirectionClasses->text(), "Контролировать ввод расходного обязательства для классов документов:");
    EXPECT_EQ(dlg->DocName(), "BUDGETLINE");
    // The form is not shown, so the check asks whether the frame would be visible if the form
    // were.
    EXPECT_FALSE(dlg->findChild<QFrame*>("Bevel")->isVisibleTo(dlg.get()));
    // The order of the table is part of the stored format: the item index, not the class ID, is
    // the bit number in the mask. Moving a class in the table would change the meaning of saved
    // values.
    ASSERT_EQ(dlg->clbDirectionClasses->Count(), 28);
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(dlg->clbDirectionClasses->ItemObject(i), Quarnconst::DirectionClasses[size_t(i)]);
    EXPECT_EQ(dlg->clbDirectionClasses->ItemText(0), "Заявка на оплату расходов по ЛСФО");
    EXPECT_EQ(dlg->clbDirectionClasses->ItemText(1), "Заявка на оплату расходов по ЛСФК");
    EXPECT_EQ(dlg->clbDirectionClasses->ItemText(2), "Уведомление о лимитах");
    EXPECT_EQ(dlg->clbDirectionClasses->ItemText(4), "Класс 105");
    // A class the host does not know is listed by its ID.
    EXPECT_EQ(dlg->clbDirectionClasses->ItemText(27), "91");
    // These are the defaults for editing a single line. Editing all lines needs the masks and the
    // switch set by the caller.
    EXPECT_EQ(dlg->CheckedMask, 0);
    EXPECT_EQ(dlg->NotCheckedMask, 0);
    EXPECT_FALSE(dlg->isDirectionControlAll);
}

TEST_F(DirectionControlsDialog, ShowsTheMasks)
{
    const QString none(28, QLatin1Char('.'));
    // With all set, the attribute is ignored and the two masks decide: a bit in checkedMask gives
    // checked, a bit found only in notCheckedMask gives mixed. For 2 and 7, item 1 is checked and
    // items 0 and 2 are mixed, so control is 2 and gray is 1 + 4 = 5. Bits beyond the 28 items are
    // dropped, hence 0xFFFFFFF in the last case.
    struct TCase { bool all; qint64 checkedMask, notCheckedMask; QString in; QString states; qint64 control, gray; };
    const TCase cases[] = {
        {false, 0, 0, "5", "x.x" + none.mid(3), 5, 0},
        {false, 0, 0, "", none, 0, 0},
        {false, 0, 0, "abc", none, 0, 0},
        // Bits above the list are not shown.
        {false, 0, 0, QString::number((qint64(1) << 40) | 2), ".x" + none.mid(2), 2, 0},
        {false, 0, 0, QString::number(qint64(1) << 27), none.left(27) + "x", qint64(1) << 27, 0},
        // All lines: checked in every line, mixed in some, unchecked in none.
        {true, 2, 7, "0", "?x?" + none.mid(3), 2, 5},
        {true, 2, 7, "255", "?x?" + none.mid(3), 2, 5},
        {true, 0, 0, "0", none, 0, 0},
        {true, 3, 3, "0", "xx" + none.mid(2), 3, 0},
        {true, 0, 0x3FFFFFFFFFFFFFFF, "0", QString(28, QLatin1Char('?')), 0, 0xFFFFFFF},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.all << " " << c.checkedMask << " " << c.notCheckedMask << " "
                                          << c.in.toStdString());
        TDialog<TfrmDirectionControls> dlg;
        // The masks and the switch are set before the XML is loaded, because loading is what turns
        // them into item states.
        dlg->CheckedMask = c.checkedMask;
        dlg->NotCheckedMask = c.notCheckedMask;
        dlg->isDirectionControlAll = c.all;
        dlg->SetXMLData(LineXml({{"DIRECTION_CONTROL", c.in}}));
        EXPECT_EQ(States(dlg.get()), c.states);
        EXPECT_EQ(dlg->DirectionControl(), c.control);
        EXPECT_EQ(dlg->GrayMask(), c.gray);
    }
}

TEST_F(DirectionControlsDialog, SingleLineWriteAddsToWhatIsShown)
{
    TDialog<TfrmDirectionControls> dlg;
    dlg->SetDirectionControl(1);
    // The second call ticks item 2 and leaves item 0 alone, giving 1 + 4 = 5. This differs from
    // SetChecks of the disabled-checks dialog, which replaces the set.
    dlg->SetDirectionControl(4);
    EXPECT_EQ(dlg->DirectionControl(), 5);
}

TEST_F(DirectionControlsDialog, ClickTurnsAMixedItemCheckedThenUnchecked)
{
    TDialog<TfrmDirectionControls> dlg;
    dlg->CheckedMask = 2;
    dlg->NotCheckedMask = 7;
    dlg->isDirectionControlAll = true;
    dlg->SetXMLData(LineXml({{"DIRECTION_CONTROL", "0"}}));

    // The list starts as "?x?". The click turns item 0 from mixed to checked, so its bit moves
    // from the gray mask, 5 - 1 = 4, to the control mask, 2 + 1 = 3.
    dlg->clbDirectionClasses->ClickCheck(0);
    EXPECT_EQ(dlg->clbDirectionClasses->State(0), cbChecked);
    EXPECT_EQ(dlg->DirectionControl(), 3);
    EXPECT_EQ(dlg->GrayMask(), 4);
    dlg->clbDirectionClasses->ClickCheck(0);
    // Both ticked items are now off and the control mask is 0. Item 2 was not touched and stays
    // mixed, so the gray mask is still 4.
    dlg->clbDirectionClasses->ClickCheck(1);
    EXPECT_EQ(dlg->DirectionControl(), 0);
    EXPECT_EQ(dlg->GrayMask(), 4);
    dlg->clbDirectionClasses->ClickCheck(5);
    EXPECT_EQ(dlg->DirectionControl(), 32);
}

TEST_F(DirectionControlsDialog, WritesOnlyItsAttribute)
{
    TDialog<TfrmDirectionControls> dlg;
    dlg->SetXMLData(LineXml({{"DIRECTION_CONTROL", "5"}}));
    // Item 1 adds 2 to the loaded 5. The expected element has no other attribute, so the masks
    // used for all lines are not written.
    dlg->clbDirectionClasses->ClickCheck(1);
    EXPECT_XML_EQ(OkXml(dlg.get()), "<BUDGETLINE DIRECTION_CONTROL=\"7\"/>");
}

TEST_F(DirectionControlsDialog, ModalRunReturnsOkWithTheMasks)
{
    TDialog<TfrmDirectionControls> dlg;
    dlg->SetCaption("Контроль расходных обязательств по всем строкам");
    dlg->CheckedMask = 2;
    dlg->NotCheckedMask = 7;
    dlg->isDirectionControlAll = true;
    dlg->SetXMLData(LineXml({{"DIRECTION_CONTROL", "0"}}));
    TestHost().ModalRunner().QueueHandler([](QWidget* w) {
        auto* form = static_cast<TfrmDirectionControls*>(w);
        // Item 5 goes from unchecked to checked, adding 32, and item 1 from checked to unchecked,
        // removing 2. Items 0 and 2 remain mixed.
        form->clbDirectionClasses->ClickCheck(5);
        form->clbDirectionClasses->ClickCheck(1);
        form->OkAction()->Execute();
        return form->ModalResult();
    });
    ASSERT_EQ(dlg->ShowModal(), mrOk);
    EXPECT_EQ(dlg->DirectionControl(), 32);
    // A caller applying the result to many lines needs both masks: a gray bit marks a class the
    // user left mixed, which the control mask alone would show as unchecked.
    EXPECT_EQ(dlg->GrayMask(), 5);
}

} // namespace

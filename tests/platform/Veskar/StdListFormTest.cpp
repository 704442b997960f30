// The list form's saved filter: control values to parameters under a prefix
// and back, and what missing or malformed values leave.
#include "Brondal/DateEdit.h"
#include "Veskar/ReferenceEdit.h"
#include "Veskar/StdCtrls.h"
#include "Veskar/StdListForm.h"
#include "host/testing/TestHost.h"
#include "rtl/StringList.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A list form whose filter panel holds the kinds of control the filter can save. The object names
// matter: with the prefix in front they become the parameter names. The form owns the whole tree,
// so the raw pointers are good only while it lives.
struct FilterPanel
{
    FilterPanel()
    {
        form.reset(Create<TStdListForm>(nullptr));
        QWidget* panel = form->pnl_StdListFilter;
        recipient = new TReferenceEdit(form.get(), panel);
        recipient->SetName(QStringLiteral("reRecipient"));
        direction = new TReferenceEdit(form.get(), panel);
        direction->SetName(QStringLiteral("edtDirection"));
        // Opts this editor out of the filter: its value is neither written to the parameters nor
        // changed when they are read back.
        direction->SetRestoreWithFilter(false);
        except = new TCheckBox(panel);
        except->setObjectName(QStringLiteral("chbRecipient"));
        kind = new QComboBox(panel);
        kind->setObjectName(QStringLiteral("cbxEstype"));
        // With two entries the valid indexes are 0 and 1, and -1 means that nothing is chosen.
        kind->addItems({QStringLiteral("Все"), QStringLiteral("ЦБФ")});
        date = new TNDateEdit(form.get(), panel);
        date->SetName(QStringLiteral("dtFrom"));
        number = new QLineEdit(panel);
        number->setObjectName(QStringLiteral("fltr_accNumber"));
        new QLineEdit(panel);   // no name: not part of the filter
    }

    std::unique_ptr<TStdListForm> form;
    TReferenceEdit* recipient;
    TReferenceEdit* direction;
    TCheckBox* except;
    QComboBox* kind;
    TNDateEdit* date;
    QLineEdit* number;
};

TEST(StdListForm, FilterControlsRoundTripThroughParams)
{
    FilterPanel source;
    source.recipient->SetValue(Variant(QStringLiteral("5,6")));
    source.recipient->SetText(QStringLiteral("Школа, Больница"));
    source.direction->SetValue(Variant(qint64(9)));
    source.except->SetChecked(true);
    source.kind->setCurrentIndex(1);
    source.date->SetDate(QDateToDateTime(QDate(2024, 3, 1)));
    source.number->setText(QStringLiteral("40 1"));

    TStringList params;
    // An entry that is not part of the filter must still be there afterwards, ahead of the added
    // ones.
    params.Add(QStringLiteral("Other=1"));
    TStdListForm::GetFilterFromParams(params, source.form.get(), source.form->pnl_StdListFilter, nullptr,
                                      QStringLiteral("Lines.Filter."));
    // The reference editor gives two entries, its value and, under ".Text", its caption. CommaText
    // puts quotes around entries with a space or comma, such as the one with 5,6. The date is
    // written year first, whatever the display format, and the direction editor is absent although
    // it holds 9.
    EXPECT_EQ(params.CommaText(),
              QStringLiteral("Other=1,\"Lines.Filter.reRecipient=5,6\",\"Lines.Filter.reRecipient.Text=Школа, "
                             "Больница\",Lines.Filter.chbRecipient=1,Lines.Filter.cbxEstype=1,"
                             "Lines.Filter.dtFrom=2024-03-01,\"Lines.Filter.fltr_accNumber=40 1\""));

    FilterPanel target;
    // A value other than the source's 9 shows that loading neither copies nor clears this editor.
    target.direction->SetValue(Variant(qint64(3)));
    TStdListForm::SetFilterFromParams(params, target.form.get(), target.form->pnl_StdListFilter, nullptr,
                                      QStringLiteral("Lines.Filter."));
    EXPECT_EQ(target.recipient->Value().ToString(), QStringLiteral("5,6"));
    EXPECT_EQ(target.recipient->Text(), QStringLiteral("Школа, Больница"));
    EXPECT_EQ(target.direction->Value().ToString(), QStringLiteral("3"));   // not restored with the filter
    EXPECT_TRUE(target.except->Checked());
    EXPECT_EQ(target.kind->currentIndex(), 1);
    EXPECT_EQ(DateTimeToQDate(target.date->Date()), QDate(2024, 3, 1));
    EXPECT_EQ(target.number->text(), QStringLiteral("40 1"));
}

TEST(StdListForm, MissingOrMalformedFilterValues)
{
    // The members after params are the state expected once they are loaded. Before that, each
    // panel is checked, at index 1, dated 1 January 2024 and holds "keep".
    struct Case { const char* params; bool checked; int kind; bool dateEmpty; const char* number; };
    // A missing name leaves its control alone; a present but bad value resets it. In the second
    // row "abc" unchecks the box and gives index 0, 31 February is no date and empties the editor,
    // and the empty number clears the text. In the third, 7 lies past the two entries and gives 0.
    // In the fourth, -1 is accepted as "nothing chosen" and the unknown name is ignored.
    const Case cases[] = {
        {"", true, 1, false, "keep"},   // nothing saved: every control as it was
        {"F.chbRecipient=abc,F.cbxEstype=abc,F.dtFrom=31.02.2024,F.fltr_accNumber=", false, 0, true, ""},
        {"F.chbRecipient=,F.cbxEstype=7,F.dtFrom=", false, 0, true, "keep"},
        {"F.cbxEstype=-1,F.unknown=5", true, -1, false, "keep"},
    };
    for (const Case& c : cases) {
        FilterPanel panel;
        panel.except->SetChecked(true);
        panel.kind->setCurrentIndex(1);
        panel.date->SetDate(QDateToDateTime(QDate(2024, 1, 1)));
        panel.number->setText(QStringLiteral("keep"));
        TStringList params;
        // The text is split at its commas into name=value entries; an empty text gives an empty
        // list.
        params.SetCommaText(QString::fromUtf8(c.params));
        TStdListForm::SetFilterFromParams(params, panel.form.get(), panel.form->pnl_StdListFilter, nullptr,
                                          QStringLiteral("F."));
        EXPECT_EQ(panel.except->Checked(), c.checked) << c.params;
        EXPECT_EQ(panel.kind->currentIndex(), c.kind) << c.params;
        EXPECT_EQ(panel.date->IsEmpty(), c.dateEmpty) << c.params;
        EXPECT_EQ(panel.number->text(), QString::fromUtf8(c.number)) << c.params;
    }
}

TEST(StdListForm, FormParamsCarryTheFilterAndThePanelState)
{
    FilterPanel panel;
    panel.kind->setCurrentIndex(1);
    // One run of the action switches the panel on, which is saved as Filter_Show=1. That name has
    // no dot after "Filter", so it cannot clash with a control saved under the "Filter." prefix.
    panel.form->FilterPnlAction->Execute();
    TStringList params;
    panel.form->GetFormParams(params);
    EXPECT_EQ(params.Values(QStringLiteral("Filter.cbxEstype")), QStringLiteral("1"));
    EXPECT_EQ(params.Values(QStringLiteral("Filter_Show")), QStringLiteral("1"));

    FilterPanel restored;
    restored.form->SetFormParams(params);
    EXPECT_TRUE(restored.form->FilterPnlAction->Checked());
    // The form is never shown, so isVisible would be false in either case; isHidden tells whether
    // the panel itself was switched off.
    EXPECT_FALSE(restored.form->pnl_StdListFilter->isHidden());
    EXPECT_EQ(restored.kind->currentIndex(), 1);
}

} // namespace

// Terms, column templates and the small dictionaries of the expense module.
#include "Brondal/NDataSet.h"
#include "Quarn2Veskar/Client_dm.h"
#include "Quarn2Veskar/Expense_dm.h"
#include "Quarn2Veskar/Quarn2client_params.h"

#include <gtest/gtest.h>

namespace {

class ExpenseDMTest : public ::testing::Test
{
protected:
    // ExpenseDM is shared by all tests, so terms, columns and line groups set here must not reach
    // the next one.
    void TearDown() override { ExpenseDM->Reset(); }
};

TEST_F(ExpenseDMTest, TermsByKindKeepTheirOrder)
{
    // Each term holds a caption, a code and a kind. Filtering by tkCurrentYear picks codes 20 and
    // 21 in the order given, although a month stands between them.
    ExpenseDM->SetTerms({{QStringLiteral("2025"), 1, tkYear},
                         {QStringLiteral("I квартал"), 20, tkCurrentYear},
                         {QStringLiteral("Январь"), 30, tkMonth},
                         {QStringLiteral("II квартал"), 21, tkCurrentYear}});
    ASSERT_EQ(ExpenseDM->GetTerms().size(), 4);
    const TTerms current = ExpenseDM->GetTerms(tkCurrentYear);
    // The size is asserted first because the next checks index into the list.
    ASSERT_EQ(current.size(), 2);
    EXPECT_EQ(current[0].Code, 20);
    EXPECT_EQ(current[1].Caption, QStringLiteral("II квартал"));
    // No term above has this kind, so the result is an empty list rather than an error.
    EXPECT_TRUE(ExpenseDM->GetTerms(2).isEmpty());
}

TEST_F(ExpenseDMTest, ColumnsArePerProviderAndCopiesAreIndependent)
{
    // These are templates: %d in the field name and %s in the caption are filled in later by
    // FormatTermField and FormatTermCaption.
    const TTermColumns terms{{QStringLiteral("PLAN_AMT%d"), QStringLiteral("Прогноз %s"), tkMonth, false}};
    ExpenseDM->SetTermColumns(QStringLiteral("EXPBUDGETLINES"), terms);
    ExpenseDM->SetProviderColumns(QStringLiteral("EXPBUDGETLINES"),
                                  {{QStringLiteral("YEAR_AMT"), QStringLiteral("Лимиты на год"), 0, false}});
    // Provider names are matched without regard to case but in full, so EXPBUDGLINES finds
    // nothing.
    EXPECT_EQ(ExpenseDM->GetTermColumns(QStringLiteral("expbudgetlines")).size(), 1);
    EXPECT_EQ(ExpenseDM->GetProviderColumns(QStringLiteral("EXPBUDGETLINES"))[0].FieldName, QStringLiteral("YEAR_AMT"));
    EXPECT_TRUE(ExpenseDM->GetTermColumns(QStringLiteral("EXPBUDGLINES")).isEmpty());

    // Filling a template for one term must not alter the stored one. The copy gets a new field
    // name and flag, while the module still returns PLAN_AMT%d with the flag unset.
    TProviderColumn copy = Expense_dm::CopyColumn(terms[0]);
    copy.FieldName = QStringLiteral("PLAN_AMT31");
    copy.ChangePair = true;
    EXPECT_EQ(ExpenseDM->GetTermColumns(QStringLiteral("EXPBUDGETLINES"))[0].FieldName, QStringLiteral("PLAN_AMT%d"));
    EXPECT_FALSE(ExpenseDM->GetTermColumns(QStringLiteral("EXPBUDGETLINES"))[0].ChangePair);
}

TEST(ExpenseDMFormatTest, TermFieldsAndCaptionsAreFormattedOnce)
{
    struct Case { const char* format; const char* argument; const char* caption; };
    // The format is read in one pass: "%%" becomes "%", and an inserted argument is not scanned
    // again, so "100%s" keeps its own "%s". The result is trimmed, which removes the blank left by
    // an empty argument. A format without a placeholder ignores the argument.
    const Case captions[] = {
        {"Лимиты %s", "I квартал", "Лимиты I квартал"},
        {"  %s ", "2025", "2025"},
        {"Лимиты %s", "", "Лимиты"},
        {"Доля %% за %s", "100%s", "Доля % за 100%s"},
        {"Итого", "2025", "Итого"},
    };
    for (const Case& c : captions)
        EXPECT_EQ(Expense_dm::FormatTermCaption(QString::fromUtf8(c.format), QString::fromUtf8(c.argument)),
                  QString::fromUtf8(c.caption)) << c.format;
    EXPECT_EQ(Expense_dm::FormatTermField(QStringLiteral("PLAN_AMT%d"), 31), QStringLiteral("PLAN_AMT31"));
    EXPECT_EQ(Expense_dm::FormatTermField(QStringLiteral("DASSIGN_AMT%d"), 1), QStringLiteral("DASSIGN_AMT1"));
}

TEST_F(ExpenseDMTest, LineGroupsAndTerritoriesAreOpenDictionaries)
{
    // The groups are added out of order, so finding code 1 shows that the lookup goes by CODE and
    // not by position.
    ExpenseDM->AddLineGroup(2, QStringLiteral("Группа 2"));
    ExpenseDM->AddLineGroup(1, QStringLiteral("Группа 1"));
    TNDataSet* groups = ExpenseDM->LineGroup_cds();
    ASSERT_TRUE(groups->Active());
    EXPECT_EQ(groups->RecordCount(), 2);
    EXPECT_EQ(groups->Lookup(QStringLiteral("CODE"), Variant(qint64(1)), QStringLiteral("CAPTION")).ToString(),
              QStringLiteral("Группа 1"));

    ClientDM->AddTerritory(7, QStringLiteral("Северный район"));
    TNDataSet* territories = ClientDM->cds_Territory_();
    // Closing the set directly checks that the accessor opens it again with its rows still there.
    territories->Close();
    territories = ClientDM->cds_Territory_();   // opened again when closed
    EXPECT_TRUE(territories->Active());
    EXPECT_EQ(territories->Lookup(QStringLiteral("ID"), Variant(qint64(7)), QStringLiteral("CAPTION")).ToString(),
              QStringLiteral("Северный район"));
    // The fixture resets only ExpenseDM, so the territories have to be cleared here.
    ClientDM->Reset();
    EXPECT_EQ(ClientDM->cds_Territory_()->RecordCount(), 0);
}

TEST(ClientParamsTest, DefaultsAndHostSettings)
{
    EXPECT_EQ(Quarn2ShortCuts::GetDocShowBudgInfo(), scCtrl | scShift | 'I');
    Quarn2ShortCuts::SetDocShowBudgInfo(scCtrl | 'I');
    EXPECT_EQ(Quarn2ShortCuts::GetDocShowBudgInfo(), scCtrl | 'I');
    // The shortcut is a static setting; the reset brings back the default for whatever runs next.
    Quarn2ShortCuts::Reset();
    EXPECT_EQ(Quarn2ShortCuts::GetDocShowBudgInfo(), scCtrl | scShift | 'I');
    EXPECT_NE(Quarn2ClientParams->GetEnabledForEditColumnColor(), Quarn2ClientParams->GetDisabledForEditColumnColor());
}

} // namespace

#include "Brondal/NColumn.h"
#include "Brondal/NDBGrid.h"
#include "Quarn2Veskar/Stdbudgeteditor_form.h"

namespace {

TEST(AddCurrencyColumnTest, AddsASumColumnOrReusesTheFieldsColumn)
{
    TNDBGrid grid(nullptr);
    // This column stands for one already laid out in the grid, with a field name but no caption
    // yet.
    TNColumn* designed = grid.Columns().Add();
    designed->SetFieldName(QStringLiteral("DASSIGN_AMT"));

    // No column shows ASSIGN_AMT20, so one is appended, with its caption taken from the column
    // description and its footer from the last argument.
    TNColumn* added = Stdbudgeteditor_form::AddCurrencyColumn(
        &grid, {QStringLiteral("ASSIGN_AMT20"), QStringLiteral("Лимиты I квартал"), tkCurrentYear, false}, fvtSum);
    ASSERT_EQ(grid.Columns().Count(), 2);
    EXPECT_EQ(added->FieldName(), QStringLiteral("ASSIGN_AMT20"));
    EXPECT_EQ(added->Title().Caption, QStringLiteral("Лимиты I квартал"));
    EXPECT_EQ(added->Footer().ValueType, fvtSum);

    // DASSIGN_AMT already has a column, so that same object is returned with the new caption. A
    // second column would show the field twice.
    TNColumn* reused = Stdbudgeteditor_form::AddCurrencyColumn(
        &grid, {QStringLiteral("DASSIGN_AMT"), QStringLiteral("Лимиты (изменения)"), 0, false}, fvtSum);
    EXPECT_EQ(reused, designed);
    EXPECT_EQ(grid.Columns().Count(), 2);
    EXPECT_EQ(designed->Title().Caption, QStringLiteral("Лимиты (изменения)"));
}

} // namespace

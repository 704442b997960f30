// The budget client's sort-field substitution for grid title clicks.
#include "Brondal/Fields.h"
#include "Brondal/NDataSet.h"
#include "Quarn2Veskar/Budget_dm.h"

#include <gtest/gtest.h>

namespace {

TEST(AuBuGridGetSortField, LookupFieldSortsByItsSingleKeyField)
{
    TNDataSet ds(nullptr);
    TField* groupCode = ds.AddField<TLargeintField>(QStringLiteral("LINEGROUP_CODE"));
    TField* caption = ds.AddField<TStringField>(QStringLiteral("GROUP_CAPTION"), fkLookup);
    caption->SetKeyFields(QStringLiteral("LINEGROUP_CODE"));
    TField* pair = ds.AddField<TStringField>(QStringLiteral("PAIR_CAPTION"), fkLookup);
    pair->SetKeyFields(QStringLiteral("LINEGROUP_CODE;MEMGROUP_CODE"));
    TField* orphan = ds.AddField<TStringField>(QStringLiteral("ORPHAN_CAPTION"), fkLookup);
    orphan->SetKeyFields(QStringLiteral("NO_SUCH_FIELD"));

    const struct { TField* asked; TField* sorted; } cases[] = {
        {caption, groupCode},   // a lookup sorts by its key
        {groupCode, groupCode}, // a data field stays
        {pair, pair},           // several keys: no single field to sort by
        {orphan, orphan},       // the key field is not in the data set
    };
    for (const auto& c : cases) {
        TField* field = c.asked;
        Budget_dm::AuBuGridGetSortField(&ds, QStringLiteral("PURPOSEFULGRANT_ID=20"), QString(), field);
        EXPECT_EQ(field, c.sorted) << c.asked->FieldName().toStdString();
    }
    TField* none = nullptr;
    Budget_dm::AuBuGridGetSortField(&ds, QString(), QString(), none);
    EXPECT_EQ(none, nullptr);
}

} // namespace

/*
 * Turns parameter texts into a sorted, case-insensitive item list or a set of exact items, and
 * answers lookups on them with the caller's default where no number can be read.
 */
#include "documents/EstimateParams.h"

#include "rtl/SysUtils.h"

#include <algorithm>

void TIdList::Assign(const QString& CommaText)
{
    FItems.clear();
    // Every item counts, the empty one too: "1," allows "1" and an empty value.
    TStringList items;
    items.SetCommaText(CommaText);
    for (int i = 0; i < items.Count(); ++i)
        FItems.insert(items[i]);
}

QString TIdList::CommaText() const
{
    QStringList items(FItems.begin(), FItems.end());
    // QSet keeps no stable order, so sorting gives equal sets the same text; items sort as texts,
    // "10" before "9".
    std::sort(items.begin(), items.end());
    return items.join(QLatin1Char(','));
}

TEstimateParams::TEstimateParams(const QString& Text)
{
    FList.SetCaseSensitive(false);
    FList.SetCommaText(Text);
    FList.SetSorted(true);
}

bool TEstimateParams::HasWord(const QString& Word) const
{
    return FList.IndexOf(Word) >= 0;
}

int TEstimateParams::IntValue(const QString& Name, int Default) const
{
    return StrToIntDef(Value(Name), Default);
}

qint64 TEstimateParams::Int64Value(const QString& Name, qint64 Default) const
{
    return StrToInt64Def(Value(Name), Default);
}

/*
 * Keeps a grid's selected rows twice: a vector holds the order of picking, and a hash set answers
 * IsSelected without a scan. Changes end in Notify, which hands the listener a code for the kind
 * of change. The data set is asked for through the callback at each use, not stored, so the grid
 * may switch data sets under a living list.
 */
#include "Brondal/GridSelection.h"

#include <algorithm>

TBMListEh::TBMListEh(std::function<TNDataSet*()> dataSet) : FDataSet(std::move(dataSet)) {}

TBookmark TBMListEh::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EInvalidArgument(QStringLiteral("Индекс выбранной строки вне диапазона (%1)").arg(index));
    return FItems[size_t(index)];
}

bool TBMListEh::CurrentRowSelected() const
{
    // The callback itself may be empty, so it is tested before the call; calling an empty
    // std::function would throw.
    const TNDataSet* dataSet = FDataSet ? FDataSet() : nullptr;
    if (!dataSet || !dataSet->Active())
        return false;
    const TBookmark current = dataSet->Bookmark();
    return current != 0 && IsSelected(current);
}

void TBMListEh::SetCurrentRowSelected(bool selected)
{
    const TNDataSet* dataSet = FDataSet ? FDataSet() : nullptr;
    if (!dataSet || !dataSet->Active() || dataSet->Bookmark() == 0)
        return;
    const TBookmark current = dataSet->Bookmark();
    if (IsSelected(current) == selected)
        return;
    SetSelected(current, selected);
}

void TBMListEh::SetSelected(TBookmark bookmark, bool selected)
{
    // Bookmark 0 stands for no row and is ignored. Asking for the state a row already has returns
    // here, so no notice is sent.
    if (bookmark == 0 || IsSelected(bookmark) == selected)
        return;
    if (selected) {
        FItems.push_back(bookmark);
        FSet.insert(bookmark);
    } else {
        FItems.erase(std::find(FItems.begin(), FItems.end(), bookmark));
        FSet.erase(bookmark);
    }
    Notify(scCurrentRow);
}

void TBMListEh::SelectAll()
{
    const TNDataSet* dataSet = FDataSet ? FDataSet() : nullptr;
    if (!dataSet || !dataSet->Active())
        return;
    FItems.clear();
    FSet.clear();
    for (int row = 0, count = dataSet->RecordCount(); row < count; ++row) {
        const TBookmark bookmark = dataSet->RowID(row);
        // insert() reports false for an id already taken, so row ids 7, 0, 7, 9 give the list 7,
        // 9.
        if (bookmark != 0 && FSet.insert(bookmark).second)
            FItems.push_back(bookmark);
    }
    Notify(scSelectAll);
}

void TBMListEh::Clear()
{
    if (FItems.empty())
        return;
    FItems.clear();
    FSet.clear();
    Notify(scClear);
}

void TBMListEh::Refresh()
{
    const TNDataSet* dataSet = FDataSet ? FDataSet() : nullptr;
    const auto gone = [&](TBookmark b) { return !dataSet || !dataSet->Active() || !dataSet->BookmarkValid(b); };
    const auto end = std::remove_if(FItems.begin(), FItems.end(), gone);
    if (end == FItems.end())
        return;
    for (auto it = end; it != FItems.end(); ++it)
        FSet.erase(*it);
    FItems.erase(end, FItems.end());
    Notify(scRefresh);
}

void TBMListEh::Notify(TSelectCode code)
{
    if (OnChanged)
        OnChanged(code);
}

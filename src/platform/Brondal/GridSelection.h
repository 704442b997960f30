#pragma once
// The grid's ordered selection of rows (TBMListEh): bookmarks in the order the
// user picked them. QItemSelectionModel keeps no click order, so the grid
// keeps its own list; tests set it directly.

#include "Brondal/GridTypes.h"
#include "Brondal/NDataSet.h"

#include <functional>
#include <unordered_set>
#include <vector>

class TBMListEh
{
public:
    // dataSet: where "the current row" and bookmark validity come from.
    explicit TBMListEh(std::function<TNDataSet*()> dataSet);

    int Count() const { return int(FItems.size()); }
    // The one "has a selection" predicate.
    bool HasSelection() const { return !FItems.empty(); }
    // In selection order; raises EInvalidArgument out of range.
    TBookmark Items(int index) const;
    const std::vector<TBookmark>& Bookmarks() const { return FItems; }
    bool IsSelected(TBookmark bookmark) const { return FSet.count(bookmark) > 0; }

    bool CurrentRowSelected() const;
    // Adds the current row at the end, or takes it out.
    void SetCurrentRowSelected(bool selected);
    // The same for any row (the grid's mouse handling and tests).
    void SetSelected(TBookmark bookmark, bool selected);
    void Toggle(TBookmark bookmark) { SetSelected(bookmark, !IsSelected(bookmark)); }
    // Every shown row, in data-set order.
    void SelectAll();
    void Clear();
    void UnselectAll() { Clear(); }
    // Drops bookmarks of rows the data set no longer shows.
    void Refresh();

    // The grid hears each change with its code.
    std::function<void(TSelectCode code)> OnChanged;

private:
    void Notify(TSelectCode code);

    std::function<TNDataSet*()> FDataSet;
    std::vector<TBookmark> FItems;
    std::unordered_set<TBookmark> FSet;
};

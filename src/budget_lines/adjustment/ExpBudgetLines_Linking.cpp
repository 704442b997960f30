// The two links between adjustment frames: a row link (this frame follows the
// current row and the selection of another frame) and a grid link (this grid
// follows another grid's columns and scroll position).
//
// A followed frame may have several followers. Each follower installs its
// handler on the followed frame's data source and grid and keeps the handler it
// found there, so the handlers form a chain: the newest follower runs first,
// then the older ones, then the frame's own handler. A follower that leaves the
// middle of the chain hands the handler it kept to the next newer follower, so
// the others keep following and no handler of a frame that left stays installed.

#include "budget_lines/adjustment/ExpBudgetLines_Frame.h"

#include "Brondal/GridSelection.h"
#include "Veskar/Client_utils.h"

#include <algorithm>

namespace {

// Runs fn with the counter raised; lowered also when fn raises.
template <class Fn>
void WithCounter(int& counter, Fn fn)
{
    // The callers return early while their counter is 1 or more, so a call that comes back to the
    // same frame during fn stops there. A counter left raised would shut that frame out for good,
    // hence the lowering on both paths.
    ++counter;
    try {
        fn();
    } catch (...) {
        --counter;
        throw;
    }
    --counter;
}

// LockScroll on both frames for a scope.
class TScrollLocks
{
public:
    // a must not be null; b may be, and is then skipped in both the constructor and the
    // destructor.
    TScrollLocks(TfrExpBudgetLines* a, TfrExpBudgetLines* b) : FA(a), FB(b)
    {
        FA->LockScroll();
        if (FB)
            FB->LockScroll();
    }
    ~TScrollLocks()
    {
        FA->UnlockScroll();
        if (FB)
            FB->UnlockScroll();
    }
    // A copy would unlock a second time and take the counters below the number of locks still
    // held.
    TScrollLocks(const TScrollLocks&) = delete;
    TScrollLocks& operator=(const TScrollLocks&) = delete;

private:
    TfrExpBudgetLines* FA;
    TfrExpBudgetLines* FB;
};

// Keeps the controls of the given data sets disabled for a scope, so a walk over rows is not shown
// step by step. The destructor enables them again on early returns and exceptions too.
class TControlsDisabled
{
public:
    explicit TControlsDisabled(std::initializer_list<TNDataSet*> dataSets) : FDataSets(dataSets)
    {
        for (TNDataSet* d : FDataSets)
            d->DisableControls();
    }
    ~TControlsDisabled()
    {
        for (TNDataSet* d : FDataSets)
            d->EnableControls();
    }
    TControlsDisabled(const TControlsDisabled&) = delete;
    TControlsDisabled& operator=(const TControlsDisabled&) = delete;

private:
    std::vector<TNDataSet*> FDataSets;
};

} // namespace

// ---- row link ------------------------------------------------------------------------------

void TfrExpBudgetLines::LinkToFrame(TfrExpBudgetLines* aFrame, const QString& aLocateKey,
                                    TGetLinkedBookmarksEvent aOnGetLinked)
{
    // A frame follows one frame at a time. The old link must go first, since the kept handlers
    // below are single slots that the new link overwrites.
    UnlinkFrame();
    if (!aFrame)
        return;
    FLinkedFrame = aFrame;
    // The order of this list is the order of the handler chain, and RemoveFollower relies on it to
    // find who kept whose handler. Add to the end only, together with installing the handlers.
    aFrame->FFramesLinkedToMe.push_back(this);
    FLinkedLocateKey = aLocateKey;
    FOnGetLinkedBookmarks = std::move(aOnGetLinked);
    // With B and then C following A, C keeps B's handler and B keeps A's own, so a change in A
    // runs C, B, A.
    FLinkedOldDataChange = aFrame->DataSource->OnDataChange;
    aFrame->DataSource->OnDataChange = [this](TDataSource* Sender, TField* Field) { DataChangeLinked(Sender, Field); };
    FLinkedOldSelectionChange = aFrame->Grid->OnSelectionChange;
    aFrame->Grid->OnSelectionChange = [this](TNDBGrid* Sender, TSelectCode Code) { LinkedSelectionChange(Sender, Code); };
    // Moves this frame to the followed frame's current row at once, without waiting for the next
    // scroll. The null field marks a change of row.
    DataChangeLinked(aFrame->DataSource, nullptr);
}

void TfrExpBudgetLines::UnlinkFrame()
{
    if (!FLinkedFrame)
        return;
    // The cached lists are keyed by rows of the frame being left, so they mean nothing under
    // another link.
    ClearAllLinkedLists();
    // Must come before the kept handlers are cleared below, because RemoveFollower reads them to
    // repair the chain.
    FLinkedFrame->RemoveFollower(this);
    FLinkedFrame = nullptr;
    FLinkedOldDataChange = nullptr;
    FLinkedOldSelectionChange = nullptr;
    FOnGetLinkedBookmarks = nullptr;
}

// Takes a follower out of the handler chain. If B leaves while B and C follow, C receives the
// handlers B had kept; if C leaves, B's handlers go back on the data source and the grid.
void TfrExpBudgetLines::RemoveFollower(TfrExpBudgetLines* Follower)
{
    auto it = std::find(FFramesLinkedToMe.begin(), FFramesLinkedToMe.end(), Follower);
    if (it == FFramesLinkedToMe.end())
        return;
    if (it + 1 == FFramesLinkedToMe.end()) {
        // The newest follower: its kept handlers go back on this frame.
        DataSource->OnDataChange = Follower->FLinkedOldDataChange;
        Grid->OnSelectionChange = Follower->FLinkedOldSelectionChange;
    } else {
        // The next newer follower kept this follower's handlers: it takes over
        // what this follower kept.
        TfrExpBudgetLines* newer = *(it + 1);
        newer->FLinkedOldDataChange = Follower->FLinkedOldDataChange;
        newer->FLinkedOldSelectionChange = Follower->FLinkedOldSelectionChange;
    }
    FFramesLinkedToMe.erase(it);
}

// Answers from the cache, then from the owner's supplier, then from an index search by the locate
// key. The pointer refers to the cache entry and is good only until that entry is erased or the
// cache is cleared.
const TNBookmarksList* TfrExpBudgetLines::GetLinkedRows(TBookmark aLinkedBookmark)
{
    if (!FLinkedFrame || !cdsLines->Active())
        return nullptr;
    if (auto it = FLinkedBookmarkList.find(aLinkedBookmark); it != FLinkedBookmarkList.end())
        return &it->second;
    std::optional<TNBookmarksList> list;
    if (FOnGetLinkedBookmarks)
        list = FOnGetLinkedBookmarks(this, FLinkedFrame, aLinkedBookmark);
    // Only nullopt leads to the key search; an empty list from the supplier is a final answer that
    // no row is linked.
    if (!list) {
        list.emplace();
        const QStringList keyFields = FLinkedLocateKey.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        TNDataStore* followed = FLinkedFrame->LinesDataStore;
        int followedRecord = -1;
        if (!keyFields.isEmpty() && followed->GetByRowID(aLinkedBookmark, followedRecord)) {
            QStringList values;
            std::vector<int> ownFields;
            for (const QString& name : keyFields) {
                const int from = followed->GetFieldIndex(name);
                // A key field that the followed store lacks gives a null string, which keeps the
                // values aligned with the key's fields.
                values += from < 0 ? QString() : followed->GetItem(from, followedRecord);
                ownFields.push_back(LinesDataStore->GetFieldIndex(name));
            }
            // A key field missing in this frame's own store means no search, and the list stays
            // empty.
            if (std::find(ownFields.begin(), ownFields.end(), -1) == ownFields.end()) {
                // Of the rows with the key, the one with the smallest ID.
                TNIndexDef* index = LinesDataStore->IndexDefs().FindKey(FLinkedLocateKey + QStringLiteral(";ID"));
                const int position = index ? index->FindExact(values) : -1;
                if (position >= 0)
                    list->push_back(LinesDataStore->GetRowID(index->Get(position)));
            }
        }
    }
    // Empty results are cached as well, so a row without links is not searched again until
    // ClearInvalidLinks or another clearing drops its entry.
    return &(FLinkedBookmarkList[aLinkedBookmark] = std::move(*list));
}

// Follows only a change of row (no Field) while the followed data set is browsing, so edits of a
// field there do not move this frame. The kept handler runs in either case, because the older
// followers and the frame's own handler depend on it.
void TfrExpBudgetLines::DataChangeLinked(TDataSource* Sender, TField* Field)
{
    if (!ScrollLocked() && cdsLines->Active() && !Field && FLinkedFrame &&
        FLinkedFrame->cdsLines->State() == dsBrowse)
        LocateFirstLinkedRow();
    if (FLinkedOldDataChange)
        FLinkedOldDataChange(Sender, Field);
}

// The result tells whether the followed row has linked rows, not whether the cursor moved: it is
// also true when the first linked row is not valid in cdsLines at the moment.
bool TfrExpBudgetLines::LocateFirstLinkedRow()
{
    if (!FLinkedFrame)
        return false;
    // Both frames are locked because they may follow each other: moving this one would otherwise
    // make the followed frame locate a row in turn. Frames that follow only this one are not
    // locked and still move along.
    TScrollLocks locks(this, FLinkedFrame);
    const TNBookmarksList* list = GetLinkedRows(FLinkedFrame->cdsLines->Bookmark());
    if (list && !list->empty() && cdsLines->BookmarkValid(list->front()))
        cdsLines->GotoBookmark(list->front());
    FLinkedFound = list && !list->empty();
    return FLinkedFound;
}

// Carries the followed grid's selection over to the linked rows here. The older handlers run
// first, before this one moves any cursor.
void TfrExpBudgetLines::LinkedSelectionChange(TNDBGrid* Sender, TSelectCode Code)
{
    if (FLinkedOldSelectionChange)
        FLinkedOldSelectionChange(Sender, Code);
    if (!cdsLines->Active() || !FLinkedFrame)
        return;
    TNDataSet* followed = FLinkedFrame->cdsLines;
    const TBookmark ownBookmark = cdsLines->Bookmark();
    const TBookmark followedBookmark = followed->Bookmark();
    // Declared before the scroll locks and so destroyed after them: the controls come back on when
    // the scroll locks are already released.
    TControlsDisabled disabled({cdsLines, followed});
    TScrollLocks locks(this, FLinkedFrame);
    TNBookmarksList rows;
    bool selected = true;
    TBMListEh& followedSelection = FLinkedFrame->Grid->SelectedRows();
    // A change of the current row alone touches just its linked rows and copies their selected
    // state. Other codes rebuild the whole selection: picked rows linked to {10, 11} and {12}
    // select 10, 11 and 12 here.
    if (Code == scCurrentRow) {
        selected = followedSelection.CurrentRowSelected();
        // Copied, because the cursor moves below can run handlers, and the pointer does not
        // outlive a clearing of the cache.
        if (const TNBookmarksList* linked = GetLinkedRows(followedBookmark))
            rows = *linked;
    } else {
        Grid->SelectedRows().Clear();
        const std::vector<TBookmark> picked = followedSelection.Bookmarks();
        for (TBookmark bookmark : picked)
            if (const TNBookmarksList* linked = GetLinkedRows(bookmark))
                rows.insert(rows.end(), linked->begin(), linked->end());
    }
    for (TBookmark bookmark : rows)
        if (cdsLines->BookmarkValid(bookmark)) {
            // The selected state can be set only for the current row, so the cursor visits each
            // linked row and is put back afterwards.
            cdsLines->GotoBookmark(bookmark);
            Grid->SelectedRows().SetCurrentRowSelected(selected);
        }
    if (cdsLines->BookmarkValid(ownBookmark) && cdsLines->Bookmark() != ownBookmark)
        cdsLines->GotoBookmark(ownBookmark);
    if (followed->Bookmark() != followedBookmark && followed->BookmarkValid(followedBookmark))
        followed->GotoBookmark(followedBookmark);
}

// ---- link cache --------------------------------------------------------------------------

void TfrExpBudgetLines::ClearAllLinkedLists()
{
    // Frames can follow each other in a circle; the raised counter ends the recursion when it
    // returns to a frame already being cleared.
    if (FLockLinked >= 1)
        return;
    WithCounter(FLockLinked, [this] {
        FLinkedBookmarkList.clear();
        // The followers key their lists by this frame's rows, so they are cleared too, and their
        // own followers after them.
        const std::vector<TfrExpBudgetLines*> followers = FFramesLinkedToMe;
        for (TfrExpBudgetLines* frame : followers)
            frame->ClearAllLinkedLists();
    });
}

// Drops only the cached empty lists, here and down the followers, so rows that had no match are
// searched again, for example after a line was added. Lists with rows stay.
void TfrExpBudgetLines::ClearInvalidLinks()
{
    if (FLockLinked >= 1)
        return;
    WithCounter(FLockLinked, [this] {
        for (auto it = FLinkedBookmarkList.begin(); it != FLinkedBookmarkList.end();)
            it = it->second.empty() ? FLinkedBookmarkList.erase(it) : std::next(it);
        const std::vector<TfrExpBudgetLines*> followers = FFramesLinkedToMe;
        for (TfrExpBudgetLines* frame : followers)
            frame->ClearInvalidLinks();
    });
}

// Locks the direct followers, not this frame. Pair it with UnlockScrollLinked and do not link or
// unlink frames in between: a follower that joined meanwhile would be unlocked without having been
// locked.
void TfrExpBudgetLines::LockScrollLinked()
{
    for (TfrExpBudgetLines* frame : FFramesLinkedToMe)
        frame->LockScroll();
}

void TfrExpBudgetLines::UnlockScrollLinked()
{
    for (TfrExpBudgetLines* frame : FFramesLinkedToMe)
        frame->UnlockScroll();
}

// ---- grid link -------------------------------------------------------------------------------

void TfrExpBudgetLines::LinkGrid(TfrExpBudgetLines* aLink)
{
    UnLinkGrid();
    if (!aLink)
        return;
    FLinkGrid = aLink;
    aLink->FLinkToMyGrid = this;
    // The handlers below copy widths and moves by column index, so both grids must start with the
    // same columns in the same order.
    Client_utils::SyncGridsColumns(aLink->Grid, Grid);
    TNDBGrid* followed = aLink->Grid;
    FLinkedGridOldScroll = followed->OnScroll;
    FLinkedGridOldColumnMoved = followed->OnColumnMoved;
    FLinkedGridOldColWidthsChanged = followed->OnColWidthsChanged;
    FLinkedGridOldColEnter = followed->OnColEnter;
    followed->OnScroll = [this](TComponent* Sender) { LinkedGridScroll(Sender); };
    followed->OnColumnMoved = [this](TComponent* Sender, int From, int To) { LinkedGridColumnMoved(Sender, From, To); };
    followed->OnColWidthsChanged = [this](TComponent* Sender) { LinkedGridColWidthsChanged(Sender); };
    followed->OnColEnter = [this](TComponent* Sender) { LinkedGridColEnter(Sender); };
    // Bring the scroll position, the widths and the current column over at once; these calls also
    // run the followed grid's kept handlers.
    LinkedGridScroll(followed);
    LinkedGridColWidthsChanged(followed);
    LinkedGridColEnter(followed);
}

void TfrExpBudgetLines::UnLinkGrid()
{
    if (!FLinkGrid)
        return;
    TNDBGrid* followed = FLinkGrid->Grid;
    followed->OnScroll = FLinkedGridOldScroll;
    followed->OnColumnMoved = FLinkedGridOldColumnMoved;
    followed->OnColWidthsChanged = FLinkedGridOldColWidthsChanged;
    followed->OnColEnter = FLinkedGridOldColEnter;
    // The followed frame has a single slot for its follower; it is cleared only if no other frame
    // has taken it since.
    if (FLinkGrid->FLinkToMyGrid == this)
        FLinkGrid->FLinkToMyGrid = nullptr;
    FLinkGrid = nullptr;
    FLinkedGridOldScroll = nullptr;
    FLinkedGridOldColumnMoved = nullptr;
    FLinkedGridOldColWidthsChanged = nullptr;
    FLinkedGridOldColEnter = nullptr;
}

void TfrExpBudgetLines::LinkedGridScroll(TComponent* Sender)
{
    // Runs before the lock test, so the followed grid's own handler gets the scroll even when this
    // frame ignores it.
    if (FLinkedGridOldScroll)
        FLinkedGridOldScroll(Sender);
    if (FLockGrid >= 1 || !FLinkGrid)
        return;
    WithCounter(FLockGrid, [this] {
        if (cdsLines->Active())
            Grid->SetLeftCol(FLinkGrid->Grid->LeftCol());
    });
}

void TfrExpBudgetLines::LinkedGridColEnter(TComponent* Sender)
{
    if (FLinkedGridOldColEnter)
        FLinkedGridOldColEnter(Sender);
    // The last test covers two grids that follow each other: while the other one is taking over
    // this grid's column, its change must not be copied back.
    if (FLockGrid >= 1 || !FLinkGrid || (FLinkToMyGrid && FLinkToMyGrid->FLockGrid >= 1))
        return;
    WithCounter(FLockGrid, [this] {
        if (!cdsLines->Active())
            return;
        Grid->SetLeftCol(FLinkGrid->Grid->LeftCol());
        Grid->SetCol(FLinkGrid->Grid->Col());
        // Passes the new column on to this grid's own handler, and through it to a frame that
        // follows this grid.
        if (Grid->OnColEnter)
            Grid->OnColEnter(Grid);
    });
}

void TfrExpBudgetLines::LinkedGridColWidthsChanged(TComponent* Sender)
{
    if (FLockGrid >= 1 || !FLinkGrid || (FLinkToMyGrid && FLinkToMyGrid->FLockGrid >= 1))
        return;
    WithCounter(FLockGrid, [&] {
        TNDBGrid* followed = FLinkGrid->Grid;
        {
            // The update ends with the inner block, so the handlers below run when all columns are
            // already set.
            TNColumns::TUpdate update(Grid->Columns());
            Grid->SetAlternateSelection(followed->AlternateSelection());
            // Only the indexes both grids have: the link made them equal, a
            // column added to one grid later must not be read past its end.
            const int count = std::min(Grid->Columns().Count(), followed->Columns().Count());
            for (int i = 0; i < count; ++i) {
                TNColumn* column = Grid->Columns().Items(i);
                const TNColumn* source = followed->Columns().Items(i);
                column->SetVisible(source->Visible());
                column->SetWidth(source->Width());
            }
        }
        if (Grid->OnColWidthsChanged)
            Grid->OnColWidthsChanged(Grid);
        if (FLinkedGridOldColWidthsChanged)
            FLinkedGridOldColWidthsChanged(Sender);
    });
}

void TfrExpBudgetLines::LinkedGridColumnMoved(TComponent* Sender, int FromIndex, int ToIndex)
{
    if (FLockGrid >= 1 || !FLinkGrid || (FLinkToMyGrid && FLinkToMyGrid->FLockGrid >= 1))
        return;
    WithCounter(FLockGrid, [&] {
        // The grids may have different column counts by now; a move with an index outside this
        // grid is left out, but the handlers are still told.
        if (FromIndex >= 0 && FromIndex < Grid->Columns().Count() && ToIndex >= 0 &&
            ToIndex < Grid->Columns().Count())
            Grid->Columns().Move(FromIndex, ToIndex);
        if (Grid->OnColumnMoved)
            Grid->OnColumnMoved(Grid, FromIndex, ToIndex);
        if (FLinkedGridOldColumnMoved)
            FLinkedGridOldColumnMoved(Sender, FromIndex, ToIndex);
    });
}

// ---- destruction ---------------------------------------------------------------------------------

void TfrExpBudgetLines::UnlinkAll()
{
    // Runs once per object and needs this frame's grid and data source alive, since handlers are
    // put back on them.
    if (FUnlinked)
        return;
    FUnlinked = true;
    UnlinkFrame();
    // Each UnlinkFrame removes its frame from this list, which ends the loop. Starting with the
    // oldest hands the kept handlers along until the last follower restores this frame's own.
    while (!FFramesLinkedToMe.empty())
        FFramesLinkedToMe.front()->UnlinkFrame();
    // A grid link left by the owner would leave handlers of a freed frame installed.
    UnLinkGrid();
    if (FLinkToMyGrid)
        FLinkToMyGrid->UnLinkGrid();
}

// The row is a key in the followers' caches but a list entry in this frame's own. Removing 10
// turns {10, 11} into {11} and {10} into an empty list, which then reads as no linked row until
// ClearInvalidLinks drops it.
void TfrExpBudgetLines::ForgetLinkedRow(TBookmark Bookmark)
{
    for (TfrExpBudgetLines* frame : FFramesLinkedToMe)
        frame->FLinkedBookmarkList.erase(Bookmark);
    for (auto it = FLinkedBookmarkList.rbegin(); it != FLinkedBookmarkList.rend(); ++it) {
        TNBookmarksList& rows = it->second;
        rows.erase(std::remove(rows.begin(), rows.end(), Bookmark), rows.end());
    }
}

/*
 * Moves the preset browser's selection, its pending highlight and its filter cursor, and switches
 * the browser to playlists. Result moves read the rows held by mModel and end in selectResult,
 * which writes the new selection back to the model; the panel and its list are updated only when
 * they exist. The filter cursor has no index of its own: it is the grid from mRegistrations whose
 * current index is not negative, and its position counts items across the grids in their
 * registered order. The next and previous moves pass over rows that have no file path.
 */
#include "presets/browser/PlaylistComponent.h"
#include "presets/browser/PresetBrowser.h"
#include "presets/browser/PresetBrowserController.h"
#include "presets/browser/SmartFilledComponent.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr int kPendingSelectionTimer = 1;
constexpr int kPendingSelectionDelayMs = 1000;
constexpr int kFilterScrollSpeed = 10000;

PresetBrowserResultList* ResultListOf(PresetBrowser* panel)
{
    return panel != nullptr ? panel->GetResultList() : nullptr;
}

// A missing grid counts as zero items, so the running offsets in setFilterCursor stay correct when
// the grid vector holds null entries.
int ItemCount(const SmartFilledComponent* grid)
{
    return grid != nullptr ? static_cast<int>(grid->GetItemNames().size()) : 0;
}
} // namespace

// Orders the steps so that the view flag and the grid's selection are in place before the panel
// refresh reads them, and the filtering comes last. The mouse signal is emitted only when the
// playlist really changed: going from 2 to 3 emits it, calling again with 3 does not.
void PresetBrowserController::showPlaylist(int number)
{
    mQueries.SetPlaylistView(true);
    // Whether the playlist was the selected one before the refreshes below select it.
    const bool changed = getPlaylistFilter() != nullptr && getPlaylistFilter()->mSelectedPlaylist != number;
    // The panel's refresh keeps the playlist view only while its playlists grid has a playlist selected.
    if (getPlaylistFilter() != nullptr && getPresetBrowser() != nullptr)
        getPlaylistFilter()->SetSelectedPlaylist(number);
    UpdateRegisteredPanel();
    filterPlaylist(number);
    if (changed)
    {
        // The flag can be true only if a playlist filter existed at the start, so the pointer is
        // used here without another check. The number is set again after the refresh and the
        // filtering, before the signal goes out.
        getPlaylistFilter()->SetSelectedPlaylist(number);
        getPlaylistFilter()->EmitMouseDownVoid();
    }
}

// Filters with the playlist index already stored in mQueries and then selects a row of the fresh
// results. The filter has to run before selectResult, because the row refers to the new rows and
// not to those shown before.
void PresetBrowserController::showPlaylistRow(int row)
{
    mQueries.SetPlaylistView(true);
    UpdateRegisteredPanel();
    filterPlaylist(mQueries.GetPlaylistIndex());
    selectResult(row);
    if (getPlaylistFilter() != nullptr)
        getPlaylistFilter()->ChangeSelectedRow(row);
    if (getPresetBrowser() != nullptr)
        getPresetBrowser()->SelectRow(row);
}

// Moves the highlight without touching the real selection. It starts from the pending index, else
// from the row of the selected preset, else from row 0. The returned name is empty when there are
// no results.
std::string PresetBrowserController::movePendingIndex(int step)
{
    int start = mModel.getPendingIndex();
    if (start < 0)
    {
        start = findResultIndex(mModel.getSelectedPreset(), mModel.getSelectedIndex());
        if (start == -1)
            start = 0;
    }
    const int count = mModel.getNumResults();
    // The remainder below needs a count other than zero, so an empty result list leaves here.
    if (count == 0)
        return {};
    // Adding the count before the remainder wraps a step back from the top: with 10 results, row 0
    // and step -1 give 9, and row 9 and step 1 give 0. A step back of more than one full count
    // stays negative, and then no pending index is set.
    const int target = (step + start + count) % count;
    std::string name;
    if (target >= 0)
        name = mModel.setPendingIndex(target);
    if (PresetBrowserResultList* list = ResultListOf(getPresetBrowser()))
        list->SetHighlightedRow(target);
    return name;
}

// Leaves the choice pending and starts the timer with its delay; the selection itself changes in
// applyPendingSelection.
void PresetBrowserController::movePendingSelection(int step)
{
    movePendingIndex(step);
    startTimer(kPendingSelectionTimer, kPendingSelectionDelayMs);
}

// Turns the pending index into the panel's selected row. An index of -1 means that nothing was
// pending, and the highlight is then left as it is.
void PresetBrowserController::applyPendingSelection()
{
    const int index = mModel.applyPendingIndex();
    if (index == -1 || getPresetBrowser() == nullptr)
        return;
    getPresetBrowser()->SelectRow(index);
    // The value -1 takes the pending highlight off, since the row is now drawn as selected.
    if (PresetBrowserResultList* list = getPresetBrowser()->GetResultList())
        list->SetHighlightedRow(-1);
}

int PresetBrowserController::getSelectedResultIndex()
{
    return findResultIndex(mModel.getSelectedPreset(), mModel.getSelectedIndex());
}

// Without a cursor the search begins at item 0 whatever the step is, but the step still decides
// the direction.
FilterCursorInfo PresetBrowserController::moveFilterCursor(int step)
{
    const int position = getFilterCursorIndex();
    return setFilterCursor(position == -1 ? 0 : position + step, step >= 0);
}

// Treats the grids as one long list of items and places the cursor on the nearest matching item in
// the given direction, wrapping at the ends. A first pass finds the position, a second one applies
// it. With no items or no match it returns an empty info and leaves the grids untouched.
FilterCursorInfo PresetBrowserController::setFilterCursor(int position, bool forward)
{
    const std::vector<SmartFilledComponent*> grids = mRegistrations.CursorGrids();
    int total = 0;
    for (const SmartFilledComponent* grid : grids)
        total += ItemCount(grid);
    if (total == 0)
        return {};
    // Brings a position one past either end back into range: with 12 items, -1 becomes 11 and 12
    // becomes 0.
    const int d = (position + total) % total;

    int found = -1;
    // Holds the match to use when the direct search finds none, so it is what makes the search
    // wrap.
    int fallback = -1;
    int offset = 0;
    for (SmartFilledComponent* grid : grids)
    {
        const int count = ItemCount(grid);
        const bool inside = offset <= d && d < offset + count;
        if (forward)
        {
            const bool before = offset + count <= d;
            // The grid holding the position is searched from that item on, later grids from their
            // first item. With grids of 4, 3 and 5 items and position 5, the second grid is
            // searched from its item 1, then the third from 0.
            const int index = grid == nullptr ? -1 : grid->FindMatchingItem(inside ? d - offset : 0, true);
            if (before)
            {
                // Going forward, the first match ahead of the position is kept, because a wrap
                // restarts at the top.
                if (fallback == -1 && index >= 0)
                    fallback = offset + index;
            }
            else if (index >= 0)
            {
                found = offset + index;
                break;
            }
        }
        else if (inside)
        {
            // The grid cannot be null here: a null grid has no items, so no position lies inside
            // it.
            const int index = grid->FindMatchingItem(d - offset, false);
            if (index >= 0 || fallback != -1)
            {
                // A match in an earlier grid is nearer than one reached by wrapping, so it ends
                // the search too.
                found = index >= 0 ? offset + index : fallback;
                break;
            }
        }
        else if (grid != nullptr && count > 0)
        {
            const int index = grid->FindMatchingItem(count - 1, false);
            // Later matches overwrite earlier ones. Ahead of the position this keeps the closest
            // grid; past it, the last match of the whole list, which is the wrapped result. With
            // grids of 4, 3 and 5 items, a match at item 3 of the third grid gives 7 + 3 = 10.
            if (index >= 0)
                fallback = offset + index;
        }
        offset += count;
    }
    if (found == -1)
        found = fallback;
    if (found == -1)
        return {};

    FilterCursorInfo answer;
    SmartFilledComponent* cursorGrid = nullptr;
    int cursorTop = 0;
    offset = 0;
    for (SmartFilledComponent* grid : grids)
    {
        const int count = ItemCount(grid);
        if (grid != nullptr)
        {
            if (offset <= found && found < offset + count)
            {
                // The index has to be set before getCursorItemInfo, which reads the grid's current
                // index. The other grids get -1, because getFilterCursorIndex takes the first grid
                // with an index as the cursor.
                grid->SetCurrentIndex(found - offset);
                answer = getCursorItemInfo(grid);
                cursorGrid = grid;
                cursorTop = grid->GetItemTop(found - offset);
            }
            else
                grid->SetCurrentIndex(-1);
            grid->repaint();
        }
        offset += count;
    }
    if (getPresetBrowser() != nullptr && cursorGrid != nullptr)
        getPresetBrowser()->AutoScrollFilters(cursorTop, 2 * cursorGrid->GetScaledItemHeight(), kFilterScrollSpeed,
                                              cursorGrid);
    return answer;
}

// Toggles the item under the cursor and runs the filter again, through the panel if there is one.
// Without a cursor nothing is toggled, but the refresh still runs.
FilterCursorInfo PresetBrowserController::toggleFilterCursorItem()
{
    FilterCursorInfo answer;
    for (SmartFilledComponent* grid : mRegistrations.CursorGrids())
        if (grid != nullptr && grid->GetCurrentIndex() >= 0)
        {
            answer = getCursorItemInfo(grid);
            // The info was read before the toggle, so it is flipped here to report the state that
            // follows.
            answer.selected = !answer.selected;
            grid->ToggleCurrentItem();
            break;
        }
    if (getPresetBrowser() != nullptr)
        UpdateRegisteredPanel();
    else
        repeatLastFilter();
    return answer;
}

// Fills in the filter name even when the grid has no valid current item; text and selected state
// then keep their defaults.
FilterCursorInfo PresetBrowserController::getCursorItemInfo(SmartFilledComponent* grid)
{
    FilterCursorInfo info;
    if (grid == nullptr)
        return info;
    info.filterName = grid->GetData().displayName;
    const int index = grid->GetCurrentIndex();
    if (index >= 0 && index < ItemCount(grid))
    {
        const std::string key = grid->GetItemKey(static_cast<std::size_t>(index));
        info.text = grid->GetDisplayName(key);
        info.selected = grid->IsSelected(key);
    }
    return info;
}

// An empty list is ignored, but otherwise the index must be in range, since at() throws for a bad
// one. Callers with an unchecked index can use selectResultIfValid.
void PresetBrowserController::selectResult(int index)
{
    auto& rows = mModel.getResultRows();
    if (rows.empty())
        return;
    const PresetResultRow& row = rows.at(static_cast<std::size_t>(index));
    mModel.setSelection(row.preset, row.filePath, index);
}

void PresetBrowserController::selectResultIfValid(int index)
{
    if (index >= 0 && index < mModel.getNumResults())
        selectResult(index);
}

// Takes the first row at or after the start that has a file path: if rows 3 and 4 have none, a
// start at 3 selects 5. The selection stays as it was when no such row follows.
void PresetBrowserController::selectNextValidResult(int first)
{
    const auto& rows = mModel.getResultRows();
    if (first < 0 || first >= mModel.getNumResults())
        return;
    for (int index = first; index < mModel.getNumResults(); ++index)
        if (!rows[static_cast<std::size_t>(index)].filePath.empty())
        {
            selectResult(index);
            return;
        }
}

void PresetBrowserController::selectPreviousValidResult(int start)
{
    const auto& rows = mModel.getResultRows();
    if (start < 0 || start >= mModel.getNumResults())
        return;
    for (int index = start; index >= 0; --index)
        if (!rows[static_cast<std::size_t>(index)].filePath.empty())
        {
            selectResult(index);
            return;
        }
}

// Compares bank and name only. The hint is tried first because the same preset can stand in
// several rows, and a plain search would jump back to the first of them.
int PresetBrowserController::findResultIndex(const PresetDataId& preset, int hint)
{
    const auto& rows = mModel.getResultRows();
    const auto same = [&](const PresetResultRow& row) {
        return row.preset.bank == preset.bank && row.preset.name == preset.name;
    };
    if (hint >= 0 && hint < mModel.getNumResults() && same(rows[static_cast<std::size_t>(hint)]))
        return hint;
    for (std::size_t index = 0; index < rows.size(); ++index)
        if (same(rows[index]))
            return static_cast<int>(index);
    return -1;
}

// Returns the playlists only while the studio view limits stepping to one instrument; null tells
// the callers to step through the rows as usual.
PlaylistComponent* PresetBrowserController::StudioViewPlaylists() const
{
    PlaylistComponent* playlists = getPlaylistFilter();
    if (playlists != nullptr && playlists->mSelectedPlaylist == 0 && isPlaylistView() && playlists->mStudioView &&
        playlists->mStudioInstrument != 0)
        return playlists;
    return nullptr;
}

// Selects the row after the current one without wrapping; -1 means that there is nothing to move
// to. A preset missing from the results restarts the walk at the top.
int PresetBrowserController::getNextPresetIndex()
{
    const int count = mModel.getNumResults();
    if (mModel.mSelectedPreset.name.empty() && count > 0)
    {
        selectNextValidResult(0);
        return 0;
    }
    int next = findResultIndex(mModel.mSelectedPreset, mModel.mSelectedIndex);
    if (next == -1)
    {
        if (count == 0)
            return -1;
        selectNextValidResult(0);
        return 0;
    }
    ++next;

    if (PlaylistComponent* playlists = StudioViewPlaylists())
    {
        const int instrument = playlists->mStudioInstrument;
        BrivantLog("preset", kLogError, "Next Preset in Studio View with Instrument Id ", instrument);
        const auto& rows = mModel.getResultRows();
        int found = -1;
        // In the studio view, rows of other instruments are passed over. When none of the
        // instrument's rows is left, the playlists switch to their next instrument and 0 is
        // returned.
        for (int index = next; index < count; ++index)
            if (static_cast<int>(rows[static_cast<std::size_t>(index)].preset.instrument) == instrument)
            {
                found = index;
                break;
            }
        if (found == -1)
        {
            playlists->SwitchToNextStudioInstrument();
            return 0;
        }
        next = found;
    }
    if (next >= count)
        return -1;
    selectNextValidResult(next);
    // The model is asked because rows without a file path may have been skipped: a move to row 5
    // can end on row 6.
    return mModel.getSelectedIndex();
}

int PresetBrowserController::getPreviousPresetIndex()
{
    const int count = mModel.getNumResults();
    if (mModel.mSelectedPreset.name.empty() && count > 0)
    {
        selectPreviousValidResult(0);
        return 0;
    }
    const int current = findResultIndex(mModel.mSelectedPreset, mModel.mSelectedIndex);
    // Row 0 has no predecessor and the move does not wrap. This differs from -1, a preset that is
    // not in the results, which is handled below.
    if (current == 0)
        return -1;
    if (current == -1)
    {
        if (count == 0)
            return -1;
        selectPreviousValidResult(0);
        return 0;
    }
    if (current >= count)
        return -1;

    if (PlaylistComponent* playlists = StudioViewPlaylists())
    {
        const int instrument = playlists->mStudioInstrument;
        BrivantLog("preset", kLogError, "Previous Preset in Studio View with Instrument Id ", instrument);
        const auto& rows = mModel.getResultRows();
        // Searches upwards for the same instrument: from row 8, with its other rows at 5 and 1,
        // the move goes to 5.
        for (int index = current - 1; index >= 0; --index)
            if (static_cast<int>(rows[static_cast<std::size_t>(index)].preset.instrument) == instrument)
            {
                selectPreviousValidResult(index);
                return mModel.getSelectedIndex();
            }
        playlists->SwitchToNextStudioInstrument();
        return 0;
    }
    selectPreviousValidResult(current - 1);
    return mModel.getSelectedIndex();
}

// Gives the position in the same numbering that setFilterCursor takes: with grids of 4 and 3
// items, item 2 of the second grid is 6. The value -1 means that no grid has the cursor.
int PresetBrowserController::getFilterCursorIndex()
{
    int before = 0;
    for (SmartFilledComponent* grid : mRegistrations.CursorGrids())
    {
        if (grid == nullptr)
            continue;
        if (grid->GetCurrentIndex() >= 0)
            return before + grid->GetCurrentIndex();
        before += static_cast<int>(grid->GetItemNames().size());
    }
    return -1;
}

} // namespace Brivant::JuceBrivantLib

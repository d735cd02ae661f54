/*
 * Steps through the preset results and moves a cursor over the filter grids. Result stepping has
 * two phases: movePendingIndex only marks a row, and applyPendingSelection later selects the
 * marked row in the panel. The filter cursor treats the grids from CursorGrids as one long list,
 * so a position is the item count of the earlier grids plus the index within its own grid.
 * Toggling the cursor item then refreshes the panel or, without one, repeats the last filter.
 */
#include "PresetBrowser/PlaylistComponent.h"
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/SmartFilledComponent.h"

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

int ItemCount(const SmartFilledComponent* grid)
{
    return grid != nullptr ? static_cast<int>(grid->GetItemNames().size()) : 0;
}
} // namespace

// The order here defines the cursor positions. Null grids stay in the list and count as zero
// items, so callers have to test each pointer.
std::vector<SmartFilledComponent*> PresetBrowserController::CursorGrids() const
{
    return {mTypesFilter, mFactoryPacksFilter, mUserPacksFilter, mCharacteristicsFilter, mInstrumentsFilter};
}

void PresetBrowserController::showPlaylist(int number)
{
    mPlaylistView = true;
    // Whether the playlist was the selected one before the refreshes below select it.
    const bool changed = mPlaylistsFilter != nullptr && mPlaylistsFilter->mSelectedPlaylist != number;
    // The panel's refresh keeps the playlist view only while its playlists grid has a playlist selected.
    if (mPlaylistsFilter != nullptr && mPresetBrowser != nullptr)
        mPlaylistsFilter->SetSelectedPlaylist(number);
    UpdateRegisteredPanel();
    filterPlaylist(number);
    // Only a change of playlist sends the mouse-down event. The grid exists here, because changed
    // is false without it.
    if (changed)
    {
        mPlaylistsFilter->SetSelectedPlaylist(number);
        mPlaylistsFilter->EmitMouseDownVoid();
    }
}

void PresetBrowserController::showPlaylistRow(int row)
{
    mPlaylistView = true;
    UpdateRegisteredPanel();
    filterPlaylist(mPlaylistIndex);
    selectResult(row);
    if (mPlaylistsFilter != nullptr)
        mPlaylistsFilter->ChangeSelectedRow(row);
    if (mPresetBrowser != nullptr)
        mPresetBrowser->SelectRow(row);
}

// Starts from the row already pending, else from the selected preset's row, else from row 0. An
// empty result list gives an empty name.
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
    if (count == 0)
        return {};
    // Adding count wraps a step back from the top: with 5 results, start 0 and step -1, (-1 + 0 +
    // 5) % 5 gives 4.
    const int target = (step + start + count) % count;
    std::string name;
    if (target >= 0)
        name = mModel.setPendingIndex(target);
    if (PresetBrowserResultList* list = ResultListOf(mPresetBrowser))
        list->SetHighlightedRow(target);
    return name;
}

void PresetBrowserController::movePendingSelection(int step)
{
    movePendingIndex(step);
    // Starting a running JUCE timer again restarts its countdown, so quick steps keep postponing
    // it.
    startTimer(kPendingSelectionTimer, kPendingSelectionDelayMs);
}

void PresetBrowserController::applyPendingSelection()
{
    const int index = mModel.applyPendingIndex();
    if (index == -1 || mPresetBrowser == nullptr)
        return;
    mPresetBrowser->SelectRow(index);
    if (PresetBrowserResultList* list = mPresetBrowser->GetResultList())
        list->SetHighlightedRow(-1);
}

int PresetBrowserController::getSelectedResultIndex()
{
    return findResultIndex(mModel.getSelectedPreset(), mModel.getSelectedIndex());
}

FilterCursorInfo PresetBrowserController::moveFilterCursor(int step)
{
    const int position = getFilterCursorIndex();
    return setFilterCursor(position == -1 ? 0 : position + step, step >= 0);
}

// The search includes position itself. When it finds nothing, the answer is empty and the old
// cursor stays where it was.
FilterCursorInfo PresetBrowserController::setFilterCursor(int position, bool forward)
{
    const std::vector<SmartFilledComponent*> grids = CursorGrids();
    int total = 0;
    for (const SmartFilledComponent* grid : grids)
        total += ItemCount(grid);
    if (total == 0)
        return {};
    // Grids of 3 and 4 items give a total of 7, so position 7 becomes 0 and position -1 becomes 6.
    const int d = (position + total) % total;

    int found = -1;
    int fallback = -1;
    int offset = 0;
    for (SmartFilledComponent* grid : grids)
    {
        const int count = ItemCount(grid);
        const bool inside = offset <= d && d < offset + count;
        if (forward)
        {
            // A grid wholly before d only supplies the fallback for wrapping round. With grids of
            // 3 and 4 items and d = 4, the first is such a grid and the second is searched from
            // its index 1.
            const bool before = offset + count <= d;
            const int index = grid == nullptr ? -1 : grid->FindMatchingItem(inside ? d - offset : 0, true);
            if (before)
            {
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
            // Earlier grids have left their last match in fallback, which wins if this grid has
            // none at or before d. Without either, the loop goes on and later grids overwrite
            // fallback, so the cursor wraps to the last match.
            const int index = grid->FindMatchingItem(d - offset, false);
            if (index >= 0 || fallback != -1)
            {
                found = index >= 0 ? offset + index : fallback;
                break;
            }
        }
        else if (grid != nullptr && count > 0)
        {
            const int index = grid->FindMatchingItem(count - 1, false);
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
                // The index has to be set before getCursorItemInfo, which reads it back from the
                // grid. The other grids get -1, so at most one of these grids holds the cursor.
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
    if (mPresetBrowser != nullptr && cursorGrid != nullptr)
        mPresetBrowser->AutoScrollFilters(cursorTop, 2 * cursorGrid->GetScaledItemHeight(), kFilterScrollSpeed,
                                          cursorGrid);
    return answer;
}

FilterCursorInfo PresetBrowserController::toggleFilterCursorItem()
{
    FilterCursorInfo answer;
    for (SmartFilledComponent* grid : CursorGrids())
        if (grid != nullptr && grid->GetCurrentIndex() >= 0)
        {
            // The info is read before the toggle, so its flag is inverted here instead of being
            // read back.
            answer = getCursorItemInfo(grid);
            answer.selected = !answer.selected;
            grid->ToggleCurrentItem();
            break;
        }
    if (mPresetBrowser != nullptr)
        UpdateRegisteredPanel();
    else
        repeatLastFilter();
    return answer;
}

FilterCursorInfo PresetBrowserController::getCursorItemInfo(SmartFilledComponent* grid)
{
    FilterCursorInfo info;
    if (grid == nullptr)
        return info;
    info.filterName = grid->GetData().displayName;
    const int index = grid->GetCurrentIndex();
    // The cursor index can be -1 or lie beyond a list that has since become shorter; then only
    // filterName is filled in.
    if (index >= 0 && index < ItemCount(grid))
    {
        const std::string key = grid->GetItemKey(static_cast<std::size_t>(index));
        info.text = grid->GetDisplayName(key);
        info.selected = grid->IsSelected(key);
    }
    return info;
}
} // namespace Brivant::JuceBrivantLib

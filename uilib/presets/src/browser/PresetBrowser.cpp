/*
 * Shows the preset result list, with its header, footer, search bar and filter grids, and turns
 * user actions into queries on the shared controller. Once the children are loaded, the panel
 * looks them up by name, registers itself and the grids with the controller, and runs a first
 * query. Nearly every change then ends in UpdateResults, which queries if asked, builds display
 * rows from the controller's result rows and restores the selection. Result rows and selected
 * preset live in the controller, so a row number here is an index into its current results and
 * goes stale with the next query.
 */
#include "presets/browser/PresetBrowser.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <unordered_map>

#include "uiengine/ElementRegistry.h"
#include "uiengine/UIBuilder.h"
#include "presets/IPresetManager.h"
#include "presetfiles/InstrumentTable.h"
#include "presets/browser/PlaylistComponent.h"
#include "presets/browser/PresetBrowserController.h"
#include "presets/browser/SmartFilledComponent.h"
#include "presets/browser/SmartSearchBar.h"
#include "skin/colours/BColour.h"
#include "foundation/Log.h"
#include "widgets/core/Button.h"
#include "widgets/core/ZoomableComponent.h"
#include "basictools/CheckedNumbers.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SmartComponent;

// Shared by all panels: each SetHighlightColour call overwrites it, so the last panel to set a
// colour decides the value. The member mHighlightColour keeps the panel's own.
juce::Colour PresetBrowser::sHighlightColour{0xff808080u};
float PresetBrowser::sDarkerColourCoef = 0.5f;

namespace
{
/** Sets a flag for the life of the scope. */
class UpdatingScope
{
public:
    // The end of the scope writes false instead of the earlier value, so scopes on one flag must
    // not nest: an inner one would clear the flag while the outer still runs. UpdateResults tests
    // the flag before it opens a scope.
    explicit UpdatingScope(bool& flag) : mFlag(flag) { mFlag = true; }
    ~UpdatingScope() { mFlag = false; }

private:
    bool& mFlag;
};
} // namespace

// The panel keeps references to the manager and the controller and uses the controller again in
// its destructor, so both must outlive it. No child exists for it yet: the component pointers are
// filled by LoadMandatoryComponents.
PresetBrowser::PresetBrowser(const std::string& name, IPresetManager& manager, PresetBrowserController& controller)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mPresetManager(manager),
      mController(controller)
{
    using namespace DeclarativeUI;
    RegisterSignal("NewPresetSelected", kSignalStringInt, &mNewPresetSelected);
    RegisterSignal("NewPresetToDisplay", kSignalStringInt, &mNewPresetToDisplay);
    // The view flag is cleared before the updates because UpdateResults reads it to choose between
    // playlist rows and filtered rows.
    RegisterSlot("UpdateResult", kSignalVoid, std::function<void()>([this] {
                     mController.setPlaylistView(false);
                     if (PresetBrowser* registered = mController.getPresetBrowser())
                         registered->UpdateResults(true);
                     UpdateResults(true);
                 }));
    // The string argument is ignored: the query takes its text from GetSearchText. The query can
    // move the selected preset to another row, so it is then looked up again by its path, which
    // also stores the new index in the model.
    RegisterSlot("UpdateResultStr", kSignalString, std::function<void(const std::string&)>([this](const std::string&) {
                     UpdateResults(true);
                     const PresetDatabaseModel& model = mController.getModel();
                     SelectPresetByPath(model.getSelectedPreset(), model.getSelectedFilePath());
                 }));
    // Counterpart of UpdateResult: the flag is switched on first, so that the updates that follow
    // take the playlist branch if a playlist is selected.
    RegisterSlot("UpdateResultPlaylist", kSignalVoid, std::function<void()>([this] {
                     mController.setPlaylistView(true);
                     if (PresetBrowser* registered = mController.getPresetBrowser())
                         registered->UpdateResults(true);
                     if (!mController.getModel().getSelectedFilePath().empty() && mResultList != nullptr)
                     {
                         mResultList->SetHighlightedRow(0);
                         mResultList->SetHighlightedRow(-1);
                     }
                     UpdateResults(true);
                 }));
    // The string is ignored and the integer is taken as a row of the current results.
    RegisterSlot("SetSelectedPreset", kSignalStringInt,
                 std::function<void(const std::string&, int)>([this](const std::string&, int row) { SelectRow(row); }));
    // Preferences are stored as floats, hence the cast back to a column number, for instance 3.0
    // to 3. If nothing is stored, the member keeps its default.
    float column = 0.0f;
    if (mPresetManager.GetPreference(kColumn2Preference, column))
        mSecondarySortColumn = static_cast<int>(column);
}

PresetBrowser::~PresetBrowser()
{
    // The list and the header hold plain pointers to this panel as listener. They are removed here
    // so that neither can call a destroyed panel.
    if (mResultList != nullptr)
        mResultList->mListListeners.erase(this);
    if (mHeader != nullptr)
        mHeader->mHeaderListeners.erase(this);
    // Only the panel that registered itself may undo the registration. A second panel, which found
    // the browser already attached, must leave the first one's grids in place when it closes.
    if (mController.getPresetBrowser() == this)
    {
        // The grids die with this panel: no registration may outlive them.
        mController.setBrowserAttached(false);
        mController.forgetPlaylistFilter();
    }
    mNewPresetSelected.disconnect_all_slots();
    mNewPresetToDisplay.disconnect_all_slots();
}

// Builds a panel from its XML node. Both attributes are optional, and without them the panel keeps
// its defaults. The unique_ptr frees the panel if reading an attribute throws; on success the
// caller receives the raw pointer and with it the ownership.
PresetBrowser* PresetBrowser::Create(const xml_tools::XmlNode* node, const std::string& name, IPresetManager& manager,
                                     const DeclarativeUI::BuildContext& context)
{
    PresetBrowserController& controller = manager.GetPresetBrowserController();
    auto panel = std::make_unique<PresetBrowser>(name, manager, controller);
    if (const auto* colour = node->first_attribute("highlight-color"))
        panel->SetHighlightColour(BColour::GetColourFromAttribute(colour, context));
    if (const auto* coefficient = node->first_attribute("darker-color-coef"))
        panel->SetDarkerColourCoef(CheckedNumbers::ReadFloat(coefficient->value(), -FLT_MAX, FLT_MAX));
    return panel.release();
}

void PresetBrowser::SetHighlightColour(juce::Colour colour)
{
    mHighlightColour = colour;
    sHighlightColour = colour;
}

// As with the highlight colour, the value goes to this panel and to the static shared by all
// panels.
void PresetBrowser::SetDarkerColourCoef(float coefficient)
{
    mDarkerColourCoef = coefficient;
    sDarkerColourCoef = coefficient;
}

// Loading ------------------------------------------------------------------------------------

void PresetBrowser::ListenToChild(const std::string& name)
{
    if (SmartComponent* child = FindChildComponent(name, true))
        child->AddListener(this);
}

// Must run once the children exist, since everything is found by name. The header gets the column
// restored from the preferences before the first query. In a panel that did not attach, header and
// result list stay null, and UpdateResults returns at once.
void PresetBrowser::UpdateAfterChildrenLoading()
{
    for (const char* name : {"filter_button", "clear_filter_button", "sort_button"})
        ListenToChild(name);
    LoadMandatoryComponents();
    if (mHeader != nullptr)
        mHeader->SetColumn2Type(mSecondarySortColumn);
    UpdateResults(true);
}

// Finds the children and registers the grids, for the first panel only. Filter grids may be
// absent: the cast then gives null, and null is registered. The clear button, list, header,
// footer, search bar and filter viewport are required, and a missing one throws.
void PresetBrowser::LoadMandatoryComponents()
{
    const auto find = [this](const char* name) { return FindChildComponent(name, true); };
    if (mController.isBrowserAttached())
        return;
    // Claimed before the lookups, so another panel that loads from here on returns early. If a
    // lookup below throws, the destructor still recognises this panel as the registered one and
    // clears the registration.
    mController.setBrowserAttached(true);
    mController.setPresetBrowser(this);
    mController.setPackFilters(dynamic_cast<SmartFilledComponent*>(find("Factory Packs Filter")),
                               dynamic_cast<SmartFilledComponent*>(find("User Packs Filter")));
    mController.setTypesFilter(dynamic_cast<SmartFilledComponent*>(find("Types Filter")));
    mController.setCharacteristicsFilter(dynamic_cast<FilterCharacteristicsHolder*>(find("Characteristics Filter")));
    mController.setPlaylistFilter(dynamic_cast<PlaylistComponent*>(find("Playlists Filter")));
    // The instruments grid may be missing only if the model already has instrument keys; with
    // neither, there would be nothing to tell which instrument's presets to show.
    if (auto* instruments = dynamic_cast<SmartFilledComponent*>(find("Instruments Filter")))
        mController.setInstrumentFilter(instruments, find("Instruments Filter Label"));
    else if (mController.getModel().getInstrumentKeys().empty())
        throw std::runtime_error("Failed to find the instruments filter or a specific instrument id");
    mController.refresh();

    mClearFilterButton = dynamic_cast<Button*>(find("clear_filter_button"));
    if (mClearFilterButton == nullptr)
        throw std::runtime_error("Failed to load mandatory component clear_filter_button to clear filters");
    mResultList = dynamic_cast<PresetBrowserResultList*>(find("PRL Body"));
    if (mResultList == nullptr)
        throw std::runtime_error("Failed to load mandatory component PRL Body");
    // Matched by the erase in the destructor; the same holds for the header below.
    mResultList->mListListeners.insert(this);
    mController.ReserveResultRows();
    mHeader = dynamic_cast<PresetBrowserResultListHeader*>(find("PRL Header"));
    if (mHeader == nullptr)
        throw std::runtime_error("Failed to load mandatory component PRL Header");
    mHeader->mHeaderListeners.insert(this);
    mFooter = dynamic_cast<PresetBrowserResultListFooter*>(find("PRL Footer"));
    if (mFooter == nullptr)
        throw std::runtime_error("Failed to load mandatory component PRL Footer");
    mSearchBar = dynamic_cast<SmartSearchBar*>(find("searchbar"));
    if (mSearchBar == nullptr)
        throw std::runtime_error("Failed to load mandatory component searchbar");
    mFilterViewport = dynamic_cast<ZoomableComponent*>(find("Filter Viewport"));
    if (mFilterViewport == nullptr)
        throw std::runtime_error("Failed to load mandatory component filter viewport");
}

// Refresh ------------------------------------------------------------------------------------

int PresetBrowser::ResultCount() const
{
    // Counts the controller's rows, not those drawn by the list, so it already reflects a new
    // query before SetRows is called.
    return static_cast<int>(mController.getResultRows().size());
}

// Queries with the sort columns and directions held by this panel; false means the result is not
// limited to favorites.
void PresetBrowser::FilterWithPanelSort(const std::string& search)
{
    mController.filterPresetList(search, false, mPrimarySortColumn, mPrimaryDescending, mSecondarySortColumn,
                                 mSecondaryDescending);
}

// Brings list, header and footer in line with the controller, in playlist or filter view. With
// requery false it redraws the rows already there, as ClearAllFilters does after its own query.
// Calls that arrive while an update runs are dropped.
void PresetBrowser::UpdateResults(bool requery)
{
    // The flag breaks a loop: setPlaylistView below makes the controller call UpdateResults on the
    // registered panel, which is normally this one. Signals sent by SelectRow can lead back here
    // too.
    if (mResultList == nullptr || mUpdating)
        return;
    UpdatingScope updating(mUpdating);

    // Playlist and row are copied now because ClearAllFilters, called further down, resets the
    // playlist component's selection while both values are still needed.
    PlaylistComponent* playlists = mController.getPlaylistFilter();
    int playlist = -1;
    int row = -1;
    if (playlists != nullptr)
    {
        playlist = playlists->mSelectedPlaylist;
        row = playlists->mSelectedRow;
    }
    // A value other than -1 can only come from a component that exists, so the pointer needs no
    // further test here.
    if (playlist != -1)
        playlists->SetSelectedPlaylist(playlist);
    else
    {
        row = -1;
        mController.setPlaylistView(false);
        if (PresetBrowser* registered = mController.getPresetBrowser())
            registered->UpdateResults(true);
    }

    if (mController.isPlaylistView())
    {
        if (requery)
        {
            // The clearing runs a query of its own over all presets, so the playlist query has to
            // come after it to have the last word on the result rows. The argument false avoids a
            // pointless nested update.
            ClearAllFilters(false);
            mController.filterPlaylist(playlist);
        }
        std::vector<PresetBrowserResultList::Row> rows = BuildListRows();
        std::string name;
        bool factory = false;
        // Playlists are matched by their idx, not by their position in the returned vector. If
        // none matches, the header gets an empty name and the list is told it is not a factory
        // playlist.
        for (const PlaylistInfo& info : mController.listPlaylists())
            if (info.idx == playlist)
            {
                name = info.name;
                factory = info.factory;
                break;
            }
        if (mHeader != nullptr)
            mHeader->SetPlaylistMode(true, name);
        mResultList->SetPlaylistMode(true, factory);
        mResultList->SetRows(std::move(rows));
        // Without a selected row the list selection is emptied and the footer shows 0 of the
        // total. Otherwise SelectRow also selects the preset in the controller and sends the
        // selection signals.
        if (row == -1)
        {
            mResultList->SetSelectedRows({}, true);
            if (mFooter != nullptr)
                mFooter->SetCounts(0, ResultCount());
        }
        else
        {
            SelectRow(row);
            if (mFooter != nullptr)
                mFooter->SetCounts(1, ResultCount());
            mResultList->SetHighlightedRow(-1);
        }
        mResultList->repaint();
        return;
    }

    if (playlists != nullptr)
        playlists->ClearSelection();
    // Taken before the query, because afterwards the selected row numbers would point at other
    // presets. Keys survive: if the preset with key 17 moves from row 2 to row 5, the selection
    // becomes row 5.
    const std::vector<std::int32_t> keys = GetSelectedKeys();
    if (requery)
        FilterWithPanelSort(GetSearchText());
    std::vector<PresetBrowserResultList::Row> rows = BuildListRows();
    mResultList->SetPlaylistMode(false, false);
    if (mHeader != nullptr)
        mHeader->SetPlaylistMode(false, "");
    // Keys filtered out by the new query have no row and drop out, so the footer counts only the
    // selected presets still in the list.
    const std::vector<int> selection = FindRowsOfKeys(keys);
    mResultList->SetSelectedRows(selection, true);
    if (mFooter != nullptr)
        mFooter->SetCounts(static_cast<int>(selection.size()), ResultCount());
    mResultList->SetRows(std::move(rows));
    mResultList->SetHighlightedRow(-1);
}

// Turns the result rows into name and info text. Output row i stands for result row i, which
// selection, favorites and moves rely on, so no result may be skipped.
std::vector<PresetBrowserResultList::Row> PresetBrowser::BuildListRows()
{
    std::vector<PresetBrowserResultList::Row> rows;
    int type = 0;
    // Picks the one column shown as info text: the first in this order that is a sort column. With
    // sort columns 1 and 5 it is 5; with 2 and 3 it is 3. If neither is listed, the rows come back
    // empty.
    for (int candidate : {3, 2, 4, 5, 6})
        if (candidate == mPrimarySortColumn || candidate == mSecondarySortColumn)
        {
            type = candidate;
            break;
        }
    if (type == 0)
        return rows;
    const std::vector<PresetResultRow>& results = mController.getResultRows();
    rows.reserve(results.size());
    for (const PresetResultRow& result : results)
    {
        const PresetDataId& id = result.preset;
        PresetBrowserResultList::Row row;
        row.name = id.name;
        // A playlist item whose preset is not found: its name, told missing.
        if (!result.missingPath.empty())
        {
            // The row is kept, so that the playlist's positions stay aligned, but without the
            // multi and favorite marks, which are set only for presets that were found.
            row.info = kMissingPresetInfo;
            rows.push_back(std::move(row));
            continue;
        }
        switch (type)
        {
            case 3: row.info = id.soundDesigner; break;
            case 2: row.info = id.type; break;
            case 4: row.info = id.favorite ? "Yes" : ""; break;
            case 5: row.info = GetInstrumentName(id.instrument); break;
            default: row.info = id.bank; break;
        }
        row.isMulti = id.instrument == 1 && id.mode == Multi;
        row.isFavorite = id.favorite;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Translates the list's selected rows into preset keys, which stay valid across a query. Must be
// called while the results still match the list; rows outside the results are skipped.
std::vector<std::int32_t> PresetBrowser::GetSelectedKeys() const
{
    std::vector<std::int32_t> keys;
    if (mResultList == nullptr)
        return keys;
    const auto& results = mController.getResultRows();
    for (int row : mResultList->GetSelectedRows())
        if (row >= 0 && row < static_cast<int>(results.size()))
            keys.push_back(results[static_cast<std::size_t>(row)].key);
    return keys;
}

// The reverse of GetSelectedKeys. The rows come in the order of the keys, and unknown keys are
// left out: results with keys 7, 9, 7 and a request for 9, 4, 7 give rows 1, 0.
std::vector<int> PresetBrowser::FindRowsOfKeys(const std::vector<std::int32_t>& keys) const
{
    std::vector<int> rows;
    if (keys.empty())
        return rows;
    // The first row of each key, in one pass over the results.
    const auto& results = mController.getResultRows();
    std::unordered_map<std::int32_t, int> firstRows;
    firstRows.reserve(results.size());
    // emplace leaves an existing entry alone, so for a key that occurs twice the first row wins.
    for (std::size_t index = 0; index < results.size(); ++index)
        firstRows.emplace(results[index].key, static_cast<int>(index));
    rows.reserve(keys.size());
    for (std::int32_t key : keys)
    {
        const auto found = firstRows.find(key);
        if (found != firstRows.end())
            rows.push_back(found->second);
    }
    return rows;
}

// Selection ----------------------------------------------------------------------------------

void PresetBrowser::SelectRow(int row)
{
    // A row outside the results, -1 included, does not change the model. The signal then carries
    // the path that was selected before, while ShowSelectedRow still updates the list.
    if (row >= 0 && row < ResultCount())
        mController.selectResult(row);
    mNewPresetSelected(mController.getModel().getSelectedFilePath(), 0);
    ShowSelectedRow(row);
    mNewPresetToDisplay("", 0);
}

// Changes only what is displayed; the model's selection and the signals are left to the callers.
// The value -1 means no row and gives an empty selection and a footer count of 0.
void PresetBrowser::ShowSelectedRow(int row)
{
    const std::vector<int> rows = row == -1 ? std::vector<int>() : std::vector<int>{row};
    if (mResultList != nullptr)
        mResultList->SetSelectedRows(rows, true);
    if (mFooter != nullptr)
    {
        mFooter->SetCounts(static_cast<int>(rows.size()), ResultCount());
        mFooter->repaint();
    }
}

// Empties the model and the display without sending a signal, so slots connected to
// NewPresetSelected are not told.
void PresetBrowser::ClearSelection()
{
    mController.getModel().clearSelection();
    ShowSelectedRow(-1);
}

// Selects by file path, which tells presets of the same name apart. If the path is not in the
// results, the model still takes the preset, with index -1, and the list keeps its present
// selection. Both signals are sent either way.
void PresetBrowser::SelectPresetByPath(const PresetDataId& id, const std::string& path)
{
    const auto& results = mController.getResultRows();
    const auto found = std::find_if(results.begin(), results.end(),
                                    [&](const PresetResultRow& result) { return result.getFilePath() == path; });
    const int index = found != results.end() ? static_cast<int>(found - results.begin()) : -1;
    if (index != -1 && mResultList != nullptr)
        mResultList->SetSelectedRows({index}, true);
    mController.getModel().setSelection(id, path, index);
    mNewPresetSelected(path, 0);
    mNewPresetToDisplay(path, 0);
}

// Selects by identity and does nothing if name, factory flag and instrument already match the
// selection. It sends only NewPresetToDisplay, not NewPresetSelected. A preset outside the current
// results is stored in the model but not shown.
void PresetBrowser::SelectPreset(const PresetDataId& id)
{
    const PresetDataId& selected = mController.getModel().getSelectedPreset();
    if (selected.name == id.name && selected.factory == id.factory && selected.instrument == id.instrument)
        return;
    const std::string path = mController.findPresetFile(id);
    // The index is given as -1 because no row has been looked up yet.
    mController.getModel().setSelection(id, path, -1);
    const PresetDataId& now = mController.getModel().getSelectedPreset();
    if (now.factory != id.factory || now.instrument != id.instrument)
        return;
    // Compares names only, so the first row with that name is the one highlighted.
    const auto& results = mController.getResultRows();
    const auto found = std::find_if(results.begin(), results.end(),
                                    [&](const PresetResultRow& result) { return result.preset.name == id.name; });
    if (found == results.end())
        return;
    ShowSelectedRow(static_cast<int>(found - results.begin()));
    mNewPresetToDisplay("", 0);
}

// Shared end of both step methods. A negative index from the controller means there is no row to
// step to: nothing changes and the caller gets false.
bool PresetBrowser::ShowSteppedRow(int index)
{
    if (index < 0)
        return false;
    ShowSelectedRow(index);
    mNewPresetToDisplay("", 0);
    return true;
}

bool PresetBrowser::SelectNextPreset()
{
    return ShowSteppedRow(mController.getNextPresetIndex());
}

bool PresetBrowser::SelectPreviousPreset()
{
    return ShowSteppedRow(mController.getPreviousPresetIndex());
}

void PresetBrowser::ClearPlaylistSelection()
{
    if (PlaylistComponent* playlists = mController.getPlaylistFilter())
    {
        playlists->ClearSelection();
        playlists->SetSelectedPlaylist(-1);
    }
}

// Resets search text, grids and playlist selection. The query runs here, so the optional update
// only has to redraw, hence UpdateResults(false). UpdateResults itself passes false, as it goes on
// to run the playlist query.
void PresetBrowser::ClearAllFilters(bool updateResults)
{
    if (mSearchBar != nullptr)
        mSearchBar->SetText("");
    // Clears the registered grids in their order, then queries with no search.
    mController.clearFiltersAndFilter("", false, mPrimarySortColumn, mPrimaryDescending, mSecondarySortColumn,
                                      mSecondaryDescending);
    ClearPlaylistSelection();
    if (updateResults)
        UpdateResults(false);
}

// Listeners ----------------------------------------------------------------------------------

void PresetBrowser::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // Also keeps a null component from matching mClearFilterButton, which is null in a panel that
    // did not attach.
    if (component == nullptr)
        return;
    if (component == FindChildComponent("filter_button", true))
        UpdateResults(true);
    if (component == mClearFilterButton)
    {
        ClearPlaylistSelection();
        ClearAllFilters(true);
    }
}

// Reacts to a selection made in the list. Only a single row becomes the selected preset; with none
// or several, the model keeps its preset and just the footer and the display signal follow.
void PresetBrowser::OnSelectionChanged(const std::vector<int>& rows)
{
    if (rows.size() == 1)
    {
        const int row = rows.front();
        if (row >= 0 && row < ResultCount())
            mController.selectResult(row);
        if (PlaylistComponent* playlists = mController.getPlaylistFilter())
            playlists->SetSelectedRowIndex(row);
        mNewPresetSelected(mController.getModel().getSelectedFilePath(), 0);
    }
    if (mFooter != nullptr)
    {
        const int selected = mResultList != nullptr ? static_cast<int>(mResultList->GetSelectedRows().size()) : 0;
        mFooter->SetCounts(selected, ResultCount());
        mFooter->repaint();
    }
    mNewPresetToDisplay("", 0);
}

// The entry already carries the new state, which is stored under the preset's key. The list is
// queried again because column 4, the favorite mark, can be the sort column or the info text.
void PresetBrowser::OnFavoriteChanged(int row, const PresetBrowserResultList::Row& entry)
{
    if (row < 0 || row >= ResultCount())
        return;
    mController.setFavorite({std::to_string(mController.getResultRows()[static_cast<std::size_t>(row)].key)},
                            entry.isFavorite);
    UpdateResults(true);
}

// Puts the preset of row source into playlist slot target. A source of -1 empties the slot: path
// stays empty and is passed on like that. Other sources must be valid rows, or nothing is changed.
void PresetBrowser::OnRowMoved(int target, int source)
{
    if (target < 0 || target >= ResultCount())
        return;
    PlaylistComponent* playlists = mController.getPlaylistFilter();
    const int playlist = playlists != nullptr ? playlists->mSelectedPlaylist : 0;
    std::string path;
    if (source == -1)
        BrivantLog("preset", kLogNotice, "Clean preset on playlist ", playlist, " at idx ", target);
    else
    {
        if (source < 0 || source >= ResultCount())
            return;
        const PresetDataId id = mController.getResultRows()[static_cast<std::size_t>(source)].preset;
        BrivantLog("preset", kLogNotice, "Update preset ", PresetDataIdToString(id), " on playlist ", playlist,
                   " at idx ", target);
        path = mController.findPresetFile(id);
    }
    mController.setPlaylistPreset(path, playlist, target);
    if (playlists != nullptr)
        playlists->ShowSaveError();
    UpdateResults(true);
}

// One of the two sort columns is the name column, 1, and the other is the type being changed. If 1
// is now the secondary, the new type belongs in the primary, and the preference is not written in
// that case.
void PresetBrowser::OnColumn2TypeChanged(int type)
{
    if (mSecondarySortColumn == 1)
        mPrimarySortColumn = type;
    else
    {
        mSecondarySortColumn = type;
        mPresetManager.SetPreference(kColumn2Preference, static_cast<float>(type));
    }
    UpdateResults(true);
}

// Swaps the sort columns when the user sorts by the other one. From primary 1 ascending and
// secondary 3, a descending sort on column 3 gives primary 3 descending and secondary 1 ascending.
// Sorting by the current primary again changes only the direction.
void PresetBrowser::OnSortChanged(int column, bool ascending)
{
    if (column == 1 && mPrimarySortColumn != 1)
    {
        mSecondarySortColumn = mPrimarySortColumn;
        mSecondaryDescending = mPrimaryDescending;
        mPrimarySortColumn = 1;
    }
    else if (column != 1 && mPrimarySortColumn == 1)
    {
        mSecondarySortColumn = 1;
        mSecondaryDescending = mPrimaryDescending;
        mPrimarySortColumn = column;
    }
    // Must come after the swap, which hands the old primary direction to the secondary column.
    mPrimaryDescending = !ascending;
    UpdateResults(true);
}

// Other operations ---------------------------------------------------------------------------

void PresetBrowser::AddPreset(const PresetData& data, const std::string& path)
{
    mController.addOrUpdatePreset(data.id, path, 0, true);
    mController.refresh();
    UpdateResults(true);
}

void PresetBrowser::SetHighlightedRow(int row)
{
    if (mResultList != nullptr)
        mResultList->SetHighlightedRow(row);
}

// Scrolls the filter viewport during a drag near its border, taking y in the coordinates of
// relativeTo.
void PresetBrowser::AutoScrollFilters(int y, int activeBorder, int maxSpeed, juce::Component* relativeTo)
{
    if (mFilterViewport == nullptr)
        return;
    SmartComponent* attached = mFilterViewport->GetAttachedComponent();
    // Converts y through screen positions: with relativeTo at 300, the attached component at 100
    // and y at 20, y becomes 220. If either is null, y is used unchanged.
    if (relativeTo != nullptr && attached != nullptr)
        y += relativeTo->getScreenY() - attached->getScreenY();
    mFilterViewport->AutoScroll(0, y, activeBorder, maxSpeed);
}

void PresetBrowser::ClearSearchText()
{
    if (mSearchBar != nullptr)
        mSearchBar->SetText("");
}

// Returns the query for the present filters and the panel's sort order without running it. The
// controller's condition carries no order of its own here, so it is appended.
SqlCondition PresetBrowser::GetResultQuery(const std::string& search)
{
    SqlCondition query = mController.buildResultQuery(search, false, false);
    query += PresetBrowserController::appendOrderBy(mPrimarySortColumn, mPrimaryDescending, mSecondarySortColumn,
                                                    mSecondaryDescending);
    return query;
}

const std::vector<std::string>& PresetBrowser::GetInstrumentKeys() const
{
    return mController.getModel().getInstrumentKeys();
}

// False for an empty key list too, not just for several instruments.
bool PresetBrowser::HasSingleInstrument() const
{
    return GetInstrumentKeys().size() == 1;
}

bool PresetBrowser::IsSoundDesignMode() const
{
    return mController.isSoundDesignMode();
}

void PresetBrowser::SetSoundDesignMode(bool on)
{
    mController.setSoundDesignMode(on);
}

std::vector<std::string> PresetBrowser::getUserPackNames()
{
    return mController.getPackNameList(1);
}

std::vector<std::string> PresetBrowser::getTypeNames()
{
    return mController.getTypeNameList();
}

std::string PresetBrowser::getInstrumentName(int key)
{
    return mController.getInstrumentName(key);
}

// Returns a copy, so the caller's string is unaffected by later selections.
std::string PresetBrowser::GetSelectedPresetFilePath() const
{
    return mController.getModel().getSelectedFilePath();
}

std::string PresetBrowser::GetSelectedPresetName() const
{
    return mController.getModel().getSelectedPreset().name;
}

// Empty before the search bar has been found, which makes the query run without a search text.
std::string PresetBrowser::GetSearchText() const
{
    return mSearchBar != nullptr ? mSearchBar->GetText() : std::string();
}
} // namespace Brivant::JuceBrivantLib

BRIVANT_UI_REGISTRATION(preset_browser_panel)
{
    using namespace Brivant::JuceBrivantLib;
    DeclarativeUI::ElementRegistry::RegisterComponent(
        "presetbrowser", [](const Brivant::xml_tools::XmlNode* node, const std::string& name,
                            DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            // The panel cannot work without a manager, because Create takes its controller from
            // it. Building fails with an exception here instead of passing on a null reference.
            IPresetManager* manager = builder.GetPresetManager();
            if (manager == nullptr)
                throw std::runtime_error("The preset Browser Controller hasn't been created yet");
            return PresetBrowser::Create(node, name, *manager, builder.GetBuildContext());
        });
}

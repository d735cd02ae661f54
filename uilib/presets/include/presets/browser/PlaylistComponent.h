#pragma once

#include <string>
#include <vector>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "catalogue/PlaylistFile.h"
#include "presets/browser/PresetBrowserController.h"
#include "presets/browser/SmartFilledComponent.h"

namespace Brivant::JuceBrivantLib
{
class OkCancelDialog;

/**
    The playlists grid of the preset browser: the playlists of the current instrument, the selected
    one and the studio-view state, and the user's playlist file that the catalogue's playlists follow.
    Its items are the editable grid's; playlists and dragged presets can be dropped on them.
*/
class PlaylistComponent : public EditableSmartFilledComponent, public juce::DragAndDropTarget, public juce::Timer
{
public:
    /** The text of the item that creates a playlist. */
    static constexpr const char* kAddItemName = " + ";
    /** The highest playlist number. */
    static constexpr int kLastPlaylistIndex = 127;

    /** Drag description of a playlist moved inside the panel. */
    static constexpr const char* kPlaylistDrag = "DRAG_PLAYLIST";
    /** Drag description of rows of the result list. */
    static constexpr const char* kResultRowsDrag = "ROW_PRESET_DRAG";

    PlaylistComponent(const std::string& name, const SFilledComponentData& data, PresetBrowserController* controller);
    ~PlaylistComponent() override;

    /** The builder's factory of "playlistcomponent"; throws without a catalogue controller. */
    static PlaylistComponent* Create(const xml_tools::XmlNode* node, const std::string& name,
                                     DeclarativeUI::UIBuilder& builder);
    /** Binds the delete dialog of the registered browser (throws without one), then lays the grid out. */
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;

    /** Selects a playlist, opens an item's rename editor or asks to delete it, by what was clicked. */
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    /** Return in an item's rename editor renames its playlist. */
    void onReturnKeyPressed(DeclarativeUI::SmartComponent* textBox) override;

    // juce::DragAndDropTarget: playlists moved and result rows dropped.
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    /** The bar marking where a dragged playlist would go; hidden while none is dragged. */
    DeclarativeUI::SmartComponent& GetDraggingLine() { return mDraggingLine; }

    /**
        Sets the playlist file up on first use: copied from the factory file where the user has none
        (or an empty one) and the catalogue holds no playlist of the user's; returns the first item's
        path.
    */
    static std::string InitPlaylistFile(bool catalogueHoldsUserPlaylists = false);
    /** Runs the first-use setup once, when the resources folder is known; a failure is logged. */
    static void EnsurePlaylistFile(bool catalogueHoldsUserPlaylists);

    /** Full path of "plugin.playlist.xml"; empty until the first-use setup. */
    static std::string sPlaylistConfFile;
    /** The presets root; item paths under it are stored relative to it. */
    static std::string sPlaylistPresetsRoot;

    /** The most playlists read from the playlist file. */
    static constexpr std::size_t kMaxFilePlaylists = PlaylistFile::kMaxPlaylists;
    /** The most items read from the playlist file. */
    static constexpr std::size_t kMaxFileItems = PlaylistFile::kMaxItems;

    /** How a reading of the playlist file went. */
    using FileRead = PlaylistFileRead;

    /**
        Makes the playlists of the file the current instrument's playlists in the catalogue (those
        past the reading's bound stay as they are), as one change of the file; true when written,
        else reason says why.
    */
    static bool SaveToFile(PresetBrowserController& controller, std::string* reason = nullptr);
    /** Reads the playlist file into entries (emptied first); true when the whole file was read. */
    static bool ParseFromFile(std::vector<PlaylistFileEntry>& entries, bool firstOnly);
    /** ParseFromFile, telling how far the file was read; a cut or unreadable file leaves what was read before. */
    static FileRead ReadPlaylistFile(std::vector<PlaylistFileEntry>& entries, bool firstOnly);

    /** The playlists of the current instrument by number; the conditions and alias are not used. */
    SqlCondition GetFacetQuery(const SqlCondition& conditions, const std::string& alias) override;
    /** Shows the playlists followed by the add item; nothing changes when their number did not. */
    void ShowItems(const std::vector<std::string>& names, bool keepSelection, bool animate) override;
    /** Empties the selection, resets the add item and selects no playlist. */
    void ClearSelection() override;
    /** Creates a playlist of that name at the next free number. */
    void AddItem(const std::string& name) override;
    /** Asks for confirmation (when a dialog is bound), then deletes the playlist at the next timer tick. */
    void AskDeletePlaylist(int number);
    /** The playlist at a position of the list; a position past the end gives number -1. */
    PlaylistInfo GetPlaylistInfo(int position);
    /** The label of a playlist: its number + 1, " - " and its name. */
    static std::string GetPlaylistLabel(const PlaylistInfo& info);
    /** The number a new playlist takes: 0 without playlists, the highest + 1, -1 when 127 is taken. */
    int GetNextFreePlaylistIndex();
    /** The slots up to the last filled one; -1 for an unknown or full playlist. */
    int GetUsedLength(int number);
    /** Marks the items that can take count dragged presets and starts their highlight. */
    void UpdateDropTargets(int count);
    /** The item whose rows hold the point's height (the horizontal position does not count); -1 when none. */
    int GetItemIndexAt(juce::Point<int> point) const;
    /** The free number a playlist dropped at point takes (right after the playlist above the pointed item); -1 when none. */
    int GetMoveTargetIndex(juce::Point<int> point);
    /**
        After a change of the playlists: when the playlist file could not take it, tells why (signal
        "PlaylistFileError") and, on screen, shows it in an error dialog; true when there was
        something to tell.
    */
    bool ShowSaveError();
    /** Switches the studio view on (value > 0) or off. */
    void SetStudioView(int value);
    /** Shows another instrument in the studio view; 0 with the studio view off does nothing. */
    void SwitchStudioViewInstrument(int value);
    /** Stores the selected row of the shown playlist. */
    void SetSelectedRowIndex(int row) { mSelectedRow = row; }
    /** Makes a playlist the selected one (-1: none): its item on, the others off. */
    void SetSelectedPlaylist(int number);
    /** Selects a playlist and tells it ("MouseDownVoid") when it was not the selected one. */
    void ChangeSelectedPlaylist(int number);
    /** Selects a row of the shown playlist and tells it when it changed. */
    void ChangeSelectedRow(int row);
    /** Moves the studio view to the next selectable instrument. */
    void SwitchToNextStudioInstrument();
    /** The length and characters the items' rename editors accept, now and for items created later. */
    void SetInputRestriction(const std::string& allowed, int maximumLength)
    {
        mAllowedCharacters = allowed;
        mMaximumLength = maximumLength;
        SetInputRestrictions(maximumLength, allowed);
    }

    int mSelectedPlaylist = 0;
    int mSelectedRow = 0;
    int mPendingDeletion = -1;
    int mHighlightCountdown = 10;
    std::vector<bool> mDropAllowed;
    bool mStudioView = false;
    int mStudioInstrument = 0;
    /** The confirmation dialog of a deletion, not owned; none: deletions are not confirmed. */
    OkCancelDialog* mDeleteDialog = nullptr;
    /** The restriction of the rename editors: the characters allowed and the longest name. */
    std::string mAllowedCharacters;
    int mMaximumLength = 0;
    boost::signals2::signal<void()> mUpdatePresetInfo;
    /** Carries why the playlist file could not be written after a change the user made here. */
    boost::signals2::signal<void(const std::string&)> mPlaylistFileError;
    boost::signals2::signal<void()> mStudioViewSwitchInstrument;
    /** Carries the studio view's new instrument. */
    boost::signals2::signal<void(int)> mStudioViewSwitchInstrumentId;

    /** Runs a step of the drop-target highlight and carries out a pending deletion. */
    void timerCallback() override;

private:
    /** The number of playlist items (every item but the add item). */
    std::size_t GetPlaylistItemCount() const { return GetVisibleCount() > 0 ? GetVisibleCount() - 1 : 0; }
    /** The position of an item in use; -1 for any other component. */
    int FindItemPosition(const juce::Component* component) const;
    /** The playlist item (or, withAddItem, the add item too) whose bounds hold the point; -1 when none. */
    int GetPlaylistItemContaining(juce::Point<int> point, bool withAddItem = false) const;
    /** Deletes every item (with the panel's listener registrations on them). */
    void DeleteItems();
    /** Shows names and the add item as new items when their number changed. */
    void RebuildItems(const std::vector<std::string>& names, bool keepSelection);
    /** The catalogue's playlists, by number; none without a controller. */
    std::vector<PlaylistInfo> ListPlaylists() const;
    /** The names of the catalogue's playlists, by number. */
    std::vector<std::string> CataloguePlaylistNames();
    /** Labels an item after its playlist, with the sub-buttons and the drag of a user playlist. */
    void SetupPlaylistItem(std::size_t position, const PlaylistInfo& info);
    /** The last item becomes the add item, shown while a number is free. */
    void SetupAddItem();
    /** Every item's background back to the one of its toggle state. */
    void ResetItemBackgrounds();
    /** The item backgrounds while result rows are dragged over the panel. */
    void DragMovePresets(const SourceDetails& details);
    void DragMovePlaylist(const SourceDetails& details);
    void DropPresets(const SourceDetails& details);
    void DropPlaylist(const SourceDetails& details);
    bool CanTake(const PlaylistInfo& info, int count);
    /** mDropAllowed for count dragged presets: the items whose playlist can take them. */
    void MarkDropTargets(int count);

    DeclarativeUI::SmartComponent mDraggingLine;
};
} // namespace Brivant::JuceBrivantLib

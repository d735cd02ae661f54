#pragma once

#include <string>
#include <vector>

#include "PresetBrowser/SmartFilledComponent.h"

namespace Brivant::JuceBrivantLib
{
class PresetBrowserController;

/** One item of a playlist read from the playlist file: the path as stored and the slot. */
struct PlaylistFileItem
{
    std::string path;
    int idx = 0;
};

/** One playlist read from the playlist file. */
struct PlaylistFileEntry
{
    std::string name;
    int idx = 0;
    bool factory = false;
    std::vector<PlaylistFileItem> items;
};

/**
    The playlists grid of the preset browser: the playlists of the current instrument, the selected
    one and the studio-view state, and the playlist file that mirrors the catalogue's playlists.
    This form holds the state and the file; the items are drawn elsewhere.
*/
class PlaylistComponent : public SmartFilledComponent
{
public:
    PlaylistComponent(const std::string& name, const SFilledComponentData& data, PresetBrowserController* controller);

    /** Full path of "plugin.playlist.xml"; empty until the first-use setup. */
    static std::string sPlaylistConfFile;
    /** The presets root; item paths under it are stored relative to it. */
    static std::string sPlaylistPresetsRoot;

    /** Writes the catalogue's playlists of the current instrument to the playlist file; true when written. */
    static bool SaveToFile(PresetBrowserController& controller);
    /** Reads the playlist file into entries (emptied first); true when the whole file was read. */
    static bool ParseFromFile(std::vector<PlaylistFileEntry>& entries, bool firstOnly);

    /** The playlists of the current instrument by number; the conditions and alias are not used. */
    SqlCondition GetFacetQuery(const SqlCondition& conditions, const std::string& alias) override;
    /** Empties the selection and selects no playlist. */
    void ClearSelection() override;
    /** Makes a playlist the selected one (-1: none). */
    void SetSelectedPlaylist(int number);
    /** Selects a playlist and tells it ("MouseDownVoid") when it was not the selected one. */
    void ChangeSelectedPlaylist(int number);
    /** Selects a row of the shown playlist and tells it when it changed. */
    void ChangeSelectedRow(int row);
    /** Moves the studio view to the next selectable instrument. */
    void SwitchToNextStudioInstrument();
    /** Keeps the input restriction of the items' inline editors. */
    void SetInputRestriction(const std::string& allowed, int maximumLength)
    {
        mAllowedCharacters = allowed;
        mMaximumLength = maximumLength;
    }

    int mSelectedPlaylist = 0;
    int mSelectedRow = 0;
    bool mStudioView = false;
    int mStudioInstrument = 0;
    std::string mAllowedCharacters;
    int mMaximumLength = 0;
    /** Carries the studio view's new instrument. */
    boost::signals2::signal<void(int)> mStudioViewSwitchInstrumentId;
};
} // namespace Brivant::JuceBrivantLib

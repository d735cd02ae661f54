#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/PlaylistFile.h"
#include "catalogue/PresetDatabaseModel.h"

namespace Brivant::JuceBrivantLib
{
/** A playlist of the current instrument: name, number and factory flag. */
using PlaylistInfo = PlaylistRowValue;
/** A playlist that holds a preset: number and name. */
using PlaylistRef = IndexedName;
/** One slot of a playlist: slot number and file path (empty for an empty slot). */
using PlaylistSlot = IndexedName;

/**
    The playlists of the catalogue and their file. The user's playlist file is the one truth: every
    change the user makes is one change of the file (PlaylistFile::ChangeFile), made there or not at
    all, and the catalogue's tables then follow the file. A rebuild, a start and a poll only read
    the file and bring the catalogue to it (FollowFile); nothing writes the catalogue's playlists to
    the file. Without a playlist file set up, the catalogue alone holds the playlists.

    Following the file is one transaction on the catalogue: the file's playlists are entered or
    renamed, their slots take the presets the file names, and the catalogue's playlists and items
    that the file does not hold go, when it was read whole: a file that is missing, not read whole
    (an element not understood, cut short, emptied) or not read at all removes nothing, and the next
    change writes what the catalogue holds besides into it. A number that the file holds twice shows
    its later playlist, which the changes of that number act on.
    An item whose preset the catalogue does not hold (a bank on a drive not mounted, say) stays in
    the file; its slot is empty in the catalogue and the item is kept here as missing, until the
    preset is back and a later following fills the slot again.

    Threads: the user's changes and the readings run on the message thread; FollowFile runs on the
    rebuild task too. A following holds mFollowMutex and the model's write turn for its transaction,
    so that it never falls into a batch of the rebuild and two followings never cross. Neither
    copied nor moved.
*/
class CataloguePlaylists
{
public:
    explicit CataloguePlaylists(PresetDatabaseModel& model);
    CataloguePlaylists(const CataloguePlaylists&) = delete;
    CataloguePlaylists& operator=(const CataloguePlaylists&) = delete;

    /**
        Creates playlist idx of the current instrument with its empty slots (at the next free number
        when another program took idx meanwhile), or renames the one shown at idx when it exists.
        Like every change of one playlist, it acts on the playlist that the catalogue shows at that
        number, also in a file that holds the number twice.
    */
    void SavePlaylist(const std::string& name, int idx, bool factory);
    /** Puts the preset into a slot of a playlist, or empties the slot for a preset the catalogue lacks. */
    void SetPlaylistPreset(const std::string& filePath, int playlistIdx, int slotIdx);
    /** Deletes a playlist with its slots. */
    void DeletePlaylist(int idx);
    /** Empties every slot of one playlist that holds the preset. */
    void RemovePresetFromPlaylists(const std::string& filePath, int playlistIdx);
    /**
        Moves the playlist shown at currentIdx, of that name, to newIdx, when the file holds no
        playlist of that number (another program may have given it meanwhile: the move is then not
        made, and told).
    */
    void SetPlaylistIndex(const std::string& name, int currentIdx, int newIdx);
    /** Presets renamed or moved, as (former path, path now): the items that named them name them again. */
    void MovePresets(const std::vector<std::pair<std::string, std::string>>& moves);
    /** Presets deleted: the items that named them go. */
    void RemovePresets(const std::vector<std::string>& paths);
    /** The file's playlists become the catalogue's (those past the reading's bound stay); false, reason set, if not. */
    bool WriteCatalogueToFile(std::string& reason);

    /** The playlists of the current instrument, by number. */
    std::vector<PlaylistInfo> ListPlaylists();
    /** The playlists (of any instrument) that hold the preset. */
    std::vector<PlaylistRef> GetPlaylistsOfPreset(const std::string& filePath);
    /** The slots of a playlist, by slot number. */
    std::vector<PlaylistSlot> GetPlaylistContent(int idx);
    /** The items of a playlist whose preset the catalogue does not hold: slot and full path, by slot. */
    std::vector<PlaylistSlot> GetMissingItems(int idx);
    /**
        The playlists with their filled slots and their missing items, as the playlist file holds
        them (the paths in full); false when the catalogue could not be read.
    */
    bool ReadForFile(std::vector<PlaylistFileEntry>& entries);

    /**
        Reads the playlist file and brings the catalogue to it; false when the catalogue could not
        take it (another program holds it, a full disk): it is then behind, and NeedsToFollow says
        so. Any thread.
    */
    bool FollowFile();
    /** True when the file changed since the catalogue followed it, or the catalogue is behind. */
    bool NeedsToFollow();
    /** True when the catalogue holds a playlist of the user's (not a factory one) for the current instrument. */
    bool HoldsUserPlaylists();
    /** The items the last following found without their preset. */
    std::size_t MissingCount();

    /** Why the last change was not made (or what the user is to know of it), then empty. Message thread. */
    std::string TakeSaveError();

private:
    /** A change of the playlists, given the canonical presets root that item paths are stored against. */
    using Change = std::function<bool(std::vector<PlaylistFileEntry>& playlists, const std::string& root)>;
    /** Makes a change in the file (or in the catalogue alone, without a file), then follows it; false when not made. */
    bool Apply(const Change& change);
    /** Brings the catalogue to content in one transaction; fromFile reads the file again when it changed meanwhile. */
    bool Follow(PlaylistFileContent content, bool fromFile);
    /** The key of the preset recorded at path (exactly); empty when none. */
    std::string LookUpPresetKey(const std::string& path);
    /** The catalogue's playlists, as entries whose paths are stored against root. */
    bool ReadStored(const std::string& root, std::vector<PlaylistFileEntry>& entries);

    PresetDatabaseModel& mModel;
    // Both threads, under mFollowMutex: what the catalogue followed last, and the items it lacks.
    std::mutex mFollowMutex;
    std::string mFollowedStamp;
    bool mBehind = false;
    std::map<std::pair<int, int>, std::string> mMissing;
    // The message thread only.
    std::string mSaveError;
};
} // namespace Brivant::JuceBrivantLib

#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "PresetBrowser/PresetDatabaseModel.h"

namespace Brivant::JuceBrivantLib
{
struct PlaylistFileEntry;

/** A playlist of the current instrument: name, number and factory flag. */
using PlaylistInfo = PlaylistRowValue;
/** A playlist that holds a preset: number and name. */
using PlaylistRef = IndexedName;
/** One slot of a playlist: slot number and file path (empty for an empty slot). */
using PlaylistSlot = IndexedName;

/**
    The playlists of the catalogue: their rows and slots, and when the user's playlist file is
    written. Every change writes the file, unless a background rebuild runs; the controller writes
    it once more when it closes.

    Threads: called on the message thread (the playlist panel, the info panel) and on the rebuild
    task (the catalogue reconciled with the file, its entries loaded), at the same time too. It keeps
    no state of its own; both threads' statements go through the model's connection, which takes
    them in turns. The file is written only while no background rebuild runs, so on the message
    thread only, and only from a catalogue in step with it (SetFileInStep). Neither copied nor moved.
*/
class CataloguePlaylists
{
public:
    /**
        rebuildIdle tells whether no background rebuild runs (asked on both threads); writeFile
        writes the playlist file from the catalogue's playlists, and may throw.
    */
    CataloguePlaylists(PresetDatabaseModel& model, std::function<bool()> rebuildIdle, std::function<void()> writeFile);
    CataloguePlaylists(const CataloguePlaylists&) = delete;
    CataloguePlaylists& operator=(const CataloguePlaylists&) = delete;

    /** Creates playlist idx of the current instrument with its empty slots, or renames it when it exists. */
    void SavePlaylist(const std::string& name, int idx, bool factory);
    /** Puts the preset into a slot of a playlist, or empties the slot for an unknown preset. */
    void SetPlaylistPreset(const std::string& filePath, int playlistIdx, int slotIdx);
    /** Deletes a playlist with its slots. */
    void DeletePlaylist(int idx);
    /** Empties every slot of one playlist that holds the preset. */
    void RemovePresetFromPlaylists(const std::string& filePath, int playlistIdx);
    /** The playlists of the current instrument, by number. */
    std::vector<PlaylistInfo> ListPlaylists();
    /** The playlists (of any instrument) that hold the preset. */
    std::vector<PlaylistRef> GetPlaylistsOfPreset(const std::string& filePath);
    /** The slots of a playlist, by slot number. */
    std::vector<PlaylistSlot> GetPlaylistContent(int idx);
    /** Gives every playlist of that name the new number. */
    void SetPlaylistIndex(const std::string& name, int newIdx);

    /** Deletes the user playlists and slots that the file's entries lack, and the slots whose file is gone. */
    void CleanPlaylists(const std::vector<PlaylistFileEntry>& entries);
    /** Enters the file's playlists and slots; checkFiles leaves out the presets that cannot be read. */
    bool LoadPlaylists(const std::vector<PlaylistFileEntry>& entries, bool checkFiles);

    /**
        The playlists with their filled slots, as the playlist file holds them (the paths in full);
        false when the catalogue could not be read.
    */
    bool ReadForFile(std::vector<PlaylistFileEntry>& entries);

    /**
        Whether the catalogue holds the playlists of the file since this program started (a rebuild
        reconciled it with the file and recorded every preset, or there was no file): only then is
        the file written from it. True until a rebuild starts; any thread.
    */
    void SetFileInStep(bool inStep) { mFileInStep.exchange(inStep); }
    /** Writes the playlist file, unless a background rebuild runs or the catalogue is not in step with it. */
    void SaveFileIfIdle();
    /** Writes the playlist file as the controller closes, if the catalogue is in step with it; failures are logged. */
    void SaveFileOnClose();

private:
    std::string LookUpPlaylistKey(int idx);

    PresetDatabaseModel& mModel;
    std::function<bool()> mRebuildIdle;
    std::function<void()> mWriteFile;
    std::atomic<bool> mFileInStep{true};
};
} // namespace Brivant::JuceBrivantLib

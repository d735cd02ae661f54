#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "PresetBrowser/PlaylistEdits.h"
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
    written. Every change the user makes writes the file, unless a background rebuild runs or
    another program's rebuild holds the catalogue; the controller writes it once more when it closes.

    The user's changes that the file does not hold yet are kept (PlaylistEdits) until a write of
    the file succeeds: a rebuild's reconciliation with the file leaves them as the user left them,
    they are given back to a catalogue that another program reconciled, and a file written from a
    catalogue that lacks some of the file's playlists (a rebuild stopped or cut short, a file read
    only in part) keeps those of the file that the user did not change.

    Threads: called on the message thread (the playlist panel, the info panel) and on the rebuild
    task (the catalogue reconciled with the file, its entries loaded), at the same time too. Both
    threads' statements go through the model's connection; a user's change and a step of the
    reconciliation each hold mEditsMutex, so that neither comes between the other's look and write.
    The file is written only while no background rebuild runs, so on the message thread only.
    Neither copied nor moved.
*/
class CataloguePlaylists
{
public:
    /**
        rebuildIdle tells whether no background rebuild runs (asked on both threads); writeFile
        writes the playlist file from ReadForFile and gives the reason when it could not; it may throw.
    */
    CataloguePlaylists(PresetDatabaseModel& model, std::function<bool()> rebuildIdle,
                       std::function<bool(std::string& reason)> writeFile);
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

    /**
        Deletes the user playlists and slots that the file's entries lack, and the slots whose file
        is gone; what the user changed since the file was read stays.
    */
    void CleanPlaylists(const std::vector<PlaylistFileEntry>& entries);
    /**
        Enters the file's playlists and slots, leaving alone what the user changed since the file was
        read; checkFiles leaves out the presets that cannot be read.
    */
    bool LoadPlaylists(const std::vector<PlaylistFileEntry>& entries, bool checkFiles);
    /** Gives the catalogue back the user's changes that the file lacks (another program's rebuild may undo them). */
    void RestoreEdits();

    /**
        The playlists with their filled slots, as the playlist file is to hold them (the paths in
        full); false when the catalogue could not be read. While the catalogue is not in step with
        the file, the file's playlists and items that the catalogue lacks and the user did not change
        are kept beside the catalogue's.
    */
    bool ReadForFile(std::vector<PlaylistFileEntry>& entries);

    /**
        Whether the catalogue holds the playlists of the file since this program started (a rebuild
        reconciled it with the file and recorded every preset, or there was no file): only then is
        the file written from it alone. True until a rebuild starts; any thread.
    */
    void SetFileInStep(bool inStep) { mFileInStep.exchange(inStep); }
    /** Another program's rebuild reconciles the catalogue with the file: the file waits for its end. */
    void SetHeldElsewhere(bool held) { mHeldElsewhere.exchange(held); }
    /** The file's content changed in the catalogue (a preset of a playlist renamed, say): the next write takes it. */
    void NoteChange() { mChanged = true; }
    /**
        Writes the playlist file, unless a rebuild (this program's or another's) runs; while the
        catalogue is not in step with the file, only when it holds a change for it.
    */
    void SaveFileIfIdle();
    /** Writes the playlist file as the controller closes, as SaveFileIfIdle would; failures are logged. */
    void SaveFileOnClose();
    /** True while the catalogue holds a change of the user's that the file lacks. Message thread. */
    bool HoldsUnsavedChanges();
    /** Why the last write of the file failed, then empty; empty when it succeeded. Message thread. */
    std::string TakeSaveError();

private:
    /** What writing a slot did. */
    enum class SlotWrite
    {
        Nothing,
        Filled,
        Emptied
    };

    std::string LookUpPlaylistKey(int idx);
    // The statements of the operations, without the file; the caller holds mEditsMutex.
    void EnterPlaylist(const std::string& name, int idx, bool factory);
    SlotWrite WriteSlot(const std::string& canonicalPath, int playlistIdx, int slotIdx);
    bool RemovePlaylist(int idx);
    bool EmptyPresetSlots(const std::string& filePath, int playlistIdx);
    /** The catalogue's playlists read for the file, with the file's own merged in when not in step. */
    void MergeFilePlaylists(std::vector<PlaylistFileEntry>& entries);
    void Save(bool closing);

    PresetDatabaseModel& mModel;
    std::function<bool()> mRebuildIdle;
    std::function<bool(std::string&)> mWriteFile;
    std::atomic<bool> mFileInStep{true};
    std::atomic<bool> mHeldElsewhere{false};
    // The message thread only.
    bool mChanged = false;
    std::string mSaveError;
    // The user's changes that the file does not hold yet, read by the rebuild task too.
    std::mutex mEditsMutex;
    PlaylistEdits mEdits;
};
} // namespace Brivant::JuceBrivantLib

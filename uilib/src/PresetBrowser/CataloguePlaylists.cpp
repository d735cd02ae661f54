/*
 * Keeps the current instrument's playlists in the catalogue database in step with the playlist
 * file. An operation of the user runs its statements and records the change in mEdits under
 * mEditsMutex, then releases the lock and asks for a save. In the other direction LoadPlaylists
 * and CleanPlaylists apply the file's entries to the catalogue, passing over what mEdits shows the
 * user has changed. ReadForFile gathers the entries for the file, and a successful save empties
 * mEdits. The mutex is not recursive, so it must be free when a save starts.
 */
#include "PresetBrowser/CataloguePlaylists.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <fstream>
#include <memory>

#include "Preset/IPresetManager.h"
#include "PresetBrowser/CatalogueRecords.h"
#include "PresetBrowser/PlaylistComponent.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
// EnterPlaylist creates this many slot rows for a playlist, numbered 0 to 127.
constexpr int kPlaylistSlots = 128;

// Read anew for each statement, so that the queries follow a change of the current instrument.
std::string InstrumentText()
{
    return std::to_string(GetCurrentInstrumentIndex());
}

/** The slots of playlist idx of the current instrument: slot number and file path. */
std::string ContentQuery(int idx)
{
    // The outer join keeps the slots without a preset: a row with preset_key -1 still comes back
    // with its slot number, but with no path.
    return "SELECT pp.idx, pi.file_path FROM Preset_Playlists pp INNER JOIN Playlists pl ON pl.key_id =  "
           "pp.playlist_key "
           "LEFT OUTER JOIN Preset_id pi ON pi.key_id = pp.preset_key WHERE instrument_id = " +
           InstrumentText() + " AND pl.idx = " + std::to_string(idx) + " ORDER BY pp.idx ASC";
}

// Opens the file instead of testing that it exists, so a preset the user has no right to read
// counts as missing too.
bool CanRead(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return file.is_open();
}
} // namespace

// rebuildIdle answers true while no rebuild runs. writeFile answers false on failure and puts the
// cause in reason, which ends up in the log and in the error for the user.
CataloguePlaylists::CataloguePlaylists(PresetDatabaseModel& model, std::function<bool()> rebuildIdle,
                                       std::function<bool(std::string& reason)> writeFile)
    : mModel(model), mRebuildIdle(std::move(rebuildIdle)), mWriteFile(std::move(writeFile))
{
}

// Writing the file ---------------------------------------------------------------------------------

void CataloguePlaylists::SaveFileIfIdle()
{
    // A rebuild reconciles the catalogue with the file: its end writes the file.
    if (!mRebuildIdle() || mHeldElsewhere.load())
        return;
    Save(false);
}

// Unlike SaveFileIfIdle, this saves even during a rebuild, since no later save of this object can
// be counted on.
void CataloguePlaylists::SaveFileOnClose()
{
    // Another program's rebuild may have undone the user's changes in the catalogue, or may yet;
    // written now, the file gives them to that rebuild as well.
    if (mHeldElsewhere.load())
        RestoreEdits();
    Save(true);
}

// Locks mEditsMutex itself, so it must not be called by code that holds the lock.
bool CataloguePlaylists::HoldsUnsavedChanges()
{
    const std::lock_guard<std::mutex> lock(mEditsMutex);
    return mChanged || !mEdits.IsEmpty();
}

// The flag closing only decides whether a skipped save is logged; both kinds of save follow the
// same rules.
void CataloguePlaylists::Save(bool closing)
{
    // A catalogue that lacks some of the file's playlists writes the file only for a change of the
    // user's, and then with the file's other playlists kept (ReadForFile).
    if (!mFileInStep.load() && !HoldsUnsavedChanges())
    {
        if (closing)
            BrivantLog("preset", kLogWarning,
                       "[Playlist] The playlist file is kept as it is: the catalogue does not hold its playlists");
        return;
    }
    std::string reason;
    bool written = false;
    // An exception from the writer is turned into an ordinary failure with its text as the reason,
    // so the edits are kept in that case as well.
    try
    {
        written = mWriteFile(reason);
    }
    catch (const std::exception& error)
    {
        reason = error.what();
    }
    if (!written)
    {
        BrivantLog("preset", kLogError, "[Playlist] Cannot save playlists : ", reason,
                   "; the catalogue keeps the changes and the next save writes them");
        // Kept until TakeSaveError fetches it or a later save succeeds.
        mSaveError = "The playlists cannot be saved to " + PlaylistComponent::sPlaylistConfFile + " : " + reason;
        return;
    }
    const std::lock_guard<std::mutex> lock(mEditsMutex);
    // Cleared only after a successful write: until then the edits are what the next save, a merge
    // or RestoreEdits works from.
    mEdits.Clear();
    mChanged = false;
    mSaveError.clear();
}

std::string CataloguePlaylists::TakeSaveError()
{
    std::string error;
    // The swap leaves mSaveError empty, so one failure is reported once.
    error.swap(mSaveError);
    return error;
}

// The statements -----------------------------------------------------------------------------------

std::string CataloguePlaylists::LookUpPlaylistKey(int idx)
{
    // Stays empty when the current instrument has no playlist of that number; the callers take
    // this as "no such playlist". The key identifies the row and is not the playlist number idx,
    // which can change.
    std::string key;
    mModel.getDatabase().execute("SELECT key_id FROM Playlists WHERE idx = " + std::to_string(idx) +
                                     " AND instrument_id = " + InstrumentText(),
                                 textCallback, &key);
    return key;
}

// Enters a playlist with all its slots empty, or renames the one that has this number; the factory
// mark and slots of an existing playlist are left alone. Callers hold mEditsMutex.
void CataloguePlaylists::EnterPlaylist(const std::string& name, int idx, bool factory)
{
    Database& database = mModel.getDatabase();
    // The rebuild and the panel may enter the same playlist at once: each step is one statement
    // that looks and writes together, so the playlist and its slots are entered once.
    std::string key = LookUpPlaylistKey(idx);
    if (!key.empty())
    {
        // The name is bound as a parameter because it is free text: a quote in it must not end the
        // SQL string.
        database.execute("UPDATE Playlists SET name = ? WHERE key_id = " + key, {name});
        return;
    }
    const std::string playlist = "idx = " + std::to_string(idx) + " AND instrument_id = " + InstrumentText();
    database.execute("INSERT INTO Playlists (name, idx, instrument_id, factory) SELECT ?, " + std::to_string(idx) +
                         ", " + InstrumentText() + ", " + (factory ? "1" : "0") +
                         " WHERE NOT EXISTS (SELECT 1 FROM Playlists WHERE " + playlist + ")",
                     {name});
    // Looked up again whoever inserted the row, this call or a concurrent one; an empty key means
    // that there is still no playlist to give slots to.
    key = LookUpPlaylistKey(idx);
    if (key.empty())
        return;
    // The loop builds one row per slot, giving "(VALUES (0),(1), ... ,(127))", and column1 is the
    // name of that list's only column. The preset key -1 marks an empty slot.
    std::string sql =
        "INSERT INTO Preset_Playlists (preset_key, playlist_key, idx) SELECT -1, " + key + ", column1 FROM (VALUES ";
    for (int slot = 0; slot < kPlaylistSlots; ++slot)
        sql += (slot == 0 ? "(" : "),(") + std::to_string(slot);
    // The condition is on the playlist, not on the single slot: one existing slot row keeps all
    // 128 from being inserted.
    sql += ")) WHERE NOT EXISTS (SELECT 1 FROM Preset_Playlists WHERE playlist_key = " + key + ")";
    database.execute(sql);
}

// Puts the preset at canonicalPath into a slot and tells what happened, so that the caller can
// record it. A path the catalogue does not know empties an existing slot (Emptied), and without a
// playlist nothing is written (Nothing). Callers hold mEditsMutex.
CataloguePlaylists::SlotWrite CataloguePlaylists::WriteSlot(const std::string& canonicalPath, int playlistIdx,
                                                            int slotIdx)
{
    Database& database = mModel.getDatabase();
    const std::string playlistKey = LookUpPlaylistKey(playlistIdx);
    std::string presetKey;
    database.execute("SELECT key_id FROM Preset_Id WHERE file_path = ?", {canonicalPath}, textCallback, &presetKey);
    if (playlistKey.empty())
        return SlotWrite::Nothing;
    std::string slotKey;
    database.execute("SELECT key_id FROM Preset_Playlists WHERE idx = " + std::to_string(slotIdx) +
                         " AND playlist_key = " + playlistKey,
                     textCallback, &slotKey);
    if (!slotKey.empty())
    {
        database.execute("UPDATE Preset_Playlists SET preset_key = " + (presetKey.empty() ? "-1" : presetKey) +
                         " WHERE key_id = " + slotKey);
        return presetKey.empty() ? SlotWrite::Emptied : SlotWrite::Filled;
    }
    // With neither a slot row nor a preset there is nothing to empty and nothing to enter.
    if (presetKey.empty())
        return SlotWrite::Nothing;
    database.execute("INSERT OR IGNORE INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES (" + presetKey +
                     ", " + playlistKey + ", " + std::to_string(slotIdx) + ")");
    return SlotWrite::Filled;
}

// Returns false when there is no such playlist, so that DeletePlaylist records no deletion for it.
// The slots go first, while their playlist still exists. Callers hold mEditsMutex.
bool CataloguePlaylists::RemovePlaylist(int idx)
{
    const std::string key = LookUpPlaylistKey(idx);
    if (key.empty())
        return false;
    // A transaction belongs to the connection: while a background rebuild runs, the two deletes
    // fall into the rebuild's own (one of its own would commit the rebuild's batch half-way).
    std::unique_ptr<Transaction> transaction;
    if (mRebuildIdle())
        transaction = std::make_unique<Transaction>(mModel.getDatabase());
    mModel.getDatabase().execute("DELETE FROM Preset_Playlists WHERE playlist_key = " + key);
    mModel.getDatabase().execute("DELETE FROM Playlists WHERE key_id = " + key);
    if (transaction != nullptr)
        transaction->commit();
    return true;
}

// Empties every slot of the playlist that holds the preset: one in slots 3 and 7 leaves both. The
// rows stay with key -1, so the other slots keep their numbers. True means that playlist and
// preset are both known, not that a slot changed.
bool CataloguePlaylists::EmptyPresetSlots(const std::string& filePath, int playlistIdx)
{
    Database& database = mModel.getDatabase();
    const std::string playlistKey = LookUpPlaylistKey(playlistIdx);
    std::string presetKey;
    database.execute("SELECT key_id FROM Preset_Id WHERE file_path = ?", {filePath}, textCallback, &presetKey);
    if (playlistKey.empty() || presetKey.empty())
        return false;
    database.execute("UPDATE Preset_Playlists SET preset_key = -1 WHERE preset_key = " + presetKey +
                     " AND playlist_key = " + playlistKey);
    return true;
}

// The user's operations ----------------------------------------------------------------------------

void CataloguePlaylists::SavePlaylist(const std::string& name, int idx, bool factory)
{
    // A negative number or an empty name is ignored, without a save.
    if (idx < 0 || name.empty())
        return;
    {
        // The statement and its record share one lock, so a rebuild's step, which takes the same
        // lock, sees both or neither. With the statement alone visible, the rebuild could undo the
        // change as one that the file lacks.
        const std::lock_guard<std::mutex> lock(mEditsMutex);
        EnterPlaylist(name, idx, factory);
        mEdits.SetNamed(idx, name, factory);
    }
    // Outside the block above on purpose: the save locks mEditsMutex again and would deadlock
    // inside it.
    SaveFileIfIdle();
}

void CataloguePlaylists::SetPlaylistPreset(const std::string& filePath, int playlistIdx, int slotIdx)
{
    // Brought to the canonical form first, since WriteSlot looks the preset up by comparing the
    // path text.
    const std::string path = canonicalPresetPath(filePath);
    {
        const std::lock_guard<std::mutex> lock(mEditsMutex);
        const SlotWrite written = WriteSlot(path, playlistIdx, slotIdx);
        // What was written is recorded, not what was asked for: a preset unknown to the catalogue
        // has emptied the slot, so the edit holds an empty path.
        if (written != SlotWrite::Nothing)
            mEdits.SetSlot(playlistIdx, slotIdx, written == SlotWrite::Filled ? path : std::string());
    }
    SaveFileIfIdle();
}

void CataloguePlaylists::DeletePlaylist(int idx)
{
    {
        const std::lock_guard<std::mutex> lock(mEditsMutex);
        // Deleting a number that has no playlist leaves no edit behind.
        if (RemovePlaylist(idx))
            mEdits.SetDeleted(idx);
    }
    SaveFileIfIdle();
}

void CataloguePlaylists::RemovePresetFromPlaylists(const std::string& filePath, int playlistIdx)
{
    {
        const std::lock_guard<std::mutex> lock(mEditsMutex);
        // The slot numbers are gathered before the statement runs, because an emptied slot no
        // longer tells which preset it held.
        std::vector<int> emptied;
        for (const PlaylistSlot& slot : GetPlaylistContent(playlistIdx))
            if (slot.name == filePath)
                emptied.push_back(slot.idx);
        if (EmptyPresetSlots(filePath, playlistIdx))
            mEdits.SetRemoved(playlistIdx, filePath, emptied);
    }
    SaveFileIfIdle();
}

void CataloguePlaylists::SetPlaylistIndex(const std::string& name, int newIdx)
{
    {
        const std::lock_guard<std::mutex> lock(mEditsMutex);
        // The old numbers must be read before the UPDATE overwrites them. Moving "Live" from 4 to
        // 1 records 4 as moved to 1, by which the file's playlist 4 is later matched to number 1.
        // The move goes by name, so several numbers can be gathered.
        std::vector<int> moved;
        bool factory = false;
        for (const PlaylistInfo& playlist : ListPlaylists())
            if (playlist.name == name)
            {
                moved.push_back(playlist.idx);
                factory = factory || playlist.factory;
            }
        mModel.getDatabase().execute("UPDATE Playlists SET idx = " + std::to_string(newIdx) +
                                         " WHERE instrument_id = " + InstrumentText() + " AND name = ?",
                                     {name});
        if (!moved.empty())
        {
            std::vector<std::pair<int, std::string>> slots;
            // Read after the UPDATE, when the content is found under the new number.
            for (const PlaylistSlot& slot : GetPlaylistContent(newIdx))
                slots.emplace_back(slot.idx, slot.name);
            mEdits.SetMoved(moved, newIdx, name, factory, slots);
        }
    }
    SaveFileIfIdle();
}

// Reading ------------------------------------------------------------------------------------------

std::vector<PlaylistInfo> CataloguePlaylists::ListPlaylists()
{
    std::vector<PlaylistInfo> playlists;
    mModel.getDatabase().execute("SELECT idx, name, factory FROM Playlists WHERE instrument_id = " + InstrumentText() +
                                     " ORDER BY idx ASC",
                                 playlistRowCallback, &playlists);
    return playlists;
}

// Unlike ListPlaylists and GetPlaylistContent, this checks each query, so that a failed read is
// not taken for an empty catalogue and written over the file. When it returns false, entries may
// be half filled and must not be used.
bool CataloguePlaylists::ReadForFile(std::vector<PlaylistFileEntry>& entries)
{
    Database& database = mModel.getDatabase();
    std::vector<PlaylistInfo> playlists;
    if (database.execute("SELECT idx, name, factory FROM Playlists WHERE instrument_id = " + InstrumentText() +
                             " ORDER BY idx ASC",
                         playlistRowCallback, &playlists) != 0)
        return false;
    entries.clear();
    for (const PlaylistInfo& playlist : playlists)
    {
        std::vector<PlaylistSlot> slots;
        if (database.execute(ContentQuery(playlist.idx), indexNameCallback, &slots) != 0)
            return false;
        PlaylistFileEntry entry{playlist.name, playlist.idx, playlist.factory, {}};
        // Empty slots are left out, and each item carries its slot number, so gaps survive: with
        // slots 0 and 5 filled, there are two items, numbered 0 and 5.
        for (const PlaylistSlot& slot : slots)
            if (!slot.name.empty())
                entry.items.push_back({slot.name, slot.idx});
        entries.push_back(std::move(entry));
    }
    // While the catalogue lacks some of the file's playlists, writing its content alone would drop
    // them from the file.
    if (!mFileInStep.load())
        MergeFilePlaylists(entries);
    return true;
}

void CataloguePlaylists::MergeFilePlaylists(std::vector<PlaylistFileEntry>& entries)
{
    std::vector<PlaylistFileEntry> file;
    const PlaylistComponent::FileRead read = PlaylistComponent::ReadPlaylistFile(file, false);
    // Only these two results give entries to merge; after another one the catalogue's entries stay
    // as they are.
    if (read != PlaylistComponent::FileRead::Whole && read != PlaylistComponent::FileRead::Cut)
        return;
    // The file's paths below the root are written relative to it: root + stored is the full path.
    const std::string root = boost::filesystem::canonical(PlaylistComponent::sPlaylistPresetsRoot).string();
    const std::lock_guard<std::mutex> lock(mEditsMutex);
    for (const PlaylistFileEntry& filePlaylist : file)
    {
        // The number under which the user's edits now place the file's playlist. One that the user
        // moved from 4 to 1 is merged into entry 1 instead of coming back as 4, and a deleted one
        // is not brought back.
        const int number = mEdits.Destination(filePlaylist.idx);
        if (number == PlaylistEdits::kGone)
            continue;
        auto target = std::find_if(entries.begin(), entries.end(),
                                   [&](const PlaylistFileEntry& entry) { return entry.idx == number; });
        if (target == entries.end())
        {
            // Inserted before the first greater number, which keeps the entries ascending: 3 goes
            // between 2 and 5. The iterator is taken from insert, as the insertion invalidates the
            // earlier ones.
            const auto after = std::find_if(entries.begin(), entries.end(),
                                            [&](const PlaylistFileEntry& entry) { return entry.idx > number; });
            target = entries.insert(after, {filePlaylist.name, number, filePlaylist.factory, {}});
        }
        for (const PlaylistFileItem& item : filePlaylist.items)
        {
            const std::string file = root + "/" + item.path;
            // The catalogue and the user come before the file: its item is taken only for a slot
            // that the user has not touched and no item holds, and only if the preset was not
            // removed from the playlist and can be read.
            if (mEdits.IsSlotTouched(number, item.idx) ||
                std::any_of(target->items.begin(), target->items.end(),
                            [&](const PlaylistFileItem& held) { return held.idx == item.idx; }) ||
                mEdits.IsRemoved(number, canonicalPresetPath(file)) || !CanRead(file))
                continue;
            // Items are kept in ascending slot order in the same way as the playlists.
            const auto after = std::find_if(target->items.begin(), target->items.end(),
                                            [&](const PlaylistFileItem& held) { return held.idx > item.idx; });
            target->items.insert(after, {root + item.path, item.idx});
        }
    }
}

std::vector<PlaylistRef> CataloguePlaylists::GetPlaylistsOfPreset(const std::string& filePath)
{
    std::vector<PlaylistRef> playlists;
    if (filePath.empty())
        return playlists;
    // DISTINCT covers name and number together: a preset in slots 2 and 9 of a playlist lists it
    // once, while two playlists of the same name both appear.
    mModel.getDatabase().execute(
        "SELECT DISTINCT(p.name), p.idx FROM Playlists p INNER JOIN Preset_Playlists pp ON pp.playlist_key = p.key_id "
        "INNER JOIN Preset_Id pi ON pi.key_id = pp.preset_key WHERE pi.file_path = ? ORDER BY p.idx ASC",
        {filePath}, nameIndexCallback, &playlists);
    return playlists;
}

// Gives a row for each slot, empty ones included, in slot order. It takes no lock, so it can be
// called with mEditsMutex held, as RemovePresetFromPlaylists does.
std::vector<PlaylistSlot> CataloguePlaylists::GetPlaylistContent(int idx)
{
    std::vector<PlaylistSlot> slots;
    slots.reserve(kPlaylistSlots);
    mModel.getDatabase().execute(ContentQuery(idx), indexNameCallback, &slots);
    return slots;
}

// The reconciliation with the file -----------------------------------------------------------------

void CataloguePlaylists::CleanPlaylists(const std::vector<PlaylistFileEntry>& entries)
{
    for (const PlaylistInfo& playlist : ListPlaylists())
    {
        if (playlist.factory)
            break;
        // Locked for one playlist at a time, so that an operation of the user need not wait for
        // the whole cleaning.
        const std::lock_guard<std::mutex> lock(mEditsMutex);
        // File numbers are mapped through the user's moves first. Without this, a playlist moved
        // from 4 to 1 would seem to be missing from the file and be deleted.
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const PlaylistFileEntry& candidate) {
            return mEdits.Destination(candidate.idx) == playlist.idx;
        });
        // A playlist the user changed since the file was read is the user's.
        if (entry == entries.end() && !mEdits.IsTouched(playlist.idx))
        {
            BrivantLog("preset", kLogError, "[Playlist Cleaning] Playlist ", playlist.name, " [idx:", playlist.idx,
                       "] on db not found on file : Delete");
            RemovePlaylist(playlist.idx);
            continue;
        }
        // Not in the file but touched by the user: it stays, and there are no file items to
        // compare its slots with.
        if (entry == entries.end())
            continue;
        for (const PlaylistSlot& slot : GetPlaylistContent(playlist.idx))
        {
            if (slot.name.empty() || mEdits.IsSlotTouched(playlist.idx, slot.idx))
                continue;
            // Only the slot number is compared. A slot holding another preset than the file's is
            // not cleaned for that reason; LoadPlaylists writes the file's preset over it.
            const bool inFile = std::any_of(entry->items.begin(), entry->items.end(),
                                            [&](const PlaylistFileItem& item) { return item.idx == slot.idx; });
            if (inFile && CanRead(slot.name))
                continue;
            BrivantLog("preset", kLogError, "[Playlist Cleaning] Preset ", slot.name, " [playlist idx:", playlist.idx,
                       inFile ? "] on db not found filesystem : Delete" : "] on db not found on file : Delete");
            // A slot the user filled with the same preset keeps it.
            if (mEdits.HoldsTouched(playlist.idx, slot.name))
                WriteSlot("", playlist.idx, slot.idx);
            else
                EmptyPresetSlots(slot.name, playlist.idx);
        }
    }
}

bool CataloguePlaylists::LoadPlaylists(const std::vector<PlaylistFileEntry>& entries, bool checkFiles)
{
    // Throws when the presets root does not exist, before any entry has been applied.
    const std::string root = boost::filesystem::canonical(PlaylistComponent::sPlaylistPresetsRoot).string();
    for (const PlaylistFileEntry& entry : entries)
    {
        {
            const std::lock_guard<std::mutex> lock(mEditsMutex);
            const int number = mEdits.Destination(entry.idx);
            if (number == PlaylistEdits::kGone)
                continue;
            // A playlist the user named keeps the user's name; no number or no name enters none.
            if (!mEdits.IsNamed(number) && entry.idx >= 0 && !entry.name.empty())
                EnterPlaylist(entry.name, number, entry.factory);
        }
        for (const PlaylistFileItem& item : entry.items)
        {
            // With checkFiles the items hold paths below the root and unreadable files are
            // skipped; without it each path is used as it stands and the file is not looked at.
            const std::string file = checkFiles ? root + "/" + item.path : item.path;
            if (checkFiles && !CanRead(file))
            {
                BrivantLog("preset", kLogError, "[Playlist] Preset ", file, " not found on filesystem for playlist ",
                           entry.name);
                continue;
            }
            const std::string path = canonicalPresetPath(file);
            const std::lock_guard<std::mutex> lock(mEditsMutex);
            // Asked again for each item, because the lock is free between items and the user may
            // have moved or deleted the playlist since it was entered above.
            const int number = mEdits.Destination(entry.idx);
            if (number == PlaylistEdits::kGone || mEdits.IsSlotTouched(number, item.idx) ||
                mEdits.IsRemoved(number, path))
                continue;
            // Not recorded in mEdits: this comes from the file and is no change of the user's to
            // be saved or restored.
            WriteSlot(path, number, item.idx);
        }
    }
    return true;
}

// Replays the recorded edits on the catalogue in an order that matters: deletions, names, removed
// presets, then single slots.
void CataloguePlaylists::RestoreEdits()
{
    const std::lock_guard<std::mutex> lock(mEditsMutex);
    // A number that was deleted and then named again is in use, so its playlist is not removed
    // here.
    for (const int number : mEdits.GetGone())
        if (!mEdits.IsNamed(number))
            RemovePlaylist(number);
    // Playlists are entered before their slots, since WriteSlot writes nothing for a number that
    // has no playlist.
    for (const auto& [number, named] : mEdits.GetNamed())
        EnterPlaylist(named.name, number, named.factory);
    // Removals come before the slot writes: a preset that was removed and then put into slot 3
    // again keeps slot 3, which the opposite order would empty.
    for (const auto& [number, path] : mEdits.GetRemoved())
        EmptyPresetSlots(path, number);
    // The key pairs the playlist number with the slot number; an emptied slot has an empty path.
    for (const auto& [slot, path] : mEdits.GetSlots())
        WriteSlot(path, slot.first, slot.second);
}
} // namespace Brivant::JuceBrivantLib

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
constexpr int kPlaylistSlots = 128;

std::string InstrumentText()
{
    return std::to_string(GetCurrentInstrumentIndex());
}

/** The slots of playlist idx of the current instrument: slot number and file path. */
std::string ContentQuery(int idx)
{
    return "SELECT pp.idx, pi.file_path FROM Preset_Playlists pp INNER JOIN Playlists pl ON pl.key_id =  "
           "pp.playlist_key "
           "LEFT OUTER JOIN Preset_id pi ON pi.key_id = pp.preset_key WHERE instrument_id = " +
           InstrumentText() + " AND pl.idx = " + std::to_string(idx) + " ORDER BY pp.idx ASC";
}

bool CanRead(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return file.is_open();
}
} // namespace

CataloguePlaylists::CataloguePlaylists(PresetDatabaseModel& model, std::function<bool()> rebuildIdle,
                                       std::function<void()> writeFile)
    : mModel(model), mRebuildIdle(std::move(rebuildIdle)), mWriteFile(std::move(writeFile))
{
}

void CataloguePlaylists::SaveFileIfIdle()
{
    if (mRebuildIdle() && mFileInStep.load())
        mWriteFile();
}

void CataloguePlaylists::SaveFileOnClose()
{
    if (!mFileInStep.load())
    {
        BrivantLog("preset", kLogWarning,
                   "[Playlist] The playlist file is kept as it is: the catalogue does not hold its playlists");
        return;
    }
    try
    {
        mWriteFile();
    }
    catch (const std::exception& error)
    {
        BrivantLog("preset", kLogError, "[Playlist] Cannot save playlists : ", error.what());
    }
}

std::string CataloguePlaylists::LookUpPlaylistKey(int idx)
{
    std::string key;
    mModel.getDatabase().execute("SELECT key_id FROM Playlists WHERE idx = " + std::to_string(idx) +
                                     " AND instrument_id = " + InstrumentText(),
                                 textCallback, &key);
    return key;
}

void CataloguePlaylists::SavePlaylist(const std::string& name, int idx, bool factory)
{
    if (idx < 0 || name.empty())
        return;
    Database& database = mModel.getDatabase();
    // The rebuild and the panel may enter the same playlist at once: each step is one statement
    // that looks and writes together, so the playlist and its slots are entered once.
    std::string key = LookUpPlaylistKey(idx);
    if (!key.empty())
        database.execute("UPDATE Playlists SET name = ? WHERE key_id = " + key, {name});
    else
    {
        const std::string playlist = "idx = " + std::to_string(idx) + " AND instrument_id = " + InstrumentText();
        database.execute("INSERT INTO Playlists (name, idx, instrument_id, factory) SELECT ?, " + std::to_string(idx) +
                             ", " + InstrumentText() + ", " + (factory ? "1" : "0") +
                             " WHERE NOT EXISTS (SELECT 1 FROM Playlists WHERE " + playlist + ")",
                         {name});
        key = LookUpPlaylistKey(idx);
        if (!key.empty())
        {
            std::string sql = "INSERT INTO Preset_Playlists (preset_key, playlist_key, idx) SELECT -1, " + key +
                              ", column1 FROM (VALUES ";
            for (int slot = 0; slot < kPlaylistSlots; ++slot)
                sql += (slot == 0 ? "(" : "),(") + std::to_string(slot);
            sql += ")) WHERE NOT EXISTS (SELECT 1 FROM Preset_Playlists WHERE playlist_key = " + key + ")";
            database.execute(sql);
        }
    }
    SaveFileIfIdle();
}

void CataloguePlaylists::SetPlaylistPreset(const std::string& filePath, int playlistIdx, int slotIdx)
{
    Database& database = mModel.getDatabase();
    const std::string path = canonicalPresetPath(filePath);
    const std::string playlistKey = LookUpPlaylistKey(playlistIdx);
    std::string presetKey;
    database.execute("SELECT key_id FROM Preset_Id WHERE file_path = ?", {path}, textCallback, &presetKey);
    if (!playlistKey.empty())
    {
        std::string slotKey;
        database.execute("SELECT key_id FROM Preset_Playlists WHERE idx = " + std::to_string(slotIdx) +
                             " AND playlist_key = " + playlistKey,
                         textCallback, &slotKey);
        if (!slotKey.empty())
            database.execute("UPDATE Preset_Playlists SET preset_key = " + (presetKey.empty() ? "-1" : presetKey) +
                             " WHERE key_id = " + slotKey);
        else if (!presetKey.empty())
            database.execute("INSERT OR IGNORE INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES (" +
                             presetKey + ", " + playlistKey + ", " + std::to_string(slotIdx) + ")");
    }
    SaveFileIfIdle();
}

void CataloguePlaylists::DeletePlaylist(int idx)
{
    const std::string key = LookUpPlaylistKey(idx);
    if (!key.empty())
    {
        // A transaction belongs to the connection: while a background rebuild runs, the two deletes
        // fall into the rebuild's own (one of its own would commit the rebuild's batch half-way).
        std::unique_ptr<Transaction> transaction;
        if (mRebuildIdle())
            transaction = std::make_unique<Transaction>(mModel.getDatabase());
        mModel.getDatabase().execute("DELETE FROM Preset_Playlists WHERE playlist_key = " + key);
        mModel.getDatabase().execute("DELETE FROM Playlists WHERE key_id = " + key);
        if (transaction != nullptr)
            transaction->commit();
    }
    SaveFileIfIdle();
}

void CataloguePlaylists::RemovePresetFromPlaylists(const std::string& filePath, int playlistIdx)
{
    Database& database = mModel.getDatabase();
    const std::string playlistKey = LookUpPlaylistKey(playlistIdx);
    std::string presetKey;
    database.execute("SELECT key_id FROM Preset_Id WHERE file_path = ?", {filePath}, textCallback, &presetKey);
    if (!playlistKey.empty() && !presetKey.empty())
        database.execute("UPDATE Preset_Playlists SET preset_key = -1 WHERE preset_key = " + presetKey +
                         " AND playlist_key = " + playlistKey);
    SaveFileIfIdle();
}

std::vector<PlaylistInfo> CataloguePlaylists::ListPlaylists()
{
    std::vector<PlaylistInfo> playlists;
    mModel.getDatabase().execute("SELECT idx, name, factory FROM Playlists WHERE instrument_id = " + InstrumentText() +
                                     " ORDER BY idx ASC",
                                 playlistRowCallback, &playlists);
    return playlists;
}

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
        for (const PlaylistSlot& slot : slots)
            if (!slot.name.empty())
                entry.items.push_back({slot.name, slot.idx});
        entries.push_back(std::move(entry));
    }
    return true;
}

std::vector<PlaylistRef> CataloguePlaylists::GetPlaylistsOfPreset(const std::string& filePath)
{
    std::vector<PlaylistRef> playlists;
    if (filePath.empty())
        return playlists;
    mModel.getDatabase().execute(
        "SELECT DISTINCT(p.name), p.idx FROM Playlists p INNER JOIN Preset_Playlists pp ON pp.playlist_key = p.key_id "
        "INNER JOIN Preset_Id pi ON pi.key_id = pp.preset_key WHERE pi.file_path = ? ORDER BY p.idx ASC",
        {filePath}, nameIndexCallback, &playlists);
    return playlists;
}

std::vector<PlaylistSlot> CataloguePlaylists::GetPlaylistContent(int idx)
{
    std::vector<PlaylistSlot> slots;
    slots.reserve(kPlaylistSlots);
    mModel.getDatabase().execute(ContentQuery(idx), indexNameCallback, &slots);
    return slots;
}

void CataloguePlaylists::SetPlaylistIndex(const std::string& name, int newIdx)
{
    mModel.getDatabase().execute("UPDATE Playlists SET idx = " + std::to_string(newIdx) +
                                     " WHERE instrument_id = " + InstrumentText() + " AND name = ?",
                                 {name});
    SaveFileIfIdle();
}

void CataloguePlaylists::CleanPlaylists(const std::vector<PlaylistFileEntry>& entries)
{
    for (const PlaylistInfo& playlist : ListPlaylists())
    {
        if (playlist.factory)
            break;
        const auto entry =
            std::find_if(entries.begin(), entries.end(),
                         [&](const PlaylistFileEntry& candidate) { return candidate.idx == playlist.idx; });
        if (entry == entries.end())
        {
            BrivantLog("preset", kLogError, "[Playlist Cleaning] Playlist ", playlist.name, " [idx:", playlist.idx,
                       "] on db not found on file : Delete");
            DeletePlaylist(playlist.idx);
            continue;
        }
        for (const PlaylistSlot& slot : GetPlaylistContent(playlist.idx))
        {
            if (slot.name.empty())
                continue;
            const bool inFile = std::any_of(entry->items.begin(), entry->items.end(),
                                            [&](const PlaylistFileItem& item) { return item.idx == slot.idx; });
            if (!inFile)
            {
                BrivantLog("preset", kLogError, "[Playlist Cleaning] Preset ", slot.name,
                           " [playlist idx:", playlist.idx, "] on db not found on file : Delete");
                RemovePresetFromPlaylists(slot.name, playlist.idx);
            }
            else if (!CanRead(slot.name))
            {
                BrivantLog("preset", kLogError, "[Playlist Cleaning] Preset ", slot.name,
                           " [playlist idx:", playlist.idx, "] on db not found filesystem : Delete");
                RemovePresetFromPlaylists(slot.name, playlist.idx);
            }
        }
    }
}

bool CataloguePlaylists::LoadPlaylists(const std::vector<PlaylistFileEntry>& entries, bool checkFiles)
{
    const std::string root = boost::filesystem::canonical(PlaylistComponent::sPlaylistPresetsRoot).string();
    for (const PlaylistFileEntry& entry : entries)
    {
        SavePlaylist(entry.name, entry.idx, entry.factory);
        for (const PlaylistFileItem& item : entry.items)
        {
            if (!checkFiles)
            {
                SetPlaylistPreset(item.path, entry.idx, item.idx);
                continue;
            }
            const std::string file = root + "/" + item.path;
            if (!CanRead(file))
            {
                BrivantLog("preset", kLogError, "[Playlist] Preset ", file, " not found on filesystem for playlist ",
                           entry.name);
                continue;
            }
            SetPlaylistPreset(file, entry.idx, item.idx);
        }
    }
    return true;
}
} // namespace Brivant::JuceBrivantLib

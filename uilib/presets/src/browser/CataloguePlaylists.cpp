#include "presets/browser/CataloguePlaylists.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <climits>
#include <iterator>
#include <memory>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "presets/IPresetManager.h"
#include "presets/browser/CatalogueRecords.h"
#include "presets/browser/PlaylistComponent.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr int kPlaylistSlots = 128;
constexpr int kLastPlaylistNumber = kPlaylistSlots - 1;
// Beyond this many presets to find, a following reads every recorded path once instead.
constexpr std::size_t kLookUpsBeforeReadingAll = 64;

std::int64_t InstrumentNumber()
{
    return static_cast<std::int64_t>(GetCurrentInstrumentIndex());
}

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

/**
    The canonical presets root that item paths are stored against (empty when none is set up);
    false, reason set, when it cannot be made canonical.
*/
bool CanonicalRoot(std::string& root, std::string& reason)
{
    root.clear();
    if (PlaylistComponent::sPlaylistPresetsRoot.empty())
        return true;
    boost::system::error_code error;
    const std::string& configured = PlaylistComponent::sPlaylistPresetsRoot;
    const boost::filesystem::path canonical = boost::filesystem::canonical(configured, error);
    if (error)
    {
        reason = "the presets folder " + configured + " cannot be found: " + error.message();
        return false;
    }
    root = canonical.string();
    return true;
}

/**
    Puts playlist at the place its number gives it among playlists: after the last one with the
    highest lower number (first without one). In a file beyond the reading's bound it so stays
    among the playlists read, next to its neighbours by number.
*/
void InsertByNumber(std::vector<PlaylistFileEntry>& playlists, PlaylistFileEntry playlist)
{
    auto place = playlists.begin();
    int below = INT_MIN;
    for (auto entry = playlists.begin(); entry != playlists.end(); ++entry)
        if (entry->idx < playlist.idx && entry->idx >= below)
        {
            below = entry->idx;
            place = std::next(entry);
        }
    playlists.insert(place, std::move(playlist));
}

/** Puts item at the place its slot gives it among the items. */
void InsertBySlot(std::vector<PlaylistFileItem>& items, PlaylistFileItem item)
{
    const auto after =
        std::find_if(items.begin(), items.end(), [&](const PlaylistFileItem& held) { return held.idx > item.idx; });
    items.insert(after, std::move(item));
}

/**
    The playlist of a number that the catalogue shows, and that a change of that number acts on: the
    last of that number in the file's order (a file written by hand may hold a number twice); null
    when there is none.
*/
PlaylistFileEntry* ShownPlaylist(std::vector<PlaylistFileEntry>& playlists, int idx)
{
    const auto shown = std::find_if(playlists.rbegin(), playlists.rend(),
                                    [&](const PlaylistFileEntry& playlist) { return playlist.idx == idx; });
    return shown == playlists.rend() ? nullptr : &*shown;
}

/** The number a new playlist takes: after the highest, or else the lowest free one; -1 when none is free. */
int FreeNumber(const std::vector<PlaylistFileEntry>& playlists)
{
    int highest = -1;
    std::vector<bool> taken(kPlaylistSlots, false);
    for (const PlaylistFileEntry& playlist : playlists)
    {
        highest = std::max(highest, playlist.idx);
        if (playlist.idx >= 0 && playlist.idx <= kLastPlaylistNumber)
            taken[static_cast<std::size_t>(playlist.idx)] = true;
    }
    if (highest < kLastPlaylistNumber)
        return highest + 1;
    const auto free = std::find(taken.begin(), taken.end(), false);
    return free == taken.end() ? -1 : static_cast<int>(free - taken.begin());
}

/** Whether an item stored so names the file at path: below the root, or (outside it) with its full path. */
bool Names(const std::string& root, const std::string& stored, const std::string& path)
{
    return stored == path || PlaylistFile::FullPath(root, stored) == path;
}

bool HoldsDotSegment(const std::string& path)
{
    return path.find("/./") != std::string::npos || path.find("/../") != std::string::npos ||
           (path.size() >= 2 && path.compare(path.size() - 2, 2, "/.") == 0) ||
           (path.size() >= 3 && path.compare(path.size() - 3, 3, "/..") == 0);
}

// The catalogue's playlists as a following reads them -------------------------------------------

struct CatalogueSlot
{
    std::int64_t key = 0;
    std::int64_t presetKey = -1;
    int idx = 0;
    std::string path;
};

struct CataloguePlaylist
{
    std::int64_t key = 0;
    int idx = 0;
    std::string name;
    bool factory = false;
    std::vector<CatalogueSlot> slots;
};

/** The current instrument's playlists with their slots, by number (then key); false when they cannot be read. */
bool ReadCatalogue(Database& database, std::vector<CataloguePlaylist>& playlists)
{
    std::unordered_map<std::int64_t, std::size_t> byKey;
    const auto playlist = [](void* context, const ColumnReader& row) {
        if (row.Count() == 4)
        {
            auto& list = *static_cast<std::vector<CataloguePlaylist>*>(context);
            const char* name = row.Text(2);
            list.push_back({row.Integer(0), static_cast<int>(row.Integer(1)), name != nullptr ? name : "",
                            row.IsOne(3), {}});
        }
        return 0;
    };
    if (database.executeColumns("SELECT key_id, idx, name, factory FROM Playlists WHERE instrument_id = ? ORDER BY "
                                "idx, key_id",
                                {InstrumentNumber()}, playlist, &playlists) != 0)
        return false;
    for (std::size_t index = 0; index < playlists.size(); ++index)
        byKey.emplace(playlists[index].key, index);
    struct Context
    {
        std::vector<CataloguePlaylist>& playlists;
        std::unordered_map<std::int64_t, std::size_t>& byKey;
    } context{playlists, byKey};
    const auto slot = [](void* pointer, const ColumnReader& row) {
        if (row.Count() != 5)
            return 0;
        auto& into = *static_cast<Context*>(pointer);
        const auto owner = into.byKey.find(row.Integer(1));
        if (owner == into.byKey.end())
            return 0;
        const char* path = row.Text(4);
        into.playlists[owner->second].slots.push_back(
            {row.Integer(0), row.Integer(3), static_cast<int>(row.Integer(2)), path != nullptr ? path : ""});
        return 0;
    };
    // Every slot in one query through the indexes, each playlist's slots put in order here: sorting
    // all of them in the query would cost more than the query itself.
    if (database.executeColumns("SELECT pp.key_id, pp.playlist_key, pp.idx, pp.preset_key, pi.file_path FROM "
                                "Preset_Playlists pp INNER JOIN Playlists pl ON pl.key_id = pp.playlist_key LEFT "
                                "OUTER JOIN Preset_Id pi ON pi.key_id = pp.preset_key WHERE pl.instrument_id = ?",
                                {InstrumentNumber()}, slot, &context) != 0)
        return false;
    for (CataloguePlaylist& held : playlists)
        std::sort(held.slots.begin(), held.slots.end(), [](const CatalogueSlot& left, const CatalogueSlot& right) {
            return left.idx != right.idx ? left.idx < right.idx : left.key < right.key;
        });
    return true;
}

/**
    Finds the keys of the presets that item paths name: one look-up each for a few, every recorded
    path read once for many, so that a following costs what the file holds, not what the catalogue
    holds times that.
*/
class PresetKeys
{
public:
    explicit PresetKeys(Database& database) : mDatabase(database) {}

    /** Prepares for count look-ups. */
    void Expect(std::size_t count)
    {
        if (count <= kLookUpsBeforeReadingAll || mAll)
            return;
        mAll = true;
        const auto row = [](void* context, const ColumnReader& columns) {
            if (columns.Count() == 2 && columns.Text(0) != nullptr)
                static_cast<std::unordered_map<std::string, std::int64_t>*>(context)->emplace(columns.Text(0),
                                                                                             columns.Integer(1));
            return 0;
        };
        mDatabase.executeColumns("SELECT file_path, key_id FROM Preset_Id", {}, row, &mKeys);
    }

    /** The key of the preset an item names (its full path, and its path as stored); -1 when there is none. */
    std::int64_t Find(const std::string& path, const std::string& stored)
    {
        std::int64_t key = Look(path);
        // The catalogue records canonical paths: a stored path with "." or ".." in it names one by its canonical form.
        if (key == -1 && HoldsDotSegment(path))
            key = Look(canonicalPresetPath(path));
        // A preset outside the presets root is stored with its full path.
        if (key == -1 && !stored.empty() && stored.front() == '/' && stored != path)
            key = Look(stored);
        return key;
    }

private:
    std::int64_t Look(const std::string& path)
    {
        const auto known = mKeys.find(path);
        if (known != mKeys.end())
            return known->second;
        if (mAll)
            return -1;
        std::string key;
        mDatabase.execute("SELECT key_id FROM Preset_Id WHERE file_path = ?", {path}, textCallback, &key);
        const std::int64_t found = key.empty() ? -1 : ReadDecimalInteger(key.c_str());
        mKeys.emplace(path, found);
        return found;
    }

    Database& mDatabase;
    bool mAll = false;
    std::unordered_map<std::string, std::int64_t> mKeys;
};

/** What the file says a playlist holds, its slots' paths as stored. */
struct WantedPlaylist
{
    std::string name;
    bool factory = false;
    std::map<int, std::string> slots;
};

/**
    The file's playlists by number: those without a number or a name enter none; of a number given
    twice the later playlist is shown, and the changes of that number act on it alone (ShownPlaylist):
    the other stays in the file as it is, and shows once it is alone at its number.
*/
std::map<int, WantedPlaylist> Wanted(const std::vector<PlaylistFileEntry>& entries)
{
    std::map<int, WantedPlaylist> wanted;
    for (const PlaylistFileEntry& entry : entries)
    {
        if (entry.idx < 0 || entry.name.empty())
            continue;
        WantedPlaylist& playlist = wanted[entry.idx];
        playlist = WantedPlaylist{entry.name, entry.factory, {}};
        for (const PlaylistFileItem& item : entry.items)
            if (!item.path.empty())
                playlist.slots[item.idx] = item.path;
    }
    return wanted;
}

void DeleteCataloguePlaylist(Database& database, std::int64_t key)
{
    database.execute("DELETE FROM Preset_Playlists WHERE playlist_key = ?", {key});
    database.execute("DELETE FROM Playlists WHERE key_id = ?", {key});
}
} // namespace

CataloguePlaylists::CataloguePlaylists(PresetDatabaseModel& model) : mModel(model) {}

// The user's changes -------------------------------------------------------------------------

bool CataloguePlaylists::Apply(const Change& change)
{
    mSaveError.clear();
    std::string root;
    std::string reason;
    const std::string& path = PlaylistComponent::sPlaylistConfFile;
    if (!CanonicalRoot(root, reason))
    {
        mSaveError = "The playlists cannot be saved to " + path + " : " + reason;
        BrivantLog("preset", kLogError, "[Playlist] Cannot save playlists : ", reason, "; the change is not made");
        return false;
    }
    const auto apply = [&](std::vector<PlaylistFileEntry>& playlists) { return change(playlists, root); };
    if (path.empty())
    {
        // Without a playlist file the catalogue holds the playlists alone.
        PlaylistFileContent content;
        content.read = PlaylistFileRead::Whole;
        try
        {
            if (!ReadStored(root, content.entries))
                throw std::runtime_error("the catalogue cannot be read");
            if (!apply(content.entries))
                return true;
        }
        catch (const std::exception& error)
        {
            mSaveError = std::string("The playlists cannot be changed : ") + error.what();
            BrivantLog("preset", kLogError, "[Playlist] ", mSaveError);
            return false;
        }
        if (Follow(std::move(content), false))
            return true;
        mSaveError = "The playlists cannot be changed : the catalogue cannot take the change (another program "
                     "writes to it, or the disk is full)";
        BrivantLog("preset", kLogError, "[Playlist] ", mSaveError);
        return false;
    }
    // A file that does not parse whole keeps the catalogue's playlists and items it lacks once it is
    // written again; so does a file made now (the catalogue held the playlists before it was set up).
    const auto supplement = [&](std::vector<PlaylistFileEntry>& playlists) {
        std::vector<PlaylistFileEntry> held;
        if (!ReadStored(root, held))
            return;
        for (PlaylistFileEntry& playlist : held)
        {
            const auto read = std::find_if(playlists.begin(), playlists.end(),
                                           [&](const PlaylistFileEntry& entry) { return entry.idx == playlist.idx; });
            if (read == playlists.end())
            {
                InsertByNumber(playlists, std::move(playlist));
                continue;
            }
            for (PlaylistFileItem& item : playlist.items)
                if (std::none_of(read->items.begin(), read->items.end(),
                                 [&](const PlaylistFileItem& known) { return known.idx == item.idx; }))
                    InsertBySlot(read->items, std::move(item));
        }
    };
    PlaylistFile::Outcome outcome = PlaylistFile::ChangeFile(path, apply, supplement);
    if (!outcome.made)
    {
        mSaveError = "The playlists cannot be saved to " + path + " : " + outcome.reason;
        BrivantLog("preset", kLogError, "[Playlist] Cannot save playlists : ", outcome.reason,
                   "; the change is not made");
        return false;
    }
    if (!outcome.notice.empty())
        mSaveError = outcome.notice;
    {
        // Nothing to change, in a file the catalogue follows already.
        const std::lock_guard<std::mutex> lock(mFollowMutex);
        if (!mBehind && outcome.content.stamp == mFollowedStamp)
            return true;
    }
    if (!Follow(std::move(outcome.content), true))
    {
        mSaveError = "The playlists are saved to " + path +
                     ", but the catalogue is busy (another program writes to it): the browser shows the change "
                     "once the catalogue takes it";
        BrivantLog("preset", kLogWarning, "[Playlist] ", mSaveError);
    }
    return true;
}

void CataloguePlaylists::SavePlaylist(const std::string& name, int idx, bool factory)
{
    if (idx < 0 || name.empty())
        return;
    // The panel names a new playlist with a number it found free, or renames one it shows.
    const std::vector<PlaylistInfo> shown = ListPlaylists();
    const bool renames =
        std::any_of(shown.begin(), shown.end(), [&](const PlaylistInfo& playlist) { return playlist.idx == idx; });
    Apply([&](std::vector<PlaylistFileEntry>& playlists, const std::string&) {
        PlaylistFileEntry* held = ShownPlaylist(playlists, idx);
        if (held != nullptr && renames)
        {
            if (held->name == name)
                return false;
            held->name = name;
            return true;
        }
        // A new playlist: another program may have taken the number meanwhile; it then takes the next free one.
        const int number = held != nullptr ? FreeNumber(playlists) : idx;
        if (number < 0)
            throw std::runtime_error("every playlist number is taken");
        InsertByNumber(playlists, {name, number, factory, {}});
        return true;
    });
}

void CataloguePlaylists::SetPlaylistPreset(const std::string& filePath, int playlistIdx, int slotIdx)
{
    const std::string path = canonicalPresetPath(filePath);
    // A preset the catalogue does not know empties the slot.
    const bool known = !path.empty() && !LookUpPresetKey(path).empty();
    Apply([&](std::vector<PlaylistFileEntry>& playlists, const std::string& root) {
        PlaylistFileEntry* playlist = ShownPlaylist(playlists, playlistIdx);
        if (playlist == nullptr)
            return false;
        const std::string stored = known ? PlaylistFile::StoredPath(root, path) : std::string();
        auto& items = playlist->items;
        const auto inSlot = [&](const PlaylistFileItem& item) { return item.idx == slotIdx; };
        const auto held = std::find_if(items.begin(), items.end(), inSlot);
        // The slot holds that preset already, or is empty already: nothing changes.
        const bool once = std::count_if(items.begin(), items.end(), inSlot) == 1;
        if (held == items.end() ? stored.empty() : held->path == stored && once)
            return false;
        items.erase(std::remove_if(items.begin(), items.end(), inSlot), items.end());
        if (!stored.empty())
            InsertBySlot(items, {stored, slotIdx});
        return true;
    });
}

void CataloguePlaylists::DeletePlaylist(int idx)
{
    Apply([&](std::vector<PlaylistFileEntry>& playlists, const std::string&) {
        const PlaylistFileEntry* shown = ShownPlaylist(playlists, idx);
        if (shown == nullptr)
            return false;
        playlists.erase(playlists.begin() + (shown - playlists.data()));
        return true;
    });
}

void CataloguePlaylists::RemovePresetFromPlaylists(const std::string& filePath, int playlistIdx)
{
    // The path exactly as given names the preset.
    if (filePath.empty() || LookUpPresetKey(filePath).empty())
        return;
    Apply([&](std::vector<PlaylistFileEntry>& playlists, const std::string& root) {
        PlaylistFileEntry* playlist = ShownPlaylist(playlists, playlistIdx);
        if (playlist == nullptr)
            return false;
        auto& items = playlist->items;
        const auto end = std::remove_if(items.begin(), items.end(),
                                        [&](const PlaylistFileItem& item) { return Names(root, item.path, filePath); });
        const bool changed = end != items.end();
        items.erase(end, items.end());
        return changed;
    });
}

void CataloguePlaylists::SetPlaylistIndex(const std::string& name, int currentIdx, int newIdx)
{
    if (newIdx < 0 || newIdx > kLastPlaylistNumber || newIdx == currentIdx)
        return;
    Apply([&](std::vector<PlaylistFileEntry>& playlists, const std::string&) {
        // The playlist shown at its number, which no other program renamed, deleted or moved meanwhile.
        PlaylistFileEntry* moved = ShownPlaylist(playlists, currentIdx);
        const std::string label = PlaylistComponent::GetPlaylistLabel({name, currentIdx, false});
        if (moved == nullptr || moved->name != name)
            throw std::runtime_error("playlist " + label +
                                     " was changed meanwhile by another program, and is not moved");
        // The number is checked in the file as it is now: another program may have given it meanwhile.
        if (ShownPlaylist(playlists, newIdx) != nullptr)
            throw std::runtime_error("the number " + std::to_string(newIdx + 1) +
                                     " was given meanwhile to another playlist, by another program: playlist " + label +
                                     " keeps its number");
        PlaylistFileEntry playlist = std::move(*moved);
        playlists.erase(playlists.begin() + (moved - playlists.data()));
        playlist.idx = newIdx;
        InsertByNumber(playlists, std::move(playlist));
        return true;
    });
}

void CataloguePlaylists::MovePresets(const std::vector<std::pair<std::string, std::string>>& moves)
{
    if (moves.empty())
        return;
    const std::map<std::string, std::string> renamed(moves.begin(), moves.end());
    Apply([&](std::vector<PlaylistFileEntry>& playlists, const std::string& root) {
        bool changed = false;
        for (PlaylistFileEntry& playlist : playlists)
            for (PlaylistFileItem& item : playlist.items)
            {
                auto move = renamed.find(PlaylistFile::FullPath(root, item.path));
                if (move == renamed.end())
                    move = renamed.find(item.path);
                if (move == renamed.end())
                    continue;
                item.path = PlaylistFile::StoredPath(root, move->second);
                changed = true;
            }
        return changed;
    });
}

void CataloguePlaylists::RemovePresets(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    const std::set<std::string> removed(paths.begin(), paths.end());
    Apply([&](std::vector<PlaylistFileEntry>& playlists, const std::string& root) {
        bool changed = false;
        for (PlaylistFileEntry& playlist : playlists)
        {
            auto& items = playlist.items;
            const auto end = std::remove_if(items.begin(), items.end(), [&](const PlaylistFileItem& item) {
                return removed.count(item.path) != 0 || removed.count(PlaylistFile::FullPath(root, item.path)) != 0;
            });
            changed = changed || end != items.end();
            items.erase(end, items.end());
        }
        return changed;
    });
}

bool CataloguePlaylists::WriteCatalogueToFile(std::string& reason)
{
    mSaveError.clear();
    const bool made = Apply([&](std::vector<PlaylistFileEntry>& playlists, const std::string& root) {
        if (!ReadStored(root, playlists))
            throw std::runtime_error("the catalogue cannot be read");
        return true;
    });
    reason = TakeSaveError();
    return made;
}

std::string CataloguePlaylists::TakeSaveError()
{
    std::string error;
    error.swap(mSaveError);
    return error;
}

// Reading --------------------------------------------------------------------------------------

std::string CataloguePlaylists::LookUpPresetKey(const std::string& path)
{
    std::string key;
    mModel.getDatabase().execute("SELECT key_id FROM Preset_Id WHERE file_path = ?", {path}, textCallback, &key);
    return key;
}

std::vector<PlaylistInfo> CataloguePlaylists::ListPlaylists()
{
    std::vector<PlaylistInfo> playlists;
    mModel.getDatabase().execute("SELECT idx, name, factory FROM Playlists WHERE instrument_id = " + InstrumentText() +
                                     " ORDER BY idx ASC",
                                 playlistRowCallback, &playlists);
    return playlists;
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

std::vector<PlaylistSlot> CataloguePlaylists::GetMissingItems(int idx)
{
    const std::lock_guard<std::mutex> lock(mFollowMutex);
    std::vector<PlaylistSlot> items;
    for (auto item = mMissing.lower_bound({idx, INT_MIN}); item != mMissing.end() && item->first.first == idx; ++item)
        items.push_back({item->first.second, item->second});
    return items;
}

std::size_t CataloguePlaylists::MissingCount()
{
    const std::lock_guard<std::mutex> lock(mFollowMutex);
    return mMissing.size();
}

bool CataloguePlaylists::ReadForFile(std::vector<PlaylistFileEntry>& entries)
{
    return ReadStored("", entries);
}

bool CataloguePlaylists::ReadStored(const std::string& root, std::vector<PlaylistFileEntry>& entries)
{
    // Every playlist with its slots in two queries, whatever the number of playlists.
    std::vector<CataloguePlaylist> playlists;
    if (!ReadCatalogue(mModel.getDatabase(), playlists))
        return false;
    std::map<std::pair<int, int>, std::string> missing;
    {
        const std::lock_guard<std::mutex> lock(mFollowMutex);
        missing = mMissing;
    }
    entries.clear();
    entries.reserve(playlists.size());
    for (const CataloguePlaylist& playlist : playlists)
    {
        PlaylistFileEntry entry{playlist.name, playlist.idx, playlist.factory, {}};
        std::set<int> filled;
        for (const CatalogueSlot& slot : playlist.slots)
            if (!slot.path.empty())
            {
                entry.items.push_back({PlaylistFile::StoredPath(root, slot.path), slot.idx});
                filled.insert(slot.idx);
            }
        // The items whose preset is missing are the playlist's too.
        for (auto item = missing.lower_bound({playlist.idx, INT_MIN});
             item != missing.end() && item->first.first == playlist.idx; ++item)
            if (filled.count(item->first.second) == 0)
                entry.items.push_back({PlaylistFile::StoredPath(root, item->second), item->first.second});
        std::stable_sort(entry.items.begin(), entry.items.end(),
                         [](const PlaylistFileItem& left, const PlaylistFileItem& right)
                         { return left.idx < right.idx; });
        entries.push_back(std::move(entry));
    }
    return true;
}

bool CataloguePlaylists::HoldsUserPlaylists()
{
    const std::vector<PlaylistInfo> playlists = ListPlaylists();
    return std::any_of(playlists.begin(), playlists.end(),
                       [](const PlaylistInfo& playlist) { return !playlist.factory; });
}

// Following the file ---------------------------------------------------------------------------

bool CataloguePlaylists::FollowFile()
{
    const std::string& path = PlaylistComponent::sPlaylistConfFile;
    if (path.empty())
        return true;
    return Follow(PlaylistFile::Read(path), true);
}

bool CataloguePlaylists::NeedsToFollow()
{
    const std::string& path = PlaylistComponent::sPlaylistConfFile;
    if (path.empty())
        return false;
    const std::string stamp = PlaylistFile::Stamp(path);
    const std::lock_guard<std::mutex> lock(mFollowMutex);
    return mBehind || stamp != mFollowedStamp;
}

bool CataloguePlaylists::Follow(PlaylistFileContent content, bool fromFile)
{
    const std::lock_guard<std::mutex> followLock(mFollowMutex);
    std::string root;
    std::string reason;
    if (!CanonicalRoot(root, reason))
    {
        BrivantLog("preset", kLogError, "[Playlist] The catalogue cannot follow the playlist file : ", reason);
        mBehind = true;
        return false;
    }
    // A transaction of its own, never inside a batch of the rebuild.
    const std::lock_guard<std::mutex> turn(mModel.getWriteTurn());
    Database& database = mModel.getDatabase();
    Transaction transaction(database, Transaction::Kind::Immediate);
    if (transaction.GetBeginResult() != 0)
    {
        mBehind = true;
        return false;
    }
    // Another program's change since the file was read: the catalogue takes the file as it is now.
    if (fromFile && PlaylistFile::Stamp(PlaylistComponent::sPlaylistConfFile) != content.stamp)
        content = PlaylistFile::Read(PlaylistComponent::sPlaylistConfFile);
    // Nothing of the file is known: the catalogue stays as it is.
    if (content.read == PlaylistFileRead::Failed)
    {
        mFollowedStamp = content.stamp;
        mBehind = false;
        return true;
    }
    const std::uint64_t failures = Database::GetFailureCount();

    std::vector<CataloguePlaylist> catalogue;
    if (!ReadCatalogue(database, catalogue))
    {
        mBehind = true;
        return false;
    }
    // What the file does not hold goes, when it was read whole: not beside a file that is missing
    // (the catalogue's playlists are the file's to be, made by the next change) or not read whole.
    const bool whole = content.read == PlaylistFileRead::Whole || content.read == PlaylistFileRead::Cut;
    std::size_t keptPlaylists = 0;
    std::size_t keptItems = 0;
    const std::map<int, WantedPlaylist> wanted = Wanted(content.entries);
    std::map<std::pair<int, int>, std::string> missing;
    PresetKeys keys(database);

    // How many presets are to be found: the slots whose path is not the one the file names.
    std::size_t lookUps = 0;
    std::map<int, std::vector<const CataloguePlaylist*>> byNumber;
    for (const CataloguePlaylist& playlist : catalogue)
        byNumber[playlist.idx].push_back(&playlist);
    for (const auto& [number, playlist] : wanted)
    {
        const auto held = byNumber.find(number);
        std::map<int, const std::string*> paths;
        if (held != byNumber.end())
            for (const CatalogueSlot& slot : held->second.front()->slots)
                paths[slot.idx] = &slot.path;
        for (const auto& [slot, stored] : playlist.slots)
        {
            const auto current = paths.find(slot);
            if (current == paths.end() ||
                (*current->second != PlaylistFile::FullPath(root, stored) && *current->second != stored))
                ++lookUps;
        }
    }
    keys.Expect(lookUps);

    for (const CataloguePlaylist& playlist : catalogue)
        if (wanted.count(playlist.idx) == 0 && !whole)
            ++keptPlaylists;
        else if (wanted.count(playlist.idx) == 0 && content.unreadNumbers.count(playlist.idx) == 0)
        {
            BrivantLog("preset", kLogNotice, "[Playlist Cleaning] Playlist ", playlist.name, " [idx:", playlist.idx,
                       "] on db not found on file : Delete");
            DeleteCataloguePlaylist(database, playlist.key);
        }
    for (const auto& [number, playlist] : wanted)
    {
        const auto held = byNumber.find(number);
        if (held == byNumber.end())
        {
            database.execute("INSERT INTO Playlists (name, idx, instrument_id, factory) VALUES (?, ?, ?, ?)",
                             {playlist.name, std::int64_t{number}, InstrumentNumber(),
                              std::int64_t{playlist.factory ? 1 : 0}});
            std::string key;
            database.execute("SELECT key_id FROM Playlists WHERE idx = ? AND instrument_id = ? ORDER BY key_id DESC "
                             "LIMIT 1",
                             {std::int64_t{number}, InstrumentNumber()}, textCallback, &key);
            if (key.empty())
                continue;
            // Its 128 slots, and the slots outside them that name a recorded preset, in one statement.
            std::string sql = "INSERT INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES ";
            std::map<int, std::int64_t> slots;
            for (int slot = 0; slot < kPlaylistSlots; ++slot)
                slots[slot] = -1;
            for (const auto& [slot, stored] : playlist.slots)
            {
                const std::string full = PlaylistFile::FullPath(root, stored);
                const std::int64_t preset = keys.Find(full, stored);
                if (preset == -1)
                    missing[{number, slot}] = full;
                if (preset != -1 || (slot >= 0 && slot < kPlaylistSlots))
                    slots[slot] = preset;
            }
            bool first = true;
            for (const auto& [slot, preset] : slots)
            {
                sql += (first ? "(" : ", (") + std::to_string(preset) + ", " + key + ", " + std::to_string(slot) + ")";
                first = false;
            }
            database.execute(sql);
            continue;
        }
        const CataloguePlaylist& kept = *held->second.front();
        // Neither table keeps numbers unique: one playlist of a number stays.
        for (std::size_t extra = 1; extra < held->second.size(); ++extra)
            DeleteCataloguePlaylist(database, held->second[extra]->key);
        if (kept.name != playlist.name)
            database.execute("UPDATE Playlists SET name = ? WHERE key_id = ?", {playlist.name, kept.key});
        if (kept.factory != playlist.factory)
            database.execute("UPDATE Playlists SET factory = ? WHERE key_id = ?",
                             {std::int64_t{playlist.factory ? 1 : 0}, kept.key});
        std::set<int> seen;
        for (const CatalogueSlot& slot : kept.slots)
        {
            seen.insert(slot.idx);
            const auto stored = playlist.slots.find(slot.idx);
            std::int64_t preset = -1;
            if (stored != playlist.slots.end())
            {
                const std::string full = PlaylistFile::FullPath(root, stored->second);
                if (slot.path == full || slot.path == stored->second)
                    continue;
                preset = keys.Find(full, stored->second);
                if (preset == -1)
                    missing[{number, slot.idx}] = full;
            }
            else if (!whole)
            {
                keptItems += slot.path.empty() ? 0 : 1;
                continue;
            }
            else if (!slot.path.empty())
                BrivantLog("preset", kLogNotice, "[Playlist Cleaning] Preset ", slot.path, " [playlist idx:", number,
                           "] on db not found on file : Delete");
            if (slot.presetKey != preset)
                database.execute("UPDATE Preset_Playlists SET preset_key = ? WHERE key_id = ?", {preset, slot.key});
        }
        for (const auto& [slot, stored] : playlist.slots)
        {
            if (seen.count(slot) != 0)
                continue;
            const std::string full = PlaylistFile::FullPath(root, stored);
            const std::int64_t preset = keys.Find(full, stored);
            if (preset == -1)
                missing[{number, slot}] = full;
            else
                database.execute(
                    "INSERT OR IGNORE INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES (?, ?, ?)",
                    {preset, kept.key, std::int64_t{slot}});
        }
    }
    if (Database::GetFailureCount() != failures || transaction.commit() != 0)
    {
        mBehind = true;
        return false;
    }
    // The items without their preset that a reading not whole lacks stay the catalogue's too.
    if (!whole)
        for (const auto& [place, path] : mMissing)
        {
            const auto playlist = wanted.find(place.first);
            if (playlist == wanted.end() || playlist->second.slots.count(place.second) == 0)
                missing.emplace(place, path);
        }
    if (keptPlaylists + keptItems != 0)
        BrivantLog("preset", kLogWarning, "[Playlist] ", keptPlaylists, " playlists and ", keptItems,
                   " items of the catalogue that the playlist file ",
                   content.read == PlaylistFileRead::Missing ? "(which is not there)" : "(not read whole)",
                   " lacks are kept; the next change writes them to it : ", PlaylistComponent::sPlaylistConfFile);
    if (missing.size() != mMissing.size())
        BrivantLog("preset", kLogNotice, "[Playlist] ", missing.size(),
                   " playlist items name presets that the catalogue does not hold: they stay in the file, shown as "
                   "missing");
    mMissing = std::move(missing);
    mFollowedStamp = content.stamp;
    mBehind = false;
    return true;
}
} // namespace Brivant::JuceBrivantLib

/*
 * Keeps the preset catalogue's SQLite tables and the preset files on disk in step. Single-preset
 * writes resolve names to integer keys and store those in Preset_Id; the bulk inserts fill the
 * name tables that RecordPresetRow then only reads. Edits to files go to disk first and reach the
 * row after the file took them. While a catalogue rebuild runs, edited keys and paths are noted
 * under one mutex so that WriteUnlessEdited can drop stale writes, and the methods here open no
 * transaction of their own.
 */
#include "presets/browser/CatalogueRecords.h"

#include <boost/filesystem.hpp>

#include "presets/IPresetManager.h"
#include "presetfiles/InstrumentTable.h"
#include "presetfiles/PresetFiles.h"
#include "presets/browser/PresetBrowser.h"
#include "foundation/Log.h"
#include "foundation/Resources.h"

namespace Brivant::JuceBrivantLib
{
namespace fs = boost::filesystem;

namespace
{
// Rows of one multi-row statement; keeps every statement far below SQLite's limit of bound values.
constexpr std::size_t kRowsPerStatement = 400;

// Keys and modes travel through this class as text; converting them here makes them bind as
// integers instead of strings.
std::int64_t Integer(const std::string& text)
{
    return ReadDecimalInteger(text.c_str());
}

// Builds the marks for a bound list: 3 gives "?, ?, ?", while 0 gives an empty text.
std::string Placeholders(std::size_t count)
{
    std::string text;
    for (std::size_t index = 0; index < count; ++index)
        text += index == 0 ? "?" : ", ?";
    return text;
}

// Uses the error_code overload, so a missing or unreadable file does not throw but yields the
// current time.
std::uint64_t FileTimeOrNow(const std::string& path)
{
    boost::system::error_code error;
    const std::time_t time = boost::filesystem::last_write_time(path, error);
    if (error)
        return GetCurrentTimeInSeconds();
    return static_cast<std::uint64_t>(time);
}

/** False (logged) for a preset whose texts the catalogue cannot hold: a NUL byte would cut them short. */
bool Storable(const PresetDataId& preset, const std::string& filePath)
{
    // A std::string may carry a NUL in its middle, yet whatever reads it through c_str() stops
    // there, so such a path could end up naming another file.
    if (!HoldsNulByte(preset) && filePath.find('\0') == std::string::npos)
        return true;
    BrivantLog("database", kLogError, "Preset refused, a text holds a NUL byte: ", filePath.c_str());
    return false;
}

/** Runs "head (a, b, ...), (a, b, ...)" over rows, a statement per kRowsPerStatement rows. */
void InsertRows(Database& database, const std::string& head, const std::vector<SqlValues>& rows)
{
    // With 1000 rows this runs three statements, for rows 0-399, 400-799 and 800-999; with no rows
    // it runs none. The limit counts rows, not values, so a wider row binds more: 400 rows of
    // three columns make 1200 values.
    for (std::size_t first = 0; first < rows.size(); first += kRowsPerStatement)
    {
        const std::size_t last = std::min(rows.size(), first + kRowsPerStatement);
        std::string sql = head + " VALUES ";
        SqlValues values;
        for (std::size_t row = first; row < last; ++row)
        {
            // Two rows of two columns become " VALUES (?, ?), (?, ?)". The values are appended in
            // the same row and column order, since the marks are matched by position alone.
            sql += (row == first ? "(" : ", (") + Placeholders(rows[row].size()) + ")";
            values.insert(values.end(), rows[row].begin(), rows[row].end());
        }
        database.execute(sql, values);
    }
}

/** InsertRows of one name a row. */
template <typename Names>
void InsertNames(Database& database, const std::string& head, const Names& names)
{
    std::vector<SqlValues> rows;
    for (const std::string& name : names)
        rows.push_back({name});
    InsertRows(database, head, rows);
}

/** Applies the info panel's fields to id, but those the edited presets differ in; true when the bank changes. */
bool ApplyInfoFields(const PresetInfoViewer::InfoFields& fields, bool updateComment, bool updateCharacteristics,
                     const std::vector<std::string>& characteristics, PresetDataId& id)
{
    // A field holding this marker stands for differing values in a multiple selection, so the
    // preset keeps its own value for it.
    const std::string multiple = PresetInfoViewer::kMultipleSelection;
    if (fields.name != multiple)
        id.name = fields.name;
    if (fields.soundDesigner != multiple)
        id.soundDesigner = fields.soundDesigner;
    if (fields.typeName != multiple)
        id.type = fields.typeName;
    bool moved = false;
    if (fields.packName != multiple)
    {
        // The comparison has to come before the assignment, which overwrites the old bank.
        // Choosing the bank the preset is already in gives false, so its file stays in its folder.
        moved = id.bank != fields.packName;
        id.bank = fields.packName;
    }
    if (updateCharacteristics)
        id.characteristics = characteristics;
    // Set on each call, even when no other field changes; UpdatePresetInfo falls back on it when
    // the written file's time cannot be read.
    id.timestamp = GetCurrentTimeInSeconds();
    if (fields.favorite != multiple)
        id.favorite = fields.favorite == "1";
    if (updateComment)
        id.comment = fields.comment;
    return moved;
}
} // namespace

// Gives one spelling for a file reached through links or relative parts, so paths can be compared
// as text. Resolving needs an existing file: for a missing one the path comes back unchanged,
// which is why callers resolve before they delete or rename.
std::string canonicalPresetPath(const std::string& path)
{
    boost::system::error_code error;
    const boost::filesystem::path canonical = boost::filesystem::canonical(path, error);
    if (error)
        return path;
    return canonical.string();
}

// rebuildIdle is asked again at each edit and each transaction, so it must be callable for the
// life of the object and return true while no rebuild runs.
CatalogueRecords::CatalogueRecords(PresetDatabaseModel& model, std::function<bool()> rebuildIdle)
    : mModel(model), mRebuildIdle(std::move(rebuildIdle))
{
}

// Call this before touching the row or the file. From then on WriteUnlessEdited refuses the key or
// path, so older data gathered by a rebuild cannot overwrite the edit. Either argument may be
// empty when it is not known, and nothing is noted while no rebuild runs.
void CatalogueRecords::NoteEdited(const std::string& key, const std::string& path)
{
    if (mRebuildIdle())
        return;
    const std::lock_guard<std::mutex> lock(mEditedMutex);
    if (!key.empty())
        mEditedKeys.insert(key);
    if (!path.empty())
        mEditedPaths.insert(path);
}

// A match on either the key or the path is enough to skip the write; an empty argument matches
// nothing.
void CatalogueRecords::WriteUnlessEdited(const std::string& key, const std::string& path,
                                         const std::function<void()>& write)
{
    const std::lock_guard<std::mutex> lock(mEditedMutex);
    if ((!key.empty() && mEditedKeys.count(key) != 0) || (!path.empty() && mEditedPaths.count(path) != 0))
        return;
    // Runs with the mutex still held, so an edit arriving now waits in NoteEdited and lands after
    // this write. The callback must therefore not call anything that notes an edit, such as
    // AddOrUpdatePreset or DeletePreset: std::mutex is not recursive. RecordPresetRow and
    // UpdateChangedPreset do not note edits.
    write();
}

// Notes pile up until this runs. Left in place, they would make WriteUnlessEdited go on refusing
// the same presets in a later rebuild.
void CatalogueRecords::ForgetEditsDuringRebuild()
{
    const std::lock_guard<std::mutex> lock(mEditedMutex);
    mEditedKeys.clear();
    mEditedPaths.clear();
}

// Returns null when the caller already holds a transaction (wanted is false) or a rebuild is
// running. Callers test for null before they commit, and nested calls pass false because SQLite
// does not nest BEGIN.
std::unique_ptr<Transaction> CatalogueRecords::OpenOwnTransaction(bool wanted)
{
    if (!wanted || !mRebuildIdle())
        return nullptr;
    return std::make_unique<Transaction>(mModel.getDatabase());
}

// The text stays empty when the query finds no row. Callers read a result of 0 as "no such entry",
// so 0 must not be used as a real key.
int CatalogueRecords::LookUpKey(const std::string& sql, const SqlValues& values)
{
    std::string text;
    mModel.getDatabase().execute(sql, values, textCallback, &text);
    return static_cast<int>(ReadDecimalInteger(text.c_str()));
}

int CatalogueRecords::QueryInt(const SqlCondition& statement)
{
    return LookUpKey(statement.text, statement.values);
}

// Index 0 and an empty name are refused. An instrument already stored under this key is left as it
// is, so a newer version number does not replace the old one; an empty version is stored as "1".
void CatalogueRecords::AddInstrumentRow(int index, const std::string& name, const std::string& version)
{
    if (index == 0 || name.empty())
        return;
    mModel.getDatabase().execute("INSERT OR IGNORE INTO Instruments (key_id, name, version) VALUES (?, ?, ?)",
                                 {static_cast<std::int64_t>(index), name, version.empty() ? "1" : version});
}

// Returns the instrument's index, which doubles as its row key, or 0 when a text is empty or the
// name is unknown.
int CatalogueRecords::AddInstrumentByName(const std::string& name, const std::string& version)
{
    if (name.empty() || version.empty())
        return 0;
    const InstrumentIndex index = GetInstrumentIndexFromName(name);
    if (index == 0)
        return 0;
    AddInstrumentRow(static_cast<int>(index), name, version);
    return static_cast<int>(index);
}

// Inserts first and selects afterwards, so the key comes back whether the pack is new or was there
// before. The factory flag is part of the identity: a factory and a user pack of the same name are
// looked up separately. An empty name creates no row and gives 0.
int CatalogueRecords::GetPackKey(const std::string& name, bool factory)
{
    if (name.empty())
        return 0;
    const std::int64_t flag = factory ? 1 : 0;
    mModel.getDatabase().execute("INSERT OR IGNORE INTO Packs (name, factory) VALUES (?, ?)", {name, flag});
    return LookUpKey("SELECT key_id FROM Packs WHERE name = ? AND factory = ?", {name, flag});
}

int CatalogueRecords::GetSoundDesignerKey(const std::string& name)
{
    if (name.empty())
        return 0;
    mModel.getDatabase().execute("INSERT OR IGNORE INTO Sound_Designers (name) VALUES (?)", {name});
    return LookUpKey("SELECT key_id FROM Sound_Designers WHERE name = ?", {name});
}

int CatalogueRecords::GetTypeKey(const std::string& name)
{
    if (name.empty())
        return 0;
    mModel.getDatabase().execute("INSERT OR IGNORE INTO Types (name) VALUES (?)", {name});
    return LookUpKey("SELECT key_id FROM Types WHERE name = ?", {name});
}

// Stores one preset together with the names it refers to, creating those that are missing. Returns
// the row's key, or 0 when a text cannot be stored. A time of 0 means "take it from the file".
int CatalogueRecords::AddOrUpdatePreset(const PresetDataId& preset, const std::string& filePath, std::uint64_t time,
                                        bool ownTransaction)
{
    if (!Storable(preset, filePath))
        return 0;
    // Noted before the first write, so a rebuild's write for this path either finished earlier or
    // is skipped.
    NoteEdited("", canonicalPresetPath(filePath));
    auto transaction = OpenOwnTransaction(ownTransaction);
    if (time == 0)
        time = FileTimeOrNow(filePath);

    // The instrument, pack, designer and type come first because the preset row stores their keys.
    const InstrumentIndex instrument = preset.instrument;
    AddInstrumentRow(static_cast<int>(instrument), GetInstrumentName(instrument),
                     std::to_string(GetInstrumentVersion(instrument)));
    const int packKey = GetPackKey(preset.bank, preset.factory);
    const int soundDesignerKey = GetSoundDesignerKey(preset.soundDesigner);
    const int typeKey = GetTypeKey(preset.type);

    int key = LookUpKey("SELECT key_id FROM Preset_Id WHERE file_path = ?", {filePath});
    // Updating in place keeps the row's key_id, which playlists and characteristic links refer to.
    // An insert hands out a key of its own.
    if (key != 0)
        UpdatePresetRow(std::to_string(key), std::to_string(soundDesignerKey), preset.favorite, preset.comment, time,
                        std::to_string(static_cast<int>(preset.mode)), std::to_string(typeKey), std::to_string(packKey),
                        preset.name, filePath, true, true);
    else
        key = InsertPresetRow(preset, typeKey, static_cast<int>(instrument), soundDesignerKey, packKey, filePath,
                              preset.comment, time, std::to_string(static_cast<int>(preset.mode)), preset.favorite);

    // The names must be in Characteristics before linking, as LinkPresetToCharacteristics gives up
    // when it finds fewer keys than names. It gets false because this method already owns the
    // transaction.
    AddCharacteristics(preset.characteristics);
    LinkPresetToCharacteristics(preset.characteristics, std::to_string(key), false);
    if (transaction != nullptr)
        transaction->commit();
    return key;
}

// The bulk counterpart of AddOrUpdatePreset: it looks names up but does not create them and does
// not note an edit. InsertPacks, InsertTypes, InsertSoundDesigners and InsertCharacteristics
// therefore have to run first with the names of the presets to come.
int CatalogueRecords::RecordPresetRow(const PresetDataId& preset, const std::string& filePath, std::uint64_t time,
                                      bool ownTransaction, bool pathIsCanonical)
{
    if (!Storable(preset, filePath))
        return 0;
    auto transaction = OpenOwnTransaction(ownTransaction);
    if (time == 0)
        time = FileTimeOrNow(filePath);

    // An empty name has no row in these tables, so its key is 0 and the query is saved.
    const int packKey = preset.bank.empty() ? 0
                                            : LookUpKey("SELECT key_id FROM Packs WHERE name = ? AND factory = ?",
                                                        {preset.bank, std::int64_t{preset.factory ? 1 : 0}});
    const int soundDesignerKey =
        preset.soundDesigner.empty()
            ? 0
            : LookUpKey("SELECT key_id FROM Sound_Designers WHERE name = ?", {preset.soundDesigner});
    const int typeKey = preset.type.empty() ? 0 : LookUpKey("SELECT key_id FROM Types WHERE name = ?", {preset.type});

    // pathIsCanonical spares a file system lookup per preset when the caller has resolved the path
    // already. Passing true for an unresolved path would store a spelling that later lookups by
    // canonical path miss.
    const int key = InsertCanonicalRow(preset, typeKey, static_cast<int>(preset.instrument), soundDesignerKey, packKey,
                                       pathIsCanonical ? filePath : canonicalPresetPath(filePath), preset.comment, time,
                                       static_cast<std::int64_t>(preset.mode), preset.favorite);
    LinkPresetToCharacteristics(preset.characteristics, std::to_string(key), false);
    if (transaction != nullptr)
        transaction->commit();
    return key;
}

// Refreshes a known row from its reread file. Name and path are passed empty, which
// UpdatePresetRow takes as "leave the column alone"; pack, designer and type are looked up, not
// created.
void CatalogueRecords::UpdateChangedPreset(const PresetDataId& preset, const std::string& key, std::uint64_t time,
                                           bool ownTransaction)
{
    auto transaction = OpenOwnTransaction(ownTransaction);
    const int packKey = LookUpKey("SELECT key_id FROM Packs WHERE name = ? AND factory = ?",
                                  {preset.bank, std::int64_t{preset.factory ? 1 : 0}});
    const int soundDesignerKey = LookUpKey("SELECT key_id FROM Sound_Designers WHERE name = ?", {preset.soundDesigner});
    const int typeKey = LookUpKey("SELECT key_id FROM Types WHERE name = ?", {preset.type});
    UpdatePresetRow(key, std::to_string(soundDesignerKey), preset.favorite, preset.comment, time,
                    std::to_string(static_cast<int>(preset.mode)), std::to_string(typeKey), std::to_string(packKey), "",
                    "", true, true);
    LinkPresetToCharacteristics(preset.characteristics, key, false);
    if (transaction != nullptr)
        transaction->commit();
}

int CatalogueRecords::InsertPresetRow(const PresetDataId& preset, int typeKey, int instrument, int soundDesignerKey,
                                      int packKey, const std::string& filePath, const std::string& comment,
                                      std::uint64_t time, const std::string& mode, bool favorite)
{
    return InsertCanonicalRow(preset, typeKey, instrument, soundDesignerKey, packKey, canonicalPresetPath(filePath),
                              comment, time, Integer(mode), favorite);
}

// Expects a path that is already resolved. With OR REPLACE, SQLite deletes a row that conflicts on
// a unique column and inserts a new one, so the key may differ from the old row's; the select at
// the end fetches the current one.
int CatalogueRecords::InsertCanonicalRow(const PresetDataId& preset, int typeKey, int instrument, int soundDesignerKey,
                                         int packKey, const std::string& canonical, const std::string& comment,
                                         std::uint64_t time, std::int64_t mode, bool favorite)
{
    mModel.getDatabase().execute(
        "INSERT OR REPLACE INTO Preset_Id (name, type, instrument_key, sound_designer, pack, file_path, "
        "time_last_save, comment, mode, favorite) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {preset.name, std::int64_t{typeKey}, std::int64_t{instrument}, std::int64_t{soundDesignerKey},
         std::int64_t{packKey}, canonical, std::to_string(time), comment, mode, std::int64_t{favorite ? 1 : 0}});
    return LookUpKey("SELECT key_id FROM Preset_Id WHERE file_path = ?", {canonical});
}

// Changes only the columns the caller supplies. An empty text skips its column, so a name cannot
// be blanked through here, whereas the key "0" is not empty and is written as 0. Comment and
// favorite have flags of their own, because an empty comment and false are valid values.
void CatalogueRecords::UpdatePresetRow(const std::string& key, const std::string& soundDesignerKey, bool favorite,
                                       const std::string& comment, std::uint64_t time, const std::string& mode,
                                       const std::string& typeKey, const std::string& packKey, const std::string& name,
                                       const std::string& filePath, bool withComment, bool withFavorite)
{
    std::string sql = "UPDATE Preset_Id SET time_last_save = ?";
    SqlValues values{std::to_string(time)};
    // Adds the column and its value together, which keeps marks and values in the same order
    // whichever columns are skipped. With only typeKey "3" and packKey "5" given and both flags
    // off, the text becomes "SET time_last_save = ?, type = ?, pack = ?" with the values time, 3,
    // 5.
    const auto set = [&](const char* column, SqlValue value) {
        sql += std::string(", ") + column + " = ?";
        values.push_back(std::move(value));
    };
    if (!soundDesignerKey.empty())
        set("sound_designer", Integer(soundDesignerKey));
    if (withFavorite)
        set("favorite", std::int64_t{favorite ? 1 : 0});
    if (withComment)
        set("comment", comment);
    if (!typeKey.empty())
        set("type", Integer(typeKey));
    if (!packKey.empty())
        set("pack", Integer(packKey));
    if (!name.empty())
        set("name", name);
    if (!filePath.empty())
        set("file_path", filePath);
    if (!mode.empty())
        set("mode", Integer(mode));
    sql += " WHERE key_id = ?";
    // Has to be bound last, since its mark ends the statement.
    values.emplace_back(Integer(key));
    mModel.getDatabase().execute(sql, values);
}

void CatalogueRecords::AddCharacteristics(const std::vector<std::string>& names)
{
    if (names.empty())
        return;
    InsertNames(mModel.getDatabase(), "INSERT OR IGNORE INTO Characteristics (name)", names);
}

// Makes the preset's links match names exactly, removing what is not listed and adding what is
// new. An empty list removes the links altogether.
void CatalogueRecords::LinkPresetToCharacteristics(const std::vector<std::string>& names, const std::string& key,
                                                   bool ownTransaction)
{
    auto transaction = OpenOwnTransaction(ownTransaction);
    Database& database = mModel.getDatabase();
    const std::int64_t presetKey = Integer(key);
    if (names.empty())
    {
        database.execute("DELETE FROM Preset_Characteristics WHERE preset_key = ?", {presetKey});
        if (transaction != nullptr)
            transaction->commit();
        return;
    }

    SqlValues nameValues(names.begin(), names.end());
    std::vector<std::string> keys;
    database.execute("SELECT key_id FROM Characteristics WHERE name IN (" + Placeholders(names.size()) + ")",
                     nameValues, textListCallback, &keys);
    // The query gives one key per matching row however often a name is listed, so names must be
    // free of duplicates: "Warm" listed twice yields one key against two names and stops here too.
    // The existing links are then left as they were. The logged line is counted back from
    // __LINE__, so inserting lines between this check and that statement shifts it.
    if (keys.size() != names.size())
    {
        const int line = __LINE__ - 2;
        BrivantLog("database", kLogError, "assert fail  => ", "linkPresetToCharacteristics", "\n",
                   "at file : ", __FILE__, " +", line, "\n", "Some characteristics are missing in the database");
        return;
    }

    // A preset linked to 1, 2 and 3 that should have 2, 3 and 4 loses 1 in this delete and gains 4
    // in the insert below. The preset key is bound first, ahead of the list, to match the order of
    // the marks.
    SqlValues deleteValues{presetKey};
    for (const std::string& characteristic : keys)
        deleteValues.emplace_back(Integer(characteristic));
    database.execute("DELETE FROM Preset_Characteristics WHERE preset_key = ? AND characteristic_key NOT IN (" +
                         Placeholders(keys.size()) + ")",
                     deleteValues);

    std::vector<SqlValues> rows;
    for (const std::string& characteristic : keys)
        rows.push_back({presetKey, Integer(characteristic)});
    InsertRows(database, "INSERT OR IGNORE INTO Preset_Characteristics (preset_key, characteristic_key)", rows);
    if (transaction != nullptr)
        transaction->commit();
}

// The index serves as the row key, and name and version come from the instrument table. Rows
// already present are not refreshed.
void CatalogueRecords::InsertInstruments(const std::set<InstrumentIndex>& instruments)
{
    std::vector<SqlValues> rows;
    for (const InstrumentIndex index : instruments)
        rows.push_back(
            {static_cast<std::int64_t>(index), GetInstrumentName(index), std::to_string(GetInstrumentVersion(index))});
    InsertRows(mModel.getDatabase(), "INSERT OR IGNORE INTO Instruments (key_id, name, version)", rows);
}

void CatalogueRecords::InsertTypes(const std::set<std::string>& names)
{
    InsertNames(mModel.getDatabase(), "INSERT OR IGNORE INTO Types (name)", names);
}

void CatalogueRecords::InsertSoundDesigners(const std::set<std::string>& names)
{
    InsertNames(mModel.getDatabase(), "INSERT OR IGNORE INTO Sound_Designers (name)", names);
}

// The set holds pairs, so one name may appear twice, once as factory and once as user pack, and
// gives two rows.
void CatalogueRecords::InsertPacks(const std::set<std::pair<std::string, bool>>& packs)
{
    std::vector<SqlValues> rows;
    for (const auto& [name, factory] : packs)
        rows.push_back({name, std::int64_t{factory ? 1 : 0}});
    InsertRows(mModel.getDatabase(), "INSERT OR IGNORE INTO Packs (name,factory)", rows);
}

void CatalogueRecords::InsertCharacteristics(const std::set<std::string>& names)
{
    InsertNames(mModel.getDatabase(), "INSERT OR IGNORE INTO Characteristics (name)", names);
}

// Removes the rows and then the file; an empty path leaves the disk alone. Failures are logged
// here and not reported to the caller.
void CatalogueRecords::DeletePreset(const std::string& key, const std::string& filePath)
{
    // The path must be resolved while the file still exists, otherwise the noted spelling could
    // differ from the one a rebuild uses.
    NoteEdited(key, filePath.empty() ? std::string() : canonicalPresetPath(filePath));
    auto transaction = OpenOwnTransaction(true);
    Database& database = mModel.getDatabase();
    const std::int64_t presetKey = Integer(key);
    try
    {
        // Playlist entries are kept and marked with -1 instead of being deleted, so a playlist
        // does not lose the slot.
        database.execute("UPDATE Preset_Playlists SET preset_key = -1 WHERE preset_key = ?", {presetKey});
        database.execute("DELETE FROM Preset_Characteristics WHERE preset_key = ?", {presetKey});
        database.execute("DELETE FROM Preset_Id WHERE key_id = ?", {presetKey});
        // Placed before the commit on purpose: Boost's filesystem_error derives from
        // std::runtime_error, so a failed removal jumps to the handler and the commit is skipped.
        // A file that is already gone is no error, as remove then just returns false.
        if (!filePath.empty())
            boost::filesystem::remove(filePath);
        if (transaction != nullptr)
            transaction->commit();
    }
    catch (const std::runtime_error& error)
    {
        BrivantLog("preset", kLogError, "Failed to remove preset ", key, " with error : ", error.what());
    }
}

// The path is read first because it is stored in the very row that DeletePreset removes.
void CatalogueRecords::DeletePresetByKey(const std::string& key)
{
    DeletePreset(key, GetPresetFilePath(key));
}

// Works for a file the catalogue does not list as well: the key stays empty, so only the path is
// noted, and the file is still removed.
void CatalogueRecords::DeletePresetByPath(const std::string& filePath)
{
    std::string key;
    mModel.getDatabase().execute("SELECT key_id FROM Preset_Id WHERE file_path = ?", {filePath}, textCallback, &key);
    DeletePreset(key, filePath);
}

// Gives an empty path for an unknown key, which DeletePreset takes as "no file to remove".
std::string CatalogueRecords::GetPresetFilePath(const std::string& key)
{
    std::string path;
    mModel.getDatabase().execute("SELECT file_path FROM Preset_Id WHERE key_id = ?", {Integer(key)}, textCallback,
                                 &path);
    return path;
}

// Serves integer columns only, as the value goes through Integer. For keys 4 and 9, column
// favorite and value "1", it runs "SET favorite = ? WHERE key_id IN (?, ?)" with 1, 4, 9; the new
// value must lead the list. The keys go into one statement, not split by kRowsPerStatement.
void CatalogueRecords::SetColumnForKeys(const std::vector<std::string>& keys, const std::string& column,
                                        const std::string& value)
{
    if (keys.empty())
        return;
    SqlValues values{Integer(value)};
    for (const std::string& key : keys)
        values.emplace_back(Integer(key));
    // The column is a fixed name of the program's own.
    mModel.getDatabase().execute(
        "UPDATE Preset_Id SET " + column + " = ? WHERE key_id IN (" + Placeholders(keys.size()) + ")", values);
}

// Stops at the first file that cannot be read or written and returns false; presets handled before
// it keep their new mark in both file and row.
bool CatalogueRecords::SetFavorite(const std::vector<std::string>& keys, bool favorite)
{
    // The file is the lasting copy: a row takes the mark only once its file took it.
    for (const std::string& key : keys)
    {
        const std::string path = GetPresetFilePath(key);
        NoteEdited(key, path);
        PresetData preset;
        if (!LoadPresetFile(path, preset, true))
        {
            BrivantLog("preset", kLogError, "Cannot read preset ", path);
            return false;
        }
        preset.id.favorite = favorite;
        // For a factory preset only the id is handed over to be written, for a user preset the
        // whole loaded data.
        const bool written = preset.id.factory ? WritePresetInfoFile(path, preset.id) : WritePresetFile(path, preset);
        if (!written)
        {
            BrivantLog("preset", kLogError, "Cannot write preset ", path);
            return false;
        }
        SetColumnForKeys({key}, "favorite", favorite ? "1" : "0");
    }
    return true;
}

// Checks everything that can be checked before UpdatePresetInfo changes anything on disk. path and
// soundDesignerKey are set only when it returns true.
bool CatalogueRecords::FindEditedFile(const PresetInfoViewer::InfoFields& fields, const std::string& key,
                                      std::string& path, std::string& soundDesignerKey)
{
    const std::string multiple = PresetInfoViewer::kMultipleSelection;
    std::vector<std::string> row;
    mModel.getDatabase().execute("SELECT file_path, sound_designer FROM Preset_Id WHERE key_id = ?", {Integer(key)},
                                 textListCallback, &row);
    // The callback collects columns into one flat list, so a single row gives exactly two entries:
    // path, then designer key.
    if (row.size() != 2)
    {
        BrivantLog("preset", kLogError, "Preset not found in DB. key_id=", key);
        return false;
    }
    std::string folder;
    if (!Brivant::Resources::getInstance()->FindFile(row[0], folder, false))
    {
        BrivantLog("preset", kLogError, "Preset path not exiting. key_id=", key);
        return false;
    }
    // The new name and bank become parts of a path: they must be plain names.
    if ((fields.name != multiple && !IsValidPresetFileName(fields.name)) ||
        (fields.packName != multiple && !IsValidPresetFileName(fields.packName)))
    {
        BrivantLog("preset", kLogError, "Invalid preset or bank name for key_id=", key);
        return false;
    }
    // The stored path is relative to the folder that FindFile reported, so the two are joined as
    // plain text.
    path = folder + row[0];
    soundDesignerKey = row[1];
    return true;
}

// Returns the path the preset now has, or an empty text when the write failed, in which case the
// file at path has not been removed.
std::string CatalogueRecords::WriteEditedFile(const std::string& path, const PresetData& preset, bool moved)
{
    const PresetDataId& id = preset.id;
    fs::path target = path;
    if (moved)
    {
        // A user preset "Glass" moved to bank "Pads" goes to <database
        // folder>/<instrument>/User/Pads/Glass. The name is used as the file name without an
        // extension.
        const fs::path bankFolder = fs::path(mModel.getDatabaseFolder()) / GetInstrumentFullName(id.instrument) /
                                    (id.factory ? "Factory" : "User") / id.bank;
        try
        {
            fs::create_directories(bankFolder);
        }
        catch (const std::exception& error)
        {
            // Only logged: if the folder is really missing, the write below fails and reports it
            // through the empty result.
            BrivantLog("preset", kLogError, error.what());
        }
        target = bankFolder / id.name;
    }
    // Written through a temporary file beside the target; the row follows only a file that took the edits.
    if (!WritePresetFile(target.string(), preset))
    {
        BrivantLog("preset", kLogError, "Cannot write preset ", target.string());
        return {};
    }
    // The old file goes only after the new one is seen on disk, so a failed move does not lose the
    // preset. Without a move, target and path are the same file, and removing it would delete what
    // was just written.
    if (moved && fs::exists(target))
    {
        try
        {
            fs::remove(path);
        }
        catch (const std::exception& error)
        {
            BrivantLog("preset", kLogError, error.what());
        }
    }
    return target.string();
}

// Carries the info panel's edits through to file, selection and row, in that order. It returns
// early, with the row's own columns unchanged, when the file cannot be found, read or written.
void CatalogueRecords::UpdatePresetInfo(PresetInfoViewer::InfoFields& fields, const std::string& key,
                                        bool updateComment, bool updateCharacteristics, PresetBrowser* browser)
{
    const std::string multiple = PresetInfoViewer::kMultipleSelection;
    NoteEdited(key, "");
    std::string file;
    std::string rowSoundDesigner;
    if (!FindEditedFile(fields, key, file, rowSoundDesigner))
        return;
    fs::path path = file;
    // With differing designers in the selection the row keeps its own key; otherwise the name is
    // looked up and created if new.
    const std::string soundDesignerKey =
        fields.soundDesigner == multiple ? rowSoundDesigner : std::to_string(GetSoundDesignerKey(fields.soundDesigner));
    std::vector<std::string> characteristics;
    // The characteristics written to the file come from the links in the database, so the caller
    // has to update those links before calling with updateCharacteristics.
    mModel.getDatabase().execute("SELECT c.name FROM Characteristics c INNER JOIN Preset_Characteristics pc ON "
                                 "pc.characteristic_key = c.key_id WHERE pc.preset_key = ?",
                                 {Integer(key)}, textListCallback, &characteristics);

    PresetData preset;
    if (!LoadPresetFile(path.string(), preset, true))
        return;
    // Must be settled before the rename, while both paths still resolve to the existing file;
    // afterwards the old path could no longer be compared.
    const bool selected = canonicalPresetPath(path.string()) == canonicalPresetPath(mModel.getSelectedFilePath());

    // The rename stays within the folder. A change of bank is handled later by WriteEditedFile,
    // which starts from the renamed file.
    if (fields.name != multiple && fields.name != path.filename().string())
    {
        const fs::path renamed = path.parent_path() / fields.name;
        fs::rename(path, renamed);
        path = renamed;
    }
    fields.filePath = path.string();

    const bool moved = ApplyInfoFields(fields, updateComment, updateCharacteristics, characteristics, preset.id);
    const PresetDataId& id = preset.id;
    const std::string target = WriteEditedFile(path.string(), preset, moved);
    if (target.empty())
        return;
    if (selected)
    {
        mModel.setSelection(id, target, -1);
        if (browser != nullptr)
            browser->GetPresetManager().SetCurrentPresetDataId(id);
    }

    // Read after the write, so the row holds the time of the file as it now is.
    boost::system::error_code error;
    const std::time_t modified = fs::last_write_time(target, error);
    const std::uint64_t time = error ? id.timestamp : static_cast<std::uint64_t>(modified);
    const bool withFavorite = fields.favorite != multiple;
    // Type and pack are taken from the ids in fields, not looked up from the names, so ids and
    // names must agree. Fields that differ in the selection become empty texts and leave their
    // columns unchanged.
    UpdatePresetRow(key, soundDesignerKey, fields.favorite == "1", fields.comment, time,
                    std::to_string(static_cast<int>(id.mode)), fields.typeId == multiple ? "" : fields.typeId,
                    fields.packId == multiple ? "" : fields.packId, fields.name == multiple ? "" : fields.name, target,
                    updateComment, withFavorite);
}

// Drops names no preset refers to any more. Run it after presets and links have been removed,
// since those rows decide what counts as used.
void CatalogueRecords::RemoveUnusedEntries(bool ownTransaction)
{
    auto transaction = OpenOwnTransaction(ownTransaction);
    // The pack named User stays even while no preset is in it.
    DeleteUnused("Packs", "pack", "Preset_Id", "name != 'User'");
    DeleteUnused("Types", "type", "Preset_Id", "");
    // SQLite ignores case in table names, so this is the same table as Sound_Designers above.
    DeleteUnused("Sound_designers", "sound_designer", "Preset_Id", "");
    DeleteUnused("Characteristics", "characteristic_key", "Preset_Characteristics", "");
    if (transaction != nullptr)
        transaction->commit();
}

// With packs 1, 2 and 3 and presets holding pack 0 and 2, packs 1 and 3 go, subject to the extra
// condition. The column must not hold NULL: a single NULL in the subquery keeps NOT IN from being
// true, and nothing would be deleted. InsertCanonicalRow stores 0 for a missing name, which avoids
// this.
void CatalogueRecords::DeleteUnused(const std::string& table, const std::string& column, const std::string& source,
                                    const std::string& extra)
{
    // Table, column and condition are fixed texts of the program's own.
    std::string sql =
        "DELETE FROM " + table + " WHERE key_id NOT IN (SELECT DISTINCT " + column + " FROM " + source + ")";
    if (!extra.empty())
        sql += " AND " + extra;
    mModel.getDatabase().execute(sql);
}

} // namespace Brivant::JuceBrivantLib

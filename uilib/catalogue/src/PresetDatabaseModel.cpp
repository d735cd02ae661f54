/*
 * Opens the preset catalogue, brings its schema up to date and keeps what a preset browser needs
 * between calls: the result rows, the selected preset and an index waiting to be applied. The
 * constructor works in a fixed order: version check, then tables or indexes, then instruments, as
 * each step relies on what the one before left in the file. The SQL goes through mDatabase, while
 * the selection methods work on members alone. A chosen index passes through setPendingIndex first
 * and becomes the selection in applyPendingIndex, which checks it again against the rows held by
 * then.
 */
#include "catalogue/PresetDatabaseModel.h"

#include <iostream>

#include "presetfiles/InstrumentTable.h"
#include "foundation/Resources.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
// Used twice in the constructor: when the connection is opened and again after the file has been
// made anew.
constexpr std::int32_t kBusyTimeoutMs = 1000;

// One step of createTables: the label is printed before the statement runs, and the word "success"
// completes the line.
struct TableStatement
{
    const char* label;
    const char* sql;
};

// Some tables refer to tables further down, such as Preset_Characteristics to Preset_Id; SQLite
// does not look for the referenced table when it runs CREATE TABLE, so the order is free. The
// unique pairs carry rules of their own: a pack name may occur once with factory 0 and once with
// factory 1, and a preset holds a given characteristic at most once.
const TableStatement kTables[] = {
    {"Creating table Status : ",
     "CREATE TABLE IF NOT EXISTS `Status` (`name` TEXT NOT NULL, `value` TEXT NOT NULL, `timestamp` TEXT NOT NULL, "
     "PRIMARY KEY(name))"},
    {"Creating table Characteristics : ",
     "CREATE TABLE IF NOT EXISTS `Characteristics` (`key_id` INTEGER, `name` TEXT UNIQUE NOT NULL, "
     "PRIMARY KEY(key_id))"},
    {"Creating table Instruments : ",
     "CREATE TABLE IF NOT EXISTS `Instruments` (`key_id` INTEGER, `name` TEXT NOT NULL, `version` TEXT NOT NULL, "
     "PRIMARY KEY(key_id))"},
    {"Creating table Packs : ",
     "CREATE TABLE IF NOT EXISTS `Packs` (`key_id` INTEGER, `name` TEXT NOT NULL, `factory` INTEGER DEFAULT 0, "
     "PRIMARY KEY(key_id), CONSTRAINT `uc_Pack` UNIQUE (name,factory))"},
    {"Creating table Preset_Characteristics : ",
     "CREATE TABLE IF NOT EXISTS `Preset_Characteristics` (`key_id` INTEGER NOT NULL, `preset_key` INTEGER, "
     "`characteristic_key` INTEGER, PRIMARY KEY(key_id), FOREIGN KEY(`preset_key`) REFERENCES `Preset_Id`(`key_id`), "
     "FOREIGN KEY(`characteristic_key`) REFERENCES `Characteristics`(`key_id`), "
     "CONSTRAINT `uc_Preset_Char` UNIQUE (preset_key,characteristic_key))"},
    {"Creating table Preset_Id : ",
     "CREATE TABLE IF NOT EXISTS `Preset_Id` (`key_id` INTEGER, `name`\tTEXT NOT NULL, `type`\tINTEGER NOT NULL, "
     "`instrument_key` INTEGER NOT NULL, `sound_designer` INTEGER NOT NULL, `rating` REAL NOT NULL DEFAULT 0.0, "
     "`pack`\tINTEGER NOT NULL, `comment` TEXT NOT NULL DEFAULT '', `file_path` TEXT UNIQUE NOT NULL, "
     "`time_last_save` TEXT NOT NULL, `favorite`\tINTEGER DEFAULT 0, `mode`\tINTEGER DEFAULT 0, "
     "PRIMARY KEY(key_id), FOREIGN KEY(`instrument_key`) REFERENCES `Instruments` ( `key_id` ))"},
    {"Creating table Sound_Designers : ",
     "CREATE TABLE IF NOT EXISTS `Sound_Designers` (`key_id` INTEGER, `name` TEXT UNIQUE NOT NULL, "
     "PRIMARY KEY(key_id))"},
    {"Creating table Types : ",
     "CREATE TABLE IF NOT EXISTS `Types` (`key_id` INTEGER, `name` TEXT UNIQUE NOT NULL, PRIMARY KEY(key_id))"},
    {"Creating table Preset_Playlists : ",
     "CREATE TABLE IF NOT EXISTS `Preset_Playlists` (`key_id` INTEGER NOT NULL, `preset_key` INTEGER DEFAULT -1, "
     "`playlist_key` INTEGER, `idx` INTEGER DEFAULT 0, PRIMARY KEY(key_id), "
     "FOREIGN KEY(`preset_key`) REFERENCES `Preset_Id`(`key_id`), "
     "FOREIGN KEY(`playlist_key`) REFERENCES `Playlists`(`key_id`))"},
    {"Creating table Playlists : ",
     "CREATE TABLE IF NOT EXISTS `Playlists` (`key_id` INTEGER, `name` TEXT NOT NULL DEFAULT '', "
     "`idx` INTEGER DEFAULT 0, `instrument_id` INTEGER DEFAULT 0, `factory` INTEGER DEFAULT 0, PRIMARY KEY(key_id))"},
};

// The columns that the filters and joins look presets up by (the file path and the name pairs are
// unique, so indexed already). Run at every open, so that older files get them too. The instrument
// key has none: nearly every preset has one of the served keys, and a look-up through an index on
// it costs more than reading the table; the sound designer has none: only the rebuild's clean-up
// would use it, and every recorded preset would pay for it.
const char* const kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS `Preset_Id_type` ON `Preset_Id` (`type`)",
    "CREATE INDEX IF NOT EXISTS `Preset_Id_pack` ON `Preset_Id` (`pack`)",
    "CREATE INDEX IF NOT EXISTS `Preset_Characteristics_characteristic_key` ON `Preset_Characteristics` "
    "(`characteristic_key`)",
    "CREATE INDEX IF NOT EXISTS `Preset_Playlists_playlist_key` ON `Preset_Playlists` (`playlist_key`)",
    "CREATE INDEX IF NOT EXISTS `Preset_Playlists_preset_key` ON `Preset_Playlists` (`preset_key`)",
    // A playlist is found by its instrument and number: without it, the slots of one playlist are a
    // scan of every playlist's slots.
    "CREATE INDEX IF NOT EXISTS `Playlists_instrument_idx` ON `Playlists` (`instrument_id`, `idx`)",
};
} // namespace

// The file's user version decides whether its contents are kept. A number below
// kCatalogueUserVersion but not 0 means an older layout, which is discarded; an equal or higher
// number leaves the file as it is.
PresetDatabaseModel::PresetDatabaseModel(const std::string& databasePath,
                                         const std::vector<std::string>& instrumentNames,
                                         const std::string& multiInstrumentName,
                                         const SqliteLibraryLocation& location)
    : mMultiInstrumentName(multiInstrumentName), mDatabase(databasePath, kBusyTimeoutMs, location),
      mDatabasePath(databasePath)
{
    const std::int32_t version = mDatabase.getUserVersion();
    if (version < kCatalogueUserVersion)
    {
        // SQLite gives 0 for a file that was never stamped, which includes a new one, so there is
        // no old layout to throw away.
        if (version != 0)
        {
            mDatabase.ReCreateDatabase();
            // A busy timeout belongs to a connection, not to the file, so it is set again once the
            // database has been recreated.
            mDatabase.setBusyTimeout(kBusyTimeoutMs);
        }
        // Stamped after the recreation, because the new file starts at 0 again and would lose a
        // number written earlier.
        mDatabase.setUserVersion(kCatalogueUserVersion);
    }
    // Counted after the version check, so a file that was just recreated comes out as 0 and gets
    // its tables. createTables adds the indexes itself, hence the either-or.
    if (CountTables() == 0)
        createTables();
    else
        createIndexes();
    addInstruments(instrumentNames, multiInstrumentName);
}

// Repeating this on an indexed file changes nothing, thanks to IF NOT EXISTS. The tables must
// exist by then.
void PresetDatabaseModel::createIndexes()
{
    for (const char* index : kIndexes)
        mDatabase.execute(index);
}

PresetDatabaseModel::~PresetDatabaseModel() = default;

std::uint64_t PresetDatabaseModel::CountTables()
{
    return mDatabase.queryNumber("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'");
}

// The pending index points into mResultRows, so it goes with them. The selection stays, since it
// holds its own preset and path.
void PresetDatabaseModel::clearResults()
{
    mResultRows.clear();
    mPendingIndex = -1;
}

// A preset with instrument 0 or without a file path is ignored, and then the old selection and the
// pending index both remain. The index is stored unchecked; applyPendingIndex checks its range
// beforehand.
void PresetDatabaseModel::setSelection(const PresetDataId& preset, const std::string& filePath, std::int32_t index)
{
    if (preset.instrument == 0 || filePath.empty())
        return;
    mSelectedPreset = preset;
    mSelectedFilePath = filePath;
    mSelectedIndex = index;
    mPendingIndex = -1;
}

// Uses up the pending index whether or not it fits: a second call in a row returns -1.
std::int32_t PresetDatabaseModel::applyPendingIndex()
{
    // Copied first, because setSelection resets mPendingIndex before the value is returned.
    const std::int32_t index = mPendingIndex;
    std::int32_t result = -1;
    if (index >= 0 && index < getNumResults())
    {
        const PresetResultRow& row = mResultRows[static_cast<std::size_t>(index)];
        setSelection(row.preset, row.filePath, index);
        result = index;
    }
    mPendingIndex = -1;
    return result;
}

// Returns the preset's name without selecting it yet. With 3 rows, index 2 is accepted while 3 and
// -1 give an empty string and leave an earlier pending index in place.
std::string PresetDatabaseModel::setPendingIndex(std::int32_t index)
{
    if (index < 0 || index >= getNumResults())
        return {};
    mPendingIndex = index;
    return mResultRows[static_cast<std::size_t>(index)].preset.name;
}

// The name is the primary key of Status, so a second write under the same name replaces the value
// and its timestamp.
std::int32_t PresetDatabaseModel::writeStatus(const std::string& name, const std::string& value)
{
    return mDatabase.execute("INSERT OR REPLACE INTO Status (name, value, timestamp) VALUES (?, ?, ?)",
                             {name, value, Database::getTimestampText()});
}

// The outputs are overwritten in any case: a name with no row gives an empty value and timestamp
// 0, so the returned code alone does not tell whether it was found.
std::int32_t PresetDatabaseModel::readStatus(const std::string& name, std::string& value, std::uint64_t& timestamp)
{
    std::pair<std::string, std::uint64_t> status{"", 0};
    const std::int32_t result =
        mDatabase.execute("SELECT value, timestamp FROM Status WHERE name = ?", {name}, statusCallback, &status);
    value = status.first;
    timestamp = status.second;
    return result;
}

std::string PresetDatabaseModel::getDatabaseFolder() const
{
    return GetParentFolder(mDatabasePath);
}

// Joins the keys for use as a list: "3" and "7" become "3,7", and no keys give an empty string.
std::string PresetDatabaseModel::getInstrumentKeyList() const
{
    std::string list;
    for (const std::string& key : mInstrumentKeys)
        list += (list.empty() ? "" : ",") + key;
    return list;
}

// Replaces the served instruments rather than adding to them: the keys are cleared first, so an
// empty name list leaves none.
void PresetDatabaseModel::addInstruments(const std::vector<std::string>& instrumentNames,
                                         const std::string& multiInstrumentName)
{
    mInstrumentKeys.clear();
    mMultiInstrumentName = multiInstrumentName;
    if (instrumentNames.empty())
        return;

    std::cout << "Adding Instruments : ";
    for (const std::string& name : instrumentNames)
    {
        const InstrumentIndex index = GetInstrumentIndexFromName(name);
        const unsigned int version = GetInstrumentVersion(index);
        // A name with version 0 gets no row. The key is the instrument index, and OR IGNORE keeps
        // a row that already has that key, together with its stored version.
        if (version != 0 && !name.empty())
            mDatabase.execute("INSERT OR IGNORE INTO Instruments (key_id, name, version) VALUES (?, ?, ?)",
                              {static_cast<std::int64_t>(index), name, std::to_string(version)});
    }
    std::cout << "success" << std::endl;

    std::string sql = "SELECT key_id FROM Instruments WHERE name IN (";
    SqlValues values;
    for (const std::string& name : instrumentNames)
    {
        // One placeholder for each name, three names giving "?, ?, ?". Testing values works
        // because the name is appended to it after the text.
        sql += values.empty() ? "?" : ", ?";
        values.emplace_back(name);
    }
    sql += ")";
    // Keys come back from the table, not from the loop above, so a name without a row adds no key.
    mDatabase.execute(sql, values, textListCallback, &mInstrumentKeys);
}

// Tables and indexes are made in one transaction and appear together at COMMIT; SQLite can roll
// back CREATE statements like any other write.
void PresetDatabaseModel::createTables()
{
    mDatabase.execute("BEGIN");
    try
    {
        bool first = true;
        for (const TableStatement& table : kTables)
        {
            if (!first)
                std::cout.flush();
            first = false;
            std::cout << table.label;
            mDatabase.execute(table.sql);
            std::cout << "success" << std::endl;
        }
        std::cout.flush();
        createIndexes();
        mDatabase.execute("COMMIT");
    }
    catch (const std::runtime_error&)
    {
        // Ends the line that the last label left open. The rethrow after the rollback keeps the
        // constructor from going on to addInstruments.
        std::cout << "fail" << std::endl;
        mDatabase.execute("ROLLBACK");
        throw;
    }
}

// Dropping a table removes its indexes too, and createTables makes both again. The new Instruments
// table has no rows until addInstruments runs, and mInstrumentKeys is not touched here.
void PresetDatabaseModel::dropAllTables()
{
    for (const char* table : {"Preset_Characteristics", "Characteristics", "Preset_Id", "Instruments", "Packs",
                              "Sound_Designers", "Types", "Status", "Playlists", "Preset_Playlists"})
        mDatabase.execute(std::string("DROP TABLE ") + table);
    createTablesIfNone();
}

// A single existing table is enough to make this do nothing; it does not complete a partial set.
void PresetDatabaseModel::createTablesIfNone()
{
    if (CountTables() == 0)
        createTables();
}
} // namespace Brivant::JuceBrivantLib

#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "presetfiles/PresetData.h"
#include "catalogue/Database.h"

namespace Brivant::JuceBrivantLib
{
/** One row of a result list: the preset's identity, its catalogue key and its file path. */
struct PresetResultRow
{
    PresetDataId preset;
    std::int32_t key = 0;
    std::string filePath;
    /** The full path a playlist item names whose preset the catalogue does not hold; empty otherwise. */
    std::string missingPath = {};

    /** The row's identity. */
    const PresetDataId& getPresetDataId() const { return preset; }
    /** The row's file path; empty for an emptied playlist entry. */
    const std::string& getFilePath() const { return filePath; }
};

/** The catalogue's user version. */
constexpr std::int32_t kCatalogueUserVersion = 8;

/**
    The catalogue in memory: the selected preset, the pending and selected row indexes, the current
    result rows, the keys of the served instruments and the connection. Neither copied nor moved.
*/
class PresetDatabaseModel
{
public:
    /** Opens the catalogue (DatabaseError when it cannot), upgrades an old file and enters the instruments. */
    PresetDatabaseModel(const std::string& databasePath, const std::vector<std::string>& instrumentNames,
                        const std::string& multiInstrumentName,
                        const SqliteLibraryLocation& location = SqliteLibraryLocation());
    ~PresetDatabaseModel();
    PresetDatabaseModel(const PresetDatabaseModel&) = delete;
    PresetDatabaseModel& operator=(const PresetDatabaseModel&) = delete;

    /** Empties the result rows and forgets the pending row; the selection stays. */
    void clearResults();
    /** Makes the preset the selection; ignored for instrument 0 or an empty path. */
    void setSelection(const PresetDataId& preset, const std::string& filePath, std::int32_t index);
    /** No preset selected: a default identity, no path, no row. */
    void clearSelection()
    {
        mSelectedPreset = PresetDataId();
        mSelectedFilePath.clear();
        mSelectedIndex = -1;
    }
    /** Selects the pending row when it is valid and returns its index (-1 otherwise); no row is pending afterwards. */
    std::int32_t applyPendingIndex();

    /** Inserts or replaces a Status row, stamped with the current time. */
    std::int32_t writeStatus(const std::string& name, const std::string& value);
    /** Reads a Status row; a missing row gives "" and 0 with result 0. */
    std::int32_t readStatus(const std::string& name, std::string& value, std::uint64_t& timestamp);

    /** The connection. */
    Database& getDatabase() { return mDatabase; }
    /**
        Held by each write transaction that the message thread and the rebuild task open on the one
        connection while the other may write too, so that neither's statements fall into the other's
        transaction.
    */
    std::mutex& getWriteTurn() { return mWriteTurn; }
    /** The folder of the catalogue file: the root of the preset folders. */
    std::string getDatabaseFolder() const;
    /** The instrument keys joined with ",". */
    std::string getInstrumentKeyList() const;
    /** The instrument keys, as texts. */
    const std::vector<std::string>& getInstrumentKeys() const { return mInstrumentKeys; }

    /** Enters the instruments of the instrument table that the names give and collects their keys. */
    void addInstruments(const std::vector<std::string>& instrumentNames, const std::string& multiInstrumentName);
    /** Creates the ten tables and their indexes in one transaction. */
    void createTables();
    /** Creates the indexes that the tables lack. */
    void createIndexes();
    /** Drops every table, then creates them again when none is left. */
    void dropAllTables();
    /** Creates the tables when the file has none. */
    void createTablesIfNone();

    /** The current result rows. */
    std::vector<PresetResultRow>& getResultRows() { return mResultRows; }
    /** The number of result rows. */
    std::int32_t getNumResults() const { return static_cast<std::int32_t>(mResultRows.size()); }
    /** The selected row, -1 when none. */
    std::int32_t getSelectedIndex() const { return mSelectedIndex; }
    /** The pending row, -1 when none. */
    std::int32_t getPendingIndex() const { return mPendingIndex; }
    /** Makes a valid row pending and returns its preset name; otherwise changes nothing and returns "". */
    std::string setPendingIndex(std::int32_t index);
    /** Forgets the pending row; the rows and the selection stay. */
    void clearPendingIndex() { mPendingIndex = -1; }
    /** The multi-instrument name. */
    std::string getMultiInstrumentName() const { return mMultiInstrumentName; }
    /** The selected preset. */
    const PresetDataId& getSelectedPreset() const { return mSelectedPreset; }
    /** The selected preset's file path. */
    const std::string& getSelectedFilePath() const { return mSelectedFilePath; }

private:
    friend class PresetBrowserController;

    std::uint64_t CountTables();

    PresetDataId mSelectedPreset;
    std::int32_t mSelectedIndex = -1;
    std::int32_t mPendingIndex = -1;
    std::vector<PresetResultRow> mResultRows;
    std::vector<std::string> mInstrumentKeys;
    std::string mMultiInstrumentName;
    std::string mSelectedFilePath;
    Database mDatabase;
    std::string mDatabasePath;
    std::mutex mWriteTurn;
};
} // namespace Brivant::JuceBrivantLib

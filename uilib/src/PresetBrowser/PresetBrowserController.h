#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Preset/PresetData.h"

namespace Brivant::JuceBrivantLib
{
/**
    The preset catalogue's controller as the preset store uses it: it records saved presets and
    answers lookups by identity, name and pack. This version keeps its catalogue in memory for the
    life of the object: the database path is kept but not opened, the instrument names are not used.
*/
class PresetBrowserController
{
public:
    PresetBrowserController(const std::string& databasePath, const std::vector<std::string>& instrumentNames,
                            const std::string& multiInstrumentName, bool updateAtStart, bool asynchronous);
    virtual ~PresetBrowserController();
    PresetBrowserController(const PresetBrowserController&) = delete;
    PresetBrowserController& operator=(const PresetBrowserController&) = delete;

    /** Records the preset file at filePath (replacing the row of that path); returns its key. */
    virtual int addOrUpdatePreset(const PresetDataId& preset, const std::string& filePath, std::uint64_t time,
                                  bool ownTransaction);
    /** The file of the preset with that name, instrument and pack; empty when there is none. */
    virtual std::string findPresetFile(const PresetDataId& preset);
    /** True when some preset has this name, whatever its pack or instrument. */
    virtual bool findPresetFileByName(const std::string& name);
    /** True when some preset uses this pack. */
    virtual bool packExists(const std::string& pack);

    /** Runs the result queries again so that newly recorded presets appear. */
    void refresh();

    /** The catalogue file's path. */
    const std::string& GetDatabasePath() const { return mDatabasePath; }

private:
    struct Row
    {
        int key;
        PresetDataId preset;
        std::string filePath;
    };

    std::string mDatabasePath;
    std::vector<Row> mRows;
    int mNextKey = 1;
};
} // namespace Brivant::JuceBrivantLib

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "presetfiles/PresetData.h"
#include "catalogue/PresetDatabaseModel.h"

namespace Brivant::JuceBrivantLib
{
/**
    What the preset menus, the combo boxes and the preset store look up in the catalogue: preset
    lists by kind, pack, type and instrument, the names in use, one preset's record, whether a
    preset or a pack exists. Every answer is read when asked.

    Threads: the message thread only. It keeps no state of its own; its statements go through the
    model's connection. Neither copied nor moved.
*/
class CatalogueLookups
{
public:
    explicit CatalogueLookups(PresetDatabaseModel& model);
    CatalogueLookups(const CatalogueLookups&) = delete;
    CatalogueLookups& operator=(const CatalogueLookups&) = delete;

    /** The type names of the presets of a pack (any when empty), factory mode, kind and instrument. */
    std::vector<std::string> GetTypeList(int kind, const std::string& packName, int factoryMode, int instrument);
    /** The presets of a pack and type (any when empty), factory mode, kind and instrument, by type. */
    std::vector<PresetDataId> GetPresetListByPackAndType(int kind, const std::string& packName, int factoryMode,
                                                         const std::string& typeName, int instrument);
    /** The presets of a kind and instrument, by name. */
    std::vector<PresetDataId> GetPresetList(int kind, int instrument);
    /** The file of the preset with that name, instrument and pack; empty when there is none. */
    std::string FindPresetFile(const PresetDataId& preset);
    /** True when some preset has this name. */
    bool FindPresetFileByName(const std::string& name);
    /** True when a pack of that name exists. */
    bool PackExists(const std::string& pack);
    /** One preset's record with its characteristics; a default identity for an unknown key. */
    PresetDataId GetPresetRow(std::uint32_t key);
    /** Appends the names of the characteristics of the presets whose keys the comma-separated list gives. */
    void GetCharacteristicsOfPresets(const std::string& keys, std::vector<std::string>& names);
    /** The pack names used by presets (factory mode 0 factory, 1 user, else all). */
    std::vector<std::string> GetPackNames(int factoryMode, int kind, int instrument);
    /** The type names used by presets. */
    std::vector<std::string> GetTypeNames(int kind, int instrument);
    /** The names of table that presets of a kind and instrument use through keyColumn, filtered when asked. */
    std::vector<std::string> GetUsedNames(const std::string& table, int kind, int instrument,
                                          const std::string& keyColumn, const std::string& filterColumn,
                                          const std::string& filterValue);
    /** Every pack name (factory mode 0 factory, 1 user, else all). */
    std::vector<std::string> GetPackNameList(int factoryMode);
    /** Every type name. */
    std::vector<std::string> GetTypeNameList();
    /** The name of the instrument with that key; empty when unknown. */
    std::string GetInstrumentName(int instrumentKey);
    /** Appends every characteristic's name, by name. */
    void GetCharacteristicNames(std::vector<std::string>& names);

private:
    PresetDatabaseModel& mModel;
};
} // namespace Brivant::JuceBrivantLib

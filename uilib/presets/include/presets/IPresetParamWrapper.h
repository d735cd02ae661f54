#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "presetfiles/PresetData.h"

namespace Brivant::JuceBrivantLib
{
class IPresetManager;

/** A preset manager's link to the parameter values: reads them into presets and writes presets back. */
class IPresetParamWrapper
{
public:
    /** manager: the manager whose current preset the wrapper reads. */
    explicit IPresetParamWrapper(IPresetManager* manager) : mPresetManager(manager) {}
    virtual ~IPresetParamWrapper() = default;
    IPresetParamWrapper(const IPresetParamWrapper&) = delete;
    IPresetParamWrapper& operator=(const IPresetParamWrapper&) = delete;

    /** Called at the start of every LoadPreset. */
    virtual void OnBeforeLoadPreset() {}
    /** Called at the start of every SavePreset and ExportPresets. */
    virtual void OnBeforeSavePreset() {}
    /** Writes the preset's value of one parameter into the parameter layer. */
    virtual void ApplyParameter(const PresetData& preset, std::uint32_t id) = 0;
    /** Writes one parameter's current value into the preset. */
    virtual void StoreParameter(PresetData& preset, std::uint32_t id) = 0;
    /** The parameter's name, its key in presets. */
    virtual std::string GetParameterName(std::uint32_t id) = 0;
    /** The group the parameter belongs to; -1 for none. */
    virtual std::int32_t GetParameterGroup(std::uint32_t id) = 0;
    /** The parameters of one slot. */
    virtual std::vector<std::uint32_t> GetParameterIds(unsigned int slot) = 0;

    /** Applies every parameter of the slot (slot 0 for a Single of the host) from preset. */
    void ApplyPreset(const PresetData& preset, unsigned int slot);
    /** The manager's current preset with the live values of the slot's parameters. */
    PresetData CaptureCurrentPreset(unsigned int slot);
    /** A preset of default identity holding the live values of one group. */
    PresetData CaptureGroup(std::int32_t group, unsigned int slot);
    /** Gives group `to` the live values of group `from` on the slot. */
    bool CopyGroupParameters(std::int32_t fromGroup, std::int32_t toGroup, unsigned int slot);
    /** Applies a stored preset's values to one group of the slot. */
    bool LoadPresetIntoGroup(const PresetDataId& preset, std::int32_t group, unsigned int slot);

    /** The manager the wrapper belongs to. */
    IPresetManager* GetPresetManager() const { return mPresetManager; }

protected:
    IPresetManager* mPresetManager;
};

/** The ids of wrapper's slot parameters whose group is group, in the wrapper's order. */
std::vector<std::uint32_t> GetGroupParameterIds(IPresetParamWrapper& wrapper, std::int32_t group, unsigned int slot);
} // namespace Brivant::JuceBrivantLib

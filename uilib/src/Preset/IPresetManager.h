#pragma once

#include <string>

#include "Preset/PresetData.h"

namespace Brivant::JuceBrivantLib
{
/** The preset store's manager: the current preset with its modified mark. */
class IPresetManager
{
public:
    /** The current preset and whether it has unsaved changes. */
    struct SPresetState
    {
        PresetData preset;
        bool modified = false;
    };

    IPresetManager() = default;
    virtual ~IPresetManager() = default;
    IPresetManager(const IPresetManager&) = delete;
    IPresetManager& operator=(const IPresetManager&) = delete;

    /** The version text of an instrument's presets. */
    virtual std::string GetInstrumentVersionString(InstrumentIndex instrument);

protected:
    SPresetState mState;
};
} // namespace Brivant::JuceBrivantLib

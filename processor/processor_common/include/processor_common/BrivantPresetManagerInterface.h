#pragma once

#include <juce_core/juce_core.h>

namespace Brivant
{
class BrivantPreset;

/**
    What a preset object reports its changes to and asks about attribute keys. The bare interface
    is a valid manager: notifications do nothing, no key holds several values, every key is saved.
*/
class BrivantPresetManagerInterface
{
public:
    /** An attribute was set with notification requested. */
    virtual void PresetAttributesChanged(BrivantPreset* preset) {}
    /** The preset's name changed. */
    virtual void PresetNameChanged(BrivantPreset* preset) {}
    /** The preset was saved. */
    virtual void PresetSaved(BrivantPreset* preset) {}
    /** The preset's file was read. */
    virtual void PresetLoaded(BrivantPreset* preset) {}
    /** The preset's file was removed. */
    virtual void PresetRemoved(BrivantPreset* preset) {}
    /** The preset's file was moved. */
    virtual void PresetMoved(BrivantPreset* preset) {}
    /** Whether the key may hold several values. */
    virtual bool IsAMultipleValueKey(const juce::String& key) const { return false; }
    /** Whether attributes under the key are written on save. */
    virtual bool keyCanBeSaved(const juce::String& key) const { return true; }

    virtual ~BrivantPresetManagerInterface() = default;
};
} // namespace Brivant

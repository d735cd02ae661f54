#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace Brivant
{
/**
    The attribute keys a preset manager knows: per key whether it may hold several values, is a
    user value, is a sort key and is written on save, the values it can take, and the keys
    registered for default filter positions.
*/
class BrivantPresetKeys
{
public:
    /** Flag bits of AddKey. */
    static constexpr int kMultipleValues = 1;
    static constexpr int kUserValue = 2;
    static constexpr int kSortKey = 4;
    /** Written into the preset file on save. */
    static constexpr int kSavable = 8;

    /** Registers a key; a key added again keeps its first flags. A position of 0 or more makes it that filter default. */
    void AddKey(const juce::String& key, int flags, int filterPosition);
    /** Appends a value to a registered key's values. */
    void AddValue(const juce::String& key, const juce::String& value);
    /** Whether a registered key may hold several values. */
    bool IsAMultipleValueKey(const juce::String& key) const;
    /** Whether a registered key is a user value. */
    bool IsAUserValueKey(const juce::String& key) const;
    /** Whether the key is a sort key. */
    bool IsASortKey(const juce::String& key) const;
    /** Whether attributes under the key are written on save (true for unregistered keys). */
    bool keyCanBeSaved(const juce::String& key) const;
    /** Replaces values by the key's values when the key is registered. */
    void GetValues(const juce::String& key, juce::StringArray& values) const;
    /** The number of registered keys. */
    int GetKeyNumber() const;
    /** The key at a position in key order (0 or below: the first); empty past the last. */
    juce::String GetKeyNmr(int index) const;
    /** Appends every key in key order. */
    void GetKeys(juce::StringArray& keys) const;
    /** The key's position in key order, or -1. */
    int GetKeyRow(const juce::String& key) const;
    /** The key registered for a filter position, else an empty string. */
    juce::String GetFilterDefault(int position) const;

private:
    static bool Flag(const std::map<juce::String, bool>& flags, const juce::String& key, bool missing);

    std::map<juce::String, bool> mMultipleValueKeys;
    std::map<juce::String, bool> mUserValueKeys;
    std::map<juce::String, bool> mSortKeys;
    std::map<juce::String, bool> mSavableKeys;
    std::multimap<juce::String, juce::StringArray> mValues;
    std::map<int, juce::String> mFilterDefaults;
};
} // namespace Brivant

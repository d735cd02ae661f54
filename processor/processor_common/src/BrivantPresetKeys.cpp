/*
 * Keeps what a preset manager knows about its attribute keys in parallel maps that share the key.
 * AddKey must run first, as it fills the flag maps and the value list that AddValue and the
 * queries look up. mMultipleValueKeys doubles as the master list: the key count, the key order and
 * the row numbers come from it.
 */
#include "BrivantPresetKeys.h"

#include <iterator>

namespace Brivant
{
void BrivantPresetKeys::AddKey(const juce::String& key, int flags, int filterPosition)
{
    mMultipleValueKeys.emplace(key, (flags & kMultipleValues) != 0);
    mUserValueKeys.emplace(key, (flags & kUserValue) != 0);
    mSortKeys.emplace(key, (flags & kSortKey) != 0);
    mSavableKeys.emplace(key, (flags & kSavable) != 0);
    // A multimap accepts the same key twice, so adding a key again inserts a further empty list
    // here, while the four flag maps above keep their first entry.
    mValues.emplace(key, juce::StringArray());
    if (filterPosition >= 0)
        mFilterDefaults[filterPosition] = key;
}

void BrivantPresetKeys::AddValue(const juce::String& key, const juce::String& value)
{
    // A value for an unregistered key is dropped silently.
    const auto found = mValues.find(key);
    if (found != mValues.end())
        found->second.add(value);
}

bool BrivantPresetKeys::Flag(const std::map<juce::String, bool>& flags, const juce::String& key, bool missing)
{
    const auto found = flags.find(key);
    return found != flags.end() ? found->second : missing;
}

bool BrivantPresetKeys::IsAMultipleValueKey(const juce::String& key) const
{
    return mValues.count(key) != 0 && Flag(mMultipleValueKeys, key, false);
}

bool BrivantPresetKeys::IsAUserValueKey(const juce::String& key) const
{
    return mValues.count(key) != 0 && Flag(mUserValueKeys, key, false);
}

bool BrivantPresetKeys::IsASortKey(const juce::String& key) const
{
    return Flag(mSortKeys, key, false);
}

bool BrivantPresetKeys::keyCanBeSaved(const juce::String& key) const
{
    // A key without an entry counts as savable, so attributes under unregistered keys are not lost
    // on save.
    return Flag(mSavableKeys, key, true);
}

void BrivantPresetKeys::GetValues(const juce::String& key, juce::StringArray& values) const
{
    const auto found = mValues.find(key);
    if (found != mValues.end())
        values = found->second;
}

int BrivantPresetKeys::GetKeyNumber() const
{
    return static_cast<int>(mMultipleValueKeys.size());
}

juce::String BrivantPresetKeys::GetKeyNmr(int index) const
{
    // A negative index passes this test and gets the first key; with an empty table it is caught
    // by the end() check below.
    if (index >= GetKeyNumber())
        return {};
    auto it = mMultipleValueKeys.begin();
    if (index > 0)
        std::advance(it, index);
    return it != mMultipleValueKeys.end() ? it->first : juce::String();
}

void BrivantPresetKeys::GetKeys(juce::StringArray& keys) const
{
    for (const auto& entry : mMultipleValueKeys)
        keys.add(entry.first);
}

int BrivantPresetKeys::GetKeyRow(const juce::String& key) const
{
    const auto found = mMultipleValueKeys.find(key);
    return found != mMultipleValueKeys.end() ? static_cast<int>(std::distance(mMultipleValueKeys.begin(), found)) : -1;
}

juce::String BrivantPresetKeys::GetFilterDefault(int position) const
{
    const auto found = mFilterDefaults.find(position);
    return found != mFilterDefaults.end() ? found->second : juce::String();
}
} // namespace Brivant

#pragma once
// Tables of parameter rows keyed by local index, shared by the effect mappers.

#include <juce_core/juce_core.h>

namespace Brivant::Processor
{
/** The row of a local index among count rows (each with a field local); nullptr when none has it. */
template <typename Row>
const Row* FindRow(const Row* rows, int count, int local)
{
    for (int i = 0; i < count; ++i)
        if (rows[i].local == local)
            return &rows[i];
    return nullptr;
}

/** "%.1f%%" of 100 x value: the text of the dry/wet mixes. */
inline juce::String PercentText(float value)
{
    return juce::String::formatted("%.1f%%", double(100.0f * value));
}
} // namespace Brivant::Processor

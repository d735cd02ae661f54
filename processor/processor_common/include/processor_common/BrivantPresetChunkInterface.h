#pragma once

#include <juce_core/juce_core.h>

namespace Brivant
{
/** Reads and writes the sound data (the DATA body) of a preset file. */
class BrivantPresetChunkInterface
{
public:
    /** Reads the DATA body from stream. */
    virtual void SetChunk(juce::InputStream& stream) = 0;
    /** Writes the DATA body to stream. */
    virtual void GetChunk(juce::OutputStream& stream) = 0;

    virtual ~BrivantPresetChunkInterface() = default;
};
} // namespace Brivant

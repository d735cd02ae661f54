#pragma once

#include "processor_interface/ProcessorTypes.h"

#include <vector>

namespace Brivant::Processor::Testing
{
/** A host's side of Process calls: two output channels and the packets of the next call. */
struct HostBuffers
{
    std::vector<float> left;
    std::vector<float> right;
    float* channels[2] = {nullptr, nullptr};
    std::vector<ParameterPacket> parameters;
    std::vector<MIDIPacket> midi;
    ProcessData data;

    /** Prepares a call of frames frames (no inputs, two outputs) with the packets added so far. */
    const ProcessData& Call(int32_t frames)
    {
        // Buffers stay allocated for empty calls: a host's channels are never null.
        const size_t size = static_cast<size_t>(frames > 0 ? frames : 0);
        left.reserve(size + 1);
        right.reserve(size + 1);
        left.assign(size, 99.0f);
        right.assign(size, 99.0f);
        channels[0] = left.data();
        channels[1] = right.data();
        data = ProcessData{};
        data.outputs = channels;
        data.numOutputs = 2;
        data.numSamples = frames;
        data.parametersIn = {static_cast<uint32_t>(parameters.size()), parameters.data()};
        data.midiIn = {static_cast<uint32_t>(midi.size()), midi.data()};
        return data;
    }

    /** Drops the packets of the previous call. */
    void ClearPackets()
    {
        parameters.clear();
        midi.clear();
    }
};
} // namespace Brivant::Processor::Testing

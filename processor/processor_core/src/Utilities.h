#pragma once

#include "processor_interface/ProcessorTypes.h"
#include "ScopedDenormalsDisabled.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace Brivant::Processor
{
/** Capacity of a block's parameter and MIDI packet arrays. */
constexpr uint32_t kMaxPacketsPerBlock = 16384;

/**
    Appends to a block's stream the host packets stamped within host frames [start, start + length),
    re-stamped relative to the block (fill is how many of the block's frames came before start).
    When the window reaches the end of the call (total frames), packets stamped beyond the call
    land on its last frame. Packets past the block's capacity are dropped.
*/
template <typename Packet>
void GetPacketDataToBeProcessed(const Stream<Packet>& host, Stream<Packet>& block, int32_t total, int32_t start,
                                int32_t length, int32_t fill)
{
    if (host.count >= kMaxPacketsPerBlock)
    {
        std::printf("/=====================================================\n");
        std::printf("/============%u==%u===\n", host.count, kMaxPacketsPerBlock);
        std::printf("/=====================================================\n");
    }
    const int32_t end = start + length;
    const bool reachesEnd = end >= total;
    for (uint32_t i = 0; i < host.count; ++i)
    {
        const Packet& packet = host.packets[i];
        int32_t offset;
        if (packet.sampleOffset >= start && packet.sampleOffset < end)
            offset = packet.sampleOffset - start + fill;
        else if (reachesEnd && packet.sampleOffset >= total)
            offset = total - 1 - start + fill;
        else
            continue;
        if (block.count >= kMaxPacketsPerBlock)
            continue;
        Packet& stored = block.packets[block.count++];
        stored = packet;
        stored.sampleOffset = offset;
    }
}

/**
    Cuts and joins the host's frames into blocks of BlockSize frames rendered by the callback,
    handing the rendered stream back one block late. fill counts the frames of the block under
    collection that have already come from the host. The callback receives blockData, whose
    outputs point at the render buffers of renderData, and runs with denormals disabled.
*/
template <int BlockSize, int NumInputs, int NumOutputs, typename Callback>
bool Rebufferize(const ProcessData& host, ProcessData& blockData, ProcessData& renderData, int32_t& fill,
                 Callback&& callback)
{
    if (host.numInputs != static_cast<uint32_t>(NumInputs))
    {
        std::printf("Data input (%u) bigger than rebufferize init (%d) in Utilities\n", host.numInputs, NumInputs);
        return false;
    }
    if (host.numOutputs != static_cast<uint32_t>(NumOutputs))
    {
        std::printf("Data output (%u) not equal to rebufferize init (%d) in Utilities\n", host.numOutputs,
                    NumOutputs);
        return false;
    }
    if (host.numSamples < 0)
        return false;

    for (ProcessData* data : {&blockData, &renderData})
    {
        data->context = host.context;
        data->numInputs = NumInputs;
        data->numOutputs = NumOutputs;
        data->numSamples = BlockSize;
    }
    blockData.inputs = nullptr;

    int32_t remaining = host.numSamples;
    int32_t position = 0;
    if (remaining == 0)
        return true;

    auto handOut = [&](int32_t frames) {
        for (int channel = 0; channel < NumOutputs; ++channel)
            std::memcpy(host.outputs[channel] + position, renderData.outputs[channel] + fill,
                        sizeof(float) * static_cast<size_t>(frames));
    };

    for (;;)
    {
        const int32_t space = BlockSize - fill;
        if (remaining < space)
        {
            GetPacketDataToBeProcessed(host.parametersIn, blockData.parametersIn, host.numSamples, position, remaining, fill);
            GetPacketDataToBeProcessed(host.midiIn, blockData.midiIn, host.numSamples, position, remaining, fill);
            handOut(remaining);
            fill += remaining;
            return true;
        }

        GetPacketDataToBeProcessed(host.parametersIn, blockData.parametersIn, host.numSamples, position, space, fill);
        GetPacketDataToBeProcessed(host.midiIn, blockData.midiIn, host.numSamples, position, space, fill);
        handOut(space);
        for (int channel = 0; channel < NumOutputs; ++channel)
            blockData.outputs[channel] = renderData.outputs[channel];

        bool rendered;
        try
        {
            ScopedDenormalsDisabled noDenormals;
            rendered = callback(static_cast<const ProcessData&>(blockData));
        }
        catch (const std::exception&)
        {
            blockData.parametersIn.count = 0;
            blockData.midiIn.count = 0;
            throw std::exception();
        }
        catch (...)
        {
            blockData.parametersIn.count = 0;
            blockData.midiIn.count = 0;
            throw std::runtime_error(
                "Uknown error occured in call to process function callback from Rebufferize, in Utilities");
        }
        blockData.parametersIn.count = 0;
        blockData.midiIn.count = 0;
        if (! rendered)
            return false;

        fill = 0;
        position += space;
        remaining -= space;
        if (remaining == 0)
            return true;
    }
}
} // namespace Brivant::Processor

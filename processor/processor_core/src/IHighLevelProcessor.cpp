#include "processor_core/IHighLevelProcessor.h"

#include "Utilities.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

namespace Brivant::Processor
{
namespace
{
constexpr uint8_t kNoteOnStatus = 0x90;
constexpr uint8_t kNoteOffStatus = 0x80;
constexpr uint8_t kDefaultNoteOffVelocity = 64;

void ResetContext(ProcessData& data, int blockSize)
{
    data.context = ProcessContext{};
    data.numSamples = blockSize;
}
} // namespace

template <int NumInputs, int NumOutputs, int BlockSize>
IHighLevelProcessor<NumInputs, NumOutputs, BlockSize>::IHighLevelProcessor()
{
    ResetContext(mRenderData, BlockSize);
    ResetContext(mBlockData, BlockSize);
}

template <int NumInputs, int NumOutputs, int BlockSize>
IHighLevelProcessor<NumInputs, NumOutputs, BlockSize>::~IHighLevelProcessor() = default;

template <int NumInputs, int NumOutputs, int BlockSize>
bool IHighLevelProcessor<NumInputs, NumOutputs, BlockSize>::Init(IProcessorHandler* handler)
{
    mHandler = handler;
    mInfo.numParameters = GetParametersNumber();
    mInfo.numOutputs = NumOutputs;
    mInfo.numInputs = NumInputs;

    mBlockOutputs.reset(new float*[NumOutputs]());
    mBlockParameters.reset(new ParameterPacket[kMaxPacketsPerBlock]);
    std::fill_n(mBlockParameters.get(), kMaxPacketsPerBlock, ParameterPacket{0xFFFFFFFFu, 0, 0.0f});
    mBlockMidi.reset(new MIDIPacket[kMaxPacketsPerBlock]());
    mBlockData.outputs = mBlockOutputs.get();
    mBlockData.inputs = nullptr;
    mBlockData.parametersIn = {0, mBlockParameters.get()};
    mBlockData.midiIn = {0, mBlockMidi.get()};

    mRenderOutputs.reset(new float*[NumOutputs]());
    for (int channel = 0; channel < NumOutputs; ++channel)
    {
        mRenderBuffers[channel].reset(new float[BlockSize]());
        mRenderOutputs[channel] = mRenderBuffers[channel].get();
    }
    mRenderData.outputs = mRenderOutputs.get();
    mRenderData.inputs = nullptr;

    mFill = 0;
    mInitialised = InitEngine();
    return mInitialised;
}

template <int NumInputs, int NumOutputs, int BlockSize>
bool IHighLevelProcessor<NumInputs, NumOutputs, BlockSize>::Terminate()
{
    mInitialised = false;
    mBlockData.outputs = nullptr;
    mBlockData.parametersIn = {};
    mBlockData.midiIn = {};
    mRenderData.outputs = nullptr;
    mBlockOutputs.reset();
    mBlockParameters.reset();
    mBlockMidi.reset();
    mRenderOutputs.reset();
    return TerminateEngine();
}

template <int NumInputs, int NumOutputs, int BlockSize>
void IHighLevelProcessor<NumInputs, NumOutputs, BlockSize>::ReportMessage(const char* text) const
{
    if (mHandler != nullptr)
        mHandler->ReportMessage(text, IProcessorHandler::kSeverityError);
    else
        std::printf("%s\n Warning: Processor Handler not initialized\n", text);
}

template <int NumInputs, int NumOutputs, int BlockSize>
bool IHighLevelProcessor<NumInputs, NumOutputs, BlockSize>::Process(const ProcessData& data)
{
    if (! mInitialised || data.outputs == nullptr)
    {
        ReportMessage("Ctor failed or no output channel");
        return false;
    }
    for (uint32_t channel = 0; channel < data.numOutputs; ++channel)
    {
        if (data.outputs[channel] == nullptr)
        {
            char text[160];
            std::snprintf(text, sizeof(text), "Output channel %u empty (%u should have been allocated)", channel,
                          data.numOutputs);
            ReportMessage(text);
            return false;
        }
    }

    for (uint32_t i = 0; i < data.parameterData.count; ++i)
    {
        const ParameterDataPacket& packet = data.parameterData.packets[i];
        uint32_t size = static_cast<uint32_t>(packet.size);
        SetParameterData(packet.id, static_cast<const uint8_t*>(packet.data), size);
    }

    const bool result = Rebufferize<BlockSize, NumInputs, NumOutputs>(
        data, mBlockData, mRenderData, mFill, [this](const ProcessData& block) { return RenderBlock(block); });
    // A full block is rendered at once: the one under collection always has room left.
    assert(mFill >= 0 && mFill < BlockSize);

    ParameterPacket* parameters = nullptr;
    int32_t parameterCount = 0;
    if (SendOutputParameterChange(parameters, parameterCount))
        data.parametersOut = {static_cast<uint32_t>(parameterCount), parameters};
    MessagePacket* messages = nullptr;
    int32_t messageCount = 0;
    if (SendOutputMessageChange(messages, messageCount))
        data.messagesOut = {static_cast<uint32_t>(messageCount), messages};
    MIDIPacket* midi = nullptr;
    int32_t midiCount = 0;
    if (SendOutputMidiChange(midi, midiCount))
        data.midiOut = {static_cast<uint32_t>(midiCount), midi};
    return result;
}

template <int NumInputs, int NumOutputs, int BlockSize>
bool IHighLevelProcessor<NumInputs, NumOutputs, BlockSize>::RenderBlock(const ProcessData& block)
{
    assert(block.numSamples == BlockSize);
    assert(block.parametersIn.count <= kMaxPacketsPerBlock && block.midiIn.count <= kMaxPacketsPerBlock);
    ProcessRebufferized_PreParameters(block);
    for (uint32_t i = 0; i < block.parametersIn.count; ++i)
        SetParameter(block.parametersIn.packets[i].index, block.parametersIn.packets[i].value);
    ProcessRebufferized_PostParameters(block);
    for (uint32_t i = 0; i < block.midiIn.count; ++i)
        ProcessMIDIEvent(block.midiIn.packets[i]);
    return ProcessRebufferized(block);
}

template <int NumInputs, int NumOutputs, int BlockSize>
bool IHighLevelProcessor<NumInputs, NumOutputs, BlockSize>::ProcessRebufferized(const ProcessData& block)
{
    ProcessReplacing(block.inputs, block.outputs, block.numSamples, block.context);
    return true;
}

template <int NumInputs, int NumOutputs, int BlockSize>
bool IHighLevelProcessor<NumInputs, NumOutputs, BlockSize>::ProcessMIDIEvent(const MIDIPacket& packet)
{
    Vst2::VstMidiEvent event;
    event.type = Vst2::kVstMidiType;
    event.byteSize = static_cast<int32_t>(packet.length);
    event.deltaFrames = packet.sampleOffset;
    event.flags = Vst2::kVstMidiEventIsRealtime;
    for (int i = 0; i < 4; ++i)
        event.midiData[i] = static_cast<char>(packet.midiData[i]);

    const uint8_t status = packet.midiData[0];
    if ((status & 0x80) != 0)
    {
        if ((status & 0xF0) == kNoteOnStatus && packet.midiData[2] == 0)
        {
            event.midiData[0] = static_cast<char>(kNoteOffStatus | (status & 0x0F));
            event.noteOffVelocity = static_cast<char>(kDefaultNoteOffVelocity);
        }
        else if ((status & 0x10) == 0)
        {
            event.noteOffVelocity = static_cast<char>(packet.midiData[2]);
        }
    }

    Vst2::VstEvents events;
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<Vst2::VstEvent*>(&event);
    ProcessEvents(&events);
    return true;
}

template <int NumInputs, int NumOutputs, int BlockSize>
bool IHighLevelProcessor<NumInputs, NumOutputs, BlockSize>::SendOutputParameterChange(ParameterPacket*& packets,
                                                                                     int32_t& count)
{
    packets = nullptr;
    count = 0;
    return true;
}

template <int NumInputs, int NumOutputs, int BlockSize>
bool IHighLevelProcessor<NumInputs, NumOutputs, BlockSize>::SendOutputMessageChange(MessagePacket*& packets,
                                                                                   int32_t& count)
{
    packets = nullptr;
    count = 0;
    return true;
}

template <int NumInputs, int NumOutputs, int BlockSize>
bool IHighLevelProcessor<NumInputs, NumOutputs, BlockSize>::SendOutputMidiChange(MIDIPacket*& packets, int32_t& count)
{
    packets = nullptr;
    count = 0;
    return true;
}

template class IHighLevelProcessor<0, 2, 32>;
} // namespace Brivant::Processor

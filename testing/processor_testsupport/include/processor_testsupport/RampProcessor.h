/*
 * Renders a predictable signal so that a test can tell from the samples which block and frame they
 * came from. Parameter changes and MIDI events are logged with blocksRendered at the time they
 * arrive, which ties each to the block rendered next. ProcessReplacing also samples the
 * floating-point environment it runs in, and the Send hooks report packets built from the same
 * counter or from fixed content.
 */
#pragma once

#include "processor_core/IHighLevelProcessor.h"

#include <cfenv>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace Brivant::Processor::Testing
{
/**
    A test renderer: block k (counting from 0) holds the ramp k * 32 + i + 1 on the left channel
    and its negation on the right, plus 1000 times parameter 0. It records what reaches its hooks.
*/
class RampProcessor : public IHighLevelProcessor<0, 2, 32>
{
public:
    static constexpr uint32_t kNumParameters = 4;
    /** Parameter index whose value makes the next block's render throw (1: a standard exception, 2: another). */
    static constexpr uint32_t kThrowParameter = 3;

    struct AppliedParameter
    {
        // Number of blocks finished when the change arrived, hence the index of the first block
        // that renders with it.
        int block;
        uint32_t index;
        float value;
    };

    uint32_t GetParametersNumber() const override { return kNumParameters; }
    bool SetUpProcessing(const SetUp&) override { return true; }
    bool GetParameter(uint32_t index, float& value) const override
    {
        if (index >= kNumParameters)
            return false;
        value = mParameters[index];
        return true;
    }
    bool SetParameter(uint32_t index, float value) override
    {
        // Logged before the range check, so a change with an index of 4 or more still shows up in
        // applied, though it alters no value.
        applied.push_back({blocksRendered, index, value});
        if (index < kNumParameters)
            mParameters[index] = value;
        return true;
    }
    bool GetParameterInfo(uint32_t index, ParamInfo& info) const override
    {
        if (index >= kNumParameters)
            return false;
        std::snprintf(info.name, sizeof(info.name), "Ramp%u", index);
        return true;
    }
    bool SetParameterData(uint32_t index, const uint8_t* data, uint32_t& size) override
    {
        // Keeps only the index and size; the bytes are not copied.
        parameterData.push_back({index, size});
        return true;
    }

    void ProcessReplacing(float**, float** outputs, int32_t frames, const ProcessContext& context) override
    {
        // Throws before the outputs or the counter are touched. The parameter keeps its value, so
        // later blocks throw too until it is changed.
        if (mParameters[kThrowParameter] == 1.0f)
            throw std::logic_error("ramp failure");
        // An int does not derive from std::exception, so only a catch-all or a handler for int
        // stops it.
        if (mParameters[kThrowParameter] == 2.0f)
            throw 42;
        // The product, about 1e-40, lies below the smallest normal float (about 1.2e-38), so it
        // equals zero only if denormals are flushed. volatile keeps the multiplication at run
        // time.
        volatile float tiny = 1e-30f;
        denormalsFlushed = tiny * 1e-10f == 0.0f;
#if defined(__SSE__)
        controlWordWhileRendering = _mm_getcsr();
#endif
        roundingWhileRendering = std::fegetround();
        lastTempo = context.tempo;
        for (int32_t i = 0; i < frames; ++i)
        {
            // For example, block 2 of 32 frames with parameter 0 at 0.5 starts at 64 + 0 + 1 + 500
            // = 565.
            const float ramp = static_cast<float>(blocksRendered * frames + i + 1) + 1000.0f * mParameters[0];
            outputs[0][i] = ramp;
            outputs[1][i] = -ramp;
        }
        ++blocksRendered;
    }

    int32_t ProcessEvents(Vst2::VstEvents* events) override
    {
        for (int32_t i = 0; i < events->numEvents; ++i)
        {
            // Copies the event, so the record outlives the caller's list.
            midiEvents.push_back(*reinterpret_cast<const Vst2::VstMidiEvent*>(events->events[i]));
            midiBlocks.push_back(blocksRendered);
        }
        return 0;
    }

    bool SendOutputParameterChange(ParameterPacket*& packets, int32_t& count) override
    {
        // The packet is a member because the caller receives a pointer to it; the next call
        // overwrites it.
        mReportedParameter = {0, 0, static_cast<float>(blocksRendered)};
        packets = &mReportedParameter;
        count = 1;
        return true;
    }

    bool SendOutputMessageChange(MessagePacket*& packets, int32_t& count) override
    {
        // The size is 5: four letters and the terminating null.
        mReportedMessage = {7, sizeof(kMessage), kMessage};
        packets = &mReportedMessage;
        count = 1;
        return true;
    }

    bool SendOutputMidiChange(MIDIPacket*& packets, int32_t& count) override
    {
        packets = nullptr;
        count = 0;
        return false;
    }

    int blocksRendered = 0;
    float lastTempo = 0.0f;
    bool denormalsFlushed = false;
    unsigned controlWordWhileRendering = 0;
    // Starts at -1, which stands for no block rendered yet.
    int roundingWhileRendering = -1;
    std::vector<AppliedParameter> applied;
    std::vector<Vst2::VstMidiEvent> midiEvents;
    std::vector<int> midiBlocks;
    std::vector<std::pair<uint32_t, uint32_t>> parameterData;

private:
    static constexpr char kMessage[] = "ramp";
    float mParameters[kNumParameters] = {};
    ParameterPacket mReportedParameter;
    MessagePacket mReportedMessage;
};
} // namespace Brivant::Processor::Testing

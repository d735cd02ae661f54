#pragma once

#include "processor_core/nks/NKSHostNotifier.h"
#include "processor_core/IHighLevelProcessor.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Brivant
{
class TalvexAudioFilter;
}

namespace Brivant::Processor
{
/**
    The instrument's processor: 1158 host parameters (the filter's 1030, then the colours of the 128
    keys), saved states, MIDI and stereo audio in blocks of 32 frames. After each Process call it
    reports parameter changes, one display text and the keys that sound.

    Threads: states may be set and read on other threads while Process renders. The control side
    (the filter's program store, parameter table and play settings, and the reports) is used by
    one thread at a time: the host's calls take it in turn, and a Process call takes it only when
    it is free. A Process call without it renders and plays its notes, keeps its parameter changes
    and hold pedal for the next call that has it, and reports nothing.
*/
class TalvexSynthProcessor : public IHighLevelProcessor<0, 2, 32>, public NKSHostNotifier
{
public:
    /** Host parameters: the filter's 1030 and the colours of the 128 keys. */
    static constexpr uint32_t kNumParameters = 1158;
    /** The first key-colour index. */
    static constexpr uint32_t kFirstColourIndex = 1030;
    /** Id of the display text message ("TOOLTIP_TEXT"). */
    static constexpr uint32_t kMessageId = 1025;
    /** Bytes of the display text, with its NUL. */
    static constexpr int kMessageSize = 256;

    TalvexSynthProcessor();
    ~TalvexSynthProcessor() override;

    /** Renders, holding the control side when it is free (see the class). */
    bool Process(const ProcessData& data) override;
    uint32_t GetParametersNumber() const override { return kNumParameters; }
    bool SetUpProcessing(const SetUp& setup) override;
    /** Size query with size 0; false and the needed size when size is another length. */
    bool GetState(uint8_t* data, size_t& size) const override;
    /** Applies the state at once; false when the blob was not whole (it loads as far as it goes). */
    bool SetState(const uint8_t* data, size_t size) override;
    bool GetParameter(uint32_t index, float& value) const override;
    bool SetParameter(uint32_t index, float value) override;
    bool GetParameterInfo(uint32_t index, ParamInfo& info) const override;
    bool GetParameterInfoByIdx(uint32_t index, uint32_t& id, ParamInfo& info) const override;

    void ProcessReplacing(float** inputs, float** outputs, int32_t frames, const ProcessContext& context) override;
    int32_t ProcessEvents(Vst2::VstEvents* events) override;
    bool SendOutputParameterChange(ParameterPacket*& packets, int32_t& count) override;
    bool SendOutputMessageChange(MessagePacket*& packets, int32_t& count) override;
    bool SendOutputMidiChange(MIDIPacket*& packets, int32_t& count) override;

    bool notifyNoteColor(int32_t key, uint8_t colour) override;
    bool notifyNotePressed(int32_t key, bool pressed) override;
    /** Nothing to tell: true. */
    bool notifyNKSHost(int32_t operation, uint8_t* data, size_t size) override { return true; }

    /** The filter value of a host value. */
    float Scale(uint32_t index, float normalized) const;
    /** The host value of a filter value. */
    float Normalized(uint32_t index, float value) const;

    bool IsSuspended() const { return mSuspended.load(std::memory_order_relaxed); }
    TalvexAudioFilter& GetFilter() const { return *mFilter; }

private:
    struct Reports;
    struct ControlSide;

    /** SetParameter on the control side. */
    void ApplyParameter(uint32_t index, float value);
    void RequestText(float value);
    /** Applies what Process calls without the control side kept, in order. */
    void ApplyWaitingChanges();

    std::atomic<bool> mSuspended{false};
    std::unique_ptr<TalvexAudioFilter> mFilter;
    std::unique_ptr<Reports> mReports;
    std::unique_ptr<ControlSide> mControl;
};
} // namespace Brivant::Processor

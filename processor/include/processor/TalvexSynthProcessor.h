#pragma once

#include "nks/NKSHostNotifier.h"
#include "processor/IHighLevelProcessor.h"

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

    bool IsSuspended() const { return mSuspended; }
    TalvexAudioFilter& GetFilter() const { return *mFilter; }

private:
    struct Reports;

    void RequestText(float value);

    bool mSuspended = false;
    std::unique_ptr<TalvexAudioFilter> mFilter;
    std::unique_ptr<Reports> mReports;
};
} // namespace Brivant::Processor

#pragma once

#include "processor_interface/IProcessor.h"
#include "processor_interface/Vst2Types.h"

#include <cstdint>
#include <memory>

namespace Brivant::Processor
{
/**
    The generic processor: no audio inputs, NumOutputs outputs, rendering in fixed blocks of
    BlockSize frames. A host may call Process with any number of frames and packets stamped at
    any frame; this layer cuts and joins them into blocks, hands each block's packets over in
    time order, renders through the hooks below and hands the rendered frames back one block
    late. Only the instance <0, 2, 32> exists.
*/
template <int NumInputs, int NumOutputs, int BlockSize>
class IHighLevelProcessor : public IProcessor
{
public:
    /** Allocates nothing: the buffers come with Init, and Process refuses every call before it. */
    IHighLevelProcessor();
    ~IHighLevelProcessor() override;
    IHighLevelProcessor(const IHighLevelProcessor&) = delete;
    IHighLevelProcessor& operator=(const IHighLevelProcessor&) = delete;

    const ProcessorInfo* GetInfo() const override { return &mInfo; }
    bool Process(const ProcessData& data) override;
    bool Init(IProcessorHandler* handler) override;
    bool Terminate() override;
    bool SetState(const uint8_t* data, size_t size) override { return false; }
    bool GetState(uint8_t* data, size_t& size) const override
    {
        size = 0;
        return false;
    }
    bool GetParameterData(uint32_t index, uint8_t* data, uint32_t& size) const override { return false; }
    bool SetParameterData(uint32_t index, const uint8_t* data, uint32_t& size) override { return false; }

    /** The number of parameters the processor exposes. */
    virtual uint32_t GetParametersNumber() const = 0;
    /** Prepares the engine at Init; its result becomes the initialised state. */
    virtual bool InitEngine() { return true; }
    /** Releases the engine at Terminate. */
    virtual bool TerminateEngine() { return true; }
    /** Renders one block into outputs. */
    virtual void ProcessReplacing(float** inputs, float** outputs, int32_t frames, const ProcessContext& context) {}
    /** Renders one block of the rebuffered stream. */
    virtual bool ProcessRebufferized(const ProcessData& block);
    /** Runs before the block's parameter packets are applied. */
    virtual bool ProcessRebufferized_PreParameters(const ProcessData& block) { return true; }
    /** Runs after the block's parameter packets are applied. */
    virtual bool ProcessRebufferized_PostParameters(const ProcessData& block) { return true; }
    /** Receives a list of VST 2 events. */
    virtual int32_t ProcessEvents(Vst2::VstEvents* events) { return 0; }
    /** Turns one MIDI packet into a one-event VST 2 list for ProcessEvents. */
    virtual bool ProcessMIDIEvent(const MIDIPacket& packet);
    /** The parameter changes to report after a Process call. */
    virtual bool SendOutputParameterChange(ParameterPacket*& packets, int32_t& count);
    /** The messages to report after a Process call. */
    virtual bool SendOutputMessageChange(MessagePacket*& packets, int32_t& count);
    /** The MIDI to report after a Process call. */
    virtual bool SendOutputMidiChange(MIDIPacket*& packets, int32_t& count);

protected:
    /** Passes an error message to the handler, or prints it when there is none. */
    void ReportMessage(const char* text) const;

    /** Whether the processor is initialised. */
    bool IsInitialised() const { return mInitialised; }

private:
    bool RenderBlock(const ProcessData& block);

    bool mInitialised = false;
    ProcessorInfo mInfo;
    IProcessorHandler* mHandler = nullptr;
    std::unique_ptr<float[]> mRenderBuffers[NumOutputs];
    ProcessData mRenderData;
    ProcessData mBlockData;
    std::unique_ptr<float*[]> mRenderOutputs;
    std::unique_ptr<float*[]> mBlockOutputs;
    std::unique_ptr<ParameterPacket[]> mBlockParameters;
    std::unique_ptr<MIDIPacket[]> mBlockMidi;
    int32_t mFill = 0;
};

extern template class IHighLevelProcessor<0, 2, 32>;
} // namespace Brivant::Processor

#pragma once
// The object between the processor and the synthesis engine: owns the kernel, its control side and
// the host parameter table, hands MIDI to the kernel, renders audio in kernel blocks and keeps what
// the kernel reports for display.

#include <processor_mappers/ParameterMapper.h>

#include <engine/Software/IHostNotifier.h>
#include <engine/Software/SoftwareKernelListener.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace talvexsynth
{
class SoftwareKernel;
class TalvexKernelProgram;
} // namespace talvexsynth

namespace Brivant
{
class NKSHostNotifier;

namespace Processor
{
class ParameterMapping;
}

/**
    A plug-in style filter in the shape of a JUCE audio processor. The owner calls PostConstruct
    once, then drives it from one thread at a time: parameter and state calls on the control side,
    processBlock on the rendering side; the kernel's reports reach the listener operations when the
    control side pumps the kernel (SoftwareKernel::idle).
*/
class BrivantAudioFilter : public Processor::MapperManagerListener, public talvexsynth::SoftwareKernelListener
{
public:
    /** Frames of one kernel block. */
    static constexpr int kKernelBlock = 32;
    /** Bytes of one display text, with its NUL. */
    static constexpr int kDisplayTextSize = 256;

    explicit BrivantAudioFilter(int numParameters);
    ~BrivantAudioFilter() override;
    BrivantAudioFilter(const BrivantAudioFilter&) = delete;
    BrivantAudioFilter& operator=(const BrivantAudioFilter&) = delete;

    void parameterHasChanged(int index, float value) override {}

    /** Creates the product's kernel. */
    virtual talvexsynth::SoftwareKernel* CreateSoftwareKernel() = 0;
    /** Creates and starts the kernel and registers the filter as its listener. */
    virtual void PostConstruct();
    /** Sets a table parameter; indices outside the table are ignored. */
    virtual void setKernelParameter(int index, float value);

    void KernelInfoMessage(int program, int moduleId, int parameter, const unsigned char* data, int length) override {}
    /** Keeps the display text of parameter index from a module's mapped value. */
    void KernelMappedValue(int program, int moduleId, int parameter, int unitCode, float value, int index) override;

    virtual void prepareToPlay(double sampleRate, int blockSize);
    virtual void releaseResources() {}
    virtual void initDefaultMidiMapping() {}
    /** Hands all MIDI of the block to the kernel, then fills channels 0 and 1 from kernel blocks. */
    virtual void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    virtual int getNumParameters() const { return mNumParameters; }
    virtual bool isMidiCrontrolable(int index) const { return true; }
    virtual juce::String getParameterName(int index);
    virtual juce::String getParameterScreenName(int index);
    /** The table's value (0 outside the table). */
    virtual float getParameter(int index);
    virtual juce::String getParameterText(int index);
    /** Ignored while a state is being loaded. */
    virtual void setParameter(int index, float value);
    virtual juce::String getInputChannelName(int channel) const { return juce::String(channel + 1); }
    virtual juce::String getOutputChannelName(int channel) const { return juce::String(channel + 1); }
    virtual void handleControl(int index, float value) { setParameter(index, value); }
    /** The hold pedal. */
    virtual void processHold(bool on) {}

    /** Passes one MIDI message to the kernel entry point of its kind. */
    void sendKernelEvent(const juce::MidiMessage& message, int position);
    /** Drains the render cache straight into two output buffers. */
    void secureProcessAudio(int numInputs, float** inputs, int numOutputs, float** outputs, int frames);

    /** Loads a program stream into kernel program 1-4; the kernel program's status. */
    int LoadProgram(int program, juce::InputStream& stream);
    /** Saves kernel program 1-4 as a program stream; the kernel program's status. */
    int SaveProgram(int program, juce::OutputStream& stream) const;

    /** The display text of a parameter kept from the kernel's mapped values; empty outside the table. */
    const char* GetDisplayText(int index) const;
    /** The notifier of pressed keys and key colours (not owned; may be null). */
    void SetNoteNotifier(NKSHostNotifier* notifier);
    NKSHostNotifier* GetNoteNotifier() const { return mNoteNotifier; }

    talvexsynth::SoftwareKernel* GetKernel() const { return mKernel.get(); }
    talvexsynth::TalvexKernelProgram* GetKernelProgram() const { return mKernelProgram.get(); }
    Processor::ParameterMapping* GetParameterTable() const { return mParameterTable.get(); }

protected:
    /** Whether index is a parameter of the table. */
    bool IsTableIndex(int index) const;
    /** Fills frames [start, start + count) of the output channels from kernel blocks. */
    void FillFromCache(float* const* outputs, int numOutputs, int start, int count);

    std::unique_ptr<talvexsynth::SoftwareKernel> mKernel;
    std::unique_ptr<talvexsynth::TalvexKernelProgram> mKernelProgram;
    std::unique_ptr<Processor::ParameterMapping> mParameterTable;
    int mNumParameters;
    bool mLoading = false;
    NKSHostNotifier* mNoteNotifier = nullptr;

private:
    /** Gives the kernel program's colour and controls notices to the note notifier. */
    class ColourNotifier : public talvexsynth::IHostNotifier
    {
    public:
        bool notifyNoteColor(int32_t key, uint8_t colour) override;
        bool notifyControlsPressedState(bool pressed) override;
        NKSHostNotifier* target = nullptr;
    };

    struct RenderCache
    {
        float left[kKernelBlock] = {};
        float right[kKernelBlock] = {};
        float* channels[2] = {left, right};
        /** Frames of the last kernel block not yet handed out. */
        int frames = 0;
    };

    RenderCache mRenderCache;
    std::vector<std::array<char, kDisplayTextSize>> mDisplayTexts;
    ColourNotifier mColourNotifier;
};
} // namespace Brivant

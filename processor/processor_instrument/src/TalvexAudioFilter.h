#pragma once
// The instrument's filter: the product kernel, program and multi presets as chunk streams, the
// saved state blob, and the display values and note notices taken from the kernel's reports.

#include "BrivantAudioFilter.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace Brivant
{
namespace Processor
{
class TalvexParameters;
}

/**
    The state blob: float head value, "MULTI" and the multi preset, a record count (0), "UPPER" and
    program 2's preset, a record count, "LOWER" and program 1's preset, a record count. Section
    names are labels only: any name is accepted.

    A state is applied on the calling thread before setStateInformation returns: the library runs
    no message loop that could apply it later. States handed in from several threads are applied
    one after another.
*/
class TalvexAudioFilter : public BrivantAudioFilter
{
public:
    /** The table's parameters. */
    static constexpr int kNumParameters = 1030;
    /** The version written into the info chunk of every preset. */
    static constexpr int32_t kPresetVersion = 2;

    TalvexAudioFilter();
    ~TalvexAudioFilter() override;

    talvexsynth::SoftwareKernel* CreateSoftwareKernel() override;
    /** Kernel, kernel program with its defaults, then the parameter table with its mappers. */
    void PostConstruct() override;

    void KernelInfoMessage(int program, int moduleId, int parameter, const unsigned char* data, int length) override;

    /** Indices below 249 (the parts' first blocks and the multi ones among them). */
    bool isMidiCrontrolable(int index) const override { return index >= 0 && index < 249; }
    /** The internal name of the display values 1013-1024, else the table's name. */
    juce::String getParameterName(int index) override;
    /** Hold of both parts (234, 235). */
    void processHold(bool on) override;

    /** Writes the state blob to the start of block, which grows when shorter. */
    void getStateInformation(juce::MemoryBlock& block);
    /**
        Parses a state blob. A blob cut short or out of step loads as far as it goes (the reset
        calls of both program loads still run); the result is false then: the blob was not whole.
    */
    bool setStateFromUI(const void* data, std::size_t size);
    /** Applies a state blob at once; the result of setStateFromUI. */
    bool setStateInformation(const void* data, std::size_t size);

    bool isInputChannelStereoPair(int) const { return true; }
    bool isOutputChannelStereoPair(int) const { return true; }
    bool acceptsMidi() const { return true; }
    bool producesMidi() const { return true; }
    bool hasEditor() const { return true; }
    juce::String getName() const { return "Talvex V3"; }
    int getNumPrograms() const { return 0; }
    int getCurrentProgram() const { return 0; }
    void setCurrentProgram(int) {}
    juce::String getProgramName(int) const { return {}; }
    void changeProgramName(int, const juce::String&) {}
    int adaptCurrentProgram() { return 1; }

    /** Program preset of program 1 or 2: info, prog, cach, end. */
    void SaveProgramPreset(int program, juce::OutputStream& stream);
    /** Reads a program preset; true when its end chunk was reached. The multi reset calls run in every case. */
    bool LoadProgramPreset(int program, juce::InputStream& stream);
    /** Multi preset: info, mult, cmul, end. */
    void SaveMultiPreset(juce::OutputStream& stream);
    /** Reads a multi preset; true when its end chunk was reached. */
    bool LoadMultiPreset(juce::InputStream& stream);

    /** The display values of 1013-1024 (program 1: "Upper", program 2: "Lower"); 0 for other indices. */
    float GetDisplayValue(int index) const;
    /** Whether index is one of the display values 1013-1024. */
    static bool IsDisplayIndex(int index) { return index >= 1013 && index <= 1024; }
    /** The internal name of 1013-1024, nullptr for other indices. */
    static const char* InternalParameterName(int index);

    float GetStateHeadValue() const { return mStateHeadValue; }
    Processor::TalvexParameters* GetTalvexParameters() const { return mTalvexParameters; }

private:
    /** Galaxy X, galaxy Y, galaxy cosine, galaxy sine, sequencer step, LFO lamp. */
    struct DisplayValues
    {
        float values[6] = {};
    };

    void NoteInformation(int key, int status);

    Processor::TalvexParameters* mTalvexParameters = nullptr;
    std::mutex mStateMutex;
    float mStateHeadValue = 0.0f;
    int mLastNoteKey = -1;
    int mLastNoteStatus = -1;
    DisplayValues mUpperDisplay;
    DisplayValues mLowerDisplay;
};
} // namespace Brivant

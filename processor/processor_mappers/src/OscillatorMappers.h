#pragma once
// The oscillator section of a part: wave selectors, oscillator 1 range, the low-frequency switch
// of oscillator 2 and the pulse-width modulation (oscillator 1 in slot 2, oscillator 2 in slot 3).

#include "processor_mappers/MapperConnection.h"
#include "processor_mappers/ParameterMapper.h"

namespace Brivant::Processor
{
class ParameterMapping;

/**
    Word 12 of oscillator 1: Triangle, Saw, Rectangle, Square write 3, 0, 1, 1. Rectangle and Square
    re-apply the pulse-width mode and amount; they share word 1, so a stored 1 reads as no live value.
*/
class Vco1WaveMapper : public ParameterMapperDiscrete
{
public:
    Vco1WaveMapper(const juce::String& name, const juce::String& screenName, ParameterMapping* table,
                   talvexsynth::SoftwareKernelProgram* program, int programIndex);

    void SetParameter(int index, float value) override;
    /** While a set runs, the value being set (the table caches it only afterwards). */
    float GetParameter(int index) override;
    juce::String GetValueText(int index, float value) override;

private:
    ParameterMapping* mTable;
    bool mSetting = false;
    float mValueBeingSet = 0.0f;
};

/** Word 7 of oscillator 1: 16', 8', 4', 2' write -1, 0, 1, 2. */
class Vco1Range : public ParameterMapperDiscrete
{
public:
    Vco1Range(const juce::String& name, const juce::String& screenName, talvexsynth::SoftwareKernelProgram* program,
              int programIndex);

    juce::String GetValueText(int index, float value) override;
};

/** Word 12 of oscillator 2: Sine, Saw, Rectangle, Noise write 2, 0, 1, 5. */
class Vco2WaveMapper : public ParameterMapperDiscrete
{
public:
    Vco2WaveMapper(const juce::String& name, const juce::String& screenName,
                   talvexsynth::SoftwareKernelProgram* program, int programIndex);

    juce::String GetValueText(int index, float value) override;
};

/** Word 17 of oscillator 2, with the noise module's word 13 following it. */
class Vco2LowFreq : public ParameterMapper
{
public:
    Vco2LowFreq(const juce::String& name, const juce::String& screenName,
                talvexsynth::SoftwareKernelProgram* program, int programIndex);

    void SetParameter(int index, float value) override;
    float GetParameter(int index) override;
    juce::String GetValueText(int index, float value) override;

private:
    talvexsynth::SoftwareKernelProgram* mProgram;
    int mProgramIndex;
};

/**
    Pulse-width modulation of one part: the mode (local 217: 0 envelope 1, 1 manual, 2 LFO) and the
    amount (local 8). Oscillator 2 always follows; oscillator 1 only while its wave is Rectangle.
*/
class ParameterMapperPWMMod : public ParameterMapper
{
public:
    static constexpr int kModeUnset = -1;

    ParameterMapperPWMMod(ParameterMapping* table, talvexsynth::SoftwareKernelProgram* program, int programIndex);

    void SetParameter(int index, float value) override;
    float GetParameter(int index) override;
    juce::String GetName(int index) override;
    /** The amount's screen name follows the mode. */
    juce::String GetScreenName(int index) override;
    juce::String GetValueText(int index, float value) override;

    int GetMode() const { return mMode; }
    float GetAmount() const { return mAmount; }

private:
    /** Oscillator 1's wave value rounds to the Rectangle step. */
    bool Rectangle() const;
    void SetMode(int mode);
    void SetAmount(float value, int index);
    float ReadAmount();
    /** One oscillator's pulse-width connections for a mode; word is that oscillator's pulse-width word. */
    void ApplyMode(int mode, int destinationSlot);
    void ClearOscillator1();
    MapperConnection EnvelopeInto(int destinationSlot) const;
    MapperConnection LfoInto(int destinationSlot) const;

    ParameterMapping* mTable;
    talvexsynth::SoftwareKernelProgram* mProgram;
    int mProgramIndex;
    float mAmount = 0.0f;
    int mMode = kModeUnset;
};
} // namespace Brivant::Processor

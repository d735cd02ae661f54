/*
 * Binds the LFO wave, LFO rate and rise time parameters to fixed slots and words of the software
 * kernel program. The base mappers do the reading and writing; these classes add the wave's step
 * words and texts and a second write for the rise time.
 */
#include "LfoMappers.h"

namespace Brivant::Processor
{
namespace
{
constexpr int kLfoSlot = 23;
constexpr int kFaderSlot = 30;
constexpr int kRiseTimeWord = 7;
} // namespace

LfoWaveMapper::LfoWaveMapper(const juce::String& name, const juce::String& screenName,
                             talvexsynth::SoftwareKernelProgram* program, int programIndex)
    : ParameterMapperDiscrete(name, screenName, program, programIndex, kLfoSlot, 16, 4)
{
    // Listed in step order, so it must match kTexts below: step 1 is "Saw" and writes 0.
    SetStepWords({2, 0, 1, 5});
}

juce::String LfoWaveMapper::GetValueText(int, float value)
{
    static const char* const kTexts[4] = {"Sine", "Saw", "Square", "Noise"};
    return StepText(value, kTexts, 4);
}

LfoRateMapper::LfoRateMapper(const juce::String& name, const juce::String& screenName,
                             talvexsynth::SoftwareKernelProgram* program, int programIndex)
    : ParameterMapperNormal(name, screenName, program, programIndex, kLfoSlot, 8)
{
}

LfoRiseTimeMapper::LfoRiseTimeMapper(const juce::String& name, const juce::String& screenName,
                                     talvexsynth::SoftwareKernelProgram* program)
    : ParameterMapperNormal(name, screenName, program, 1, kFaderSlot, kRiseTimeWord),
      mSecondPart(std::make_unique<ParameterMapperNormal>(name, screenName, program, 2, kFaderSlot, kRiseTimeWord))
{
}

// Each mapper addresses one program, 1 or 2, so both calls are needed to keep the two parts equal.
void LfoRiseTimeMapper::SetParameter(int index, float value)
{
    ParameterMapperNormal::SetParameter(index, value);
    mSecondPart->SetParameter(index, value);
}
} // namespace Brivant::Processor

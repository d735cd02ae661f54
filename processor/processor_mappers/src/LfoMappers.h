#pragma once
// The LFO wave shape and rate of each part and the rise time of both parts.

#include "processor_mappers/ParameterMapper.h"

#include <memory>

namespace Brivant::Processor
{
/** Word 16 of the LFO (slot 23): steps Sine, Saw, Square, Noise write 2, 0, 1, 5. */
class LfoWaveMapper : public ParameterMapperDiscrete
{
public:
    LfoWaveMapper(const juce::String& name, const juce::String& screenName,
                  talvexsynth::SoftwareKernelProgram* program, int programIndex);

    juce::String GetValueText(int index, float value) override;
};

/** Word 8 of the LFO (slot 23); the LFO module reports the text. */
class LfoRateMapper : public ParameterMapperNormal
{
public:
    LfoRateMapper(const juce::String& name, const juce::String& screenName,
                  talvexsynth::SoftwareKernelProgram* program, int programIndex);
};

/** Word 7 of the second modulation fader (slot 30) in both parts; reads part 1. */
class LfoRiseTimeMapper : public ParameterMapperNormal
{
public:
    LfoRiseTimeMapper(const juce::String& name, const juce::String& screenName,
                      talvexsynth::SoftwareKernelProgram* program);

    void SetParameter(int index, float value) override;

private:
    std::unique_ptr<ParameterMapperNormal> mSecondPart;
};
} // namespace Brivant::Processor

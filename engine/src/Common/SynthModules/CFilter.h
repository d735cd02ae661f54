#pragma once
// Filter (kind 4): a four-stage ladder low-pass at twice the rate, or a one-pole high-pass.

#include "engine/Common/ModuleParamMapFunct/FilterParamMap.h"
#include "engine/Common/SynthModules/ModuleBase.h"

namespace talvexsynth
{

struct CFilter : ModuleBase
{
    static constexpr std::int32_t kInitialisedMarker = 923824;

    LargeAnalogBuffer output;
    double s1, s2, s3, s4a, s4b, feedback;
    double highPassPrevious, highPassLowpass;
    float cutoff1, cutoff2, smoothedResonance;
    float previousG, previousH, previousAlpha;
    std::int32_t marker;

    void DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals);
    void DoCleanUp();
    void DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers, const std::uint8_t* counts);

    AnalogBuffer* OutputBuffer(int port) { return port == 0 ? &output : nullptr; }

    /** After a block that left the state NaN or infinite: the state of a fresh module, a silent block. */
    void KeepFinite();

private:
    void ClearState();
    void Ladder(const float* in, float* out, float f, float k, const float* audioModulation, float gain,
                const float* taps);
    void HighPass(const float* in, float* out, float f, float modulation);
    void FlushDenormals();
};

} // namespace talvexsynth

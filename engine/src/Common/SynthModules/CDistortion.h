#pragma once
// Distortion (kind 32) of the voice effect lines: a driven, offset input shaped by the transfer
// function of its type, with a feedback path around the shaper and a 4x oversampled mode.

#include "engine/Common/ModuleParamMapFunct/DistortionParamMap.h"
#include "engine/Common/SynthModules/ModuleBase.h"

namespace talvexsynth
{

struct CDistortion : ModuleBase
{
    static constexpr int kHalfBandTaps = 23;
    /** Non-zero samples the half-band filter sees: every other one of its 23 is a stuffed zero. */
    static constexpr int kHistory = 12;

    LargeAnalogBuffer output;
    float c1;                 ///< pole of the 58.6 Hz one-pole: 10^(-160 / sample rate)
    float c2;                 ///< 1 - c1
    float poleRate;           ///< the rate c1 and c2 were made for
    double inputHighPass;     ///< high-passed shaper input (v minus its low-pass)
    double previousInput;     ///< v of the previous sample
    double outputHighPass;    ///< high-passed shaper output
    double previousShaped;    ///< shaper output of the previous sample
    float feedbackState;      ///< z of the types with feedback
    /**
        The two upsampling stages of the oversampled mode, kept without their stuffed zeros: the
        kHistory - 1 values each took in before this block, newest first.
    */
    double history[2][kHistory - 1];
    float blockDrive;         ///< drive x (1 + modulation) of the current block
    float blockFeedback;      ///< feedback x (1 + modulation) of the current block

    void DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals);
    void DoCleanUp();
    void DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers, const std::uint8_t* counts);

    AnalogBuffer* OutputBuffer(int port) { return port == 0 ? &output : nullptr; }

    /** After a block that left the state or the output NaN or infinite: the state of a fresh module, a silent block. */
    void KeepFinite();

private:
    /** The poles for rate. */
    void SetRate(float rate);
    void ClearState();
    const DistortionParameters& Params() const { return *static_cast<const DistortionParameters*>(parameters); }
    double HighPassIn(double v);
    double HighPassOut(double shaped);
    void ProcessTanh(const float* in, float gain, float* out);
    void ProcessTanhOversampled(const float* in, float gain, float* out);
    void ProcessWithFeedback(const float* in, float gain, float* out);
};

} // namespace talvexsynth

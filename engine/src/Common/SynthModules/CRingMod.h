#pragma once
// Ring modulator (kind 13), a voice insert effect: the audio times a sine carrier with an offset,
// high-passed and mixed with the dry signal; an external modulator on input 2 replaces the carrier.

#include "engine/Common/ModuleParamMapFunct/RingModParamMap.h"
#include "engine/Common/SynthModules/ModuleBase.h"

namespace talvexsynth
{

struct CRingMod : ModuleBase
{
    LargeAnalogBuffer output;
    double carrierCos;
    double carrierSin;
    double carrierStep;    ///< the step k of the last block that ran the carrier
    double highPass;       ///< one-pole state
    float pole;            ///< 10^(-208 / sample rate): about 76.2 Hz at every rate
    float oneMinusPole;
    float poleRate;        ///< the rate the pole was made for

    void DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals);
    void DoCleanUp();
    void DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers, const std::uint8_t* counts);

    AnalogBuffer* OutputBuffer(int port) { return port == 0 ? &output : nullptr; }

    /** After a block that left the state or the output NaN or infinite: the state of a fresh module, a silent block. */
    void KeepFinite();

private:
    /** The high-pass pole for rate. */
    void SetRate(float rate);
    void ClearState();
    /** The square root of the pair's form c^2 + s^2 - k c s for a carrier of step k at frequency. */
    double CarrierRadius(double k, double frequency) const;
    void TakeStep(double k, double frequency);
    const RingModParameters& Params() const { return *static_cast<const RingModParameters*>(parameters); }
};

} // namespace talvexsynth

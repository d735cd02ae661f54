#pragma once
// Ring modulator (kind 13), a voice insert effect: the audio times a sine carrier with an offset,
// high-passed and mixed with the dry signal; an external modulator on input 2 replaces the carrier.

#include "../ModuleParamMapFunct/RingModParamMap.h"
#include "ModuleBase.h"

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

    void DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals);
    void DoCleanUp();
    void DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers, const std::uint8_t* counts);

    AnalogBuffer* OutputBuffer(int port) { return port == 0 ? &output : nullptr; }

    /** After a block that left the state or the output NaN or infinite: the state of a fresh module, a silent block. */
    void KeepFinite();

private:
    void ClearState();
    void TakeStep(double k);
    const RingModParameters& Params() const { return *static_cast<const RingModParameters*>(parameters); }
};

} // namespace talvexsynth

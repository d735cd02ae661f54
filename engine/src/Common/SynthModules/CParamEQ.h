#pragma once
// Parametric equaliser (kind 34), a voice insert effect: low shelf, two peaks and high shelf,
// each a second-order section that can be switched into or out of the chain.

#include "engine/Common/ModuleParamMapFunct/ParamEQParamMap.h"
#include "engine/Common/SynthModules/ModuleBase.h"

namespace talvexsynth
{

struct CParamEQ : ModuleBase
{
    /** Normalised second-order coefficients (a0 = 1), rounded to single precision. */
    struct Section
    {
        float b0, b1, b2, a1, a2;
    };

    /** Last two inputs and outputs of one filter. */
    struct History
    {
        double x1, x2, y1, y2;
    };

    LargeAnalogBuffer outputs[2]; ///< only output 0 is written
    float current[kEqNumBandValues]; ///< band values of the last block (smoothed frequencies)
    float glideRate;                 ///< the rate the glide was made for
    float frequencyGlide;            ///< the frequencies' smoothing step per block
    History histories[kEqNumFilters];

    void DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals);
    void DoCleanUp();
    void DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers, const std::uint8_t* counts);

    AnalogBuffer* OutputBuffer(int port) { return PortOf(outputs, port); }

    /** After a block that left the state or the output NaN or infinite: the state of a fresh module, a silent block. */
    void KeepFinite();

    /** Coefficients of one filter at frequency (Hz), gain (dB) and Q, for a sample rate. */
    static Section Design(int filter, float frequency, float gainDb, float q, double sampleRate);

    /** One block through the chain; bit f of On puts filter f in the chain. */
    template <unsigned On>
    void Run(const float* in, float gain, float* out, const Section (&sections)[kEqNumFilters], double mix,
             double level);

private:
    void ClearState();
    const ParamEQParameters& Params() const { return *static_cast<const ParamEQParameters*>(parameters); }
};

} // namespace talvexsynth

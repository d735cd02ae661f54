#pragma once
// Stereo delay (kind 28): two lines with feedback, cross-feedback, a damping filter and a soft
// saturator in the loop, gliding delay times and tempo sync. A multi-effect only.

#include "engine/Common/ModuleParamMapFunct/DelayParamMap.h"
#include "EffectTools.h"
#include "engine/Common/SynthModules/ModuleBase.h"

namespace talvexsynth
{

struct CDelay : ModuleBase
{
    /** Holds the longest time (176400 samples at 44.1 kHz, 4 s) at 192 kHz. */
    static constexpr int kLineLength = 768002;

    LargeAnalogBuffer outputs[2];
    int writeIndex[2];
    double interpolated[2]; ///< allpass state: previous line output
    double band[2];         ///< damping filter states
    double low[2];
    double high[2];
    double crossSent[2];    ///< latest cross-feed value each line sent to the other
    double smoothedTime[2]; ///< samples
    LineExtent written[2];  ///< what each line holds since configure cleared it
    float linesRate;        ///< the rate the lines were written at
    double lines[2][kLineLength];

    void DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals);
    void DoCleanUp();
    void DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers, const std::uint8_t* counts);

    AnalogBuffer* OutputBuffer(int port) { return PortOf(outputs, port); }

    /** After a block that left the state or the output NaN or infinite: the state of a fresh module, a silent block. */
    void KeepFinite();

    /** Drops what the module holds (lines, filters, stages), as a fresh module starts, and silences its block. */
    void ClearTail();

private:
    /** Empty lines, filters and cross-feeds; the times start at the parameters. */
    void ClearState();
    const DelayParameters& Params() const { return *static_cast<const DelayParameters*>(parameters); }
};

} // namespace talvexsynth

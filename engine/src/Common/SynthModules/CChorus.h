#pragma once
// Chorus and flanger (kind 24): four delay voices per channel read at distances that sine LFOs
// sweep. Mono in the voice effect lines (audio input 0 only), stereo with a filtered feedback
// path as a multi-effect (audio input 1 connected too).

#include "engine/Common/ModuleParamMapFunct/ChorusParamMap.h"
#include "EffectTools.h"
#include "engine/Common/SynthModules/ModuleBase.h"

namespace talvexsynth
{

struct CChorus : ModuleBase
{
    /** The lines' storage: 8192 samples up to 44.1 kHz, this above, where the same times take more samples. */
    static constexpr int kLineLength = 16384;
    static constexpr int kNumVoices = 4;   ///< delay voices per channel
    static constexpr int kNumLfos = 4;
    /** Marker value once the delay lines of this storage have been cleared. */
    static constexpr std::int32_t kLinesCleared = 143943;

    LargeAnalogBuffer outputs[2];
    std::int32_t linesMarker;
    int writeIndex;
    double interpolated[2][kNumVoices]; ///< previous allpass output of each voice
    double previousTap[2];              ///< stereo feedback filter: previous tap value
    double filtered[2];                 ///< stereo feedback filter: previous output
    double lfoPhase[kNumLfos];          ///< radians
    float lfoValues[kNumLfos][kBlockLength];
    float smoothedDistance;
    float smoothedRate;
    float smoothedDepth;
    float smoothedFeedback;
    float smoothedSpread;
    LineExtent written; ///< what both lines hold since they were last cleared
    float linesRate;    ///< the rate the lines' length and the distances below were made for
    int lineMask;       ///< the lines' length less one
    float distanceScale; ///< samples at this rate per sample at the reference rate
    float glides[3];     ///< the smoothing steps per block of 0.01, 0.005 and 0.001 at the reference rate
    /**
        One line per channel (0 mono or left, 1 right). The four voices of a channel each have a
        line of their own in the classic layout, but those four lines take the same input and the
        same feedback tap, so they always hold the same samples: the voices read one shared line.
    */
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
    const ChorusParameters& Params() const { return *static_cast<const ChorusParameters*>(parameters); }
    /** Every sample of both lines reads 0 from now on. */
    void ClearLines();
    /** The lines' length and the distances for the kernel's rate. */
    void FollowRate();
    /** Write index, voice and feedback states and LFOs as a configure leaves them, smoothing from the parameters. */
    void RestartVoices();
    void RunLfo(int k, double rate);
    void ProcessMono(const float* in, float gain, double spreadFactor);
    void ProcessStereo(const float* inLeft, float gainLeft, const float* inRight, float gainRight, double spreadFactor);
    /** The smoothed feedback-tap distance in samples at this rate. */
    float TapDistance() const { return smoothedDistance * distanceScale; }
};

} // namespace talvexsynth

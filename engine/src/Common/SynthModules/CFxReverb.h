#pragma once
// Stereo reverb (kind 29), a multi-effect: a stereo pre-delay feeding an eight-line feedback
// delay network with randomly wandering read positions, a low-cut and a high-damping filter in
// each line's feedback path and a Householder feedback matrix.

#include "engine/Common/ModuleParamMapFunct/ReverbParamMap.h"
#include "EffectTools.h"
#include "engine/Common/SynthModules/ModuleBase.h"

namespace talvexsynth
{

struct CFxReverb : ModuleBase
{
    static constexpr int kPredelayLength = 96000;
    /** Holds the longest line of the network (4127 samples at 44.1 kHz, and its wandering) at 192 kHz. */
    static constexpr int kLineLength = 32768;
    static constexpr int kNumLines = 8;
    /** Marker value once the random generator of this storage has been seeded. */
    static constexpr std::uint32_t kGeneratorSeeded = 0x52765244u;

    LargeAnalogBuffer outputs[2];
    int predelayWrite[2];
    double predelayTap[2];
    float smoothedPredelay; ///< samples
    int writeIndex[kNumLines];
    double interpolated[kNumLines]; ///< previous output of each line's interpolated reader
    double offset[kNumLines];       ///< wandering part of each read distance
    double offsetTarget[kNumLines];
    double lowCutIn[kNumLines][2];  ///< the low-cut biquad's two previous inputs
    double lowCutOut[kNumLines][2]; ///< and two previous outputs
    double damping[kNumLines];
    // The network's constants in samples at the rate they were made for: at 44.1 kHz those of the
    // network's design, at another rate the same times.
    float constantsRate;
    std::int64_t lineDelay[kNumLines];           ///< fixed tap distance, odd
    float variationDepth[kNumLines];              ///< largest wandering of the read distance
    std::uint64_t variationInterval[kNumLines];  ///< samples between new wandering targets
    double offsetGlide;                           ///< the wandering's one-pole step per sample
    float predelayGlide;                          ///< the pre-delay's smoothing step per block
    /**
        The lag of the feedback sum behind the lines, in samples: one at 44.1 kHz and above, where
        the sum of the sample before feeds the lines; below, the same time as at 44.1 kHz, read
        between this sample's sum and the one before (a whole sample's phase at a frequency grows
        as the rate falls: at 8 kHz the tail fell by 25 dB a second, against 33.5 at 44.1 kHz).
    */
    double sumLag;
    double previousSum; ///< the feedback sum of the sample before
    std::uint64_t sampleCounter;
    std::uint32_t generator;        ///< carries over from one configure to the next
    std::uint32_t generatorMarker;
    LineExtent predelayWritten[2]; ///< what each line holds since it was last cleared
    LineExtent linesWritten[kNumLines];
    double predelay[2][kPredelayLength];
    double lines[kNumLines][kLineLength];

    void DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals);
    void DoCleanUp();
    void DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers, const std::uint8_t* counts);
    /** Every sample of the pre-delay lines and of the network lines reads 0 from now on. */
    void ClearDelayBuffers();

    AnalogBuffer* OutputBuffer(int port) { return PortOf(outputs, port); }

    /** After a block that left the state or the output NaN or infinite: the state of a fresh module, a silent block. */
    void KeepFinite();

    /** Drops what the module holds (lines, filters, stages), as a fresh module starts, and silences its block. */
    void ClearTail();

private:
    /** Empty lines and filters, offsets and pre-delay as a configure leaves them (the generator runs on). */
    void ClearState();
    /** The network's constants for rate. */
    void SetRate(float rate);
    /** What a block's samples are made with. */
    struct Block
    {
        const float* inLeft;
        const float* inRight;
        float gainLeft, gainRight;
        float* outLeft;
        float* outRight;
        double size;
        float k; ///< damping pole
        double b0, b1, b2, a1, a2; ///< low cut
        double wet, gain;
        std::int64_t predelaySamples;
        bool stereo;
    };
    /** The block's samples; Lagged: the feedback sum lags the lines by less than a sample. */
    template <bool Lagged>
    void Render(const Block& block);

    const ReverbParameters& Params() const { return *static_cast<const ReverbParameters*>(parameters); }
};

} // namespace talvexsynth

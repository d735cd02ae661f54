#pragma once
// The oscillator outside a voice: its chunk words as settings, and blocks rendered from an output.

#include "ModuleRig.h"

#include <engine/Common/Kernel/HostClock.h>
#include <Common/SynthModules/COscillator.h>

#include <cstdint>
#include <vector>

namespace talvexsynth::testing
{

/** The oscillator's chunk words. */
struct OscSettings
{
    int type = 8;
    int octave = 0;
    std::int16_t coarse = 5461; // v = 1/3: no transposition
    std::int16_t fine = 8192;   // v = 0.5: ratio 1
    std::int16_t width = 8000;
    int sync = 0;
    int codes[4] = {0, 1, 2, 3};
    int syncCode = 1;
    int lowFrequency = 0;
};

/** An oscillator at 44.1 kHz with a fixed clock, configured with its settings. */
class OscillatorRig : public ModuleRig<COscillator, OscillatorParameters>
{
public:
    explicit OscillatorRig(const OscSettings& s = {}, int voice = 0) : ModuleRig(kKindOscillator, 2, voice)
    {
        globals.SetHostClock(&clock);
        Apply(s);
        Configure();
    }

    void Apply(const OscSettings& s)
    {
        Chunk(OscillatorPresetChunk,
              {std::int16_t(s.type), 0, 0, 0, std::int16_t(s.octave), s.width, s.fine, s.coarse, std::int16_t(s.sync),
               std::int16_t(s.codes[0]), std::int16_t(s.codes[1]), std::int16_t(s.codes[2]), std::int16_t(s.codes[3]),
               std::int16_t(s.syncCode), std::int16_t(s.lowFrequency), 0, 0});
    }

    /** Renders blocks and returns the samples of output port. */
    std::vector<float> Render(float* out, int blocks)
    {
        std::vector<float> samples;
        for (int b = 0; b < blocks; ++b)
        {
            Process();
            samples.insert(samples.end(), out, out + kBlockLength);
        }
        return samples;
    }

    ManualHostClock clock{12345};
};

/** A saw at f Hz: tune chosen so that the base factor gives exactly f. */
inline OscillatorRig& TuneTo(OscillatorRig& rig, double hz)
{
    rig.globals.tuningReference = float(hz / double(rig.record.baseFactor));
    return rig;
}

/** The oscillator configured again at rate. */
inline OscillatorRig& AtRate(OscillatorRig& rig, double rate)
{
    rig.globals.SetSampleRate(rate);
    rig.Configure();
    return rig;
}

} // namespace talvexsynth::testing

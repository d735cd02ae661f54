// The instrument at every sample rate a host can set: a chord renders finite and at its usual
// level, with each effect and with swept patches, and a rate that went wrong leaves nothing behind.

#include "InstrumentRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace Brivant::Processor::Testing
{
namespace
{
constexpr float kRates[] = {8000.0f,  11025.0f, 16000.0f, 22050.0f, 24000.0f,  32000.0f,
                            44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f};

constexpr uint32_t kPanic = 1028;

/** A chord held for 0.3 s and released for 0.2 s at the rig's rate, in calls of a hundredth of a second. */
Sound PlayChord(ProcessorRig& rig, float rate)
{
    return PlayChord(rig, {48, 60, 67, 76}, 50, 30, std::max(32, int(rate / 100.0f)));
}

/** A sound of the instrument: host parameters set on its default state. */
struct Setting
{
    const char* name;
    std::vector<std::pair<uint32_t, float>> values;
};

const Setting kSettings[] = {
    {"default program", {}},
    {"FX1 chorus", {{980, 0.25f}}},
    {"FX1 delay", {{980, 0.5f}}},
    {"FX1 reverb", {{980, 0.75f}}},
    {"FX1 phaser", {{980, 1.0f}}},
    {"line 1 chorus", {{249, 0.2f}}},
    {"line 1 distortion", {{249, 0.4f}}},
    {"line 1 EQ", {{249, 0.6f}}},
    {"line 1 phaser", {{249, 0.8f}}},
    {"line 1 ring mod", {{249, 1.0f}}},
    {"full resonance, 24 dB", {{13, 1.0f}, {12, 1.0f}, {14, 1.0f}}},
    {"full resonance, 12 dB", {{13, 1.0f}, {12, 0.8f}, {14, 0.0f}}},
};

TEST(SampleRates, AChordWithEachEffectSoundsAtItsUsualLevelAtEveryRate)
{
    // Every sample finite, peaks below 4 (full scale is 1; the equaliser's bands, made for
    // 44.1 kHz, lift a chord at 8 kHz to about 2), and the level within 12 dB of the level at
    // 44.1 kHz: the rate changes the detail of the sound, not its size.
    for (const Setting& setting : kSettings)
    {
        auto play = [&setting](float rate) {
            ProcessorRig rig(rate);
            for (const auto& [index, value] : setting.values)
                rig.processor->SetParameter(index, value);
            return PlayChord(rig, rate);
        };
        const double reference = play(44100.0f).rms;
        for (float rate : kRates)
        {
            const Sound sound = play(rate);
            EXPECT_EQ(sound.nonFinite, 0) << setting.name << " at " << rate << " Hz";
            EXPECT_LT(sound.peak, 4.0f) << setting.name << " at " << rate << " Hz";
            EXPECT_GT(sound.rms, reference / 4.0) << setting.name << " at " << rate << " Hz";
            EXPECT_LT(sound.rms, reference * 4.0) << setting.name << " at " << rate << " Hz";
        }
    }
}

TEST(SampleRates, SweptPatchesStayFiniteAtEveryRate)
{
    // Seeded sweeps over the parameters (resonances, cutoffs, modulations and effects at
    // random): whatever the patch, no rate makes it blow up.
    for (int seed = 1; seed <= 8; ++seed)
        for (float rate : kRates)
        {
            ProcessorRig rig(rate);
            std::mt19937 random{uint32_t(seed)};
            std::uniform_real_distribution<float> value(0.0f, 1.0f);
            std::uniform_int_distribution<uint32_t> index(0, 1010);
            for (int change = 0; change < 400; ++change)
            {
                const uint32_t i = index(random);
                const float v = value(random);
                if (i != kPanic)
                    rig.processor->SetParameter(i, v);
            }
            const Sound sound = PlayChord(rig, rate);
            EXPECT_EQ(sound.nonFinite, 0) << "seed " << seed << " at " << rate << " Hz";
            EXPECT_LT(sound.peak, 8.0f) << "seed " << seed << " at " << rate << " Hz";
        }
}

TEST(SampleRates, RatesOutsideTheRangeRunAtItsNearerEnd)
{
    // 1 Hz and 4 kHz run as 8 kHz, 384 kHz as 192 kHz: the chord renders finite and sounds.
    for (float rate : {1.0f, 4000.0f, 384000.0f})
    {
        ProcessorRig rig(rate);
        const Sound sound = PlayChord(rig, rate);
        EXPECT_EQ(sound.nonFinite, 0) << rate;
        EXPECT_LT(sound.peak, 2.0f) << rate;
        EXPECT_GT(sound.rms, 0.02) << rate;
    }
}

TEST(SampleRates, ARateThatWentWrongLeavesNothingBehind)
{
    // 22.05 kHz, then 44.1 kHz: a chord, PANIC and a new chord, every one finite.
    ProcessorRig rig(22050.0f);
    EXPECT_EQ(PlayChord(rig, 22050.0f).nonFinite, 0);
    Brivant::Processor::SetUp setup;
    setup.sampleRate = 44100.0f;
    rig.processor->SetUpProcessing(setup);
    EXPECT_EQ(PlayChord(rig, 44100.0f).nonFinite, 0);
    rig.processor->SetParameter(kPanic, 1.0f);
    rig.Process();
    const Sound after = PlayChord(rig, 44100.0f);
    EXPECT_EQ(after.nonFinite, 0);
    EXPECT_GT(after.rms, 0.02);
}
} // namespace
} // namespace Brivant::Processor::Testing

// The instrument at every sample rate a host can set: a chord renders finite and at its usual
// level, with each effect and with swept patches, the multi effects at their extremes die away,
// and a rate that went wrong leaves nothing behind.

#include "InstrumentRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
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

/** What a chord and its tail gave at a rate over half a minute, and after PANIC. */
struct Tail
{
    long nonFinite = 0;
    float firstPeak = 0.0f; ///< the first 5 s: the chord (0.3 s) and its tail
    double firstRms = 0.0;
    float lastPeak = 0.0f;  ///< the 5 s that end 30 s after the chord
    float panicPeak = 0.0f; ///< from a block after PANIC to 3 s after it
};

/** The chord of PlayChord held for 0.3 s, 30 s of its tail, PANIC and 3 s more, in calls of a hundredth of a second. */
Tail PlayTail(ProcessorRig& rig, float rate)
{
    const int frames = std::max(32, int(rate / 100.0f));
    constexpr int kRelease = 30;
    constexpr int kPanicCall = 3030;
    constexpr int kCalls = kPanicCall + 300;
    Tail tail;
    double sum = 0.0;
    long firstSamples = 0;
    for (int call = 0; call <= kCalls; ++call)
    {
        if (call == 0 || call == kRelease)
            for (uint8_t key : {48, 60, 67, 76})
                rig.AddNote(call == 0 ? 0x90 : 0x80, key, call == 0 ? 110 : 0);
        if (call == kPanicCall)
            rig.processor->SetParameter(kPanic, 1.0f);
        rig.Process(frames);
        if (call == 0)
            continue; // it ends with the block before the notes
        for (size_t i = 0; i < rig.host.left.size(); ++i)
            for (float s : {rig.host.left[i], rig.host.right[i]})
            {
                if (!std::isfinite(s))
                {
                    ++tail.nonFinite;
                    continue;
                }
                const float magnitude = std::fabs(s);
                if (call <= 500)
                {
                    tail.firstPeak = std::max(tail.firstPeak, magnitude);
                    sum += double(s) * s;
                    ++firstSamples;
                }
                else if (call > kPanicCall - 500 && call <= kPanicCall)
                    tail.lastPeak = std::max(tail.lastPeak, magnitude);
                else if (call > kPanicCall + 1)
                    tail.panicPeak = std::max(tail.panicPeak, magnitude);
            }
    }
    tail.firstRms = std::sqrt(sum / double(std::max(1L, firstSamples)));
    return tail;
}

/** Every generic parameter of effect 1 (dry/wet, the values, the output) at value after its type, then more. */
Setting Generic(const char* name, float type, float value, std::vector<std::pair<uint32_t, float>> more = {})
{
    Setting setting{name, {{980, type}}};
    for (uint32_t index = 189; index <= 199; ++index)
        setting.values.emplace_back(index, value);
    setting.values.insert(setting.values.end(), more.begin(), more.end());
    return setting;
}

class EffectTails : public ::testing::TestWithParam<Setting>
{
};

// Test listings show the setting's name instead of its bytes.
void PrintTo(const Setting& setting, std::ostream* out) { *out << setting.name; }

TEST_P(EffectTails, DieAwayAtEveryRateAndEndAtPanic)
{
    // A multi effect at the ends of its settings plays a chord and half a minute of its tail at
    // each rate: finite, at the level the setting has at 44.1 kHz (within 12 dB), 20 dB down or
    // more by the end, and silent after PANIC.
    const Setting& setting = GetParam();
    std::vector<Tail> tails;
    for (float rate : kRates)
    {
        ProcessorRig rig(rate);
        for (const auto& [index, value] : setting.values)
            rig.processor->SetParameter(index, value);
        tails.push_back(PlayTail(rig, rate));
    }
    const double reference = tails[size_t(std::find(std::begin(kRates), std::end(kRates), 44100.0f) - kRates)].firstRms;
    for (size_t r = 0; r < tails.size(); ++r)
    {
        const Tail& tail = tails[r];
        const std::string at = " at " + std::to_string(int(kRates[r])) + " Hz";
        EXPECT_EQ(tail.nonFinite, 0) << at;
        EXPECT_GT(tail.firstRms, reference / 4.0) << at;
        EXPECT_LT(tail.firstRms, reference * 4.0) << at;
        EXPECT_LE(tail.lastPeak, 0.1f * tail.firstPeak) << at << ", first peak " << tail.firstPeak;
        EXPECT_LT(tail.panicPeak, 1e-6f) << at;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reverb, EffectTails,
    // Below 32 kHz the brightest high damping lay so near half the rate that the network's loop
    // gain there passed 1: the tail grew until blocks of infinity reached the host.
    ::testing::Values(Setting{"SizeHighAndLowDampingAt1", {{980, 0.75f}, {190, 1.0f}, {191, 1.0f}, {193, 1.0f}}},
                      Setting{"HighDampingAt09", {{980, 0.75f}, {191, 0.9f}}},
                      Generic("EveryParameterAt1", 0.75f, 1.0f)),
    [](const ::testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Phaser, EffectTails,
    // A phaser's loop gain is its feedback: at 1 it rang for ever, and the corners its LFOs move
    // made it grow, at every rate, the more with both effects phasers.
    ::testing::Values(Setting{"BothPhasersFeedbackAt1",
                              {{980, 1.0f}, {192, 1.0f}, {195, 1.0f}, {995, 1.0f}, {203, 1.0f}, {206, 1.0f}}},
                      Generic("EveryParameterAt1", 1.0f, 1.0f),
                      // Still corners: the loop rings at its resonances and no LFO moves them.
                      Generic("FeedbackAt1RatesAndDepthsAt0", 1.0f, 0.0f,
                              {{189, 1.0f}, {192, 1.0f}, {195, 1.0f}, {199, 0.75f}})),
    [](const ::testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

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

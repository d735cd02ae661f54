// The delay-line effects: chorus and flanger, stereo delay and reverb, measured with impulses and
// steady signals.

#include "EffectTestSupport.h"

#include <Common/SynthModules/CChorus.h>
#include <Common/SynthModules/CDelay.h>
#include <Common/SynthModules/CFxReverb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{

constexpr int kEffectSlot = 35;
constexpr int kVoiceChorusSlot = 12;

// ---------------------------------------------------------------------------------------------
// Chorus

struct ChorusRig : ModuleRig<CChorus, ChorusParameters>
{
    ChorusRig(std::vector<std::int16_t> words, bool stereo) : ModuleRig(kKindChorus, stereo ? kEffectSlot : kVoiceChorusSlot)
    {
        Chunk(&ChorusPresetChunk, std::move(words));
        Configure();
        inputs.push_back(AddAudio(0));
        outputs.push_back(Connect(0));
        if (stereo)
        {
            inputs.push_back(AddAudio(1));
            outputs.push_back(Connect(1));
        }
    }
    std::vector<float*> inputs;
    std::vector<float*> outputs;
};

/** Depth 0, spread 0, no feedback, fully wet at unity level: the voices at their rest distances. */
std::vector<std::int16_t> StillChorus(int type)
{
    return ChunkWords(20, {{7, type}, {8, 0}, {9, 0}, {10, 0}, {12, 0}, {13, 0}, {17, 0x4000}, {18, 0x3000}});
}

/** Response of the mono chorus with `type` to a unit impulse at sample 0. */
std::vector<float> MonoChorusImpulse(int type, int blocks = 4)
{
    ChorusRig rig(StillChorus(type), false);
    EffectRun run(rig, rig.inputs, rig.outputs);
    run.Blocks(blocks, [](int, long n) { return n == 0 ? 1.0f : 0.0f; });
    return run.tracks[0];
}

TEST(Chorus, StillVoicesSitAtTheirRestDistances)
{
    // Depth 0 and spread 0: voice k reads 5 + k x 1.9895 samples behind the input. Each voice
    // is isolated as the difference of two types; its interpolated read starts at the integer
    // part of the distance and is centred on the distance.
    const double expected[4] = {5.0, 6.9895347, 8.9790694, 10.9686041};
    std::vector<float> previous(128, 0.0f);
    for (int type = 0; type < 4; ++type)
    {
        const std::vector<float> sum = MonoChorusImpulse(type);
        std::vector<double> voice(sum.size());
        for (std::size_t i = 0; i < sum.size(); ++i)
            voice[i] = double(sum[i]) - double(previous[i]);
        previous = sum;
        long first = -1;
        double weight = 0.0, moment = 0.0;
        for (std::size_t i = 0; i < voice.size(); ++i)
        {
            if (first < 0 && std::fabs(voice[i]) > 1e-9)
                first = long(i);
            weight += voice[i];
            moment += voice[i] * double(i);
        }
        EXPECT_EQ(first, long(expected[type])) << "voice " << type;
        EXPECT_NEAR(weight, 1.0, 1e-6) << "voice " << type;
        EXPECT_NEAR(moment / weight, expected[type], 0.05) << "voice " << type;
    }
}

TEST(Chorus, MonoSumsItsVoicesAndStereoHalvesThem)
{
    const std::vector<float> mono = MonoChorusImpulse(3);
    EXPECT_NEAR(std::accumulate(mono.begin(), mono.end(), 0.0), 4.0, 1e-5);

    ChorusRig stereo(StillChorus(3), true);
    EffectRun run(stereo, stereo.inputs, stereo.outputs);
    run.Blocks(4, [](int port, long n) { return n == 0 && port == 0 ? 1.0f : 0.0f; });
    EXPECT_NEAR(std::accumulate(run.tracks[0].begin(), run.tracks[0].end(), 0.0), 2.0, 1e-5);
    for (float s : run.tracks[1])
        EXPECT_EQ(s, 0.0f) << "the right lines are fed by the right input only";
}

TEST(Chorus, BypassPassesTheDryInputThroughInputAndOutputGain)
{
    // Input at amount 0.5, output level about -28 dB.
    ModuleRig<CChorus, ChorusParameters> half(kKindChorus, kVoiceChorusSlot);
    half.Chunk(&ChorusPresetChunk, ChunkWords(20, {{10, 0x2000}, {12, 0x3000}, {17, 0x4000}, {18, 0x2000}, {19, 1}}));
    half.Configure();
    float* in = half.AddAudio(0, 0x2000);
    float* out = half.Connect(0);
    EffectRun run(half, {in}, {out});
    run.Blocks(20, [](int, long n) { return SineAt(0.8, 441.0, n); });
    const double gain = double(half.record.outputGain);
    EXPECT_TRUE(IsScaledInput(run.tracks[0], [](long n) { return SineAt(0.8, 441.0, n); }, 0.5 * gain));
    EXPECT_NEAR(gain, 0.2511886, 1e-6); // -12 dB
}

TEST(Chorus, FeedbackNeverExceedsPointNinetyNine)
{
    ModuleRig<CChorus, ChorusParameters> rig(kKindChorus, kVoiceChorusSlot);
    rig.Chunk(&ChorusPresetChunk, ChunkWords(20, {{12, 0x7FFF}, {17, 0x2000}, {18, 0x3000}}));
    rig.Configure();
    float* in = rig.AddAudio(0);
    rig.AddControl(5, 1.0f); // feedback modulation +1
    float* out = rig.Connect(0);
    EffectRun run(rig, {in}, {out});
    TestNoise noise;
    for (int round = 0; round < 40; ++round)
    {
        run.Blocks(50, [&](int, long) { return noise.Next(); });
        ASSERT_LE(rig.Module().smoothedFeedback, 0.99f);
    }
    EXPECT_EQ(rig.Module().smoothedFeedback, 0.99f);
    EXPECT_LT(PeakFrom(run.tracks[0], 0), 1e3);
}

TEST(Chorus, ReadPositionsWrapHoweverFarModulationMovesThem)
{
    struct Case
    {
        int port;
        float modulation;
    };
    // Depth and tap distance pushed far beyond the 8192-sample lines, both ways.
    const Case cases[] = {{2, 500.0f}, {2, -500.0f}, {4, 300.0f}, {4, -300.0f}, {2, 1e9f}, {4, -1e9f}};
    for (bool stereo : {false, true})
        for (const Case& c : cases)
        {
            ChorusRig rig(ChunkWords(20, {{8, 0x4000}, {10, 0x7FFF}, {12, 0x3000}, {17, 0x2000}, {18, 0x3000}}), stereo);
            rig.AddControl(c.port, c.modulation);
            EffectRun run(rig, rig.inputs, rig.outputs);
            TestNoise noise;
            run.Blocks(600, [&](int, long) { return noise.Next(); });
            for (const auto& track : run.tracks)
                for (float s : track)
                    ASSERT_TRUE(std::isfinite(s)) << "port " << c.port << " modulation " << c.modulation;
        }
}

TEST(Chorus, DelayLinesKeepTheirTailAcrossConfiguresAndClearOnCleanUp)
{
    ModuleRig<CChorus, ChorusParameters> rig(kKindChorus, kVoiceChorusSlot);
    rig.Chunk(&ChorusPresetChunk, StillChorus(0));
    rig.Configure();
    EXPECT_EQ(rig.Module().linesMarker, CChorus::kLinesCleared);
    float* in = rig.AddAudio(0);
    float* out = rig.Connect(0);
    EffectRun run(rig, {in}, {out});
    run.Blocks(2, [](int, long) { return 0.5f; });
    rig.Configure();
    // What the voices read: a cleared line reads 0 without its memory being wiped.
    auto heard = [&] {
        const CChorus& chorus = rig.Module();
        double sum = 0.0;
        for (int i = 0; i < CChorus::kLineLength; ++i)
            sum += std::fabs(chorus.written.Read(chorus.lines[0], i));
        return sum;
    };
    EXPECT_NE(heard(), 0.0);
    rig.Module().CleanUp();
    EXPECT_EQ(heard(), 0.0);
}

// ---------------------------------------------------------------------------------------------
// Stereo delay

struct DelayRig : StereoEffectRig<CDelay, DelayParameters>
{
    explicit DelayRig(std::vector<std::int16_t> words)
        : StereoEffectRig(kKindDelay, kEffectSlot, &DelayPresetChunk, std::move(words))
    {
    }
};

/** Fully wet delay at unity level, no feedback, the damping filter at its top. */
std::vector<std::int16_t> DelayWords(int time1, int time2, std::initializer_list<std::pair<int, int>> more = {})
{
    return Override(ChunkWords(21, {{7, time1}, {8, time2}, {14, 0x4000}, {17, 0x4000}, {19, 0x3000}}), more);
}

TEST(Delay, EchoLandsAtTheDelayTimeOnTheCrossedOutput)
{
    struct Case
    {
        int word;
        long samples; // 2 x the table value
    };
    const Case cases[] = {{0, 400}, {0x1000, 2400}, {0x2000, 12800}, {0x3000, 39050}, {0x4000, 176400}};
    for (const Case& c : cases)
    {
        DelayRig rig(DelayWords(c.word, 0x0666));
        ASSERT_EQ(rig.record.time[0], float(c.samples));
        const long expected = c.samples;
        EffectRun run(rig, rig.inputs, rig.outputs);
        const int blocks = int(expected / kBlockLength) + 8;
        run.Blocks(blocks, [](int port, long n) { return port == 0 && n == 0 ? 1.0f : 0.0f; });
        // Line 0 is fed by input 0 and heard on output 1.
        EXPECT_EQ(FirstNonZero(run.tracks[1]), expected) << "word " << c.word;
        EXPECT_EQ(FirstNonZero(run.tracks[0]), -1);
        std::size_t peak = 0;
        for (std::size_t i = 0; i < run.tracks[1].size(); ++i)
            if (std::fabs(run.tracks[1][i]) > std::fabs(run.tracks[1][peak]))
                peak = i;
        EXPECT_LE(long(peak) - expected, 3) << "the damped echo peaks right after its onset";
    }
}

TEST(Delay, SecondLineEchoesInputOneOnOutputZero)
{
    DelayRig rig(DelayWords(0x0666, 0));
    EffectRun run(rig, rig.inputs, rig.outputs);
    run.Blocks(20, [](int port, long n) { return port == 1 && n == 3 ? 1.0f : 0.0f; });
    EXPECT_EQ(FirstNonZero(run.tracks[0]), 3 + 400);
    EXPECT_EQ(FirstNonZero(run.tracks[1]), -1);
}

TEST(Delay, TimeChangesGlideWithAOneInTenThousandStep)
{
    DelayRig rig(DelayWords(0, 0));
    float display;
    int unit;
    DelayGetMappedValue(0x199A, 7, display, unit, &rig.record, &rig.globals); // 400 -> 12800 samples
    EffectRun run(rig, rig.inputs, rig.outputs);
    run.Silence(10000 / kBlockLength);
    const double covered = (rig.Module().smoothedTime[0] - 400.0) / (double(rig.record.time[0]) - 400.0);
    EXPECT_NEAR(covered, 1.0 - std::pow(1.0 - 0.0001, double(run.Sample())), 1e-6);
    EXPECT_NEAR(covered, 0.63, 0.01);
}

TEST(Delay, SyncAtOneHundredTwentyBeatsGivesHalfASecond)
{
    // Division 1 (f in the 8th sixteenth) at 120 bpm: 2 Hz, sample rate / 2 samples.
    DelayRig rig(DelayWords(0x1C00, 0x1C00, {{18, 1}}));
    ASSERT_EQ(rig.record.syncDivision[0], 1.0f);
    rig.globals.tempo = 120.0f;
    EffectRun run(rig, rig.inputs, rig.outputs);
    run.Silence(200000 / kBlockLength);
    EXPECT_NEAR(rig.Module().smoothedTime[0], kTestRate / 2.0, 1e-3);
}

TEST(Delay, SyncedTimesLongerThanTheLineAreHeldInsideIt)
{
    // Division -8 at 10 bpm asks for 48 s (2116800 samples), far beyond the 16 s the line holds at
    // 44.1 kHz: the time glides towards the longest distance instead.
    DelayRig rig(DelayWords(0, 0, {{18, 1}, {9, 0x3000}}));
    rig.globals.tempo = 10.0f;
    EffectRun run(rig, rig.inputs, rig.outputs);
    run.Silence(20000 / kBlockLength);
    const double top = 705598.0;
    const double expected = top + (400.0 - top) * std::pow(1.0 - 0.0001, double(run.Sample()));
    EXPECT_NEAR(rig.Module().smoothedTime[0], expected, 1.0);
}

TEST(Delay, ReadPositionsFarOutsideTheLineWrap)
{
    DelayRig rig(DelayWords(0, 0, {{9, 0x3000}}));
    for (double start : {1e9, -1e9, 3.5 * CDelay::kLineLength, -0.5})
    {
        rig.Module().smoothedTime[0] = rig.Module().smoothedTime[1] = start;
        EffectRun run(rig, rig.inputs, rig.outputs);
        TestNoise noise;
        run.Blocks(100, [&](int, long) { return noise.Next(); });
        for (const auto& track : run.tracks)
            for (float s : track)
                ASSERT_TRUE(std::isfinite(s)) << start;
    }
}

TEST(Delay, LinkMakesLineTwoFollowLineOne)
{
    DelayRig rig(DelayWords(0x1000, 0x4000, {{10, 0x4000}}));
    float display;
    int unit;
    DelayGetMappedValue(1, 16, display, unit, &rig.record, &rig.globals);
    DelayGetMappedValue(0x1000, 7, display, unit, &rig.record, &rig.globals); // both lines 2400 samples
    DelayGetMappedValue(0x4000, 8, display, unit, &rig.record, &rig.globals); // ignored while linked
    rig.Module().smoothedTime[1] = 2400.0;
    EffectRun run(rig, rig.inputs, rig.outputs);
    run.Blocks(200, [](int port, long n) { return port == 1 && n == 0 ? 1.0f : 0.0f; });
    EXPECT_EQ(FirstNonZero(run.tracks[0]), 2400);
    // Feedback 2 (word 10 at 1.0) is not heard either: line 1 takes line 0's feedback of 0, so
    // no second echo comes at 4800 samples.
    EXPECT_GT(PeakFrom(run.tracks[0], 0), 0.1);
    EXPECT_LT(PeakFrom(run.tracks[0], 4700), 1e-9);
}

TEST(Delay, BypassKeepsTheCrossedDryPathWhileTheLinesRun)
{
    DelayRig rig(DelayWords(0x0666, 0x0666, {{19, 0x2000}, {20, 1}}));
    EffectRun run(rig, rig.inputs, rig.outputs);
    auto source = [](int port, long n) { return port == 0 ? SineAt(0.5, 300.0, n) : SineAt(0.25, 700.0, n); };
    run.Blocks(50, source);
    const double gain = rig.record.outputGain;
    EXPECT_TRUE(IsScaledInput(run.tracks[0], [&](long n) { return source(1, n); }, gain));
    EXPECT_TRUE(IsScaledInput(run.tracks[1], [&](long n) { return source(0, n); }, gain));
    const double* line = rig.Module().lines[0];
    EXPECT_NE(std::accumulate(line, line + 2000, 0.0, [](double a, double b) { return a + std::fabs(b); }), 0.0);
}

TEST(Delay, FullFeedbackAndCrossFeedStayBelowThree)
{
    // Feedback 1 and cross-feed 1 (a chunk stores the cross-feed unhalved), full-scale noise:
    // the saturator keeps |s| below 3, so a line holds at most s plus the cross-feed 1 x s.
    DelayRig rig(DelayWords(0, 0x1000, {{9, 0x4000}, {10, 0x4000}, {11, 0x4000}, {12, 0x4000}}));
    EffectRun run(rig, rig.inputs, rig.outputs);
    TestNoise noise;
    run.Blocks(3000, [&](int, long) { return noise.Next(); });
    for (const auto& line : rig.Module().lines)
        for (int i = 0; i < 5000; ++i)
            ASSERT_LT(std::fabs(line[i]), 6.0);
    for (const auto& track : run.tracks)
        for (float s : track)
            ASSERT_TRUE(std::isfinite(s));
}

TEST(Delay, NeedsOneConnectionOnEachAudioInput)
{
    ModuleRig<CDelay, DelayParameters> rig(kKindDelay, kEffectSlot);
    rig.Chunk(&DelayPresetChunk, DelayWords(0, 0));
    rig.Configure();
    float* in = rig.AddAudio(0);
    float* out = rig.Connect(1);
    for (int i = 0; i < kBlockLength; ++i)
    {
        in[i] = 1.0f;
        out[i] = 7.0f;
    }
    rig.Process();
    for (int i = 0; i < kBlockLength; ++i)
        EXPECT_EQ(out[i], 7.0f);
}

// ---------------------------------------------------------------------------------------------
// Reverb

struct ReverbRig : StereoEffectRig<CFxReverb, ReverbParameters>
{
    explicit ReverbRig(std::vector<std::int16_t> words, double rate = 44100.0)
        : StereoEffectRig(kKindReverb, kEffectSlot, &ReverbPresetChunk, std::move(words), rate)
    {
    }
};

std::vector<std::int16_t> ReverbWords(int predelay, std::initializer_list<std::pair<int, int>> more = {})
{
    return Override(ChunkWords(17, {{7, 13107}, {9, 13107}, {11, 1638}, {12, predelay}, {13, 0x4000}, {15, 12288}}),
                    more);
}

/** Left output of a fully wet reverb fed an impulse on the left at sample `at`. */
std::vector<float> ReverbImpulse(int predelayWord, long at)
{
    ReverbRig rig(ReverbWords(predelayWord));
    EffectRun run(rig, rig.inputs, rig.outputs);
    run.Blocks(800, [at](int port, long n) { return port == 0 && n == at ? 1.0f : 0.0f; });
    return run.tracks[0];
}

TEST(Reverb, PredelayDelaysTheNetworkInputByItsLength)
{
    // Word 0 is 1 ms, 44 samples at 44.1 kHz (the integer part of 44.1); word 0x4000 is 200 ms,
    // 8820 samples. An impulse 8776 samples later through the short pre-delay reaches the
    // network on the same sample as the early one through the long pre-delay: the tails match.
    const std::vector<float> shortPredelay = ReverbImpulse(0, 8820 - 44);
    const std::vector<float> longPredelay = ReverbImpulse(0x4000, 0);
    EXPECT_GT(PeakFrom(longPredelay, 0), 1e-3);
    EXPECT_EQ(shortPredelay, longPredelay);

    // The left lines start with the 2473-sample line and its offset of 22 to 67 samples.
    const long onset = FirstNonZero(ReverbImpulse(0, 0));
    EXPECT_GE(onset, 44 + 2473 + 22);
    EXPECT_LE(onset, 44 + 2473 + 67);
}

TEST(Reverb, PredelayGlidesOnePercentPerBlockAfterConfigureStartsAtTheTarget)
{
    ReverbRig rig(ReverbWords(0));
    EXPECT_FLOAT_EQ(rig.Module().smoothedPredelay, 44.1f);
    float display;
    int unit;
    ReverbGetMappedValue(0x4000, 12, display, unit, &rig.record, &rig.globals);
    EffectRun run(rig, rig.inputs, rig.outputs);
    run.Silence(1);
    EXPECT_NEAR(rig.Module().smoothedPredelay, 44.1f + 0.01f * (8820.0f - 44.1f), 1e-3f);
}

TEST(Reverb, BypassAndDryWetZeroPassTheInputsWhileTheNetworkRuns)
{
    for (auto words : {ReverbWords(0, {{16, 1}, {15, 0x2000}}), ReverbWords(0, {{13, 0}, {15, 0x2000}})})
    {
        ReverbRig rig(words);
        EffectRun run(rig, rig.inputs, rig.outputs);
        auto source = [](int port, long n) { return port == 0 ? SineAt(0.5, 300.0, n) : SineAt(0.3, 500.0, n); };
        run.Blocks(200, source);
        const double gain = rig.record.outputGain;
        EXPECT_TRUE(IsScaledInput(run.tracks[0], [&](long n) { return source(0, n); }, gain));
        EXPECT_TRUE(IsScaledInput(run.tracks[1], [&](long n) { return source(1, n); }, gain));
        double energy = 0.0;
        for (const auto& line : rig.Module().lines)
            for (double s : line)
                energy += s * s;
        EXPECT_GT(energy, 0.0) << "the network keeps running on the input";
    }
}

TEST(Reverb, StereoZeroSendsTheSumOfAllLinesToBothOutputs)
{
    ReverbRig rig(ReverbWords(0));
    float display;
    int unit;
    ReverbGetMappedValue(0, 14, display, unit, &rig.record, &rig.globals);
    EffectRun run(rig, rig.inputs, rig.outputs);
    run.Blocks(300, [](int port, long n) { return port == 0 && n == 0 ? 1.0f : 0.0f; });
    EXPECT_GT(PeakFrom(run.tracks[0], 0), 0.0);
    EXPECT_EQ(run.tracks[0], run.tracks[1]);
}

TEST(Reverb, FirstSampleDrawsATargetForEveryLine)
{
    ReverbRig rig(ReverbWords(0));
    std::uint32_t state = rig.Module().generator;
    EffectRun run(rig, rig.inputs, rig.outputs);
    run.Silence(1);
    const float variation[8] = {44.1f, 48.51f, 74.97f, 26.46f, 44.1f, 48.51f, 74.97f, 26.46f};
    for (int j = 0; j < 8; ++j)
    {
        state = state * 296314169u + 970633518u;
        const double target = (double(state) / 2147483648.0 + 1.0) * 0.5 * double(variation[j]);
        EXPECT_NEAR(rig.Module().offsetTarget[j], target, 1e-4) << "line " << j;
        EXPECT_GE(rig.Module().offsetTarget[j], 0.5 * variation[j]);
        EXPECT_LE(rig.Module().offsetTarget[j], 1.5 * variation[j]);
    }
    EXPECT_EQ(rig.Module().generator, state);
}

TEST(Reverb, OnlyTheConnectedOutputIsWritten)
{
    ModuleRig<CFxReverb, ReverbParameters> rig(kKindReverb, kEffectSlot);
    rig.Chunk(&ReverbPresetChunk, ReverbWords(0));
    rig.Configure();
    float* in = rig.AddAudio(1);
    float* right = rig.Connect(1);
    EffectRun run(rig, {in}, {right});
    run.Blocks(200, [](int, long n) { return n == 0 ? 1.0f : 0.0f; });
    EXPECT_GT(PeakFrom(run.tracks[0], 0), 0.0);
    EXPECT_EQ(rig.Module().outputs[0].GetData(), nullptr);
}

TEST(Reverb, OnlyModulationInputFourMovesTheHighDamping)
{
    auto tail = [](int port, float modulation) {
        ReverbRig rig(ReverbWords(0, {{9, 0}})); // high damping at 40 Hz: a dark tail
        if (port >= 0)
            rig.AddControl(port, modulation);
        EffectRun run(rig, rig.inputs, rig.outputs);
        run.Blocks(300, [](int input, long n) { return input == 0 && n == 0 ? 1.0f : 0.0f; });
        return run.tracks[0];
    };
    const std::vector<float> plain = tail(-1, 0.0f);
    for (int port : {2, 3, 5})
        EXPECT_EQ(tail(port, 1.0f), plain) << "input " << port;
    // +1 on input 4 lifts the cut-off by 107 semitones (40 Hz to about 19 kHz, which the bound on
    // the network's loop gain brings down to about 6 kHz at this size): more of the impulse's
    // high end stays, so the tail's sample-to-sample differences grow. The tail is taken from a
    // tenth of a second on, where every line has gone round once.
    auto roughness = [](const std::vector<float>& track) {
        double sum = 0.0;
        for (std::size_t i = 4410; i < track.size(); ++i)
            sum += std::fabs(double(track[i]) - double(track[i - 1]));
        return sum;
    };
    EXPECT_GT(roughness(tail(4, 1.0f)), 2.0 * roughness(plain));
}

TEST(Reverb, SizeAboveOneStaysBounded)
{
    ReverbRig rig(ReverbWords(0, {{7, 0x7FFF}, {11, 0}}));
    EffectRun run(rig, rig.inputs, rig.outputs);
    TestNoise noise;
    run.Blocks(3000, [&](int, long) { return noise.Next(); });
    for (const auto& track : run.tracks)
    {
        for (float s : track)
            ASSERT_TRUE(std::isfinite(s));
        EXPECT_LT(PeakFrom(track, 0), 1e4);
    }
}

TEST(Reverb, TailDiesAwayAtEveryRateWhateverTheDamping)
{
    // The brightest damping (in range and past it), the largest sizes, both ends of the low cut,
    // and the damping modulated far past half the rate: a quarter of a second of noise, then
    // silence. The tail never grows, and at a size of 0.95 it loses at least half its energy
    // every two seconds. (The sum of the feedback is taken a sample late, so the network gains up
    // to 3 at half the rate; below 32 kHz the highest cut-off lay so near it that the tail grew
    // without end.)
    struct Case
    {
        int size, high, low;
        float modulation;
    };
    std::vector<Case> cases;
    for (int size : {0x3CCD, 0x7FFF})
        for (int high : {0x4000, 0x7FFF})
            for (int low : {0, 0x4000})
                cases.push_back({size, high, low, 0.0f});
    cases.push_back({0x3CCD, 0x4000, 0, 1.0f});
    cases.push_back({0x7FFF, 0, 0x4000, 1.0f});
    for (double rate : {8000.0, 11025.0, 16000.0, 22050.0, 24000.0, 32000.0, 44100.0, 96000.0})
        for (const Case& c : cases)
        {
            ReverbRig rig(ReverbWords(0, {{7, c.size}, {9, c.high}, {11, c.low}}), rate);
            if (c.modulation != 0.0f)
                rig.AddControl(4, c.modulation);
            std::size_t quiet = 0;
            const auto tracks = NoiseThenSilence(rig, rate, 0.25, 4.0, quiet);
            // Energy of both outputs over seconds 0-2 and 2-4 of the silence.
            double energy[2] = {};
            bool finite = true;
            for (const auto& track : tracks)
                for (std::size_t n = quiet; n < track.size(); ++n)
                {
                    finite = finite && std::isfinite(track[n]);
                    energy[double(n - quiet) < 2.0 * rate ? 0 : 1] += double(track[n]) * track[n];
                }
            const std::string name = std::to_string(int(rate)) + " Hz, size " + std::to_string(c.size) + ", high " +
                                     std::to_string(c.high) + ", low " + std::to_string(c.low) + ", modulation " +
                                     std::to_string(c.modulation);
            ASSERT_TRUE(finite) << name;
            EXPECT_GT(energy[0], 0.0) << name;
            EXPECT_LE(energy[1], (c.size == 0x3CCD ? 0.5 : 1.0) * energy[0]) << name;
        }
}

// ---------------------------------------------------------------------------------------------
// Delay and reverb together

/**
    Feeds a rig a signal until every line has been written from end to end, configures it again
    and feeds it silence: the peak of what it then gives. The first reads after the configure lie
    at the far end of each line, where the earlier signal was written last.
*/
template <typename Rig>
double PeakOfSilenceAfterAFullRun(Rig& rig, int lineLength)
{
    EffectRun full(rig, rig.inputs, rig.outputs);
    full.Blocks(lineLength / kBlockLength + 16,
                [](int port, long n) { return (n % 97 < 48) == (port == 0) ? 0.5f : -0.5f; });
    EXPECT_GT(PeakFrom(full.tracks[0], 0) + PeakFrom(full.tracks[1], 0), 0.1);
    rig.Configure();
    rig.outputs = {rig.Connect(0), rig.Connect(1)}; // a configure leaves the outputs without blocks
    EffectRun after(rig, rig.inputs, rig.outputs);
    after.Silence(100);
    return std::max(PeakFrom(after.tracks[0], 0), PeakFrom(after.tracks[1], 0));
}

TEST(DelayAndReverb, AConfigureSilencesWhatTheLinesHeld)
{
    DelayRig delay(DelayWords(0x0666, 0x0666, {{9, 0x2000}}));
    EXPECT_EQ(PeakOfSilenceAfterAFullRun(delay, CDelay::kLineLength), 0.0);
    ReverbRig reverb(ReverbWords(0));
    EXPECT_EQ(PeakOfSilenceAfterAFullRun(reverb, CFxReverb::kPredelayLength), 0.0);
}

} // namespace

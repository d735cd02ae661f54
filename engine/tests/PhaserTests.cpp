// The mono phaser of the voice effect lines and the stereo dual phaser.

#include "EffectTestSupport.h"

#include <Common/SynthModules/CAnalogDualPhaser.h>
#include <Common/SynthModules/CAnalogPhaser.h>
#include <Common/SynthModules/SemitoneTable.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{

constexpr int kPhaserSlot = 18;
constexpr int kEffectSlot = 35;

struct PhaserRig : MonoEffectRig<CAnalogPhaser, AnalogPhaserParameters>
{
    explicit PhaserRig(std::vector<std::int16_t> words)
        : MonoEffectRig(kKindAnalogPhaser, kPhaserSlot, &AnalogPhaserPresetChunk, std::move(words))
    {
    }
};

/** Six stages, sine LFO, fully wet at unity level. */
std::vector<std::int16_t> PhaserWords(std::initializer_list<std::pair<int, int>> more = {})
{
    return Override(
        ChunkWords(20, {{7, 6}, {8, 0x2000}, {9, 0x2000}, {10, 0x1000}, {11, 0x2000}, {13, 0x4000}, {14, 2}, {18, 0x3000}}),
        more);
}

TEST(AnalogPhaser, DepthZeroHoldsTheCornerWithinASemitoneOfTheStart)
{
    // Depth 0 is held at 0.01: the LFO moves the corner by at most 1.1 semitones.
    for (int startWord : {0, 0x2000, 0x4000})
    {
        PhaserRig rig(PhaserWords({{9, startWord}, {10, 0}, {11, 0x3000}}));
        const double start = rig.record.sweepStart;
        const double low = start * std::pow(2.0, -1.1 / 12.0) * 0.999;
        const double high = start * std::pow(2.0, 1.1 / 12.0) * 1.001;
        double lowest = 1e9, highest = 0.0;
        for (int b = 0; b < 4000; ++b)
        {
            rig.Process();
            if (b < 400)
                continue;
            const double corner = rig.Module().corner;
            ASSERT_GE(corner, std::max(10.0, low)) << "start " << start;
            ASSERT_LE(corner, high) << "start " << start;
            lowest = std::min(lowest, corner);
            highest = std::max(highest, corner);
        }
        if (start * std::pow(2.0, -1.1 / 12.0) > 10.0)
        {
            EXPECT_GT(highest / lowest, std::pow(2.0, 1.5 / 12.0)) << "the LFO still sweeps a little";
        }
    }
}

TEST(AnalogPhaser, StageCountMovesOnlyTheTap)
{
    // Without feedback the six stages run the same whatever the tap; only the output differs.
    PhaserRig two(PhaserWords({{7, 2}, {8, 0}}));
    PhaserRig six(PhaserWords({{7, 6}, {8, 0}}));
    EffectRun runTwo(two, {two.input}, {two.output});
    EffectRun runSix(six, {six.input}, {six.output});
    auto source = [](int, long n) { return SineAt(0.5, 700.0, n) + SineAt(0.2, 3100.0, n); };
    runTwo.Blocks(100, source);
    runSix.Blocks(100, source);
    for (int k = 0; k < CAnalogPhaser::kNumStages; ++k)
        EXPECT_EQ(two.Module().integrator[k], six.Module().integrator[k]) << "stage " << k;
    EXPECT_NE(runTwo.tracks[0], runSix.tracks[0]);
}

TEST(AnalogPhaser, BypassKeepsTheDryPartWhileTheStagesRun)
{
    PhaserRig rig(PhaserWords({{18, 0x2000}, {19, 1}}));
    EffectRun run(rig, {rig.input}, {rig.output});
    run.Blocks(20, [](int, long n) { return SineAt(0.5, 700.0, n); });
    EXPECT_TRUE(IsScaledInput(run.tracks[0], [](long n) { return SineAt(0.5, 700.0, n); }, rig.record.outputGain));
    EXPECT_NE(rig.Module().integrator[5], 0.0);
}

TEST(AnalogPhaser, SyncAtOneHundredTwentyBeatsRunsTwoCyclesASecond)
{
    // Division 1 (f in the 8th sixteenth) at 120 bpm is 2 Hz; the LFO steps at 1378 blocks per
    // second: ten seconds hold twenty cycles.
    PhaserRig rig(PhaserWords({{11, 0x1C00}, {17, 1}}));
    rig.globals.tempo = 120.0f;
    int wraps = 0;
    std::uint32_t previous = rig.Module().lfoPhase;
    for (int b = 0; b < 13780; ++b)
    {
        rig.Process();
        if (rig.Module().lfoPhase < previous)
            ++wraps;
        previous = rig.Module().lfoPhase;
    }
    EXPECT_NEAR(wraps, 20, 1);
}

struct DualPhaserRig : StereoEffectRig<CAnalogDualPhaser, AnalogDualPhaserParameters>
{
    explicit DualPhaserRig(std::vector<std::int16_t> words)
        : StereoEffectRig(kKindAnalogDualPhaser, kEffectSlot, &AnalogDualPhaserPresetChunk, std::move(words))
    {
    }
};

/** Square LFOs at their slowest rate (they read +1 for minutes), fully wet at unity level. */
std::vector<std::int16_t> DualWords(std::initializer_list<std::pair<int, int>> more = {})
{
    return Override(ChunkWords(30, {{8, 0x2000}, {9, 0x2000}, {10, 0x0CCD}, {11, 1}, {12, 0}, {13, 0x2000}, {14, 0x2000},
                                    {15, 0x0CCD}, {16, 1}, {17, 0}, {25, 0x4000}, {28, 0x3000}}),
                    more);
}

float DualSource(int port, long n)
{
    return port == 0 ? SineAt(0.4, 500.0, n) + SineAt(0.2, 2300.0, n) : SineAt(0.3, 900.0, n);
}

TEST(AnalogDualPhaser, ChainTwoSweepsAgainstChainOne)
{
    // With the LFOs at +1 and depth 0.2, chain 1's corner is 10 semitones above its start and
    // chain 2's 10 below: the same as depth 0 with the starts moved there.
    DualPhaserRig swept(DualWords());
    ASSERT_NEAR(swept.record.chains[0].sweepDepth, 0.2f, 1e-4f);
    DualPhaserRig moved(DualWords({{10, 0}, {15, 0}}));
    const float semitones = 50.0f * swept.record.chains[0].sweepDepth;
    moved.record.chains[0].sweepStart = swept.record.chains[0].sweepStart * SemitonePowerInterpolated(semitones);
    moved.record.chains[1].sweepStart = swept.record.chains[1].sweepStart * SemitonePowerInterpolated(-semitones);
    EffectRun a(swept, swept.inputs, swept.outputs);
    EffectRun b(moved, moved.inputs, moved.outputs);
    a.Blocks(200, DualSource);
    b.Blocks(200, DualSource);
    for (int k = 0; k < 2; ++k)
        for (std::size_t n = 0; n < a.tracks[k].size(); ++n)
            ASSERT_NEAR(a.tracks[k][n], b.tracks[k][n], 1e-5) << "output " << k << " sample " << n;
}

TEST(AnalogDualPhaser, LinkGivesBothOutputsTheSumOfTheChains)
{
    DualPhaserRig rig(DualWords({{22, 1}}));
    EffectRun run(rig, rig.inputs, rig.outputs);
    run.Blocks(100, DualSource);
    EXPECT_GT(PeakFrom(run.tracks[0], 0), 0.1);
    EXPECT_EQ(run.tracks[0], run.tracks[1]);

    DualPhaserRig apart(DualWords());
    EffectRun other(apart, apart.inputs, apart.outputs);
    other.Blocks(100, DualSource);
    for (std::size_t n = 0; n < run.tracks[0].size(); ++n)
        ASSERT_NEAR(run.tracks[0][n], other.tracks[0][n] + other.tracks[1][n], 1e-5);
}

TEST(AnalogDualPhaser, BypassKeepsEachChannelsDryPart)
{
    DualPhaserRig rig(DualWords({{28, 0x2000}, {29, 1}}));
    EffectRun run(rig, rig.inputs, rig.outputs);
    run.Blocks(20, DualSource);
    const double gain = rig.record.outputGain;
    for (int k = 0; k < 2; ++k)
        EXPECT_TRUE(IsScaledInput(run.tracks[std::size_t(k)], [k](long n) { return DualSource(k, n); }, gain));
}

} // namespace

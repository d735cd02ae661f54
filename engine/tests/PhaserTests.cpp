// The mono phaser of the voice effect lines and the stereo dual phaser.

#include "EffectTestSupport.h"

#include <Common/SynthModules/CAnalogDualPhaser.h>
#include <Common/SynthModules/CAnalogPhaser.h>
#include <Common/SynthModules/EffectTools.h>
#include <Common/SynthModules/SemitoneTable.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{

constexpr int kPhaserSlot = 18;
constexpr int kEffectSlot = 35;

struct PhaserRig : MonoEffectRig<CAnalogPhaser, AnalogPhaserParameters>
{
    explicit PhaserRig(std::vector<std::int16_t> words, double rate = 44100.0)
        : MonoEffectRig(kKindAnalogPhaser, kPhaserSlot, &AnalogPhaserPresetChunk, std::move(words), rate)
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

/** The series tanh as the curve is written: E - 1 by Horner, then (E - 1) / (E + 1). */
double LiteralSeriesTanh(double v)
{
    const double z = 2.0 * std::fabs(v);
    const double em1 = z * (1.0 + z * (1.0 / 2.0 + z * (1.0 / 6.0 + z * (1.0 / 24.0 + z * (1.0 / 120.0 + z / 720.0)))));
    const double t = em1 < 1e300 ? em1 / (em1 + 2.0) : 1.0;
    return v < 0.0 ? -t : t;
}

struct LiteralPhaserCase
{
    const char* name;
    std::initializer_list<std::pair<int, int>> words;
    double amplitude;
    double rate;
};

TEST(AnalogPhaser, StageLoopMatchesTheLiteralStageForm)
{
    // Each block is recomputed from the module's states in the plain per-stage form: y = u + S
    // after S += c tanh(-(2/3)(u' + u + S)), the feedback tanh taken off the first stage's output.
    const LiteralPhaserCase cases[] = {
        {"no feedback", {{8, 0}}, 0.5, 44100.0},
        {"full feedback", {{8, 0x4000}}, 0.5, 44100.0},
        {"negative feedback", {{8, -0x4000}}, 0.5, 44100.0},
        {"two stages, driven hard", {{7, 2}, {8, 0x3000}}, 40.0, 44100.0},
        {"four stages, quiet", {{7, 4}, {8, 0x2000}}, 1e-6, 44100.0},
        {"high corner at a low rate", {{7, 6}, {8, 0x3000}, {9, 0x4000}, {10, 0x4000}}, 2.0, 22050.0},
        {"fast deep sweep", {{8, 0x3800}, {10, 0x4000}, {11, 0x4000}}, 3.0, 48000.0},
    };
    for (const LiteralPhaserCase& c : cases)
    {
        PhaserRig rig(PhaserWords(c.words), c.rate);
        const AnalogPhaserParameters& p = rig.record;
        const int tapStage = std::clamp(int(p.stageCount), 1, CAnalogPhaser::kNumStages) - 1;
        double worstOutput = 0.0, worstState = 0.0, peak = 0.0, statePeak = 0.0;
        long n = 0;
        for (int b = 0; b < 1500; ++b)
        {
            for (int i = 0; i < kBlockLength; ++i, ++n)
                rig.input[i] = SineAt(c.amplitude, 300.0, n, c.rate) + SineAt(c.amplitude * 0.7, 4100.0, n, c.rate);
            CAnalogPhaser& m = rig.Module();
            double s[CAnalogPhaser::kNumStages], previous[CAnalogPhaser::kNumStages];
            std::copy(std::begin(m.integrator), std::end(m.integrator), s);
            std::copy(std::begin(m.previousInput), std::end(m.previousInput), previous);
            double lastTap = m.previousTap;
            rig.Process();
            const double z = PhaserStageCoefficient(m.corner, c.rate);
            const double mix = p.bypass == 1 ? 0.0 : double(p.dryWet);
            for (int i = 0; i < kBlockLength; ++i)
            {
                const double x = double(rig.input[i]);
                const double feedbackTanh = LiteralSeriesTanh(lastTap * double(p.feedback));
                double u = x, tap = 0.0;
                for (int k = 0; k < CAnalogPhaser::kNumStages; ++k)
                {
                    const double t = LiteralSeriesTanh(-(2.0 / 3.0) * (previous[k] + u + s[k]));
                    const double state = s[k] + (k == 0 ? 1.5 : 1.35) * z * t;
                    double y = u + state;
                    if (k == 0)
                        y -= feedbackTanh;
                    previous[k] = u;
                    s[k] = std::fabs(state) < 1e-30 ? 0.0 : state;
                    u = y;
                    if (k == tapStage)
                        tap = y;
                }
                lastTap = tap;
                const double expected = (x * (1.0 - mix) + double(float(tap)) * mix) * p.outputGain;
                peak = std::max(peak, std::fabs(expected));
                worstOutput = std::max(worstOutput, std::fabs(double(rig.output[i]) - expected));
            }
            for (int k = 0; k < CAnalogPhaser::kNumStages; ++k)
            {
                statePeak = std::max(statePeak, std::fabs(s[k]));
                worstState = std::max(worstState, std::fabs(m.integrator[k] - s[k]));
            }
            ASSERT_TRUE(std::isfinite(worstOutput)) << c.name;
        }
        ASSERT_GT(peak, 0.0) << c.name;
        EXPECT_LE(worstOutput, 1e-6 * peak) << c.name;
        EXPECT_LE(worstState, 1e-10 * statePeak) << c.name;
    }
}

TEST(AnalogPhaser, GroupOfVoicesMatchesEachPhaserAlone)
{
    // The voices of a program run their phasers side by side; every voice must get exactly what
    // it gets alone, whatever the group's size (full groups, padded ones, a lone remainder) and
    // however its neighbours are set. The first member of each group has no output block.
    auto voiceWords = [](int i) {
        return PhaserWords({{7, 1 + i % 6},
                            {8, (i % 3 - 1) * (0x1800 + 0x600 * i)},
                            {9, 0x800 * (i % 8)},
                            {10, 0x1000 + 0x500 * i},
                            {11, 0x700 * i},
                            {14, i % 4}});
    };
    for (int size : {2, 3, 5, 8, 9, 11, 14})
    {
        std::vector<std::unique_ptr<PhaserRig>> alone, grouped;
        std::vector<float*> aloneOut, groupedOut;
        for (int i = 0; i < size; ++i)
            for (auto* rigs : {&alone, &grouped})
            {
                rigs->push_back(std::make_unique<PhaserRig>(voiceWords(i)));
                (rigs == &alone ? aloneOut : groupedOut).push_back(i == 0 ? nullptr : rigs->back()->output);
            }
        alone[0]->Module().outputs[0].RemoveConnection();
        grouped[0]->Module().outputs[0].RemoveConnection();
        long n = 0;
        for (int b = 0; b < 300; ++b, n += kBlockLength)
        {
            std::vector<GroupMember> members;
            for (int i = 0; i < size; ++i)
            {
                const double amplitude = i == 3 ? 40.0 : 0.3 + 0.1 * i;
                for (int k = 0; k < kBlockLength; ++k)
                    alone[i]->input[k] = grouped[i]->input[k] =
                        SineAt(amplitude, 200.0 + 370.0 * i, n + k) + SineAt(0.2, 5100.0 - 300.0 * i, n + k);
                alone[i]->Process();
                members.push_back(grouped[i]->Member());
            }
            ModuleBase::ProcessGroup(members.data(), size);
            for (int i = 1; i < size; ++i)
                for (int k = 0; k < kBlockLength; ++k)
                    ASSERT_EQ(groupedOut[i][k], aloneOut[i][k])
                        << "group of " << size << ", voice " << i << ", block " << b;
        }
        for (int i = 0; i < size; ++i)
        {
            const CAnalogPhaser& a = alone[i]->Module();
            const CAnalogPhaser& g = grouped[i]->Module();
            for (int k = 0; k < CAnalogPhaser::kNumStages; ++k)
            {
                EXPECT_EQ(g.integrator[k], a.integrator[k]) << "group of " << size << ", voice " << i;
                EXPECT_EQ(g.previousInput[k], a.previousInput[k]) << "group of " << size << ", voice " << i;
            }
            EXPECT_EQ(g.previousTap, a.previousTap);
            EXPECT_EQ(g.corner, a.corner);
        }
        EXPECT_GT(PeakFrom(std::vector<float>(groupedOut[1], groupedOut[1] + kBlockLength), 0), 0.0);
    }
}

TEST(AnalogPhaser, RingsOutAtEveryRateWithTheCornerAtTheTop)
{
    // The corner held at its top (square LFO at its slowest rate, full depth), no feedback: after a
    // burst of noise the stages fall silent at every rate. The top is 16 kHz, below 44.1 kHz the
    // same share of the rate: 36 %, where the stage coefficient is 1.66 and not yet held.
    for (double rate : {8000.0, 16000.0, 22050.0, 32000.0, 44100.0, 96000.0})
    {
        PhaserRig rig(PhaserWords({{8, 0}, {9, 0x4000}, {10, 0x4000}, {11, 0}, {14, 1}}), rate);
        TestNoise noise;
        double early = 0.0, late = 0.0;
        const int blocks = int(rate) / kBlockLength;
        for (int b = 0; b < blocks; ++b)
        {
            for (int k = 0; k < kBlockLength; ++k)
                rig.input[k] = b >= 20 && b < 24 ? noise.Next() : 0.0f;
            rig.Process();
            double& kept = b < blocks / 2 ? early : late;
            kept = std::max(kept, PeakFrom(std::vector<float>(rig.output, rig.output + kBlockLength), 0));
        }
        EXPECT_NEAR(rig.Module().corner, 16000.0 * std::min(1.0, rate / 44100.0), 0.01) << rate;
        EXPECT_GT(early, 0.01) << rate;
        EXPECT_LT(late, 1e-6) << rate;
    }
}

TEST(AnalogPhaser, AGroupMemberLeftNonFiniteStartsAfresh)
{
    // In a group of voices, the one whose input turns NaN for a block comes out silent in that
    // block and sounds again after it; its neighbours never notice.
    std::vector<std::unique_ptr<PhaserRig>> rigs;
    for (int i = 0; i < 3; ++i)
        rigs.push_back(std::make_unique<PhaserRig>(PhaserWords({{8, 0x2000}, {9, 0x1000}})));
    long n = 0;
    for (int b = 0; b < 200; ++b, n += kBlockLength)
    {
        std::vector<GroupMember> members;
        for (int i = 0; i < 3; ++i)
        {
            for (int k = 0; k < kBlockLength; ++k)
                rigs[i]->input[k] = (b == 100 && i == 1) ? NAN : SineAt(0.5, 300.0 + 200.0 * i, n + k);
            members.push_back(rigs[i]->Member());
        }
        ModuleBase::ProcessGroup(members.data(), 3);
        for (int i = 0; i < 3; ++i)
        {
            const double peak = PeakFrom(std::vector<float>(rigs[i]->output, rigs[i]->output + kBlockLength), 0);
            if (b == 100 && i == 1)
            {
                EXPECT_EQ(peak, 0.0);
            }
            else if (b > 0)
            {
                ASSERT_TRUE(peak > 0.0 && peak < 10.0) << "voice " << i << ", block " << b;
            }
        }
    }
}

struct DualPhaserRig : StereoEffectRig<CAnalogDualPhaser, AnalogDualPhaserParameters>
{
    explicit DualPhaserRig(std::vector<std::int16_t> words, double rate = 44100.0)
        : StereoEffectRig(kKindAnalogDualPhaser, kEffectSlot, &AnalogDualPhaserPresetChunk, std::move(words), rate)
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

TEST(AnalogDualPhaser, FeedbackAtItsTopDiesAwayWhileTheCornersSweepAtEveryRate)
{
    // Both chains at full feedback (and past it, either sign), swept over their whole depth by the
    // fastest saw or square: half a second of noise, then silence. Within four seconds the tail
    // is 60 dB below what the phaser gave while fed. At a feedback of 1 the loop rings for ever,
    // and the corners that move block by block make it grow.
    for (double rate : {8000.0, 11025.0, 22050.0, 32000.0, 44100.0, 48000.0, 96000.0, 192000.0})
        for (int feedback : {0x4000, 0x7FFF, -0x8000})
            for (int shape : {0, 1})
                for (int start : {0, 0x4000})
                {
                    DualPhaserRig rig(DualWords({{8, feedback}, {13, feedback}, {9, start}, {14, start}, {10, 0x4000},
                                                 {15, 0x4000}, {11, shape}, {16, shape}, {12, 0x4000}, {17, 0x4000}}),
                                      rate);
                    std::size_t quiet = 0;
                    const auto tracks = NoiseThenSilence(rig, rate, 0.5, 4.0, quiet);
                    const std::string name = std::to_string(int(rate)) + " Hz, feedback " + std::to_string(feedback) +
                                             ", shape " + std::to_string(shape) + ", start " + std::to_string(start);
                    for (const auto& track : tracks)
                    {
                        ASSERT_TRUE(std::all_of(track.begin(), track.end(), [](float v) { return std::isfinite(v); }))
                            << name;
                        const double fed = PeakFrom(std::vector<float>(track.begin(), track.begin() + long(quiet)), 0);
                        EXPECT_GT(fed, 0.1) << name;
                        EXPECT_LT(PeakFrom(track, quiet), 100.0) << name;
                        EXPECT_LT(PeakFrom(track, track.size() - std::size_t(rate)), 1e-3 * fed)
                            << name;
                    }
                }
}

} // namespace

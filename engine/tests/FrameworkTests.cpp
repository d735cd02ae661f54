/*
 * Checks the shared module machinery and the small modules built on it: connection weights,
 * summing of modulation and triggers, the key trigger, fader, keyboard follow, mixer and
 * pass-through modules. The tests build connection descriptors, buffers and per-port counts by
 * hand and pass them straight to a module's processing, so no patch or voice is needed.
 * Connections lie in one flat list in port order, and the counts say how many belong to each port.
 * Modules with parameters read a record that must be filled, by hand or through the chunk and
 * value readers, before the block that uses it. State carries over from block to block, so the
 * order of calls within a test matters.
 */
#include "engine_testsupport/EngineHarness.h"

#include <engine/Common/Kernel/KernelGlobals.h>
#include <Common/Kernel/PoolElementTypes.h>
#include <engine/Common/ModuleParamMapFunct/KeyboardFollowParamMap.h>
#include <engine/Common/ModuleParamMapFunct/ModulationFaderParamMap.h>
#include <engine/Common/ModuleParamMapFunct/VoiceMixerParamMap.h>
#include <engine/Common/Parameters/PresetChunkCallbacks.h>
#include <Common/SynthModules/CBypass.h>
#include <Common/SynthModules/CFakeSource.h>
#include <engine/Common/SynthModules/CKeyTrigg.h>
#include <Common/SynthModules/CKeyboardFollow.h>
#include <Common/SynthModules/CModulationFader.h>
#include <Common/SynthModules/CVoiceMixer.h>
#include <Common/SynthModules/ModulationCurves.h>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{

// A control-rate source with one float per block. The value is written after ResetSmall, so the
// reset cannot overwrite it.
AnalogBuffer Small(float value)
{
    AnalogBuffer b{};
    b.ResetSmall();
    b.value.f = value;
    return b;
}

// Like Small, but the state goes into the integer member, which is where trigger inputs are read;
// a float written there would not read back as 1, 2 or 3.
AnalogBuffer Trigger(int state)
{
    AnalogBuffer b{};
    b.ResetSmall();
    b.value.i = state;
    return b;
}

// Packs word1 as amount in bits 0 to 15, curve in 16 to 19 and scale in 20 to 31. The cast to
// uint16_t stops a negative amount from sign-extending over curve and scale. A scale of -1 is
// masked to 0xFFF, which fills the field and stands for a negative index. Amount 0x4000 is a
// weight of 1.
ConnectionDescriptor Amount(std::int16_t amount, int curve = 0, int scale = 0)
{
    ConnectionDescriptor d = ConnectionDescriptor::Make(23, 0, 0, 2, 0, amount, 0, 0);
    d.word1 = std::uint16_t(amount) | (std::uint32_t(curve & 15) << 16) | (std::uint32_t(scale & 0xFFF) << 20);
    return d;
}

struct WeightCase
{
    std::int16_t amount;
    int curve;
    int scale;
    float weight;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WeightCase. A failing case is then printed by its fields instead of its raw bytes.
void PrintTo(const WeightCase& c, std::ostream* out)
{
    *out << "amount " << c.amount << ", curve " << c.curve << ", scale " << c.scale;
}

class ConnectionWeights : public ::testing::TestWithParam<WeightCase>
{
};

TEST_P(ConnectionWeights, ShapeTheAmountByCurveAndScale)
{
    const auto& c = GetParam();
    EXPECT_NEAR(ConnectionWeight(Amount(c.amount, c.curve, c.scale)), c.weight, 1e-5f);
}

// With a curve, the amount is scaled to x = amount / 0x4000 * 6 and looked up among points 0 to 6,
// interpolating between neighbours: 0x1000 gives 0.25 * 6 = 1.5. Out-of-range x is held at the end
// points. Without a curve the amount is multiplied by the scale: 0x2000 at scale 12 gives 0.5 *
// 56.1 = 28.05.
INSTANTIATE_TEST_SUITE_P(Table, ConnectionWeights,
                         ::testing::Values(WeightCase{0x4000, 0, 0, 1.0f},       // plain
                                           WeightCase{0x2000, 15, 0, 0.0f},      // x = 3 on the +/- curve
                                           WeightCase{0x6000, 4, 0, 1.0f},       // beyond 1: point 6
                                           WeightCase{-0x2000, 3, 0, 0.0f},      // negative: point 0
                                           WeightCase{-0x2000, 15, 0, -1.0f},    // point 0 of curve 15
                                           WeightCase{-0x2000, 0, 0, -0.5f},     // no curve keeps the sign
                                           WeightCase{0x1000, 2, 0, 0.10415f},   // x = 1.5: halfway from 0.0833 to 0.125
                                           WeightCase{0x4000, 0, 3, 48.0f},      // scale 48
                                           WeightCase{0x2000, 0, 12, 28.05f},    // scale 56.1
                                           WeightCase{0x4000, 0, 13, 1.0f},      // beyond the scales: plain
                                           WeightCase{0x4000, 0, -1, 1.0f}));    // negative index: plain

TEST(ModulationSumming, SmallSourcesAreSummedPerPortAndTinyValuesFlushed)
{
    AnalogBuffer a = Small(0.5f), b = Small(0.25f), tiny = Small(1e-31f), c = Small(2.0f);
    SampleBlockPool blocks;
    LargeAnalogBuffer large{};
    large.PostConstruct(&blocks);
    large.AddConnection();
    // A conspicuous value: if the sum wrongly read the control value of an audio-rate source, port
    // 2 would be off by 100.
    large.value.f = 100.0f;

    const ConnectionDescriptor d[] = {Amount(0x4000), Amount(0x2000), Amount(0x4000), Amount(0x4000),
                                      Amount(0x4000), Amount(0x4000)};
    ConnectionBuffer buffers[] = {&a, &b, &tiny, &c, &large, nullptr};
    // Port 0 takes a and b, port 1 takes tiny, and port 2 takes c, large and the null buffer.
    const std::uint8_t counts[] = {2, 1, 3};
    float sums[3];
    // The return value is the number of connections passed over, 2 + 1 + 3 = 6. The audio-rate and
    // null ones count too, because a caller needs the total to find where the next ports'
    // connections start.
    EXPECT_EQ(ModuleBase::ProcessModulationsSmall(d, buffers, counts, 3, sums), 6);
    EXPECT_FLOAT_EQ(sums[0], 0.5f + 0.125f);
    EXPECT_EQ(sums[1], 0.0f);
    // Port 2 mixes a small and a large source: only the small one is summed.
    EXPECT_FLOAT_EQ(sums[2], 2.0f);

    // A tiny value is kept when any connection of its port, even a later one, is audio-rate.
    ConnectionBuffer mixed[] = {&tiny, &large, &large, &tiny, &tiny};
    // The tiny value comes before the large source on port 0 and after it on port 1, so the result
    // must not depend on order. Port 2 has no audio-rate source and is flushed.
    const std::uint8_t mixedCounts[] = {2, 2, 1};
    EXPECT_EQ(ModuleBase::ProcessModulationsSmall(d, mixed, mixedCounts, 3, sums), 5);
    EXPECT_EQ(sums[0], 1e-31f);
    EXPECT_EQ(sums[1], 1e-31f);
    EXPECT_EQ(sums[2], 0.0f);

    // The sums start at 7 to show that ports without connections are written as 0, not left alone.
    // Null counts mean no connections at all.
    float none[2] = {7.0f, 7.0f};
    EXPECT_EQ(ModuleBase::ProcessModulationsSmall(nullptr, nullptr, nullptr, 2, none), 0);
    EXPECT_EQ(none[0], 0.0f);
    EXPECT_EQ(none[1], 0.0f);
}

struct TriggerCase
{
    std::vector<int> inputs;
    int combined;
};

void PrintTo(const TriggerCase& c, std::ostream* out)
{
    *out << "inputs";
    for (int v : c.inputs)
        *out << ' ' << v;
}

class TriggerCombining : public ::testing::TestWithParam<TriggerCase>
{
};

TEST_P(TriggerCombining, AttackWinsUnlessAReleaseComesWithIt)
{
    const auto& c = GetParam();
    std::vector<AnalogBuffer> storage;
    for (int v : c.inputs)
        storage.push_back(Trigger(v));
    // Pointers are taken only once storage is complete; taking them while it still grows would
    // leave them dangling after a reallocation.
    std::vector<ConnectionBuffer> buffers;
    for (auto& b : storage)
        buffers.push_back(&b);
    const std::uint8_t counts[] = {std::uint8_t(c.inputs.size())};
    // Without inputs the pointers are null, as for an unconnected port, and the result must be 0.
    EXPECT_EQ(ModuleBase::ProcessTrig(nullptr, buffers.empty() ? nullptr : buffers.data(),
                                      c.inputs.empty() ? nullptr : counts),
              c.combined);
}

// The precedence is release (3), then attack (1), then held (2), then idle (0). It is not the
// numeric maximum: 2 with 1 gives 1.
INSTANTIATE_TEST_SUITE_P(Table, TriggerCombining,
                         ::testing::Values(TriggerCase{{2, 1}, 1}, TriggerCase{{1, 3}, 3}, TriggerCase{{2, 0}, 2},
                                           TriggerCase{{}, 0}, TriggerCase{{3, 0}, 3}, TriggerCase{{0, 0}, 0},
                                           TriggerCase{{2, 3}, 3}));

struct KeyTriggerFixture : ::testing::Test
{
    KernelGlobals globals;
    KeyTriggParameters record;
    CKeyTrigg trigger{};

    void SetUp() override { trigger.Configure(kKindKeyTrigg, &record, 0, &globals); }

    // Steps the trigger once per gate value and records the state after each step. The trigger is
    // not reset between calls, so a second Run continues from the state the first one left.
    std::vector<int> Run(const std::vector<float>& gates)
    {
        std::vector<int> states;
        for (float gate : gates)
        {
            record.gate = gate;
            trigger.Step();
            states.push_back(trigger.State());
        }
        return states;
    }
};

TEST_F(KeyTriggerFixture, GateChangesTriggerForOneBlock)
{
    // Attack and release each last one block: attack steps on to held, release to idle. A gate
    // that stays put causes no new trigger.
    EXPECT_EQ(Run({0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f}), (std::vector<int>{0, 1, 2, 2, 3, 0, 0}));
}

TEST_F(KeyTriggerFixture, NoteEventsAndCleanUp)
{
    trigger.SetState(kTriggerAttack);
    // The gate is 0 throughout, yet the state set by the note event stays held, because only a
    // change of the gate releases it.
    EXPECT_EQ(Run({0.0f, 0.0f}), (std::vector<int>{2, 2}));
    trigger.SetState(kTriggerRelease);
    EXPECT_EQ(Run({0.0f, 0.0f}), (std::vector<int>{0, 0}));
    // 0.3 differs from the previous gate of 0 but is too low to count as on, so the change gives a
    // release.
    EXPECT_EQ(Run({0.3f}), (std::vector<int>{3}));
    record.gate = NAN;
    // A NaN gate starts no new trigger; the release just steps on to idle.
    EXPECT_EQ(Run({NAN}), (std::vector<int>{0}));
    trigger.SetState(kTriggerHeld);
    trigger.CleanUp();
    EXPECT_EQ(trigger.State(), 0);
}

TEST_F(KeyTriggerFixture, ParameterReadersTouchOnlyTheGate)
{
    float display = -5.0f;
    int unit = -5;
    // Word 5 is the gate, with 0x4000 as 1.0. Display and unit keep their -5, which shows that the
    // reader reports nothing for it.
    PresetChunkCallbacks::ValueReader(kKindKeyTrigg)(0x4000, 5, display, unit, &record, &globals);
    EXPECT_FLOAT_EQ(record.gate, 1.0f);
    EXPECT_EQ(display, -5.0f);
    EXPECT_EQ(unit, -5);
    PresetChunkCallbacks::ValueReader(kKindKeyTrigg)(0, 4, display, unit, &record, &globals);
    EXPECT_FLOAT_EQ(record.gate, 1.0f);
    // The values fill words 3, 4 and 5, so word 5 again holds 0x4000. Unlike the value reader, the
    // chunk reader leaves the gate at 0, so loading a preset cannot start a note.
    const auto block = MakeChunkBlock(0, {0, 0, 0x4000});
    PresetChunkCallbacks::ChunkReader(kKindKeyTrigg)(block.data(), int(block.size()) - 4, &record, &globals);
    EXPECT_EQ(record.gate, 0.0f);
}

TEST(ModulationFader, AttackWordZeroPassesTheDelayInOneBlockThenFadesIn)
{
    KernelGlobals globals;
    ModulationFaderParameters record;
    // The values are words 3 to 11: word 7 (attack) is 0, word 8 (release) is 0x4000 and word 10
    // enables the release. The attack time of 0.1 ms is split one third to the delay and two
    // thirds to the fade.
    const auto block = MakeChunkBlock(29, {0, 0, 0, 0, 0, 0x4000, 0, 1, 0});
    ModulationFaderPresetChunk(block.data(), int(block.size()) - 4, &record, &globals);
    EXPECT_NEAR(record.delayTimeMs, 0.0333333f, 1e-6f);
    EXPECT_NEAR(record.fadeTimeMs, 0.0666667f, 1e-6f);
    EXPECT_FLOAT_EQ(record.releaseTimeMs, 1000.0f);
    EXPECT_EQ(record.releaseEnable, 1);

    CModulationFader fader{};
    fader.Configure(kKindModulationFader, &record, 0, &globals);
    AnalogBuffer source = Small(0.8f), trigger = Trigger(kTriggerAttack);
    ConnectionBuffer buffers[] = {&source, &trigger};
    const std::uint8_t counts[] = {1, 1};
    fader.Process(nullptr, buffers, counts);
    // The delay ends within this block, but the fade only begins with the next one, so the output
    // is still 0.
    EXPECT_EQ(fader.phase, CModulationFader::kFadeIn);
    EXPECT_EQ(fader.output.value.f, 0.0f);
    trigger.value.i = kTriggerHeld;
    fader.Process(nullptr, buffers, counts);
    EXPECT_FLOAT_EQ(fader.output.value.f, 0.8f); // the fade is far shorter than a block
    fader.Process(nullptr, buffers, counts);
    EXPECT_EQ(fader.phase, CModulationFader::kFull);

    trigger.value.i = kTriggerRelease;
    fader.Process(nullptr, buffers, counts);
    EXPECT_EQ(fader.phase, CModulationFader::kFadeOut);
    EXPECT_LT(fader.output.value.f, 0.8f);
    // A release of 1000 ms covers many blocks, so the first one lowers the level only slightly.
    EXPECT_GT(fader.output.value.f, 0.79f);

    // With no trigger connected the fader outputs 0, even though the source is still connected.
    const std::uint8_t noTrigger[] = {1, 0};
    fader.Process(nullptr, buffers, noTrigger);
    EXPECT_EQ(fader.output.value.f, 0.0f);
}

TEST(ModulationFader, TimeLawsAndDisplay)
{
    EXPECT_FLOAT_EQ(ModFaderAttackTimeMs(1.0f), 11842.0f);
    EXPECT_FLOAT_EQ(ModFaderAttackTimeMs(-0.5f), 0.1f);
    EXPECT_FLOAT_EQ(ModFaderAttackTimeMs(0.5f), 747.0f);
    EXPECT_FLOAT_EQ(ModFaderReleaseTimeMs(0.5f), 500.005f);
    EXPECT_FLOAT_EQ(ModFaderReleaseTimeMs(-1.0f), 0.01f);
    ModulationFaderParameters record;
    KernelGlobals globals;
    float display = 0;
    int unit = 0;
    // Word 7 sets the whole attack time, but the display shows only its fade part, two thirds of
    // 11842 ms.
    ModulationFaderGetMappedValue(0x4000, 7, display, unit, &record, &globals);
    EXPECT_NEAR(display, 11842.0f * 2.0f / 3.0f, 0.01f);
    EXPECT_EQ(unit, 5);
    ModulationFaderGetMappedValue(42, 11, display, unit, &record, &globals);
    EXPECT_EQ(record.word11, 42);
    EXPECT_FLOAT_EQ(display, 42.0f);
    EXPECT_EQ(unit, 8);
}

// A keyboard follow module for voice 3, loaded from a chunk of zeros. The 36 values reach word 38,
// the last word these tests change. The module is given the addresses of bend and pressure, so a
// test changes them by assigning the fields.
struct KeyboardFollowFixture : ::testing::Test
{
    KernelGlobals globals;
    KeyboardFollowParameters record;
    CKeyboardFollow follow{};
    float bend = 0.0f;
    float pressure = 0.0f;

    void SetUp() override
    {
        const auto block = MakeChunkBlock(1, std::vector<std::int16_t>(36, 0));
        KeyboardFollowPresetChunk(block.data(), int(block.size()) - 4, &record, &globals);
        follow.Configure(kKindKeyboardFollow, &record, 3, &globals);
        follow.SetProgramValues(&bend, &pressure);
        for (auto& output : follow.outputs)
            output.AddSmallConnection();
    }
};

TEST_F(KeyboardFollowFixture, KeyFollowIsAQuarterPerOctaveAroundMiddleC)
{
    // The output is (key - 60) / 48: key 72 gives 12 / 48 = 0.25.
    for (auto [key, expected] : {std::pair{72, 0.25f}, {48, -0.25f}, {60, 0.0f}})
    {
        follow.NoteOnEvent(key, 0, 100);
        follow.Process(nullptr, nullptr, nullptr); // glide time 0: at the target within one block
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(follow.outputs[k].value.f, expected) << key;
    }
}

TEST_F(KeyboardFollowFixture, PitchBendJumpsOnTheFirstBlockThenSmooths)
{
    bend = 1.0f;
    follow.Process(nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(follow.outputs[CKeyboardFollow::kOutPitchBend].value.f, 1.0f);
    bend = 0.0f;
    follow.Process(nullptr, nullptr, nullptr);
    // After the first block, each block covers 5 % of the distance to the target: 1 + 0.05 * (0 -
    // 1) = 0.95.
    EXPECT_FLOAT_EQ(follow.outputs[CKeyboardFollow::kOutPitchBend].value.f, 0.95f);
}

TEST_F(KeyboardFollowFixture, GlideMovesTheKeyStepByStep)
{
    float display = 0;
    int unit = 0;
    KeyboardFollowGetMappedValue(0x4000, 20, display, unit, &record, &globals);
    EXPECT_FLOAT_EQ(record.glideTimeMs, 13600.0f);
    EXPECT_EQ(unit, 11);
    follow.NoteOnEvent(72, 0, 100);
    follow.Process(nullptr, nullptr, nullptr);
    const float first = follow.outputs[0].value.f;
    // The lower bound is the output for key 0, (0 - 60) / 48 = -1.25, and the upper one the target
    // for key 72. After one block of a 13.6 s glide the output must lie strictly between them.
    EXPECT_GT(first, -0.25f * 60.0f / 12.0f);
    EXPECT_LT(first, 0.25f);
    EXPECT_FLOAT_EQ(StandardSlopeTimeMs(0.5f), 240.0f);
    // Positions above 1 are held at 1, so 2.0 gives the longest time.
    EXPECT_FLOAT_EQ(StandardSlopeTimeMs(2.0f), 13600.0f);
}

TEST_F(KeyboardFollowFixture, VelocityAndAftertouchCurves)
{
    follow.NoteOnEvent(60, 0, 127);
    // Index 3 is the voice given to Configure in SetUp. This pressure and the program-wide one add
    // up: 0.25 + 0.25 = 0.5.
    globals.voicePressure[3] = 0.25f;
    pressure = 0.25f;
    follow.Process(nullptr, nullptr, nullptr);
    // The zero chunk gives flat curves at 0.
    EXPECT_EQ(follow.outputs[CKeyboardFollow::kOutVelocity].value.f, 0.0f);
    float display = 0;
    int unit = 0;
    KeyboardFollowGetMappedValue(0x4000, 34, display, unit, &record, &globals); // Y2 = 1
    KeyboardFollowGetMappedValue(0x2000, 32, display, unit, &record, &globals); // X1 = 0.5
    KeyboardFollowGetMappedValue(0x2000, 33, display, unit, &record, &globals); // Y1 = 0.5
    // Words 38, 36 and 37 do for the aftertouch curve what 34, 32 and 33 do for velocity.
    KeyboardFollowGetMappedValue(0x4000, 38, display, unit, &record, &globals);
    KeyboardFollowGetMappedValue(0x2000, 36, display, unit, &record, &globals);
    KeyboardFollowGetMappedValue(0x2000, 37, display, unit, &record, &globals);
    // No new note is sent: the changed curves apply to the velocity already held.
    follow.Process(nullptr, nullptr, nullptr);
    EXPECT_NEAR(follow.outputs[CKeyboardFollow::kOutVelocity].value.f, 1.0f, 1e-6f);
    // The input 0.5 falls inside the curve, so the tolerance is that of the table, as in the
    // BezierTable test; full velocity sits on its end point and is nearly exact.
    EXPECT_NEAR(follow.outputs[CKeyboardFollow::kOutAftertouch].value.f, 0.5f, 1.0f / 60.0f);
}

TEST(BezierTable, StraightCurveStaysNearTheIdentityAndExtremeCurvesTerminate)
{
    float table[7];
    FillBezierTable(table, 7, 0.0f, 0.5f, 0.5f, 1.0f);
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(table[i], float(i) / 6.0f, 1.0f / 60.0f) << i;
    // Control values far outside the usual range must still let the call return, with each entry
    // held within -1 to 1.
    FillBezierTable(table, 7, -2.0f, -2.0f, 2.0f, 2.0f);
    for (float v : table)
    {
        EXPECT_GE(v, -1.0f);
        EXPECT_LE(v, 1.0f);
    }
}

TEST(VoiceMixer, LevelLawAndDisplay)
{
    EXPECT_FLOAT_EQ(VoiceMixerGain(0.0f), 0.0001f);
    EXPECT_FLOAT_EQ(VoiceMixerGain(1.0f), 10.0f);
    // Unity gain lies at level 10/19, and 8623 is the nearest chunk word: 10 / 19 * 16384 =
    // 8623.2. The tolerance covers that rounding.
    EXPECT_NEAR(VoiceMixerGain(8623.0f / 16384.0f), 1.0f, 1e-3f);
    VoiceMixerParameters record;
    KernelGlobals globals;
    float display = 0;
    int unit = -1;
    VoiceMixerGetMappedValue(0x4000, 8, display, unit, &record, &globals);
    EXPECT_FLOAT_EQ(display, 12.0f);
    EXPECT_EQ(unit, 11);
    VoiceMixerGetMappedValue(0, 10, display, unit, &record, &globals);
    EXPECT_FLOAT_EQ(display, -100.0f);
    EXPECT_EQ(unit, 0);
}

// Two audio-rate sources, each holding one block of the pool: a ramp equal to the sample index,
// which reveals scaling and misplaced samples, and a constant -1.
struct AudioModuleFixture : ::testing::Test
{
    SampleBlockPool blocks;
    KernelGlobals globals;
    LargeAnalogBuffer sourceA{}, sourceB{};

    void SetUp() override
    {
        globals.blockPool = &blocks;
        sourceA.PostConstruct(&blocks);
        sourceB.PostConstruct(&blocks);
        // The connection must come first: it is what takes the block from the pool that GetData
        // then points into.
        sourceA.AddConnection();
        sourceB.AddConnection();
        for (int i = 0; i < kBlockLength; ++i)
        {
            sourceA.GetData()[i] = float(i);
            sourceB.GetData()[i] = -1.0f;
        }
    }
};

TEST_F(AudioModuleFixture, VoiceMixerScalesEachInputByLevelAndAmount)
{
    VoiceMixerParameters record;
    record.levels[0] = 1.0f;         // gain 10
    record.levels[2] = 10.0f / 19.0f; // gain 1
    CVoiceMixer mixer{};
    mixer.Configure(kKindVoiceMixer, &record, 0, &globals);
    mixer.output.AddConnection();
    const ConnectionDescriptor d[] = {Amount(0x2000), Amount(0x4000), Amount(0)};
    ConnectionBuffer buffers[] = {&sourceA, &sourceB, &sourceB};
    // Ports 1 and 3 are empty and use up no descriptor, so the three connections belong to ports
    // 0, 2 and 4. Port 0 gives i * 0.5 * 10 = 5i, port 2 gives -1 * 1 * 1, and port 4 adds nothing
    // at amount 0.
    const std::uint8_t counts[] = {1, 0, 1, 0, 1};
    mixer.Process(d, buffers, counts);
    for (int i = 0; i < kBlockLength; ++i)
        EXPECT_NEAR(mixer.output.GetData()[i], 5.0f * float(i) - 1.0f, 1e-4f) << i;

    // Without connections the mixer must write zeros; otherwise the previous block would be heard
    // again.
    mixer.Process(nullptr, nullptr, nullptr);
    for (int i = 0; i < kBlockLength; ++i)
        EXPECT_EQ(mixer.output.GetData()[i], 0.0f);
    mixer.CleanUp();
    // CleanUp returns the mixer's block, leaving only the two held by the sources out of 256.
    EXPECT_EQ(blocks.FreeCount(), 254);
}

TEST_F(AudioModuleFixture, BypassCopiesOnlyConnectedInputsUnscaled)
{
    EmptyParameters record;
    CBypass bypass{};
    bypass.Configure(kKindBypass, &record, 1, &globals);
    bypass.outputs[0].AddConnection();
    bypass.outputs[1].AddConnection();
    // A marker in output 0: it survives the first Process because a port without input leaves its
    // output untouched.
    bypass.outputs[0].GetData()[0] = 42.0f;
    const ConnectionDescriptor d[] = {Amount(0x2000)};
    ConnectionBuffer buffers[] = {&sourceA};
    const std::uint8_t onlySecond[] = {0, 1};
    bypass.Process(d, buffers, onlySecond);
    EXPECT_EQ(bypass.outputs[0].GetData()[0], 42.0f);
    // Amount 0x2000 would halve this sample to 15.5; a value of 31 shows that the amount is
    // ignored.
    EXPECT_EQ(bypass.outputs[1].GetData()[31], 31.0f);
    const std::uint8_t onlyFirst[] = {1, 0};
    bypass.Process(d, buffers, onlyFirst);
    EXPECT_EQ(bypass.outputs[0].GetData()[7], 7.0f);
    EXPECT_EQ(bypass.OwnerIndex(), 1);
}

TEST_F(AudioModuleFixture, FakeSourceHoldsBlocksOnlyWhileRead)
{
    EmptyParameters record;
    CFakeSource source{};
    source.Configure(kKindFakeSource, &record, 0, &globals);
    EXPECT_EQ(source.Kind(), kKindFakeSource);
    for (int port = 0; port < CFakeSource::kNumOutputs; ++port)
        EXPECT_FALSE(source.outputs[port].HasBlock());
    EXPECT_EQ(source.GetOutputBuffer(8), nullptr);
    source.outputs[0].AddConnection();
    source.outputs[3].AddConnection();
    // Each newly read output takes one block: 254 - 2 = 252. CleanUp has to give both back.
    EXPECT_EQ(blocks.FreeCount(), 252);
    source.CleanUp();
    EXPECT_EQ(source.header, 0u);
    EXPECT_EQ(blocks.FreeCount(), 254);
    for (int port = 0; port < CFakeSource::kNumOutputs; ++port)
        EXPECT_FALSE(source.outputs[port].IsLarge());
}

TEST(ModuleDispatch, OwnerIndexAndUnknownKinds)
{
    KernelGlobals globals;
    KeyTriggParameters record;
    CKeyTrigg trigger{};
    trigger.Configure(kKindKeyTrigg, &record, 70, &globals);
    EXPECT_EQ(trigger.Kind(), kKindKeyTrigg);
    // The owner index keeps six bits, so 70 wraps to 6.
    EXPECT_EQ(trigger.OwnerIndex(), 70 & 63);
    EXPECT_EQ(trigger.header & 7u, 0u);
    EXPECT_NE(trigger.GetOutputBuffer(0), nullptr);
    EXPECT_EQ(trigger.GetOutputBuffer(1), nullptr);

    // A module whose kind has no implementation behind the dispatch: calls do nothing, and queries
    // answer with null or -1.
    ReservedModule<64> unknown{};
    unknown.Configure(kKindAudioIn, &record, 2, &globals);
    unknown.Process(nullptr, nullptr, nullptr);
    EXPECT_EQ(unknown.GetOutputBuffer(0), nullptr);
    EXPECT_EQ(unknown.EnvelopeStage(), -1);
    unknown.CleanUp();

    CFakeDestination sink{};
    sink.header = 0;
    sink.Configure(kKindFakeDestination, &record, 0, &globals);
    EXPECT_EQ(sink.Kind(), 0);
    float display = 3.0f;
    int unit = 3;
    PresetChunkCallbacks::ValueReader(kKindFakeDestination)(100, 3, display, unit, &record, &globals);
    PresetChunkCallbacks::ValueReader(kKindFakeSource)(100, 3, display, unit, &record, &globals);
    EXPECT_EQ(display, 3.0f);
    EXPECT_EQ(unit, 3);
    // An unknown kind and one without parameters both get a real function, not a null pointer, so
    // callers can call the result without a check.
    EXPECT_EQ(PresetChunkCallbacks::ChunkReader(64), &NullPresetChunkProc);
    EXPECT_EQ(PresetChunkCallbacks::ChunkReader(kKindBypass), &NullPresetChunkProc);
}

} // namespace

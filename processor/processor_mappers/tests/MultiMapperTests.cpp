// The multi settings, the modulation switches and depths of both parts, and the play modes.

#include "MapperRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Brivant::Processor::Testing
{
namespace
{
// Each test gets its own rig. Tests that loop over cases build a further MapperRig where state
// left by one case would change the next.
class MultiMappers : public ::testing::Test
{
protected:
    TalvexParameters& table() { return rig.Table(); }
    talvexsynth::TalvexKernelProgram& program() { return rig.Program(); }
    std::vector<std::pair<int, float>>& notices() { return rig.listener.notices; }

    MapperRig rig;
};

TEST_F(MultiMappers, NamesOfTheMultiSettings)
{
    const std::tuple<int, const char*, const char*> cases[] = {
        {184, "Volume", "Volume"},          {187, "MasTune", "Master Tune"}, {234, "PROG1_Hhold", "Hold"},
        {235, "PROG2_Hold", "Hold"},        {978, "PWheel", "Pitch Wheel"},  {979, "HoldPedal", "Hold Pedal"},
        {1029, "PresetLoading", "PresetLoading"},
    };
    for (const auto& [index, name, screen] : cases)
    {
        EXPECT_EQ(table().getParameterName(index), name);
        EXPECT_EQ(table().getParameterScreenName(index), screen);
    }
    // Index 186 has no setting, although the mapper found at 184 covers its neighbours. Asked
    // about it, the mapper answers empty names and no live value.
    ParameterMapper* multi = table().MapperAt(184);
    EXPECT_EQ(multi->GetName(186), "");
    EXPECT_EQ(multi->GetScreenName(186), "");
    EXPECT_EQ(multi->GetParameter(186), kNoLiveValue);
}

TEST_F(MultiMappers, MasterTuneSpans427To453Hz)
{
    // The range is linear, 427 + 26 * value, so 0.75 gives 446.5 Hz.
    const std::pair<float, float> cases[] = {{0.0f, 427.0f}, {0.5f, 440.0f}, {1.0f, 453.0f}};
    for (const auto& [value, hz] : cases)
    {
        table().SetParameter(187, value);
        EXPECT_FLOAT_EQ(program().Kernel().GetGlobalTune(), hz) << value;
    }
    // Writing to the kernel behind the table's back shows that the read is live, as the cache
    // still holds 1.0 from the last case. The read must come before the text: it refreshes the
    // cache, and the text is made from the cached value.
    program().Kernel().SetGlobalTune(440.0f);
    EXPECT_EQ(table().GetParameter(187), 0.5f);
    EXPECT_EQ(table().getParameterText(187), "440.00 Hz");
    EXPECT_EQ(table().MapperAt(187)->GetValueText(187, 0.75f), "446.50 Hz");
}

TEST_F(MultiMappers, PitchWheelTextTruncatesTowardZero)
{
    // The percentage is (2 * value - 1) * 100 with the fraction cut off: 0.2549 gives -49.02 and
    // shows -49%. The centre carries a plus sign.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "-100%"}, {0.25f, "-50%"}, {0.2549f, "-49%"}, {0.5f, "+0%"}, {1.0f, "+100%"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(table().MapperAt(978)->GetValueText(978, value), text) << value;
    table().SetParameter(978, 0.75f);
    EXPECT_EQ(program().GetPitchWheel(), 0.75f);
    EXPECT_EQ(table().GetParameter(978), 0.75f);
}

struct PlaySettingCase
{
    int index;
    float value;
    int stored;
    float readBack;
};

TEST_F(MultiMappers, PlaySettingsAreRoundedAndReadBack)
{
    // Index 1010 spans 2 to 32, so 0.5 stores 2 + 15 = 17. Index 977 has three settings starting
    // at 2: 0.25 lies on the tie between the first two, rounds up to 3 and reads back as 0.5
    // rather than as the value that was set.
    const PlaySettingCase cases[] = {
        {1010, 0.0f, 2, 0.0f},   {1010, 0.5f, 17, 0.5f}, {1010, 1.0f, 32, 1.0f}, {977, 0.25f, 3, 0.5f},
        {977, 0.0f, 2, 0.0f},    {976, 1.0f, 2, 1.0f},   {976, 0.24f, 0, 0.0f},
    };
    for (const PlaySettingCase& c : cases)
    {
        table().SetParameter(c.index, c.value);
        const int stored = c.index == 1010 ? program().GetMaxPoly()
                           : c.index == 977 ? program().GetUnison()
                                            : program().GetPriotiry();
        EXPECT_EQ(stored, c.stored) << c.index << " " << c.value;
        EXPECT_FLOAT_EQ(table().GetParameter(c.index), c.readBack) << c.index << " " << c.value;
    }
}

TEST_F(MultiMappers, GainAndBalanceGoToTheMixer)
{
    table().SetParameter(184, 0.5f);
    EXPECT_EQ(rig.Word(0, 34, 28), 8192);
    EXPECT_EQ(table().GetParameter(184), 0.5f);
    // Left of the centre only one side is lowered: word 7 gets 2 * 0.25 = 0.5, or 8192, and word
    // 11 stays at full level.
    table().SetParameter(185, 0.25f);
    EXPECT_EQ(rig.Word(0, 34, 7), 8192);
    EXPECT_EQ(rig.Word(0, 34, 11), 16384);
    EXPECT_EQ(table().GetParameter(185), 0.25f);
    table().SetParameter(188, 1.0f);
    EXPECT_NEAR(table().GetParameter(188), 1.0f, 1.0e-4f);
}

TEST_F(MultiMappers, GainAndBalanceOutsideTheirRangeAreClampedToWholeWords)
{
    const float nan = std::nanf("");
    // Each balance side is clamped by itself. At 1.0e30 word 11 runs far below zero and stops at
    // -32768, and at -1.0e30 the same happens to word 7. NaN ends up as 0 instead of reaching the
    // integer conversion.
    const std::tuple<int, float, int, int> cases[] = {
        {184, 1.0e30f, 28, 32767}, {184, -1.0e30f, 28, -32768}, {184, nan, 28, 0},
        {185, 1.0e30f, 11, -32768}, {185, -1.0e30f, 7, -32768}, {185, nan, 7, 0},
    };
    for (const auto& [index, value, word, expected] : cases)
    {
        table().SetParameter(index, value);
        EXPECT_EQ(rig.Word(0, 34, word), expected) << index << " " << value;
    }
}

// One hold change: the mode in the cache, the index and value set, the hold state expected in each
// part, and the exact notices in order.
struct HoldCase
{
    const char* what;
    float cachedMultiMode;
    int index;
    float value;
    bool part1;
    bool part2;
    std::vector<std::pair<int, float>> notices;
};

TEST_F(MultiMappers, HoldFollowsTheCachedMultiMode)
{
    // Only layer mode (0.5) carries a hold over to the other part, and the partner index is then
    // announced with the value as given, 0.8 and not a rounded 1.0. Exactly 0.5 counts as off but
    // is still announced. The pedal holds both parts even in split mode and announces 235 before
    // 234.
    const HoldCase cases[] = {
        {"part 1, layer", 0.5f, 234, 1.0f, true, true, {{235, 1.0f}}},
        {"part 1, single", 0.0f, 234, 1.0f, true, false, {}},
        {"part 1, split", 1.0f, 234, 1.0f, true, false, {}},
        {"part 2, layer", 0.5f, 235, 0.8f, true, true, {{234, 0.8f}}},
        {"part 2, split", 1.0f, 235, 0.8f, false, true, {}},
        {"half is off", 0.5f, 234, 0.5f, false, false, {{235, 0.5f}}},
        {"pedal", 1.0f, 979, 1.0f, true, true, {{235, 1.0f}, {234, 1.0f}}},
    };
    for (const HoldCase& c : cases)
    {
        MapperRig fresh;
        // The mode is put into the cache through a change notice. That notice also reaches the
        // listener, so the list is cleared before the hold is set, or every comparison below would
        // find an extra entry for 971.
        fresh.Table().ParameterHasChanged(971, c.cachedMultiMode);
        fresh.listener.notices.clear();
        fresh.Table().SetParameter(c.index, c.value);
        EXPECT_EQ(fresh.Program().GetHoldProg(0), c.part1) << c.what;
        EXPECT_EQ(fresh.Program().GetHoldProg(1), c.part2) << c.what;
        EXPECT_EQ(fresh.listener.notices, c.notices) << c.what;
        // A hold reads back as 0.75 or 0.25, clear of the 0.5 threshold on either side, so setting
        // the read value again keeps the state.
        EXPECT_EQ(fresh.Table().GetParameter(234), c.part1 ? 0.75f : 0.25f) << c.what;
    }
}

TEST_F(MultiMappers, HoldPedalReadsOnOnlyWhileBothPartsAreHeld)
{
    table().SetParameter(971, 1.0f);
    table().SetParameter(979, 1.0f);
    EXPECT_EQ(table().GetParameter(979), 1.0f);
    // In split mode this releases part two alone. The pedal then reads off while part one is still
    // held, since the pedal's answer needs both.
    table().SetParameter(235, 0.0f);
    EXPECT_EQ(table().GetParameter(979), 0.0f);
    EXPECT_EQ(table().GetParameter(234), 0.75f);
}

TEST_F(MultiMappers, TestToneSwitchesAboveHalf)
{
    // The switch turns on strictly above 0.5, and reads back as 0.25 or 0.75 whatever value was
    // set.
    const std::tuple<float, bool, float> cases[] = {{0.5f, false, 0.25f}, {0.51f, true, 0.75f}, {0.0f, false, 0.25f}};
    for (const auto& [value, on, readBack] : cases)
    {
        table().SetParameter(1012, value);
        EXPECT_EQ(rig.Kernel().TestToneOn(), on) << value;
        EXPECT_EQ(table().GetParameter(1012), readBack) << value;
    }
}

TEST_F(MultiMappers, NamedOnlyIndicesKeepTheirCachedValue)
{
    // These indices have a name but send nothing to the engine, so the table's cache is the one
    // place their value lives.
    for (const int index : {1025, 1026, 1027, 1028, 1029})
    {
        rig.Clear();
        table().SetParameter(index, 0.6f);
        EXPECT_TRUE(rig.Kernel().TakeQueued().empty()) << index;
        EXPECT_EQ(table().GetParameter(index), 0.6f) << index;
    }
}

// ------------------------------------------------------------------------------------------------

constexpr MapperConnection kLfoToFilter{30, 0, 0, 5, 1};
// The fields are the source slot, its output, a number that tells otherwise equal routes apart,
// the destination slot and its input. Bend is output 5 of slot 1, and inputs 0 of slots 2 and 3
// are the oscillators.
constexpr MapperConnection kBendToOscillator1{1, 5, 0, 2, 0};
constexpr MapperConnection kBendToOscillator2{1, 5, 0, 3, 0};
constexpr MapperConnection kBendToFilter{1, 5, 0, 5, 1};
constexpr MapperConnection kLfoToOscillator1{30, 0, 0, 2, 0};
constexpr MapperConnection kLfoToOscillator2{30, 0, 0, 3, 0};

struct SwitchCase
{
    const char* what;
    float multiMode;
    bool inPart2;
};

// The depth is set while the route is absent, so it can only be remembered. Turning the switch on
// must add the route and then apply that depth, 0.5 as 8192. Part two takes part in layer and
// split mode but not in single mode.
TEST_F(MultiMappers, FilterLfoSwitchAddsTheRouteAndReappliesTheDepth)
{
    const SwitchCase cases[] = {{"single", 0.0f, false}, {"layer", 0.5f, true}, {"split", 1.0f, true}};
    for (const SwitchCase& c : cases)
    {
        MapperRig fresh;
        fresh.Table().SetParameter(971, c.multiMode);
        fresh.Table().SetParameter(244, 0.5f);
        EXPECT_FALSE(fresh.Has(1, kLfoToFilter)) << c.what;
        fresh.Table().SetParameter(243, 1.0f);
        ASSERT_TRUE(fresh.Has(1, kLfoToFilter)) << c.what;
        EXPECT_EQ(fresh.Offset(1, kLfoToFilter), 147) << c.what;
        EXPECT_EQ(fresh.Amount(1, kLfoToFilter), 8192) << c.what;
        EXPECT_EQ(fresh.Has(2, kLfoToFilter), c.inPart2) << c.what;
        if (c.inPart2)
        {
            EXPECT_EQ(fresh.Amount(2, kLfoToFilter), 8192) << c.what;
        }
        EXPECT_EQ(fresh.Table().GetParameter(243), 1.0f);

        // Switching off removes the route itself instead of setting its amount to zero, and does
        // so in both parts.
        fresh.Table().SetParameter(243, 0.0f);
        EXPECT_FALSE(fresh.Has(1, kLfoToFilter)) << c.what;
        EXPECT_FALSE(fresh.Has(2, kLfoToFilter)) << c.what;
        EXPECT_EQ(fresh.Table().GetParameter(243), 0.0f);
    }
}

TEST_F(MultiMappers, SwitchAtHalfIsOnYetReadsOff)
{
    // The route is added from 0.5 upwards, while the text says On only above 0.5. The two
    // thresholds differ at exactly this value, so 0.5 is a case of its own.
    table().SetParameter(239, 0.5f);
    EXPECT_TRUE(rig.Has(1, kBendToFilter));
    EXPECT_EQ(table().getParameterText(239), "Off");
    EXPECT_EQ(table().MapperAt(239)->GetValueText(239, 0.51f), "On");
}

TEST_F(MultiMappers, OscillatorLfoSwitchDrivesBothConnections)
{
    // Layer mode comes first, because in single mode the depth would not reach part two.
    table().SetParameter(971, 0.5f);
    table().SetParameter(242, 0.25f);
    EXPECT_EQ(rig.Amount(1, kLfoToOscillator1), 4096);
    EXPECT_EQ(rig.Amount(1, kLfoToOscillator2), 4096);
    EXPECT_EQ(rig.Amount(2, kLfoToOscillator2), 4096);
    table().SetParameter(241, 0.0f);
    for (const int p : {1, 2})
    {
        EXPECT_FALSE(rig.Has(p, kLfoToOscillator1));
        EXPECT_FALSE(rig.Has(p, kLfoToOscillator2));
    }
    // With both routes gone there is no amount to read. The remembered 0.25 is answered, and it is
    // also what returns as 4096 when the switch goes back on.
    EXPECT_EQ(table().GetParameter(242), 0.25f) << "no connection: the last value";
    table().SetParameter(241, 1.0f);
    EXPECT_EQ(rig.Amount(1, kLfoToOscillator1), 4096);
    EXPECT_EQ(rig.Offset(1, kLfoToOscillator2), 114);
    EXPECT_EQ(rig.Amount(2, kLfoToOscillator2), 4096);
}

TEST_F(MultiMappers, DepthsActOnPartTwoOnlyOutsideSingleMode)
{
    table().SetParameter(238, 0.25f);
    EXPECT_EQ(rig.Amount(1, kBendToOscillator1), 4096);
    EXPECT_EQ(rig.Amount(1, kBendToOscillator2), 4096);
    // In single mode part two keeps the amount it started with, 16384, and ignores the depth set
    // for part one.
    EXPECT_EQ(rig.Amount(2, kBendToOscillator1), 16384);
    table().SetParameter(971, 1.0f);
    table().SetParameter(238, 0.5f);
    EXPECT_EQ(rig.Amount(2, kBendToOscillator1), 8192);
    EXPECT_EQ(rig.Amount(2, kBendToOscillator2), 8192);
}

TEST_F(MultiMappers, DepthWithoutConnectionAnswersItsLastValue)
{
    // Asked on the mapper itself, past the table's cache, so the 0.0 is the mapper's own last
    // value before anything was set.
    EXPECT_EQ(table().MapperAt(244)->GetParameter(244), 0.0f);
    EXPECT_EQ(table().MapperAt(240)->GetParameter(240), 0.0f);
    table().SetParameter(241, 0.0f);
    const float initial = table().GetParameter(242);
    // The value has to be the fraction 0.9765625. A plain 16000.0 would be clamped to 32767 when
    // the switch re-applies it.
    EXPECT_EQ(initial, 16000.0f / 16384.0f) << "a host value, cached by the table";
    table().SetParameter(241, 1.0f);
    EXPECT_EQ(rig.Amount(1, kLfoToOscillator1), 16000) << "re-applied without overflow";
}

TEST_F(MultiMappers, PitchBendDepthsAreWholeSemitones)
{
    // Depths are rounded to one of 24 semitones: 0.51 * 24 = 12.24 becomes 12, which is written as
    // 12 / 24, or 8192.
    table().SetParameter(238, 0.51f);
    EXPECT_EQ(rig.Amount(1, kBendToOscillator1), 8192);
    EXPECT_EQ(table().getParameterText(238), "+/- 12 semi-tones");
    // The switch adds the bend route to the filter. Without it the depth at 240 would have no
    // connection to write to.
    table().SetParameter(239, 1.0f);
    // This lies just above half a semitone, about 0.502, so it rounds up to 1; truncation would
    // give 0.
    table().SetParameter(240, 1.0f / 48.0f + 0.0001f);
    EXPECT_EQ(rig.Amount(1, kBendToFilter), AmountWord(1.0f / 24.0f));
    EXPECT_EQ(table().MapperAt(240)->GetValueText(240, 1.0f), "+/- 24 semi-tones");
}

TEST_F(MultiMappers, LfoTriggerButtonGatesBothPartsInEveryMode)
{
    for (const float multiMode : {0.0f, 0.5f, 1.0f})
    {
        table().SetParameter(971, multiMode);
        rig.Clear();
        table().SetParameter(245, 1.0f);
        EXPECT_EQ(rig.Word(1, 21, 5), 16384);
        EXPECT_EQ(rig.Word(2, 21, 5), 16384);
        // A request of -1 ties the message to no host index, unlike the plain part settings, which
        // send their own.
        for (const auto& sent : rig.SetParameterMessages())
            EXPECT_EQ(sent.request, -1);
        // The mapper cannot read the button back, so the table answers with the value it cached
        // when the button was set.
        EXPECT_EQ(table().MapperAt(245)->GetParameter(245), kNoLiveValue);
        EXPECT_EQ(table().GetParameter(245), 1.0f);
        table().SetParameter(245, 0.0f);
    }
}

// ------------------------------------------------------------------------------------------------

TEST_F(MultiMappers, PlayModesRoundHalvesAwayFromZero)
{
    // Index 971 has three modes and 973 and 974 have five: 0.625 * 4 = 2.5 rounds to mode 3, which
    // reads back as 3 / 4.
    const std::tuple<int, float, int, float> cases[] = {
        {971, 0.25f, 1, 0.5f}, {971, 0.24f, 0, 0.0f}, {971, 1.0f, 2, 1.0f},
        {973, 0.625f, 3, 0.75f}, {974, 0.5f, 2, 0.5f}, {974, 0.0f, 0, 0.0f},
    };
    for (const auto& [index, value, mode, readBack] : cases)
    {
        table().SetParameter(index, value);
        const int stored = index == 971 ? program().GetMultiMode()
                           : index == 973 ? program().GetPolyMode()
                                          : program().GetArpegioMode();
        EXPECT_EQ(stored, mode) << index << " " << value;
        EXPECT_EQ(table().GetParameter(index), readBack) << index << " " << value;
    }
}

TEST_F(MultiMappers, PlayModeChangesAnnounceTheLinkedModes)
{
    // A mode change asks the host to read the linked modes again. The notice carries kNoLiveValue,
    // so it does not overwrite their cached values. The split key is linked to nothing.
    const std::pair<int, std::vector<std::pair<int, float>>> cases[] = {
        {971, {{973, kNoLiveValue}, {974, kNoLiveValue}}},
        {973, {{974, kNoLiveValue}}},
        {974, {{973, kNoLiveValue}}},
        {972, {}},
    };
    for (const auto& [index, expected] : cases)
    {
        notices().clear();
        // Every case starts from the same polyphony mode. Its own notices are dropped before the
        // change under test.
        table().SetParameter(973, 0.5f);
        notices().clear();
        // The split key takes a key number and not a fraction, hence 50 here.
        table().SetParameter(index, index == 972 ? 50.0f : 0.5f);
        EXPECT_EQ(notices(), expected) << index;
    }
}

TEST_F(MultiMappers, SplitKeyIsAKeyNumberWithANoteName)
{
    table().SetParameter(972, 60.9f);
    EXPECT_EQ(program().GetSplitKey(), 60);
    EXPECT_EQ(table().GetParameter(972), 60.0f);
    // Key 60 is C4, so the octave is key / 12 - 1. 11.5 is cut to key 11, B-1, and a negative key
    // has no name.
    const std::pair<float, const char*> texts[] = {
        {60.0f, "C4"}, {0.0f, "C-1"}, {61.0f, "C#4"}, {127.0f, "G9"}, {11.5f, "B-1"}, {-1.0f, ""}};
    ParameterMapper* mapper = table().MapperAt(972);
    for (const auto& [key, text] : texts)
        EXPECT_EQ(mapper->GetValueText(972, key), text) << key;
    // Only the split key has note names; other indices of this mapper show the number with three
    // decimals.
    EXPECT_EQ(mapper->GetValueText(971, 0.5f), "0.500");
    EXPECT_EQ(mapper->GetName(975), "");
    EXPECT_EQ(mapper->GetParameter(975), kNoLiveValue);
}

TEST_F(MultiMappers, SplitKeyOfMinusOneIsAnsweredFromTheCache)
{
    table().SetParameter(971, 1.0f);
    table().SetParameter(972, -1.0f);
    EXPECT_EQ(program().GetSplitKey(), -1);
    // The set cached -1.0 too, negative or not, so falling back to the cache gives the same key
    // that the program holds.
    EXPECT_EQ(table().GetParameter(972), -1.0f);
}
} // namespace
} // namespace Brivant::Processor::Testing

// The effect lines of the two parts and the two global effects: wiring, re-announcements,
// modulation sources and amounts, the effect words, names and texts.

#include "MapperRig.h"

#include <processor_mappers/EffectMappers.h>
#include <processor_mappers/FxMappers.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace Brivant::Processor::Testing
{
namespace
{
// GoogleTest builds a new fixture, and so a new rig, for each test, so no effect type or cached
// value carries over. Indices are host parameter numbers and values are normalised to 0-1.
class EffectMappers : public ::testing::Test
{
protected:
    TalvexParameters& table() { return rig.Table(); }
    float Get(int index) { return table().GetParameter(index); }
    void Set(int index, float value) { table().SetParameter(index, value); }
    juce::String Screen(int index) { return table().getParameterScreenName(index); }
    juce::String Text(int index, float value) { return table().MapperAt(index)->GetValueText(index, value); }
    bool OwnText(int index) { return table().MapperAt(index)->CanGiveValueText(index); }
    /** A connection of tag 0, the tag of every effect-line connection. */
    static MapperConnection C(int sourceSlot, int sourceOutput, int destinationSlot, int destinationInput)
    {
        return {sourceSlot, sourceOutput, 0, destinationSlot, destinationInput};
    }
    // Both ends count: Notices(48, 69, -1.0f) gives 22 pairs in ascending order.
    static std::vector<std::pair<int, float>> Notices(int first, int last, float value)
    {
        std::vector<std::pair<int, float>> notices;
        for (int i = first; i <= last; ++i)
            notices.emplace_back(i, value);
        return notices;
    }

    MapperRig rig;
};

TEST_F(EffectMappers, ChoosingATypeRewiresTheLineAndReannouncesItsParameters)
{
    // The value picks one of six types, so 0.2 is type 1 and 1.0 is type 5. With no effect the
    // line runs over `direct`; a type replaces that with `in` and `out` through its own slot. The
    // last row enters at input 1, because input 0 of that effect is for the key trigger. `generic`
    // and `named` are the first indices of the two parameter blocks the line owns.
    const struct
    {
        int program;
        int typeIndex;
        float value;
        MapperConnection direct;
        MapperConnection in;
        MapperConnection out;
        int generic;
        int named;
    } cases[] = {
        {1, 249, 0.2f, C(9, 0, 4, 0), C(9, 0, 12, 0), C(12, 0, 4, 0), 48, 249},
        {1, 344, 0.4f, C(5, 0, 8, 0), C(5, 0, 15, 0), C(15, 0, 8, 0), 70, 344},
        {2, 610, 0.6f, C(9, 0, 4, 0), C(9, 0, 16, 0), C(16, 0, 4, 0), 140, 610},
        {2, 705, 0.8f, C(5, 0, 8, 0), C(5, 0, 19, 0), C(19, 0, 8, 0), 162, 705},
        {1, 249, 1.0f, C(9, 0, 4, 0), C(9, 0, 10, 1), C(10, 0, 4, 0), 48, 249},
    };
    for (const auto& c : cases)
    {
        // A new rig per row puts the line back to no effect and empties the notice list, which is
        // compared whole below.
        MapperRig fresh;
        ASSERT_TRUE(fresh.Has(c.program, c.direct));
        fresh.Table().SetParameter(c.typeIndex, c.value);
        EXPECT_FALSE(fresh.Has(c.program, c.direct)) << c.typeIndex;
        EXPECT_TRUE(fresh.Has(c.program, c.in)) << c.typeIndex;
        EXPECT_TRUE(fresh.Has(c.program, c.out)) << c.typeIndex;
        EXPECT_EQ(fresh.Amount(c.program, c.in), 0x4000);
        // The comparison covers order as well as content: 22 generic parameters first, then 95
        // named ones starting with the selector itself. For the first row that is 48-69, then
        // 249-343. The notices carry -1 in place of a current value.
        auto expected = Notices(c.generic, c.generic + 21, -1.0f);
        const auto named = Notices(c.named, c.named + 94, -1.0f);
        expected.insert(expected.end(), named.begin(), named.end());
        EXPECT_EQ(fresh.listener.notices, expected) << c.typeIndex;
        // The selector reads back as a clean step: 0.4 gives round(2.0) = 2, the third of six
        // steps.
        EXPECT_EQ(fresh.Table().GetParameter(c.typeIndex), StepValue(RoundHalfAway(5.0f * c.value), 6));

        // Back to no effect: the direct connection again.
        fresh.Table().SetParameter(c.typeIndex, 0.0f);
        EXPECT_TRUE(fresh.Has(c.program, c.direct));
        EXPECT_FALSE(fresh.Has(c.program, c.in));
        EXPECT_FALSE(fresh.Has(c.program, c.out));
    }
}

TEST_F(EffectMappers, TheCurrentTypeAgainOnlyRepairsItsWiring)
{
    Set(249, 0.2f);
    // Choosing the type announced the whole line, so those notices must go before the repeat can
    // be shown to send none.
    rig.Clear();
    Set(249, 0.2f);
    EXPECT_TRUE(rig.listener.notices.empty());
    // Cuts the output behind the table's back. Setting the same type must look at the real
    // connections, not just compare type numbers, or the line would stay cut.
    C(12, 0, 4, 0).Remove(rig.Program(), 1);
    Set(249, 0.2f);
    EXPECT_TRUE(rig.Has(1, C(12, 0, 4, 0)));
    EXPECT_TRUE(rig.Has(1, C(9, 0, 12, 0)));
    EXPECT_FALSE(rig.Has(1, C(9, 0, 4, 0)));
    EXPECT_TRUE(rig.listener.notices.empty());
}

TEST_F(EffectMappers, ReadingTheTypeFollowsTheProgramsConnections)
{
    // A preset that wires the parametric EQ into line 1.
    C(9, 0, 4, 0).Remove(rig.Program(), 1);
    // These connections go straight into the program, so the table is not told of the new type.
    C(16, 0, 4, 0).Add(rig.Program(), 1, 0x4000, 0);
    C(9, 0, 16, 0).Add(rig.Program(), 1, 0x4000, 0);
    rig.Program().setParameter(1, 16, 7, 4096, -1, -1);
    // The order of reads matters. Parameter 49 relies on the type last seen, and reading 249 is
    // what looks at the connections and updates it. Afterwards 49 finds word 7 of slot 16: 4096 /
    // 16384 = 0.25.
    EXPECT_EQ(Get(49), 0.0f) << "until the type is read, the line shows no effect";
    EXPECT_FLOAT_EQ(Get(249), 0.6f);
    EXPECT_EQ(Get(49), 0.25f);
    EXPECT_EQ(Screen(49), "EQ LF shelf cutoff");

    // Nothing wired: no effect.
    C(16, 0, 4, 0).Remove(rig.Program(), 1);
    // The connection from slot 9 into slot 16 is still there, so a line with its output missing
    // counts as no effect.
    EXPECT_EQ(Get(249), 0.0f);
    EXPECT_EQ(Screen(49), "");
}

TEST_F(EffectMappers, TheRingModulatorTakesTheKeyTriggerWhileSelected)
{
    Set(344, 1.0f);
    // Input 0 receives the trigger from slot 0, while the line's signal from slot 5 goes to input
    // 1.
    EXPECT_TRUE(rig.Has(1, C(0, 0, 11, 0)));
    EXPECT_TRUE(rig.Has(1, C(5, 0, 11, 1)));
    // Has() cannot tell one connection from two equal ones, so the count is what reveals a
    // duplicate trigger.
    const int connections = rig.ConnectionCount(1);
    Set(344, 1.0f);
    EXPECT_EQ(rig.ConnectionCount(1), connections) << "the trigger is added once";
    Set(344, 0.8f);
    EXPECT_FALSE(rig.Has(1, C(0, 0, 11, 0)));
    EXPECT_TRUE(rig.Has(1, C(19, 0, 8, 0)));
}

TEST_F(EffectMappers, ModulationSourcesKeepTheAmountTheHostSet)
{
    Set(249, 0.2f); // chorus/flanger in slot 12: Md1 (50) modulates input 2, its source is 260
    // The amount is stored in the modulation connection. With no source there is no connection to
    // hold it, so it waits in the cache and is applied when a source is chosen.
    Set(50, 0.3f);
    EXPECT_EQ(Get(50), 0.3f) << "no source yet: the cached amount";
    Set(260, 6.0f / 9.0f); // LFO
    EXPECT_TRUE(rig.Has(1, C(29, 0, 12, 2)));
    EXPECT_EQ(rig.Amount(1, C(29, 0, 12, 2)), AmountWord(0.3f));
    EXPECT_FLOAT_EQ(Get(260), 6.0f / 9.0f);

    // Changing the source must remove the old connection and carry its amount to the new one, or
    // both sources would drive the input.
    Set(260, 7.0f / 9.0f); // sequencer
    EXPECT_FALSE(rig.Has(1, C(29, 0, 12, 2)));
    EXPECT_TRUE(rig.Has(1, C(24, 0, 12, 2)));
    EXPECT_EQ(rig.Amount(1, C(24, 0, 12, 2)), AmountWord(0.3f));
    Set(50, 0.5f);
    // With a source wired, the amount goes straight to the connection: 0.5 * 16384 = 8192.
    EXPECT_EQ(rig.Amount(1, C(24, 0, 12, 2)), 8192);
    EXPECT_EQ(Get(50), 0.5f);

    // A second source is wired in without the table, to show that choosing no source clears the
    // input and not just the connection the table made.
    C(1, 4, 12, 2).Add(rig.Program(), 1, 0x4000, 0);
    Set(260, 0.0f);
    EXPECT_FALSE(rig.Has(1, C(24, 0, 12, 2)));
    EXPECT_FALSE(rig.Has(1, C(1, 4, 12, 2))) << "every source into the input goes";
    EXPECT_EQ(Get(260), 0.0f);
    EXPECT_EQ(Get(50), 0.5f) << "the cached amount";

    // Part 2, line 2, phaser: Md4 (local 56) into input 2 of slot 19, source local 313.
    Set(705, 0.8f);
    Set(705 + 313 - 249, 2.0f / 9.0f); // envelope 1
    EXPECT_TRUE(rig.Has(2, C(7, 0, 19, 2)));
}

TEST_F(EffectMappers, EffectWordsSwitchesAndSteps)
{
    Set(249, 0.2f); // chorus/flanger, slot 12
    // Three kinds of storage: amounts scale to 16384, switches turn on at 1.0 but not at 0.99, and
    // steps round, so 0.5 * 3 = 1.5 is stored as 2 and reads back as 2/3. The row order matters,
    // as the last one leaves 2/3 cached for the check after the loop.
    const struct
    {
        int index;
        float value;
        int slot;
        int word;
        int stored;
        float readBack;
    } chorus[] = {
        {48, 0.5f, 12, 17, 8192, 0.5f},         {49, 1.0f, 12, 8, 16384, 1.0f},
        {329, 1.0f, 12, 19, 1, 1.0f},           {329, 0.99f, 12, 19, 0, 0.0f},
        {331, 1.0f, 12, 7, 3, 1.0f},            {331, 0.5f, 12, 7, 2, 2.0f / 3.0f},
    };
    for (const auto& c : chorus)
    {
        Set(c.index, c.value);
        EXPECT_EQ(rig.Word(1, c.slot, c.word), c.stored) << c.index << " " << c.value;
        EXPECT_FLOAT_EQ(Get(c.index), c.readBack) << c.index << " " << c.value;
    }
    rig.Program().setParameter(1, 12, 7, 5, -1, -1);
    EXPECT_FLOAT_EQ(Get(331), 2.0f / 3.0f) << "a chorus type outside 0-3 shows the cached value";

    Set(249, 0.8f); // phaser, slot 18
    // The word holds 2 to 6 and not a step counted from 0, so 0.5 is stored as 4.
    const struct
    {
        float value;
        int word;
        float readBack;
    } stages[] = {{0.0f, 2, 0.0f}, {1.0f, 6, 1.0f}, {0.5f, 4, 0.5f}};
    for (const auto& s : stages)
    {
        Set(341, s.value);
        EXPECT_EQ(rig.Word(1, 18, 7), s.word);
        EXPECT_EQ(Get(341), s.readBack);
    }
    Set(340, 1.0f);
    EXPECT_EQ(rig.Word(1, 18, 14), 3);

    // Parameters of another effect do nothing.
    const int before = rig.Word(1, 14, 8);
    // With the phaser selected, generic parameter 49 belongs to slot 18, so slot 14 must keep its
    // word.
    Set(49 + 0, 0.5f);
    EXPECT_EQ(rig.Word(1, 14, 8), before);
    Set(332, 1.0f);
    EXPECT_EQ(rig.Word(1, 14, 18), 0);
    EXPECT_EQ(Get(332), 1.0f) << "the cached value";
}

TEST_F(EffectMappers, ScreenNamesAndTextsFollowTheType)
{
    EXPECT_EQ(Screen(249), "Effect Selector");
    EXPECT_EQ(Screen(48), "");
    EXPECT_EQ(Text(48, 0.5f), "");
    // The mapper still claims the text here, although that text is empty.
    EXPECT_TRUE(OwnText(48));

    Set(249, 0.2f);
    // `text` and `own` are checked apart: 49 gives "1750.0 ms" yet does not claim its text. The
    // type text counts from one, so stored steps 0 and 3 read as 1 and 4. Parameter 58 has no use
    // in this effect and so has no name.
    const struct
    {
        int index;
        float value;
        const char* screen;
        const char* text;
        bool own;
    } cases[] = {
        {48, 0.5f, "Chorus Flanger Dry/Wet", "50.0%", true},
        {49, 0.5f, "Chorus Flanger Delay", "1750.0 ms", false},
        {51, 0.25f, "Chorus Flanger Feedback", "25.0%", true},
        {53, 0.5f, "Chorus Flanger Rate", "2.50 Hz", false},
        {261, 0.5f, "Chorus Flanger Feedback  Modulation Source", "0.500", true},
        {331, 0.0f, "Chorus Flanger Type", "1 Stages", true},
        {331, 1.0f, "Chorus Flanger Type", "4 Stages", true},
        {69, 0.5f, "Chorus Flanger Output", "0.500", false},
        {58, 0.5f, "", "0.500", true},
        {249, 0.2f, "Effect Selector", "0.200", true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Screen(c.index), c.screen) << c.index;
        EXPECT_EQ(Text(c.index, c.value), c.text) << c.index;
        EXPECT_EQ(OwnText(c.index), c.own) << c.index;
    }

    Set(610, 0.6f); // part 2: EQ
    EXPECT_EQ(Screen(140 + 1), "EQ LF shelf cutoff");
    EXPECT_EQ(Screen(140 + 2), "EQ LF shelf cutoff Modulation Amount");
    EXPECT_EQ(Screen(610 + 300 - 249), "EQ LF shelf cutoff Modulation Source");
    EXPECT_EQ(Screen(610 + 338 - 249), "EQ HF Shelf On/Off");
    Set(610, 1.0f);
    EXPECT_EQ(Screen(610 + 343 - 249), "");
    EXPECT_FALSE(OwnText(610 + 343 - 249));
}

TEST_F(EffectMappers, OneSelectorServesEachLine)
{
    TalvexParameters& t = table();
    // The pairs join the separate index ranges that one selector serves, mostly at their ends,
    // where a wrong bound would show.
    const std::pair<int, int> shared[] = {{48, 343}, {69, 249}, {70, 438}, {140, 704}, {183, 705}, {189, 994}, {980, 199}, {200, 1009}};
    for (const auto& [a, b] : shared)
        EXPECT_EQ(t.MapperAt(a), t.MapperAt(b)) << a << " " << b;
    EXPECT_NE(t.MapperAt(48), t.MapperAt(70));
    EXPECT_NE(t.MapperAt(48), t.MapperAt(140));
    EXPECT_NE(t.MapperAt(189), t.MapperAt(200));
    // A line has 22 generic and 95 named parameters, 117 in all. A global effect has 11 generic
    // ones, its kind and 14 switches, 26 in all.
    EXPECT_EQ(t.MapperAt(48)->ReferenceCount(), 117);
    EXPECT_EQ(t.MapperAt(980)->ReferenceCount(), 26);
    EXPECT_EQ(t.getParameterName(168), "PROG2_Ef2Md3");
    EXPECT_EQ(t.getParameterName(408), "PROG1_Ef2PhaserModSource4");
}

// --- Global effects -----------------------------------------------------------------------------

TEST_F(EffectMappers, AKindChangeRebuildsTheSlotAndAnnouncesTheEffectsValues)
{
    // Five kinds share the range, so the kind is value * 4: 0.75 gives 3.
    const struct
    {
        int kindIndex;
        float value;
        int effect;
        int kind;
        int generic;
        int switches;
    } cases[] = {{980, 0.5f, 0, 2, 189, 981}, {995, 1.0f, 1, 4, 200, 996}, {980, 0.75f, 0, 3, 189, 981}};
    for (const auto& c : cases)
    {
        MapperRig fresh;
        fresh.Table().SetParameter(c.kindIndex, c.value);
        EXPECT_EQ(fresh.Program().GetEffectKind(c.effect), c.kind);
        std::vector<int> announced;
        for (const auto& [index, value] : fresh.listener.notices)
        {
            announced.push_back(index);
            // Unlike the effect lines, which announce -1, these notices carry the value the table
            // returns.
            EXPECT_EQ(value, fresh.Table().GetParameter(index)) << index;
        }
        // The kind parameter itself is not announced: for effect 0 the list is 189-199, then
        // 981-994, without 980.
        std::vector<int> expected;
        for (int i = 0; i < 11; ++i)
            expected.push_back(c.generic + i);
        for (int i = 0; i < 14; ++i)
            expected.push_back(c.switches + i);
        EXPECT_EQ(announced, expected) << c.kindIndex;
        EXPECT_EQ(fresh.Table().GetParameter(c.kindIndex), float(c.kind) / 4.0f);
    }
}

TEST_F(EffectMappers, KindParametersWriteTheirWordsAfterTheHeader)
{
    Set(980, 0.75f); // reverb in slot 35
    // Index 190 is the second generic parameter, and its value lands in two words, 17 and 18.
    Set(190, 0.5f);
    EXPECT_EQ(rig.Word(0, 35, 17), 8192);
    EXPECT_EQ(rig.Word(0, 35, 18), 8192);
    EXPECT_EQ(Get(190), 0.5f);
    Set(994, 1.0f);
    EXPECT_EQ(rig.Word(0, 35, 26), 1);
    EXPECT_EQ(Screen(190), "Reverb Size");

    Set(995, 0.5f); // delay in slot 36
    Set(1000, 1.0f);
    EXPECT_EQ(rig.Word(0, 36, 26), 1);
    // The zero goes into the program past the table, so a read from the program would not give the
    // expected 1.0.
    rig.Program().setParameter(0, 36, 16, 0, 26, -1);
    EXPECT_EQ(Get(1000), 1.0f) << "the link reads the cached value";
    // The second effect's generic block lies 11 indices after the first, so 201 is to the delay
    // what 190 is to the reverb.
    Set(190 + 11, 0.5f);
    EXPECT_EQ(rig.Word(0, 36, 17), 8192);
    EXPECT_EQ(Text(201, 0.5f), "2000 ms");
    EXPECT_EQ(Text(200, 0.5f), "50.0%");
    EXPECT_EQ(Screen(208), "Delay ?? ");
    EXPECT_FLOAT_EQ(Get(208), 0.0f);

    Set(995, 1.0f); // phaser
    Set(1005, 1.0f);
    EXPECT_EQ(rig.Word(0, 36, 21), 3);
    EXPECT_EQ(Get(1005), 1.0f);
    EXPECT_EQ(Screen(1005), "Phaser ");
    EXPECT_FALSE(OwnText(1005));
}

TEST_F(EffectMappers, WithoutAnEffectTheCachedValuesStand)
{
    Set(980, 0.0f);
    int length = 0;
    const int16_t* chunk = rig.Program().GetParamChunk(0, 35, length);
    // A copy is needed, since `chunk` points at the program's own words and is read again after
    // the writes.
    const std::vector<int16_t> before(chunk, chunk + length);
    Set(190, 0.7f);
    Set(987, 1.0f);
    EXPECT_EQ(std::vector<int16_t>(chunk, chunk + length), before);
    EXPECT_EQ(Get(190), 0.7f);
    EXPECT_EQ(Screen(190), "");
    // Without an effect the text is the plain number, where an effect line gives an empty one.
    EXPECT_EQ(Text(189, 0.5f), "0.500");
}

TEST_F(EffectMappers, ReadingTheKindFollowsTheProgramState)
{
    // The kind changes without the table, which keeps its old names until 980 is read; 3 / 4 gives
    // 0.75.
    rig.Program().SetEffectKind(0, 3);
    EXPECT_EQ(Screen(190), "") << "until the kind is read";
    EXPECT_EQ(Get(980), 0.75f);
    EXPECT_EQ(Screen(190), "Reverb Size");
}
} // namespace
} // namespace Brivant::Processor::Testing

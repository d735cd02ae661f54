// The mappers of one part: LFO, sequencer, oscillators, modulation depths and modes.

#include "MapperRig.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Brivant::Processor::Testing
{
namespace
{
// The helpers go through the table, so its cache takes part in each Set and Get. Text asks the
// mapper directly with a given value and so depends neither on the cache nor on the engine.
class PartMappers : public ::testing::Test
{
protected:
    TalvexParameters& table() { return rig.Table(); }
    float Get(int index) { return table().GetParameter(index); }
    void Set(int index, float value) { table().SetParameter(index, value); }
    juce::String Text(int index, float value) { return table().MapperAt(index)->GetValueText(index, value); }

    MapperRig rig;
};

// A host value with the engine word it must write and the text it must show. The words need not
// follow the order of the steps.
struct StepWordCase
{
    float value;
    int word;
    const char* text;
};

// Sets each value through the table, then checks the word at program, slot and word number, and
// the text the mapper gives for the same value. The cases run one after another on one rig, so
// each must overwrite the word of the one before.
void ExpectSteps(PartMappers& test, MapperRig& rig, int index, int program, int slot, int word,
                 std::initializer_list<StepWordCase> cases)
{
    for (const StepWordCase& c : cases)
    {
        rig.Table().SetParameter(index, c.value);
        EXPECT_EQ(rig.Word(program, slot, word), c.word) << index << " " << c.value;
        EXPECT_EQ(rig.Table().MapperAt(index)->GetValueText(index, c.value), c.text) << index << " " << c.value;
    }
}

// --- LFO ----------------------------------------------------------------------------------------

TEST_F(PartMappers, LfoWaveStepsWriteTheEngineWaveCodes)
{
    ExpectSteps(*this, rig, 211, 1, 23, 16,
                {{0.0f, 2, "Sine"}, {0.34f, 0, "Saw"}, {0.67f, 1, "Square"}, {1.0f, 5, "Noise"}});
    ExpectSteps(*this, rig, 222, 2, 23, 16, {{0.34f, 0, "Saw"}});
    // 1.3 * 3 = 3.9 rounds to 4, one past the last wave, and gives an empty text.
    EXPECT_EQ(Text(211, 1.3f), "");
    // Writing the word directly leaves the cache at an older value, so a read of 1.0 can only come
    // from translating code 5 back into the last step.
    rig.Program().setParameter(1, 23, 16, 5, -1, -1);
    EXPECT_EQ(Get(211), 1.0f);
    Set(211, 0.34f);
    rig.Program().setParameter(1, 23, 16, 3, -1, -1);
    EXPECT_EQ(Get(211), 0.34f) << "an unknown wave code shows the cached value";
}

TEST_F(PartMappers, LfoRateIsAPlainWordWhoseTextComesFromTheEngine)
{
    Set(0, 0.3f);
    EXPECT_EQ(rig.Word(1, 23, 8), AmountWord(0.3f));
    const auto sent = rig.SetParameterMessages();
    ASSERT_EQ(sent.size(), 1u);
    // The mapper has no text for the rate. The message therefore carries the host index, here 0,
    // as its request.
    EXPECT_EQ(sent[0].request, 0);
    EXPECT_FALSE(table().MapperAt(0)->CanGiveValueText(0));
    EXPECT_TRUE(table().MapperAt(211)->CanGiveValueText(211));
}

TEST_F(PartMappers, LfoSyncReappliesTheRate)
{
    for (const int part : {0, 1})
    {
        Set(PartHostIndex(0, part), 0.5f);
        // Drops the message of the rate set above, so that just the two caused by the sync switch
        // are counted.
        rig.Clear();
        Set(PartHostIndex(212, part), 1.0f);
        EXPECT_EQ(rig.Word(part + 1, 23, 11), 1);
        const auto sent = rig.SetParameterMessages();
        ASSERT_EQ(sent.size(), 2u);
        // The order matters: the sync word goes first, then the rate is sent again unchanged with
        // its own index as request, so the engine handles the rate with the new sync setting in
        // place.
        EXPECT_EQ(sent[0].parameter, 11);
        EXPECT_EQ(sent[1].parameter, 8);
        EXPECT_EQ(sent[1].value, 8192);
        EXPECT_EQ(sent[1].request, PartHostIndex(0, part));
    }
}

TEST_F(PartMappers, RiseTimeDrivesBothPartsAndReadsPartOne)
{
    Set(246, 0.5f);
    EXPECT_EQ(rig.Word(1, 30, 7), 8192);
    EXPECT_EQ(rig.Word(2, 30, 7), 8192);
    const auto sent = rig.SetParameterMessages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].program, 1);
    EXPECT_EQ(sent[1].program, 2);
    EXPECT_EQ(sent[0].request, 246);
    EXPECT_EQ(sent[1].request, 246);
    // Moves only part two away from 0.5. The read still answers 0.5, as it looks at part one
    // alone.
    rig.Program().setParameter(2, 30, 7, 4096, -1, -1);
    EXPECT_EQ(Get(246), 0.5f);
}

// --- Sequencer ----------------------------------------------------------------------------------

struct TriggerCase
{
    float mode;
    float stepSwitch;
    int word;
};

TEST_F(PartMappers, StepTriggersMeanSomethingOnlyInTriggerMode)
{
    // In trigger mode the word is the inverse of the switch: on writes 0, off writes 1. Outside
    // that mode both positions write 0.
    const TriggerCase cases[] = {{1.0f, 1.0f, 0}, {1.0f, 0.0f, 1}, {0.0f, 1.0f, 0}, {0.0f, 0.0f, 0}};
    for (const TriggerCase& c : cases)
    {
        Set(589, c.mode);
        // Setting the mode sends messages for the steps as well, so the queue is emptied before
        // counting the one of the switch.
        rig.Clear();
        Set(486, c.stepSwitch);
        EXPECT_EQ(rig.Word(1, 24, 91), c.word) << c.mode << " " << c.stepSwitch;
        const auto sent = rig.SetParameterMessages();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].request, 486);
    }
    // Part one's triggers start at 482 with word 87, so 486 is step 5 and word 91. Part two's
    // start at 843, which makes 874 step 32.
    EXPECT_EQ(table().getParameterName(486), "PROG1_SeqTg5");
    EXPECT_EQ(table().getParameterName(874), "PROG2_SeqTg32");
}

TEST_F(PartMappers, TriggerModeSetsEveryStepAndAsksForFreshReads)
{
    Set(950, 1.0f);
    // Words 87 to 118 are the 32 steps. Part one is checked too, as its steps must stay as they
    // were.
    for (int word = 87; word <= 118; ++word)
    {
        EXPECT_EQ(rig.Word(2, 24, word), 1) << word;
        EXPECT_EQ(rig.Word(1, 24, word), 0) << word;
    }
    ASSERT_EQ(rig.listener.notices.size(), 32u);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(rig.listener.notices[std::size_t(i)], std::make_pair(843 + i, kNoLiveValue));
    for (const auto& sent : rig.SetParameterMessages())
        EXPECT_EQ(sent.request, -1);

    rig.Clear();
    // Leaving trigger mode clears the steps but announces nothing, in contrast to entering it.
    Set(950, 0.0f);
    EXPECT_EQ(rig.Word(2, 24, 100), 0);
    EXPECT_TRUE(rig.listener.notices.empty());
    EXPECT_EQ(table().MapperAt(950)->GetParameter(950), kNoLiveValue);
}

TEST_F(PartMappers, StepTriggerReadsDependOnTheirOwnPartsMode)
{
    Set(589, 1.0f);
    Set(847, 0.3f);
    // Part one's mode is on and part two's is off. The word has no meaning for this step yet, so
    // the cached 0.3 is answered.
    EXPECT_EQ(Get(847), 0.3f) << "part 2 is not in trigger mode";
    Set(950, 1.0f);
    // Once part two is in trigger mode the read follows the word, inverted: 0 reads as 1.0 and 1
    // as 0.0.
    rig.Program().setParameter(2, 24, 91, 0, -1, -1);
    EXPECT_EQ(Get(847), 1.0f);
    rig.Program().setParameter(2, 24, 91, 1, -1, -1);
    EXPECT_EQ(Get(847), 0.0f);
}

// The three possible sources of the sequencer clock share one input and differ in the source slot
// alone.
constexpr MapperConnection kManualIntoSequencer{22, 0, 0, 24, 0};
constexpr MapperConnection kKeyIntoSequencer{20, 0, 0, 24, 0};
constexpr MapperConnection kTopKeyIntoSequencer{32, 0, 0, 24, 0};

TEST_F(PartMappers, TriggerSourceMovesTheSequencerClockAndReleasesTheManualButton)
{
    ASSERT_TRUE(rig.Has(1, kKeyIntoSequencer));
    // The choices are 0.0 for the manual button, 0.5 for the key and 1.0 for the top key. Choosing
    // one removes the old route and adds the new one at full amount.
    Set(578, 0.0f);
    EXPECT_FALSE(rig.Has(1, kKeyIntoSequencer));
    EXPECT_EQ(rig.Amount(1, kManualIntoSequencer), 16384);
    EXPECT_EQ(Get(578), 0.0f);

    // The button is still pressed when the source changes. Leaving the manual source has to write
    // 0 to its gate, or the gate would stay open with no route left to use it.
    Set(221, 1.0f);
    EXPECT_EQ(rig.Word(1, 22, 5), 16384);
    Set(578, 0.5f);
    EXPECT_EQ(rig.Word(1, 22, 5), 0);
    EXPECT_FALSE(rig.Has(1, kManualIntoSequencer));
    EXPECT_EQ(rig.Amount(1, kKeyIntoSequencer), 16384);
    EXPECT_EQ(Get(578), 0.5f);

    // The gate is raised again, but now the key is the source being left, so the gate keeps its
    // value.
    Set(221, 1.0f);
    Set(578, 1.0f);
    EXPECT_EQ(rig.Word(1, 22, 5), 16384) << "the previous choice was not the manual button";
    EXPECT_TRUE(rig.Has(1, kTopKeyIntoSequencer));
    EXPECT_FALSE(rig.Has(1, kKeyIntoSequencer));
    EXPECT_EQ(table().getParameterName(578), "PROG1_SqPlMS");
    EXPECT_EQ(table().getParameterScreenName(939), "PROG2_SqPlM");
}

TEST_F(PartMappers, ManualTriggerButtonWritesTheGate)
{
    // The value goes out as an ordinary amount word, 0.5 as 8192, and is not turned into on or
    // off.
    Set(232, 0.5f);
    EXPECT_EQ(rig.Word(2, 22, 5), 8192);
    const auto sent = rig.SetParameterMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].request, 232);
    EXPECT_EQ(table().MapperAt(232)->GetParameter(232), kNoLiveValue);
}

TEST_F(PartMappers, SequencerOutputRoutings)
{
    // The second field is the sequencer output in use, the third the number of the routing.
    // Indices 584, 587 and 46 are the destination, output choice and amount of routing 1, out of
    // the three at 583, 586 and 45 onwards.
    const MapperConnection firstOutputToFilter1{24, 0, 1, 4, 1};
    const MapperConnection secondOutputToFilter1{24, 1, 1, 4, 1};
    Set(587, 0.0f);
    Set(584, 0.625f);
    ASSERT_TRUE(rig.Has(1, firstOutputToFilter1));
    EXPECT_EQ(rig.Offset(1, firstOutputToFilter1), 65);
    Set(46, 0.5f);
    EXPECT_EQ(rig.Amount(1, firstOutputToFilter1), 8192);
    EXPECT_EQ(Get(584), 0.625f);
    EXPECT_EQ(Get(46), 0.5f);

    // Changing the output replaces the route. The new one runs at 16384 and not at the 8192 set
    // before, because the amount acts on the first output alone.
    Set(587, 1.0f);
    EXPECT_FALSE(rig.Has(1, firstOutputToFilter1));
    EXPECT_EQ(rig.Amount(1, secondOutputToFilter1), 16384);
    Set(46, 0.3f);
    EXPECT_EQ(rig.Amount(1, secondOutputToFilter1), 16384) << "the second output always runs at 1.0";
    EXPECT_EQ(Get(587), 1.0f);

    // Destination 0.0 means no destination, so the route goes away and the amount has nothing left
    // to read.
    Set(584, 0.0f);
    EXPECT_FALSE(rig.Has(1, secondOutputToFilter1));
    EXPECT_EQ(table().MapperAt(46)->GetParameter(46), kNoLiveValue);

    EXPECT_EQ(table().getParameterScreenName(47), "Ouput 3 Amount");
    EXPECT_EQ(table().getParameterScreenName(585), "");
    EXPECT_EQ(table().getParameterName(139), "PROG2_SqOut3A");
}

TEST_F(PartMappers, SequencerRoutingsWithEqualConnectionsLiveSideBySide)
{
    for (const int j : {0, 1, 2})
    {
        Set(586 + j, 0.0f);
        Set(45 + j, 0.25f * float(j + 1));
        // All three routings run from the same output to the same input. Only the routing number
        // in the third field separates them; without it they would share one connection and one
        // amount instead of 4096, 8192 and 12288.
        Set(583 + j, 0.125f);
    }
    for (const int j : {0, 1, 2})
        EXPECT_EQ(rig.Amount(1, {24, 0, j, 2, 0}), AmountWord(0.25f * float(j + 1))) << j;
}

// --- Oscillators --------------------------------------------------------------------------------

TEST_F(PartMappers, OscillatorChoicesWriteTheirWords)
{
    ExpectSteps(*this, rig, 2, 1, 2, 7, {{0.0f, -1, "16'"}, {0.34f, 0, "8'"}, {0.67f, 1, "4'"}, {1.0f, 2, "2'"}});
    ExpectSteps(*this, rig, 225, 2, 3, 12,
                {{0.0f, 2, "Sine"}, {0.34f, 0, "Saw"}, {0.67f, 1, "Rectangle"}, {1.0f, 5, "Noise"}});
    // Rectangle and Square both write word 1, so the word alone cannot tell these two steps apart.
    ExpectSteps(*this, rig, 213, 1, 2, 12,
                {{0.0f, 3, "Triangle"}, {0.34f, 0, "Saw"}, {0.67f, 1, "Rectangle"}, {1.0f, 1, "Square"}});
    // A word of -1 is a real octave here, the first step, and must not be taken for a missing
    // value.
    rig.Program().setParameter(1, 2, 7, -1, -1, -1);
    EXPECT_EQ(Get(2), 0.0f);
}

TEST_F(PartMappers, OscillatorOneWaveReadsOnlySawAndTriangleFromTheWord)
{
    // 0.34 comes back as 1 / 3 because Saw is recognised from its word. 0.67 comes back unchanged,
    // since word 1 is ambiguous and the cached value is answered instead.
    const std::pair<float, float> cases[] = {{0.0f, 0.0f}, {0.34f, 1.0f / 3.0f}, {0.67f, 0.67f}, {1.0f, 1.0f}};
    for (const auto& [value, readBack] : cases)
    {
        Set(213, value);
        EXPECT_FLOAT_EQ(Get(213), readBack) << value;
    }
}

TEST_F(PartMappers, OscillatorTwoLowFrequencyAlsoSwitchesTheNoise)
{
    const std::tuple<float, int, const char*> cases[] = {{1.0f, 1, "On"}, {0.4f, 0, "Off"}, {0.5f, 1, "On"}};
    for (const auto& [value, word, text] : cases)
    {
        rig.Clear();
        Set(215, value);
        EXPECT_EQ(rig.Word(1, 3, 17), word) << value;
        EXPECT_EQ(rig.Word(1, 26, 13), word) << value;
        EXPECT_EQ(Get(215), float(word));
        EXPECT_EQ(Text(215, value), text);
        const auto sent = rig.SetParameterMessages();
        ASSERT_EQ(sent.size(), 2u);
        // One switch writes two slots, but only the first message carries the host index.
        EXPECT_EQ(sent[0].request, 215);
        EXPECT_EQ(sent[1].request, -1);
    }
}

// Input 2 of slots 2 and 3 is the pulse width. The envelope in slot 7 and the LFO in slot 29 are
// the two sources that can drive it.
constexpr MapperConnection kEnvelopeToPw1{7, 0, 0, 2, 2};
constexpr MapperConnection kEnvelopeToPw2{7, 0, 0, 3, 2};
constexpr MapperConnection kLfoToPw1{29, 0, 0, 2, 2};
constexpr MapperConnection kLfoToPw2{29, 0, 0, 3, 2};

TEST_F(PartMappers, RectangleTakesOverTheLfoPulseWidthModulation)
{
    // Oscillator 1 starts on Saw with the LFO mode chosen. The route and depth go to oscillator 2,
    // while oscillator 1 gets no envelope route and a width word of 0.
    Set(213, 0.34f);
    Set(217, 1.0f);
    Set(8, 0.5f);
    EXPECT_EQ(rig.Amount(1, kLfoToPw2), 8192);
    EXPECT_FALSE(rig.Has(1, kEnvelopeToPw1)) << "not Rectangle: oscillator 1 is cleared";
    EXPECT_EQ(rig.Word(1, 2, 8), 0);

    // Going to Rectangle gives oscillator 1 a copy of oscillator 2's LFO route, with the depth set
    // earlier, without setting the mode or depth again.
    Set(213, 0.67f);
    ASSERT_TRUE(rig.Has(1, kLfoToPw1));
    EXPECT_EQ(rig.Amount(1, kLfoToPw1), 8192);
    EXPECT_EQ(rig.Offset(1, kLfoToPw1), 1);
    EXPECT_EQ(rig.Amount(1, kLfoToPw2), 8192);
    EXPECT_EQ(rig.Offset(1, kLfoToPw2), 1);

    // Square writes the same wave word as Rectangle but takes no modulation: oscillator 1 loses
    // its route, and oscillator 2 keeps its own.
    Set(213, 1.0f);
    EXPECT_TRUE(rig.Has(1, kLfoToPw2));
    EXPECT_FALSE(rig.Has(1, kLfoToPw1));
    EXPECT_FALSE(rig.Has(1, kEnvelopeToPw1));
    EXPECT_EQ(rig.Word(1, 2, 8), 0);
}

TEST_F(PartMappers, PulseWidthModesMoveTheOscillatorTwoRoute)
{
    // The modes are 0.0 for the envelope, 0.5 for manual and 1.0 for the LFO. The single control
    // at index 8 means something else in each: a route's amount in the first and last, the width
    // itself in manual.
    Set(217, 0.0f);
    ASSERT_TRUE(rig.Has(1, kEnvelopeToPw2));
    EXPECT_EQ(rig.Offset(1, kEnvelopeToPw2), 0);
    Set(8, 0.25f);
    EXPECT_EQ(rig.Amount(1, kEnvelopeToPw2), 4096);
    EXPECT_EQ(Get(217), 0.0f);

    Set(217, 1.0f);
    EXPECT_FALSE(rig.Has(1, kEnvelopeToPw2));
    EXPECT_EQ(rig.Amount(1, kLfoToPw2), 4096) << "replaced in place, with the stored amount";
    EXPECT_EQ(rig.Word(1, 3, 8), 0);
    EXPECT_EQ(Get(217), 1.0f);

    // Manual removes both routes and writes the stored 0.25 straight into the width word, as 4096.
    Set(217, 0.5f);
    EXPECT_FALSE(rig.Has(1, kEnvelopeToPw2));
    EXPECT_FALSE(rig.Has(1, kLfoToPw2));
    EXPECT_EQ(rig.Word(1, 3, 8), 4096);
    rig.Clear();
    Set(8, 0.75f);
    EXPECT_EQ(rig.Word(1, 3, 8), 12288);
    const auto sent = rig.SetParameterMessages();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].request, 8);
    EXPECT_EQ(table().getParameterScreenName(8), "PW");
    EXPECT_EQ(Text(217, 0.5f), "Manual");
    EXPECT_EQ(Text(217, 1.0f), "LFO Mod");
    EXPECT_EQ(Text(217, 0.0f), "Env 1 Mod");
    // 1.5 is past the last mode. This mapper then shows the bare number, where the LFO wave and
    // the modulation select show nothing.
    EXPECT_EQ(Text(217, 1.5f), "1.500");
}

TEST_F(PartMappers, PulseWidthReadsLearnTheMode)
{
    // Until a mode has been set or read, the mapper does not know what index 8 stands for and
    // gives it no screen name.
    EXPECT_EQ(table().getParameterScreenName(8), "");
    rig.Program().addConnection(1, 7, 0, 0, 3, 2, 5000, 0, 0);
    EXPECT_EQ(Get(8), WordValue(5000)) << "before any mode: the envelope route's amount";
    rig.Program().removeConnection(1, 7, 0, 0, 3, 2);
    // Reading the mode works it out from the routes that exist and remembers the answer. The name
    // and the source of index 8 change with it, so this read has to come before the two checks
    // after it.
    EXPECT_EQ(Get(217), 0.5f) << "neither source reaches oscillator 2";
    EXPECT_EQ(table().getParameterScreenName(8), "PW");
    EXPECT_EQ(Get(8), 0.5f) << "manual: oscillator 2's pulse-width word";
    rig.Program().addConnection(1, 29, 0, 0, 3, 2, 2048, 1, 0);
    // The LFO route was added behind the mapper, and this read is what makes it notice. Index 8
    // then reads that route's amount, 2048 / 16384 = 0.125.
    EXPECT_EQ(Get(217), 1.0f);
    EXPECT_EQ(table().getParameterScreenName(8), "LFO PW Mod Amount");
    EXPECT_EQ(Get(8), 0.125f);
    EXPECT_EQ(table().getParameterName(8), "PROG1_OscPwmM");
    EXPECT_EQ(table().getParameterName(228), "PROG2_OscPwmS");
}

TEST_F(PartMappers, PulseWidthOfPartTwoStaysInPartTwo)
{
    // Comparing the number of part one's connections catches a route added to the wrong part as
    // well as one removed from it.
    const int before = rig.ConnectionCount(1);
    Set(228, 1.0f);
    Set(100, 0.5f);
    EXPECT_EQ(rig.Amount(2, kLfoToPw2), 8192);
    EXPECT_EQ(rig.ConnectionCount(1), before);
    EXPECT_TRUE(rig.Has(1, kEnvelopeToPw1));
}

// --- Modulation depths, modes and switches ------------------------------------------------------

constexpr MapperConnection kLfoToOsc1{29, 0, 0, 2, 0};
// Input 0 of the oscillators, as opposed to input 2 for the pulse width, with the same two
// sources.
constexpr MapperConnection kLfoToOsc2{29, 0, 0, 3, 0};
constexpr MapperConnection kEnvToOsc1{7, 0, 0, 2, 0};
constexpr MapperConnection kEnvToOsc2{7, 0, 0, 3, 0};

struct ModSelectCase
{
    float value;
    const char* text;
    bool onOscillator1;
    bool onOscillator2;
};

TEST_F(PartMappers, ModulationSelectPutsTheDepthsOnTheChosenOscillators)
{
    // Both depths are set before the choice. Each change of the choice below has to apply them
    // again, 0.5 as 8192 and 0.25 as 4096, and leave an amount of 0 on the oscillator not chosen.
    Set(6, 0.5f);
    Set(7, 0.25f);
    const ModSelectCase cases[] = {
        {0.0f, "VCO 2", false, true}, {1.0f, "VCO 1", true, false}, {0.5f, "VCO 1 & 2", true, true}};
    for (const ModSelectCase& c : cases)
    {
        Set(216, c.value);
        EXPECT_EQ(rig.Amount(1, kLfoToOsc1), c.onOscillator1 ? 8192 : 0) << c.text;
        EXPECT_EQ(rig.Amount(1, kLfoToOsc2), c.onOscillator2 ? 8192 : 0) << c.text;
        EXPECT_EQ(rig.Amount(1, kEnvToOsc1), c.onOscillator1 ? 4096 : 0) << c.text;
        EXPECT_EQ(rig.Amount(1, kEnvToOsc2), c.onOscillator2 ? 4096 : 0) << c.text;
        EXPECT_EQ(Get(6), 0.5f) << c.text << ": the depth reads back in every mode";
        EXPECT_EQ(Get(216), c.value);
        EXPECT_EQ(Text(216, c.value), c.text);
    }
    EXPECT_EQ(Text(216, 1.5f), "");
}

TEST_F(PartMappers, ConnectionDepthReadsTheConnection)
{
    const MapperConnection crossModulation{3, 0, 0, 2, 0};
    Set(9, 0.5f);
    EXPECT_EQ(rig.Amount(1, crossModulation), 8192);
    // Changes the amount in the program, not through the table, so 0.25 shows that the connection
    // is read and not the cache.
    rig.Program().setConnectionAmount(1, 3, 0, 0, 2, 0, 4096);
    EXPECT_EQ(Get(9), 0.25f);
    rig.Program().removeConnection(1, 3, 0, 0, 2, 0);
    Set(9, 0.75f);
    EXPECT_EQ(Get(9), 0.75f) << "without the connection: the last value";
    Set(17, 0.5f);
    EXPECT_EQ(rig.Amount(1, {29, 0, 0, 5, 1}), 8192);
    rig.Program().removeConnection(1, 29, 0, 0, 5, 1);
    Set(17, 0.25f);
    // Only a switch or a choice adds routes. A depth set without its route is kept as a value and
    // changes nothing in the program.
    EXPECT_FALSE(rig.Has(1, {29, 0, 0, 5, 1})) << "a depth never adds its connection";
}

TEST_F(PartMappers, FilterEnvelopeSourceMovesTheRouteOnce)
{
    const MapperConnection env1{7, 0, 0, 5, 1};
    const MapperConnection env2{6, 0, 0, 5, 1};
    // Has the same source as the second envelope's filter route but another destination. It must
    // survive every change of the filter's source.
    const MapperConnection vcaEnvelope{6, 0, 0, 8, 4};
    Set(16, 0.5f);
    Set(15, 1.0f);
    EXPECT_FALSE(rig.Has(1, env1));
    EXPECT_EQ(rig.Amount(1, env2), 8192);
    EXPECT_EQ(rig.Offset(1, env2), 65);
    EXPECT_EQ(Get(15), 1.0f);
    rig.Clear();
    // Repeating the choice finds the route already in place. An empty queue shows that it is not
    // removed and added again.
    Set(15, 1.0f);
    EXPECT_TRUE(rig.Kernel().TakeQueued().empty()) << "the same choice again sends nothing";
    Set(16, 0.25f);
    EXPECT_EQ(rig.Amount(1, env2), 4096);
    Set(15, 0.0f);
    EXPECT_EQ(rig.Amount(1, env1), 4096);
    EXPECT_FALSE(rig.Has(1, env2));
    EXPECT_EQ(rig.Amount(1, vcaEnvelope), 16384);
    EXPECT_EQ(Text(15, 1.0f), "Env2");
    EXPECT_EQ(Text(15, 0.0f), "Env1");
}

TEST_F(PartMappers, FilterEnvelopeSourceNeverOverwritesAnotherRoute)
{
    const MapperConnection vcaEnvelope{6, 0, 0, 8, 4};
    // The filter already runs from envelope 1, so choosing it must neither add a route nor touch
    // the amplifier's one, checked by count, amount and offset.
    const int before = rig.ConnectionCount(1);
    rig.Clear();
    Set(15, 0.0f);
    EXPECT_EQ(rig.ConnectionCount(1), before);
    EXPECT_EQ(rig.Amount(1, vcaEnvelope), 16384);
    EXPECT_EQ(rig.Offset(1, vcaEnvelope), 0);
    EXPECT_TRUE(rig.Has(1, {7, 0, 0, 5, 1}));
}

TEST_F(PartMappers, FilterSlopeSetsTheTypeAndReappliesTheResonance)
{
    for (const int part : {0, 1})
    {
        const int slope = PartHostIndex(14, part);
        Set(PartHostIndex(13, part), 0.25f);
        // Removes the message of the resonance set above, which would otherwise be counted as a
        // third one.
        rig.Clear();
        Set(slope, 1.0f);
        EXPECT_EQ(rig.Word(part + 1, 5, 11), 1);
        const auto sent = rig.SetParameterMessages();
        ASSERT_EQ(sent.size(), 2u);
        // The filter type goes first and the resonance follows with its old value and its own
        // index as request, so the resonance is handled under the new type.
        EXPECT_EQ(sent[0].parameter, 11);
        EXPECT_EQ(sent[0].request, -1);
        EXPECT_EQ(sent[1].parameter, 8);
        EXPECT_EQ(sent[1].value, 4096);
        EXPECT_EQ(sent[1].request, PartHostIndex(13, part));
        EXPECT_EQ(Get(slope), 1.0f);
        Set(slope, 0.0f);
        EXPECT_EQ(rig.Word(part + 1, 5, 11), 0);
        EXPECT_EQ(Get(slope), 0.0f);
    }
    EXPECT_EQ(Text(14, 1.0f), "24dB");
    EXPECT_EQ(Text(14, 0.4f), "12dB");
}

TEST_F(PartMappers, OscillatorMixerCrossfadesTheTwoLevels)
{
    // Each level is full on its own half and falls linearly on the other: level 1 is 2 * (1 -
    // value) and level 2 is 2 * value, both capped at 1.0. The centre therefore gives both at
    // 16384.
    const std::tuple<float, int, int> cases[] = {{0.25f, 16384, 8192}, {0.75f, 8192, 16384}, {0.5f, 16384, 16384},
                                                 {0.0f, 16384, 0},     {1.0f, 0, 16384}};
    for (const auto& [value, level1, level2] : cases)
    {
        Set(10, value);
        EXPECT_EQ(rig.Word(1, 9, 7), level1) << value;
        EXPECT_EQ(rig.Word(1, 9, 8), level2) << value;
        EXPECT_EQ(Get(10), value) << value;
    }
}

TEST_F(PartMappers, EnvelopeKeyboardFollowAddsThreeRoutes)
{
    // One switch stands for three routes into slot 6, on inputs 2, 3 and 5, and has to add and
    // remove them together.
    Set(220, 1.0f);
    for (const int input : {2, 3, 5})
    {
        EXPECT_EQ(rig.Amount(1, {1, 1, 0, 6, input}), 16384) << input;
        EXPECT_EQ(rig.Offset(1, {1, 1, 0, 6, input}), 176) << input;
    }
    EXPECT_EQ(Get(220), 1.0f);
    EXPECT_EQ(Text(220, 1.0f), "On");
    Set(220, 0.0f);
    for (const int input : {2, 3, 5})
        EXPECT_FALSE(rig.Has(1, {1, 1, 0, 6, input})) << input;
    EXPECT_EQ(Get(220), 0.0f);
    EXPECT_EQ(Text(220, 0.4f), "Off");
}

struct PortamentoWords
{
    int program1;
    int program2;
    int program3;
    int program4;
};

TEST_F(PartMappers, PortamentoSwitchDecidesWhichPartsGlide)
{
    // Reads the glide word of all four programs anew at each call, so the result of an earlier
    // call stays as it was.
    auto words = [this] {
        return PortamentoWords{rig.Word(1, 1, 20), rig.Word(2, 1, 20), rig.Word(3, 1, 20), rig.Word(4, 1, 20)};
    };
    Set(248, 0.25f);
    EXPECT_EQ(words().program1, 4096);
    EXPECT_EQ(words().program2, 4096);

    // The switch runs from 0.0 for On through 0.5 for Off to 1.0 for Up. Off writes 0 to the
    // programs but keeps the amount for later.
    Set(247, 0.5f);
    EXPECT_EQ(words().program1, 0);
    EXPECT_EQ(words().program4, 0);
    rig.Clear();
    Set(248, 0.75f);
    EXPECT_TRUE(rig.Kernel().TakeQueued().empty()) << "Off: the amount is only cached";
    EXPECT_EQ(Get(248), 0.75f);

    // On applies the 0.75 that was only cached while the switch was off, 12288 in all four
    // programs.
    Set(247, 0.0f);
    const PortamentoWords on = words();
    EXPECT_EQ(on.program1, 12288);
    EXPECT_EQ(on.program2, 12288);
    EXPECT_EQ(on.program3, 12288);
    EXPECT_EQ(on.program4, 12288);

    // Up lets program 1 glide and sets program 2 to 0. A new amount then goes out as a single
    // message.
    Set(247, 1.0f);
    EXPECT_EQ(words().program1, 12288);
    EXPECT_EQ(words().program2, 0);
    rig.Clear();
    Set(248, 0.5f);
    EXPECT_EQ(words().program1, 8192);
    EXPECT_EQ(words().program2, 0);
    const auto sent = rig.SetParameterMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].request, 248);

    // Doubling and rounding sets the borders: 0.24 gives 0.48 and On, 0.25 gives 0.5 and Off, 0.75
    // gives 1.5 and Up.
    const std::pair<float, const char*> texts[] = {{0.0f, "On"}, {0.24f, "On"}, {0.25f, "Off"}, {0.74f, "Off"},
                                                   {0.75f, "Up"}};
    for (const auto& [value, text] : texts)
        EXPECT_EQ(Text(247, value), text) << value;
    EXPECT_EQ(Get(247), 1.0f);
}
} // namespace
} // namespace Brivant::Processor::Testing

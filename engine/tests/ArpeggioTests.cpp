/*
 * Drives an arpeggio without a kernel, block by block, and compares the note and release words it
 * returns. ArpeggioRig ties the arpeggio to its own record and globals, with program 0 running.
 * Tests press and release keys as MIDI events, then call DoProcess, which reports at most one
 * release and one note per block, with 0 meaning none. The remaining tests cover step timing, the
 * slots of held keys, run changes and the reading of chunk words.
 */
#include <engine/Common/Kernel/KernelGlobals.h>
#include <engine/Common/SynthModules/Arpeggio.h>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using namespace talvexsynth;

namespace
{

struct ArpeggioRig
{
    // The arpeggio goes on reading this record after DoConfigure, so tests can change a field
    // later without configuring again.
    explicit ArpeggioRig(int order, int range = 0)
    {
        record.runProgram0 = 1;
        record.order = order;
        record.octaveRange = range;
        // At 44100 samples per second, 60 / 600 of a second is 4410 samples.
        record.tempo = 600.0f; // 4410 samples per step
        arpeggio.DoConfigure(&record, &globals);
    }

    // 9 and 8 are the MIDI status values for note on and note off; the leading 0 is the program.
    void Press(int key, int velocity = 100) { arpeggio.DoMIDIevent(0, 9, key, velocity); }
    void Release(int key) { arpeggio.DoMIDIevent(0, 8, key, 0); }

    /** Renders blocks until count notes started; their keys. */
    std::vector<int> Notes(int count)
    {
        std::vector<int> keys;
        // The block limit ends the loop if the arpeggio falls silent. The list is then shorter
        // than asked for, and the comparison in the test fails.
        for (int block = 0; block < 100000 && int(keys.size()) < count; ++block)
        {
            std::uint32_t release = 0, note = 0;
            arpeggio.DoProcess(0, release, note);
            // A note word carries its key in bits 16 to 23.
            if (note)
                keys.push_back(int((note >> 16) & 0xFF));
        }
        return keys;
    }

    // The arpeggio is declared last, so it is destroyed before the record and globals it was
    // configured with.
    KernelGlobals globals;
    ArpeggioParameters record;
    Arpeggio arpeggio;
};

// The keys in pressed go down in this order before the first block; the length of expected sets
// how many notes are collected.
struct Sequence
{
    const char* name;
    int order;
    int range;
    std::vector<int> pressed;
    std::vector<int> expected;
};

// Test listings show the case's name instead of its bytes.
void PrintTo(const Sequence& c, std::ostream* out) { *out << c.name; }

class ArpeggioSequence : public ::testing::TestWithParam<Sequence>
{
};

TEST_P(ArpeggioSequence, PlaysTheHeldKeysNoteForNote)
{
    const Sequence& s = GetParam();
    ArpeggioRig rig(s.order, s.range);
    for (const int key : s.pressed)
        rig.Press(key);
    EXPECT_EQ(rig.Notes(int(s.expected.size())), s.expected);
}

// Up and down does not repeat its end points: three keys over two octaves make six notes, and the
// pattern returns after 2 * 6 - 2 = 10 steps. In the last case 120 + 12 = 132 lies above the MIDI
// limit of 127, so the octave is taken back and 120 sounds again.
INSTANTIATE_TEST_SUITE_P(
    Orders, ArpeggioSequence,
    ::testing::Values(Sequence{"UpOneKeyTwoOctaves", Arpeggio::kOrderUp, 2, {60}, {60, 72, 84, 60, 72, 84, 60}},
                      Sequence{"UpKeepsPressingOrder", Arpeggio::kOrderUp, 0, {64, 60, 67}, {64, 60, 67, 64, 60}},
                      Sequence{"UpAndDownThreeKeysOneOctave",
                               Arpeggio::kOrderUpDown,
                               1,
                               {60, 64, 67},
                               {60, 64, 67, 72, 76, 79, 76, 72, 67, 64, 60, 64, 67, 72}},
                      Sequence{"DownStartsAtTheTopOctave",
                               Arpeggio::kOrderDown,
                               1,
                               {60, 64, 67},
                               {79, 76, 72, 67, 64, 60, 79}},
                      Sequence{"UpAndDownOneKeyNoRange", Arpeggio::kOrderUpDown, 0, {60}, {60, 60, 60}},
                      Sequence{"KeysAboveTheTopFoldDown", Arpeggio::kOrderUp, 1, {120}, {120, 120, 120}}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

TEST(Arpeggio, StepPeriodFollowsRateTempoAndSampleRate)
{
    struct Case
    {
        int sync;
        std::int16_t word13;
        float bpm;
        int expected;
    };
    // Periods are whole samples with the fraction dropped: 44100 * 60 / (120 * 4) = 5512.5 gives
    // 5512, and 44100 * 60 / 171 = 15473.7 gives 15473. A tempo of 0 gives a huge fixed period
    // instead of a division by zero.
    const Case cases[] = {{1, 10240, 120.0f, 5512}, // division 4 at 120 bpm
                          {0, 0x2000, 120.0f, 15473}, // 171 steps per minute
                          {0, 0, 120.0f, 70560},      // 37.5 steps per minute
                          {1, 0, 120.0f, 176400},     // one step every 8 beats
                          {1, 10240, 0.0f, 1000000000}};
    for (const Case& c : cases)
    {
        ArpeggioRig rig(Arpeggio::kOrderUp);
        rig.globals.tempo = c.bpm;
        float display = 0.0f;
        int unit = 0;
        // Parameter 14 must be set first, because it decides whether word 13 is reported as a
        // division (unit 3) or as a tempo (unit 2).
        ArpeggioGetMappedValue(std::int16_t(c.sync), 14, display, unit, &rig.record, &rig.globals);
        ArpeggioGetMappedValue(c.word13, 13, display, unit, &rig.record, &rig.globals);
        EXPECT_EQ(rig.arpeggio.StepPeriod(), c.expected) << c.word13 << " sync " << c.sync;
        EXPECT_EQ(unit, c.sync ? 3 : 2);
    }
}

TEST(Arpeggio, OneStepPerPeriodAndTheFirstNoteAtOnce)
{
    ArpeggioRig rig(Arpeggio::kOrderUp);
    rig.Press(60);
    std::vector<int> noteBlocks;
    for (int block = 0; block < 400; ++block)
    {
        std::uint32_t release = 0, note = 0;
        rig.arpeggio.DoProcess(0, release, note);
        if (note)
            noteBlocks.push_back(block);
    }
    // 4410 samples per step: the first note in the first block, then every 137.8 blocks.
    ASSERT_GE(noteBlocks.size(), 3u);
    // A block is 32 samples. Sample 4410 falls in block 137, which covers 4384 to 4415, and sample
    // 8820 falls in block 275. The remainder is carried over, otherwise the steps would drift.
    EXPECT_EQ(noteBlocks[0], 0);
    EXPECT_EQ(noteBlocks[1], 137);
    EXPECT_EQ(noteBlocks[2], 275);
}

TEST(Arpeggio, ReleasingEveryKeyEndsTheNoteNextBlockAndRestartsThePattern)
{
    ArpeggioRig rig(Arpeggio::kOrderUp, 1);
    rig.Press(60);
    rig.Press(64);
    // Stops on the third note, so 72 is the one sounding when the keys go up.
    ASSERT_EQ(rig.Notes(3), (std::vector<int>{60, 64, 72}));
    rig.Release(60);
    rig.Release(64);
    std::uint32_t release = 0, note = 0;
    rig.arpeggio.DoProcess(0, release, note);
    // With no key left, the sounding note ends through a note-on word with velocity 0, given as
    // both release and note. An ordinary step uses status 8 instead.
    EXPECT_EQ(release, Arpeggio::MakeWord(9, 72, 0));
    EXPECT_EQ(note, Arpeggio::MakeWord(9, 72, 0));
    EXPECT_EQ(rig.arpeggio.LastNote(), -1);
    // The ending is reported once; the following block is silent.
    rig.arpeggio.DoProcess(0, release, note);
    EXPECT_EQ(release, 0u);
    EXPECT_EQ(note, 0u);
    rig.Press(62, 90);
    rig.arpeggio.DoProcess(0, release, note);
    EXPECT_EQ(release, 0u);
    // The new key sounds in the first block after the press, without waiting for the old step to
    // run out.
    EXPECT_EQ(note, Arpeggio::MakeWord(9, 62, 90));
    rig.arpeggio.DoProcess(0, release, note);
    EXPECT_EQ(note, 0u);
}

TEST(Arpeggio, TheNextStepReleasesThePreviousNote)
{
    ArpeggioRig rig(Arpeggio::kOrderUp);
    rig.Press(60, 77);
    rig.Press(62, 88);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> steps;
    // 300 blocks reach the steps in blocks 0, 137 and 275.
    for (int block = 0; block < 300; ++block)
    {
        std::uint32_t release = 0, note = 0;
        rig.arpeggio.DoProcess(0, release, note);
        if (release || note)
            steps.emplace_back(release, note);
    }
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps[0], std::make_pair(0u, Arpeggio::MakeWord(9, 60, 77)));
    // Release and new note arrive in the same block, so there is no gap between steps.
    EXPECT_EQ(steps[1], std::make_pair(Arpeggio::MakeWord(8, 60, 0), Arpeggio::MakeWord(9, 62, 88)));
}

// GetActiveNotes lists keys by slot, not by pitch or by the time they were pressed.
TEST(Arpeggio, KeyHeldTwiceCountsOnceAndFreedSlotsAreReused)
{
    ArpeggioRig rig(Arpeggio::kOrderUp);
    rig.Press(60);
    rig.Press(60);
    EXPECT_EQ(rig.arpeggio.HeldCount(), 1);
    rig.Press(64);
    rig.Press(67);
    // One release is enough for a key pressed twice: 60 is gone, and the count below is 2.
    rig.Release(60);
    rig.Press(64); // already held, even though slot 0 is free now
    EXPECT_EQ(rig.arpeggio.HeldCount(), 2);
    rig.Press(72); // takes slot 0: it comes first in the order
    int count = 0;
    const int* keys = rig.arpeggio.GetActiveNotes(count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::vector<int>(keys, keys + count), (std::vector<int>{72, 64, 67}));
}

TEST(Arpeggio, ThirtyThreeKeysKeepThirtyTwo)
{
    ArpeggioRig rig(Arpeggio::kOrderUp);
    // Keys 30 to 62 are 33 presses. The last one finds no slot and is dropped, so slot 31 holds 30
    // + 31 = 61.
    for (int key = 30; key < 63; ++key)
        rig.Press(key);
    int count = 0;
    const int* keys = rig.arpeggio.GetActiveNotes(count);
    EXPECT_EQ(count, 32);
    EXPECT_EQ(keys[31], 61);
    rig.Release(62); // never held
    EXPECT_EQ(rig.arpeggio.HeldCount(), 32);
}

TEST(Arpeggio, IgnoresKeyZeroAndProgramZeroWhenOnlyProgramOneRuns)
{
    ArpeggioRig rig(Arpeggio::kOrderUp);
    rig.Press(0);
    EXPECT_EQ(rig.arpeggio.HeldCount(), 0);
    rig.record.runProgram0 = 0;
    rig.record.runProgram1 = 1;
    rig.Press(60);
    EXPECT_EQ(rig.arpeggio.HeldCount(), 0);
    rig.arpeggio.DoMIDIevent(1, 9, 60, 100);
    EXPECT_EQ(rig.arpeggio.HeldCount(), 1);
}

TEST(Arpeggio, ReportsRunChangesOncePerProgram)
{
    ArpeggioRig rig(Arpeggio::kOrderUp);
    std::uint32_t release = 0, note = 0;
    rig.arpeggio.DoProcess(0, release, note);
    EXPECT_EQ(rig.arpeggio.ModeChanged(0), Arpeggio::kRunSwitchedOn);
    // Reading the change clears it, so the second call reports nothing new.
    EXPECT_EQ(rig.arpeggio.ModeChanged(0), Arpeggio::kRunUnchanged);
    EXPECT_EQ(rig.arpeggio.ModeChanged(1), Arpeggio::kRunUnchanged);
    rig.record.runProgram0 = 0;
    // A switch in the record is noticed by DoProcess, so a block has to run before ModeChanged can
    // report it.
    rig.arpeggio.DoProcess(0, release, note);
    EXPECT_EQ(rig.arpeggio.ModeChanged(0), Arpeggio::kRunSwitchedOff);
    EXPECT_EQ(rig.arpeggio.GetRun(0), 0);
    // A program number outside 0 and 1 counts as not running.
    EXPECT_EQ(rig.arpeggio.GetRun(2), 0);
}

TEST(Arpeggio, DoesNothingBeforeItsFirstConfigure)
{
    Arpeggio arpeggio;
    arpeggio.DoMIDIevent(0, 9, 60, 100);
    // Both words start at 1 to show that DoProcess clears them even without a record.
    std::uint32_t release = 1, note = 1;
    arpeggio.DoProcess(0, release, note);
    EXPECT_EQ(arpeggio.HeldCount(), 0);
    EXPECT_EQ(release, 0u);
    EXPECT_EQ(note, 0u);
    EXPECT_EQ(arpeggio.GetRun(0), 0);
}

TEST(Arpeggio, RandomOrderFollowsTheGeneratorAndStaysInRange)
{
    Arpeggio generator;
    // The expected first value is about 0.711: the quotient, about 0.423, is moved from the range
    // -1 to 1 into 0 to 1.
    EXPECT_NEAR(generator.computeValeurAleat(), (907633515.0 / 2147483648.0 + 1.0) * 0.5, 1e-12);
    ArpeggioRig rig(Arpeggio::kOrderRandom, 3);
    rig.Press(40);
    rig.Press(43);
    for (const int key : rig.Notes(200))
    {
        // 40 % 12 is 4 and 43 % 12 is 7, so the remainder tells which key a note came from,
        // whatever its octave.
        const int base = key % 12 == 4 ? 40 : 43;
        EXPECT_TRUE(key == base || key == base + 12 || key == base + 24 || key == base + 36) << key;
    }
}

TEST(Arpeggio, ReadsItsChunkWords)
{
    ArpeggioParameters record;
    // Block words 0-1, then chunk words 0-14.
    std::int16_t block[17] = {};
    block[2 + 7] = 1;
    block[2 + 8] = 0;
    block[2 + 10] = 2;
    block[2 + 11] = 3;
    block[2 + 13] = 0x2000;
    block[2 + 14] = 1;
    // The length of 15 leaves out the two block words in front.
    ArpeggioPresetChunk(block, 15, &record, nullptr);
    EXPECT_EQ(record.runProgram0, 1);
    EXPECT_EQ(record.order, 2);
    EXPECT_EQ(record.octaveRange, 3);
    // Tempo and division are both worked out from word 13, whatever the sync word says. 0x2000 /
    // 16384 is 0.5, the r behind the division of 2.
    EXPECT_FLOAT_EQ(record.tempo, 171.0f);
    EXPECT_FLOAT_EQ(record.division, 2.0f); // r = 8/16
    EXPECT_EQ(record.sync, 1);
}

} // namespace

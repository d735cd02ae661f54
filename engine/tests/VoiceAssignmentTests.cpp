/*
 * Drives keys and rendered blocks through an engine harness and checks which voices sound, with
 * which note, state and trigger, after each one. A table of scripted cases covers the voice modes:
 * every step is applied to program 0, then the whole program is written out as one string and
 * compared with the expected text. Separate tests check return values, module pool counts and two
 * programs drawing on the same voices. The last two exercise the key list alone, without an
 * engine. A program needs its header, its connections and a successful configure before it takes
 * keys.
 */
#include "engine_testsupport/EngineHarness.h"

#include <engine/Common/ProgramStuff/KbEventList.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{

// Every voice gets a key trigger and a keyboard follow; the program key trigger drives a fader.
const std::vector<Link> kPatch = {{0, 0, 8, 3}, {1, 0, 8, 3}, {20, 0, 29, 1}, {29, 0, 8, 2}};

// Steps of a case build on each other, so an expected text depends on all events before it. "P2
// 0:68/1/1 1:61/1/2" reads: program trigger at 2, voice 0 on note 68 in state 1 with its trigger
// just started, voice 1 on note 61 with its trigger already rendered.
struct Step
{
    std::string event;    ///< "on N", "off N" (as the MIDI path: only for a held note) or "render"
    std::string expected; ///< program trigger, then "voice:note/state/trigger" for every voice of the program
};

// Unison is the number of voices one key takes and polyphony the budget of voices, not of keys:
// unison 2 with polyphony 8 holds four keys, and the fifth steals a pair.
struct AssignmentCase
{
    std::string name;
    int mode, unison, polyphony;
    bool legato;
    std::vector<Step> steps;
};

// Test listings show the case's name instead of its bytes.
void PrintTo(const AssignmentCase& c, std::ostream* out) { *out << c.name; }

// Voices are listed by index, not by age or pitch, so the text also pins down which voice a key
// was given.
std::string Snapshot(EngineHarness& h)
{
    std::ostringstream out;
    // The cast is unchecked: it relies on the patch having a key trigger in slot 20. A missing
    // module prints as -1, which differs from the idle trigger's 0.
    auto* trigger = static_cast<CKeyTrigg*>(h.ProgramAt(0).ModuleOfSlot(20));
    out << "P" << (trigger ? trigger->State() : -1);
    for (int v = 0; v < kNumVoices; ++v)
    {
        // The voices belong to all programs together, so those of another program are passed over
        // as well as the free ones. With none left the text is just "P0" or the like.
        Voice& voice = h.VoiceAt(v);
        if (voice.IsFree() || voice.ProgramIndex() != 0)
            continue;
        CKeyTrigg* key = voice.KeyTrigger();
        out << " " << v << ":" << voice.Note() << "/" << voice.GetState() << "/" << (key ? key->State() : -1);
    }
    return out.str();
}

void Apply(EngineHarness& h, const std::string& event)
{
    // "render" carries no number; the failed read leaves note at 0, which that branch doesn't use.
    std::istringstream in(event);
    std::string verb;
    int note = 0;
    in >> verb >> note;
    Program& program = h.ProgramAt(0);
    if (verb == "on")
        program.AssignVoices(note, 100);
    else if (verb == "off")
    {
        if (!program.HeldKeys().HasEventForNote(note))
            return;
        // The polyphony of the header sent last picks the path, so the cases with polyphony 1 go
        // through the mono release, which can fall back to a key still held.
        if (program.Header().MaxPolyphony() == 1)
            program.MonoNoteOffEvent(note);
        else
            program.PolyNoteOffEvent(note);
    }
    else if (verb == "render")
        h.RenderBlock();
}

class VoiceAssignment : public ::testing::TestWithParam<AssignmentCase>
{
};

TEST_P(VoiceAssignment, EveryVoiceHasItsNoteStateAndTriggerAfterEachEvent)
{
    const AssignmentCase& c = GetParam();
    EngineHarness h;
    h.SendHeader(0, c.mode, c.unison, c.polyphony, c.legato);
    h.SendConnections(0, kPatch);
    ASSERT_EQ(h.Configure(0), 0);
    // A mismatch doesn't end the loop: the later steps still run, and one wrong assignment may
    // show up in several of them.
    for (std::size_t i = 0; i < c.steps.size(); ++i)
    {
        Apply(h, c.steps[i].event);
        EXPECT_EQ(Snapshot(h), c.steps[i].expected) << "after step " << i << " (" << c.steps[i].event << ")";
    }
}

// A trigger reads 1 after a key starts it, 2 after the next render and 3 after release. The
// program's trigger restarts only once no key is held: "on 68" leaves P2 while voice 0 goes back
// to 1. The patch has no envelope, so a voice in state 2 is gone after one render. In mode 5,
// releasing 64 returns to 60 with the trigger still at 2, whereas mode 4 returns from 55 to 60
// with a restart.
const AssignmentCase kCases[] = {
    {"PolyEightKeysThenStealOldestHeld", 0, 1, 8, false,
     {{"on 60", "P1 0:60/1/1"},
      {"on 61", "P1 0:60/1/1 1:61/1/1"},
      {"on 62", "P1 0:60/1/1 1:61/1/1 2:62/1/1"},
      {"on 63", "P1 0:60/1/1 1:61/1/1 2:62/1/1 3:63/1/1"},
      {"on 64", "P1 0:60/1/1 1:61/1/1 2:62/1/1 3:63/1/1 4:64/1/1"},
      {"on 65", "P1 0:60/1/1 1:61/1/1 2:62/1/1 3:63/1/1 4:64/1/1 5:65/1/1"},
      {"on 66", "P1 0:60/1/1 1:61/1/1 2:62/1/1 3:63/1/1 4:64/1/1 5:65/1/1 6:66/1/1"},
      {"on 67", "P1 0:60/1/1 1:61/1/1 2:62/1/1 3:63/1/1 4:64/1/1 5:65/1/1 6:66/1/1 7:67/1/1"},
      {"render", "P2 0:60/1/2 1:61/1/2 2:62/1/2 3:63/1/2 4:64/1/2 5:65/1/2 6:66/1/2 7:67/1/2"},
      {"on 68", "P2 0:68/1/1 1:61/1/2 2:62/1/2 3:63/1/2 4:64/1/2 5:65/1/2 6:66/1/2 7:67/1/2"},
      {"off 62", "P2 0:68/1/1 1:61/1/2 2:62/2/3 3:63/1/2 4:64/1/2 5:65/1/2 6:66/1/2 7:67/1/2"},
      // The ninth key now takes the voice of the releasing note, not the oldest held one.
      {"on 69", "P2 0:68/1/1 1:61/1/2 2:69/1/1 3:63/1/2 4:64/1/2 5:65/1/2 6:66/1/2 7:67/1/2"}}},
    {"Mode1TakesOverTheReleasingVoice", 1, 1, 8, false,
     {{"on 60", "P1 0:60/1/1"},
      {"off 60", "P3 0:60/2/3"},
      {"on 62", "P1 0:62/1/1"},
      {"render", "P2 0:62/1/2"}}},
    {"Mode0RetriggersAHeldNoteOnItsOwnVoice", 0, 1, 8, false,
     {{"on 60", "P1 0:60/1/1"}, {"render", "P2 0:60/1/2"}, {"on 60", "P2 0:60/1/1"}, {"render", "P2 0:60/1/2"}}},
    {"Mode1RetriggersAHeldNoteOnItsOwnVoice", 1, 1, 8, false,
     {{"on 60", "P1 0:60/1/1"}, {"on 64", "P1 0:60/1/1 1:64/1/1"}, {"render", "P2 0:60/1/2 1:64/1/2"},
      {"on 64", "P2 0:60/1/2 1:64/1/1"}}},
    {"UnisonTwoStealsWhenTheBudgetIsExceeded", 0, 2, 8, false,
     {{"on 60", "P1 0:60/1/1 1:60/1/1"},
      {"on 62", "P1 0:60/1/1 1:60/1/1 2:62/1/1 3:62/1/1"},
      {"on 64", "P1 0:60/1/1 1:60/1/1 2:62/1/1 3:62/1/1 4:64/1/1 5:64/1/1"},
      {"on 66", "P1 0:60/1/1 1:60/1/1 2:62/1/1 3:62/1/1 4:64/1/1 5:64/1/1 6:66/1/1 7:66/1/1"},
      {"on 68", "P1 0:68/1/1 1:68/1/1 2:62/1/1 3:62/1/1 4:64/1/1 5:64/1/1 6:66/1/1 7:66/1/1"}}},
    {"ReleasedVoicesWithoutEnvelopeFinishAndAreFreed", 0, 1, 8, false,
     {{"on 60", "P1 0:60/1/1"},
      {"on 64", "P1 0:60/1/1 1:64/1/1"},
      {"off 60", "P1 0:60/2/3 1:64/1/1"},
      {"render", "P2 1:64/1/2"},
      {"off 64", "P3 1:64/2/3"},
      {"render", "P0"},
      {"render", "P0"}}},
    {"Mode5HighestKeyWins", 5, 1, 1, false,
     {{"on 60", "P1 0:60/1/1"},
      {"render", "P2 0:60/1/2"},
      {"on 64", "P2 0:64/1/1"},
      {"render", "P2 0:64/1/2"},
      {"on 57", "P2 0:64/1/2"},
      {"off 64", "P2 0:60/1/2"},
      {"off 57", "P2 0:60/1/2"},
      {"off 60", "P3 0:60/2/3"}}},
    {"Mode6LegatoGlidesWithoutRetrigger", 6, 1, 1, true,
     {{"on 60", "P1 0:60/1/1"}, {"render", "P2 0:60/1/2"}, {"on 64", "P2 0:64/1/2"}, {"off 64", "P2 0:60/1/2"},
      {"off 60", "P3 0:60/2/3"}}},
    {"Mode6WithoutLegatoRetriggers", 6, 1, 1, false,
     {{"on 60", "P1 0:60/1/1"}, {"render", "P2 0:60/1/2"}, {"on 64", "P2 0:64/1/1"}}},
    {"Mode4SoundsOnlyKeysNotAboveTheOldest", 4, 1, 1, false,
     {{"on 60", "P1 0:60/1/1"},
      {"render", "P2 0:60/1/2"},
      {"on 64", "P2 0:60/1/2"},
      {"on 55", "P2 0:55/1/1"},
      {"off 55", "P2 0:60/1/1"},
      {"off 60", "P2 0:64/1/1"},
      {"off 64", "P3 0:64/2/3"}}},
    {"UnisonZeroAssignsNothing", 0, 0, 8, false, {{"on 60", "P0"}}},
};

// The case name becomes part of the test's name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, VoiceAssignment, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AssignmentCase>& info) { return info.param.name; });

TEST(VoiceAssignmentResults, UnisonZeroFailsAndStopAllFreesEveryVoice)
{
    EngineHarness h;
    h.SendHeader(0, 0, 0, 8);
    h.SendConnections(0, kPatch);
    ASSERT_EQ(h.Configure(0), 0);
    // A refused key must not stay in the held list either, or later releases would find a note
    // that has no voice.
    EXPECT_EQ(h.ProgramAt(0).AssignVoices(60, 100), -1);
    EXPECT_TRUE(h.ProgramAt(0).HeldKeys().IsEmpty());

    // The new header works without another configure: four keys at unison 3 take 12 voices.
    h.SendHeader(0, 0, 3, 32);
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(h.ProgramAt(0).AssignVoices(60 + n, 100), 0);
    EXPECT_EQ(h.ProgramAt(0).ActiveVoices(), 12);
    // Read while the 12 voices still hold their modules, as the count below is relative to it.
    const int freeBefore = h.pools.Pool(1)->FreeCount();
    h.ProgramAt(0).StopAllVoices();
    EXPECT_EQ(h.ProgramAt(0).ActiveVoices(), 0);
    EXPECT_TRUE(h.ProgramAt(0).IsConfigured());
    for (int v = 0; v < kNumVoices; ++v)
        EXPECT_TRUE(h.VoiceAt(v).IsFree()) << v;
    // Each voice gives back two modules, its key trigger and its keyboard follow: 24 in all. The
    // program itself stays configured until its release.
    EXPECT_EQ(h.pools.Pool(1)->FreeCount(), freeBefore + 12 * 2);
    h.ProgramAt(0).Release();
    EXPECT_FALSE(h.ProgramAt(0).IsConfigured());
}

TEST(VoiceAssignmentResults, TwoProgramsShareTheVoicesAndReleaseOnlyTheirOwn)
{
    EngineHarness h;
    for (int p = 0; p < 2; ++p)
    {
        h.SendHeader(p, 0, 1, 8);
        h.SendConnections(p, kPatch);
        ASSERT_EQ(h.Configure(p), 0);
    }
    // Interleaved on purpose: the programs get voices 0, 1 and 2 in turn, and the same note in
    // both doesn't make them share one. Releasing program 0 must then free voices 0 and 2 around
    // the one in use.
    h.ProgramAt(0).AssignVoices(60, 100);
    h.ProgramAt(1).AssignVoices(60, 100);
    h.ProgramAt(0).AssignVoices(64, 100);
    EXPECT_EQ(h.VoiceAt(0).ProgramIndex(), 0);
    EXPECT_EQ(h.VoiceAt(1).ProgramIndex(), 1);
    EXPECT_EQ(h.VoiceAt(2).ProgramIndex(), 0);
    h.ProgramAt(0).Release();
    EXPECT_TRUE(h.VoiceAt(0).IsFree());
    EXPECT_EQ(h.VoiceAt(1).ProgramIndex(), 1);
    EXPECT_TRUE(h.VoiceAt(2).IsFree());
    EXPECT_EQ(h.VoiceAt(1).GetState(), Voice::kOn);
}

TEST(NoteList, KeepsArrivalOrPitchOrderAndItsFreeList)
{
    KbEventList list;
    // The result tells whether the list was empty before: true for the first key, false for the
    // next.
    EXPECT_TRUE(list.AddToTail(60, 1));
    EXPECT_FALSE(list.AddToTail(64, 2));
    list.AddToTail(60, 3);
    int velocity = 0;
    // With two entries for 60, the velocity reported is that of the older one.
    EXPECT_TRUE(list.HasEventForNote(60, &velocity));
    EXPECT_EQ(velocity, 1);
    EXPECT_EQ(list.Remove(60), 0); // the newest 60 goes
    int notes[32];
    ASSERT_EQ(list.Notes(notes), 2);
    // 60 before 64 proves which duplicate went: had the older been removed, the order would be 64,
    // 60.
    EXPECT_EQ(notes[0], 60);
    EXPECT_EQ(notes[1], 64);
    // Remove gives -1 for a note absent from a list with entries, 1 when it takes the last entry
    // and 0 otherwise, including on an empty list.
    EXPECT_EQ(list.Remove(61), -1);
    EXPECT_EQ(list.Remove(60), 0);
    EXPECT_EQ(list.Remove(64), 1);
    EXPECT_EQ(list.Remove(64), 0);

    // Insert sorts by rising pitch and keeps duplicates, so the head is the lowest key and the
    // tail the highest.
    KbEventList pitch;
    for (int n : {64, 60, 67, 60, 55})
        EXPECT_EQ(pitch.Insert(n, 0), 0);
    ASSERT_EQ(pitch.Notes(notes), 5);
    EXPECT_EQ(std::vector<int>(notes, notes + 5), (std::vector<int>{55, 60, 60, 64, 67}));
    EXPECT_EQ(pitch.HeadNote(), 55);
    EXPECT_EQ(pitch.TailNote(), 67);
}

TEST(NoteList, FullListDropsItsHeadOnAppendAndRefusesInsert)
{
    KbEventList list;
    for (int n = 0; n < 32; ++n)
        list.AddToTail(n, 0);
    EXPECT_EQ(list.FreeCount(), 0);
    EXPECT_EQ(list.Insert(99, 0), -1);
    // Appending to the full list gives up the oldest entry, note 0, so the count stays at 32 and
    // note 1 becomes the head.
    list.AddToTail(40, 0);
    EXPECT_EQ(list.Count(), 32);
    EXPECT_EQ(list.HeadNote(), 1);
    EXPECT_EQ(list.TailNote(), 40);
    EXPECT_EQ(list.Remove(10), 0);
    EXPECT_EQ(list.FreeCount(), 1);
    list.Clear();
    EXPECT_EQ(list.FreeCount(), 32);
    EXPECT_TRUE(list.IsEmpty());
}

} // namespace

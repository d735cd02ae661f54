/*
 * Drives programs and voices block by block and checks what they render and what they take from
 * the pools. A test sends a header and connections, or a complete analog voice, to a program,
 * configures it, starts notes with AssignVoices and then calls RenderBlock. Configuration has to
 * come before the notes, because it builds what the voices play. Results are read from the
 * accumulation buffers, indexed by program first, from the state of single modules, and from the
 * pools' free counts, which must be full again once programs are released or voices have ended.
 * Other tests cover voice sorting, edits to a sounding program and parameter chunks.
 */
#include "AllocationCounter.h"
#include "engine_testsupport/EngineHarness.h"

#include <Common/SynthModules/CEnvelope.h>
#include <Common/SynthModules/CKeyboardFollow.h>
#include <Common/SynthModules/CModulationFader.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{

// Each link is source slot, source output, destination slot, destination input. Slots 0 and 1 both
// feed input 3 of slot 8; the program's key trigger in slot 20 drives the fader in slot 29, which
// feeds input 2 of slot 8.
const std::vector<Link> kPatch = {{0, 0, 8, 3}, {1, 0, 8, 3}, {20, 0, 29, 1}, {29, 0, 8, 2}};

// Returns the first connection between the two slots, whatever its output and input, or -1. The
// live edit test asks again after an edit, since adding or removing a connection can move the
// others.
int PositionOf(const ModuleManager& manager, int source, int destination)
{
    for (int j = 0; j < manager.Count(); ++j)
        if (manager.At(j).SourceSlot() == source && manager.At(j).DestinationSlot() == destination)
            return j;
    return -1;
}

// Program 0 plays in mode 1 with unison 2 and up to 16 notes, program 1 in mode 5 with a single
// note, so polyphonic and monophonic handling both run under the counter. Sending the patches
// stays outside the counted part.
TEST(Allocation, NothingIsAllocatedWhileNotesPlayAndBlocksRender)
{
    EngineHarness h;
    h.SendHeader(0, 1, 2, 16);
    h.SendConnections(0, {{0, 0, 8, 3}, {1, 0, 8, 3}, {9, 0, 8, 0}, {1, 0, 9, 0}, {20, 0, 29, 1}, {29, 0, 8, 2}});
    h.SendHeader(1, 5, 1, 1);
    h.SendConnections(1, kPatch);
    std::size_t allocations = 0;
    {
        AllocationCounter counter;
        ASSERT_EQ(h.Configure(0), 0);
        ASSERT_EQ(h.Configure(1), 0);
        // The event periods 7, 11, 13 and 17 share no factor, so starts and releases meet in
        // changing combinations over the 200 blocks.
        for (int block = 0; block < 200; ++block)
        {
            if (block % 7 == 0)
                h.ProgramAt(0).AssignVoices(40 + block % 30, 90);
            // Releases need not match a held key: at block 0, (0 - 22) % 30 is -22 in C++, which
            // asks for key 18, outside the 40 to 69 that are played.
            if (block % 11 == 0)
                h.ProgramAt(0).PolyNoteOffEvent(40 + (block - 22) % 30);
            if (block % 13 == 0)
                h.ProgramAt(1).AssignVoices(50 + block % 5, 90);
            // The monophonic release is sent only for a held key. Block 26 plays 50 + 26 % 5 = 51,
            // and block 34 releases 50 + 21 % 5 = 51.
            if (block % 17 == 0 && h.ProgramAt(1).HeldKeys().HasEventForNote(50 + (block - 13) % 5))
                h.ProgramAt(1).MonoNoteOffEvent(50 + (block - 13) % 5);
            h.RenderBlock();
        }
        // Stopping voices and releasing programs happen while the counter is still active, so
        // teardown is held to the same rule.
        h.ProgramAt(0).StopAllVoices();
        h.ProgramAt(0).Release();
        h.ProgramAt(1).Release();
        // The count is copied out so that the counter is gone before the checks below, which may
        // allocate themselves.
        allocations = counter.Count();
    }
    EXPECT_EQ(allocations, 0u);
    // A block or module that Release failed to hand back would leave one of these counts lower.
    EXPECT_EQ(h.blockPool.FreeCount(), 256);
    EXPECT_EQ(h.pools.Pool(1)->FreeCount(), 169);
    EXPECT_EQ(h.pools.Pool(2)->FreeCount(), 170);
}

// Guards the tests that expect zero: a counter that saw nothing would let them pass for the wrong
// reason.
TEST(Allocation, CounterSeesAnAllocation)
{
    AllocationCounter counter;
    // Calling operator new as a function, with the pointer held in a volatile, keeps the compiler
    // from dropping the pair, as it may with a new-expression. The matching delete does not count.
    void* volatile p = ::operator new(16);
    ::operator delete(p);
    EXPECT_EQ(counter.Count(), 1u);
}

TEST(VoiceRender, ModuleWithoutOutputsIsNotProcessed)
{
    EngineHarness h;
    h.SendHeader(0, 0, 1, 8);
    h.SendConnections(0, {{0, 0, 8, 3}, {1, 0, 8, 3}});
    ASSERT_EQ(h.Configure(0), 0);
    ASSERT_EQ(h.ProgramAt(0).AssignVoices(72, 100), 0);
    CKeyboardFollow* follow = h.VoiceAt(0).KeyboardFollow();
    ASSERT_NE(follow, nullptr);
    // Clears the count by hand while the connection stays in place, so the count alone decides
    // whether the module is processed.
    h.ProgramAt(0).Parameters().records[1]->outputConnectionCount = 0;
    h.RenderBlock();
    EXPECT_EQ(follow->currentKey, 0.0f); // never processed: the glide did not move
    // Recounts from the connections, which gives the module its output back; the next block then
    // takes the key straight to 72.
    h.ProgramAt(0).UpdateParamInOutCounters();
    h.RenderBlock();
    EXPECT_EQ(follow->currentKey, 72.0f);
}

TEST(VoiceRender, VoiceReadsTheProgramModulesOfTheSameBlock)
{
    EngineHarness h;
    h.SendHeader(0, 0, 1, 8);
    h.SendConnections(0, kPatch);
    ASSERT_EQ(h.Configure(0), 0);
    ASSERT_EQ(h.ProgramAt(0).AssignVoices(60, 100), 0);
    // Program key trigger: attack while the voices render, held after pass 1.
    auto* programTrigger = static_cast<CKeyTrigg*>(h.ProgramAt(0).ModuleOfSlot(20));
    ASSERT_NE(programTrigger, nullptr);
    EXPECT_EQ(programTrigger->State(), kTriggerAttack);
    // The voices render between pass 0 and pass 1. With the trigger in the later pass, the fader
    // and the voices still see its attack in the block where the note starts; were it processed
    // first, it would already be held and the fader would miss the start.
    EXPECT_EQ(h.ProgramAt(0).Parameters().records[20]->renderPass, 1);
    EXPECT_EQ(h.ProgramAt(0).Parameters().records[29]->renderPass, 0);
    auto* fader = static_cast<CModulationFader*>(h.ProgramAt(0).ModuleOfSlot(29));
    h.RenderBlock();
    EXPECT_EQ(fader->phase, CModulationFader::kFadeIn); // saw the attack in pass 0
    EXPECT_EQ(programTrigger->State(), kTriggerHeld);
}

TEST(SortVoices, EveryActiveVoiceIsListedWithKeyZero)
{
    EngineHarness h;
    h.SendHeader(0, 0, 1, 8);
    h.SendConnections(0, kPatch);
    ASSERT_EQ(h.Configure(0), 0);
    for (int n = 0; n < 5; ++n)
        h.ProgramAt(0).AssignVoices(60 + n, 100);
    // The released voice has not rendered its release yet, so it is still active and has to be
    // among the five.
    h.ProgramAt(0).PolyNoteOffEvent(61);
    VoiceTree tree;
    EXPECT_EQ(SortVoices(h.voices, kNumVoices, h.programTable, kNumKernelPrograms, tree), 5);
    // Entries are numbered from 1, not 0.
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(tree[i]->SortKey(), 0);
    // The tree holds 32 entries: five are taken, so 27 more fit and the last five calls return 1.
    // The same voice goes in repeatedly, so Put does not reject duplicates.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(tree.Put(&h.VoiceAt(0)), i < 27 ? 0 : 1) << i;
}

// Two voices share key 9, so equal keys must both survive the sort. The tree stores pointers, and
// the voices have to outlive it.
TEST(VoiceTree, SortsKeysInDescendingOrder)
{
    Voice voices[6];
    const int keys[] = {5, 1, 9, 3, 9, 0};
    VoiceTree tree;
    for (int i = 0; i < 6; ++i)
    {
        voices[i].SetSortKey(keys[i]);
        EXPECT_EQ(tree.Put(&voices[i]), 0);
    }
    tree.Sort();
    const int expected[] = {9, 9, 5, 3, 1, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(tree[i + 1]->SortKey(), expected[i]) << i;
}

TEST(LiveEdits, AddingAndRemovingAVoiceModuleWhileVoicesSound)
{
    EngineHarness h;
    h.SendHeader(0, 0, 1, 8);
    h.SendConnections(0, kPatch);
    ASSERT_EQ(h.Configure(0), 0);
    ASSERT_EQ(h.ProgramAt(0).AssignVoices(60, 100), 0);
    ASSERT_EQ(h.ProgramAt(0).AssignVoices(64, 100), 0);
    h.RenderBlock();
    // The patch has no connection at slot 9, so the voices start without a module there.
    EXPECT_EQ(h.VoiceAt(0).ModuleOfSlot(9), nullptr);

    // The control side finds the position; the kernel inserts there.
    ConnectionManager control;
    for (int j = 0; j < h.ProgramAt(0).Manager().Count(); ++j)
    {
        const auto& d = h.ProgramAt(0).Manager().At(j);
        control.AddConnection(d.SourceSlot(), d.SourceOutput(), d.Tag(), d.DestinationSlot(), d.DestinationInput(),
                              d.Amount(), d.Offset(), d.Flags());
    }
    // The new connection goes in front, which moves the existing ones back by one and makes the
    // voices' buffers per position worth checking.
    const int position = control.AddConnection(9, 0, 0, 8, 0, 0x4000, 0, 0);
    ASSERT_EQ(position, 0);
    std::int16_t words[8];
    control.At(position).Serialize(words, 0);
    const int freeBlocks = h.blockPool.FreeCount();
    ASSERT_EQ(h.ProgramAt(0).AddConnection(position, words, 0), 0);
    for (int v : {0, 1})
    {
        ModuleBase* mixer = h.VoiceAt(v).ModuleOfSlot(9);
        ASSERT_NE(mixer, nullptr) << v;
        EXPECT_EQ(mixer->Kind(), kKindVoiceMixer);
        // The voice must read the new mixer at the new connection's position; a stale entry would
        // feed it another module's output.
        EXPECT_EQ(h.VoiceAt(v).ConnectionBufferAt(position), mixer->GetOutputBuffer(0));
        ASSERT_NE(h.VoiceAt(v).KeyboardFollow(), nullptr);
    }
    // One block for the mixer in each of the two sounding voices.
    EXPECT_EQ(h.blockPool.FreeCount(), freeBlocks - 2);
    EXPECT_EQ(h.ProgramAt(0).Parameters().records[9]->outputConnectionCount, 1);
    h.RenderBlock();

    // Looked up after the insertion, because the fader's connection no longer has its old
    // position.
    const int fader = PositionOf(h.ProgramAt(0).Manager(), 29, 8);
    std::int16_t replacement[8];
    ConnectionDescriptor::Make(29, 0, 0, 8, 2, 0x2000, 0, 0).Serialize(replacement, 0);
    EXPECT_EQ(h.ProgramAt(0).ReplaceConnection(fader, replacement, 0), 0);
    EXPECT_EQ(h.ProgramAt(0).Manager().At(fader).Amount(), 0x2000);
    // One reader for each of the two voices. Replacing a connection must neither drop a reader nor
    // count it twice.
    EXPECT_EQ(h.ProgramAt(0).ModuleOfSlot(29)->GetOutputBuffer(0)->ConnectionCount(), 2);

    // This was the mixer's sole connection, so removing it takes the module out of both voices and
    // returns their two blocks.
    ASSERT_EQ(h.ProgramAt(0).RemoveConnection(PositionOf(h.ProgramAt(0).Manager(), 9, 8)), 0);
    EXPECT_EQ(h.VoiceAt(0).ModuleOfSlot(9), nullptr);
    EXPECT_EQ(h.blockPool.FreeCount(), freeBlocks);
    EXPECT_NE(h.VoiceAt(1).KeyboardFollow(), nullptr);
    // After the removal the connections have moved again, and voice 1 must still find the program
    // fader's buffer at the new position.
    EXPECT_EQ(h.VoiceAt(1).ConnectionBufferAt(PositionOf(h.ProgramAt(0).Manager(), 29, 8)),
              h.ProgramAt(0).ModuleOfSlot(29)->GetOutputBuffer(0));
    h.RenderBlock();
    // A position beyond the list and a connection that cannot be read are both refused with -1.
    EXPECT_EQ(h.ProgramAt(0).RemoveConnection(99), -1);
    std::int16_t junk[8] = {0, 0x7777, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(h.ProgramAt(0).AddConnection(0, junk, 0), -1);

    // Released with both voices still sounding, so their modules and blocks have to come back as
    // well.
    h.ProgramAt(0).Release();
    EXPECT_EQ(h.pools.Pool(1)->FreeCount(), 169);
    EXPECT_EQ(h.blockPool.FreeCount(), 256);
}

TEST(Program, ChunksAndParametersReachOnlySlotsZeroToThirtyOne)
{
    EngineHarness h;
    Program& program = h.ProgramAt(0);
    h.SendChunk(0, 9, {5, 0, 0, 0, 0x4000, 0x2000, 0, 0, 0});
    auto& mixer = program.Parameters().As<VoiceMixerParameters>(9);
    // Levels are scaled by 16384: 0x4000 gives 1.0 and 0x2000 gives 0.5.
    EXPECT_FLOAT_EQ(mixer.levels[0], 1.0f);
    EXPECT_FLOAT_EQ(mixer.levels[1], 0.5f);
    EXPECT_EQ(mixer.kind, kKindVoiceMixer);
    EXPECT_EQ(mixer.slot, 9);
    EXPECT_EQ(mixer.owner, 1);
    float display = 0;
    int unit = -1;
    // The last two arguments are filled in by the call: the value to display, 12 here, and its
    // unit, 0.
    program.SetParameter(9, 9, 0x4000, display, unit);
    EXPECT_FLOAT_EQ(display, 12.0f);
    EXPECT_EQ(unit, 0);
    // 32 and -1 lie just outside the valid slots on either side. The same goes for the chunks sent
    // to slots 40 and 200 below.
    program.SetParameter(32, 5, 0x4000, display, unit);
    program.SetParameter(-1, 5, 0x4000, display, unit);
    const auto block = MakeChunkBlock(0, {0, 0, 0});
    program.PresetChunk(40, 3, block.data());
    program.PresetChunk(200, 3, block.data());

    // The arguments after the program are mode, unison, polyphony and legato, each read back
    // below. The key range is not passed and comes out as 0 to 127.
    h.SendHeader(0, 5, 3, 1, true);
    EXPECT_EQ(program.Header().AssignMode(), 5);
    EXPECT_EQ(program.Header().Unison(), 3);
    EXPECT_EQ(program.Header().MaxPolyphony(), 1);
    EXPECT_TRUE(program.Header().Legato());
    EXPECT_EQ(program.Header().LowKey(), 0);
    EXPECT_EQ(program.Header().HighKey(), 127);
}

} // namespace

namespace
{

// Largest magnitude in one block of one channel. std::fmax returns the other argument when one is
// NaN, so a NaN sample leaves the peak unchanged.
float Peak(const float* samples)
{
    float peak = 0.0f;
    for (int i = 0; i < kBlockLength; ++i)
        peak = std::fmax(peak, std::fabs(samples[i]));
    return peak;
}

// Follows one voice from note-on to its return to the pool: sound within bounds, a release of the
// expected length, then exact silence.
TEST(AnalogVoice, SoundsThenDecaysToExactZeroAndIsFreedWhenItsEnvelopeIsIdle)
{
    EngineHarness h;
    h.SendAnalogVoice(0);
    ASSERT_EQ(h.Configure(0), 0);
    ASSERT_EQ(h.ProgramAt(0).AssignVoices(57, 100), 0);
    Voice& voice = h.VoiceAt(0);
    float peak = 0.0f;
    for (int block = 0; block < 300; ++block)
    {
        h.RenderBlock();
        peak = std::fmax(peak, Peak(h.accumulation[0][0][0]));
        for (int i = 0; i < kBlockLength; ++i)
            EXPECT_EQ(h.accumulation[0][0][1][i], h.accumulation[0][0][0][i]); // B is a copy of A
    }
    EXPECT_GT(peak, 0.05f);
    EXPECT_LT(peak, 2.0f);
    EXPECT_EQ(h.accumulation[1][0][0][0], 0.0f); // nothing in another program's buffers

    h.ProgramAt(0).PolyNoteOffEvent(57);
    auto* envelope = static_cast<CEnvelope*>(voice.ModuleOfSlot(6));
    ASSERT_NE(envelope, nullptr);
    // Release about 0.6 s: c falls to 0.0001 within four release times.
    const float releaseBlocks = h.ProgramAt(0).Parameters().As<EnvelopeParameters>(6).releaseMs * 44.1f / 32.0f;
    int blocks = 0;
    // The limit of 20000 blocks ends the loop if the voice does not finish.
    while (voice.GetState() == Voice::kReleased && blocks < 20000)
    {
        h.RenderBlock();
        ++blocks;
        // Subnormal numbers can slow arithmetic down a great deal, so the tail has to reach zero
        // without passing through them.
        for (int i = 0; i < kBlockLength; ++i)
            EXPECT_NE(std::fpclassify(h.accumulation[0][0][0][i]), FP_SUBNORMAL);
        // The envelope belongs to the voice and may be gone once RenderBlock frees it, so the
        // pointer is followed only while the voice is still releasing.
        if (!voice.IsFree() && voice.GetState() == Voice::kReleased)
        {
            EXPECT_NE(envelope->Stage(), CEnvelope::kIdle);
        }
    }
    EXPECT_TRUE(voice.IsFree()); // state 3 for the block the envelope went idle, then removed
    EXPECT_LE(blocks, int(std::ceil(4.0f * releaseBlocks * 1.2f)) + 2);
    EXPECT_GE(blocks, int(4.0f * releaseBlocks * 0.8f));
    // One block after the voice was freed, the buffer must hold exact zeros, with nothing left
    // from the tail.
    h.RenderBlock();
    for (int i = 0; i < kBlockLength; ++i)
        EXPECT_EQ(h.accumulation[0][0][0][i], 0.0f);
    EXPECT_EQ(h.blockPool.FreeCount(), 256 - 0); // every voice block went back
}

TEST(AnalogVoice, VoicesOfTwoProgramsAccumulateIntoTheirOwnBuffers)
{
    EngineHarness h;
    h.SendAnalogVoice(0);
    h.SendAnalogVoice(1);
    ASSERT_EQ(h.Configure(0), 0);
    ASSERT_EQ(h.Configure(1), 0);
    h.ProgramAt(1).AssignVoices(64, 100);
    for (int block = 0; block < 50; ++block)
        h.RenderBlock();
    EXPECT_GT(Peak(h.accumulation[1][0][0]), 0.01f);
    // Program 0 is configured but has no notes yet, so its buffer must be exactly zero, not merely
    // quiet.
    EXPECT_EQ(Peak(h.accumulation[0][0][0]), 0.0f);
    h.ProgramAt(0).AssignVoices(60, 100);
    for (int block = 0; block < 50; ++block)
        h.RenderBlock();
    EXPECT_GT(Peak(h.accumulation[0][0][0]), 0.01f);
    // Voices are handed out in the order of the notes, whichever program asks: program 1 played
    // first and got voice 0.
    EXPECT_EQ(h.VoiceAt(0).ProgramIndex(), 1);
    EXPECT_EQ(h.VoiceAt(1).ProgramIndex(), 0);
}

TEST(VoiceRender, VoicesRenderedAsAGroupMatchThemRenderedOneByOne)
{
    // Phasers before and after the filter run side by side for each program's voices. Notes
    // start, end and finish while others join; the buses match the voice-by-voice render exactly.
    EngineHarness grouped, alone;
    alone.voicesAlone = true;
    for (EngineHarness* h : {&grouped, &alone})
        for (int p = 0; p < 2; ++p)
        {
            h->SendAnalogVoice(p, true);
            ASSERT_EQ(h->Configure(p), 0);
        }
    // Sends the same notes in the same order to both engines, so that they give them to the same
    // voices and the buses can be compared sample by sample.
    auto play = [&](int program, std::initializer_list<int> notes, bool on) {
        for (EngineHarness* h : {&grouped, &alone})
            for (int note : notes)
                if (on)
                    h->ProgramAt(program).AssignVoices(note, 100);
                else
                    h->ProgramAt(program).PolyNoteOffEvent(note);
    };
    // Counts by program index, so it relies on a freed voice no longer reporting its old program.
    auto voicesOf = [&](int program) {
        int n = 0;
        for (int v = 0; v < kNumVoices; ++v)
            n += grouped.VoiceAt(v).ProgramIndex() == program ? 1 : 0;
        return n;
    };
    play(0, {48, 52, 55, 59, 62, 65}, true);
    play(1, {60, 67}, true);
    int mostVoices = 0, fewestAfterRelease = kNumVoices;
    for (int block = 0; block < 4000; ++block)
    {
        // Three of program 0's six notes end here, leaving 3; the four added at block 3500 bring
        // it to 7, the most it reaches.
        if (block == 200)
            play(0, {52, 59, 62}, false);
        if (block == 3500)
            play(0, {70, 74, 77, 81}, true);
        grouped.RenderBlock();
        alone.RenderBlock();
        // Compared for exact equality, since a tolerance would hide a change in the order of
        // operations. The first difference ends the test and names its place.
        for (int p = 0; p < 2; ++p)
            for (int i = 0; i < kBlockLength; ++i)
                ASSERT_EQ(grouped.accumulation[p][0][0][i], alone.accumulation[p][0][0][i])
                    << "program " << p << ", block " << block << ", sample " << i;
        mostVoices = std::max(mostVoices, voicesOf(0));
        // Looks only between the release and the new notes, where the count can fall from 6 to 3.
        if (block > 200 && block < 3500)
            fewestAfterRelease = std::min(fewestAfterRelease, voicesOf(0));
    }
    EXPECT_EQ(mostVoices, 7);
    EXPECT_EQ(fewestAfterRelease, 3); // the released voices finished
    EXPECT_GT(Peak(grouped.accumulation[0][0][0]), 0.01f);
    EXPECT_GT(Peak(grouped.accumulation[1][0][0]), 0.01f);
}

// Repeats the allocation check with the complete analog voice, whose notes start and end while
// others are still releasing.
TEST(Allocation, AnalogVoicesRenderWithoutAllocating)
{
    EngineHarness h;
    h.SendAnalogVoice(0);
    std::size_t allocations = 0;
    {
        AllocationCounter counter;
        ASSERT_EQ(h.Configure(0), 0);
        for (int block = 0; block < 3000; ++block)
        {
            // A note starts every 50 blocks and is released 25 blocks later under the same key,
            // since block / 50 is equal for both: blocks 50 and 75 both give key 37. Keys run from
            // 36 to 83 and start over at block 2400.
            if (block % 50 == 0)
                h.ProgramAt(0).AssignVoices(36 + (block / 50) % 48, 100);
            if (block % 50 == 25 && h.ProgramAt(0).HeldKeys().HasEventForNote(36 + (block / 50) % 48))
                h.ProgramAt(0).PolyNoteOffEvent(36 + (block / 50) % 48);
            h.RenderBlock();
        }
        h.ProgramAt(0).Release();
        allocations = counter.Count();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(h.blockPool.FreeCount(), 256);
    // Pool 0 must be full again too, along with the block pool.
    EXPECT_EQ(h.pools.Pool(0)->FreeCount(), 64);
}

} // namespace

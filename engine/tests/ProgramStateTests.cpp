/*
 * Follows the instrument state's setters for split, arpeggio, play mode, hold, balance, pitch
 * wheel and effects into the preset words they write, and from there into the kernel. The words
 * can be read as soon as a setter returns, but the kernel's programs, mixer and effect slots are
 * checked after Render, which lets the queued messages take effect. Many tests therefore check
 * words first, render, and then check the kernel. A recording notifier captures the key colours
 * and button states the setters report.
 */
#include "KernelFixture.h"

#include <engine/Common/Effects/CEffect.h>
#include <engine/Software/KernelMessage.h>

#include <gtest/gtest.h>

#include <vector>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{

class PlayModes : public DefaultInstrument
{
protected:
    void SetUp() override
    {
        DefaultInstrument::SetUp();
        // The state is created by the base SetUp, so the notifier can be attached only after it.
        state->SetNotifier(&notifier);
    }

    int Arp(int word) const { return Word(0, 40, word); }
    // Parts count from 0 here and are shifted by one to the program number, whereas the two key
    // helpers below count parts from 1.
    int Header(int part, int word) const { return Word(part + 1, 27, word); }
    // LowKey(1) reads word 7 + 8 = 15 and LowKey(2) reads word 25, with the high keys one word
    // further on.
    int LowKey(int p) const { return Word(0, 33, 7 + 10 * (p - 1) + 8); }
    int HighKey(int p) const { return Word(0, 33, 7 + 10 * (p - 1) + 9); }

    RecordingNotifier notifier;
};

TEST_F(PlayModes, SplitGivesEachPartItsKeysAndColours)
{
    state->SetArpegioMode(2);
    // The split key is 60 here: part 1 takes it and everything above, part 2 ends one key below.
    state->SetMultiMode(2);
    EXPECT_EQ(LowKey(1), 60);
    EXPECT_EQ(HighKey(1), 127);
    EXPECT_EQ(LowKey(2), 0);
    EXPECT_EQ(HighKey(2), 59);
    for (int key = 0; key < 128; ++key)
        ASSERT_EQ(notifier.colours[key], key < 60 ? 1 : 6) << key;
    // Only the lower part is arpeggiated; the upper one keeps the poly mode.
    EXPECT_EQ(Arp(7), 0);
    EXPECT_EQ(Arp(8), 1);
    EXPECT_EQ(Arp(10), 1);
    EXPECT_EQ(Header(0, 3), 0);
    EXPECT_EQ(state->GetPolyMode(), 3); // split mode gives the poly mode back

    Render();
    Program& upper = *kernel->GetProgram(0);
    Program& lower = *kernel->GetProgram(1);
    EXPECT_TRUE(upper.IsEnabled());
    EXPECT_TRUE(lower.IsEnabled());
    EXPECT_EQ(upper.Header().LowKey(), 60);
    EXPECT_EQ(lower.Header().HighKey(), 59);
    // The run flags of the two parts come from words 7 and 8 of the arpeggio chunk, checked above.
    EXPECT_EQ(kernel->GetArpeggio().GetRun(0), 0);
    EXPECT_EQ(kernel->GetArpeggio().GetRun(1), 1);
}

TEST_F(PlayModes, SplitAtKeyZeroLetsBothPartsPlayEveryKey)
{
    state->SetSplitKey(0);
    state->SetMultiMode(2);
    // The upper limit of part 2 is the split key minus one, so 0 gives -1. The kernel reads that
    // as 255, and with a lower limit of 0 part 2 then accepts any key, as part 1 does from key 0
    // up.
    EXPECT_EQ(HighKey(2), -1);
    Render();
    EXPECT_EQ(kernel->GetProgram(1)->Header().HighKey(), 255);
    kernel->processMidiNoteEvent(0x90, 30, 100);
    EXPECT_TRUE(kernel->GetProgram(0)->HeldKeys().HasEventForNote(30));
    EXPECT_TRUE(kernel->GetProgram(1)->HeldKeys().HasEventForNote(30));
}

TEST_F(PlayModes, SplitKeyOutsideTheKeyboardIsCorrectedOutsideSplitMode)
{
    // The value is stored as given; it is the later change to multi mode 1 that replaces it with
    // 60.
    state->SetSplitKey(200);
    EXPECT_EQ(state->GetSplitKey(), 200);
    state->SetMultiMode(1);
    EXPECT_EQ(state->GetSplitKey(), 60);
    EXPECT_EQ(HighKey(2), 127);
    for (const int colour : notifier.colours)
        ASSERT_EQ(colour, 16);
    state->SetMultiMode(7); // stored only
    EXPECT_EQ(state->GetMultiMode(), 7);
    EXPECT_EQ(HighKey(2), 127);
}

TEST_F(PlayModes, ArpeggioInSingleModeTakesThePolyModeAway)
{
    state->SetArpegioMode(3);
    EXPECT_EQ(state->GetPolyMode(), 0);
    // The stored word is the arpeggio mode minus one: 3 gives 2 here, and 2 gave 1 in the split
    // test.
    EXPECT_EQ(Arp(10), 2);
    EXPECT_EQ(Arp(7), 1);
    EXPECT_EQ(Arp(8), 0);
    EXPECT_EQ(Header(0, 3), 0);
    EXPECT_EQ(Header(1, 3), 0);
    EXPECT_EQ(Header(0, 17), 32);
    // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
    // reported.
    ASSERT_FALSE(notifier.pressed.empty());
    EXPECT_TRUE(notifier.pressed.back());
}

TEST_F(PlayModes, PlayModesWriteTheProgramHeaders)
{
    struct Case
    {
        int poly, priority, unison, maxPoly;
        int mode, voices, polyphony;
    };
    // Poly mode 1 writes assign mode 4 plus the priority, so priority 2 gives 6 and priority 0
    // gives 4, with one voice and a polyphony of 1. Mode 2 takes its voice count from the unison
    // setting, and modes 2 to 4 take their polyphony from the maximum: unison 3 with a maximum of
    // 16 writes 1, 3, 16.
    const Case cases[] = {
        {1, 2, 2, 32, 6, 1, 1},  // mono, highest-key priority
        {1, 0, 2, 32, 4, 1, 1},
        {2, 2, 3, 16, 1, 3, 16}, // unison
        {3, 2, 2, 8, 0, 1, 8},
        {4, 2, 2, 32, 1, 1, 32},
    };
    for (const Case& c : cases)
    {
        state->SetPriority(c.priority);
        state->SetUnison(c.unison);
        state->SetMaxPoly(c.maxPoly);
        // The arpeggio is switched on first, so the check below proves that choosing a poly mode
        // switches it off.
        state->SetArpegioMode(1);
        state->SetPolyMode(c.poly);
        EXPECT_EQ(state->GetArpegioMode(), 0) << c.poly;
        for (int part = 0; part < 2; ++part)
        {
            EXPECT_EQ(Header(part, 3), c.mode) << c.poly;
            EXPECT_EQ(Header(part, 15), c.voices) << c.poly;
            EXPECT_EQ(Header(part, 17), c.polyphony) << c.poly;
        }
        Render();
        EXPECT_EQ(kernel->GetProgram(0)->Header().AssignMode(), c.mode) << c.poly;
        EXPECT_EQ(kernel->GetProgram(0)->Header().Unison(), c.voices) << c.poly;
        EXPECT_EQ(kernel->GetProgram(0)->Header().MaxPolyphony(), c.polyphony) << c.poly;
    }
    // Modes above 4 leave the header alone but still stop the part's notes.
    kernel->processMidiNoteEvent(0x90, 60, 100);
    state->UpdateProgramMode(0, 9);
    // 1 is what the last case, poly mode 4, left in the header.
    EXPECT_EQ(Header(0, 3), 1);
    Render();
    EXPECT_FALSE(kernel->GetProgram(0)->HeldKeys().HasEventForNote(60));
}

TEST_F(PlayModes, HoldFollowsThePolyMode)
{
    struct Case
    {
        int poly;
        bool on;
        int expected;
    };
    // The kernel's hold value is 2 under poly modes 4 and 0, 1 under modes 3 and 2, and 0 when
    // hold is off. The state's getter still returns the plain on/off flag.
    const Case cases[] = {{4, true, 2}, {0, true, 2}, {3, true, 1}, {2, true, 1}, {3, false, 0}};
    for (const Case& c : cases)
    {
        state->SetPolyMode(c.poly);
        state->SetHoldProg(0, c.on);
        EXPECT_EQ(kernel->HoldProg(0), c.expected) << c.poly;
        EXPECT_EQ(state->GetHoldProg(0), c.on);
    }
}

TEST_F(PlayModes, BalanceAndMasterGainLiveInTheMixerChunk)
{
    struct Case
    {
        float balance;
        int part1, part2;
    };
    // The favoured part stays at 16384 while the other is scaled down: a balance of 0.25 gives
    // part 1 2 * 0.25 * 16384 = 8192, and 0.75 does the same to part 2.
    const Case cases[] = {{0.25f, 8192, 16384}, {0.75f, 16384, 8192}, {0.5f, 16384, 16384}, {0.0f, 0, 16384},
                          {1.0f, 16384, 0}};
    for (const Case& c : cases)
    {
        state->SetBalance(c.balance);
        EXPECT_EQ(Word(0, 34, 7), c.part1) << c.balance;
        EXPECT_EQ(Word(0, 34, 11), c.part2) << c.balance;
        EXPECT_FLOAT_EQ(state->GetBalance(), c.balance);
    }
    state->SetMasterGain(0.5f);
    EXPECT_EQ(Word(0, 34, 28), 8192);
    EXPECT_FLOAT_EQ(state->GetMasterGain(), 0.5f);
    Render();
    // The last balance in the table is 1.0, which leaves part 2 at zero.
    EXPECT_FLOAT_EQ(kernel->MixerRecord().level[1], 0.0f);
    EXPECT_FLOAT_EQ(kernel->MixerRecord().master, 0.5f);
}

TEST_F(PlayModes, PitchWheelPostsBendsForBothParts)
{
    // Empties the queue of messages left from setup, so that the two counted below are the bends.
    kernel->TakeQueued();
    state->SetPitchWheel(1.0f);
    EXPECT_FLOAT_EQ(state->GetPitchWheel(), 1.0f);
    const auto queued = kernel->TakeQueued();
    ASSERT_EQ(queued.size(), 2u);
    // Full bend is 32768, which does not fit a signed 16-bit word, so the word is compared as
    // unsigned.
    EXPECT_EQ(std::uint16_t(queued[0].Words()[1]), 32768);
    EXPECT_EQ(std::uint16_t(queued[1].Words()[0]), 36 + 512);
}

TEST_F(PlayModes, EffectKindsChooseTheBodyOfEachSlot)
{
    state->SetEffectKind(1, 2);
    // Word 7 keeps the kind as the state numbers it, 2, while word 11 names the body for the
    // kernel: 7169 = 28 * 256 + 1, with the effect index in the low byte.
    const std::vector<int> expected = {258, 12545, 40, 8, 0, 0, 0, 2, 1, 0, 259, 7169, 21, -1};
    for (std::size_t w = 0; w < expected.size(); ++w)
        EXPECT_EQ(Word(0, 36, int(w)), expected[w]) << w;
    EXPECT_EQ(state->GetEffectKind(1), 2);
    EXPECT_EQ(state->GetEffectKind(0), 0);
    Render();
    EXPECT_EQ(kernel->EffectSlot(1)->hostedKind, kKindDelay);

    for (int kind = 0; kind < 5; ++kind)
    {
        state->SetEffectKind(0, kind);
        EXPECT_EQ(state->GetEffectKind(0), kind) << kind;
    }
    state->SetEffectKind(0, 0);
    EXPECT_EQ(Word(0, 35, 14), 0);
    EXPECT_EQ(Word(0, 35, 11), 5632);
    Render();
    EXPECT_EQ(kernel->EffectSlot(0)->hostedKind, kKindBypass);
    // A kind outside 0-4 writes only the header words.
    state->SetEffectKind(2, 9);
    EXPECT_EQ(Word(0, 37, 7), 9);
    // Word 7 now says 9 but the getter still answers 0, so it does not simply return that word.
    EXPECT_EQ(state->GetEffectKind(2), 0);
}

TEST_F(PlayModes, ResetMultiSendsTheMultiChunkAgain)
{
    kernel->TakeQueued();
    state->ResetMulti();
    const auto queued = kernel->TakeQueued();
    ASSERT_EQ(queued.size(), 1u);
    // The message carries the 47 words of the multi chunk and four more around them.
    EXPECT_EQ(WordsOf(queued[0]).size(), 47u + 4u);
    EXPECT_EQ(std::uint16_t(queued[0].Words()[1]), 46 * 256 + 2);
}

} // namespace

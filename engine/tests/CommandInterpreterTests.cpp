/*
 * Feeds the kernel batches of 16-bit command words and checks both the returned result and the
 * state the batch leaves behind in programs, voices, arpeggiator and listeners. A command opens
 * with a word whose low byte is the code and whose high byte can carry an argument. Some batches
 * are spelled out word by word and go through the fixture's Run, others are built by the
 * KernelMessage classes and go to ProcessCommands directly, so both meet the same interpreter.
 * Effects that depend on rendering or on queued messages are checked only after Render, or after
 * flushReservedMessages and idle.
 */
#include "KernelFixture.h"

#include <engine/Common/SynthModules/CKeyTrigg.h>
#include <engine/Software/KernelMessage.h>

#include <gtest/gtest.h>

#include <vector>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{

using Words = std::vector<std::int16_t>;

class Commands : public DefaultInstrument
{
protected:
    int Run(const Words& words) { return kernel->ProcessCommands(words.data(), int(words.size())); }
    // A count below words.size() hides the tail of the batch from the interpreter, which is how a
    // test cuts a command short.
    int Run(const Words& words, int count) { return kernel->ProcessCommands(words.data(), count); }
    // Counts programs from 0, whereas a program byte in a command word counts from 1: byte 1
    // reaches Part(0), byte 2 reaches Part(1).
    Program& Part(int k) { return *kernel->GetProgram(k); }
    /** Set-parameter of the arpeggiator's note order (top level, kind 61), with request words a and b. */
    static Words SetOrder(int order, std::int16_t a = -1, std::int16_t b = -1)
    {
        return {12, std::int16_t(61 * 256 + 2), std::int16_t(10 * 256), std::int16_t(order), a, b};
    }
};

TEST_F(Commands, AnUnknownCodeEndsTheBatchAfterTheCommandsBeforeIt)
{
    for (const int code : {0, 11, 19, 23, 28, 29, 30, 31, 33, 37, 38, 39, 42, 255})
    {
        // This command stands before the bad code, so its effect has to survive although the whole
        // batch returns -1. Code 30, for example, must leave order 30 % 4 = 2.
        Words batch = SetOrder(code % 4);
        batch.push_back(std::int16_t(code));
        batch.push_back(0);
        batch.push_back(21 + 256 * 2); // enable program 1: never reached
        batch.push_back(0);
        EXPECT_EQ(Run(batch), -1) << code;
        EXPECT_EQ(kernel->ArpeggioRecord().order, code % 4) << code;
        EXPECT_FALSE(Part(1).IsEnabled()) << code;
    }
}

TEST_F(Commands, ACommandCutByTheBatchEndRunsWithTheWordsItHas)
{
    // Command 13 in its three-word message form: the amount lands, result 0.
    const KernelMessageConnAmount amount(1, 3, 1234);
    ASSERT_EQ(amount.WordCount(), 3);
    EXPECT_EQ(kernel->ProcessCommands(amount.Words(), amount.WordCount()), 0);
    EXPECT_EQ(Part(0).Manager().At(3).Amount(), 1234);

    // A set-parameter cut after its value word.
    EXPECT_EQ(Run(SetOrder(3), 4), 0);
    // Four words end exactly at the order value and leave out the two request words, so the
    // parameter is set without them.
    EXPECT_EQ(kernel->ArpeggioRecord().order, 3);
}

TEST_F(Commands, TheSequencerChunkOccupiesItsRoundedUpBlockLength)
{
    Words chunk(417, 0);
    for (int w = 0; w < 3; ++w)
        chunk[std::size_t(w)] = std::int16_t(state->getParameter(1, 24, w));
    const KernelMessagePresetChunk message(1, 24, chunk.data(), 417);
    ASSERT_EQ(message.WordCount(), 421);
    // Four words in front of the 417 make 421, which does not fit a byte: the field keeps 421 -
    // 256 = 165. Stepping by 165 alone would land on a zero inside the chunk, and code 0 ends a
    // batch with -1.
    EXPECT_EQ(std::uint16_t(message.Words()[2]) >> 8, 165);
    Words batch = WordsOf(message);
    // The odd length 421 is rounded up to 422, hence this filler. A step of only 421 would read 99
    // as a code in place of the 21 that follows.
    batch.push_back(99);            // word 421: inside the command, never read as a code
    batch.push_back(21 + 256 * 2);  // word 422: the next command
    batch.push_back(0);
    EXPECT_EQ(Run(batch), 0);
    EXPECT_TRUE(Part(1).IsEnabled());
}

TEST_F(Commands, MalformedChunkBlocksNeitherLoopNorReadPastTheBatch)
{
    // Block length 0: the command still occupies two words, so the block word comes next as a code.
    EXPECT_EQ(Run({22 + 256, std::int16_t(2 * 256 + 1), 21, 0}), 0);
    // The length is the high byte of the third word, so both 21 and 0 there mean length 0. Taken
    // up again as a code, 21 is known and the batch gives 0, while 0 is unknown and gives -1; the
    // two results together show where reading resumed.
    EXPECT_EQ(Run({22 + 256, std::int16_t(2 * 256 + 1), 0, 0}), -1);
    // A block claiming 200 words in a batch of 6: the reader sees only what is there.
    const Words shortBlock = {22 + 256, std::int16_t(3 * 256), std::int16_t(200 * 256), 1, 0x200, 0x300};
    EXPECT_EQ(Run(shortBlock), 0);
}

TEST_F(Commands, PitchBendOfAProgram)
{
    struct Case
    {
        int programByte;
        std::uint16_t word;
        float part1;
    };
    // The word is read as unsigned and mapped by (word - 16384) / 16384: 0x7FFF gives 16383 /
    // 16384, and 0x8000 gives exactly 1. Read as signed, 0x8000 would come out as -3.
    const Case cases[] = {{1, 0, -1.0f}, {1, 0x4000, 0.0f}, {1, 0x7FFF, 1.0f - 1.0f / 16384.0f}, {1, 0x8000, 1.0f}};
    for (const Case& c : cases)
    {
        Run({std::int16_t(36 + 256 * c.programByte), std::int16_t(c.word)});
        EXPECT_FLOAT_EQ(Part(0).PitchBend(), c.part1) << c.word;
    }
    // Program byte 0 must leave Part(0) alone. The loop ended at 1.0, so a bend wrongly applied
    // here would show as -1.
    Run({36, 0});
    EXPECT_FLOAT_EQ(Part(0).PitchBend(), 1.0f);
}

TEST_F(Commands, VoiceOnActsOnlyForThePartNumberOne)
{
    // The second word holds the note in its low byte and the velocity in its high byte: note 60,
    // velocity 100. Part number 0 is no error; it returns 0 and takes no voice.
    EXPECT_EQ(Run({std::int16_t(26 + 256 * 0x00), std::int16_t(60 + 256 * 100)}), 0);
    EXPECT_EQ(FreeVoices(), kNumVoices);
    EXPECT_EQ(Run({std::int16_t(26 + 256 * 0x01), std::int16_t(60 + 256 * 100)}), 1);
    EXPECT_EQ(FreeVoices(), kNumVoices - 1);
    EXPECT_TRUE(Part(0).HeldKeys().HasEventForNote(60));
    // Command 27 releases a held note (1), nothing for a note not held (0).
    EXPECT_EQ(Run({27, 61}), 0);
    EXPECT_EQ(Run({27, 60}), 1);
    EXPECT_FALSE(Part(0).HeldKeys().HasEventForNote(60));
    // An unconfigured program takes no notes.
    EXPECT_EQ(Run({std::int16_t(26 + 256 * 0x21), std::int16_t(60 + 256 * 100)}), -1);
}

TEST_F(Commands, NoteOnWithVelocityZeroReleasesAndReachesTheArpeggiator)
{
    // Command 18 carries a MIDI status byte in its high byte; 0x90 is note-on for the first
    // channel.
    Run({std::int16_t(18 + 256 * 0x90), std::int16_t(64 + 256 * 90)});
    ASSERT_TRUE(Part(0).HeldKeys().HasEventForNote(64));
    EXPECT_EQ(kernel->GetArpeggio().HeldCount(), 1);
    // A plain 64 is note 64 with a high byte of 0, that is velocity 0, which MIDI treats as a
    // note-off.
    Run({std::int16_t(18 + 256 * 0x90), 64});
    EXPECT_FALSE(Part(0).HeldKeys().HasEventForNote(64));
    EXPECT_EQ(kernel->GetArpeggio().HeldCount(), 0);
}

TEST_F(Commands, AllNotesOffStopsTheProgramAndTheArpeggiator)
{
    Run({std::int16_t(18 + 256 * 0x90), std::int16_t(60 + 256 * 90)});
    Run({std::int16_t(18 + 256 * 0x90), std::int16_t(62 + 256 * 90)});
    ASSERT_EQ(FreeVoices(), kNumVoices - 2);
    const KernelMessageAllNotesOff off(0);
    kernel->ProcessCommands(off.Words(), off.WordCount());
    EXPECT_EQ(FreeVoices(), kNumVoices);
    EXPECT_EQ(kernel->GetArpeggio().HeldCount(), 0);
    EXPECT_EQ(Part(0).HeldKeys().Count(), 0);
}

TEST_F(Commands, SetParameterRepliesOnlyWhenBothRequestWordsAreNonNegative)
{
    RecordingListener listener;
    kernel->AddListener(&listener);
    struct Case
    {
        std::int16_t a, b;
        bool reply;
    };
    // 0x8000 becomes -32768 as a signed word, so it counts as negative and suppresses the reply.
    // In the request number b is the upper half: {0, 3} comes back as 3 * 65536 = 196608.
    const Case cases[] = {{-1, -1, false}, {5, 0, true}, {std::int16_t(0x8000), 0, false}, {0, 3, true}};
    for (const Case& c : cases)
    {
        listener.mapped.clear();
        EXPECT_EQ(Run(SetOrder(1, c.a, c.b)), 0);
        kernel->flushReservedMessages();
        kernel->idle();
        ASSERT_EQ(listener.mapped.size(), c.reply ? 1u : 0u) << c.a << "," << c.b;
        if (c.reply)
        {
            const auto& m = listener.mapped[0];
            EXPECT_EQ(m.request, c.b * 65536 + c.a);
            EXPECT_EQ(m.program, 0);
            EXPECT_EQ(m.moduleId, 40);
            EXPECT_EQ(m.parameter, 10);
            EXPECT_EQ(m.unit, 7);
            EXPECT_FLOAT_EQ(m.value, 1.0f);
        }
    }
}

TEST_F(Commands, PressureGoesToTheVoicesOfTheNoteAndToTheProgram)
{
    Run({std::int16_t(18 + 256 * 0x90), std::int16_t(60 + 256 * 90)});
    Run({std::int16_t(18 + 256 * 0x90), std::int16_t(62 + 256 * 90)});
    // Stays -1 if no sounding voice plays note 60, so the assertion below stops the test before -1
    // could pass for a voice number.
    int voice60 = -1;
    for (int v = 0; v < kNumVoices; ++v)
        if (!kernel->VoiceAt(v).IsFree() && kernel->VoiceAt(v).Note() == 60)
            voice60 = v;
    ASSERT_GE(voice60, 0);
    Run({40, std::int16_t(60 + 256 * 127)});
    for (int v = 0; v < kNumVoices; ++v)
        EXPECT_FLOAT_EQ(kernel->Globals().voicePressure[v], v == voice60 ? 1.0f : 0.0f) << v;
    Run({41, std::int16_t(127 * 256)});
    EXPECT_FLOAT_EQ(Part(0).ChannelPressure(), 127.0f / 127.0f);
}

TEST_F(Commands, NewPresetAndPresetEndOfTheWholeKernelFollowTheUsedBits)
{
    EXPECT_EQ(Run({32, 0}), 0);
    for (int p = 0; p < kNumKernelPrograms; ++p)
    {
        EXPECT_FALSE(Part(p).IsConfigured()) << p;
        EXPECT_FALSE(Part(p).IsEnabled()) << p;
    }
    // The default multi uses parts 1 and 2; clearing part 2's used bit leaves it unbuilt.
    state->setParameter(0, 33, 17, 0);
    // The changed used bit has to reach the kernel before command 34, because that command decides
    // from the used bits which programs to build.
    state->SendChunk(0, 33);
    Render();
    Run({34, 0});
    EXPECT_TRUE(Part(0).IsConfigured());
    EXPECT_TRUE(Part(0).IsEnabled());
    EXPECT_FALSE(Part(1).IsConfigured());
    EXPECT_FALSE(Part(2).IsConfigured());
}

TEST_F(Commands, ConnectionEditsReachTheProgramList)
{
    const ConnectionDescriptor added = ConnectionDescriptor::Make(23, 0, 0, 4, 1, 8192, 0, 0);
    const int count = Part(0).Manager().Count();
    // Finds the first entry whose key is not below the new one. The message carries an explicit
    // index, and inserting there keeps the list sorted.
    int index = 0;
    while (index < count && Part(0).Manager().At(index).Key() < added.Key())
        ++index;
    const KernelMessageConnAdd add(1, index, added);
    EXPECT_EQ(kernel->ProcessCommands(add.Words(), add.WordCount()), 0);
    ASSERT_EQ(Part(0).Manager().Count(), count + 1);
    EXPECT_EQ(Part(0).Manager().At(index).SourceSlot(), 23);
    Run({14 + 256, std::int16_t(index * 256), 0x0010});
    EXPECT_EQ(Part(0).Manager().At(index).Offset(), 0x0010);
    const KernelMessageConnRemove remove(1, index);
    EXPECT_EQ(kernel->ProcessCommands(remove.Words(), remove.WordCount()), 0);
    EXPECT_EQ(Part(0).Manager().Count(), count);
}

TEST_F(Commands, MidiStartAndStopDriveTheGlobalKeyTrigger)
{
    CKeyTrigg* trigger = kernel->GlobalKeyTrigger();
    ASSERT_NE(trigger, nullptr);
    kernel->handleMidiStart();
    std::vector<int> states;
    // Each rendered block moves the trigger on by one state, so two blocks after the start give 1
    // and 2, and two after the stop give 3 and 0.
    for (int b = 0; b < 2; ++b)
    {
        Render();
        states.push_back(trigger->State());
    }
    kernel->handleMidiStop();
    for (int b = 0; b < 2; ++b)
    {
        Render();
        states.push_back(trigger->State());
    }
    EXPECT_EQ(states, (std::vector<int>{1, 2, 3, 0}));
    // Parameter 4 of slot 32 is not the gate.
    Run({12, 0x0102, 0x0400, 16384, -1, -1});
    Render();
    EXPECT_EQ(trigger->State(), 0);
}

} // namespace

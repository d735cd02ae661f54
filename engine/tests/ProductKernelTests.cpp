/*
 * Checks the top level of the kernel, where the part outputs run through an effects mixer and
 * three effect slots into the master pair. The fixture builds chunks as 16-bit words and sends
 * them through ProcessCommands, which applies them at once, so a test can send a chunk and then
 * render or read the kernel's records directly. To render, it writes constants into the source
 * module's outputs and processes the top modules, without any voices. The last test runs the multi
 * module alone, with its own globals and block pool.
 */
#include "KernelFixture.h"

#include <engine/Common/Effects/CEffect.h>
#include <Common/Effects/CFXMixer.h>
#include <Common/Effects/CMulti.h>
#include <engine/Common/Kernel/KernelGlobals.h>
#include <engine/Common/Kernel/ModulePool.h>
#include <Common/SynthModules/CFakeSource.h>
#include <engine/Common/SynthModules/CKeyTrigg.h>
#include <engine/Software/KernelMessage.h>

#include <gtest/gtest.h>

#include <vector>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{

using Words = std::vector<std::int16_t>;

class TopLevel : public ::testing::Test
{
protected:
    void SetUp() override { kernel = MakeKernel(clock); }

    /** Sends a top-level chunk (program byte 0) of the given words, header included. */
    void SendTop(int slot, const Words& chunk)
    {
        const KernelMessagePresetChunk message(0, slot, chunk.data(), int(chunk.size()));
        kernel->ProcessCommands(message.Words(), message.WordCount());
    }

    /** A mixer chunk: word -> value pairs on top of zeros. */
    static Words Mixer(std::initializer_list<std::pair<int, int>> words)
    {
        // Starting from zeros means that a level not named by the caller is silent. Word 2 repeats
        // the chunk's length, as it does in the effect and multi chunks.
        Words chunk(29, 0);
        chunk[0] = 511;
        chunk[1] = 48 * 256;
        chunk[2] = 29;
        for (const auto& [word, value] : words)
            chunk[std::size_t(word)] = std::int16_t(value);
        return chunk;
    }

    /** An effect chunk hosting kind, nested chunk from word 10. */
    static Words Effect(int effect, int kind)
    {
        Words chunk(40, 0);
        chunk[0] = 258;
        // The high byte is 49 and the low byte is the effect index: effect 1 gives 49 * 256 + 1 =
        // 12545.
        chunk[1] = std::int16_t(12544 + effect);
        chunk[2] = 40;
        chunk[3] = 8;
        chunk[10] = 259;
        // Word 11 puts the hosted kind in the high byte and the effect index in the low byte, so
        // the kind can be changed without touching the outer header.
        chunk[11] = std::int16_t(kind * 256 + effect);
        chunk[12] = 21;
        chunk[13] = -1;
        return chunk;
    }

    /** Fills the part-1 source outputs with constants and renders the top level once. */
    void RenderTop(float leftIn, float rightIn)
    {
        // Outputs 0 and 1 hold blocks from construction on, so they can be written directly. The
        // other outputs keep what they had.
        CFakeSource* source = kernel->Source();
        float* l = source->outputs[0].GetData();
        float* r = source->outputs[1].GetData();
        for (int i = 0; i < kBlockLength; ++i)
        {
            l[i] = leftIn;
            r[i] = rightIn;
        }
        kernel->ProcessTopModulesToRenderLast();
    }

    int FreeIn(int pool) const { return kernel->Pools().Pool(pool)->FreeCount(); }

    // Declared before the kernel that is built with it, so it is destroyed after the kernel.
    ManualHostClock clock;
    std::unique_ptr<RecordingKernel> kernel;
};

TEST_F(TopLevel, IsWiredAtConstruction)
{
    EXPECT_EQ(kernel->TopConnections().Count(), 16);
    EXPECT_EQ(kernel->TopConnections().TopModuleCount(), 5);
    ASSERT_NE(kernel->EffectsMixer(), nullptr);
    for (int e = 0; e < 3; ++e)
    {
        ASSERT_NE(kernel->EffectSlot(e), nullptr);
        EXPECT_EQ(kernel->EffectSlot(e)->hostedKind, kKindBypass);
        EXPECT_EQ(kernel->EffectRecord(e).renderPass, 0); // no chunk yet
    }
    // The part sources 0-3 and the final mix hold blocks; sources 4-7 never do.
    CFakeSource* source = kernel->Source();
    for (int port = 0; port < 8; ++port)
        EXPECT_EQ(source->outputs[port].HasBlock(), port < 4) << port;
    // The master pointers are the mixer's own outputs 6 and 7, so the tests below can read a
    // rendered result without copying it.
    EXPECT_EQ(kernel->MasterLeft(), kernel->EffectsMixer()->outputs[6].GetData());
    EXPECT_EQ(kernel->MasterRight(), kernel->EffectsMixer()->outputs[7].GetData());
    ASSERT_NE(kernel->TopModuleList()[0], nullptr);
    EXPECT_EQ(kernel->TopModuleList()[0], static_cast<ModuleBase*>(kernel->GlobalKeyTrigger()));
    EXPECT_EQ(kernel->TopModuleList()[1], nullptr);
}

TEST_F(TopLevel, MixerRoutesPairsThroughTheEffectChain)
{
    struct Case
    {
        const char* name;
        Words chunk;
        float left, right;
    };
    // Levels are scaled so that 16384 is 1.0 and 8192 is 0.5, and the factors along a path
    // multiply. In the second case, 0.25 passes words 7 and 10 at full level, then words 27 and 28
    // at half: 0.25 * 0.5 * 0.5 = 0.0625. In the fourth, word 7 at half gives 0.125.
    const Case cases[] = {
        {"SendsAndLevelsZero", Mixer({{7, 16384}, {28, 16384}}), 0.0f, 0.0f},
        {"ThirdBusScaledByEffectThreeAndMaster", Mixer({{7, 16384}, {10, 16384}, {27, 8192}, {28, 8192}}), 0.0625f,
         -0.0625f},
        {"FirstBusReturnsDownTheChain",
         Mixer({{7, 16384}, {8, 16384}, {23, 16384}, {24, 16384}, {27, 16384}, {28, 16384}}), 0.25f, -0.25f},
        {"EffectOneLevelInTheFinalMix", Mixer({{7, 8192}, {8, 16384}, {25, 16384}, {28, 16384}}), 0.125f, -0.125f},
        {"SecondPairIsNotConnected", Mixer({{11, 16384}, {14, 16384}, {27, 16384}, {28, 16384}}), 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        // The whole chunk is sent for each case, so its zeros also clear the levels left by the
        // case before.
        SendTop(34, c.chunk);
        RenderTop(0.25f, -0.25f);
        // The input is constant, so samples spread over the block are enough to show that the gain
        // holds throughout.
        for (int i = 0; i < kBlockLength; i += 7)
        {
            EXPECT_FLOAT_EQ(kernel->MasterLeft()[i], c.left) << c.name;
            EXPECT_FLOAT_EQ(kernel->MasterRight()[i], c.right) << c.name;
        }
    }
}

TEST_F(TopLevel, EffectSlotsSwapTheirBodyWithTheirChunk)
{
    const int bypassPool = ModulesConf::sModulePoolsId[kKindBypass];
    const int delayPool = ModulesConf::sModulePoolsId[kKindDelay];
    const int bypassFree = FreeIn(bypassPool);
    const int delayFree = FreeIn(delayPool);
    SendTop(35, Effect(0, kKindDelay));
    EXPECT_EQ(kernel->EffectSlot(0)->hostedKind, kKindDelay);
    // The old body must go back to its pool when the new one is taken, so one count rises by one
    // while the other falls by one.
    EXPECT_EQ(FreeIn(bypassPool), bypassFree + 1);
    EXPECT_EQ(FreeIn(delayPool), delayFree - 1);
    EXPECT_EQ(kernel->EffectRecord(0).renderPass, 2);
    EXPECT_EQ(kernel->EffectRecord(0).HostedKind(), kKindDelay);
    EXPECT_EQ(kernel->EffectRecord(0).Hosted()->level, 3);
    EXPECT_EQ(kernel->EffectRecord(0).Hosted()->slot, 35);
    ASSERT_NE(kernel->EffectSlot(0)->GetOutputBuffer(0), nullptr);
    // The mixer is connected to this slot's output, so the new body needs a sample block attached
    // as well; a body swapped in without one would have nowhere to write.
    EXPECT_NE(kernel->EffectSlot(0)->GetOutputBuffer(0)->Samples(), nullptr);

    SendTop(35, Effect(0, kKindBypass));
    EXPECT_EQ(kernel->EffectSlot(0)->hostedKind, kKindBypass);
    // Swapping back restores both counts, so repeated changes of effect do not drain either pool.
    EXPECT_EQ(FreeIn(delayPool), delayFree);
    EXPECT_EQ(FreeIn(bypassPool), bypassFree);

    // The third slot keeps its bypass whatever its chunk says.
    SendTop(37, Effect(2, kKindReverb));
    EXPECT_EQ(kernel->EffectSlot(2)->hostedKind, kKindBypass);
}

TEST_F(TopLevel, AnEffectSlotNamingNoEffectKindHostsNothingAndTheMixIsSilent)
{
    // Compared again at the end: emptying the slot four times and loading a bypass once must
    // neither lose nor gain a block.
    const int blocks = kernel->BlockPool().FreeCount();
    // Two real module kinds that are not effects, a high number and zero must each leave the slot
    // empty.
    for (const int kind : {int(kKindOscillator), int(kKindSequencer), 63, 0})
    {
        SendTop(35, Effect(0, kind));
        EXPECT_EQ(kernel->EffectSlot(0)->hostedKind, -1) << kind;
        EXPECT_EQ(kernel->EffectSlot(0)->GetOutputBuffer(0), nullptr) << kind;
        SendTop(34, Mixer({{7, 16384}, {10, 16384}, {27, 16384}, {28, 16384}}));
        // The slot has no output buffer at this point, so the mixer has to render with a missing
        // input and produce silence.
        RenderTop(0.5f, 0.5f);
        EXPECT_EQ(kernel->MasterLeft()[3], 0.0f) << kind;
    }
    // The mixer levels from the last pass are still in force, all at 1.0, so restoring the bypass
    // is enough to bring 0.5 through unchanged.
    SendTop(35, Effect(0, kKindBypass));
    RenderTop(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(kernel->MasterLeft()[3], 0.5f);
    EXPECT_EQ(kernel->BlockPool().FreeCount(), blocks);
}

TEST_F(TopLevel, EffectParametersReachTheHostedRecord)
{
    SendTop(36, Effect(1, kKindDelay));
    const Words set = {12, std::int16_t(49 * 256 + 2), std::int16_t(7 * 256 + 1), 1234, -1, -1};
    unsigned char before[64] = {};
    // The address is taken before the command and compared afterwards, so the record has to be
    // edited in place. The check asks only that some byte of the first 64 changed, not which
    // field.
    const auto* hosted = reinterpret_cast<const unsigned char*>(kernel->EffectRecord(1).Hosted());
    std::copy(hosted, hosted + 64, before);
    kernel->ProcessCommands(set.data(), int(set.size()));
    EXPECT_FALSE(std::equal(hosted, hosted + 64, before));
}

TEST_F(TopLevel, MultiChunkKeyRangesReachThePartHeaders)
{
    // Program entries start at word 7 and are 10 words apart, with the key limits at offsets 8 and
    // 9. Program 0 therefore uses words 15 and 16, program 1 uses words 25 and 26, and four
    // entries end at word 47.
    Words multi(47, 0);
    multi[0] = 511;
    multi[1] = 46 * 256;
    multi[2] = 47;
    multi[7] = 1;
    multi[15] = 60;
    multi[16] = 127;
    multi[17] = 1;
    multi[25] = 0;
    // The header reads this limit back as 255, the low eight bits of -1, which lies above the
    // highest MIDI key and so sets no upper bound.
    multi[26] = -1;
    multi[14] = 0x1FF;
    SendTop(33, multi);
    EXPECT_EQ(kernel->GetProgram(0)->Header().LowKey(), 60);
    EXPECT_EQ(kernel->GetProgram(0)->Header().HighKey(), 127);
    EXPECT_EQ(kernel->GetProgram(1)->Header().HighKey(), 255);
    const MultiParameters& record = kernel->MultiRecord();
    EXPECT_TRUE(record.programs[0].Used());
    EXPECT_TRUE(record.programs[1].Used());
    EXPECT_FALSE(record.programs[2].Used());
    EXPECT_EQ((record.programs[0].packed >> 12) & 0xFF, 0xFFu); // field D, word base + 7, low 8 bits
    EXPECT_FLOAT_EQ(record.programs[2].gain, 0.0f);
}

TEST_F(TopLevel, ChunksForSlotsWithoutAHandlerChangeNothing)
{
    // A copy, so it keeps the level from before the messages.
    const FXMixerParameters before = kernel->MixerRecord();
    SendTop(38, Words{258, 50 * 256, 3});
    SendTop(39, Words{258, 58 * 256, 3});
    // Has the same form as the message that edits an effect record, but with 48 in place of 49;
    // the mixer's level must not move.
    const Words set = {12, std::int16_t(48 * 256 + 2), std::int16_t(7 * 256), 1234, -1, -1};
    kernel->ProcessCommands(set.data(), int(set.size()));
    EXPECT_EQ(kernel->MixerRecord().level[0], before.level[0]);
}

TEST(MultiModule, SumsTheConnectedPairsByTheirGains)
{
    KernelGlobals globals;
    SampleBlockPool pool;
    globals.blockPool = &pool;
    MultiParameters record;
    record.programs[0].gain = 0.5f;
    record.programs[1].gain = 2.0f;
    record.masterGain = 0.5f;
    // Neither constructor nor destructor runs on this zeroed storage, so Configure has to prepare
    // the module and CleanUp has to return its blocks.
    alignas(CMulti) unsigned char storage[sizeof(CMulti)] = {};
    auto* multi = reinterpret_cast<CMulti*>(storage);
    multi->Configure(kKindMulti, &record, 0, &globals);
    // Connected after Configure, because an output gets a block to write into only once it has
    // both a pool and a connection.
    multi->outputs[0].AddConnection();
    multi->outputs[1].AddConnection();
    LargeAnalogBuffer sources[3];
    for (LargeAnalogBuffer& source : sources)
    {
        source.PostConstruct(&pool);
        source.AddConnection();
    }
    for (int i = 0; i < kBlockLength; ++i)
    {
        sources[0].GetData()[i] = 1.0f;  // pair 0 left
        sources[1].GetData()[i] = -1.0f; // pair 0 right
        sources[2].GetData()[i] = 0.25f; // pair 1 left, no right
    }
    ConnectionBuffer buffers[3] = {&sources[0], &sources[1], &sources[2]};
    // Gives the number of buffers for each input, which are used up in order. The first three
    // inputs have one each, and the zero marks the missing right side of pair 1.
    std::uint8_t counts[12] = {1, 1, 1, 0};
    ConnectionDescriptor connections[3];
    multi->Process(connections, buffers, counts);
    // Each pair's gain is multiplied by the master gain: 0.5 * 0.5 = 0.25 for pair 0 and 2.0 * 0.5
    // = 1.0 for pair 1. Left is 0.25 + 0.25 = 0.5; right has pair 0 alone, giving -0.25.
    EXPECT_FLOAT_EQ(multi->outputs[0].GetData()[9], 1.0f * 0.25f + 0.25f * 1.0f);
    EXPECT_FLOAT_EQ(multi->outputs[1].GetData()[9], -0.25f);
    multi->CleanUp();
    EXPECT_FALSE(multi->outputs[0].HasBlock());
    for (LargeAnalogBuffer& source : sources)
        source.CleanUp();
    // Two outputs and three sources held five blocks between them, and all must be back.
    EXPECT_EQ(pool.FreeCount(), 256);
}

} // namespace

/*
 * Exercises the fixed-size pools that hand out modules and sample blocks, first on their own and
 * then under a running engine. The direct tests take and return entries and compare the free count
 * before and after. The engine tests send a patch, call Configure, then AssignVoices, and check
 * that a voice which cannot be built gives back what it took. A large output buffer owns a block
 * only while it has connections, so the block counts further down follow from connection counts.
 */
#include "engine_testsupport/EngineHarness.h"

#include <Common/Kernel/PoolElementTypes.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{

TEST(ModulePool, SixtyFifthOscillatorIsRefusedUntilOneComesBack)
{
    KernelPools pools;
    pools.CreatePools();
    ModulePoolBase& oscillators = *pools.Pool(0);
    std::set<void*> taken;
    for (int i = 0; i < 64; ++i)
    {
        void* element = oscillators.Get();
        ASSERT_NE(element, nullptr) << i;
        taken.insert(element);
    }
    // A set drops duplicates, so a size of 64 proves that no element was handed out twice.
    EXPECT_EQ(taken.size(), 64u);
    EXPECT_EQ(oscillators.Get(), nullptr);
    void* back = *taken.begin();
    // This leaves exactly one free entry, so the next Get must return this same address and the
    // one after it must fail again.
    oscillators.Put(back);
    EXPECT_EQ(oscillators.Get(), back);
    EXPECT_EQ(oscillators.Get(), nullptr);
}

TEST(ModulePool, PuttingTwiceLeavesOneFreeEntryAndForeignPointersAreIgnored)
{
    KernelPools pools;
    pools.CreatePools();
    ModulePoolBase& pool = *pools.Pool(1);
    ASSERT_EQ(pool.Capacity(), 170);
    void* a = pool.Get();
    void* b = pool.Get();
    EXPECT_EQ(pool.FreeCount(), 168);
    pool.Put(a);
    // Returning the same element again must not count: 170 minus two taken is 168, and two Puts of
    // a give 169, not 170. Otherwise one element could later be handed to two owners.
    pool.Put(a);
    EXPECT_EQ(pool.FreeCount(), 169);
    int local = 0;
    // Neither a pointer from outside the pool nor one that lies a byte past the start of b is
    // accepted, so b stays taken and the count stays at 169.
    pool.Put(&local);
    pool.Put(static_cast<char*>(b) + 1);
    EXPECT_EQ(pool.FreeCount(), 169);
    EXPECT_EQ(pool.Get(), a);
    // If the second Put had linked a into the free list again, this Get would return it once more.
    EXPECT_NE(pool.Get(), a);
}

TEST(ModulePool, CapacitiesAndElementSizes)
{
    KernelPools pools;
    pools.CreatePools();
    const int capacities[kNumModulePools] = {64, 170, 170, 170, 170, 68, 5};
    for (int i = 0; i < kNumModulePools; ++i)
        EXPECT_EQ(pools.Pool(i)->Capacity(), capacities[i]) << i;
    EXPECT_GE(sizeof(VoiceModuleWrapperA), sizeof(CFakeSource));
    EXPECT_GE(sizeof(VoiceModuleWrapperA), sizeof(CKeyboardFollow));
    // One past the last index gives null instead of reading beyond the table, and asking for an
    // element of kNoPool gives null too.
    EXPECT_EQ(pools.Pool(kNumModulePools), nullptr);
    EXPECT_EQ(pools.Get(kNoPool), nullptr);
}

TEST(BlockPool, LargeBufferKeepsOneBlockWhileAnyConnectionReadsIt)
{
    SampleBlockPool blocks;
    LargeAnalogBuffer buffer{};
    // PostConstruct attaches the pool but takes no block; the first AddConnection does that.
    buffer.PostConstruct(&blocks);
    EXPECT_FALSE(buffer.HasBlock());
    for (int i = 0; i < 3; ++i)
        buffer.AddConnection();
    EXPECT_EQ(buffer.ConnectionCount(), 3);
    EXPECT_EQ(blocks.FreeCount(), 255);
    const int block = buffer.BlockIndex();
    buffer.RemoveConnection();
    buffer.RemoveConnection();
    EXPECT_EQ(buffer.BlockIndex(), block);
    EXPECT_EQ(blocks.FreeCount(), 255);
    // The count goes from 3 to 0 here, and this last removal is what returns the block. The two
    // removals before it leave the block index and the free count untouched.
    buffer.RemoveConnection();
    EXPECT_FALSE(buffer.HasBlock());
    EXPECT_EQ(blocks.FreeCount(), 256);
    // The returned block becomes the head of the free list, so it is the next one handed out.
    EXPECT_EQ(blocks.head, block);
}

TEST(BlockPool, CleanUpReturnsTheBlockOnceAndLeavesASmallBuffer)
{
    SampleBlockPool blocks;
    LargeAnalogBuffer buffer{};
    buffer.PostConstruct(&blocks);
    buffer.AddConnection();
    buffer.GetData()[5] = 1.0f;
    buffer.CleanUp();
    EXPECT_FALSE(buffer.IsLarge());
    EXPECT_EQ(buffer.ConnectionCount(), 0);
    EXPECT_EQ(blocks.FreeCount(), 256);
    // With the block already returned and the count at zero, a second CleanUp and a stray
    // RemoveConnection must do nothing. Giving the block back twice would corrupt the free list.
    buffer.CleanUp();
    buffer.RemoveConnection();
    EXPECT_EQ(blocks.FreeCount(), 256);
    EXPECT_EQ(buffer.Samples(), nullptr);
}

TEST(BlockPool, AttachedBlocksStartSilent)
{
    SampleBlockPool blocks;
    // Dirties a block and returns it. The free list reuses the latest returned block first, so the
    // buffer below gets this one and its samples must have been cleared on attachment.
    const int index = blocks.Take();
    blocks.Data(index)[0] = 3.0f;
    blocks.Give(index);
    LargeAnalogBuffer buffer{};
    buffer.PostConstruct(&blocks);
    buffer.AddConnection();
    ASSERT_EQ(buffer.BlockIndex(), index);
    for (int i = 0; i < kBlockLength; ++i)
        EXPECT_EQ(buffer.GetData()[i], 0.0f);
}

// A voice whose mixer feeds the VCA needs a block for the mixer's output.
const std::vector<Link> kMixerPatch = {{0, 0, 8, 3}, {9, 0, 8, 0}, {1, 0, 8, 3}};

TEST(BlockPool, ExhaustedPoolMakesTheVoiceConnectFailAndLeavesItFree)
{
    EngineHarness h;
    h.SendHeader(0, 0, 1, 8);
    h.SendConnections(0, kMixerPatch);
    ASSERT_EQ(h.Configure(0), 0);
    // The indices are kept so that the blocks can be given back later, when the same program has
    // to succeed.
    std::vector<int> held;
    while (h.blockPool.FreeCount() > 0)
        held.push_back(h.blockPool.Take());
    EXPECT_EQ(held.size(), 256u);

    LargeAnalogBuffer fresh{};
    fresh.PostConstruct(&h.blockPool);
    // The connection is made even though no block is free; the buffer then simply has none, and
    // callers have to check HasBlock.
    fresh.AddConnection();
    EXPECT_FALSE(fresh.HasBlock());

    // Read before the failing assignment, so a module left behind by the abandoned voice would
    // show up as a lower count.
    const int freeModules = h.pools.Pool(1)->FreeCount();
    EXPECT_EQ(h.ProgramAt(0).AssignVoices(60, 100), -1);
    EXPECT_TRUE(h.VoiceAt(0).IsFree());
    EXPECT_EQ(h.pools.Pool(1)->FreeCount(), freeModules);

    // The connect step itself reports the missing block.
    Voice spare;
    spare.PostConstruct(5, &h.globals, &h.pools);
    EXPECT_EQ(spare.Configure(&h.ProgramAt(0).Globals(), 60, 0), -1);

    for (int index : held)
        h.blockPool.Give(index);
    // With the blocks back, the same program builds its voice and uses one block for the mixer
    // output: 256 - 1 = 255.
    EXPECT_EQ(h.ProgramAt(0).AssignVoices(62, 100), 0);
    EXPECT_EQ(h.blockPool.FreeCount(), 255);
}

TEST(ModuleManager, EmptyModulePoolFailsTheVoiceAndReturnsWhatItTook)
{
    EngineHarness h;
    h.SendHeader(0, 0, 1, 8);
    h.SendConnections(0, {{0, 0, 8, 3}, {2, 0, 8, 0}, {3, 0, 8, 1}});
    ASSERT_EQ(h.Configure(0), 0);
    // The voice needs two elements of pool 0, as the final count of 62 out of 64 shows. Taking 63
    // leaves one, which is too few, and that one must still be free after the failure.
    std::vector<ModuleBase*> taken;
    for (int i = 0; i < 63; ++i)
        taken.push_back(h.pools.Get(0));
    ASSERT_EQ(h.pools.Pool(0)->FreeCount(), 1);
    EXPECT_EQ(h.ProgramAt(0).AssignVoices(60, 100), -1);
    EXPECT_TRUE(h.VoiceAt(0).IsFree());
    EXPECT_EQ(h.pools.Pool(0)->FreeCount(), 1);
    EXPECT_EQ(h.pools.Pool(2)->FreeCount(), 170);
    for (ModuleBase* m : taken)
        h.pools.Put(m);
    EXPECT_EQ(h.ProgramAt(0).AssignVoices(62, 100), 0);
    EXPECT_EQ(h.pools.Pool(0)->FreeCount(), 62);
    EXPECT_EQ(h.VoiceAt(0).Note(), 62);
}

TEST(ModuleManager, KindWithoutPoolRefusesAllocation)
{
    EngineHarness h;
    // The program header slot (kind 45) has no module: naming it as a source cannot be built.
    h.SendConnections(0, {{27, 0, 29, 0}, {0, 0, 8, 3}});
    ProgramParameters& parameters = h.ProgramAt(0).Parameters();
    EXPECT_EQ(h.ProgramAt(0).Manager().AllocateModules(parameters.programModules, kLevelProgram, h.pools), -2);
    // Whatever the direct call took is released by hand, so the free count checked at the end
    // reflects Configure alone.
    h.ProgramAt(0).Manager().ReleaseModules(parameters.programModules, kLevelProgram, h.pools);
    EXPECT_EQ(h.Configure(0), -1);
    EXPECT_FALSE(h.ProgramAt(0).IsConfigured());
    EXPECT_EQ(h.pools.Pool(1)->FreeCount(), 169); // only the harness's global key trigger is out
}

TEST(ModuleManager, SharedSmallOutputGainsOneReaderPerVoice)
{
    EngineHarness h;
    h.SendHeader(0, 0, 1, 32);
    // The program-level modulation fader (slot 29) feeds every voice's VCA.
    h.SendConnections(0, {{0, 0, 8, 3}, {29, 0, 8, 2}, {20, 0, 29, 1}});
    ASSERT_EQ(h.Configure(0), 0);
    ModuleBase* fader = h.ProgramAt(0).ModuleOfSlot(29);
    ASSERT_NE(fader, nullptr);
    for (int n = 0; n < 5; ++n)
        ASSERT_EQ(h.ProgramAt(0).AssignVoices(60 + n, 100), 0);
    EXPECT_EQ(fader->GetOutputBuffer(0)->ConnectionCount(), 5);
    // Voices keep their input buffers in the order of the manager's connection list, so the
    // fader's connection is looked up by source slot to find the index to ask a voice for.
    int position = -1;
    for (int j = 0; j < h.ProgramAt(0).Manager().Count(); ++j)
        if (h.ProgramAt(0).Manager().At(j).SourceSlot() == 29)
            position = j;
    ASSERT_GE(position, 0);
    // The voice refers to the fader's own output buffer, not to a copy, so one program-level
    // module serves all the voices.
    EXPECT_EQ(h.VoiceAt(3).ConnectionBufferAt(position), fader->GetOutputBuffer(0));
    // The key trigger of the program is read by the fader, not by the voices.
    EXPECT_EQ(h.ProgramAt(0).ModuleOfSlot(20)->GetOutputBuffer(0)->ConnectionCount(), 1);
}

TEST(ModuleManager, SharedLargeOutputHoldsOneBlockForEveryVoice)
{
    EngineHarness h;
    h.SendHeader(0, 0, 1, 32);
    // The program's ambient noise (large outputs) is the VCA's audio in every voice.
    h.SendChunk(0, 26, {8, 0, 0, 0, 16384, 16384, 16384, 16384, 16384, 0, 0, 0, 0, -1});
    h.SendConnections(0, {{0, 0, 8, 3}, {26, 0, 8, 0}});
    ASSERT_EQ(h.Configure(0), 0);
    ModuleBase* noise = h.ProgramAt(0).ModuleOfSlot(26);
    ASSERT_NE(noise, nullptr);
    // Read after Configure, so the one block that goes missing was taken while voices were being
    // assigned.
    const int freeBlocks = h.blockPool.FreeCount();
    for (int n = 0; n < 32; ++n)
        ASSERT_EQ(h.ProgramAt(0).AssignVoices(30 + n, 100), 0) << n;
    auto* output = static_cast<LargeAnalogBuffer*>(noise->GetOutputBuffer(0));
    EXPECT_TRUE(output->HasBlock());
    // A small output counts one reader per voice, but this large one stays at a single connection
    // with 32 voices playing, and therefore at a single block.
    EXPECT_EQ(output->ConnectionCount(), 1);
    EXPECT_EQ(h.blockPool.FreeCount(), freeBlocks - 1);
    h.RenderBlock();
    h.RenderBlock(); // a VCA adds nothing in its first block
    EXPECT_NE(h.accumulation[0][0][0][5], 0.0f);
}

} // namespace

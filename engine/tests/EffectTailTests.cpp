// Every effect kind: runs from its pool through the kind dispatch without allocating, stays
// finite whatever its chunk words, and ends in exact silence after its input stops.

#include "AllocationCounter.h"
#include "EffectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{

class EffectKinds : public ::testing::Test
{
protected:
    void SetUp() override { pools.CreatePools(); }
    KernelPools pools;
};

TEST_F(EffectKinds, RunFromTheirPoolsThroughTheDispatchWithoutAllocating)
{
    for (const EffectForm& form : Forms())
    {
        PooledEffect effect(form, WordsOf(form), pools);
        ASSERT_NE(effect.module, nullptr) << form.name;
        EXPECT_EQ(effect.module->Kind(), form.kind) << form.name;
        TestNoise noise;
        double peak = 0.0;
        std::size_t allocations = 0;
        {
            AllocationCounter counter;
            for (int b = 0; b < 200; ++b)
            {
                effect.Block(&noise);
                peak = std::max(peak, effect.OutputPeak());
            }
            allocations = counter.Count();
        }
        EXPECT_EQ(allocations, 0u) << form.name;
        EXPECT_GT(peak, 0.0) << form.name;
    }
}

TEST_F(EffectKinds, EndInExactSilenceAfterTheInputStops)
{
    for (const EffectForm& form : Forms())
    {
        PooledEffect effect(form, WordsOf(form), pools);
        ASSERT_NE(effect.module, nullptr) << form.name;
        TestNoise noise;
        double peak = 0.0;
        for (int b = 0; b < 1378; ++b)
        {
            effect.Block(&noise, 0.8f);
            ASSERT_TRUE(effect.OutputsFinite()) << form.name << " block " << b;
            peak = std::max(peak, effect.OutputPeak());
        }
        EXPECT_GT(peak, 0.01) << form.name;
        const long limit = long(form.seconds * kTestRate / kBlockLength) + 2000;
        long silentRun = 0;
        long blocks = 0;
        while (silentRun < 2000 && blocks < limit)
        {
            effect.Block(nullptr);
            ASSERT_TRUE(effect.OutputsFinite()) << form.name;
            silentRun = effect.OutputsSilent() ? silentRun + 1 : 0;
            ++blocks;
        }
        EXPECT_EQ(silentRun, 2000) << form.name << " still sounds after " << blocks << " blocks, peak "
                                   << effect.OutputPeak();
    }
}

TEST_F(EffectKinds, ANonFiniteInputBlockLeavesNothingBehind)
{
    // One block of NaN or infinite input between blocks of noise: that block comes out silent,
    // and every block after it, over the longest tail of the form, is finite and sounds.
    for (const EffectForm& form : Forms())
        for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        {
            PooledEffect effect(form, WordsOf(form), pools);
            ASSERT_NE(effect.module, nullptr) << form.name;
            TestNoise noise;
            for (int b = 0; b < 100; ++b)
                effect.Block(&noise, 0.5f);
            effect.Block(&noise, bad);
            EXPECT_TRUE(effect.OutputsSilent()) << form.name << " with " << bad;
            const long blocks = long(form.seconds * kTestRate / kBlockLength) + 100;
            double peak = 0.0;
            for (long b = 0; b < blocks; ++b)
            {
                effect.Block(&noise, 0.5f);
                ASSERT_TRUE(effect.OutputsFinite()) << form.name << " with " << bad << ", block " << b;
                peak = std::max(peak, effect.OutputPeak());
            }
            EXPECT_GT(peak, 0.01) << form.name << " with " << bad;
        }
}

TEST_F(EffectKinds, StayFiniteWhateverTheirChunkWords)
{
    // Words at the ends of their range, including those no host value reaches (only chunk data
    // does): every output stays finite under full-scale noise.
    const std::vector<int> extremes = {0x7FFF, -0x8000, 0x4000, 0};
    for (const EffectForm& form : Forms())
        for (int extreme : extremes)
        {
            std::vector<std::int16_t> words = WordsOf(form);
            for (std::size_t i = 4; i < words.size(); ++i) // words 7 onwards
                words[i] = std::int16_t(extreme);
            if (form.kind == kKindDistortion)
                words[9 - 3] = WordsOf(form)[9 - 3]; // keep the form's type
            PooledEffect effect(form, words, pools);
            ASSERT_NE(effect.module, nullptr) << form.name;
            TestNoise noise;
            for (int b = 0; b < 2756; ++b)
            {
                effect.Block(&noise);
                ASSERT_TRUE(effect.OutputsFinite()) << form.name << " words " << extreme << " block " << b;
            }
        }
}

TEST_F(EffectKinds, TheEffectsOfTheSlotsFallSilentAtOnceWhenTheirTailIsCleared)
{
    // What PANIC does to the effects of the effect slots: two of each fed the same noise, one of
    // them cleared. The other still sounds over the next blocks of silence; the cleared one gives
    // silence at once, until new input sounds again.
    for (const EffectForm& form : Forms())
    {
        if (form.IsInsert())
            continue;
        PooledEffect cleared(form, WordsOf(form), pools);
        PooledEffect kept(form, WordsOf(form), pools);
        ASSERT_NE(cleared.module, nullptr) << form.name;
        ASSERT_NE(kept.module, nullptr) << form.name;
        TestNoise noise, sameNoise;
        for (int b = 0; b < 2000; ++b)
        {
            cleared.Block(&noise, 0.8f);
            kept.Block(&sameNoise, 0.8f);
        }
        cleared.module->ClearTail();
        double keptPeak = 0.0;
        for (int b = 0; b < 2000; ++b)
        {
            cleared.Block(nullptr);
            kept.Block(nullptr);
            ASSERT_TRUE(cleared.OutputsSilent()) << form.name << ", block " << b << " after the clear";
            keptPeak = std::max(keptPeak, kept.OutputPeak());
        }
        EXPECT_GT(keptPeak, 1e-3) << form.name << " held no tail to clear";
        double peak = 0.0;
        for (int b = 0; b < 200; ++b)
        {
            cleared.Block(&noise, 0.8f);
            peak = std::max(peak, cleared.OutputPeak());
        }
        EXPECT_GT(peak, 0.01) << form.name;
    }
}

} // namespace

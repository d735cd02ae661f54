// Every effect kind: runs from its pool through the kind dispatch without allocating, stays
// finite whatever its chunk words, and ends in exact silence after its input stops.

#include "AllocationCounter.h"
#include "EffectTestSupport.h"

#include <Common/Kernel/KernelPools.h>
#include <Common/Parameters/ParameterRecordTypes.h>
#include <Common/Parameters/PresetChunkCallbacks.h>
#include <Common/SynthModules/CAnalogDualPhaser.h>
#include <Common/SynthModules/CAnalogPhaser.h>
#include <Common/SynthModules/CChorus.h>
#include <Common/SynthModules/CDelay.h>
#include <Common/SynthModules/CDistortion.h>
#include <Common/SynthModules/CFxReverb.h>
#include <Common/SynthModules/CParamEQ.h>
#include <Common/SynthModules/CRingMod.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{

/** One effect form: its kind, slot, audio ports and the chunk words it runs with. */
struct EffectForm
{
    std::string name;
    int kind;
    int slot;
    int length;                     ///< chunk length in words
    std::vector<int> audioPorts;    ///< input ports fed with audio (ring modulator: 1)
    std::vector<int> outputs;       ///< output ports read
    std::vector<std::pair<int, int>> words;
    double seconds;                 ///< longest tail expected before exact silence
};

const std::vector<EffectForm>& Forms()
{
    static const std::vector<EffectForm> forms = {
        {"ring modulator", kKindRingMod, 10, 18, {1}, {0}, {{7, 0x2000}, {8, 0x2000}, {15, 0x3000}, {16, 0x3000}}, 2},
        {"equaliser", kKindParamEQ, 16, 25, {0}, {0},
         {{7, 0x1000}, {8, 0x3800}, {9, 0x1800}, {10, 0x3800}, {11, 0x4000}, {12, 0x2800}, {13, 0x0800}, {14, 0x3000},
          {15, 0x3000}, {16, 0x3800}, {17, 1}, {18, 1}, {19, 1}, {20, 1}, {21, 0x4000}, {23, 0x3000}},
         2},
        {"distortion tanh", kKindDistortion, 14, 19, {0}, {0}, {{8, 0x2000}, {14, 0x3000}, {15, 0x1000}, {17, 0x3000}}, 4},
        {"distortion tanh 4x", kKindDistortion, 14, 19, {0}, {0},
         {{8, 0x2000}, {12, 1}, {14, 0x3000}, {15, 0x1000}, {17, 0x3000}}, 4},
        {"distortion type 1", kKindDistortion, 14, 19, {0}, {0}, {{9, 1}, {17, 0x3000}}, 1},
        {"distortion type 5", kKindDistortion, 14, 19, {0}, {0}, {{9, 5}, {7, 0x3000}, {11, 0x3000}, {14, 0x3000}}, 1},
        {"distortion type 6", kKindDistortion, 14, 19, {0}, {0}, {{9, 6}, {14, 0x3000}, {16, 0x3000}}, 1},
        {"phaser", kKindAnalogPhaser, 18, 20, {0}, {0},
         {{7, 6}, {8, 0x3000}, {9, 0x1000}, {10, 0x2000}, {11, 0x2800}, {13, 0x3000}, {14, 2}, {18, 0x3000}}, 4},
        {"mono chorus", kKindChorus, 12, 20, {0}, {0},
         {{7, 3}, {8, 0x2CCC}, {9, 0x2666}, {10, 0x2666}, {12, 0x3333}, {13, 0x1000}, {17, 0x2000}, {18, 0x3000}}, 10},
        {"stereo chorus", kKindChorus, 35, 20, {0, 1}, {0, 1},
         {{8, 0x2CCC}, {9, 0x2666}, {10, 0x2666}, {11, 2}, {12, 0x3333}, {15, 2}, {17, 0x1999}, {18, 0x3000}}, 10},
        {"delay", kKindDelay, 35, 21, {0, 1}, {0, 1},
         {{7, 0x2CCC}, {8, 0x2CCC}, {9, 0x2666}, {10, 0x2666}, {11, 0x1000}, {12, 0x1000}, {14, 0x3999}, {15, 0x2000},
          {17, 0x2000}, {19, 0x3000}},
         400}, // 0.7 of the echo comes back every 0.77 s: 30 orders of magnitude take some 200 s
        {"reverb", kKindReverb, 35, 17, {0, 1}, {0, 1},
         {{7, 13107}, {8, 9830}, {9, 13107}, {10, 13107}, {11, 1638}, {12, 6553}, {13, 3276}, {14, 1}, {15, 12288}},
         120},
        {"dual phaser", kKindAnalogDualPhaser, 35, 30, {0, 1}, {0, 1},
         {{7, 0x2000}, {8, 0x2000}, {9, 0x2000}, {10, 0x2000}, {11, 2}, {12, 0x2000}, {13, 0x2000}, {14, 0x2000},
          {15, 0x2000}, {16, 2}, {17, 0x2000}, {25, 0x2000}, {28, 0x3000}},
         4},
    };
    return forms;
}

/**
    One effect module taken from the kernel's pools and run through the kind dispatch, with its
    audio inputs and outputs wired as a voice or an effect slot wires them.
*/
class PooledEffect
{
public:
    PooledEffect(const EffectForm& form, const std::vector<std::int16_t>& words, KernelPools& pools)
        : mForm(form), mPools(pools)
    {
        globals.blockPool = &blockPool;
        mRecordStorage = std::make_unique<Record>();
        record = ConstructRecord(form.kind, mRecordStorage->bytes);
        record->kind = std::uint8_t(form.kind);
        record->slot = std::uint8_t(form.slot);
        record->level = ModulesConf::sModuleLevel[form.slot];
        std::vector<std::int16_t> block(words.size() + 7, 0);
        for (std::size_t i = 0; i < words.size(); ++i)
            block[5 + i] = words[i];
        PresetChunkCallbacks::ChunkReader(form.kind)(block.data(), int(words.size()) + 3, record, &globals);
        if (RecordSizeOfKind(form.kind) > sizeof(Record::bytes))
            return;
        module = pools.Get(ModulesConf::sModulePoolsId[form.kind]);
        if (!module)
            return;
        module->Configure(form.kind, record, 0, &globals);

        if (form.kind == kKindRingMod)
        {
            mTrigger.ResetSmall();
            mTrigger.value.i = kTriggerHeld;
            Wire(0, &mTrigger);
        }
        for (int port : form.audioPorts)
        {
            auto source = std::make_unique<LargeAnalogBuffer>();
            *source = LargeAnalogBuffer{};
            source->PostConstruct(&blockPool);
            source->AddConnection();
            Wire(port, source.get());
            mSources.push_back(std::move(source));
        }
        for (int port : form.outputs)
        {
            auto* output = static_cast<LargeAnalogBuffer*>(module->GetOutputBuffer(port));
            output->AddConnection();
            mOutputs.push_back(output->GetData());
        }
    }

    ~PooledEffect()
    {
        if (!module)
            return;
        module->CleanUp();
        mPools.Put(module);
    }

    PooledEffect(const PooledEffect&) = delete;
    PooledEffect& operator=(const PooledEffect&) = delete;

    /** One block with every audio input filled with scale x noise (silence without noise). */
    void Block(TestNoise* noise, float scale = 1.0f)
    {
        for (auto& input : mSources)
        {
            float* samples = input->GetData();
            for (int i = 0; i < kBlockLength; ++i)
                samples[i] = noise ? scale * noise->Next() : 0.0f;
        }
        module->Process(mDescriptors.data(), mBuffers.data(), mCounts);
    }

    bool OutputsFinite() const
    {
        for (const float* output : mOutputs)
            for (int i = 0; i < kBlockLength; ++i)
                if (!std::isfinite(output[i]))
                    return false;
        return true;
    }

    bool OutputsSilent() const
    {
        for (const float* output : mOutputs)
            for (int i = 0; i < kBlockLength; ++i)
                if (output[i] != 0.0f)
                    return false;
        return true;
    }

    double OutputPeak() const
    {
        double peak = 0.0;
        for (const float* output : mOutputs)
            for (int i = 0; i < kBlockLength; ++i)
                peak = std::max(peak, std::fabs(double(output[i])));
        return peak;
    }

    SampleBlockPool blockPool;
    KernelGlobals globals;
    ModuleParameters* record = nullptr;
    ModuleBase* module = nullptr;

private:
    struct Record
    {
        alignas(16) unsigned char bytes[AlignRecord(sizeof(ReservedSmallParameters)) + 4096];
    };

    void Wire(int port, AnalogBuffer* buffer)
    {
        mDescriptors.push_back(ConnectionDescriptor::Make(9, 0, 0, mForm.slot, port, 0x4000, 0, 0));
        mBuffers.push_back(buffer);
        ++mCounts[port];
    }

    const EffectForm& mForm;
    KernelPools& mPools;
    std::unique_ptr<Record> mRecordStorage;
    AnalogBuffer mTrigger{};
    std::vector<std::unique_ptr<LargeAnalogBuffer>> mSources;
    std::vector<float*> mOutputs;
    std::vector<ConnectionDescriptor> mDescriptors;
    std::vector<ConnectionBuffer> mBuffers;
    std::uint8_t mCounts[24] = {};
};

std::vector<std::int16_t> WordsOf(const EffectForm& form)
{
    std::vector<std::int16_t> words(std::size_t(form.length - 3), 0);
    for (const auto& [index, value] : form.words)
        words[std::size_t(index - 3)] = std::int16_t(value);
    return words;
}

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

} // namespace

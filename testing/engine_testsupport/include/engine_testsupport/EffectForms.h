#pragma once
// The effect kinds in the forms they run in (voice inserts and effect-slot hosts), each taken from
// the kernel's pools and driven through the kind dispatch. Shared by the effect tests and the
// effects benchmark.

#include <engine/Common/Connections/ConnectionDescriptor.h>
#include <engine/Common/Kernel/KernelGlobals.h>
#include <engine/Common/Kernel/KernelPools.h>
#include <engine/Common/Parameters/ParameterRecordTypes.h>
#include <engine/Common/SynthModules/ModuleBase.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace talvexsynth
{
class SoftwareKernelProgram;
}

namespace talvexsynth::testing
{

/** A deterministic noise sample in -1 ... 1 (linear congruential). */
class TestNoise
{
public:
    float Next()
    {
        mState = mState * 1664525u + 1013904223u;
        return float(double(mState >> 8) / 8388608.0 - 1.0);
    }

private:
    std::uint32_t mState = 12345u;
};

/** One effect form: its kind, slot, audio ports and the chunk words it runs with. */
struct EffectForm
{
    std::string name;
    int kind;
    int slot;                    ///< a voice slot for inserts, effect slot 35 for the multi-effects
    int length;                  ///< chunk length in words
    std::vector<int> audioPorts; ///< input ports fed with audio (ring modulator: 1)
    std::vector<int> outputs;    ///< output ports read
    std::vector<std::pair<int, int>> words;
    double seconds;              ///< longest tail expected before exact silence

    bool IsInsert() const { return ModulesConf::sModuleLevel[slot] == kLevelVoice; }
};

/** Every effect kind, with the types and qualities of the distortion. */
const std::vector<EffectForm>& Forms();

/** Chunk words 3 ... length - 1 of a form. */
std::vector<std::int16_t> WordsOf(const EffectForm& form);

/**
    Brings an insert form's module into effect line `line` of part 1 through the control side (0:
    mixer to filter 1, 1: filter 2 to VCA), with the form's words; with carrierOnLfo the first
    modulation fader (the LFO's) also moves a ring modulator's carrier.
*/
void InsertIntoLine(SoftwareKernelProgram& state, const EffectForm& form, int line, bool carrierOnLfo = false);

/**
    One effect module taken from the kernel's pools and run through the kind dispatch, with its
    audio inputs and outputs wired as a voice or an effect slot wires them, at a sample rate.
*/
class PooledEffect
{
public:
    PooledEffect(const EffectForm& form, const std::vector<std::int16_t>& words, KernelPools& pools,
                 double sampleRate = 44100.0);
    ~PooledEffect();
    PooledEffect(const PooledEffect&) = delete;
    PooledEffect& operator=(const PooledEffect&) = delete;

    /** One block with every audio input filled with scale x noise (silence without noise). */
    void Block(TestNoise* noise, float scale = 1.0f);
    /** Fills every audio input with source(port index, sample index). */
    template <typename Source>
    void Fill(Source source)
    {
        for (std::size_t k = 0; k < mSources.size(); ++k)
        {
            float* samples = mSources[k]->GetData();
            for (int i = 0; i < kBlockLength; ++i)
                samples[i] = source(int(k), i);
        }
    }
    /** One block on the samples the inputs already hold. */
    void Process() { module->Process(mDescriptors.data(), mBuffers.data(), mCounts); }
    /** The module with its connection walk, for ModuleBase::ProcessGroup. */
    GroupMember Member() const { return {module, mDescriptors.data(), mBuffers.data(), mCounts}; }

    /** The samples of the k-th output read. */
    const float* Output(std::size_t k) const { return mOutputs[k]; }
    bool OutputsFinite() const;
    bool OutputsSilent() const;
    double OutputPeak() const;

    SampleBlockPool blockPool;
    KernelGlobals globals;
    ModuleParameters* record = nullptr;
    ModuleBase* module = nullptr; ///< nullptr when the pool had no free element

private:
    struct Record
    {
        alignas(16) unsigned char bytes[AlignRecord(sizeof(ReservedSmallParameters)) + 4096];
    };

    void Wire(int port, AnalogBuffer* buffer);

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

} // namespace talvexsynth::testing

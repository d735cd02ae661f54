/*
 * Runs a single pooled effect module outside the full engine and splices the same effect into a
 * complete program. Forms() supplies the settings, WordsOf turns one entry into parameter words,
 * and the PooledEffect constructor reads those words into a record, takes a module from the pool
 * and wires its buffers. Block then fills the inputs and processes them, and the output checks
 * look at the block just rendered. InsertIntoLine uses the same table entries but applies them to
 * a program's state as connections and parameters.
 */
#include "engine_testsupport/EffectForms.h"

#include <engine/Common/Parameters/PresetChunkCallbacks.h>
#include <engine/Software/SoftwareKernelProgram.h>

#include <algorithm>
#include <cmath>

namespace talvexsynth::testing
{

const std::vector<EffectForm>& Forms()
{
    // The word pairs use chunk word numbers, which count the three header words. The ring
    // modulator's chunk has 18 words, so its settings may use words 3 to 17, and words not listed
    // stay 0. Its audio enters at port 1 because port 0 takes the key trigger.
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

PooledEffect::PooledEffect(const EffectForm& form, const std::vector<std::int16_t>& words, KernelPools& pools,
                           double sampleRate)
    : mForm(form), mPools(pools)
{
    // Each effect has its own globals and block pool, so effects at different sample rates can
    // exist side by side. Only the module pools are shared with the caller.
    globals.blockPool = &blockPool;
    globals.SetSampleRate(sampleRate);
    mRecordStorage = std::make_unique<Record>();
    record = ConstructRecord(form.kind, mRecordStorage->bytes);
    // Kind, slot and level are set by hand because the header words of the block below stay 0.
    record->kind = std::uint8_t(form.kind);
    record->slot = std::uint8_t(form.slot);
    record->level = ModulesConf::sModuleLevel[form.slot];
    // The 7 extra words are two block words and three header words in front, and two words behind.
    // The 15 parameter words of the ring modulator give a block of 22 words, with parameters from
    // index 5, and the reader is told a length of 15 + 3 = 18.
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
    // The ring modulator also needs a trigger on input 0. It is set to held once, here, and wired
    // before the audio port so that the connections stay in port order.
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
        // The sources are held by pointer so that the address given to Wire stays valid when the
        // vector grows or the ownership moves.
        mSources.push_back(std::move(source));
    }
    // The output pointers are fetched once and reused by all the checks, so the module's output
    // buffers must stay where they are for the life of this object.
    for (int port : form.outputs)
    {
        auto* output = static_cast<LargeAnalogBuffer*>(module->GetOutputBuffer(port));
        output->AddConnection();
        mOutputs.push_back(output->GetData());
    }
}

// The module goes back to the pool it came from, so the pools must outlive this object. Without a
// module there is nothing to return.
PooledEffect::~PooledEffect()
{
    if (!module)
        return;
    module->CleanUp();
    mPools.Put(module);
}

// Without noise the inputs are filled with zeros and scale has no effect, which lets a test listen
// to the tail. With noise, each port draws its own samples, so the two sides of a stereo effect
// differ.
void PooledEffect::Block(TestNoise* noise, float scale)
{
    for (auto& input : mSources)
    {
        float* samples = input->GetData();
        for (int i = 0; i < kBlockLength; ++i)
            samples[i] = noise ? scale * noise->Next() : 0.0f;
    }
    Process();
}

// Without wired outputs this is true, as is OutputsSilent, so a test should first make sure that
// there is a module.
bool PooledEffect::OutputsFinite() const
{
    for (const float* output : mOutputs)
        for (int i = 0; i < kBlockLength; ++i)
            if (!std::isfinite(output[i]))
                return false;
    return true;
}

// The comparison is exact: -0.0 counts as silent, but the smallest denormal or a NaN does not.
bool PooledEffect::OutputsSilent() const
{
    for (const float* output : mOutputs)
        for (int i = 0; i < kBlockLength; ++i)
            if (output[i] != 0.0f)
                return false;
    return true;
}

// A NaN never replaces the peak, because std::max keeps its first argument when the comparison
// fails. Only OutputsFinite reveals one.
double PooledEffect::OutputPeak() const
{
    double peak = 0.0;
    for (const float* output : mOutputs)
        for (int i = 0; i < kBlockLength; ++i)
            peak = std::max(peak, std::fabs(double(output[i])));
    return peak;
}

// Descriptor and buffer are appended together, so equal indices belong to the same connection.
// Slot 9 is entered as the source for every input, the trigger included; the signal comes from the
// buffer given here.
void PooledEffect::Wire(int port, AnalogBuffer* buffer)
{
    mDescriptors.push_back(ConnectionDescriptor::Make(9, 0, 0, mForm.slot, port, 0x4000, 0, 0));
    mBuffers.push_back(buffer);
    ++mCounts[port];
}

// Drops the three header words: word 7 of the form lands at index 4, and a length of 17 gives 14
// words.
std::vector<std::int16_t> WordsOf(const EffectForm& form)
{
    std::vector<std::int16_t> words(std::size_t(form.length - 3), 0);
    for (const auto& [index, value] : form.words)
        words[std::size_t(index - 3)] = std::int16_t(value);
    return words;
}

void InsertIntoLine(SoftwareKernelProgram& state, const EffectForm& form, int line, bool carrierOnLfo)
{
    const unsigned from = line == 0 ? 9 : 5;
    const unsigned to = line == 0 ? 4 : 8;
    const unsigned slot = unsigned(form.slot + line);
    const bool ringMod = form.kind == kKindRingMod;
    state.removeConnection(1, from, 0, 0, to, 0);
    state.addConnection(1, from, 0, 0, slot, ringMod ? 1 : 0, 16384, 0, 0);
    state.addConnection(1, slot, 0, 0, to, 0, 16384, 0, 0);
    if (ringMod)
        state.addConnection(1, 0, 0, 0, slot, 0, 16384, 0, 0); // the key trigger
    if (ringMod && carrierOnLfo)
        state.addConnection(1, 29, 0, 0, slot, 3, 16384, 0, 0); // the LFO on the carrier's frequency
    // setParameter gets the chunk word number as it stands in the form, without the subtraction of
    // 3 that WordsOf makes.
    for (const auto& [word, value] : form.words)
        state.setParameter(1, int(slot), word, value);
}

} // namespace talvexsynth::testing

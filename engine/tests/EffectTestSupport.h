#pragma once
// Helpers of the effect tests: chunk words, test signals and block-by-block runs of one module.

#include "engine_testsupport/EffectForms.h"
#include "ModuleRig.h"

#include <Common/SynthModules/CRingMod.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace talvexsynth::testing
{

/** Chunk words 3 ... length - 1 (length counts the three header words): 0 except the given ones. */
inline std::vector<std::int16_t> ChunkWords(int length, std::initializer_list<std::pair<int, int>> words)
{
    std::vector<std::int16_t> result(std::size_t(length - 3), 0);
    for (const auto& [index, value] : words)
        result[std::size_t(index - 3)] = std::int16_t(value);
    return result;
}

/** words with some of them replaced (word index, value). */
inline std::vector<std::int16_t> Override(std::vector<std::int16_t> words,
                                          std::initializer_list<std::pair<int, int>> replaced)
{
    for (const auto& [index, value] : replaced)
        words[std::size_t(index - 3)] = std::int16_t(value);
    return words;
}

/** A module configured from chunk words, with audio on input 0 and output 0 read. */
template <typename M, typename R>
struct MonoEffectRig : ModuleRig<M, R>
{
    template <typename Reader>
    MonoEffectRig(int kind, int slot, Reader reader, std::vector<std::int16_t> words, double rate = 44100.0)
        : ModuleRig<M, R>(kind, slot)
    {
        this->globals.SetSampleRate(rate);
        this->Chunk(reader, std::move(words));
        this->Configure();
        input = this->AddAudio(0);
        output = this->Connect(0);
    }
    float* input;
    float* output;
};

/** A module configured from chunk words, with audio on inputs 0 and 1 and outputs 0 and 1 read. */
template <typename M, typename R>
struct StereoEffectRig : ModuleRig<M, R>
{
    template <typename Reader>
    StereoEffectRig(int kind, int slot, Reader reader, std::vector<std::int16_t> words, double rate = 44100.0)
        : ModuleRig<M, R>(kind, slot)
    {
        this->globals.SetSampleRate(rate);
        this->Chunk(reader, std::move(words));
        this->Configure();
        inputs = {this->AddAudio(0), this->AddAudio(1)};
        outputs = {this->Connect(0), this->Connect(1)};
    }
    std::vector<float*> inputs;
    std::vector<float*> outputs;
};

/** Display value and unit reported by a value reader. */
struct Reported
{
    float display = -12345.0f;
    int unit = -1;
};

template <typename Reader, typename Record>
Reported Report(Reader reader, Record& record, int parameter, int word, KernelGlobals* globals = nullptr)
{
    Reported r;
    reader(std::int16_t(word), parameter, r.display, r.unit, &record, globals);
    return r;
}

/** Reads a chunk (words 3 onwards) into a record, as the rig does. */
template <typename Reader, typename Record>
void ReadChunk(Reader reader, Record& record, const std::vector<std::int16_t>& words)
{
    std::vector<std::int16_t> block(words.size() + 7, 0);
    for (std::size_t i = 0; i < words.size(); ++i)
        block[5 + i] = words[i];
    reader(block.data(), int(words.size()) + 3, &record, nullptr);
}

constexpr double kTestRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;

inline float SineAt(double amplitude, double frequency, long n, double rate = kTestRate)
{
    return float(amplitude * std::sin(2.0 * kPi * frequency * double(n) / rate));
}

constexpr int kRingModSlot = 10;

/** The ring modulator from chunk words at a rate: the key trigger held, audio on input 1 (and 2 when external). */
struct RingModRig : ModuleRig<CRingMod, RingModParameters>
{
    explicit RingModRig(std::vector<std::int16_t> words, bool external = false, double rate = kTestRate)
        : ModuleRig(kKindRingMod, kRingModSlot)
    {
        globals.SetSampleRate(rate);
        Chunk(&RingModPresetChunk, std::move(words));
        Configure();
        AddTrigger(0, kTriggerHeld);
        inputs.push_back(AddAudio(1));
        if (external)
            inputs.push_back(AddAudio(2));
        output = Connect(0);
    }
    std::vector<float*> inputs;
    float* output;
};

/** Pure ring modulation (amount 0.2 centres the carrier), fully wet at unity level. */
inline std::vector<std::int16_t> RingWords(int frequencyWord, std::initializer_list<std::pair<int, int>> more = {})
{
    return Override(ChunkWords(18, {{7, frequencyWord}, {8, 13107}, {15, 0x4000}, {16, 12288}}), more);
}

/**
    Runs blocks through a rig whose audio inputs and connected outputs are given: the source
    fills each input sample by (port, sample index), every output sample is appended to its
    track.
*/
template <typename Rig>
class EffectRun
{
public:
    EffectRun(Rig& rig, std::vector<float*> inputs, std::vector<float*> outputs)
        : mRig(rig), mInputs(std::move(inputs)), mOutputs(std::move(outputs)), tracks(mOutputs.size())
    {
    }

    void Blocks(int count, const std::function<float(int, long)>& source)
    {
        for (int b = 0; b < count; ++b)
        {
            for (std::size_t port = 0; port < mInputs.size(); ++port)
                for (int i = 0; i < kBlockLength; ++i)
                    mInputs[port][i] = source(int(port), mSample + i);
            mRig.Process();
            for (std::size_t k = 0; k < mOutputs.size(); ++k)
                tracks[k].insert(tracks[k].end(), mOutputs[k], mOutputs[k] + kBlockLength);
            mSample += kBlockLength;
        }
    }

    void Silence(int count)
    {
        Blocks(count, [](int, long) { return 0.0f; });
    }

    long Sample() const { return mSample; }

private:
    Rig& mRig;
    std::vector<float*> mInputs;
    std::vector<float*> mOutputs;
    long mSample = 0;

public:
    std::vector<std::vector<float>> tracks;
};

/**
    A tail of a rig at rate: every input fed 0.5 x noise for fed seconds, then silence for silent
    seconds. The run's tracks, and in quiet the sample where the silence begins.
*/
template <typename Rig>
std::vector<std::vector<float>> NoiseThenSilence(Rig& rig, double rate, double fed, double silent, std::size_t& quiet)
{
    EffectRun<Rig> run(rig, rig.inputs, rig.outputs);
    TestNoise noise;
    const double blocksPerSecond = rate / kBlockLength;
    run.Blocks(int(fed * blocksPerSecond), [&](int, long) { return 0.5f * noise.Next(); });
    quiet = run.tracks[0].size();
    run.Silence(int(silent * blocksPerSecond));
    return run.tracks;
}

/** Steady-state amplitude (peak of the absolute value) of samples from begin on. */
inline double PeakFrom(const std::vector<float>& samples, std::size_t begin)
{
    double peak = 0.0;
    for (std::size_t i = begin; i < samples.size(); ++i)
        peak = std::max(peak, std::fabs(double(samples[i])));
    return peak;
}

/** Success when every sample of track is input(n) x gain (within 1e-6). */
inline ::testing::AssertionResult IsScaledInput(const std::vector<float>& track, const std::function<float(long)>& input,
                                                double gain)
{
    for (std::size_t n = 0; n < track.size(); ++n)
    {
        const double expected = double(input(long(n))) * gain;
        if (std::fabs(double(track[n]) - expected) > 1e-6)
            return ::testing::AssertionFailure() << "sample " << n << ": " << track[n] << " instead of " << expected;
    }
    return ::testing::AssertionSuccess();
}

/** Index of the first sample that is not exactly 0, or -1. */
inline long FirstNonZero(const std::vector<float>& samples)
{
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (samples[i] != 0.0f)
            return long(i);
    return -1;
}

} // namespace talvexsynth::testing

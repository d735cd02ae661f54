// The cost the rebuffering layer adds around a renderer: host calls of several lengths, with
// and without parameter packets, against the renderer called directly once per 32-frame block.
#include <benchmark/benchmark.h>

#include "processor_core/IHighLevelProcessor.h"

#include <vector>

using namespace Brivant::Processor;

namespace
{
/** Writes a ramp scaled by parameter 0: cheap, so that the layer's cost shows. */
class LightProcessor : public IHighLevelProcessor<0, 2, 32>
{
public:
    uint32_t GetParametersNumber() const override { return 8; }
    bool SetUpProcessing(const SetUp&) override { return true; }
    // Writes the gain for whatever index is asked and leaves the verdict to the return value:
    // index 8 or above gives false, yet value has been overwritten.
    bool GetParameter(uint32_t index, float& value) const override
    {
        value = mGain;
        return index < 8;
    }
    // Index 0 sets the gain; other indices are accepted and dropped, so the caller still sees
    // true.
    bool SetParameter(uint32_t index, float value) override
    {
        if (index == 0)
            mGain = value;
        return true;
    }
    bool GetParameterInfo(uint32_t, ParamInfo&) const override { return false; }
    void ProcessReplacing(float**, float** outputs, int32_t frames, const ProcessContext&) override
    {
        // Works on local copies because writes through the float outputs could alias the float
        // members, forcing a reload for each sample. The phase goes back once, after the loop, so
        // the ramp continues in the next call.
        float phase = mPhase;
        const float gain = mGain;
        for (int32_t i = 0; i < frames; ++i)
        {
            phase += 0.001f;
            outputs[0][i] = phase * gain;
            outputs[1][i] = -phase * gain;
        }
        mPhase = phase;
    }

private:
    float mGain = 0.5f;
    float mPhase = 0.0f;
};

void Direct(benchmark::State& state)
{
    LightProcessor processor;
    std::vector<float> left(32), right(32);
    float* outputs[2] = {left.data(), right.data()};
    const ProcessContext context;
    for (auto _ : state)
    {
        processor.ProcessReplacing(nullptr, outputs, 32, context);
        benchmark::DoNotOptimize(left.data());
    }
    state.SetItemsProcessed(state.iterations());
    // Rate plus invert yields elapsed seconds per block: 1,000,000 iterations in 0.02 s give
    // 20e-9.
    state.counters["ns/block"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Rebuffered(benchmark::State& state)
{
    const int32_t frames = static_cast<int32_t>(state.range(0));
    const int packets = static_cast<int>(state.range(1));
    LightProcessor processor;
    processor.Init(nullptr);
    std::vector<float> left(frames), right(frames);
    float* outputs[2] = {left.data(), right.data()};
    std::vector<ParameterPacket> parameters;
    // Spreads the offsets evenly over the call: 16 packets in 512 frames land at 0, 32, ... 480,
    // and in 32 frames at 0, 2, ... 30. Their value equals the default gain, so the samples stay
    // the same with or without packets.
    for (int i = 0; i < packets; ++i)
        parameters.push_back({0, i * frames / (packets > 0 ? packets : 1), 0.5f});

    ProcessData data;
    data.outputs = outputs;
    data.numOutputs = 2;
    data.numSamples = frames;
    data.parametersIn = {static_cast<uint32_t>(parameters.size()), parameters.data()};
    for (auto _ : state)
    {
        processor.Process(data);
        benchmark::DoNotOptimize(left.data());
    }
    // Converts host calls to 32-frame blocks so the figure compares with Direct: a 40-frame call
    // counts as 1.25 blocks, a 512-frame call as 16.
    const double blocks = static_cast<double>(state.iterations()) * frames / 32.0;
    state.counters["ns/block"] =
        benchmark::Counter(blocks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(Direct)->Unit(benchmark::kNanosecond);
// 40 is no multiple of 32, so call and block boundaries drift apart and meet again after 160
// frames, which is 4 calls or 5 blocks.
BENCHMARK(Rebuffered)
    ->ArgNames({"frames", "packets"})
    ->Args({32, 0})
    ->Args({40, 0})
    ->Args({512, 0})
    ->Args({32, 16})
    ->Args({512, 16})
    ->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();

// Hands arbitrary bytes to the processor as a saved state, then reads every parameter, renders one
// block and reads every parameter again, as the conversion program does with each legacy program.
#include <processor_instrument/TalvexSynthProcessor.h>

#include <cstdint>
#include <cstdio>

namespace
{
/** One processor for the whole run, never destroyed (so nothing races JUCE's own statics at exit). */
Brivant::Processor::TalvexSynthProcessor& Processor()
{
    static auto* processor = [] {
        auto* created = new Brivant::Processor::TalvexSynthProcessor();
        created->Init(nullptr);
        return created;
    }();
    return *processor;
}

void ReadAll(const Brivant::Processor::IProcessor& processor)
{
    float value = 0.0f;
    for (uint32_t i = 0; i < Brivant::Processor::TalvexSynthProcessor::kNumParameters; ++i)
        processor.GetParameter(i, value);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The engine and the chunk reader report on standard output.
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Brivant::Processor::TalvexSynthProcessor& processor = Processor();
    processor.SetState(data, size);
    ReadAll(processor);
    float left[32] = {};
    float right[32] = {};
    float* outputs[2] = {left, right};
    Brivant::Processor::ProcessData block;
    block.outputs = outputs;
    block.numOutputs = 2;
    block.numSamples = 32;
    processor.Process(block);
    ReadAll(processor);
    return 0;
}

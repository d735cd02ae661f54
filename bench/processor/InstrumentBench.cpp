// The instrument through its shared library: states decoded per second (set a state, read every
// parameter, render one 32-frame block), the cost of a block with 16 held voices through the
// processor interface against the bare kernel, the blocks right after a state load and after an
// effect type change against a steady block, and the memory a processor takes.

#include <processor_interface/IProcessorFactory.h>

#include <engine/Software/TalvexKernelProgram.h>
#include <engine/Software/TalvexSynthKernel.h>

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Brivant::Processor;

namespace
{
constexpr uint32_t kParameters = 1158;
constexpr int kVoices = 16;

/** The library opened once for the whole run. */
IProcessorFactory& Factory()
{
    static IProcessorFactory* factory = [] {
        void* handle = dlopen(PROCESSOR_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        auto entry = handle ? reinterpret_cast<GetProcessorFactoryFunction>(dlsym(handle, kGetProcessorFactoryName))
                            : nullptr;
        return entry ? entry() : nullptr;
    }();
    return *factory;
}

std::unique_ptr<IProcessor> NewProcessor()
{
    std::unique_ptr<IProcessor> processor(Factory().CreateProcessor());
    processor->Init(nullptr);
    SetUp setup;
    processor->SetUpProcessing(setup);
    return processor;
}

/** Two 32-frame channels and the packets of one Process call. */
struct Block
{
    float left[32] = {};
    float right[32] = {};
    float* outputs[2] = {left, right};
    std::vector<MIDIPacket> midi;

    const ProcessData& Data()
    {
        data = ProcessData{};
        data.outputs = outputs;
        data.numOutputs = 2;
        data.numSamples = 32;
        data.midiIn = {uint32_t(midi.size()), midi.data()};
        return data;
    }
    ProcessData data;
};

float ReadAll(const IProcessor& processor)
{
    float sum = 0.0f;
    for (uint32_t i = 0; i < kParameters; ++i)
    {
        float value = 0.0f;
        processor.GetParameter(i, value);
        sum += value;
    }
    return sum;
}

std::vector<uint8_t> StateOf(const IProcessor& processor)
{
    size_t size = 0;
    processor.GetState(nullptr, size);
    std::vector<uint8_t> blob(size);
    processor.GetState(blob.data(), size);
    return blob;
}

MIDIPacket NotePacket(uint8_t status, uint8_t key, uint8_t velocity)
{
    MIDIPacket note;
    note.midiData[0] = status;
    note.midiData[1] = key;
    note.midiData[2] = velocity;
    note.length = 3;
    return note;
}

long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

void BM_StatesDecoded(benchmark::State& state)
{
    std::vector<std::vector<uint8_t>> blobs;
    std::mt19937 random(77);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (int b = 0; b < 16; ++b)
    {
        auto source = NewProcessor();
        for (uint32_t i = 0; i < 1011; ++i)
            source->SetParameter(i, value(random));
        blobs.push_back(StateOf(*source));
    }
    auto processor = NewProcessor();
    Block block;
    size_t n = 0;
    for (auto _ : state)
    {
        const std::vector<uint8_t>& blob = blobs[n++ % blobs.size()];
        if (!processor->SetState(blob.data(), blob.size()))
        {
            state.SkipWithError("a state was refused");
            return;
        }
        benchmark::DoNotOptimize(ReadAll(*processor));
        processor->Process(block.Data());
        benchmark::DoNotOptimize(block.left[0]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["states_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

/** The bare kernel and its control side, as the processor builds them, with the same voices. */
struct BareKernel
{
    BareKernel()
    {
        kernel = std::make_unique<talvexsynth::TalvexSynthKernel>();
        kernel->PostConstruct();
        kernel->prepareToPlay(44100.0, 32);
        program = std::make_unique<talvexsynth::TalvexKernelProgram>(*kernel);
        program->InitializeDefault();
        program->SetMaxPoly(32);
        Render();
        for (int v = 0; v < kVoices; ++v)
            kernel->processMidiNoteEvent(0x90, 36 + 2 * v, 100);
    }
    void Render()
    {
        float* outputs[2] = {left, right};
        kernel->processAudio(0, nullptr, 2, outputs, 32);
    }
    std::unique_ptr<talvexsynth::TalvexSynthKernel> kernel;
    std::unique_ptr<talvexsynth::TalvexKernelProgram> program;
    float left[32] = {};
    float right[32] = {};
};

void BM_SixteenVoicesInterfaceAgainstKernel(benchmark::State& state)
{
    BareKernel bare;
    auto processor = NewProcessor();
    processor->SetParameter(1010, 1.0f); // 32 voices, as the bare kernel
    Block block;
    block.Data();
    processor->Process(block.Data());
    for (int v = 0; v < kVoices; ++v)
        block.midi.push_back(NotePacket(0x90, uint8_t(36 + 2 * v), 100));
    processor->Process(block.Data());
    block.midi.clear();
    for (int b = 0; b < 200; ++b) // past the attacks
    {
        bare.Render();
        processor->Process(block.Data());
    }

    // Blocks of both alternate, so that both see the same load of the machine.
    using Clock = std::chrono::steady_clock;
    Clock::duration kernelTime{};
    Clock::duration interfaceTime{};
    double energy = 0.0;
    for (auto _ : state)
    {
        const auto a = Clock::now();
        bare.Render();
        const auto b = Clock::now();
        processor->Process(block.Data());
        const auto c = Clock::now();
        kernelTime += b - a;
        interfaceTime += c - b;
        energy += double(block.left[7]) * block.left[7] + double(bare.left[7]) * bare.left[7];
    }
    benchmark::DoNotOptimize(energy);
    const double blocks = double(state.iterations());
    const double kernelUs = std::chrono::duration<double, std::micro>(kernelTime).count() / blocks;
    const double interfaceUs = std::chrono::duration<double, std::micro>(interfaceTime).count() / blocks;
    state.counters["kernel_us_per_block"] = kernelUs;
    state.counters["interface_us_per_block"] = interfaceUs;
    state.counters["overhead_percent"] = 100.0 * (interfaceUs - kernelUs) / kernelUs;
}

/** Microseconds of one Process call. */
double TimedProcess(IProcessor& processor, Block& block)
{
    const auto start = std::chrono::steady_clock::now();
    processor.Process(block.Data());
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

/**
    32-frame blocks with four held notes: steady, and the eight after a state load (which releases
    the notes), after a state load with the notes struck again in the first block, and after a
    change of the first global effect's type. A state holds a delay and a reverb as global effects
    and a chorus in part 1's first effect line; the loads alternate two such states and the changes
    alternate delay and reverb. For each: the median of the first block after it and the worst of
    all blocks after it, beside the median and the worst of the steady blocks (the worst steady
    block shows what the machine adds). The budget of a block is 32 / 44100 s = 725.6 us.
*/
void BM_BlocksAfterStateLoadAndEffectChange(benchmark::State& state)
{
    std::vector<std::vector<uint8_t>> states;
    for (float chorusDepth : {0.3f, 0.7f})
    {
        auto source = NewProcessor();
        source->SetParameter(980, 0.5f);  // delay
        source->SetParameter(995, 0.75f); // reverb
        source->SetParameter(249, 0.2f);  // chorus in part 1's first line
        source->SetParameter(55, chorusDepth);
        states.push_back(StateOf(*source));
    }
    auto processor = NewProcessor();
    processor->SetState(states[0].data(), states[0].size());
    Block block;
    auto notes = [&](uint8_t status) {
        block.midi.clear();
        for (uint8_t key : {48, 55, 60, 64})
            block.midi.push_back(NotePacket(status, key, status == 0x90 ? 100 : 0));
    };

    /** The first block and the worst block after each change of one kind. */
    struct After
    {
        std::vector<double> first;
        double worst = 0.0;

        void Measure(IProcessor& processor, Block& block)
        {
            for (int b = 0; b < 8; ++b)
            {
                const double us = TimedProcess(processor, block);
                if (b == 0)
                    first.push_back(us);
                worst = std::max(worst, us);
                block.midi.clear();
            }
        }
    };
    std::vector<double> steady;
    After load;
    After loadAndNotes;
    After change;
    auto strikeAfresh = [&] {
        notes(0x80);
        processor->Process(block.Data());
        notes(0x90);
        processor->Process(block.Data());
        block.midi.clear();
        for (int b = 0; b < 200; ++b) // past the attacks
            processor->Process(block.Data());
    };
    size_t n = 0;
    for (auto _ : state)
    {
        strikeAfresh();
        for (int b = 0; b < 64; ++b)
            steady.push_back(TimedProcess(*processor, block));

        const std::vector<uint8_t>& first = states[++n % states.size()];
        processor->SetState(first.data(), first.size());
        load.Measure(*processor, block);

        strikeAfresh();
        const std::vector<uint8_t>& second = states[++n % states.size()];
        processor->SetState(second.data(), second.size());
        notes(0x90);
        loadAndNotes.Measure(*processor, block);

        for (int b = 0; b < 64; ++b)
            processor->Process(block.Data());
        processor->SetParameter(980, n % 4 == 0 ? 0.5f : 0.75f);
        change.Measure(*processor, block);
    }
    const double steadyUs = Median(steady);
    state.counters["steady_us"] = steadyUs;
    state.counters["steady_worst_us"] = *std::max_element(steady.begin(), steady.end());
    auto report = [&](const std::string& name, const After& after) {
        state.counters[name + "_first_us"] = Median(after.first);
        state.counters[name + "_first_ratio"] = Median(after.first) / steadyUs;
        state.counters[name + "_worst_us"] = after.worst;
        state.counters[name + "_worst_ratio"] = after.worst / steadyUs;
    };
    report("load", load);
    report("load_notes", loadAndNotes);
    report("change", change);
    state.counters["budget_us"] = 32.0e6 / 44100.0;
}

void BM_ProcessorMemory(benchmark::State& state)
{
    for (auto _ : state)
    {
        const long start = ResidentKilobytes();
        Factory();
        const long loaded = ResidentKilobytes();
        auto processor = NewProcessor();
        const long created = ResidentKilobytes();
        BareKernel bare;
        const long kernel = ResidentKilobytes();
        state.counters["library_kb"] = double(loaded - start);
        state.counters["processor_kb"] = double(created - loaded);
        state.counters["rss_after_creation_kb"] = double(created);
        state.counters["bare_kernel_kb"] = double(kernel - created);
    }
}
} // namespace

BENCHMARK(BM_ProcessorMemory)->Iterations(1);
BENCHMARK(BM_StatesDecoded)->MinTime(2.0);
BENCHMARK(BM_SixteenVoicesInterfaceAgainstKernel)->MinTime(4.0);
BENCHMARK(BM_BlocksAfterStateLoadAndEffectChange)->Iterations(300);

BENCHMARK_MAIN();

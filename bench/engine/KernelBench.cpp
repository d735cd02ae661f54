// Renders the default program with held voices at 44.1 kHz: microseconds per 32-sample block and
// the share of the 725.6 µs that a block lasts in real time.

#include <engine/Common/Kernel/HostClock.h>
#include <engine/Software/TalvexKernelProgram.h>
#include <engine/Software/TalvexSynthKernel.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using namespace talvexsynth;

namespace
{
constexpr double kBlockBudgetMicroseconds = 32.0 / 44100.0 * 1e6; // 725.6

// Construction does the whole setup in order: kernel prepared, program initialised on it, notes
// started. No note off is sent afterwards, so the keys stay held for as long as the caller
// renders.
struct Instrument
{
    explicit Instrument(int voices)
    {
        kernel = std::make_unique<TalvexSynthKernel>();
        kernel->PostConstruct();
        kernel->prepareToPlay(44100.0, 32);
        state = std::make_unique<TalvexKernelProgram>(*kernel);
        state->InitializeDefault();
        state->SetMaxPoly(32); // the default program's header allows 8 voices
        Render();
        // Keys lie two semitones apart from 36, so each note has its own key; the 32nd is 36 + 2 *
        // 31 = 98, within MIDI's limit of 127.
        for (int v = 0; v < voices; ++v)
            kernel->processMidiNoteEvent(0x90, 36 + 2 * v, 100);
        // 200 blocks of 32 samples are 6400 samples, about 145 ms.
        for (int b = 0; b < 200; ++b) // past the attacks
            Render();
    }

    void Render()
    {
        float* outputs[2] = {left, right};
        kernel->processAudio(0, nullptr, 2, outputs, 32);
    }

    int Sounding() const
    {
        int n = 0;
        for (int v = 0; v < kNumVoices; ++v)
            n += kernel->VoiceAt(v).GetState() == Voice::kOn ? 1 : 0;
        return n;
    }

    // Declared before the program that is built on it, so the kernel is destroyed last.
    std::unique_ptr<TalvexSynthKernel> kernel;
    std::unique_ptr<TalvexKernelProgram> state;
    float left[32] = {};
    float right[32] = {};
};

void BM_DefaultProgramBlock(benchmark::State& state)
{
    const int voices = int(state.range(0));
    Instrument instrument(voices);
    // A wrong count ends the row before the timed loop, since its figures would stand for another
    // load than the label says.
    if (instrument.Sounding() != voices)
    {
        state.SkipWithError("not every voice sounds");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        instrument.Render();
        benchmark::DoNotOptimize(instrument.left[0]);
    }
    const double elapsed = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    const double perBlock = elapsed / double(state.iterations());
    state.counters["us_per_block"] = perBlock;
    // For example, 72.56 µs per block gives 10 percent.
    state.counters["budget_percent"] = 100.0 * perBlock / kBlockBudgetMicroseconds;
    state.counters["voices"] = voices;
}
} // namespace

BENCHMARK(BM_DefaultProgramBlock)->Arg(1)->Arg(8)->Arg(16)->Arg(32)->MinTime(2.0);

BENCHMARK_MAIN();

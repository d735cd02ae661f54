// One analog voice (two oscillators, mixer, ladder filter, two envelopes, VCA) rendered for 10 s
// of audio at 44.1 kHz: nanoseconds per voice-sample and the share of the real-time budget.

#include "engine_testsupport/EngineHarness.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{

constexpr double kSampleRate = 44100.0;
constexpr int kSeconds = 10;
constexpr int kBlocks = int(kSampleRate * kSeconds / kBlockLength);

/** Renders the voice for 10 s; the note is retriggered every second so that every stage runs. */
void RenderTenSeconds(EngineHarness& h)
{
    for (int block = 0; block < kBlocks; ++block)
    {
        const int inSecond = block % 1378;
        if (inSecond == 0)
            h.ProgramAt(0).AssignVoices(48, 100);
        else if (inSecond == 1000)
            h.ProgramAt(0).PolyNoteOffEvent(48);
        h.RenderBlock();
    }
}

void OneVoiceTenSeconds(benchmark::State& state)
{
    EngineHarness h;
    h.SendAnalogVoice(0);
    h.Configure(0);
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        RenderTenSeconds(h);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(h.accumulation[0][0][0][0]);
    }
    const double samples = double(state.iterations()) * kBlocks * kBlockLength;
    const double nsPerSample = seconds * 1e9 / samples;
    state.counters["ns_per_voice_sample"] = nsPerSample;
    state.counters["realtime_share_percent"] = nsPerSample * kSampleRate / 1e7;
    std::printf("one voice: %.1f ns per voice-sample, %.3f %% of the real-time budget at 44.1 kHz\n", nsPerSample,
                nsPerSample * kSampleRate / 1e7);
}

} // namespace

BENCHMARK(OneVoiceTenSeconds)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();

// The effects section at 44.1 kHz: each voice insert effect on 8 voices, each multi-effect in one
// slot, and the costliest section (8 voices with the two costliest inserts, both effect slots with
// the two costliest multi-effects), as shares of one core's real-time budget.

#include "EffectForms.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{

constexpr double kSampleRate = 44100.0;
constexpr int kVoices = 8;
constexpr int kBlocks = int(kSampleRate * 10.0 / kBlockLength); // 10 s of audio
constexpr double kBlockSeconds = kBlockLength / kSampleRate;

/** Measured share of the real-time budget per form, in percent. */
std::map<std::string, double>& Shares()
{
    static std::map<std::string, double> shares;
    return shares;
}

/** Renders 10 s through every effect each iteration; returns the percent of one core. */
double Measure(benchmark::State& state, std::vector<std::unique_ptr<PooledEffect>>& effects)
{
    TestNoise noise;
    for (auto& effect : effects)
        effect->Block(&noise); // inputs hold noise from here on
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int block = 0; block < kBlocks; ++block)
            for (auto& effect : effects)
                effect->Process();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(effects.front()->OutputPeak());
    }
    const double percent = seconds / (double(state.iterations()) * kBlocks * kBlockSeconds) * 100.0;
    state.counters["core_percent"] = percent;
    return percent;
}

void EffectRow(benchmark::State& state, const EffectForm* form)
{
    KernelPools pools;
    pools.CreatePools();
    std::vector<std::unique_ptr<PooledEffect>> effects;
    const int copies = form->IsInsert() ? kVoices : 1;
    for (int i = 0; i < copies; ++i)
        effects.push_back(std::make_unique<PooledEffect>(*form, WordsOf(*form), pools));
    const double percent = Measure(state, effects);
    Shares()[form->name] = percent;
    std::printf("%-20s %s: %.3f %% of one core\n", form->name.c_str(),
                form->IsInsert() ? "on 8 voices" : "in one slot", percent);
}

/** The two costliest forms of one side (inserts or multi-effects) measured so far. */
std::vector<const EffectForm*> Costliest(bool inserts)
{
    std::vector<const EffectForm*> forms;
    for (const EffectForm& form : Forms())
        if (form.IsInsert() == inserts && Shares().count(form.name))
            forms.push_back(&form);
    std::sort(forms.begin(), forms.end(),
              [](const EffectForm* a, const EffectForm* b) { return Shares()[a->name] > Shares()[b->name]; });
    if (forms.size() > 2)
        forms.resize(2);
    return forms;
}

void CostliestSection(benchmark::State& state)
{
    KernelPools pools;
    pools.CreatePools();
    std::vector<std::unique_ptr<PooledEffect>> effects;
    std::string names;
    for (bool inserts : {true, false})
        for (const EffectForm* form : Costliest(inserts))
        {
            names += (names.empty() ? "" : ", ") + form->name;
            for (int i = 0; i < (inserts ? kVoices : 1); ++i)
                effects.push_back(std::make_unique<PooledEffect>(*form, WordsOf(*form), pools));
        }
    const double percent = Measure(state, effects);
    std::printf("costliest section (%s): %.3f %% of one core (target below 3 %%)\n", names.c_str(), percent);
}

const int sRegistered = [] {
    for (const EffectForm& form : Forms())
        benchmark::RegisterBenchmark(("Effect/" + form.name).c_str(), &EffectRow, &form)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    benchmark::RegisterBenchmark("Effect/costliest section", &CostliestSection)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    return 0;
}();

} // namespace

BENCHMARK_MAIN();

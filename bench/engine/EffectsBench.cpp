// The effects section at 44.1 kHz, as shares of one core's real-time budget.
// Module rows: each voice insert effect on 8 voices (processed as one group, as the kernel runs a
// program's voices), each multi-effect in one slot, and the costliest section (8 voices with the
// two costliest inserts, both effect slots with the two costliest multi-effects).
// Kernel rows: the default program with 8 held voices, one insert in effect line 1 of part 1 or one
// multi-effect (the control side's default settings) in effect slot 1; the figure is the block
// time beyond the same program without effects. Two rows hold 32 voices with a ring modulator on
// both lines, their carriers still or swept by the LFO (a new carrier step every block).

#include "engine_testsupport/EffectForms.h"

#include <engine/Common/Effects/CEffect.h>
#include <engine/Common/Kernel/HostClock.h>
#include <engine/Software/TalvexKernelProgram.h>
#include <engine/Software/TalvexSynthKernel.h>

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

/**
    Effects as the kernel runs them: the inserts of one form on 8 voices as one group (the voices
    of a program process together), a multi-effect alone.
*/
using EffectGroups = std::vector<std::vector<std::unique_ptr<PooledEffect>>>;

/** Renders 10 s through every effect each iteration; returns the percent of one core. */
double Measure(benchmark::State& state, EffectGroups& groups)
{
    TestNoise noise;
    std::vector<std::vector<GroupMember>> members;
    for (auto& group : groups)
    {
        members.emplace_back();
        for (auto& effect : group)
        {
            effect->Block(&noise); // inputs hold noise from here on
            members.back().push_back(effect->Member());
        }
    }
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int block = 0; block < kBlocks; ++block)
            for (const auto& group : members)
                ModuleBase::ProcessGroup(group.data(), int(group.size()));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(groups.front().front()->OutputPeak());
    }
    const double percent = seconds / (double(state.iterations()) * kBlocks * kBlockSeconds) * 100.0;
    state.counters["core_percent"] = percent;
    return percent;
}

/** The form's module on 8 voices (an insert) or in one slot. */
std::vector<std::unique_ptr<PooledEffect>> Copies(const EffectForm& form, KernelPools& pools)
{
    std::vector<std::unique_ptr<PooledEffect>> effects;
    for (int i = 0; i < (form.IsInsert() ? kVoices : 1); ++i)
        effects.push_back(std::make_unique<PooledEffect>(form, WordsOf(form), pools));
    return effects;
}

void EffectRow(benchmark::State& state, const EffectForm* form)
{
    KernelPools pools;
    pools.CreatePools();
    EffectGroups groups;
    groups.push_back(Copies(*form, pools));
    const double percent = Measure(state, groups);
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
    EffectGroups groups;
    std::string names;
    for (bool inserts : {true, false})
        for (const EffectForm* form : Costliest(inserts))
        {
            names += (names.empty() ? "" : ", ") + form->name;
            groups.push_back(Copies(*form, pools));
        }
    const double percent = Measure(state, groups);
    std::printf("costliest section (%s): %.3f %% of one core (target below 3 %%)\n", names.c_str(), percent);
}

// ---------------------------------------------------------------------------------------------
// Kernel rows

/** The default program with held voices (8 unless given), an optional insert on each effect line of
    part 1 and an optional multi-effect kind (control-side numbering, 0 none) in each of the two
    effect slots; with carriersOnLfo the LFO modulates the frequency of every ring modulator. */
struct Instrument
{
    Instrument(const EffectForm* line1, const EffectForm* line2, int slot1Kind, int slot2Kind, int voices = kVoices,
               bool carriersOnLfo = false)
        : mCarriersOnLfo(carriersOnLfo)
    {
        kernel = std::make_unique<TalvexSynthKernel>();
        kernel->PostConstruct();
        kernel->prepareToPlay(kSampleRate, kBlockLength);
        state = std::make_unique<TalvexKernelProgram>(*kernel);
        state->InitializeDefault();
        state->SetMaxPoly(32);
        Insert(line1, 0);
        Insert(line2, 1);
        if (slot1Kind > 0)
            state->SetEffectKind(0, slot1Kind);
        if (slot2Kind > 0)
            state->SetEffectKind(1, slot2Kind);
        Render();
        for (int v = 0; v < voices; ++v)
            kernel->processMidiNoteEvent(0x90, 36 + 2 * v, 100);
        for (int b = 0; b < 200; ++b) // past the attacks
            Render();
    }

    void Insert(const EffectForm* form, int line)
    {
        if (form)
            InsertIntoLine(*state, *form, line, mCarriersOnLfo);
    }

    void Render()
    {
        float* outputs[2] = {left, right};
        kernel->processAudio(0, nullptr, 2, outputs, kBlockLength);
    }

    int Sounding() const
    {
        int n = 0;
        for (int v = 0; v < kNumVoices; ++v)
            n += kernel->VoiceAt(v).GetState() == Voice::kOn ? 1 : 0;
        return n;
    }

    std::unique_ptr<TalvexSynthKernel> kernel;
    std::unique_ptr<TalvexKernelProgram> state;
    float left[kBlockLength] = {};
    float right[kBlockLength] = {};

private:
    bool mCarriersOnLfo;
};

/**
    Renders 10 s through each of the two instruments per iteration, alternating in runs of 100
    blocks so that both see the same machine load; returns their percents of the block budget.
*/
std::pair<double, double> BlockShares(benchmark::State& state, Instrument& first, Instrument& second)
{
    double seconds[2] = {0.0, 0.0};
    Instrument* instruments[2] = {&first, &second};
    for (auto _ : state)
        for (int block = 0; block < kBlocks; block += 100)
            for (int k = 0; k < 2; ++k)
            {
                const auto start = std::chrono::steady_clock::now();
                for (int b = 0; b < 100; ++b)
                    instruments[k]->Render();
                seconds[k] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                benchmark::DoNotOptimize(instruments[k]->left[0]);
            }
    const double budget = double(state.iterations()) * double((kBlocks + 99) / 100 * 100) * kBlockSeconds;
    return {seconds[0] / budget * 100.0, seconds[1] / budget * 100.0};
}

/**
    One kernel row: the instrument with its effects against the same program without any, both
    with the voices that sound. The 8 voices of the usual rows all sound; 32 voices with two
    inserts ask for more than the 256 blocks of the block pool, and those left without blocks stay
    silent, so the program without effects then plays as many as sound with them.
*/
void KernelRow(benchmark::State& state, const std::string& name, const EffectForm* line1, const EffectForm* line2,
               int slot1Kind, int slot2Kind, int voices = kVoices, bool carriersOnLfo = false)
{
    Instrument instrument(line1, line2, slot1Kind, slot2Kind, voices, carriersOnLfo);
    const int sounding = instrument.Sounding();
    Instrument plain(nullptr, nullptr, 0, 0, sounding);
    if ((voices == kVoices && sounding != voices) || plain.Sounding() != sounding)
    {
        state.SkipWithError("not every voice sounds");
        return;
    }
    static const int kHostedKind[] = {kKindBypass, kKindChorus, kKindDelay, kKindReverb, kKindAnalogDualPhaser};
    if (instrument.kernel->EffectSlot(0)->hostedKind != kHostedKind[slot1Kind] ||
        instrument.kernel->EffectSlot(1)->hostedKind != kHostedKind[slot2Kind])
    {
        state.SkipWithError("the effect slots do not host the chosen kinds");
        return;
    }
    const auto [without, with] = BlockShares(state, plain, instrument);
    state.counters["core_percent"] = with;
    state.counters["effects_percent"] = with - without;
    state.counters["voices_sounding"] = sounding;
    std::printf("default program, %2d of %2d voices sounding, %-40s %.3f %% of one core (%.3f %% without), "
                "effects %.3f %%\n",
                sounding, voices, name.c_str(), with, without, with - without);
}

const EffectForm* FormNamed(const char* name)
{
    for (const EffectForm& form : Forms())
        if (form.name == name)
            return &form;
    return nullptr;
}

const int sRegistered = [] {
    for (const EffectForm& form : Forms())
        benchmark::RegisterBenchmark(("Effect/" + form.name).c_str(), &EffectRow, &form)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    benchmark::RegisterBenchmark("Effect/costliest section", &CostliestSection)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);

    for (const EffectForm& form : Forms())
        if (form.IsInsert())
            benchmark::RegisterBenchmark(("Kernel/line 1 " + form.name).c_str(),
                                         [&form](benchmark::State& state) {
                                             KernelRow(state, "line 1: " + form.name, &form, nullptr, 0, 0);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
    static const char* const kSlotKinds[] = {"", "chorus", "delay", "reverb", "phaser"};
    for (int kind = 1; kind <= 4; ++kind)
        benchmark::RegisterBenchmark((std::string("Kernel/slot 1 ") + kSlotKinds[kind]).c_str(),
                                     [kind](benchmark::State& state) {
                                         KernelRow(state, std::string("slot 1: ") + kSlotKinds[kind], nullptr, nullptr,
                                                   kind, 0);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    // The costliest pair of inserts on both lines and the two costliest multi-effects.
    benchmark::RegisterBenchmark("Kernel/costliest section", [](benchmark::State& state) {
        KernelRow(state, "phaser + distortion 4x, chorus + reverb", FormNamed("phaser"),
                  FormNamed("distortion tanh 4x"), 1, 3);
    })->Unit(benchmark::kMillisecond)->Iterations(3);
    for (bool swept : {false, true})
        benchmark::RegisterBenchmark(swept ? "Kernel/32 voices, ring mod on both lines, carriers on the LFO"
                                           : "Kernel/32 voices, ring mod on both lines",
                                     [swept](benchmark::State& state) {
                                         const EffectForm* ringMod = FormNamed("ring modulator");
                                         KernelRow(state, swept ? "ring mod on both lines, LFO on carriers"
                                                                : "ring mod on both lines",
                                                   ringMod, ringMod, 0, 0, 32, swept);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    return 0;
}();

} // namespace

BENCHMARK_MAIN();

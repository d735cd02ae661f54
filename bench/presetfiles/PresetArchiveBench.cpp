// Presets per second written and read as text archives: 10,000 presets of 300 values each, by the
// preset store's archive writer and reader, beside the serialization library's own text_oarchive
// and text_iarchive on the same records.
#include <benchmark/benchmark.h>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <random>
#include <sstream>

#include "presetfiles_testsupport/BoostPresetMirror.h"
#include "presetfiles/PresetArchive.h"

using namespace Brivant::JuceBrivantLib;

namespace
{
constexpr int kPresets = 10000;
constexpr int kValues = 300;

// Built on the first call and shared by the benchmarks after that; the fixed seed makes the
// records repeatable from run to run.
const std::vector<PresetData>& Presets()
{
    static const std::vector<PresetData> presets = [] {
        std::mt19937 random(42);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::vector<PresetData> made(kPresets);
        for (int p = 0; p < kPresets; ++p)
        {
            PresetData& preset = made[p];
            preset.id.name = "Preset " + std::to_string(p);
            // Preset 47 gets Bank 7 and, on the next line, instrument 2 + 47 % 8 = 9; instruments
            // run from 2 to 9.
            preset.id.bank = "Bank " + std::to_string(p % 40);
            preset.id.instrument = 2 + p % 8;
            preset.id.soundDesigner = "Sound Designer";
            preset.id.type = "Pad";
            preset.id.characteristics = {"Soft", "Warm"};
            preset.id.timestamp = 1514764800u + static_cast<unsigned>(p);
            preset.id.version = "3";
            for (int v = 0; v < kValues; ++v)
                preset.values.emplace("PARAMETER_" + std::to_string(v) + "_VALUE", unit(random));
            preset.stringValues = {{"Wave", "Saw"}, {"Sample", "Strings Long"}};
        }
        return made;
    }();
    return presets;
}

// The same records converted once, in the same order, so index p means the same preset in both
// lists.
const std::vector<BoostMirror::Preset>& Mirrors()
{
    static const std::vector<BoostMirror::Preset> mirrors = [] {
        std::vector<BoostMirror::Preset> made;
        for (const auto& preset : Presets())
            made.push_back(BoostMirror::ToMirror(preset));
        return made;
    }();
    return mirrors;
}

// Calls write(stream, p) with a new stream for each preset, so each text is a complete archive of
// its own. Making the stream and copying its text count toward the time of both writers.
template <typename Write>
std::vector<std::string> WriteAll(Write write)
{
    std::vector<std::string> texts;
    for (int p = 0; p < kPresets; ++p)
    {
        std::ostringstream stream;
        write(stream, p);
        texts.push_back(stream.str());
    }
    return texts;
}

void WriteOurs(std::ostream& stream, int p)
{
    WritePresetDataArchive(stream, Presets()[p]);
}

void WriteBoost(std::ostream& stream, int p)
{
    // Being local, the archive is destroyed on return, before WriteAll takes the text. With
    // default flags it also writes a header, which text_iarchive expects to find.
    boost::archive::text_oarchive archive(stream);
    archive << Mirrors()[p];
}

void BM_WriteArchive(benchmark::State& state)
{
    // Makes the records before the loop; otherwise the first iteration would pay for them.
    Presets();
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteAll(WriteOurs));
    state.SetItemsProcessed(state.iterations() * kPresets);
}

void BM_WriteBoostTextOArchive(benchmark::State& state)
{
    Mirrors();
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteAll(WriteBoost));
    state.SetItemsProcessed(state.iterations() * kPresets);
}

void BM_ReadArchive(benchmark::State& state)
{
    // Written outside the loop, so only reading is timed.
    const std::vector<std::string> texts = WriteAll(WriteOurs);
    for (auto _ : state)
    {
        for (const auto& text : texts)
        {
            std::istringstream stream(text);
            // A new preset for each text, so that nothing from the text before is left in it.
            PresetData preset;
            ReadPresetDataArchive(preset, stream);
            benchmark::DoNotOptimize(preset);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPresets);
}

void BM_ReadBoostTextIArchive(benchmark::State& state)
{
    const std::vector<std::string> texts = WriteAll(WriteBoost);
    for (auto _ : state)
    {
        for (const auto& text : texts)
        {
            std::istringstream stream(text);
            // The constructor reads and checks the header, so that cost is counted for each
            // preset.
            boost::archive::text_iarchive archive(stream);
            BoostMirror::Preset preset;
            archive >> preset;
            benchmark::DoNotOptimize(preset);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPresets);
}
} // namespace

// One iteration covers all the presets: the reported time is for the whole set, and the item count
// turns it into presets per second.
BENCHMARK(BM_WriteArchive)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WriteBoostTextOArchive)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadArchive)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadBoostTextIArchive)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();

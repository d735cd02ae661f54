// The RIFF-file products and the synthesizer, scanned and converted on one thread:
// - 2,000 RIFF presets (1,000 Vantor, 1,000 Gashel; every second one compressed);
// - 300 synthesizer multis (two programs each, 150 programs in all) through a processor library:
//   the project's own when it reports parameter names, and the test processor library, which
//   decodes instantly, to show the converter's own share;
// - the parts of one multi's conversion on their own: reading the three files, the processor run
//   (state, parameter sweep, one block, read-back) and saving the preset.
#include <benchmark/benchmark.h>

#include <boost/filesystem.hpp>
#include <boost/filesystem/fstream.hpp>
#include <chrono>
#include <type_traits>

#include "presetfiles/PresetFiles.h"
#include "conversion/ConversionEngine.h"
#include "conversion/ConverterRoster.h"
#include "foundation/Resources.h"
#include "legacyfixtures/RiffPresetBytes.h"
#include "legacyfixtures/TalvexFiles.h"
#include "processor_interface/IProcessorFactory.h"

namespace fs = boost::filesystem;
using namespace Brivant;
using namespace Brivant::LegacyFixtures;

namespace
{
// A temporary tree of generated legacy files feeds most of these benchmarks; GetTree creates it on
// first use and it is removed when the process exits. ScanAndConvert runs the whole scan and
// conversion for whichever converters its factory argument supplies, and times them by hand so
// that preparing the output stays out of the figures. The remaining benchmarks time single stages:
// file reading, the processor run and saving. Benchmarks that use a processor library first ask
// Decodes and skip themselves when it says no. The resources folder and the conversion record are
// process-wide state, so these runs must not overlap.
constexpr int kRiffPresetsPerProduct = 1000;
constexpr int kMultis = 300;
constexpr int kPrograms = 150;

void Write(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    // A file stream does not create folders, so missing parents are made first.
    fs::create_directories(path.parent_path());
    fs::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/** The RIFF-file products of the roster. */
using RiffProducts = ConverterRoster::Converters::Of<IWLV1Converter>;

// Owns the temporary folder and derives each path from mRoot. Its methods are const because they
// change files on disk and process-wide state, not the object, which lets the benchmarks share one
// const instance.
class Tree
{
public:
    Tree() : mRoot(fs::temp_directory_path() / fs::unique_path("brivant-bench-%%%%-%%%%"))
    {
        fs::create_directories(Resources());
        // The class name is qualified because inside Tree the plain name Resources means the
        // method, which supplies the argument here.
        CSingleton<Brivant::Resources>::getInstance()->SetResourcesFolder(Resources());
        WriteRiffPresets();
        WriteSynthesizerFiles();
    }

    ~Tree()
    {
        // The error_code overload reports a failure without throwing, which matters because an
        // exception leaving a destructor ends the program.
        boost::system::error_code error;
        fs::remove_all(mRoot, error);
    }

    std::string Legacy() const { return (mRoot / "legacy").string(); }
    std::string Presets() const { return (mRoot / "Presets").string(); }
    std::string Resources() const { return (mRoot / "app" / "resources").string(); }

    // Puts the output back to its starting state, so that an iteration does not find the results
    // of the one before. The product folders come from the converters, which therefore have to
    // exist before this call.
    void ResetOutput(const std::vector<IConverter*>& converters) const
    {
        // Removing a path that does not exist is not an error, so the first call works too; the
        // same holds for converted.csv below.
        fs::remove_all(Presets());
        for (IConverter* converter : converters)
            fs::create_directories(converter->GetProductFolder());
        GetConversionRecord().clear();
        fs::remove(Resources() + "/converted.csv");
    }

private:
    void WriteRiffPresets() const
    {
        using namespace RiffPresetBytes;
        // The lambda is instantiated once per product: the argument is a tag, and its nested Type
        // names the converter class.
        RiffProducts::ForEach([&](auto type) {
            using Product = typename decltype(type)::Type;
            const Product product(Legacy(), Presets());
            ProductPreset preset = SamplePreset<Product>("Keys");
            if constexpr (std::is_same_v<Product, VantorConverter>)
            {
                // Curve blocks holding values, each of which the conversion cleans.
                preset.values.prui = Concat({NameText(Units("Lead")), CurveBlock(3, {}), CurveBlock(4, {}),
                                             CurveBlock(5, {}), CurveBlock(6, {}), CurveBlock(7, {}),
                                             CurveBlock(8, {})});
            }
            for (int i = 0; i < kRiffPresetsPerProduct; ++i)
            {
                // Odd numbers are compressed, 500 of the 1000. Banks take 100 files each, so
                // Preset251 is compressed and lies in Bank2.
                preset.values.compressed = i % 2 == 1;
                const std::string file = "Preset" + std::to_string(i) + "." + product.GetPresetFileExtension();
                Write(fs::path(Legacy()) / product.GetOldProductName() / "Preset Library/User" /
                          ("Bank" + std::to_string(i / 100)) / file,
                      PresetFile(preset.form, preset.values));
            }
        });
    }

    void WriteSynthesizerFiles() const
    {
        using namespace TalvexFiles;
        const fs::path save = fs::path(Legacy()) / "Talvex V2/Save";
        for (int p = 0; p < kPrograms; ++p)
        {
            Pairs pairs;
            // Values run from 0.05 to 0.94 and shift by one step from program to program: index 0
            // is 0.05 in Program0 and 0.06 in Program1.
            for (std::uint32_t index = 0; index < 92; ++index)
                pairs.emplace_back(index, static_cast<float>((index + p) % 90 + 5) / 100.0f);
            const std::string name = "Program" + std::to_string(p);
            Write(save / "User/Programs" / (name + ".tpr"),
                  PresetFile("TalvexProgram", "U_P" + std::to_string(p), name.c_str(), {{"Project", "Bench"}},
                             ProgramStream(pairs), {p % 2 == 1}));
        }
        for (int m = 0; m < kMultis; ++m)
        {
            // A multi refers to its programs by name, so the names here must match those written
            // above. The numbers wrap at 150: Multi149 uses Program149 and Program0, and Multi150
            // uses Program0 and Program1, so each program serves four multis.
            const std::string name = "Multi" + std::to_string(m);
            Write(save / "User/Multis" / (name + ".tmu"),
                  PresetFile("TalvexMulti", "U_M" + std::to_string(m), name.c_str(),
                             {{"Program1", "Program" + std::to_string(m % kPrograms)},
                              {"Program2", "Program" + std::to_string((m + 1) % kPrograms)},
                              {"Project", "Bench"}},
                             MultiStream({{185, 0.5f + static_cast<float>(m % 40) / 100.0f}})));
        }
    }

    fs::path mRoot;
};

const Tree& GetTree()
{
    // A local static is built on the first call, so a run that filters out the benchmarks needing
    // the tree does not write it. Callers fetch it before their timed loop.
    static const Tree tree;
    return tree;
}

/** Whether the processor library at path reports parameter names (the stand-in does not). */
bool Decodes(const char* path)
{
    // Locals are destroyed in reverse order, so the processor and the factory, whose code lives in
    // the library, go before the library object.
    SharedLibrary library;
    if (!library.LoadLibrary(path, false))
        return false;
    const auto getFactory = library.GetFunction<Processor::IProcessorFactory*()>(Processor::kGetProcessorFactoryName);
    if (!getFactory)
        return false;
    std::unique_ptr<Processor::IProcessorFactory> factory(getFactory());
    std::unique_ptr<Processor::IProcessor> processor(factory->CreateProcessor());
    processor->Init(nullptr);
    Processor::ParamInfo info;
    // The first parameter stands for the whole library. Its name is looked at only if the query
    // succeeded.
    const bool named = processor->GetParameterInfo(0, info) && info.name[0] != '\0';
    processor->Terminate();
    return named;
}

/** Scans and converts with converters made by make; counts presets converted. */
template <typename Make>
void ScanAndConvert(benchmark::State& state, Make make)
{
    const Tree& tree = GetTree();
    double scanSeconds = 0;
    double convertSeconds = 0;
    int converted = 0;
    for (auto _ : state)
    {
        // The engine works on raw pointers into this object, so it is declared first and outlives
        // the engine within the iteration.
        auto converters = make(tree);
        const std::vector<IConverter*> all = converters->All();
        tree.ResetOutput(all);
        ConversionEngine engine(all);
        const auto start = std::chrono::steady_clock::now();
        engine.Scan();
        const auto scanned = std::chrono::steady_clock::now();
        // This reset falls after the scan's end mark, so its time counts as conversion.
        engine.ResetConversionStates();
        engine.Convert();
        const auto end = std::chrono::steady_clock::now();
        scanSeconds += std::chrono::duration<double>(scanned - start).count();
        convertSeconds += std::chrono::duration<double>(end - scanned).count();
        converted += engine.GetNbConvertedPresets() + engine.GetNbModifiedPresets();
        // Hands the framework scan plus conversion, without the creation of converters and the
        // clearing of output. The benchmark must be registered with UseManualTime for this to take
        // effect.
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    // Totals cover all iterations. If 3 runs convert 2000 presets each in 6 s altogether, the
    // counters show 2000 presets, 1000 presets per second and 1 ms per preset.
    const double runs = static_cast<double>(state.iterations());
    state.counters["presets"] = converted / runs;
    state.counters["scan_ms"] = 1000.0 * scanSeconds / runs;
    state.counters["convert_ms"] = 1000.0 * convertSeconds / runs;
    state.counters["presets_per_s"] = converted / convertSeconds;
    state.counters["ms_per_preset"] = 1000.0 * convertSeconds / converted;
}

// Gives ScanAndConvert the All() it expects. The pointers lead into the set held here and are
// valid only as long as this object.
struct RiffConverters
{
    explicit RiffConverters(const Tree& tree) : converters(tree.Legacy(), tree.Presets()) {}
    std::vector<IConverter*> All() { return converters.GetAll(); }
    RiffProducts::Set converters;
};

struct SynthesizerConverter
{
    SynthesizerConverter(const Tree& tree, const char* library) : talvex(tree.Legacy(), tree.Presets(), library) {}
    std::vector<IConverter*> All() { return {&talvex}; }
    TalvexConverter talvex;
};

void BM_RiffProducts(benchmark::State& state)
{
    ScanAndConvert(state, [](const Tree& tree) { return std::make_unique<RiffConverters>(tree); });
}

void BM_SynthesizerMultis(benchmark::State& state, const char* library)
{
    // Checked before the loop, so a library without names ends the benchmark with a message and no
    // timings.
    if (!Decodes(library))
    {
        state.SkipWithError("the processor library reports no parameter names: it does not decode states yet");
        return;
    }
    ScanAndConvert(state, [library](const Tree& tree) { return std::make_unique<SynthesizerConverter>(tree, library); });
}

// The parts of one multi: its three files read and re-framed.
void BM_SynthesizerReadFiles(benchmark::State& state)
{
    const Tree& tree = GetTree();
    const std::string save = tree.Legacy() + "/Talvex V2/Save/User";
    BrivantPresetManagerInterface manager;
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        // These three belong together: Multi7 was written with Program7 and Program8 as its
        // programs.
        for (const std::string& file : {save + "/Multis/Multi7.tmu", save + "/Programs/Program7.tpr",
                                        save + "/Programs/Program8.tpr"})
        {
            // The last letter tells the kinds apart: .tmu ends in u and is opened as a multi, .tpr
            // as a program.
            BrivantPreset preset(manager, juce::File(file), file.back() == 'u' ? "TalvexMulti" : "TalvexProgram");
            ByteVector stream;
            // The collector fills stream up to the given limit while LoadChunk runs, and the size
            // is read afterwards.
            ChunkStreamCollector collector(stream, kMaxChunkStreamBytes);
            preset.LoadChunk(&collector);
            bytes += stream.size();
        }
    }
    benchmark::DoNotOptimize(bytes);
}

// The processor's part of one multi: the state, the sweep of every parameter, one block, the read-back.
void BM_SynthesizerProcessorRun(benchmark::State& state, const char* path)
{
    if (!Decodes(path))
    {
        state.SkipWithError("the processor library reports no parameter names: it does not decode states yet");
        return;
    }
    SharedLibrary library;
    library.LoadLibrary(path, false);
    std::unique_ptr<Processor::IProcessorFactory> factory(
        library.GetFunction<Processor::IProcessorFactory*()>(Processor::kGetProcessorFactoryName)());
    std::unique_ptr<Processor::IProcessor> processor(factory->CreateProcessor());
    // Init and the Terminate after the loop enclose all iterations, so neither is part of the
    // timing.
    processor->Init(nullptr);
    using namespace TalvexFiles;
    Pairs program;
    for (std::uint32_t index = 0; index < 92; ++index)
        program.emplace_back(index, 0.3f);
    // The state is assembled once, with the same program in both places, so the loop times the
    // processor and not the building of the blob.
    const ByteVector blob = BuildStateBlob(MultiStream({{185, 0.5f}}), ProgramStream(program), ProgramStream(program));
    // Both buffers must hold at least numSamples values, 32 here.
    float left[32] = {};
    float right[32] = {};
    float* outputs[2] = {left, right};
    Processor::ProcessData data;
    data.outputs = outputs;
    data.numOutputs = 2;
    data.numSamples = 32;
    for (auto _ : state)
    {
        processor->SetState(blob.data(), blob.size());
        const std::uint32_t count = processor->GetInfo()->numParameters;
        float sum = 0.0f;
        // The first pass sweeps all the parameters and then processes one block; the second reads
        // back the first kNbReadBackParameters of them after that block.
        for (int pass = 0; pass < 2; ++pass)
        {
            for (std::uint32_t index = 0; index < (pass == 0 ? count : TalvexConverter::kNbReadBackParameters); ++index)
            {
                Processor::ParamInfo info;
                float value = 0.0f;
                processor->GetParameterInfo(index, info);
                processor->GetParameter(index, value);
                sum += value;
            }
            if (pass == 0)
                processor->Process(data);
        }
        // Using the sum keeps the compiler from dropping the reads.
        benchmark::DoNotOptimize(sum);
    }
    processor->Terminate();
}

// Saving one converted multi preset (1,012 values) with its read-back check.
void BM_SynthesizerSavePreset(benchmark::State& state)
{
    const Tree& tree = GetTree();
    JuceBrivantLib::PresetData preset;
    // Gives 1012 distinct keys whose values cycle from 0.00 to 0.99.
    for (int k = 0; k < 1012; ++k)
        preset.values["PARAMETER_" + std::to_string(k)] = static_cast<float>(k % 100) / 100.0f;
    preset.id.name = "Saved";
    preset.id.bank = "Bench";
    preset.id.instrument = JuceBrivantLib::ToIndex(JuceBrivantLib::Instrument::kTalvex);
    preset.id.mode = JuceBrivantLib::Multi;
    preset.children.resize(2);
    const std::string folder = tree.Presets() + "/Talvex V3";
    // Made here because ResetOutput deletes the whole Presets folder and restores only the folders
    // of the converters it is given.
    fs::create_directories(folder);
    for (auto _ : state)
        benchmark::DoNotOptimize(JuceBrivantLib::SavePresetData(preset, folder));
}
} // namespace

// Three fixed iterations; the time shown is the one set by ScanAndConvert.
BENCHMARK(BM_RiffProducts)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
// The same function is registered once per library, and the second macro argument becomes part of
// the benchmark's name.
BENCHMARK_CAPTURE(BM_SynthesizerMultis, project_library, REAL_PROCESSOR_PATH)
    ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SynthesizerMultis, test_library, FAKE_PROCESSOR_PATH)
    ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SynthesizerReadFiles)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SynthesizerProcessorRun, project_library, REAL_PROCESSOR_PATH)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SynthesizerProcessorRun, test_library, FAKE_PROCESSOR_PATH)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SynthesizerSavePreset)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

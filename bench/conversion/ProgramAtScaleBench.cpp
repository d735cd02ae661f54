// The conversion program's work at scale: a sample legacy tree of 10,000 presets (1,000 for each
// of ten products in three formats) scanned on a worker thread, listed in the program's product
// tree, converted, then scanned and listed again. Prints presets per second of the scan and of the
// conversion, and the resident memory per listed preset: peak and after each listing, over the
// process as it stood before the first scan.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <boost/filesystem.hpp>
#include <boost/filesystem/fstream.hpp>
#include <chrono>
#include <thread>

#include "ProcessMemory.h"
#include "patchmigrator_gui/ProductTree.h"
#include "patchmigrator_sample/SampleLegacyTree.h"
#include "patchmigrator_gui/TreeView.h"
#include "foundation/LogEngine.h"
#include "foundation/Resources.h"

namespace fs = boost::filesystem;
using namespace Brivant;
using Brivant::Bench::ResetPeak;
using Brivant::Bench::StatusKilobytes;

namespace
{
constexpr int kPresetsPerProduct = 1000;

template <typename Body>
double SecondsOnWorker(Body body)
{
    const auto start = std::chrono::steady_clock::now();
    std::thread worker(body);
    worker.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ScanListConvertAndScanAgain(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    CLog* log = CSingleton<CLog>::getInstance();
    log->SetCategoryLevel("preset", kLogAssert);
    log->SetCategoryLevel("description", kLogAssert);
    const fs::path root = fs::temp_directory_path() / fs::unique_path("bench-program-%%%%-%%%%");
    fs::create_directories(root / "resources");
    CSingleton<Resources>::getInstance()->SetResourcesFolder((root / "resources").string());
    const auto counts = PatchMigrator::WriteSampleLegacyTree(root.string(), kPresetsPerProduct, false);
    const std::string legacyRoot = (root / "Brivant").string();

    for (auto _ : state)
    {
        GetConversionRecord().clear();
        ConversionEngine engine(legacyRoot, legacyRoot + "/Presets");
        TreeView view("treeview");
        view.setBounds(0, 0, 614, 378);
        NodeEntries nodeEntries;
        const auto listAgain = [&] {
            view.SetRootItem(nullptr, true);
            nodeEntries.clear();
            view.SetRootItem(BuildProductTree(engine, &view.GetStyle(), nullptr, nodeEntries), true);
        };

        const double before = StatusKilobytes("VmRSS");
        ResetPeak();
        const double scan = SecondsOnWorker([&] { engine.Scan(); });
        listAgain();
        double listed = 0;
        for (const IConverter* converter : engine.GetConverters())
            listed += static_cast<double>(converter->GetPresets().size());
        const double afterFirst = StatusKilobytes("VmRSS");
        const double convert = SecondsOnWorker([&] { engine.Convert(); });
        state.counters["converted"] = engine.GetNbConvertedPresets() + engine.GetNbModifiedPresets();
        // As the program does: the tree on screen keeps copies of its entries during the new scan.
        view.GetRootItem()->DetachEntries();
        SecondsOnWorker([&] { engine.Scan(); });
        listAgain();
        const double afterSecond = StatusKilobytes("VmRSS");
        const double peak = StatusKilobytes("VmHWM");

        state.counters["listed"] = listed;
        state.counters["scan_presets_per_s"] = listed / scan;
        state.counters["convert_presets_per_s"] = listed / convert;
        state.counters["rss_before_MB"] = before / 1024.0;
        state.counters["kB_per_listed_after_scan"] = (afterFirst - before) / listed;
        state.counters["kB_per_listed_after_second_scan"] = (afterSecond - before) / listed;
        state.counters["peak_kB_per_listed"] = (peak - before) / listed;
        view.SetRootItem(nullptr, true);
    }
    state.counters["presets_written"] = counts.presets;
    boost::system::error_code error;
    fs::remove_all(root, error);
}
} // namespace

BENCHMARK(ScanListConvertAndScanAgain)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();

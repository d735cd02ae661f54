// Free names for many presets of one name in one folder, as a conversion or a migration saves them:
// each preset's search for its free name (Lead, Lead_1, Lead_2, ...), then its file made there (an
// empty one). Beside it the search from the first name for each preset, and the files made alone.
#include <benchmark/benchmark.h>

#include <boost/filesystem.hpp>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "presetfiles/FreeNameSearch.h"
#include "presetfiles/PresetFiles.h"

using namespace Brivant::JuceBrivantLib;
namespace fs = boost::filesystem;

namespace
{
using Place = FreeNameSearch::Place;

// A fresh empty folder in the temporary folder.
std::string MakeFolder()
{
    const fs::path folder = fs::temp_directory_path() / fs::unique_path("free-names-%%%%-%%%%");
    fs::create_directories(folder);
    return folder.string();
}

void MakeFile(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor >= 0)
        ::close(descriptor);
}

// Saves presets of one name with names found by find (folder, name of the preset) and counts them.
template <typename Find>
void SaveAll(benchmark::State& state, Find find)
{
    const int presets = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::string folder = MakeFolder();
        state.ResumeTiming();
        FreeNameSearch search;
        for (int n = 0; n < presets; ++n)
            MakeFile(folder + "/" + find(search, folder, n));
        state.PauseTiming();
        fs::remove_all(folder);
        state.ResumeTiming();
    }
    state.counters["presets/s"] =
        benchmark::Counter(static_cast<double>(presets) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void FreeNamesOfOneName(benchmark::State& state)
{
    const FreeNameSearch::Candidates candidates({"Lead"}, "Lead");
    SaveAll(state, [&](FreeNameSearch& search, const std::string& folder, int) {
        return search
            .Find(folder, candidates, {},
                  [&](const std::string& name) {
                      return IsPathTaken(folder + "/" + name) ? Place::Taken() : Place::Free();
                  })
            .name;
    });
}

void FreeNamesFromTheFirstForEachPreset(benchmark::State& state)
{
    SaveAll(state, [](FreeNameSearch&, const std::string& folder, int) {
        std::string name = "Lead";
        for (int suffix = 1; IsPathTaken(folder + "/" + name); ++suffix)
            name = "Lead_" + std::to_string(suffix);
        return name;
    });
}

void FilesOfDistinctNamesAlone(benchmark::State& state)
{
    SaveAll(state, [](FreeNameSearch&, const std::string&, int n) { return "Lead " + std::to_string(n); });
}
} // namespace

BENCHMARK(FreeNamesOfOneName)->Arg(1000)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
// From the first name for each preset: 10,000 of one name would take many minutes.
BENCHMARK(FreeNamesFromTheFirstForEachPreset)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(FilesOfDistinctNamesAlone)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

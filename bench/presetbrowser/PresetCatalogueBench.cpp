// The preset catalogue: recording presets in batches and the filtered result query.
#include <benchmark/benchmark.h>

#include <boost/filesystem.hpp>

#include "Preset/InstrumentTable.h"
#include "PresetBrowser/PresetBrowserController.h"

using namespace Brivant::JuceBrivantLib;
namespace fs = boost::filesystem;

namespace
{
/** A catalogue in a fresh temporary folder, removed afterwards. */
struct TemporaryCatalogue
{
    // unique_path puts a random hex digit in place of each %, so runs side by side get separate
    // folders.
    fs::path folder = fs::temp_directory_path() / fs::unique_path("bench-catalogue-%%%%-%%%%");
    std::unique_ptr<PresetBrowserController> controller;

    TemporaryCatalogue()
    {
        // The controller is given a database path inside this folder, so the folder is made first.
        fs::create_directories(folder);
        controller = std::make_unique<PresetBrowserController>((folder / "presets.db").string(),
                                                               std::vector<std::string>{GetInstrumentName(2)}, "",
                                                               false, false);
    }
    ~TemporaryCatalogue()
    {
        // Members are destroyed only after this body, so without the reset the controller would
        // still exist while its folder is removed.
        controller.reset();
        // With an error code, remove_all reports a file system failure through it and does not
        // throw out of the destructor.
        boost::system::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    /** Records count presets over 20 packs, 8 types and 5 sound designers, 31 a transaction. */
    void Fill(int count)
    {
        std::set<std::string> types;
        std::set<std::string> designers;
        std::set<std::pair<std::string, bool>> packs;
        for (int index = 0; index < 20; ++index)
            packs.emplace("Pack " + std::to_string(index), index % 2 == 0);
        for (int index = 0; index < 8; ++index)
            types.insert("Type " + std::to_string(index));
        for (int index = 0; index < 5; ++index)
            designers.insert("Designer " + std::to_string(index));
        controller->insertPacks(packs);
        controller->insertTypes(types);
        controller->insertSoundDesigners(designers);
        controller->insertInstruments({2});
        Database& database = controller->getModel().getDatabase();
        auto transaction = std::make_unique<Transaction>(database);
        for (int index = 0; index < count; ++index)
        {
            PresetDataId id;
            id.name = "Preset " + std::to_string(index);
            id.bank = "Pack " + std::to_string(index % 20);
            // Has to agree with the flag the pack was inserted with: preset 47 belongs to Pack 7,
            // which is odd, so both are false.
            id.factory = (index % 20) % 2 == 0;
            id.type = "Type " + std::to_string(index % 8);
            id.soundDesigner = "Designer " + std::to_string(index % 5);
            id.instrument = 2;
            controller->addOrUpdatePresetRow(id, (folder / id.name).string(), 1, false);
            // Commits after presets 30, 61, 92 and so on; of 1000 presets, 992 go in 32 full
            // batches and the last 8 with the commit after the loop.
            if (index % 31 == 30)
            {
                transaction->commit();
                // The new transaction is constructed before the assignment destroys the old one,
                // so the old one must be committed by then.
                transaction = std::make_unique<Transaction>(database);
            }
        }
        transaction->commit();
    }
};

// Each iteration starts with a new catalogue, so no preset meets a row from an earlier iteration.
void BM_RecordPresets(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        TemporaryCatalogue catalogue;
        state.ResumeTiming();
        catalogue.Fill(static_cast<int>(state.range(0)));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecordPresets)->Arg(1000)->Unit(benchmark::kMillisecond);

/** The whole catalogue read into result rows, sorted by name and then by type. */
void BM_FilterPresetList(benchmark::State& state)
{
    // Filled once, ahead of the loop, so that recording is not timed with the query.
    TemporaryCatalogue catalogue;
    catalogue.Fill(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        catalogue.controller->filterPresetList("", false, 1, false, 2, true);
        benchmark::DoNotOptimize(catalogue.controller->getResultRows().size());
    }
}
BENCHMARK(BM_FilterPresetList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();

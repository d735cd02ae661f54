// A program of the preset store's tests: another program working on the presets root that a test
// gives it, at the moment the test chooses. Runs one scenario and tells how it went by its exit code.
//
//   ui_preset_store_child import <presets root> <bundle> <barrier>
//       opens the barrier (a named pipe) for reading and waits for the test's byte on it, then
//       imports the bundle; prints "imported <pack>/<name>" for every preset imported, in the order
//       the import returns them (its log lines are printed as well)
#include <iostream>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "Preset/BasicPresetManager.h"
#include "support/ChildScenario.h"
#include "testing/Barrier.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::kChildUsage;

namespace
{
constexpr int kNoBarrier = 65;

int Run(const std::string& scenario, const std::vector<std::string>& arguments)
{
    if (scenario == "import" && arguments.size() == 3)
    {
        BasicPresetManager manager;
        manager.SetPresetsRoot(arguments[0]);
        if (!Brivant::Testing::WaitAtBarrier(arguments[2]))
            return kNoBarrier;
        const std::vector<PresetData> imported = manager.ImportPresets(arguments[1]);
        for (const PresetData& preset : imported)
            std::cout << "imported " << preset.id.bank << "/" << preset.id.name << "\n";
        std::cout << std::flush;
        return 0;
    }
    return kChildUsage;
}
} // namespace

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    return Brivant::Testing::RunChildScenario(argc, argv, Run);
}

// A program of the preset store's tests: another program working on the presets root that a test
// gives it, at the moment the test chooses. Runs one scenario and tells how it went by its exit code.
//
//   ui_preset_store_child import <presets root> <bundle> <barrier>
//       opens the barrier (a named pipe) for reading and waits for the test's byte on it, then
//       imports the bundle; prints "imported <pack>/<name>" for every preset imported, in the order
//       the import returns them (its log lines are printed as well)
//
//   ui_preset_store_child import-killed <presets root> <bundle> <saves> [after | placeholder]
//       imports the bundle and ends itself by SIGKILL as it is about to put its new file number
//       <saves> in place (written whole beside it), as a crash or a power cut would end it; with
//       "after" just after it put that file in place; with "placeholder", on a file system with
//       neither a rename that replaces nothing nor links, between the placeholder that claims that
//       file's name and the rename over it; exit 0 when the import ended before
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "presets/BasicPresetManager.h"
#include "presetfiles/ReplacementFile.h"
#include "testmain/ChildScenario.h"
#include "barrier/Barrier.h"
#include "killedplacement/KilledPlacement.h"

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
    if (scenario == "import-killed" && (arguments.size() == 3 || arguments.size() == 4))
    {
        BasicPresetManager manager;
        manager.SetPresetsRoot(arguments[0]);
        const long killAt = std::stol(arguments[2]);
        const std::string moment = arguments.size() == 4 ? arguments[3] : "before";
        using Brivant::Testing::KillMoment;
        if (moment == "before")
            Brivant::Testing::KillAtPlacement(killAt, KillMoment::BeforePlacing);
        else if (moment == "after")
            Brivant::Testing::KillAtPlacement(killAt, KillMoment::AfterPlacing);
        else if (moment == "placeholder")
            Brivant::Testing::KillAtPlacement(killAt, KillMoment::BeforeRenameOverPlaceholder);
        else
            return kChildUsage;
        manager.ImportPresets(arguments[1]);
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

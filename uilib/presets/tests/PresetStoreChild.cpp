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

#include <cerrno>
#include <iostream>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "presets/BasicPresetManager.h"
#include "presetfiles/ReplacementFile.h"
#include "testmain/ChildScenario.h"
#include "barrier/Barrier.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::kChildUsage;

namespace
{
constexpr int kNoBarrier = 65;

long sKillAt = 0;
long sPlaced = 0;

/** Puts a new file in place, or ends the process by SIGKILL just before its new file number sKillAt. */
int RenameOrDie(const char* from, const char* to)
{
    if (++sPlaced == sKillAt)
        ::kill(::getpid(), SIGKILL);
    return SystemNoReplaceCalls().renameNoReplace(from, to);
}

/** Puts a new file in place, and ends the process by SIGKILL just after its new file number sKillAt. */
int RenameThenDie(const char* from, const char* to)
{
    const int renamed = SystemNoReplaceCalls().renameNoReplace(from, to);
    if (++sPlaced == sKillAt)
        ::kill(::getpid(), SIGKILL);
    return renamed;
}

int Unsupported(const char*, const char*)
{
    errno = EINVAL;
    return -1;
}

int NoLink(const char*, const char*)
{
    errno = EPERM;
    return -1;
}

/** Renames a new file over its placeholder, or ends the process by SIGKILL just before file number sKillAt. */
int RenameOverOrDie(const char* from, const char* to)
{
    if (++sPlaced == sKillAt)
        ::kill(::getpid(), SIGKILL);
    return SystemNoReplaceCalls().renameOverPlaceholder(from, to);
}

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
        sKillAt = std::stol(arguments[2]);
        const std::string moment = arguments.size() == 4 ? arguments[3] : "before";
        if (moment == "before")
            SetNoReplaceCalls({&RenameOrDie, SystemNoReplaceCalls().link});
        else if (moment == "after")
            SetNoReplaceCalls({&RenameThenDie, SystemNoReplaceCalls().link});
        else if (moment == "placeholder")
            SetNoReplaceCalls({&Unsupported, &NoLink, &RenameOverOrDie});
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

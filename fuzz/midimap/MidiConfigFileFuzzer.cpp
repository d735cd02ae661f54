// Feeds arbitrary MIDI configuration files to the manager's reader, into the working set and into
// the reference set with parameter names, with range checks throwing or returning, then writes
// and reads back what was stored.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "midimap/BasicMidiAssignmentManager.h"
#include "fuzzinput/FuzzInput.h"
#include "foundation/LogEngine.h"

using Brivant::JuceBrivantLib::BasicMidiAssignmentManager;

namespace
{
std::string gInput;
std::string gOutput;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (const char* category : {"midi", "description"})
        CSingleton<CLog>::getInstance()->SetCategoryLevel(category, kLogAssert);
    const std::string folder = Brivant::Fuzzing::NewFolder("fuzz_midi_config");
    if (!folder.empty())
    {
        gInput = folder + "/input.midiconfig";
        gOutput = folder + "/output.midiconfig";
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!Brivant::Fuzzing::WriteInput(gInput, data, size))
        return 0;
    // Odd sizes let failed range checks return instead of throwing.
    CSingleton<CLog>::getInstance()->SetCategoryLevel("internal", size % 2 == 1 ? kLogAssert : kLogExcept);

    BasicMidiAssignmentManager manager;
    manager.LoadWorkingConfigs(gInput);
    manager.LoadReferenceConfigs(gInput, [](const std::string& name) { return static_cast<int>(name.size()) - 1; });
    if (manager.SaveMIDIConfigs(gOutput, ""))
    {
        BasicMidiAssignmentManager reloaded;
        reloaded.LoadWorkingConfigs(gOutput);
    }
    return 0;
}

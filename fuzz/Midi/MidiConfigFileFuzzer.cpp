// Feeds arbitrary MIDI configuration files to the manager's reader, into the working set and into
// the reference set with parameter names, with range checks throwing or returning, then writes
// and reads back what was stored.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "Midi/BasicMidiAssignmentManager.h"
#include "foundation/Log.h"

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
    char folder[] = "/tmp/fuzz_midi_config_XXXXXX";
    if (mkdtemp(folder) != nullptr)
    {
        gInput = std::string(folder) + "/input.midiconfig";
        gOutput = std::string(folder) + "/output.midiconfig";
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (gInput.empty() || size > 64 * 1024)
        return 0;
    if (std::FILE* file = std::fopen(gInput.c_str(), "wb"))
    {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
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

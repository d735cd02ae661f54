// Feeds arbitrary log configuration files to the logging engine's reader: thresholds, the output
// file and the flags, lines of any length, levels of any name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzinput/FuzzInput.h"
#include "foundation/LogEngine.h"

namespace
{
std::string gPath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The reader reports each line on standard output.
    Brivant::Fuzzing::DropStandardOutput();
    const std::string folder = Brivant::Fuzzing::NewFolder("fuzz_log_configuration");
    if (!folder.empty())
        gPath = folder + "/log.conf";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!Brivant::Fuzzing::WriteInput(gPath, data, size))
        return 0;
    CLog* log = CSingleton<CLog>::getInstance();
    log->ParseConfigurationFile(gPath);
    // Each input starts from no thresholds and no output file.
    log->ClearCategoryLevels();
    log->mOutputFilePath.clear();
    return 0;
}

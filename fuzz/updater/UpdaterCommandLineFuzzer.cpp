// Feeds arbitrary command lines to the update program's reader, one word per NUL-separated part
// of the input, then builds the command that would start the caller again (without running it).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "updater/UpdaterCommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> words(1);
    for (size_t i = 0; i < size; ++i)
        if (data[i] == '\0')
            words.emplace_back();
        else
            words.back() += static_cast<char>(data[i]);
    const Brivant::Updater::UpdaterCommandLine commandLine = Brivant::Updater::ReadUpdaterCommandLine(words);
    (void)commandLine.HasProduct();
    if (!commandLine.mRelaunchArguments.empty())
    {
        const Brivant::Updater::RelaunchCommand command(commandLine.mRelaunchArguments);
        (void)command.GetPath();
    }
    return 0;
}

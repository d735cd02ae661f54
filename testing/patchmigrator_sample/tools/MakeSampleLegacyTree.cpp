// Writes a sample legacy tree for trying the conversion program:
//   patchmigrator_sample_tree [--presets N] [--no-broken] [data folder]
// The data folder defaults to the program's program-data folder: $XDG_DATA_HOME when it is absolute,
// else ~/.local/share.
#include <cstdlib>
#include <iostream>
#include <string>

#include "patchmigrator_sample/SampleLegacyTree.h"
#include "foundation/LogEngine.h"
#include "foundation/Platform.h"

int main(int argc, char* argv[])
{
    int presets = 20;
    bool broken = true;
    std::string folder;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--presets" && i + 1 < argc)
            presets = std::atoi(argv[++i]);
        else if (argument == "--no-broken")
            broken = false;
        else if (!argument.empty() && argument[0] != '-')
            folder = argument;
        else
        {
            std::cerr << "usage: " << argv[0] << " [--presets N] [--no-broken] [data folder]\n";
            return 1;
        }
    }
    if (presets < 1 || presets > 100000)
    {
        std::cerr << "the number of presets per product is 1 to 100000\n";
        return 1;
    }
    if (folder.empty())
    {
        // Where the program looks: the program-data folder by the XDG rules.
        folder = Brivant::Platform::ProgramDataFolder();
        if (folder.empty())
        {
            std::cerr << "no data folder: give one, or set XDG_DATA_HOME or HOME\n";
            return 1;
        }
        folder.pop_back();
    }
    // The converters' own start-up notes (no program resources, no processor library) are not this tool's.
    CLog* log = CSingleton<CLog>::getInstance();
    log->SetCategoryLevel("description", kLogAssert);
    log->SetCategoryLevel("preset", kLogAssert);
    const auto counts = Brivant::PatchMigrator::WriteSampleLegacyTree(folder, presets, broken);
    std::cout << "Wrote " << counts.presets << " legacy presets of " << counts.products << " products below " << folder
              << "/Brivant (" << counts.renamed << " with names too long, " << counts.broken << " unreadable)\n";
    return 0;
}

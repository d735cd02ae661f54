// A program of the preset files' tests: work on preset files that a test cannot cut short itself.
// Runs one scenario and tells how it went by its exit code.
//
//   presetfiles_child migrate <folder> <saves> [--pack <from>=<to>]... [--type <from>=<to>]...
//       migrates the folder with those aliases, and ends itself by SIGKILL as its save number
//       <saves> begins (its temporary file made, nothing written yet), as a crash or a power cut
//       would end it; exit 0 when the migration ended before
//
//   presetfiles_child migrate-placeholder <folder> <files> [--pack <from>=<to>]... [--type <from>=<to>]...
//       the same on a file system with neither a rename that replaces nothing nor links, ending
//       itself between the placeholder that claims the name of its new file number <files> and
//       the rename over it
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "PresetFolderMigration.h"
#include "foundation/LogEngine.h"
#include "killedplacement/KilledPlacement.h"
#include "testmain/ChildScenario.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::kChildUsage;

namespace
{
/** Kills this process as the save number saves begins: the line each save logs as it starts writing. */
class KillAtSave : public CLog::Output
{
public:
    explicit KillAtSave(long saves) : mSaves(saves) {}

    void Write(const std::string& text) override
    {
        if (text.find("| save preset to file : ") != std::string::npos && ++mSeen == mSaves)
            ::kill(::getpid(), SIGKILL);
    }

private:
    long mSaves;
    long mSeen = 0;
};

/** Reads "<from>=<to>" into table; false when text has no "=". */
bool AddAlias(const std::string& text, PresetAliasTable& table)
{
    const auto equals = text.find('=');
    if (equals == std::string::npos)
        return false;
    table[text.substr(0, equals)] = text.substr(equals + 1);
    return true;
}

int Run(const std::string& scenario, const std::vector<std::string>& arguments)
{
    if ((scenario == "migrate" || scenario == "migrate-placeholder") && arguments.size() >= 2)
    {
        PresetAliasTable types;
        PresetAliasTable packs;
        for (std::size_t index = 2; index + 1 < arguments.size(); index += 2)
            if ((arguments[index] != "--pack" || !AddAlias(arguments[index + 1], packs)) &&
                (arguments[index] != "--type" || !AddAlias(arguments[index + 1], types)))
                return kChildUsage;
        if (arguments.size() % 2 != 0)
            return kChildUsage;
        if (scenario == "migrate-placeholder")
        {
            Brivant::Testing::KillAtPlacement(std::stol(arguments[1]),
                                              Brivant::Testing::KillMoment::BeforeRenameOverPlaceholder);
            ConvertPresetFolder(arguments[0], types, packs);
            return 0;
        }
        CLog* log = CSingleton<CLog>::getInstance();
        log->SetCategoryLevel("preset", kLogNotice);
        KillAtSave killer(std::stol(arguments[1]));
        log->SetOutput(&killer);
        ConvertPresetFolder(arguments[0], types, packs);
        log->SetOutput(nullptr);
        return 0;
    }
    return kChildUsage;
}
} // namespace

int main(int argc, char** argv)
{
    return Brivant::Testing::RunChildScenario(argc, argv, Run);
}

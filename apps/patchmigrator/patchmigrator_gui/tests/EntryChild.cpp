// The conversion program's entry run against a test update service:
//   patchmigrator_entry_child <server> <CA file>
#include <chrono>

#include "ProgramEntry.h"
#include "updatemanager/HttpClient.h"

int main(int argc, char* argv[])
{
    if (argc != 3)
        return 2;
    Brivant::UpdateManager::HttpClient::SetCaFile(argv[2]);
    Brivant::UpdateManager::HttpClient::SetTimeout(std::chrono::milliseconds(3000));
    char* programArguments[] = {argv[0], nullptr};
    return Brivant::PatchMigrator::RunProgram(1, programArguments, argv[1]);
}

#include "ProgramEntry.h"
#include "updatemanager/UpdateStatus.h"

int main(int argc, char* argv[])
{
    return Brivant::PatchMigrator::RunProgram(argc, argv, Brivant::UpdateManager::kProdServer);
}

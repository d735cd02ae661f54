// The update program as the tests run it: the installer helper's socket lives in the folder named
// by BRIVANT_TEST_HELPER_FOLDER instead of the system's runtime folder.
#include <cstdlib>

#include "JUCEUpdaterApplication.h"
#include "platform/HelperSocket.h"

int main(int argc, const char* argv[])
{
    if (const char* folder = std::getenv("BRIVANT_TEST_HELPER_FOLDER"))
        Brivant::UpdateManager::Platform::SetHelperRuntimeFolder(folder);
    return Brivant::Updater::RunUpdater(argc, argv);
}

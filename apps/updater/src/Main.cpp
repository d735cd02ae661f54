/*
 * Hands the process arguments to RunUpdater and returns its exit code.
 */
#include "JUCEUpdaterApplication.h"

int main(int argc, const char* argv[])
{
    return Brivant::Updater::RunUpdater(argc, argv);
}

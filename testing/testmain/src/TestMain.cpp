/*
 * Runs the tests with HOME and XDG_DATA_HOME pointing into a fresh temporary folder, which is
 * deleted once they end.
 */
#include "testmain/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
boost::filesystem::path gHome;
}

const boost::filesystem::path& Brivant::Testing::TestHome()
{
    return gHome;
}

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);

    gHome = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("brivant-home-%%%%-%%%%-%%%%");
    boost::filesystem::create_directories(gHome / ".local" / "share");
    // Both variables must be set before the tests start; the final 1 replaces a value inherited
    // from the environment.
    setenv("HOME", gHome.c_str(), 1);
    setenv("XDG_DATA_HOME", (gHome / ".local" / "share").c_str(), 1);

    const int result = RUN_ALL_TESTS();

    boost::system::error_code ec;
    boost::filesystem::remove_all(gHome, ec);
    return result;
}

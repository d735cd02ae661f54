#pragma once

#include <string>
#include <vector>

namespace Brivant::Testing
{
/** What a finished child process left: its exit status (-1 when it did not exit) and its output lines. */
struct ChildResult
{
    int status = -1;
    std::vector<std::string> output; ///< standard output and error, one entry a line
};

/**
    Runs the program arguments[0] with arguments (no shell) in folder, with the test's environment
    plus extraEnvironment ("NAME=value"), and waits for it to end.
*/
ChildResult RunChild(const std::vector<std::string>& arguments, const std::string& folder,
                     const std::vector<std::string>& extraEnvironment);

/** This process's environment without the variables named in remove, plus add ("NAME=value"). */
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& add, const std::vector<std::string>& remove);
} // namespace Brivant::Testing

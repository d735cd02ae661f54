#pragma once

#include <iostream>
#include <string>
#include <vector>

namespace Brivant::Testing
{
/** The exit code of a test's child program given a scenario it does not know, or arguments it cannot read. */
constexpr int kChildUsage = 64;

/**
    The main of a test's child program: runs the scenario that the first argument names, with the
    arguments after it, through run (scenario, arguments), which returns the exit code; kChildUsage
    is told on the standard error.
*/
template <typename Run>
int RunChildScenario(int argc, char** argv, Run run)
{
    if (argc < 2)
        return kChildUsage;
    const std::string scenario = argv[1];
    const int code = run(scenario, std::vector<std::string>(argv + 2, argv + argc));
    if (code == kChildUsage)
        std::cerr << "unknown scenario or arguments: " << scenario << std::endl;
    return code;
}
} // namespace Brivant::Testing

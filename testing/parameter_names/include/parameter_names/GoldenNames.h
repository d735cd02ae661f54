#pragma once
// The golden list of the host parameter table's names: index, name and screen name per line.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Brivant::Processor::Testing
{
struct GoldenName
{
    std::string name;
    /** "?" where the screen name follows the effect type chosen at the time. */
    std::string screenName;
};

/** The names of the file, one per host index in order. */
inline std::vector<GoldenName> ReadGoldenNames(const char* path)
{
    std::ifstream file(path);
    std::vector<GoldenName> names;
    std::string line;
    while (std::getline(file, line))
    {
        std::istringstream fields(line);
        std::string index;
        GoldenName entry;
        std::getline(fields, index, '\t');
        std::getline(fields, entry.name, '\t');
        std::getline(fields, entry.screenName, '\t');
        EXPECT_EQ(std::stoi(index), int(names.size()));
        names.push_back(entry);
    }
    return names;
}
} // namespace Brivant::Processor::Testing

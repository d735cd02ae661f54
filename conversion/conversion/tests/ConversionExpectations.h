#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace ConversionTesting
{
/** Expects the same names as expected, each value within 1e-6. */
inline void ExpectValues(const std::map<std::string, float>& actual, const std::map<std::string, float>& expected)
{
    EXPECT_EQ(actual.size(), expected.size());
    for (const auto& [name, value] : expected)
    {
        const auto found = actual.find(name);
        if (found == actual.end())
            ADD_FAILURE() << "missing " << name;
        else
            EXPECT_NEAR(found->second, value, 1e-6) << name;
    }
    for (const auto& [name, value] : actual)
        if (expected.count(name) == 0)
            ADD_FAILURE() << "unexpected " << name << " = " << value;
}

/** What action printed on standard output, without the log's own lines. */
template <typename Action>
std::string Printed(Action action)
{
    testing::internal::CaptureStdout();
    action();
    std::istringstream captured(testing::internal::GetCapturedStdout());
    std::string printed;
    for (std::string line; std::getline(captured, line);)
        if (line.rfind("[LOG]", 0) != 0)
            printed += line + "\n";
    return printed;
}
} // namespace ConversionTesting

#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace Brivant
{
/** A list of parameter names built from literal runs and numbered runs. */
class NameList
{
public:
    /** Appends the names as they are. */
    NameList& Add(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            mNames.emplace_back(name);
        return *this;
    }

    /** Appends prefix + n + suffix for n = first to last. */
    NameList& Numbered(const std::string& prefix, int first, int last, const std::string& suffix = "")
    {
        for (int n = first; n <= last; ++n)
            mNames.push_back(prefix + std::to_string(n) + suffix);
        return *this;
    }

    std::vector<std::string> Get() const { return mNames; }

private:
    std::vector<std::string> mNames;
};
} // namespace Brivant

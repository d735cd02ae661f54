#pragma once

#include <functional>
#include <map>
#include <string>

#include "foundation/StlUtils.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
/** The default conversion of ReplaceAll: the value itself. */
template <typename T>
T IdentityConversion(const T& value)
{
    return value;
}

/**
    text with every key of replacements replaced by its converted value, keys taken in ascending
    order, each scan resuming after the inserted text. Empty keys are skipped.
*/
template <typename T>
std::string ReplaceAll(const std::string& text, const std::map<std::string, T>& replacements,
                       const std::function<std::string(const T&)>& convert = &IdentityConversion<T>)
{
    std::string result = text;
    for (const auto& entry : replacements)
    {
        const std::string replacement = convert(entry.second);
        if (entry.first.empty())
            continue;
        result = stlutils::replace_all(result, entry.first, replacement);
    }
    return result;
}

/**
    The product folder of a description folder: the parent's parent when the parent's last
    component is "data" (true), else the parent (false).
*/
bool GetProductFolder(const std::string& folder, std::string& result);
} // namespace Brivant::JuceBrivantLib::DeclarativeUI

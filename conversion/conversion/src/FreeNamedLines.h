#pragma once

#include <string>

#include "conversion/IConverter.h"

namespace Brivant
{
/**
    Calls each(line) for the record's lines of the presets saved under a free name instead of the
    record path path (the lines of path + "_" + a number), in path order, until each returns false.
*/
template <typename Each>
void ForEachFreeNamedLine(const ConversionRecord& record, const std::string& path, Each each)
{
    const std::string prefix = path + "_";
    for (auto line = record.lower_bound(prefix);
         line != record.end() && line->first.compare(0, prefix.size(), prefix) == 0; ++line)
    {
        const std::size_t digits = line->first.size() - prefix.size();
        if (digits != 0 && line->first.find_first_not_of("0123456789", prefix.size()) == std::string::npos &&
            !each(*line))
            return;
    }
}
} // namespace Brivant

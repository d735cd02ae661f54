#pragma once

#include <boost/filesystem.hpp>
#include <juce_core/juce_core.h>
#include <string>

namespace Brivant
{
/** The JUCE file of a UTF-8 path, made absolute (JUCE files need absolute paths). */
inline juce::File JuceFileAt(const std::string& path)
{
    return juce::File(juce::String::fromUTF8(boost::filesystem::absolute(path).string().c_str()));
}
} // namespace Brivant

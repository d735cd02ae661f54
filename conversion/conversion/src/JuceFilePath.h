#pragma once

#include <boost/filesystem.hpp>
#include <juce_core/juce_core.h>
#include <string>

#include "jucetext/JuceText.h"

namespace Brivant
{
/**
    The JUCE file of a path, made absolute (JUCE files need absolute paths). For names and folders
    only: a path whose bytes are not UTF-8 names another file once JUCE holds it, so files are read
    by their own path (foundation/FileReading.h).
*/
inline juce::File JuceFileAt(const std::string& path)
{
    return juce::File(ToJuceString(boost::filesystem::absolute(path).string()));
}
} // namespace Brivant

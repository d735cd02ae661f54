#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

namespace Brivant
{
/**
    The JUCE string of text, whatever its encoding: UTF-8 as it is, any other text read as Latin-1
    (ToValidUtf8). The one way to make a JUCE string of bytes that a file, the system or a user
    handed over: JUCE's own conversion takes well-formed UTF-8 for granted.
*/
juce::String ToJuceString(std::string_view text);
} // namespace Brivant

#include "jucetext/JuceText.h"

#include <algorithm>
#include <climits>
#include <string>

#include "foundation/TextEncoding.h"

namespace Brivant
{
juce::String ToJuceString(std::string_view text)
{
    // JUCE takes a length of an int; a text past it is cut (no text of this suite comes near).
    const auto make = [](std::string_view valid) {
        return juce::String::fromUTF8(valid.data(), static_cast<int>(std::min<std::size_t>(valid.size(), INT_MAX)));
    };
    if (IsValidUtf8(text))
        return make(text);
    return make(ToValidUtf8(text));
}
} // namespace Brivant

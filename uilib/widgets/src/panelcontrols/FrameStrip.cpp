/*
 * Stores film strips in a component's image table and reads frame counts out of text and image
 * file names.
 */
#include "panelcontrols/FrameStrip.h"

#include <climits>
#include <optional>

#include "uiengine/SmartComponent.h"
#include "basictools/CheckedNumbers.h"

namespace Brivant::JuceBrivantLib
{
bool StoreFrameStrip(DeclarativeUI::SmartComponent& component, const std::string& key, const std::string& path,
                     int frameCount)
{
    // A negative count becomes 0 instead of wrapping to a huge unsigned value.
    const auto count = static_cast<unsigned>(frameCount > 0 ? frameCount : 0);
    if (!component.SetImageStrip(key, path, count))
        return false;
    // A strip without frame files is only cut into them by the first call; the second one registers it.
    if (component.GetImagePath(key).empty())
        component.SetImageStrip(key, path, count);
    return true;
}

bool LeadingInteger(const std::string& text, int& value)
{
    const std::optional<long long> parsed = CheckedNumbers::LeadingInteger(text);
    // The range is checked on the wider type, and value stays untouched on failure.
    if (!parsed || *parsed < INT_MIN || *parsed > INT_MAX)
        return false;
    value = static_cast<int>(*parsed);
    return true;
}

bool FrameCountFromPath(const std::string& path, int& count)
{
    std::string stem = path;
    const size_t dot = stem.rfind('.');
    const size_t slash = stem.rfind('/');
    // A dot inside a directory name is not an extension: "skin.v2/knob_8" keeps its whole text.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        stem.erase(dot);
    const size_t underscore = stem.rfind('_');
    // "knob_big_64.png" gives 64. Without an underscore the number must open the whole stem, as in
    // "64.png".
    return LeadingInteger(underscore == std::string::npos ? stem : stem.substr(underscore + 1), count);
}
} // namespace Brivant::JuceBrivantLib

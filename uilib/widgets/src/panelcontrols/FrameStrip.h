#pragma once

#include <string>

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
class SmartComponent;
}

/**
    Registers a film strip of frameCount frames under key, cutting the strip into its frame
    files first when they do not exist yet; false when the picture cannot be found.
*/
bool StoreFrameStrip(DeclarativeUI::SmartComponent& component, const std::string& key, const std::string& path,
                     int frameCount);

/** The leading decimal integer of text (blanks and a sign allowed, the rest ignored); false when there is none or it does not fit an int. */
bool LeadingInteger(const std::string& text, int& value);

/** The frame count that an image path carries after the last "_" of its file name, extension dropped; false when none. */
bool FrameCountFromPath(const std::string& path, int& count);
} // namespace Brivant::JuceBrivantLib

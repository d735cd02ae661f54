#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <string>

namespace Brivant::JuceBrivantLib
{
/** The most pixels a picture may have: far beyond a skin's, within the memory of a few. */
constexpr std::size_t kMaxPicturePixels = std::size_t(1) << 25;

/** True when bytes begin as a PNG, JPEG or GIF file does. */
bool LooksLikePicture(const std::string& bytes);

/**
    The picture that bytes hold, a PNG, JPEG or GIF file; a null image for anything else, for a
    damaged file and for one of more than kMaxPicturePixels pixels (refused once its header is read,
    before any pixel is decoded). PNG, JPEG and GIF files are decoded here with the system's libraries
    (libpng, libjpeg, giflib): JUCE's own decoders go on after an error of a damaged file, up to a
    crash, and its GIF decoder writes past its tables (a code size above 11, codes that loop).
*/
juce::Image DecodePicture(const std::string& bytes);
} // namespace Brivant::JuceBrivantLib

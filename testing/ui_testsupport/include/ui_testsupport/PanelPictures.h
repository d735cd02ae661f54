#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace Brivant::Testing
{
/**
    Writes a width x height PNG at file (creating its folder), transparent except for area, which
    is filled with colour (the whole picture when area is empty); returns the file's full path.
*/
inline std::string WritePanelPicture(const std::string& file, int width, int height, juce::Colour colour,
                                     juce::Rectangle<int> area = {})
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(area.isEmpty() ? image.getBounds() : area, colour);
    const juce::File target{juce::String(file)};
    target.getParentDirectory().createDirectory();
    target.deleteFile();
    juce::FileOutputStream stream(target);
    juce::PNGImageFormat().writeImageToStream(image, stream);
    stream.flush();
    return target.getFullPathName().toStdString();
}
} // namespace Brivant::Testing

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace Brivant::Testing
{
/** Saves image as PNG under "test-output/" of the working folder (the test's build folder) and returns the path. */
inline std::string SaveScreenshot(const juce::Image& image, const std::string& fileName)
{
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile("test-output");
    folder.createDirectory();
    const juce::File file = folder.getChildFile(juce::String(fileName));
    file.deleteFile();
    juce::FileOutputStream stream(file);
    if (stream.openedOk())
        juce::PNGImageFormat().writeImageToStream(image, stream);
    return file.getFullPathName().toStdString();
}

/** Whether two colours differ by at most tolerance in each channel. */
inline bool Near(juce::Colour a, juce::Colour b, int tolerance = 8)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}
} // namespace Brivant::Testing

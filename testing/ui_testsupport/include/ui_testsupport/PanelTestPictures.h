#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <string>

#include "testmain/TempFolder.h"

namespace Brivant::Testing
{
/** Writes image as a PNG file named file in folder and returns its full path. */
inline std::string WritePicture(const TempFolder& folder, const std::string& file, const juce::Image& image)
{
    const juce::File target(juce::String(folder.Path().string()) + "/" + juce::String(file));
    target.getParentDirectory().createDirectory();
    target.deleteFile();
    {
        juce::FileOutputStream out(target);
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
    return target.getFullPathName().toStdString();
}

/** A picture of width x height filled with colour. */
inline juce::Image FilledPicture(int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics(image).fillAll(colour);
    return image;
}

/** A vertical strip of frames of width x height, frame k (from 0) filled with the colour colourOf(k). */
inline std::string WriteStrip(const TempFolder& folder, const std::string& file, int frames, int width, int height,
                              const std::function<juce::Colour(int)>& colourOf)
{
    juce::Image strip(juce::Image::ARGB, width, height * frames, true);
    {
        juce::Graphics g(strip);
        for (int k = 0; k < frames; ++k)
        {
            g.setColour(colourOf(k));
            g.fillRect(0, height * k, width, height);
        }
    }
    return WritePicture(folder, file, strip);
}

/** The red of frame k is 3 k: frames are told apart by their red. */
inline juce::Colour FrameColour(int k)
{
    return juce::Colour(static_cast<juce::uint8>(k * 3), 0, 0);
}

/** Paints component's DrawComponent into a fresh picture of its size, stretching pictures without smoothing. */
template <typename C>
juce::Image Paint(C& component)
{
    juce::Image image(juce::Image::ARGB, juce::jmax(1, component.getWidth()), juce::jmax(1, component.getHeight()), true);
    {
        juce::Graphics g(image);
        g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
        component.DrawComponent(g);
    }
    return image;
}
} // namespace Brivant::Testing

// Draws the product tree's check box and open/close images into the folder given as argument.
#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
constexpr int kSize = 32;

bool Save(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream(image, stream);
}

juce::Image CheckBox(int mark)
{
    juce::Image image(juce::Image::ARGB, kSize, kSize, true);
    juce::Graphics g(image);
    const juce::Rectangle<float> box(3.0f, 3.0f, kSize - 6.0f, kSize - 6.0f);
    g.setColour(juce::Colours::white);
    g.fillRoundedRectangle(box, 4.0f);
    g.setColour(juce::Colour(0xff3a6ea5));
    g.drawRoundedRectangle(box, 4.0f, 2.5f);
    if (mark == 1)
    {
        juce::Path tick;
        tick.startNewSubPath(9.0f, 16.5f);
        tick.lineTo(14.0f, 22.0f);
        tick.lineTo(23.5f, 10.0f);
        g.strokePath(tick, juce::PathStrokeType(3.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    else if (mark == 2)
    {
        g.fillRoundedRectangle(9.0f, 14.0f, 14.0f, 4.0f, 1.5f);
    }
    return image;
}

juce::Image Arrow(bool open)
{
    juce::Image image(juce::Image::ARGB, kSize, kSize, true);
    juce::Graphics g(image);
    juce::Path arrow;
    if (open)
        arrow.addTriangle(6.0f, 10.0f, 26.0f, 10.0f, 16.0f, 24.0f);
    else
        arrow.addTriangle(10.0f, 6.0f, 24.0f, 16.0f, 10.0f, 26.0f);
    g.setColour(juce::Colour(0xff505050));
    g.fillPath(arrow);
    return image;
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <output folder>\n";
        return 1;
    }
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    folder.createDirectory();
    const bool ok = Save(CheckBox(1), folder.getChildFile("checkOn.png")) &&
                    Save(CheckBox(0), folder.getChildFile("checkOff.png")) &&
                    Save(CheckBox(2), folder.getChildFile("checkHoverOn.png")) &&
                    Save(CheckBox(0), folder.getChildFile("checkHoverOff.png")) &&
                    Save(Arrow(true), folder.getChildFile("opened.png")) &&
                    Save(Arrow(false), folder.getChildFile("closed.png"));
    return ok ? 0 : 1;
}

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace Brivant::JuceBrivantLib
{
/** Anything that paints description-driven decoration into a parent area. */
class IDrawable
{
public:
    explicit IDrawable(const std::string& name) : mName(name) {}
    virtual ~IDrawable() = default;
    IDrawable(const IDrawable&) = delete;
    IDrawable& operator=(const IDrawable&) = delete;

    /** Gives the drawing the size of the area it draws on. */
    virtual void SetParentBounds(int width, int height)
    {
        mX = 0;
        mY = 0;
        mWidth = width;
        mHeight = height;
    }

    /** Paints the drawing. */
    virtual void Draw(juce::Graphics& g) = 0;

    /** Reacts to a skin change; nothing by default. */
    virtual void SetSkin(const std::string& /*skin*/) {}

    const std::string& GetName() const { return mName; }
    int GetParentWidth() const { return mWidth; }
    int GetParentHeight() const { return mHeight; }

protected:
    std::string mName;
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
};
} // namespace Brivant::JuceBrivantLib

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

#include "basictools/CException.h"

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
        mWidth = width;
        mHeight = height;
    }

    /** Paints the drawing. */
    virtual void Draw(juce::Graphics& g) = 0;

    /** Reacts to a skin change; nothing by default. */
    virtual void SetSkin(const std::string& /*skin*/) {}

    /** Throws when the parent width or height is 0. */
    void CheckParentBounds() const
    {
        if (mWidth == 0)
            throw CException("Parent Component WIDTH of drawable " + mName + " is null", "CheckParentBounds", __LINE__);
        if (mHeight == 0)
            throw CException("Parent Component HEIGHT of drawable " + mName + " is null", "CheckParentBounds", __LINE__);
    }

    const std::string& GetName() const { return mName; }
    int GetParentWidth() const { return mWidth; }
    int GetParentHeight() const { return mHeight; }

protected:
    std::string mName;
    int mWidth = 0;
    int mHeight = 0;
};
} // namespace Brivant::JuceBrivantLib

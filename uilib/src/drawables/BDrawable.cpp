#include "drawables/BDrawable.h"

#include <cctype>
#include <cstdlib>

#include "DeclarativeUI/BuildContext.h"
#include "DeclarativeUI/ExpressionEvaluator.h"
#include "DeclarativeUI/TextTools.h"
#include "DeclarativeUI/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "colours/BColour.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::UIBuilderUtils::GetAttribute;

// The default text colour is looked up once, at construction. A later SetSkin leaves it alone
// unless a text colour style has been named.
BDrawable::BDrawable(const std::string& name)
    : IDrawable(name), mTextColour(CSingleton<BColour>::getInstance()->GetColour("sc-default-text"))
{
}

void BDrawable::SetParentBounds(int width, int height)
{
    const int previousWidth = mWidth;
    IDrawable::SetParentBounds(width, height);
    if (width > 0 && height > 0 && mRelFontHeight < 0.0f)
        mRelFontHeight = mFont.getHeightInPoints() / (static_cast<float>(height) * mRelHeight);
    if (previousWidth == 0 && width > 0 && mRelCornerSize > 0.0f && mRelWidth > 0.0f)
        mRelCornerSize = mRelCornerSize / (static_cast<float>(width) * mRelWidth);
}

void BDrawable::CheckParentBounds() const
{
    if (mWidth == 0)
        BRIVANT_THROW("Parent Component WIDTH of drawable " + mName + " is null");
    if (mHeight == 0)
        BRIVANT_THROW("Parent Component HEIGHT of drawable " + mName + " is null");
}

void BDrawable::SetRelBounds(int x, int y, int width, int height)
{
    if (mWidth == 0 || mHeight == 0)
        BRIVANT_THROW("Parent Bounds should be defined before parsing the line");
    const float previousRelWidth = mRelWidth;
    mRelX = static_cast<float>(x) / static_cast<float>(mWidth);
    mRelY = static_cast<float>(y) / static_cast<float>(mHeight);
    mRelWidth = static_cast<float>(width) / static_cast<float>(mWidth);
    mRelHeight = static_cast<float>(height) / static_cast<float>(mHeight);
    if (height != 0)
        mRelFontHeight = mFont.getHeightInPoints() / static_cast<float>(height);
    if (previousRelWidth > 0.0f && mRelWidth > 0.0f)
        mRelCornerSize = mRelCornerSize * previousRelWidth / mRelWidth;
}

void BDrawable::SetFont(const juce::Font& font)
{
    mFont = font;
    // Without a usable height the ratio stays as it was; if it is still negative, SetParentBounds
    // works it out later.
    if (mHeight > 0 && PixelHeight() > 0.0f)
        mRelFontHeight = font.getHeightInPoints() / PixelHeight();
}

juce::Font BDrawable::GetFont() const
{
    // Scales a copy and leaves mFont at its original size. A ratio of 0.1 in a box 150 pixels high
    // gives 15 points. With resizing off, the stored font is returned whatever the box's height.
    if (mResizeFont && mRelFontHeight >= 0.0f && PixelHeight() > 0.0f)
        return mFont.withPointHeight(mRelFontHeight * PixelHeight());
    return mFont;
}

void BDrawable::SetRoundedCornerSize(float pixels)
{
    // The condition must match the one in GetRoundedCornerSize, because it decides whether the
    // field holds a fraction or plain pixels.
    mRelCornerSize = (mWidth > 0 && mRelWidth > 0.0f) ? pixels / PixelWidth() : pixels;
}

float BDrawable::GetRoundedCornerSize() const
{
    return (mWidth > 0 && mRelWidth > 0.0f) ? PixelWidth() * mRelCornerSize : mRelCornerSize;
}

void BDrawable::SetBorderThickness(float pixels)
{
    // Without a width yet there is nothing to be relative to; the border then draws its one pixel.
    mRelBorderThickness = PixelWidth() > 0.0f ? pixels / PixelWidth() : 0.0f;
}

float BDrawable::GetBorderThickness() const
{
    // A border that is switched on is at least one pixel thick, however small the box gets. A
    // fraction of 0.02 gives 6 pixels at a width of 300, but 1 pixel at a width of 20. Switched
    // off, it counts as zero thickness.
    return mBorder ? juce::jmax(PixelWidth() * mRelBorderThickness, 1.0f) : 0.0f;
}

void BDrawable::SetSkin(const std::string& skin)
{
    // Only a colour chosen by style name follows the skin. A text colour set directly has no name
    // to look up and stays as it is.
    if (!mTextColourStyle.empty())
        SetTextColour(CSingleton<BColour>::getInstance()->GetSkinStyleColour(skin, mTextColourStyle));
}

// Turns a parsing exception into kNoColour, so callers have to compare against that value to
// notice bad text.
juce::Colour BDrawable::SafeColourFromHexString(const std::string& text)
{
    try
    {
        return BColour::FromHexString(text);
    }
    catch (const std::exception&)
    {
        return kNoColour;
    }
}

void BDrawable::Draw(juce::Graphics& g)
{
    // The order is the stacking order: the border covers the edge of the background, and the text
    // lies over both.
    DrawBackground(g, false, kNoColour);
    DrawBorder(g);
    DrawText(g);
}

namespace
{
juce::Path RoundedPath(juce::Rectangle<float> area, float corner, int flags)
{
    const bool top = (flags & 1) != 0;
    const bool bottom = (flags & 2) != 0;
    const bool left = (flags & 4) != 0;
    const bool right = (flags & 8) != 0;
    juce::Path path;
    path.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight(), corner, corner, top || left,
                             top || right, bottom || left, bottom || right);
    return path;
}
} // namespace

void BDrawable::DrawBackground(juce::Graphics& g, bool /*pressed*/, const juce::Colour& override)
{
    const juce::Colour colour = override == kNoColour ? mBackgroundColour : override;
    if (colour.getAlpha() == 0)
        return;
    juce::Graphics::ScopedSaveState state(g);
    const juce::Rectangle<float> area(mRelX * static_cast<float>(mWidth), mRelY * static_cast<float>(mHeight),
                                      PixelWidth(), PixelHeight());
    g.setColour(colour);
    if (mCornerFlags != 0)
        g.fillPath(RoundedPath(area, GetRoundedCornerSize(), mCornerFlags));
    else
        g.fillRect(area);
}

void BDrawable::DrawBorder(juce::Graphics& g)
{
    if (!mBorder)
        return;
    juce::Graphics::ScopedSaveState state(g);
    const float t = GetBorderThickness();
    const juce::Rectangle<float> area(mRelX * static_cast<float>(mWidth) + t / 2.0f,
                                      mRelY * static_cast<float>(mHeight) + t / 2.0f, juce::jmax(PixelWidth() - t, 0.0f),
                                      juce::jmax(PixelHeight() - t, 0.0f));
    g.setColour(mBorderColour);
    if (mCornerFlags != 0)
        g.strokePath(RoundedPath(area, GetRoundedCornerSize(), mCornerFlags), juce::PathStrokeType(t));
    else
        g.drawRect(area, t);
}

void BDrawable::DrawText(juce::Graphics& g)
{
    if (mText.empty() || !mTextDisplay)
        return;
    juce::Graphics::ScopedSaveState state(g);
    g.setColour(mTextColour);
    g.setFont(GetFont());
    const int x = static_cast<int>(static_cast<float>(mWidth) * mRelX);
    const int y = static_cast<int>(static_cast<float>(mHeight) * mRelY);
    const int width = static_cast<int>(PixelWidth());
    const int height = static_cast<int>(PixelHeight());
    g.drawText(juce::String(mText), x, y, width, height, juce::Justification(mJustification), false);
}

int BDrawable::GetJustificationFromAttribute(const std::string& value, const std::string& name)
{
    char* end = nullptr;
    const long number = std::strtol(value.c_str(), &end, 0);
    if (number != 0 || end != value.c_str())
        return static_cast<int>(number);
    const std::string quoted = "\"" + value + "\".";
    if (value.empty() || value.size() > 2)
        BRIVANT_THROW("Bad justification type for drawable " + name + ": " + quoted);
    int flags = 0;
    int horizontal = 0;
    int vertical = 0;
    for (const char c : value)
    {
        switch (std::tolower(static_cast<unsigned char>(c)))
        {
            case 'l': flags |= juce::Justification::left; ++horizontal; break;
            case 'r': flags |= juce::Justification::right; ++horizontal; break;
            case 'j': flags |= juce::Justification::horizontallyJustified; ++horizontal; break;
            case 't': flags |= juce::Justification::top; ++vertical; break;
            case 'b': flags |= juce::Justification::bottom; ++vertical; break;
            case 'c': break;
            default:
                BRIVANT_THROW(std::string("Unknown justification flag '") + c + "' for drawable " + name + ": " + quoted);
        }
    }
    if (horizontal > 1)
        BRIVANT_THROW("2 horizontal flags in justification type for drawable " + name + ": " + quoted);
    if (vertical > 1)
        BRIVANT_THROW("2 vertical flags in justification type for drawable " + name + ": " + quoted);
    if (horizontal == 0)
        flags |= juce::Justification::horizontallyCentred;
    if (vertical == 0)
        flags |= juce::Justification::verticallyCentred;
    return flags;
}

void BDrawable::GetDrawableAttribute(const xml_tools::XmlNode* node, BDrawable& drawable,
                                     const DeclarativeUI::BuildContext& context, bool wholeParent)
{
    drawable.CheckParentBounds();
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    const auto evaluate = [&](const xml_tools::XmlAttribute* attribute) {
        return DeclarativeUI::ExpressionEvaluator(attribute->value()).evaluate(context.mNumericConstants);
    };

    int x = 0;
    int y = 0;
    int w = drawable.mWidth;
    int h = drawable.mHeight;
    if (!wholeParent)
    {
        if (const auto* a = GetAttribute("x", node, style)) x = static_cast<int>(evaluate(a));
        if (const auto* a = GetAttribute("y", node, style)) y = static_cast<int>(evaluate(a));
        if (const auto* a = GetAttribute("w", node, style)) w = static_cast<int>(evaluate(a));
        if (const auto* a = GetAttribute("h", node, style)) h = static_cast<int>(evaluate(a));
    }
    drawable.SetRelBounds(x, y, w, h);

    if (const auto* a = GetAttribute("bg-color", node, style))
        drawable.mBackgroundColour = BColour::GetColourFromAttribute(a, context);
    if (const auto* a = GetAttribute("text", node, style))
    {
        drawable.mText = DeclarativeUI::ReplaceAll(std::string(a->value()), context.mMacros);
        drawable.mJustification = juce::Justification::centred;
    }
    if (const auto* a = GetAttribute("text-justify", node, style))
        drawable.mJustification = GetJustificationFromAttribute(a->value(), drawable.mName);
    if (const auto* a = GetAttribute("fontsize", node, style))
        drawable.SetFont(drawable.GetFont().withPointHeight(static_cast<float>(evaluate(a))));
    if (const auto* a = GetAttribute("text-color", node, style))
        drawable.SetTextColour(BColour::GetColourFromAttribute(a, context));
    if (const auto* a = GetAttribute("text-display", node, style))
        drawable.mTextDisplay = xml_tools::GetBoolAttribute(a, DeclarativeUI::UIBuilderUtils::NodeName(node));
    if (const auto* a = GetAttribute("border", node, style))
        drawable.mBorder = xml_tools::GetBoolAttribute(a, DeclarativeUI::UIBuilderUtils::NodeName(node));
    if (const auto* a = GetAttribute("border-color", node, style))
    {
        drawable.mBorderColour = BColour::GetColourFromAttribute(a, context);
        drawable.mBorder = true;
    }
    if (const auto* a = GetAttribute("border-thickness", node, style))
    {
        drawable.mBorder = true;
        drawable.SetBorderThickness(static_cast<float>(evaluate(a)));
    }
    else if (drawable.mBorder)
        drawable.SetBorderThickness(1.0f);
    if (const auto* a = GetAttribute("rounded-corners-size", node, style))
    {
        if (drawable.mCornerFlags == 0)
            drawable.mCornerFlags = 15;
        drawable.SetRoundedCornerSize(static_cast<float>(evaluate(a)));
    }
}
} // namespace Brivant::JuceBrivantLib

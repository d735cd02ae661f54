/*
 * Paints a skinned component's background, bevel, border and text, and fills those properties from
 * an XML node. Bounds are kept as fractions of the parent's size, while font height, corner radius
 * and border thickness are fractions of the drawable's own size, so they follow a resize; the
 * getters turn them back into pixels at paint time. The parent's bounds must therefore be known
 * before SetRelBounds or GetDrawableAttribute runs, and the parser sets the drawable's bounds
 * before the values that are measured against them. Draw paints background, border and text in
 * that order, each over the one before.
 */
#include "skin/drawables/BDrawable.h"

#include <cctype>
#include <cfloat>
#include <cstdlib>

#include "description/BuildContext.h"
#include "description/ExpressionEvaluator.h"
#include "description/TextTools.h"
#include "description/UIBuilderUtils.h"
#include "description/PixelMath.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "skin/colours/BColour.h"
#include "skin/fonts/BFont.h"
#include "jucetext/JuceText.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::UIBuilderUtils::GetAttribute;

// Until a description or a skin style sets another colour, text uses the colour registered as
// sc-default-text.
BDrawable::BDrawable(const std::string& name)
    : IDrawable(name), mTextColour(CSingleton<BColour>::getInstance()->GetColour("sc-default-text"))
{
}

// Geometry -----------------------------------------------------------------------------------

void BDrawable::SetParentBounds(int width, int height)
{
    // Taken before the base call replaces the width: a previous width of 0 is the sign that
    // mRelCornerSize still holds pixels.
    const int previousWidth = mWidth;
    IDrawable::SetParentBounds(width, height);
    const float pixelHeight = static_cast<float>(height) * mRelHeight;
    // A negative mRelFontHeight means that no ratio exists yet. It is worked out once, from the
    // first usable height, and then left alone, so that later resizes scale the font instead of
    // redefining its ratio.
    if (width > 0 && height > 0 && mRelFontHeight < 0.0f && pixelHeight > 0.0f)
        mRelFontHeight = mFont.getHeightInPoints() / pixelHeight;
    // Turns a radius stored in pixels into a fraction of the drawable's width. A radius of 10 with
    // a parent width of 200 and mRelWidth 0.5 becomes 10 / 100 = 0.1.
    if (previousWidth == 0 && width > 0 && mRelCornerSize > 0.0f && mRelWidth > 0.0f)
        mRelCornerSize = mRelCornerSize / (static_cast<float>(width) * mRelWidth);
}

// Stores pixel bounds as fractions of the parent, then recomputes the font ratio and the corner
// ratio, which depend on the drawable's size, so that a change of bounds does not change the font
// height or the radius in pixels.
void BDrawable::SetRelBounds(int x, int y, int width, int height)
{
    // Every fraction below divides by one of these two sizes.
    if (mWidth == 0 || mHeight == 0)
        throw CException("Parent Bounds should be defined before parsing the line", "SetRelBounds", __LINE__);
    // Kept because the old width is needed to convert the corner ratio, and because a value of 0
    // tells that the radius is still in pixels.
    const float previousRelWidth = mRelWidth;
    const auto parentWidth = static_cast<float>(mWidth);
    const auto parentHeight = static_cast<float>(mHeight);
    mRelX = static_cast<float>(x) / parentWidth;
    mRelY = static_cast<float>(y) / parentHeight;
    mRelWidth = static_cast<float>(width) / parentWidth;
    mRelHeight = static_cast<float>(height) / parentHeight;
    // A zero height keeps the former ratio instead of dividing by zero.
    if (height != 0)
        mRelFontHeight = mFont.getHeightInPoints() / static_cast<float>(height);
    // The radius is already a fraction, so it is moved from the old width to the new one. With a
    // parent width of 400, going from 0.5 to 0.25 turns a ratio of 0.1 into 0.2, and both mean 20
    // pixels.
    if (previousRelWidth > 0.0f)
    {
        // A drawable collapsed to zero width keeps its old ratio.
        if (mRelWidth > 0.0f)
            mRelCornerSize = mRelCornerSize * previousRelWidth / mRelWidth;
    }
    else if (width != 0)
        mRelCornerSize = mRelCornerSize / static_cast<float>(width);
}

void BDrawable::SetFont(const juce::Font& font)
{
    // The ratio can only be computed once the drawable has a height. Before that, a ratio that is
    // still negative gets filled in by SetParentBounds.
    mFont = font;
    if (mHeight > 0 && PixelHeight() > 0.0f)
        mRelFontHeight = font.getHeightInPoints() / PixelHeight();
}

juce::Font BDrawable::GetFont() const
{
    // With mResizeFont on, the height follows the drawable: 12 points set for a height of 24
    // pixels is a ratio of 0.5, which gives 24 points at 48 pixels. Without resizing, a ratio or a
    // height, the font is returned as it was set.
    if (mResizeFont && mRelFontHeight >= 0.0f && PixelHeight() > 0.0f)
        return mFont.withPointHeight(mRelFontHeight * PixelHeight());
    return mFont;
}

void BDrawable::SetRoundedCornerSize(float pixels)
{
    // Until a width is known the raw pixels are stored, and SetParentBounds or SetRelBounds
    // converts them later. GetRoundedCornerSize tests the same condition to know which of the two
    // it reads, so both tests must stay alike.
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
    // The thickness scales with the width but never falls below one pixel, so a border stays
    // visible on a small drawable. It is 0 when the border is off, which callers use as an inset
    // without testing mBorder.
    return mBorder ? juce::jmax(PixelWidth() * mRelBorderThickness, 1.0f) : 0.0f;
}

int BDrawable::GetTextX() const
{
    // The text offset is a fraction of the parent's width, like mRelX, so the two can be added.
    // With a parent width of 400, mRelX 0.25 and mTextX 0.125 give 150. The cast drops any
    // fraction of a pixel.
    return static_cast<int>(static_cast<float>(mWidth) * (mRelX + mTextX));
}

int BDrawable::GetTextY() const
{
    // Same sum as GetTextX, measured against the parent's height.
    return static_cast<int>(static_cast<float>(mHeight) * (mRelY + mTextY));
}

int BDrawable::GetTextWidth() const
{
    return mTextWidth > 0.0f ? static_cast<int>(mTextWidth * PixelWidth())
                             : static_cast<int>(PixelWidth() - static_cast<float>(GetTextX()));
}

int BDrawable::GetTextHeight() const
{
    return mTextHeight > 0.0f ? static_cast<int>(mTextHeight * PixelHeight())
                              : static_cast<int>(PixelHeight() - static_cast<float>(GetTextY()));
}

void BDrawable::SetMultiLine(bool multiLine)
{
    // Multi-line and fitted layout exclude each other, so switching one on switches the other off.
    // Switching one off leaves the other as it was.
    mMultiLine = multiLine;
    if (multiLine)
        mFitted = false;
}

void BDrawable::SetFitted(bool fitted, int maxLines)
{
    mFitted = fitted;
    // A negative count keeps the current limit, which lets the parser pass -1 when the description
    // names none.
    if (maxLines >= 0)
        mFittedMaxLines = maxLines;
    if (fitted)
        mMultiLine = false;
}

// Colours ------------------------------------------------------------------------------------

void BDrawable::SetSkin(const std::string& skin)
{
    // The style name is kept from parsing, so each skin change looks the colour up again. Without
    // a style name, the text colour does not depend on the skin.
    if (!mTextColourStyle.empty())
        SetTextColour(CSingleton<BColour>::getInstance()->GetSkinStyleColour(skin, mTextColourStyle));
}

// Variant of BColour::FromHexString for callers that cannot handle an exception: unreadable text
// gives kNoColour, which DrawBackground also takes as "no override".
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

// Painting -----------------------------------------------------------------------------------

namespace
{
// Each side flag rounds both corners that touch that side, so flags add corners rather than select
// their intersection. Top with left rounds three corners and leaves the bottom right one square.
juce::Path RoundedPath(juce::Rectangle<float> area, float corner, int flags)
{
    const bool top = (flags & BDrawable::kCornerTop) != 0;
    const bool bottom = (flags & BDrawable::kCornerBottom) != 0;
    const bool left = (flags & BDrawable::kCornerLeft) != 0;
    const bool right = (flags & BDrawable::kCornerRight) != 0;
    juce::Path path;
    path.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight(), corner, corner, top || left,
                             top || right, bottom || left, bottom || right);
    return path;
}
} // namespace

// The background goes first because it fills the whole area and would cover the border and the
// text.
void BDrawable::Draw(juce::Graphics& g)
{
    DrawBackground(g, false, kNoColour);
    DrawBorder(g);
    DrawText(g);
}

// Fills the area with override, or with mBackgroundColour when override is kNoColour. The pressed
// flag only affects the bevel.
void BDrawable::DrawBackground(juce::Graphics& g, bool pressed, const juce::Colour& override)
{
    const juce::Colour colour = override == kNoColour ? mBackgroundColour : override;
    // A transparent fill colour ends the call early, so no gradient and no bevel are drawn either.
    if (colour.getAlpha() == 0)
        return;
    // Restores the fill set below when the method returns, so the caller's graphics state is
    // unchanged.
    juce::Graphics::ScopedSaveState state(g);
    const float corner = GetRoundedCornerSize();
    const float w = PixelWidth();
    const float h = PixelHeight();
    if (mGradient)
    {
        // An explicit gradient colour blends into the background colour. Otherwise the two ends
        // are derived from the fill colour itself, 10% brighter and 10% darker.
        if (mGradientColour != kNoColour)
            g.setGradientFill(juce::ColourGradient(mGradientColour, 0.0f, h, mBackgroundColour, 0.0f,
                                                   (1.0f - mGradientSize) * h, false));
        else
            g.setGradientFill(juce::ColourGradient(colour.withMultipliedBrightness(1.1f), 0.0f, h,
                                                   colour.withMultipliedBrightness(0.9f), 0.0f, 0.0f, false));
    }
    else
        g.setColour(colour);

    const juce::Rectangle<float> area(mRelX * static_cast<float>(mWidth), mRelY * static_cast<float>(mHeight), w, h);
    // A value of 0 means four square corners and takes the plain rectangle fill. The bevel belongs
    // to rounded shapes whose gradient is derived from the fill colour.
    if (mCornerFlags != 0)
    {
        g.fillPath(RoundedPath(area, corner, mCornerFlags));
        if (mGradient && mGradientColour == kNoColour)
            DrawBevel(g, colour.withMultipliedBrightness(1.6f), colour.withMultipliedBrightness(0.75f),
                      pressed || mGradientDown, 0.0f, 0.0f, w, h, corner);
    }
    else
        g.fillRect(area);
}

// Draws a raised or sunken edge as four strokes: top and right in one colour, bottom and left in
// the other, and two corner arcs that blend between them. Pressed swaps light and dark, which
// makes the shape look pushed in.
void BDrawable::DrawBevel(juce::Graphics& g, juce::Colour light, juce::Colour dark, bool pressed, float x, float y,
                          float width, float height, float cornerSize)
{
    // A stroke is centred on its path, so the path is moved inwards by half the thickness to keep
    // the stroke inside the rectangle. With t 2 and a width of 100, the path starts 1 pixel in and
    // is 98 wide.
    const float t = GetBorderThickness();
    x += t / 2.0f;
    y += t / 2.0f;
    width -= t;
    height -= t;
    // The radius is reduced by the same half thickness and limited to half of each side, so
    // opposite arcs cannot overlap. A path of 98 by 38 with cornerSize 30 and t 2 gets min(49, 19,
    // 29) = 19.
    const float cs = juce::jmin(width / 2.0f, height / 2.0f, cornerSize - t / 2.0f);
    // Distance of the Bezier control points from the corner. About 0.45 of the radius makes a
    // cubic curve very close to a quarter circle.
    const float k = 0.45f * cs;
    const juce::PathStrokeType stroke(t);
    const juce::Colour a = pressed ? dark : light;
    const juce::Colour b = pressed ? light : dark;
    const float x1 = x + width;
    const float y1 = y + height;

    // The four paths run clockwise and each starts where the previous one ends, so the outline
    // closes without gaps. The bottom right and top left arcs are separate because they are
    // stroked with a gradient.
    juce::Path topRight;
    topRight.startNewSubPath(x + cs, y);
    topRight.lineTo(x1 - cs, y);
    topRight.cubicTo(x1 - k, y, x1, y + k, x1, y + cs);
    topRight.lineTo(x1, y1 - cs);
    juce::Path bottomRightCorner;
    bottomRightCorner.startNewSubPath(x1, y1 - cs);
    bottomRightCorner.cubicTo(x1, y1 - k, x1 - k, y1, x1 - cs, y1);
    juce::Path bottomLeft;
    bottomLeft.startNewSubPath(x1 - cs, y1);
    bottomLeft.lineTo(x + cs, y1);
    bottomLeft.cubicTo(x + k, y1, x, y1 - k, x, y1 - cs);
    bottomLeft.lineTo(x, y + cs);
    juce::Path topLeftCorner;
    topLeftCorner.startNewSubPath(x, y + cs);
    topLeftCorner.cubicTo(x, y + k, x + k, y, x + cs, y);

    // A pressed shape gets a thin sliver along its top and right edges that casts a shadow down
    // and to the left, into the shape. It is drawn before the strokes so that they stay on top.
    if (pressed)
    {
        juce::Path shadow;
        shadow.startNewSubPath(x + cs + 1.0f, y);
        shadow.lineTo(x1 - cs, y);
        shadow.cubicTo(x1 - k, y, x1, y + k, x1, y + cs);
        shadow.lineTo(x1, y1 - cs - 1.0f);
        shadow.lineTo(x1 - 1.0f, y1 - cs + 2.0f);
        shadow.lineTo(x1 - 1.0f, y + cs + 1.0f);
        shadow.cubicTo(x1 - k - 1.0f, y + 1.0f, x1 - 1.0f, y + k + 1.0f, x1 - cs - 1.0f, y + 1.0f);
        shadow.lineTo(x + cs - 2.0f, y + 1.0f);
        shadow.closeSubPath();
        juce::DropShadow(juce::Colours::black.withAlpha(0.5f), 2, {-1, 1}).drawForPath(g, shadow);
    }

    g.setColour(a);
    g.strokePath(topRight, stroke);
    // The gradient runs between the two ends of the arc, so its colours meet those of the
    // neighbouring strokes exactly. The top left arc does the same in the opposite direction.
    g.setGradientFill(juce::ColourGradient(a, x1, y1 - cs, b, x1 - cs, y1, false));
    g.strokePath(bottomRightCorner, stroke);
    g.setColour(b);
    g.strokePath(bottomLeft, stroke);
    g.setGradientFill(juce::ColourGradient(b, x, y + cs, a, x + cs, y, false));
    g.strokePath(topLeftCorner, stroke);
}

void BDrawable::DrawBorder(juce::Graphics& g)
{
    if (!mBorder)
        return;
    const float t = GetBorderThickness();
    juce::Graphics::ScopedSaveState state(g);
    // Inset by half the thickness so that the stroke stays within the bounds: a width of 100 with
    // t 4 gives a path 96 wide starting 2 pixels in. The size stops at 0 when the border is
    // thicker than the drawable.
    const juce::Rectangle<float> area(mRelX * static_cast<float>(mWidth) + t / 2.0f,
                                      mRelY * static_cast<float>(mHeight) + t / 2.0f, juce::jmax(PixelWidth() - t, 0.0f),
                                      juce::jmax(PixelHeight() - t, 0.0f));
    g.setColour(mBorderColour);
    if (mCornerFlags != 0)
        g.strokePath(RoundedPath(area, GetRoundedCornerSize(), mCornerFlags), juce::PathStrokeType(t));
    else
    {
        juce::Path path;
        path.addRectangle(area);
        g.strokePath(path, juce::PathStrokeType(t));
    }
}

// Draws mText in one of three layouts: justified over several lines, fitted to the box, or on a
// single line.
void BDrawable::DrawText(juce::Graphics& g)
{
    if (mText.empty() || !mTextDisplay)
        return;
    juce::Graphics::ScopedSaveState state(g);
    g.setColour(mTextColour);
    const juce::Font font = GetFont();
    g.setFont(font);
    // Uppercasing works on a copy, so mText keeps the spelling it was given.
    std::string text = mText;
    if (mTextCase == 1)
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const int x = GetTextX();
    const int y = GetTextY();
    const int width = GetTextWidth();
    const int height = GetTextHeight();
    // Turns the text about the middle of its box. The angle is in radians, and the saved state
    // above removes the transform again.
    if (mRotation != 0.0f)
        g.addTransform(juce::AffineTransform::rotation(mRotation, static_cast<float>(x + width / 2),
                                                       static_cast<float>(y + height / 2)));
    const juce::String shown = ToJuceString(text);
    if (mMultiLine)
    {
        juce::GlyphArrangement glyphs;
        // JUCE takes the baseline of the first line here, not the top of the box, so one font
        // height is added. The box height is not passed, so long text can run below it.
        glyphs.addJustifiedText(font, shown, static_cast<float>(x), static_cast<float>(y) + font.getHeight(),
                                static_cast<float>(width), juce::Justification(mJustification));
        glyphs.draw(g);
    }
    else if (mFitted)
    {
        juce::GlyphArrangement glyphs;
        // JUCE breaks, squeezes or shortens the text to stay within the box and mFittedMaxLines.
        // The final 0 selects JUCE's default limit for horizontal squeezing.
        glyphs.addFittedText(font, shown, static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                             static_cast<float>(height), juce::Justification(mJustification), mFittedMaxLines, 0.0f);
        glyphs.draw(g);
    }
    else
        g.drawText(shown, x, y, width, height, juce::Justification(mJustification), false);
}

// Description --------------------------------------------------------------------------------

int BDrawable::GetJustificationFromAttribute(const std::string& value, const std::string& name)
{
    char* end = nullptr;
    const long number = std::strtol(value.c_str(), &end, 0);
    // The end pointer tells a real "0" from text without digits, since strtol returns 0 for both.
    // Base 0 also accepts hexadecimal, so "36" and "0x24" are both centred.
    if (number != 0 || end != value.c_str())
        return static_cast<int>(number);
    const std::string quoted = "\"" + value + "\".";
    if (value.empty() || value.size() > 2)
        throw CException("Bad justification type for drawable " + name + ": " + quoted, "GetJustificationFromAttribute",
                         __LINE__);
    int flags = 0;
    int horizontal = 0;
    int vertical = 0;
    // Letters may come in either order and either case. The counters catch two letters on the same
    // axis, such as "lr" or "tt", which the combined flags alone would not show.
    for (const char c : value)
    {
        switch (std::tolower(static_cast<unsigned char>(c)))
        {
            case 'l': flags |= juce::Justification::left; ++horizontal; break;
            case 'r': flags |= juce::Justification::right; ++horizontal; break;
            case 'j': flags |= juce::Justification::horizontallyJustified; ++horizontal; break;
            case 't': flags |= juce::Justification::top; ++vertical; break;
            case 'b': flags |= juce::Justification::bottom; ++vertical; break;
            // Adds nothing itself, because an axis without a letter is centred below.
            case 'c': break;
            default:
                throw CException(std::string("Unknown justification flag '") + c + "' for drawable " + name + ": " +
                                     quoted,
                                 "GetJustificationFromAttribute", __LINE__);
        }
    }
    if (horizontal > 1)
        throw CException("2 horizontal flags in justification type for drawable " + name + ": " + quoted,
                         "GetJustificationFromAttribute", __LINE__);
    if (vertical > 1)
        throw CException("2 vertical flags in justification type for drawable " + name + ": " + quoted,
                         "GetJustificationFromAttribute", __LINE__);
    // An axis that was not named is centred: "l" gives left and vertically centred (1 + 32 = 33),
    // and "c" gives both centres (4 + 32 = 36).
    if (horizontal == 0)
        flags |= juce::Justification::horizontallyCentred;
    if (vertical == 0)
        flags |= juce::Justification::verticallyCentred;
    return flags;
}

int BDrawable::GetCornerFromAttribute(const std::string& value, const std::string& element)
{
    char* end = nullptr;
    const long number = std::strtol(value.c_str(), &end, 0);
    // As a number the attribute is a switch: 1 rounds all corners, and any other number, 0
    // included, rounds none.
    if (number != 0 || end != value.c_str())
        return number == 1 ? kCornerAll : 0;
    const std::string quoted = "\"" + value + "\".";
    if (value.empty() || value.size() > 2)
        throw CException("Bad corner flag for drawable " + element + ": " + quoted, "GetCornerFromAttribute", __LINE__);
    int flags = 0;
    // Flags are simply combined, so repeated or opposite sides are accepted here, unlike in the
    // justification letters.
    for (const char c : value)
    {
        switch (std::tolower(static_cast<unsigned char>(c)))
        {
            case 'a': flags |= kCornerAll; break;
            case 't': flags |= kCornerTop; break;
            case 'b': flags |= kCornerBottom; break;
            case 'l': flags |= kCornerLeft; break;
            case 'r': flags |= kCornerRight; break;
            default:
                throw CException(std::string("Unknown Corner flag '") + c + "' for drawable " + element + ": " + quoted,
                                 "GetCornerFromAttribute", __LINE__);
        }
    }
    return flags;
}

// Fills drawable from node and its predefined style. Attributes that are absent from both mostly
// leave the current value in place. An exception part way through leaves the attributes already
// read applied.
void BDrawable::GetDrawableAttribute(const xml_tools::XmlNode* node, BDrawable& drawable,
                                     const DeclarativeUI::BuildContext& context, bool wholeParent)
{
    drawable.CheckParentBounds();
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    const std::string tag = DeclarativeUI::UIBuilderUtils::NodeName(node);
    const auto evaluate = [&](const xml_tools::XmlAttribute* attribute) {
        return DeclarativeUI::ExpressionEvaluator(attribute->value()).evaluate(context.mNumericConstants);
    };
    const auto boolean = [&](const xml_tools::XmlAttribute* attribute) {
        return xml_tools::ParseBoolAttribute(attribute->value(), tag, attribute->name());
    };
    const auto text = [&](const xml_tools::XmlAttribute* attribute) {
        return DeclarativeUI::ReplaceAll(std::string(attribute->value()), context.mMacros);
    };
    const auto parentWidth = static_cast<float>(drawable.mWidth);
    const auto parentHeight = static_cast<float>(drawable.mHeight);

    // Bounds.
    int x = 0;
    int y = 0;
    int w = drawable.mWidth;
    int h = drawable.mHeight;
    // With wholeParent the position attributes are ignored and the drawable covers its parent.
    // Otherwise each missing attribute falls back to the matching parent edge or size.
    if (!wholeParent)
    {
        if (const auto* a = GetAttribute("x", node, style)) x = DeclarativeUI::ToPixels(evaluate(a));
        if (const auto* a = GetAttribute("y", node, style)) y = DeclarativeUI::ToPixels(evaluate(a));
        if (const auto* a = GetAttribute("w", node, style)) w = DeclarativeUI::ToPixels(evaluate(a));
        if (const auto* a = GetAttribute("h", node, style)) h = DeclarativeUI::ToPixels(evaluate(a));
    }
    // Must come before the font, border and corner sections, whose setters divide by the
    // drawable's size. It also throws on a zero parent size, which protects the divisions by
    // parentWidth and parentHeight below.
    drawable.SetRelBounds(x, y, w, h);

    // Background.
    if (const auto* a = GetAttribute("bg-color", node, style))
        drawable.mBackgroundColour = BColour::GetColourFromAttribute(a, context);
    // The other gradient attributes only count together with bg-gradient, and those left out go
    // back to their defaults. All are read before the first is stored, so a bad value leaves the
    // old gradient whole.
    if (const auto* gradient = GetAttribute("bg-gradient", node, style))
    {
        const auto* down = GetAttribute("grad-down", node, style);
        const auto* colour = GetAttribute("gradient-color", node, style);
        const auto* size = GetAttribute("gradient-size", node, style);
        const bool gradientDown = down != nullptr && boolean(down);
        const juce::Colour gradientColour = colour != nullptr ? BColour::GetColourFromAttribute(colour, context) : kNoColour;
        const float gradientSize = size != nullptr ? static_cast<float>(evaluate(size)) : 0.0f;
        const bool on = boolean(gradient);
        drawable.mGradientDown = gradientDown;
        drawable.mGradientColour = gradientColour;
        drawable.mGradientSize = gradientSize;
        drawable.mGradient = on;
    }

    // Text and its area.
    if (const auto* a = GetAttribute("text", node, style))
    {
        // New text resets the justification to centred, so text-justify has to be read after it.
        drawable.mText = text(a);
        drawable.mJustification = juce::Justification::centred;
    }
    if (GetAttribute("uppercase", node, style) != nullptr)
        drawable.mTextCase = 1;
    if (const auto* a = GetAttribute("text-justify", node, style))
        drawable.mJustification = GetJustificationFromAttribute(a->value(), drawable.mName);
    if (const auto* a = GetAttribute("text-x", node, style))
        drawable.mTextX = static_cast<float>(DeclarativeUI::ToPixels(evaluate(a))) / parentWidth;
    if (const auto* a = GetAttribute("text-y", node, style))
        drawable.mTextY = static_cast<float>(DeclarativeUI::ToPixels(evaluate(a))) / parentHeight;
    if (const auto* a = GetAttribute("text-w", node, style))
        drawable.mTextWidth = static_cast<float>(DeclarativeUI::ToPixels(evaluate(a))) / parentWidth;
    if (const auto* a = GetAttribute("text-h", node, style))
        drawable.mTextHeight = static_cast<float>(DeclarativeUI::ToPixels(evaluate(a))) / parentHeight;

    // Font.
    if (const auto* a = GetAttribute("font", node, style))
        drawable.SetFont(CSingleton<BFont>::getInstance()->GetFont(text(a)));
    // Size and style changes are made on a copy that starts from the font in effect, and the
    // SetFont call after them stores the result and its ratio in one go.
    juce::Font font = drawable.GetFont();
    if (const auto* a = GetAttribute("fontsize", node, style))
        font = font.withPointHeight(static_cast<float>(evaluate(a)));
    if (const auto* a = GetAttribute("bold", node, style))
    {
        if (boolean(a))
        {
            // The style is checked first so that a font without a bold face is reported with the
            // styles it does have. The comparison ignores case.
            const juce::StringArray styles = font.getAvailableStyles();
            if (!styles.contains("bold", true))
                throw CException("Component: " + drawable.mName + ", bold type not available for the following font : " +
                                     font.getTypefaceName().toStdString() + juce::Font::getDefaultStyle().toStdString() +
                                     " Available: [" + styles.joinIntoString(", ").toStdString() + "]",
                                 "GetDrawableAttribute", __LINE__);
            font.setBold(xml_tools::GetBoolAttribute(a, tag));
        }
    }
    if (const auto* a = GetAttribute("italic", node, style)) font.setItalic(boolean(a));
    if (const auto* a = GetAttribute("underline", node, style)) font.setUnderline(boolean(a));
    if (const auto* a = GetAttribute("resize-font", node, style)) drawable.mResizeFont = boolean(a);
    drawable.SetFont(font);

    // Text colour, display and rotation.
    if (const auto* a = GetAttribute("text-color", node, style))
        drawable.SetTextColour(BColour::GetColourFromAttribute(a, context));
    if (const auto* a = GetAttribute("text-color-style", node, style))
    {
        // Read after text-color, so a style that is present wins. The name is stored for later
        // calls of SetSkin.
        drawable.mTextColourStyle = a->value();
        drawable.SetSkin(context.mSkinName);
    }
    if (const auto* a = GetAttribute("text-display", node, style)) drawable.mTextDisplay = boolean(a);
    if (const auto* a = GetAttribute("text-rotate", node, style))
        drawable.mRotation = CheckedNumbers::ReadFloat(a->value(), -FLT_MAX, FLT_MAX) * 3.1415927f / 180.0f;

    // Layout.
    const auto* multiLine = GetAttribute("text-multiline", node, style);
    const auto* fitted = GetAttribute("text-fitted", node, style);
    if (multiLine != nullptr && fitted != nullptr && xml_tools::GetBoolAttribute(multiLine, tag) &&
        xml_tools::GetBoolAttribute(fitted, tag))
        throw CException("Component: " + drawable.mName + ", text-multiline and text-fitted are exclusive.",
                         "GetDrawableAttribute", __LINE__);
    if (multiLine != nullptr)
        drawable.SetMultiLine(xml_tools::GetBoolAttribute(multiLine, tag));
    else if (fitted != nullptr)
    {
        int maxLines = -1;
        if (const auto* a = GetAttribute("fitted-max-lines", node, style))
            maxLines = DeclarativeUI::ToPixels(evaluate(a));
        drawable.SetFitted(xml_tools::GetBoolAttribute(fitted, tag), maxLines);
    }

    // Border.
    if (const auto* a = GetAttribute("border", node, style)) drawable.mBorder = boolean(a);
    // Naming a colour or a thickness switches the border on, even when the border attribute
    // switched it off.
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

    // Corners.
    const auto* corners = GetAttribute("rounded-corners", node, style);
    if (corners != nullptr)
        drawable.mCornerFlags = GetCornerFromAttribute(corners->value(), tag);
    if (const auto* a = GetAttribute("rounded-corners-size", node, style))
    {
        // A size on its own rounds all corners; with rounded-corners present, that attribute alone
        // decides which ones.
        if (corners == nullptr)
            drawable.mCornerFlags = kCornerAll;
        drawable.SetRoundedCornerSize(static_cast<float>(evaluate(a)));
    }
}
} // namespace Brivant::JuceBrivantLib

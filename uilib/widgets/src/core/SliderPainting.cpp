// How a slider paints its styles, which of its points take the mouse, and how it takes its image's size.
#include <cmath>
#include <cstdlib>

#include "skin/colours/BColour.h"
#include "widgets/core/Slider.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
// A colour equal to kNoColour counts as not given, and the optional bar fills are skipped for it.
bool IsSet(juce::Colour colour)
{
    return colour != kNoColour;
}

int CeilInt(float value)
{
    return static_cast<int>(std::ceil(value));
}
} // namespace

// The parameter count is tested first, so an unbound slider never gets as far as its controller.
// On true, callers draw their shape once more without setting a colour in between, so that second
// pass uses whatever colour g holds after PaintMidiHighlight.
bool Slider::DrawUnderMidiHighlight(juce::Graphics& g)
{
    return GetNbParams() > 0 && GetMidiAssignable(GetParameterController().GetParamId()).PaintMidiHighlight(g);
}

void Slider::DrawComponent(juce::Graphics& g)
{
    const float v = DisplayPosition();
    const int W = getWidth();
    const int H = getHeight();
    switch (mStyle)
    {
    case kVerticalFader:
    case kHorizontalFader:
        DrawFaderCursor(g, v);
        break;
    case kVerticalBar:
    case kVerticalFaderAndBar:
    case kHorizontalBar:
    case kHorizontalFaderAndBar:
        DrawBars(g, v);
        // The cursor comes after the bar so that it lies on top of it.
        if (mStyle == kVerticalFaderAndBar || mStyle == kHorizontalFaderAndBar)
            DrawFaderCursor(g, v);
        break;
    case kDraggableText:
    {
        DrawBackground(g, false, kNoColour);
        g.setColour(mTextColour);
        g.setFont(GetFont());
        const std::string text = mDiscreteStepCount > 0.0f ? mText : GetValueText(GetParameterController().GetParamId());
        g.drawFittedText(text, 0, 0, W, H, juce::Justification(mJustification), 1);
        if (DrawUnderMidiHighlight(g))
            g.fillRect(getLocalBounds());
        break;
    }
    case kDraggableIcon:
    {
        g.setColour(mBackgroundColour);
        g.fillRect(getLocalBounds());
        // y counts down from the top, so the value is inverted: with H = 200, v = 0.75 gives y =
        // 50. mStartPoint is not inverted and measures from the top edge.
        const int y = static_cast<int>((1.0f - v) * static_cast<float>(H));
        const int o = static_cast<int>(static_cast<float>(H) * mStartPoint);
        int w = W;
        int x0 = 0;
        if (mInnerWidth < 1.0f)
        {
            w = CeilInt(static_cast<float>(W) * mInnerWidth);
            x0 = w / 2;
        }
        if (IsSet(mForegroundColour))
        {
            g.setColour(mForegroundColour);
            // One pixel is kept when the value sits on the start point, so the mark does not
            // vanish.
            g.fillRect(x0, juce::jmin(o, y), w, juce::jmax(std::abs(y - o), 1));
        }
        const juce::Font font = GetFont();
        g.setColour(mTextColour);
        g.setFont(font);
        g.drawText(mText, 0, y - static_cast<int>(font.getHeight() / 2.0f), juce::jmin(W, H), static_cast<int>(font.getHeight()),
                   juce::Justification(mJustification));
        break;
    }
    default:
        DrawFilmStrip(g, v);
        break;
    }
}

void Slider::DrawBars(juce::Graphics& g, float v)
{
    const int W = getWidth();
    const int H = getHeight();
    juce::Image* image = GetImage(kImageKey);
    const bool hasImage = image != nullptr && image->isValid();
    // Saved so that colours set here do not carry over to a cursor drawn afterwards.
    g.saveState();
    if (mStyle == kVerticalBar || mStyle == kVerticalFaderAndBar)
    {
        const int w = mInnerWidth >= 1.0f ? W : CeilInt(static_cast<float>(W) * mInnerWidth);
        const int x0 = (W - w) / 2;
        g.setColour(mBackgroundColour);
        g.fillRect(x0, 0, w, H);
        const int b = static_cast<int>(static_cast<float>(H) * v);
        const int t = H - b;
        // In the combined style the image under kImageKey serves as the cursor, so the bar is
        // filled with plain colour even if that image is valid.
        if (mStyle == kVerticalBar && hasImage)
        {
            g.drawImage(*image, x0, t, w, b, 0, 0, image->getWidth(), image->getHeight());
            if (DrawUnderMidiHighlight(g))
                g.drawImage(*image, x0, t, W, H, 0, 0, image->getWidth(), image->getHeight(), true);
        }
        else
        {
            g.setColour(mForegroundColour);
            g.fillRect(x0, t, w, b);
            if (DrawUnderMidiHighlight(g))
                g.fillRect(x0, t, w, b);
            // A negative mGhostValue means there is no ghost. With H = 200 and v = 0.25 the bar's
            // top t is 150; a ghost at 0.75 gives gt = 50, and only 50 to 150, the part beyond the
            // bar, is filled. With the two values swapped, 150 to 200 is filled on top of the bar.
            if (mStyle == kVerticalBar && mGhostValue >= 0.0f && mGhostValue != v)
            {
                g.setColour(mForegroundColour.withAlpha(0.5f).contrasting(0.1f));
                const int gh = static_cast<int>(static_cast<float>(H) * mGhostValue);
                const int gt = H - gh;
                if (t < gt)
                    g.fillRect(x0, gt, w, gh);
                else
                    g.fillRect(x0, gt, w, t - gt);
            }
        }
    }
    else
    {
        const int h = CeilInt(static_cast<float>(H) * mInnerWidth);
        const int y0 = (H - h) / 2;
        g.setColour(mBackgroundColour);
        g.fillRect(0, y0, W, h);
        const int x = static_cast<int>(static_cast<float>(W) * v);
        if (mStyle == kHorizontalBar && hasImage)
        {
            g.drawImage(*image, 0, y0, x, h, 0, 0, image->getWidth(), image->getHeight());
            if (DrawUnderMidiHighlight(g))
                g.drawImage(*image, 0, y0, W, H, 0, 0, image->getWidth(), image->getHeight(), true);
        }
        else
        {
            // The bar runs between start point and value in either direction: with W = 200 and
            // mStartPoint = 0.5, v = 0.75 fills 100 to 150 and v = 0.25 fills 50 to 100. The image
            // branch above ignores the start point and grows from the left edge.
            const int o = static_cast<int>(static_cast<float>(W) * mStartPoint);
            const int span = std::abs(x - o);
            g.setColour(mForegroundColour);
            g.fillRect(juce::jmin(o, x), y0, span, h);
            if (DrawUnderMidiHighlight(g))
                g.fillRect(juce::jmin(o, x), y0, span, h);
            if (mStyle == kHorizontalBar && mGhostValue >= 0.0f && mGhostValue != v)
            {
                g.setColour(mForegroundColour.withAlpha(0.5f).contrasting(0.1f));
                const int gx = static_cast<int>(static_cast<float>(W) * mGhostValue);
                if (gx >= span)
                    g.fillRect(span, y0, gx - span, h);
                else
                    g.fillRect(0, y0, gx, h);
            }
        }
    }
    g.restoreState();
}

// Paints the frame numbered mCurrentFrame; v matters only to the flat bar drawn when there is no
// valid frame, which DrawFaderCursor uses as its fallback. The frame is drawn first, and later
// passes with a last argument of true use the image as a stencil filled with the current colour,
// so their order decides which tint ends up on top.
void Slider::DrawFilmStrip(juce::Graphics& g, float v)
{
    const int W = getWidth();
    const int H = getHeight();
    const juce::Image frame = GetImageFromStrip(kImageKey, mCurrentFrame);
    if (frame.isValid() && mFrameCount >= 1)
    {
        const int fw = frame.getWidth();
        const int fh = frame.getHeight();
        g.drawImage(frame, 0, 0, W, H, 0, 0, fw, fh);
        if (DrawUnderMidiHighlight(g))
            g.drawImage(frame, 0, 0, W, H, 0, 0, fw, fh, true);
        if (mShowGhost && mGhostValue >= 0.0f)
        {
            const juce::Image ghost = GetImageFromStrip(kImageKey, mGhostFrame);
            if (ghost.isValid())
            {
                g.setColour(mBackgroundColour.withAlpha(0.5f));
                g.drawImage(ghost, 0, 0, W, H, 0, 0, ghost.getWidth(), ghost.getHeight(), true);
            }
        }
        if (isEnabled() && isMouseOver(true) && mHoverColour.getAlpha() != 0)
        {
            g.setColour(mHoverColour);
            g.drawImage(frame, 0, 0, W, H, 0, 0, fw, fh, true);
        }
        g.setColour(mForegroundColour);
        g.drawImage(frame, 0, 0, W, H, 0, 0, fw, fh, true);
        if (!isEnabled() && mDisabledColour.getAlpha() != 0)
        {
            g.setColour(mDisabledColour);
            g.drawImage(frame, 0, 0, W, H, 0, 0, fw, fh, true);
        }
        return;
    }
    const int y = static_cast<int>((1.0f - v) * static_cast<float>(H));
    const int o = static_cast<int>(static_cast<float>(H) * mStartPoint);
    const juce::Rectangle<int> bar(0, juce::jmin(y, o), W, juce::jmax(std::abs(y - o), 1));
    g.setColour(mBackgroundColour);
    g.fillRect(bar);
    if (IsSet(mForegroundColour))
    {
        if (mGradient)
            g.setGradientFill(juce::ColourGradient(mForegroundColour, 0.0f, static_cast<float>(y), kNoColour, 0.0f,
                                                   static_cast<float>(o), false));
        else
            g.setColour(mForegroundColour);
        g.fillRect(bar);
    }
    DrawBorder(g);
}

void Slider::DrawFaderCursor(juce::Graphics& g, float v)
{
    if (mFrameCount >= 1)
    {
        DrawFilmStrip(g, v);
        return;
    }
    juce::Image* image = GetImage(kImageKey);
    // The size tests guard the divisions by iw and ih below. As mFrameCount is below 1 here,
    // DrawFilmStrip goes on to its flat bar.
    if (image == nullptr || !image->isValid() || image->getWidth() <= 0 || image->getHeight() <= 0)
    {
        DrawFilmStrip(g, v);
        return;
    }
    const int W = getWidth();
    const int H = getHeight();
    const float iw = static_cast<float>(image->getWidth());
    const float ih = static_cast<float>(image->getHeight());
    const bool vertical = !IsHorizontalStyle();
    int x = 0;
    int y = 0;
    int cw = W;
    int ch = H;
    if (vertical)
    {
        // The cursor spans the width and keeps the image's proportions; it travels over H - ch, so
        // its whole height stays in view. For W = 40, H = 230 and an 80 x 60 image, ch is 30 and v
        // = 0.25 gives y = 150.
        ch = static_cast<int>(static_cast<float>(W) * ih / iw);
        y = static_cast<int>(static_cast<float>(H - ch) * (1.0f - v));
        if (mShift != 0)
        {
            const float reference = mReferenceHeight > 0 ? static_cast<float>(mReferenceHeight) : static_cast<float>(H);
            // k is the sideways travel, scaled by the current height against the reference: H =
            // 300, mShift = 10 and a reference of 150 give k = 20. The cursor is narrowed by k to
            // make room, and as v rises it moves right for a positive shift, left for a negative
            // one.
            const int k = reference > 0.0f ? std::abs(static_cast<int>(static_cast<float>(H * mShift) / reference)) : 0;
            cw = W - k;
            x = static_cast<int>(static_cast<float>(k) * (mShift > 0 ? v : 1.0f - v));
        }
    }
    else
    {
        cw = static_cast<int>(static_cast<float>(H) * iw / ih);
        x = static_cast<int>(static_cast<float>(W - cw) * v);
    }
    g.drawImage(*image, x, y, cw, ch, 0, 0, image->getWidth(), image->getHeight());
    if (DrawUnderMidiHighlight(g))
        g.drawImage(*image, x, y, cw, ch, 0, 0, image->getWidth(), image->getHeight(), true);
    if (mShowGhost && mGhostValue >= 0.0f && mGhostValue != v)
    {
        const int gx = vertical ? x : static_cast<int>(static_cast<float>(W - cw) * mGhostValue);
        const int gy = vertical ? static_cast<int>(static_cast<float>(H - ch) * (1.0f - mGhostValue)) : y;
        g.setColour(mBackgroundColour.withAlpha(0.5f));
        g.drawImage(*image, gx, gy, cw, ch, 0, 0, image->getWidth(), image->getHeight(), true);
    }
    if (isEnabled() && isMouseOver(true) && mHoverColour.getAlpha() != 0)
    {
        g.setColour(mHoverColour);
        g.drawImage(*image, x, y, cw, ch, 0, 0, image->getWidth(), image->getHeight(), true);
    }
}

bool Slider::hitTest(int x, int y)
{
    // The comparison depends on the order of the style enum: every style after kVerticalFader
    // takes the mouse over its whole area.
    if (mIgnoreAlphaHitTest || mStyle > kVerticalFader)
        return true;
    const juce::Image frame = GetImageFromStrip(kImageKey, mCurrentFrame);
    juce::Image* single = frame.isValid() ? nullptr : GetImage(kImageKey);
    const juce::Image& image = frame.isValid() ? frame : (single != nullptr ? *single : frame);
    if (!image.isValid() || getWidth() <= 0 || getHeight() <= 0)
        return true;
    // Maps the point from component to image pixels: x = 30 of width 60 on an image 120 wide reads
    // column 60. The clamp keeps the read inside the image.
    const int px = juce::jlimit(0, image.getWidth() - 1, static_cast<int>(static_cast<float>(x) * static_cast<float>(image.getWidth()) / static_cast<float>(getWidth())));
    const int py = juce::jlimit(0, image.getHeight() - 1, static_cast<int>(static_cast<float>(y) * static_cast<float>(image.getHeight()) / static_cast<float>(getHeight())));
    // An alpha of 63 lets the mouse through to what lies behind, 64 takes it.
    return image.getPixelAt(px, py).getAlpha() > 63;
}

void Slider::SetSizeFromImage(const std::string& key)
{
    juce::Image image;
    // With two or more frames the size must come from a single frame, not from the whole strip.
    if (mFrameCount < 2)
    {
        if (juce::Image* single = GetImage(key))
            image = *single;
    }
    else
        image = GetImageFromStrip(key, mCurrentFrame);
    if (!image.isValid())
        return;
    // Only a dimension that is still zero is taken from the image, and proportions are not
    // restored: 40 x 0 with an 80 x 60 image becomes 40 x 60.
    setSize(getWidth() > 0 ? getWidth() : image.getWidth(), getHeight() > 0 ? getHeight() : image.getHeight());
}
} // namespace Brivant::JuceBrivantLib

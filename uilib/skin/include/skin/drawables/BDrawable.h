#pragma once

#include "skin/drawables/IDrawable.h"

#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/**
    The decoration of a described element: background (plain, vertical gradient or bevel), border,
    rounded corners and a text, all kept relative to the parent area so that it follows resizing.
*/
class BDrawable : public IDrawable
{
public:
    // Description vocabulary.
    static constexpr const char* kGraphicsTag = "graphics";
    static constexpr const char* kDrawableTag = "drawable";
    static constexpr const char* kTitleAttribute = "title";

    // Corner flags: a corner is rounded when one of its two sides is flagged.
    static constexpr int kCornerTop = 1;
    static constexpr int kCornerBottom = 2;
    static constexpr int kCornerLeft = 4;
    static constexpr int kCornerRight = 8;
    static constexpr int kCornerAll = 15;

    explicit BDrawable(const std::string& name);
    ~BDrawable() override = default;

    void SetParentBounds(int width, int height) override;
    void Draw(juce::Graphics& g) override;
    /** Takes the text colour of the text colour style from the skin; a missing skin or style throws. */
    void SetSkin(const std::string& skin) override;

    /** Stores the text colour. */
    virtual void SetTextColour(juce::Colour colour) { mTextColour = colour; }
    /** Stores the font and its height relative to the drawable's height. */
    virtual void SetFont(const juce::Font& font);

    /** Absolute pixels within the parent to relative bounds; throws while the parent size is unset. */
    void SetRelBounds(int x, int y, int width, int height);

    void SetRoundedCornerSize(float pixels);
    float GetRoundedCornerSize() const;
    void SetBorderThickness(float pixels);
    /** 0 without border, else at least one pixel. */
    float GetBorderThickness() const;
    /** The font, scaled to the drawable's height when the font follows it. */
    juce::Font GetFont() const;

    /** The text area in parent pixels. */
    int GetTextX() const;
    int GetTextY() const;
    int GetTextWidth() const;
    int GetTextHeight() const;

    /** Multi-line layout; true clears the fitted layout. */
    void SetMultiLine(bool multiLine);
    /** Fitted layout with a line limit (kept when negative); true clears the multi-line layout. */
    void SetFitted(bool fitted, int maxLines);
    bool IsMultiLine() const { return mMultiLine; }
    bool IsFitted() const { return mFitted; }
    int GetFittedMaxLines() const { return mFittedMaxLines; }

    /** Fills the area with the background, or with override when it is not transparent white. */
    void DrawBackground(juce::Graphics& g, bool pressed, const juce::Colour& override);
    /** Strokes the border when the drawable has one. */
    void DrawBorder(juce::Graphics& g);
    /** Draws the text with the drawable's font, colour, justification, rotation and layout. */
    void DrawText(juce::Graphics& g);
    /** The light and dark outline of a bevelled background. */
    void DrawBevel(juce::Graphics& g, juce::Colour light, juce::Colour dark, bool pressed, float x, float y, float width,
                   float height, float cornerSize);

    /** Hexadecimal ARGB text to a colour; transparent white when it does not parse. */
    static juce::Colour SafeColourFromHexString(const std::string& text);

    /** Reads the drawing attributes of a description element into drawable; wholeParent skips "x" "y" "w" "h". */
    static void GetDrawableAttribute(const xml_tools::XmlNode* node, BDrawable& drawable,
                                     const DeclarativeUI::BuildContext& context, bool wholeParent);

    /** Justification flags of an attribute text: a number, or one or two of the letters l r j t b c. */
    static int GetJustificationFromAttribute(const std::string& value, const std::string& name);
    /** Corner flags of an attribute text: a number (1 all, else none), or one or two of the letters a t b l r. */
    static int GetCornerFromAttribute(const std::string& value, const std::string& element);

    // Drawing attributes.
    juce::Font mFont{15.0f};
    float mRelBorderThickness = 0.0f;
    float mRelCornerSize = 0.0f;
    float mRelX = 0.0f;
    float mRelY = 0.0f;
    float mRelWidth = 1.0f;
    float mRelHeight = 1.0f;
    int mCornerFlags = 0;
    juce::Colour mBackgroundColour{0x00ffffffu};
    bool mGradient = false;
    bool mGradientDown = false;
    juce::Colour mGradientColour{0x00ffffffu};
    float mGradientSize = 0.0f;
    juce::Colour mBorderColour{0x00ffffffu};
    bool mBorder = false;
    bool mTextDisplay = true;
    std::string mTooltip;
    float mRelFontHeight = -1.0f;
    bool mResizeFont = true;
    int mJustification = 36;
    std::string mText;
    float mRotation = 0.0f;
    float mTextX = 0.0f;
    float mTextY = 0.0f;
    float mTextWidth = 0.0f;
    float mTextHeight = 0.0f;
    juce::Colour mTextColour;
    std::string mTextColourStyle;
    int mTextCase = 0;

protected:
    float PixelWidth() const { return static_cast<float>(mWidth) * mRelWidth; }
    float PixelHeight() const { return static_cast<float>(mHeight) * mRelHeight; }

private:
    bool mMultiLine = false;
    bool mFitted = false;
    int mFittedMaxLines = 1000;
};
} // namespace Brivant::JuceBrivantLib

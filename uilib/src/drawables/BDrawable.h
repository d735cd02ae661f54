#pragma once

#include "drawables/IDrawable.h"

#include "basictools_xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/** Background, border and text of a described element, all kept relative to the parent area. */
class BDrawable : public IDrawable
{
public:
    explicit BDrawable(const std::string& name);
    ~BDrawable() override = default;

    void SetParentBounds(int width, int height) override;
    void Draw(juce::Graphics& g) override;
    void SetSkin(const std::string& skin) override;

    /** Stores the text colour. */
    virtual void SetTextColour(juce::Colour colour) { mTextColour = colour; }
    /** Stores the font and its height relative to the drawable's height. */
    virtual void SetFont(const juce::Font& font);

    /** Absolute pixels within the parent to relative bounds; throws while the parent size is unset. */
    void SetRelBounds(int x, int y, int width, int height);
    /** Throws when the parent width or height is 0. */
    void CheckParentBounds() const;

    void SetRoundedCornerSize(float pixels);
    float GetRoundedCornerSize() const;
    void SetBorderThickness(float pixels);
    float GetBorderThickness() const;
    juce::Font GetFont() const;

    /** Fills the area with the background colour, or with override when it is not transparent white. */
    void DrawBackground(juce::Graphics& g, bool pressed, const juce::Colour& override);
    /** Strokes the border when the drawable has one. */
    void DrawBorder(juce::Graphics& g);
    /** Draws the text with the drawable's font, colour and justification. */
    void DrawText(juce::Graphics& g);

    /** Hexadecimal ARGB text to a colour; transparent white when it does not parse. */
    static juce::Colour SafeColourFromHexString(const std::string& text);

    /** Reads the drawing attributes of a description element into drawable. */
    static void GetDrawableAttribute(const xml_tools::XmlNode* node, BDrawable& drawable,
                                     const DeclarativeUI::BuildContext& context, bool wholeParent);

    /** Justification flags of an attribute text: a number, or one or two of the letters l r j t b c. */
    static int GetJustificationFromAttribute(const std::string& value, const std::string& name);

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
    juce::Colour mBorderColour{0x00ffffffu};
    bool mBorder = false;
    bool mTextDisplay = true;
    std::string mTooltip;
    float mRelFontHeight = -1.0f;
    bool mResizeFont = true;
    int mJustification = 36;
    std::string mText;
    juce::Colour mTextColour;
    std::string mTextColourStyle;

private:
    float PixelWidth() const { return static_cast<float>(mWidth) * mRelWidth; }
    float PixelHeight() const { return static_cast<float>(mHeight) * mRelHeight; }
};
} // namespace Brivant::JuceBrivantLib

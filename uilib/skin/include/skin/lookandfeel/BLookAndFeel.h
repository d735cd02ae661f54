#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <string>

#include "description/xml/xml_tools.h"
#include "foundation/Singleton.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/**
    The look-and-feel of the UI library: a dark theme drawn from the colour table, with a table of
    numeric constants, the UI text font and the icon font, all adjustable from a description's
    "lookandfeel" section.
*/
class BLookAndFeel : public juce::LookAndFeel_V3, public CSingleton<BLookAndFeel>
{
public:
    /** The text font file; a free typeface stands in for the commercial one the descriptions were made with. */
    static constexpr const char* kDefaultFontFile = "DejaVuSans.ttf";
    /** The icon font file. */
    static constexpr const char* kIconFontFile = "fontawesome-webfont.ttf";

    // Description vocabulary of the "lookandfeel" section.
    static constexpr const char* kUserToggleButtonTag = "user_togglebutton";
    static constexpr const char* kColourTag = "colour";
    static constexpr const char* kConstantsTag = "constants";
    static constexpr const char* kSkinTag = "skin";

    BLookAndFeel();
    ~BLookAndFeel() override;

    // juce::LookAndFeel methods, in JUCE's order.
    void drawScrollbarButton(juce::Graphics& g, juce::ScrollBar& bar, int width, int height, int buttonDirection,
                             bool isScrollbarVertical, bool isMouseOverButton, bool isButtonDown) override;
    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                       bool isMouseDown) override;
    int getMinimumScrollbarThumbSize(juce::ScrollBar& bar) override;
    int getDefaultScrollbarWidth() override;
    int getScrollbarButtonSize(juce::ScrollBar& bar) override;
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool isMouseOverButton, bool isButtonDown) override;
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isMouseOverButton,
                          bool isButtonDown) override;
    void drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h, bool ticked,
                     bool isEnabled, bool isMouseOverButton, bool isButtonDown) override;
    void drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                      juce::TextLayout& textLayout) override;
    int getAlertBoxWindowFlags() override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowFont() override;
    void drawTreeviewPlusMinusBox(juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour backgroundColour,
                                  bool isOpen, bool isMouseOver) override;
    void drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawBubble(juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>& tip,
                    const juce::Rectangle<float>& body) override;
    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void drawMenuBarBackground(juce::Graphics& g, int width, int height, bool isMouseOverBar,
                               juce::MenuBarComponent& menuBar) override;
    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont(juce::ComboBox& box) override;
    void positionComboBoxText(juce::ComboBox& box, juce::Label& label) override;
    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, const juce::Slider::SliderStyle style, juce::Slider& slider) override;
    void drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height) override;
    void drawCornerResizer(juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawResizableWindowBorder(juce::Graphics& g, int w, int h, const juce::BorderSize<int>& border,
                                   juce::ResizableWindow& window) override;
    void drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h, int titleSpaceX,
                                    int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton(int buttonType) override;

    /** Reads the description's "lookandfeel" section (null: none), then applies the colours again; always true. */
    virtual bool InitFromXML(const xml_tools::XmlNode* node, DeclarativeUI::BuildContext& context);
    /** The icon font, or a plain font of height 15 when its file is missing. */
    virtual juce::Font GetIconFont();
    /** A fresh copy of the text font at point height 22 (JUCE's default typeface when the file is missing). */
    virtual juce::Font GetDefaultFont();
    /** The font the look-and-feel draws popup menus with. */
    virtual void SetDefaultFont(const juce::Font& font) { mDefaultFont = font; }
    /** Strokes path with a glow of width glowWidth around a line of thickness. */
    virtual void DrawGlowingPath(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float thickness,
                                 float glowWidth);
    /** Writes the JUCE colour ids from the colour table and fixed values. */
    virtual void ApplyColours();

    const juce::Font& GetCurrentDefaultFont() const { return mDefaultFont; }
    /** The value of a constant of the table; 0 for a name outside it. */
    float GetConstant(const std::string& name) const;
    bool UsesJuceToggleDrawing() const { return mUseJuceToggleDrawing; }

    /**
        Releases the skin singletons that hold JUCE objects, in order: the look-and-feel (no longer
        JUCE's default; it takes the colour table and the font registry with it), then the image
        manager. Call before JUCE shuts down.
    */
    static void ReleaseSkinSingletons();

    /**
        Makes sure ReleaseSkinSingletons runs when JUCE shuts down (JUCE deletes its
        DeletedAtShutdown objects first); called by the constructors of the skin singletons.
    */
    static void ReleaseSkinSingletonsAtShutdown();

private:
    bool mUseJuceToggleDrawing = true;
    std::map<std::string, float> mConstants;
    juce::Font mDefaultFont;

    JUCE_DECLARE_NON_COPYABLE(BLookAndFeel)
};
} // namespace Brivant::JuceBrivantLib

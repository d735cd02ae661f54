/*
 * Paints JUCE widgets in the look of the skin and hands JUCE the colours, fonts and sizes that go
 * with it. The constructor loads defaults, then InitFromXML may change the colour table, the
 * constants and the toggle style before ApplyColours copies the table into JUCE's colour ids.
 * Paint methods take most colours from those ids, which a component can override, and a few
 * straight from the table by name. The colour table, the fonts and the images are process-wide
 * singletons, so their release at JUCE's shutdown is arranged here too.
 */
#include "skin/lookandfeel/BLookAndFeel.h"

#include <atomic>
#include <cfloat>
#include <cstdlib>

#include "description/BuildContext.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "skin/colours/BColour.h"
#include "skin/fonts/BFont.h"
#include "foundation/Log.h"
#include "skin/images/BrivantImageManager.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
// Looks the name up in the shared table on each call, so a paint method that uses it follows a
// table change without another ApplyColours.
juce::Colour TableColour(const char* name)
{
    return CSingleton<BColour>::getInstance()->GetColour(name);
}

juce::Path Triangle(float x1, float y1, float x2, float y2, float x3, float y3)
{
    juce::Path path;
    path.addTriangle(x1, y1, x2, y2, x3, y3);
    return path;
}
// Releases the skin singletons when JUCE shuts down; one is pending at a time.
class SkinReleaser : public juce::DeletedAtShutdown
{
public:
    // The flag is normally set already by the exchange in ReleaseSkinSingletonsAtShutdown. JUCE's
    // DeletedAtShutdown base registers the object in its own constructor, so nobody has to keep
    // the pointer.
    SkinReleaser() { sPending = true; }
    ~SkinReleaser() override
    {
        // Cleared before the release, so a look and feel built after this point registers a new
        // releaser.
        sPending = false;
        BLookAndFeel::ReleaseSkinSingletons();
    }
    // True from the moment a releaser is claimed until its destructor starts. It is atomic because
    // the claim is a test and a set in one step.
    static std::atomic<bool> sPending;
};
std::atomic<bool> SkinReleaser::sPending{false};
} // namespace

void BLookAndFeel::ReleaseSkinSingletonsAtShutdown()
{
    // The exchange returns the old value, so of several callers only the one that finds false
    // creates the object. JUCE deletes it at shutdown, which is why the plain new has no matching
    // delete here.
    if (!SkinReleaser::sPending.exchange(true))
        new SkinReleaser();
}

BLookAndFeel::BLookAndFeel()
{
    // Each construction asks for the cleanup, but the pending flag keeps it to one releaser.
    ReleaseSkinSingletonsAtShutdown();
    setUsingNativeAlertWindows(true);
    ApplyColours();
    // These keys are the full set a description may override: InitFromXML changes an existing
    // entry and throws for a name not listed here. A new constant therefore needs its default
    // added in this place first.
    mConstants = {{"combo-roundedcorner", 5.0f},
                  {"combo-two-triangles", 0.0f},
                  {"combo-txt-padding", 2.0f},
                  {"scrollbar-roundedcorner", 0.0f},
                  {"scrollbar-thumbindent", 2.0f}};
    // Fetched once and kept, because getPopupMenuFont returns it for each menu row.
    mDefaultFont = GetDefaultFont();
}

BLookAndFeel::~BLookAndFeel()
{
    // The colour table and the fonts go with the look and feel, which is why ReleaseSkinSingletons
    // doesn't name them. Destroying any instance, not just the singleton, releases both.
    CSingleton<BColour>::ReleaseInstance();
    CSingleton<BFont>::ReleaseInstance();
}

void BLookAndFeel::ReleaseSkinSingletons()
{
    if (CSingleton<BLookAndFeel>::HasInstance())
    {
        BLookAndFeel* instance = CSingleton<BLookAndFeel>::getInstance();
        // JUCE keeps only a plain pointer to the default look and feel. It has to be reset before
        // the instance is deleted, or components would go on using a destroyed object. A default
        // set by somebody else is left alone.
        if (&juce::LookAndFeel::getDefaultLookAndFeel() == instance)
            juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        CSingleton<BLookAndFeel>::ReleaseInstance();
    }
    // Runs whether or not a look and feel existed, since the images are held separately from it.
    CSingleton<BrivantImageManager>::ReleaseInstance();
}

float BLookAndFeel::GetConstant(const std::string& name) const
{
    // An unknown name reads as 0, the same as a constant set to 0, so a misspelt name shows up as
    // a missing indent or a switch that stays off and not as an error.
    const auto it = mConstants.find(name);
    return it != mConstants.end() ? it->second : 0.0f;
}

// Description --------------------------------------------------------------------------------

bool BLookAndFeel::InitFromXML(const xml_tools::XmlNode* node, DeclarativeUI::BuildContext& context)
{
    // A null node means no description: nothing is overridden, the colours are applied again and
    // the result is still true.
    if (node != nullptr)
    {
        BColour* colours = CSingleton<BColour>::getInstance();
        for (const xml_tools::XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
        {
            // Comments and text between the elements are nodes as well in rapidxml and would
            // otherwise end in the invalid node error below.
            if (child->type() != rapidxml::node_element)
                continue;
            const std::string tag = DeclarativeUI::UIBuilderUtils::NodeName(child);
            // The mere presence of the tag switches to the skin's own toggle drawing; its
            // attributes are not read, and no tag switches back.
            if (tag == kUserToggleButtonTag)
                mUseJuceToggleDrawing = false;
            else if (tag == kColourTag || tag == kConstantsTag)
            {
                const xml_tools::XmlAttribute* name = xml_tools::RequiredAttribute(child, "name");
                const xml_tools::XmlAttribute* value = xml_tools::RequiredAttribute(child, "value");
                // Colours only go into the shared table here. JUCE's colour ids still hold the old
                // values until ApplyColours runs after the loop.
                if (tag == kColourTag)
                    colours->SetColour(name->value(), BColour::GetColourFromAttribute(value, context));
                else
                {
                    // Looked up with find and not with operator[], which would quietly add a
                    // misspelt name that no drawing code reads.
                    const auto constant = mConstants.find(name->value());
                    if (constant == mConstants.end())
                        throw CException("Attribute " + std::string(name->value()) + " not initialized on lookandfeel CTOR",
                                         "InitFromXML", __LINE__);
                    constant->second = CheckedNumbers::ReadFloat(value->value(), -FLT_MAX, FLT_MAX);
                }
            }
            else if (tag == kSkinTag)
                colours->ReadSkinStyles(child, context);
            else
                BRIVANT_THROW("[XML] Invalid Node in LookAndFeel: " + tag);
        }
    }
    // Has to come after the loop, because setColour stores colour values and not table names. If a
    // node throws, this line is not reached: entries already written stay in the table, while the
    // JUCE ids keep their earlier colours.
    ApplyColours();
    return true;
}

void BLookAndFeel::ApplyColours()
{
    // One row per JUCE colour id. With a name, the colour comes from the skin table and argb is
    // ignored; with a null name, argb is the fixed colour.
    struct Entry
    {
        int id;
        const char* name;
        // Alpha is the top byte: 0xff111111 is an opaque dark grey, while 0x00000000 is fully
        // transparent and so hides the combo box and slider text box outlines.
        juce::uint32 argb;
    };
    // Several ids may share one table name: changing "combobox-text" recolours the text, the
    // button and the arrow of a combo box together. Rows with a null name can't be changed from
    // the description.
    const Entry table[] = {
        {juce::PopupMenu::backgroundColourId, "popupmenu-bg", 0},
        {juce::PopupMenu::headerTextColourId, "popupmenu-text", 0},
        {juce::PopupMenu::textColourId, "popupmenu-text", 0},
        {juce::PopupMenu::highlightedBackgroundColourId, "popupmenu-active-bg", 0},
        {juce::PopupMenu::highlightedTextColourId, "popupmenu-active-text", 0},
        {juce::TextButton::buttonColourId, nullptr, 0xff111111},
        {juce::TextButton::textColourOffId, nullptr, 0xffffffff},
        {juce::TextButton::textColourOnId, nullptr, 0xff99b9e7},
        {juce::ComboBox::outlineColourId, nullptr, 0x00000000},
        {juce::ComboBox::backgroundColourId, "combobox-bg", 0},
        {juce::ComboBox::textColourId, "combobox-text", 0},
        {juce::ComboBox::buttonColourId, "combobox-text", 0},
        {juce::ComboBox::arrowColourId, "combobox-text", 0},
        {juce::Label::textColourId, nullptr, 0xffd3d3d3},
        {juce::TextEditor::backgroundColourId, nullptr, 0xff000000},
        {juce::TextEditor::outlineColourId, nullptr, 0xff808080},
        {juce::TextEditor::focusedOutlineColourId, nullptr, 0xffd3d3d3},
        {juce::TextEditor::shadowColourId, nullptr, 0xff555555},
        {juce::TextEditor::highlightColourId, nullptr, 0xffffffff},
        {juce::TextEditor::highlightedTextColourId, nullptr, 0xff000000},
        {juce::TextEditor::textColourId, nullptr, 0xffffffff},
        {juce::CaretComponent::caretColourId, nullptr, 0xffffffff},
        {juce::TooltipWindow::backgroundColourId, nullptr, 0xff103d6a},
        {juce::TooltipWindow::textColourId, nullptr, 0xffd3d3d3},
        {juce::TooltipWindow::outlineColourId, nullptr, 0xff9ae6ff},
        {juce::ScrollBar::backgroundColourId, nullptr, 0xff0a0a0a},
        {juce::ScrollBar::thumbColourId, nullptr, 0xff5a5a5a},
        {juce::ScrollBar::trackColourId, nullptr, 0xff000000},
        {juce::Slider::textBoxOutlineColourId, nullptr, 0x00000000},
    };
    for (const Entry& entry : table)
        setColour(entry.id, entry.name != nullptr ? TableColour(entry.name) : juce::Colour(entry.argb));
}

// Fonts and glow -----------------------------------------------------------------------------

juce::Font BLookAndFeel::GetIconFont()
{
    // A font that can't be loaded is logged and replaced by JUCE's default font at height 15, so
    // callers always get a usable font. Only CException is handled; other exceptions pass through.
    try
    {
        return CSingleton<BFont>::getInstance()->GetFont(kIconFontFile);
    }
    catch (const CException& e)
    {
        BrivantLog("description", kLogError, e.what());
        return juce::Font(15.0f);
    }
}

juce::Font BLookAndFeel::GetDefaultFont()
{
    try
    {
        // The point height is set on both paths, so text keeps its nominal size of 22 points when
        // the fallback font is used.
        return CSingleton<BFont>::getInstance()->GetFont(kDefaultFontFile).withPointHeight(22.0f);
    }
    catch (const CException& e)
    {
        BrivantLog("description", kLogError, e.what());
        return juce::Font().withPointHeight(22.0f);
    }
}

void BLookAndFeel::DrawGlowingPath(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float thickness,
                                   float glowWidth)
{
    // Opacity and share of glowWidth for each layer, from the widest and faintest to the narrowest
    // and strongest. With a glowWidth of 10 the strokes are 10, 8, 6.5 and 4 wide. They overlap in
    // the middle, where together they cover about 20% (1 - 0.98 * 0.96 * 0.94 * 0.9), and so fade
    // outwards.
    const struct
    {
        float alpha;
        float width;
    } glows[] = {{0.02f, 1.0f}, {0.04f, 0.8f}, {0.06f, 0.65f}, {0.1f, 0.4f}};
    for (const auto& glow : glows)
    {
        // withAlpha replaces the alpha of the colour passed in, so a half transparent colour glows
        // as strongly as an opaque one.
        g.setColour(colour.withAlpha(glow.alpha));
        g.strokePath(path, juce::PathStrokeType(glowWidth * glow.width, juce::PathStrokeType::curved,
                                                juce::PathStrokeType::rounded));
    }
    // The line itself goes last, in the unchanged colour, so that the glow lies under it.
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(thickness));
}

// Scrollbars ---------------------------------------------------------------------------------

void BLookAndFeel::drawScrollbarButton(juce::Graphics& g, juce::ScrollBar& bar, int width, int height,
                                       int buttonDirection, bool /*isScrollbarVertical*/, bool /*isMouseOverButton*/,
                                       bool isButtonDown)
{
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    juce::Path path;
    // JUCE numbers the directions 0 up, 1 right, 2 down and 3 left. The points are fractions of
    // the button: up at 20 by 20 has its tip at (10, 4) and its base from (2, 14) to (18, 14). Any
    // other number leaves the path empty and nothing is painted.
    switch (buttonDirection)
    {
        case 0: path = Triangle(0.5f * w, 0.2f * h, 0.1f * w, 0.7f * h, 0.9f * w, 0.7f * h); break;
        case 1: path = Triangle(0.8f * w, 0.5f * h, 0.3f * w, 0.1f * h, 0.3f * w, 0.9f * h); break;
        case 2: path = Triangle(0.5f * w, 0.8f * h, 0.1f * w, 0.3f * h, 0.9f * w, 0.3f * h); break;
        case 3: path = Triangle(0.2f * w, 0.5f * h, 0.7f * w, 0.1f * h, 0.7f * w, 0.9f * h); break;
        default: break;
    }
    const juce::Colour thumb = bar.findColour(juce::ScrollBar::thumbColourId);
    g.setColour(isButtonDown ? thumb.contrasting(0.2f) : thumb);
    g.fillPath(path);
    g.setColour(juce::Colour(0x80000000u));
    g.strokePath(path, juce::PathStrokeType(0.5f));
}

void BLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                 bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool /*isMouseOver*/,
                                 bool /*isMouseDown*/)
{
    // A size of 0 means there is no thumb to show. Nothing else is painted for the bar here,
    // neither track nor background.
    if (thumbSize <= 0)
        return;
    const float indent = GetConstant("scrollbar-thumbindent");
    const float corner = GetConstant("scrollbar-roundedcorner");
    // The indent is taken off all four sides. A vertical bar 12 wide with a thumb of 40 starting
    // at 30 and an indent of 2 gives a thumb 8 wide and 36 high, starting at 32. A horizontal bar
    // swaps the roles of the axes.
    const juce::Rectangle<float> thumb =
        isScrollbarVertical
            ? juce::Rectangle<float>(static_cast<float>(x) + indent, static_cast<float>(thumbStartPosition) + indent,
                                     static_cast<float>(width) - 2.0f * indent, static_cast<float>(thumbSize) - 2.0f * indent)
            : juce::Rectangle<float>(static_cast<float>(thumbStartPosition) + indent, static_cast<float>(y) + indent,
                                     static_cast<float>(thumbSize) - 2.0f * indent, static_cast<float>(height) - 2.0f * indent);
    g.setColour(bar.findColour(juce::ScrollBar::thumbColourId));
    g.fillRoundedRectangle(thumb, corner);
}

int BLookAndFeel::getMinimumScrollbarThumbSize(juce::ScrollBar& bar)
{
    // A vertical bar 12 wide and 200 high gets at least 24, and a very short one no more than its
    // own height. For a horizontal bar the height is normally the smaller value, so the limit
    // there is the bar's thickness.
    return juce::jmin(bar.getWidth() * 2, bar.getHeight());
}

int BLookAndFeel::getDefaultScrollbarWidth()
{
    return 12;
}

int BLookAndFeel::getScrollbarButtonSize(juce::ScrollBar& bar)
{
    // Based on the thickness of the bar, whichever way it lies: the default width of 12 gives
    // buttons 14 long.
    return 2 + (bar.isVertical() ? bar.getWidth() : bar.getHeight());
}

// Buttons ------------------------------------------------------------------------------------

void BLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& /*backgroundColour*/,
                                        bool isMouseOverButton, bool /*isButtonDown*/)
{
    const auto w = static_cast<float>(button.getWidth());
    const auto h = static_cast<float>(button.getHeight());
    // The background colour JUCE passes in is ignored. Hovering swaps the pair of greys, which
    // also turns the gradient from darkening downwards to lightening downwards.
    const juce::Colour top(isMouseOverButton ? 0xff252525u : 0xff323232u);
    const juce::Colour bottom(isMouseOverButton ? 0xff373f46u : 0xff252525u);
    g.setGradientFill(juce::ColourGradient(top, 0.0f, 1.0f, bottom, 0.0f, h - 2.0f, false));
    // The gradient fills only a frame 2 thick, since drawRect uses the current fill. The inside of
    // the button is not painted and shows what lies behind it.
    g.drawRect(juce::Rectangle<float>(1.0f, 1.0f, w - 2.0f, h - 2.0f), 2.0f);
    g.setColour(juce::Colours::black);
    g.drawRoundedRectangle(0.0f, 0.0f, w, h, 1.0f, 1.0f);
}

void BLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool /*isMouseOverButton*/,
                                  bool isButtonDown)
{
    if (!button.isEnabled())
        g.setColour(juce::Colour(0xff808080u));
    else
        g.setColour(button.findColour(isButtonDown ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
    g.setFont(getTextButtonFont(button, button.getHeight()));
    g.drawFittedText(button.getButtonText(), 4, 4, button.getWidth() - 8, button.getHeight() - 8,
                     juce::Justification::centred, 1);
}

void BLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isMouseOverButton,
                                    bool isButtonDown)
{
    // True until the description holds the tag for the skin's toggle. The state is handed on
    // unchanged, so JUCE's version sees the same button.
    if (mUseJuceToggleDrawing)
    {
        juce::LookAndFeel_V2::drawToggleButton(g, button, isMouseOverButton, isButtonDown);
        return;
    }
    // The box is square and at most 20. A button 16 high gets a box of 16, a font of 12 and text
    // from x = 24; one 30 high gets a box of 20, a font of 15 and text from x = 28.
    const float size = static_cast<float>(juce::jmin(button.getHeight(), 20));
    drawTickBox(g, button, 0.0f, 0.0f, size, size, button.getToggleState(), button.isEnabled(), isMouseOverButton,
                isButtonDown);
    g.setColour(juce::Colours::white);
    // Must follow setColour, which would set the opacity back to that of the new colour.
    if (!button.isEnabled())
        g.setOpacity(0.5f);
    g.setFont(juce::Font(juce::jmin(15.0f, static_cast<float>(button.getHeight()) * 0.75f)));
    const int box = static_cast<int>(size);
    g.drawFittedText(button.getButtonText(), box + 8, 0, button.getWidth() - box - 10, button.getHeight(),
                     juce::Justification::centredLeft, 1);
}

void BLookAndFeel::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                               bool ticked, bool isEnabled, bool isMouseOverButton, bool isButtonDown)
{
    // Tested again here because JUCE's own toggle drawing calls this virtual method for its box,
    // and other code may call it directly.
    if (mUseJuceToggleDrawing)
    {
        juce::LookAndFeel_V2::drawTickBox(g, component, x, y, w, h, ticked, isEnabled, isMouseOverButton, isButtonDown);
        return;
    }
    g.setColour(juce::Colour(0xff2a2a2au));
    // The border grows inwards: a box of 20 with a border of 5 leaves a hollow middle of 10.
    g.drawRect(juce::Rectangle<float>(x, y, w, h), 5.0f);
    if (ticked)
    {
        const juce::Path tick = getTickShape(1.0f);
        g.setColour(TableColour("ferrow-blue"));
        // The tick fits a fixed area of 13 by 11 around the centre of the box, whatever the size
        // of the box, and keeps its proportions. In a box of 20 at the origin that area starts at
        // (3, 5), so the tick reaches over the border.
        g.fillPath(tick, tick.getTransformToScaleToFit(
                             juce::Rectangle<float>(x + w / 2.0f - 7.0f, y + h / 2.0f - 5.0f, 13.0f, 11.0f), true));
    }
}

// Alert boxes --------------------------------------------------------------------------------

void BLookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                juce::TextLayout& textLayout)
{
    // Restores the caller's colour, gradient and font on return.
    juce::Graphics::ScopedSaveState state(g);
    // The outline leaves the corners and the strip beside the title tab unpainted. An opaque
    // component promises JUCE that it fills its whole area, so that promise has to be withdrawn.
    alert.setOpaque(false);
    const auto w = static_cast<float>(alert.getWidth());
    const auto h = static_cast<float>(alert.getHeight());
    const juce::ColourGradient gradient(juce::Colour(0xff1d364bu), 0.0f, 0.0f, juce::Colour(0xff182633u), 0.0f, h, false);
    juce::Font titleFont = getAlertWindowFont();
    titleFont.setHeight(15.0f);
    // The tab is a third wider than the title. A title 90 wide gives 120: the top edge runs to x =
    // 130, then curves down to y = 18 at x = 150.
    const auto tab = static_cast<float>((4 * titleFont.getStringWidth(alert.getName())) / 3);

    // Runs clockwise from just right of the top left corner. Each segment starts where the last
    // one ended, so changing the corner size of 10 or the tab height of 18 means changing both
    // neighbours too.
    juce::Path outline;
    outline.startNewSubPath(10.0f, 0.0f);
    outline.lineTo(tab + 10.0f, 0.0f);
    outline.cubicTo(tab + 20.0f, 0.0f, tab + 20.0f, 18.0f, tab + 30.0f, 18.0f);
    outline.lineTo(w - 10.0f, 18.0f);
    outline.cubicTo(w - 5.0f, 18.0f, w, 23.0f, w, 28.0f);
    outline.lineTo(w, h - 10.0f);
    outline.cubicTo(w, h - 5.0f, w, h, w - 10.0f, h);
    outline.lineTo(10.0f, h);
    outline.cubicTo(5.0f, h, 0.0f, h - 5.0f, 0.0f, h - 10.0f);
    outline.lineTo(0.0f, 10.0f);
    outline.cubicTo(0.0f, 5.0f, 5.0f, 0.0f, 10.0f, 0.0f);
    outline.closeSubPath();

    g.setGradientFill(gradient);
    g.fillPath(outline);
    g.setColour(juce::Colours::white);
    g.strokePath(outline, juce::PathStrokeType(1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    textLayout.draw(g, textArea.toFloat());
}

int BLookAndFeel::getAlertBoxWindowFlags()
{
    // Semi-transparency lets the desktop show through the parts that drawAlertBox leaves
    // unpainted.
    return juce::ComponentPeer::windowHasDropShadow | juce::ComponentPeer::windowIsSemiTransparent;
}

int BLookAndFeel::getAlertWindowButtonHeight()
{
    return 20;
}

juce::Font BLookAndFeel::getAlertWindowFont()
{
    // Also the base font of the alert title and of the window title bar, which both raise their
    // own copy to 15.
    return juce::Font(12.0f);
}

// Tree views, editors, bubbles ---------------------------------------------------------------

void BLookAndFeel::drawTreeviewPlusMinusBox(juce::Graphics& g, const juce::Rectangle<float>& area,
                                            juce::Colour backgroundColour, bool isOpen, bool /*isMouseOver*/)
{
    const auto x = static_cast<int>(area.getX());
    const auto y = static_cast<int>(area.getY());
    const auto w = static_cast<int>(area.getWidth());
    const auto h = static_cast<int>(area.getHeight());
    // The colour passed as the background is the one that draws the frame and the sign.
    g.setColour(backgroundColour);
    g.drawRoundedRectangle(static_cast<float>(x), static_cast<float>(y + (h - w) / 2), static_cast<float>(w),
                           static_cast<float>(h), 5.0f, 1.0f);
    // Both bars are 8 by 2 and cross at the centre. In an area of 20 by 20 the flat one covers x 6
    // to 14 and y 9 to 11; a closed node adds the upright one, which turns the minus into a plus.
    g.fillRect(x + w / 2 - 4, y + h / 2 - 1, 8, 2);
    if (!isOpen)
        g.fillRect(x + w / 2 - 1, y + h / 2 - 4, 2, 8);
}

void BLookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (!editor.isEnabled())
        return;
    juce::Colour colour;
    juce::Colour shadow;
    // Passing true counts focus held by a child component as well. A read-only editor keeps the
    // plain outline even when focused, since nothing can be typed there.
    if (editor.hasKeyboardFocus(true) && !editor.isReadOnly())
    {
        colour = editor.findColour(juce::TextEditor::focusedOutlineColourId);
        shadow = editor.findColour(juce::TextEditor::shadowColourId).withMultipliedAlpha(0.75f);
    }
    else
    {
        colour = editor.findColour(juce::TextEditor::outlineColourId);
        shadow = editor.findColour(juce::TextEditor::shadowColourId);
    }
    g.setColour(colour);
    g.drawRect(0, 0, width, height, 1);
    g.setOpacity(1.0f);
    // The extra 2 in height push the lower edge of the bevel down, so only one of its three rows
    // falls within the editor and the shadow looks heavier at the top.
    juce::LookAndFeel_V2::drawBevel(g, 0, 0, width, height + 2, 3, shadow, shadow, true, true);
}

void BLookAndFeel::drawBubble(juce::Graphics& g, juce::BubbleComponent& /*bubble*/, const juce::Point<float>& tip,
                              const juce::Rectangle<float>& body)
{
    juce::Path path;
    // The body is drawn 2 smaller on each side to leave room for the outline. The base of the
    // arrow shrinks with small bubbles: a body of 100 by 40 gives the smallest of 15, 30 and 12,
    // so 12.
    path.addBubble(body.reduced(2.0f), body, tip, 5.0f,
                   juce::jmin(15.0f, body.getWidth() * 0.3f, body.getHeight() * 0.3f));
    g.setColour(juce::Colours::white);
    g.fillPath(path);
    g.setColour(juce::Colours::lightgrey.darker(0.4f));
    g.strokePath(path, juce::PathStrokeType(1.33f));
}

// Popup menus --------------------------------------------------------------------------------

void BLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int /*width*/, int /*height*/)
{
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
}

void BLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                     bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable* icon, const juce::Colour* textColour)
{
    const int height = area.getHeight();
    if (isSeparator)
    {
        g.setColour(findColour(juce::PopupMenu::headerTextColourId));
        g.fillRect(area.getX() + 5, area.getY() + height / 2 - 1, juce::jmax(0, area.getWidth() - 10), 1);
        return;
    }

    // A colour set on the item itself wins over the menu's text colour, but the highlight below
    // replaces both.
    const juce::Colour colour = textColour != nullptr ? *textColour : findColour(juce::PopupMenu::textColourId);
    juce::Rectangle<int> r = area.reduced(1);
    juce::Colour drawing = colour;
    if (isHighlighted)
    {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(r);
        drawing = findColour(juce::PopupMenu::highlightedTextColourId);
    }
    // Comes after the highlight so that a disabled row is dimmed in either state. The same colour
    // later serves the icon, the tick, the arrow and the text.
    if (!isActive)
        drawing = drawing.withAlpha(0.3f);
    g.setColour(drawing);

    juce::Font font = getPopupMenuFont();
    // Read before the height changes: the submenu arrow is sized from the menu font itself, while
    // the text is set at half the height of the row.
    const float ascent = font.getAscent();
    font.setHeight(0.5f * static_cast<float>(height));
    g.setFont(font);

    const int rowHeight = r.getHeight();
    // Cut off the left even without icon or tick, so the texts of all rows line up. An area 22
    // high leaves a row of 20, which gives up 25 on the left and, after a margin of 5, an icon
    // area of 15 by 10.
    const juce::Rectangle<float> iconArea =
        r.removeFromLeft(juce::jmin(5 * rowHeight / 4, r.getWidth())).reduced(rowHeight / 4).toFloat();
    if (icon != nullptr)
    {
        // The icon is const and shared with the menu, so a copy is recoloured. Black parts take on
        // the text colour and follow the highlight and the dimming; other colours stay as they
        // are. An icon also takes the place of the tick.
        std::unique_ptr<juce::Drawable> copy = icon->createCopy();
        copy->replaceColour(juce::Colours::black, drawing);
        copy->drawWithin(g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        const juce::Path tick = getTickShape(1.0f);
        g.fillPath(tick, tick.getTransformToScaleToFit(iconArea, true));
    }

    if (hasSubMenu)
    {
        const float arrow = 0.6f * ascent;
        // Taking the arrow's strip out of r keeps the text and the shortcut clear of it. An ascent
        // of 20 gives an arrow 12 high and 7.2 wide.
        const auto x = static_cast<float>(r.removeFromRight(static_cast<int>(arrow)).getX());
        const auto centre = static_cast<float>(r.getCentreY());
        g.fillPath(Triangle(x, centre - arrow / 2.0f, x, centre + arrow / 2.0f, x + 0.6f * arrow, centre));
    }

    r.removeFromRight(3);
    g.drawFittedText(text, r, juce::Justification::centredLeft, 1);
    if (shortcutKeyText.isNotEmpty())
    {
        juce::Font shortcutFont = font;
        shortcutFont.setHeight(font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale(0.95f);
        g.setFont(shortcutFont);
        // Shares its rectangle with the item's text, which sits at the left while the shortcut
        // sits at the right.
        g.drawText(shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

juce::Font BLookAndFeel::getPopupMenuFont()
{
    return mDefaultFont;
}

void BLookAndFeel::drawMenuBarBackground(juce::Graphics& g, int /*width*/, int /*height*/, bool /*isMouseOverBar*/,
                                         juce::MenuBarComponent& /*menuBar*/)
{
    g.fillAll(juce::Colour(0xff1c1c1cu));
}

// Combo boxes and sliders --------------------------------------------------------------------

void BLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool /*isButtonDown*/, int /*buttonX*/,
                                int buttonY, int /*buttonW*/, int buttonH, juce::ComboBox& box)
{
    const float padding = GetConstant("combo-txt-padding");
    g.setColour(box.findColour(juce::ComboBox::backgroundColourId));
    // The background colour paints a frame and not a filled area. The constant
    // "combo-roundedcorner" serves as its thickness, 5 by default; the corners are square.
    g.drawRect(juce::Rectangle<float>(padding, padding, static_cast<float>(width) - 2.0f * padding,
                                      static_cast<float>(height) - 2.0f * padding),
               GetConstant("combo-roundedcorner"));
    // A disabled box shows its frame but no arrow.
    if (!box.isEnabled())
        return;
    // The button height scales both axes and buttonX is ignored, so the arrow sits at the left
    // edge of the box.
    const auto b = static_cast<float>(buttonH);
    const auto y0 = static_cast<float>(buttonY);
    juce::Path arrow;
    if (GetConstant("combo-two-triangles") != 0.0f)
        arrow.addTriangle(0.5f * b, y0 + 0.25f * b, 0.7f * b, y0 + 0.45f * b, 0.3f * b, y0 + 0.45f * b);
    // For a height of 20 at y = 0 the lower triangle points down from y = 11 to 15, between x = 6
    // and 14. The optional upper one mirrors it, pointing up from y = 9 to 5.
    arrow.addTriangle(0.5f * b, y0 + 0.75f * b, 0.7f * b, y0 + 0.55f * b, 0.3f * b, y0 + 0.55f * b);
    g.setColour(box.findColour(juce::ComboBox::arrowColourId));
    g.fillPath(arrow);
}

juce::Font BLookAndFeel::getComboBoxFont(juce::ComboBox& box)
{
    // Grows with the box until it is 20 high, where 0.85 * 20 reaches the limit of 17.
    return juce::Font(juce::jmin(0.85f * static_cast<float>(box.getHeight()), 17.0f));
}

void BLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // Starts at 15 to leave the left side to the arrow that drawComboBox paints, and runs to the
    // right edge since no button is drawn there.
    label.setBounds(15, 1, box.getWidth() - 15, box.getHeight() - 2);
    label.setFont(getComboBoxFont(box));
}

void BLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle style,
                                    juce::Slider& slider)
{
    // Only the horizontal bar style is drawn here, as a plain block from x to the slider's
    // position: x = 10 and a position of 60.7 fill 50 pixels. The other styles go to JUCE.
    if (style == juce::Slider::LinearBar)
    {
        g.setColour(slider.findColour(juce::Slider::thumbColourId));
        g.fillRect(x, y, static_cast<int>(sliderPos - static_cast<float>(x)), height);
        return;
    }
    juce::LookAndFeel_V2::drawLinearSlider(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void BLookAndFeel::drawTooltip(juce::Graphics& /*g*/, const juce::String& /*text*/, int /*width*/, int /*height*/)
{
    BrivantLog("gui", kLogError, "A reactiver si c'est necessaire");
}

// Windows ------------------------------------------------------------------------------------

void BLookAndFeel::drawCornerResizer(juce::Graphics& g, int w, int h, bool /*isMouseOver*/, bool /*isMouseDragging*/)
{
    // Distances from the lower right corner, in pairs of a dark and a light line one pixel apart,
    // which read as three grooves. In a corner of 20 by 20, k = 4 runs from (16, 18) to (18, 16).
    const struct
    {
        int k;
        juce::Colour colour;
    } lines[] = {{4, juce::Colours::darkgrey}, {5, juce::Colours::lightgrey}, {8, juce::Colours::darkgrey},
                 {9, juce::Colours::lightgrey}, {12, juce::Colours::darkgrey}, {13, juce::Colours::lightgrey}};
    for (const auto& line : lines)
    {
        g.setColour(line.colour);
        g.drawLine(static_cast<float>(w - line.k), static_cast<float>(h - 2), static_cast<float>(w - 2),
                   static_cast<float>(h - line.k), 1.0f);
    }
}

// Deliberately empty: the override keeps the inherited border from being painted.
void BLookAndFeel::drawResizableWindowBorder(juce::Graphics& /*g*/, int /*w*/, int /*h*/,
                                             const juce::BorderSize<int>& /*border*/, juce::ResizableWindow& /*window*/)
{
}

void BLookAndFeel::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                              int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                              bool /*drawTitleTextOnLeft*/)
{
    g.setColour(TableColour("window-title-bg"));
    g.fillRect(0, 0, w, h);
    juce::Font font = getAlertWindowFont();
    font.setHeight(15.0f);
    g.setColour(juce::Colours::black);
    g.drawHorizontalLine(h - 1, 0.0f, static_cast<float>(w));

    const juce::Button* close = window.getCloseButton();
    const int closeWidth = close != nullptr ? close->getWidth() : 0;
    // The width of the close button moves the start of the title to the right and shortens it by
    // as much, so its right end stays put. Without a close button both stay as JUCE gave them.
    int textX = titleSpaceX + closeWidth;
    int textWidth = titleSpaceW - closeWidth;
    const bool active = window.isActiveWindow();
    // The height check also protects the division by it below.
    if (icon != nullptr && icon->isValid() && icon->getHeight() > 0)
    {
        const int iconHeight = static_cast<int>(font.getHeight());
        // Multiplying before dividing keeps the proportions in whole numbers: an icon of 48 by 32
        // becomes 22 by 15.
        const int iconWidth = icon->getWidth() * iconHeight / icon->getHeight();
        g.setOpacity(active ? 1.0f : 0.6f);
        g.drawImageWithin(*icon, titleSpaceX, (h - iconHeight) / 2, iconWidth + 4, iconHeight,
                          juce::RectanglePlacement::centred, false);
        // The text starts after the icon's box and gives up the same width.
        const int iconRight = titleSpaceX + iconWidth + 4;
        // With the title space at 10, 200 wide, no close button and a square icon, the icon's box
        // ends at 29, so the text moves from 10 to 29 and shrinks to 181. A close button of 20
        // already puts the text at 30, and nothing changes.
        if (textX < iconRight)
        {
            textWidth -= iconRight - textX;
            textX = iconRight;
        }
    }
    // Set after the icon, because setColour also ends the reduced opacity used for an inactive
    // window's icon.
    g.setColour(TableColour(active ? "window-title-text" : "window-title-text-inactive"));
    g.setFont(font);
    g.drawText(window.getName(), textX, static_cast<int>(static_cast<float>(h) - 15.0f) / 2, textWidth, 15,
               juce::Justification::centred, true);
}

juce::Button* BLookAndFeel::createDocumentWindowButton(int buttonType)
{
    // Minimise and maximise buttons keep JUCE's look. On every path the caller takes ownership of
    // the button returned.
    if (buttonType != juce::DocumentWindow::closeButton)
        return juce::LookAndFeel_V3::createDocumentWindowButton(buttonType);
    BrivantImageManager* images = BrivantImageManager::GetInstance();
    const juce::Image* normal = images->GetPredefinedImage(2);
    const juce::Image* over = images->GetPredefinedImage(1);
    const juce::Image* down = images->GetPredefinedImage(0);
    // Without the cross images the button would be invisible: JUCE's own close button stands in.
    if (normal == nullptr || !normal->isValid())
        return juce::LookAndFeel_V3::createDocumentWindowButton(buttonType);
    auto* button = new juce::ImageButton("Close");
    const juce::Colour none = juce::Colours::transparentBlack;
    // A missing hover or pressed picture is passed as an empty image, for which ImageButton falls
    // back to the hover or normal one. The transparent overlays leave the pictures untinted, and
    // the final 0 makes the whole rectangle clickable, see-through pixels included.
    button->setImages(true, true, true, *normal, 1.0f, none, over != nullptr ? *over : juce::Image(), 1.0f, none,
                      down != nullptr ? *down : juce::Image(), 1.0f, none, 0.0f);
    return button;
}
} // namespace Brivant::JuceBrivantLib

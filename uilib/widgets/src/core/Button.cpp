/*
 * Implements a button whose look follows one on/off state, optionally with an icon glyph beside
 * its text. Create parses the description, loads the images and hands over the colours.
 * UpdateAfterChildrenLoading then fills in unset colours and makes sizes relative to the width, so
 * it has to run before the first toggle. Mouse handlers, slots and the reset timer change the
 * state through SetToggleState, which swaps texts and colours and then informs signals and
 * listeners. Painting picks the image from that state. ButtonTimerReset fades a button and
 * switches it off again.
 */
#include "widgets/core/Button.h"

#include <cfloat>
#include <cmath>
#include <memory>

#include "description/BuildContext.h"
#include "description/ExpressionEvaluator.h"
#include "description/TextTools.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "skin/colours/BColour.h"
#include "skin/fonts/BFont.h"
#include "skin/images/BrivantImageManager.h"
#include "jucetext/JuceText.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::ISmartComponentListener;
using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilderUtils::GetAttribute;

Button::Button(const std::string& name, bool toggle) : SmartComponent(name), mToggle(toggle)
{
    RegisterSignal("ToggleStateChanged", DeclarativeUI::kSignalInt, &mToggleStateChanged);
    RegisterSignal("ToggleOn", DeclarativeUI::kSignalVoid, &mToggleOn);
    RegisterSignal("ToggleOff", DeclarativeUI::kSignalVoid, &mToggleOff);
    RegisterSignal("ToggleStatus", DeclarativeUI::kSignalInt, &mToggleStatus);

    using VoidSlot = std::function<void()>;
    using IntSlot = std::function<void(int)>;
    using StringSlot = std::function<void(const std::string&)>;
    // The switching slots go through SetToggleState, so a change made by a slot emits the same
    // signals as one made by the mouse.
    RegisterSlot("SwitchOn", DeclarativeUI::kSignalVoid, VoidSlot([this] { SetToggleState(true); }));
    RegisterSlot("SwitchOff", DeclarativeUI::kSignalVoid, VoidSlot([this] { SetToggleState(false); }));
    RegisterSlot("InverseToggleState", DeclarativeUI::kSignalVoid, VoidSlot([this] { SetToggleState(!mState); }));
    RegisterSlot("ChangeToggleState", DeclarativeUI::kSignalInt, IntSlot([this](int value) { SetToggleState(value != 0); }));
    RegisterSlot("SetTextColorInactive", DeclarativeUI::kSignalString,
                 StringSlot([this](const std::string& text) { SetInactiveTextColour(SafeColourFromHexString(text)); }));
    RegisterSlot("SetTextColorActive", DeclarativeUI::kSignalString,
                 StringSlot([this](const std::string& text) { SetActiveTextColour(SafeColourFromHexString(text)); }));
    RegisterSlot("SetBackgroundColorInactive", DeclarativeUI::kSignalString, StringSlot([this](const std::string& text) {
                     mHasActiveBackground = true;
                     mInactiveBackgroundColour = SafeColourFromHexString(text);
                     repaint();
                 }));
}

Button::~Button()
{
    mToggleStateChanged.disconnect_all_slots();
    mToggleOn.disconnect_all_slots();
    mToggleOff.disconnect_all_slots();
    mToggleStatus.disconnect_all_slots();
}

void Button::SetInactiveTextColour(juce::Colour colour)
{
    // From here on SetToggleState exchanges the text colour with the state. The new colour shows
    // at once only while the button is off; otherwise it waits for the next switch.
    mHasActiveTextColour = true;
    mInactiveTextColour = colour;
    if (!mState)
        SetTextColour(colour);
    repaint();
}

void Button::SetActiveTextColour(juce::Colour colour)
{
    // Mirrors SetInactiveTextColour: applied at once while the button is on, otherwise kept for
    // the next switch.
    mHasActiveTextColour = true;
    mActiveTextColour = colour;
    if (mState)
        SetTextColour(colour);
    repaint();
}

// Description --------------------------------------------------------------------------------

Button::SToggleAttribute Button::GetToggleAttribute(const xml_tools::XmlNode* node,
                                                    const DeclarativeUI::BuildContext& context)
{
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    const std::string tag = DeclarativeUI::UIBuilderUtils::NodeName(node);
    const auto boolean = [&](const xml_tools::XmlAttribute* a) {
        return xml_tools::ParseBoolAttribute(a->value(), tag, a->name());
    };
    const auto path = [&](const xml_tools::XmlAttribute* a) {
        return DeclarativeUI::ReplaceAll(std::string(a->value()), context.mMacros);
    };

    SToggleAttribute result;
    // A prefix names all four images: "skin/Play" gives skin/PlayOn.png, skin/PlayOff.png,
    // skin/PlayHoverOn.png and skin/PlayHoverOff.png. With no-hover-img set to true the hover
    // names equal the plain ones.
    if (const auto* a = GetAttribute("img-path", node, style))
    {
        const std::string prefix = path(a);
        const auto* noHover = GetAttribute("no-hover-img", node, style);
        const std::string infix = noHover != nullptr && boolean(noHover) ? "" : "Hover";
        result.imageOn = prefix + "On.png";
        result.imageOff = prefix + "Off.png";
        result.imageHoverOn = prefix + infix + "On.png";
        result.imageHoverOff = prefix + infix + "Off.png";
    }
    // Single image attributes override the prefix. The plain ones also set the hover image, so
    // they must come before the two hover attributes, which would otherwise be overwritten.
    if (const auto* a = GetAttribute(kImageOn, node, style)) result.imageOn = result.imageHoverOn = path(a);
    if (const auto* a = GetAttribute(kImageOff, node, style)) result.imageOff = result.imageHoverOff = path(a);
    if (const auto* a = GetAttribute(kImageHoverOff, node, style)) result.imageHoverOff = path(a);
    if (const auto* a = GetAttribute(kImageHoverOn, node, style)) result.imageHoverOn = path(a);
    // A monostable button does not latch and reacts on press. The separate trigger attribute is
    // read afterwards so that it can still override the second part.
    if (const auto* a = GetAttribute("monostable", node, style))
    {
        result.toggle = !boolean(a);
        if (!result.toggle)
            result.clickOnPress = true;
    }
    if (const auto* a = GetAttribute("istrigonmousedown", node, style)) result.clickOnPress = boolean(a);
    if (const auto* a = GetAttribute("text-active", node, style)) result.activeText = a->value();
    const auto colour = [&](const char* name, juce::Colour& target) {
        const auto* a = GetAttribute(name, node, style);
        if (a == nullptr)
            return;
        target = BColour::GetColourFromAttribute(a, context);
        // This colour marks "not set" and is later replaced by the normal colour, so an explicit
        // use of it would be lost without notice; it is refused instead.
        if (target == kNoColour)
            throw CException(std::string("Cannot use transparentwhite colour for attribute ") + name + " on component " +
                                 tag + "as it is the default value",
                             "GetToggleAttribute", __LINE__);
    };
    colour("text-color-active", result.activeTextColour);
    colour("text-color-hover", result.hoverTextColour);
    colour("bg-active-color", result.activeBackgroundColour);
    return result;
}

Button::SIconAttribute Button::GetIconAttribute(const xml_tools::XmlNode* node, const DeclarativeUI::BuildContext& context)
{
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    const std::string tag = DeclarativeUI::UIBuilderUtils::NodeName(node);
    const auto evaluate = [&](const xml_tools::XmlAttribute* a) {
        return static_cast<float>(DeclarativeUI::ExpressionEvaluator(a->value()).evaluate(context.mNumericConstants));
    };
    SIconAttribute result;
    if (const auto* a = GetAttribute("icon-font", node, style))
        result.iconFontFile = DeclarativeUI::ReplaceAll(std::string(a->value()), context.mMacros);
    if (const auto* a = GetAttribute("icon-fontsize", node, style)) result.iconFontSize = CheckedNumbers::RequireFloat(a->value(), -FLT_MAX, FLT_MAX, "icon-fontsize");
    if (const auto* a = GetAttribute("icon-text", node, style)) result.iconText = a->value();
    const auto* margin = GetAttribute("icon-margin", node, style);
    const auto* before = GetAttribute("icon-margin-before", node, style);
    const auto* after = GetAttribute("icon-margin-after", node, style);
    // The common margin and the single ones exclude each other, so no order of precedence is
    // needed between them.
    if (margin != nullptr && (before != nullptr || after != nullptr))
        throw CException(tag + ": Can't set icon-margin if icon-margin-before or icon-margin-after is set.",
                         "GetIconAttribute", __LINE__);
    if (margin != nullptr)
        result.marginBefore = result.marginAfter = evaluate(margin);
    if (before != nullptr)
        result.marginBefore = evaluate(before);
    if (after != nullptr)
        result.marginAfter = evaluate(after);
    // Given margins are pixels; UpdateIconLayout turns them into fractions of the width at the
    // first layout with a real width.
    if (margin != nullptr || before != nullptr || after != nullptr)
        result.marginsRelative = false;
    if (const auto* a = GetAttribute("vertical-icon", node, style))
        result.vertical = xml_tools::ParseBoolAttribute(a->value(), tag, a->name());
    if (const auto* a = GetAttribute("text-before-icon", node, style))
        result.textBeforeIcon = xml_tools::ParseBoolAttribute(a->value(), tag, a->name());
    return result;
}

bool Button::SetToggleImages(const SToggleAttribute& toggle)
{
    const std::pair<const char*, const std::string*> images[] = {
        {kImageOn, &toggle.imageOn}, {kImageOff, &toggle.imageOff}, {kImageHoverOn, &toggle.imageHoverOn},
        {kImageHoverOff, &toggle.imageHoverOff}};
    // Unnamed images are skipped; the first named one that cannot be set ends the loop, and Create
    // turns that result into an exception.
    for (const auto& [key, path] : images)
        if (!path->empty() && !SetImage(key, *path))
            return false;
    SetSizeFromImage(kImageOn);
    return true;
}

void Button::ApplyToggleAttribute(const SToggleAttribute& toggle)
{
    mClickOnMouseDown = toggle.clickOnPress;
    // Colours missing from the description are still the "not set" mark here;
    // UpdateAfterChildrenLoading replaces them with the normal colours.
    mHasActiveTextColour = true;
    mActiveTextColour = toggle.activeTextColour;
    if (mState)
        SetTextColour(mActiveTextColour);
    mHoverTextColour = toggle.hoverTextColour;
    mHasActiveBackground = true;
    mActiveBackgroundColour = toggle.activeBackgroundColour;
    mActiveText = toggle.activeText;
}

Button* Button::Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::BuildContext& context)
{
    const SToggleAttribute toggle = GetToggleAttribute(node, context);
    // The smart pointer frees the button if a later step throws; release hands it to the caller at
    // the end.
    auto button = std::make_unique<Button>(name, toggle.toggle);
    if (!button->SetToggleImages(toggle))
        throw CException("Can't find image for button " + name, "Create", __LINE__);
    button->ApplyToggleAttribute(toggle);
    if (DeclarativeUI::UIBuilderUtils::NodeName(node) == "icon-button")
        button->SetIconAttribute(GetIconAttribute(node, context));
    return button.release();
}

// Icons --------------------------------------------------------------------------------------

void Button::SetIconAttribute(const SIconAttribute& icon)
{
    mIcon = icon;
    mIsIconButton = true;
    // The font size is in pixels again, so ConvertIconSizes may convert it once more.
    mIconSizeRelative = false;
    mIcon.iconFont = CSingleton<BFont>::getInstance()->GetFont(icon.iconFontFile);
    // Without a positive icon size the glyph takes the height of the text font.
    mIcon.iconFont.setHeight(icon.iconFontSize > 0.0f ? icon.iconFontSize : GetFont().getHeight());
    UpdateIconLayout();
    mCornerFlags = kCornerAll;
    mHoverColour = juce::Colour(0x44ffffffu);
    setRepaintsOnMouseActivity(true);
    // An opaque background also makes hitTest accept the whole area of an icon button that has no
    // image.
    mBackgroundColour = juce::Colour(0xff000000u);
    mDisabledColour = juce::Colours::white.withAlpha(0.5f);
}

void Button::SetIconText(const std::string& text)
{
    mIcon.iconText = text;
    // The glyph width decides how much room the text gets, so a new icon text needs a new layout.
    UpdateIconLayout();
}

// Turns the font size into a fraction of the width, so that the icon scales with the button: 20
// pixels at width 100 become 0.2, and UpdateIconLayout makes that 40 at width 200. The flag
// prevents a second division.
void Button::ConvertIconSizes()
{
    const int width = getWidth();
    if (!mIsIconButton || width == 0)
        return;
    const auto w = static_cast<float>(width);
    if (!mIconSizeRelative)
    {
        mIcon.iconFontSize = (mIcon.iconFontSize > 0.0f ? mIcon.iconFontSize : GetFont().getHeight()) / w;
        mIconSizeRelative = true;
    }
}

// Computes the icon box in pixels and the text area as fractions of the button. Without a width it
// changes nothing, because the fractions would divide by zero; it therefore has to run again once
// a size is known.
void Button::UpdateIconLayout()
{
    const int width = getWidth();
    if (!mIsIconButton || width == 0)
        return;
    const auto w = static_cast<float>(width);
    const int height = getHeight();
    // The font height must be right before the glyphs are measured below.
    if (mIconSizeRelative && mIcon.iconFont.getHeight() != w * mIcon.iconFontSize)
        mIcon.iconFont.setHeight(w * mIcon.iconFontSize);
    // Converts the margins once: 10 pixels at width 100 become 0.1 and then 20 at width 200. The
    // value -1 means "not given" and has to stay as it is, since the branches below test for it.
    if (!mIcon.marginsRelative)
    {
        if (mIcon.marginBefore != -1.0f)
            mIcon.marginBefore /= w;
        if (mIcon.marginAfter != -1.0f)
            mIcon.marginAfter /= w;
        mIcon.marginsRelative = true;
    }
    mIcon.iconX = 0;
    mIcon.iconY = 0;
    mIcon.iconHeight = height;
    mTextHeight = 1.0f;
    // Without an icon the text gets the full width.
    if (mIcon.iconText.empty())
    {
        mIcon.iconWidth = 0;
        mTextX = 0.0f;
        mTextWidth = 1.0f;
        return;
    }
    const int glyphs = mIcon.iconFont.getStringWidth(ToJuceString(mIcon.iconText));
    if (mText.empty())
    {
        mIcon.iconWidth = glyphs;
        // An icon alone is centred unless a leading margin is given: 20 wide glyphs in width 100
        // start at 40.
        mIcon.iconX = mIcon.marginBefore == -1.0f ? (width - glyphs) / 2 : static_cast<int>(mIcon.marginBefore * w);
    }
    else if (mIcon.vertical)
    {
        // Icon and text each get half the height, and the two areas overlap a little. At height
        // 100 the upper one covers 10 to 60 and the lower one 45 to 95.
        mIcon.iconWidth = glyphs;
        mIcon.iconHeight = height / 2;
        mIcon.iconX = (width - glyphs) / 2;
        mTextWidth = 1.0f;
        mTextHeight = 0.5f;
        mTextX = 0.0f;
        if (mIcon.textBeforeIcon)
        {
            mTextY = 0.1f;
            mIcon.iconY = static_cast<int>(static_cast<float>(height) * 0.45f);
        }
        else
        {
            mTextY = 0.45f;
            mIcon.iconY = static_cast<int>(static_cast<float>(height) * 0.1f);
        }
    }
    else
    {
        // Margins that were not given count as 8 pixels.
        const int before = mIcon.marginBefore == -1.0f ? 8 : static_cast<int>(mIcon.marginBefore * w);
        const int after = mIcon.marginAfter == -1.0f ? 8 : static_cast<int>(mIcon.marginAfter * w);
        if (mIcon.textBeforeIcon)
        {
            mTextX = 0.0f;
            // The icon sits at the right end. With width 200, glyphs 20 and both margins 8 it
            // starts at 172, and the text gets 164 / 200 = 0.82 of the width.
            mIcon.iconX = width - glyphs - after;
            mIcon.iconWidth = glyphs;
            mTextWidth = static_cast<float>(width - glyphs - after - before) / w;
        }
        else
        {
            // The leading margin is part of the icon box, and PaintIcon aligns right, so the
            // glyphs end up behind it. With the same numbers the box is 28 wide and the text
            // starts at 36 / 200 = 0.18. The minimum stops a large margin from pushing the glyphs
            // past the centre.
            mIcon.iconWidth = glyphs + juce::jmin((width - glyphs) / 2, before);
            mTextX = static_cast<float>(mIcon.iconWidth + after) / w;
            mTextWidth = 1.0f - mTextX;
        }
    }
}

void Button::PaintIcon(juce::Graphics& g)
{
    if (!mIsIconButton || mIcon.iconText.empty())
        return;
    // Restores the colour and font of the graphics context when the method returns.
    juce::Graphics::ScopedSaveState state(g);
    // The hover colour gives way while a mouse button is held, on a disabled button, and when the
    // active text colour applies.
    const bool hoverColour = mHoverTextColour != kNoColour && IsHovered() && !isMouseButtonDown() && isEnabled() &&
                             !(mHasActiveTextColour && mState);
    g.setColour(hoverColour ? mHoverTextColour : mTextColour);
    g.setFont(mIcon.iconFont);
    g.drawText(ToJuceString(mIcon.iconText), mIcon.iconX, mIcon.iconY, mIcon.iconWidth,
               mIcon.iconHeight, juce::Justification::centredRight, false);
}

// State --------------------------------------------------------------------------------------

juce::Image* Button::GetStateImage()
{
    const bool hovered = IsHovered();
    const char* key = mState ? (hovered ? kImageHoverOn : kImageOn) : (hovered ? kImageHoverOff : kImageOff);
    juce::Image* image = GetImage(key);
    // An invalid image counts as none, so callers need to test just the pointer.
    return image != nullptr && image->isValid() ? image : nullptr;
}

bool Button::IsHovered()
{
    return isMouseOver(false);
}

// Central place for state changes. Colours are applied even if the state stays the same; texts,
// change signals and listener calls need a real change.
void Button::SetToggleState(bool on)
{
    // Without the test for a change, a second "on" would save the active text as the inactive one,
    // and the original text would be lost.
    if (!mActiveText.empty() && on != mState)
    {
        // An icon button exchanges its glyph, another button its label. Either can change the
        // widths, hence the new layout.
        std::string& shown = mIsIconButton ? mIcon.iconText : mText;
        if (on)
        {
            mInactiveText = shown;
            shown = mActiveText;
        }
        else
            shown = mInactiveText;
        UpdateIconLayout();
    }
    if (mHasActiveTextColour)
        SetTextColour(on ? mActiveTextColour : mInactiveTextColour);
    if (mHasActiveBackground)
    {
        mBackgroundColour = on ? mActiveBackgroundColour : mInactiveBackgroundColour;
        // The original hover colour is saved just once, because after the first "on" mHoverColour
        // holds the active background instead.
        if (!mHoverColourSaved)
        {
            mSavedHoverColour = mHoverColour;
            mHoverColourSaved = true;
        }
        mHoverColour = on ? mActiveBackgroundColour : mSavedHoverColour;
        // Repainting on mouse movement is needed only while the hover colour is visible.
        setRepaintsOnMouseActivity(mHoverColour.getAlpha() != 0);
    }
    if (on != mState)
    {
        // The state is stored before anyone is told, so receivers read the new value, and a nested
        // call with the same value does not emit the change again.
        mState = on;
        mToggleStateChanged(on ? 1 : 0);
        if (on)
            mToggleOn();
        else
            mToggleOff();
        // Iterates over a copy, so a listener may add or remove listeners from inside its
        // callback.
        const std::set<ISmartComponentListener*> listeners = GetListeners();
        for (ISmartComponentListener* listener : listeners)
            listener->onSmartComponentToggleStateChanged(this);
        repaint();
    }
    // Sent on each call, changed or not. It reads mState again because a receiver above may have
    // switched the button in the meantime.
    mToggleStatus(mState ? 1 : 0);
}

// Painting and input -------------------------------------------------------------------------

void Button::DrawComponent(juce::Graphics& g)
{
    if (juce::Image* image = GetStateImage())
    {
        const int w = getWidth();
        const int h = getHeight();
        const auto draw = [&](bool fillAlpha) {
            // With fillAlpha set, the image serves as a mask for the current colour, so a tint
            // follows the shape of the image.
            g.drawImage(*image, 0, 0, w, h, 0, 0, image->getWidth(), image->getHeight(), fillAlpha);
        };
        draw(false);
        const bool hoverPaint = IsHovered() && !isMouseButtonDown() && isEnabled();
        if (hoverPaint)
        {
            if (mHoverColour.getAlpha() > 0)
            {
                g.setColour(mHoverColour);
                // A fully transparent image would mask the tint away completely, so the whole area
                // is filled instead.
                if (BrivantImageManager::IsFullyTransparent(*image))
                    g.fillRect(getLocalBounds());
                else
                    draw(true);
            }
        }
        else if (isEnabled())
            draw(false);
        if (!isEnabled())
        {
            // The disabled look is the image with the disabled colour laid over its shape.
            g.setColour(mDisabledColour);
            draw(false);
            draw(true);
        }
    }
    // Drawn after the image so that the image does not cover it; the icon follows on top.
    SmartComponent::DrawComponent(g);
    PaintIcon(g);
}

bool Button::IsReleaseOver(const juce::MouseEvent& event)
{
    // Synthetic releases (slots, tests) carry no real mouse; their position, edges included, tells the same.
    if (IsHovered())
        return true;
    const juce::Point<float> position = event.position;
    // The position is relative to the event's own component, so it can be compared with this
    // button's size only when both are the same.
    return event.eventComponent == this && position.x >= 0.0f && position.y >= 0.0f &&
           position.x <= static_cast<float>(getWidth()) && position.y <= static_cast<float>(getHeight());
}

void Button::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    // The state has already changed when the base class handles the press. A monostable button
    // goes on here and off again in mouseUp.
    if (mClickOnMouseDown)
        SetToggleState(!mState);
    SmartComponent::mouseDown(event);
}

void Button::mouseUp(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    // A button that does not latch goes off wherever the mouse is released, even outside its area.
    // If it was off already, just ToggleStatus is sent.
    if (!mToggle)
        SetToggleState(false);
    if (IsReleaseOver(event))
    {
        // A button that switches on press has done so in mouseDown; switching here too would undo
        // it.
        if (mToggle && !mClickOnMouseDown)
            SetToggleState(!mState);
        // The base class sees a release only when it happens over the button, so dragging off the
        // button cancels the click.
        SmartComponent::mouseUp(event);
    }
}

void Button::mouseEnter(const juce::MouseEvent& event)
{
    if (mHoverTextColour != kNoColour)
    {
        // The active text colour takes priority over the hover colour, as it does for the icon.
        if (mHasActiveTextColour && mState)
            SetTextColour(mActiveTextColour);
        else if (isEnabled())
            SetTextColour(mHoverTextColour);
        repaint();
    }
    juce::Image* hoverOff = GetImage(kImageHoverOff);
    // A repaint is needed only if hovering shows a different image; with a shared one nothing
    // would change.
    if (hoverOff != nullptr && hoverOff != GetImage(kImageOff))
        repaint();
    SmartComponent::mouseEnter(event);
}

void Button::mouseExit(const juce::MouseEvent& event)
{
    if (mHoverTextColour != kNoColour)
    {
        // Returns to the colour of the current state, which may have changed while the mouse was
        // over the button.
        SetTextColour(mHasActiveTextColour && mState ? mActiveTextColour : mInactiveTextColour);
        repaint();
    }
    juce::Image* hoverOff = GetImage(kImageHoverOff);
    if (hoverOff != nullptr && hoverOff != GetImage(kImageOff))
        repaint();
    SmartComponent::mouseExit(event);
}

bool Button::hitTest(int x, int y)
{
    if (mIgnoreAlphaHitTest)
        return true;
    // The off image defines the clickable shape in both states, so the shape does not jump when
    // the button switches.
    const juce::Image* image = GetImage(kImageOff);
    if (image != nullptr && image->isValid())
    {
        const int w = getWidth();
        const int h = getHeight();
        if (w <= 0 || h <= 0)
            return false;
        // Maps the component position to an image pixel: x = 10 on a 50 wide button with a 100
        // wide image reads column 20.
        const int px = static_cast<int>(static_cast<double>(x) * image->getWidth() / w);
        const int py = static_cast<int>(static_cast<double>(y) * image->getHeight() / h);
        if (px < 0 || py < 0 || px >= image->getWidth() || py >= image->getHeight())
            return false;
        // The threshold itself still counts as a hit: alpha 128 is about 0.502 and passes a
        // threshold of 0.5.
        return static_cast<float>(image->getPixelAt(px, py).getAlpha()) / 255.0f >= mAlphaHitTestThreshold;
    }
    // Without an off image, a button with a fully transparent background lets the mouse through.
    return mBackgroundColour.getAlpha() != 0;
}

void Button::enablementChanged()
{
    // With a state image DrawComponent paints the disabled look itself; the colour exchange below
    // serves buttons without one.
    if (GetStateImage() != nullptr)
        return;
    mForegroundColour = isEnabled() ? mEnabledForegroundColour : mDisabledColour;
    repaint();
}

void Button::UpdateAfterChildrenLoading()
{
    // The colours set by the description become those of the off state. Running this after a
    // switch to "on" would store the active colours as inactive ones.
    mInactiveTextColour = mTextColour;
    // An active colour that was not given equals the normal one, so switching does not change the
    // look. The background below is treated alike.
    if (mActiveTextColour == kNoColour)
        mActiveTextColour = mTextColour;
    mInactiveBackgroundColour = mBackgroundColour;
    if (mActiveBackgroundColour == kNoColour)
        mActiveBackgroundColour = mBackgroundColour;
    // Remembered so that enablementChanged can bring it back after the disabled colour was shown.
    if (mForegroundColour != kNoColour)
        mEnabledForegroundColour = mForegroundColour;
    ConvertIconSizes();
    UpdateIconLayout();
}

void Button::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // Recomputes the pixel positions from the stored fractions for the current size.
    UpdateIconLayout();
}

// Automatic reset ----------------------------------------------------------------------------

namespace
{
// Number of steps of 10 ms, rounded up: 95 and 100 both give 10.
int StepsOf(int resetTime)
{
    return static_cast<int>(std::ceil(static_cast<double>(resetTime) / 10.0));
}
} // namespace

void ButtonTimerReset::Start()
{
    if (mButton == nullptr)
        return;
    // A new start drops a running fade and begins again from full length.
    stopTimer();
    mSteps = StepsOf(mResetTime);
    // A button that is already off starts at 0, so the first callback falls below the limit and
    // restores full opacity.
    mStartAlpha = mButton->GetToggleState() ? 1.0f : 0.0f;
    // Without a time there is no fade: the button goes off at once. The qualified call runs this
    // class's method directly and bypasses an override.
    if (mResetTime <= 0)
    {
        mButton->Button::SetToggleState(false);
        return;
    }
    mButton->setAlpha(1.0f);
    startTimer(juce::jmin(mResetTime, 10));
}

// Performs one step of the fade. With a reset time of 100 there are 10 steps: the first callback
// sets alpha 9 / 10 = 0.9, and the sixth reaches 0.4, the first value below one half, which
// switches the button off and makes it opaque again.
void ButtonTimerReset::timerCallback()
{
    stopTimer();
    if (mButton == nullptr)
        return;
    const int total = StepsOf(mResetTime);
    const float alpha = total > 0 ? static_cast<float>(mSteps - 1) * mStartAlpha / static_cast<float>(total) : 0.0f;
    mButton->setAlpha(alpha);
    if (mSteps >= 2)
    {
        // The interval grows with the time already used up but stays between 1 and 10 ms: at step
        // 10 of a 100 ms reset the difference is 0, so 1 is used.
        startTimer(juce::jmax(1, juce::jmin(mResetTime - 10 * mSteps, 10)));
        --mSteps;
    }
    if (alpha < 0.5f)
    {
        // Once alpha is below one half, later callbacks repeat this; the state no longer changes,
        // so the change signals are not sent again.
        mButton->Button::SetToggleState(false);
        mButton->setAlpha(1.0f);
    }
}
} // namespace Brivant::JuceBrivantLib

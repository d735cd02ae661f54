#pragma once

#include "uiengine/IToggleComponent.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
/**
    The push and toggle button of descriptions: a toggle state shown with up to four state images,
    an alternative label, text and background colour while on, and for icon buttons an icon glyph
    beside or above the label. A toggle button flips on each click, a monostable one is on while
    pressed; it acts on press or on release.
*/
class Button : public DeclarativeUI::SmartComponent, public DeclarativeUI::IToggleComponent
{
public:
    /** The toggle settings of a description element. */
    struct SToggleAttribute
    {
        std::string imageOn;
        std::string imageHoverOn;
        std::string imageOff;
        std::string imageHoverOff;
        bool toggle = true;
        bool clickOnPress = false;
        juce::Colour activeTextColour{0x00ffffffu};
        juce::Colour hoverTextColour{0x00ffffffu};
        juce::Colour activeBackgroundColour{0x00ffffffu};
        std::string activeText;
    };

    /** The icon settings of a description element. */
    struct SIconAttribute
    {
        bool isIconButton = true;
        std::string iconText;
        std::string iconFontFile = "fontawesome-webfont.ttf";
        juce::Font iconFont;
        float iconFontSize = 0.0f;
        int iconX = 0;
        int iconY = 0;
        int iconWidth = 0;
        int iconHeight = 0;
        float marginBefore = -1.0f;
        float marginAfter = -1.0f;
        bool vertical = false;
        bool textBeforeIcon = false;
        bool marginsRelative = true;
    };

    // Image keys.
    static constexpr const char* kImageOn = "img-on";
    static constexpr const char* kImageOff = "img-off";
    static constexpr const char* kImageHoverOn = "img-hover-on";
    static constexpr const char* kImageHoverOff = "img-hover-off";

    /** toggle false makes a monostable button. */
    explicit Button(const std::string& name, bool toggle = true);
    ~Button() override;

    // juce::Component
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    bool hitTest(int x, int y) override;
    void enablementChanged() override;

    // SmartComponent
    void UpdateAfterChildrenLoading() override;
    void DrawComponent(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;

    /** Whether the mouse is over the button, its children excluded. */
    virtual bool IsHovered();
    /** Sets the state: labels and colours of the state, signals and listeners when it changes. */
    virtual void SetToggleState(bool on);

    bool GetToggleState() const override { return mState; }
    bool IsToggle() const { return mToggle; }

    /** Builds a button from a "button" or "icon-button" element. */
    static Button* Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::BuildContext& context);
    static SToggleAttribute GetToggleAttribute(const xml_tools::XmlNode* node, const DeclarativeUI::BuildContext& context);
    static SIconAttribute GetIconAttribute(const xml_tools::XmlNode* node, const DeclarativeUI::BuildContext& context);

    /** Makes the button an icon button with these settings. */
    void SetIconAttribute(const SIconAttribute& icon);
    /** Replaces the icon text and lays the icon out again. */
    void SetIconText(const std::string& text);
    /** The image of the current state and hover, or null. */
    juce::Image* GetStateImage();
    const SIconAttribute& GetIcon() const { return mIcon; }

    /** Applies the image paths of toggle settings; false when one cannot be stored. */
    bool SetToggleImages(const SToggleAttribute& toggle);
    /** Takes over the click-on-press flag, the active and hover text colours, the active background and the active text. */
    void ApplyToggleAttribute(const SToggleAttribute& toggle);

    // Signals.
    boost::signals2::signal<void(int)> mToggleStateChanged;
    boost::signals2::signal<void()> mToggleOn;
    boost::signals2::signal<void()> mToggleOff;
    boost::signals2::signal<void(int)> mToggleStatus;

protected:
    /** Whether a release at the event's position is still over the button. */
    bool IsReleaseOver(const juce::MouseEvent& event);
    void UpdateIconLayout();
    /** Turns the icon font size into a fraction of the width, once the button has one. */
    void ConvertIconSizes();
    void PaintIcon(juce::Graphics& g);
    void SetActiveTextColour(juce::Colour colour);
    void SetInactiveTextColour(juce::Colour colour);

    bool mToggle;
    bool mState = false;
    bool mHasActiveTextColour = false;
    juce::Colour mInactiveTextColour{0x00ffffffu};
    juce::Colour mActiveTextColour{0x00ffffffu};
    juce::Colour mHoverTextColour{0x00ffffffu};
    bool mHasActiveBackground = false;
    juce::Colour mActiveBackgroundColour{0x00ffffffu};
    juce::Colour mInactiveBackgroundColour{0x00000000u};
    juce::Colour mEnabledForegroundColour{0x00000000u};
    juce::Colour mSavedHoverColour;
    bool mHoverColourSaved = false;
    std::string mActiveText;
    std::string mInactiveText;
    SIconAttribute mIcon;
    bool mIsIconButton = false;
    // The icon font size is a fraction of the width once converted; until then it is in pixels.
    bool mIconSizeRelative = false;
};

/** Switches a button off after a fading delay, in steps of at most 10 ms. */
class ButtonTimerReset : public juce::Timer
{
public:
    explicit ButtonTimerReset(Button* button, int resetTimeMs = 0) : mButton(button), mResetTime(resetTimeMs) {}
    ~ButtonTimerReset() override { stopTimer(); }

    /** Starts the reset: at once without a reset time, else alpha steps down from the button's state. */
    void Start();
    void timerCallback() override;

    void SetResetTime(int milliseconds) { mResetTime = milliseconds; }
    int GetResetTime() const { return mResetTime; }
    int GetRemainingSteps() const { return mSteps; }

private:
    Button* mButton;
    int mResetTime;
    int mSteps = 0;
    float mStartAlpha = 0.0f;
};
} // namespace Brivant::JuceBrivantLib

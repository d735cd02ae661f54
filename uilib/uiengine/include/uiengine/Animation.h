#pragma once

#include <juce_events/juce_events.h>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/Signals.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
struct BuildContext;

/** What an "animation" element says. */
struct AnimationAttributes
{
    int time = 0;
    int stepCount = 0;
    std::string type;
    std::string imagePath;
    bool reverse = false;
    bool alphaFading = false;
    bool drawAsImage = false;
    float alphaBegin = -1.0f;
    float alphaEnd = -1.0f;
    int easing = 0;
};

/** Reads the attributes of an "animation" element. */
AnimationAttributes GetAnimationAttributes(const xml_tools::XmlNode* node, const BuildContext& context);

/** Plays a timed sequence of alpha values and frame images on a component when it is shown, hidden or toggled. */
class Animation : public ISmartComponentListener, public Slots, public Signals, public juce::Timer
{
public:
    Animation(const std::string& name, SmartComponent* component, int time, int stepCount, const std::string& type,
              float alphaBegin, float alphaEnd, const std::string& imagePath, bool reverse, int easing);
    ~Animation() override;

    static Animation* Create(const xml_tools::XmlNode* node, const std::string& name, SmartComponent* component,
                             BuildContext& context);

    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentToggleStateChanged(SmartComponent* component) override;
    bool onSmartComponentVisibilityRequest(SmartComponent* component, bool visible) override;
    void onSmartComponentDeleted(SmartComponent* component) override;
    void timerCallback() override;

    /** The image key of frame k: the name, "img-path", then k. */
    std::string GetImageKey(int frame) const;
    /** Whether sequences play on visibility requests (the preference "show-animation"). */
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    bool IsEnabled() const { return mEnabled; }
    int GetCurrentStep() const { return mCurrentStep; }

    boost::signals2::signal<void()> mStarted;
    boost::signals2::signal<void()> mEnded;
    bool mDrawAsImage = true;

private:
    void Play();

    bool mEnabled = true;
    SmartComponent* mComponent;
    int mTime;
    int mStepCount;
    int mEasing;
    bool mReverse;
    std::string mType;
    std::string mImagePath;
    float mAlphaBegin;
    float mAlphaEnd;
    bool mVisibilityKnown = false;
    int mCurrentStep = -1;
    bool mRecordedVisibility = false;
};
} // namespace Brivant::JuceBrivantLib::DeclarativeUI

/*
 * Plays a stepped fade, an image sequence or both on a component, started by a change of its
 * visibility or toggle state. The attributes are read and checked first; the animation then
 * registers as a listener and assigns its frames. A listener callback resets the step counter and
 * runs the first step directly. Each step draws, advances the counter and rearms the timer, until
 * a closing step applies a pending hide and signals the end. The component isn't owned: its
 * deletion clears the pointer, after which timer steps do nothing.
 */
#include "uiengine/Animation.h"

#include <cfloat>
#include <climits>
#include <cstdlib>

#include "description/BuildContext.h"
#include "uiengine/Easing.h"
#include "uiengine/SmartComponent.h"
#include "description/TextTools.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "foundation/Log.h"
#include "skin/images/BrivantImageManager.h"
#include "uiengine/IToggleComponent.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
AnimationAttributes GetAnimationAttributes(const xml_tools::XmlNode* node, const BuildContext& context)
{
    const std::string nodeName = UIBuilderUtils::NodeName(node);
    AnimationAttributes result;
    const auto required = [&](const char* name)
    {
        const xml_tools::XmlAttribute* a = xml_tools::RequiredAttribute(node, name);
        return std::string(a->value());
    };
    result.time = CheckedNumbers::ReadInt(required("time-ms"), INT_MIN, INT_MAX);
    result.stepCount = CheckedNumbers::ReadInt(required("nb-step"), 0, INT_MAX);
    result.type = required("type");
    // One step would divide both the alpha fraction and the timer period by zero.
    if (result.stepCount == 1)
        throw CException("Invalid nb-step 1 for animation, it needs 0 or at least 2 steps", "GetAnimationAttributes", __LINE__);
    if (const auto* a = node->first_attribute("img-path"))
    {
        result.imagePath = ReplaceAll(std::string(a->value()), context.mMacros);
        // File names count from 1: a path of "a/f" with 3 steps needs a/f1.png, a/f2.png and
        // a/f3.png. A missing frame fails here, while the description is read, rather than during
        // play.
        for (int i = 1; i <= result.stepCount; ++i)
        {
            const std::string file = result.imagePath + std::to_string(i) + ".png";
            std::string found;
            if (!BrivantImageManager::GetInstance()->FindImage(file, found, false))
                throw CException("Can't find image " + file + " for animation. ", "GetAnimationAttributes", 244);
        }
    }
    const auto boolean = [&](const char* name) {
        const auto* a = node->first_attribute(name);
        return a != nullptr && xml_tools::ParseBoolAttribute(a->value(), nodeName, name);
    };
    result.reverse = boolean("reverse");
    result.alphaFading = boolean("alpha-fading");
    result.drawAsImage = boolean("draw-as-image");
    // The default range follows the type: fading in for "show", fading out for the others. It is
    // set before alpha-begin and alpha-end are read, so that either can override its own end.
    if (node->first_attribute("alpha-fading") != nullptr)
    {
        result.alphaBegin = result.type == "show" ? 0.0f : 1.0f;
        result.alphaEnd = result.type == "show" ? 1.0f : 0.0f;
    }
    if (const auto* a = node->first_attribute("alpha-begin"))
        result.alphaBegin = CheckedNumbers::ReadFloat(a->value(), -FLT_MAX, FLT_MAX);
    if (const auto* a = node->first_attribute("alpha-end"))
        result.alphaEnd = CheckedNumbers::ReadFloat(a->value(), -FLT_MAX, FLT_MAX);
    if (const auto* a = node->first_attribute("easing"))
        result.easing = GetEasingFromName(a->value());
    return result;
}

Animation* Animation::Create(const xml_tools::XmlNode* node, const std::string& name, SmartComponent* component,
                             BuildContext& context)
{
    const AnimationAttributes attributes = GetAnimationAttributes(node, context);
    const std::string& type = attributes.type;
    // These two types react to toggle changes, so the component must be a toggle; "show" and
    // "hide" work on any component.
    if (type == "on" || type == "off")
    {
        if (dynamic_cast<IToggleComponent*>(component) == nullptr)
            throw CException(component->getName().toStdString() + " should be a button to have access to type on or off",
                             "Create", 298);
    }
    else if (type != "show" && type != "hide")
        throw CException("Type not known for animation " + name + ". Enabled are show or hide", "Create", 301);
    auto* animation = new Animation(name, component, attributes.time, attributes.stepCount, type, attributes.alphaBegin,
                                    attributes.alphaEnd, attributes.imagePath, attributes.reverse, attributes.easing);
    animation->mDrawAsImage = attributes.drawAsImage;
    return animation;
}

Animation::Animation(const std::string& name, SmartComponent* component, int time, int stepCount, const std::string& type,
                     float alphaBegin, float alphaEnd, const std::string& imagePath, bool reverse, int easing)
    : ISmartComponentListener(name), mComponent(component), mTime(time), mStepCount(stepCount), mEasing(easing),
      mReverse(reverse), mType(type), mImagePath(imagePath), mAlphaBegin(alphaBegin), mAlphaEnd(alphaEnd)
{
    mComponent->AddListener(this);
    for (int k = 0; !mImagePath.empty() && k < mStepCount; ++k)
    {
        // Keys count from 0 and files from 1. Reversing changes only which file a key gets: with 3
        // steps, keys 0, 1 and 2 get files 3, 2 and 1, so playback always walks the keys forwards.
        const int number = mReverse ? mStepCount - k : k + 1;
        mComponent->SetImage(GetImageKey(k), mImagePath + std::to_string(number) + ".png");
        mComponent->GetImage(GetImageKey(k));
    }
    RegisterSignal("AnimationStarted", kSignalVoid, &mStarted);
    RegisterSignal("AnimationEnded", kSignalVoid, &mEnded);
}

Animation::~Animation()
{
    stopTimer();
    // The pointer is null when the component was deleted first; there is then nothing to
    // unregister from.
    if (mComponent != nullptr)
        mComponent->RemoveListener(this);
}

// The listener name in the key keeps the frames of differently named animations on one component
// apart.
std::string Animation::GetImageKey(int frame) const
{
    return GetListenerName() + "img-path" + std::to_string(frame);
}

void Animation::onSmartComponentToggleStateChanged(SmartComponent* component)
{
    auto* button = dynamic_cast<IToggleComponent*>(component);
    if (button == nullptr)
        return;
    // Only a change to the state named by the type plays; an "on" animation ignores switching off.
    if (!(button->GetToggleState() ? mType == "on" : mType == "off"))
        return;
    // Starting again from step 0 also cuts short a run in progress.
    mCurrentStep = 0;
    stopTimer();
    timerCallback();
}

bool Animation::onSmartComponentVisibilityRequest(SmartComponent* component, bool visible)
{
    if (!mEnabled)
        return true;
    // The first request only records the starting visibility and is accepted, so a component
    // doesn't animate when it is first set up.
    if (!mVisibilityKnown)
    {
        mVisibilityKnown = true;
        mRecordedVisibility = visible;
        return true;
    }
    // A repeated request is answered with false and doesn't restart a running animation.
    if (visible == mRecordedVisibility)
        return false;
    mStarted();
    mRecordedVisibility = visible;
    BrivantLog("gui", kLogNotice, "I'm visible ", visible, " :", component->getName().toStdString(), " for animation ",
               GetListenerName());
    mCurrentStep = 0;
    stopTimer();
    if (visible)
    {
        // The component has to be visible before its steps can be seen. The qualified call goes
        // straight to juce::Component, past any override in SmartComponent.
        component->juce::Component::setVisible(true);
        if (mType == "show")
        {
            Play();
            return false;
        }
        return mType == "hide";
    }
    // The component stays visible while its hide animation plays; the closing step in
    // timerCallback hides it, so the request itself is refused.
    if (mType == "hide")
    {
        Play();
        return false;
    }
    return true;
}

void Animation::Play()
{
    // Snapshot drawing stays on for the whole run and is switched off by the closing step.
    if (mDrawAsImage && mComponent != nullptr)
        mComponent->SetDrawFromSnapshot(true);
    timerCallback();
}

void Animation::onSmartComponentDeleted(SmartComponent* /*component*/)
{
    stopTimer();
    mComponent = nullptr;
}

void Animation::timerCallback()
{
    if (mComponent == nullptr)
        return;
    // The closing step comes one timer period after the last drawn step, or at once with a step
    // count of 0. It hides the component only if the last recorded request was to hide.
    if (mCurrentStep >= mStepCount)
    {
        mCurrentStep = -1;
        if (mDrawAsImage)
            mComponent->SetDrawFromSnapshot(false);
        stopTimer();
        if (mVisibilityKnown && !mRecordedVisibility)
            mComponent->juce::Component::setVisible(false);
        mComponent->mBufferGraphics.reset();
        mComponent->mBufferImage.reset();
        mComponent->repaint();
        // Signalled last, when the component is already in its final state and the buffers are
        // released.
        mEnded();
        return;
    }
    const int k = mCurrentStep;
    const int n = mStepCount;
    // A negative alpha at either end turns fading off.
    if (mAlphaBegin >= 0.0f && mAlphaEnd >= 0.0f)
    {
        // Dividing by n - 1 lets the last step reach the end value: 5 steps from 0 to 1 give 0,
        // 0.25, 0.5, 0.75 and 1 before easing.
        const float fraction = n > 1 ? static_cast<float>(k) / static_cast<float>(n - 1) : 1.0f;
        const float alpha = mAlphaBegin + (mAlphaEnd - mAlphaBegin) * fraction;
        mComponent->setAlpha(ApplyEasing(mEasing, alpha));
    }
    if (!mImagePath.empty() && !mDrawAsImage)
    {
        mComponent->CreateBufferImage();
        // The frame is stretched to the component's size; a missing or invalid one is skipped and
        // the run goes on.
        if (juce::Image* frame = mComponent->GetImage(GetImageKey(k)))
            if (frame->isValid())
                mComponent->mBufferGraphics->drawImage(*frame, 0, 0, mComponent->getWidth(), mComponent->getHeight(), 0,
                                                       0, frame->getWidth(), frame->getHeight(), false);
    }
    mComponent->repaint();
    ++mCurrentStep;
    // The first step runs without the timer, so n steps have n - 1 gaps: 400 ms with 5 steps gives
    // a period of 100 ms. The lower limit of 1 covers times shorter than the number of gaps, where
    // the division gives 0, and negative times.
    startTimer(juce::jmax(1, n > 1 ? mTime / (n - 1) : mTime));
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI

/*
 * Slides from one page to another when the bound parameter changes. SetActive reads the target
 * from the parameter, sets mFrom, mTo and the direction, and starts the timer; timerCallback then
 * moves both pages on each tick and at the end makes mTo the new mFrom and reports it. Between
 * slides mFrom is the page last settled on.
 */
#include "core/SlidingTabbedGroupControlled.h"

#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
SlidingTabbedGroupControlled::SlidingTabbedGroupControlled(const std::string& name, bool selectOnMouseEntry,
                                                           DeclarativeUI::IParameterControllerGenerator* generator,
                                                           uint32_t paramId)
    : TabbedGroupControlled(name, selectOnMouseEntry, generator, paramId)
{
}

SlidingTabbedGroupControlled::~SlidingTabbedGroupControlled()
{
    stopTimer();
}

juce::Component* SlidingTabbedGroupControlled::Page(int index) const
{
    if (index < 0 || index >= static_cast<int>(mConnections.size()))
        return nullptr;
    return mConnections[static_cast<size_t>(index)].second;
}

void SlidingTabbedGroupControlled::OnParameterChanged(uint32_t)
{
    SetActive(GetParameterPage());
}

void SlidingTabbedGroupControlled::SetActive(int)
{
    const int target = GetParameterPage();
    const int count = static_cast<int>(mConnections.size());
    // Already there or on the way: mTo counts during a slide, mFrom at rest. This still marks the
    // group as started, so the next change slides.
    if ((isTimerRunning() && target == mTo) || (!isTimerRunning() && target == mFrom))
    {
        mStarted = true;
        return;
    }
    // A new target during a slide makes the arriving page the leaving one: 0 to 1 interrupted by 2
    // goes on as 1 to 2 from step 0.
    if (isTimerRunning())
        mFrom = mTo;
    mTo = target;
    // Also returns when there are no pages, which keeps the modulo below from dividing by zero.
    if (mTo >= count || mFrom < 0 || mFrom >= count)
        return;
    for (int i = 0; i < count; ++i)
        if (juce::Component* page = Page(i); page != nullptr && i != mFrom && page->isVisible())
            page->setVisible(false);
    mStep = 0;
    // Adding count makes a negative remainder positive: with 5 pages, 4 to 1 gives -3, then 2,
    // against 3 the other way, so it goes forward. 0 to 4 gives 4 against 1 and goes backward; a
    // tie goes forward.
    const int forward = ((mTo - mFrom) % count + count) % count;
    mBackward = forward > count - forward;
    if (isTimerRunning())
        return;
    if (mStarted)
    {
        startTimer(kTickMs);
        return;
    }
    mStarted = true;
    for (int i = 0; i < count; ++i)
        if (juce::Component* page = Page(i))
            page->setVisible(i == mTo);
    mFrom = mTo;
}

void SlidingTabbedGroupControlled::timerCallback()
{
    ++mStep;
    juce::Component* leaving = Page(mFrom);
    if (leaving == nullptr)
    {
        stopTimer();
        return;
    }
    juce::Component* arriving = Page(mTo);
    if (mStep >= kSlideTicks)
    {
        stopTimer();
        leaving->setVisible(false);
        if (arriving != nullptr)
        {
            arriving->setTopLeftPosition(0, 0);
            mFrom = mTo;
        }
        mSwitchVisible(mFrom);
        mChangeFinishedForComponent(mFrom);
        return;
    }
    const int width = leaving->getWidth();
    const double t = static_cast<double>(mStep) / static_cast<double>(kSlideTicks);
    // Eases in and out: t = 0.25 gives 0.125, 0.75 gives 0.875. At step 3 with a width of 400 the
    // offset is 50; going forward it becomes 350, which puts the arriving page at 350 and the
    // leaving one at -50.
    const double eased = t < 0.5 ? 2.0 * t * t : (4.0 - 2.0 * t) * t - 1.0;
    double offset = eased * width;
    if (!mBackward)
        offset = width - offset;
    if (arriving == nullptr)
        return;
    const int o = static_cast<int>(offset);
    if (mBackward)
    {
        leaving->setTopLeftPosition(o, 0);
        arriving->setTopLeftPosition(o - width, 0);
    }
    else
    {
        leaving->setTopLeftPosition(o - width, 0);
        arriving->setTopLeftPosition(o, 0);
    }
    // Pages are shown only after being positioned, so neither flashes at its old place.
    if (!leaving->isVisible())
        leaving->setVisible(true);
    if (!arriving->isVisible())
        arriving->setVisible(true);
}
} // namespace Brivant::JuceBrivantLib

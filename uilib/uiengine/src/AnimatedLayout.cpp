/*
 * Moves layout items over time instead of placing them at once. A packing pass walks the items
 * along the layout's axis and hands each target to a callback, which sets the bounds directly or
 * queues a move; a timer then advances the queued moves from the animation clock until all have
 * ended. The moves of a layout share one duration and one pending container size. A smaller
 * container size is held back until a move runs out, so that items still gliding are not cut off.
 */
#include "AnimatedLayout.h"

#include <climits>
#include <algorithm>
#include <cstdlib>

#include "uiengine/AnimationClock.h"
#include "description/BuildContext.h"
#include "description/PixelMath.h"
#include "description/ExpressionEvaluator.h"
#include "uiengine/SmartComponent.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SmartComponent;

// Setting ticks to -1 is what marks the move as ended; the entry itself stays in the list until
// the timer clears the list as a whole.
void LayoutMove::Reset()
{
    startX = startY = endX = endY = -1;
    ticks = -1;
    itemIndex = -1;
    elapsedMs = 0.0;
}

MovingLayout::MovingLayout(const std::string& name, const LayoutAttribute& attribute) : Layout(name, attribute) {}

MovingLayout::~MovingLayout()
{
    // Stopped before the moves go, so that no callback runs on a layout being torn down.
    stopTimer();
    mMoves.clear();
}

int MovingLayout::GetItemIndex(const std::string& name) const
{
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].component->getName().toStdString() == name)
            return static_cast<int>(i);
    return -1;
}

// The 1 ms period only sets how often moves are redrawn; progress is measured on the animation
// clock, not by counting callbacks.
void MovingLayout::RestartTimer()
{
    stopTimer();
    startTimer(1);
}

void MovingLayout::AddMove(const LayoutMove& move)
{
    mMoves.push_back(move);
    RestartTimer();
}

void MovingLayout::StepMove(LayoutMove& move, int64_t now)
{
    if (move.startX == move.endX && move.startY == move.endY)
    {
        move.Reset();
        return;
    }
    move.elapsedMs += static_cast<double>((now - move.lastTick) / 1000000);
    move.lastTick = now;
    // A duration of 0 or less puts the item at its end at once.
    const double progress = mDurationMs > 0 ? move.elapsedMs / mDurationMs : 1.0;
    // Interpolates linearly and clamps at the end in either direction. From 100 to 40, progress
    // 0.5 gives 70; progress 1.2 would give 28, which max lifts back to 40. The end is widened to
    // double before the subtraction, so distant coordinates can't overflow.
    const auto interpolate = [progress](int32_t start, int32_t end) {
        const int value = DeclarativeUI::ToPixels(start + (static_cast<double>(end) - start) * progress);
        return end >= start ? std::min(value, end) : std::max(value, end);
    };
    const int x = interpolate(move.startX, move.endX);
    const int y = interpolate(move.startY, move.endY);
    if (move.itemIndex >= 0 && move.itemIndex < static_cast<int>(mItems.size()))
    {
        SmartComponent* item = mItems[static_cast<size_t>(move.itemIndex)].component;
        item->setTopLeftPosition(x, y);
        item->repaint();
    }
    // The comparison is strict: with a duration of 0, the first step has 0 ms elapsed, puts the
    // item at its end and leaves the move running; a later step ends it.
    if (move.elapsedMs > mDurationMs)
    {
        // A value of -1 means that no size is waiting. The first move to run out applies the
        // held-back size and clears it, so moves ending later don't apply it again.
        if (mPendingWidth != -1 && mPendingHeight != -1)
        {
            if (mContainer != nullptr)
                mContainer->setSize(mPendingWidth, mPendingHeight);
            mPendingWidth = mPendingHeight = -1;
        }
        move.Reset();
    }
    else
        ++move.ticks;
}

void MovingLayout::timerCallback()
{
    if (mMoves.empty())
        return;
    const int64_t now = DeclarativeUI::AnimationClock::Now();
    bool running = false;
    for (size_t i = 0; i < mMoves.size(); ++i)
    {
        LayoutMove& move = mMoves[i];
        if (move.HasEnded())
            continue;
        // A lastTick of 0 marks a move that hasn't started. Its time runs from its first callback,
        // so the wait between queuing and that callback isn't counted.
        if (move.lastTick == 0)
            move.lastTick = now;
        StepMove(move, now);
        running = running || !move.HasEnded();
    }
    if (running)
        return;
    mMoves.clear();
    stopTimer();
    // Once no move is running, each item gets the visibility last requested for it. The qualified
    // call goes straight to juce::Component and bypasses any override in SmartComponent.
    for (LayoutItem& item : mItems)
        item.component->juce::Component::setVisible(item.component->mRequestedVisible);
}

void MovingLayout::SetLayoutSize(int width, int height)
{
    if (mContainer == nullptr)
        return;
    // Both dimensions must be at least as large as now to count as growth. From 200x100, a request
    // for 200x150 applies at once, while 300x50 waits as a whole, its larger width included.
    if (mIsInitialising || (width >= mContainer->getWidth() && height >= mContainer->getHeight()))
    {
        mContainer->setSize(width, height);
        return;
    }
    mPendingWidth = width;
    mPendingHeight = height;
}

// Outside a tabbed group a request triggers a new layout and is accepted. Inside one, hiding a
// component that is still visible is refused here, and timerCallback applies the requested
// visibility after the moves. While the layout isn't listening, requests pass without a new
// layout.
bool MovingLayout::onSmartComponentVisibilityRequest(SmartComponent* component, bool visible)
{
    if (!mListenComps)
        return true;
    if (mTabbedGroup == nullptr)
    {
        ResizeLayout(component);
        return true;
    }
    return visible || !component->isVisible();
}

// AnimatedLayout -----------------------------------------------------------------------------

AnimatedLayout* AnimatedLayout::Create(const xml_tools::XmlNode* node, const std::string& name,
                                       DeclarativeUI::BuildContext& context)
{
    // The unique_ptr frees the layout if a bad child throws below; release hands ownership to the
    // caller.
    std::unique_ptr<AnimatedLayout> layout(new AnimatedLayout(name, GetLayoutAttribute(node, context)));
    for (const xml_tools::XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        if (DeclarativeUI::UIBuilderUtils::NodeName(child) != "smartcomponent")
            throw CException("[LAYOUT] Unknown node " + DeclarativeUI::UIBuilderUtils::NodeName(child), "Create", 269);
        const auto* title = child->first_attribute("title");
        const auto* time = child->first_attribute("time-ms");
        const auto* steps = child->first_attribute("nb-step");
        // A child without all three attributes leaves the current timing unchanged.
        if (title != nullptr && time != nullptr && steps != nullptr)
            layout->SetItemTiming(title->value(), CheckedNumbers::ReadInt(time->value(), INT_MIN, INT_MAX),
                                  CheckedNumbers::ReadInt(steps->value(), 0, INT_MAX));
    }
    return layout.release();
}

// The title only has to match an item for the values to be taken; they then apply to the whole
// layout, and a later match overwrites an earlier one. An unknown title changes nothing.
void AnimatedLayout::SetItemTiming(const std::string& title, int duration, int steps)
{
    for (const LayoutItem& item : mItems)
        if (item.component->getName().toStdString() == title)
        {
            mDurationMs = duration;
            mStepCount = steps;
        }
}

void AnimatedLayout::SetItemBounds(SmartComponent* item, int x, int y, int width, int height)
{
    if (item->getBounds() == juce::Rectangle<int>(x, y, width, height))
        return;
    const int index = GetItemIndex(item->getName().toStdString());
    // The first item, hidden items and items placed during initialisation jump to their bounds
    // without a move.
    if (index == 0 || !item->isVisible() || mIsInitialising)
    {
        item->setBounds(x, y, width, height);
        return;
    }
    // The size changes at once; only the position glides, starting from where the item is now.
    item->setSize(width, height);
    LayoutMove move;
    move.startX = item->getX();
    move.startY = item->getY();
    move.endX = x;
    move.endY = y;
    move.itemIndex = index;
    AddMove(move);
}

void AnimatedLayout::ResizeLayout(SmartComponent* trigger)
{
    if (mContainer == nullptr)
        return;
    // Only the extent along the axis is computed from the items; across it the container keeps its
    // present size.
    const int width = mIsHorizontal ? GetLayoutWidth(trigger) : mContainer->getWidth();
    const int height = mIsHorizontal ? mContainer->getHeight() : GetLayoutHeight(trigger);
    Pack(width, height, [this](SmartComponent* c, int x, int y, int w, int h) { SetItemBounds(c, x, y, w, h); });
}

// Needs a container, which both callers check before the call. The relative bounds are recorded
// first, then the container is sized, then the items are placed.
void MovingLayout::Pack(int width, int height, const std::function<void(SmartComponent*, int, int, int, int)>& place)
{
    mContainer->BDrawable::SetParentBounds(width, height);
    int t = 0;
    for (const LayoutItem& item : mItems)
    {
        SmartComponent* c = item.component;
        if (mIsHorizontal)
            mContainer->SetChildRelativeBounds(c, t, c->getY(), c->getWidth(), c->getHeight());
        else
            mContainer->SetChildRelativeBounds(c, c->getX(), t, c->getWidth(), c->getHeight());
        // In this pass only a visible "toolbarfile" item moves the offset on. If it is 30 long and
        // two items of 50 follow, the recorded offsets are 0, 30 and 30, while the placing pass
        // below uses 0, 30 and 80.
        if (IsVisible(item) && c->getName() == "toolbarfile")
            t += GetItemLength(c);
    }
    SetLayoutSize(width, height);
    int position = 0;
    for (const LayoutItem& item : mItems)
    {
        SmartComponent* c = item.component;
        if (mIsHorizontal)
            place(c, position, c->getY(), c->getWidth(), c->getHeight());
        else
            place(c, c->getX(), position, c->getWidth(), c->getHeight());
        // A hidden item is still placed but takes up no room. With lengths 40 (visible), 20
        // (hidden) and 30 (visible), the positions are 0, 40 and 40.
        if (IsVisible(item))
        {
            position += GetItemLength(c);
            BrivantLog("gui", kLogError, mIsHorizontal ? "update width of layout " : "update height of layout ", position,
                       " by adding component ", c->getName().toStdString());
        }
    }
}

// ComponentAnimator --------------------------------------------------------------------------

ComponentAnimator::ComponentAnimator(const std::string& name, const LayoutAttribute& attribute)
    : MovingLayout(name, attribute)
{
    for (LayoutItem& item : mItems)
        item.component->SetIsResizing(true);
    // The lambda captures this, so the slot may be called only while the animator exists.
    RegisterSlot("animate", DeclarativeUI::kSignalVoid, std::function<void()>([this] { Animate(); }));
}

ComponentAnimator* ComponentAnimator::Create(const xml_tools::XmlNode* node, const std::string& name,
                                             DeclarativeUI::BuildContext& context)
{
    std::unique_ptr<ComponentAnimator> animator(new ComponentAnimator(name, GetLayoutAttribute(node, context)));
    for (const xml_tools::XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        if (DeclarativeUI::UIBuilderUtils::NodeName(child) != "smartcomponent")
            throw CException("[ComponentAnimator] Unknown node " + DeclarativeUI::UIBuilderUtils::NodeName(child), "Create",
                             382);
        // A position is an expression over the context's numeric constants, giving a fraction of
        // the container's size. A missing attribute counts as 0, the left or top edge.
        const auto position = [&](const char* attribute) {
            const auto* a = child->first_attribute(attribute);
            return a != nullptr
                       ? static_cast<float>(DeclarativeUI::ExpressionEvaluator(a->value()).evaluate(context.mNumericConstants))
                       : 0.0f;
        };
        const float initialX = position("initial-pos-x");
        const float finalX = position("final-pos-x");
        const float initialY = position("initial-pos-y");
        const float finalY = position("final-pos-y");
        const auto* title = child->first_attribute("title");
        const auto* time = child->first_attribute("time-ms");
        const auto* steps = child->first_attribute("nb-step");
        // An item whose element lacks one of these attributes gets no stored positions, so
        // MoveItem sends it to its packed place instead.
        if (title != nullptr && time != nullptr && steps != nullptr)
            animator->SetItemAnimation(title->value(), CheckedNumbers::ReadInt(time->value(), INT_MIN, INT_MAX),
                                       CheckedNumbers::ReadInt(steps->value(), 0, INT_MAX), initialX,
                                       initialY, finalX, finalY);
    }
    return animator.release();
}

// Reports the container's present height whatever the trigger, or 0 without a container; the width
// below works the same way.
int ComponentAnimator::GetLayoutHeight(SmartComponent*)
{
    return mContainer != nullptr ? mContainer->getHeight() : 0;
}

int ComponentAnimator::GetLayoutWidth(SmartComponent*)
{
    return mContainer != nullptr ? mContainer->getWidth() : 0;
}

void ComponentAnimator::SetItemAnimation(const std::string& title, int duration, int steps, float initialX,
                                         float initialY, float finalX, float finalY)
{
    for (const LayoutItem& item : mItems)
        if (item.component->getName().toStdString() == title)
        {
            mDurationMs = duration;
            mStepCount = steps;
            // Positions are kept per title, unlike the duration and step count, which the whole
            // layout shares.
            mPositions[title] = AnimationPositions{initialX, initialY, finalX, finalY};
        }
}

void ComponentAnimator::MoveItem(SmartComponent* item, int x, int y, int width, int height)
{
    const std::string name = item->getName().toStdString();
    const int index = GetItemIndex(name);
    item->setSize(width, height);
    for (LayoutMove& move : mMoves)
    {
        // A second trigger during a move turns the item back from where it is. For a move from 0
        // to 100 over 500 ms, the item is at 40 after 200 ms; swapped to 100 to 0 with 300 ms
        // elapsed it is still at 40, and has 200 ms left to return.
        if (move.itemIndex == index && !move.HasEnded())
        {
            std::swap(move.startX, move.endX);
            std::swap(move.startY, move.endY);
            move.elapsedMs = mDurationMs - move.elapsedMs;
            RestartTimer();
            return;
        }
    }
    LayoutMove move;
    move.itemIndex = index;
    const auto positions = mPositions.find(name);
    if (positions == mPositions.end())
    {
        move.startX = item->getX();
        move.startY = item->getY();
        move.endX = x;
        move.endY = y;
    }
    else
    {
        const auto w = static_cast<float>(mContainer != nullptr ? mContainer->getWidth() : 0);
        const auto h = static_cast<float>(mContainer != nullptr ? mContainer->getHeight() : 0);
        const float ix = positions->second.initialX * w;
        const float iy = positions->second.initialY * h;
        const float fx = positions->second.finalX * w;
        const float fy = positions->second.finalY * h;
        const auto cx = static_cast<float>(item->getX());
        const auto cy = static_cast<float>(item->getY());
        // The present place decides the direction: within 10 pixels of the initial point on both
        // axes the item heads for the final point, from anywhere else for the initial one. With a
        // width of 400 and an initialX of 0.25, ix is 100 and x may lie from 90 to 110. The start
        // snaps to the chosen point, not to the item's exact place.
        const bool atInitial = ix - 10.0f <= cx && cx <= ix + 10.0f && iy - 10.0f <= cy && cy <= iy + 10.0f;
        move.startX = DeclarativeUI::ToPixels(atInitial ? ix : fx);
        move.startY = DeclarativeUI::ToPixels(atInitial ? iy : fy);
        move.endX = DeclarativeUI::ToPixels(atInitial ? fx : ix);
        move.endY = DeclarativeUI::ToPixels(atInitial ? fy : iy);
    }
    // An item already at its target queues no move.
    if (item->getX() == move.endX && item->getY() == move.endY && item->getWidth() == width && item->getHeight() == height)
        return;
    AddMove(move);
}

void ComponentAnimator::Animate()
{
    if (mContainer == nullptr)
        return;
    // Passing the container's own size leaves it unchanged, so the pass only starts or reverses
    // item moves.
    Pack(mContainer->getWidth(), mContainer->getHeight(),
         [this](SmartComponent* c, int x, int y, int w, int h) { MoveItem(c, x, y, w, h); });
}
} // namespace Brivant::JuceBrivantLib

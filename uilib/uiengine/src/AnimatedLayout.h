#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <map>

#include "Layout.h"

namespace Brivant::JuceBrivantLib
{
/** One item moving linearly in time from a start to an end position. */
struct LayoutMove
{
    int32_t startX = -1;
    int32_t startY = -1;
    int32_t endX = -1;
    int32_t endY = -1;
    int32_t ticks = 0;
    int32_t itemIndex = -1;
    int64_t lastTick = 0;
    double elapsedMs = 0.0;

    /** Ends the move. */
    void Reset();
    bool HasEnded() const { return ticks == -1; }
};

/** The move engine shared by the animated layout and the component animator: timed moves of items. */
class MovingLayout : public Layout, public juce::Timer
{
public:
    MovingLayout(const std::string& name, const LayoutAttribute& attribute);
    ~MovingLayout() override;

    bool onSmartComponentVisibilityRequest(DeclarativeUI::SmartComponent* component, bool visible) override;
    /** Grows the container at once; a shrink waits for the end of a move. */
    void SetLayoutSize(int width, int height) override;
    /** Advances every move by the time elapsed on the animation clock. */
    void timerCallback() override;

    /** The index of the first item whose component has that name, or -1. */
    int GetItemIndex(const std::string& name) const;
    const std::vector<LayoutMove>& GetMoves() const { return mMoves; }
    int32_t GetDurationMs() const { return mDurationMs; }
    int32_t GetStepCount() const { return mStepCount; }

protected:
    void StepMove(LayoutMove& move, int64_t now);
    void AddMove(const LayoutMove& move);
    void RestartTimer();
    /** Records the items' relative bounds, sizes the container and packs the items along the axis through place. */
    void Pack(int width, int height, const std::function<void(DeclarativeUI::SmartComponent*, int, int, int, int)>& place);

    int32_t mPendingWidth = -1;
    int32_t mPendingHeight = -1;
    int32_t mDurationMs = 500;
    int32_t mStepCount = 10;
    std::vector<LayoutMove> mMoves;
};

/** A layout whose items glide to their new positions; its container grows at once and shrinks when a move ends. */
class AnimatedLayout : public MovingLayout
{
public:
    AnimatedLayout(const std::string& name, const LayoutAttribute& attribute) : MovingLayout(name, attribute) {}

    static AnimatedLayout* Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::BuildContext& context);

    void ResizeLayout(DeclarativeUI::SmartComponent* trigger) override;
    void SetItemBounds(DeclarativeUI::SmartComponent* item, int x, int y, int width, int height) override;

    void SetItemTiming(const std::string& title, int duration, int steps);
};

/** Fractions of the container's size between which a component animator moves an item. */
struct AnimationPositions
{
    float initialX = 0.0f;
    float initialY = 0.0f;
    float finalX = 0.0f;
    float finalY = 0.0f;
};

/** Keeps a layout's bookkeeping; its "animate" slot moves each item between two positions or to its packed place. */
class ComponentAnimator : public MovingLayout
{
public:
    ComponentAnimator(const std::string& name, const LayoutAttribute& attribute);

    static ComponentAnimator* Create(const xml_tools::XmlNode* node, const std::string& name,
                                     DeclarativeUI::BuildContext& context);

    void Relayout(bool) override {}
    void ResizeLayout(DeclarativeUI::SmartComponent*) override {}
    int GetLayoutHeight(DeclarativeUI::SmartComponent* trigger) override;
    int GetLayoutWidth(DeclarativeUI::SmartComponent* trigger) override;

    void SetItemAnimation(const std::string& title, int duration, int steps, float initialX, float initialY, float finalX,
                          float finalY);
    /** Starts, or reverses, the move of one item. */
    void MoveItem(DeclarativeUI::SmartComponent* item, int x, int y, int width, int height);
    /** The "animate" slot. */
    void Animate();

private:
    std::map<std::string, AnimationPositions> mPositions;
};
} // namespace Brivant::JuceBrivantLib

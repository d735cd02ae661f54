/*
 * Moves components through lists of timed steps, each step going from an initial to a final
 * rectangle given as fractions of the root's size. Create reads the steps from XML, and the
 * "animate" slot starts a run forwards (1) or backwards (0). Animate puts one StepMove per
 * component into mRunningMoves, then the timer advances those records, StartStep chains from one
 * step to the next, and the last record to finish ends the run. The running signal sends 1 during
 * ticks and 0 at the end.
 */
#include "uiengine/MultipleStepComponentAnimator.h"

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "uiengine/AnimationClock.h"
#include "description/BuildContext.h"
#include "uiengine/Easing.h"
#include "description/ExpressionEvaluator.h"
#include "uiengine/ParametersAttributes.h"
#include "description/PixelMath.h"
#include "uiengine/SmartComponent.h"
#include "description/TextTools.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SmartComponent;

MultipleStepComponentAnimator::MultipleStepComponentAnimator(const std::string& name, SmartComponent* root,
                                                             DeclarativeUI::IParameterControllerGenerator* generator,
                                                             unsigned int paramId)
    : ISmartComponentListener(name), IViewControlled(generator, paramId, nullptr), mRoot(root)
{
    RegisterSignal("mscompanim_isrunning", DeclarativeUI::kSignalInt, &mRunningSignal);
    // The explicit std::function<void(int)> is the exact type SignalConnector casts a kSignalInt
    // slot to; the int is the direction.
    RegisterSlot("animate", DeclarativeUI::kSignalInt, std::function<void(int)>([this](int direction) { Animate(direction); }));
}

MultipleStepComponentAnimator::~MultipleStepComponentAnimator()
{
    // Stopped first, so that no further tick emits the signal while its slots are being removed.
    stopTimer();
    mRunningSignal.disconnect_all_slots();
}

MultipleStepComponentAnimator* MultipleStepComponentAnimator::Create(const xml_tools::XmlNode* node,
                                                                     const std::string& name,
                                                                     DeclarativeUI::BuildContext& context)
{
    SmartComponent* root = context.mRoot;
    if (const auto* component = node->first_attribute("component"))
    {
        root = context.mRoot != nullptr ? context.mRoot->FindChildComponent(component->value(), true, 0) : nullptr;
        if (root == nullptr)
            BRIVANT_THROW("The Animator root component " + std::string(component->value()) + " has not been found.");
    }
    // Without any parameter attribute the animator is bound to no parameter.
    const bool bound = node->first_attribute("param") != nullptr || node->first_attribute("multi-param") != nullptr ||
                       node->first_node("multiple_params") != nullptr;
    const uint32_t paramId =
        bound ? DeclarativeUI::ReadParametersAttributes(node, name, context).id : DeclarativeUI::kNoParameter;
    // Held in a unique_ptr because the parsing below can throw; release() at the end passes
    // ownership to the caller.
    std::unique_ptr<MultipleStepComponentAnimator> animator(
        new MultipleStepComponentAnimator(name, root, context.mGenerator, paramId));

    for (const xml_tools::XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string tag = DeclarativeUI::UIBuilderUtils::NodeName(child);
        if (tag == "multiple_params")
            continue; // read by the parameter attributes above
        if (tag != "smartcomponent")
            throw CException("[MultipleStepComponentAnimator] Unknown node " + tag, "Create", 390);
        const xml_tools::XmlAttribute* title = child->first_attribute("title");
        for (const xml_tools::XmlNode* stepNode = child->first_node("step"); stepNode != nullptr;
             stepNode = stepNode->next_sibling("step"))
        {
            // Attribute values are expressions evaluated with the numeric constants of the build,
            // and a missing attribute counts as 0. The results are fractions of the root:
            // final-pos-x of 0.5 in a root 800 wide ends at pixel 400.
            const auto value = [&](const char* attribute) {
                const auto* a = stepNode->first_attribute(attribute);
                return a != nullptr
                           ? static_cast<float>(DeclarativeUI::ExpressionEvaluator(a->value()).evaluate(context.mNumericConstants))
                           : 0.0f;
            };
            AnimationStep step;
            step.initialX = value("initial-pos-x");
            step.initialY = value("initial-pos-y");
            step.initialWidth = value("initial-width");
            step.initialHeight = value("initial-height");
            step.finalX = value("final-pos-x");
            step.finalY = value("final-pos-y");
            step.finalWidth = value("final-width");
            step.finalHeight = value("final-height");
            if (const auto* a = stepNode->first_attribute("to-front"))
                step.toFront = xml_tools::ParseBoolAttribute(a->value(), DeclarativeUI::UIBuilderUtils::NodeName(stepNode), a->name());
            if (const auto* a = stepNode->first_attribute("draw-as-image"))
                step.drawAsImage = xml_tools::ParseBoolAttribute(a->value(), name, a->name());
            const auto* time = stepNode->first_attribute("time-ms");
            // A step without a duration, or under an element without a title, is left out without
            // an error, whereas an unknown component name throws.
            if (title == nullptr || time == nullptr)
                continue;
            const std::string target = DeclarativeUI::ReplaceAll(std::string(title->value()), context.mMacros);
            SmartComponent* component = context.mRoot != nullptr ? context.mRoot->FindChildComponent(target, true, 0) : nullptr;
            if (component == nullptr)
                throw CException("[MultipleStepComponentAnimator] Unknown component " + target, "Create", 369);
            if (const auto* easing = stepNode->first_attribute("easing"))
                step.easing = DeclarativeUI::GetEasingFromName(easing->value());
            step.duration = CheckedNumbers::ReadFloat(time->value(), -FLT_MAX, FLT_MAX);
            // Steps are added in document order, which is the order a forward run plays them in.
            animator->AddStep(component, step);
        }
    }
    return animator.release();
}

void MultipleStepComponentAnimator::OnParameterChanged(uint32_t /*paramId*/)
{
    const float value = GetParameterController(0).GetValue();
    const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    // Any value above 0 makes Animate jump straight to the end position; 0 or less keeps the timed
    // movement.
    mImmediate = clamped > 0.0f;
}

void MultipleStepComponentAnimator::SetSnapshotMode(juce::Component* component, bool on)
{
    if (auto* smart = dynamic_cast<SmartComponent*>(component))
        smart->SetDrawFromSnapshot(on);
}

void MultipleStepComponentAnimator::SetBounds(juce::Component* component, int x, int y, int width, int height)
{
    component->setBounds(x, y, width, height);
    if (auto* smart = dynamic_cast<SmartComponent*>(component))
        if (mRoot != nullptr)
            mRoot->SetChildRelativeBounds(smart, x, y, width, height);
}

void MultipleStepComponentAnimator::Animate(int direction)
{
    if (isTimerRunning())
        stopTimer();
    // Entries whose component is gone are skipped before their raw pointer is used.
    for (auto& entry : mSteps)
        if (mAlive[entry.first] != nullptr)
            AnimateComponent(entry.first, direction);
    // Called directly so that the first tick happens now and starts the timer. In immediate mode
    // no move is recorded for a new run, so the callback returns at once and sends no signal.
    timerCallback();
}

void MultipleStepComponentAnimator::AnimateComponent(juce::Component* component, int direction)
{
    const std::vector<AnimationStep>& steps = mSteps[component];
    if (steps.empty() || mRoot == nullptr)
        return;
    const auto w = static_cast<float>(mRoot->getWidth());
    const auto h = static_cast<float>(mRoot->getHeight());
    if (mImmediate)
    {
        // Only the far end of the whole sequence matters here: forwards takes the final rectangle
        // of the last step, backwards the initial rectangle of the first. Steps in between are not
        // visited.
        const AnimationStep& step = direction != 0 ? steps.back() : steps.front();
        const float x = direction != 0 ? step.finalX : step.initialX;
        const float y = direction != 0 ? step.finalY : step.initialY;
        const float sw = direction != 0 ? step.finalWidth : step.initialWidth;
        const float sh = direction != 0 ? step.finalHeight : step.initialHeight;
        if (step.toFront)
            component->toFront(false);
        SetBounds(component, DeclarativeUI::ToPixels(x * w), DeclarativeUI::ToPixels(y * h), DeclarativeUI::ToPixels(sw * w),
                  DeclarativeUI::ToPixels(sh * h));
        return;
    }
    const auto running = mRunningMoves.find(component);
    // A record exists while a run is in progress. A finished one is left alone until the run has
    // ended for all components and the map is cleared.
    if (running != mRunningMoves.end())
    {
        StepMove& move = running->second;
        if (!move.running)
            return;
        // A call during a running step turns it around, whichever direction was asked for. The
        // elapsed time is mirrored so the component continues from about where it is: 50 of 200 ms
        // becomes 150 of 200 with the ends swapped, which under linear easing is the same
        // position.
        move.direction = 1 - move.direction;
        std::swap(move.from, move.to);
        move.elapsed = move.duration - move.elapsed;
        return;
    }
    // The first step's flag decides for the whole run; StartStep reads the same flag to switch the
    // snapshot off again.
    if (steps.front().drawAsImage)
        SetSnapshotMode(component, true);
    // The start index lies one outside the list, so that StartStep's move by one lands on the
    // first step to play: with three steps, backwards goes from 3 to 2 and forwards from -1 to 0.
    StartStep(component, direction, direction == 0 ? static_cast<int>(steps.size()) : -1);
}

// Loads the step after previousIndex in the given direction, or ends the move when there is none.
// Both AnimateComponent and Advance come here, so starting and chaining follow one path.
void MultipleStepComponentAnimator::StartStep(juce::Component* component, int direction, int previousIndex)
{
    const std::vector<AnimationStep>& steps = mSteps[component];
    const int next = direction == 1 ? previousIndex + 1 : previousIndex - 1;
    StepMove& move = mRunningMoves[component];
    if (next >= 0 && next < static_cast<int>(steps.size()) && mRoot != nullptr)
    {
        const AnimationStep& step = steps[static_cast<size_t>(next)];
        const auto w = static_cast<float>(mRoot->getWidth());
        const auto h = static_cast<float>(mRoot->getHeight());
        // The fractions become pixels when the step starts, so a root resized during a step
        // affects the following steps only.
        const float initial[4] = {step.initialX * w, step.initialY * h, step.initialWidth * w, step.initialHeight * h};
        const float final[4] = {step.finalX * w, step.finalY * h, step.finalWidth * w, step.finalHeight * h};
        if (step.toFront)
            component->toFront(false);
        move.stepIndex = next;
        move.direction = direction;
        std::copy(direction != 0 ? initial : final, (direction != 0 ? initial : final) + 4, move.from);
        std::copy(direction != 0 ? final : initial, (direction != 0 ? final : initial) + 4, move.to);
        move.duration = step.duration;
        move.easing = step.easing;
        // Zero marks a step that has not ticked yet; timerCallback replaces it with the current
        // time, so the first tick adds no elapsed time.
        move.lastTick = 0;
        move.elapsed = 0.0;
        move.running = true;
        return;
    }
    // The move ends: its index and direction stay.
    std::fill(move.from, move.from + 4, -1.0f);
    // Equal start and end positions make Advance leave the bounds alone. The record may still tick
    // while other components run, and then StartStep is reached again from the kept index: after
    // step 2 of three, going forwards gives 3 each time, so the move stays ended.
    std::fill(move.to, move.to + 4, -1.0f);
    move.duration = 0.0f;
    move.easing = 0;
    move.elapsed = 0.0;
    move.running = false;
    if (!steps.empty() && steps.front().drawAsImage)
        SetSnapshotMode(component, false);
}

void MultipleStepComponentAnimator::Advance(juce::Component* component, StepMove& move, int64_t now)
{
    // Clock differences are divided down to milliseconds, the unit of the step duration. The
    // integer division drops the fraction: 40999999 counts as 40.
    move.elapsed += static_cast<double>((now - move.lastTick) / 1000000);
    move.lastTick = now;
    const bool moves = !(move.from[0] == move.to[0]) || !(move.from[1] == move.to[1]);
    if (moves)
    {
        const auto interpolate = [&](float start, float end) {
            const int s = DeclarativeUI::ToPixels(start);
            const int e = DeclarativeUI::ToPixels(end);
            const int duration = DeclarativeUI::ToPixels(move.duration);
            // A step of no duration is at its end at once.
            const float t = duration > 0 ? static_cast<float>(move.elapsed) / static_cast<float>(duration) : 1.0f;
            const float f = DeclarativeUI::ApplyEasing(move.easing, t);
            const int v = DeclarativeUI::ToPixels(static_cast<float>(s) + static_cast<float>(e - s) * f);
            // Keeps an eased value from passing the end, on either side: from 100 to 200 a factor
            // of 1.1 gives 210 and is held at 200; from 200 to 100 it gives 90 and is held at 100.
            return e >= s ? std::min(v, e) : std::max(v, e);
        };
        SetBounds(component, interpolate(move.from[0], move.to[0]), interpolate(move.from[1], move.to[1]),
                  interpolate(move.from[2], move.to[2]), interpolate(move.from[3], move.to[3]));
        component->repaint();
    }
    // Time beyond the duration is not carried over, since StartStep sets elapsed back to 0. An
    // elapsed time exactly equal to the duration waits for one more tick.
    if (move.elapsed > static_cast<double>(move.duration))
        StartStep(component, move.direction, move.stepIndex);
}

void MultipleStepComponentAnimator::timerCallback()
{
    if (mRunningMoves.empty())
        return;
    const int64_t now = DeclarativeUI::AnimationClock::Now();
    bool anyRunning = false;
    for (auto& entry : mRunningMoves)
    {
        StepMove& move = entry.second;
        // Must come before Advance, which would use the component pointer. Clearing running keeps
        // a vanished component from holding up the end of the run.
        if (mAlive[entry.first] == nullptr)
        {
            move.running = false;
            continue;
        }
        if (move.lastTick == 0)
            move.lastTick = now;
        // This may call StartStep, which looks the component up in the map being iterated; its key
        // is already there, so nothing is inserted.
        Advance(entry.first, move, now);
        // A tick every 40 ms, about 25 per second. The check avoids restarting the interval on
        // each tick.
        if (!isTimerRunning())
            startTimer(40);
        mRunningSignal(1);
        anyRunning = anyRunning || move.running;
    }
    if (anyRunning)
        return;
    // The 0 is sent last, after the records are cleared and the timer is stopped, so a slot that
    // answers it by calling Animate starts a fresh run that nothing here undoes.
    mRunningMoves.clear();
    stopTimer();
    mRunningSignal(0);
}
} // namespace Brivant::JuceBrivantLib

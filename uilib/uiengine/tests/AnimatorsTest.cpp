/*
 * Exercises the easing curves, animated layouts, component and step animators, animations,
 * function generators, the CPU meter and the about panel. Most tests build a small XML
 * description, fetch the resulting action or component by title, and then call timerCallback by
 * hand while a fake clock supplies the elapsed time. Positions and values can therefore be checked
 * exactly, without waiting for real timers. Tests of faulty descriptions expect the build to fail
 * and look for the message in the captured log.
 */
#include <gtest/gtest.h>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "uiengine_testsupport/FakeClock.h"
#include "AboutPanel.h"
#include "AnimatedLayout.h"
#include "uiengine/Animation.h"
#include "CpuMeter.h"
#include "uiengine/Easing.h"
#include "FunctionGenerator.h"
#include "uiengine/MultipleStepComponentAnimator.h"

using namespace Brivant::JuceBrivantLib;
using namespace Brivant::JuceBrivantLib::DeclarativeUI;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::FakeClock;
using Brivant::Testing::LogCapture;
using Brivant::Testing::MakeMouseEvent;

namespace
{
using SignalProbe = Brivant::Testing::SlotProbe;

} // namespace

TEST(Easing, CurvesAndNames)
{
    struct Case
    {
        const char* name;
        float t;
        float expected;
    };
    // The expected values follow from the power curves. InOutQuad is 2 * t * t in the first half,
    // so 0.25 gives 0.125, and 1 - 2 * (1 - t) * (1 - t) in the second, so 0.75 gives 0.875. The
    // last two rows show that names are case-sensitive and that an unknown or empty name falls
    // back to linear.
    const Case cases[] = {{"Linear", 0.3f, 0.3f},    {"InQuad", 0.5f, 0.25f},     {"OutQuad", 0.5f, 0.75f},
                          {"InOutQuad", 0.25f, 0.125f}, {"InOutQuad", 0.75f, 0.875f}, {"InCubic", 0.5f, 0.125f},
                          {"OutCubic", 0.5f, 0.875f}, {"InOutCubic", 0.75f, 0.9375f}, {"InQuart", 0.5f, 0.0625f},
                          {"OutQuart", 0.5f, 0.9375f}, {"InOutQuart", 0.25f, 0.03125f}, {"InQuint", 0.5f, 0.03125f},
                          {"OutQuint", 0.5f, 0.96875f}, {"InOutQuint", 0.75f, 0.984375f}, {"outquad", 0.5f, 0.5f},
                          {"", 0.4f, 0.4f}};
    for (const Case& c : cases)
        EXPECT_NEAR(ApplyEasing(GetEasingFromName(c.name), c.t), c.expected, 1e-6f) << c.name;
    // A number that stands for no curve is linear too.
    EXPECT_NEAR(ApplyEasing(99, 0.4f), 0.4f, 1e-6f);
}

// Time in these tests moves only through mClock. A fixture object is created for each test, so no
// elapsed time carries over from one to the next.
class Animators : public BuilderFixture
{
protected:
    FakeClock mClock;
};

TEST_F(Animators, AnAnimatedLayoutMoveEndsExactlyAtItsTarget)
{
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="500" h="500"><smartcomponent title="box" x="0" y="0" w="300" h="50">
        <label title="a" x="0" y="0" w="100" h="50"/><label title="b" x="0" y="0" w="100" h="50"/></smartcomponent></components>
        <actions><animated-layout title="lay" component="box" horizontal="1"><smartcomponent title="a"/>
        <smartcomponent title="b" time-ms="500" nb-step="10"/></animated-layout></actions></rootnode>)"));
    auto* layout = Action<AnimatedLayout>("lay");
    ASSERT_NE(layout, nullptr);
    // The duration comes from the time-ms of the second element.
    EXPECT_EQ(layout->GetDurationMs(), 500);
    EXPECT_EQ(Find("b")->getX(), 100); // placed at once while loading
    // The box was described 300 wide and shrinks to its contents, 100 + 100.
    EXPECT_EQ(Find("box")->getWidth(), 200);

    Find("a")->setSize(200, 50); // b glides from 100 to 200 (the container's relayout adds a second, equal move)
    ASSERT_FALSE(layout->GetMoves().empty());
    // No time has passed yet, so the first tick leaves b at its starting point.
    layout->timerCallback();
    EXPECT_EQ(Find("b")->getX(), 100);
    mClock.AdvanceMs(250);
    layout->timerCallback();
    // Half of the 500 ms covers half of the way: 100 + 100 * 250 / 500 = 150.
    EXPECT_EQ(Find("b")->getX(), 150);
    mClock.AdvanceMs(250);
    layout->timerCallback();
    EXPECT_EQ(Find("b")->getX(), 200);
    EXPECT_FALSE(layout->GetMoves().empty()); // 500 ms is not past the duration yet
    // One millisecond beyond the duration ends the move. The position was already exact; what
    // changes is that the move is dropped and the timer stops.
    mClock.AdvanceMs(1);
    layout->timerCallback();
    EXPECT_EQ(Find("b")->getX(), 200);
    EXPECT_TRUE(layout->GetMoves().empty());
    EXPECT_FALSE(layout->isTimerRunning());
}

TEST_F(Animators, AnimatedLayoutShrinksItsContainerWhenAMoveEnds)
{
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="500" h="500"><smartcomponent title="box" x="0" y="0" w="300" h="50">
        <label title="a" x="0" y="0" w="100" h="50"/><label title="b" x="0" y="0" w="50" h="50"/><label title="c" x="0" y="0" w="50" h="50"/>
        </smartcomponent></components><actions><animated-layout title="lay" component="box" horizontal="1">
        <smartcomponent title="a"/><smartcomponent title="b"/><smartcomponent title="c"/></animated-layout></actions></rootnode>)"));
    auto* layout = Action<AnimatedLayout>("lay");
    // The three labels fill 100 + 50 + 50.
    EXPECT_EQ(Find("box")->getWidth(), 200);
    Find("b")->CloseComponent(""); // c glides from 150 to 100, the box waits
    EXPECT_EQ(Find("box")->getWidth(), 200);
    layout->timerCallback();
    // The description gives no time-ms, so this relies on the default duration being shorter than
    // 501 ms.
    mClock.AdvanceMs(501);
    layout->timerCallback();
    EXPECT_EQ(Find("c")->getX(), 100);
    // The container shrinks only now, to 100 + 50. Had it shrunk when b closed, c would have been
    // cut off during its glide.
    EXPECT_EQ(Find("box")->getWidth(), 150);
}

TEST_F(Animators, AComponentAnimatorTogglesBetweenItsPositions)
{
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="500" h="500"><smartcomponent title="box" x="0" y="0" w="400" h="50">
        <label title="a" x="0" y="0" w="50" h="50"/></smartcomponent></components>
        <actions><component-animator title="anim" component="box">
        <smartcomponent title="a" time-ms="400" nb-step="4" initial-pos-x="0" final-pos-x="0.5"/></component-animator></actions></rootnode>)"));
    auto* animator = Action<ComponentAnimator>("anim");
    ASSERT_NE(animator, nullptr);
    SignalSlotInfo animate;
    ASSERT_TRUE(animator->GetSlot("animate", animate));
    // The cast needs the exact stored type and throws on any other, so a changed slot signature
    // shows up here.
    const auto run = boost::any_cast<std::function<void()>>(animate.value);

    run();
    animator->timerCallback();
    mClock.AdvanceMs(200);
    animator->timerCallback();
    // The final position is a fraction of the box: 0.5 * 400 = 200. Half of the 400 ms gives 100.
    EXPECT_EQ(Find("a")->getX(), 100);
    run(); // reverses from where it is
    mClock.AdvanceMs(100);
    animator->timerCallback();
    // The way back keeps the speed of the way out, 200 pixels in 400 ms, so 100 ms bring it from
    // 100 to 50.
    EXPECT_EQ(Find("a")->getX(), 50);
    // Together 201 ms since the reversal, just more than the 200 ms needed to undo the first half.
    mClock.AdvanceMs(101);
    animator->timerCallback();
    EXPECT_EQ(Find("a")->getX(), 0);
    EXPECT_TRUE(animator->GetMoves().empty());

    // After an interrupted run that ended at the start, the next one goes forward again and takes
    // the full time.
    run();
    animator->timerCallback();
    mClock.AdvanceMs(401);
    animator->timerCallback();
    EXPECT_EQ(Find("a")->getX(), 200);
    run(); // from the final position back to the initial one
    animator->timerCallback();
    mClock.AdvanceMs(401);
    animator->timerCallback();
    EXPECT_EQ(Find("a")->getX(), 0);
}

class StepAnimator : public Animators
{
protected:
    // The ASSERT macros of GoogleTest can only be used in functions that return void, so the
    // animator is handed over through mAnimator. The extra text goes into the animator's own
    // element, the steps into its target.
    void BuildSteps(const std::string& steps, const std::string& extra = "")
    {
        ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="800" h="600"><label title="t" x="0" y="0" w="10" h="10"/>
            </components><actions><ms-component-animator title="ms" )" + extra + R"(><smartcomponent title="t">)" + steps +
                          "</smartcomponent></ms-component-animator></actions></rootnode>"));
        mAnimator = Action<MultipleStepComponentAnimator>("ms");
        ASSERT_NE(mAnimator, nullptr);
    }
    // The clock moves before the callback, so the callback sees the new time. Tick(0) is one more
    // callback with no time passing.
    void Tick(int ms)
    {
        mClock.AdvanceMs(ms);
        mAnimator->timerCallback();
    }
    juce::Rectangle<int> Target() { return Find("t")->getBounds(); }
    MultipleStepComponentAnimator* mAnimator = nullptr;
};

TEST_F(StepAnimator, PlaysForwardAndBackward)
{
    // Registered before the build, because the description refers to the parameter by name. At 0
    // the steps are played instead of jumping to their end.
    Register(5, "immediate", 0.0f);
    BuildSteps(R"(<step initial-pos-x="0" initial-pos-y="0" initial-width="0.5" initial-height="0.5" final-pos-x="0.5"
        final-pos-y="0" final-width="0.5" final-height="0.5" time-ms="400" draw-as-image="0"/>)", R"(param="immediate")");
    SignalProbe probe;
    ASSERT_TRUE(SignalConnector(mAnimator, &probe).Connect("mscompanim_isrunning", "Int"));

    mAnimator->Animate(1);
    // Starting places the label at the initial bounds at once, before the first tick. It was built
    // 10 by 10.
    EXPECT_EQ(Target(), juce::Rectangle<int>(0, 0, 400, 300));
    Tick(200);
    EXPECT_EQ(Target().getX(), 200);
    // 401 ms in all, past the 400 ms of the step, so it rests on its final bounds.
    Tick(201);
    EXPECT_EQ(Target(), juce::Rectangle<int>(400, 0, 400, 300));
    EXPECT_TRUE(mAnimator->GetRunningMoves().empty());
    ASSERT_FALSE(probe.calls.empty());
    // The signal reports the end of the run with 0.
    EXPECT_EQ(probe.calls.back(), "0");

    mAnimator->Animate(0);
    Tick(100);
    // Backward from 400, a quarter of the time undoes a quarter of the way.
    EXPECT_EQ(Target().getX(), 300);
    mAnimator->Animate(1); // reverses the running move
    Tick(50);
    // Turned round at 300, it gains 50 pixels in 50 ms. It continues from where it was and does
    // not restart at 0.
    EXPECT_EQ(Target().getX(), 350);
    // Only 50 of these 100 ms are needed; the position stops at 400 and does not overshoot.
    Tick(100);
    EXPECT_EQ(Target().getX(), 400);
}

TEST_F(StepAnimator, StepsRunInOrderEachWay)
{
    BuildSteps(R"(<step initial-pos-x="0" final-pos-x="0.25" initial-width="0.1" final-width="0.1" initial-height="0.1" final-height="0.1" time-ms="100"/>
                  <step initial-pos-x="0.25" final-pos-x="0.5" initial-width="0.1" final-width="0.1" initial-height="0.1" final-height="0.1" time-ms="100"/>)");
    // A new step starts its clock at the tick after the previous step ended.
    mAnimator->Animate(1);
    // No draw-as-image is given here, so the label is drawn from a snapshot while it moves and
    // normally again afterwards.
    EXPECT_TRUE(Find("t")->mDrawFromSnapshot);
    Tick(101);
    EXPECT_EQ(Target().getX(), 200);
    // This extra callback lets the second step start its clock. Without it the next 101 ms would
    // not count in full for that step.
    Tick(0);
    Tick(101);
    EXPECT_EQ(Target().getX(), 400);
    Tick(0);
    EXPECT_TRUE(mAnimator->GetRunningMoves().empty());
    EXPECT_FALSE(Find("t")->mDrawFromSnapshot);

    // Backward the steps run in reverse order: the second takes the label from 400 to 200, then
    // the first from 200 to 0.
    mAnimator->Animate(0);
    Tick(101);
    EXPECT_EQ(Target().getX(), 200);
    Tick(0);
    Tick(101);
    EXPECT_EQ(Target().getX(), 0);
}

TEST_F(StepAnimator, EasingImmediateModeAndOddDirections)
{
    Register(5, "immediate", 0.0f);
    BuildSteps(R"(<step initial-pos-x="0" final-pos-x="0.5" final-width="0.1" final-height="0.1" initial-width="0.1"
        initial-height="0.1" time-ms="400" easing="OutQuad"/>)", R"(param="immediate")");
    mAnimator->Animate(1);
    Tick(200);
    EXPECT_EQ(Target().getX(), 300); // three quarters of 400
    Tick(201);

    // At 1 the parameter switches to immediate mode, and Animate places the label without any
    // tick.
    Descriptors::getInstance()->SetParameterValue(5, 1.0f, true);
    EXPECT_TRUE(mAnimator->IsImmediate());
    mAnimator->Animate(0);
    // The initial bounds of the step: no offset and a tenth of 800 by 600.
    EXPECT_EQ(Target(), juce::Rectangle<int>(0, 0, 80, 60));
    EXPECT_TRUE(mAnimator->GetRunningMoves().empty());
    mAnimator->Animate(1);
    EXPECT_EQ(Target().getX(), 400);

    // Immediate mode is switched off first, so that the empty list of moves below comes from the
    // direction 2 and not from a jump.
    Descriptors::getInstance()->SetParameterValue(5, 0.0f, true);
    mAnimator->Animate(2); // starts no step
    EXPECT_TRUE(mAnimator->GetRunningMoves().empty());
    EXPECT_EQ(Target().getX(), 400);
}

// Both positions are equal and only the width differs. The label then keeps the bounds it was
// built with: neither the new width nor the 0.1 offset is applied.
TEST_F(StepAnimator, SizesOnlyStepsLeaveTheBoundsAlone)
{
    BuildSteps(R"(<step initial-pos-x="0.1" final-pos-x="0.1" initial-width="0.1" final-width="0.5" initial-height="0.1" final-height="0.1" time-ms="100"/>)");
    const juce::Rectangle<int> before = Target();
    mAnimator->Animate(1);
    Tick(50);
    EXPECT_EQ(Target(), before);
}

TEST_F(Animators, StepAnimatorDescriptionErrors)
{
    struct Case
    {
        const char* actions;
        const char* message;
    };
    // The messages are compared as literal text including their location suffix, so rewording one
    // in the animator means changing it here. The cases cover an unknown child element, a missing
    // root component, a missing target and a flag that is not 0 or 1.
    const Case cases[] = {
        {R"(<ms-component-animator title="m" param="1"><step/></ms-component-animator>)",
         "[MultipleStepComponentAnimator] Unknown node step(Create::Line 390)"},
        {R"(<ms-component-animator title="m" param="1" component="none"/>)", "The Animator root component none has not been found."},
        {R"(<ms-component-animator title="m" param="1"><smartcomponent title="zz"><step time-ms="1"/></smartcomponent></ms-component-animator>)",
         "[MultipleStepComponentAnimator] Unknown component zz(Create::Line 369)"},
        {R"(<ms-component-animator title="m" param="1"><smartcomponent title="t"><step time-ms="1" to-front="yes"/></smartcomponent></ms-component-animator>)",
         "Invalid argument for attribute to-front in node step: required 0 or 1"},
    };
    for (const Case& c : cases)
    {
        // Rebuilds the fixture by hand, so each case starts from a fresh builder inside one test.
        TearDown();
        SetUp();
        LogCapture log({"gui"});
        EXPECT_FALSE(Build(std::string(R"(<rootnode><components x="0" y="0" w="10" h="10"><label title="t" x="0" y="0" w="1" h="1"/>
            </components><actions>)") + c.actions + "</actions></rootnode>"));
        // The separator in front makes sure that the message begins where expected and is not just
        // the tail of a longer one.
        EXPECT_TRUE(log.Contains(std::string(" : ") + c.message)) << c.message;
    }
}

// Builds one animation on the label and records its start signal. Tests interested in the end
// connect a probe of their own.
class Animations : public Animators
{
protected:
    void BuildAnimation(const std::string& attributes)
    {
        ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="100" h="100"><label title="t" x="0" y="0" w="10" h="10"/>
            </components><actions><animation title="fade" component="t" )" + attributes + "/></actions></rootnode>"));
        mAnimation = Action<Animation>("fade");
        ASSERT_NE(mAnimation, nullptr);
        ASSERT_TRUE(SignalConnector(mAnimation, &mProbe).Connect("AnimationStarted", "Void"));
        // The end signal carries no argument, so connecting it as Int has to fail. As a result
        // mProbe records the start signal alone.
        ASSERT_TRUE(SignalConnector(mAnimation, &mProbe).Connect("AnimationEnded", "Int") == false);
    }
    /** Runs the remaining frames by hand, collecting the alpha after each. */
    std::vector<float> RunFrames()
    {
        // The alpha is taken once before the first tick, so the list is one longer than the number
        // of ticks. The loop relies on the step going back to -1 at the end.
        std::vector<float> alphas{Find("t")->getAlpha()};
        while (mAnimation->GetCurrentStep() != -1)
        {
            mAnimation->timerCallback();
            alphas.push_back(Find("t")->getAlpha());
        }
        return alphas;
    }
    Animation* mAnimation = nullptr;
    SignalProbe mProbe;
};

TEST_F(Animations, ATenFrameFadeInEndsWithItsSignal)
{
    BuildAnimation(R"(type="show" time-ms="300" nb-step="10" alpha-fading="1")");
    SignalProbe ended;
    // Connected before the visibility changes, so that no signal is missed.
    ASSERT_TRUE(SignalConnector(mAnimation, &ended).Connect("AnimationEnded", "Void"));
    SmartComponent* t = Find("t");
    t->CloseComponent(""); // first request: recorded only
    EXPECT_FALSE(t->isVisible());
    t->OpenComponent("");
    EXPECT_TRUE(t->isVisible());
    EXPECT_EQ(mProbe.calls, (std::vector<std::string>{"void"}));
    // Ten frames have nine gaps between them: 300 / 9 gives 33 ms, not 30.
    EXPECT_EQ(mAnimation->getTimerInterval(), 33);
    const std::vector<float> alphas = RunFrames();
    ASSERT_EQ(alphas.size(), 11u); // frame 0 was drawn at once, then 9 frames and the end
    for (int k = 0; k < 10; ++k)
        EXPECT_NEAR(alphas[static_cast<size_t>(k)], static_cast<float>(k) / 9.0f, 0.01f) << k;
    EXPECT_EQ(ended.calls, (std::vector<std::string>{"void"}));
    EXPECT_FALSE(mAnimation->isTimerRunning());
}

TEST_F(Animations, AFadeOutHidesAtTheEnd)
{
    // Here alpha-fading is 0, so the alpha falls from 1 to 0, where the fade-in above uses 1 to
    // rise.
    BuildAnimation(R"(type="hide" time-ms="300" nb-step="10" alpha-fading="0" easing="InQuad")");
    SmartComponent* t = Find("t");
    // The first request is recorded without playing, so the close that follows is a real change
    // and starts the animation.
    t->OpenComponent("");
    t->CloseComponent("");
    EXPECT_TRUE(t->isVisible()); // still shown while it plays
    const std::vector<float> alphas = RunFrames();
    // The easing works on the alpha that remains, not on the time: after 3 of 9 gaps 2/3 is left,
    // and InQuad squares it to about 0.444. Easing the time would give 1 - 1/9, about 0.889.
    EXPECT_NEAR(alphas[3], (1.0f - 3.0f / 9.0f) * (1.0f - 3.0f / 9.0f), 0.01f);
    EXPECT_FALSE(t->isVisible());
    t->CloseComponent(""); // the recorded visibility again: refused, nothing starts
    EXPECT_EQ(mAnimation->GetCurrentStep(), -1);
}

// A starting alpha by itself does not turn fading on: the label plays its three frames and is
// still opaque.
TEST_F(Animations, WithoutAlphaAttributesTheAlphaStays)
{
    BuildAnimation(R"(type="show" time-ms="300" nb-step="3" alpha-begin="0.5")");
    SmartComponent* t = Find("t");
    t->CloseComponent("");
    t->OpenComponent("");
    RunFrames();
    EXPECT_FLOAT_EQ(t->getAlpha(), 1.0f);
}

// The hide animation is switched off, so the last close takes effect at once, with no frame run
// and no start signal.
TEST_F(Animations, DisabledAnimationsLetVisibilityThrough)
{
    BuildAnimation(R"(type="hide" time-ms="300" nb-step="3" alpha-fading="1")");
    mAnimation->SetEnabled(false);
    // Close, open, close: since a first request is merely recorded, it takes a later change to
    // show that nothing plays.
    Find("t")->CloseComponent("");
    Find("t")->OpenComponent("");
    Find("t")->CloseComponent("");
    EXPECT_FALSE(Find("t")->isVisible());
    EXPECT_TRUE(mProbe.calls.empty());
}

TEST_F(Animations, DescriptionErrors)
{
    struct Case
    {
        const char* attributes;
        const char* message;
    };
    // Covers a button-only type on a label, an unknown type, a missing duration, too few steps, a
    // missing image and a bad flag. A single step is refused because one frame leaves no gap to
    // spread the time over. The img-path is a prefix that a number and the extension are added to.
    const Case cases[] = {
        {R"(type="on" time-ms="1" nb-step="2")", "t should be a button to have access to type on or off(Create::Line 298)"},
        {R"(type="toggle" time-ms="1" nb-step="2")", "Type not known for animation fade. Enabled are show or hide(Create::Line 301)"},
        {R"(type="show" nb-step="2")", "Attribute (time-ms) required not defined"},
        {R"(type="show" time-ms="1" nb-step="1")", "Invalid nb-step 1 for animation, it needs 0 or at least 2 steps"},
        {R"(type="show" time-ms="1" nb-step="2" img-path="anim/frame")",
         "Can't find image anim/frame1.png for animation. (GetAnimationAttributes::Line 244)"},
        {R"(type="show" time-ms="1" nb-step="2" reverse="2")", "Invalid argument for attribute reverse in node animation: required 0 or 1"},
    };
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        LogCapture log({"gui"});
        EXPECT_FALSE(Build(std::string(R"(<rootnode><components x="0" y="0" w="10" h="10"><label title="t" x="0" y="0" w="1" h="1"/>
            </components><actions><animation title="fade" component="t" )") + c.attributes + "/></actions></rootnode>"));
        EXPECT_TRUE(log.Contains(std::string(" : ") + c.message)) << c.message;
    }
}

// Runs a function generator tick by tick and compares the driven parameter with a list of expected
// values.
class Generators : public Animators
{
protected:
    // Registers both parameters and builds the description anew, so a test that calls it twice has
    // to reset the fixture in between.
    std::vector<float> Run(const std::string& attributes, int ticks)
    {
        Register(1, "driven", 0.5f);
        Register(2, "rate", 1.0f);
        // EXPECT and not ASSERT, as this function returns a value. If the generator is missing,
        // the loop below does not run and the empty result fails in the caller's checks.
        EXPECT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="10" h="10"/><actions>
            <function-generator title="gen" )" + attributes + "/></actions></rootnode>"));
        auto* generator = Action<FunctionGenerator>("gen");
        std::vector<float> values;
        for (int i = 0; generator != nullptr && i < ticks; ++i)
        {
            generator->timerCallback();
            values.push_back(Value(1));
        }
        return values;
    }
    static void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected)
    {
        // Stops at different lengths, since the loop uses one index for both lists.
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "tick " << i;
    }
};

TEST_F(Generators, WaveformSequences)
{
    // 1000 ms in steps of 100 give eleven values from 0 to 1, both ends included. The twelfth tick
    // starts the next period at 0.
    ExpectNear(Run(R"(param="driven" function-type="linear" function-time="1000" increment-time="100")", 13),
               {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 0.0f, 0.1f});
    TearDown();
    SetUp();
    // Reversed, the same ramp runs from 1 down to 0 and then starts again at 1.
    ExpectNear(Run(R"(param="driven" function-type="linear" reverse="1" function-time="1000" increment-time="100")", 13),
               {1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f, 1.0f, 0.9f});
    TearDown();
    SetUp();
    // The square changes side on each tick, starting with the maximum. The min-val and max-val
    // attributes give the two levels.
    ExpectNear(Run(R"(param="driven" function-type="square" min-val="0.2" max-val="0.8" function-time="1000" increment-time="100")", 4),
               {0.8f, 0.2f, 0.8f, 0.2f});
    TearDown();
    SetUp();
    const std::vector<float> sine = Run(R"(param="driven" function-type="sine" function-time="1000" increment-time="100")", 12);
    // The sine is moved into the range 0 to 1, so its zero crossings lie at 0.5: at the start and,
    // ten steps later, after a full period.
    EXPECT_NEAR(sine[0], 0.5f, 1e-6f);
    EXPECT_NEAR(sine[10], 0.5f, 1e-5f);
    EXPECT_NEAR(sine[11], 0.5f, 1e-6f); // the start value of the next period
    TearDown();
    SetUp();
    const std::vector<float> cosine = Run(R"(param="driven" function-type="cosine" function-time="1000" increment-time="100")", 12);
    // The cosine starts at its peak, and so does its next period on the twelfth tick.
    EXPECT_NEAR(cosine[0], 1.0f, 1e-6f);
    EXPECT_NEAR(cosine[11], 1.0f, 1e-6f);
    TearDown();
    SetUp();
    const std::vector<float> exponential =
        Run(R"(param="driven" function-type="exponential" function-time="1000" increment-time="100")", 11);
    // The curve approaches 1 without reaching it: after the full time it is at 1 - e^-5, about
    // 0.9933.
    EXPECT_NEAR(exponential[10], 1.0f - std::exp(-5.0f), 1e-5f);
}

TEST_F(Generators, ARateParameterAtOneMakesASquare)
{
    Register(1, "driven", 0.5f);
    Register(2, "rate", 1.0f);
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="10" h="10"/><actions><function-generator title="gen"
        function-type="sine" function-time="1000" increment-time="100"><multiple_params param="driven"/><multiple_params param="rate"/>
        </function-generator></actions></rootnode>)"));
    auto* generator = Action<FunctionGenerator>("gen");
    ASSERT_NE(generator, nullptr);
    generator->timerCallback();
    // With the rate at 1 the function time shrinks to the increment time. A period of one tick has
    // no room for a curve, and the generator reports a square.
    EXPECT_EQ(generator->GetFunctionTime(), 100);
    EXPECT_EQ(generator->GetCurrentFunctionType(), kFunctionSquare);
    Descriptors::getInstance()->SetParameterValue(2, 0.0f, false);
    generator->timerCallback();
    // At 0 the time is ten times the described 1000 ms, and the described sine is back. The change
    // shows at the next tick, without a new build.
    EXPECT_EQ(generator->GetFunctionTime(), 10000);
    EXPECT_EQ(generator->GetCurrentFunctionType(), kFunctionSine);
}

TEST_F(Generators, DescriptionErrors)
{
    struct Case
    {
        const char* attributes;
        const char* message;
    };
    // The increment has to be above 0 and below half of the function time: 500 of 1000 is refused
    // here, while 499 is accepted further down. Type names are case-sensitive, and a min-val needs
    // a max-val beside it.
    const Case cases[] = {
        {R"(param="1" function-type="sine" function-time="1000" increment-time="500")", "Invalid increment time for this action"},
        {R"(param="1" function-type="sine" function-time="1000" increment-time="0")", "Invalid increment time for this action"},
        {R"(param="1" function-type="sine" function-time="1000" increment-time="100" min-val="0.8" max-val="0.2")",
         "Invalid range : min is higher than max"},
        {R"(param="1" function-type="Sine" function-time="1000" increment-time="100")", "Invalid function type : Sine"},
        {R"(param="1" function-type="sine" function-time="1000" increment-time="100" min-val="0.1")",
         "Attribute (max-val) required not defined"},
        {R"(function-type="sine" function-time="1000" increment-time="100")", "No parameter passed to component: gen"},
    };
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        LogCapture log({"gui"});
        EXPECT_FALSE(Build(std::string(R"(<rootnode><components x="0" y="0" w="10" h="10"/><actions><function-generator title="gen" )") +
                           c.attributes + "/></actions></rootnode>"));
        EXPECT_TRUE(log.Contains(std::string(" : ") + c.message)) << c.message;
    }
    TearDown();
    SetUp();
    // The largest whole increment that is accepted for 1000 ms.
    EXPECT_EQ(Run(R"(param="driven" function-type="linear" function-time="1000" increment-time="499")", 1).size(), 1u);
    TearDown();
    SetUp();
    LogCapture log({"gui"});
    // One parameter to drive and one for the rate is the limit; a third makes the build fail.
    EXPECT_FALSE(Build(R"(<rootnode><components x="0" y="0" w="10" h="10"/><actions><function-generator title="gen"
        function-type="sine" function-time="1000" increment-time="100"><multiple_params param="1"/><multiple_params param="2"/>
        <multiple_params param="3"/></function-generator></actions></rootnode>)"));
    EXPECT_TRUE(log.Contains("Too many parameters attached to this function, only 2 parameters can be used"));
}

TEST_F(Animators, CpuMeterLevelsAndBars)
{
    Register(3, "cpu", 0.0f);
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="400" h="100"><cpumeter title="m" param="cpu" x="0" y="0" w="303" h="50"
        bg-color="ff000000" fg-color="ff00ff00"/></components></rootnode>)"));
    auto* meter = dynamic_cast<CpuMeter*>(Find("m"));
    ASSERT_NE(meter, nullptr);
    // The level is the value in tenths, rounded to the nearest: 0.05 already gives 1, while 0.51
    // and 0.54 both give 5. The last entry leaves the meter at 5, which the drawing below depends
    // on.
    const std::pair<float, int> levels[] = {{0.04f, 0}, {0.05f, 1}, {1.0f, 10}, {0.51f, 5}, {0.54f, 5}};
    for (const auto& level : levels)
    {
        Descriptors::getInstance()->SetParameterValue(3, level.first, true);
        EXPECT_EQ(meter->GetLevel(), level.second) << level.first;
    }
    // As large as the meter, so pixel positions are the meter's own coordinates.
    juce::Image image(juce::Image::ARGB, 303, 50, true);
    {
        // The inner block ends the Graphics object before the pixels are read, so that the drawing
        // is complete.
        juce::Graphics g(image);
        meter->DrawComponent(g);
    }
    EXPECT_EQ(image.getPixelAt(15, 20), juce::Colour(0xff00ff00u)); // bar 0 at x 11..20
    EXPECT_EQ(image.getPixelAt(25, 20), juce::Colour(0xff000000u)); // gap
    EXPECT_EQ(image.getPixelAt(35, 20), juce::Colour(0xff00ff00u)); // bar 1 at x 31..40
    EXPECT_EQ(image.getPixelAt(15, 5), juce::Colour(0xff000000u));  // above the bars (y from 11)
}

TEST_F(Animators, AboutPanelFillsEmptyTexts)
{
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="400" h="300"><aboutpanel title="AboutPanel" x="0" y="0" w="200" h="100" hide="1">
        <label title="AboutPanel_Version" x="0" y="0" w="10" h="10" text="1.0"/><label title="AboutPanel_Name" x="0" y="0" w="10" h="10"/>
        </aboutpanel></components></rootnode>)"));
    EXPECT_EQ(Find("AboutPanel_Version")->mText, "1.0");
    // A label without text is filled in by the panel, while the version given in the description
    // is kept.
    EXPECT_EQ(Find("AboutPanel_Name")->mText, "UNDEFINED");
    auto* panel = dynamic_cast<AboutPanel*>(Find("AboutPanel"));
    ASSERT_NE(panel, nullptr);
    mBuilder->OpenAboutPanel();
    EXPECT_TRUE(panel->isVisible());
    // Centred in the root: (400 - 200) / 2 and (300 - 100) / 2.
    EXPECT_EQ(panel->getPosition(), juce::Point<int>(100, 100));
    EXPECT_TRUE(panel->GetTransparentPanel().isVisible());
    // A click on the transparent panel closes the about panel and the transparent panel with it.
    panel->GetTransparentPanel().mouseDown(MakeMouseEvent(&panel->GetTransparentPanel()));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(panel->GetTransparentPanel().isVisible());
}

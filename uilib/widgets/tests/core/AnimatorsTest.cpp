// The animators' tests that need widgets: the colour selector, and a tabbed group driving a step animator.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "uiengine_testsupport/FakeClock.h"
#include "TabButtonBuilder.h"
#include "guitest/GuiTestEnvironment.h"
#include "uiengine/MultipleStepComponentAnimator.h"
#include "core/ColorSelector.h"

using namespace Brivant::JuceBrivantLib;
using namespace Brivant::JuceBrivantLib::DeclarativeUI;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::FakeClock;
using Brivant::Testing::MakeMouseEvent;

// Shares one fake clock per test. The selector test never advances it, and the animator test takes
// it out of use before building anything.
class Animators : public BuilderFixture
{
protected:
    FakeClock mClock;
};

TEST_F(Animators, ColourSelectorWritesItsFileUnderHome)
{
    SmartComponent target("target");
    // Counts the colour notifications it receives, so the test can tell one call from none or two.
    struct Counter : SmartComponent
    {
        using SmartComponent::SmartComponent;
        void UpdateOnColorChanged() override { ++count; }
        int count = 0;
    } counter("counter");
    ColorSelector selector(&counter);
    selector.mColours = {ColorSelector::NamedColour{juce::Colour(0xffff0000u), "MyColor"}};
    selector.mCurrentIndex = 0;
    // The entry was put straight into the list, so the selector's name follows only once the
    // current colour is applied.
    selector.ApplyCurrentColour();
    EXPECT_EQ(selector.getName(), "Color Selector : MyColor");
    // Opening a file for writing does not create missing directories, so the target directory must
    // exist before the callback writes.
    boost::filesystem::create_directories(Brivant::Testing::TestHome() / "Desktop");
    const int before = counter.count;
    // The picker is changed silently and the callback is called by hand. With a notification as
    // well, the colour could be applied a second time and the count would no longer be exactly one
    // higher.
    selector.mPicker.setCurrentColour(juce::Colour(0xff0000ffu), juce::dontSendNotification);
    selector.changeListenerCallback(&selector.mPicker);
    EXPECT_EQ(counter.count, before + 1);
    EXPECT_EQ(ColorSelector::GetColoursFilePath(), (Brivant::Testing::TestHome() / "Desktop").string() + "//color.txt");
    std::ifstream file(ColorSelector::GetColoursFilePath());
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Each entry is written as name, " : " and the colour as eight hex digits with alpha first.
    EXPECT_EQ(content, "MyColor : ff0000ff\n");

    selector.mColours.push_back({juce::Colours::green, "two"});
    selector.mColours.push_back({juce::Colours::blue, "three"});
    // The selection wraps both ways over the three entries: 0 - 1 becomes 2, and 2 + 1 becomes 0.
    selector.MoveSelection(-1);
    EXPECT_EQ(selector.mCurrentIndex, 2);
    selector.MoveSelection(1);
    EXPECT_EQ(selector.mCurrentIndex, 0);
}

TEST_F(Animators, RealTimeClickReachesAStepAnimator)
{
    // A click on "go" activates page 1 of a tabbed group, whose page change plays the animator forward.
    AnimationClock::SetClockForTesting(nullptr); // this one runs on the real clock and timers
    // The builder must be replaced before Build, since that call reads the markup through it.
    mBuilder = std::make_unique<Brivant::Testing::TabButtonBuilder>(mRoot.get());
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="800" h="600">
        <label title="go" x="0" y="500" w="50" h="50"/><tab title="t0" x="100" y="500" w="10" h="10"/>
        <tab title="t1" x="120" y="500" w="10" h="10"/><label title="mover" x="0" y="0" w="80" h="60"/></components>
        <actions>
          <tabbed_group title="pages"><controller control="t0"/><controller control="t1"/></tabbed_group>
          <ms-component-animator title="ms"><smartcomponent title="mover">
            <step initial-pos-x="0" initial-pos-y="0" initial-width="0.1" initial-height="0.1" final-pos-x="0.5" final-pos-y="0.25"
                  final-width="0.2" final-height="0.2" time-ms="200" draw-as-image="1"/></smartcomponent></ms-component-animator>
          <connect title="click" src="go" signal="MouseUpVoid" dest="pages" slot="SetActivePage_1"/>
          <connect title="play" src="pages" signal="ChangeFinishedForComponent" dest="ms" slot="animate"/>
        </actions></rootnode>)"));
    juce::DocumentWindow window("animator", juce::Colours::black, 0);
    // The window does not own the tree, which still belongs to the fixture. It is detached at the
    // end, before the window goes out of scope.
    window.setContentNonOwned(mRoot.get(), true);
    window.setVisible(true);
    SmartComponent* go = Find("go");
    go->mouseDown(MakeMouseEvent(go));
    go->mouseUp(MakeMouseEvent(go));
    auto* animator = Action<MultipleStepComponentAnimator>("ms");
    ASSERT_NE(animator, nullptr);
    // The click has to start the move at once. Without this check the wait below would also
    // succeed if nothing had ever run.
    EXPECT_FALSE(animator->GetRunningMoves().empty());
    // JUCE delivers timer callbacks through the message loop, so the 200 ms step only advances
    // while it is pumped. The 3000 ms are an upper limit that leaves room for a slow machine.
    EXPECT_TRUE(Brivant::Testing::PumpMessageLoopUntil([&] { return animator->GetRunningMoves().empty(); }, 3000));
    // The final values are fractions of the 800 x 600 parent: 0.5 * 800 = 400, 0.25 * 600 = 150,
    // 0.2 * 800 = 160 and 0.2 * 600 = 120.
    EXPECT_EQ(Find("mover")->getBounds(), juce::Rectangle<int>(400, 150, 160, 120));
    // The step asks for drawing as an image; once it ends, the component has to paint itself live
    // again.
    EXPECT_FALSE(Find("mover")->mDrawFromSnapshot);
    window.setContentNonOwned(nullptr, false);
}

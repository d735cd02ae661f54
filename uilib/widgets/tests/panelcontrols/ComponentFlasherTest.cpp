/*
 * Exercises a flasher that mixes a flash colour into one colour of each listed component and fades
 * it back on timer ticks. BuildFlasher declares it in the actions of an XML description,
 * FlashComponents starts a flash, and the tests call timerCallback themselves, so no message loop
 * has to run. State per component lives in the flasher's entries: the base colour to return to,
 * the flash colour with its alpha, and whether a flash is active. A new flash restores the base
 * colour before capturing it again, which several tests check by flashing twice.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "guitest/GuiTestEnvironment.h"
#include "logcapture/LogCapture.h"
#include "panelcontrols/ComponentFlasher.h"

namespace
{
using Brivant::JuceBrivantLib::ComponentFlasher;
using Brivant::JuceBrivantLib::ComponentFlasherAttributes;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;

/** Panels a and b with black backgrounds and foregrounds, and a flasher declared over them. */
class Flashers : public BuilderFixture
{
protected:
    // The base colours are black, so a white or red flash can be read straight from the red
    // channel. Panel b is nested inside box, which shows that titles are found below the top level
    // too.
    ComponentFlasher* BuildFlasher(const std::string& attributes, const std::string& children)
    {
        if (!Build(R"(<rootnode><components x="0" y="0" w="300" h="200">
              <smartcomponent title="a" x="0" y="0" w="50" h="50" bg-color="ff000000" fg-color="ff000000" text-color="ff000000"/>
              <smartcomponent title="box" x="60" y="0" w="100" h="100">
                <smartcomponent title="b" x="0" y="0" w="50" h="50" bg-color="ff000000"/></smartcomponent>
            </components><actions><component-flasher title="flasher" )" + attributes + ">" + children +
                   "</component-flasher></actions></rootnode>"))
            return nullptr;
        // The flasher is not a component in the panel tree, so it is looked up as a listener and
        // not with Find.
        return dynamic_cast<ComponentFlasher*>(mBuilder->FindComponentListener("flasher"));
    }
    /** The share of white in a colour mixed from black. */
    static float Share(juce::Colour colour) { return static_cast<float>(colour.getRed()) / 255.0f; }
    /** The white share of a's background after the slot and after each tick until the timer stops. */
    static std::vector<float> Run(ComponentFlasher& flasher, SmartComponent& a)
    {
        // The first value is taken after the slot and before any tick. The tick that stops the
        // timer adds none, so a run ends with the share at which the last fade step left the
        // colour. The guard of 200 ends the loop if the timer never stops.
        std::vector<float> shares;
        flasher.FlashComponents();
        shares.push_back(Share(a.mBackgroundColour));
        for (int guard = 0; guard < 200 && flasher.isTimerRunning(); ++guard)
        {
            flasher.timerCallback();
            if (flasher.isTimerRunning())
                shares.push_back(Share(a.mBackgroundColour));
        }
        return shares;
    }
    static void ExpectShares(const std::vector<float>& actual, const std::vector<float>& expected, const char* what)
    {
        // A failed ASSERT leaves only this helper, which is enough to keep the loop from indexing
        // past the shorter vector.
        ASSERT_EQ(actual.size(), expected.size()) << what;
        // Colour channels have 8 bits, so a share may be off by rounding; two steps of 1/255 are
        // allowed.
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], 2.0f / 255.0f + 1e-4f) << what << " step " << i;
    }
};

TEST_F(Flashers, StepCountsFollowTheRateAndTimes)
{
    // Steps are rate * milliseconds / 1000, rounded down: 20 * 75 / 1000 = 1.5 gives 1, and 50 *
    // 150 / 1000 = 7.5 gives 7. A fade-out has at least one step, so 10 ms and even 0 ms give 1,
    // while a fade-in may have none.
    const struct
    {
        uint32_t rate, fadeIn, fadeOut;
        uint32_t inSteps, outSteps;
    } cases[] = {{20, 0, 1000, 0, 20}, {20, 0, 10, 0, 1}, {20, 75, 1000, 1, 20}, {20, 0, 0, 0, 1}, {50, 100, 150, 5, 7}};
    for (const auto& c : cases)
    {
        const ComponentFlasherAttributes attributes(c.rate, c.fadeIn, c.fadeOut);
        EXPECT_EQ(attributes.mFadeInSteps, c.inSteps) << c.rate << " " << c.fadeIn;
        EXPECT_EQ(attributes.mFadeOutSteps, c.outSteps) << c.rate << " " << c.fadeOut;
    }
}

TEST_F(Flashers, DefaultsJumpToTheFlashColourAndFadeBackOverASecond)
{
    ComponentFlasher* flasher = BuildFlasher("", R"(<smartcomponent title="a" flash-type="bg-color"/>)");
    ASSERT_NE(flasher, nullptr);
    SmartComponent* a = Find("a");
    std::vector<float> expected;
    // Without a fade-in the slot shows the full flash at once, then 19 ticks lead down to 1/20 and
    // the twentieth reaches 0, which makes 21 values.
    for (int step = 20; step >= 1; --step)
        expected.push_back(static_cast<float>(step) / 20.0f);
    expected.push_back(0.0f);
    ExpectShares(Run(*flasher, *a), expected, "defaults");
    EXPECT_EQ(a->mBackgroundColour, juce::Colour(0xff000000u)) << "the base colour again";
    EXPECT_FALSE(flasher->GetEntries().at(a).active);

    flasher->FlashComponents();
    // 20 ticks per second mean one each 50 ms.
    EXPECT_EQ(flasher->getTimerInterval(), 50);
}

TEST_F(Flashers, FadeInThenFadeOut)
{
    ComponentFlasher* flasher =
        BuildFlasher(R"(refresh-rate="20" fade-in="100" fade-out="150")", R"(<smartcomponent title="a" flash-type="bg-color"/>)");
    ASSERT_NE(flasher, nullptr);
    // With a fade-in the slot starts at the base colour. Two steps of 1/2 lead up and three steps
    // of 1/3 lead down.
    ExpectShares(Run(*flasher, *Find("a")), {0.0f, 0.5f, 1.0f, 2.0f / 3.0f, 1.0f / 3.0f, 0.0f}, "2 in, 3 out");
}

TEST_F(Flashers, FlashColoursAndTheirAlpha)
{
    ComponentFlasher* flasher = BuildFlasher(R"(flash-color="80ff0000" fade-out="50")", R"(
        <smartcomponent title="a" flash-type="fg-color"/>
        <smartcomponent title="b" flash-type="bg-color" flash-color="00ffffff"/>)");
    ASSERT_NE(flasher, nullptr);
    SmartComponent* a = Find("a");
    SmartComponent* b = Find("b");
    const auto& entry = flasher->GetEntries().at(a);
    EXPECT_EQ(entry.flashColour, juce::Colour(0xffff0000u)) << "used opaque";
    EXPECT_NEAR(entry.flashAlpha, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(flasher->GetEntries().at(b).flashColour, juce::Colour(0xffff0000u)) << "transparent white means the default";
    flasher->FlashComponents();
    // The alpha of 80 hex, 128 of 255, is not drawn as transparency but limits how much red is
    // mixed in at the peak.
    EXPECT_NEAR(static_cast<float>(a->mForegroundColour.getRed()) / 255.0f, 0.5f, 0.01f) << "peak share about 0.5";
    EXPECT_EQ(a->mForegroundColour.getGreen(), 0);
    EXPECT_EQ(a->mBackgroundColour, juce::Colour(0xff000000u)) << "only the listed colour flashes";

    // Changed in the middle of a flash, while the foreground is still half red. The next flash
    // must not take that mixed colour for the base.
    flasher->SetComponentFlashColour(a, juce::Colour(0xff00ff00u));
    flasher->FlashComponents();
    EXPECT_EQ(a->mForegroundColour, juce::Colour(0xff00ff00u)) << "the new colour, at its full alpha";
    EXPECT_EQ(flasher->GetEntries().at(a).baseColour, juce::Colour(0xff000000u)) << "restored before the base is recaptured";
    EXPECT_EQ(flasher->GetEntries().at(a).flashColour, juce::Colour(0xff00ff00u));
}

TEST_F(Flashers, TextColourAndRepeatedComponents)
{
    ComponentFlasher* flasher = BuildFlasher("fade-out=\"50\"", R"(
        <smartcomponent title="a" flash-type="bg-color"/>
        <other title="b" flash-type="bg-color"/>
        <smartcomponent title="a" flash-type="text-color" flash-color="ff0000ff"/>)");
    ASSERT_NE(flasher, nullptr);
    ASSERT_EQ(flasher->GetEntries().size(), 1u) << "one entry per component; other tags are skipped";
    SmartComponent* a = Find("a");
    // The second mention of a replaces the first, so the text colour flashes blue and the
    // background stays as it was.
    EXPECT_EQ(flasher->GetEntries().at(a).type, ComponentFlasher::kFlashText);
    flasher->FlashComponents();
    EXPECT_EQ(a->mTextColour, juce::Colour(0xff0000ffu));
    EXPECT_EQ(a->mBackgroundColour, juce::Colour(0xff000000u));
}

TEST_F(Flashers, ForeignChangeStopsOnlyThatComponent)
{
    ComponentFlasher* flasher = BuildFlasher("", R"(<smartcomponent title="a" flash-type="bg-color"/>
        <smartcomponent title="b" flash-type="bg-color"/>)");
    ASSERT_NE(flasher, nullptr);
    SmartComponent* a = Find("a");
    SmartComponent* b = Find("b");
    flasher->FlashComponents();
    flasher->timerCallback();
    // Stands for other code that sets the colour during a flash. The next tick finds a colour that
    // the flasher did not write, leaves it alone and gives up on this component.
    a->mBackgroundColour = juce::Colour(0xff123456u);
    flasher->timerCallback();
    EXPECT_EQ(a->mBackgroundColour, juce::Colour(0xff123456u));
    EXPECT_FALSE(flasher->GetEntries().at(a).active);
    // Two ticks have passed since the full flash, so b is at 18/20, unaffected by what happened to
    // a.
    EXPECT_NEAR(Share(b->mBackgroundColour), 18.0f / 20.0f, 1.0f / 255.0f);

    flasher->FlashComponents();
    EXPECT_EQ(b->mBackgroundColour, juce::Colours::white) << "mid-flash restart: back to the base, then the flash again";
    EXPECT_EQ(flasher->GetEntries().at(b).baseColour, juce::Colour(0xff000000u));
    // The entry for a was inactive, so nothing is restored and the colour set from outside becomes
    // the new base.
    EXPECT_EQ(flasher->GetEntries().at(a).baseColour, juce::Colour(0xff123456u)) << "the other colour is recaptured";
}

TEST_F(Flashers, SlotAndDestruction)
{
    ComponentFlasher* flasher = BuildFlasher("", R"(<smartcomponent title="a" flash-type="bg-color"/>)");
    ASSERT_NE(flasher, nullptr);
    SmartComponent* a = Find("a");
    EXPECT_EQ(a->GetListeners().count(flasher), 1u);
    Brivant::JuceBrivantLib::DeclarativeUI::SignalSlotInfo slot;
    ASSERT_TRUE(flasher->GetSlot("FlashComponents", slot));
    EXPECT_EQ(slot.type, Brivant::JuceBrivantLib::DeclarativeUI::kSignalVoid);

    std::unique_ptr<SmartComponent> loose = std::make_unique<SmartComponent>("loose");
    // The component is added directly, without a description. The null pointer after it must leave
    // no entry, which is why the count is 2: a and loose.
    flasher->AddComponent(loose.get(), ComponentFlasher::kFlashForeground, juce::Colour(0x00ffffffu));
    flasher->AddComponent(nullptr, ComponentFlasher::kFlashForeground, juce::Colour(0x00ffffffu));
    EXPECT_EQ(flasher->GetEntries().size(), 2u);
    loose.reset();
    EXPECT_EQ(flasher->GetEntries().size(), 1u) << "a destroyed component loses its entry";
    // No expectation follows; flash and tick must simply run without touching the destroyed
    // component.
    flasher->FlashComponents();
    flasher->timerCallback();

    // Runs the fixture's cycle by hand to get fresh panels within one test. Pointers from the
    // first build, such as flasher and a, must not be used after this.
    TearDown();
    SetUp();
    ComponentFlasher* zero = BuildFlasher("refresh-rate=\"0\"", R"(<smartcomponent title="a" flash-type="bg-color"/>)");
    ASSERT_NE(zero, nullptr);
    zero->FlashComponents();
    EXPECT_FALSE(zero->isTimerRunning());
    EXPECT_EQ(Find("a")->mBackgroundColour, juce::Colour(0xff000000u)) << "no ticks per second: nothing flashes";
}

TEST_F(Flashers, DescriptionFaults)
{
    const struct
    {
        const char* children;
        const char* message;
    } cases[] = {
        {R"(<smartcomponent flash-type="bg-color"/>)", "Attribute (title) required not defined"},
        {R"(<smartcomponent title="nobody" flash-type="bg-color"/>)", "[ComponentFlasher] Unknown component nobody(Create::Line"},
        {R"(<smartcomponent title="a"/>)", "Attribute (flash-type) required not defined"},
        {R"(<smartcomponent title="a" flash-type="BG-color"/>)", "Unknown flash-type in component-flasher flasher: BG-color"},
    };
    for (const auto& c : cases)
    {
        // A failed build may leave components behind, so each case starts from a new fixture.
        TearDown();
        SetUp();
        LogCapture log({"gui"});
        // A valid entry for b comes first, so the whole flasher must be refused even when just a
        // later child is faulty. BG-color differs from a known type only in case, so the
        // comparison is case-sensitive.
        EXPECT_EQ(BuildFlasher("", std::string(R"(<smartcomponent title="b" flash-type="bg-color"/>)") + c.children), nullptr)
            << c.children;
        EXPECT_TRUE(log.Contains(c.message)) << c.children;
    }
}
} // namespace

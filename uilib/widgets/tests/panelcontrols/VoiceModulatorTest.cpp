#include <gtest/gtest.h>

#include <memory>

#include "uiengine_testsupport/BuilderFixture.h"
#include "guitest/GuiTestEnvironment.h"
#include "panelcontrols/VoiceModulator.h"

namespace
{
using Brivant::JuceBrivantLib::VoiceModulator;
using Brivant::JuceBrivantLib::DeclarativeUI::SmartComponent;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::ParameterFixture;

const juce::Colour kActive(0xffff8000u);
const juce::Colour kRest(0x20102030u);

/** Voice modulators on the desktop, with children whose foreground starts at kRest. */
class VoiceModulators : public ParameterFixture
{
protected:
    void SetUp() override
    {
        ParameterFixture::SetUp();
        for (uint32_t id = 40; id <= 47; ++id)
            Register(id, "Voice" + std::to_string(id), 0.0f);
        Register(60, "Voice", 0.0f);
    }
    void TearDown() override
    {
        mModulator.reset();
        ParameterFixture::TearDown();
    }
    VoiceModulator& Show(std::unique_ptr<VoiceModulator> modulator, int children)
    {
        mModulator = std::move(modulator);
        mModulator->SetActiveColour(kActive);
        mModulator->setBounds(0, 0, 200, 40);
        for (int i = 0; i < children; ++i)
        {
            auto* child = new SmartComponent("v" + std::to_string(i));
            child->mForegroundColour = kRest;
            mModulator->addAndMakeVisible(child);
            mModulator->AddChildSmartComponent(child);
        }
        mModulator->addToDesktop(0);
        mModulator->setVisible(true);
        return *mModulator;
    }
    VoiceModulator& ShowList(int children)
    {
        std::vector<uint32_t> ids;
        for (uint32_t id = 40; id <= 47; ++id)
            ids.push_back(id);
        return Show(std::make_unique<VoiceModulator>("vm", &mGenerator, ids), children);
    }
    juce::Colour Fg(int child) const { return mModulator->GetChildSmartComponent(child)->mForegroundColour; }
    static void Set(uint32_t id, float value) { Descriptors::getInstance()->SetParameterValue(id, value, true); }

    std::unique_ptr<VoiceModulator> mModulator;
};

TEST_F(VoiceModulators, VoiceReachingOneTintsItsChildUntilTheTimer)
{
    VoiceModulator& vm = ShowList(8);
    Set(43, 1.0f);
    EXPECT_EQ(Fg(3), kActive);
    EXPECT_EQ(vm.GetTintedChild(), 3);
    EXPECT_TRUE(vm.isTimerRunning());
    EXPECT_EQ(vm.getTimerInterval(), 300);
    Set(43, 0.5f);
    EXPECT_EQ(Fg(3), kRest) << "another value restores at once";

    Set(44, 0.999f);
    EXPECT_EQ(Fg(4), kRest) << "only exactly 1 tints";
    Set(44, 1.0f);
    vm.timerCallback();
    EXPECT_EQ(Fg(4), kRest);
    EXPECT_FALSE(vm.isTimerRunning());
    EXPECT_EQ(vm.GetTintedChild(), 4);
}

TEST_F(VoiceModulators, VoicesWrapOverTheChildren)
{
    ShowList(4);
    Set(46, 1.0f);
    EXPECT_EQ(Fg(2), kActive);
    for (int i : {0, 1, 3})
        EXPECT_EQ(Fg(i), kRest) << i;
}

TEST_F(VoiceModulators, OnlyTheLastTintIsUndoneByTheTimer)
{
    VoiceModulator& vm = ShowList(8);
    Set(41, 1.0f);
    Set(42, 1.0f);
    EXPECT_EQ(vm.GetSavedColour(), kRest) << "taken from child 2";
    vm.timerCallback();
    EXPECT_EQ(Fg(2), kRest);
    EXPECT_EQ(Fg(1), kActive) << "child 1 keeps the colour until its parameter changes";
    Set(41, 0.0f);
    EXPECT_EQ(Fg(1), kRest);
}

TEST_F(VoiceModulators, HiddenModulatorIgnoresChanges)
{
    VoiceModulator& vm = ShowList(8);
    vm.setVisible(false);
    Set(43, 1.0f);
    EXPECT_EQ(Fg(3), kRest);
    EXPECT_FALSE(vm.isTimerRunning());
    EXPECT_EQ(vm.GetTintedChild(), -1);
}

TEST_F(VoiceModulators, SingleParameterPicksTheNearestChild)
{
    VoiceModulator& vm = Show(std::make_unique<VoiceModulator>("vm", &mGenerator, 60u), 5);
    EXPECT_FALSE(vm.IsListForm());
    Set(60, 1.0f);
    EXPECT_EQ(Fg(4), kActive);
    vm.GetChildSmartComponent(2)->mForegroundColour = juce::Colours::blue;
    Set(60, 0.5f);
    EXPECT_EQ(Fg(2), kRest) << "child 2 (nearest to 4 x 0.5) takes the saved colour";
    EXPECT_EQ(Fg(4), kActive) << "nothing tinted, nothing else restored";
    EXPECT_EQ(vm.GetTintedChild(), 4);
}

TEST_F(VoiceModulators, WithoutChildrenNothingHappens)
{
    VoiceModulator& vm = ShowList(0);
    Set(40, 1.0f);
    EXPECT_FALSE(vm.isTimerRunning());
    vm.timerCallback();
}

class VoiceModulatorDescriptions : public BuilderFixture
{
};

TEST_F(VoiceModulatorDescriptions, TagReadsTheFormAndTheColour)
{
    Register(1, "Gate1", 0.0f);
    Register(2, "Gate2", 0.0f);
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="300" h="200">
        <voicemodulator title="list" x="0" y="0" w="100" h="20" active-color="ff00ff00">
          <multiple_params param="Gate1"/><multiple_params param="Gate2"/>
          <smartcomponent title="a" x="0" y="0" w="50" h="20"/>
          <smartcomponent title="b" x="50" y="0" w="50" h="20"/>
        </voicemodulator>
        <voicemodulator title="single" x="0" y="40" w="100" h="20" param="Gate1"/>
        </components></rootnode>)"));
    auto* list = dynamic_cast<VoiceModulator*>(Find("list"));
    auto* single = dynamic_cast<VoiceModulator*>(Find("single"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(single, nullptr);
    EXPECT_TRUE(list->IsListForm());
    EXPECT_EQ(list->GetNbParams(), 2);
    EXPECT_EQ(list->GetActiveColour(), juce::Colour(0xff00ff00u));
    EXPECT_FALSE(single->IsListForm());
    EXPECT_EQ(single->GetActiveColour(), juce::Colour(0x00000000u)) << "transparent black without the attribute";
}
} // namespace

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "ui_testsupport/XmlFragment.h"
#include "panelcontrols/StepSequencer.h"

namespace
{
using Brivant::JuceBrivantLib::StepSequencer;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::MakeDragEvent;
using Brivant::Testing::MakeMouseEvent;
using Brivant::Testing::RecordingListener;
using Brivant::Testing::ThrownMessage;

/**
    Eight steps on parameters 100.. (3 N + 2 = 26): values 100-107, current 108, links 109-116,
    accents 117-124, length 125. The widget is 400 x 200: grid left 16, step width 48, grid top
    28, header 20, step area 172 high with its centre line at 114.
*/
class StepSequencerTest : public BuilderFixture
{
protected:
    static constexpr int kSteps = 8;

    void SetUp() override
    {
        BuilderFixture::SetUp();
        for (uint32_t i = 0; i < 3 * kSteps + 2; ++i)
            Register(100 + i, "Seq" + std::to_string(i), 0.0f);
        for (uint32_t i = 0; i < kSteps; ++i)
            Set(100 + i, 0.5f);
        Set(125, 1.0f);
    }
    void TearDown() override
    {
        mSequencer.reset();
        BuilderFixture::TearDown();
    }

    static std::vector<uint32_t> Ids(int count)
    {
        std::vector<uint32_t> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back(100 + static_cast<uint32_t>(i));
        return ids;
    }
    static StepSequencer::SStepSequencerAttribute Attributes(int steps)
    {
        StepSequencer::SStepSequencerAttribute attributes;
        attributes.maxStep = steps;
        attributes.offColour = juce::Colours::red;
        attributes.accentColour = juce::Colours::lime;
        attributes.currentColour = juce::Colours::blue;
        attributes.stepBackgroundColour = juce::Colour(0xff808080u);
        attributes.lengthOverColour = juce::Colours::yellow;
        attributes.currentTextColour = juce::Colours::white;
        return attributes;
    }
    StepSequencer& Make()
    {
        mSequencer = std::make_unique<StepSequencer>("seq", Attributes(kSteps), &mGenerator, Ids(3 * kSteps + 2));
        mSequencer->setBounds(0, 0, 400, 200);
        mSequencer->setVisible(true);
        return *mSequencer;
    }
    static void Set(uint32_t id, float value) { Descriptors::getInstance()->SetParameterValue(id, value, true); }
    juce::Image Paint()
    {
        juce::Image image(juce::Image::ARGB, 400, 200, true);
        juce::Graphics g(image);
        mSequencer->DrawComponent(g);
        return image;
    }
    /** The x of a point inside step i's column and the y of a normalised value v. */
    static int StepX(int i) { return 16 + 48 * i + 10; }
    static int ValueY(float v) { return 28 + static_cast<int>(172.0f * (1.0f - v)); }

    std::unique_ptr<StepSequencer> mSequencer;
};

TEST_F(StepSequencerTest, StepAndParameterCounts)
{
    const struct
    {
        int steps;
        int parameters;
        std::string message;
    } cases[] = {
        {2, 8, ""},
        {1, 8, "Invalid number of steps, must be at least 2"},
        {8, 26, ""},
        {8, 25, "Invalid number of parameters, missing lenght param"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThrownMessage([&] { StepSequencer s("seq", Attributes(c.steps), &mGenerator, Ids(c.parameters)); }),
                  c.message)
            << c.steps << " " << c.parameters;
    for (uint32_t i = 26; i < 50; ++i)
        Register(100 + i, "More" + std::to_string(i), 0.0f);
    EXPECT_EQ(ThrownMessage([&] { StepSequencer s("seq", Attributes(16), &mGenerator, Ids(50)); }), "");
    EXPECT_EQ(ThrownMessage([&] { StepSequencer s("seq", Attributes(16), &mGenerator, Ids(49)); }),
              "Invalid number of parameters, missing lenght param");
}

TEST_F(StepSequencerTest, ReadsItsStateFromTheParameters)
{
    StepSequencer& sequencer = Make();
    Set(100, 0.8f);
    Set(108, 1.0f);
    Set(109, 0.49f);
    Set(110, 0.5f);
    Set(118, 0.7f);
    Set(125, 0.0f);
    EXPECT_FLOAT_EQ(sequencer.GetStepValue(0), 0.8f);
    EXPECT_EQ(sequencer.GetCurrentStep(), 7) << "1.0 makes the last step current";
    EXPECT_EQ(sequencer.GetLinkFlag(0), 0);
    EXPECT_EQ(sequencer.GetLinkFlag(1), 1);
    EXPECT_EQ(sequencer.GetAccentFlag(1), 1);
    EXPECT_EQ(sequencer.GetLastStep(), 0);
    Set(125, 0.5f);
    EXPECT_EQ(sequencer.GetLastStep(), 4);
}

TEST_F(StepSequencerTest, LaysOutColumnsWithAFreePixelBetweenThem)
{
    StepSequencer& sequencer = Make();
    EXPECT_EQ(sequencer.ColumnX(0), 17);
    EXPECT_EQ(sequencer.ColumnX(3), 161);
    EXPECT_EQ(sequencer.ColumnWidth(0), 47);
    sequencer.setSize(400 + 8, 200); // step width 49.0 with grid left 16
    EXPECT_EQ(sequencer.ColumnWidth(2), 48);
}

TEST_F(StepSequencerTest, PaintsBarsOnlyForActiveSteps)
{
    Make();
    Set(100, 1.0f);   // step 0 full up, off colour
    Set(102, 0.0f);   // step 2 full down
    Set(119, 1.0f);   // accent on step 2
    Set(108, 0.99f);  // current step 7
    Set(125, 0.5f);   // active steps 0 to 4
    Set(105, 0.9f);   // beyond the length: no bar
    const juce::Image image = Paint();
    EXPECT_EQ(image.getPixelAt(StepX(0), 60), juce::Colour(juce::Colours::red));
    EXPECT_EQ(image.getPixelAt(StepX(1), 60), juce::Colour(0xff808080u)) << "0.5 draws no bar";
    EXPECT_EQ(image.getPixelAt(StepX(2), 150), juce::Colour(juce::Colours::lime)) << "accent colour below the line";
    EXPECT_EQ(image.getPixelAt(StepX(5), 60), juce::Colour(0xff808080u)) << "beyond the length";
    EXPECT_EQ(image.getPixelAt(StepX(3), 114), juce::Colour(juce::Colours::blue)) << "centre line";
    EXPECT_EQ(image.getPixelAt(StepX(4), 10), juce::Colour(juce::Colours::yellow)) << "header of an active step";
    EXPECT_EQ(image.getPixelAt(StepX(6), 10), juce::Colour(juce::Colours::red)) << "header of an inactive step";
    // The current step beyond the length is highlighted in the header only.
    EXPECT_NE(image.getPixelAt(StepX(7), 10), juce::Colour(juce::Colours::red));
    EXPECT_EQ(image.getPixelAt(StepX(7), 60), juce::Colour(0xff808080u));
    EXPECT_EQ(image.getPixelAt(StepX(7) - 60, 160), juce::Colour(0xff808080u)) << "no trail";
}

TEST_F(StepSequencerTest, TheCurrentStepLeavesATrailOfFiveSteps)
{
    Make();
    const juce::Colour background(0xff808080u);
    Set(108, 3.5f / 8.0f);
    juce::Image image = Paint();
    EXPECT_NE(image.getPixelAt(20, 160), background) << "index 3: the trail starts at the grid's left edge";
    EXPECT_EQ(image.getPixelAt(10, 160).getAlpha(), 0);
    Set(108, 5.5f / 8.0f);
    image = Paint();
    // Bar right edge 16 + 240 + 1 + 47 = 304: the trail starts at 304 - 240 = 64.
    EXPECT_EQ(image.getPixelAt(60, 160), background);
    EXPECT_NE(image.getPixelAt(70, 160), background);
}

TEST_F(StepSequencerTest, DrawingWithTheMouse)
{
    StepSequencer& sequencer = Make();
    RecordingListener listener("l");
    sequencer.AddListener(&listener);

    // A press in the header row or the label margin does nothing at all.
    sequencer.mouseDown(MakeMouseEvent(&sequencer, static_cast<float>(StepX(1)), 20));
    sequencer.mouseDown(MakeMouseEvent(&sequencer, 10, 100));
    EXPECT_TRUE(listener.mJournal.empty());
    EXPECT_FLOAT_EQ(Value(101), 0.5f);

    // Draw: the pointer step takes the pointer value; right of the last column is the last step.
    sequencer.mouseDown(MakeMouseEvent(&sequencer, static_cast<float>(StepX(1)), static_cast<float>(ValueY(0.75f))));
    EXPECT_NEAR(Value(101), 0.75f, 0.01f);
    EXPECT_EQ(listener.mJournal.front(), "clicked seq");
    sequencer.mouseDrag(MakeDragEvent(&sequencer, 0, 0, 399, static_cast<float>(ValueY(1.0f))));
    EXPECT_FLOAT_EQ(Value(107), 1.0f);
    sequencer.mouseDrag(MakeDragEvent(&sequencer, 0, 0, static_cast<float>(StepX(2)), 300));
    EXPECT_FLOAT_EQ(Value(102), 0.0f) << "below the bottom";
    sequencer.mouseDrag(MakeDragEvent(&sequencer, 0, 0, static_cast<float>(StepX(3)), 10));
    EXPECT_FLOAT_EQ(Value(103), 0.5f) << "above the grid: nothing";
    sequencer.mouseUp(MakeMouseEvent(&sequencer, 0, 0));
    EXPECT_FLOAT_EQ(sequencer.GetStepValue(2), 0.0f);
    sequencer.RemoveListener(&listener); // the sequencer outlives this listener
}

TEST_F(StepSequencerTest, TheLineToolDrawsBetweenPressAndPointer)
{
    StepSequencer& sequencer = Make();
    sequencer.SelectCurrentTool(StepSequencer::kToolLine);
    const float y02 = 28.0f + 172.0f * 0.8f;
    sequencer.mouseDown(MakeMouseEvent(&sequencer, static_cast<float>(StepX(2)), y02));
    EXPECT_NEAR(Value(102), 0.2f, 0.005f) << "same step: the pointer value";
    sequencer.mouseDrag(MakeDragEvent(&sequencer, 0, 0, static_cast<float>(StepX(6)), 28));
    const float expected[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(Value(102 + k), expected[k], 0.005f) << k;
    // Leftwards from the press works the same way.
    sequencer.mouseDrag(MakeDragEvent(&sequencer, 0, 0, static_cast<float>(StepX(0)), 200));
    EXPECT_NEAR(Value(100), 0.0f, 0.005f);
    EXPECT_NEAR(Value(101), 0.1f, 0.005f);
    EXPECT_NEAR(Value(102), 0.2f, 0.005f);
    sequencer.mouseUp(MakeMouseEvent(&sequencer, 0, 0));
}

TEST_F(StepSequencerTest, OneShotToolsApplyAtOnceAndThenTheMouseEditsNothing)
{
    StepSequencer& sequencer = Make();
    Brivant::JuceBrivantLib::DeclarativeUI::SignalSlotInfo slot;
    ASSERT_TRUE(sequencer.GetSlot(StepSequencer::kSelectCurrentToolSlot, slot));
    const auto select = boost::any_cast<std::function<void(int)>>(slot.value);

    select(StepSequencer::kToolRandomise);
    bool changed = false;
    for (uint32_t i = 0; i < kSteps; ++i)
    {
        EXPECT_GE(Value(100 + i), 0.0f);
        EXPECT_LT(Value(100 + i), 1.0f);
        changed = changed || Value(100 + i) != 0.5f;
    }
    EXPECT_TRUE(changed);
    const float before = Value(101);
    sequencer.mouseDown(MakeMouseEvent(&sequencer, static_cast<float>(StepX(1)), 60));
    EXPECT_FLOAT_EQ(Value(101), before);
    sequencer.mouseUp(MakeMouseEvent(&sequencer, 0, 0));

    select(StepSequencer::kToolResetAll);
    for (uint32_t i = 0; i < kSteps; ++i)
        EXPECT_FLOAT_EQ(Value(100 + i), 0.5f);

    Set(104, 0.9f);
    select(StepSequencer::kToolResetStep);
    sequencer.mouseDown(MakeMouseEvent(&sequencer, static_cast<float>(StepX(4)), 60));
    EXPECT_FLOAT_EQ(Value(104), 0.5f);
    sequencer.mouseUp(MakeMouseEvent(&sequencer, 0, 0));
    EXPECT_EQ(sequencer.GetCurrentTool(), StepSequencer::kToolResetStep);
}

TEST_F(StepSequencerTest, ADisabledSequencerIgnoresTheMouse)
{
    StepSequencer& sequencer = Make();
    sequencer.setEnabled(false);
    sequencer.mouseDown(MakeMouseEvent(&sequencer, static_cast<float>(StepX(1)), 60));
    sequencer.mouseDrag(MakeDragEvent(&sequencer, 0, 0, static_cast<float>(StepX(2)), 60));
    EXPECT_FLOAT_EQ(Value(101), 0.5f);
    EXPECT_FLOAT_EQ(Value(102), 0.5f);
}

TEST_F(StepSequencerTest, BuiltFromItsTagWithStyleFallback)
{
    std::string params;
    for (int i = 0; i < 3 * kSteps + 2; ++i)
        params += R"(<multiple_params param="Seq)" + std::to_string(i) + R"("/>)";
    ASSERT_TRUE(Build(R"(<rootnode><predefined-styles><predefined-style title="seqstyle" max-step="8" off-color="ffff0000"/></predefined-styles>
        <components x="0" y="0" w="400" h="200">
        <step-sequencer title="seq" x="0" y="0" w="400" h="200" predefined-style="seqstyle">)" +
                      params + "</step-sequencer></components></rootnode>"));
    auto* sequencer = dynamic_cast<StepSequencer*>(Find("seq"));
    ASSERT_NE(sequencer, nullptr);
    EXPECT_EQ(sequencer->GetStepCount(), 8);

    Brivant::Testing::LogCapture log;
    EXPECT_FALSE(Build(R"(<rootnode><components x="0" y="0" w="400" h="200">
        <step-sequencer title="seq2" x="0" y="0" w="400" h="200" param="Seq0"/></components></rootnode>)"));
    EXPECT_TRUE(log.Contains("Attribute (max-step) required not defined"));
}
} // namespace

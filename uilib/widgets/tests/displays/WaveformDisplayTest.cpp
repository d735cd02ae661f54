/*
 * Tests a display that draws one cycle of a waveform chosen by parameter 300 and, for the square,
 * shifted by parameter 301. Set changes a parameter, after which GenerateShape gives the samples
 * from -1 to 1 and ComputeColumnYs the rows they are drawn at. The mCentered flag changes how the
 * cycle is laid out and is read at each call, so a test can flip it without a new display. The
 * last test builds displays from XML instead of with Make.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "ui_testsupport/XmlFragment.h"
#include "displays/WaveformDisplay.h"

namespace
{
using Brivant::JuceBrivantLib::WaveformDisplay;
using Brivant::Testing::ThrownMessage;

/** "WaveForm" (300) and "Phase" (301) bound to a 100 x 100 display. */
class WaveformDisplays : public Brivant::Testing::BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        Register(300, "WaveForm", 0.0f);
        Register(301, "Phase", 0.0f);
        Register(302, "Other", 0.0f);
    }
    std::unique_ptr<WaveformDisplay> Make(bool centered = true)
    {
        auto display = std::make_unique<WaveformDisplay>("wave", &mGenerator, std::vector<uint32_t>{300, 301, 302},
                                                         std::vector<std::string>{"WaveForm", "Phase", "Other"});
        display->mCentered = centered;
        display->setSize(100, 100);
        display->UpdateAfterChildrenLoading();
        return display;
    }
    // The tests read the display directly after this call, so the new value must have reached it
    // by the time the call returns.
    static void Set(uint32_t id, float value) { Descriptors::getInstance()->SetParameterValue(id, value, true); }
    /** The y of column i of the wave. */
    static float PathY(const WaveformDisplay& display, int column)
    {
        return static_cast<float>(display.ComputeColumnYs().at(static_cast<size_t>(column)));
    }
};

TEST_F(WaveformDisplays, ShapesAndTheirCentering)
{
    auto display = Make();
    std::vector<float> sine = display->GenerateShape(100);
    ASSERT_EQ(sine.size(), 100u);
    EXPECT_NEAR(sine[0], 0.0f, 1e-6f);
    EXPECT_GT(sine[10], 0.0f);
    EXPECT_EQ(PathY(*display, 0), 50.0f) << "sample 0 on the axis";
    EXPECT_GT(PathY(*display, 25), 90.0f) << "positive values are drawn downward";

    display->mCentered = false;
    EXPECT_LT(display->GenerateShape(100)[10], 0.0f) << "mirrored";

    // The shape index is the value times 4, cut to a whole number: 0.25 gives 1, 0.6 gives 2 (from
    // 2.4), 0.99 gives 3 (from 3.96) and 1.0 gives 4.
    Set(300, 0.25f);
    display->mCentered = true;
    std::vector<float> triangle = display->GenerateShape(100);
    EXPECT_FLOAT_EQ(triangle[0], -1.0f);
    EXPECT_FLOAT_EQ(triangle[50], 1.0f);
    // At this height a row is 50 + 45 * value, so -1 lands on 5 and 1 on 95, which leaves 5 pixels
    // free at both edges.
    EXPECT_EQ(PathY(*display, 0), 5.0f);
    EXPECT_EQ(PathY(*display, 50), 95.0f);
    display->mCentered = false;
    EXPECT_FLOAT_EQ(display->GenerateShape(100)[0], 1.0f);

    Set(300, 0.6f);
    EXPECT_EQ(display->GetShape(), WaveformDisplay::kSawUp);
    display->mCentered = true;
    std::vector<float> ramp = display->GenerateShape(100);
    EXPECT_FLOAT_EQ(ramp[0], 0.0f);
    // The centred ramp rises from 0 by 2 / 100 a sample: sample 49 is 0.98, and sample 50 would be
    // 1 and wraps to -1. Uncentred it starts at -1 and climbs to 0.98 without a jump.
    EXPECT_NEAR(ramp[49], 0.98f, 1e-5f);
    EXPECT_FLOAT_EQ(ramp[50], -1.0f);
    display->mCentered = false;
    ramp = display->GenerateShape(100);
    EXPECT_FLOAT_EQ(ramp[0], -1.0f);
    EXPECT_NEAR(ramp[99], 0.98f, 1e-5f);

    Set(300, 0.99f);
    EXPECT_EQ(display->GetShape(), WaveformDisplay::kSawDown);
    EXPECT_FLOAT_EQ(display->GenerateShape(100)[0], 1.0f);

    Set(300, 1.0f);
    Set(301, 0.25f);
    display->mCentered = true;
    std::vector<float> square = display->GenerateShape(100);
    for (int i : {0, 24, 75, 99})
        EXPECT_FLOAT_EQ(square[static_cast<size_t>(i)], 1.0f) << i;
    // The low part begins at 0.25 * 100 = 25 and lasts for half of the cycle, up to sample 74.
    for (int i : {25, 50, 74})
        EXPECT_FLOAT_EQ(square[static_cast<size_t>(i)], -1.0f) << i;

    Set(300, 1.5f);
    EXPECT_TRUE(display->GenerateShape(100).empty()) << "an index above 4 draws no wave";
    EXPECT_TRUE(display->BuildWavePath().isEmpty());
    Set(302, 0.7f);
    // The index 1.5 * 4 = 6 is kept as it is and not limited to the last shape.
    EXPECT_EQ(display->GetShape(), 6) << "another parameter changes nothing";

    // The generators append and leave earlier content in place. A count of 0 adds nothing, and a
    // count of 2 samples the square at 0 and 0.5 of the cycle, high and then low.
    std::vector<float> appended{9.0f};
    display->GenerateSine(appended, 0);
    display->GenerateSquare(appended, 2);
    EXPECT_EQ(appended, (std::vector<float>{9.0f, 1.0f, -1.0f}));
}

TEST_F(WaveformDisplays, WidthsFollowTheReferenceHeightAndEmptyWidthsDrawOnlyAxes)
{
    auto display = Make();
    display->setSize(100, 200);
    // The height is now twice the 100 pixels the display had when it was loaded, and the widths
    // follow that ratio.
    EXPECT_EQ(display->GetLineWidths(), std::make_pair(12.0f, 64.0f));
    EXPECT_EQ(WaveformDisplay::ValueToY(100, 1.0f, 2.0f), 75);

    display->mAxisColour = juce::Colours::white;
    display->setSize(0, 100);
    juce::Image image(juce::Image::ARGB, 10, 100, true);
    juce::Graphics g(image);
    // A display of width 0 has no columns, and drawing it must still get through.
    display->DrawComponent(g);
    EXPECT_TRUE(display->BuildWavePath().isEmpty());

    display->setSize(10, 100);
    display->DrawComponent(g);
    EXPECT_GT(image.getPixelAt(5, 10).getRed(), 100) << "vertical axis";
}

TEST_F(WaveformDisplays, Descriptions)
{
    EXPECT_EQ(ThrownMessage([&] {
                  WaveformDisplay("w", &mGenerator, {300, 301}, {"WaveForm"});
              }),
              "The lists of param id and param name must have the same size");
    // One bad display fails the whole build: the first one here has the same description as the
    // one that builds on its own below.
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="100" h="100">
        <waveformdisplay title="wave" x="0" y="0" w="100" h="100" wave-color="ff00ff00" centered="0"
                         axis-color="ff112233"><multiple_params param="WaveForm"/><multiple_params param="Phase"/>
        </waveformdisplay>
        <waveformdisplay title="bad" x="0" y="0" w="100" h="100" centered="yes" param="Phase"/>
        </components></rootnode>)") == false);
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="100" h="100">
        <waveformdisplay title="wave" x="0" y="0" w="100" h="100" wave-color="ff00ff00" centered="0"
                         axis-color="ff112233"><multiple_params param="WaveForm"/><multiple_params param="Phase"/>
        </waveformdisplay></components></rootnode>)"));
    auto* display = dynamic_cast<WaveformDisplay*>(Find("wave"));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetWaveColour(), juce::Colour(0xff00ff00u));
    EXPECT_EQ(display->GetAxisColour(), juce::Colour(0xff112233u));
    EXPECT_FALSE(display->IsCentered());
    EXPECT_EQ(display->GetReferenceHeight(), 100);
    Set(301, 0.5f);
    EXPECT_FLOAT_EQ(display->GetPhase(), 0.5f) << "parameters known by their names";
    Set(300, 0.3f);
    EXPECT_EQ(display->GetShape(), WaveformDisplay::kTriangle);
}
} // namespace

/*
 * Exercises a galaxy display bound to four parameters, X, Y, cosine and sine: its layout, the
 * trail of dot positions, the rotated labels and the XML reading. A test builds the screen with
 * the fixture's Make, pushes values through Set, then reads getters or counts pixels in a rendered
 * image. The tests call timerCallback by hand, so a tick stands for elapsed time without waiting.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "ui_testsupport/XmlFragment.h"
#include "displays/GalaxyScreen.h"

namespace
{
using Brivant::JuceBrivantLib::GalaxyScreen;
using Brivant::Testing::ThrownMessage;

// Cos 1 and Sin 0 mean no rotation. X and Y start at 0.5, and a move has to leave both of these
// values.
class GalaxyScreens : public Brivant::Testing::BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        Register(1, "X", 0.5f);
        Register(2, "Y", 0.5f);
        Register(3, "Cos", 1.0f);
        Register(4, "Sin", 0.0f);
    }
    std::unique_ptr<GalaxyScreen> Make()
    {
        auto screen = std::make_unique<GalaxyScreen>(
            "galaxy", std::make_pair(juce::Colours::black, juce::Colours::white), &mGenerator,
            std::vector<uint32_t>{1, 2, 3, 4});
        screen->setSize(400, 200);
        screen->UpdateAfterChildrenLoading();
        return screen;
    }
    // The tests read the screen straight after this call, so the new value has to reach it before
    // the call returns.
    static void Set(uint32_t id, float value) { Descriptors::getInstance()->SetParameterValue(id, value, true); }
    /** Pixels of the area drawn in the white axis colour over the black background. */
    static int Inked(const juce::Image& image, juce::Rectangle<int> area)
    {
        int count = 0;
        // getBottom and getRight are exclusive, so a 40 x 12 area visits exactly 480 pixels.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt(x, y).getRed() > 0)
                    ++count;
        return count;
    }
};

TEST_F(GalaxyScreens, TheSquareAreaIsCentredAndScaledByTheHeight)
{
    auto screen = Make();
    EXPECT_FLOAT_EQ(screen->GetMargin(), 8.0f);
    // At 400 x 200 the height decides: 200 - 2 * 8 = 184. The width left over is 400 - 184 = 216,
    // so half of it, 108, lies on either side.
    EXPECT_FLOAT_EQ(screen->GetAreaSize(), 184.0f);
    EXPECT_FLOAT_EQ(screen->GetAreaSlack() / 2.0f, 108.0f);
    EXPECT_FLOAT_EQ(screen->GetDotSize(), 2.0f);
    // The range -1 to 1 maps onto the indices 0 to 3 of a four-entry table, both ends included.
    EXPECT_EQ(GalaxyScreen::ValueToIndex(4, 1.0f), 3);
    EXPECT_EQ(GalaxyScreen::ValueToIndex(4, -1.0f), 0);
}

TEST_F(GalaxyScreens, TheDotMovesOnlyWhenBothCoordinatesChanged)
{
    auto screen = Make();
    EXPECT_FLOAT_EQ(screen->GetTrailX().back(), 0.0f) << "x and y still at their accepted values";
    Set(1, 1.0f);
    Set(2, 1.0f);
    // X = 1 is the right edge, 108 + 184 = 292, and Y = 1 is the top, at the margin of 8. The
    // newest point sits at the back of the trail.
    EXPECT_FLOAT_EQ(screen->GetTrailX().back(), 108.0f + 184.0f);
    EXPECT_FLOAT_EQ(screen->GetTrailY().back(), 8.0f);
    EXPECT_FLOAT_EQ(screen->GetTrailX()[GalaxyScreen::kTrailLength - 2], 0.0f);

    // x changes while y keeps its accepted value: no new point, but the collapse starts again.
    screen->timerCallback();
    Set(1, 0.0f);
    EXPECT_FLOAT_EQ(screen->GetTrailX().back(), 292.0f);
    EXPECT_EQ(screen->GetCountdown(), 50);
    EXPECT_TRUE(screen->isTimerRunning());
}

TEST_F(GalaxyScreens, TheTrailCollapsesIntoTheDotAndTheTimerStops)
{
    auto screen = Make();
    Set(1, 1.0f);
    Set(2, 1.0f);
    for (int tick = 0; tick < 50; ++tick)
        screen->timerCallback();
    EXPECT_TRUE(screen->isTimerRunning());
    for (float x : screen->GetTrailX())
        EXPECT_FLOAT_EQ(x, 292.0f);
    screen->timerCallback(); // the 51st tick
    EXPECT_FALSE(screen->isTimerRunning());
}

TEST_F(GalaxyScreens, LabelsFollowTheRotation)
{
    EXPECT_FLOAT_EQ(GalaxyScreen::LabelAngle(1.0f, 0.0f), 0.0f);
    // The angle runs against the sign of the sine and stays positive: sine 1 gives 1.5 pi, not 0.5
    // pi.
    EXPECT_NEAR(GalaxyScreen::LabelAngle(0.0f, 1.0f), 1.5f * 3.14159265f, 1e-5f);
    EXPECT_NEAR(GalaxyScreen::LabelAngle(0.0f, -1.0f), 0.5f * 3.14159265f, 1e-5f);

    // c = 1, s = 0: "lfo 1 +" on the right half of the horizontal axis, "lfo 2 +" running up the vertical one.
    auto screen = Make();
    screen->mForegroundColour = juce::Colours::white;
    // The image starts cleared, so a red value above 0 can come only from drawing.
    juce::Image image(juce::Image::ARGB, 400, 200, true);
    {
        juce::Graphics g(image);
        screen->DrawComponent(g);
    }
    EXPECT_GT(Inked(image, {258, 86, 40, 12}), 0) << "right of the centre, 56 px out";
    EXPECT_GT(Inked(image, {186, 10, 12, 34}), 0) << "above the centre";
    EXPECT_EQ(Inked(image, {120, 86, 40, 12}), 0) << "the left half holds only the short label";
}

TEST_F(GalaxyScreens, DescriptionsNeedFourParametersAndReadColours)
{
    EXPECT_EQ(ThrownMessage([&] {
                  GalaxyScreen("g", {}, &mGenerator, {1, 2, 3});
              }),
              "Galaxy screen - Wrong number of parameters");
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="400" h="200">
        <galaxy-screen title="galaxy" x="0" y="0" w="400" h="200" axis-color="ffff0000">
          <multiple_params param="X"/><multiple_params param="Y"/><multiple_params param="Cos"/><multiple_params param="Sin"/>
        </galaxy-screen></components></rootnode>)"));
    auto* screen = dynamic_cast<GalaxyScreen*>(Find("galaxy"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetAxisColour(), juce::Colour(0xffff0000u));
    // Without an attribute for it, the background stays fully transparent.
    EXPECT_EQ(screen->GetBackgroundColour(), juce::Colour(0x00000000u));
}
} // namespace

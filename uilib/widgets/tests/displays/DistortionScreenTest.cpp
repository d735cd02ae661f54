/*
 * Checks how a distortion screen turns a parameter value into a drive, the drive into a tanh curve
 * and the curve into pixels. DriveOf and CurveRow are tested as plain functions first; the
 * rendering test then uses CurveRow to find the pixel to probe.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "uiengine_testsupport/BuilderFixture.h"
#include "ui_testsupport/XmlFragment.h"
#include "displays/DistortionScreen.h"

namespace
{
using Brivant::JuceBrivantLib::DistortionScreen;

class DistortionScreens : public Brivant::Testing::BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        Register(1, "Drive", 0.0f);
    }
    static juce::Image Render(DistortionScreen& screen)
    {
        // The image starts transparent, so alpha 0 means nothing was painted there. The size is
        // kept at 1 px or more because a juce::Image needs a positive size and one test renders a
        // screen of zero width.
        juce::Image image(juce::Image::ARGB, std::max(screen.getWidth(), 1), std::max(screen.getHeight(), 1), true);
        juce::Graphics g(image);
        screen.DrawComponent(g);
        return image;
    }
};

TEST(DistortionDrives, TheTableIsInterpolated)
{
    // The drive is not linear in the value: a straight line from 1 to 6 would give 3.5 at 0.5, not
    // 2.6. Values outside 0 to 1 take the drive of the nearer end.
    const struct
    {
        float value;
        float drive;
    } cases[] = {{0.0f, 1.0f}, {0.05f, 1.1f}, {0.5f, 2.6f}, {0.95f, 5.725f}, {1.0f, 6.0f}, {3.0f, 6.0f}, {-0.2f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(DistortionScreen::DriveOf(c.value), c.drive, 1e-5f) << c.value;
}

TEST(DistortionDrives, TheCurveFallsFromBottomLeftToTopRightThroughTheMiddle)
{
    // m = 200 - trunc(1.4) = 199, t = 1.4.
    EXPECT_EQ(DistortionScreen::CurveRow(100, 200, 200, 1.0f), static_cast<int>(199 * 0.5 + 1.4));
    // At the left edge tanh receives the full drive: (0.7616 + 1) * 99.5 + 1.4 = 176.7, cut to
    // 176. Rows count downwards, so a larger row is lower on the screen.
    EXPECT_EQ(DistortionScreen::CurveRow(0, 200, 200, 1.0f), static_cast<int>((std::tanh(1.0) + 1.0) * 199 * 0.5 + 1.4f));
    EXPECT_GT(DistortionScreen::CurveRow(0, 200, 200, 6.0f), 198);
    EXPECT_LT(DistortionScreen::CurveRow(199, 200, 200, 6.0f), 3);
}

TEST_F(DistortionScreens, TheValueFollowsTheParameterAndColoursComeFromTheDescription)
{
    DistortionScreen::SDistortionScreenAttribute colours;
    colours.backgroundColour = juce::Colours::blue;
    colours.curveColour = juce::Colours::white;
    DistortionScreen screen("distortion", colours, &mGenerator, 1);
    screen.setSize(200, 100);
    Descriptors::getInstance()->SetParameterValue(1, 0.5f, true);
    EXPECT_FLOAT_EQ(screen.GetValue(), 0.5f);
    const juce::Image image = Render(screen);
    EXPECT_EQ(image.getPixelAt(10, 10), juce::Colours::blue);
    EXPECT_EQ(image.getPixelAt(99, 10).getAlpha(), 0) << "the cross through the centre stays unpainted";
    EXPECT_EQ(image.getPixelAt(10, 49).getAlpha(), 0);
    // 2.6 is the drive for the value 0.5 set above. The blue background has no red, so a red level
    // over 128 comes from the white curve.
    EXPECT_GT(image.getPixelAt(100, DistortionScreen::CurveRow(100, 200, 100, 2.6f)).getRed(), 128);

    // Without colour attributes nothing visible is drawn; a zero width draws no curve at all.
    DistortionScreen plain("plain", {}, &mGenerator, 1);
    plain.setSize(200, 100);
    const juce::Image empty = Render(plain);
    for (int x = 0; x < 200; x += 7)
        for (int y = 0; y < 100; y += 7)
            ASSERT_EQ(empty.getPixelAt(x, y).getAlpha(), 0);
    plain.setSize(0, 100);
    Render(plain);
}

TEST_F(DistortionScreens, TheTagReadsColoursWithTheStyleFallback)
{
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="200" h="100">
        <distortion-screen title="dist" x="0" y="0" w="200" h="100" param="Drive" curve-color="ff00ff00"/>
        </components></rootnode>)"));
    auto* screen = dynamic_cast<DistortionScreen*>(Find("dist"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetColours().curveColour, juce::Colour(0xff00ff00u));
    // The tag gives no background colour, which leaves it fully transparent.
    EXPECT_EQ(screen->GetColours().backgroundColour, juce::Colour(0x00000000u));
}
} // namespace

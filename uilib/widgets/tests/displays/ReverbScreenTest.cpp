/*
 * Exercises a display that draws a room as a box with a front and a back face, driven by a size
 * and an opacity parameter. The geometry is tested directly through the static ComputeFaces, while
 * the colour and fill are tested by painting a screen and reading single pixels. Set values go
 * through the shared Descriptors instance and are expected to show in the screen at once. The last
 * test covers XML reading and a wrong parameter count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "ui_testsupport/XmlFragment.h"
#include "description/BuildContext.h"
#include "ui_testsupport/PanelTestPictures.h"
#include "displays/ReverbScreen.h"

namespace
{
using Brivant::JuceBrivantLib::ReverbScreen;
using Brivant::Testing::ThrownMessage;

// Both parameters start at 0, so a new screen shows the smallest box with no fill.
class ReverbScreens : public Brivant::Testing::BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        Register(500, "ROOM_SIZE", 0.0f);
        Register(501, "ROOM_FILL", 0.0f);
    }
    std::unique_ptr<ReverbScreen> Make(juce::Colour colour = juce::Colour(0xff808080u))
    {
        auto screen = std::make_unique<ReverbScreen>("room", colour, &mGenerator, std::vector<uint32_t>{500, 501});
        // This size matches the one passed to ComputeFaces, so its rectangles can be used to
        // choose pixels in the painted tests.
        screen->setSize(200, 100);
        return screen;
    }
};

TEST_F(ReverbScreens, TheBoxGrowsWithTheSize)
{
    const ReverbScreen::Faces small = ReverbScreen::ComputeFaces(200, 100, 0.0f);
    // At size 0 the front face is half as wide and high as at size 1: 90 x 45 against 180 x 90.
    EXPECT_EQ(small.front, juce::Rectangle<int>(50, 30, 90, 45));
    EXPECT_EQ(small.back, juce::Rectangle<int>(69, 25, 81, 40));
    const ReverbScreen::Faces whole = ReverbScreen::ComputeFaces(200, 100, 1.0f);
    EXPECT_EQ(whole.front, juce::Rectangle<int>(0, 10, 180, 90));
    EXPECT_EQ(whole.back.getY(), 0);
    // At size 1 the two faces together span the whole 200 x 100 area. The tolerance of one pixel
    // allows for whole-number rounding.
    EXPECT_NEAR(whole.back.getRight(), 200, 1);

    auto screen = Make();
    Descriptors::getInstance()->SetParameterValue(500, 1.0f, true);
    Descriptors::getInstance()->SetParameterValue(501, 0.25f, true);
    EXPECT_FLOAT_EQ(screen->GetSize(), 1.0f);
    EXPECT_FLOAT_EQ(screen->GetOpacity(), 0.25f);
}

TEST_F(ReverbScreens, TheFillFollowsTheOpacityAndTheOutlineTheColour)
{
    auto screen = Make();
    const juce::Image empty = Brivant::Testing::Paint(*screen);
    // (60, 50) lies inside the front face but left of the back face, which starts at x = 69, so no
    // vertical edge crosses it.
    EXPECT_EQ(empty.getPixelAt(60, 50).getAlpha(), 0) << "opacity 0: outlines only";
    EXPECT_GT(empty.getPixelAt(50, 50).getAlpha(), 100) << "the front's left edge";
    EXPECT_NEAR(empty.getPixelAt(50, 50).getRed(), 0x80, 2) << "grey";
    EXPECT_EQ(empty.getPixelAt(10, 10).getAlpha(), 0) << "outside the box";

    Descriptors::getInstance()->SetParameterValue(501, 1.0f, true);
    const juce::Image filled = Brivant::Testing::Paint(*screen);
    // Full opacity still gives half alpha, 255 / 2 or about 128, so the lines behind stay visible.
    EXPECT_NEAR(filled.getPixelAt(60, 50).getAlpha(), 128, 2) << "opacity 1 fills at half alpha";
}

TEST_F(ReverbScreens, DescriptionsAndTheirErrors)
{
    Brivant::JuceBrivantLib::DeclarativeUI::BuildContext context;
    Brivant::Testing::XmlFragment none("<reverb-screen/>");
    // Without a colour attribute the result is the same grey that Make uses by default.
    EXPECT_EQ(ReverbScreen::ReadAttributes(none.Root(), context), juce::Colour(0xff808080u));
    Brivant::Testing::XmlFragment red(R"(<reverb-screen color="ffff0000"/>)");
    EXPECT_EQ(ReverbScreen::ReadAttributes(red.Root(), context), juce::Colour(0xffff0000u));
    EXPECT_EQ(ThrownMessage([&] { ReverbScreen("r", juce::Colours::red, &mGenerator, {500}); }),
              "Reverb screen - Wrong number of parameters");

    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="200" h="100">
        <reverb-screen title="room" x="0" y="0" w="200" h="100">
          <multiple_params param="ROOM_SIZE"/><multiple_params param="ROOM_FILL"/></reverb-screen>
        </components></rootnode>)"));
    auto* built = dynamic_cast<ReverbScreen*>(Find("room"));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->GetColour(), juce::Colour(0xff808080u));
}
} // namespace

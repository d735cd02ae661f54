#include <gtest/gtest.h>

#include <memory>

#include "uiengine_testsupport/BuilderFixture.h"
#include "guitest/GuiTestEnvironment.h"
#include "logcapture/LogCapture.h"
#include "ui_testsupport/PanelTestPictures.h"
#include "panelcontrols/VuMeter.h"

namespace
{
using Brivant::JuceBrivantLib::VuMeter;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;

const juce::Colour kBar(0xff10e010u);

class VuMeters : public BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        Register(1, "Level", 0.0f);
    }
    VuMeter* BuildMeter(const std::string& attributes, int w = 10, int h = 100)
    {
        if (!Build(R"(<rootnode><constants><double name="FALL" value="400"/></constants><components x="0" y="0" w="300" h="200">
            <vumeter title="m" x="0" y="0" w=")" + std::to_string(w) + "\" h=\"" + std::to_string(h) +
                   R"(" param="Level" bg-color="ff10e010" )" + attributes + R"(/></components></rootnode>)"))
            return nullptr;
        return dynamic_cast<VuMeter*>(Find("m"));
    }
    static void Set(float value) { Descriptors::getInstance()->SetParameterValue(1, value, true); }
    /** Number of bar-coloured pixels down the column x (or along the row y for a horizontal meter). */
    static int Filled(const juce::Image& image, bool vertical, int at)
    {
        int count = 0;
        for (int i = 0; i < (vertical ? image.getHeight() : image.getWidth()); ++i)
            count += (vertical ? image.getPixelAt(at, i) : image.getPixelAt(i, at)) == kBar ? 1 : 0;
        return count;
    }
};

TEST_F(VuMeters, AmplitudesMapToThePiecewiseDecibelScale)
{
    const struct
    {
        float value;
        float position;
    } cases[] = {{1.0f, 1.0f},     {0.1f, 0.5f},         {0.031622775f, 0.3f}, {0.01f, 0.15f},     {0.0031622776f, 0.075f},
                 {0.001f, 0.05f},  {0.00031622776f, 0.0f}, {0.0001f, 0.0f},     {0.0f, 0.0f},       {-1.0f, 0.0f},
                 {10.0f, 1.5f},    {0.5f, 0.5f * std::log10(0.5f) + 1.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(VuMeter::LevelToPosition(c.value), c.position, 2e-6f) << c.value;
}

TEST_F(VuMeters, PlainMeterFollowsEveryChange)
{
    VuMeter* meter = BuildMeter(R"(go-back-to-zero="0")");
    ASSERT_NE(meter, nullptr);
    EXPECT_FALSE(meter->isTimerRunning());
    Set(0.1f);
    EXPECT_FLOAT_EQ(meter->GetLevel(), 0.5f);
    juce::Image image = Brivant::Testing::Paint(*meter);
    EXPECT_EQ(Filled(image, true, 5), 50) << "the lower half";
    EXPECT_EQ(image.getPixelAt(5, 99), kBar);
    Set(4.0f);
    EXPECT_GT(meter->GetLevel(), 1.0f);
    EXPECT_EQ(Filled(Brivant::Testing::Paint(*meter), true, 5), 100) << "clamped only when painted";
}

TEST_F(VuMeters, HorizontalBarGrowsToTheRight)
{
    VuMeter* meter = BuildMeter(R"(go-back-to-zero="0" horizontal="1")", 200, 10);
    ASSERT_NE(meter, nullptr);
    for (const float value : {0.1f, 0.01f, 1.0f})
    {
        Set(value);
        const juce::Image image = Brivant::Testing::Paint(*meter);
        EXPECT_EQ(Filled(image, false, 5), static_cast<int>(VuMeter::LevelToPosition(value) * 200.0f)) << value;
        EXPECT_EQ(image.getPixelAt(0, 5), kBar);
    }
}

TEST_F(VuMeters, GoBackToZeroRisesAtOnceAndFallsLinearly)
{
    VuMeter* meter = BuildMeter("time-to-zero=\"FALL\"");
    ASSERT_NE(meter, nullptr);
    EXPECT_TRUE(meter->GoesBackToZero());
    EXPECT_EQ(meter->getTimerInterval(), 40);
    EXPECT_EQ(meter->GetFallTicks(), 10);
    Set(1.0f);
    EXPECT_FLOAT_EQ(meter->GetLevel(), 0.0f) << "changes are only sampled";
    meter->timerCallback();
    EXPECT_NEAR(meter->GetLevel(), 0.9f, 1e-6f);
    Set(0.0f);
    for (int tick = 2; tick <= 9; ++tick)
    {
        meter->timerCallback();
        EXPECT_NEAR(meter->GetLevel(), 1.0f - 0.1f * static_cast<float>(tick), 1e-5f) << tick;
    }
    meter->timerCallback();
    EXPECT_NEAR(meter->GetLevel(), 0.0f, 1e-5f) << "zero at the tenth tick";
    meter->timerCallback();
    EXPECT_EQ(meter->GetLevel(), 0.0f);
    EXPECT_LT(meter->GetCountdown(), 0) << "at rest";

    Set(1.0f);
    for (int tick = 0; tick < 5; ++tick)
        meter->timerCallback();
    EXPECT_NEAR(meter->GetLevel(), 0.9f, 1e-6f) << "a value held at 1 keeps the bar at 0.9";
}

TEST_F(VuMeters, ShortTimeToZeroFallsWithinTheRisingTick)
{
    VuMeter* meter = BuildMeter(R"(time-to-zero="30")");
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->GetFallTicks(), 0);
    Set(0.1f);
    meter->timerCallback();
    EXPECT_EQ(meter->GetLevel(), 0.0f);
    meter->timerCallback();
    EXPECT_EQ(meter->GetLevel(), 0.0f);
}

TEST_F(VuMeters, PeakMarkerHoldsThenFalls)
{
    VuMeter* meter = BuildMeter(R"(show-peak="1")");
    ASSERT_NE(meter, nullptr);
    EXPECT_TRUE(meter->ShowsPeak());
    EXPECT_FALSE(meter->GoesBackToZero());
    EXPECT_TRUE(meter->isTimerRunning());
    Set(1.0f);
    EXPECT_FLOAT_EQ(meter->GetPeak(), 1.0f);
    EXPECT_EQ(meter->GetCountdown(), 20) << "10 hold ticks and 10 fall ticks";
    Set(0.1f);
    EXPECT_FLOAT_EQ(meter->GetLevel(), 0.5f) << "the bar follows the value";
    for (int tick = 1; tick <= 9; ++tick)
    {
        meter->timerCallback();
        EXPECT_FLOAT_EQ(meter->GetPeak(), 1.0f) << tick;
    }
    meter->timerCallback();
    EXPECT_NEAR(meter->GetPeak(), 0.95f, 1e-6f) << "first fall step on the tenth tick";
    for (int tick = 11; tick <= 19; ++tick)
        meter->timerCallback();
    EXPECT_NEAR(meter->GetPeak(), 0.5f, 1e-5f) << "at the level after the fall ticks";
    Set(0.01f);
    for (int tick = 0; tick < 40; ++tick)
        meter->timerCallback();
    EXPECT_NEAR(meter->GetPeak(), meter->GetLevel(), 0.02f) << "keeps closing on the level";

    const juce::Image image = Brivant::Testing::Paint(*meter);
    EXPECT_EQ(image.getPixelAt(5, 99), kBar);
}

TEST_F(VuMeters, ForegroundPictureShowsItsMatchingPart)
{
    juce::Image picture(juce::Image::ARGB, 10, 100, true);
    {
        juce::Graphics g(picture);
        g.setColour(juce::Colour(0xffff0000u));
        g.fillRect(0, 0, 10, 50);
        g.setColour(juce::Colour(0xff0000ffu));
        g.fillRect(0, 50, 10, 50);
    }
    const std::string path = Brivant::Testing::WritePicture(mFolder, "meter.png", picture);
    VuMeter* meter = BuildMeter("go-back-to-zero=\"0\" fg-image=\"" + path + "\"", 10, 200);
    ASSERT_NE(meter, nullptr);
    Set(0.031622775f); // position 0.3: the lower 60 pixels
    const juce::Image image = Brivant::Testing::Paint(*meter);
    EXPECT_EQ(image.getPixelAt(5, 199), juce::Colour(0xff0000ffu));
    EXPECT_EQ(image.getPixelAt(5, 141), juce::Colour(0xff0000ffu));
    EXPECT_EQ(image.getPixelAt(5, 139), kBar) << "above the bar the background of the ordinary painting";
}

TEST_F(VuMeters, DescriptionRules)
{
    const struct
    {
        const char* attributes;
        bool builds;
        const char* message;
    } cases[] = {
        {R"(show-peak="1" go-back-to-zero="1")", false, "vumeter: go-back-to-zero and show-peak are exclusive."},
        {R"(show-peak="0" go-back-to-zero="0")", true, ""},
        {R"(horizontal="2")", false, "Invalid argument for attribute horizontal in node vumeter: required 0 or 1"},
        {R"(fg-image="nowhere.png")", false, "Can't find image nowhere.png for vumeter m"},
        {R"(time-to-zero="4$0")", false, "Unknown character in expression "},
    };
    for (const auto& c : cases)
    {
        TearDown();
        SetUp();
        LogCapture log({"gui"});
        VuMeter* meter = BuildMeter(c.attributes);
        EXPECT_EQ(meter != nullptr, c.builds) << c.attributes;
        if (!c.builds)
        {
            EXPECT_TRUE(log.Contains(c.message)) << c.attributes;
        }
    }
    TearDown();
    SetUp();
    VuMeter* plain = BuildMeter(R"(show-peak="0" time-show-peak="100")");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->ShowsPeak());
    EXPECT_FALSE(plain->GoesBackToZero()) << "any show-peak switches going back off";
    EXPECT_FALSE(plain->isTimerRunning());
    EXPECT_EQ(plain->GetHoldTicks(), 2);
}
} // namespace

/*
 * Checks the curve that an additive display derives from bound amplitude and phase parameters, and
 * the animation that grows it. Tests write values through Set; ComputeSamples sums the sine
 * partials, and ComputeColumnYs scales that sum to pixel rows around the centre line. The
 * animation is advanced by calling timerCallback directly, so no test waits for real time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/SlotCall.h"
#include "displays/AdditiveWaveformDisplay.h"

namespace
{
using Brivant::JuceBrivantLib::AdditiveWaveformDisplay;

/** Amplitudes A1 ... A24 (400 ...) and phases F1 ... F24 (424 ...) on a 102 x 100 display. */
class AdditiveWaveformDisplays : public Brivant::Testing::BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        for (uint32_t k = 0; k < 24; ++k)
        {
            Register(400 + k, "A" + std::to_string(k + 1), 0.0f);
            Register(424 + k, "F" + std::to_string(k + 1), 0.0f);
        }
        // The order is the binding: positions 0 to 23 are amplitudes and 24 to 47 phases, so id
        // 430 at position 30 is read back as GetPhase(6).
        for (uint32_t i = 0; i < 48; ++i)
            mIds.push_back(400 + i);
    }
    std::unique_ptr<AdditiveWaveformDisplay> Make()
    {
        auto display = std::make_unique<AdditiveWaveformDisplay>("additive", &mGenerator, mIds);
        display->setSize(102, 100);
        display->UpdateAfterChildrenLoading();
        return display;
    }
    static void Set(uint32_t id, float value) { Descriptors::getInstance()->SetParameterValue(id, value, true); }
    /** The y of every column of the curve. */
    static std::vector<int> PathYs(const AdditiveWaveformDisplay& display) { return display.ComputeColumnYs(); }
    std::vector<uint32_t> mIds;
};

TEST_F(AdditiveWaveformDisplays, SumsArePeakNormalisedAroundTheCentreLine)
{
    auto display = Make();
    // All amplitudes are 0 here, so there is no peak to scale by, and every row must still be 50.
    std::vector<int> ys = PathYs(*display);
    ASSERT_EQ(ys.size(), 102u);
    EXPECT_TRUE(std::all_of(ys.begin(), ys.end(), [](int y) { return y == 50; })) << "flat on the centre line";

    // One sine period over W - L = 100 columns, within R = 48 pixels of the centre.
    Set(400, 1.0f);
    std::vector<float> samples = display->ComputeSamples();
    EXPECT_NEAR(samples[25], 1.0f, 1e-6f);
    EXPECT_NEAR(samples[100], 0.0f, 1e-5f);
    ys = PathYs(*display);
    EXPECT_EQ(ys[25], 98) << "positive sums below the centre line";
    EXPECT_EQ(ys[75], 2);

    // Partials 1 and 2 peak near 1.76 and are scaled to R.
    Set(401, 1.0f);
    samples = display->ComputeSamples();
    const float peak = *std::max_element(samples.begin(), samples.end());
    EXPECT_NEAR(peak, 1.76f, 0.01f);
    // The samples keep their raw peak of 1.76; the scaling happens in the rows, where the peak
    // lands on 50 + 48 = 98.
    ys = PathYs(*display);
    EXPECT_EQ(*std::max_element(ys.begin(), ys.end()), 98);

    // A quarter-cycle phase turns the sine into a cosine; position 30 is the phase of partial 7.
    Set(401, 0.0f);
    Set(424, 0.25f);
    EXPECT_NEAR(display->ComputeSamples()[0], 1.0f, 1e-6f);
    Set(430, 0.5f);
    EXPECT_FLOAT_EQ(display->GetPhase(6), 0.5f);

    // Twice the height: lines 4 pixels thick and R = 96.
    display->setSize(102, 200);
    EXPECT_FLOAT_EQ(display->GetLineThickness(), 4.0f);
}

TEST_F(AdditiveWaveformDisplays, AnimationGrowsInElevenTicks)
{
    auto display = Make();
    Set(400, 1.0f);
    ASSERT_TRUE(Brivant::Testing::CallVoidSlot(*display, "Animate"));
    EXPECT_FLOAT_EQ(display->GetAnimationScale(), 1.0f) << "unchanged until the first tick";
    EXPECT_TRUE(display->isTimerRunning());
    // The first tick sets the scale to 0, nine more follow the table below, and the eleventh ends
    // at 1.
    display->timerCallback();
    EXPECT_FLOAT_EQ(display->GetAnimationScale(), 0.0f);
    EXPECT_EQ(PathYs(*display)[25], 50) << "flat at scale 0";
    Brivant::Testing::CallVoidSlot(*display, "Animate");
    EXPECT_EQ(display->GetAnimationStep(), 1) << "a running animation is not restarted";
    // The steps follow t = 0.1 to 0.9 as 8 * t^4 up to the middle and mirrored after it: t = 0.3
    // gives 0.0648 and t = 0.7 gives 1 - 0.0648 = 0.9352.
    const float expected[] = {0.0008f, 0.0128f, 0.0648f, 0.2048f, 0.5f, 0.7952f, 0.9352f, 0.9872f, 0.9992f};
    for (float scale : expected)
    {
        display->timerCallback();
        EXPECT_NEAR(display->GetAnimationScale(), scale, 1e-5f);
    }
    EXPECT_TRUE(display->isTimerRunning());
    display->timerCallback();
    EXPECT_FLOAT_EQ(display->GetAnimationScale(), 1.0f);
    EXPECT_FALSE(display->isTimerRunning());
}

TEST_F(AdditiveWaveformDisplays, BindingsShorterOrLongerThanTheLayout)
{
    Register(999, "EXTRA", 0.0f);
    std::vector<uint32_t> ids = mIds;
    ids.push_back(999);
    // The 49th id has no place in the layout of 48; the value set for it next must simply be
    // tolerated.
    AdditiveWaveformDisplay longer("long", &mGenerator, ids);
    Set(999, 1.0f);
    // Two ids reach only the first two amplitudes, so the phases stay at 0.
    AdditiveWaveformDisplay shorter("short", &mGenerator, std::vector<uint32_t>{400, 401});
    Set(401, 0.5f);
    EXPECT_FLOAT_EQ(shorter.GetAmplitude(1), 0.5f);
    EXPECT_FLOAT_EQ(shorter.GetPhase(0), 0.0f);
    shorter.setSize(0, 100);
    EXPECT_TRUE(shorter.ComputeSamples().empty());
    // The image has a width of its own because the component has none; drawing must cope with an
    // empty sample list.
    juce::Image image(juce::Image::ARGB, 10, 100, true);
    juce::Graphics g(image);
    shorter.DrawComponent(g);

    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="100" h="100">
        <AdditiveWaveformDisplay title="additive" x="0" y="0" w="100" h="100">
          <multiple_params param="A1"/><multiple_params param="A2"/></AdditiveWaveformDisplay>
        </components></rootnode>)"));
    EXPECT_NE(dynamic_cast<AdditiveWaveformDisplay*>(Find("additive")), nullptr);
}
} // namespace

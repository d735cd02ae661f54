/*
 * Exercises a four-band parametric EQ display: response curve, value mappings, grid labels, mouse
 * editing, pin images and XML attributes. The fixture registers fourteen parameters with
 * consecutive ids and hands them to the EQ in that order, so a parameter's position decides its
 * band and role. Data is tested both ways: Set changes a parameter and the curve or pins are read
 * back, while simulated mouse events move a pin and Get reads what the EQ wrote. Paths and pixels
 * are checked against a fixed component size.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "ui_testsupport/XmlFragment.h"
#include "description/BuildContext.h"
#include "ui_testsupport/PanelTestPictures.h"
#include "displays/ParamEQ.h"

namespace
{
using Brivant::JuceBrivantLib::ParamEQ;
using Brivant::JuceBrivantLib::ParamEQAttributes;
using Brivant::Testing::ThrownMessage;

// The ids are consecutive from here, so id = kFirstId + position, which is what Set and Get rely
// on.
constexpr uint32_t kFirstId = 300;
// Positions of the bound parameters.
constexpr uint32_t kFreq[4] = {0, 3, 7, 11};
// Entry b belongs to band b, counted from 0. The outer bands take three positions (frequency,
// gain, on) and the two bells take four, with a Q before the on switch, so the steps are uneven:
// 1, 4, 8, 12.
constexpr uint32_t kGain[4] = {1, 4, 8, 12};
constexpr uint32_t kOn[4] = {2, 6, 10, 13};
constexpr uint32_t kQ2 = 5;

const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys kRight(juce::ModifierKeys::rightButtonModifier);

/** All four bands on at unity gain; band frequencies 0.2, 0.4, 0.6, 0.8; Q 0.4. */
class ParamEQs : public Brivant::Testing::BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        // The order here must match the position tables above; moving a name would bind a value to
        // the wrong band.
        const char* names[] = {"F1", "G1", "ON1", "F2", "G2", "Q2", "ON2", "F3", "G3", "Q3", "ON3", "F4", "G4", "ON4"};
        const float values[] = {0.2f, 0.5f, 1.0f, 0.4f, 0.5f, 0.4f, 1.0f, 0.6f, 0.5f, 0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
        for (uint32_t i = 0; i < 14; ++i)
        {
            Register(kFirstId + i, names[i], values[i]);
            mIds.push_back(kFirstId + i);
        }
    }

    /** 335 x 179 with the grid: margins 35 left, 14 bottom, 10 right, 5 top; inner 290 x 160. */
    std::unique_ptr<ParamEQ> Make(ParamEQAttributes attributes = {})
    {
        auto eq = std::make_unique<ParamEQ>("eq", attributes, &mGenerator, mIds);
        eq->setSize(335, 179);
        eq->UpdateAfterChildrenLoading();
        return eq;
    }
    static void Set(uint32_t position, float value)
    {
        Descriptors::getInstance()->SetParameterValue(kFirstId + position, value, true);
    }
    static float Get(uint32_t position) { return Value(kFirstId + position); }
    // dx and dy are offsets from the press point p, not from the previous event, so a test passes
    // the same p for the whole gesture.
    static juce::MouseEvent At(ParamEQ& eq, juce::Point<float> p, juce::ModifierKeys mods, float dx = 0, float dy = 0)
    {
        return Brivant::Testing::MakeDragEvent(&eq, p.x, p.y, dx, dy, mods);
    }

    std::vector<uint32_t> mIds;
};

TEST_F(ParamEQs, UnityGainsGiveAFlatLineAndAFillBandAcrossTheWidth)
{
    auto eq = Make();
    // The rectangle is used as four separate margins: x is left, y is top, width is right and
    // height is bottom.
    EXPECT_EQ(eq->GetMargins(), juce::Rectangle<int>(35, 5, 10, 14));
    EXPECT_EQ(eq->XEnd(), 325);
    // 0 dB lies in the middle of the inner area, 5 + 160 / 2 = 85. The curve runs from x = 35 to
    // 324, the last column before XEnd.
    EXPECT_EQ(eq->GetCurvePath().getBounds(), juce::Rectangle<float>(35.0f, 85.0f, 289.0f, 0.0f));
    EXPECT_EQ(eq->GetFillPath().getBounds(), juce::Rectangle<float>(0.0f, 80.0f, 335.0f, 5.0f));

    // A boosted bell rises at its frequency by its gain, and only while it is on.
    Set(kGain[1], 1.0f);
    const double fc = eq->GetBandFrequency(1, 0.4f);
    EXPECT_NEAR(eq->GetResponseDb(fc), 20.0, 0.05);
    // The axis covers 80 dB in 160 pixels, so 1 dB is 2 pixels and +20 dB lifts the top from 85 to
    // 45.
    EXPECT_NEAR(eq->GetCurvePath().getBounds().getY(), 45.0f, 1.0f) << "+20 dB on a +-40 dB axis";
    Set(kOn[1], 0.0f);
    EXPECT_NEAR(eq->GetResponseDb(fc), 0.0, 1e-9);
    EXPECT_FALSE(eq->IsBandOn(1));

    // Shelves: a cut low shelf lowers the lowest frequencies, a boosted high shelf raises the highest.
    Set(kGain[0], 0.0f);
    Set(kFreq[0], 0.5f);
    // Moving the low shelf up to value 0.5, which is 2018 Hz, puts 15 Hz far down on its plateau,
    // where the full cut of 20 dB applies.
    EXPECT_NEAR(eq->GetResponseDb(15.0), -20.0, 0.5);
    Set(kGain[3], 1.0f);
    Set(kFreq[3], 0.1f);
    // The high shelf is moved down for the same reason. The wider tolerance leaves room for what
    // remains of the low shelf at 20 kHz.
    EXPECT_NEAR(eq->GetResponseDb(20000.0), 20.0, 1.0);
}

TEST_F(ParamEQs, FrequencyGainAndQMappings)
{
    auto eq = Make();
    EXPECT_FLOAT_EQ(eq->GetBandFrequency(0, 1.0f), 20000.0f);
    EXPECT_FLOAT_EQ(eq->GetBandFrequency(0, 0.0f), 20.0f);
    // Values below 0 are held at the lower end instead of being extrapolated.
    EXPECT_FLOAT_EQ(eq->GetBandFrequency(0, -1.0f), 20.0f);
    // The mapping is not linear: half way gives 2018 Hz, about a tenth of the top frequency.
    EXPECT_FLOAT_EQ(eq->GetBandFrequency(0, 0.5f), 2018.0f);
    for (float v : {0.0f, 0.13f, 0.5f, 0.77f})
        EXPECT_NEAR(eq->GetNormalisedFrequency(0, eq->GetBandFrequency(0, v)), v, 1e-5f) << v;
    EXPECT_FLOAT_EQ(eq->GetNormalisedFrequency(0, 20000.0f), 1.0f);
    // A frequency below the band's lowest one, here 15 Hz against 20 Hz, is held at 0.
    EXPECT_FLOAT_EQ(eq->GetNormalisedFrequency(0, 15.0f), 0.0f);

    ParamEQAttributes narrow;
    narrow.minFreq = 20;
    narrow.bandMin[2] = 100;
    narrow.bandMax[2] = 1000;
    auto other = Make(narrow);
    EXPECT_FLOAT_EQ(other->GetBandFrequency(0, 0.0f), 130.105f) << "the first breakpoint above min-freq";
    EXPECT_FLOAT_EQ(other->GetBandFrequency(2, 1.0f), 1000.0f);
    // A band with its own limits rescales the common frequency from 20..20000 to 100..1000. Value
    // 0 is 130.105 Hz on the common scale, 110.105 above the minimum, which gives 100 + 900 *
    // 110.105 / 19980, about 104.96 Hz.
    EXPECT_NEAR(other->GetBandFrequency(2, 0.0f), 100.0f + 900.0f * 110.105f / 19980.0f, 1e-3f);
    EXPECT_NEAR(other->GetNormalisedFrequency(2, other->GetBandFrequency(2, 0.5f)), 0.5f, 1e-5f);

    EXPECT_FLOAT_EQ(ParamEQ::GainDb(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(ParamEQ::GainDb(1.0f), 20.0f);
    EXPECT_FLOAT_EQ(ParamEQ::GainDb(0.0f), -20.0f);
    // Gain is linear, 40 * (value - 0.5) dB, so -0.1 would give -24 dB without the lower limit.
    EXPECT_FLOAT_EQ(ParamEQ::GainDb(-0.1f), -20.0f);
    EXPECT_FLOAT_EQ(ParamEQ::QOf(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(ParamEQ::QOf(1.0f), 20.0f);
    // Q runs from 1 to 20 but not in a straight line, which would give 8.6 at 0.4 instead of 4.
    EXPECT_FLOAT_EQ(ParamEQ::QOf(0.4f), 4.0f);
}

TEST_F(ParamEQs, GridLabels)
{
    // Values are cut downwards to one decimal, not rounded to the nearest: -13.33 becomes -13.4.
    // Thousands are written with a K, and a zero decimal is dropped.
    const std::pair<float, const char*> values[] = {{12.0f, "12"},    {130.105f, "130.1"}, {1204.197f, "1.2K"},
                                                    {20000.0f, "20K"}, {-13.33f, "-13.4"},  {0.0f, "0"}};
    for (const auto& [value, text] : values)
        EXPECT_EQ(ParamEQ::FormatGridValue(value), text) << value;

    auto eq = Make();
    const std::vector<std::string> frequencies = eq->FrequencyLabels();
    ASSERT_EQ(frequencies.size(), 12u);
    // The unit appears on the first frequency label, while the last one shows the bare number.
    EXPECT_EQ(frequencies.front(), "12Hz");
    EXPECT_EQ(frequencies.back(), "20K");
    EXPECT_EQ(eq->LevelLabels(), (std::vector<std::string>{"-40 db", "-20 db", "0 db", "20 db", "40 db"}));
    ParamEQAttributes three;
    three.dbLines = 3;
    // Three lines per side make 2 * 3 + 1 = 7 labels, 40 / 3 dB apart. Cutting downwards explains
    // why -26.7 and 26.6 differ in their last digit.
    EXPECT_EQ(Make(three)->LevelLabels(), (std::vector<std::string>{"-40 db", "-26.7 db", "-13.4 db", "0 db", "13.3 db",
                                                                    "26.6 db", "40 db"}));
}

TEST_F(ParamEQs, DraggingAPinWritesItsBand)
{
    auto eq = Make();
    // Pins on one spot: the lower band wins; an off band cannot be picked.
    Set(kFreq[2], 0.2f);
    EXPECT_TRUE(eq->SelectBand(eq->PinPosition(0).x, eq->PinPosition(0).y));
    // GetSelectedBand counts from 1, while PinPosition and the position tables count from 0. Band
    // index 0 is therefore reported as 1, and -1 means no selection.
    EXPECT_EQ(eq->GetSelectedBand(), 1);
    Set(kOn[0], 0.0f);
    EXPECT_TRUE(eq->SelectBand(eq->PinPosition(0).x, eq->PinPosition(0).y));
    EXPECT_EQ(eq->GetSelectedBand(), 3);
    // Within sqrt(30) pixels only.
    const juce::Point<float> pin = eq->PinPosition(3);
    // 5 pixels off gives 25, within the limit of 30 on the squared distance; 6 pixels off gives
    // 36. A miss also clears the earlier selection.
    EXPECT_TRUE(eq->SelectBand(pin.x + 5.0f, pin.y));
    EXPECT_FALSE(eq->SelectBand(pin.x + 6.0f, pin.y));
    EXPECT_EQ(eq->GetSelectedBand(), -1);

    eq->mouseDown(At(*eq, pin, kLeft));
    eq->mouseDrag(At(*eq, pin, kLeft, 0.0f, -40.0f));
    // 40 pixels up out of 160 add 0.25 to the starting gain of 0.5.
    EXPECT_NEAR(Get(kGain[3]), 0.75f, 1e-5f);
    // The frequency is taken from the pixel under the mouse, so it is compared with that pixel's
    // frequency and not with the original 0.8.
    EXPECT_NEAR(Get(kFreq[3]), eq->GetNormalisedFrequency(3, static_cast<float>(eq->FrequencyOfX(pin.x))), 1e-5f);
    eq->mouseDrag(At(*eq, pin, kLeft, 1000.0f, 1000.0f));
    // A drag far past the lower right corner stops at the range ends, gain 0 and frequency 1.
    EXPECT_FLOAT_EQ(Get(kGain[3]), 0.0f);
    EXPECT_FLOAT_EQ(Get(kFreq[3]), 1.0f);
    eq->mouseUp(At(*eq, pin, kLeft, 1000.0f, 1000.0f));
    EXPECT_EQ(eq->GetSelectedBand(), -1);
}

TEST_F(ParamEQs, RightButtonDragsSetTheQOfBellsOnly)
{
    auto eq = Make();
    Set(kOn[2], 0.0f);
    // Band 1 ignores the right button.
    const juce::Point<float> low = eq->PinPosition(0);
    // Band 1 is a shelf without a Q parameter, so a right drag has nothing to change and must
    // leave frequency and gain alone.
    eq->mouseDown(At(*eq, low, kRight));
    eq->mouseDrag(At(*eq, low, kRight, 30.0f, -50.0f));
    eq->mouseUp(At(*eq, low, kRight, 30.0f, -50.0f));
    EXPECT_FLOAT_EQ(Get(kFreq[0]), 0.2f);
    EXPECT_FLOAT_EQ(Get(kGain[0]), 0.5f);

    const juce::Point<float> bell = eq->PinPosition(1);
    eq->mouseDown(At(*eq, bell, kRight));
    // Pressing alone does not write a value; the Q changes once the mouse is dragged.
    EXPECT_FLOAT_EQ(Get(kQ2), 0.4f);
    eq->mouseDrag(At(*eq, bell, kRight, 0.0f, -40.0f)); // a quarter of the inner height up
    // 40 of the 160 inner pixels are 0.25, added to the Q of 0.4 that held at the press.
    EXPECT_NEAR(Get(kQ2), 0.65f, 1e-5f);
    eq->mouseDrag(At(*eq, bell, kRight, 0.0f, -160.0f));
    // A full height up would give 0.4 + 1.0, so the value is held at 1. The same distance down is
    // held at 0.
    EXPECT_FLOAT_EQ(Get(kQ2), 1.0f);
    eq->mouseDrag(At(*eq, bell, kRight, 0.0f, 160.0f));
    EXPECT_FLOAT_EQ(Get(kQ2), 0.0f);
    EXPECT_FLOAT_EQ(Get(kFreq[1]), 0.4f);
    eq->mouseUp(At(*eq, bell, kRight));

    eq->setEnabled(false);
    eq->mouseDown(At(*eq, bell, kLeft));
    // A disabled EQ ignores the press, so no band becomes selected.
    EXPECT_EQ(eq->GetSelectedBand(), -1);
}

TEST_F(ParamEQs, PinImagesScaleWithTheHeight)
{
    const std::string pin =
        Brivant::Testing::WritePicture(mFolder, "pin.png", Brivant::Testing::FilledPicture(40, 40, juce::Colours::red));
    ParamEQAttributes attributes;
    attributes.pinImage = pin;
    attributes.drawGrid = false;
    auto eq = std::make_unique<ParamEQ>("eq", attributes, &mGenerator, mIds);
    eq->setSize(400, 200);
    eq->UpdateAfterChildrenLoading();
    // Loading happened at height 200, so growing to 300 scales the 40-pixel image by 1.5 to 60.
    // Resizing before loading would not exercise this scaling.
    eq->setSize(400, 300);
    // Pins 60 pixels across: picked within 30 pixels.
    const juce::Point<float> p = eq->PinPosition(0);
    EXPECT_TRUE(eq->SelectBand(p.x, p.y + 30.0f));
    EXPECT_FALSE(eq->SelectBand(p.x, p.y + 31.0f));
    const juce::Image picture = Brivant::Testing::Paint(*eq);
    const int px = static_cast<int>(p.x);
    const int py = static_cast<int>(p.y);
    EXPECT_EQ(picture.getPixelAt(px - 29, py).getARGB(), 0xffff0000u);
    // The corner is checked too, because the picture is painted as a full square. The check
    // outside stays 32 pixels away, which leaves room for the cut of p.x to a whole pixel.
    EXPECT_EQ(picture.getPixelAt(px + 29, py + 29).getARGB(), 0xffff0000u);
    EXPECT_NE(picture.getPixelAt(px - 32, py).getARGB(), 0xffff0000u);
}

TEST_F(ParamEQs, DescriptionsAndTheirErrors)
{
    Brivant::JuceBrivantLib::DeclarativeUI::BuildContext context;
    {
        Brivant::Testing::XmlFragment xml(R"(<param-eq color="ff00ff00" point-size="12" min-freq="20" max-freq="16000"
            dB-lines="4" freq-lines="x" draw-grid="0" draw-glow="1" min2="50" max2="500"/>)");
        const ParamEQAttributes a = ParamEQ::GetParamEQAttribute(xml.Root(), context);
        EXPECT_EQ(a.colour, juce::Colour(0xff00ff00u));
        EXPECT_EQ(a.pointSize, 12);
        EXPECT_EQ(a.minFreq, 20);
        EXPECT_EQ(a.maxFreq, 16000);
        EXPECT_EQ(a.dbLines, 4);
        // Text that is not a number is read as 0 here without an error; the constructor turns the
        // 0 down further on.
        EXPECT_EQ(a.freqLines, 0);
        EXPECT_FALSE(a.drawGrid);
        EXPECT_TRUE(a.drawGlow);
        // The attribute names count bands from 1 and the arrays from 0, so min2 fills entry 1. A
        // band without limits keeps -1.
        EXPECT_EQ(a.bandMin[1], 50);
        EXPECT_EQ(a.bandMax[1], 500);
        EXPECT_EQ(a.bandMin[0], -1);
        EXPECT_EQ(ThrownMessage([&] { ParamEQ("eq", a, &mGenerator, mIds); }),
                  "Parametric EQ - dB-lines and freq-lines must be at least 1");
    }
    {
        Brivant::Testing::XmlFragment xml(R"(<param-eq max-freq="16000"/>)");
        // A maximum given without a minimum is refused while the attributes are read, before an EQ
        // is built.
        EXPECT_EQ(ThrownMessage([&] { ParamEQ::GetParamEQAttribute(xml.Root(), context); }),
                  "One of the attributes (freq-min or freq-max) is not defined");
    }
    {
        Brivant::Testing::XmlFragment xml(R"(<param-eq pin-image="nowhere/pin.png"/>)");
        EXPECT_EQ(ThrownMessage([&] { ParamEQ::GetParamEQAttribute(xml.Root(), context); }),
                  "Can't find image nowhere/pin.png for param-eq ");
    }
    ParamEQAttributes zero;
    zero.minFreq = 0;
    EXPECT_EQ(ThrownMessage([&] { ParamEQ("eq", zero, &mGenerator, mIds); }),
              "Parametric EQ - max-freq must be at least twice min-freq, and min-freq above 0");
    // Dropping the last id leaves 13 of the 14 parameters.
    EXPECT_EQ(ThrownMessage([&] { ParamEQ("eq", {}, &mGenerator, std::vector<uint32_t>(mIds.begin(), mIds.end() - 1)); }),
              "Parametric EQ - Wrong number of parameters");

    std::string params;
    // The elements repeat the registration order from SetUp, since bands are bound by position in
    // XML as well.
    for (const char* name : {"F1", "G1", "ON1", "F2", "G2", "Q2", "ON2", "F3", "G3", "Q3", "ON3", "F4", "G4", "ON4"})
        params += std::string("<multiple_params param=\"") + name + "\"/>";
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="335" h="179">
        <param-eq title="eq" x="0" y="0" w="335" h="179" color="ffffffff">)" + params +
                      "</param-eq></components></rootnode>"));
    auto* built = dynamic_cast<ParamEQ*>(Find("eq"));
    ASSERT_NE(built, nullptr);
    EXPECT_TRUE(built->IsBandOn(3));
    const juce::Image picture = Brivant::Testing::Paint(*built);
    // The size matches Make, so the 0 dB line lies at y = 85 again.
    EXPECT_GT(picture.getPixelAt(100, 85).getAlpha(), 200) << "the flat curve";
}
} // namespace

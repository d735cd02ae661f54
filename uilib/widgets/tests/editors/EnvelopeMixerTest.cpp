/*
 * Checks how a mixer of five draggable points behaves when its parameters, mouse events and slots
 * are driven directly. The fixture registers fourteen parameters and hands their ids to the mixer
 * by position, so widget and test share state through the parameter values. A press picks a point,
 * a drag writes its two parameters and the mixer then reads them back. Point numbering has two
 * bases: GetPoint counts from 0, while GetSelectedPoint and SetPointValues count from 1, with -1
 * for no selection.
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
#include "editors/EnvelopeMixer.h"

namespace
{
using Brivant::JuceBrivantLib::EnvelopeMixer;
using Brivant::Testing::ThrownMessage;

/** Parameters 200 .. 209 are X0 Y0 .. X4 Y4, 210 .. 213 the corner weights. */
class EnvelopeMixers : public Brivant::Testing::BuilderFixture
{
protected:
    // gtest calls just this override, so the base SetUp has to be invoked here by hand.
    void SetUp() override
    {
        BuilderFixture::SetUp();
        // The points start at (0.2, 0.5), (0.8, 0.5), (0.5, 0.1), (0.5, 0.9) and (0.9, 0.9). The
        // distances and drag results expected in the tests are computed from these positions.
        const float values[] = {0.2f, 0.5f, 0.8f, 0.5f, 0.5f, 0.1f, 0.5f, 0.9f, 0.9f, 0.9f};
        const char* names[] = {"X0", "Y0", "X1", "Y1", "X2", "Y2", "X3", "Y3", "X4", "Y4", "WL", "WT", "WR", "WB"};
        for (uint32_t i = 0; i < 14; ++i)
        {
            // The four weights start at 0, which lets the drag test notice a weight being written
            // when it should not be.
            Register(200 + i, names[i], i < 10 ? values[i] : 0.0f);
            mIds.push_back(200 + i);
        }
    }

    /** A 117 x 117 mixer: one view unit is 100 pixels. */
    std::unique_ptr<EnvelopeMixer> Make(EnvelopeMixer::SEnvelopeMixerAttribute attributes = {})
    {
        auto mixer = std::make_unique<EnvelopeMixer>("mixer", attributes, &mGenerator, mIds);
        mixer->setSize(117, 117);
        return mixer;
    }

    /** Presses on point i and drags by (dx, dy) pixels, without releasing. */
    static void PressAndDrag(EnvelopeMixer& mixer, int i, int dx, int dy, juce::ModifierKeys mods)
    {
        // The pixel is rounded to whole numbers, but that error is far smaller than the picking
        // radius, so an enabled mixer selects point i, counted from 0.
        const juce::Point<int> p = mixer.ValueToPixel(mixer.GetPoint(i).x, mixer.GetPoint(i).y);
        const auto x = static_cast<float>(p.x);
        const auto y = static_cast<float>(p.y);
        mixer.mouseDown(Brivant::Testing::MakeDragEvent(&mixer, x, y, 0.0f, 0.0f, mods));
        mixer.mouseDrag(Brivant::Testing::MakeDragEvent(&mixer, x, y, static_cast<float>(dx), static_cast<float>(dy), mods));
    }

    // The order is the contract with the mixer: x and y of each point in turn, then the weights
    // for left, top, right and bottom.
    std::vector<uint32_t> mIds;
};

const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);

// ASSERT_TRUE needs a function returning void and leaves just this helper, so a caller carries on
// after a missing slot. The any_cast throws if the slot holds something other than a
// std::function<void()>.
void CallSlot(EnvelopeMixer& mixer, const char* name)
{
    Brivant::JuceBrivantLib::DeclarativeUI::SignalSlotInfo info;
    ASSERT_TRUE(mixer.GetSlot(name, info)) << name;
    boost::any_cast<std::function<void()>>(info.value)();
}

TEST_F(EnvelopeMixers, TheSquareIsShownAsADiamond)
{
    // The expected pixels follow px = 8 + 50 * (x + y) and py = 58 + 50 * (y - x). For (1, 0) that
    // gives (58, 8), the top corner.
    auto mixer = Make();
    // (0, 0) left, (1, 0) top, (1, 1) right, (0, 1) bottom; the margin is 8 pixels.
    EXPECT_EQ(mixer->ValueToPixel(0.0f, 0.0f), juce::Point<int>(8, 58));
    EXPECT_EQ(mixer->ValueToPixel(1.0f, 0.0f), juce::Point<int>(58, 8));
    EXPECT_EQ(mixer->ValueToPixel(1.0f, 1.0f), juce::Point<int>(108, 58));
    EXPECT_EQ(mixer->ValueToPixel(0.0f, 1.0f), juce::Point<int>(58, 108));
    const juce::Point<float> back = mixer->PixelToValue(58, 8);
    EXPECT_NEAR(back.x, 1.0f, 0.01f);
    EXPECT_NEAR(back.y, 0.0f, 0.01f);
}

TEST_F(EnvelopeMixers, PickingTakesTheFirstNearestPointWithinTheRadius)
{
    auto mixer = Make();
    // The two distances bracket the picking radius: its square lies between 0.0129 and 0.0131, so
    // the radius is about 0.114.
    const float inside = std::sqrt(0.0129f);
    const float outside = std::sqrt(0.0131f);
    EXPECT_FALSE(mixer->SelectNearestPoint(0.2f - outside, 0.5f));
    EXPECT_EQ(mixer->GetSelectedPoint(), -1);
    EXPECT_TRUE(mixer->SelectNearestPoint(0.2f - inside, 0.5f));
    // Point 0 is reported as 1, because the selection counts from 1.
    EXPECT_EQ(mixer->GetSelectedPoint(), 1);

    // Points 0 and 1 both at 0.05 from the press: the lower one wins.
    Descriptors::getInstance()->SetParameterValue(202, 0.3f, true);
    EXPECT_TRUE(mixer->SelectNearestPoint(0.25f, 0.5f));
    EXPECT_EQ(mixer->GetSelectedPoint(), 1);
}

TEST_F(EnvelopeMixers, DraggingMovesThePointWithinTheSquareAndFinerWithCtrl)
{
    // A horizontal move in the view changes x and y by equal amounts. 300 pixels to the left is -3
    // for each, so 0.2 and 0.5 both end at the lower limit 0.
    auto mixer = Make();
    // Far to the left in the view: both coordinates decrease and stop at 0.
    PressAndDrag(*mixer, 0, -300, 0, kLeft);
    EXPECT_FLOAT_EQ(Value(200), 0.0f);
    EXPECT_FLOAT_EQ(Value(201), 0.0f);
    EXPECT_EQ(mixer->GetPoint(0), juce::Point<float>(0.0f, 0.0f)) << "re-read without notification";
    mixer->mouseUp(Brivant::Testing::MakeDragEvent(mixer.get(), 0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(mixer->GetSelectedPoint(), -1);

    // Ten pixels to the right in the view, coarse and then with Ctrl.
    const juce::Point<float> a = mixer->PixelToValue(0, 0);
    const juce::Point<float> b = mixer->PixelToValue(10, 0);
    // Ten pixels change x + y by 0.2, so the step in x is about 0.1. Taking it from PixelToValue
    // keeps the expectation tied to the mixer's own mapping.
    const float step = b.x - a.x;
    PressAndDrag(*mixer, 2, 10, 0, kLeft);
    // A negative precision divides the movement by its magnitude: -1 moves the point at full
    // speed, and -5 with Ctrl turns the step of 0.1 into 0.02.
    EXPECT_EQ(mixer->GetCurrentPrecision(), -1);
    EXPECT_NEAR(Value(204), 0.5f + step, 1e-4f);
    mixer->mouseUp(Brivant::Testing::MakeDragEvent(mixer.get(), 0.0f, 0.0f, 0.0f, 0.0f));

    // X2 goes back to 0.5 so that both drags start from the same x. Y2 keeps what the first drag
    // gave it, which does not matter because the checks look at x alone.
    Descriptors::getInstance()->SetParameterValue(204, 0.5f, true);
    PressAndDrag(*mixer, 2, 10, 0, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ(mixer->GetCurrentPrecision(), -5);
    EXPECT_NEAR(Value(204), 0.5f + step / 5.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Value(210), 0.0f) << "no weights without compute-coeff";
}

TEST_F(EnvelopeMixers, PressesAwayFromThePointsAndDisabledMixersChangeNothing)
{
    auto mixer = Make();
    // Pixel (58, 58) is the value (0.5, 0.5). The nearest points are 0.3 away, well beyond the
    // radius, so the drag that follows has no point to move.
    mixer->mouseDown(Brivant::Testing::MakeDragEvent(mixer.get(), 58.0f, 58.0f, 0.0f, 0.0f));
    mixer->mouseDrag(Brivant::Testing::MakeDragEvent(mixer.get(), 58.0f, 58.0f, 20.0f, 20.0f));
    EXPECT_EQ(mixer->GetSelectedPoint(), -1);
    mixer->setEnabled(false);
    // This press lands exactly on point 0, so being disabled is the one thing that keeps it from
    // being selected.
    PressAndDrag(*mixer, 0, 20, 0, kLeft);
    EXPECT_EQ(mixer->GetSelectedPoint(), -1);
    EXPECT_FLOAT_EQ(Value(200), 0.2f);
}

TEST_F(EnvelopeMixers, TheWeightsOfTheDraggedPositionAreWritten)
{
    EnvelopeMixer::SEnvelopeMixerAttribute attributes;
    attributes.computeCoeff = true;
    auto mixer = Make(attributes);
    ASSERT_TRUE(mixer->SelectNearestPoint(0.5f, 0.1f));
    // Point 3 counted from 1 is the one selected above, held in parameters 204 and 205.
    mixer->SetPointValues(3, 0.25f, 0.5f);
    EXPECT_FLOAT_EQ(Value(204), 0.25f);
    EXPECT_FLOAT_EQ(Value(205), 0.5f);
    // Each weight is the bilinear share of its corner. For (0.25, 0.5): left (1-x)(1-y) = 0.375,
    // top x(1-y) = 0.125, right xy = 0.125 and bottom (1-x)y = 0.375, which add up to 1.
    EXPECT_FLOAT_EQ(Value(210), 0.375f);
    EXPECT_FLOAT_EQ(Value(211), 0.125f);
    EXPECT_FLOAT_EQ(Value(212), 0.125f);
    EXPECT_FLOAT_EQ(Value(213), 0.375f);

    // Ten ids are enough for a mixer without compute-coeff, as the description built in the last
    // test shows. With it the four weight ids become mandatory.
    std::vector<uint32_t> ten(mIds.begin(), mIds.begin() + 10);
    EXPECT_EQ(ThrownMessage([&] { EnvelopeMixer("m", attributes, &mGenerator, ten); }),
              "EnvelopeMixer::Create : compute-coeff needs the parameters of the four weights");
}

TEST_F(EnvelopeMixers, OnlyTheFirstHighlightedSegmentIsHighlighted)
{
    EnvelopeMixer::SEnvelopeMixerAttribute attributes;
    attributes.lineColour = juce::Colour(0xff0000ffu);
    attributes.hlLineColour = juce::Colour(0xffff0000u);
    auto mixer = Make(attributes);
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(mixer->SegmentColour(k), attributes.lineColour);
    // Segment 3 is switched on before segment 2 to show that the lowest number wins, not the
    // earliest call. The flag of segment 3 survives underneath, so its highlight appears once
    // segment 2 is switched off.
    CallSlot(*mixer, "segment-3-hl");
    CallSlot(*mixer, "segment-2-hl");
    EXPECT_EQ(mixer->SegmentColour(2), attributes.hlLineColour);
    EXPECT_EQ(mixer->SegmentColour(3), attributes.lineColour);
    CallSlot(*mixer, "segment-2-no-hl");
    EXPECT_EQ(mixer->SegmentColour(2), attributes.lineColour);
    EXPECT_EQ(mixer->SegmentColour(3), attributes.hlLineColour);
    EXPECT_TRUE(mixer->IsSegmentHighlighted(3));
}

TEST_F(EnvelopeMixers, WithoutColoursOrImagesNothingIsDrawn)
{
    auto mixer = Make();
    const juce::Image picture = Brivant::Testing::Paint(*mixer);
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            ASSERT_EQ(picture.getPixelAt(x, y).getAlpha(), 0) << x << "," << y;
}

TEST_F(EnvelopeMixers, DescriptionsAndTheirErrors)
{
    Brivant::JuceBrivantLib::DeclarativeUI::BuildContext context;
    {
        // The odd precision texts show how numbers are read: " -2x" skips the blank and stops at
        // the x, giving -2, and "abc" gives 0. Reading accepts the 0; the constructor is what
        // refuses it.
        Brivant::Testing::XmlFragment xml(R"(<envelopemixer img-path="pics/p" mouse-precision=" -2x"
            mouse-precision-finetune="abc" compute-coeff="1" line-color="ff112233" hl-line-color="ff445566"/>)");
        const auto attributes = EnvelopeMixer::GetEnvelopeMixerAttribute(xml.Root(), context);
        // Each of the five points has an Off picture followed by an On picture, so point i uses
        // the entries 2 * i and 2 * i + 1.
        ASSERT_EQ(attributes.imagePaths.size(), 10u);
        EXPECT_EQ(attributes.imagePaths[0], "pics/p0Off.png");
        EXPECT_EQ(attributes.imagePaths[1], "pics/p0On.png");
        EXPECT_EQ(attributes.imagePaths[9], "pics/p4On.png");
        EXPECT_EQ(attributes.mousePrecision, -2);
        EXPECT_EQ(attributes.mousePrecisionFinetune, 0);
        EXPECT_TRUE(attributes.computeCoeff);
        EXPECT_EQ(attributes.lineColour, juce::Colour(0xff112233u));
        EXPECT_EQ(attributes.hlLineColour, juce::Colour(0xff445566u));
        EXPECT_EQ(ThrownMessage([&] { EnvelopeMixer("m", attributes, &mGenerator, mIds); }),
                  "EnvelopeMixer::Create : mouse precision must not be 0");
    }
    std::vector<uint32_t> missing = mIds;
    // Index 5 is the y of point 2, and the message names the parameter by that role.
    missing[5] = Brivant::JuceBrivantLib::DeclarativeUI::kNoParameter;
    EXPECT_EQ(ThrownMessage([&] { EnvelopeMixer("m", {}, &mGenerator, missing); }),
              "EnvelopeMixer::Create : unable to find parameter attached to Y2");
    // Seven ids end with X3, so the first role left without a parameter is Y3.
    std::vector<uint32_t> seven(mIds.begin(), mIds.begin() + 7);
    EXPECT_EQ(ThrownMessage([&] { EnvelopeMixer("m", {}, &mGenerator, seven); }),
              "EnvelopeMixer::Create : unable to find parameter attached to Y3");

    // Built from a description with its ten point pictures, 10 x 20 pixels each.
    for (int i = 0; i < 5; ++i)
        for (const char* state : {"Off", "On"})
            Brivant::Testing::WritePicture(mFolder, "pics/p" + std::to_string(i) + state + ".png",
                                           Brivant::Testing::FilledPicture(10, 20, juce::Colours::red));
    std::string params;
    for (int i = 0; i < 10; ++i)
        params += "<multiple_params param=\"" + std::string(i % 2 == 0 ? "X" : "Y") + std::to_string(i / 2) + "\"/>";
    const std::string prefix = mFolder.Path().string() + "/pics/p";
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="200" h="200">
        <envelopemixer title="mix" x="0" y="0" w="100" h="50" img-path=")" + prefix + R"(">)" + params +
                      "</envelopemixer></components></rootnode>"));
    auto* built = dynamic_cast<EnvelopeMixer*>(Find("mix"));
    ASSERT_NE(built, nullptr);
    // The ratio is picture size over component size: 10 / 100 across and 20 / 50 down.
    EXPECT_FLOAT_EQ(built->GetPointImageRatio().x, 0.1f);
    EXPECT_FLOAT_EQ(built->GetPointImageRatio().y, 0.4f);
    EXPECT_EQ(built->GetPoint(2), juce::Point<float>(0.5f, 0.1f));

    Brivant::Testing::XmlFragment lost(R"(<envelopemixer img-path="nowhere/q">)" + params + "</envelopemixer>");
    EXPECT_EQ(ThrownMessage([&] {
                  // The unique_ptr takes ownership of the created mixer, so nothing leaks if
                  // Create returns instead of throwing.
                  std::unique_ptr<EnvelopeMixer>(EnvelopeMixer::Create(lost.Root(), "lost", mBuilder->GetBuildContext()));
              }),
              "Can't find image nowhere/q0Off.png for envelopemixer lost");
}
} // namespace

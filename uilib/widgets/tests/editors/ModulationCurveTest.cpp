/*
 * Exercises a curve editor with a start dot, a control point and an end dot through painting, hit
 * testing and mouse events. The four parameters are the shared state: Set changes them from
 * outside, mouse handlers write them, and the curve follows both. Selected points are numbered 1
 * for start, 2 for control and 3 for end, with -1 for none. Expected positions rest on the
 * component size fixed in Make.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "ui_testsupport/XmlFragment.h"
#include "description/BuildContext.h"
#include "ui_testsupport/PanelTestPictures.h"
#include "editors/ModulationCurve.h"

namespace
{
using Brivant::JuceBrivantLib::ModulationCurve;
using Brivant::JuceBrivantLib::ModulationCurveAttributes;
using Brivant::Testing::ThrownMessage;

const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys kRight(juce::ModifierKeys::rightButtonModifier);
// The line is opaque, so the painting tests can tell it from the empty background by alpha alone.
constexpr juce::uint32 kLine = 0xffff0000u;

/** Parameters 400 .. 403: start level, control x, control y, end level. */
class ModulationCurves : public Brivant::Testing::BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        const char* names[] = {"START", "CX", "CY", "END"};
        for (uint32_t i = 0; i < 4; ++i)
        {
            Register(400 + i, names[i], 0.0f);
            mIds.push_back(400 + i);
        }
    }
    // Values come in parameter order, and the vector must hold at least four of them because the
    // index is not checked.
    static void Set(const std::vector<float>& values)
    {
        for (uint32_t i = 0; i < 4; ++i)
            Descriptors::getInstance()->SetParameterValue(400 + i, values[i], true);
    }

    /** 111 x 121: 100 pixels per value unit both ways; value 0 at (6, 110), value 1 at about (106, 10). */
    std::unique_ptr<ModulationCurve> Make()
    {
        ModulationCurveAttributes colours;
        // The other colours keep their defaults, so the pixels tested for alpha belong to the
        // line.
        colours.lineColour = juce::Colour(kLine);
        auto curve = std::make_unique<ModulationCurve>("mod", colours, &mGenerator, mIds);
        curve->setSize(111, 121);
        return curve;
    }
    // x and y give the press position and dx and dy the distance dragged from it, so the pointer
    // is at their sum.
    static juce::MouseEvent At(ModulationCurve& curve, int x, int y, juce::ModifierKeys mods = kLeft, int dx = 0,
                               int dy = 0)
    {
        return Brivant::Testing::MakeDragEvent(&curve, static_cast<float>(x), static_cast<float>(y),
                                               static_cast<float>(dx), static_cast<float>(dy), mods);
    }

    std::vector<uint32_t> mIds;
};

TEST_F(ModulationCurves, TheWindowFramesTheUnitSquare)
{
    auto curve = Make();
    EXPECT_EQ(curve->ValueToPixel(0.0f, 0.0f), juce::Point<int>(6, 110));
    EXPECT_NEAR(curve->ValueToPixel(1.0f, 1.0f).x, 106, 1);
    EXPECT_EQ(curve->ValueToPixel(1.0f, 1.0f).y, 10);
    // The visible window is larger than the unit square, so dots at its edges stay fully
    // reachable. It starts at -0.055 on the left and at 1.1 at the top.
    EXPECT_EQ(curve->ValueToPixel(-0.055f, 1.1f), juce::Point<int>(0, 0));
    const juce::Point<float> origin = curve->PixelToValue(0, 121);
    EXPECT_FLOAT_EQ(origin.x, -0.055f);
    EXPECT_FLOAT_EQ(origin.y, -0.1f);
}

TEST_F(ModulationCurves, FlatAndDiagonalCurves)
{
    auto curve = Make();
    const juce::Image flat = Brivant::Testing::Paint(*curve);
    // With every level at 0 the curve lies on the pixel row of value 0, which is 110.
    for (int x : {20, 56, 100})
        EXPECT_GT(flat.getPixelAt(x, 110).getAlpha(), 100) << x;
    EXPECT_EQ(flat.getPixelAt(56, 60).getAlpha(), 0);

    // A control point halfway between the ends makes the curve a straight line from (0, 0) to (1,
    // 1). A value v then lies near x = 5.5 + 100v and y = 110 - 100v, which gives the row 115 - x
    // used below.
    Set({0.0f, 0.5f, 0.5f, 1.0f});
    const juce::Image diagonal = Brivant::Testing::Paint(*curve);
    for (int x : {31, 56, 81})
        EXPECT_GT(diagonal.getPixelAt(x, 115 - x).getAlpha(), 100) << x;
    EXPECT_EQ(diagonal.getPixelAt(56, 110).getAlpha(), 0);
}

TEST_F(ModulationCurves, TiesKeepTheEarlierDot)
{
    auto curve = Make();
    // The start dot is at (0, 0.5) and the control point at (0.1, 0.5), so the press at 0.05 is
    // equally far from both and the start dot wins.
    Set({0.5f, 0.1f, 0.5f, 0.5f});
    EXPECT_TRUE(curve->SelectPoint(0.05f, 0.5f));
    EXPECT_EQ(curve->GetSelectedPoint(), 1);
    // Now the control point at 0.9 and the end dot at 1 tie for a press at 0.95, and the lower
    // number, 2, is kept.
    Set({0.5f, 0.9f, 0.5f, 0.5f});
    EXPECT_TRUE(curve->SelectPoint(0.95f, 0.5f));
    EXPECT_EQ(curve->GetSelectedPoint(), 2);
    EXPECT_FALSE(curve->SelectPoint(0.5f, 0.5f + 0.15f)) << "0.15 from every dot";
    // A miss also clears the selection left by the previous hit.
    EXPECT_EQ(curve->GetSelectedPoint(), -1);
}

TEST_F(ModulationCurves, PressesJumpTheDotAndDragsFollowWithinTheSquare)
{
    auto curve = Make();
    Set({0.2f, 0.5f, 0.5f, 0.8f});
    // A press far from every dot writes nothing.
    curve->mouseDown(At(*curve, 56, 20));
    // The drag ends near the control point, at a level of about 0.41, but picking happens on the
    // press, so passing close to a dot later does not select it.
    curve->mouseDrag(At(*curve, 56, 20, kLeft, 0, 50));
    EXPECT_FLOAT_EQ(Value(401), 0.5f);
    EXPECT_FLOAT_EQ(Value(402), 0.5f);
    curve->mouseUp(At(*curve, 56, 20));

    // The end dot takes the press's level at once, then follows; above the window it stops at 1.
    curve->mouseDown(At(*curve, 106, 40));
    EXPECT_EQ(curve->GetSelectedPoint(), 3);
    // The height of 121 pixels covers 1.2 value units from 1.1 downwards. Row 40 is therefore
    // about 0.703, and the end dot moves there from 0.8 before any drag.
    EXPECT_NEAR(Value(403), 1.1f - 1.2f * 40.0f / 121.0f, 1e-5f);
    curve->mouseDrag(At(*curve, 106, 40, kLeft, 0, -100));
    EXPECT_FLOAT_EQ(Value(403), 1.0f);
    EXPECT_FLOAT_EQ(curve->GetEndLevel(), 1.0f) << "read back";
    curve->mouseUp(At(*curve, 106, 40, kLeft, 0, -100));
    EXPECT_EQ(curve->GetSelectedPoint(), -1);

    // The right button works like the left; below the window the control point stops at 0.
    curve->mouseDown(At(*curve, 56, 60, kRight));
    EXPECT_EQ(curve->GetSelectedPoint(), 2);
    curve->mouseDrag(At(*curve, 56, 60, kRight, 20, 200));
    // The pointer is at column 56 + 20 = 76, which maps to about 0.698. Its row, 260, lies below
    // the component, so the y value stops at 0 while x still follows.
    EXPECT_NEAR(Value(401), 1.1f * 76.0f / 111.0f - 0.055f, 1e-5f);
    EXPECT_FLOAT_EQ(Value(402), 0.0f);
    EXPECT_FLOAT_EQ(Value(400), 0.2f);

    curve->mouseUp(At(*curve, 56, 60, kRight));
    curve->setEnabled(false);
    // This position is practically on the start dot at level 0.2, so an enabled curve would select
    // it.
    curve->mouseDown(At(*curve, 6, 90));
    EXPECT_EQ(curve->GetSelectedPoint(), -1);
}

TEST_F(ModulationCurves, DescriptionsAndTheirErrors)
{
    Brivant::JuceBrivantLib::DeclarativeUI::BuildContext context;
    Brivant::Testing::XmlFragment xml(R"(<modulation-curve line-color="ff010203" background-color="ff040506"/>)");
    const ModulationCurveAttributes colours = ModulationCurve::ReadAttributes(xml.Root(), context);
    EXPECT_EQ(colours.lineColour, juce::Colour(0xff010203u));
    // The description has no arrow colour, and the attribute then reads as fully transparent.
    EXPECT_EQ(colours.arrowColour, juce::Colour(0x00000000u));
    EXPECT_EQ(colours.backgroundColour, juce::Colour(0xff040506u));
    // The constructor takes its ids by position, start, control x, control y and end, and refuses
    // a list of three.
    EXPECT_EQ(ThrownMessage([&] { ModulationCurve("m", {}, &mGenerator, {400, 401, 402}); }),
              "Modulation curve - Wrong number of parameters");

    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="111" h="121">
        <modulation-curve title="mod" x="0" y="0" w="111" h="121" background-color="ff040506">
          <multiple_params param="START"/><multiple_params param="CX"/><multiple_params param="CY"/>
          <multiple_params param="END"/></modulation-curve></components></rootnode>)"));
    auto* built = dynamic_cast<ModulationCurve*>(Find("mod"));
    ASSERT_NE(built, nullptr);
    // The curve lies at level 0 near the bottom, so this pixel shows the plain background colour.
    EXPECT_EQ(Brivant::Testing::Paint(*built).getPixelAt(50, 50).getARGB(), 0xff040506u);
}
} // namespace

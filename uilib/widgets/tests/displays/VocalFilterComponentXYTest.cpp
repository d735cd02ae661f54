/*
 * Tests an XY pad that maps the mouse position in a square to two parameters, 600 across and 601
 * upward. Make puts a pad on a window on the desktop; the tests then send it mouse events or
 * parameter changes and read back the parameters, the geometry or the painted pixels. A drag
 * counts between a press and a release, and a hidden pad does not read the parameters until it is
 * shown, so the order of these calls decides the outcome.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "ui_testsupport/PanelTestPictures.h"
#include "displays/VocalFilterComponentXY.h"

namespace
{
using Brivant::JuceBrivantLib::VocalFilterComponentXY;

/** A pad on a window of the desktop, so that it is showing. */
class VocalFilterPads : public Brivant::Testing::BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        Register(600, "VOWEL_X", 0.25f);
        Register(601, "VOWEL_Y", 0.75f);
        mWindow.setSize(400, 300);
        mWindow.addToDesktop(0);
        mWindow.setVisible(true);
    }
    void TearDown() override
    {
        mWindow.removeFromDesktop();
        BuilderFixture::TearDown();
    }
    // The window does not own the pad, so the test must keep the returned pointer.
    // addChildComponent leaves the visible flag alone, where addAndMakeVisible would show a pad
    // that was asked to be hidden. The flag is set before the bounds because setting the bounds
    // makes a visible pad read its parameters.
    std::unique_ptr<VocalFilterComponentXY> Make(int w, int h, bool visible = true)
    {
        auto pad = std::make_unique<VocalFilterComponentXY>("vowel", std::vector<uint32_t>{600, 601}, &mGenerator);
        pad->setVisible(visible);
        mWindow.addChildComponent(pad.get());
        pad->setBounds(0, 0, w, h);
        pad->UpdateAfterChildrenLoading();
        pad->mForegroundColour = juce::Colour(0xff00ff00u);
        return pad;
    }
    static void DragTo(VocalFilterComponentXY& pad, int x, int y)
    {
        pad.mouseDrag(Brivant::Testing::MakeDragEvent(&pad, 0.0f, 0.0f, static_cast<float>(x), static_cast<float>(y)));
    }

    juce::Component mWindow;
};

TEST_F(VocalFilterPads, DragsSetBothParametersInsideTheSquare)
{
    auto pad = Make(220, 220);
    EXPECT_EQ(pad->SquareSide(), 200);
    EXPECT_EQ(pad->SquareOffset(), 0);
    EXPECT_FLOAT_EQ(pad->GetX(), 0.25f) << "read when the bounds were set";

    DragTo(*pad, 110, 110);
    EXPECT_FLOAT_EQ(Value(600), 0.25f) << "no drag without a press";
    pad->mouseDown(Brivant::Testing::MakeMouseEvent(pad.get(), 50.0f, 50.0f));
    EXPECT_FLOAT_EQ(Value(600), 0.25f) << "a press alone moves nothing";
    // The square starts 10 pixels in, so 110 gives (110 - 10) / 200 = 0.5. Points outside it are
    // clamped: 230 would give 1.1 and becomes 1. Parameter 601 counts from the bottom, so the top
    // edge sets it to 1.
    const std::pair<juce::Point<int>, juce::Point<float>> cases[] = {
        {{110, 110}, {0.5f, 0.5f}}, {{0, 0}, {0.0f, 1.0f}}, {{230, 230}, {1.0f, 0.0f}}};
    for (const auto& [at, expected] : cases)
    {
        DragTo(*pad, at.x, at.y);
        EXPECT_FLOAT_EQ(Value(600), expected.x) << at.x;
        EXPECT_FLOAT_EQ(Value(601), expected.y) << at.y;
    }
    pad->mouseUp(Brivant::Testing::MakeMouseEvent(pad.get()));
    DragTo(*pad, 110, 110);
    EXPECT_FLOAT_EQ(Value(600), 1.0f);
}

TEST_F(VocalFilterPads, AWidePadKeepsTheHandleInsideTheWidget)
{
    auto pad = Make(320, 220);
    EXPECT_EQ(pad->SquareSide(), 300);
    // The square is centred on the height: (220 - 20 - 300) / 2 = -50, so it runs from y -40 to
    // 260 and reaches beyond the pad.
    EXPECT_EQ(pad->SquareOffset(), -50);
    pad->mouseDown(Brivant::Testing::MakeMouseEvent(pad.get()));
    DragTo(*pad, 160, 0);
    // The handle stops 10 pixels from the edge, at y 10, and (10 + 40) / 300 = 1/6.
    EXPECT_FLOAT_EQ(pad->GetYFromTop(), 1.0f / 6.0f);
    EXPECT_NEAR(pad->HandleCentre().y, 10.0f, 1e-4f);
    DragTo(*pad, 160, 500);
    EXPECT_FLOAT_EQ(pad->GetYFromTop(), 5.0f / 6.0f);
    EXPECT_NEAR(pad->HandleCentre().y, 210.0f, 1e-4f);
    EXPECT_NEAR(Value(601), 1.0f / 6.0f, 1e-6f);
}

TEST_F(VocalFilterPads, HiddenPadsCatchUpWhenShown)
{
    auto pad = Make(220, 220, false);
    Descriptors::getInstance()->SetParameterValue(600, 0.9f, true);
    EXPECT_FLOAT_EQ(pad->GetX(), 0.5f) << "not read while hidden";
    pad->setVisible(true);
    EXPECT_FLOAT_EQ(pad->GetX(), 0.9f);
    EXPECT_FLOAT_EQ(pad->GetYFromTop(), 0.25f);
}

TEST_F(VocalFilterPads, TheRingReachesTheHandleAndOnlyItsThicknessScales)
{
    Descriptors::getInstance()->SetParameterValue(600, 0.5f, false);
    Descriptors::getInstance()->SetParameterValue(601, 0.5f, false);
    auto pad = Make(220, 220);
    const juce::Image centred = Brivant::Testing::Paint(*pad);
    EXPECT_GT(centred.getPixelAt(110, 110).getAlpha(), 150) << "the handle";
    EXPECT_EQ(centred.getPixelAt(110, 150).getAlpha(), 0) << "no ring around a centred handle";

    const float diameter = VocalFilterComponentXY::HandleDiameter();
    EXPECT_GT(diameter, 0.0f);
    // The handle moves to x 210 while the centre stays at 110, so the ring gets radius 100 and its
    // top passes through y 10.
    Descriptors::getInstance()->SetParameterValue(600, 1.0f, true);
    const juce::Image ring = Brivant::Testing::Paint(*pad);
    EXPECT_GT(ring.getPixelAt(110, 10).getAlpha(), 150) << "the ring through the handle's radius";
    EXPECT_NEAR(ring.getPixelAt(110, 60).getAlpha(), 51, 3) << "the translucent disc";

    EXPECT_FLOAT_EQ(pad->RingThickness(), 2.0f);
    pad->setSize(440, 440);
    Brivant::Testing::Paint(*pad);
    EXPECT_FLOAT_EQ(pad->RingThickness(), 4.0f);
    EXPECT_FLOAT_EQ(VocalFilterComponentXY::HandleDiameter(), diameter);
}
} // namespace

/*
 * Exercises a knob that swaps between two image strips as the mouse enters and leaves. Most cases
 * go through the static factory on a hand-written XML element, then call mouse handlers directly
 * and read pixels back from a painted image. The last case builds a complete tree from a
 * description to show that the tag reaches the same class. The two strips differ in frame size and
 * colour, so one pixel tells which strip was drawn and where it was placed.
 */
#include <gtest/gtest.h>

#include <memory>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "guitest/GuiTestEnvironment.h"
#include "logcapture/LogCapture.h"
#include "ui_testsupport/XmlFragment.h"
#include "ui_testsupport/PanelTestPictures.h"
#include "panelcontrols/HoverableSlider.h"

namespace
{
using Brivant::JuceBrivantLib::HoverableSlider;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;
using Brivant::Testing::MakeMouseEvent;
using Brivant::Testing::ThrownMessage;
using Brivant::Testing::XmlFragment;

const juce::Colour kNormal(0xff2040c0u);
const juce::Colour kGlow(0xffe0e000u);

/** Knobs whose normal frames are 80 pixels square and whose hover frames are 100 pixels square. */
class HoverableKnobs : public BuilderFixture
{
protected:
    // The base SetUp runs first, since the folder, the parameter and the root used below belong to
    // the base fixture. Each strip holds 4 frames of a single colour, so a pixel check does not
    // depend on which frame the value selects.
    void SetUp() override
    {
        BuilderFixture::SetUp();
        Register(1, "Cutoff", 0.0f);
        mNormal = Brivant::Testing::WriteStrip(mFolder, "norm_4.png", 4, 80, 80, [](int) { return kNormal; });
        mHover = Brivant::Testing::WriteStrip(mFolder, "glow_4.png", 4, 100, 100, [](int) { return kGlow; });
        mBuilder = std::make_unique<Brivant::Testing::TestUIBuilder>(mRoot.get());
    }
    /** Runs the factory on an element of the given attributes. */
    std::unique_ptr<HoverableSlider> Create(const std::string& attributes)
    {
        XmlFragment node("<hoverable_knob title=\"k\" param=\"Cutoff\" " + attributes + "/>");
        return std::unique_ptr<HoverableSlider>(HoverableSlider::Create(
            node.Root(), "k", mBuilder->GetMidiAssignmentManager(), mBuilder->GetBuildContext()));
    }
    // Yields both required attributes as text to splice into an element. Tests that need one of
    // them missing or wrong write their attributes out instead.
    std::string Images() const { return "image=\"" + mNormal + "\" hover-image=\"" + mHover + "\""; }
    std::string mNormal;
    std::string mHover;
};

TEST_F(HoverableKnobs, NormalFrameIsDrawnShrunkAndCentredUntilTheMouseComes)
{
    auto knob = Create(Images());
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->getWidth(), 100) << "sized from the wider hover frames";
    EXPECT_EQ(knob->getHeight(), 100);
    EXPECT_EQ(knob->GetCurrentStripKey(), "image");

    juce::Image away = Brivant::Testing::Paint(*knob);
    // An 80 pixel frame centred in 100 leaves (100 - 80) / 2 = 10 pixels on each side, so it
    // covers 10 to 89. Pixels 9 and 90 are the first ones outside.
    EXPECT_TRUE(away.getPixelAt(9, 50).isTransparent());
    EXPECT_EQ(away.getPixelAt(10, 10), kNormal);
    EXPECT_EQ(away.getPixelAt(89, 89), kNormal);
    EXPECT_TRUE(away.getPixelAt(90, 50).isTransparent());

    knob->mouseEnter(MakeMouseEvent(knob.get()));
    EXPECT_EQ(knob->GetCurrentStripKey(), "hover-image");
    juce::Image over = Brivant::Testing::Paint(*knob);
    EXPECT_EQ(over.getPixelAt(0, 0), kGlow);
    EXPECT_EQ(over.getPixelAt(99, 99), kGlow);
    knob->mouseExit(MakeMouseEvent(knob.get()));
    EXPECT_EQ(knob->GetCurrentStripKey(), "image");

    // The colour replaces the frame's own pixels but keeps to its shape: (50, 50) lies in the
    // frame and turns green, (5, 5) lies in the 10 pixel margin and stays clear.
    knob->mForegroundColour = juce::Colour(0xff00ff00u);
    EXPECT_EQ(Brivant::Testing::Paint(*knob).getPixelAt(50, 50), juce::Colour(0xff00ff00u)) << "fg-color over the frame";
    EXPECT_TRUE(Brivant::Testing::Paint(*knob).getPixelAt(5, 5).isTransparent()) << "only where the frame is";
}

TEST_F(HoverableKnobs, HitAreaIsACircleOfHalfTheWidth)
{
    // The knob is 100 pixels wide with its centre at (50, 50). At the stored 1.0, a point 49
    // pixels away hits and (86, 86), about 50.9 away, misses. At 0.25 the edge lies between 24 and
    // 26 pixels. Zero, negative and non-numeric text all read back as 1.0.
    const struct
    {
        const char* radius;
        float stored;
        int x, y;
        bool hit;
    } cases[] = {
        {"", 1.0f, 50, 50, true},      {"", 1.0f, 2, 2, false},        {"", 1.0f, 50, 1, true},
        {"", 1.0f, 86, 86, false},     {"0.25", 0.25f, 50, 26, true},   {"0.25", 0.25f, 50, 24, false},
        {"0", 1.0f, 50, 1, true},      {"-2", 1.0f, 2, 2, false},       {"abc", 1.0f, 50, 1, true},
    };
    for (const auto& c : cases)
    {
        // An empty radius leaves the attribute out altogether, which covers the default rather
        // than an empty value.
        auto knob = Create(Images() + (*c.radius ? std::string(" hit-radius=\"") + c.radius + "\"" : std::string()));
        EXPECT_FLOAT_EQ(knob->GetHitRadius(), c.stored) << c.radius;
        EXPECT_EQ(knob->hitTest(c.x, c.y), c.hit) << c.radius << " at " << c.x << ", " << c.y;
    }
    auto flat = Create(Images());
    // With height 40 the centre moves to (50, 20) while the radius stays 50, from the width. (5,
    // 20) is 45 away and hits; (2, 2) is about 51.3 away and misses.
    flat->setSize(100, 40);
    flat->mIgnoreAlphaHitTest = true;
    EXPECT_TRUE(flat->hitTest(5, 20)) << "a circle of half the width, centred";
    EXPECT_TRUE(flat->hitTest(50, 0));
    EXPECT_FALSE(flat->hitTest(2, 2));
}

TEST_F(HoverableKnobs, MissingHoverPicturesAreNotAnError)
{
    // Only the hover strip may be absent. The factory still returns a knob, which then takes its
    // size from the 80 pixel normal frames.
    auto knob = Create("image=\"" + mNormal + "\" hover-image=\"" + mFolder.Path().string() + "/none_4.png\"");
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->getWidth(), 80) << "sized from the normal frames";
    knob->mouseEnter(MakeMouseEvent(knob.get()));
    EXPECT_TRUE(Brivant::Testing::Paint(*knob).getPixelAt(40, 40).isTransparent()) << "empty hover frames";
    knob->mouseExit(MakeMouseEvent(knob.get()));
    EXPECT_EQ(Brivant::Testing::Paint(*knob).getPixelAt(0, 0), kNormal) << "no hover size: the frame fills the knob";
}

TEST_F(HoverableKnobs, FactoryFaults)
{
    // Faults leave the factory as exceptions, so the returned pointer is never looked at here. A
    // missing normal strip throws, unlike a missing hover strip.
    EXPECT_EQ(ThrownMessage([&] { Create("image=\"" + mNormal + "\""); }), "Attribute (hover-image) required not defined");
    const std::string missing = mFolder.Path().string() + "/none_4.png";
    EXPECT_EQ(ThrownMessage([&] { Create("image=\"" + missing + "\" hover-image=\"" + mHover + "\""); }),
              "Can't find image strip " + missing + " for slider k");
}

TEST_F(HoverableKnobs, TagBuildsTheKnobAsASlider)
{
    // Drops the builder made in SetUp before the description is built.
    mBuilder.reset();
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="300" h="200">
        <hoverable_knob title="hk" x="0" y="0" w="100" h="100" param="Cutoff" param-tooltip-name="Cut" )" + Images() +
                      R"(/></components></rootnode>)"));
    auto* knob = dynamic_cast<HoverableSlider*>(Find("hk"));
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->mTooltipName, "Cut");
    // A drag of 125 pixels upwards from value 0 gives 0.5, which matches 250 pixels for the full
    // range.
    knob->mouseDrag(Brivant::Testing::MakeDragEvent(knob, 50.0f, 50.0f, 0.0f, -125.0f));
    EXPECT_NEAR(Value(1), 0.5f, 1e-6f) << "drags are the slider's";
}
} // namespace

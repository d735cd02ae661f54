/*
 * Checks how XML attributes set up a BDrawable or a DrawableLine and what the result paints. Read
 * sizes a drawable to its parent, parses the attributes and returns the exception's message, empty
 * on success, so one comparison covers both outcomes. Paint then draws the object into a blank
 * image whose pixels are probed. Several tests change the parent's size after the parse to see
 * which measures scale with it and which stay fixed.
 */
#include <gtest/gtest.h>

#include "ui_testsupport/FontResources.h"
#include "ui_testsupport/XmlFragment.h"
#include "description/BuildContext.h"
#include "skin/drawables/BDrawable.h"
#include "skin/drawables/DrawableLine.h"
#include "skin/images/BrivantImageManager.h"
#include "skin/lookandfeel/BLookAndFeel.h"

namespace
{
using Brivant::JuceBrivantLib::BDrawable;
using Brivant::JuceBrivantLib::DrawableLine;
using Brivant::JuceBrivantLib::DeclarativeUI::BuildContext;
using Brivant::Testing::ThrownMessage;
using Brivant::Testing::XmlFragment;

class Drawables : public ::testing::Test
{
protected:
    /** Reads attributes (the inside of an element) into d, sized to the parent first. */
    std::string Read(BDrawable& d, const std::string& attributes, int parentWidth = 200, int parentHeight = 100,
                     bool wholeParent = false)
    {
        XmlFragment xml("<drawable " + attributes + "/>");
        // The parent's size must be known before the parse, because positions are kept relative to
        // it and a zero width or height is an error.
        d.SetParentBounds(parentWidth, parentHeight);
        return ThrownMessage([&] { BDrawable::GetDrawableAttribute(xml.Root(), d, mContext, wholeParent); });
    }
    static juce::Image Paint(Brivant::JuceBrivantLib::IDrawable& d, int w, int h)
    {
        // The image starts out cleared, so a pixel that is still transparent afterwards was not
        // painted.
        juce::Image image(juce::Image::ARGB, w, h, true);
        juce::Graphics g(image);
        d.Draw(g);
        return image;
    }
    BuildContext mContext;
};

TEST_F(Drawables, JustificationTexts)
{
    // The numbers are JUCE justification flags added together. A missing direction is filled in
    // with centred: l is left 1 plus vertically centred 32, so 33, and c is 4 + 32 = 36. Decimal
    // and 0x numbers are taken as they are. At most two letters are accepted, which is why lcr
    // fails on its length and not as two horizontal flags.
    const struct
    {
        const char* value;
        int flags;
        const char* message;
    } cases[] = {
        {"c", 36, ""},
        {"l", 33, ""},
        {"tr", 10, ""},
        {"TL", 9, ""},
        {"j", 96, ""},
        {"36", 36, ""},
        {"0", 0, ""},
        {"0x14", 20, ""},
        {"lr", 0, "2 horizontal flags in justification type for drawable d: \"lr\"."},
        {"tb", 0, "2 vertical flags in justification type for drawable d: \"tb\"."},
        {"lcr", 0, "Bad justification type for drawable d: \"lcr\"."},
        {"", 0, "Bad justification type for drawable d: \"\"."},
        {"x", 0, "Unknown justification flag 'x' for drawable d: \"x\"."},
    };
    for (const auto& c : cases)
    {
        // No row expects -1, so a call that returned without setting a result could not pass. Rows
        // with a message skip the flag check, as the exception prevents the assignment.
        int flags = -1;
        EXPECT_EQ(ThrownMessage([&] { flags = BDrawable::GetJustificationFromAttribute(c.value, "d"); }), c.message)
            << c.value;
        if (*c.message == '\0')
        {
            EXPECT_EQ(flags, c.flags) << c.value;
        }
    }
}

TEST_F(Drawables, CornerTexts)
{
    // The flags add up by side: t is 1 and l adds 4, so tl is 5, while BR takes the other two
    // bits, 10. All four together make 15, which is also what a and 1 give.
    const struct
    {
        const char* value;
        int flags;
        const char* message;
    } cases[] = {
        {"1", 15, ""}, {"2", 0, ""}, {"0", 0, ""}, {"a", 15, ""}, {"t", 1, ""}, {"tl", 5, ""}, {"BR", 10, ""},
        {"q", 0, "Unknown Corner flag 'q' for drawable panel: \"q\"."},
        {"tlr", 0, "Bad corner flag for drawable panel: \"tlr\"."},
        {"", 0, "Bad corner flag for drawable panel: \"\"."},
    };
    for (const auto& c : cases)
    {
        int flags = -1;
        EXPECT_EQ(ThrownMessage([&] { flags = BDrawable::GetCornerFromAttribute(c.value, "panel"); }), c.message)
            << c.value;
        if (*c.message == '\0')
        {
            EXPECT_EQ(flags, c.flags) << c.value;
        }
    }
}

TEST_F(Drawables, AttributeReadingFaults)
{
    // The corner message names the element, drawable, while the justification message names the
    // object, d.
    const struct
    {
        const char* attributes;
        const char* message;
    } cases[] = {
        {R"(text-multiline="1" text-fitted="1")", "Component: d, text-multiline and text-fitted are exclusive."},
        {R"(border="yes")", "Invalid argument for attribute border in node drawable: required 0 or 1"},
        {R"(bg-color="redd")", "Invalid colour \"redd\": neither a colour name nor hexadecimal ARGB"},
        {R"(text-justify="lr")", "2 horizontal flags in justification type for drawable d: \"lr\"."},
        {R"(rounded-corners="x")", "Unknown Corner flag 'x' for drawable drawable: \"x\"."},
        {R"(predefined-style="nope")", "Style nope not existing"},
    };
    for (const auto& c : cases)
    {
        // A new drawable for each row keeps a parse that broke off halfway from affecting the next
        // one.
        BDrawable d("d");
        EXPECT_EQ(Read(d, c.attributes), c.message) << c.attributes;
    }
    BDrawable unsized("d");
    EXPECT_EQ(Read(unsized, "", 0, 100), "Parent Component WIDTH of drawable d is null");
    EXPECT_EQ(Read(unsized, "", 100, 0), "Parent Component HEIGHT of drawable d is null");
    // This needs its own drawable: unsized has already been given parent bounds by the two reads
    // above.
    EXPECT_EQ(ThrownMessage([&] {
                  BDrawable d("d");
                  d.SetRelBounds(0, 0, 1, 1);
              }),
              "Parent Bounds should be defined before parsing the line");
}

TEST_F(Drawables, LayoutBorderAndCornerRules)
{
    // A text-multiline written as 0 also keeps text-fitted from taking effect, so neither mode is
    // on. The next drawable leaves it out and does get fitted.
    BDrawable neither("d");
    EXPECT_EQ(Read(neither, R"(text-multiline="0" text-fitted="1")"), "");
    EXPECT_FALSE(neither.IsMultiLine());
    EXPECT_FALSE(neither.IsFitted());
    BDrawable fitted("d");
    // The line count is evaluated as an expression, so 2+1 gives 3.
    EXPECT_EQ(Read(fitted, R"(text-fitted="1" fitted-max-lines="2+1")"), "");
    EXPECT_TRUE(fitted.IsFitted());
    EXPECT_EQ(fitted.GetFittedMaxLines(), 3);

    // A thickness below one pixel is raised to 1.
    BDrawable thin("d");
    EXPECT_EQ(Read(thin, R"(x="0" y="0" w="50" h="20" border="1" border-thickness="0.3")"), "");
    EXPECT_FLOAT_EQ(thin.GetBorderThickness(), 1.0f);
    // A border colour alone switches the border on, with thickness 1.
    BDrawable coloured("d");
    EXPECT_EQ(Read(coloured, R"(border-color="red")"), "");
    EXPECT_TRUE(coloured.mBorder);
    EXPECT_FLOAT_EQ(coloured.GetBorderThickness(), 1.0f);

    // A corner size without rounded-corners rounds all four corners. The radius follows the
    // parent: doubling 200 by 100 to 400 by 200 turns 5 into 10.
    BDrawable sized("d");
    EXPECT_EQ(Read(sized, R"(x="0" y="0" w="50" h="20" rounded-corners-size="5")"), "");
    EXPECT_EQ(sized.mCornerFlags, 15);
    EXPECT_FLOAT_EQ(sized.GetRoundedCornerSize(), 5.0f);
    sized.SetParentBounds(400, 200);
    EXPECT_FLOAT_EQ(sized.GetRoundedCornerSize(), 10.0f);

    BDrawable text("d");
    // Degrees are stored as radians, 90 becoming half of pi. With uppercase at 0 mTextCase is 1,
    // so the attribute's number is not kept as it stands.
    EXPECT_EQ(Read(text, R"(text="Hello" uppercase="0" text-rotate="90" text-justify="l")"), "");
    EXPECT_EQ(text.mTextCase, 1);
    EXPECT_EQ(text.mJustification, 33);
    EXPECT_NEAR(text.mRotation, 1.5707964f, 1e-6f);
}

TEST_F(Drawables, FontFollowsTheHeight)
{
    BDrawable d("d");
    EXPECT_EQ(Read(d, R"(fontsize="20")", 200, 100, true), "");
    EXPECT_FLOAT_EQ(d.GetFont().getHeightInPoints(), 20.0f);
    // Only the height changes here, so the font scales by 50 / 100, from 20 points to 10. With
    // resize-font at 0 it keeps its 20 points below.
    d.SetParentBounds(200, 50);
    EXPECT_FLOAT_EQ(d.GetFont().getHeightInPoints(), 10.0f);
    BDrawable fixed("d");
    EXPECT_EQ(Read(fixed, R"(fontsize="20" resize-font="0")", 200, 100, true), "");
    fixed.SetParentBounds(200, 50);
    EXPECT_FLOAT_EQ(fixed.GetFont().getHeightInPoints(), 20.0f);
}

TEST_F(Drawables, BoldNeedsABoldStyle)
{
    // The singletons go before the resources are set up, so that fonts are looked up in this
    // folder, and again at the end, while the folder still exists, so that later tests do not
    // inherit them.
    Brivant::JuceBrivantLib::BLookAndFeel::ReleaseSkinSingletons();
    const Brivant::Testing::FontResources resources(true);
    BDrawable bold("d");
    EXPECT_EQ(Read(bold, R"(font="DejaVu Sans" bold="1")"), "");
    EXPECT_TRUE(bold.mFont.isBold());
    // A bold of 0 does not take away a bold style that the font already has.
    BDrawable kept("d");
    kept.mFont = juce::Font("DejaVu Sans", 15.0f, juce::Font::bold);
    EXPECT_EQ(Read(kept, R"(bold="0")"), "");
    EXPECT_TRUE(kept.mFont.isBold());
    BDrawable icons("d");
    const std::string message = Read(icons, R"(font="fontawesome-webfont.ttf" bold="1")");
    EXPECT_EQ(message.rfind("Component: d, bold type not available for the following font : FontAwesome", 0), 0u)
        << message;
    Brivant::JuceBrivantLib::BLookAndFeel::ReleaseSkinSingletons();
}

TEST_F(Drawables, PaintedBorderBackgroundAndCorners)
{
    BDrawable d("d");
    // The box spans x 10 to 50 and the 4 pixel border lies inside it: 11 and 13 are red, 15 is
    // background, and 9 and 51 stay empty.
    ASSERT_EQ(Read(d, R"(x="10" y="10" w="40" h="20" bg-color="ff0000ff" border-color="ffff0000" border-thickness="4")", 60,
                   40),
              "");
    juce::Image image = Paint(d, 60, 40);
    EXPECT_EQ(image.getPixelAt(11, 20).getARGB(), 0xffff0000u);
    EXPECT_EQ(image.getPixelAt(13, 20).getARGB(), 0xffff0000u);
    EXPECT_EQ(image.getPixelAt(15, 20).getARGB(), 0xff0000ffu);
    EXPECT_TRUE(image.getPixelAt(9, 20).isTransparent());
    EXPECT_TRUE(image.getPixelAt(51, 20).isTransparent());

    // Only the bottom corners are rounded. With radius 10 a rounded top corner would leave pixel
    // (1, 1) empty, so green there proves it square.
    BDrawable round("r");
    ASSERT_EQ(Read(round, R"(bg-color="ff00ff00" rounded-corners="b" rounded-corners-size="10")", 60, 40, true), "");
    image = Paint(round, 60, 40);
    EXPECT_EQ(image.getPixelAt(1, 1).getARGB(), 0xff00ff00u);
    EXPECT_EQ(image.getPixelAt(58, 1).getARGB(), 0xff00ff00u);
    EXPECT_TRUE(image.getPixelAt(0, 39).isTransparent());
    EXPECT_TRUE(image.getPixelAt(59, 39).isTransparent());
    EXPECT_EQ(image.getPixelAt(30, 39).getARGB(), 0xff00ff00u);

    // A colour with alpha 0 draws nothing, gradient and bevel included; transparent black hides the background.
    BDrawable clear("c");
    ASSERT_EQ(Read(clear, R"(bg-color="00ff0000" bg-gradient="1" rounded-corners="1" rounded-corners-size="4")", 60, 40,
                   true),
              "");
    EXPECT_TRUE(Brivant::JuceBrivantLib::BrivantImageManager::IsFullyTransparent(Paint(clear, 60, 40)));
    juce::Image hidden(juce::Image::ARGB, 60, 40, true);
    {
        // The inner block ends the graphics context before the pixels are read. The drawable is
        // the green one from above, so an empty image is due to the colour passed in.
        juce::Graphics g(hidden);
        round.DrawBackground(g, false, juce::Colours::transparentBlack);
    }
    EXPECT_TRUE(Brivant::JuceBrivantLib::BrivantImageManager::IsFullyTransparent(hidden));
}

TEST_F(Drawables, LineScalesWithItsComponent)
{
    DrawableLine line("l");
    line.SetParentBounds(200, 100);
    XmlFragment xml(R"(<line x1="0" x2="100" y1="0" y2="50" line-color="ffffffff" line-thickness="3"/>)");
    ASSERT_EQ(ThrownMessage([&] { DrawableLine::GetDrawableLineAttribute(xml.Root(), line, mContext); }), "");
    // The line ran from (0, 0) to (100, 50). Doubling the parent moves its end to (200, 100), so
    // (196, 98) is now on it and (300, 150) is past it.
    line.SetParentBounds(400, 200);
    const juce::Image image = Paint(line, 400, 200);
    EXPECT_EQ(image.getPixelAt(100, 50).getARGB(), 0xffffffffu);
    EXPECT_EQ(image.getPixelAt(196, 98).getARGB(), 0xffffffffu);
    // This pixel lies about 2.9 from the line's centre, outside half of thickness 3 but inside
    // half of 6, so the thickness must not have scaled.
    EXPECT_TRUE(image.getPixelAt(100, 53).isTransparent());
    EXPECT_TRUE(image.getPixelAt(300, 150).isTransparent());
    EXPECT_FLOAT_EQ(line.mThickness, 3.0f);
}

TEST_F(Drawables, LineAttributes)
{
    // Unlike Read, this does not size the object, so each case must call SetParentBounds itself,
    // except the one that tests its absence.
    const auto read = [&](const std::string& attributes, DrawableLine& line) {
        XmlFragment xml("<line " + attributes + "/>");
        return ThrownMessage([&] { DrawableLine::GetDrawableLineAttribute(xml.Root(), line, mContext); });
    };
    DrawableLine unsized("l");
    EXPECT_EQ(read(R"(x1="0" x2="1" y1="0" y2="1")", unsized), "Parent Component WIDTH of drawable l is null");
    DrawableLine missing("l");
    missing.SetParentBounds(10, 10);
    EXPECT_EQ(read(R"(x1="0" x2="1" y1="0")", missing), "Attribute (y2) required not defined");
    // An arrow needs both its width and its length. A thickness that is no number reads as 0
    // without an error, and the colour defaults to white with alpha 0.
    DrawableLine half("l");
    half.SetParentBounds(10, 10);
    EXPECT_EQ(read(R"(x1="0" x2="1" y1="0" y2="1" arrow-width="4" line-thickness="wide")", half), "");
    EXPECT_FALSE(half.mArrow);
    EXPECT_FLOAT_EQ(half.mThickness, 0.0f);
    EXPECT_EQ(half.mColour.getARGB(), 0x00ffffffu);
    DrawableLine arrow("l");
    arrow.SetParentBounds(100, 50);
    EXPECT_EQ(read(R"(x1="0" x2="1" y1="0" y2="1" arrow-width="10" arrow-length="5")", arrow), "");
    EXPECT_TRUE(arrow.mArrow);
    // The arrow's width is relative to the parent's width, 10 / 100, and its length to the
    // parent's height, 5 / 50, so both come to 0.1.
    EXPECT_FLOAT_EQ(arrow.mRelArrowWidth, 0.1f);
    EXPECT_FLOAT_EQ(arrow.mRelArrowLength, 0.1f);
}
} // namespace

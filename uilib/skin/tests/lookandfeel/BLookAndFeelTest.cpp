/*
 * Checks the library's JUCE look and feel by reading XML sections into it and by painting into
 * small in-memory images whose pixels are then compared with exact ARGB values. The fixture gives
 * a test a newly created BLookAndFeel singleton and a BuildContext of its own, and releases the
 * skin singletons afterwards. A section writes to the BColour table, the numeric constants and the
 * toggle-drawing flag, and a successful read also copies table colours to JUCE colour ids. The
 * drawing tests call the draw methods directly, without a window or a message loop.
 */
#include <gtest/gtest.h>

#include "logcapture/LogCapture.h"
#include "ui_testsupport/XmlFragment.h"
#include "description/BuildContext.h"
#include "skin/colours/BColour.h"
#include "skin/lookandfeel/BLookAndFeel.h"

namespace
{
using Brivant::JuceBrivantLib::BColour;
using Brivant::JuceBrivantLib::BLookAndFeel;
using Brivant::JuceBrivantLib::DeclarativeUI::BuildContext;
using Brivant::Testing::LogCapture;
using Brivant::Testing::ThrownMessage;
using Brivant::Testing::XmlFragment;

class LookAndFeel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Release comes before getInstance so that colours and constants changed by an earlier
        // test cannot reach this one.
        BLookAndFeel::ReleaseSkinSingletons();
        mLookAndFeel = CSingleton<BLookAndFeel>::getInstance();
    }
    void TearDown() override { BLookAndFeel::ReleaseSkinSingletons(); }

    // Returns the text of the error thrown while reading the section, or an empty string when
    // nothing was thrown, so success and failure are both checked with one comparison.
    std::string Read(const std::string& section)
    {
        XmlFragment xml(section);
        return ThrownMessage([&] { mLookAndFeel->InitFromXML(xml.Root(), mContext); });
    }
    juce::uint32 Pixel(const juce::Image& image, int x, int y) const { return image.getPixelAt(x, y).getARGB(); }

    // Borrowed from the singleton: the pointer is dead once ReleaseSkinSingletons has run, so the
    // fixture never deletes it.
    BLookAndFeel* mLookAndFeel = nullptr;
    BuildContext mContext;
};

TEST_F(LookAndFeel, ColourIdsWithoutADescription)
{
    const struct
    {
        int id;
        juce::uint32 argb;
    } cases[] = {
        {juce::PopupMenu::backgroundColourId, 0xff2a2f39}, {juce::PopupMenu::highlightedTextColourId, 0xff2a2f39},
        {juce::TextButton::textColourOnId, 0xff99b9e7},    {juce::ComboBox::backgroundColourId, 0xff050505},
        {juce::ComboBox::outlineColourId, 0x00000000},     {juce::TextEditor::shadowColourId, 0xff555555},
        {juce::TooltipWindow::outlineColourId, 0xff9ae6ff}, {juce::ScrollBar::thumbColourId, 0xff5a5a5a},
        {juce::Slider::textBoxOutlineColourId, 0x00000000}, {juce::CaretComponent::caretColourId, 0xffffffff},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mLookAndFeel->findColour(c.id).getARGB(), c.argb) << std::hex << c.id;
    // A null node counts as success and leaves the defaults in force, which the two checks below
    // read back.
    EXPECT_TRUE(mLookAndFeel->InitFromXML(nullptr, mContext));
    EXPECT_FLOAT_EQ(mLookAndFeel->GetConstant("combo-roundedcorner"), 5.0f);
    EXPECT_TRUE(mLookAndFeel->UsesJuceToggleDrawing());
}

TEST_F(LookAndFeel, SectionChangesColoursConstantsAndToggleDrawing)
{
    // A colour value may name a macro: C_MENU is replaced by ff445566, which the popup menu
    // background then reports as 0xff445566.
    mContext.mMacros["C_MENU"] = "ff445566";
    EXPECT_EQ(Read(R"(<lookandfeel><colour name="window-bg" value="ff000000"/><colour name="popupmenu-bg" value="C_MENU"/>
        <constants name="combo-txt-padding" value="4"/><constants name="combo-two-triangles" value="yes"/>
        <skin name="s"><style name="t" color="red"/></skin><user_togglebutton anything="1"/></lookandfeel>)"),
              "");
    BColour* colours = CSingleton<BColour>::getInstance();
    EXPECT_EQ(colours->GetColour("window-bg").getARGB(), 0xff000000u);
    EXPECT_EQ(mLookAndFeel->findColour(juce::PopupMenu::backgroundColourId).getARGB(), 0xff445566u);
    EXPECT_FLOAT_EQ(mLookAndFeel->GetConstant("combo-txt-padding"), 4.0f);
    // The text "yes" is accepted without an error but yields 0, so a switch constant has to be
    // written as a number such as 1.
    EXPECT_FLOAT_EQ(mLookAndFeel->GetConstant("combo-two-triangles"), 0.0f);
    EXPECT_EQ(colours->GetSkinStyleColour("s", "t"), juce::Colours::red);
    EXPECT_FALSE(mLookAndFeel->UsesJuceToggleDrawing());
    // The toggle flag is sticky: a later section without user_togglebutton does not turn JUCE
    // drawing back on.
    EXPECT_EQ(Read("<lookandfeel/>"), "");
    EXPECT_FALSE(mLookAndFeel->UsesJuceToggleDrawing());
}

TEST_F(LookAndFeel, SectionFaults)
{
    // The cases share one look and feel, so a case must not depend on a clean state. Names are
    // case-sensitive: "White" and User_togglebutton are refused, while "red" and user_togglebutton
    // are accepted elsewhere in these tests.
    const struct
    {
        const char* child;
        const char* message;
    } cases[] = {
        {R"(<colour value="red"/>)", "Attribute (name) required not defined"},
        {R"(<colour name="window-bg"/>)", "Attribute (value) required not defined"},
        {R"(<colour name="nope" value="red"/>)", "Colour nope not defined."},
        {R"(<colour name="window-bg" value="White"/>)", "Invalid colour \"White\": neither a colour name nor hexadecimal ARGB"},
        {R"(<constants name="combo-size" value="3"/>)", "Attribute combo-size not initialized on lookandfeel CTOR"},
        {R"(<User_togglebutton/>)", "[XML] Invalid Node in LookAndFeel: User_togglebutton"},
        {R"(<skin><style name="a" color="red"/></skin>)", "Attribute (name) required not defined"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(std::string("<lookandfeel>") + c.child + "</lookandfeel>"), c.message) << c.child;

    // Children read before the fault keep their effect; the colours are not applied again.
    EXPECT_NE(Read(R"(<lookandfeel><colour name="combobox-bg" value="ff0000ff"/><bad/></lookandfeel>)"), "");
    // The table is written child by child, whereas the JUCE colour id is updated after the whole
    // section. A failed read therefore leaves blue in the table and the old 0xff050505 under the
    // id.
    EXPECT_EQ(CSingleton<BColour>::getInstance()->GetColour("combobox-bg").getARGB(), 0xff0000ffu);
    EXPECT_EQ(mLookAndFeel->findColour(juce::ComboBox::backgroundColourId).getARGB(), 0xff050505u);
}

TEST_F(LookAndFeel, SimpleResults)
{
    juce::ScrollBar vertical(true);
    vertical.setSize(10, 200);
    juce::ScrollBar horizontal(false);
    horizontal.setSize(200, 14);
    juce::ComboBox box;
    box.setSize(100, 10);
    // The expected minimum differs by direction: 20 is twice the vertical bar's width of 10, but
    // 14 is just the horizontal bar's height.
    EXPECT_EQ(mLookAndFeel->getMinimumScrollbarThumbSize(vertical), 20);
    EXPECT_EQ(mLookAndFeel->getMinimumScrollbarThumbSize(horizontal), 14);
    // Both button sizes are the bar's thickness plus 2: 10 gives 12 and 14 gives 16.
    EXPECT_EQ(mLookAndFeel->getScrollbarButtonSize(vertical), 12);
    EXPECT_EQ(mLookAndFeel->getScrollbarButtonSize(horizontal), 16);
    EXPECT_EQ(mLookAndFeel->getDefaultScrollbarWidth(), 12);
    EXPECT_EQ(mLookAndFeel->getAlertWindowButtonHeight(), 20);
    EXPECT_EQ(mLookAndFeel->getAlertBoxWindowFlags(),
              juce::ComponentPeer::windowHasDropShadow | juce::ComponentPeer::windowIsSemiTransparent);
    EXPECT_FLOAT_EQ(mLookAndFeel->getAlertWindowFont().getHeight(), 12.0f);
    // The font follows 0.85 of the box height up to a limit: 10 gives 8.5, while 40 would give 34
    // but stays at 17.
    EXPECT_FLOAT_EQ(mLookAndFeel->getComboBoxFont(box).getHeight(), 8.5f);
    box.setSize(100, 40);
    EXPECT_FLOAT_EQ(mLookAndFeel->getComboBoxFont(box).getHeight(), 17.0f);

    // The capture must exist before drawTooltip runs, since the log message is the visible result
    // of that call; the image, cleared on creation, stays transparent at the sampled point.
    LogCapture log({"gui"});
    juce::Image image(juce::Image::ARGB, 10, 10, true);
    juce::Graphics g(image);
    mLookAndFeel->drawTooltip(g, "tip", 10, 10);
    EXPECT_TRUE(log.Has("A reactiver si c'est necessaire"));
    EXPECT_EQ(Pixel(image, 5, 5), 0u);
}

TEST_F(LookAndFeel, ScrollbarThumbIsInsetAndOnlyDrawnWhenItHasASize)
{
    juce::ScrollBar bar(true);
    bar.setSize(12, 100);
    bar.setLookAndFeel(mLookAndFeel);
    juce::Image image(juce::Image::ARGB, 12, 100, true);
    {
        juce::Graphics g(image);
        // A thumb of size 0 must leave the image untouched, because the second call paints over
        // the same image.
        mLookAndFeel->drawScrollbar(g, bar, 0, 0, 12, 100, true, 10, 0, false, false);
        EXPECT_TRUE(image.getPixelAt(6, 10).isTransparent());
        // Thumb start 10 and size 40 cover rows 10 to 49. The inset of 2 at both ends leaves rows
        // 12 to 47, hence the checks at 11, 12 and 48.
        mLookAndFeel->drawScrollbar(g, bar, 0, 0, 12, 100, true, 10, 40, false, false);
    }
    EXPECT_EQ(Pixel(image, 6, 30), 0xff5a5a5au);
    EXPECT_TRUE(image.getPixelAt(1, 30).isTransparent());
    EXPECT_TRUE(image.getPixelAt(6, 11).isTransparent());
    EXPECT_EQ(Pixel(image, 6, 12), 0xff5a5a5au);
    EXPECT_TRUE(image.getPixelAt(6, 48).isTransparent());
    // Detaches the bar while the look and feel still exists; TearDown releases it later.
    bar.setLookAndFeel(nullptr);
}

TEST_F(LookAndFeel, ComboBoxOutlineAndArrows)
{
    juce::ComboBox box;
    box.setSize(60, 30);
    // Colours set on the box itself override those of the look and feel, and pure green and red
    // make frame and arrow easy to tell apart.
    box.setColour(juce::ComboBox::backgroundColourId, juce::Colour(0xff00ff00u));
    box.setColour(juce::ComboBox::arrowColourId, juce::Colour(0xffff0000u));
    // Paints into a new transparent image per call, so a pixel from an earlier state cannot
    // satisfy a later check.
    const auto draw = [&] {
        juce::Image image(juce::Image::ARGB, 60, 30, true);
        juce::Graphics g(image);
        mLookAndFeel->drawComboBox(g, 60, 30, false, 0, 0, 30, 30, box);
        return image;
    };
    juce::Image image = draw();
    // A 5-pixel frame inset by 2 pixels.
    EXPECT_TRUE(image.getPixelAt(1, 15).isTransparent());
    // Columns 2 to 6 belong to the frame, so 1 and 7 are the nearest columns outside it.
    EXPECT_EQ(Pixel(image, 2, 15), 0xff00ff00u);
    EXPECT_EQ(Pixel(image, 6, 15), 0xff00ff00u);
    EXPECT_FALSE(image.getPixelAt(7, 15).getARGB() == 0xff00ff00u);
    // The down triangle at the left, no up triangle.
    EXPECT_EQ(Pixel(image, 15, 19), 0xffff0000u);
    EXPECT_TRUE(image.getPixelAt(15, 11).isTransparent());

    XmlFragment xml(R"(<lookandfeel><constants name="combo-two-triangles" value="1"/></lookandfeel>)");
    // Called without Read, so an error in the section is not swallowed and fails the test.
    mLookAndFeel->InitFromXML(xml.Root(), mContext);
    EXPECT_EQ(Pixel(draw(), 15, 11), 0xffff0000u);

    // Disabling removes the arrow but keeps the frame.
    box.setEnabled(false);
    image = draw();
    EXPECT_TRUE(image.getPixelAt(15, 19).isTransparent());
    EXPECT_EQ(Pixel(image, 3, 15), 0xff00ff00u);

    juce::Label label;
    mLookAndFeel->positionComboBoxText(box, label);
    // The text starts at x 15, clear of the arrow's centre, and runs to the right edge (15 + 45 =
    // 60), with one pixel free above and below (1 + 28 = 29 of 30).
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(15, 1, 45, 28));
}

TEST_F(LookAndFeel, TickBoxOfLibraryDrawingStaysTwentyPixels)
{
    // The element switches from JUCE's toggle drawing to the library's own, which is what this
    // test measures.
    XmlFragment xml("<lookandfeel><user_togglebutton/></lookandfeel>");
    mLookAndFeel->InitFromXML(xml.Root(), mContext);
    juce::ToggleButton toggle("t");
    // The button is twice as tall as the tick box, so a box that scaled with the height would
    // reach the transparent points at 22.
    toggle.setSize(100, 40);
    toggle.setToggleState(true, juce::dontSendNotification);
    juce::Image image(juce::Image::ARGB, 100, 40, true);
    {
        juce::Graphics g(image);
        mLookAndFeel->drawToggleButton(g, toggle, false, false);
    }
    EXPECT_EQ(Pixel(image, 1, 10), 0xff2a2a2au);
    EXPECT_EQ(Pixel(image, 18, 10), 0xff2a2a2au);
    EXPECT_TRUE(image.getPixelAt(22, 10).isTransparent());
    EXPECT_TRUE(image.getPixelAt(10, 22).isTransparent());
    EXPECT_EQ(Pixel(image, 10, 10), CSingleton<BColour>::getInstance()->GetColour("ferrow-blue").getARGB());
}

TEST_F(LookAndFeel, PopupMenuItemsOfAnySize)
{
    juce::Image image(juce::Image::ARGB, 200, 30, true);
    juce::Graphics g(image);
    // The tiny and empty areas check that item drawing copes with having no room. They come after
    // the full-size item and touch at most the top-left 3 by 2 pixels, so the samples at x 100
    // still show the first item.
    for (const auto& area : {juce::Rectangle<int>(0, 0, 200, 30), juce::Rectangle<int>(0, 0, 3, 2),
                             juce::Rectangle<int>(0, 0, 1, 1), juce::Rectangle<int>(0, 0, 0, 0)})
        mLookAndFeel->drawPopupMenuItem(g, area, false, true, true, true, true, "Item", "Ctrl+S", nullptr, nullptr);
    EXPECT_EQ(Pixel(image, 100, 2), 0xffd3d3d3u);
    EXPECT_TRUE(image.getPixelAt(100, 0).isTransparent());

    juce::Image separator(juce::Image::ARGB, 40, 10, true);
    juce::Graphics s(separator);
    mLookAndFeel->drawPopupMenuItem(s, {0, 0, 40, 10}, true, true, false, false, false, "", "", nullptr, nullptr);
    // In a row 10 pixels high the separator is a single line on row 4, and it stays clear of the
    // left edge at x 3.
    EXPECT_EQ(Pixel(separator, 20, 4), 0xffd3d3d3u);
    EXPECT_TRUE(separator.getPixelAt(3, 4).isTransparent());
    EXPECT_TRUE(separator.getPixelAt(20, 5).isTransparent());
}

TEST_F(LookAndFeel, GlowingPathKeepsItsColourAtTheCentre)
{
    juce::Image image(juce::Image::ARGB, 100, 40, true);
    {
        juce::Graphics g(image);
        juce::Path path;
        path.startNewSubPath(10.0f, 20.0f);
        path.lineTo(90.0f, 20.0f);
        mLookAndFeel->DrawGlowingPath(g, path, juce::Colour(0xffff8000u), 2.0f, 16.0f);
    }
    EXPECT_EQ(Pixel(image, 50, 20), 0xffff8000u);
    // The path runs along y 20. Six pixels away the glow is faint, with an alpha from 1 to 59, and
    // 18 pixels away at y 2 it has ended.
    const juce::Colour glow = image.getPixelAt(50, 14);
    EXPECT_GT(glow.getAlpha(), 0);
    EXPECT_LT(glow.getAlpha(), 60);
    EXPECT_TRUE(image.getPixelAt(50, 2).isTransparent());
}
} // namespace

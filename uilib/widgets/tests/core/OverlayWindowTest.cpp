/*
 * Checks the overlays built from toplevel and window elements, and the buttons of the debug
 * toolbar, through bounds, snapshot pixels and made-up mouse and key events. BuildOverlay wraps
 * the elements in a white root of a chosen size; the tests then find a component by its title and
 * open it before looking at what is drawn or how it closes. Events are passed straight to the
 * handlers, so neither hit testing nor keyboard focus plays a part.
 */
#include <gtest/gtest.h>

#include <memory>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "guitest/GuiTestEnvironment.h"
#include "logcapture/LogCapture.h"
#include "ui_testsupport/Screenshot.h"
#include "skin/colours/BColour.h"
#include "core/BWindow.h"
#include "core/DebugToolbar.h"

namespace
{
using Brivant::JuceBrivantLib::BColour;
using Brivant::JuceBrivantLib::BTopLevelComponent;
using Brivant::JuceBrivantLib::BWindow;
using Brivant::JuceBrivantLib::DebugToolbar;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;
using Brivant::Testing::MakeMouseEvent;
using Brivant::Testing::Near;

class Overlays : public BuilderFixture
{
protected:
    // The opaque white background gives the darkening and closing checks a known colour under the
    // overlay.
    bool BuildOverlay(const std::string& element, int parentWidth = 300, int parentHeight = 200)
    {
        return Build(R"(<rootnode><components x="0" y="0" w=")" + std::to_string(parentWidth) + R"(" h=")" +
                     std::to_string(parentHeight) + R"(" bg-color="ffffffff">)" + element + "</components></rootnode>");
    }
    // Null when the name is unknown or belongs to a component of another type.
    BTopLevelComponent* Overlay(const std::string& name) { return dynamic_cast<BTopLevelComponent*>(Find(name)); }
};

TEST_F(Overlays, DarkensItsParentWhileOpen)
{
    ASSERT_TRUE(BuildOverlay(R"(<toplevel title="o" x="0" y="0" w="100" h="50" bg-color="ff0000ff" darkening-parent="1"/>)"));
    BTopLevelComponent* overlay = Overlay("o");
    ASSERT_NE(overlay, nullptr);
    overlay->OpenComponent("");
    juce::Image open = mRoot->createComponentSnapshot(mRoot->getLocalBounds(), true, 1.0f);
    Brivant::Testing::SaveScreenshot(open, "overlay-open.png");
    // Opening centres the overlay whatever x and y the element gives: (300 - 100) / 2 = 100 and
    // (200 - 50) / 2 = 75.
    EXPECT_EQ(overlay->getPosition(), juce::Point<int>(100, 75));
    // White under half-transparent black gives about 127, or 7f, per channel; the tolerance of 2
    // absorbs rounding. The point (150, 100) lies inside the overlay and must keep its full blue,
    // so only the parent is darkened.
    EXPECT_TRUE(Near(open.getPixelAt(10, 10), juce::Colour(0xff7f7f7fu), 2)) << open.getPixelAt(10, 10).toDisplayString(true);
    EXPECT_TRUE(Near(open.getPixelAt(150, 100), juce::Colour(0xff0000ffu)));
    overlay->CloseComponent("");
    juce::Image closed = mRoot->createComponentSnapshot(mRoot->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(Near(closed.getPixelAt(10, 10), juce::Colours::white));
    EXPECT_TRUE(Near(closed.getPixelAt(150, 100), juce::Colours::white));
}

TEST_F(Overlays, CentringEscapeAndPanelClicks)
{
    ASSERT_TRUE(BuildOverlay(R"(<toplevel title="o" x="0" y="0" w="50" h="20" close-on-escape="1" close-on-click="1"/>
        <toplevel title="big" x="0" y="0" w="103" h="33" check-bounds="0"/>)", 101, 30));
    BTopLevelComponent* overlay = Overlay("o");
    overlay->OpenComponent("");
    // Integer division drops the half pixel: (101 - 50) / 2 = 25, and (30 - 20) / 2 = 5.
    EXPECT_EQ(overlay->getPosition(), juce::Point<int>(25, 5));
    const juce::ModifierKeys::Flags modifiers[] = {juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier,
                                                   juce::ModifierKeys::altModifier, juce::ModifierKeys::commandModifier};
    // Escape counts only without modifiers; with one held, the key is left unconsumed and the
    // overlay stays open.
    for (const auto modifier : modifiers)
    {
        EXPECT_FALSE(overlay->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys(modifier), 0)));
        EXPECT_TRUE(overlay->isVisible());
    }
    EXPECT_TRUE(overlay->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(overlay->isVisible());

    overlay->OpenComponent("");
    auto& panel = overlay->GetTransparentPanel();
    panel.mouseDown(MakeMouseEvent(&panel));
    EXPECT_FALSE(overlay->isVisible()) << "closed on press, before the release";

    BTopLevelComponent* big = Overlay("big");
    big->OpenComponent("");
    // Larger than its parent, and check-bounds="0" lets it stick out. (101 - 103) / 2 = -1, and
    // (30 - 33) / 2 = -1 as well, since integer division rounds toward zero; rounding down would
    // give -2.
    EXPECT_EQ(big->getPosition(), juce::Point<int>(-1, -1));
    // Without the two close attributes, neither Escape nor a press on the panel closes it.
    EXPECT_FALSE(big->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    big->GetTransparentPanel().mouseDown(MakeMouseEvent(&big->GetTransparentPanel()));
    EXPECT_TRUE(big->isVisible());
}

TEST_F(Overlays, WindowTitleBarAndCloseGlyph)
{
    ASSERT_TRUE(BuildOverlay(R"(<window title="w" x="0" y="0" w="200" h="120" window-title="Settings" title-height="40"/>
        <window title="thin" x="0" y="0" w="100" h="50" window-title="Small"/>)"));
    auto* window = dynamic_cast<BWindow*>(Find("w"));
    ASSERT_NE(window, nullptr);
    window->OpenComponent("");
    const BColour* colours = CSingleton<BColour>::getInstance();
    juce::Image shot = window->createComponentSnapshot(window->getLocalBounds(), true, 1.0f);
    Brivant::Testing::SaveScreenshot(shot, "window.png");
    // The button is a square as high as the title bar, flush with the right edge: 200 - 40 = 160.
    EXPECT_EQ(window->GetCloseButton()->getBounds(), juce::Rectangle<int>(160, 0, 40, 40));
    EXPECT_TRUE(Near(shot.getPixelAt(5, 5), colours->GetColour("window-title-bg")));
    // Row 40 is the first one below the 40-pixel title bar. Its middle has the inactive title
    // colour while x = 5 shows the window background, so that colour does not reach the left edge.
    EXPECT_TRUE(Near(shot.getPixelAt(100, 40), colours->GetColour("window-title-text-inactive")));
    EXPECT_TRUE(Near(shot.getPixelAt(5, 40), colours->GetColour("window-bg")));
    // (180, 20) is the centre of the button, where the strokes cross; the wide tolerance of 40
    // allows for blended edges. (165, 20) is still inside the button but beside the cross, so it
    // shows the bar's colour.
    EXPECT_TRUE(Near(shot.getPixelAt(180, 20), colours->GetColour("window-title-text"), 40)) << "the cross of the close glyph";
    EXPECT_TRUE(Near(shot.getPixelAt(165, 20), colours->GetColour("window-title-bg")));

    // The coordinates are relative to the button, so (20, 20) is its centre.
    window->GetCloseButton()->mouseDown(MakeMouseEvent(window->GetCloseButton(), 20.0f, 20.0f));
    window->GetCloseButton()->mouseUp(MakeMouseEvent(window->GetCloseButton(), 20.0f, 20.0f));
    EXPECT_FALSE(window->isVisible());

    auto* thin = dynamic_cast<BWindow*>(Find("thin"));
    // No title-height is given here, and the button is placed 7 pixels beyond the window's right
    // and top edges.
    EXPECT_EQ(thin->GetCloseButton()->getPosition(), juce::Point<int>(100 - 40 + 7, -7));
    thin->setSize(100, 100);
    // Only the height changed, from 50 to 100, so x = 67 and the width of 40 stay, while the
    // button's height doubles to 80 and its top moves from -7 to -13.
    EXPECT_EQ(thin->GetCloseButton()->getBounds(), juce::Rectangle<int>(67, -13, 40, 80)) << "the registry keeps it relative";
}

TEST_F(Overlays, WindowFaults)
{
    LogCapture log({"gui"});
    // A window without its title attribute fails the whole build, as does a flag below that is
    // neither 0 nor 1; one capture collects the messages of both.
    EXPECT_FALSE(BuildOverlay(R"(<window title="w" x="0" y="0" w="20" h="20"/>)"));
    EXPECT_TRUE(log.Contains(" : Attribute (window-title) required not defined("));
    EXPECT_FALSE(BuildOverlay(R"(<toplevel title="o" x="0" y="0" w="20" h="20" darkening-parent="yes"/>)"));
    EXPECT_TRUE(log.Contains("Invalid argument for attribute darkening-parent in node toplevel: required 0 or 1"));
}

TEST(DebugToolbarButtons, ClicksGoToTheListener)
{
    // Declared before the toolbar, which is given its address, so it is destroyed after it.
    Brivant::Testing::RecordingListener listener("toolbar");
    DebugToolbar toolbar(&listener);
    EXPECT_EQ(toolbar.getBounds(), juce::Rectangle<int>(0, 0, 1000, 36));
    // Same order as texts and as the layout from left to right: button i starts at 100 * i and is
    // 90 wide, leaving gaps of 10.
    const Brivant::JuceBrivantLib::Button* buttons[] = {toolbar.GetRebuildButton(), toolbar.GetSaveButton(),
                                                        toolbar.GetLoadButton(), toolbar.GetResetButton()};
    const char* texts[] = {"Rebuild", "Save", "Load", "Reset"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(buttons[i]->getBounds(), juce::Rectangle<int>(100 * i, 0, 90, 36));
        EXPECT_EQ(buttons[i]->mText, texts[i]);
        EXPECT_EQ(buttons[i]->mBackgroundColour.getARGB(), 0xff00008bu);
    }
    // Shrinking the toolbar from 1000 to 400 must not scale the buttons: the last still spans 300
    // to 390.
    toolbar.setSize(400, 36);
    EXPECT_EQ(toolbar.GetResetButton()->getBounds(), juce::Rectangle<int>(300, 0, 90, 36));
    auto* save = toolbar.GetSaveButton();
    save->mouseDown(MakeMouseEvent(save));
    save->mouseUp(MakeMouseEvent(save));
    EXPECT_NE(std::find(listener.mJournal.begin(), listener.mJournal.end(), "clicked Save Button"), listener.mJournal.end());
    // A click on the bar itself, outside the buttons, must not reach the listener as a click of
    // the toolbar.
    toolbar.mouseDown(MakeMouseEvent(&toolbar));
    toolbar.mouseUp(MakeMouseEvent(&toolbar));
    EXPECT_EQ(std::count(listener.mJournal.begin(), listener.mJournal.end(), "clicked Debug Toolbar"), 0);
}
} // namespace

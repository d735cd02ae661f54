/*
 * Shows stock JUCE widgets and a popup menu on the real desktop with the library's look and feel
 * as the default, then compares chosen snapshot pixels with the colour table. Widgets fixes the
 * layout that the sample coordinates rely on, and Fixture puts it in a window with a JUCE-drawn
 * title bar. The look and feel is installed before the window is built, and the window is
 * destroyed before the default is reset and the singletons are released. The message loop has to
 * be pumped between steps, because the menu opens asynchronously. Window and menu are also saved
 * side by side as one image.
 */
#include <gtest/gtest.h>

#include "ui_testsupport/FontResources.h"
#include "guitest/GuiTestEnvironment.h"
#include "ui_testsupport/Screenshot.h"
#include "skin/colours/BColour.h"
#include "skin/lookandfeel/BLookAndFeel.h"

namespace
{
using Brivant::JuceBrivantLib::BColour;
using Brivant::JuceBrivantLib::BLookAndFeel;
using Brivant::Testing::Near;

// Fills the content behind the widgets, so a sample of this colour means that the widget left the
// spot unpainted.
const juce::Colour kContentColour(0xff406080u);

class Widgets : public juce::Component
{
public:
    Widgets()
    {
        mCombo.addItem("First item", 1);
        mCombo.addItem("Second item", 2);
        // JUCE reserves item id 0 for "nothing selected", so the ids start at 1.
        mCombo.setSelectedId(1, juce::dontSendNotification);
        mCombo.setBounds(20, 20, 180, 30);
        mScrollBar.setRangeLimits(0.0, 100.0);
        // Start 20 and length 30 of 100 put the thumb between 20 and 50 percent of the track. Of
        // 180 pixels, the sample at 60 (33 percent) hits it and the one at 150 (83 percent)
        // misses.
        mScrollBar.setCurrentRange(20.0, 30.0);
        mScrollBar.setBounds(240, 10, 12, 180);
        mButton.setBounds(20, 70, 120, 30);
        mToggle.setBounds(20, 120, 160, 24);
        mToggle.setToggleState(true, juce::dontSendNotification);
        // The widgets are members and the parent does not own them, so they are added by address
        // and must not be deleted through it.
        for (juce::Component* c : std::initializer_list<juce::Component*>{&mCombo, &mScrollBar, &mButton, &mToggle})
            addAndMakeVisible(c);
        setSize(280, 200);
    }
    void paint(juce::Graphics& g) override { g.fillAll(kContentColour); }

    juce::ComboBox mCombo;
    juce::ScrollBar mScrollBar{true};
    juce::TextButton mButton{"Convert"};
    juce::ToggleButton mToggle{"Keep names"};
};

class Fixture : public juce::DocumentWindow
{
public:
    Fixture() : juce::DocumentWindow("Patch fixture", juce::Colours::black, juce::DocumentWindow::closeButton, true)
    {
        // A native title bar would be painted by the system and not by the look and feel, and
        // would be absent from the snapshot.
        setUsingNativeTitleBar(false);
        setTitleBarHeight(26);
        // The window takes its size from the content, which has set its own size in its
        // constructor; it does not own the content, a member of this class.
        setContentNonOwned(&mWidgets, true);
        setTopLeftPosition(40, 40);
    }
    // JUCE's default handler asserts, so a window with a close button has to override it.
    void closeButtonPressed() override {}
    Widgets mWidgets;
};

// A popup menu is a desktop window of its own, found here as the first showing one other than
// except. Another visible top-level window would be mistaken for it. Null when there is none yet.
juce::Component* FindMenuWindow(const juce::Component* except)
{
    juce::Desktop& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (juce::Component* c = desktop.getComponent(i); c != except && c->isShowing())
            return c;
    return nullptr;
}

TEST(LookAndFeelScreenshot, StockWidgetsTakeTheLibraryLook)
{
    ASSERT_TRUE(Brivant::Testing::GuiTestEnvironment::IsInitialised());
    BLookAndFeel::ReleaseSkinSingletons();
    const Brivant::Testing::FontResources resources(true);
    BLookAndFeel* lookAndFeel = CSingleton<BLookAndFeel>::getInstance();
    juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeel);
    const BColour* colours = CSingleton<BColour>::getInstance();
    {
        Fixture window;
        window.setVisible(true);
        Brivant::Testing::PumpMessageLoop(150);
        // At scale 1 a snapshot pixel equals a component coordinate, which the sample positions
        // depend on.
        const juce::Image shot = window.createComponentSnapshot(window.getLocalBounds(), true, 1.0f);

        juce::PopupMenu menu;
        menu.addItem(1, "Scan presets");
        menu.addItem(2, "Convert", true, true);
        menu.addSeparator();
        menu.addItem(3, "Disabled entry", false);
        menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&window.mWidgets.mButton));
        juce::Component* menuWindow = nullptr;
        // The menu window appears once messages are handled, so the search repeats until the
        // window exists and is taller than 20 pixels, which shows that it has been laid out.
        ASSERT_TRUE(Brivant::Testing::PumpMessageLoopUntil(
            [&] { return (menuWindow = FindMenuWindow(&window)) != nullptr && menuWindow->getHeight() > 20; }, 2000));
        Brivant::Testing::PumpMessageLoop(100);
        const juce::Image menuShot = menuWindow->createComponentSnapshot(menuWindow->getLocalBounds(), true, 1.0f);
        // The menu closes through the message loop as well, hence the pump after it, while its
        // target button still exists.
        juce::PopupMenu::dismissAllActiveMenus();
        Brivant::Testing::PumpMessageLoop(50);

        juce::Image both(juce::Image::ARGB, shot.getWidth() + menuShot.getWidth() + 10,
                         juce::jmax(shot.getHeight(), menuShot.getHeight()), true);
        {
            juce::Graphics g(both);
            g.drawImageAt(shot, 0, 0);
            g.drawImageAt(menuShot, shot.getWidth() + 10, 0);
        }
        const std::string path = Brivant::Testing::SaveScreenshot(both, "lookandfeel-widgets.png");
        // Adds the path of the saved image to the failure messages that follow in this scope.
        SCOPED_TRACE(path);

        // Title bar: the table's colour, a black line at its foot, the title in the title colour.
        const int border = window.getBorderThickness().getTop();
        EXPECT_TRUE(Near(shot.getPixelAt(6, border + 4), colours->GetColour("window-title-bg")));
        // The title bar is 26 pixels high, so its last row is border + 25.
        EXPECT_TRUE(Near(shot.getPixelAt(40, border + 25), juce::Colours::black));
        // Sample points are given in the coordinates of Widgets; origin shifts them past the
        // border and title bar.
        const juce::Point<int> origin = window.getLocalPoint(&window.mWidgets, juce::Point<int>());
        const auto at = [&](int x, int y) { return shot.getPixelAt(origin.x + x, origin.y + y); };

        // Combo box: a frame in its background colour, inset by 2, the arrow at its left edge.
        EXPECT_TRUE(Near(at(20 + 4, 35), colours->GetColour("combobox-bg")));
        EXPECT_TRUE(Near(at(20 + 1, 35), kContentColour));
        EXPECT_TRUE(Near(at(20 + 15, 20 + 20), colours->GetColour("combobox-text")));
        // Scroll bar: an inset thumb and no track.
        EXPECT_TRUE(Near(at(246, 10 + 60), juce::Colour(0xff5a5a5au)));
        EXPECT_TRUE(Near(at(240, 10 + 60), kContentColour));
        EXPECT_TRUE(Near(at(246, 10 + 150), kContentColour));
        // Text button: a one-pixel black outline on its edge, a dark frame inside it, the inside unfilled.
        EXPECT_TRUE(Near(at(20, 85), kContentColour.interpolatedWith(juce::Colours::black, 0.5f)))
            << at(20, 85).toDisplayString(true);
        EXPECT_TRUE(Near(at(21, 85), juce::Colour(0xff2b2b2bu), 16)) << at(21, 85).toDisplayString(true);
        EXPECT_TRUE(Near(at(26, 74), kContentColour)) << at(26, 74).toDisplayString(true);
        // Popup menu: the table's background.
        EXPECT_TRUE(Near(menuShot.getPixelAt(menuShot.getWidth() / 2, 3), colours->GetColour("popupmenu-bg")));
    }
    // Null restores JUCE's own default. This comes before the release, or JUCE would be left with
    // a pointer to a destroyed object.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    BLookAndFeel::ReleaseSkinSingletons();
}
} // namespace

/*
 * Checks the updater's panel and its progress bar drawing without opening a window. The panel
 * tests compare child bounds, visibility and callback counts with fixed expectations. The drawing
 * tests render a bar into an image, directly through DrawnBar or as a snapshot of a bar inside a
 * panel, and then count pixels by exact colour. Clicks and bar values that arrive asynchronously
 * need the message loop, so those tests pump it until a condition holds or a time limit passes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "guitest/GuiTestEnvironment.h"
#include "UpdaterLookAndFeel.h"
#include "UpdaterPanel.h"

namespace Brivant::Updater
{
namespace
{
using Brivant::Testing::PumpMessageLoopUntil;

// One panel size and the bounds expected at that size, each in the panel's own coordinates.
struct LayoutCase
{
    int mWidth;
    int mHeight;
    juce::Rectangle<int> mLabel;
    juce::Rectangle<int> mBar;
    juce::Rectangle<int> mLaunch;
    juce::Rectangle<int> mQuit;
};

TEST(UpdaterPanelLayout, PlacesTheMessageBarAndButtons)
{
    // The bar and both buttons end at three quarters of the height, rounded down: for 100 that is
    // 75, so the bar starts at 75 - 30 = 45 and the buttons at 75 - 24 = 51. The buttons are
    // centred on the quarter points of the width: for 300, 75 - 55 = 20 and 225 - 55 = 170. At 200
    // wide the same sum gives 50 - 55 = -5, so the left button starts outside the panel instead of
    // shrinking.
    const std::vector<LayoutCase> cases = {
        {300, 100, {0, 0, 300, 50}, {10, 45, 280, 30}, {20, 51, 110, 24}, {170, 51, 110, 24}},
        {300, 40, {0, 0, 300, 20}, {10, 10, 280, 20}, {20, 6, 110, 24}, {170, 6, 110, 24}},
        // h/2 = 31 is no longer below 31: the bar keeps 30 pixels.
        {302, 62, {0, 0, 302, 31}, {10, 16, 282, 30}, {20, 22, 110, 24}, {171, 22, 110, 24}},
        {200, 61, {0, 0, 200, 30}, {10, 15, 180, 30}, {-5, 21, 110, 24}, {95, 21, 110, 24}},
    };
    // One panel takes all the sizes in turn, so bounds left over from the previous size would show
    // up as a mismatch.
    UpdaterPanel panel("main", nullptr, nullptr);
    for (const LayoutCase& c : cases)
    {
        panel.setSize(c.mWidth, c.mHeight);
        SCOPED_TRACE(std::to_string(c.mWidth) + " x " + std::to_string(c.mHeight));
        EXPECT_EQ(panel.GetMessageLabel().getBounds(), c.mLabel);
        EXPECT_EQ(panel.GetProgressBar().getBounds(), c.mBar);
        EXPECT_EQ(panel.GetLaunchInstallerButton().getBounds(), c.mLaunch);
        EXPECT_EQ(panel.GetQuitButton().getBounds(), c.mQuit);
    }
}

TEST(UpdaterPanel, StartsWithTheMessageAndBarAndSwapsTheBarForTheButtons)
{
    UpdaterPanel panel("main", nullptr, nullptr);
    EXPECT_EQ(panel.getName(), "main");
    // The order matters as well as the count, since JUCE paints later children over earlier ones,
    // and at 300 x 100 the bar (from row 45) overlaps the label (down to row 49).
    ASSERT_EQ(panel.getNumChildComponents(), 4);
    EXPECT_EQ(panel.getChildComponent(0), &panel.GetMessageLabel());
    EXPECT_EQ(panel.getChildComponent(1), &panel.GetProgressBar());
    EXPECT_EQ(panel.getChildComponent(2), &panel.GetLaunchInstallerButton());
    EXPECT_EQ(panel.getChildComponent(3), &panel.GetQuitButton());
    EXPECT_EQ(panel.GetMessageLabel().getName(), "message");
    EXPECT_EQ(panel.GetMessageLabel().getText(), "");
    EXPECT_EQ(panel.GetMessageLabel().getJustificationType(), juce::Justification::centred);
    EXPECT_EQ(panel.GetLaunchInstallerButton().getButtonText(), "Launch Installer");
    EXPECT_EQ(panel.GetQuitButton().getButtonText(), "Quit");

    // isVisible reads each child's own flag, so it works although the panel is never on screen.
    auto shown = [&panel] {
        return std::vector<bool>{panel.GetMessageLabel().isVisible(), panel.GetProgressBar().isVisible(),
                                 panel.GetLaunchInstallerButton().isVisible(), panel.GetQuitButton().isVisible()};
    };
    // The bar and the buttons occupy the same rows, so one must be hidden whenever the other is
    // shown.
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, false, false}));
    panel.ShowManualInstall(true);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, true, true}));
    panel.ShowManualInstall(false);
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, false, false}));

    panel.SetMessage("Install failed.");
    EXPECT_EQ(panel.GetMessageLabel().getText(), "Install failed.");
    // A negative value must come back as it was set, not limited to 0.
    panel.SetProgress(-1.0);
    EXPECT_EQ(panel.GetProgress(), -1.0);
}

TEST(UpdaterPanel, ButtonsCallTheirOwnCallbackAndEmptyCallbacksDoNothing)
{
    int launches = 0;
    int quits = 0;
    UpdaterPanel panel("main", [&] { ++launches; }, [&] { ++quits; });
    // Called directly, the handler runs before the next line, so the counts can be compared at
    // once.
    panel.buttonClicked(&panel.GetLaunchInstallerButton());
    EXPECT_EQ(std::make_pair(launches, quits), std::make_pair(1, 0));
    panel.buttonClicked(&panel.GetQuitButton());
    EXPECT_EQ(std::make_pair(launches, quits), std::make_pair(1, 1));
    juce::TextButton other("other");
    panel.buttonClicked(&other);
    EXPECT_EQ(std::make_pair(launches, quits), std::make_pair(1, 1));

    // A real click goes through the button's listener.
    panel.ShowManualInstall(true);
    // triggerClick only posts the click; the callback runs once the message loop is pumped. The
    // count is already 1 from the direct call, hence the wait for 2.
    panel.GetQuitButton().triggerClick();
    EXPECT_TRUE(PumpMessageLoopUntil([&] { return quits == 2; }, 2000));

    // Passes if both calls simply return; there is no count to compare.
    UpdaterPanel silent("main", nullptr, {});
    silent.buttonClicked(&silent.GetQuitButton());
    silent.buttonClicked(&silent.GetLaunchInstallerButton());
}

// Fully opaque, so a pixel filled with it reads back as exactly this value and can be compared
// with ==.
const juce::Colour kLightBlue(0xFFADD8E6);

/** Pixels of one progress bar drawn by the look-and-feel into an image of its size. */
class DrawnBar
{
public:
    DrawnBar(UpdaterLookAndFeel& lookAndFeel, int width, int height, double progress, const juce::String& text)
        : mImage(juce::Image::ARGB, width, height, true)
    {
        // The bar keeps a reference to this value, so it is declared first and outlives the bar;
        // the progress drawn is the constructor's argument.
        double unused = 0.0;
        juce::ProgressBar bar(unused);
        bar.setLookAndFeel(&lookAndFeel);
        // Read while the look-and-feel is set, because findColour looks the colour up through it.
        mBackground = bar.findColour(juce::ProgressBar::backgroundColourId);
        juce::Graphics g(mImage);
        lookAndFeel.drawProgressBar(g, bar, width, height, progress, text);
        bar.setLookAndFeel(nullptr);
    }

    juce::Colour At(int x, int y) const { return mImage.getPixelAt(x, y); }

    /** Columns of the top row painted light blue. */
    int FilledWidth() const
    {
        // Counts from the left up to the first other colour; the top row is used because the
        // centred text does not reach it.
        int filled = 0;
        while (filled < mImage.getWidth() && At(filled, 0) == kLightBlue)
            ++filled;
        return filled;
    }

    /** Pixels that are neither the background nor the foreground: the text. */
    int TextPixels() const
    {
        // The image starts out transparent, so a pixel left unpainted counts here too, as does a
        // blended edge between the two colours.
        int count = 0;
        for (int y = 0; y < mImage.getHeight(); ++y)
            for (int x = 0; x < mImage.getWidth(); ++x)
                if (At(x, y) != kLightBlue && At(x, y) != mBackground)
                    ++count;
        return count;
    }

    juce::Colour mBackground;
    juce::Image mImage;
};

TEST(UpdaterLookAndFeel, ColoursTheBarLightBlueOverTheBaseBackground)
{
    UpdaterLookAndFeel lookAndFeel;
    juce::LookAndFeel_V3 base;
    EXPECT_EQ(lookAndFeel.findColour(juce::ProgressBar::foregroundColourId), kLightBlue);
    EXPECT_EQ(lookAndFeel.findColour(juce::ProgressBar::backgroundColourId),
              base.findColour(juce::ProgressBar::backgroundColourId));
}

TEST(UpdaterLookAndFeel, FillsTheLimitedShareOfTheWidth)
{
    UpdaterLookAndFeel lookAndFeel;
    // Shares are rounded down to whole columns: 0.999 * 280 = 279.72 fills 279 and leaves the last
    // one background. Values outside 0 to 1 are limited, and NaN counts as 0.
    const struct
    {
        double mProgress;
        int mFilled;
    } cases[] = {{-1.0, 0}, {0.0, 0}, {0.25, 70}, {0.5, 140}, {0.999, 279}, {1.0, 280}, {1.5, 280},
                 {std::numeric_limits<double>::quiet_NaN(), 0}, {-std::numeric_limits<double>::infinity(), 0},
                 {std::numeric_limits<double>::infinity(), 280}};
    for (const auto& c : cases)
    {
        const DrawnBar drawn(lookAndFeel, 280, 30, c.mProgress, "");
        EXPECT_EQ(drawn.FilledWidth(), c.mFilled) << c.mProgress;
        EXPECT_EQ(drawn.TextPixels(), 0) << c.mProgress;
        EXPECT_EQ(drawn.At(279, 29), c.mFilled == 280 ? kLightBlue : drawn.mBackground) << c.mProgress;
    }
}

TEST(UpdaterLookAndFeel, DrawsTheTextCentredInAColourThatContrastsWithBoth)
{
    UpdaterLookAndFeel lookAndFeel;
    const DrawnBar drawn(lookAndFeel, 280, 30, 0.5, "50%");
    EXPECT_EQ(drawn.FilledWidth(), 140);
    const juce::Colour textColour = juce::Colour::contrasting(drawn.mBackground, kLightBlue);
    // Only pixels of the pure text colour count, which leaves out the smoothed edges of the
    // glyphs.
    int exact = 0;
    int left = 280;
    int right = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 280; ++x)
            if (drawn.At(x, y) == textColour)
            {
                ++exact;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // Must hold for the next check to mean anything: with no text found, left stays 280 and right
    // 0, and 280 against 279 would pass as centred.
    EXPECT_GT(exact, 20);
    // Centred: the text's ink lies about equally far from both ends.
    EXPECT_NEAR(left, 280 - 1 - right, 4);
    EXPECT_GT(left, 100);
}

TEST(UpdaterLookAndFeel, ABarInThePanelReachesItsValueAndShowsThePercentage)
{
    UpdaterLookAndFeel lookAndFeel;
    UpdaterPanel panel("main", nullptr, nullptr);
    panel.setLookAndFeel(&lookAndFeel);
    // Gives the bar a width of 300 - 20 = 280, so a progress of 0.5 should fill 140 columns.
    panel.setSize(300, 100);
    panel.SetProgress(0.5);
    juce::ProgressBar& bar = panel.GetProgressBar();
    auto filled = [&bar] {
        const juce::Image snapshot = bar.createComponentSnapshot(bar.getLocalBounds());
        int width = 0;
        while (width < snapshot.getWidth() && snapshot.getPixelAt(width, 0) == kLightBlue)
            ++width;
        return width;
    };
    // The bar takes up a new value from a timer, so the snapshot is repeated until it shows it.
    EXPECT_TRUE(PumpMessageLoopUntil([&] { return filled() == 140; }, 3000)) << filled();

    // -1, the value of a starting install, draws the background only.
    panel.SetProgress(-1.0);
    EXPECT_TRUE(PumpMessageLoopUntil([&] { return filled() == 0; }, 2000));
    const juce::Image snapshot = bar.createComponentSnapshot(bar.getLocalBounds());
    const juce::Colour background = bar.findColour(juce::ProgressBar::backgroundColourId);
    // Row 15 is the middle of the 30-pixel bar, where a text would lie; every seventh column is
    // sampled.
    for (int x = 0; x < snapshot.getWidth(); x += 7)
        EXPECT_EQ(snapshot.getPixelAt(x, 15), background) << x;
    panel.setLookAndFeel(nullptr);
}
} // namespace
} // namespace Brivant::Updater

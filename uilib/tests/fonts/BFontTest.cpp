#include <gtest/gtest.h>

#include "support/FontResources.h"
#include "testing/LogCapture.h"
#include "support/XmlFragment.h"
#include "fonts/BFont.h"
#include "lookandfeel/BLookAndFeel.h"

namespace
{
using Brivant::JuceBrivantLib::BFont;
using Brivant::JuceBrivantLib::BLookAndFeel;
using Brivant::Testing::FontResources;
using Brivant::Testing::LogCapture;
using Brivant::Testing::ThrownMessage;

// Releases the singletons on both sides of a test: before it, so that a font loaded under an
// earlier FontResources cannot answer for this one, and after it, so that nothing loaded here
// reaches a later test.
class FontRegistry : public ::testing::Test
{
protected:
    void SetUp() override { BLookAndFeel::ReleaseSkinSingletons(); CSingleton<BFont>::ReleaseInstance(); }
    void TearDown() override { BLookAndFeel::ReleaseSkinSingletons(); CSingleton<BFont>::ReleaseInstance(); }
};

TEST_F(FontRegistry, AFileFontIsReadOnce)
{
    const FontResources resources(true);
    LogCapture log({"description", "gui"});
    BFont* fonts = CSingleton<BFont>::getInstance();
    const juce::Font first = fonts->GetFont("DejaVuSans.ttf");
    const juce::Font second = fonts->GetFont("DejaVuSans.ttf");
    EXPECT_EQ(first.getTypefaceName(), "DejaVu Sans");
    EXPECT_EQ(second.getTypefacePtr(), first.getTypefacePtr());
    // One file lookup for two requests. The second request misses the system's typefaces again,
    // hence the count of 2 below, and then takes the typeface kept from the first, hence the equal
    // pointers above.
    EXPECT_EQ(log.Count("[CONF] File found on"), 1);
    EXPECT_EQ(log.Count("Font DejaVuSans.ttf not available on the system"), 2);
}

TEST_F(FontRegistry, InstalledTypefacesByExactName)
{
    const FontResources resources(true);
    LogCapture log({"description", "gui"});
    BFont* fonts = CSingleton<BFont>::getInstance();
    const juce::Font installed = fonts->GetFont("DejaVu Sans");
    EXPECT_EQ(installed.getTypefaceName(), "DejaVu Sans");
    EXPECT_FALSE(log.Contains("not available on the system"));
    // The match is case-sensitive: the lower-case name misses the installed typeface, is then
    // looked for as a file, and ends in an exception. GetFont has no fallback of its own.
    EXPECT_EQ(ThrownMessage([&] { fonts->GetFont("dejavu sans"); }), "Font dejavu sans not existing on folder fonts/");
    EXPECT_TRUE(log.Contains("Font dejavu sans not available on the system"));
    EXPECT_TRUE(log.Contains("[CONF] File not found on "));
}

TEST_F(FontRegistry, LookAndFeelFontsFallBackWithoutFontsFolder)
{
    const FontResources resources(false);
    LogCapture log({"description"});
    BLookAndFeel* lookAndFeel = CSingleton<BLookAndFeel>::getInstance();
    const juce::Font text = lookAndFeel->GetDefaultFont();
    // This height is in points, while the icon font's below is in JUCE's own height units. The two
    // scales differ, so the getters cannot be swapped.
    EXPECT_FLOAT_EQ(text.getHeightInPoints(), 22.0f);
    EXPECT_EQ(text.getTypefaceName(), juce::Font().getTypefaceName());
    EXPECT_FLOAT_EQ(lookAndFeel->GetIconFont().getHeight(), 15.0f);
    // The message GetFont throws for a missing file starts a log line here instead of reaching the
    // caller.
    EXPECT_TRUE(log.HasPrefix("Font DejaVuSans.ttf not existing on folder fonts/"));
    EXPECT_TRUE(log.HasPrefix("Font fontawesome-webfont.ttf not existing on folder fonts/"));
}

TEST_F(FontRegistry, LookAndFeelFontsFromTheFontsFolder)
{
    const FontResources resources(true);
    BLookAndFeel* lookAndFeel = CSingleton<BLookAndFeel>::getInstance();
    EXPECT_EQ(lookAndFeel->GetDefaultFont().getTypefaceName(), "DejaVu Sans");
    EXPECT_FLOAT_EQ(lookAndFeel->GetCurrentDefaultFont().getHeightInPoints(), 22.0f);
    // The name comes from inside the font, not from the file name fontawesome-webfont.ttf it is
    // loaded by.
    EXPECT_EQ(lookAndFeel->GetIconFont().getTypefaceName(), "FontAwesome");
}
} // namespace

/*
 * Checks where BFont finds a font and what the look-and-feel does when it finds none. A name is
 * first sought among the installed typefaces, then as a file in the fonts folder; a failure throws
 * from BFont but becomes a logged fallback in the look-and-feel. FontResources supplies the folder
 * and LogCapture shows which path was taken. Both singletons keep their fonts, so they must be
 * released before a changed folder can have an effect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "ui_testsupport/FontResources.h"
#include "testmain/HostileFiles.h"
#include "testmain/Unprivileged.h"
#include "logcapture/LogCapture.h"
#include "ui_testsupport/XmlFragment.h"
#include "skin/fonts/BFont.h"
#include "skin/lookandfeel/BLookAndFeel.h"

namespace
{
using Brivant::JuceBrivantLib::BFont;
using Brivant::JuceBrivantLib::BLookAndFeel;
using Brivant::Testing::FontResources;
using Brivant::Testing::LogCapture;
using Brivant::Testing::ThrownMessage;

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
    // The same typeface pointer and a single file lookup show that the second call was served from
    // memory. The search among installed fonts still runs each time, hence two lines for it.
    EXPECT_EQ(second.getTypefacePtr(), first.getTypefacePtr());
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
    // The match is case-sensitive: in lower case the installed font is missed, the text is then
    // tried as a file name, and that lookup throws.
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
    // The fallback swaps only the typeface; the height set by the look-and-feel, 22 points for
    // text, still holds.
    EXPECT_FLOAT_EQ(text.getHeightInPoints(), 22.0f);
    EXPECT_EQ(text.getTypefaceName(), juce::Font().getTypefaceName());
    EXPECT_FLOAT_EQ(lookAndFeel->GetIconFont().getHeight(), 15.0f);
    EXPECT_TRUE(log.HasPrefix("Font DejaVuSans.ttf not existing on folder fonts/"));
    EXPECT_TRUE(log.HasPrefix("Font fontawesome-webfont.ttf not existing on folder fonts/"));
}

TEST_F(FontRegistry, LookAndFeelFontsFromTheFontsFolder)
{
    const FontResources resources(true);
    BLookAndFeel* lookAndFeel = CSingleton<BLookAndFeel>::getInstance();
    EXPECT_EQ(lookAndFeel->GetDefaultFont().getTypefaceName(), "DejaVu Sans");
    EXPECT_FLOAT_EQ(lookAndFeel->GetCurrentDefaultFont().getHeightInPoints(), 22.0f);
    EXPECT_EQ(lookAndFeel->GetIconFont().getTypefaceName(), "FontAwesome");
}
} // namespace

namespace
{
/** Puts bytes in place of the font file at path. */
void Overwrite(const boost::filesystem::path& path, const std::string& bytes)
{
    // Removing first makes the bytes land in a new file. Opening the path directly would write
    // through a link or block on a fifo standing there.
    boost::filesystem::remove_all(path);
    std::ofstream(path.string(), std::ios::binary) << bytes;
}

/** The first count bytes of the font file of the system. */
std::string FontBytes(std::size_t count)
{
    std::ifstream file(BRIVANT_DEJAVU_SANS_FILE, std::ios::binary);
    std::string bytes(count, '\0');
    file.read(&bytes[0], static_cast<std::streamsize>(count));
    // Cuts the buffer to what was really read, so a short file gives fewer bytes and one that does
    // not open gives an empty string instead of zeros.
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}
} // namespace

// The look-and-feel's font file damaged or replaced in the installation: JUCE took bytes that
// FreeType could not open and the start ended in SIGSEGV, a fifo hung it. Now the file is refused,
// the log names it with why, and the look-and-feel falls back to the system's font.
TEST_F(FontRegistry, ADamagedOrHostileFontFileFallsBackToTheSystemFont)
{
    struct Case
    {
        const char* what;
        std::function<void(const boost::filesystem::path&)> make;
        // An empty result means that the file counts as not found, so a different log line is
        // expected.
        std::function<std::string(const boost::filesystem::path&)> reason; ///< after "Failed to open file <path> : "
        bool asNobody = false; ///< read by the user nobody (root reads a file without rights)
    };
    const auto undecoded = [](const boost::filesystem::path&) { return std::string("no font that FreeType reads"); };
    std::vector<Case> cases = {
        {"an empty file", [](const auto& path) { Overwrite(path, ""); }, undecoded},
        {"a file cut after its table directory", [](const auto& path) { Overwrite(path, FontBytes(300)); }, undecoded},
        {"zeros", [](const auto& path) { Overwrite(path, std::string(4096, '\0')); }, undecoded},
        {"text", [](const auto& path) { Overwrite(path, "not a font\n"); }, undecoded},
    };
    // The lambdas copy the kind because they run in the loop further down, after this loop's
    // variable is gone.
    for (const auto& hostile : Brivant::Testing::HostileKinds())
        cases.push_back({hostile.what,
                         [kind = hostile.kind](const auto& path) { Brivant::Testing::MakeHostileFileAt(path.string(), kind); },
                         [kind = hostile.kind](const auto& path) {
                             // The resources count a file without rights as missing: the font is not found.
                             return kind == Brivant::Testing::HostileKind::kUnreadable
                                        ? std::string()
                                        : Brivant::Testing::HostileRefusal(kind, path.string(), "16 MiB");
                         },
                         hostile.kind == Brivant::Testing::HostileKind::kUnreadable});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case damages its own copy of the folder, so no case sees what the previous one left
        // behind.
        const FontResources resources(true);
        const boost::filesystem::path file = resources.Path() / "fonts" / "DejaVuSans.ttf";
        ASSERT_NO_FATAL_FAILURE(c.make(file));
        Brivant::Testing::OpenToOtherUsers(file.parent_path().string());
        // This has to follow make, since the refusal is worked out for the file that now stands at
        // the path.
        const std::string reason = c.reason(file);
        const auto body = [&] {
            // SetUp runs once for the whole test, not for each case. Without these releases the
            // second case would get the font remembered from the first and never open its own
            // file.
            BLookAndFeel::ReleaseSkinSingletons();
            CSingleton<BFont>::ReleaseInstance();
            LogCapture log({"description", "gui"});
            std::string outcome;
            // If the body does not get as far as setting outcome, it stays empty and the
            // comparison at the end fails. The limits passed are 20 seconds and 512 << 20 bytes,
            // which is 512 MiB.
            Brivant::Testing::RunGuarded(
                c.what,
                [&] {
                    const juce::Font font = CSingleton<BLookAndFeel>::getInstance()->GetDefaultFont();
                    outcome = font.getTypefaceName() == juce::Font().getTypefaceName() ? "fallback\n" : "font file\n";
                },
                std::chrono::seconds(20), std::size_t(512) << 20);
            // The line about the missing font does not give the full path, so for an unreadable
            // file a second line must name it. A refused file has path and reason in one line.
            const std::vector<std::string> notFound = log.Matching("[CONF] File not found on ");
            const bool named =
                reason.empty() ? log.HasPrefix("Font DejaVuSans.ttf not existing on folder fonts/") &&
                                     std::any_of(notFound.begin(), notFound.end(), [&](const std::string& line) {
                                         return line.find(file.string()) != std::string::npos;
                                     })
                               : log.HasPrefix("Failed to open file " + file.string() + " : " + reason);
            if (named)
                outcome += "named\n";
            return outcome;
        };
        // The body reports by text instead of by expectations, so that a run as another user can
        // hand back the same result as a direct call.
        const std::optional<std::string> outcome = c.asNobody ? Brivant::Testing::RunUnprivileged(body) : body();
        // This must stop the test, because the next line dereferences the optional.
        ASSERT_TRUE(outcome) << "the case did not end as the user nobody";
        EXPECT_EQ(*outcome, "fallback\nnamed\n");
    }
}

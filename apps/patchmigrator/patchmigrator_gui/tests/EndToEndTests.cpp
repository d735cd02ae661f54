#include <gtest/gtest.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <boost/filesystem/fstream.hpp>
#include <chrono>
#include <csignal>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "testmain/ChildProcess.h"
#include "patchmigrator_constants/ProgramConstants.h"
#include "patchmigrator_sample/SampleLegacyTree.h"
#include "conversion/IConverter.h"
#include "testdisplay/XTestDisplay.h"
#include "foundation/Resources.h"
#include "testmain/TempFolder.h"
#include "testmain/TimeBounds.h"
#include "testmain/Unprivileged.h"

extern char** environ;

// The real program, installed in a temporary folder, with the update service unreachable, driven
// through its window on the test's X display: clicks on its scan and convert buttons, each taken
// by what it shows (see XTestDisplay::ClickUntil), screenshots after each, then its close button.
namespace
{
namespace fs = boost::filesystem;
using Clock = std::chrono::steady_clock;

// Places in the window, from the program's "patchMigrator.xml".
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 560;
const juce::Point<int> kScanButton{12 + 70, 560 - 12 - 17};
const juce::Point<int> kConvertButton{164 + 70, 560 - 12 - 17};
const juce::Rectangle<int> kTreeArea{13, 13, 614, 378};
constexpr int kFirstBankArrowX = 13 + 55;
const juce::Rectangle<int> kInfoLine{12, 402, 616, 26};
const juce::Rectangle<int> kWarningLine{12, 428, 616, 26};
const juce::Rectangle<int> kErrorLine{12, 454, 616, 26};
const juce::Colour kTreeText{0xff1e1e1eu};
const juce::Colour kInfoText{0xff202020u};
const juce::Colour kWarningText{0xffc46a00u};
const juce::Colour kErrorText{0xffc81e1eu};

std::string ReadFile(const fs::path& path)
{
    fs::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

/** How many pixels of area are close to colour. */
int PixelsNear(const juce::Image& image, const juce::Rectangle<int>& area, juce::Colour colour)
{
    int count = 0;
    const juce::Rectangle<int> clipped = area.getIntersection(image.getBounds());
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
        {
            const juce::Colour pixel = image.getPixelAt(x, y);
            if (std::abs(pixel.getRed() - colour.getRed()) < 40 && std::abs(pixel.getGreen() - colour.getGreen()) < 40 &&
                std::abs(pixel.getBlue() - colour.getBlue()) < 40)
                ++count;
        }
    return count;
}

/** True when area of after holds other pixels than the same area of before: more than a stray few. */
bool Differs(const juce::Image& before, const juce::Image& after, const juce::Rectangle<int>& area)
{
    if (!before.isValid() || !after.isValid())
        return false;
    int count = 0;
    const juce::Rectangle<int> clipped = area.getIntersection(before.getBounds()).getIntersection(after.getBounds());
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            count += before.getPixelAt(x, y) != after.getPixelAt(x, y) ? 1 : 0;
    return count > 20;
}

using Brivant::Testing::WaitUntil;

/** True when window is the program's window on display, of its size, with its buttons and first hint drawn. */
bool IsWindowShown(const Brivant::Testing::XTestDisplay& display, unsigned long window)
{
    const auto area = display.GetScreenArea(window);
    if (window == 0 || area.getWidth() != kWindowWidth || area.getHeight() != kWindowHeight)
        return false;
    const juce::Image shown = display.Capture(window);
    return PixelsNear(shown, {kScanButton.x - 5, kScanButton.y - 5, 10, 10}, juce::Colour(0xff3a6ea5u)) > 50 &&
           PixelsNear(shown, kInfoLine, kInfoText) > 30;
}

/** Asks window to close until program ends; its exit status, or -1 after limit. The request is
    repeated: on an idle X server an event that Xlib queued while the program waited for another
    reply stays there until the next event arrives. */
int CloseAndWait(const Brivant::Testing::XTestDisplay& display, unsigned long window,
                 Brivant::Testing::ChildProcess& program, std::chrono::seconds limit)
{
    const auto end = Clock::now() + limit;
    for (;;)
    {
        display.RequestClose(window);
        if (program.Wait(std::chrono::milliseconds(500)))
            return program.ExitCode();
        if (Clock::now() > end)
            return -1;
    }
}

/** Path below the presets root of a path there: the program and the test may spell the root differently. */
std::string BelowPresetsRoot(const std::string& path)
{
    const std::string root = "/Brivant/Presets/";
    const auto at = path.find(root);
    return at == std::string::npos ? path : path.substr(at + root.size());
}

/** The preset files below presets (not their side files, nor the temporary files of a save that was cut short). */
std::set<std::string> PresetFilesBelow(const fs::path& presets)
{
    std::set<std::string> files;
    boost::system::error_code error;
    for (fs::recursive_directory_iterator entry(presets, error), end; !error && entry != end; entry.increment(error))
    {
        const std::string name = entry->path().filename().string();
        if (fs::is_regular_file(entry->status()) && entry->path().extension() != ".info" && name.front() != '.')
            files.insert(BelowPresetsRoot(entry->path().string()));
    }
    return files;
}

/** The paths that the record file lists, below the presets root. */
std::set<std::string> RecordedPaths(const fs::path& record)
{
    std::set<std::string> paths;
    fs::ifstream file(record);
    for (std::string line; std::getline(file, line);)
        paths.insert(BelowPresetsRoot(line.substr(0, line.find(';'))));
    return paths;
}

/** A start of the installed program on an X server of its own: another user's, say, on their own screen. */
class ProgramOnItsOwnDisplay
{
public:
    ProgramOnItsOwnDisplay(const std::vector<std::string>& command, Brivant::Testing::ChildEnvironment environment,
                           const fs::path& output)
    {
        environment.set["DISPLAY"] = mServer.GetDisplayName();
        if (!mServer.GetDisplayName().empty())
            mProgram = std::make_unique<Brivant::Testing::ChildProcess>(command, environment, output.string());
    }

    /** Waits for the window with its content, or for the program's end; true when it is shown. */
    bool WaitForWindow()
    {
        if (mProgram == nullptr || !mProgram->IsStarted())
            return false;
        WaitUntil(
            [&] {
                mWindow = mDisplay.FindWindow(Brivant::PatchMigrator::kProductName);
                return IsWindowShown(mDisplay, mWindow) || !mProgram->IsRunning();
            },
            std::chrono::seconds(60));
        return IsShown();
    }

    /** True while the window is shown. */
    bool IsShown() const { return IsWindowShown(mDisplay, mWindow); }

    /** Closes the window; the exit status, or -1. */
    int Close() { return mWindow != 0 ? CloseAndWait(mDisplay, mWindow, *mProgram, std::chrono::seconds(30)) : -1; }

private:
    Brivant::Testing::PrivateXServer mServer;
    Brivant::Testing::XTestDisplay mDisplay{mServer.GetDisplayName()};
    std::unique_ptr<Brivant::Testing::ChildProcess> mProgram;
    unsigned long mWindow = 0;
};

/** How many of paths end in a free name: "_" and a number. */
long CountFreeNames(const std::set<std::string>& paths)
{
    return std::count_if(paths.begin(), paths.end(), [](const std::string& path) {
        const auto digits = path.find_last_not_of("0123456789");
        return digits != std::string::npos && digits + 1 < path.size() && path[digits] == '_';
    });
}

/** The program and its resources folder, copied into a temporary installation folder, and its process. */
class InstalledProgram : public ::testing::Test
{
protected:
    InstalledProgram()
    {
        fs::create_directories(mInstall / "resources");
        fs::copy_file(PATCHMIGRATOR_PATH, mInstall / "patchmigrator");
        fs::permissions(mInstall / "patchmigrator", fs::owner_all);
        for (fs::recursive_directory_iterator entry(PATCHMIGRATOR_RESOURCES_DIR), end; entry != end; ++entry)
        {
            const fs::path target = mInstall / "resources" / fs::relative(entry->path(), PATCHMIGRATOR_RESOURCES_DIR);
            if (fs::is_directory(entry->status()))
                fs::create_directories(target);
            else if (entry->path().filename() != "converted.csv")
                fs::copy_file(entry->path(), target);
        }
        fs::create_directories(mScreenshots);
    }

    ~InstalledProgram() override
    {
        mProgram.reset();
        fs::remove_all(fs::path(CSingleton<Brivant::Resources>::getInstance()->GetProgramDataPath()) / "Brivant");
    }

    /** Starts the program on the test's own X display. */
    void Start()
    {
        mStart = Clock::now();
        mProgram = std::make_unique<Brivant::Testing::ChildProcess>(
            std::vector<std::string>{(mInstall / "patchmigrator").string()},
            Brivant::Testing::ChildEnvironment{{{"DISPLAY", mServer.GetDisplayName()}}}, "");
        ASSERT_TRUE(mProgram->IsStarted());
    }

    /** Waits for the window with its content; the time from the start. */
    std::chrono::milliseconds WaitForWindow()
    {
        EXPECT_TRUE(WaitUntil(
            [&] {
                mWindow = mDisplay.FindWindow(Brivant::PatchMigrator::kProductName);
                return IsWindowShown(mDisplay, mWindow);
            },
            std::chrono::seconds(60)))
            << "no window: " << mWindow << " " << mDisplay.GetScreenArea(mWindow).toString() << " "
            << Brivant::Testing::SavePng(mDisplay.Capture(mWindow), (mScreenshots / "no-window.png").string());
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - mStart);
    }

    /**
        Clicks a button that starts the program's work (a scan or a conversion) until its progress
        text replaces the info line. Both buttons are disabled from the click that starts the work
        to its end, and the info line changes at the first tick after it: a click is sent again
        only while the line is as before, when no work can have started; a second one that comes
        in before the first was shown meets a disabled button.
    */
    bool StartWork(juce::Point<int> button, const std::string& name)
    {
        const juce::Image before = mDisplay.Capture(mWindow);
        const bool started = mDisplay.ClickUntil(
            mWindow, button, [&] { return Differs(before, mDisplay.Capture(mWindow), kInfoLine); },
            std::chrono::seconds(60), true);
        EXPECT_TRUE(started) << name << " shows nothing "
                             << Brivant::Testing::SavePng(mDisplay.Capture(mWindow),
                                                          (mScreenshots / (name + "-not-started.png")).string());
        return started;
    }

    /** Clicks scan and waits for the filled tree; the time from the click, none when it did not come (a failure). */
    std::optional<std::chrono::milliseconds> ScanAndWait()
    {
        const auto before = PixelsNear(mDisplay.Capture(mWindow), kTreeArea, kTreeText);
        const auto click = Clock::now();
        if (!StartWork(kScanButton, "scan"))
            return std::nullopt;
        if (!WaitUntil([&] { return PixelsNear(mDisplay.Capture(mWindow), kTreeArea, kTreeText) > before + 200; },
                       std::chrono::seconds(120)))
        {
            ADD_FAILURE() << "the tree was not filled "
                          << Brivant::Testing::SavePng(mDisplay.Capture(mWindow),
                                                       (mScreenshots / "tree-not-filled.png").string());
            return std::nullopt;
        }
        const auto filled = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - click);
        // The count of selected presets, drawn with the tree, is what the next click's effect is told from.
        juce::Image last = mDisplay.Capture(mWindow);
        EXPECT_TRUE(WaitUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                const juce::Image now = mDisplay.Capture(mWindow);
                const bool settled = !Differs(last, now, kInfoLine);
                last = now;
                return settled;
            },
            std::chrono::seconds(30)))
            << "the info line does not settle";
        return filled;
    }

    /** True once the log holds the report of a conversion. */
    bool HoldsReport() const { return CountOf(ReadFile(LogFile()), "------------------------------------------") >= 22; }

    /** Starts the program and scans through its window. */
    void OpenAndScan()
    {
        Start();
        WaitForWindow();
        ASSERT_NE(mWindow, 0u);
        ASSERT_TRUE(ScanAndWait().has_value());
    }

    /**
        Writes a sample legacy tree of 1000 presets a product, then scans and converts it through
        the window until a thousand presets are saved.
    */
    void ConvertAThousandOfTheSampleTree(Brivant::PatchMigrator::SampleTreeCounts& counts)
    {
        ASSERT_FALSE(mServer.GetDisplayName().empty()) << "Xvfb did not start";
        ASSERT_TRUE(mDisplay.IsUsable()) << "no XTEST extension on " << mServer.GetDisplayName();
        counts = Brivant::PatchMigrator::WriteSampleLegacyTree(
            CSingleton<Brivant::Resources>::getInstance()->GetProgramDataPath(), 1000, false);
        ASSERT_NO_FATAL_FAILURE(OpenAndScan());
        ASSERT_TRUE(StartWork(kConvertButton, "convert"));
        ASSERT_TRUE(WaitUntil([&] { return PresetFilesBelow(PresetsFolder()).size() >= 1000; },
                              std::chrono::seconds(120)))
            << "no thousand presets saved: " << PresetFilesBelow(PresetsFolder()).size();
    }

    static fs::path PresetsFolder()
    {
        return fs::path(CSingleton<Brivant::Resources>::getInstance()->GetProgramDataPath()) / "Brivant" / "Presets";
    }

    /** Asks the window to close until the program ends; its exit status, or -1 after limit. */
    int CloseAndWaitForExit(std::chrono::seconds limit)
    {
        const int status = CloseAndWait(mDisplay, mWindow, *mProgram, limit);
        if (status != -1 || !mProgram->IsRunning())
            mProgram.reset();
        return status;
    }

    void SaveScreenshot(const std::string& name) const
    {
        EXPECT_TRUE(Brivant::Testing::SavePng(mDisplay.Capture(mWindow), (mScreenshots / name).string())) << name;
    }

    fs::path LogFile() const { return mInstall / "conversion.log"; }

    Brivant::Testing::TempFolder mFolder;
    fs::path mInstall = mFolder.Path() / "patchmigrator";
    fs::path mScreenshots = PATCHMIGRATOR_SCREENSHOTS_DIR;
    Brivant::Testing::PrivateXServer mServer;
    Brivant::Testing::XTestDisplay mDisplay{mServer.GetDisplayName()};
    unsigned long mWindow = 0;
    std::unique_ptr<Brivant::Testing::ChildProcess> mProgram;
    Clock::time_point mStart;
};
} // namespace

TEST_F(InstalledProgram, ScansAndConvertsThroughItsWindow)
{
    ASSERT_FALSE(mServer.GetDisplayName().empty()) << "Xvfb did not start";
    ASSERT_TRUE(mDisplay.IsUsable()) << "no XTEST extension on " << mServer.GetDisplayName();
    const std::string data = CSingleton<Brivant::Resources>::getInstance()->GetProgramDataPath();
    const auto counts = Brivant::PatchMigrator::WriteSampleLegacyTree(data, 30, true);
    Start();
    const auto shown = WaitForWindow();
    ASSERT_NE(mWindow, 0u);
    std::cout << "process start to shown window (update service unreachable): " << shown.count() << " ms\n";
    SaveScreenshot("1-opened.png");

    const auto scan = ScanAndWait();
    ASSERT_TRUE(scan.has_value());
    std::cout << "scan of " << counts.presets << " presets, click to filled tree: " << scan->count() << " ms\n";
    // The next timer tick repaints the info line after the tree.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    SaveScreenshot("2-after-scan.png");

    ASSERT_TRUE(StartWork(kConvertButton, "convert"));
    ASSERT_TRUE(WaitUntil([&] { return HoldsReport(); }, std::chrono::seconds(120)))
        << "no report in " << LogFile();
    juce::Image converted;
    EXPECT_TRUE(WaitUntil(
        [&] {
            converted = mDisplay.Capture(mWindow);
            return PixelsNear(converted, kWarningLine, kWarningText) > 30 && PixelsNear(converted, kErrorLine, kErrorText) > 30;
        },
        std::chrono::seconds(30)))
        << "the warning and error lines are not shown";
    // The first product's "Effects" bank (fourth row) holds presets of all three results: open it.
    // A second click would close it again: the click is never sent twice.
    EXPECT_TRUE(mDisplay.ClickUntil(
        mWindow, {kFirstBankArrowX, kTreeArea.getY() + 3 * 20 + 10},
        [&] { return Differs(converted, mDisplay.Capture(mWindow), kTreeArea); }, std::chrono::seconds(30), false))
        << "the bank did not open";
    SaveScreenshot("3-after-convert.png");

    // The presets, the record and the report of every preset in the log file.
    const std::string log = ReadFile(LogFile());
    EXPECT_EQ(CountOf(log, " :: Failure\n"), counts.broken);
    EXPECT_EQ(CountOf(log, " :: Success (modified)\n"), counts.renamed);
    EXPECT_EQ(CountOf(log, " :: Success\n"), counts.presets - counts.broken - counts.renamed);
    const std::string record = ReadFile(mInstall / "resources" / "converted.csv");
    EXPECT_EQ(CountOf(record, "\n"), counts.presets - counts.broken);
    int files = 0;
    for (fs::recursive_directory_iterator entry(fs::path(data) / "Brivant" / "Presets"), end; entry != end; ++entry)
        files += fs::is_regular_file(entry->status()) && entry->path().extension() != ".info" ? 1 : 0;
    EXPECT_EQ(files, counts.presets - counts.broken);

    EXPECT_EQ(CloseAndWaitForExit(std::chrono::seconds(30)), 0);
    EXPECT_EQ(CountOf(ReadFile(LogFile()), "#### Log engine destruction."), 1);
    EXPECT_EQ(CountOf(ReadFile(LogFile()), "#### Stdout redirected to file "), 1);
}

TEST_F(InstalledProgram, ClosingDuringAScanEndsTheProgram)
{
    ASSERT_FALSE(mServer.GetDisplayName().empty()) << "Xvfb did not start";
    ASSERT_TRUE(mDisplay.IsUsable()) << "no XTEST extension on " << mServer.GetDisplayName();
    Brivant::PatchMigrator::WriteSampleLegacyTree(CSingleton<Brivant::Resources>::getInstance()->GetProgramDataPath(),
                                                  300, false);
    Start();
    WaitForWindow();
    ASSERT_NE(mWindow, 0u);
    ASSERT_TRUE(StartWork(kScanButton, "scan"));
    EXPECT_EQ(CloseAndWaitForExit(std::chrono::seconds(60)), 0);
    EXPECT_EQ(CountOf(ReadFile(LogFile()), "#### Log engine destruction."), 1);
}

// A window description that cannot be read ended in an empty grey window, the reason in the log
// alone: the start ends with the reason on standard error and in a message box.
TEST_F(InstalledProgram, ADescriptionThatCannotBeReadEndsTheStartSayingWhy)
{
    ASSERT_FALSE(mServer.GetDisplayName().empty()) << "Xvfb did not start";
    ASSERT_TRUE(mDisplay.IsUsable()) << "no XTEST extension on " << mServer.GetDisplayName();
    const fs::path description = mInstall / "resources" / Brivant::PatchMigrator::kGuiFile;
    std::string text = ReadFile(description);
    const std::size_t at = text.find("<pmcomponent");
    ASSERT_NE(at, std::string::npos);
    const std::string where = "at line " + std::to_string(1 + std::count(text.begin(), text.begin() + at, '\n')) +
                              ", column " + std::to_string(at - text.rfind('\n', at));
    text.insert(at, "<?c?>f");
    {
        fs::ofstream file(description, std::ios::binary | std::ios::trunc);
        file << text;
    }

    const fs::path errors = mFolder.Path() / "errors.txt";
    mProgram = std::make_unique<Brivant::Testing::ChildProcess>(
        std::vector<std::string>{"/bin/sh", "-c", "exec \"$@\" 2>\"$0\"", errors.string(),
                                 (mInstall / "patchmigrator").string()},
        Brivant::Testing::ChildEnvironment{{{"DISPLAY", mServer.GetDisplayName()}}},
        (mFolder.Path() / "output.txt").string());
    ASSERT_TRUE(mProgram->IsStarted());
    EXPECT_TRUE(WaitUntil(
        [&] {
            mWindow = mDisplay.FindWindow(Brivant::PatchMigrator::kApplicationName);
            return mWindow != 0 || !mProgram->IsRunning();
        },
        std::chrono::seconds(60)))
        << "no message box";
    ASSERT_NE(mWindow, 0u) << "no message box: " << ReadFile(errors);
    EXPECT_TRUE(WaitUntil(
        [&] {
            const juce::Image shown = mDisplay.Capture(mWindow);
            const int black = PixelsNear(shown, shown.getBounds(), juce::Colours::black);
            return shown.isValid() && black < shown.getWidth() * shown.getHeight() / 2;
        },
        std::chrono::seconds(30)))
        << "the message box is not drawn";
    SaveScreenshot("description-refused.png");
    EXPECT_EQ(mDisplay.FindWindow(Brivant::PatchMigrator::kProductName), 0u) << "the empty window is gone";
    EXPECT_EQ(CloseAndWaitForExit(std::chrono::seconds(30)), 1);

    const std::string said = Brivant::Testing::WithoutSharedMemoryNote(ReadFile(errors));
    const std::string start = "Patch Migrator cannot start: its window description ";
    const std::string reason = "patchMigrator.xml cannot be read: a processing instruction inside an element " + where +
                               " in ";
    EXPECT_EQ(said.compare(0, start.size(), start), 0) << said;
    EXPECT_NE(said.find(reason), std::string::npos) << said;
    EXPECT_EQ(CountOf(said, "\n"), 1) << said;
}

TEST_F(InstalledProgram, ScanOfFiveThousandPresets)
{
    ASSERT_FALSE(mServer.GetDisplayName().empty()) << "Xvfb did not start";
    ASSERT_TRUE(mDisplay.IsUsable()) << "no XTEST extension on " << mServer.GetDisplayName();
    const auto counts = Brivant::PatchMigrator::WriteSampleLegacyTree(
        CSingleton<Brivant::Resources>::getInstance()->GetProgramDataPath(), 500, false);
    ASSERT_EQ(counts.presets, 5000);
    Start();
    const auto shown = WaitForWindow();
    ASSERT_NE(mWindow, 0u);
    const auto scan = ScanAndWait();
    ASSERT_TRUE(scan.has_value());
    std::cout << "process start to shown window: " << shown.count() << " ms; scan of " << counts.presets
              << " presets, click to filled tree: " << scan->count() << " ms\n";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    SaveScreenshot("4-after-scan-of-5000.png");
    EXPECT_EQ(CloseAndWaitForExit(std::chrono::seconds(30)), 0);
}

TEST_F(InstalledProgram, AConversionKilledMidwaySavesNoPresetASecondTime)
{
    const fs::path presets = PresetsFolder();
    const fs::path record = mInstall / "resources" / "converted.csv";
    const std::string rule = "------------------------------------------";
    // Killed once a tenth of the presets is saved, as a crash or a power cut would end it.
    Brivant::PatchMigrator::SampleTreeCounts counts;
    ASSERT_NO_FATAL_FAILURE(ConvertAThousandOfTheSampleTree(counts));
    mProgram->Signal(SIGKILL);
    mProgram->Wait();
    mProgram.reset();
    const std::set<std::string> written = PresetFilesBelow(presets);
    ASSERT_LT(written.size(), static_cast<std::size_t>(counts.presets)) << "the conversion ended before the kill";
    ASSERT_EQ(CountOf(ReadFile(LogFile()), rule), 0) << "the conversion ended before the kill";

    // The record lists every preset file written, but for the one in flight at most.
    const std::set<std::string> recorded = RecordedPaths(record);
    std::vector<std::string> unlisted;
    std::set_difference(written.begin(), written.end(), recorded.begin(), recorded.end(), std::back_inserter(unlisted));
    EXPECT_LE(unlisted.size(), 1u) << unlisted.size() << " of " << written.size() << " preset files are not listed";
    std::cout << "killed with " << written.size() << " of " << counts.presets << " presets saved, " << unlisted.size()
              << " of them not in the record, which lists " << recorded.size() << " paths\n";

    // Started again, the program offers what is left, and its conversion saves no preset a second time.
    ASSERT_NO_FATAL_FAILURE(OpenAndScan());
    ASSERT_TRUE(StartWork(kConvertButton, "convert"));
    ASSERT_TRUE(WaitUntil([&] { return HoldsReport(); }, std::chrono::seconds(120)))
        << "no report in " << LogFile();
    const std::set<std::string> saved = PresetFilesBelow(presets);
    const long again = CountFreeNames(saved);
    EXPECT_LE(again, 1) << again << " presets were saved a second time, under a free name";
    EXPECT_GE(saved.size(), static_cast<std::size_t>(counts.presets));
    EXPECT_LE(saved.size(), static_cast<std::size_t>(counts.presets) + 1);
    EXPECT_EQ(RecordedPaths(record), saved);

    EXPECT_EQ(CloseAndWaitForExit(std::chrono::seconds(30)), 0);
}

TEST_F(InstalledProgram, ASecondStartSaysThatItRunsAndLeavesTheRunningProgramAndItsReport)
{
    ASSERT_FALSE(mServer.GetDisplayName().empty()) << "Xvfb did not start";
    ASSERT_TRUE(mDisplay.IsUsable()) << "no XTEST extension on " << mServer.GetDisplayName();
    Brivant::PatchMigrator::WriteSampleLegacyTree(CSingleton<Brivant::Resources>::getInstance()->GetProgramDataPath(),
                                                  30, true);
    Start();
    WaitForWindow();
    ASSERT_NE(mWindow, 0u);
    ASSERT_TRUE(ScanAndWait().has_value());
    ASSERT_TRUE(StartWork(kConvertButton, "convert"));
    ASSERT_TRUE(WaitUntil([&] { return HoldsReport(); }, std::chrono::seconds(120)))
        << "no report in " << LogFile();
    const std::string report = ReadFile(LogFile());

    // Started again by the same user on the same display, as a second click on its icon does; its
    // standard error in a file of its own.
    const fs::path errors = mFolder.Path() / "second-start-errors.txt";
    Brivant::Testing::ChildProcess second(
        {"/bin/sh", "-c", "exec \"$@\" 2>\"$0\"", errors.string(), (mInstall / "patchmigrator").string()},
        Brivant::Testing::ChildEnvironment{{{"DISPLAY", mServer.GetDisplayName()}}},
        (mFolder.Path() / "second-start-output.txt").string());
    ASSERT_TRUE(second.IsStarted());
    ASSERT_TRUE(second.Wait(std::chrono::seconds(60))) << "the second start runs on";
    EXPECT_EQ(second.ExitCode(), 0);
    EXPECT_EQ(ReadFile(errors), "Patch Migrator is already running: switch to its window\n");
    const std::string afterSecondStart = ReadFile(LogFile());
    EXPECT_EQ(afterSecondStart.compare(0, report.size(), report), 0)
        << "the report of " << report.size() << " bytes is not kept: the log holds " << afterSecondStart.size();

    // The running program is left as it is, and what it logs next follows its report.
    EXPECT_TRUE(mProgram->IsRunning());
    EXPECT_TRUE(IsWindowShown(mDisplay, mWindow));
    EXPECT_EQ(CloseAndWaitForExit(std::chrono::seconds(30)), 0);
    const std::string log = ReadFile(LogFile());
    EXPECT_EQ(log.compare(0, report.size(), report), 0) << "the report is not kept";
    EXPECT_EQ(std::count(log.begin(), log.end(), '\0'), 0) << "of " << log.size() << " bytes";
    EXPECT_EQ(CountOf(log, "#### Stdout redirected to file "), 1);
    EXPECT_EQ(CountOf(log, "#### Log engine destruction."), 1);
}

TEST_F(InstalledProgram, ARefusedStartSaysWhyInAMessageBoxOnADisplayWithoutAWindowManager)
{
    // An X server of its own that no client has given the window manager's atoms: JUCE then sets a
    // property of atom 0 on the box, and Xlib's default handler ended the start with "BadAtom".
    const Brivant::Testing::PrivateXServer bare;
    ASSERT_FALSE(bare.GetDisplayName().empty()) << "Xvfb did not start";
    const Brivant::Testing::XTestDisplay display(bare.GetDisplayName(), false);
    ASSERT_TRUE(display.IsUsable());
    const fs::path lock = fs::path(CSingleton<Brivant::Resources>::getInstance()->GetProgramDataPath()) / "Brivant" /
                          Brivant::PatchMigrator::kProductName / Brivant::PatchMigrator::kInstanceLockFile;
    fs::create_directories(lock / "inside");
    const fs::path errors = mFolder.Path() / "refused-start-errors.txt";
    Brivant::Testing::ChildProcess refused(
        {"/bin/sh", "-c", "exec \"$@\" 2>\"$0\"", errors.string(), (mInstall / "patchmigrator").string()},
        Brivant::Testing::ChildEnvironment{{{"DISPLAY", bare.GetDisplayName()}}},
        (mFolder.Path() / "refused-start-output.txt").string());
    ASSERT_TRUE(refused.IsStarted());
    unsigned long box = 0;
    WaitUntil(
        [&] {
            box = display.FindWindow(Brivant::PatchMigrator::kApplicationName);
            return box != 0 || !refused.IsRunning();
        },
        std::chrono::seconds(60));
    const std::string reason = std::string(Brivant::PatchMigrator::kApplicationName) +
                               " cannot start: it cannot tell whether it already runs, as its lock cannot be taken: "
                               "Not a regular file (a folder) " + lock.string();
    ASSERT_NE(box, 0u) << "no message box; standard error:\n" << ReadFile(errors);
    // Without the close protocol the box ends by its button, centred at its foot; a click cannot be doubled.
    const juce::Rectangle<int> area = display.GetScreenArea(box);
    const bool ended = display.ClickUntil(
        box, {area.getWidth() / 2, area.getHeight() - 40}, [&] { return !refused.IsRunning(); },
        std::chrono::seconds(60), true);
    ASSERT_TRUE(ended) << Brivant::Testing::SavePng(display.Capture(box),
                                                    (mScreenshots / "refused-start-box.png").string());
    ASSERT_TRUE(refused.Wait(std::chrono::seconds(30)));
    EXPECT_EQ(refused.ExitCode(), 1);
    EXPECT_EQ(Brivant::Testing::WithoutSharedMemoryNote(ReadFile(errors)), reason + "\n");
}

TEST_F(InstalledProgram, ProgramsOfTwoUsersOrTwoDataFoldersRunSideBySide)
{
    // One installation of the machine, open to every user, in a folder that both may write, so that
    // both programs would write the one log next to its resources.
    Brivant::Testing::OpenToOtherUsers(mInstall.string());
    fs::permissions(mInstall, fs::add_perms | fs::others_all);
    fs::permissions(mInstall / "patchmigrator", fs::add_perms | fs::others_read | fs::others_exe);
    for (fs::recursive_directory_iterator entry(mInstall), end; entry != end; ++entry)
        fs::permissions(entry->path(), fs::add_perms | fs::others_read |
                                           (fs::is_directory(entry->status()) ? fs::others_exe : fs::no_perms));
    const std::vector<std::string> program = {(mInstall / "patchmigrator").string()};
    const std::vector<std::string> asNobody = Brivant::Testing::UnprivilegedCommand(program);

    struct Start
    {
        std::vector<std::string> command;
        std::string home; ///< HOME and the data folder below it; the test's own when empty
    };
    struct Case
    {
        const char* name;
        Start first;
        Start second;
    };
    const std::vector<Case> cases = {
        {"this user twice, the second time with another data folder", {program, ""}, {program, "another home"}},
        {"the user nobody, then this user", {asNobody, "home of nobody"}, {program, ""}},
    };
    // A case's fatal failure ends the case, not the test.
    const auto run = [&](const Case& c) {
        fs::remove(LogFile());
        std::vector<std::unique_ptr<ProgramOnItsOwnDisplay>> programs;
        std::vector<fs::path> outputs;
        for (const Start* start : {&c.first, &c.second})
        {
            Brivant::Testing::ChildEnvironment environment;
            if (!start->home.empty())
            {
                const fs::path home = mFolder.Path() / start->home;
                fs::create_directories(home);
                if (start->command != program)
                {
                    ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);
                }
                environment.set = {{"HOME", home.string()}, {"XDG_DATA_HOME", (home / ".local" / "share").string()}};
            }
            outputs.push_back(mFolder.Path() / (std::string(c.name) + " " + std::to_string(programs.size()) + ".txt"));
            programs.push_back(std::make_unique<ProgramOnItsOwnDisplay>(start->command, environment, outputs.back()));
            ASSERT_TRUE(programs.back()->WaitForWindow()) << c.name << ", program " << programs.size() << ": no window\n"
                                                          << ReadFile(outputs.back());
            if (programs.size() == 1)
            {
                const auto logged = [&] { return CountOf(ReadFile(LogFile()), "#### Stdout redirected to file ") == 1; };
                ASSERT_TRUE(WaitUntil(logged, std::chrono::seconds(30)))
                    << c.name << ": the first program has no log";
            }
        }
        ProgramOnItsOwnDisplay& first = *programs[0];
        const std::string started = ReadFile(LogFile());
        EXPECT_TRUE(first.IsShown()) << c.name;

        // The second program logs on its standard output, ends and has written nothing into the log
        // of the first, which goes on.
        EXPECT_EQ(programs[1]->Close(), 0) << c.name;
        EXPECT_NE(ReadFile(outputs[1]).find("#### Output file in use by another program (" + (mInstall / "resources").string() +
                                           "//../conversion.log)"),
                  std::string::npos)
            << c.name;
        EXPECT_EQ(ReadFile(LogFile()).compare(0, started.size(), started), 0) << c.name << ": the log is not kept";
        EXPECT_EQ(CountOf(ReadFile(LogFile()), "#### Log engine destruction."), 0) << c.name;
        EXPECT_TRUE(first.IsShown()) << c.name;
        EXPECT_EQ(first.Close(), 0) << c.name;
        const std::string log = ReadFile(LogFile());
        EXPECT_EQ(log.compare(0, started.size(), started), 0) << c.name << ": the log is not kept";
        EXPECT_EQ(std::count(log.begin(), log.end(), '\0'), 0) << c.name << ": of " << log.size() << " bytes";
        EXPECT_EQ(CountOf(log, "#### Stdout redirected to file "), 1) << c.name;
        EXPECT_EQ(CountOf(log, "#### Log engine destruction."), 1) << c.name;
    };
    for (const Case& c : cases)
    {
        if (c.first.command.empty())
            GTEST_SKIP() << "no means to run a program as another user: " << c.name << " is not tested";
        run(c);
    }
}

TEST_F(InstalledProgram, AConversionWhoseRecordCannotBeWrittenSavesNoPresetItDoesNotListAndNoneTwice)
{
    const fs::path presets = PresetsFolder();
    const fs::path record = mInstall / "resources" / "converted.csv";
    const std::string rule = "------------------------------------------";
    Brivant::PatchMigrator::SampleTreeCounts counts;
    ASSERT_NO_FATAL_FAILURE(ConvertAThousandOfTheSampleTree(counts));
    const fs::path blocker = mInstall / "resources" / Brivant::ConvertedCsvTemporaryName(mProgram->Pid());
    // From then on the record cannot be written, as in a full or read-only folder: a folder takes
    // the name of its temporary file, between two of the program's writes.
    ASSERT_TRUE(WaitUntil(
        [&] {
            boost::system::error_code error;
            return fs::create_directory(blocker, error) && !error;
        },
        std::chrono::seconds(60)));
    // Killed once it saved as much again, or once its run ended.
    WaitUntil([&] { return PresetFilesBelow(presets).size() >= 3000 || CountOf(ReadFile(LogFile()), rule) >= 22; },
              std::chrono::seconds(120));
    mProgram->Signal(SIGKILL);
    mProgram->Wait();
    mProgram.reset();

    // Every preset file written is in the record file.
    const std::set<std::string> written = PresetFilesBelow(presets);
    const std::set<std::string> recorded = RecordedPaths(record);
    std::vector<std::string> unlisted;
    std::set_difference(written.begin(), written.end(), recorded.begin(), recorded.end(), std::back_inserter(unlisted));
    EXPECT_EQ(unlisted.size(), 0u) << unlisted.size() << " of " << written.size() << " preset files are not listed";
    EXPECT_LT(written.size(), 3000u);
    std::cout << "killed with " << written.size() << " of " << counts.presets << " presets saved, " << unlisted.size()
              << " of them not in the record\n";

    // Started again with a record that can be written: the presets left are saved, and none a second time.
    fs::remove_all(blocker);
    Start();
    WaitForWindow();
    ASSERT_NE(mWindow, 0u);
    // The first run's report, when the log file keeps it.
    const int reported = CountOf(ReadFile(LogFile()), rule);
    ASSERT_TRUE(ScanAndWait().has_value());
    ASSERT_TRUE(StartWork(kConvertButton, "convert"));
    ASSERT_TRUE(
        WaitUntil([&] { return CountOf(ReadFile(LogFile()), rule) >= reported + 22; }, std::chrono::seconds(120)))
        << "no report in " << LogFile();
    const std::set<std::string> saved = PresetFilesBelow(presets);
    const long again = CountFreeNames(saved);
    EXPECT_EQ(again, 0) << again << " presets were saved a second time, under a free name";
    EXPECT_EQ(saved.size(), static_cast<std::size_t>(counts.presets));
    EXPECT_EQ(RecordedPaths(record), saved);

    EXPECT_EQ(CloseAndWaitForExit(std::chrono::seconds(30)), 0);
}

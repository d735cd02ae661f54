/*
 * Checks how a file navigator picks, steps through and announces paths. One fixture makes the
 * navigator in code over a generated folder; the other builds it from XML to test the attributes
 * and the buttons. SetFile is the gate: it accepts or refuses a path, updates the selector text
 * and, when asked, fires mFileChanged, and the chooser's answer passes the same checks. Stepping
 * starts from the current path and runs over its siblings that match the wildcard, so a path must
 * be set first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "widgets/core/Button.h"
#include "core/FileNavigator.h"

namespace
{
namespace fs = std::filesystem;
using Brivant::JuceBrivantLib::Button;
using Brivant::JuceBrivantLib::FileNavigator;
using Brivant::JuceBrivantLib::DeclarativeUI::SmartComponent;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::MakeMouseEvent;

/** A navigator with its three children over a generated folder. */
class FileNavigatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The names test the matching: d.WAV differs in case, e.wave only begins like wav, noext
        // has no dot, and sub/inner.wav must not turn up since only one level is read. Writing it
        // also creates the folder sub.
        for (const char* file : {"a.wav", "b.wav", "c.txt", "d.WAV", "noext", "e.wave", "sub/inner.wav"})
            mFolder.WriteFile(file, "x");
        fs::create_directories(Path("other"));
        fs::create_directories(Path("third"));
    }
    std::string Path(const std::string& name) const { return (fs::path(mFolder.Path().string()) / name).string(); }

    std::unique_ptr<FileNavigator> Make(int mode, const std::string& wildcard, bool children = true)
    {
        auto navigator = std::make_unique<FileNavigator>("nav", mode, wildcard);
        if (children)
        {
            navigator->AddChildSmartComponent(new SmartComponent("file_selector"));
            navigator->AddChildSmartComponent(new Button("next_file"));
            navigator->AddChildSmartComponent(new Button("previous_file"));
        }
        // The children must be added before this call, which follows their loading; with children
        // false it runs on a bare navigator. mFileChanged is connected afterwards, so mChanges
        // holds what the test itself sets off.
        navigator->UpdateAfterChildrenLoading();
        navigator->mFileChanged.connect([this](const std::string& path) { mChanges.push_back(path); });
        return navigator;
    }
    /** The names met by stepping count times from the current path, which must come back to the start. */
    static std::set<std::string> Walk(FileNavigator& navigator, int step, int count)
    {
        const std::string start = navigator.GetCurrentPath();
        std::set<std::string> names;
        for (int i = 0; i < count; ++i)
        {
            EXPECT_TRUE(navigator.SelectNextFile(step));
            // The set drops repeats, so with count equal to the number of candidates a full result
            // means each was met once. The start is in it too, since the last step lands there.
            names.insert(fs::path(navigator.GetCurrentPath()).filename().string());
        }
        EXPECT_EQ(navigator.GetCurrentPath(), start) << "stepping wraps round";
        return names;
    }
    std::string SelectorText(FileNavigator& navigator) { return navigator.FindChildComponent("file_selector", false)->mText; }

    Brivant::Testing::TempFolder mFolder;
    std::vector<std::string> mChanges;
};

TEST_F(FileNavigatorTest, SteppingVisitsTheFilesMatchingTheWildcard)
{
    using Names = std::set<std::string>;
    // Patterns may be separated by semicolons or by commas with spaces, and case is ignored. *.wav
    // does not take e.wave. b.wav fits every wildcard listed, which Walk needs to get back to its
    // start.
    const struct
    {
        const char* wildcard;
        Names names;
    } cases[] = {
        {"*.wav", {"a.wav", "b.wav", "d.WAV"}},
        {"*.wav;*.txt", {"a.wav", "b.wav", "c.txt", "d.WAV"}},
        {"*.txt, *.wave, b.*", {"b.wav", "c.txt", "e.wave"}},
        {"*", {"a.wav", "b.wav", "c.txt", "d.WAV", "noext", "e.wave"}},
        {"?.wav", {"a.wav", "b.wav", "d.WAV"}},
        {"b*", {"b.wav"}},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<FileNavigator> navigator = Make(FileNavigator::kModeFiles, c.wildcard);
        ASSERT_TRUE(navigator->SetFile(Path("b.wav"), false));
        const int count = static_cast<int>(c.names.size());
        EXPECT_EQ(Walk(*navigator, 1, count), c.names) << c.wildcard;
        EXPECT_EQ(Walk(*navigator, -1, count), c.names) << c.wildcard;
    }
}

TEST_F(FileNavigatorTest, NextAndPreviousOfTwoCandidatesGiveTheOther)
{
    // Just a.wav and c.txt match, so next and previous both give the other one whatever order the
    // folder is read in.
    std::unique_ptr<FileNavigator> navigator = Make(FileNavigator::kModeFiles, "*.txt;a.wav");
    ASSERT_TRUE(navigator->SetFile(Path("a.wav"), false));
    EXPECT_TRUE(navigator->SelectNext());
    EXPECT_EQ(navigator->GetCurrentPath(), Path("c.txt"));
    EXPECT_EQ(SelectorText(*navigator), "c");
    EXPECT_TRUE(navigator->SelectPrevious());
    EXPECT_EQ(navigator->GetCurrentPath(), Path("a.wav"));
    EXPECT_EQ(mChanges, (std::vector<std::string>{Path("c.txt"), Path("a.wav")}));
}

TEST_F(FileNavigatorTest, OnlyCandidateStaysAndAnnouncesAgain)
{
    std::unique_ptr<FileNavigator> navigator = Make(FileNavigator::kModeFiles, "*.txt");
    ASSERT_TRUE(navigator->SetFile(Path("c.txt"), true));
    EXPECT_TRUE(navigator->SelectNext());
    EXPECT_TRUE(navigator->SelectPrevious());
    // Three entries: one from SetFile, which was told to announce, and one from each step back
    // onto the same file.
    EXPECT_EQ(mChanges, std::vector<std::string>(3, Path("c.txt")));
}

TEST_F(FileNavigatorTest, CurrentFileGoneStepsFromBeforeTheFirst)
{
    for (const char* file : {"list/x1.txt", "list/x2.txt", "list/x3.txt", "list/gone.txt"})
        mFolder.WriteFile(file, "x");
    const std::string gone = Path("list/gone.txt");
    fs::remove(gone);
    std::vector<std::string> walk;
    // Folder order is not fixed by the standard, so the expected order is read from the disk
    // instead of being written down.
    for (const auto& entry : fs::directory_iterator(Path("list")))
        walk.push_back(entry.path().string());
    ASSERT_EQ(walk.size(), 3u);
    // From index -1: next is the first candidate, previous the one at -2, i.e. before the last.
    const struct
    {
        int step;
        size_t index;
    } cases[] = {{1, 0}, {-1, 1}, {3, 2}, {-4, 1}};
    // With three candidates and a start of -1, step 3 gives 2, step -1 gives -2 + 3 = 1, and step
    // -4 gives -5 + 6 = 1.
    for (const auto& c : cases)
    {
        std::unique_ptr<FileNavigator> navigator = Make(FileNavigator::kModeFiles, "*.txt");
        // SetFile refuses a missing path, so the file is put back for it and removed again before
        // the step.
        mFolder.WriteFile("list/gone.txt", "x");
        ASSERT_TRUE(navigator->SetFile(gone, false));
        fs::remove(gone);
        EXPECT_TRUE(navigator->SelectNextFile(c.step));
        EXPECT_EQ(navigator->GetCurrentPath(), walk[c.index]) << c.step;
    }
}

TEST_F(FileNavigatorTest, FolderModeStepsThroughSiblingFolders)
{
    std::unique_ptr<FileNavigator> navigator = Make(FileNavigator::kModeFolders, "*");
    ASSERT_TRUE(navigator->SetFile(Path("sub"), false));
    // The files beside them are skipped, so three steps cover the three folders.
    EXPECT_EQ(Walk(*navigator, 1, 3), (std::set<std::string>{"sub", "other", "third"}));
}

TEST_F(FileNavigatorTest, SetFileAcceptsOnlyExistingPathsOfTheModesKind)
{
    const struct
    {
        int mode;
        const char* path;
        bool accepted;
        const char* text;
    } cases[] = {
        {FileNavigator::kModeFiles, "a.wav", true, "a"},
        {FileNavigator::kModeFiles, "sub", false, "b"},
        {FileNavigator::kModeFiles, "missing.wav", false, "b"},
        {FileNavigator::kModeFolders, "sub", true, "sub"},
        {FileNavigator::kModeFolders, "a.wav", false, "b"},
        {FileNavigator::kModeFolders, "missing", false, "b"},
    };
    for (const auto& c : cases)
    {
        // Make connects each navigator to the same list, so it is emptied per row.
        mChanges.clear();
        std::unique_ptr<FileNavigator> navigator = Make(c.mode, "*");
        const std::string start = Path(c.mode == FileNavigator::kModeFiles ? "b.wav" : "other");
        ASSERT_TRUE(navigator->SetFile(start, false));
        // Folder rows start at other; the text is overwritten with b so that a refused path can be
        // seen to leave the selector alone in both modes.
        if (c.mode == FileNavigator::kModeFolders)
            navigator->FindChildComponent("file_selector", false)->mText = "b";
        EXPECT_EQ(navigator->SetFile(Path(c.path), true), c.accepted) << c.path;
        EXPECT_EQ(navigator->GetCurrentPath(), c.accepted ? Path(c.path) : start) << c.path;
        EXPECT_EQ(SelectorText(*navigator), c.text) << c.path;
        EXPECT_EQ(mChanges.size(), c.accepted ? 1u : 0u) << c.path;
    }
}

TEST_F(FileNavigatorTest, EmptyPathClearsTheChoiceWithoutAnnouncing)
{
    std::unique_ptr<FileNavigator> navigator = Make(FileNavigator::kModeFiles, "*");
    ASSERT_TRUE(navigator->SetFile(Path("a.wav"), false));
    EXPECT_FALSE(navigator->SetFile("", true));
    EXPECT_EQ(navigator->GetCurrentPath(), "");
    EXPECT_EQ(SelectorText(*navigator), "Click to choose a file");
    EXPECT_TRUE(mChanges.empty());
    EXPECT_FALSE(navigator->SelectNext()) << "nothing to step from";
}

TEST_F(FileNavigatorTest, ChooserResultGoesThroughSetFile)
{
    std::unique_ptr<FileNavigator> navigator = Make(FileNavigator::kModeFiles, "*.wav");
    std::optional<std::string> answer;
    std::vector<std::string> asked;
    // answer is captured by reference, so assigning it later changes what the chooser returns
    // next. While it is unset it stands for a cancelled dialog.
    navigator->SetChooser([&](int mode, const std::string& title, const juce::File& start, const std::string& wildcard) {
        asked.push_back(std::to_string(mode) + "|" + title + "|" + start.getFullPathName().toStdString() + "|" + wildcard);
        return answer;
    });
    EXPECT_FALSE(navigator->ChooseFile()) << "cancelled";
    EXPECT_EQ(navigator->GetCurrentPath(), "");
    const std::string home = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName().toStdString();
    // With no current path the chooser opens in the home folder. The leading 0 is the file mode.
    EXPECT_EQ(asked, std::vector<std::string>{"0|Please select the moose you want to load...|" + home + "|*.wav"});
    answer = Path("sub");
    EXPECT_FALSE(navigator->ChooseFile()) << "a folder in file mode";
    answer = Path("a.wav");
    EXPECT_TRUE(navigator->ChooseFile());
    // The cancelled and the refused call announced nothing, so the list has just the accepted
    // path.
    EXPECT_EQ(mChanges, std::vector<std::string>{Path("a.wav")});

    // Mode 2 is neither files nor folders. SetFile still takes an existing file there, but
    // choosing and stepping give up.
    std::unique_ptr<FileNavigator> other = Make(2, "*");
    other->SetChooser([&](int, const std::string&, const juce::File&, const std::string&) {
        ADD_FAILURE() << "no chooser in an unknown mode";
        return answer;
    });
    EXPECT_FALSE(other->ChooseFile());
    ASSERT_TRUE(other->SetFile(Path("a.wav"), false));
    EXPECT_FALSE(other->SelectNext()) << "no stepping in an unknown mode";
}

TEST_F(FileNavigatorTest, WorksWithoutChildren)
{
    std::unique_ptr<FileNavigator> navigator = Make(FileNavigator::kModeFiles, "*.wav", false);
    EXPECT_FALSE(navigator->SetFile("", true));
    // There is no file_selector child to receive the text, and the path must still be accepted and
    // stepped from.
    EXPECT_TRUE(navigator->SetFile(Path("a.wav"), true));
    EXPECT_TRUE(navigator->SelectNext());
}

class FileNavigatorDescription : public BuilderFixture
{
};

TEST_F(FileNavigatorDescription, ButtonsStepAndAttributesAreRead)
{
    // Two files match *.txt, so next from one.txt gives two.txt and previous leads back,
    // independent of folder order.
    for (const char* file : {"one.txt", "two.txt", "three.wav"})
        mFolder.WriteFile(std::string("files/") + file, "x");
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="300" h="100">
        <file_navigator title="nav" x="0" y="0" w="300" h="40" wildcard="*.txt" mode="0">
          <label title="file_selector" x="0" y="0" w="200" h="40"/>
          <button title="next_file" x="200" y="0" w="40" h="40"/>
          <button title="previous_file" x="250" y="0" w="40" h="40"/>
        </file_navigator></components></rootnode>)"));
    auto* navigator = dynamic_cast<FileNavigator*>(Find("nav"));
    ASSERT_NE(navigator, nullptr);
    std::vector<std::string> changes;
    navigator->mFileChanged.connect([&](const std::string& path) { changes.push_back(path); });
    const std::string one = (fs::path(mFolder.Path().string()) / "files" / "one.txt").string();
    const std::string two = (fs::path(mFolder.Path().string()) / "files" / "two.txt").string();
    ASSERT_TRUE(navigator->SetFile(one, false));
    for (const char* name : {"next_file", "previous_file"})
    {
        SmartComponent* button = navigator->FindChildComponent(name, false);
        ASSERT_NE(button, nullptr) << name;
        // Press and release are both sent, since these buttons have no istrigonmousedown.
        button->mouseDown(MakeMouseEvent(button));
        button->mouseUp(MakeMouseEvent(button));
    }
    EXPECT_EQ(changes, (std::vector<std::string>{two, one}));
}

TEST_F(FileNavigatorDescription, NonNumericModeFails)
{
    // The mode has to be a number, so the word files makes the build fail rather than fall back to
    // a default.
    EXPECT_FALSE(Build(R"(<rootnode><components x="0" y="0" w="300" h="100">
        <file_navigator title="nav" x="0" y="0" w="300" h="40" mode="files"/></components></rootnode>)"));
}
} // namespace

/*
 * Tests how the program finds its own image, its data folder and its resource files. The image
 * path gives the default folders of an ordered search list, the environment or the password
 * database gives the data folder, and FindFile tries the resources folder before that list. The
 * Resources singleton, the environment variables and the working folder are shared by the whole
 * process. Tests that change them release the singleton or restore the old values, so that the
 * next test starts from the defaults.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "foundation/DyLibPath.h"
#include "foundation/Log.h"
#include "foundation/Platform.h"
#include "foundation/Resources.h"
#include "logcapture/LogCapture.h"
#include "testmain/TempFolder.h"

using Brivant::Resources;

TEST(ImagePath, IsTheRunningTestProgram)
{
    const std::string path = GetDyLibFullPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], '/');
    EXPECT_NE(path.find("foundation_tests"), std::string::npos);
    // A path put together from a relative start such as "./foundation_tests" must not keep the "."
    // component.
    EXPECT_EQ(path.find("/./"), std::string::npos);
}

TEST(GetParentFolder, DropsTrailingSeparatorsAndTheLastComponent)
{
    // Trailing separators go first, then the last component: "/a/b/c/" becomes "/a/b/c" and then
    // "/a/b". A backslash counts as a separator too, so "/a/b\" gives "/a". Where no parent is
    // left, or the parent is the root, the result is empty, which suits callers that add "/"
    // themselves.
    const std::pair<std::string, std::string> cases[] = {
        {"/a/b/c/", "/a/b"}, {"/a/b/c", "/a/b"}, {"/file", ""}, {"file", ""}, {"///", ""}, {"/a/b\\", "/a"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(GetParentFolder(path), expected) << path;
}

TEST(ResourcesObject, ProgramDataAndProductName)
{
    Resources* resources = CSingleton<Resources>::getInstance();
    // The test main points XDG_DATA_HOME into its own home; the trailing "/" is removed.
    EXPECT_EQ(resources->GetProgramDataPath(), std::string(std::getenv("XDG_DATA_HOME")));
    EXPECT_EQ(resources->GetProductName(), "foundation_tests");
}

TEST(ResourcesObject, ProgramDataFollowsTheXdgRulesAndIsNeverRelative)
{
    // The home of this process's user in the password database.
    const passwd* user = ::getpwuid(::getuid());
    // getpwuid returns null for a user without an entry, and the cases that fall back to the
    // database need its home.
    ASSERT_NE(user, nullptr);
    const std::string databaseHome = user->pw_dir;
    ASSERT_EQ(databaseHome.rfind('/', 0), 0u);
    struct Case
    {
        const char* name;
        // nullopt leaves the variable unset, which is a different case from a variable set to an
        // empty text.
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::string expected;
    };
    // Each expected folder is absolute and ends with exactly one slash. "~" is not expanded: it
    // does not start with "/", so it counts as relative.
    const Case cases[] = {
        {"an absolute XDG_DATA_HOME", "/data/xdg/", "/home/user", "/data/xdg/"},
        {"no XDG_DATA_HOME", std::nullopt, "/home/user", "/home/user/.local/share/"},
        {"an empty XDG_DATA_HOME", "", "/home/user/", "/home/user/.local/share/"},
        {"a relative XDG_DATA_HOME is ignored", "data", "/home/user", "/home/user/.local/share/"},
        {"HOME unset: the password database", std::nullopt, std::nullopt, databaseHome + "/.local/share/"},
        {"a relative HOME: the password database", "./xdg", "~", databaseHome + "/.local/share/"},
        {"HOME the root folder", std::nullopt, "/", "/.local/share/"},
        {"XDG_DATA_HOME the root folder", "/", "/home/user", "/"},
        {"XDG_DATA_HOME the root folder, named with more slashes", "///", "/home/user", "/"},
    };
    // Copied into strings because setenv and unsetenv may invalidate the pointers getenv returned.
    // Both variables have to be set when the test starts.
    const std::string savedXdg = std::getenv("XDG_DATA_HOME");
    const std::string savedHome = std::getenv("HOME");
    for (const Case& c : cases)
    {
        for (const auto& [variable, value] : {std::pair{"XDG_DATA_HOME", c.xdg}, std::pair{"HOME", c.home}})
        {
            if (value)
                setenv(variable, value->c_str(), 1);
            else
                unsetenv(variable);
        }
        EXPECT_EQ(Brivant::Platform::ProgramDataFolder(), c.expected) << c.name;
        // The resources' data folder, to which every path adds "/" and its names: empty for the
        // root folder, which is a data folder all the same.
        const Brivant::Resources resources;
        // The flag tells the root folder, whose stored path is empty, from having no data folder.
        // A new object is built for each case, so it sees the environment just set.
        EXPECT_TRUE(resources.HasProgramDataPath()) << c.name;
        // "/data/xdg" + "/" gives "/data/xdg/", and the empty path of the root folder gives "/".
        EXPECT_EQ(resources.GetProgramDataPath() + "/", c.expected) << c.name;
    }
    setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    setenv("HOME", savedHome.c_str(), 1);
    // Shows that the folders follow the restored environment again, so later tests are not
    // affected.
    EXPECT_EQ(Brivant::Platform::ProgramDataFolder(), savedXdg + "/");
    EXPECT_EQ(Brivant::Platform::HomeFolder(), savedHome);
}

TEST(ResourcesSearchList, AddedFolderGoesFirstOnceAndBecomesTheResourcesFolder)
{
    // Drops the entries and the folder that an earlier test may have left in the singleton.
    CSingleton<Resources>::ReleaseInstance();
    Resources* resources = CSingleton<Resources>::getInstance();
    resources->AddNewResourcesPath("/dev/res");
    // Nine default entries and the added one.
    ASSERT_EQ(resources->GetResourcesSearchList().size(), 10u);
    EXPECT_EQ(resources->GetResourcesSearchList()[0], "/dev/res/");
    EXPECT_EQ(resources->GetResourcesFolder(), "/dev/res/");
    // The seventh default entry, index 6, moved back one place by the insertion at the front.
    EXPECT_EQ(resources->GetResourcesSearchList()[7], ""); // the working-folder entry

    resources->AddNewResourcesPath("/other/");
    // Already in the list as the entry made from "/dev/res", so it moves to the front and is not
    // added again: the list grows to 11, not 12.
    resources->AddNewResourcesPath("/dev/res/");
    ASSERT_EQ(resources->GetResourcesSearchList().size(), 11u);
    EXPECT_EQ(resources->GetResourcesSearchList()[0], "/dev/res/");
    EXPECT_EQ(resources->GetResourcesSearchList()[1], "/other/");

    // An empty path is ignored; it does not become a second working-folder entry.
    resources->AddNewResourcesPath("");
    EXPECT_EQ(resources->GetResourcesSearchList().size(), 11u);
    CSingleton<Resources>::ReleaseInstance();
}

TEST(ResourcesSearchList, FindFilePrefersTheResourcesFolder)
{
    Brivant::Testing::TempFolder first;
    Brivant::Testing::TempFolder second;
    first.WriteFile("shared.txt", "1");
    second.WriteFile("shared.txt", "2");
    second.WriteFile("only-second.txt", "2");

    CSingleton<Resources>::ReleaseInstance();
    Resources* resources = CSingleton<Resources>::getInstance();
    resources->AddNewResourcesPath(first.Path().string());
    // Has to follow AddNewResourcesPath, which also sets the resources folder. Now first is at the
    // head of the search list and second is only the resources folder, so the result shows which
    // one is tried first.
    resources->SetResourcesFolder(second.Path().string());

    std::string folder = "unchanged";
    ASSERT_TRUE(resources->FindFile("shared.txt", folder, true));
    EXPECT_EQ(folder, second.Path().string() + "/");

    EXPECT_FALSE(resources->FindFile("missing.txt", folder, false));
    // A failed search leaves the caller's folder as it was.
    EXPECT_EQ(folder, second.Path().string() + "/");
    CSingleton<Resources>::ReleaseInstance();
}

namespace
{
/** Runs the test body in folder as the working folder and goes back afterwards. */
class WorkingFolder
{
public:
    // The old folder is saved before the change, so the destructor can go back however the test
    // body ends.
    explicit WorkingFolder(const boost::filesystem::path& folder) : mSaved(boost::filesystem::current_path())
    {
        boost::filesystem::current_path(folder);
    }
    ~WorkingFolder() { boost::filesystem::current_path(mSaved); }
    // Not copyable, because the end of a copy would switch the folder back while the original is
    // still in use.
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    boost::filesystem::path mSaved;
};
} // namespace

TEST(ResourcesSearchList, DefaultEntriesFollowTheExecutableAndTheProgramDataFolder)
{
    CSingleton<Resources>::ReleaseInstance();
    // Created before the singleton, so that the lines logged while the paths are set up are
    // captured.
    Brivant::Testing::LogCapture log({"description"});
    Resources* resources = CSingleton<Resources>::getInstance();
    resources->InitResourcesPaths();

    const std::string executable = GetDyLibFullPath();
    const std::string binary = GetParentFolder(executable) + "/";
    // Four levels up from the executable. For /x/App/Contents/MacOS/tests the binary folder is
    // /x/App/Contents/MacOS/, the bundle entry is /x/, the bundle resources are
    // /x/App/Contents/Resources/, and the binary root checked below is /x/App without a slash.
    const std::string bundle = GetParentFolder(GetParentFolder(GetParentFolder(GetParentFolder(executable)))) + "/";
    const std::string contents = GetParentFolder(GetParentFolder(executable)) + "/Resources/";
    const std::string data = resources->GetProgramDataPath() + "/Brivant/foundation_tests/";
    // The order is the search order. Each folder is followed by its "resources/" subfolder, except
    // the empty entry, which stands for the working folder alone.
    const std::vector<std::string> expected = {binary,   binary + "resources/",   bundle, bundle + "resources/",
                                               contents, contents + "resources/", "",     data,
                                               data + "resources/"};
    EXPECT_EQ(resources->GetResourcesSearchList(), expected);
    EXPECT_TRUE(log.Has("[CONF] Get Current Binary Folder absolute path:" + binary));
    EXPECT_TRUE(log.Has("[CONF] Get Current Bundle absolute path:" + bundle));
    EXPECT_TRUE(log.Has("[CONF] Get Current Bundle Resources path:" + contents));
    EXPECT_TRUE(log.Has("[CONF] Get Program Data Product Absolute path:" + data));
    EXPECT_EQ(resources->GetBinaryRootFolder(), GetParentFolder(GetParentFolder(GetParentFolder(executable))));
    CSingleton<Resources>::ReleaseInstance();
}

TEST(ResourcesSearchList, FindFileReportsWhereItLooked)
{
    Brivant::Testing::TempFolder folder;
    Brivant::Testing::TempFolder working;
    folder.WriteFile("in-folder.txt", "1");
    working.WriteFile("in-working-folder.txt", "1");
    // Declared after the temporary folders and so destroyed before them: the process leaves the
    // working folder before its TempFolder object ends.
    WorkingFolder inWorkingFolder(working.Path());

    CSingleton<Resources>::ReleaseInstance();
    Resources* resources = CSingleton<Resources>::getInstance();
    const std::string resourcesFolder = folder.Path().string() + "/";

    // Not yet set: the bare name is tried first, relative to the working folder.
    std::string found = "unchanged";
    ASSERT_TRUE(resources->FindFile("in-working-folder.txt", found, true));
    EXPECT_EQ(found, "");

    resources->AddNewResourcesPath(folder.Path().string());
    // Starts after the first search, so the lines checked below come from the later ones.
    Brivant::Testing::LogCapture log({"description"});
    ASSERT_TRUE(resources->FindFile("in-folder.txt", found, true));
    EXPECT_EQ(found, resourcesFolder);
    EXPECT_TRUE(log.Has("[CONF] File found on " + resourcesFolder + "in-folder.txt"));

    // Found only through the working-folder entry: an empty folder.
    found = "unchanged";
    ASSERT_TRUE(resources->FindFile("in-working-folder.txt", found, true));
    EXPECT_EQ(found, "");
    EXPECT_TRUE(log.Has("[CONF] File found on in-working-folder.txt"));

    // Missing: every search-list path, each on its own line; the resources folder's own try is not listed.
    log.Clear();
    EXPECT_FALSE(resources->FindFile("nowhere.txt", found, false));
    std::string tried;
    // Builds the expected text from the list itself, in its order. The empty entry contributes the
    // bare file name.
    for (const std::string& entry : resources->GetResourcesSearchList())
        tried += entry + "nowhere.txt\n";
    const auto lines = log.Matching("[CONF] File not found on ");
    // All the tried paths go into one message, not one message for each path.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("| info   | [CONF] File not found on " + tried), std::string::npos) << lines[0];
    // The resources folder is also the first entry of the list, so listing its own try would show
    // the same path twice in a row.
    EXPECT_EQ(log.Count("[CONF] File not found on " + resourcesFolder + "nowhere.txt\n" + resourcesFolder), 0);
    log.Clear();
    EXPECT_FALSE(resources->FindFile("nowhere.txt", found, true));
    // The last argument of FindFile chooses the level of the report: info for false above, warning
    // for true here.
    EXPECT_EQ(log.Count("| warning | [CONF] File not found on "), 1);
    EXPECT_EQ(found, "");
    CSingleton<Resources>::ReleaseInstance();
}

TEST(ResourcesSearchList, SetResourcesFolderEndsWithOneSeparator)
{
    // An empty folder also gets its separator and so becomes "/".
    const std::pair<std::string, std::string> cases[] = {{"/a/b", "/a/b/"}, {"/a/b/", "/a/b/"}, {"", "/"}};
    Resources* resources = CSingleton<Resources>::getInstance();
    for (const auto& [folder, expected] : cases)
    {
        resources->SetResourcesFolder(folder);
        EXPECT_EQ(resources->GetResourcesFolder(), expected) << folder;
    }
    // Keeps the "/" set by the last case from reaching later tests.
    CSingleton<Resources>::ReleaseInstance();
}
